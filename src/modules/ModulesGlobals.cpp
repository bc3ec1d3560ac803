// The module layer's shared windows and their one reset.
#include "modules/ModulesGlobals.h"

#include "model/Globals.h"
#include "modules/IOHdw.h"
#include "modules/ModulAusw.h"

void ResetModulesGlobals() {
    delete ModulAuswF;
    ModulAuswF = nullptr;
    FreeIOHdwF();
}

// The layer's reset joins ResetProgramState. The layer's link options name this flag, so that
// every program linking the layer keeps this unit and its registration.
extern "C" const bool arvent_modules_state;
const bool arvent_modules_state = RegisterLayerReset(TStateLayer::Modules, &ResetModulesGlobals);
