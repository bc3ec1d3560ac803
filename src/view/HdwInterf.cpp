// THdwInterfF: the interface settings window with its USB, house-code and central-code parts,
// the editor of the LAN central units, and the switches of the LAN server and of hardware use.
#include "view/HdwInterf.h"
#include "view/Named.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMutexLocker>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/RunPorts.h"
#include "engine/Transfer.h"
#include "link/CommCon.h"
#include "link/CommConLan.h"
#include "link/LinkGlobals.h"
#include "link/LinkTexts.h"
#include "link/comm32ps.h"
#include "model/DefinitionEdits.h"
#include "model/DevAddr.h"
#include "model/GlobalDefs.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/SimpleClient.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/SortedList.h"
#include "view/ZBKSpezInp.h"

namespace {
// The command code sent for every reset in this dialog: to the local unit at address 0, and to a
// LAN unit at kTargetLanRadio plus its index. It is also sent right after a new central code has
// been written.
constexpr uint8_t kCmdUnitReset = 153;
// ShowLanUnits runs this many milliseconds after the LAN server is stopped, not at once, so the
// connection marks are redrawn after the stop.
constexpr int kShowUnitsDelayMs = 200;
// Shown by chosenUnit when no line of the LAN list is selected, or the selected line has no unit
// in units_.
const QString kNoSelection = QStringLiteral("Kein Eintrag ausgewählt");
// Set in InterfNamLb when the probe opens no local unit, and when USB use is switched off.
const QString kNoInterface = QStringLiteral("Keine Schnittstelle aktiv");
// Given after a new central code has been written to a unit's EEPROM and before that unit is sent
// the reset command.
const QString kCodeChanged = QStringLiteral(
    "Der Zentralencode wurde geändert, alle TQW-Raumregler müssen neu angemeldet werden!");

// The local unit for one action of the dialog: between runs the stored converter is probed for
// it, and its port closed again afterwards.
TAddressLearning* transportLearning() {
    // Null when CommConF does not exist; the TLocalInterfaceUse built from it then has no learning
    // object.
    return CommConF ? &CommConF->Learning() : nullptr;
}

void warningBox(const QString& text) {
    // A warning with a single Ok button and no detail text.
    AskUser({text, QString(), BoxButtons::Ok, BoxIcon::Warning});
}
}  // namespace

// The count of LAN indexes offered in the unit editor: MaxInterfaceIdx bounded to 1..kLanUnits.
// For example, MaxInterfaceIdx 0 gives 1, so index 1 is still offered.
int OfferedLanIndexes() {
    return std::clamp<int>(MaxInterfaceIdx, 1, kLanUnits);
}

// Used by WLIFPnlOKBtnClick on a unit's name and IP address: any comma, square bracket, ampersand
// or semicolon refuses the entry.
bool LanUnitFieldRefused(const QString& text) {
    for (QChar c : {u',', u'[', u']', u'&', u';'})
        if (text.contains(c)) return true;
    return false;
}

// For example, port "/dev/ttyUSB0" with cause "busy" gives "Die Schnittstelle /dev/ttyUSB0 kann
// nicht geöffnet werden: busy".
QString PortRefusedText(const QString& port, const QString& cause) {
    return QStringLiteral("Die Schnittstelle %1 kann nicht geöffnet werden: %2").arg(port, cause);
}

// The version is kept in hundredths and shown with two decimals: 123 gives "1.23", and 5 gives
// "0.05".
QString FirmwareText(int version) {
    return QString::number(version / 100.0, 'f', 2);
}

THdwInterfF::THdwInterfF(QWidget* parent) : TEntryPanelDialog(parent) {
    setObjectName(QStringLiteral("HdwInterfF"));
    setWindowTitle(QStringLiteral("Schnittstelle"));
    // Building the local box also builds the port panels, so StePnl and USBInfoPnl exist before
    // its grid places them.
    QGroupBox* localBox = buildLocalUnitBox();
    // The LAN panel builds the unit editor too, and connects all of its buttons there.
    buildLanUnitsPanel();
    buildMainInterfaceChoice();

    ExternCB =
        named(new QCheckBox(QStringLiteral("Keine Verbindung mit &Hardware herstellen"), this),
              "ExternCB");
    connect(ExternCB, &QCheckBox::clicked, this, &THdwInterfF::ExternCBClick);
    // The row creates the close button and stores it through &CloseBtn, so the connect on the next
    // line can use it.
    auto* row = new TButtonRow(this, {{QDialogButtonBox::RejectRole, QStringLiteral("&Schließen"),
                                       "CloseBtn", &CloseBtn}});
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);

    // The LAN panel is given stretch factor 1, so it takes the spare height of the dialog.
    Stack(new QVBoxLayout(this),
          {localBox, {WLANPnl, 1}, MainInterfRB, Stack(new QHBoxLayout, {ExternCB, row})});

    // Only a start value: FormShow chooses the converter entry from ESInfo each time the dialog is
    // shown.
    ConvertCB->setCurrentIndex(0);
    // Without a LAN server no live updates arrive. The marks then change only through the dialog's
    // own calls to ShowLanUnits.
    if (LanServer) connect(LanServer, &TLanServer::UnitsChanged, this, &THdwInterfF::ShowLanUnits);
    // The first dialog built registers itself in the global HdwInterfF; later dialogs leave it
    // unchanged.
    if (!HdwInterfF) HdwInterfF = this;
}

