// The project's edits and its modified flag: the one place that holds the flag, the edits the
// windows hand over, and the list of observers told of each.
#include "model/ProjectEdits.h"

#include <QScopedValueRollback>
#include <QVarLengthArray>
#include <algorithm>
#include <optional>
#include <vector>

#include "model/EditedFields.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ModuleEdit.h"
#include "model/NameKey.h"
#include "model/Password.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/ProjectStartUp.h"
#include "model/Settings.h"

namespace {
// Unsaved changes. No other unit reaches the flag: it is read through `ProjectIsChanged`, and the
// layer check refuses its name and its marks outside the model.
bool ProjectChanged = false;
std::vector<TProjectObserver*> projectObservers;
// A new project holds only what it was made with: nothing in it is the user's work yet.
bool untouchedNew = false;

void tellObservers(TProjectEdit edit, const QString& name) {
    // A copy: an observer may remove itself while it is told. A program has a few observers,
    // and a load tells them of every object it creates: the copy stays off the heap.
    const QVarLengthArray<TProjectObserver*, 16> observers(projectObservers.begin(),
                                                           projectObservers.end());
    for (TProjectObserver* o : observers) o->ProjectEdited(edit, name);
}

// Counts the marks, so that an edit can tell whether another one came after it.
quint64 markCount = 0;
// Set while an operation makes an item whole: the marks of its steps are told once, at its end.
bool holdingTells = false;

void noteEdit(TProjectEdit edit, const QString& name) {
    ProjectChanged = true;
    untouchedNew = false;
    ++markCount;
    if (!holdingTells) tellObservers(edit, name);
}

// A value the user may change and change back by the same operation (a list, a slot, a colour):
// as it was before the first of such changes, with the project's flag as it stood then. Back at
// that value with no other edit in between, the project is as it was, and so is its flag. Any
// other edit, a save or a load ends the run.
struct TChangeRun {
    QString what;
    QStringList before;
    bool changed = false;
    bool untouched = false;
    quint64 mark = 0;  // the mark of the run's last change
};
std::optional<TChangeRun> changeRun;

// `what` went from `before` to `after` (as a save writes it): nothing when they are the same,
// the flag as it was when it is back at the start of the run, else marked. True when it changed.
bool noteValueEdit(const QString& what, const QStringList& before, const QStringList& after,
                   TProjectEdit edit, const QString& name) {
    if (after == before) return false;
    const bool inRun = changeRun && changeRun->what == what && changeRun->mark == markCount;
    if (inRun && after == changeRun->before) {
        ProjectChanged = changeRun->changed;
        untouchedNew = changeRun->untouched;
        ++markCount;
        changeRun->mark = markCount;
        tellObservers(edit, name);
        return true;
    }
    if (!inRun) changeRun = TChangeRun{what, before, ProjectChanged, untouchedNew, 0};
    noteEdit(edit, name);
    changeRun->mark = markCount;
    return true;
}

bool sameValue(const TDeviceAddress& a, const TDeviceAddress& b) {
    return a.Type == b.Type && a.Count == b.Count && a.Bytes == b.Bytes;
}
// A time table without rows is saved as none.
bool sameValue(const std::optional<QStringList>& a, const std::optional<QStringList>& b) {
    return a.value_or(QStringList()) == b.value_or(QStringList());
}
template <typename T>
bool sameValue(const T& a, const T& b) {
    return a == b;
}

// Each field of a list handed to `f` from every record given; the lists are held to the project
// file's keys, so a stored field no list takes fails the build.
template <typename F, typename... O>
void eachEditorField(F&& f, O&... o) {
    EditedFields::each(EditedFields::kEditor, f, o...);
}

template <typename F, typename... O>
void eachModuleObjectField(F&& f, O&... o) {
    EditedFields::each(EditedFields::kModuleObject, f, o...);
}

template <typename F, typename... D>
void eachDeviceField(F&& f, D&... d) {
    EditedFields::each(EditedFields::kDevice, f, d...);
}

template <typename F, typename... M>
void eachModuleField(F&& f, M&... m) {
    EditedFields::each(EditedFields::kModule, f, m...);
}
}  // namespace

