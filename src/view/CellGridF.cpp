// The frame of the grid editors (macro times, presence simulation): their hint, grid, delete and
// closing buttons, laid out and wired the same way for each.
#include "view/CellGridF.h"

#include <QHBoxLayout>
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
    DelBtn = named(new QPushButton(QStringLiteral("Zeile &löschen"), this), "DelBtn");
    DelBtn->setEnabled(false);
    Closing = new TButtonRow(this, {{QDialogButtonBox::RejectRole, QStringLiteral("&Schließen"),
                                     "CloseBtn", &CloseBtn}});
    Stack(new QVBoxLayout(this), {Label1, {SteGrid, 1}, Stack(new QHBoxLayout, {DelBtn, Closing})});
}

void TCellGridF::FollowChoices() {
    FollowCellChoice(SteGrid, this,
                     [this](int column, int row) { SteGridSelectCell(column, row); });
    ConnectClicks(this,
                  {{DelBtn, &TCellGridF::DelBtnClick}, {CloseBtn, &TCellGridF::CloseBtnClick}});
}

void TCellGridF::reject() {
    CloseBtnClick();
}
