// The settings window's macros page: the project's macros, made, renamed and deleted here, and
// the editor of their execution times.
#include "shell/EinstellMacroPage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "editing/ObjectEditorDoor.h"
#include "engine/EngineGlobals.h"
#include "model/Einstell.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/NameKinds.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "model/UserPort.h"
#include "shell/EinstellObjectList.h"
#include "shell/EinstellWindows.h"
#include "view/FormParts.h"
#include "view/MakroTimes.h"
#include "view/Named.h"

using namespace EinstellParts;

namespace {
// Passed to unreferenced as its message when the macro about to be deleted is still in use.
const QString kMacroUsed =
    QStringLiteral("Das Makro wird verwendet und kann daher nicht gelöscht werden");
// Reserved for the system. New names are compared with it after trimming and without regard to
// case.
const QString kPresenceName = QStringLiteral("Anwesenheitssimulation");
}  // namespace

// Each button is tied to its click method, and a double-click on a list row edits that macro just
// as the edit button does.
TEinstellMacroPage::TEinstellMacroPage(QWidget* parent) : TEinstellPage(parent) {
    setObjectName(QStringLiteral("ExecEinst"));
    MakroLB = named(new TObjectListBox(this), "MakroLB");
    MakroLB->setToolTip(QStringLiteral("Liste der erstellten Makros"));
    NewMakroBtn = button(this, "NewMakroBtn", QStringLiteral("&Neues Makro"),
                         QStringLiteral("Neues Makro anlegen"));
    EditMakroBtn = button(this, "EditMakroBtn", QStringLiteral("Makro &bearbeiten"),
                          QStringLiteral("ausgewahltes Makro bearbeiten"));
    RenameMakroBtn = button(this, "RenameMakroBtn", QStringLiteral("Makro &umbenennen"));
    DelMakroBtn = button(this, "DelMakroBtn", QStringLiteral("Makro &löschen"),
                         QStringLiteral("ausgewahltes Makro löschen"));
    DelMakroBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    MacroTimesBtn = button(this, "MacroTimesBtn", QStringLiteral("Ausführungs&zeiten"),
                           QStringLiteral("Ausführungszeiten fur Makro festlegen"));
    auto* right = Stack(new QVBoxLayout, {NewMakroBtn, EditMakroBtn, RenameMakroBtn, DelMakroBtn});
    right->addSpacing(20);
    AddParts(right, {MacroTimesBtn, TPart::Room(0)});
    Stack(new QHBoxLayout(this), {{MakroLB, 1}, right});

    ConnectClicks(this, {{NewMakroBtn, &TEinstellMacroPage::NewMakroBtnClick},
                         {EditMakroBtn, &TEinstellMacroPage::EditMakroBtnClick},
                         {RenameMakroBtn, &TEinstellMacroPage::RenameMakroBtnClick},
                         {DelMakroBtn, &TEinstellMacroPage::DelMakroBtnClick},
                         {MacroTimesBtn, &TEinstellMacroPage::MacroTimesBtnClick}});
    connect(MakroLB, &QAbstractItemView::doubleClicked, this, [this] { EditMakroBtnClick(); });
}

// Keeps only rows whose object is still alive and counts as a macro. listWatch_.Filled records the
// fill, so that ActivatePage can later tell whether the list has gone stale.
void TEinstellMacroPage::FillMacroList() {
    std::vector<const TPSObj*> listed;
    for (const auto& row : ObjectList)
        if (const TPSObj* o = row.item.Get(); o && ListedAsMacro(*o)) listed.push_back(o);
    listObjects(MakroLB, listed);
    listWatch_.Filled();
}

void TEinstellMacroPage::ActivatePage() {
    // A stale list is simply refilled; otherwise only the selection and scroll position are reset,
    // matching the state a fill leaves.
    if (listWatch_.Stale()) {
        FillMacroList();
        return;
    }
    // A fill leaves no macro chosen and the list at its top.
    MakroLB->setCurrentRow(-1);
    MakroLB->scrollToTop();
}

// The buttons are first set by the list's contents and the rights, then the times button is locked
// while execution runs.
void TEinstellMacroPage::EnterPage() {
    ExecEinstShow();
    ExecEinstEnter();
}

// Enables all five buttons unconditionally, so locks from rights or list contents must be laid
// over it afterwards.
void TEinstellMacroPage::ShowRunState() {
    for (QPushButton* b : {NewMakroBtn, EditMakroBtn, RenameMakroBtn, DelMakroBtn, MacroTimesBtn})
        b->setEnabled(true);
}

std::vector<QPushButton*> TEinstellMacroPage::MakeAndDeleteButtons() const {
    return {NewMakroBtn, DelMakroBtn};
}

void TEinstellMacroPage::ApplyRights() {
    if (IsLocked(Rights::Macros))
        for (QPushButton* b : {NewMakroBtn, EditMakroBtn, RenameMakroBtn, DelMakroBtn})
            b->setEnabled(false);
    if (IsLocked(Rights::TimeTables)) MacroTimesBtn->setEnabled(false);
}