QGroupBox* THdwInterfF::buildLocalUnitBox() {
    Label7 = named(new QLabel(QStringLiteral("RZ64-Hauscode Empfänger"), this), "Label7");
    HauscodeEdt = named(new TZBKSpezInp(this), "HauscodeEdt");
    HauscodeEdt->Setup(0, 4, this);
    HauscodeEdt->setToolTip(QStringLiteral("Standard-Hauscode fur die RZ64-Empfanger"));
    // The filter passes this editor's focus-in and focus-out to HauscodeEdtEnter and
    // HauscodeEdtExit.
    HauscodeEdt->installEventFilter(this);
    buildPortPanels();

    AutoDetectBtn =
        named(new QPushButton(QStringLiteral("Schnittstelle s&uchen"), this), "AutoDetectBtn");
    connect(AutoDetectBtn, &QPushButton::clicked, this, &THdwInterfF::AutoDetectBtnClick);
    InterfPnl = namedPanel(this, "InterfPnl");
    // A double click on InterfPnl shows or hides the COM port panel (InterfPnlDblClick).
    InterfPnl->installEventFilter(this);
    InterfNamLb = named(new QLabel(InterfPnl), "InterfNamLb");
    SoftVersionLb = named(new QLabel(InterfPnl), "SoftVersionLb");
    Stack(new QHBoxLayout(InterfPnl),
          {{InterfNamLb, 1}, new QLabel(QStringLiteral("SW-Vers.:"), InterfPnl), SoftVersionLb});

    ZentrCodeEdt = named(new QSpinBox(this), "ZentrCodeEdt");
    // The central code is 0..100, the same range as ZentrCodeWL in the unit editor. Either value
    // fits in the single byte written to EEPROM.
    ZentrCodeEdt->setRange(0, 100);
    ZentrCodeEdt->setToolTip(QStringLiteral(
        "Zentralencode fur die TQW-Raumregler, wenn dieser geandert wird mussen alle Raumregler "
        "neu angemeldet werden"));
    // A double click here switches the confirmation log on or off (ZentrCodeEdtDblClick).
    ZentrCodeEdt->installEventFilter(this);
    // When editing finishes, ZentrCodeEdtExit writes a changed code to the local unit and resets
    // it.
    connect(ZentrCodeEdt, &QSpinBox::editingFinished, this, &THdwInterfF::ZentrCodeEdtExit);
    TQWLogLb = named(new QLabel(QStringLiteral("Aktiv:"), this), "TQWLogLb");
    USBInterfLb = named(new QLabel(QStringLiteral("USB-Schnittstelle"), this), "USBInterfLb");
    USBInterfLb->installEventFilter(this);
    ConvertCB = named(new QComboBox(this), "ConvertCB");
    // The order of kConverterModels matters. kSerialConverterEntry is an index into it, and
    // ConvertCBChange derives CONTID from the index plus one.
    ConvertCB->addItems(kConverterModels);
    // activated fires only on a user's choice, not on setCurrentIndex. So FormShow and
    // ShowInterfaceInfo can set the entry without ConvertCBChange closing the open ports.
    connect(ConvertCB, &QComboBox::activated, this, &THdwInterfF::ConvertCBChange);
    USBNotUsedCB = named(new QCheckBox(QStringLiteral("USB-Schnittstelle nicht benutzen"), this),
                         "USBNotUsedCB");
    // Hidden until UpdateMainInterface finds LAN units or a LAN host.
    USBNotUsedCB->hide();
    connect(USBNotUsedCB, &QCheckBox::clicked, this, &THdwInterfF::USBNotUsedCBClick);
    ResetBtn = named(new QPushButton(QStringLiteral("Rese&t Schnittstelle"), this), "ResetBtn");
    connect(ResetBtn, &QPushButton::clicked, this, &THdwInterfF::ResetBtnClick);

    auto* localBox = new QGroupBox(QStringLiteral("Lokale Schnittstelle"), this);
    auto* local = new QGridLayout(localBox);
    local->addWidget(USBInterfLb, 0, 0);
    local->addWidget(ConvertCB, 0, 1);
    local->addWidget(AutoDetectBtn, 0, 2);
    // The interface panel, the COM port panel and the USB list each span all three columns.
    local->addWidget(InterfPnl, 1, 0, 1, 3);
    local->addWidget(StePnl, 2, 0, 1, 3);
    local->addWidget(USBInfoPnl, 3, 0, 1, 3);
    local->addWidget(new QLabel(QStringLiteral("Zentralencode TQW"), localBox), 4, 0);
    local->addWidget(ZentrCodeEdt, 4, 1);
    local->addWidget(TQWLogLb, 4, 2);
    local->addWidget(Label7, 5, 0);
    local->addWidget(HauscodeEdt, 5, 1);
    local->addWidget(ResetBtn, 5, 2);
    local->addWidget(USBNotUsedCB, 6, 0, 1, 3);
    return localBox;
}

void THdwInterfF::buildPortPanels() {
    StePnl = namedPanel(this, "StePnl");
    ComPortCB = named(new QComboBox(StePnl), "ComPortCB");
    // The machine's ports are listed, and a port the list does not know (a converter bridge on a
    // pseudo-terminal) can be typed.
    ComPortCB->setEditable(true);
    // A typed name stays in the edit field and is not added to the list; ComPortCBExit checks it
    // and stores it in ESInfo.COMNAM.
    ComPortCB->setInsertPolicy(QComboBox::NoInsert);
    ComPortCB->setMinimumContentsLength(16);
    Stack(new QHBoxLayout(StePnl), {new QLabel(QStringLiteral("COM-Port"), StePnl), ComPortCB});
    // Shown only while the serial entry is chosen (FormShow, ConvertCBChange) or after a double
    // click on InterfPnl.
    StePnl->hide();
    connect(ComPortCB, &QComboBox::activated, this, &THdwInterfF::ComPortCBExit);
    // Choosing a port and finishing typing both call ComPortCBExit. When both fire for one change,
    // the second finds the text equal to COMNAM (stored, or restored after a refusal) and returns
    // at once.
    connect(ComPortCB->lineEdit(), &QLineEdit::editingFinished, this, &THdwInterfF::ComPortCBExit);

    USBInfoPnl = namedPanel(this, "USBInfoPnl");
    AnzDevLb = named(new QLabel(USBInfoPnl), "AnzDevLb");
    USBDevLB = named(new QListWidget(USBInfoPnl), "USBDevLB");
    USBDevLB->setMaximumHeight(70);
    SelectUSBDevBtn = named(new QPushButton(QStringLiteral("Gerat manuell auswahlen"), USBInfoPnl),
                            "SelectUSBDevBtn");
    auto* usbLayout = new QGridLayout(USBInfoPnl);
    usbLayout->addWidget(new QLabel(QStringLiteral("Anzahl gefundener Geräte:"), USBInfoPnl), 0, 0);
    usbLayout->addWidget(AnzDevLb, 0, 1);
    usbLayout->addWidget(USBDevLB, 1, 0, 1, 2);
    usbLayout->addWidget(SelectUSBDevBtn, 2, 0, 1, 2);
    // Shown only when findUsbUnit finds several units, and hidden again by a manual choice or by
    // FormClose.
    USBInfoPnl->hide();
    connect(SelectUSBDevBtn, &QPushButton::clicked, this, &THdwInterfF::SelectUSBDevBtnClick);
}

