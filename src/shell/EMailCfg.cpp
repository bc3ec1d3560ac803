// TEMailCfgF: the pages "Verbindung", "mail-Server", "Sicherheit" and "Anzeige Aktivität" over a
// copy of the mail settings, and the buttons that try dial-up and server connections by hand.
#include "shell/EMailCfg.h"
#include "view/Named.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "engine/EMailCfg.h"
#include "model/MsgLog.h"
#include "model/UserPort.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"

namespace {
// The usual POP3 and SMTP ports, shown beside each port box and put in when the settings hold port
// 0.
constexpr int kPop3DefaultPort = 110;
constexpr int kSmtpDefaultPort = 25;
// Connection modes held in ConMode: 2 uses the existing network connection and 1 dials up. Any
// value other than 1 counts as the network connection when the window is shown.
constexpr int kNetConnectMode = 2;
constexpr int kDialUpMode = 1;

// page                  help topic
constexpr const char* kHelpTopics[] = {"eins9gtj", "eins33g2", "eins6o1g", "eins4i5j"};

// A named line edit; masked edits show password dots.
QLineEdit* edit(QWidget* parent, const char* name, bool masked = false) {
    auto* e = named(new QLineEdit(parent), name);
    if (masked) e->setEchoMode(QLineEdit::Password);
    return e;
}

QSpinBox* portBox(QWidget* parent, const char* name) {
    auto* s = named(new QSpinBox(parent), name);
    // The full range of TCP ports. The box may hold 0, which is stored as 0 and replaced by the
    // usual port at the next showing.
    s->setRange(0, 65535);
    return s;
}

// The first row of a mail server's group: the server, its port and the port servers usually
// take, which the port box falls back to.
QGridLayout* serverGrid(QGroupBox* box, const QString& kind, QLineEdit* server, QSpinBox* port,
                        int usualPort) {
    // Fills only row 0, columns 0 to 4. Callers may add further rows to the grid it returns, as
    // the outgoing server does with row 1.
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(kind, box), 0, 0);
    grid->addWidget(server, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Port"), box), 0, 2);
    grid->addWidget(port, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("(%1)").arg(usualPort), box), 0, 4);
    return grid;
}

// Rows of a caption and its field from `row` down, the captions in the first column.
void addCaptionedRows(QGridLayout* grid, QWidget* owner, int row,
                      std::initializer_list<std::pair<QString, QWidget*>> rows) {
    // row is taken by value and advanced once for each pair, so the pairs fill consecutive rows
    // from the given start.
    for (const auto& [caption, field] : rows) {
        grid->addWidget(new QLabel(caption, owner), row, 0);
        grid->addWidget(field, row++, 1);
    }
}
}  // namespace

