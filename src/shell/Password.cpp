// The password window: checks an entry against the slots, asks a new master password twice and
// opens the security dialog for the administrator.
#include "shell/Password.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/Globals.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "shell/Security.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"

TPasswordF::TPasswordF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PasswordF"));
    setWindowTitle(QStringLiteral("Kennwort"));
    PasswordEdt = named(new QLineEdit(this), "PasswordEdt");
    PasswordEdt->setEchoMode(QLineEdit::Password);
    PasswordEdt->setMaxLength(kPasswordLength);
    PasswordEdt->setStyleSheet(QStringLiteral("lineedit-password-character: 35"));  // "#"
    auto* buttons = MakeOkRow(this, &OKBtn, QStringLiteral("&OK"));
    Label1 = new QLabel(
        QStringLiteral("Bitte geben Sie das Master- Kennwort zur Kontrolle noch einmal ein"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setVisible(false);
    Stack(new QVBoxLayout(this), {PasswordEdt, buttons, Label1});
    setMinimumWidth(300);
    connect(OKBtn, &QPushButton::clicked, this, &TPasswordF::OKBtnClick);
}

void TPasswordF::OKBtnClick() {
    const QString entry = PasswordEdt->text().trimmed();
    PasswordEdt->setText(entry);
    if (entry.isEmpty()) {
        reject();
        return;
    }
    const TPasswordCheck check = CheckPassword(entry);
    if (!check.admin) {
        UserRights = check.rights;
        if (check.wrong) ShowErrorBox(kWrongPassword);
        accept();
        return;
    }
    if (EinstData.UserPassword[0].isEmpty()) {
        if (FirstEntry.isEmpty()) {
            // A new master password is asked twice: the window grows to show why.
            Label1->setVisible(true);
            adjustSize();
            FirstEntry = entry;
            PasswordEdt->clear();
            PasswordEdt->setFocus();
            return;
        }
        if (entry == FirstEntry) {
            // Saved with the project, whatever the security dialog does next.
            SetMasterPassword(StoredPassword(entry));
        }
    }
    TSecurityF security(this);
    security.exec();
    accept();
}