void THdwInterfF::buildLanUnitsPanel() {
    WLANPnl = namedPanel(this, "WLANPnl");
    Label5 = named(new QLabel(QStringLiteral("ZVK 640 PC-WLAN"), WLANPnl), "Label5");
    Label5->installEventFilter(this);
    WLANListBox = named(new QListWidget(WLANPnl), "WLANListBox");
    WLANListBox->setMinimumWidth(320);
    // itemChanged fires for check-state changes, including the program's own setCheckState.
    // settingMarks_ lets WLANListBoxClickCheck tell those apart from a user's click.
    connect(WLANListBox, &QListWidget::itemChanged, this, &THdwInterfF::WLANListBoxClickCheck);
    // A double click opens the editor only when a line is selected; chosenUnit then still reports
    // a line without a unit.
    connect(WLANListBox, &QListWidget::itemDoubleClicked, this, [this] {
        if (selectedLine()) ChgWLIFBtnClick();
    });
    WLANBtnPnl = named(new QFrame(WLANPnl), "WLANBtnPnl");
    CheckAllClientsBtn =
        named(new QPushButton(QStringLiteral("Alle &prüfen"), WLANBtnPnl), "CheckAllClientsBtn");
    CheckClientBtn =
        named(new QPushButton(QStringLiteral("&Client prüfen"), WLANBtnPnl), "CheckClientBtn");
    NewWLIFBtn = named(new QPushButton(QStringLiteral("&Neu"), WLANBtnPnl), "NewWLIFBtn");
    ChgWLIFBtn = named(new QPushButton(QStringLiteral("Änd&ern"), WLANBtnPnl), "ChgWLIFBtn");
    DelWLIFBtn = named(new QPushButton(QStringLiteral("&Löschen"), WLANBtnPnl), "DelWLIFBtn");
    DelWLIFBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    Stack(new QVBoxLayout(WLANBtnPnl),
          {CheckAllClientsBtn, CheckClientBtn, NewWLIFBtn, ChgWLIFBtn, DelWLIFBtn, TPart::Room(0)})
        ->setContentsMargins(0, 0, 0, 0);
    ResetAllBtn = named(new QPushButton(QStringLiteral("Alle reseten"), WLANPnl), "ResetAllBtn");
    ResetWLBtn = named(new QPushButton(QStringLiteral("&Reset"), WLANPnl), "ResetWLBtn");
    WLANHostBtn = named(new QPushButton(QStringLiteral("LAN Def."), WLANPnl), "WLANHostBtn");
    StartWLANBtn = named(new QPushButton(QStringLiteral("Starte WLAN"), WLANPnl), "StartWLANBtn");
    CodeLANCB = named(new QCheckBox(QStringLiteral("LAN-Meldungen nicht verschlüsseln"), WLANPnl),
                      "CodeLANCB");
    // Hidden until a double click on Label5 shows it (Label5DblClick).
    CodeLANCB->hide();
    connect(CodeLANCB, &QCheckBox::clicked, this, &THdwInterfF::CodeLANCBClick);
    // Must come before ConnectClicks: WLIFPnlOKBtn and CancelBtn are created by the unit editor
    // and are still null before it.
    buildUnitEditor();
    ConnectClicks(this, {{CheckAllClientsBtn, &THdwInterfF::CheckAllClientsBtnClick},
                         {CheckClientBtn, &THdwInterfF::CheckClientBtnClick},
                         {NewWLIFBtn, &THdwInterfF::NewWLIFBtnClick},
                         {ChgWLIFBtn, &THdwInterfF::ChgWLIFBtnClick},
                         {DelWLIFBtn, &THdwInterfF::DelWLIFBtnClick},
                         {ResetAllBtn, &THdwInterfF::ResetAllBtnClick},
                         {ResetWLBtn, &THdwInterfF::ResetWLBtnClick},
                         {WLANHostBtn, &THdwInterfF::WLANHostBtnClick},
                         {StartWLANBtn, &THdwInterfF::StartWLANBtnClick},
                         {WLIFPnlOKBtn, &THdwInterfF::WLIFPnlOKBtnClick},
                         {CancelBtn, &THdwInterfF::CancelBtnClick}});

    auto* lan = new QGridLayout(WLANPnl);
    lan->addWidget(Label5, 0, 0, 1, 2);
    lan->addWidget(WLANListBox, 1, 0);
    lan->addWidget(WLANBtnPnl, 1, 1);
    // The editor panel sits below the list and its buttons, hidden until Neu or Ändern shows it.
    lan->addWidget(WLIFInpPnl, 2, 0, 1, 2);
    lan->addLayout(Stack(new QHBoxLayout, {ResetAllBtn, ResetWLBtn, WLANHostBtn, StartWLANBtn}), 3,
                   0, 1, 2);
    lan->addWidget(CodeLANCB, 4, 0, 1, 2);
}

void THdwInterfF::buildUnitEditor() {
    WLIFInpPnl = namedPanel(WLANPnl, "WLIFInpPnl");
    SetEntryPanel(
        WLIFInpPnl, [this] { CancelBtnClick(); }, [this] { FormClose(); });
    WLIFIPAdrEdt = named(new QLineEdit(WLIFInpPnl), "WLIFIPAdrEdt");
    // Fifteen characters fit the longest dotted IPv4 address, such as 192.168.100.200.
    WLIFIPAdrEdt->setMaxLength(15);
    LANIdxCB = named(new QComboBox(WLIFInpPnl), "LANIdxCB");
    ZentrCodeWL = named(new QSpinBox(WLIFInpPnl), "ZentrCodeWL");
    ZentrCodeWL->setRange(0, 100);
    LANTypCB = named(new QComboBox(WLIFInpPnl), "LANTypCB");
    // These texts are matched against a unit's Info in ChgWLIFBtnClick, and OK stores the current
    // one back into Info.
    LANTypCB->addItems({QStringLiteral("WLAN"), QStringLiteral("LAN")});
    LSerNrLb = named(new QLabel(WLIFInpPnl), "LSerNrLb");
    WLIFNameEdt = named(new QLineEdit(WLIFInpPnl), "WLIFNameEdt");
    WLIFPasswEdt = named(new QLineEdit(WLIFInpPnl), "WLIFPasswEdt");
    WLIFPasswEdt->setMaxLength(10);
    WLIFPasswEdt->setEchoMode(QLineEdit::Password);
    // The editor's buttons share the panel's width between them.
    auto* editorButtons = MakeSharedWidthRow(
        WLIFInpPnl,
        {{QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "WLIFPnlOKBtn", &WLIFPnlOKBtn},
         {QDialogButtonBox::RejectRole, QStringLiteral("Abbrechen"), "CancelBtn", &CancelBtn}});
    auto* editor = new QFormLayout(WLIFInpPnl);
    editor->addRow(QStringLiteral("IP-Adresse"), WLIFIPAdrEdt);
    editor->addRow(QStringLiteral("Index"), LANIdxCB);
    editor->addRow(QStringLiteral("TQW-Code"), ZentrCodeWL);
    editor->addRow(QStringLiteral("Typ"), LANTypCB);
    editor->addRow(QStringLiteral("S-Nr./Info"), LSerNrLb);
    editor->addRow(QStringLiteral("Bezeichnung"), WLIFNameEdt);
    editor->addRow(QStringLiteral("Kennwort"), WLIFPasswEdt);
    editor->addRow(editorButtons);
    // Shown by NewWLIFBtnClick and ChgWLIFBtnClick, and hidden by OK after a stored entry and by
    // Abbrechen.
    WLIFInpPnl->hide();
}

