// The module layer's one reset: the module selection and the address-learning wait freed, joined
// to the program's reset.
#include "modules/ModulesReset.h"

#include "model/ModelReset.h"
#include "modules/IOHdw.h"
#include "modules/ModulAusw.h"
#include "modules/ModulesGlobals.h"

void ResetModulesGlobals() {
    delete ModulAuswF;
    ModulAuswF = nullptr;
    FreeIOHdwF();
}

// The layer's reset joins ResetProgramState. The layer's link options name this flag, so that
// every program linking the layer keeps this unit and its registration.
extern "C" const bool arvent_modules_state;
const bool arvent_modules_state = RegisterLayerReset(TStateLayer::Modules, &ResetModulesGlobals);