// The pages are added in the order 0 Verbindung, 1 mail-Server, 2 Sicherheit, 3 Anzeige Aktivität.
// leavePage and kHelpTopics depend on these indices, so reordering the tabs means changing both.
TEMailCfgF::TEMailCfgF(TEMailCfg& service, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      Service(service) {
    setObjectName(QStringLiteral("EMailCfgF"));
    setWindowTitle(QStringLiteral("e-mail Konfiguration"));
    // Modeless: the window stays open beside the rest of the program while the service reports
    // activity and status into it.
    setModal(false);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    ConnectPage = named(new QWidget, "ConnectPage");
    ServerPage = named(new QWidget, "ServerPage");
    SecPage = named(new QWidget, "SecPage");
    ActivityPage = named(new QWidget, "ActivityPage");
    PageControl1->addTab(ConnectPage, QStringLiteral("Verbindung"));
    PageControl1->addTab(ServerPage, QStringLiteral("mail-Server"));
    PageControl1->addTab(SecPage, QStringLiteral("Sicherheit"));
    PageControl1->addTab(ActivityPage, QStringLiteral("Anzeige Aktivität"));
    buildConnectPage();
    buildServerPage();
    buildSecPage();
    buildActivityPage();

    StatusPnl = named(new QLabel(this), "StatusPnl");
    StatusPnl->setFrameShape(QFrame::StyledPanel);
    StatusPnl->setMinimumHeight(22);
    // Help stands left of OK here: the row keeps to its buttons' width at the right, in the
    // order that puts help first.
    auto* buttons = new TButtonRow(
        this, {{QDialogButtonBox::HelpRole, QStringLiteral("&Hilfe"), "HelpBtn", &HelpBtn},
               {QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "OKBtn", &OKBtn}});
    buttons->UseLayout(QDialogButtonBox::GnomeLayout);
    auto* layout = new QVBoxLayout(this);
    // The window grows when the authentication panel appears instead of squeezing the page.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(PageControl1);
    layout->addWidget(buttons, 0, Qt::AlignRight);
    layout->addWidget(StatusPnl);

    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // currentChanged carries the new index only. The page being left is therefore taken from
        // shownPage_, before it is updated, so that page's fields are written into Work.
        leavePage(shownPage_);
        shownPage_ = index;
        PageControl1Change();
    });
    ConnectClicks(this, {{OKBtn, &TEMailCfgF::OKBtnClick}, {HelpBtn, &TEMailCfgF::HelpBtnClick}});
    // Service signals keep the activity list, the status line and the mail count current while the
    // window is open.
    connect(&Service, &TEMailCfg::ActivityChanged, this, &TEMailCfgF::showActivity);
    connect(&Service, &TEMailCfg::StatusChanged, this, &TEMailCfgF::setStatus);
    connect(&Service, &TEMailCfg::MailCountChanged, this,
            [this](int count) { MailAnzLb->setText(QString::number(count)); });
}

// Pages ------------------------------------------------------------------------------------------

