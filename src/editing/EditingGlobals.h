// Program-wide state of the editing layer (the object editor, the macro editors and their
// statement dialogs). The layer's reset is editing/EditingReset.h.
#pragma once

#include <cstdint>

class TPSObj;
class TEditMakroF;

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

// The one menu macro editor of the run, made at start-up by the program's owner of long-lived
// windows; null without one, and then no section or macro is edited by menu.
extern TEditMakroF* EditMakroF;

// The program's one way into the object editor (the main window's entry, which checks the user's
// rights first). The shell installs it; without one nothing opens.
class TObjectEditorPort {
public:
    virtual ~TObjectEditorPort() = default;
    // Opens the editor on `obj`; false when it was refused.
    virtual bool EditObject(TPSObj& obj, int16_t errCode, uint8_t startPage, int16_t errPos) = 0;
};
// The port the editing layer reaches (null uninstalls; the caller keeps ownership).
void InstallObjectEditorPort(TObjectEditorPort* port);
// Opens the object editor through the installed port; false without one.
bool OpenObjectEditor(TPSObj& obj, int16_t errCode, uint8_t startPage, int16_t errPos);