void THdwInterfF::buildMainInterfaceChoice() {
    MainInterfRB =
        named(new QGroupBox(QStringLiteral("Konfigurationsschnittstelle"), this), "MainInterfRB");
    MainInterfGroup = new QButtonGroup(MainInterfRB);
    auto* mainLayout = new QVBoxLayout(MainInterfRB);
    int id = 0;
    for (const QString& text :
         {QStringLiteral("USB-Schnittstelle"), QStringLiteral("WLAN-Schnittstelle Index 1")}) {
        auto* rb = new QRadioButton(text, MainInterfRB);
        // The ids are the values of EinstData.MAIN: 0 for the USB interface, 1 for the LAN unit at
        // index 1.
        MainInterfGroup->addButton(rb, id++);
        mainLayout->addWidget(rb);
    }
    // idClicked leads to MainInterfRBClick, which reads the checked id back into EinstData.MAIN.
    connect(MainInterfGroup, &QButtonGroup::idClicked, this, &THdwInterfF::MainInterfRBClick);
    // Hidden until UpdateMainInterface finds LAN units or a LAN host; it is also hidden while a
    // run is going.
    MainInterfRB->hide();
}

// Showing and closing -----------------------------------------------------------------------------

void THdwInterfF::showEvent(QShowEvent* e) {
    // The base class runs first, so the dialog counts as visible when FormShow calls
    // UpdateMainInterface, which shows the choice only then.
    QDialog::showEvent(e);
    FormShow();
    // FormShow fills the controls from the stored settings first. FormActivate then probes the
    // local unit, and ShowInterfaceInfo may correct the converter entry FormShow chose.
    FormActivate();
}

bool THdwInterfF::localUnitOpen() const {
    // True while either the USB unit or the serial converter is open.
    return UsbActive || ComActive;
}

void THdwInterfF::FormShow() {
    ExternCB->setEnabled(true);
    StartWLANBtn->setText(LanServer && LanServer->Active() ? QStringLiteral("Stoppe WLAN")
                                                           : QStringLiteral("Starte WLAN"));
    // A negative code, or no CommConF, is shown as 0.
    ZentrCodeEdt->setValue(std::max<int>(0, CommConF ? CommConF->ThermostatCentralCode() : 0));
    ExternCB->setChecked(EinstData.CONHDW);
    // The check box is the inverse of the setting: checked means CODELAN is false, so LAN messages
    // are not scrambled.
    CodeLANCB->setChecked(!EinstData.CODELAN);
    UpdateMainInterface();
    fillPortList();
    // Both serial converter models are served by the one serial entry.
    if (IsSerialConverterKind(ESInfo.CONTID))
        ConvertCB->setCurrentIndex(kSerialConverterEntry);
    else
        ConvertCB->setCurrentIndex(std::max(0, ConvertCB->findText(ESInfo.ModelName)));
    StePnl->setVisible(serialChosen());
    fillUnitList();
    // A red label marks EinstData.TIMEAC as set; a double click on it toggles the setting
    // (USBInterfLbDblClick).
    USBInterfLb->setStyleSheet(EinstData.TIMEAC ? QStringLiteral("color: red") : QString());
    TQWLogLb->setText((ConfirmLog && ConfirmLog->ConfirmLogOn()) ? QStringLiteral("Aktiv: *")
                                                                 : QStringLiteral("Aktiv:"));
}

void THdwInterfF::showLocalInterface() {
    // Only a converter that does not answer its probe is "Keine Schnittstelle aktiv".
    const TLocalInterfaceUse local(transportLearning(), 0);
    // Without an interface the labels empty, so no firmware of an earlier one stays.
    ShowInterfaceInfo();
    if (local.Open())
        // A probe between runs has just read the unit's code.
        ZentrCodeEdt->setValue(std::max<int>(0, CommConF->ThermostatCentralCode()));
    else
        InterfNamLb->setText(kNoInterface);
}

void THdwInterfF::FormActivate() {
    showLocalInterface();
    TDeviceAddress a;
    a.Type = kTargetRadio;
    a.Count = 3;
    // STDHC holds the house code as two bytes, high byte first. For example, 0x1234 gives bytes
    // 0x12, 0x34, 0, 0. HauscodeEdtExit rebuilds STDHC from the same two bytes.
    a.Bytes = {static_cast<uint8_t>(EinstData.STDHC >> 8),
               static_cast<uint8_t>(EinstData.STDHC & 0xFF), 0, 0};
    // Only the first eight characters of the formatted address are shown.
    HauscodeEdt->SetText(CompactAddressText(FormatDeviceAddress(kAddrRz64, a)).left(8));
    // Cleared so that a focus-out without a user's focus-in stores nothing into STDHC.
    houseCodeEntered_ = false;
    showRunState();
    ShowLanUnits();
}

void THdwInterfF::FormClose() {
    // The list's current lines, in display order, are handed to SetLanUnits and the LAN server
    // before the other settings are stored.
    takeListIntoWLIFList();
    USBInfoPnl->hide();
    EinstData.CONHDW = ExternCB->isChecked();
    EinstData.USEUSB = USBNotUsedCB->isChecked();
    EinstData.CODELAN = !CodeLANCB->isChecked();
    // The server takes the new scrambling setting at once, not only at its next start.
    if (LanServer) LanServer->SetScrambling(EinstData.CODELAN);
    // The serial entry stands for both converter models: a found N/T405 keeps its name.
    if (!(serialChosen() && IsSerialConverterKind(ESInfo.CONTID)))
        ESInfo.ModelName = ConvertCB->currentText();
}

