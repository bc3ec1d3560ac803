// The project's edits and its modified flag: the one place that writes `ProjectChanged`, the
// edits the windows hand over, and the list of observers told of each.
#include "model/ProjectEdits.h"

#include <algorithm>
#include <vector>

#include "model/Globals.h"
#include "model/ProjectFile.h"
#include "model/ProjectMaint.h"

namespace {
std::vector<TProjectObserver*> projectObservers;
// The watches of the windows open now.
std::vector<TProjectChangeWatch*> changeWatches;

void tellObservers(TProjectEdit edit, const QString& name) {
    // A copy: an observer may remove itself while it is told.
    const std::vector<TProjectObserver*> observers = projectObservers;
    for (TProjectObserver* o : observers) o->ProjectEdited(edit, name);
}

void noteEdit(TProjectEdit edit, const QString& name) {
    ProjectChanged = true;
    tellObservers(edit, name);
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
    if (!changeWatches.empty()) {
        const QByteArray now = ProjectDigest();
        for (TProjectChangeWatch* watch : changeWatches) watch->start_ = now;
    }
    tellObservers(TProjectEdit::Unchanged, QString());
}

void RestoreProjectChanged(bool changed) {
    ProjectChanged = changed;
}

TProjectChangeWatch::TProjectChangeWatch() : start_(ProjectDigest()) {
    changeWatches.push_back(this);
}

TProjectChangeWatch::~TProjectChangeWatch() {
    std::erase(changeWatches, this);
}

void TProjectChangeWatch::MarkIfChanged() {
    QByteArray now = ProjectDigest();
    if (now == start_) return;
    start_ = std::move(now);
    MarkProjectChanged();
}

void ApplyObjectEdit(TPSObj& obj, const TPSObj& edited) {
    // An editor closed with OK but nothing changed leaves the project with nothing to save.
    bool changed = false;
    const auto take = [&changed](auto& field, const auto& value) {
        if (field == value) return;
        field = value;
        changed = true;
    };
    // The general page.
    take(obj.OArt, edited.OArt);
    take(obj.Typ, edited.Typ);
    take(obj.OTypInfo, edited.OTypInfo);
    take(obj.OZustInfo, edited.OZustInfo);
    take(obj.ObjTypO, edited.ObjTypO);
    take(obj.OBez, edited.OBez);
    take(obj.SpCtrl, edited.SpCtrl);
    take(obj.ObjIDNr, edited.ObjIDNr);
    take(obj.StartVal, edited.StartVal);
    take(obj.Used, edited.Used);
    take(obj.Activ, edited.Activ);
    take(obj.Visi, edited.Visi);
    take(obj.InputExec, edited.InputExec);
    take(obj.AutoSize, edited.AutoSize);
    take(obj.Beep, edited.Beep);
    take(obj.SpezSt, edited.SpezSt);
    take(obj.Hist, edited.Hist);
    take(obj.Stretch, edited.Stretch);
    take(obj.GgeFrom, edited.GgeFrom);
    take(obj.GgeTo, edited.GgeTo);
    take(obj.GgeCol, edited.GgeCol);
    take(obj.RGBoxI, edited.RGBoxI);
    take(obj.WRTBoxI, edited.WRTBoxI);
    take(obj.OBSInpRG, edited.OBSInpRG);
    take(obj.NoPicMode, edited.NoPicMode);
    take(obj.PnlViewIdx, edited.PnlViewIdx);
    take(obj.GgeDirRB, edited.GgeDirRB);
    take(obj.PanelRo, edited.PanelRo);
    take(obj.PanelCh, edited.PanelCh);
    // The macro page and the time table.
    take(obj.PermTicks, edited.PermTicks);
    take(obj.ExeRec, edited.ExeRec);
    take(obj.SndZuw, edited.SndZuw);
    take(obj.ACode, edited.ACode);
    take(obj.Pgm, edited.Pgm);
    take(obj.VarDef, edited.VarDef);
    take(obj.TimT, edited.TimT);
    // A chosen picture sizes the placements; where they are and the run's positions stay.
    const auto placements = std::min(obj.Plan.size(), edited.Plan.size());
    for (qsizetype i = 0; i < placements; ++i) {
        take(obj.Plan[i].Width, edited.Plan[i].Width);
        take(obj.Plan[i].Height, edited.Plan[i].Height);
    }
    if (!changed) return;
    noteEdit(TProjectEdit::ObjectEdited, obj.ObjName);
    // An edit can make a running object an output or a display: both passes look at it again.
    ObjectTickWork.Mark(obj.Run.ObjIndex);
    SendPassWork.Mark(obj.Run.ObjIndex);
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
    FreePSObj(obj);
    noteEdit(TProjectEdit::ObjectDeleted, name);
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
                if (p.View == oldName) p.View = newName;
    view.Name = newName;
    noteEdit(TProjectEdit::ViewRenamed, newName);
}

void DeleteViewPlacements(const QString& name) {
    for (const auto& row : ObjectList)
        if (TPSObj* o = row.item.Get())
            for (TPlan& p : o->Plan)
                if (p.View == name) p.View.clear();
    noteEdit(TProjectEdit::ViewDeleted, name);
}

void ResetProjectEdits() {
    ProjectChanged = false;
    projectObservers.clear();
}