void TEMailCfgF::buildConnectPage() {
    NetConnectCB = named(new QCheckBox(QStringLiteral("vorhandene Netzwerkverbindung benutzen "
                                                      "(z.B. DSL)"),
                                       ConnectPage),
                         "NetConnectCB");
    RASPanel = named(new QWidget(ConnectPage), "RASPanel");
    ConnectionsLB = named(new QListWidget(RASPanel), "ConnectionsLB");
    SelConnectBtn =
        named(new QPushButton(QStringLiteral("&Verbindung auswählen"), RASPanel), "SelConnectBtn");
    SelConnectBtn->setDefault(true);
    ConnectNowBtn = named(new QPushButton(QStringLiteral("Verbindung je&tzt herstellen"), RASPanel),
                          "ConnectNowBtn");
    DisconnectBtn =
        named(new QPushButton(QStringLiteral("Verbindung &beenden"), RASPanel), "DisconnectBtn");
    TimeOutConnectSE = named(new QSpinBox(RASPanel), "TimeOutConnectSE");
    // The wait time runs from 10 to 45 seconds. FormShow sets it from Work.ConTO, and the spin box
    // clamps any stored value outside that range.
    TimeOutConnectSE->setRange(10, 45);
    TimeOutConnectSE->setValue(10);
    AktConLb = named(new QLabel(RASPanel), "AktConLb");
    AktConLb->setFrameShape(QFrame::StyledPanel);
    AktConLb->setMinimumWidth(200);

    auto* buttons =
        Stack(new QVBoxLayout, {SelConnectBtn, ConnectNowBtn, DisconnectBtn, TPart::Room(0)});
    auto* wait =
        Stack(new QHBoxLayout,
              {new QLabel(QStringLiteral("maximale Wartezeit auf Verbindung"), RASPanel),
               TimeOutConnectSE, new QLabel(QStringLiteral("Sekunden"), RASPanel), TPart::Room(0)});
    auto* chosen =
        Stack(new QHBoxLayout,
              {new QLabel(QStringLiteral("ausgewählte Verbindung"), RASPanel), {AktConLb, 1}});
    auto* grid = new QGridLayout(RASPanel);
    grid->addWidget(ConnectionsLB, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addLayout(wait, 1, 0, 1, 2);
    grid->addLayout(chosen, 2, 0, 1, 2);
    Stack(new QVBoxLayout(ConnectPage), {NetConnectCB, RASPanel});

    ConnectClicks(this, {{NetConnectCB, &TEMailCfgF::NetConnectCBClick},
                         {SelConnectBtn, &TEMailCfgF::SelConnectBtnClick},
                         {ConnectNowBtn, &TEMailCfgF::ConnectNowBtnClick}});
    connect(ConnectionsLB, &QListWidget::itemDoubleClicked, this, &TEMailCfgF::SelConnectBtnClick);
    // Hangs up straight away, without touching Work.
    connect(DisconnectBtn, &QPushButton::clicked, this, [this] { Service.HangUpDialUp(); });
}

void TEMailCfgF::buildServerPage() {
    POP3ServerEdt = edit(ServerPage, "POP3ServerEdt");
    POPServerPortSE = portBox(ServerPage, "POPServerPortSE");
    SMTPServerEdt = edit(ServerPage, "SMTPServerEdt");
    SMTPServerPortSE = portBox(ServerPage, "SMTPServerPortSE");
    AuthentCB = named(new QCheckBox(QStringLiteral("Authentifizierung"), ServerPage), "AuthentCB");
    SMTPAuthBtn = named(new QPushButton(QStringLiteral("Einstellung"), ServerPage), "SMTPAuthBtn");
    // Hidden until Authentifizierung is ticked. AuthentCBClick and FormShow set its visibility.
    SMTPAuthBtn->hide();
    MailUserEdt = edit(ServerPage, "MailUserEdt");
    MailPasswEdt = edit(ServerPage, "MailPasswEdt", true);
    MyMailadressEdt = edit(ServerPage, "MyMailadressEdt");

    auto* inbox = new QGroupBox(QStringLiteral("Posteingang"), ServerPage);
    serverGrid(inbox, QStringLiteral("POP-Server"), POP3ServerEdt, POPServerPortSE,
               kPop3DefaultPort);
    auto* outbox = new QGroupBox(QStringLiteral("Postausgang"), ServerPage);
    QGridLayout* outGrid = serverGrid(outbox, QStringLiteral("SMTP-Server"), SMTPServerEdt,
                                      SMTPServerPortSE, kSmtpDefaultPort);
    // Row 1 of the outgoing server's grid, under the server field and the port.
    outGrid->addWidget(AuthentCB, 1, 1);
    outGrid->addWidget(SMTPAuthBtn, 1, 3, 1, 2);

    auto* account = new QGridLayout;
    addCaptionedRows(account, ServerPage, 0,
                     {{QStringLiteral("Benutzer"), MailUserEdt},
                      {QStringLiteral("Kennwort"), MailPasswEdt},
                      {QStringLiteral("e-mail Adresse"), MyMailadressEdt}});

    AuthentPanl = named(new QGroupBox(QStringLiteral("Authentifizierung Postausgang"), ServerPage),
                        "AuthentPanl");
    SMTPSameAsPOP3CB = named(
        new QCheckBox(QStringLiteral("Gleiche Zugangsdaten wie Posteingangsserver"), AuthentPanl),
        "SMTPSameAsPOP3CB");
    // Ticked, with both account fields disabled to match. FormShow later sets both from
    // Work.SMTPAuthD.
    SMTPSameAsPOP3CB->setChecked(true);
    SMTPKontoEdt = edit(AuthentPanl, "SMTPKontoEdt");
    SMTPPasswEdt = edit(AuthentPanl, "SMTPPasswEdt", true);
    SMTPKontoEdt->setEnabled(false);
    SMTPPasswEdt->setEnabled(false);
    auto* authButtons = new TButtonRow(
        AuthentPanl,
        {{QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "AuthentOKBtn", &AuthentOKBtn}});
    // The row stands in the fields' grid as a button would, taking no more room than its button.
    authButtons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* auth = new QGridLayout(AuthentPanl);
    auth->addWidget(SMTPSameAsPOP3CB, 0, 0, 1, 3);
    addCaptionedRows(
        auth, AuthentPanl, 1,
        {{QStringLiteral("Konto"), SMTPKontoEdt}, {QStringLiteral("Kennwort"), SMTPPasswEdt}});
    auth->addWidget(authButtons, 2, 2);
    // Hidden at start. SMTPAuthBtn shows it, and AuthentOKBtnClick hides it again after copying
    // its fields into Work.
    AuthentPanl->hide();

    Stack(new QVBoxLayout(ServerPage), {inbox, outbox, account, AuthentPanl, TPart::Room(0)});

    ConnectClicks(this, {{AuthentCB, &TEMailCfgF::AuthentCBClick},
                         {SMTPSameAsPOP3CB, &TEMailCfgF::SMTPSameAsPOP3CBClick},
                         {AuthentOKBtn, &TEMailCfgF::AuthentOKBtnClick}});
    connect(SMTPAuthBtn, &QPushButton::clicked, AuthentPanl, &QWidget::show);
}

void TEMailCfgF::buildSecPage() {
    OnlyFromAdressEdt = edit(SecPage, "OnlyFromAdressEdt");
    OnlySubjectEdt = edit(SecPage, "OnlySubjectEdt");
    Stack(new QVBoxLayout(SecPage),
          {new QLabel(QStringLiteral("Nur annehmen von Adresse:"), SecPage), OnlyFromAdressEdt,
           new QLabel(QStringLiteral("Betrefftext muss sein:"), SecPage), OnlySubjectEdt,
           TPart::Room(0)});
}

void TEMailCfgF::buildActivityPage() {
    ListBox = named(new QListWidget(ActivityPage), "ListBox");
    MailBtnPnl = named(new QWidget(ActivityPage), "MailBtnPnl");
    ConnectBtn = named(new QPushButton(QStringLiteral("Verbinden mit Mail-&Server"), MailBtnPnl),
                       "ConnectBtn");
    ConnectBtn->setDefault(true);
    GetLastMail =
        named(new QPushButton(QStringLiteral("Letzte Mail h&olen"), MailBtnPnl), "GetLastMail");
    DeleteAktMail =
        named(new QPushButton(QStringLiteral("Diese Mail &löschen"), MailBtnPnl), "DeleteAktMail");
    DeleteAktMail->setAutoDefault(false);  // Return never deletes, wherever the focus was
    ComputeMailBtn = named(new QPushButton(QStringLiteral("Diese Mail verarbeiten"), MailBtnPnl),
                           "ComputeMailBtn");
    DisconnectServerBtn = named(new QPushButton(QStringLiteral("Verbindung &beenden"), MailBtnPnl),
                                "DisconnectServerBtn");
    Label9 =
        named(new QLabel(QStringLiteral("Anzahl der Mails auf dem Server:"), MailBtnPnl), "Label9");
    MailAnzLb = named(new QLabel(MailBtnPnl), "MailAnzLb");
    // Both mail count labels stay hidden until ListBoxDblClick shows them.
    Label9->hide();
    MailAnzLb->hide();
    Stack(new QVBoxLayout(MailBtnPnl), {ConnectBtn, GetLastMail, DeleteAktMail, ComputeMailBtn,
                                        DisconnectServerBtn, Label9, MailAnzLb, TPart::Room(0)});
    Stack(new QHBoxLayout(ActivityPage), {{ListBox, 1}, MailBtnPnl});

    ConnectClicks(this, {{ConnectBtn, &TEMailCfgF::ConnectBtnClick},
                         {GetLastMail, &TEMailCfgF::GetLastMailClick},
                         {DeleteAktMail, &TEMailCfgF::DeleteAktMailClick},
                         {ComputeMailBtn, &TEMailCfgF::ComputeMailBtnClick}});
    connect(DisconnectServerBtn, &QPushButton::clicked, this, [this] { Service.DisconnectPop3(); });
    connect(ListBox, &QListWidget::itemDoubleClicked, this, &TEMailCfgF::ListBoxDblClick);
}

// Showing and leaving
// -------------------------------------------------------------------------------

void TEMailCfgF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a showing by code reloads the fields from MailData. A spontaneous show, such as
    // restoring a minimised window, keeps the edits still in Work.
    if (!event->spontaneous()) FormShow();
}