bool THdwInterfF::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (watched == InterfPnl) InterfPnlDblClick();
        if (watched == USBInterfLb) USBInterfLbDblClick();
        if (watched == Label5) Label5DblClick();
        if (watched == ZentrCodeEdt) ZentrCodeEdtDblClick();
    } else if (watched == HauscodeEdt && e->type() == QEvent::FocusIn) {
        HauscodeEdtEnter();
    } else if (watched == HauscodeEdt && e->type() == QEvent::FocusOut) {
        HauscodeEdtExit();
    }
    // Always passes the event on, so the watched widgets still get their double clicks and focus
    // changes.
    return QDialog::eventFilter(watched, e);
}

// The local unit ----------------------------------------------------------------------------------

void THdwInterfF::ShowInterfaceInfo() {
    if (localUnitOpen()) {
        InterfNamLb->setText(ESInfo.ModelName);
        // With only the serial converter open, the serial entry is chosen. Otherwise the entry is
        // looked up by model name, and -1 leaves the choice as it was.
        const int i =
            ComActive && !UsbActive ? kSerialConverterEntry : ConvertCB->findText(ESInfo.ModelName);
        if (i >= 0) ConvertCB->setCurrentIndex(i);
        // For example, FirmwareVersion 210 is shown as "2.10".
        SoftVersionLb->setText(FirmwareText(ESInfo.FirmwareVersion));
    } else {
        InterfNamLb->clear();
        SoftVersionLb->clear();
    }
}

bool THdwInterfF::serialChosen() const {
    return ConvertCB->currentIndex() == kSerialConverterEntry;
}

void THdwInterfF::fillPortList() {
    QStringList ports = ComPortNames();
    // A stored port that the machine does not list now is put first, so it stays selectable and
    // shown.
    if (!ESInfo.COMNAM.isEmpty() && !ports.contains(ESInfo.COMNAM)) ports.prepend(ESInfo.COMNAM);
    ComPortCB->clear();
    ComPortCB->addItems(ports);
    ComPortCB->setCurrentText(ESInfo.COMNAM);
}

// The serial branch of the search: the chosen port first, then the machine's ports.
void THdwInterfF::findSerialConverter() {
    const QString named = ComPortCB->currentText().trimmed();
    QString port = named;
    QString openError;
    const bool found = CommConF->FindSerialConverter(port, &openError);
    // An open error is reported with the port name as typed, whether or not a converter was found.
    if (!openError.isEmpty()) ShowErrorBox(PortRefusedText(named, openError));
    if (!found) {
        InterfNamLb->setText(QStringLiteral("Keine Schnittstelle angeschlossen"));
        return;
    }
    // The probe stored the port and the kind, so the next start probes the converter again.
    ComPortCB->setCurrentText(ESInfo.COMNAM);
}

// The USB branch of the search: the units by their descriptions.
void THdwInterfF::findUsbUnit() {
    QString list = kUsbDeviceDescriptions;
    // r is negative when no unit is found, and 1000 plus the count when several are. Any other
    // value is the index of a single unit, and list is the text that comes back.
    const int r = CommConF->FindUsbDevice(list);
    if (r < 0) {
        InterfNamLb->setText(QStringLiteral("Keine Schnittstelle angeschlossen"));
    } else if (r >= 1000) {
        // For example, r 1002 means two units, and the first two names of the semicolon-separated
        // list are offered.
        const int n = r - 1000;
        InterfNamLb->setText(QStringLiteral("Mehrere Schnittstellen gefunden"));
        AnzDevLb->setText(QString::number(n));
        USBDevLB->clear();
        USBDevLB->addItems(list.split(u';').mid(0, n));
        USBInfoPnl->show();
    } else {
        // The single unit: the returned list text becomes USBDevNam and r becomes USBIndex, which
        // OpenUsb then opens.
        USBDevNam = list;
        USBIndex = static_cast<int16_t>(r);
        if (!CommConF->OpenUsb())
            ShowErrorBox(QStringLiteral("Fehler beim Öffnen der Schnittstelle"));
    }
}

void THdwInterfF::AutoDetectBtnClick() {
    // The wait cursor is restored at the end on every path, since nothing in between returns
    // early.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (CommConF) {
        if (UsbActive) CommConF->CloseUsb();
        if (ComActive) CommConF->CloseCom();
        ShowInterfaceInfo();
        // Both ports are closed now, so ShowInterfaceInfo has emptied the labels. repaint shows
        // that before the blocking search.
        repaint();
        if (serialChosen())
            findSerialConverter();
        else
            findUsbUnit();
        if (localUnitOpen()) {
            // A status query to address 0. A result of 0 or more is taken as the unit's central
            // code, and a negative one leaves the field unchanged.
            const int code = CommConF->QueryStatus(0);
            if (code >= 0) ZentrCodeEdt->setValue(code);
            ShowInterfaceInfo();
        }
    }
    QApplication::restoreOverrideCursor();
}

void THdwInterfF::SelectUSBDevBtnClick() {
    QListWidgetItem* item = USBDevLB->currentItem();
    if (!item) return;
    USBDevNam = item->text();
    // The row in the list matches the position of the unit in the list findUsbUnit filled it from.
    USBIndex = static_cast<int16_t>(USBDevLB->row(item));
    USBInfoPnl->hide();
    // Opens only when no USB unit is open yet.
    if (CommConF && !UsbActive && !CommConF->OpenUsb())
        ShowErrorBox(QStringLiteral("Fehler beim Öffnen der Schnittstelle"));
    ShowInterfaceInfo();
}

void THdwInterfF::ConvertCBChange() {
    if (CommConF) {
        if (UsbActive) CommConF->CloseUsb();
        if (ComActive) CommConF->CloseCom();
    }
    ShowInterfaceInfo();
    if (serialChosen()) {
        // The serial entry always stores the TavX4 kind; FormClose then keeps the model name of an
        // N/T405 found earlier.
        ESInfo.CONTID = kConverterKindTavX4;
        fillPortList();
        StePnl->show();
    } else {
        // The other entries store their index plus one: the first entry gives CONTID 1.
        ESInfo.CONTID = ConvertCB->currentIndex() + 1;
        StePnl->hide();
    }
}

