// The settings window's objects page: the project's objects with their editors, the module
// selection, the objects traced by the run and the objects that show the sun times.
#include "shell/EinstellObjectPage.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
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
#include "model/Settings.h"
#include "model/UserPort.h"
#include "modules/ModulAusw.h"
#include "shell/EinstellObjectList.h"
#include "shell/EinstellWindows.h"
#include "shell/Main.h"
#include "view/FormParts.h"
#include "view/Named.h"

using namespace EinstellParts;

namespace {
// The message `unreferenced` shows for a name still in use. Deleting an object and unticking a sun
// display both pass it.
const QString kModuleUsed =
    QStringLiteral("Das Modul wird verwendet und kann nicht gelöscht werden");

// A row out of range, such as -1 after the list emptied, changes nothing. setCurrentRow alone
// would clear the current entry.
void selectRow(TObjectListBox* list, int row) {
    if (row >= 0 && row < list->count()) list->setCurrentRow(row);
}
}  // namespace

TEinstellObjectPage::TEinstellObjectPage(QWidget* parent) : TEinstellPage(parent) {
    setObjectName(QStringLiteral("Objects"));
    // The list is made first: it is the page's first stop of Tab, where a user looks for it.
    ObjLB = named(new TObjectListBox(this), "ObjLB");
    ObjLB->setToolTip(QStringLiteral("Alle Objekte des Projekts"));
    ModulSelBtn = button(this, "ModulSelBtn", QStringLiteral("Modulaus&wahl"),
                         QStringLiteral("Auswahl der Hardware-Module"));
    RelObjBtn =
        button(this, "RelObjBtn", QStringLiteral("Be&züge anzeigen"),
               QStringLiteral("Zeigt an in welchen Makros das ausgewählte Objekt verwendet wird"));
    // One grid holds the editing buttons in column 0, the trace switch and list in columns 1 and
    // 2, and the sun-display boxes under them across all three columns.
    ObjProfPnl = named(new QFrame(this), "ObjProfPnl");
    NewObjBtn = button(ObjProfPnl, "NewObjBtn", QStringLiteral("&Neues Objekt"));
    ObjBearbBtn = button(ObjProfPnl, "ObjBearbBtn", QStringLiteral("&Bearbeiten"));
    RenameObjBtn = button(ObjProfPnl, "RenameObjBtn", QStringLiteral("Namen än&dern"));
    DeleteObjBtn = button(ObjProfPnl, "DeleteObjBtn", QStringLiteral("&Löschen"));
    DeleteObjBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    TypDefBtn = button(ObjProfPnl, "TypDefBtn", QStringLiteral("&Typdefinition"));
    HideUnusedObjCB = checkBox(ObjProfPnl, "HideUnusedObjCB",
                               QStringLiteral("unbenutzte Objekte nicht anzeigen"));
    DebugCB = checkBox(ObjProfPnl, "DebugCB", QStringLiteral("Ablaufverfolgung"));
    DebugLBox = named(new TTraceListBox(ObjProfPnl), "DebugLBox");
    ToDebugBoxBtn = named(new QToolButton(ObjProfPnl), "ToDebugBoxBtn");
    ToDebugBoxBtn->setText(QStringLiteral(">"));
    ToDebugBoxBtn->setToolTip(QStringLiteral("Objekt zur Ablaufverfolgung hinzufügen"));
    DeleteDebugEntryBtn = named(new QToolButton(ObjProfPnl), "DeleteDebugEntryBtn");
    DeleteDebugEntryBtn->setText(QStringLiteral("<"));
    DeleteDebugEntryBtn->setToolTip(QStringLiteral("Eintrag entfernen"));
    AnzSACB = checkBox(ObjProfPnl, "AnzSACB", QStringLiteral("Anzeige Sonnenaufgang"));
    AnzSUCB = checkBox(ObjProfPnl, "AnzSUCB", QStringLiteral("Anzeige Sonnenuntergang"));

    auto* grid = new QGridLayout(ObjProfPnl);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(NewObjBtn, 0, 0);
    grid->addWidget(ObjBearbBtn, 1, 0);
    grid->addWidget(RenameObjBtn, 2, 0);
    grid->addWidget(DeleteObjBtn, 3, 0);
    grid->addWidget(TypDefBtn, 4, 0);
    grid->addWidget(HideUnusedObjCB, 5, 0, 1, 3);
    grid->addWidget(DebugCB, 0, 1, 1, 2);
    auto* traceButtons =
        Stack(new QVBoxLayout, {ToDebugBoxBtn, DeleteDebugEntryBtn, TPart::Room(0)});
    grid->addLayout(traceButtons, 1, 1, 4, 1);
    grid->addWidget(DebugLBox, 1, 2, 4, 1);
    grid->addWidget(AnzSACB, 6, 0, 1, 3);
    grid->addWidget(AnzSUCB, 7, 0, 1, 3);
    // Row 8 takes the spare height, so the rows above stay packed at the top of the panel.
    grid->setRowStretch(8, 1);

    auto* left = Stack(new QVBoxLayout, {ModulSelBtn, {ObjLB, 1}, RelObjBtn});
    // The object list column and the panel share the page's width equally, each with stretch 1.
    Stack(new QHBoxLayout(this), {{left, 1}, {ObjProfPnl, 1}});

    ConnectClicks(this, {{ModulSelBtn, &TEinstellObjectPage::ModulSelBtnClick},
                         {RelObjBtn, &TEinstellObjectPage::RelObjBtnClick},
                         {NewObjBtn, &TEinstellObjectPage::NewObjBtnClick},
                         {ObjBearbBtn, &TEinstellObjectPage::ObjBearbBtnClick},
                         {RenameObjBtn, &TEinstellObjectPage::RenameObjBtnClick},
                         {DeleteObjBtn, &TEinstellObjectPage::DeleteObjBtnClick},
                         {TypDefBtn, &TEinstellObjectPage::TypDefBtnClick},
                         {ToDebugBoxBtn, &TEinstellObjectPage::ToDebugBoxBtnClick},
                         {DeleteDebugEntryBtn, &TEinstellObjectPage::DeleteDebugEntryBtnClick}});
    connect(ObjLB, &QAbstractItemView::clicked, this, [this] { ObjLBClick(); });
    // The keys move the current entry without a click: the buttons follow it all the same.
    connect(ObjLB->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now) {
                // An invalid index, which means no current entry, runs nothing, so the buttons
                // keep the state they had.
                if (now.isValid()) ObjLBClick();
            });
    // A double click edits only while the edit button is enabled, so the rights and run state that
    // disabled the button hold for the double click too.
    connect(ObjLB, &QAbstractItemView::doubleClicked, this, [this] {
        if (ObjBearbBtn->isEnabled()) ObjBearbBtnClick();
    });
    // State changes from code run the handlers too, as the start-up and ShowSettings expect.
    connect(HideUnusedObjCB, &QCheckBox::toggled, this, [this](bool on) {
        // The flag is stored before the refill, because FillObjectList passes EinstData.HIDEUNOBJ
        // on to ListedAsObject.
        EinstData.HIDEUNOBJ = on;
        FillObjectList();
    });
    connect(DebugCB, &QCheckBox::toggled, this, [](bool on) { EinstData.DEBUG = on; });
    connect(AnzSACB, &QCheckBox::toggled, this, &TEinstellObjectPage::AnzSACBClick);
    connect(AnzSUCB, &QCheckBox::toggled, this, &TEinstellObjectPage::AnzSUCBClick);
}

