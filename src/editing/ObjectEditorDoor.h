// The one way every window opens the object editor, with the rights that lock it. Implemented
// beside the editor (editing/ObjDef.cpp); a window that opens the editor needs nothing more.
#pragma once

#include <cstdint>
#include <optional>

#include "model/Password.h"

class QWidget;
class TModuleEdit;
class TPSObj;

// How an opening of the object editor ended.
enum class TObjectEditorResult {
    Refused,    // the user's rights lock the editor: nothing was shown
    Cancelled,  // shown and left without storing: the object is as it was
    Accepted,   // shown and closed with OK: the edit is applied to the object
};

// A start page that is the "Makro" page by name, wherever the tabs hidden by the user's rights
// leave it (every page above 1 is).
inline constexpr uint8_t kObjectEditorMacroPage = 2;

// Where the object editor opens.
struct TObjectEditorStart {
    // The tab index among the visible tabs (above 1: the "Makro" page); none: the page the
    // editor was last closed on. With an error code, page 1 is the "Makro" page by name.
    std::optional<uint8_t> Page;
    // 0, a negative compile error shown at ErrPos, or 1 (the line at ErrPos selected without an
    // error text); the page shown is still `Page`.
    int16_t ErrCode = 0;
    uint16_t ErrPos = 0;
    // The rights bits that keep the editor shut. The settings window's pages disable their own
    // buttons under the macro lock and open the editor under the object-settings lock, where it
    // shows without its general page.
    uint32_t LockedBy = Rights::Macros | Rights::ObjectSettings;
};

// What the object editor edits, which decides where its OK goes. A live object of the project
// takes the edit marked and told (`ApplyObjectEdit`). A module dialog's copy comes with the edit
// it belongs to (model/ModuleEdit.h) and takes the edit alone (`ApplyObjectEditToCopy`), reaching
// the project with the rest of the dialog's edit; the model refuses an object that is not that
// edit's copy, so no opener can send a live object's edit where nothing saves it, and refuses a
// copy handed in as a live object, which would mark the project before its dialog is closed.
class TObjectEditTarget {
public:
    // A live object: what every window but a module dialog opens the editor on. Made from the
    // object itself, so those windows hand it in as they always have; only a copy needs its edit.
    TObjectEditTarget(TPSObj& live) : obj_(&live) {}
    // `copy`, an object's copy in `edit`.
    TObjectEditTarget(TModuleEdit& edit, TPSObj& copy) : obj_(&copy), edit_(&edit) {}

    TPSObj& Object() const { return *obj_; }
    // The module edit whose copy is edited; null for a live object.
    TModuleEdit* ModuleEdit() const { return edit_; }

private:
    TPSObj* obj_;
    TModuleEdit* edit_ = nullptr;
};

// The program's one way into the object editor, for every window that opens it: refused, with
// nothing shown, while the user's rights lock any of `start.LockedBy` (macros or object
// settings); otherwise the editor shown modally over `owner` on the target's object.
TObjectEditorResult OpenObjectEditor(QWidget* owner, const TObjectEditTarget& target,
                                     const TObjectEditorStart& start);

// What shows the editor once the rights let it open: the object editor itself unless a test
// installs another. Only OpenObjectEditor calls it, so no window opens the editor past the
// rights.
class TObjectEditorPort {
public:
    virtual ~TObjectEditorPort() = default;

private:
    friend TObjectEditorResult OpenObjectEditor(QWidget*, const TObjectEditTarget&,
                                                const TObjectEditorStart&);
    virtual TObjectEditorResult ShowEditor(QWidget* owner, const TObjectEditTarget& target,
                                           const TObjectEditorStart& start) = 0;
};
// Installs `port` in place of the object editor (null: the editor again; the caller keeps
// ownership).
void InstallObjectEditorPort(TObjectEditorPort* port);