void TEMailCfgF::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Each time the window becomes active it checks the dial-up connection again, as a tab change
    // does.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) PageControl1Change();
}

void TEMailCfgF::FormShow() {
    // The dial-up entries are read afresh at each showing, so entries added elsewhere appear in
    // the list.
    Service.RasMan1.GetEntries();
    ConnectionsLB->clear();
    ConnectionsLB->addItems(Service.RasMan1.Entries);
    // Work is a copy: the pages edit it, and MailData changes only in OKBtnClick.
    Work = MailData;
    AktConLb->setText(Work.RASCon);
    TimeOutConnectSE->setValue(Work.ConTO);
    const auto found = ConnectionsLB->findItems(Work.RASCon, Qt::MatchExactly);
    // The stored connection is selected only if it is still among the entries; otherwise nothing
    // is selected.
    if (!found.isEmpty()) ConnectionsLB->setCurrentItem(found.first());
    NetConnectCB->setChecked(Work.ConMode != kDialUpMode);
    // Called to enable or disable the dial-up controls. It also writes ConMode back, so a stored 0
    // becomes 2 here.
    NetConnectCBClick();
    MyMailadressEdt->setText(Work.MailAdr);
    POP3ServerEdt->setText(Work.POP3);
    // A stored port of 0 shows as the usual port, 110 for POP3 and 25 for SMTP.
    POPServerPortSE->setValue(Work.POPPort ? Work.POPPort : kPop3DefaultPort);
    SMTPServerEdt->setText(Work.SMTP);
    SMTPServerPortSE->setValue(Work.SMTPPort ? Work.SMTPPort : kSmtpDefaultPort);
    MailUserEdt->setText(Work.MailUser);
    MailPasswEdt->setText(Work.MailPassw);
    OnlyFromAdressEdt->setText(Work.SndAdrOK);
    OnlySubjectEdt->setText(Work.SubOK);
    AuthentCB->setChecked(Work.SMTPAuth);
    SMTPAuthBtn->setVisible(Work.SMTPAuth);
    SMTPSameAsPOP3CB->setChecked(Work.SMTPAuthD);
    // Brings the enabled state of the account fields into line with the flag just loaded.
    SMTPSameAsPOP3CBClick();
    SMTPKontoEdt->setText(Work.SMTPAcc);
    SMTPPasswEdt->setText(Work.SMTPPassw);
    // The page shown when the window opens is the one whose fields the first tab change saves.
    shownPage_ = PageControl1->currentIndex();
    showActivity();
    setStatus(Service.Status);
}

