// TLanHostF: the LAN host settings of the transport: the local address and port of the LAN
// server and the number of units it may serve.
#include "view/CommCon.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/CommConLan.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {
constexpr int kAddressChars = 15;
constexpr int kLanUnitsFrom = 12;  // `MaxInterfaceIdx` counts this many other interfaces
}  // namespace

// Keeps each IPv4 entry of QNetworkInterface::allAddresses as its dotted text, in the order the
// platform lists them; IPv6 addresses are skipped, so a machine without IPv4 gives an empty list.
QStringList LocalIPv4Addresses() {
    QStringList out;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) out << a.toString();
    return out;
}

// Walks the items from the top: the first checked one is kept and every later checked one is
// unchecked and sets `refused`. Example: A checked, B not, C checked gives C unchecked, `refused`
// true and "A"; with nothing checked the result is an empty text and `refused` false. Each
// unchecking is an item change of its own.
QString KeepOneChecked(QListWidget* list, bool& refused) {
    refused = false;
    QListWidgetItem* first = nullptr;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if (item->checkState() != Qt::Checked) continue;
        if (!first) {
            first = item;
            continue;
        }
        refused = true;
        item->setCheckState(Qt::Unchecked);
    }
    return first ? first->text().left(kAddressChars) : QString();
}

THostIPList::THostIPList(QWidget* parent) : QListWidget(parent) {}

void THostIPList::Fill(const QStringList& addresses, const QString& chosen) {
    // While filling, `checking_` lets the item changes of the new check boxes pass CheckChanged
    // by; every address equal to the trimmed choice is checked here without the one-only rule.
    checking_ = true;
    clear();
    for (const QString& a : addresses) {
        auto* item = new QListWidgetItem(a, this);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(a == chosen.trimmed() ? Qt::Checked : Qt::Unchecked);
    }
    checking_ = false;
}

void THostIPList::UncheckAll() {
    checking_ = true;
    for (int i = 0; i < count(); ++i) item(i)->setCheckState(Qt::Unchecked);
    checking_ = false;
}

void THostIPList::CheckChanged() {
    // `checking_` stops the nested call that KeepOneChecked's own unchecking sets off through
    // itemChanged; the box comes after the guard is down, once per change however many were
    // unchecked.
    if (checking_) return;
    checking_ = true;
    bool refused = false;
    KeepOneChecked(this, refused);
    checking_ = false;
    if (refused) ShowErrorBox(QStringLiteral("Nur ein Server möglich!"));
}

QString THostIPList::Chosen() {
    bool refused = false;
    return KeepOneChecked(this, refused);
}

// `LocalAddresses` starts as the machine's address list and may be replaced before the dialog
// shows. eventFilter watches the label, the list and the port box for a double click and for
// leaving them.
TLanHostF::TLanHostF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CommConF"));
    setWindowTitle(QStringLiteral("Baud"));
    LocalAddresses = LocalIPv4Addresses;
    Label4 = named(new QLabel(QStringLiteral("IP des LAN-Host"), this), "Label4");
    Label4->installEventFilter(this);
    HostIPs = named(new THostIPList(this), "HostIPs");
    HostIPs->installEventFilter(this);
    connect(HostIPs, &QListWidget::itemChanged, this, &TLanHostF::HostIPsClick);
    Label5 = named(new QLabel(QStringLiteral("Port"), this), "Label5");
    WLANPortCB = named(new QComboBox(this), "WLANPortCB");
    WLANPortCB->setEditable(true);
    WLANPortCB->addItems({QStringLiteral("21"), QStringLiteral("901"), QStringLiteral("9099")});
    WLANPortCB->installEventFilter(this);
    InitBtn = named(new QPushButton(QStringLiteral("Auswahl &zurucksetzen"), this), "InitBtn");
    connect(InitBtn, &QPushButton::clicked, this, &TLanHostF::InitBtnClick);
    Label6 = named(new QLabel(QStringLiteral("maximale Anzahl Clients :"), this), "Label6");
    MaxClientsLb = named(new QLabel(this), "MaxClientsLb");
    auto* bottom = new TButtonRow(
        this, {{QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "OKBtn", &OKBtn}});
    connect(OKBtn, &QPushButton::clicked, this, &TLanHostF::OKBtnClick);
    RCTxtLb = named(new QLabel(QStringLiteral("RC:"), this), "RCTxtLb");
    RollCodeLb = named(new QLabel(QStringLiteral("................."), this), "RollCodeLb");
    RCTxtLb->hide();
    RollCodeLb->hide();

    auto* grid = new QGridLayout;
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(HostIPs, 1, 0, 3, 1);
    grid->addWidget(Label5, 0, 1);
    grid->addWidget(WLANPortCB, 1, 1);
    grid->addWidget(InitBtn, 2, 1);
    auto* clients =
        Stack(new QHBoxLayout, {Label6, MaxClientsLb, TPart::Room(0), RCTxtLb, RollCodeLb});
    Stack(new QVBoxLayout(this), {grid, clients, bottom});
}

void TLanHostF::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

bool TLanHostF::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Label4 && e->type() == QEvent::MouseButtonDblClick) Label4DblClick();
    if (e->type() == QEvent::FocusOut) {
        if (watched == HostIPs) HostIPsExit();
        if (watched == WLANPortCB) WLANPortCBExit();
    }
    return QDialog::eventFilter(watched, e);
}

// Runs at each showing, so the list and the port are reloaded from EinstData every time. A stored
// port of 0 or less leaves the edit text empty; without a LanServer the roll code keeps its row of
// dots.
void TLanHostF::FormShow() {
    HostIPs->Fill(LocalAddresses(), EinstData.WLHOSTIP);
    WLANPortCB->setEditText(EinstData.WLHOSTPT > 0 ? QString::number(EinstData.WLHOSTPT)
                                                   : QString());
    MaxClientsLb->setText(QString::number(MaxInterfaceIdx - kLanUnitsFrom));
    if (LanServer) RollCodeLb->setText(QString::number(LanServer->RollCounter(1)));
}

void TLanHostF::HostIPsClick(QListWidgetItem*) {
    HostIPs->CheckChanged();
}

// Leaving the list stores the checked address at once, or an empty text when none is checked.
void TLanHostF::HostIPsExit() {
    EinstData.WLHOSTIP = HostIPs->Chosen();
}

// Only the widgets are reset; EinstData changes when the list or the box is left or the dialog
// closes.
void TLanHostF::InitBtnClick() {
    HostIPs->UncheckAll();
    WLANPortCB->setCurrentIndex(0);
    WLANPortCB->setEditText(WLANPortCB->itemText(0));
}

void TLanHostF::WLANPortCBExit() {
    EinstData.WLHOSTPT = LanPortFromText(WLANPortCB->currentText());
}

// close() reaches reject() through the dialog's close event, so OK takes the same path as Escape
// and the close box.
void TLanHostF::OKBtnClick() {
    close();
}

// Both values are stored again here, since Escape or the close box can end the dialog without any
// focus loss; they are stored before MainInterfaceChanged runs, so the interface dialog reads the
// new ones.
void TLanHostF::reject() {
    HostIPsExit();
    WLANPortCBExit();
    if (MainInterfaceChanged) MainInterfaceChanged();
    QDialog::reject();
}

void TLanHostF::Label4DblClick() {
    RollCodeLb->setVisible(!RollCodeLb->isVisible());
    RCTxtLb->setVisible(RollCodeLb->isVisible());
}