std::vector<TSettingSwitch> TEinstellObjectPage::Switches() const {
    return {{HideUnusedObjCB, &EinstData.HIDEUNOBJ}, {DebugCB, &EinstData.DEBUG}};
}

// DebugCB is not stored here: its toggled handler writes EinstData.DEBUG as soon as it changes.
void TEinstellObjectPage::StoreSwitches() {
    EinstData.HIDEUNOBJ = HideUnusedObjCB->isChecked();
    EinstData.SunRiseDisplay = AnzSACB->isChecked();
    EinstData.SunSetDisplay = AnzSUCB->isChecked();
}

void TEinstellObjectPage::ShowTrace() {
    // The box is rebuilt from DebugEntries rather than edited in place, so its rows line up with
    // the indices DeleteDebugEntry takes.
    DebugLBox->clear();
    DebugLBox->addItems(DebugEntries);
}

void TEinstellObjectPage::ShowRunState() {
    // All six buttons are enabled first. A call made after ApplyRights therefore enables again
    // what the rights had locked, so ApplyRights has to run after this.
    for (QPushButton* b :
         {NewObjBtn, DeleteObjBtn, ObjBearbBtn, RenameObjBtn, TypDefBtn, ModulSelBtn})
        b->setEnabled(true);
    if (ExecRunning) {
        NewObjBtn->setEnabled(false);
        DeleteObjBtn->setEnabled(false);
    }
}

void TEinstellObjectPage::ApplyRights() {
    // Rights only disable buttons here and never enable any, so a button another state had
    // disabled stays disabled.
    if (IsLocked(Rights::Macros))
        for (QPushButton* b : {NewObjBtn, ObjBearbBtn, RenameObjBtn, DeleteObjBtn, TypDefBtn})
            b->setEnabled(false);
    if (IsLocked(Rights::ModuleWindows)) ModulSelBtn->setEnabled(false);
}

