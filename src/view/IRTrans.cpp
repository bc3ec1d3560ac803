// TIRTRansConF: the infrared transceiver dialog with its module list, learning from a first
// message, and the server page; TAllInterfacesF, the window that opens it.
#include "view/IRTrans.h"
#include "view/Named.h"

#include <QEvent>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "link/IRTrans.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "view/ButtonRow.h"
#include "view/CommCon.h"
#include "view/FormParts.h"

bool WaitForIRReceipt(QWidget* parent, const std::function<bool()>& received) {
    QDialog box(parent);
    box.setObjectName(QStringLiteral("WaitRcvDlg"));
    // An empty title would be replaced by the program's file name, cut to its first and last
    // letter in the narrow window: the wait names itself.
    const QString waiting = QStringLiteral("Warte auf Empfang");
    box.setWindowTitle(waiting);
    auto* text = new QLabel(waiting, &box);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &box);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(text);
    layout->addWidget(cancel);
    QTimer poll;
    // The box is the connection's context, so the poll stops with it. The first poll that finds
    // `received()` true accepts the box, which ends `exec` with Accepted.
    QObject::connect(&poll, &QTimer::timeout, &box, [&] {
        if (received()) box.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);
    // The run's poll leaves the text to the wait meanwhile.
    struct Lease {
        Lease() {
            if (IRTransLink) IRTransLink->SetLearning(true);
        }
        ~Lease() {
            if (IRTransLink) IRTransLink->SetLearning(false);
        }
    } lease;
    // The timer starts only after the lease is taken, so every poll runs while the link is
    // learning.
    poll.start(50);
    // `exec` runs a modal loop until the poll accepts or the cancel button or window close
    // rejects; only Accepted counts as a receipt.
    return box.exec() == QDialog::Accepted;
}

