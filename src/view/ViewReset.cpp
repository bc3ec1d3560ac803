// The view layer's one reset: the main window forgotten, joined to the program's reset. The run
// window is the program's owner's, which frees it and clears its name.
#include "view/ViewReset.h"

#include "model/ModelReset.h"
#include "view/ViewGlobals.h"

void ResetViewGlobals() {
    MainWindow = nullptr;
}

// The layer's reset joins ResetProgramState. The layer's link options name this flag, so that
// every program linking the layer keeps this unit and its registration.
extern "C" const bool arvent_view_state;
const bool arvent_view_state = RegisterLayerReset(TStateLayer::View, &ResetViewGlobals);
