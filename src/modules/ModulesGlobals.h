// Program-wide names of the module layer: its shared windows (the forms are declared in their
// own units). They are their owner's, who clears them: the layer has no reset of its own.
#pragma once

class TModulAuswF;
class TIOHdwF;

// The program's module selection: made once, at start-up, before a project is loaded (its
// creation builds the object-type lists and empties the project).
extern TModulAuswF* ModulAuswF;
// The program's wait window, made at start-up; without it no address is learnt.
extern TIOHdwF* IOHdwF;
