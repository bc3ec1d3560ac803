// The one way the windows change the project: applying an object edit, renaming and deleting
// objects, views and modules, marking the project changed or saved. Only this unit holds the
// modified flag (read through `ProjectIsChanged`), and every edit is told to the observers
// through one port.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "model/Items.h"

class TModuleEdit;

// What an edit did; the name is that of the item after the edit (empty where none applies).
enum class TProjectEdit {
    Changed,         // a record changed in a way the other kinds do not name
    ObjectEdited,    // the object editor's copy applied to the object
    ObjectRenamed,   // an object's code name, its list key and the references to it
    ObjectDeleted,   // taken out of the object list and freed
    ModuleRenamed,   // a module's name and its list key
    ModuleEdited,    // a module dialog's copy applied to the module, its devices and objects
    ModuleAdded,     // a module made whole with its devices and objects, its row added
    ModuleDeleted,   // freed with its devices and objects, its row gone (every module: no name)
    ViewRenamed,     // a view's name and the placements on it
    ViewDeleted,     // the placements on a view emptied
    ViewPlacements,  // objects placed on, moved on or taken off a view (the view's name)
    RowsReplaced,    // the macro times or the presence rows replaced ("MakroTimes", "AnwSim")
    PasswordsSet,    // the passwords and their rights, saved with the project
    ClientEdit,      // objects or a module made or removed at an automation client's request
    Unchanged,       // saved, loaded or emptied: nothing is left to save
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

// The model's own marks (model/ProjectMarks.h) and the start-up's (model/ProjectStartUp.h) are
// declared apart: the layer check refuses the one header outside the model, the other outside
// the start-up.

// The project has unsaved changes (a new project with its defaults counts).
bool ProjectIsChanged();
// The project holds edits of the user's that are not saved: changed, and not a new project as it
// was made. Asking whether to save before it is left makes sense only then.
bool UnsavedUserEdits();
// A client's request over automation ("*CREATEMODULE", "*CREATEOBJECT", "*DELETEOBJECT"), made
// whole: `request` changes the lists through the operations of this unit, each of which marks the
// project; the observers hear nothing until it is done, and then, when its result is above 0 (it
// did something), are told once. The result is the request's.
int ApplyClientRequest(const std::function<int()>& request);

// The fields the object editor offers, from its working copy `edited` into `obj`: type, names,
// options, display settings, the macro, its variables and trigger, the time table and the sizes
// of the placements. Name, number, device and run-time fields stay the object's own. The project
// is marked changed only when one of them changed. A module edit's copy is refused (false,
// nothing stored): it reaches the project only with its dialog's edit
// (`ApplyObjectEditToCopy`).
bool ApplyObjectEdit(TPSObj& obj, const TPSObj& edited);
// The same fields into `copy`, an object's copy in the module edit `edit` (model/ModuleEdit.h)
// that a module dialog opened the editor on: neither marked nor told, since the copy reaches the
// project with the rest of the dialog's edit (`ApplyModuleEdit`) or not at all. An object that is
// not a copy of `edit` is refused (false, nothing stored): a live object edited here would never
// be marked and its edit would go unsaved.
bool ApplyObjectEditToCopy(TModuleEdit& edit, TPSObj& copy, const TPSObj& edited);
// The object's code name and list key become `newName`, and every program line, presence row
// and macro-time row that names it follows. The caller has checked the name, and the lines
// (`RenameRefusal`): when one would grow beyond the project file's limit, nothing changes and
// the result is false.
bool RenameObject(TPSObj& obj, const QString& newName);
// The object out of the object list and freed; its handles read as nil from then on. The rows
// that name it (`DropRowsNaming`) go with it.
void DeleteObject(const PPSObj& obj);
// The object out of the object list at an automation client's request ("*DELETEOBJECT"): it is
// no longer written with the project, and the rows that name it (`DropRowsNaming`) go with it. It
// is not freed: a module's device may still hold it.
void TakeObjectOffList(const PPSObj& obj);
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
// A new module made whole or not at all: `make` gives it its devices and objects (each object
// made marks the project; the observers hear nothing until the end). When `make` fails, all it
// made is freed, the project's flag is set back to what it was before and nothing is told.
// Otherwise the module gets its row under `name` (`AddModule`), told once with all it holds.
bool AddModuleWhole(const QString& name, const PPSModul& module, const std::function<bool()>& make);
// The master password, as stored (`StoredPassword`): it is saved with the project.
void SetMasterPassword(const QString& stored);
// The debugger's watch list (`DebVarList`, saved with the project) becomes `watches`, each a
// variable's name with the ":" the window adds. The same names in the same order are the same
// list: nothing is marked or told.
void SetDebugWatches(const QStringList& watches);
// The picture list's entries: a user's own entry (text "U...") is saved with the project, the
// program's own are not. The entry's text becomes `text`.
void ChangePictureEntry(TStrObj& entry, const QString& text);
// A user's own entry added under `name`, and the entry at `index` taken out.
void AddPictureEntry(const QString& name, const std::shared_ptr<TStrObj>& entry);
void DeletePictureEntry(int index);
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

// A placement of an object on a view as the view editor holds it: the object, the index of the
// placement in its `Plan`, and where it is now.
struct TPlacementBounds {
    PPSObj obj;
    int planIdx = -1;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
// The view editor's placements written back into their objects (a placement no longer there is
// passed over); the project is marked and `view` told only when one of them moved or changed
// its size. True when one did.
bool StorePlacements(const QString& view, const std::vector<TPlacementBounds>& placements);
// The object placed once more on its view (`plan.View`).
void PlaceObjectOnView(TPSObj& obj, const TPlan& plan);
// Every placement of the objects on `view` emptied: an empty placement is not written. True when
// one of them was on the view.
bool TakeObjectsOffView(const QString& view, const std::vector<PPSObj>& objects);
// The rows of the macro times or of the presence simulation, as their windows store them whole:
// the list holds `rows` (as its own order and rules keep them); told only when it changed.
bool ReplaceMakroTimeRows(const QStringList& rows);
bool ReplaceAnwSimRows(const QStringList& rows);
// A slot of the passwords (0 is the master password) with the rights it grants, the password as
// stored (`StoredPassword`); and every slot emptied. The passwords are saved with the project
// only while there is a master password: the project is marked only when what a save writes of
// them changed.
void SetPasswordSlot(int slot, const QString& stored, int32_t mask);
void ClearPasswords();
// The views in the order the settings window lists them: `ViewList` becomes `views`, keyed by
// their names. Told only when the views or their order changed.
void SetViewOrder(const std::vector<std::shared_ptr<TViewInfo>>& views);
// `ViewList` emptied as the settings window, which lists the views, goes with the program's
// windows: no edit of the user's, so nothing is marked or told (the observers may be going too).
void ReleaseViewsAtClose();
// The traced objects' list (`DebugEntries`, saved with the project): an entry appended, and the
// entry at `index` taken out.
void AddDebugEntry(const QString& name);
void DeleteDebugEntry(int index);

// The operations that set a value whole (the passwords, the watch and trace lists, a view's
// colour, picture and order, the rows of the macro times and of the presence simulation) mark the
// project only when a save would write something else; set back to what it was before with no
// other edit in between, the project's flag is as it was then.

// The saved fields a run writes itself: a macro locking or freeing an object's input on the run
// view, a dimming speed set by a macro or by the send loop, the device words of a moving object
// set back at the start of a run. Each is saved with the project, so a change marks it as any
// edit does and the close offers to save it; writing the value it already has marks nothing.
void SetInputLock(TPSObj& obj, int16_t lock);
void SetDimSpeed(TPSObj& obj, int16_t speed);
void SetDeviceWords(TDevice& device, int32_t data0, int32_t data1);

// Back to the start: unchanged, no observers.
void ResetProjectEdits();

// New items made whole before they are told ------------------------------------------------------

// A new object under `name` (as `CreateObject` makes it), filled by `fill` before anyone hears of
// it: the observers are told once, of the object complete. Nil, after the box, when the name is
// taken; `fill` is not called then.
PPSObj CreateObjectWhole(const QString& name, const std::function<void(TPSObj&)>& fill);
// The device of a new object of a module that is not announced yet (`AddModule`, or
// `AddModuleWhole`, which frees it with the module on a refusal): numbered like the object,
// linked to it and to the module both ways, in the module's devices and in `DeviceList` under
// the object's code name, which is also the device's name. Its kind, address and display name
// are the caller's. Nothing is marked or told: the module's announcement does that.
PDevice AttachNewDevice(TPSModul& module, const PPSObj& object);
// A new object of a module being made (in the `make` of `AddModuleWhole`) under `name`, with its
// device attached (`AttachNewDevice`, reached as the object's `DevHandle`): the object marks the
// project, and the two are told with the module. Nil, after the box, when the name is taken; no
// device is made then.
PPSObj CreateModuleObject(TPSModul& module, const QString& name);