void AddProjectObserver(TProjectObserver* observer) {
    if (observer && std::ranges::find(projectObservers, observer) == projectObservers.end())
        projectObservers.push_back(observer);
}

void RemoveProjectObserver(TProjectObserver* observer) {
    std::erase(projectObservers, observer);
}

void MarkProjectChanged() {
    noteEdit(TProjectEdit::Changed, QString());
}

void MarkProjectUnchanged() {
    ProjectChanged = false;
    untouchedNew = false;
    ++markCount;
    tellObservers(TProjectEdit::Unchanged, QString());
}

void ProjectMadeNew() {
    untouchedNew = ProjectChanged;
    ++markCount;
}

bool ProjectIsChanged() {
    return ProjectChanged;
}

void NoProjectOpen() {
    ProjectFile.clear();
    MarkProjectUnchanged();
}

void StartUpFinished() {
    MarkProjectUnchanged();
}

bool UnsavedUserEdits() {
    return ProjectChanged && !untouchedNew;
}

void RestoreProjectChanged(bool changed) {
    ProjectChanged = changed;
    ++markCount;
}

int ApplyClientRequest(const std::function<int()>& request) {
    int result = 0;
    {
        const QScopedValueRollback hold(holdingTells, true);
        result = request();
    }
    // Whatever the request changed was marked by its operations; the windows showing the lists
    // refill once, from the lists as the request left them.
    if (result > 0) tellObservers(TProjectEdit::ClientEdit, QString());
    return result;
}

namespace {
// The object editor's fields from `edited` into `obj`; true when one of them changed.
bool takeEditorFields(TPSObj& obj, const TPSObj& edited) {
    bool changed = false;
    // Compared as a save writes them: the editor shows a missing time table as an empty one.
    const auto take = [&changed](auto& field, const auto& value) {
        if (sameValue(field, value)) return;
        field = value;
        changed = true;
    };
    eachEditorField(take, obj, edited);
    // A chosen picture sizes the placements; where they are and the run's positions stay.
    const auto placements = std::min(obj.Plan.size(), edited.Plan.size());
    for (qsizetype i = 0; i < placements; ++i) {
        take(obj.Plan[i].Width, edited.Plan[i].Width);
        take(obj.Plan[i].Height, edited.Plan[i].Height);
    }
    return changed;
}
}  // namespace

bool ApplyObjectEdit(TPSObj& obj, const TPSObj& edited) {
    // A module edit's copy stands for a live object: marked here, the project would count as
    // changed by a dialog the user may still cancel.
    if (!(LiveObjectOf(obj) == obj.Handle)) return false;
    // An editor closed with OK but nothing changed leaves the project with nothing to save.
    if (!takeEditorFields(obj, edited)) return true;
    noteEdit(TProjectEdit::ObjectEdited, obj.ObjName);
    // An edit can make a running object an output or a display: both passes look at it again.
    MarkRunWorkBoth(obj.Run.ObjIndex);
    return true;
}

bool ApplyObjectEditToCopy(TModuleEdit& edit, TPSObj& copy, const TPSObj& edited) {
    if (!edit.HoldsObjectCopy(copy)) return false;
    takeEditorFields(copy, edited);
    return true;
}