void TEMailCfgF::PageControl1Change() {
    // Runs only when a dial-up entry is chosen and it is connected. The beep sounds only when the
    // service did not yet count the line as connected, so repeated tab changes stay silent.
    if (!Work.RASCon.isEmpty() && Service.RasMan1.IsConnected(Work.RASCon)) {
        if (!Service.DialUpConnected()) MessageBeep(kBeepExclamation);
        Service.SetDialUpConnected(true);
        setStatus(QStringLiteral("Verbindung aufgebaut zu ") + Work.RASCon);
    }
    // The panel's "OK" is its only way out: an account typed there is not dropped.
    if (!AuthentPanl->isHidden()) AuthentOKBtnClick();
}

void TEMailCfgF::leavePage(int index) {
    // Page 3 has no fields to save, so leaving it does nothing.
    switch (index) {
        case 0:
            ConnectPageExit();
            break;
        case 1:
            ServerPageExit();
            break;
        case 2:
            SecPageExit();
            break;
        default:
            break;
    }
}

void TEMailCfgF::ConnectPageExit() {
    // The mode, the chosen entry and the wait time go into Work. The narrowing casts fit because
    // the box ranges are small.
    Work.ConMode = static_cast<int16_t>(NetConnectCB->isChecked() ? kNetConnectMode : kDialUpMode);
    Work.RASCon = AktConLb->text();
    Work.ConTO = static_cast<int16_t>(TimeOutConnectSE->value());
}

