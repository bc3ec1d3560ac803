// Program-wide state of the editing layer (the object editor, the macro editors and their
// statement dialogs). The layer's reset is editing/EditingReset.h; the editors' doors are
// editing/ObjectEditorDoor.h and editing/MenuMacroDoor.h.
#pragma once

#include <cstdint>

// The tab index on which the object editor was last closed; 0 at program start.
extern uint16_t LastObjDefPage;

// Where and how large the free-text editor was when it was last closed; a height of 0 means that
// no editor was closed yet in this run.
struct TEditorBounds {
    int Left = 0;
    int Top = 0;
    int Height = 0;
    int Width = 0;
};
extern TEditorBounds EditorBounds;

// The warning about short intervals with sending on every assignment was shown in this run.
extern bool SendWarningShown;