// While execution runs, the times editor stays locked.
void TEinstellMacroPage::ExecEinstEnter() {
    if (ExecRunning) MacroTimesBtn->setEnabled(false);
}

// With an empty list, edit, rename and delete are disabled. ProtectionWanted comes afterwards, so
// the rights locks are laid over what this just enabled.
void TEinstellMacroPage::ExecEinstShow() {
    const bool any = MakroLB->count() > 0;
    for (QPushButton* b : {EditMakroBtn, RenameMakroBtn, DelMakroBtn}) b->setEnabled(any);
    Q_EMIT ProtectionWanted();
}

// The name must be 1 to 32 characters, must not be blank after trimming, and must not be the
// reserved name. When creation yields no live object, the list stays as it was. After success, the
// list is refilled, the change is signalled, and no row is left chosen.
void TEinstellMacroPage::NewMakroBtnClick() {
    QString typed;
    if (!AskUserText(QStringLiteral("Eingabe"), QStringLiteral("Name des Makros"), typed, 1, 32,
                     kMacroNameKind))
        return;
    if (typed.trimmed().isEmpty()) {
        ShowErrorBox(NoNameText(kMacroNameKind));
        return;
    }
    if (typed.trimmed().compare(kPresenceName, Qt::CaseInsensitive) == 0) {
        ShowErrorBox(QStringLiteral(
            "Dieser Name ist für das System reserviert und kann nicht benutzt werden"));
        return;
    }
    if (!CreateMacro(NewMacroCodeName(typed)).Alive()) return;
    FillMacroList();
    Q_EMIT ObjectsEdited();
    ExecEinstShow();
    MakroLB->setCurrentRow(-1);
}

void TEinstellMacroPage::EditMakroBtnClick() {
    // A locked user gets no message here, since the button is already disabled by ApplyRights.
    if (IsLocked(Rights::Macros)) return;
    // With no row chosen, the first macro is edited.
    if (MakroLB->currentRow() < 0 && MakroLB->count() > 0) MakroLB->setCurrentRow(0);
    TPSObj* o = objectOfItem(MakroLB, MakroLB->currentRow());
    if (!o) {
        ShowErrorBox(kNoEntry);
        return;
    }
    // On the macro page also where the object-settings lock hides the general page.
    OpenObjectEditor(
        window(), *o,
        {.Page = kObjectEditorMacroPage, .ErrCode = 0, .ErrPos = 0, .LockedBy = Rights::Macros});
}

// The new name needs 2 to 32 characters. The check may return an adjusted name, and only a name
// that differs from the object's stored one is applied. The row is renamed in place, without a
// refill. ObjectsEdited is emitted after the check whatever its outcome, except when RenameObject
// refuses.
void TEinstellMacroPage::RenameMakroBtnClick() {
    const int row = MakroLB->currentRow();
    if (row < 0) {
        ShowErrorBox(kNoEntry);
        return;
    }
    // An OK on the name as shown renames nothing (a name from an older project stays as it is).
    const QString shown = MakroLB->text(row);
    QString typed = shown;
    if (!AskUserText(QStringLiteral("Eingabe"), QStringLiteral("Neuer Makroname:"), typed, 2, 32,
                     kMacroNameKind) ||
        typed == shown)
        return;
    const QString oldName = MakroLB->codeName(row);
    TPSObj* o = objectByCodeName(oldName);
    const TObjectNameCheck check = CheckObjectRename(typed, kMacroNameKind, o);
    if (!check.error.isEmpty()) {
        ShowErrorBox(check.error);
    } else if (o && check.name != o->ObjName) {
        const QString newName = check.name;
        if (!RenameObject(*o, newName)) {
            ShowErrorBox(RenameRefusal(oldName, newName));
            return;
        }
        MakroLB->Rename(row, newName);
    }
    Q_EMIT ObjectsEdited();
}

// Only an object with HdwTyp 0 is deleted; any other returns silently. The deletion goes ahead
// only when unreferenced agrees. Afterwards the list is refilled, the buttons are reset, and the
// first remaining macro is chosen.
void TEinstellMacroPage::DelMakroBtnClick() {
    const int row = MakroLB->currentRow();
    if (row < 0) {
        ShowErrorBox(kNoEntry);
        return;
    }
    TPSObj* o = objectByCodeName(MakroLB->codeName(row));
    if (!o || o->HdwTyp != 0) return;
    const QString name = o->ObjName;
    if (!unreferenced(window(), name, kMacroUsed)) return;
    DeleteObject(o->Handle);
    Q_EMIT ObjectsEdited();
    FillMacroList();
    ExecEinstShow();
    if (MakroLB->count() > 0) MakroLB->setCurrentRow(0);
}

void TEinstellMacroPage::MacroTimesBtnClick() {
    // The editor marks the project changed when the times it writes differ.
    TMakroTimesF dialog(window());
    // The dialog is modal, and nothing is read back from it here.
    dialog.exec();
}
