// The one way the windows change the project: applying an object edit, renaming and deleting
// objects, views and modules, marking the project changed or saved. Only this unit writes
// `ProjectChanged`, and every edit is told to the observers through one port.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "model/Items.h"

class TModuleEdit;

// What an edit did; the name is that of the item after the edit (empty where none applies).
enum class TProjectEdit {
    Changed,        // a record changed in a way the other kinds do not name
    ObjectEdited,   // the object editor's copy applied to the object
    ObjectRenamed,  // an object's code name, its list key and the references to it
    ObjectDeleted,  // taken out of the object list and freed
    ModuleRenamed,  // a module's name and its list key
    ModuleEdited,   // a module dialog's copy applied to the module, its devices and objects
    ModuleAdded,    // a module made whole with its devices and objects, its row added
    ModuleDeleted,  // freed with its devices and objects, its row gone (every module: no name)
    ViewRenamed,    // a view's name and the placements on it
    ViewDeleted,    // the placements on a view emptied
    ClientEdit,     // objects or a module made or removed at an automation client's request
    Unchanged,      // saved, loaded or emptied: nothing is left to save
};

// Told of every edit, after it is made. The model keeps the pointer; an observer removes itself
// before it goes.
class TProjectObserver {
public:
    virtual ~TProjectObserver() = default;
    virtual void ProjectEdited(TProjectEdit edit, const QString& name) = 0;
};
void AddProjectObserver(TProjectObserver* observer);
void RemoveProjectObserver(TProjectObserver* observer);

// Some record changed: the project has something to save.
void MarkProjectChanged();
// The project was saved, loaded or emptied.
void MarkProjectUnchanged();
// The flag as it was before a change that was taken back whole (a module whose objects could not
// be made): nothing is told, since nothing stayed changed.
void RestoreProjectChanged(bool changed);
// The lists changed by a client's request over automation: the observers are told, the flag is
// left to what the request did (making an object marks it, removing a list entry does not).
void TellClientEdit();

// A window that stores what it shows, changed or not (a module dialog, the grid editors, the
// view editor), marks the project through this: only where a save would now write something
// else than when the watch began. Opening and closing such a window unchanged leaves nothing
// to save, and quitting asks no question.
class TProjectChangeWatch {
public:
    TProjectChangeWatch();  // begins with the project as it is now
    ~TProjectChangeWatch();
    TProjectChangeWatch(const TProjectChangeWatch&) = delete;
    TProjectChangeWatch& operator=(const TProjectChangeWatch&) = delete;
    // MarkProjectChanged when the project differs from the watch's start. The watch begins anew
    // after it marked and whenever the project is saved or loaded, so that a save while the
    // window stays open is not undone by its next look.
    void MarkIfChanged();

private:
    friend void MarkProjectUnchanged();
    QByteArray start_;
};

// The fields the object editor offers, from its working copy `edited` into `obj`: type, names,
// options, display settings, the macro, its variables and trigger, the time table and the sizes
// of the placements. Name, number, device and run-time fields stay the object's own. The project
// is marked changed only when one of them changed.
void ApplyObjectEdit(TPSObj& obj, const TPSObj& edited);
// The object's code name and list key become `newName`, and every program line, presence row
// and macro-time row that names it follows. The caller has checked the name, and the lines
// (`RenameRefusal`): when one would grow beyond the project file's limit, nothing changes and
// the result is false.
bool RenameObject(TPSObj& obj, const QString& newName);
// The object out of the object list and freed; its handles read as nil from then on.
void DeleteObject(const PPSObj& obj);
// A new macro under `codeName` (the caller has checked and formed it), listed in the object list;
// nil when an object already has the name.
PPSObj CreateMacro(const QString& codeName);
// The text object `name` that shows the time of sunrise (`rise`) or of sunset, set by its own
// macro at each change of day; nil when an object already has the name.
PPSObj CreateSunTimeDisplay(const QString& name, bool rise);
// The module's name and its list key become `newName`; nothing else names a module. The caller
// has checked the name.
void RenameModule(TPSModul& module, const QString& newName);
// A module dialog's copy into the live records (model/ModuleEdit.h): only what the dialog changed,
// its renames as one edit, nothing when the edit has a refusal; true when a live record changed,
// and only then is the project marked and the observers told.
bool ApplyModuleEdit(TModuleEdit& edit);
// A module made whole, with its devices and objects, gets its row under `name`.
void AddModule(const QString& name, const PPSModul& module);
// A new module made whole or not at all: `make` gives it its devices and objects; when it fails,
// all it made is freed and the project's flag is as it was before, and nothing is told.
// Otherwise the module gets its row under `name` (`AddModule`).
bool AddModuleWhole(const QString& name, const PPSModul& module, const std::function<bool()>& make);
// The master password, as stored (`StoredPassword`): it is saved with the project.
void SetMasterPassword(const QString& stored);
// The debugger's watch list took a variable (`line`); the list is saved with the project.
void DebugWatchAdded(const QString& line);
// The picture list's entries: a user's own entry (text "U...") is saved with the project, the
// program's own are not. The entry's text becomes `text`.
void ChangePictureEntry(TStrObj& entry, const QString& text);
// A user's own entry added under `name`, and the entry at `index` taken out.
void AddPictureEntry(const QString& name, const std::shared_ptr<TStrObj>& entry);
void DeletePictureEntry(int index);
// What the program holds at its start is the project as saved, or none: nothing to save.
void ProjectAsOpened();
// The module freed with its devices and objects and its row removed, found by identity: a name
// shared by two modules must not free the other one.
void DeleteModule(const PPSModul& module);
// Every module freed so, and the module list empty.
void DeleteAllModules();
// The view's name, and every placement on it, become `newName`.
void RenameView(TViewInfo& view, const QString& newName);
// Every placement on the view `name` emptied (an empty placement is not written); the view's own
// record belongs to the caller's list.
void DeleteViewPlacements(const QString& name);
// A new view `name`, white and without a picture, appended to `ViewList`. The caller has checked
// the name (unique without letter case, blanks as "_").
std::shared_ptr<TViewInfo> AddView(const QString& name);
// The view's background picture: a bare file name when `inBmpDir` (it lies in the picture
// folder), else a full path; empty for none. Told only when it changed.
void SetViewPicture(TViewInfo& view, const QString& picture, bool inBmpDir);
// The view's background colour (Windows BGR); told only when it changed.
void SetViewColor(TViewInfo& view, int32_t color);

// Back to the start: unchanged, no observers.
void ResetProjectEdits();
