// The frame of the grid editors (macro times, presence simulation): their hint, grid, delete and
// closing buttons, laid out and wired the same way for each.
#include "view/CellGridF.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "view/ButtonRow.h"
#include "view/CellGrid.h"
#include "view/FormParts.h"
#include "view/Named.h"

TCellGridF::TCellGridF(QWidget* parent, const char* name, const QString& title, const QString& hint,
                       const QStringList& headers, const QList<int>& widths, int rows)
    : QDialog(parent) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(title);
    Label1 = MakeGridHint(this, hint);
    SteGrid = MakeCellGrid(this, headers, widths, rows);
    // Never the default button, nor made one by the focus: Return in a cell must not empty a row.
    DelBtn = MakePlainButton(this, "DelBtn", QStringLiteral("Zeile &löschen"));
    DelBtn->setEnabled(false);
    Closing = new TButtonRow(this, {{QDialogButtonBox::RejectRole, QStringLiteral("&Schließen"),
                                     "CloseBtn", &CloseBtn}});
    Stack(new QVBoxLayout(this), {Label1, {SteGrid, 1}, Stack(new QHBoxLayout, {DelBtn, Closing})});
}

void TCellGridF::FollowChoices() {
    SteGrid->installEventFilter(this);
    FollowCellChoice(SteGrid, this,
                     [this](int column, int row) { SteGridSelectCell(column, row); });
    ConnectClicks(this,
                  {{DelBtn, &TCellGridF::DelBtnClick}, {CloseBtn, &TCellGridF::CloseBtnClick}});
}

void TCellGridF::reject() {
    CloseBtnClick();
}

bool TCellGridF::eventFilter(QObject* watched, QEvent* event) {
    if (watched != SteGrid) return QDialog::eventFilter(watched, event);
    const int row = SteGrid->currentRow(), column = SteGrid->currentColumn();
    // Tab on the grid itself (a cell without a control, such as an action with no device yet)
    // moves on as from a cell's control; from the last cell of a row without a time it leaves.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && row >= 0 && column >= 0) {
        if (column + 1 < SteGrid->columnCount()) {
            SteGrid->setCurrentCell(row, column + 1);
            return true;
        }
        if (!CellText(SteGrid, row, 1).isEmpty() && row + 1 < SteGrid->rowCount()) {
            SteGrid->setCurrentCell(row + 1, 0);
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (IsBacktab(event) && row >= 0 && column >= 0) {
        openPreviousCell(row, column);
        return true;
    }
    if (!OpensList(event)) return QDialog::eventFilter(watched, event);
    if (row < 0 || column < 0) return true;
    SteGridSelectCell(column, row);
    // The window's own focus widget: a box shown on the way (a cell refused as it was left) leaves
    // the window inactive for a moment under a window manager, and the application then has none.
    if (auto* box = qobject_cast<QComboBox*>(focusWidget());
        box && SteGrid->viewport()->isAncestorOf(box))
        box->showPopup();
    return true;
}

bool TCellGridF::HandleCellKey(QWidget* editor, QEvent* event,
                               const std::function<bool()>& endEdit) {
    switch (CellKeyOf(event, editor)) {
        case TCellKey::None:
            return false;
        case TCellKey::OpenList:
            static_cast<QComboBox*>(editor)->showPopup();
            return true;
        case TCellKey::EndEdit:
        case TCellKey::GiveUp:
        case TCellKey::Back: {
            // The grid takes the focus before the control goes, so that the focus never passes
            // to a button of the window on its way.
            const TCellKey key = CellKeyOf(event, editor);
            const int row = EditRow, column = EditColumn;
            tabbed_ = false;
            keyLeaving_ = true;
            SteGrid->setFocus(Qt::OtherFocusReason);
            keyLeaving_ = false;
            if (key == TCellKey::GiveUp) {
                editor->hide();
            } else if (!endEdit()) {
                editor->show();
                editor->setFocus(Qt::OtherFocusReason);
            } else if (key == TCellKey::Back) {
                openPreviousCell(row, column);
            }
            return true;
        }
    }
    return false;
}

void TCellGridF::openPreviousCell(int row, int column) {
    if (column > 0) {
        SteGrid->setCurrentCell(row, column - 1);
    } else if (row > 0) {
        SteGrid->setCurrentCell(row - 1, SteGrid->columnCount() - 1);
    } else {
        // Before the first cell the grid is left backwards, as Tab after the last row leaves it.
        SteGrid->setFocus(Qt::BacktabFocusReason);
        focusNextPrevChild(false);
    }
}

bool TCellGridF::FocusLossKeepsCell(const QEvent* event) {
    if (event->type() != QEvent::FocusOut) return false;
    // A list dropping down or a menu opened from the control takes the focus for as long as it
    // is shown and gives it back; the window losing its activation (another program, or a popup
    // the platform activates) takes the focus from no control of it: the control is still being
    // edited either way.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return true;
    // The list's view takes the focus inside the popup once it is shown.
    const QWidget* popup = QApplication::activePopupWidget();
    const QWidget* to = QApplication::focusWidget();
    return popup && (!to || to == popup || popup->isAncestorOf(to));
}
