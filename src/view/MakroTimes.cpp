// The macro-times editor: a grid with a day list, a time input that also takes "SA" and "SU",
// and a macro list laid over the chosen cell; the close button writes the list.
#include "view/MakroTimes.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include "engine/MakroTimes.h"
#include "model/Globals.h"
#include "model/ProjectEdits.h"
#include "model/UserPort.h"
#include "view/CellGrid.h"
#include "view/ClockInpE.h"
#include "view/Named.h"

namespace {
// The time editor's text when nothing is typed in; ClockEdtExit writes such a cell as empty.
const QString kTimesEmptyMask = QStringLiteral("  :  :  ");
}  // namespace

// The three editors are children of the grid's viewport, so PlaceOverCell can lay them over a cell
// and they scroll with the grid.
TMakroTimesF::TMakroTimesF(QWidget* parent)
    : TCellGridF(
          parent, "MakroTimesF", QStringLiteral("Ausführungszeiten von Makros"),
          QStringLiteral("In diesem Fenster können Sie festlegen zu welchen festen Zeiten "
                         "Makros ausgeführt werden sollen. Alle vorhandenen Makros können mit "
                         "dieser Zeitfunktion ausgeführt werden."),
          {QStringLiteral("Tag"), QStringLiteral("Uhrzeit"), QStringLiteral("Makro")},
          {107, 120, 209}, 11) {
    TagCB = named(new QComboBox(SteGrid->viewport()), "TagCB");
    ClockEdt = named(new TClockInpE(SteGrid->viewport()), "ClockEdt");
    ClockEdt->SetEditMask(QStringLiteral("aa:99:99;1;_"));
    MakroCB = named(new QComboBox(SteGrid->viewport()), "MakroCB");
    PopupTime = named(new QMenu(this), "PopupTime");
    // The action stored as Sunset puts "SA" in the editor and the one stored as Sunrise puts "SU";
    // ClockEdtExit turns SA into kSunriseCell and SU into kSunsetCell.
    Sunset = PopupTime->addAction(QStringLiteral("Sonnen&aufgang"));
    Sunset->setObjectName(QStringLiteral("Sunset"));
    Sunrise = PopupTime->addAction(QStringLiteral("Sonnen&untergang"));
    Sunrise->setObjectName(QStringLiteral("Sunrise"));
    // A right click on the time editor opens PopupTime at the clicked point instead of the
    // editor's own menu.
    ClockEdt->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ClockEdt, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupTime->exec(ClockEdt->mapToGlobal(p)); });
    connect(Sunset, &QAction::triggered, this, [this] { ClockEdt->SetText(QStringLiteral("SA")); });
    connect(Sunrise, &QAction::triggered, this,
            [this] { ClockEdt->SetText(QStringLiteral("SU")); });
    resize(490, 360);

    // FormCreate.
    ClockEdt->Setup(1, ClockCheck::Seconds | ClockCheck::Hours, this);
    for (const auto& row : DayNameList) TagCB->addItem(row.key);
    // Each stored key fills one row of three columns; the grid then keeps at least one row more
    // than the list, e.g. 4 entries give at least 5 rows, so a blank row is ready for a new entry.
    FillGridFromLines(SteGrid, MakroTimeList.Keys(), 3);
    if (SteGrid->rowCount() < MakroTimeList.Count() + 1)
        SteGrid->setRowCount(MakroTimeList.Count() + 1);
    MakroCB->addItems(MakroTimeChoices());
    for (QComboBox* box : {TagCB, MakroCB}) StartListAtFirstEntry(box);
    // The editors start hidden, and this window filters their events so that keys and lost focus
    // write the cell back.
    for (QWidget* w : std::initializer_list<QWidget*>{TagCB, ClockEdt, MakroCB}) {
        w->hide();
        w->installEventFilter(this);
    }

    FollowChoices();
}

void TMakroTimesF::SteGridSelectCell(int column, int row) {
    // Choosing the cell whose editor is already open does nothing, so the editor is not closed and
    // reopened over itself.
    if (column == EditColumn && row == EditRow &&
        (TagCB->isVisible() || ClockEdt->isVisible() || MakroCB->isVisible()))
        return;
    // Choosing another cell leaves the open editor, which writes its cell.
    tabbed_ = false;
    if (TagCB->isVisible()) TagCBExit();
    if (ClockEdt->isVisible()) ClockEdtExit();
    if (MakroCB->isVisible()) MakroCBExit();
    // Delete is enabled only while the grid has at least two rows.
    DelBtn->setEnabled(SteGrid->rowCount() >= 2);
    TagCB->hide();
    ClockEdt->hide();
    MakroCB->hide();
    EditColumn = column;
    EditRow = row;
    GrowGridBelow(SteGrid, row, 3);
    const QString text = CellText(SteGrid, row, column);
    switch (column) {
        case 0:
            SelectListText(TagCB, text);
            PlaceOverCell(SteGrid, TagCB, row, column);
            TagCB->setFocus();
            break;
        case 1:
            // A stored sunrise or sunset cell is shown as SA or SU, the form ClockEdtExit reads
            // back.
            ClockEdt->SetText(text == kSunriseCell  ? QStringLiteral("SA")
                              : text == kSunsetCell ? QStringLiteral("SU")
                                                    : text);
            PlaceOverCell(SteGrid, ClockEdt, row, column);
            ClockEdt->setFocus();
            break;
        case 2:
            SelectListText(MakroCB, text);
            PlaceOverCell(SteGrid, MakroCB, row, column);
            MakroCB->setFocus();
            break;
    }
}

