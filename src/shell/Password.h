// TPasswordF: the password window ("Kennwort"). The master password opens the security dialog
// (a new one is asked twice); another slot's password puts its mask in effect; any other entry
// locks everything.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TPasswordF : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordF(QWidget* parent = nullptr);

    QLineEdit* PasswordEdt;
    QPushButton* OKBtn;
    QLabel* Label1;

    // The first entry of a new master password.
    QString FirstEntry;

    void OKBtnClick();
};
