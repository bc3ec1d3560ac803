// The editing layer's one reset: its values at their start and the object editor's port taken
// away. This unit includes what it resets; no editing unit includes it.
#pragma once

// The one reset of the editing layer: every value of EditingGlobals.h back at its program-start
// state and a test's object editor port uninstalled (the real editor again). The run's menu
// macro editor is its holder's to free.
void ResetEditingGlobals();
