// The editing layer's program-wide values and the one way into the object editor, with the
// rights that lock it.
#include "editing/EditingGlobals.h"

#include "editing/ObjDef.h"
#include "model/Password.h"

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

TObjectEditorResult OpenObjectEditor(QWidget* owner, TPSObj& obj, const TObjectEditorStart& start) {
    // The other bits hide or lock single pages in the editor itself.
    if (IsLocked(start.LockedBy)) return TObjectEditorResult::Refused;
    TObjectEditorPort& port = objectEditorPort ? *objectEditorPort : ObjectEditorDialog();
    return port.ShowEditor(owner, obj, start);
}