bool ApplyModuleEdit(TModuleEdit& edit) {
    TPSModul* module = edit.live_.Get();
    const TPSModul* copy = edit.copy_.Get();
    if (!module || !copy || !edit.Refusal().isEmpty()) return false;
    bool changed = false;
    // A field takes the copy's value where the dialog changed it and the live record does not
    // hold that value already.
    const auto take = [&changed](auto& live, const auto& before, const auto& after) {
        if (sameValue(after, before) || sameValue(live, after)) return;
        live = after;
        changed = true;
    };
    // The renames as one: the references follow all of them at once, then each object and its
    // list row take the new name (rows by identity, so no name is ever held twice on the way).
    const QList<TNameChange> renames = edit.Renames();
    RenameObjectRefs(renames);
    for (TModuleEdit::Part<TPSObj>& part : edit.objects_) {
        TPSObj* live = part.live.Get();
        const TPSObj* after = part.copy.Get();
        if (!live || !after) continue;
        if (after->ObjName != part.before.ObjName && after->ObjName != live->ObjName) {
            const int at = ObjectList.IndexOfObject(part.live);
            if (at >= 0) ObjectList.SetString(at, after->ObjName);
            live->ObjName = after->ObjName;
            noteEdit(TProjectEdit::ObjectRenamed, live->ObjName);
        }
        eachModuleObjectField(take, *live, part.before, *after);
        // As with the object editor's edit: a running object is looked at again by both passes.
        MarkRunWorkBoth(live->Run.ObjIndex);
        const auto placements =
            std::min({live->Plan.size(), part.before.Plan.size(), after->Plan.size()});
        for (qsizetype i = 0; i < placements; ++i) {
            take(live->Plan[i].Width, part.before.Plan[i].Width, after->Plan[i].Width);
            take(live->Plan[i].Height, part.before.Plan[i].Height, after->Plan[i].Height);
        }
        part.before = *after;
    }
    for (TModuleEdit::Part<TDevice>& part : edit.devices_) {
        TDevice* live = part.live.Get();
        const TDevice* after = part.copy.Get();
        if (!live || !after) continue;
        const bool keyed =
            !sameValue(after->DNam, part.before.DNam) && !sameValue(live->DNam, after->DNam);
        take(live->DNam, part.before.DNam, after->DNam);
        if (keyed) {
            // By identity: the key may still be an older name.
            const int at = DeviceList.IndexOfObject(part.live);
            if (at >= 0) DeviceList.SetString(at, live->DNam);
        }
        eachDeviceField(take, *live, part.before, *after);
        part.before = *after;
    }
    eachModuleField(take, *module, edit.before_, *copy);
    bool renamed = !renames.isEmpty();
    if (copy->MName != edit.before_.MName && copy->MName != module->MName) {
        RenameModule(*module, copy->MName);
        renamed = true;
    }
    edit.before_ = *copy;
    if (changed) noteEdit(TProjectEdit::ModuleEdited, module->MName);
    return changed || renamed;
}

void AddModule(const QString& name, const PPSModul& module) {
    ModuleList.AddObject(name, module);
    noteEdit(TProjectEdit::ModuleAdded, name);
}

bool AddModuleWhole(const QString& name, const PPSModul& module,
                    const std::function<bool()>& make) {
    const bool changed = ProjectChanged;
    bool made = false;
    {
        // Its objects are told with the module, whole: none is seen half made or, on a refusal,
        // at all.
        const QScopedValueRollback hold(holdingTells, true);
        made = make();
    }
    if (made) {
        AddModule(name, module);
        return true;
    }
    // Freed as a module of the list is, its devices and objects with it.
    const int at = ModuleList.AddObject(module->MName, module);
    FreeModuleAt(at);
    ModuleList.Delete(at);
    RestoreProjectChanged(changed);
    return false;
}

bool RenameObject(TPSObj& obj, const QString& newName) {
    const QString oldName = obj.ObjName;
    if (!RenameObjectRefs(oldName, newName)) return false;
    const int i = ObjectList.IndexOfObject(obj.Handle);
    if (i >= 0) ObjectList.SetString(i, newName);
    obj.ObjName = newName;
    noteEdit(TProjectEdit::ObjectRenamed, newName);
    return true;
}

void DeleteObject(const PPSObj& obj) {
    const TPSObj* o = obj.Get();
    if (!o) return;
    const QString name = o->ObjName;
    const int i = ObjectList.IndexOfObject(obj);
    if (i >= 0) ObjectList.Delete(i);
    // The rows naming it go too, so that a later object of that name inherits nothing.
    DropRowsNaming(name);
    FreePSObj(obj);
    noteEdit(TProjectEdit::ObjectDeleted, name);
}

