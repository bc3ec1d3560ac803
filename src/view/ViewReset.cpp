// The view layer's one reset: the shared windows freed and the main window forgotten, joined to
// the program's reset.
#include "view/ViewReset.h"

#include "model/ModelReset.h"
#include "view/Intrun.h"
#include "view/ViewGlobals.h"

void ResetViewGlobals() {
    MainWindow = nullptr;
    delete IntRunF;
    IntRunF = nullptr;
}

// The layer's reset joins ResetProgramState. The layer's link options name this flag, so that
// every program linking the layer keeps this unit and its registration.
extern "C" const bool arvent_view_state;
const bool arvent_view_state = RegisterLayerReset(TStateLayer::View, &ResetViewGlobals);