// The reply is computed while the box and its timer still exist. The lease's destructor then runs
// on both the accepted and the cancelled path, so learning is always switched off again before the
// caller sees the result.
TIRTRansConF::TIRTRansConF(TIRTransLink& link, QWidget* parent)
    : TEntryPanelDialog(parent), link_(link) {
    setObjectName(QStringLiteral("IRTRansConF"));
    setWindowTitle(QStringLiteral("IRTrans Schnittstellen"));
    // The default wait is the modal window above, owned by this dialog; replacing this member
    // skips the window entirely.
    WaitForReceive = [this](const std::function<bool()>& received) {
        return WaitForIRReceipt(this, received);
    };
    LocalAddresses = LocalIPv4Addresses;
    Pages = named(new QTabWidget(this), "Pages");

    IRModule = named(new QWidget(Pages), "IRModule");
    DevBox = named(new QListWidget(IRModule), "DevBox");
    NewBtn = named(new QPushButton(QStringLiteral("&Neu"), IRModule), "NewBtn");
    EditBtn = named(new QPushButton(QStringLiteral("Än&dern"), IRModule), "EditBtn");
    DeleteBtn = named(new QPushButton(QStringLiteral("&Löschen"), IRModule), "DeleteBtn");
    DeleteBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    RcvBtn = named(new QPushButton(QStringLiteral("&Empfangen"), IRModule), "RcvBtn");
    EditPnl = named(new QFrame(IRModule), "EditPnl");
    SetEntryPanel(
        EditPnl, [this] { CancelBtnClick(); }, [this] { FormClose(); });
    EditPnl->setFrameShape(QFrame::StyledPanel);
    NamEdt = named(new QLineEdit(EditPnl), "NamEdt");
    IPEdt = named(new QLineEdit(EditPnl), "IPEdt");
    // The editor's buttons share the panel's width between them.
    auto* editButtons = MakeSharedWidthRow(
        EditPnl,
        {{QDialogButtonBox::AcceptRole, QStringLiteral("&OK"), "OKBtn", &OKBtn},
         {QDialogButtonBox::RejectRole, QStringLiteral("&Abbrechen"), "CancelBtn", &CancelBtn}});
    auto* edit = new QFormLayout(EditPnl);
    edit->addRow(QStringLiteral("Name des IRTrans-Moduls"), NamEdt);
    edit->addRow(QStringLiteral("IP des IRTRans-Moduls"), IPEdt);
    edit->addRow(editButtons);
    // The editor stays hidden until New or Change opens it; OK and Cancel hide it again.
    EditPnl->hide();
    auto* moduleButtons =
        Stack(new QVBoxLayout, {NewBtn, EditBtn, DeleteBtn, RcvBtn, TPart::Room(0)});
    Stack(new QVBoxLayout(IRModule),
          {Stack(new QHBoxLayout, {{DevBox, 1}, moduleButtons}), EditPnl});
    Pages->addTab(IRModule, QStringLiteral("IRTrans-Module"));

    IRServer = named(new QWidget(Pages), "IRServer");
    PortEdt = named(new QLineEdit(IRServer), "PortEdt");
    PortEEdt = named(new QLineEdit(IRServer), "PortEEdt");
    HostIPs = named(new THostIPList(IRServer), "HostIPs");
    // The filter turns the list's focus loss into `HostIPsExit`, which is the only place the
    // chosen server address is stored.
    HostIPs->installEventFilter(this);
    connect(HostIPs, &QListWidget::itemChanged, this, &TIRTRansConF::HostIPsClick);
    auto* server = new QFormLayout(IRServer);
    server->addRow(QStringLiteral("Standard-Port"), PortEdt);
    server->addRow(QStringLiteral("Port für ASCII-Empfang"), PortEEdt);
    server->addRow(QStringLiteral("IP des Servers"), HostIPs);
    Pages->addTab(IRServer, QStringLiteral("Server"));

    MsgPnl = named(new QLabel(this), "MsgPnl");
    MsgPnl->setFrameShape(QFrame::StyledPanel);
    // Every status text the link reports replaces the message panel's text directly.
    connect(&link_, &TIRTransLink::Status, MsgPnl, &QLabel::setText);
    // Help stands left of the close button here.
    auto* closing = new TButtonRow(this, {});
    CloseBtn = closing->Make(QStringLiteral("&Schließen"), "CloseBtn");
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    BitBtn2 = closing->Make(QStringLiteral("&Hilfe"), "BitBtn2");
    closing->Place(BitBtn2, QDialogButtonBox::ActionRole);
    closing->Place(CloseBtn, QDialogButtonBox::RejectRole);
    closing->KeepCreationOrder();
    ConnectClicks(this, {{NewBtn, &TIRTRansConF::NewBtnClick},
                         {EditBtn, &TIRTRansConF::EditBtnClick},
                         {DeleteBtn, &TIRTRansConF::DeleteBtnClick},
                         {RcvBtn, &TIRTRansConF::RcvBtnClick},
                         {OKBtn, &TIRTRansConF::OKBtnClick},
                         {CancelBtn, &TIRTRansConF::CancelBtnClick},
                         {BitBtn2, &TIRTRansConF::BitBtn2Click}});
    Stack(new QVBoxLayout(this), {{Pages, 1}, Stack(new QHBoxLayout, {{MsgPnl, 1}, closing})});
    resize(460, 320);

    // The module list is read from the setting only once, here; `FormClose` writes the whole list
    // back, so edits persist only through it.
    DevBox->addItems(IRModulesFromSetting(EinstData.IRTRANSDEVS));
}

void TIRTRansConF::showEvent(QShowEvent* e) {
    // The base handling runs first, then the server page is reloaded from the settings on every
    // show, not just the first.
    QDialog::showEvent(e);
    FormShow();
}

bool TIRTRansConF::eventFilter(QObject* watched, QEvent* e) {
    // The event is still handed on to the base filter, so focus handling of the list itself is
    // unchanged.
    if (watched == HostIPs && e->type() == QEvent::FocusOut) HostIPsExit();
    return QDialog::eventFilter(watched, e);
}

void TIRTRansConF::FormShow() {
    // The list offers the addresses found at this moment and marks the stored one among them.
    HostIPs->Fill(LocalAddresses(), EinstData.IRTRANSHOSTIP);
    PortEdt->setText(QString::number(EinstData.IRTRANSPT));
    PortEEdt->setText(QString::number(EinstData.IRTRANSPTE));
}