void TakeObjectOffList(const PPSObj& obj) {
    const TPSObj* o = obj.Get();
    const int i = ObjectList.IndexOfObject(obj);
    if (!o || i < 0) return;
    const QString name = o->ObjName;
    // Out of the list, the object is no longer written with the project: no saved row may name it.
    DropRowsNaming(name);
    ObjectList.Delete(i);
    noteEdit(TProjectEdit::ClientEdit, name);
}

PPSObj CreateMacro(const QString& codeName) {
    return CreateObjectWhole(codeName, [](TPSObj& o) { o.OArt = kArtMacro; });
}

PPSObj CreateSunTimeDisplay(const QString& name, bool rise) {
    return CreateObjectWhole(name, [&name, rise](TPSObj& o) {
        o.OBez = rise ? QStringLiteral("Sonnenaufgang") : QStringLiteral("Sonnenuntergang");
        o.Typ = QStringLiteral("Zeichen");
        o.Pgm = {QStringLiteral("-&") + name + QStringLiteral(":=") +
                 (rise ? QStringLiteral("SONNENAUFGANG") : QStringLiteral("SONNENUNTERGANG"))};
        o.OArt = kArtText;
        o.ObjTypO = 0;
        o.ACode = kACodeDayChange;
        o.OBSInpRG = 2;
        o.InternObj = 2;
    });
}

void RenameModule(TPSModul& module, const QString& newName) {
    // By identity: the key may still be an older name.
    const int i = ModuleList.IndexOfObject(module.Handle);
    if (i >= 0) ModuleList.SetString(i, newName);
    module.MName = newName;
    noteEdit(TProjectEdit::ModuleRenamed, newName);
}

void DeleteModule(const PPSModul& module) {
    const TPSModul* m = module.Get();
    if (!m) return;
    const QString name = m->MName;
    const int at = ModuleList.IndexOfObject(module);
    if (at < 0) return;
    FreeModuleAt(at);
    ModuleList.Delete(at);
    noteEdit(TProjectEdit::ModuleDeleted, name);
}

void DeleteAllModules() {
    for (int i = 0; i < ModuleList.Count(); ++i) FreeModuleAt(i);
    ModuleList.Clear();
    noteEdit(TProjectEdit::ModuleDeleted, QString());
}

void RenameView(TViewInfo& view, const QString& newName) {
    const QString oldName = view.Name;
    for (const auto& row : ObjectList)
        if (TPSObj* o = row.item.Get())
            for (TPlan& p : o->Plan)
                if (SameName(p.View, oldName)) p.View = newName;
    view.Name = newName;
    noteEdit(TProjectEdit::ViewRenamed, newName);
}

void DeleteViewPlacements(const QString& name) {
    for (const auto& row : ObjectList)
        if (TPSObj* o = row.item.Get())
            for (TPlan& p : o->Plan)
                if (SameName(p.View, name)) p.View.clear();
    noteEdit(TProjectEdit::ViewDeleted, name);
}

void SetMasterPassword(const QString& stored) {
    SetPasswordSlot(0, stored, EinstData.UserMask[0]);
}

namespace {
// A watch is its variable's name: the text before the first ":" (the list keeps the ":" the
// window adds, or none as the user first typed it).
QStringList watchedNames(const QStringList& watches) {
    QStringList names;
    for (const QString& w : watches) names << w.section(u':', 0, 0);
    return names;
}
}  // namespace

void SetDebugWatches(const QStringList& watches) {
    const QStringList before = watchedNames(DebVarList.Keys());
    const QStringList after = watchedNames(watches);
    if (after == before) return;
    DebVarList.Clear();
    for (const QString& w : watches) DebVarList.Add(w);
    noteValueEdit(QStringLiteral("@DebVars"), before, after, TProjectEdit::Changed, QString());
}

void ChangePictureEntry(TStrObj& entry, const QString& text) {
    if (entry.Text == text) return;
    entry.Text = text;
    if (text.startsWith(u'U')) noteEdit(TProjectEdit::Changed, QString());
}