void TEMailCfgF::ServerPageExit() {
    Work.MailAdr = MyMailadressEdt->text();
    Work.POP3 = POP3ServerEdt->text();
    Work.POPPort = static_cast<uint16_t>(POPServerPortSE->value());
    Work.SMTP = SMTPServerEdt->text();
    Work.SMTPPort = static_cast<uint16_t>(SMTPServerPortSE->value());
    Work.MailUser = MailUserEdt->text();
    Work.MailPassw = MailPasswEdt->text();
    // An open authentication panel is saved and closed together with its page.
    if (!AuthentPanl->isHidden()) AuthentOKBtnClick();
}

void TEMailCfgF::SecPageExit() {
    Work.SndAdrOK = OnlyFromAdressEdt->text();
    Work.SubOK = OnlySubjectEdt->text();
}

// Page "Verbindung"
// ---------------------------------------------------------------------------------

void TEMailCfgF::NetConnectCBClick() {
    const bool net = NetConnectCB->isChecked();
    // With the network connection ticked, every dial-up control is disabled. The chosen connection
    // label stays as it is.
    for (QWidget* w : {static_cast<QWidget*>(SelConnectBtn), static_cast<QWidget*>(ConnectNowBtn),
                       static_cast<QWidget*>(DisconnectBtn), static_cast<QWidget*>(ConnectionsLB),
                       static_cast<QWidget*>(TimeOutConnectSE)})
        w->setEnabled(!net);
    // ConMode is updated at once, not only when the page is left.
    Work.ConMode = static_cast<int16_t>(net ? kNetConnectMode : kDialUpMode);
}

void TEMailCfgF::SelConnectBtnClick() {
    const QListWidgetItem* item = ConnectionsLB->currentItem();
    // A current item can exist without being selected, for example after a click that deselects
    // it. Both conditions are needed.
    if (!item || !item->isSelected()) {
        ShowErrorBox(QStringLiteral("Kein Eintrag ausgewählt"));
        return;
    }
    Work.RASCon = item->text();
    AktConLb->setText(Work.RASCon);
}

void TEMailCfgF::ConnectNowBtnClick() {
    if (Work.RASCon.isEmpty()) {
        ShowErrorBox(QStringLiteral("Keine Verbindung ausgewählt"));
        return;
    }
    // The wait time is read from the box at click time, so a change not yet saved by leaving the
    // page still applies.
    Work.ConTO = static_cast<int16_t>(TimeOutConnectSE->value());
    // Selecting and disconnecting are blocked while the line is dialled. The callback enables both
    // again whatever the result.
    DisconnectBtn->setEnabled(false);
    SelConnectBtn->setEnabled(false);
    setStatus(QStringLiteral("Verbindungsaufbau zu ") + Work.RASCon);
    // The entry is copied, so the callback reports the connection that was dialled even if
    // Work.RASCon changes before it runs.
    const QString entry = Work.RASCon;
    Service.DialUpConnect(entry, Work.ConTO, [this, entry](bool connected) {
        if (connected) {
            setStatus(QStringLiteral("Verbindungsaufbau zu ") + entry + QStringLiteral(" aktiv"));
            MessageBeep(kBeepExclamation);
        } else {
            setStatus(QStringLiteral("Verbindung zu mail-Server konnte nicht aufgebaut werden"));
            MessageBeep(kBeepHand);
        }
        DisconnectBtn->setEnabled(true);
        SelConnectBtn->setEnabled(true);
    });
}

// Page "mail-Server"
// --------------------------------------------------------------------------------

void TEMailCfgF::AuthentCBClick() {
    // The button is shown and the flag set together, so hiding the button also turns
    // authentication off in Work.
    SMTPAuthBtn->setVisible(AuthentCB->isChecked());
    Work.SMTPAuth = AuthentCB->isChecked();
}

void TEMailCfgF::SMTPSameAsPOP3CBClick() {
    const bool same = SMTPSameAsPOP3CB->isChecked();
    // The fields keep their text when disabled; AuthentOKBtnClick still stores it into Work.
    SMTPKontoEdt->setEnabled(!same);
    SMTPPasswEdt->setEnabled(!same);
}

