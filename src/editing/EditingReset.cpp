// The editing layer's one reset: its values at their start and a test's object editor port
// taken away, joined to the program's reset.
#include "editing/EditingReset.h"

#include "editing/EditingGlobals.h"
#include "editing/ObjectEditorDoor.h"
#include "model/ModelReset.h"

void ResetEditingGlobals() {
    LastObjDefPage = 0;
    EditorBounds = {};
    SendWarningShown = false;
    InstallObjectEditorPort(nullptr);
}

// The layer's reset joins ResetProgramState. The layer's link options name this flag, so that
// every program linking the layer keeps this unit and its registration.
extern "C" const bool arvent_editing_state;
const bool arvent_editing_state = RegisterLayerReset(TStateLayer::Editing, &ResetEditingGlobals);
