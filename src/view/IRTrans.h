// TIRTRansConF: the infrared transceiver dialog "IRTrans Schnittstellen": the list of transceiver
// modules with its editor and the learning of a module from its first message, and the local
// address and ports of the UDP server.
#pragma once

#include <QDialog>
#include <functional>

#include "view/FormParts.h"

class QLabel;
class QLineEdit;
class QListWidget;
class THostIPList;
class QPushButton;
class QTabWidget;
class QWidget;
class QFrame;
class TIRTransLink;

// "Warte auf Empfang": a small modal window (object name "WaitRcvDlg") with its cancel button,
// polling `received` every 50 ms; true when something arrived, false when cancelled. Its owner
// takes no input meanwhile.
bool WaitForIRReceipt(QWidget* parent, const std::function<bool()>& received);

class TIRTRansConF : public TEntryPanelDialog {
    Q_OBJECT
public:
    explicit TIRTRansConF(TIRTransLink& link, QWidget* parent = nullptr);  // FormCreate

    QTabWidget* Pages;
    QWidget* IRModule;
    QListWidget* DevBox;
    QPushButton* NewBtn;
    QPushButton* EditBtn;
    QPushButton* DeleteBtn;
    QPushButton* RcvBtn;
    QFrame* EditPnl;
    QLineEdit* NamEdt;
    QLineEdit* IPEdt;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QWidget* IRServer;
    QLineEdit* PortEdt;
    QLineEdit* PortEEdt;
    THostIPList* HostIPs;
    QLabel* MsgPnl;
    QPushButton* CloseBtn;
    QPushButton* BitBtn2;

    // Waits until something was received or the user cancelled ("Warte auf Empfang"); true when
    // something arrived. Tests replace it.
    std::function<bool(const std::function<bool()>& received)> WaitForReceive;
    std::function<QStringList()> LocalAddresses;

    void FormShow();
    void FormClose();
    void NewBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void OKBtnClick();
    void CancelBtnClick();
    void RcvBtnClick();
    void HostIPsClick();
    void HostIPsExit();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TIRTransLink& link_;
    bool editMode_ = false;  // true: change the selected entry
};

// TAllInterfacesF: "Weitere  Schnittstellen", the window of further interfaces.
class TAllInterfacesF : public QDialog {
    Q_OBJECT
public:
    explicit TAllInterfacesF(QWidget* parent = nullptr);
    QPushButton* IRBtn;
    QPushButton* CloseBtn;
    // Opens the infrared transceiver dialog.
    std::function<void()> ShowInfrared;
};