void TEMailCfgF::AuthentOKBtnClick() {
    // The flag and both account fields are stored together, disabled or not, and then the panel
    // closes.
    Work.SMTPAuthD = SMTPSameAsPOP3CB->isChecked();
    Work.SMTPAcc = SMTPKontoEdt->text();
    Work.SMTPPassw = SMTPPasswEdt->text();
    AuthentPanl->hide();
}

// Page "Anzeige Aktivität"
// --------------------------------------------------------------------------

void TEMailCfgF::ConnectBtnClick() {
    Service.Pop3Mode = 1;
    Service.ConnectPop3();
}

void TEMailCfgF::GetLastMailClick() {
    if (!Service.Pop3Connected) {
        ShowErrorBox(QStringLiteral("Verbindung zu mail-Server konnte nicht aufgebaut werden"));
        return;
    }
    // The list is emptied before the fetch, so it shows nothing until the callback fills it, and
    // stays empty if the fetch fails.
    Service.Activity.clear();
    showActivity();
    Service.GetLastMail([this](bool ok) {
        if (!ok) return;
        // The activity list becomes the subject as the first row, followed by the mail's lines.
        Service.Activity = QStringList{Service.MailMsg.Subject} + Service.MailMsg.Lines;
        showActivity();
    });
}

void TEMailCfgF::DeleteAktMailClick() {
    // A current mail number of 0 or less means there is no mail to delete, and the click does
    // nothing.
    if (Service.CurrentMail <= 0) return;
    Service.DeleteCurrentMail();
    Service.Activity.clear();
    showActivity();
}

void TEMailCfgF::ComputeMailBtnClick() {
    // The only feedback on a mail that is not accepted is the error beep.
    if (!Service.AcceptMail()) MessageBeep(kBeepHand);
}

void TEMailCfgF::ListBoxDblClick() {
    // Both count labels take on the visibility of the button panel they sit in.
    Label9->setVisible(MailBtnPnl->isVisible());
    MailAnzLb->setVisible(MailBtnPnl->isVisible());
}

// OK and help -------------------------------------------------------------------------------------

void TEMailCfgF::OKBtnClick() {
    // The page shown is left when the focus goes to OK.
    leavePage(PageControl1->currentIndex());
    // Read from the box once more, so Work matches what is ticked even if no click handler ran.
    Work.SMTPAuth = AuthentCB->isChecked();
    // The schedule belongs to the settings window's e-mail page, which may have changed it
    // while this window was open: it is kept, not put back as it was at showing.
    TMailData confirmed = Work;
    // Example: if the settings window changed the interval while this window was open, confirmed
    // keeps that new interval instead of the one copied into Work at showing.
    confirmed.RCVMail = MailData.RCVMail;
    confirmed.Days = MailData.Days;
    confirmed.Interv = MailData.Interv;
    confirmed.StZt = MailData.StZt;
    confirmed.EndZt = MailData.EndZt;
    // The window is hidden, not closed, so FormShow's reload happens at the next show() by code.
    MailData = confirmed;
    hide();
}

void TEMailCfgF::reject() {
    // Escape and the close box confirm like OK: the edits are kept and the window is hidden.
    OKBtnClick();
}

void TEMailCfgF::HelpBtnClick() {
    const int page = PageControl1->currentIndex();
    // The index is checked against the topic table; with no tab current it is -1 and no help
    // opens.
    if (page >= 0 && page < static_cast<int>(std::size(kHelpTopics)))
        ShowHelpTopic(QLatin1String(kHelpTopics[page]));
}

void TEMailCfgF::showActivity() {
    ListBox->clear();
    // The list is rebuilt whole from Service.Activity at each call and scrolled so the newest row
    // is in view.
    ListBox->addItems(Service.Activity);
    ListBox->scrollToBottom();
}

void TEMailCfgF::setStatus(const QString& text) {
    StatusPnl->setText(text);
}
