// TStatementDialog: the part every statement dialog shares, its statement and its OK and cancel
// row.
#include "editing/StatementDialog.h"

#include "view/ButtonRow.h"

TButtonRow* TStatementDialog::okCancelRow() {
    return MakeOkCancelRow(this, &OKBtn, &CancelBtn);
}
