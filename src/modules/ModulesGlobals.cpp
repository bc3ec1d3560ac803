// The module layer's shared windows: the names that point at them while they live.
#include "modules/ModulesGlobals.h"

TModulAuswF* ModulAuswF = nullptr;
TIOHdwF* IOHdwF = nullptr;
