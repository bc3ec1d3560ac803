// The settings pages' common ground: the watch that tells a page whether its project list is
// still current, and the buttons, list items and checks the pages share.
#include "shell/EinstellPage.h"

#include <QCheckBox>
#include <QPushButton>
#include <utility>

#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/ProjectMaint.h"
#include "model/SortOrder.h"
#include "model/UserPort.h"
#include "shell/EinstellObjectList.h"
#include "shell/EinstellWindows.h"
#include "view/Named.h"

// Registers this watch as a project observer so that each edit the port reports reaches
// ProjectEdited. Because edited_ starts true and filledCount_ starts at -1, a new watch reads
// stale until its first Filled.
TProjectListWatch::TProjectListWatch() {
    AddProjectObserver(this);
}

// Removes the same pointer the constructor added. Copying is deleted, so each watch is added once
// and removed once.
TProjectListWatch::~TProjectListWatch() {
    RemoveProjectObserver(this);
}

// Either condition alone makes the list stale. For example, a list filled from 120 rows becomes
// stale when a row is added past the port, since 121 differs from 120, even though no edit was
// reported.
bool TProjectListWatch::Stale() const {
    return edited_ || ObjectList.Count() != filledCount_;
}

// Call this right after filling, not before. It clears the edit flag and records the row count the
// list was filled from, so an edit that lands during the fill would be lost.
void TProjectListWatch::Filled() {
    edited_ = false;
    filledCount_ = ObjectList.Count();
}

// Any kind of edit to any name marks the list stale; both arguments are ignored.
void TProjectListWatch::ProjectEdited(TProjectEdit, const QString&) {
    edited_ = true;
}

namespace EinstellParts {
const QString kNoEntry = QStringLiteral("Kein Eintrag ausgewählt");

namespace {
// The Control type must be constructible from a caption and a parent. An empty hint, which is the
// default of button and checkBox, sets no tool tip at all.
template <class Control>
Control* hinted(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* c = named(new Control(caption, parent), name);
    if (!hint.isEmpty()) c->setToolTip(hint);
    return c;
}
}  // namespace

QPushButton* button(QWidget* parent, const char* name, const QString& caption,
                    const QString& hint) {
    return hinted<QPushButton>(parent, name, caption, hint);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption,
                    const QString& hint) {
    return hinted<QCheckBox>(parent, name, caption, hint);
}

// The exact, case-sensitive pass runs first and skips empty rows, so an exact match wins over a
// case variant. If "Lampe" and "lampe" both exist, a search for "lampe" returns "lampe".
TPSObj* objectByCodeName(const QString& name) {
    for (const auto& row : ObjectList)
        if (TPSObj* o = row.item.Get(); o && o->ObjName == name) return o;
    // IndexOf returns -1 when it finds nothing, which yields nullptr.
    const int i = ObjectList.IndexOf(name);
    return i >= 0 ? ObjectList.Objects(i).Get() : nullptr;
}

// Every pointer in objects must be non-null, because its ObjName is read. Only the code names are
// kept; they are sorted by their shown name, and the vector is moved into the list's Fill.
void listObjects(TObjectListBox* list, const std::vector<const TPSObj*>& objects) {
    std::vector<QString> codeNames;
    codeNames.reserve(objects.size());
    for (const TPSObj* o : objects) codeNames.push_back(o->ObjName);
    SortByShownName(codeNames);
    list->Fill(std::move(codeNames));
}

// Both bounds are checked, so row -1 (no selection) and rows past the end yield nullptr instead of
// reaching codeName.
TPSObj* objectOfItem(const TObjectListBox* list, int row) {
    return row >= 0 && row < list->count() ? objectByCodeName(list->codeName(row)) : nullptr;
}

// Returns false whenever any reference exists. The error box with the caption appears only when
// ShowReferences itself returns false.
bool unreferenced(QWidget* owner, const QString& codeName, const QString& caption) {
    if (ScanObjectReferences(codeName).isEmpty()) return true;
    if (!EinstellWindows().ShowReferences(owner, caption, codeName)) ShowErrorBox(caption);
    return false;
}
}  // namespace EinstellParts
