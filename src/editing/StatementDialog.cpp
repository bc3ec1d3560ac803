// TStatementDialog: the part every statement dialog shares, its statement and its OK and cancel
// row.
#include "editing/StatementDialog.h"

#include "editing/StatementText.h"
#include "view/ButtonRow.h"

TStatementDialog::TStatementDialog(QWidget* owner) : QDialog(owner), Room(StatementRoom(0)) {}

void TStatementDialog::accept() {
    if (RefuseLongStatement(Statement, Room)) {
        Statement.clear();
        return;
    }
    QDialog::accept();
}

TButtonRow* TStatementDialog::okCancelRow() {
    return MakeOkCancelRow(this, &OKBtn, &CancelBtn);
}
