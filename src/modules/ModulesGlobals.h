// Program-wide state of the module layer: its shared windows (`ModulAuswF`, `IOHdwF`, declared
// with their forms), with the layer's one reset.
#pragma once

// The one reset of the module layer: the module selection and the address-learning wait closed
// and freed, as before the start. The program's own (CreateProgramWindows) are freed by the shell
// before this runs.
void ResetModulesGlobals();
