// The module layer's one reset: its shared windows closed and freed. This unit includes what it
// resets; no unit of the module layer includes it.
#pragma once

// The one reset of the module layer: the module selection and the address-learning wait closed
// and freed, as before the start. The program's own (CreateProgramWindows) are freed by the shell
// before this runs.
void ResetModulesGlobals();