// The current row is mapped to its object through objectOfItem. Every caller treats a null result
// as no selection.
TPSObj* TEinstellObjectPage::selectedObject() const {
    return objectOfItem(ObjLB, ObjLB->currentRow());
}

void TEinstellObjectPage::selectObjectNamed(const QString& codeName) {
    // The match is on the code name, not the shown text, because the shown text has blanks in
    // place of underscores.
    for (int i = 0; i < ObjLB->count(); ++i)
        if (ObjLB->codeName(i) == codeName) {
            ObjLB->setCurrentRow(i);
            ObjLBClick();
            return;
        }
}

void TEinstellObjectPage::FillObjectList() {
    std::vector<const TPSObj*> listed;
    for (const auto& row : ObjectList) {
        TPSObj* o = row.item.Get();
        if (!o) continue;
        const TDevice* d = o->DevHandle.Get();
        // Every object's ModType is rewritten from its device, listed or not; an object without a
        // device gets 0.
        o->ModType = d ? d->DID : 0;
        if (ListedAsObject(*o, EinstData.HIDEUNOBJ)) listed.push_back(o);
    }
    listObjects(ObjLB, listed);
    // The list is marked as filled from the current project, so ActivatePage can skip the refill
    // until the project changes.
    listWatch_.Filled();
    selectFirstObject();
    // A rename or a delete of an object changes the traced entries too: the box shows the list
    // that its remove button takes entries out of, row by row.
    ShowTrace();
}

void TEinstellObjectPage::ActivatePage() {
    if (listWatch_.Stale())
        FillObjectList();
    else
        selectFirstObject();
}

void TEinstellObjectPage::selectFirstObject() {
    // Row 0 is made current and ObjLBClick runs, so the buttons match the selection. An empty list
    // leaves the buttons as they were.
    if (ObjLB->count() > 0) {
        ObjLB->setCurrentRow(0);
        ObjLBClick();
    }
}

void TEinstellObjectPage::ObjectsShow() {
    // With no current row, the buttons that need an object are disabled. NewObjBtn is only ever
    // enabled here and never disabled.
    const bool selected = ObjLB->currentRow() >= 0;
    RelObjBtn->setEnabled(selected);
    ObjBearbBtn->setEnabled(selected);
    RenameObjBtn->setEnabled(selected);
    DeleteObjBtn->setEnabled(selected && !ExecRunning);
    if (selected && !ExecRunning) NewObjBtn->setEnabled(true);
    Q_EMIT ProtectionWanted();
}

void TEinstellObjectPage::ObjLBClick() {
    ObjectsShow();
    TPSObj* o = selectedObject();
    // An object whose device handle is alive cannot be deleted, the same rule DeleteObjBtnClick
    // enforces. Otherwise Delete and New follow the run state alone.
    if (o && o->DevHandle.Alive()) {
        DeleteObjBtn->setEnabled(false);
    } else {
        DeleteObjBtn->setEnabled(!ExecRunning);
        NewObjBtn->setEnabled(!ExecRunning);
    }
    Q_EMIT ProtectionWanted();
}

void TEinstellObjectPage::NewObjBtnClick() {
    const QString made = EinstellWindows().NewObject(window());
    // The refill selects row 0. Clearing the current row afterwards leaves nothing selected when
    // no object was made and the name is empty; otherwise the new object is looked up by its code
    // name.
    FillObjectList();
    Q_EMIT ObjectsEdited();
    ObjLB->setCurrentRow(-1);
    if (!made.isEmpty()) selectObjectNamed(made);
}

void TEinstellObjectPage::ObjBearbBtnClick() {
    TPSObj* o = selectedObject();
    if (!o) {
        ShowErrorBox(kNoEntry);
        return;
    }
    OpenObjectEditor(window(), *o,
                     {.Page = std::nullopt, .ErrCode = 0, .ErrPos = 0, .LockedBy = Rights::Macros});
}

void TEinstellObjectPage::RenameObjBtnClick() {
    TPSObj* o = selectedObject();
    if (!o) {
        ShowErrorBox(kNoEntry);
        return;
    }
    // The field takes only what a code name holds (no umlauts; a blank is stored as "_"), so the
    // name typed is the name stored; a refused name says why.
    // An OK on the name as shown renames nothing: a name from an older project the rules would
    // refuse stays as it is.
    const QString shown = ObjLB->text(ObjLB->currentRow());
    // The dialog opens on the name as shown, so OK without an edit compares equal and renames
    // nothing.
    QString typed = shown;
    if (AskUserText(QStringLiteral("Eingabe"), QStringLiteral("Neuer Objektname:"), typed, 2, 32,
                    kObjectNameKind) &&
        typed != shown) {
        const TObjectNameCheck check = CheckObjectRename(typed, kObjectNameKind, o);
        if (!check.error.isEmpty()) ShowErrorBox(check.error);
        // A rename that would make a macro line too long is refused, with the reason.
        else if (check.name != o->ObjName && !RenameObject(*o, check.name))
            ShowErrorBox(RenameRefusal(o->ObjName, check.name));
    }
    // The list is refilled even after a cancel or a refusal, which also selects row 0.
    FillObjectList();
    Q_EMIT ObjectsEdited();
}

