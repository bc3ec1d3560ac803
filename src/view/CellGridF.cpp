// The frame of the grid editors (macro times, presence simulation): their hint, grid, delete and
// closing buttons, laid out and wired the same way for each.
#include "view/CellGridF.h"

#include <QApplication>
#include <QComboBox>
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
    if (!OpensList(event)) return QDialog::eventFilter(watched, event);
    if (row < 0 || column < 0) return true;
    SteGridSelectCell(column, row);
    if (auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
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
        case TCellKey::GiveUp: {
            // The grid takes the focus before the control goes, so that the focus never passes
            // to a button of the window on its way.
            const bool end = CellKeyOf(event, editor) == TCellKey::EndEdit;
            tabbed_ = false;
            keyLeaving_ = true;
            SteGrid->setFocus(Qt::OtherFocusReason);
            keyLeaving_ = false;
            if (!end) {
                editor->hide();
            } else if (!endEdit()) {
                editor->show();
                editor->setFocus(Qt::OtherFocusReason);
            }
            return true;
        }
    }
    return false;
}
