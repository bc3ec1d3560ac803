// TEMailCfgF: the window of the mail service, in which the user edits the mail and dial-up
// settings on a copy, confirms them with OK, and tries the connections by hand. Shown non-modally
// by the settings window; closing only hides it.
#pragma once

#include <QDialog>

#include "model/Settings.h"
#include "shell/ShellGlobals.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TEMailCfg;

class TEMailCfgF : public QDialog {
    Q_OBJECT
public:
    explicit TEMailCfgF(TEMailCfg& service, QWidget* owner = nullptr);

    TEMailCfg& Service;
    // The settings being edited; OK copies them into `MailData`.
    TMailData Work;

    QTabWidget* PageControl1;
    QWidget* ConnectPage;
    QWidget* ServerPage;
    QWidget* SecPage;
    QWidget* ActivityPage;
    QLabel* StatusPnl;
    QPushButton* HelpBtn;
    QPushButton* OKBtn;
    // "Verbindung"
    QCheckBox* NetConnectCB;
    QWidget* RASPanel;
    QListWidget* ConnectionsLB;
    QPushButton* SelConnectBtn;
    QPushButton* ConnectNowBtn;
    QPushButton* DisconnectBtn;
    QSpinBox* TimeOutConnectSE;
    QLabel* AktConLb;
    // "mail-Server"
    QLineEdit* POP3ServerEdt;
    QSpinBox* POPServerPortSE;
    QLineEdit* SMTPServerEdt;
    QSpinBox* SMTPServerPortSE;
    QCheckBox* AuthentCB;
    QPushButton* SMTPAuthBtn;
    QLineEdit* MailUserEdt;
    QLineEdit* MailPasswEdt;
    QLineEdit* MyMailadressEdt;
    QGroupBox* AuthentPanl;
    QCheckBox* SMTPSameAsPOP3CB;
    QLineEdit* SMTPKontoEdt;
    QLineEdit* SMTPPasswEdt;
    QPushButton* AuthentOKBtn;
    // "Sicherheit"
    QLineEdit* OnlyFromAdressEdt;
    QLineEdit* OnlySubjectEdt;
    // "Anzeige Aktivität"
    QListWidget* ListBox;
    QWidget* MailBtnPnl;
    QPushButton* ConnectBtn;
    QPushButton* GetLastMail;
    QPushButton* DeleteAktMail;
    QPushButton* ComputeMailBtn;
    QPushButton* DisconnectServerBtn;
    QLabel* Label9;
    QLabel* MailAnzLb;

    void FormShow();
    void PageControl1Change();
    void ConnectPageExit();
    void ServerPageExit();
    void SecPageExit();
    void NetConnectCBClick();
    void SelConnectBtnClick();
    void ConnectNowBtnClick();
    void AuthentCBClick();
    void SMTPSameAsPOP3CBClick();
    void AuthentOKBtnClick();
    void ConnectBtnClick();
    void GetLastMailClick();
    void DeleteAktMailClick();
    void ComputeMailBtnClick();
    void ListBoxDblClick();
    void OKBtnClick();
    void HelpBtnClick();
    // OK is the window's only way out and it takes the settings over: Escape and the close box
    // close as it does, so settings typed are never dropped without a word.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildConnectPage();
    void buildServerPage();
    void buildSecPage();
    void buildActivityPage();
    void leavePage(int index);
    void showActivity();
    void setStatus(const QString& text);
    int shownPage_ = 0;
};