void THdwInterfF::ComPortCBExit() {
    const QString name = ComPortCB->currentText().trimmed();
    // An unchanged name returns before anything is closed, so re-choosing the current port keeps
    // it open.
    if (name == ESInfo.COMNAM) return;
    // A name that can name no serial port is said at once, not stored and forgotten.
    if (!ComDevicePath(name)) {
        ShowErrorBox(PortRefusedText(name, LinkText::NotAPortName));
        ComPortCB->setCurrentText(ESInfo.COMNAM);
        return;
    }
    ESInfo.COMNAM = name;
    // An open serial port is closed, so the port is used only after it is probed again under the
    // new name.
    if (ComActive && CommConF) CommConF->CloseCom();
}

void THdwInterfF::InterfPnlDblClick() {
    StePnl->setVisible(!StePnl->isVisible());
}

void THdwInterfF::USBInterfLbDblClick() {
    EinstData.TIMEAC = !EinstData.TIMEAC;
    USBInterfLb->setStyleSheet(EinstData.TIMEAC ? QStringLiteral("color: red") : QString());
}

void THdwInterfF::ZentrCodeEdtExit() {
    const int code = ZentrCodeEdt->value();
    // No CommConF, or a value equal to the stored code, means nothing to write.
    if (!CommConF || code == CommConF->ThermostatCentralCode()) return;
    // The probe between runs reads the unit's code afresh.
    const TLocalInterfaceUse local(transportLearning(), 0);
    // The probe may have read a different code from the unit. When that code now equals the
    // entered value, nothing is written.
    if (!local.Open() || code == CommConF->ThermostatCentralCode()) return;
    const uint8_t byte = static_cast<uint8_t>(code);
    // The new code is written as a single byte.
    CommConF->WriteEeprom(0, 1, std::span<const uint8_t>(&byte, 1));
    warningBox(kCodeChanged);
    CommConF->SendCommand(0, kCmdUnitReset);
    // Stored after the write and reset, so the next editing finish compares against the new code.
    CommConF->SetThermostatCentralCode(static_cast<int16_t>(code));
}

void THdwInterfF::ZentrCodeEdtDblClick() {
    if (ConfirmLog) ConfirmLog->ToggleConfirmLog();
    TQWLogLb->setText((ConfirmLog && ConfirmLog->ConfirmLogOn()) ? QStringLiteral("Aktiv: *")
                                                                 : QStringLiteral("Aktiv:"));
}

void THdwInterfF::HauscodeEdtEnter() {
    houseCodeEntered_ = true;
}

void THdwInterfF::HauscodeEdtExit() {
    // Only a focus-out that follows a user's focus-in stores anything; the flag is cleared before
    // parsing.
    if (!houseCodeEntered_) return;
    houseCodeEntered_ = false;
    // "-1111" is appended to complete the address text for the parser. A text that does not parse
    // leaves STDHC unchanged.
    const auto a = ParseDeviceAddress(kAddrRz64, kTargetRadio, HauscodeEdt->Text() + "-1111");
    if (!a) return;
    EinstData.STDHC = static_cast<uint16_t>(a->Bytes[0] << 8 | a->Bytes[1]);
}

void THdwInterfF::ResetBtnClick() {
    const TLocalInterfaceUse local(transportLearning(), 0);
    // The reset is sent only when the probe opens the local unit and CommConF exists.
    if (local.Open() && CommConF) CommConF->SendCommand(0, kCmdUnitReset);
}

void THdwInterfF::USBNotUsedCBClick() {
    EinstData.USEUSB = USBNotUsedCB->isChecked();
    if (EinstData.USEUSB) {
        // Not using USB forces the LAN unit at index 1 as configuration interface, and the choice
        // is disabled so it cannot be changed back.
        MainInterfGroup->button(1)->setChecked(true);
        EinstData.MAIN = 1;
        MainInterfRB->setEnabled(false);
        if (CommConF) CommConF->CloseUsb();
        InterfNamLb->setText(kNoInterface);
    } else {
        MainInterfRB->setEnabled(true);
        // Using USB again re-enables the choice and runs the full search, including its central
        // code query.
        AutoDetectBtnClick();
    }
}

void THdwInterfF::MainInterfRBClick() {
    // checkedId is -1 when no button is checked, and that is stored as 0 (USB).
    EinstData.MAIN = static_cast<uint16_t>(std::max(0, MainInterfGroup->checkedId()));
}

void THdwInterfF::ExternCBClick() {
    EinstData.CONHDW = ExternCB->isChecked();
    if (!CommConF) return;
    // The serial converter is closed and probed again as the USB unit is, as at program start.
    if (EinstData.CONHDW) {
        CommConF->CloseUsb();
        if (ComActive) CommConF->CloseCom();
    } else if (IsSerialConverterKind(ESInfo.CONTID)) {
        // A serial converter that is not open yet is probed on its stored port.
        if (!ComActive) CommConF->ProbeSerialConverter(ESInfo.COMNAM, true);
    } else {
        CommConF->AutoDetectUsb();
    }
}

void THdwInterfF::UpdateRunState() {
    showRunState();
    // The interface panel shows again after a run: with what is reachable now, not with what the
    // run had open (the run's end closes the converter's port, and a unit may have gone).
    if (!ExecRunning && isVisible()) showLocalInterface();
}

void THdwInterfF::showRunState() {
    const bool running = ExecRunning;
    // During a run, the hardware switch and the local controls are disabled or hidden.
    ExternCB->setEnabled(!running);
    for (QWidget* w :
         std::initializer_list<QWidget*>{InterfPnl, AutoDetectBtn, ResetBtn, WLANBtnPnl})
        w->setVisible(!running);
    // Hidden only here: after the run it shows again only through UpdateMainInterface.
    if (running) MainInterfRB->hide();
}

void THdwInterfF::UpdateMainInterface() {
    // The choice is offered only while the dialog is visible and there are LAN units or a LAN host
    // address.
    if (isVisible() && (!WLIFList.IsEmpty() || !EinstData.WLHOSTIP.trimmed().isEmpty())) {
        USBNotUsedCB->setChecked(EinstData.USEUSB);
        if (QAbstractButton* b = MainInterfGroup->button(EinstData.MAIN ? 1 : 0))
            b->setChecked(true);
        USBNotUsedCB->show();
        MainInterfRB->show();
    } else {
        USBNotUsedCB->hide();
        MainInterfRB->hide();
        // With no LAN to choose, the settings fall back to USB as main interface, with USB use
        // switched on.
        EinstData.USEUSB = false;
        EinstData.MAIN = 0;
    }
}

