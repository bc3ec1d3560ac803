// The editing layer's one reset: its values at their start, the shared macro editor freed and the
// object editor's port taken away. This unit includes what it resets; no editing unit includes it.
#pragma once

// The one reset of the editing layer: every value of EditingGlobals.h back at its program-start
// state, the shared macro editor (`EditMakroF`) freed and the object editor port uninstalled.
void ResetEditingGlobals();
