// Program-wide state of the module layer: its shared windows (the forms are declared in their
// own units). The layer's reset is modules/ModulesReset.h.
#pragma once

class TModulAuswF;
class TIOHdwF;

// The program's module selection: made once, at start-up, before a project is loaded (its
// creation builds the object-type lists and empties the project).
extern TModulAuswF* ModulAuswF;
// The program's wait window, made at start-up (tests make it on first use).
extern TIOHdwF* IOHdwF;
