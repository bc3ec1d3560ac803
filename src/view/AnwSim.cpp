// The presence-simulation editor: a grid with day and device lists, time and duration inputs and
// the action list of the row's device laid over the chosen cell; the close button writes the list.
#include "view/AnwSim.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

#include "engine/AnwSim.h"
#include "engine/MakroTimes.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/NameKey.h"
#include "model/ProjectEdits.h"
#include "model/UserPort.h"
#include "view/ButtonRow.h"
#include "view/CellGrid.h"
#include "view/ClockInpE.h"
#include "view/Named.h"

namespace {
// A time input whose text is this, or is blank, counts as empty and clears its cell instead of
// being checked.
const QString kEmptyMask = QStringLiteral("  :  :  ");
// The grid's column indices, in the order of the headings; each loop from Day to MaxDuration
// covers all seven editors.
enum Column { Day, From, To, Device, Action, MinDuration, MaxDuration };

// All four time inputs share the same mask; `flags` chooses which checks the input makes.
TClockInpE* clockInput(QWidget* parent, const char* name, unsigned flags, QObject* owner) {
    auto* e = named(new TClockInpE(parent), name);
    e->SetEditMask(QStringLiteral("99:99:99;1;_"));
    e->Setup(1, static_cast<unsigned char>(flags), owner);
    return e;
}
}  // namespace

TAnwSimF::TAnwSimF(QWidget* parent)
    : TCellGridF(
          parent, "AnwSimF", QStringLiteral("Anwesenheitssimulation"),
          QStringLiteral("In dieser Tabelle können Sie angeben, in welchem Zeitraum ein Gerät "
                         "eingeschaltet werden soll. Das Gerät wird dann innerhalb des "
                         "Zeitraums zu einer von einem Zufallsgenerator ermittelten Zeit "
                         "eingeschaltet. Die Einschaltdauer wird ebenfalls durch einen "
                         "Zufallsgenerator innerhalb der angegebenen Grenzen ermittelt."),
          {QStringLiteral("Tag"), QStringLiteral("zwischen"), QStringLiteral("und"),
           QStringLiteral("Gerät"), QStringLiteral("Aktion"), QStringLiteral("für"),
           QStringLiteral("bis")},
          {110, 70, 70, 189, 90, 70, 70}, 15) {
    Closing->Add({QDialogButtonBox::HelpRole, QStringLiteral("&Hilfe"), "HelpBtn", &HelpBtn});
    // The editors are children of the grid's viewport, so they can be laid over a cell and scroll
    // with it.
    QWidget* vp = SteGrid->viewport();
    TagCB = named(new QComboBox(vp), "TagCB");
    // From and To are times of day with hours and seconds, while the two durations use minutes and
    // seconds.
    const unsigned timeChecks = ClockCheck::Seconds | ClockCheck::Hours;
    ClockVonEdt = clockInput(vp, "ClockVonEdt", timeChecks, this);
    ClockBisEdt = clockInput(vp, "ClockBisEdt", timeChecks, this);
    ObjCB = named(new QComboBox(vp), "ObjCB");
    ValCB = named(new QComboBox(vp), "ValCB");
    DauerVonEdt = clockInput(vp, "DauerVonEdt", ClockCheck::MinSec, this);
    DauerBisEdt = clockInput(vp, "DauerBisEdt", ClockCheck::MinSec, this);
    resize(720, 420);

    // FormCreate.
    for (const auto& row : DayNameList) TagCB->addItem(row.key);
    FillGridFromLines(SteGrid, AnwSimList.Keys(), 7);
    ObjCB->addItems(PresenceDevices());
    for (QComboBox* box : {TagCB, ObjCB, ValCB}) StartListAtFirstEntry(box);
    // Every editor stays hidden until a cell is chosen, and this form filters its keys and focus
    // loss.
    for (int c = Day; c <= MaxDuration; ++c) {
        editorOf(c)->hide();
        editorOf(c)->installEventFilter(this);
    }

    FollowChoices();
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { ShowHelpTopic(QStringLiteral("main93xq")); });
}

QWidget* TAnwSimF::editorOf(int column) const {
    switch (column) {
        case Day:
            return TagCB;
        case From:
            return ClockVonEdt;
        case To:
            return ClockBisEdt;
        case Device:
            return ObjCB;
        case Action:
            return ValCB;
        case MinDuration:
            return DauerVonEdt;
        default:
            return DauerBisEdt;
    }
}

void TAnwSimF::hideEditors() {
    for (int c = Day; c <= MaxDuration; ++c) editorOf(c)->hide();
}

