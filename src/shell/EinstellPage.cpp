// The settings pages' common ground: the watch that tells a page whether its project list is
// still current, and the buttons, list items and checks the pages share.
#include "shell/EinstellPage.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <utility>

#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/ProjectMaint.h"
#include "model/SortOrder.h"
#include "model/UserPort.h"
#include "shell/EinstellWindows.h"
#include "view/Named.h"

TProjectListWatch::TProjectListWatch() {
    AddProjectObserver(this);
}

TProjectListWatch::~TProjectListWatch() {
    RemoveProjectObserver(this);
}

bool TProjectListWatch::Stale() const {
    return edited_ || ObjectList.Count() != filledCount_;
}

void TProjectListWatch::Filled() {
    edited_ = false;
    filledCount_ = ObjectList.Count();
}

void TProjectListWatch::ProjectEdited(TProjectEdit, const QString&) {
    edited_ = true;
}

namespace EinstellParts {
const QString kNoEntry = QStringLiteral("Kein Eintrag ausgewählt");

namespace {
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

TPSObj* objectByCodeName(const QString& name) {
    for (const auto& row : ObjectList)
        if (TPSObj* o = row.item.Get(); o && o->ObjName == name) return o;
    const int i = ObjectList.IndexOf(name);
    return i >= 0 ? ObjectList.Objects(i).Get() : nullptr;
}

void listObjects(QListWidget* list, const std::vector<const TPSObj*>& objects) {
    // Put into order before they are listed: sorting a list moves every entry out and in again,
    // and the list hears of each move.
    std::vector<std::pair<QString, QString>> rows;  // the name shown, the code name
    rows.reserve(objects.size());
    for (const TPSObj* o : objects) rows.emplace_back(UnderscoresToBlanks(o->ObjName), o->ObjName);
    SortGermanBy(rows, [](const auto& row) { return row.first; });
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(rows.size()));
    for (const auto& row : rows) shown << row.first;
    list->clear();
    list->addItems(shown);
    // The code names are no part of what the list draws: it need not hear of each.
    const QSignalBlocker quiet(list->model());
    for (size_t row = 0; row < rows.size(); ++row)
        list->item(static_cast<int>(row))->setData(kNameRole, rows[row].second);
}

TPSObj* objectOfItem(QListWidget* list, int row) {
    const QListWidgetItem* item = list->item(row);
    return item ? objectByCodeName(item->data(kNameRole).toString()) : nullptr;
}

bool unreferenced(QWidget* owner, const QString& codeName, const QString& caption) {
    if (ScanObjectReferences(codeName).isEmpty()) return true;
    if (!EinstellWindows().ShowReferences(owner, caption, codeName)) ShowErrorBox(caption);
    return false;
}
}  // namespace EinstellParts