// LAN units --------------------------------------------------------------------------------------

std::shared_ptr<TSimpleClient> THdwInterfF::UnitOf(QListWidgetItem* item) const {
    // Null for an item not in units_, including a null item from an empty selection.
    const auto it = units_.find(item);
    return it == units_.end() ? nullptr : it->second;
}

QListWidgetItem* THdwInterfF::selectedLine() const {
    const QList<QListWidgetItem*> s = WLANListBox->selectedItems();
    return s.isEmpty() ? nullptr : s.first();
}

void THdwInterfF::setMark(QListWidgetItem* item, bool on) {
    // While the flag is set, WLANListBoxClickCheck ignores the itemChanged this check-state change
    // causes.
    settingMarks_ = true;
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    settingMarks_ = false;
}

void THdwInterfF::fillUnitList() {
    settingMarks_ = true;
    WLANListBox->clear();
    // units_ is keyed by item pointers, so it is emptied together with the list;
    // WLANListBox->clear deletes the old items.
    units_.clear();
    for (int i = 0; i < WLIFList.Count(); ++i) {
        auto* item = new QListWidgetItem(WLIFList.Strings(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        WLANListBox->addItem(item);
        units_[item] = WLIFList.Objects(i);
    }
    // Sorting moves the items but keeps them, so the pointer keys in units_ stay valid.
    SortListItems(WLANListBox);
    settingMarks_ = false;
}

void THdwInterfF::takeListIntoWLIFList() {
    std::vector<std::pair<QString, std::shared_ptr<TSimpleClient>>> units;
    for (int i = 0; i < WLANListBox->count(); ++i) {
        QListWidgetItem* item = WLANListBox->item(i);
        units.emplace_back(item->text(), UnitOf(item));
    }
    // The LAN units are replaced by the list as shown, in display order; an item without a unit
    // gives a null object.
    SetLanUnits(units);
    if (LanServer) LanServer->UnitsFromWLIFList();
}

void THdwInterfF::ShowLanUnits() {
    // Without LAN the whole panel is hidden, and the marks are not updated.
    if (!LanActive) {
        WLANPnl->hide();
        return;
    }
    for (int i = 0; i < WLANListBox->count(); ++i) {
        QListWidgetItem* item = WLANListBox->item(i);
        const auto unit = UnitOf(item);
        // A mark means the unit exists and reports a connection; a line without a unit is
        // unmarked.
        setMark(item, unit && unit->Connected);
    }
}

void THdwInterfF::WLANListBoxClickCheck(QListWidgetItem* item) {
    if (settingMarks_) return;
    // The marks show connections only: a click on one is undone.
    const auto unit = UnitOf(item);
    setMark(item, unit && unit->Connected);
    // The user's click was undone by setMark above; the beep tells them the marks are not
    // editable.
    MessageBeep(kBeepHand);
}

void THdwInterfF::WLANHostBtnClick() {
    // ShowLanHost may be unset, and then the button does nothing.
    if (ShowLanHost) ShowLanHost();
}

void THdwInterfF::StartWLANBtnClick() {
    if (!LanServer) return;
    if (LanServer->Active()) {
        LanServer->StopLanServer();
        StartWLANBtn->setText(QStringLiteral("Starte WLAN"));
        LogEvent(LanText::Stopped);
        QTimer::singleShot(kShowUnitsDelayMs, this, &THdwInterfF::ShowLanUnits);
        return;
    }
    // The list is handed over first, so the server starts with the units currently shown.
    takeListIntoWLIFList();
    if (LanServer->StartLanServer())
        StartWLANBtn->setText(QStringLiteral("Stoppe WLAN"));
    else
        ShowErrorBox(QStringLiteral("LAN-Server nicht gestartet"));
}

void THdwInterfF::CheckAllClientsBtnClick() {
    if (!CommConF) return;
    for (int i = 0; i < WLANListBox->count(); ++i) {
        QListWidgetItem* item = WLANListBox->item(i);
        const auto unit = UnitOf(item);
        // A status answer of 0 or more marks the unit as reachable. Lines without a unit keep
        // their mark.
        if (unit) setMark(item, CommConF->QueryStatus(kTargetLanRadio + unit->Index) >= 0);
    }
}

std::shared_ptr<TSimpleClient> THdwInterfF::chosenUnit() const {
    auto unit = UnitOf(selectedLine());
    // The error is shown here, so callers only need to return on null.
    if (!unit) ShowErrorBox(kNoSelection);
    return unit;
}

void THdwInterfF::CheckClientBtnClick() {
    // The line is taken before chosenUnit, so setMark can mark it with the query's result.
    QListWidgetItem* item = selectedLine();
    const auto unit = chosenUnit();
    if (!unit) return;
    const bool ok = CommConF && CommConF->QueryStatus(kTargetLanRadio + unit->Index) >= 0;
    setMark(item, ok);
    if (ok)
        ShowInfoBox(QStringLiteral("Client %1 ist OK").arg(unit->Name));
    else
        warningBox(QStringLiteral("Client nicht angemeldet"));
}

void THdwInterfF::ResetAllBtnClick() {
    if (!CommConF) return;
    // Iterates units_, so the units are reset in the map's order, not the list's order.
    for (const auto& [item, unit] : units_)
        if (unit) CommConF->SendCommand(kTargetLanRadio + unit->Index, kCmdUnitReset);
}

void THdwInterfF::ResetWLBtnClick() {
    const auto unit = chosenUnit();
    if (!unit) return;
    if (CommConF) CommConF->SendCommand(kTargetLanRadio + unit->Index, kCmdUnitReset);
}

void THdwInterfF::Label5DblClick() {
    CodeLANCB->setVisible(!CodeLANCB->isVisible());
}

void THdwInterfF::CodeLANCBClick() {
    EinstData.CODELAN = !CodeLANCB->isChecked();
    if (LanServer) LanServer->SetScrambling(EinstData.CODELAN);
}

// The unit editor ---------------------------------------------------------------------------------

void THdwInterfF::fillIndexList() {
    LANIdxCB->clear();
    // For example, three offered indexes give the entries "1", "2" and "3".
    for (int i = 1; i <= OfferedLanIndexes(); ++i) LANIdxCB->addItem(QString::number(i));
}

void THdwInterfF::NewWLIFBtnClick() {
    WLANListBox->clearSelection();
    // With editing_ false, OK creates a new unit and line instead of changing the selected one.
    editing_ = false;
    for (QLineEdit* e : {WLIFIPAdrEdt, WLIFNameEdt, WLIFPasswEdt}) e->clear();
    LSerNrLb->clear();
    ZentrCodeWL->setValue(0);
    // Only compared when editing, so a new unit never triggers an EEPROM write.
    shownCode_ = -1;
    fillIndexList();
    WLIFInpPnl->show();
    WLIFIPAdrEdt->setFocus();
}

void THdwInterfF::ChgWLIFBtnClick() {
    const auto unit = chosenUnit();
    if (!unit) return;
    editing_ = true;
    // The list stays disabled until OK stores the entry or Abbrechen closes the editor, so the
    // selection OK edits cannot change.
    WLANListBox->setEnabled(false);
    fillIndexList();
    // An index beyond the offered ones finds no entry, and OK then stores index 1.
    LANIdxCB->setCurrentIndex(LANIdxCB->findText(QString::number(unit->Index)));
    {
        // The fields are read under the LAN receive buffer's lock, which OK also takes when
        // writing them. With no CommConF, QMutexLocker is given null and locks nothing.
        QMutexLocker lock(CommConF ? &CommConF->LanRxBuffer().Lock() : nullptr);
        WLIFIPAdrEdt->setText(unit->IPAddress);
        WLIFNameEdt->setText(unit->Name);
        WLIFPasswEdt->setText(unit->Password);
        // An unknown Info selects the first type, WLAN.
        LANTypCB->setCurrentIndex(std::max(0, LANTypCB->findText(unit->Info)));
    }
    const int code = CommConF ? CommConF->QueryStatus(kTargetLanRadio + unit->Index) : -1;
    // The code is read live from the unit. A failed query shows 0 and "Keine Verbindung".
    ZentrCodeWL->setValue(std::max(0, code));
    LSerNrLb->setText(code < 0 ? QStringLiteral("Keine Verbindung") : QString());
    // Remembered so that OK writes the code only when the user changed the shown value.
    shownCode_ = ZentrCodeWL->value();
    WLIFInpPnl->show();
}

void THdwInterfF::WLIFPnlOKBtnClick() {
    // With no index entry chosen, index 1 is used.
    const int index = LANIdxCB->currentIndex() < 0 ? 1 : LANIdxCB->currentText().toInt();
    const QString ip = WLIFIPAdrEdt->text().trimmed();
    const QString name = WLIFNameEdt->text().trimmed();
    const QString password = WLIFPasswEdt->text().trimmed();
    if (LanUnitFieldRefused(name) || LanUnitFieldRefused(ip)) {
        ShowErrorBox(QStringLiteral("Ungültiges Zeichen eingegeben"));
        return;
    }
    // Only an edit changes an existing line; a new entry has no line and no unit here.
    QListWidgetItem* line = editing_ ? selectedLine() : nullptr;
    std::shared_ptr<TSimpleClient> unit = UnitOf(line);
    // Two units on one index would share one slot: nothing is stored.
    for (const auto& [item, other] : units_)
        if (other && other != unit && other->Index == index) {
            ShowErrorBox(QStringLiteral("Index doppelt vergeben"));
            return;
        }
    // Re-enabled only after the checks pass; after a refused entry the editor stays open and the
    // list stays disabled.
    WLANListBox->setEnabled(true);
    // 0 for a new unit, so the old-slot release below is skipped unless a slot 0 holds this very
    // unit.
    const int oldIndex = unit ? unit->Index : 0;
    if (!unit) unit = std::make_shared<TSimpleClient>();
    {
        // Written under the same lock the change editor reads under.
        QMutexLocker lock(CommConF ? &CommConF->LanRxBuffer().Lock() : nullptr);
        unit->Name = name;
        unit->IPAddress = ip;
        unit->Password = password;
        unit->Info = LANTypCB->currentText();
        unit->Index = static_cast<int16_t>(index);
    }
    if (!line) {
        line = new QListWidgetItem(LanUnitKey(*unit));
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        // The new item's check state is set under the flag, so WLANListBoxClickCheck ignores it.
        settingMarks_ = true;
        line->setCheckState(Qt::Unchecked);
        WLANListBox->addItem(line);
        settingMarks_ = false;
        units_[line] = unit;
    } else {
        line->setText(LanUnitKey(*unit));
    }
    SortListItems(WLANListBox);
    if (LanServer) {
        // The old slot is freed only if it still holds this unit. For example, changing index 2 to
        // 3 clears slot 2 and assigns slot 3.
        if (oldIndex != index && LanServer->SlotUnit(oldIndex) == unit)
            LanServer->AssignSlot(oldIndex, nullptr);
        LanServer->AssignSlot(index, unit);
    }
    // The new code goes to the unit only when editing, when the value differs from the one read at
    // opening, and when the unit is connected.
    if (editing_ && ZentrCodeWL->value() != shownCode_ && unit->Connected && CommConF) {
        const uint8_t byte = static_cast<uint8_t>(ZentrCodeWL->value());
        // The unit is reset only after a successful write.
        if (CommConF->WriteEeprom(kTargetLanRadio + index, 1, std::span<const uint8_t>(&byte, 1))) {
            warningBox(kCodeChanged);
            CommConF->SendCommand(kTargetLanRadio + index, kCmdUnitReset);
        }
    }
    // A new line becomes the current item, so the selection follows the unit just added.
    if (!selectedLine()) WLANListBox->setCurrentItem(line);
    takeListIntoWLIFList();
    editing_ = false;
    WLIFInpPnl->hide();
    // Adding the first unit can make the main interface choice appear.
    UpdateMainInterface();
    ShowLanUnits();
}

void THdwInterfF::CancelBtnClick() {
    WLANListBox->setEnabled(true);
    // Clears the edit mode, so a later OK without Ändern creates a new unit.
    editing_ = false;
    WLIFInpPnl->hide();
}

void THdwInterfF::DelWLIFBtnClick() {
    // The line is taken before chosenUnit, which reports an empty selection and makes this return.
    QListWidgetItem* line = selectedLine();
    const auto unit = chosenUnit();
    if (!unit) return;
    if (LanServer) LanServer->RemoveUnit(unit);
    // The map entry is erased before the item is deleted, so units_ keeps no key to a deleted
    // item.
    units_.erase(line);
    // Deleting the item also removes it from the list widget.
    delete line;
    takeListIntoWLIFList();
    // Removing the last unit, with no LAN host set, hides the choice and resets MAIN to 0.
    UpdateMainInterface();
}