void TAnwSimF::SteGridSelectCell(int column, int row) {
    // Choosing the cell whose editor is already open does nothing, so its typed text is neither
    // written nor read in again.
    if (column == EditColumn && row == EditRow && editorOf(column)->isVisible()) return;
    // Choosing another cell leaves the open editor, which writes its cell.
    tabbed_ = false;
    // The open editor must write its cell before EditRow and EditColumn change, because editorExit
    // writes to those coordinates.
    for (int c = Day; c <= MaxDuration; ++c)
        if (editorOf(c)->isVisible()) editorExit(editorOf(c));
    // Deleting is offered only while the grid has at least two rows.
    DelBtn->setEnabled(SteGrid->rowCount() >= 2);
    hideEditors();
    EditColumn = column;
    EditRow = row;
    GrowGridBelow(SteGrid, row, 7);
    tabbed_ = false;
    // A duration cannot be edited for a device without durations: an error box shows, and no
    // editor opens.
    if ((column == MinDuration || column == MaxDuration) &&
        PresenceWithoutDuration(CellText(SteGrid, row, Device))) {
        AskUser(kNoDurationDevice, QString(), BoxButtons::Ok, BoxIcon::Error);
        return;
    }
    const QString text = CellText(SteGrid, row, column);
    QWidget* editor = editorOf(column);
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // The Action cell opens only when the row's device has at least one action; otherwise no
        // editor shows.
        if (column == Action && FillActions(row) != 1) return;
        // The device as the cell named it, so editorExit can tell a real change of device from the
        // same name.
        if (column == Device) enteredDevice_ = text;
        SelectListText(box, text);
    } else if (auto* clock = qobject_cast<TClockInpE*>(editor)) {
        clock->SetText(text);
    }
    PlaceOverCell(SteGrid, editor, row, column);
    editor->setFocus();
}

// Refills the action list for the row's device each time and returns 1 when the list has entries,
// 0 when it is empty.
int TAnwSimF::FillActions(int row) {
    ValCB->clear();
    const QStringList actions = PresenceActions(CellText(SteGrid, row, Device));
    ValCB->addItems(actions);
    return actions.isEmpty() ? 0 : 1;
}

bool TAnwSimF::eventFilter(QObject* watched, QEvent* event) {
    // The grid's own events go straight to the base form.
    if (watched == SteGrid) return TCellGridF::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    // Cell keys handled by HandleCellKey end the edit through editorExit and are consumed.
    if (HandleCellKey(w, event, [this, w] { return editorExit(w); })) return true;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab)
        tabbed_ = true;
    // Losing focus writes the cell, unless a key is already leaving it or the focus loss keeps the
    // cell; a Tab focus change moves on to the next cell.
    if (event->type() == QEvent::FocusOut && !keyLeaving_ && !FocusLossKeepsCell(event)) {
        if (w->isVisible()) {
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason) tabbed_ = true;
            editorExit(w);
        }
    }
    return TCellGridF::eventFilter(watched, event);
}

// Writes the editor's value into the cell at EditRow and EditColumn. It returns false only for a
// refused time, which leaves that editor hidden behind an error box.
bool TAnwSimF::editorExit(QWidget* editor) {
    const int row = EditRow;
    const int column = EditColumn;
    if (auto* clock = qobject_cast<TClockInpE*>(editor)) {
        clock->ClearError();
        const QString text = clock->Text();
        if (text == kEmptyMask || text.trimmed().isEmpty()) {
            SetCellText(SteGrid, row, column, QString());
        } else if (clock->Check() < 0 || text.contains(u' ')) {
            clock->hide();
            AskUser(kBadTime, QString(), BoxButtons::Ok, BoxIcon::Error);
            return false;
        } else {
            SetCellText(SteGrid, row, column, text);
        }
    } else if (editor == ObjCB) {
        // The device the cell named, in either form of its name, is no change of the device:
        // the row keeps its action and durations.
        const QString chosen = ListCellText(ObjCB);
        if (!SameName(chosen, enteredDevice_)) {
            SetCellText(SteGrid, row, Device, chosen);
            // A new device clears the row's action, and clears its durations too when the new
            // device takes none.
            SetCellText(SteGrid, row, Action, QString());
            if (PresenceWithoutDuration(chosen)) {
                SetCellText(SteGrid, row, MinDuration, QString());
                SetCellText(SteGrid, row, MaxDuration, QString());
            }
        }
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        SetCellText(SteGrid, row, column, ListCellText(box, CellText(SteGrid, row, column)));
    }
    editor->hide();
    // Only a Tab moves the focus on; any other way out leaves the current cell as it is.
    if (!tabbed_) return true;
    tabbed_ = false;
    // After the last column, Tab goes to the next row's day. When the row has no From time it
    // leaves the grid instead, and on the last row it stays put.
    if (column == MaxDuration) {
        if (CellText(SteGrid, row, From).isEmpty())
            FocusAfterGrid(SteGrid);
        else if (row + 1 < SteGrid->rowCount())
            SteGrid->setCurrentCell(row + 1, Day);
    } else {
        SteGrid->setCurrentCell(row, column + 1);
    }
    return true;
}

void TAnwSimF::DelBtnClick() {
    // With a negative EditRow there is no chosen row, so nothing is deleted.
    if (EditRow < 0) return;
    // The editors are hidden without being written, because their row is removed.
    hideEditors();
    DeleteGridRowAt(SteGrid, EditRow);
}

void TAnwSimF::CloseBtnClick() {
    // Every open editor writes its cell before the list is saved; a refused time stops the close.
    for (int c = Day; c <= MaxDuration; ++c) {
        QWidget* editor = editorOf(c);
        if (editor->isVisible() && !editorExit(editor)) {
            // A refused time keeps the window open with the time as typed, to be put right.
            editor->show();
            editor->setFocus();
            return;
        }
    }
    // The grid's texts, turned into lines, replace the whole presence-simulation list.
    ReplaceAnwSimRows(AnwSimLines(GridTexts(SteGrid)));
    accept();
}
