// Program-wide state of the editing layer (the object editor, the macro editors and their
// statement dialogs), with the layer's one reset.
#pragma once

#include <cstdint>

// The tab index on which the object editor was last closed; 0 at program start.
extern uint16_t LastObjDefPage;

// The one reset of the editing layer: every value above back at its program-start state.
void ResetEditingGlobals();