void AddPictureEntry(const QString& name, const std::shared_ptr<TStrObj>& entry) {
    PictureDefList.AddObject(name, entry);
    noteEdit(TProjectEdit::Changed, name);
}

void DeletePictureEntry(int index) {
    if (index < 0 || index >= PictureDefList.Count()) return;
    const QString name = PictureDefList.Strings(index);
    PictureDefList.Delete(index);
    noteEdit(TProjectEdit::Changed, name);
}

std::shared_ptr<TViewInfo> AddView(const QString& name) {
    auto view = std::make_shared<TViewInfo>();
    view->Name = name;
    ViewList.AddObject(name, view);
    noteEdit(TProjectEdit::Changed, name);
    return view;
}

namespace {
QStringList pictureOf(const TViewInfo& view) {
    return {view.Picture, view.PictureInBmpDir ? QStringLiteral("1") : QStringLiteral("0")};
}
}  // namespace

void SetViewPicture(TViewInfo& view, const QString& picture, bool inBmpDir) {
    const QStringList before = pictureOf(view);
    view.Picture = picture;
    view.PictureInBmpDir = inBmpDir;
    noteValueEdit(QStringLiteral("@ViewPicture:") + view.Name, before, pictureOf(view),
                  TProjectEdit::Changed, view.Name);
}

void SetViewColor(TViewInfo& view, int32_t color) {
    const QStringList before{QString::number(view.Color)};
    view.Color = color;
    noteValueEdit(QStringLiteral("@ViewColor:") + view.Name, before, {QString::number(color)},
                  TProjectEdit::Changed, view.Name);
}

bool StorePlacements(const QString& view, const std::vector<TPlacementBounds>& placements) {
    bool changed = false;
    const auto take = [&changed](int32_t& field, int value) {
        if (field == value) return;
        field = value;
        changed = true;
    };
    for (const TPlacementBounds& b : placements) {
        TPSObj* obj = b.obj.Get();
        if (!obj || b.planIdx < 0 || b.planIdx >= obj->Plan.size()) continue;
        TPlan& p = obj->Plan[b.planIdx];
        take(p.Left, b.left);
        take(p.Top, b.top);
        take(p.Width, b.width);
        take(p.Height, b.height);
    }
    if (changed) noteEdit(TProjectEdit::ViewPlacements, view);
    return changed;
}

void PlaceObjectOnView(TPSObj& obj, const TPlan& plan) {
    obj.Plan.append(plan);
    noteEdit(TProjectEdit::ViewPlacements, plan.View);
}

bool TakeObjectsOffView(const QString& view, const std::vector<PPSObj>& objects) {
    bool changed = false;
    for (const PPSObj& h : objects)
        if (TPSObj* obj = h.Get())
            for (TPlan& p : obj->Plan)
                if (p.View == view) {
                    p.View.clear();
                    changed = true;
                }
    if (changed) noteEdit(TProjectEdit::ViewPlacements, view);
    return changed;
}

namespace {
bool replaceRows(TStrings& list, const QStringList& rows, const QString& name) {
    const QStringList before = list.Keys();
    list.Clear();
    for (const QString& row : rows) list.Add(row);
    return noteValueEdit(name, before, list.Keys(), TProjectEdit::RowsReplaced, name);
}
}  // namespace

bool ReplaceMakroTimeRows(const QStringList& rows) {
    return replaceRows(MakroTimeList, rows, QStringLiteral("MakroTimes"));
}

bool ReplaceAnwSimRows(const QStringList& rows) {
    return replaceRows(AnwSimList, rows, QStringLiteral("AnwSim"));
}

void SetPasswordSlot(int slot, const QString& stored, int32_t mask) {
    if (slot < 0 || slot >= kPasswordSlots) return;
    const QStringList before = SavedPasswordValues();
    EinstData.UserPassword[slot] = stored;
    EinstData.UserMask[slot] = mask;
    noteValueEdit(QStringLiteral("@XTP"), before, SavedPasswordValues(), TProjectEdit::PasswordsSet,
                  QString());
}

