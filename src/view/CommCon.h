// TLanHostF: the transport's small dialog "Baud" in which the user chooses the local IP address
// and the port that the LAN server binds to.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <functional>

class QComboBox;
class QLabel;
class QListWidgetItem;
class QPushButton;

// The local addresses a server may bind to, each with a check box, of which only one may be
// checked: the LAN host and the infrared server choose their address in it.
class THostIPList : public QListWidget {
public:
    explicit THostIPList(QWidget* parent = nullptr);

    // The addresses, `chosen` (blanks around it ignored) checked.
    void Fill(const QStringList& addresses, const QString& chosen);
    void UncheckAll();
    // A check box changed: a second checked address is unchecked with "Nur ein Server möglich!".
    void CheckChanged();
    // The checked address (at most 15 characters) or an empty text; a second checked one is
    // unchecked without a word.
    QString Chosen();

private:
    bool checking_ = false;
};

class TLanHostF : public QDialog {
    Q_OBJECT
public:
    explicit TLanHostF(QWidget* parent = nullptr);

    QLabel* Label4;
    THostIPList* HostIPs;
    QLabel* Label5;
    QComboBox* WLANPortCB;
    QPushButton* InitBtn;
    QLabel* Label6;
    QLabel* MaxClientsLb;
    QPushButton* OKBtn;
    QLabel* RCTxtLb;
    QLabel* RollCodeLb;

    // The local IPv4 addresses offered (tests set their own).
    std::function<QStringList()> LocalAddresses;
    // After OK: the interface dialog refreshes its choice of the main interface.
    std::function<void()> MainInterfaceChanged;

    void FormShow();
    void HostIPsClick(QListWidgetItem* item);
    void HostIPsExit();
    void InitBtnClick();
    void WLANPortCBExit();
    void OKBtnClick();
    // OK is the window's only way out and it takes the settings over: Escape and the close box
    // close as it does.
    void reject() override;
    void Label4DblClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// The local IPv4 addresses of the machine, loopback included.
QStringList LocalIPv4Addresses();
// The check rule of the address lists: at most one entry stays checked. When more than one is,
// "Nur ein Server möglich!" is shown and only the first checked stays; the checked address (at
// most 15 characters) or an empty text.
QString KeepOneChecked(QListWidget* list, bool& refused);
