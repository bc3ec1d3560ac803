// The editing layer's program-wide values and their one reset, and the installed way into the
// object editor.
#include "editing/EditingGlobals.h"

#include "editing/EditMakro.h"
#include "model/Globals.h"

uint16_t LastObjDefPage = 0;
TEditorBounds EditorBounds;
bool SendWarningShown = false;

namespace {
TObjectEditorPort* objectEditorPort = nullptr;
}

void ResetEditingGlobals() {
    LastObjDefPage = 0;
    EditorBounds = {};
    SendWarningShown = false;
    FreeEditMakroF();
    objectEditorPort = nullptr;
}

void InstallObjectEditorPort(TObjectEditorPort* port) {
    objectEditorPort = port;
}

bool OpenObjectEditor(TPSObj& obj, int16_t errCode, uint8_t startPage, int16_t errPos) {
    return objectEditorPort && objectEditorPort->EditObject(obj, errCode, startPage, errPos);
}

// The layer's reset joins ResetProgramState. The layer's link options name this flag, so that
// every program linking the layer keeps this unit and its registration.
extern "C" const bool arvent_editing_state;
const bool arvent_editing_state = RegisterLayerReset(TStateLayer::Editing, &ResetEditingGlobals);