void ClearPasswords() {
    const QStringList before = SavedPasswordValues();
    for (int slot = 0; slot < kPasswordSlots; ++slot) {
        EinstData.UserPassword[slot].clear();
        EinstData.UserMask[slot] = 0;
    }
    noteValueEdit(QStringLiteral("@XTP"), before, SavedPasswordValues(), TProjectEdit::PasswordsSet,
                  QString());
}

void SetViewOrder(const std::vector<std::shared_ptr<TViewInfo>>& views) {
    // What a save writes is the views' own names in the list's order: the keys are only kept
    // in step with those names.
    QStringList before;
    for (int i = 0; i < ViewList.Count(); ++i)
        if (const TViewInfo* v = ViewList.Objects(i).get()) before << v->Name;
    ViewList.Clear();
    QStringList after;
    for (const std::shared_ptr<TViewInfo>& v : views)
        if (v) {
            ViewList.AddObject(v->Name, v);
            after << v->Name;
        }
    noteValueEdit(QStringLiteral("@ViewOrder"), before, after, TProjectEdit::Changed, QString());
}

void ReleaseViewsAtClose() {
    ViewList.Clear();
}

void AddDebugEntry(const QString& name) {
    const QStringList before = DebugEntries;
    DebugEntries.append(name);
    noteValueEdit(QStringLiteral("@Debug"), before, DebugEntries, TProjectEdit::Changed, name);
}

void DeleteDebugEntry(int index) {
    if (index < 0 || index >= DebugEntries.size()) return;
    const QStringList before = DebugEntries;
    const QString name = DebugEntries.takeAt(index);
    noteValueEdit(QStringLiteral("@Debug"), before, DebugEntries, TProjectEdit::Changed, name);
}

void SetInputLock(TPSObj& obj, int16_t lock) {
    if (obj.OBSInpRG == lock) return;
    obj.OBSInpRG = lock;
    noteEdit(TProjectEdit::Changed, obj.ObjName);
}

void SetDimSpeed(TPSObj& obj, int16_t speed) {
    if (obj.DimS == speed) return;
    obj.DimS = speed;
    noteEdit(TProjectEdit::Changed, obj.ObjName);
}

void SetDeviceWords(TDevice& device, int32_t data0, int32_t data1) {
    if (device.Data0 == data0 && device.Data1 == data1) return;
    device.Data0 = data0;
    device.Data1 = data1;
    noteEdit(TProjectEdit::Changed, device.DNam);
}

void ResetProjectEdits() {
    ProjectChanged = false;
    untouchedNew = false;
    changeRun.reset();
    holdingTells = false;
    projectObservers.clear();
}

// New items made whole before they are told ------------------------------------------------------

PPSObj CreateObjectWhole(const QString& name, const std::function<void(TPSObj&)>& fill) {
    PPSObj h;
    {
        const QScopedValueRollback hold(holdingTells, true);
        h = CreateObject(name);
        if (h.Alive()) fill(*h);
    }
    if (h.Alive()) noteEdit(TProjectEdit::Changed, name);
    return h;
}

PDevice AttachNewDevice(TPSModul& module, const PPSObj& object) {
    TPSObj& o = *object;
    o.OrdNo = static_cast<uint16_t>(NewObjectIndex());
    PDevice device = CreateDevice();
    TDevice& d = *device;
    d.DOrdNo = static_cast<int16_t>(o.OrdNo);
    d.DNam = o.ObjName;
    d.ObjHandle = object;
    d.ModHandle = module.Handle;
    module.Devices.append(device);
    DeviceList.AddObject(o.ObjName, device);
    o.DevHandle = device;
    return device;
}

PPSObj CreateModuleObject(TPSModul& module, const QString& name) {
    const PPSObj object = CreateObject(name);
    if (object.Alive()) AttachNewDevice(module, object);
    return object;
}