void TEinstellObjectPage::DeleteObjBtnClick() {
    TPSObj* o = selectedObject();
    if (!o) {
        ShowErrorBox(kNoEntry);
        return;
    }
    // The row is saved before the refill, because FillObjectList makes row 0 current.
    const int row = ObjLB->currentRow();
    const QString name = o->ObjName;
    // A name still in use is refused with kModuleUsed. An unused object that belongs to a live
    // device is refused with its own message.
    if (unreferenced(window(), name, kModuleUsed)) {
        if (o->DevHandle.Alive()) {
            ShowErrorBox(QStringLiteral(
                "Dieses Objekt kann nicht gelöscht werden, weil es zu einem Gerät/Modul gehört."));
        } else {
            DeleteObject(o->Handle);
        }
    }
    FillObjectList();
    Q_EMIT ObjectsEdited();
    // The same row is selected again, or the last one if that row is gone. Deleting row 5 of 6
    // leaves 5 rows, and min(5, 4) selects row 4. On an empty list the result is -1, and selectRow
    // does nothing.
    selectRow(ObjLB, std::min(row, ObjLB->count() - 1));
    if (ObjLB->currentRow() >= 0) ObjLBClick();
}

void TEinstellObjectPage::TypDefBtnClick() {
    EinstellWindows().TypeDefinitions(window());
}

void TEinstellObjectPage::RelObjBtnClick() {
    TPSObj* o = selectedObject();
    if (!o) {
        ShowErrorBox(QStringLiteral("Kein Objekt ausgewählt"));
        return;
    }
    EinstellWindows().ShowReferences(window(), QString(), o->ObjName);
}

void TEinstellObjectPage::ModulSelBtnClick() {
    ShowModuleSelection(window()->frameGeometry().topLeft());
    // Opened over this window, the module selection may reach over the main window, which is
    // kept clear of the program's own windows as its entries keep it.
    if (MainF && ModulAuswF) MainF->KeepClearOf(ModulAuswF);
    // The refill reads each object's module type from its device again.
    FillObjectList();
}

void TEinstellObjectPage::ToDebugBoxBtnClick() {
    TPSObj* o = selectedObject();
    if (!o) return;
    // The name goes into DebugEntries and onto the list in the same order, so a row in the box is
    // the same entry in the store. Nothing checks for a name already traced.
    AddDebugEntry(o->ObjName);
    DebugLBox->addItem(o->ObjName);
}

void TEinstellObjectPage::DeleteDebugEntryBtnClick() {
    const int row = DebugLBox->currentRow();
    if (row < 0) return;
    // The item is taken out and freed before DeleteDebugEntry removes the same row from the store.
    delete DebugLBox->takeItem(row);
    DeleteDebugEntry(row);
    if (DebugLBox->count() > 0) DebugLBox->setCurrentRow(0);
}

void TEinstellObjectPage::AnzSACBClick() {
    sunDisplayClick(AnzSACB, true);
}

void TEinstellObjectPage::AnzSUCBClick() {
    sunDisplayClick(AnzSUCB, false);
}

void TEinstellObjectPage::sunDisplayClick(QCheckBox* box, bool rise) {
    // Making or deleting the object marks the project changed; a tick that keeps it does not.
    const QString name = rise ? QStringLiteral("AnzeigeSA") : QStringLiteral("AnzeigeSU");
    (rise ? EinstData.SunRiseDisplay : EinstData.SunSetDisplay) = box->isChecked();
    // The object is found by its fixed code name. A tick creates it only when it is missing, so
    // ticking again makes no second one.
    TPSObj* existing = objectByCodeName(name);
    if (box->isChecked()) {
        if (!existing) CreateSunTimeDisplay(name, rise);
        return;
    }
    if (!existing) return;
    // Unticking deletes the object only when its name is unused. Otherwise the box and its flag
    // are set back to ticked.
    if (unreferenced(window(), name, kModuleUsed)) {
        DeleteObject(existing->Handle);
    } else {
        // The blocker keeps setChecked from firing toggled and running this handler again.
        const QSignalBlocker block(box);
        box->setChecked(true);
        (rise ? EinstData.SunRiseDisplay : EinstData.SunSetDisplay) = true;
    }
}