// Only the module list and the two ports are saved here; the host address was already stored on
// the list's focus loss.
void TIRTRansConF::FormClose() {
    QStringList modules;
    for (int i = 0; i < DevBox->count(); ++i) modules << DevBox->item(i)->text();
    EinstData.IRTRANSDEVS = IRModulesToSetting(modules);
    EinstData.IRTRANSPT = IRPortFromText(PortEdt->text(), EinstData.IRTRANSPT);
    EinstData.IRTRANSPTE = IRPortFromText(PortEEdt->text(), EinstData.IRTRANSPTE);
}

void TIRTRansConF::NewBtnClick() {
    // False makes OK append a new entry instead of overwriting the selected one.
    editMode_ = false;
    NamEdt->clear();
    IPEdt->clear();
    EditPnl->show();
    NamEdt->setFocus();
}

void TIRTRansConF::EditBtnClick() {
    // With no selected line the button does nothing and the editor stays as it was.
    QListWidgetItem* item = DevBox->currentItem();
    if (!item) return;
    QString name, address;
    SplitIRModuleEntry(item->text(), name, address);
    NamEdt->setText(name);
    IPEdt->setText(address);
    editMode_ = true;
    EditPnl->show();
}

void TIRTRansConF::OKBtnClick() {
    const QString name = NamEdt->text().trimmed();
    const QString address = IPEdt->text().trimmed();
    // A refused character in either field shows the error and keeps the editor open with its text,
    // so the user can correct it.
    if (IRFieldRefused(name) || IRFieldRefused(address)) {
        ShowErrorBox(IRText::BadChar);
        return;
    }
    // If either trimmed field is empty, OK just closes the editor and changes nothing. In change
    // mode the entry is also left alone when the selection has gone meanwhile.
    if (!name.isEmpty() && !address.isEmpty()) {
        const QString entry = IRModuleEntry(name, address);
        if (editMode_ && DevBox->currentItem())
            DevBox->currentItem()->setText(entry);
        else if (!editMode_)
            DevBox->addItem(entry);
    }
    EditPnl->hide();
}

void TIRTRansConF::CancelBtnClick() {
    EditPnl->hide();
}

void TIRTRansConF::DeleteBtnClick() {
    // With no selection `currentItem` is null and deleting it does nothing; otherwise the line
    // leaves the list at once.
    delete DevBox->currentItem();
}

void TIRTRansConF::RcvBtnClick() {
    link_.StartServer();
    // Old text is cleared first, so the wait reacts only to a message that arrives after the
    // click.
    link_.ClearReceiveText();
    const bool got = WaitForReceive([this] { return link_.ReceiveWaiting(); });
    if (got) {
        MessageBeep(48);
        // A message that yields no module adds nothing. An entry equal to an existing line,
        // compared exactly, is not added twice.
        if (const auto entry = LearnedIRModule(link_.ReceiveText()))
            if (DevBox->findItems(*entry, Qt::MatchExactly).isEmpty()) DevBox->addItem(*entry);
    }
    // Clearing again on both outcomes keeps a leftover message from ending the next wait
    // immediately.
    link_.ClearReceiveText();
}

void TIRTRansConF::HostIPsClick() {
    // A check mark changed in the host list is passed to the list itself to settle which address
    // is chosen.
    HostIPs->CheckChanged();
}

void TIRTRansConF::HostIPsExit() {
    EinstData.IRTRANSHOSTIP = HostIPs->Chosen();
}

void TIRTRansConF::BitBtn2Click() {
    ShowHelpTopic(QStringLiteral("irtrans0"));
}

TAllInterfacesF::TAllInterfacesF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AllInterfacesF"));
    setWindowTitle(QStringLiteral("Weitere  Schnittstellen"));
    IRBtn = named(new QPushButton(QStringLiteral("&Infrarot"), this), "IRBtn");
    CloseBtn = named(new QPushButton(QStringLiteral("&Schliessen"), this), "CloseBtn");
    connect(IRBtn, &QPushButton::clicked, this, [this] {
        // While `ShowInfrared` is unset the button does nothing.
        if (ShowInfrared) ShowInfrared();
    });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(IRBtn);
    layout->addWidget(CloseBtn);
}
