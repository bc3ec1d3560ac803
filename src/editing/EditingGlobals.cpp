// The editing layer's program-wide values and the installed way into the object editor.
#include "editing/EditingGlobals.h"

uint16_t LastObjDefPage = 0;
TEditorBounds EditorBounds;
bool SendWarningShown = false;
TEditMakroF* EditMakroF = nullptr;

namespace {
TObjectEditorPort* objectEditorPort = nullptr;
}

void InstallObjectEditorPort(TObjectEditorPort* port) {
    objectEditorPort = port;
}

bool OpenObjectEditor(TPSObj& obj, int16_t errCode, uint8_t startPage, int16_t errPos) {
    return objectEditorPort && objectEditorPort->EditObject(obj, errCode, startPage, errPos);
}