bool TMakroTimesF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SteGrid) return TCellGridF::eventFilter(watched, event);
    // The lambda is false only when the clock editor refuses its time; the two lists always count
    // as left.
    const auto leave = [this, watched] {
        if (watched == TagCB) TagCBExit();
        if (watched == MakroCB) MakroCBExit();
        return watched != ClockEdt || ClockEdtExit();
    };
    if (HandleCellKey(static_cast<QWidget*>(watched), event, leave)) return true;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab)
        tabbed_ = true;
    // A focus loss writes the cell unless a key is already leaving it or the new focus keeps it;
    // an editor that its exit handler has already hidden is skipped, so its cell is not written
    // twice.
    if (event->type() == QEvent::FocusOut && !keyLeaving_ && !FocusLossKeepsCell(event) &&
        static_cast<QWidget*>(watched)->isVisible()) {
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason) tabbed_ = true;
        if (watched == TagCB) TagCBExit();
        if (watched == ClockEdt) ClockEdtExit();
        if (watched == MakroCB) MakroCBExit();
    }
    return TCellGridF::eventFilter(watched, event);
}

// The move happens only after a Tab, and the flag is cleared so that it moves just once; past the
// last row nothing moves, e.g. with 5 rows, moveOn(0, 5) stays put.
void TMakroTimesF::moveOn(int column, int row) {
    if (!tabbed_) return;
    tabbed_ = false;
    if (row >= SteGrid->rowCount()) return;
    SteGrid->setCurrentCell(row, column);
}

void TMakroTimesF::TagCBExit() {
    // The box gets the cell's current text along with its own choice.
    SetCellText(SteGrid, EditRow, EditColumn,
                ListCellText(TagCB, CellText(SteGrid, EditRow, EditColumn)));
    TagCB->hide();
    moveOn(EditColumn + 1, EditRow);
}

void TMakroTimesF::MakroCBExit() {
    // A row naming its macro by the code name keeps it: the two forms are one name.
    SetCellText(SteGrid, EditRow, EditColumn,
                ListCellText(MakroCB, CellText(SteGrid, EditRow, EditColumn)));
    MakroCB->hide();
    // Tab from the macro of a row with no time leaves the grid instead of going to the next row,
    // e.g. from row 3 to the control after the grid rather than row 4.
    if (tabbed_ && CellText(SteGrid, EditRow, 1).isEmpty()) {
        tabbed_ = false;
        FocusAfterGrid(SteGrid);
        return;
    }
    moveOn(0, EditRow + 1);
}

bool TMakroTimesF::ClockEdtExit() {
    ClockEdt->ClearError();
    const QString text = ClockEdt->Text();
    // SA and SU are tested first, as case-insensitive prefixes, so "sa" is taken too; a blank or
    // untouched editor empties the cell.
    if (text.startsWith(QStringLiteral("SA"), Qt::CaseInsensitive)) {
        SetCellText(SteGrid, EditRow, EditColumn, kSunriseCell);
    } else if (text.startsWith(QStringLiteral("SU"), Qt::CaseInsensitive)) {
        SetCellText(SteGrid, EditRow, EditColumn, kSunsetCell);
    } else if (text == kTimesEmptyMask || text.trimmed().isEmpty()) {
        SetCellText(SteGrid, EditRow, EditColumn, QString());
    } else if (ClockEdt->Check() < 0 || CheckClockText(text, 3) < 0 || text.contains(u' ')) {
        ClockEdt->hide();
        AskUser(kBadTime, QString(), BoxButtons::Ok, BoxIcon::Error);
        return false;
    } else {
        SetCellText(SteGrid, EditRow, EditColumn, text);
    }
    // Only an accepted time clears the editor and moves on.
    ClockEdt->SetText(QString());
    ClockEdt->hide();
    moveOn(EditColumn + 1, EditRow);
    return true;
}

void TMakroTimesF::DelBtnClick() {
    // With no cell chosen yet nothing is deleted; the open editors are hidden without writing
    // their cell.
    if (EditRow < 0) return;
    TagCB->hide();
    ClockEdt->hide();
    MakroCB->hide();
    DeleteGridRowAt(SteGrid, EditRow);
}

void TMakroTimesF::CloseBtnClick() {
    // An editor still open writes its cell first, as leaving it would.
    if (TagCB->isVisible()) TagCBExit();
    if (ClockEdt->isVisible() && !ClockEdtExit()) {
        // A refused time keeps the window open with the time as typed, to be put right.
        ClockEdt->show();
        ClockEdt->setFocus();
        return;
    }
    if (MakroCB->isVisible()) MakroCBExit();
    // All grid rows are turned into lines and replace the stored list, only here, on closing.
    ReplaceMakroTimeRows(MakroTimeLines(GridTexts(SteGrid)));
    accept();
}
