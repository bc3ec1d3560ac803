// TStatementDialog: what every statement dialog of the menu macro editor is: a dialog that builds
// one statement and closes with OK and cancel.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class TButtonRow;

// The editor reads `Statement` once the user confirmed the dialog; the dialog builds it from its
// own fields and rules.
class TStatementDialog : public QDialog {
public:
    explicit TStatementDialog(QWidget* owner = nullptr);

    QString Statement;
    // How long the statement may be where the editor puts it (`StatementRoom`); OK with a longer
    // one says so and keeps the dialog open.
    int Room;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void accept() override;

protected:
    // The OK and cancel row, OK the default button, made where the dialog's tab order has it.
    TButtonRow* okCancelRow();
};
