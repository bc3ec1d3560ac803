// The project's edits and its modified flag: the one place that writes `ProjectChanged`, the
// edits the windows hand over, and the list of observers told of each.
#include "model/ProjectEdits.h"

#include <algorithm>
#include <vector>

#include "model/Globals.h"
#include "model/ProjectMaint.h"

namespace {
std::vector<TProjectObserver*> projectObservers;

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
    tellObservers(TProjectEdit::Unchanged, QString());
}

void RestoreProjectChanged(bool changed) {
    ProjectChanged = changed;
}

void ApplyObjectEdit(TPSObj& obj, const TPSObj& edited) {
    // The general page.
    obj.OArt = edited.OArt;
    obj.Typ = edited.Typ;
    obj.OTypInfo = edited.OTypInfo;
    obj.OZustInfo = edited.OZustInfo;
    obj.ObjTypO = edited.ObjTypO;
    obj.OBez = edited.OBez;
    obj.SpCtrl = edited.SpCtrl;
    obj.ObjIDNr = edited.ObjIDNr;
    obj.StartVal = edited.StartVal;
    obj.Used = edited.Used;
    obj.Activ = edited.Activ;
    obj.Visi = edited.Visi;
    obj.InputExec = edited.InputExec;
    obj.AutoSize = edited.AutoSize;
    obj.Beep = edited.Beep;
    obj.SpezSt = edited.SpezSt;
    obj.Hist = edited.Hist;
    obj.Stretch = edited.Stretch;
    obj.GgeFrom = edited.GgeFrom;
    obj.GgeTo = edited.GgeTo;
    obj.GgeCol = edited.GgeCol;
    obj.RGBoxI = edited.RGBoxI;
    obj.WRTBoxI = edited.WRTBoxI;
    obj.OBSInpRG = edited.OBSInpRG;
    obj.NoPicMode = edited.NoPicMode;
    obj.PnlViewIdx = edited.PnlViewIdx;
    obj.GgeDirRB = edited.GgeDirRB;
    obj.PanelRo = edited.PanelRo;
    obj.PanelCh = edited.PanelCh;
    // The macro page and the time table.
    obj.PermTicks = edited.PermTicks;
    obj.ExeRec = edited.ExeRec;
    obj.SndZuw = edited.SndZuw;
    obj.ACode = edited.ACode;
    obj.Pgm = edited.Pgm;
    obj.VarDef = edited.VarDef;
    obj.TimT = edited.TimT;
    // A chosen picture sizes the placements; where they are and the run's positions stay.
    const auto placements = std::min(obj.Plan.size(), edited.Plan.size());
    for (qsizetype i = 0; i < placements; ++i) {
        obj.Plan[i].Width = edited.Plan[i].Width;
        obj.Plan[i].Height = edited.Plan[i].Height;
    }
    noteEdit(TProjectEdit::ObjectEdited, obj.ObjName);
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
