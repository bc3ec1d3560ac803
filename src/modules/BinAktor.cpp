// TBinAktorF, the actor module dialog: its type table, the channel's load and store, the shutter
// run times in the type info, the symbol, and "Einstellen", which teaches a receiver its address.
#include "modules/BinAktor.h"
#include "view/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editing/ObjDefPages.h"
#include "editing/ObjectEditorDoor.h"
#include "link/AddressLearning.h"
#include "model/Catalogue.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/ObjTypes.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "modules/IOHdw.h"
#include "modules/ModuleCreation.h"
#include "modules/ModuleDialogs.h"
#include "view/ActionPanels.h"
#include "view/ClockInpE.h"
#include "view/ExtCtrlObj.h"
#include "view/ExtInpEdt.h"
#include "view/FormParts.h"
#include "view/GetBitMap.h"
#include "view/Image.h"
#include "view/Pictures.h"
#include "view/RadioGroup.h"
#include "view/StorableText.h"
#include "view/ZBKSpezInp.h"

namespace {

constexpr TModuleDialogForm kBinAktorForm = {"BinAktorF", "RZ64 Empfänger", "modu3iy6", false,
                                             true};
constexpr int kSetAddressData = 0x17;  // the receiver takes the telegram's address as its own
constexpr int kSetAddressLength = 5;
// SendAdrBtnClick beeps when the send reports fewer bytes than this count, or -1 when nothing was
// sent.
constexpr int kFullSetFrame = 11;

// Decided by trait rather than by a code list, so ActorTypeSetup reaches it only in its default
// branch.
bool isDimmer(int32_t t) {
    return HasDeviceTrait(t, DeviceTrait::DimmingCommand);
}
// The single switches: on and off, no channels of their own.
bool isPlainSwitch(int32_t t) {
    using namespace DeviceCode;
    return t == SwitchSocket || t == FlushSwitch || t == SurfaceSwitch || t == DinRailSwitch ||
           t == LedPlugLight || t == StandardReceiver;
}
bool isShutter(int32_t t) {
    return t == DeviceCode::AwningShutterControl || t == DeviceCode::ShutterControl;
}

// The representations the chooser lists for a type: switches, signal generators and shutters
// have their own; the others choose from all.
std::optional<TSymbolList> actorSymbols(int32_t t) {
    // SurfaceSwitch4 shares the plain switches' list; every type not named here gets no list, so
    // the chooser offers all symbols.
    if (isPlainSwitch(t) || t == DeviceCode::SurfaceSwitch4) return TSymbolList{0, 31};
    if (t == DeviceCode::SignalGenerator) return TSymbolList{1000, 0};
    if (isShutter(t)) return TSymbolList{0, 32};
    return std::nullopt;
}

QStringList onOff() {
    return {QStringLiteral("aus"), QStringLiteral("an")};
}

// The address kind a type's device address is shown and stored in.
int addressKindOf(int32_t t) {
    // Used to show the address in LoadData; StoreChannel and CheckAddress choose their own kind
    // for parsing.
    if (IsRoomController(t)) return kAddrThermostat;
    if (t == DeviceCode::ResidualCurrentBreaker) return kAddrDashed;
    return kAddrRz64;
}

}  // namespace

// Starts from TActorTypeSetup's defaults, and each case changes only the fields it names. A type
// outside the switch keeps all defaults unless it has the dimming trait. A dimmer gets "aus",
// "Stufe1" to "Stufe16" and "an", which is 18 values.
TActorTypeSetup ActorTypeSetup(int32_t t) {
    TActorTypeSetup s;
    switch (t) {
        case DeviceCode::SwitchSocket:
        case DeviceCode::FlushSwitch:
        case DeviceCode::SurfaceSwitch:
        case DeviceCode::DinRailSwitch:
        case DeviceCode::LedPlugLight:
        case DeviceCode::StandardReceiver:
            s.ValueHeading = QStringLiteral("ein/aus");
            s.Values = onOff();
            s.Channels = s.ModuleName = false;
            break;
        case DeviceCode::SurfaceSwitch4:
            s.ValueHeading = QStringLiteral("ein/aus");
            s.Values = onOff();
            s.ChannelPanel = true;
            break;
        case DeviceCode::SoundRecorder:
        case DeviceCode::SignalGenerator:
            s.TimerTable = false;
            break;
        case DeviceCode::AwningShutterControl:
        case DeviceCode::ShutterControl:
            s.Channels = s.ModuleName = false;
            s.ValueHeading = QStringLiteral("Wert");
            s.Values = {QStringLiteral(" öffnen"), QStringLiteral(" schliessen")};
            s.ThreeColumns = true;
            s.ShutterTimes = true;
            break;
        case DeviceCode::RoomController:
            s.ValueHeading = QStringLiteral("Wert");
            s.Values = RoomControllerValues();
            s.Channels = s.ModuleName = false;
            s.ThreeColumns = true;
            s.RoomController = true;
            break;
        case DeviceCode::AlarmDialer:
            s.Channels = false;
            s.AlarmDialer = true;
            s.TimerTable = false;
            break;
        default:
            if (isDimmer(t)) {
                s.ValueHeading = QStringLiteral("Wert");
                s.Values = {QStringLiteral("aus")};
                for (int step = 1; step <= 16; ++step)
                    s.Values << QStringLiteral("Stufe%1").arg(step);
                s.Values << QStringLiteral("an");
                s.Channels = s.ModuleName = false;
                s.Dimmer = true;
            }
    }
    return s;
}

// Accepts only a value of the form "B" followed by an integer under the key "<state>V:". For
// example, "B30" gives 30, while "30" or "Bx" gives no value.
std::optional<int> ShutterStateSeconds(const QString& typeInfo, int state) {
    const QString v = GetKeyValue(QStringLiteral("%1V:").arg(state), typeInfo);
    if (!v.startsWith(u'B')) return std::nullopt;
    bool ok = false;
    const int seconds = v.mid(1).toInt(&ok);
    return ok ? std::optional<int>(seconds) : std::nullopt;
}

// Changes typeInfo in place. Missing "1V:" and "2V:" get "B30". States 3 to 15 are read from their
// "nZ:" names until the first missing one, and each name is cut to 16 characters. Each state
// without a run time gets 5 seconds times the number of gaps so far: with 3Z and 4Z named and
// neither 3V nor 4V present, ";3V:B5" and ";4V:B10" are appended. The total is 1V's seconds, or 20
// when 1V or state 3's entry is not in "B<number>" form.
TShutterTimes EnsureShutterRunTimes(QString& typeInfo) {
    TShutterTimes t;
    // A key counts only where an entry starts ("11V:" is no "1V:").
    auto has = [&typeInfo](const QString& key) {
        return typeInfo.startsWith(key) || typeInfo.contains(u';' + key);
    };
    if (!has(QStringLiteral("1V:"))) typeInfo += QStringLiteral(";1V:B30");
    if (!has(QStringLiteral("2V:"))) typeInfo += QStringLiteral(";2V:B30");
    int missing = 0;
    bool readable = true;
    for (int n = 3; n < 16; ++n) {
        const QString text = GetKeyValue(QStringLiteral("%1Z:").arg(n), typeInfo);
        if (text.isEmpty()) break;
        t.States << text.left(16);
        if (!has(QStringLiteral("%1V:").arg(n)))
            typeInfo += QStringLiteral(";%1V:B%2").arg(n).arg(5 * ++missing);
        // Only state 3's entry decides readability; with no "3Z:" name it stays true.
        if (n == 3) readable = ShutterStateSeconds(typeInfo, 3).has_value();
    }
    const std::optional<int> total = ShutterStateSeconds(typeInfo, 1);
    t.TotalSeconds = total && readable ? *total : 20;
    return t;
}

// The alarm dialer is addressed by its single byte. Any other type parses the field as an RZ64
// address; an unreadable text shows its refusal and yields nothing. The interface is the LAN radio
// offset by the index only while LAN is active, so index 2 gives kTargetLanRadio + 2, and index 0
// gives plain radio.
std::optional<TDeviceAddress> SetAddressTarget(const QString& addressText, int lanIndex,
                                               bool alarmDialer, int alarmByte) {
    TDeviceAddress target;
    if (alarmDialer) {
        target.Count = 1;
        target.Bytes = {static_cast<uint8_t>(alarmByte), 0, 0, 0};
    } else {
        QString refusal;
        const std::optional<TDeviceAddress> parsed =
            ParseDeviceAddress(kAddrRz64, kTargetRadio, addressText, &refusal);
        if (!parsed) {
            ShowErrorBox(refusal);
            return std::nullopt;
        }
        // A blank field would teach the receiver the address 0/0/0.
        if (parsed->Count != 3) return std::nullopt;
        target = *parsed;
    }
    target.Type = lanIndex > 0 && LanActive ? kTargetLanRadio + lanIndex : kTargetRadio;
    return target;
}

// ---- The window
// ----------------------------------------------------------------------------------

TBinAktorF::TBinAktorF(QWidget* parent) : TModuleDialog(kBinAktorForm, parent) {
    // The module part.
    ModulPnl = namedPanel(this, "ModulPnl");
    ModulPictPnl = makeFramedHead(ModulPnl);
    ChannelPnl = named(new QFrame(ModulPnl), "ChannelPnl");
    AktChannelSE = named(new QSpinBox(ChannelPnl), "AktChannelSE");
    // The real range is set in SetupForType, once the module's device count is known.
    AktChannelSE->setRange(1, 1);
    auto* channelRow = new QHBoxLayout(ChannelPnl);
    channelRow->setContentsMargins(0, 0, 0, 0);
    channelRow->addWidget(new QLabel(QStringLiteral("Kanal"), ChannelPnl));
    channelRow->addWidget(AktChannelSE);
    channelRow->addStretch();
    makeModuleNameEdit(ModulPnl);
    RolloPnl = namedPanel(ModulPnl, "RolloPnl");
    GesLaufSE = named(new QSpinBox(RolloPnl), "GesLaufSE");
    GesLaufSE->setRange(0, 99999);
    RolloZustCB = named(new QComboBox(RolloPnl), "RolloZustCB");
    ZustLaufSE = named(new QSpinBox(RolloPnl), "ZustLaufSE");
    ZustLaufSE->setRange(1, 250);
    auto* rollo = new QFormLayout(RolloPnl);
    rollo->addRow(new QLabel(QStringLiteral("Alle Zeitangaben in Sekunden"), RolloPnl));
    rollo->addRow(QStringLiteral("Gesamtlaufzeit von unten nach oben"), GesLaufSE);
    rollo->addRow(QStringLiteral("Zustand"), RolloZustCB);
    rollo->addRow(QStringLiteral("Laufzeit von oben"), ZustLaufSE);
    // Shown only for shutter types by SetupForType.
    RolloPnl->hide();
    auto* modul = new QVBoxLayout(ModulPnl);
    auto* modelRow = new QHBoxLayout;
    modelRow->addWidget(BezLb, 1);
    modelRow->addWidget(ModTypLb);
    modul->addLayout(modelRow);
    modul->addWidget(ModulPictPnl, 0, Qt::AlignHCenter);
    modul->addWidget(ChannelPnl);
    modNamLb_ = new QLabel(QStringLiteral("Modul - Bezeichnung"), ModulPnl);
    modul->addWidget(modNamLb_);
    modul->addWidget(ModNamEdt);
    modul->addWidget(RolloPnl);
    modul->addStretch();

    // The object part.
    Panel5 = makeNamesForm();

    // The device part.
    Panel1 = namedPanel(this, "Panel1");
    Panel1->setMinimumWidth(300);  // also without the symbol part
    AdresseEdt = named(new TZBKSpezInp(Panel1), "AdresseEdt");
    AdrBit8SE = named(new QSpinBox(Panel1), "AdrBit8SE");
    AdrBit8SE->setRange(1, 255);
    // SetupForType swaps this spin box in for the address field when the type is the alarm dialer.
    AdrBit8SE->hide();
    LANIdxLb = new QLabel(QStringLiteral("LAN-Index"), Panel1);
    LANIdxCB = named(new QComboBox(Panel1), "LANIdxCB");
    StandortEdt = named(new QLineEdit(Panel1), "StandortEdt");
    Memo1 = MakeTextBox(Panel1, "Memo1");
    Memo1->setFixedHeight(60);
    SendAdrBtn = named(new QPushButton(QStringLiteral("Einstellen"), Panel1), "SendAdrBtn");
    DimmerDarstRG =
        named(new TRadioGroup(QStringLiteral("Darstellung"),
                              {QStringLiteral("Zahlenfenster"), QStringLiteral("Balken"),
                               QStringLiteral("Schieberegler")},
                              Panel1),
              "DimmerDarstRG");
    // LoadData shows it for devices with the dimmer display trait. Its third entry matches RGBoxI
    // == 2, which also checks TrackbarViewCB.
    DimmerDarstRG->hide();
    DarstPnl = namedPanel(Panel1, "DarstPnl");
    Image2 = named(new TImage(DarstPnl), "Image2");
    Image2->setFixedSize(48, 48);
    GetSymBtn = named(new QPushButton(QStringLiteral("S&ymbol laden"), DarstPnl), "GetSymBtn");
    DelSymBtn = named(new QPushButton(QStringLiteral("Symbol &löschen"), DarstPnl), "DelSymBtn");
    DelSymBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    TrackbarViewCB =
        named(new QCheckBox(QStringLiteral("Schieberegler"), Panel1), "TrackbarViewCB");
    TrackbarViewCB->hide();
    PnlSelect = named(
        new TRadioGroup(QStringLiteral("Darstellung ohne Hintergrundbitmap"),
                        {QStringLiteral("Textrahmen"), QStringLiteral("Objektrahmen")}, DarstPnl),
        "PnlSelect");
    auto* darst = new QGridLayout(DarstPnl);
    darst->addWidget(new QLabel(QStringLiteral("Visualisierungsdarstellung"), DarstPnl), 0, 0, 1,
                     2);
    darst->addWidget(Image2, 1, 0, 2, 1);
    darst->addWidget(GetSymBtn, 1, 1);
    darst->addWidget(DelSymBtn, 2, 1);
    darst->addWidget(PnlSelect, 3, 0, 1, 2);
    auto* device = new QFormLayout(Panel1);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(AdresseEdt, 1);
    addressRow->addWidget(AdrBit8SE);
    addressRow->addWidget(SendAdrBtn);
    device->addRow(QStringLiteral("Adresse"), addressRow);
    device->addRow(LANIdxLb, LANIdxCB);
    device->addRow(QStringLiteral("Standort"), StandortEdt);
    device->addRow(QStringLiteral("Notiz"), Memo1);
    device->addRow(DimmerDarstRG);
    device->addRow(TrackbarViewCB);
    device->addRow(DarstPnl);

    // The timer table.
    TimePage = new TObjDefTimePage(this);
    // These aliases let HideCellEditors and applyProtection reach the time page's own widgets.
    SteGrid = TimePage->SteGrid;
    ValCB = TimePage->ValCB;
    TagCB = TimePage->TagCB;
    ClockEdt = TimePage->ClockEdt;
    DauerEdt = TimePage->DauerEdt;
    DelBtn = TimePage->DelBtn;
    DelAllBtn = TimePage->DelAllBtn;
    TimePage->FormFeedMovesOn = true;
    PopupTime = named(new QMenu(this), "PopupTime");
    connect(PopupTime->addAction(QStringLiteral("Sonnenaufgang")), &QAction::triggered, this,
            &TBinAktorF::SunriseClick);
    connect(PopupTime->addAction(QStringLiteral("Sonnenuntergang")), &QAction::triggered, this,
            &TBinAktorF::SunsetClick);
    ClockEdt->setContextMenuPolicy(Qt::CustomContextMenu);
    // The right-click menu on the clock edit offers the sun's times in place of a clock time.
    connect(ClockEdt, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupTime->exec(ClockEdt->mapToGlobal(at)); });
    SteGrid->setMinimumHeight(180);
    // The four columns side by side without scrolling.
    int gridWidth = 24;
    // The columns' widths plus 24 for the frame.
    for (int c = 0; c < SteGrid->columnCount(); ++c) gridWidth += SteGrid->columnWidth(c);
    SteGrid->setMinimumWidth(gridWidth);

    MakroBtn = rowButton(QStringLiteral("Makro"), "MakroBtn");
    MakroBtn->setToolTip(QStringLiteral(
        "Hier können Anweisungen hinterlegt werden, die alle 5 Sekunden ausgeführt werden"));
    makeCloseButton(QStringLiteral("&Schliessen"));
    makeHelpButton();
    makeStatusBar({ModNamEdt, ObjBezEdt, StandortEdt});

    QBoxLayout* right = Stack(new QVBoxLayout, {Panel5, {TimePage, 1}});
    arrangeButtonRow({MakroBtn}, {OKBtn, HelpBtn});
    auto* grid = new QGridLayout(this);
    grid->addWidget(ModulPnl, 0, 0);
    grid->addWidget(Panel1, 0, 1);
    grid->addLayout(right, 0, 2);
    grid->addWidget(ButtonRow, 1, 0, 1, 3);
    grid->addWidget(StatusBar, 2, 0, 1, 3);
    grid->setColumnStretch(2, 1);

    // FormCreate.
    ObjNamEdt->Setup(1, 32, 1, this);
    FillLanIndexBox(LANIdxCB);
    // Checked once here; applyProtection may still hide the button later.
    SendAdrBtn->setEnabled(AddressInterfaceReachable());
    setToolTipDuration(EinstData.SHOWHINT ? -1 : 0);

    connect(ObjNamEdt, &TExtInpEdt::Notify, this, &TBinAktorF::ControlMessage);
    connect(AdresseEdt, &TZBKSpezInp::Notify, this, &TBinAktorF::ControlMessage);
    connect(ClockEdt, &TClockInpE::Notify, this, &TBinAktorF::ControlMessage);
    connect(DauerEdt, &TClockInpE::Notify, this, &TBinAktorF::ControlMessage);
    // Every event of these three fields passes through eventFilter, which always hands it on to
    // QDialog.
    for (QWidget* w : {static_cast<QWidget*>(ObjNamEdt), static_cast<QWidget*>(AdresseEdt),
                       static_cast<QWidget*>(ModNamEdt)})
        w->installEventFilter(this);
    connect(AktChannelSE, &QSpinBox::valueChanged, this, &TBinAktorF::AktChannelSEChange);
    ConnectClicks(this, {{SendAdrBtn, &TBinAktorF::SendAdrBtnClick},
                         {GetSymBtn, &TBinAktorF::GetSymBtnClick},
                         {DelSymBtn, &TBinAktorF::DelSymBtnClick},
                         {TrackbarViewCB, &TBinAktorF::TrackbarViewCBClick},
                         {MakroBtn, &TBinAktorF::MakroBtnClick}});
    connect(PnlSelect, &TRadioGroup::Click, this, &TBinAktorF::PnlSelectClick);
    connect(RolloZustCB, &QComboBox::currentIndexChanged, this, &TBinAktorF::RolloZustCBChange);
}

TBinAktorF::~TBinAktorF() = default;

// Gives null when there is no module or devIndex_ lies outside its device list, so callers test
// the result before use.
TDevice* TBinAktorF::device() const {
    const TPSModul* m = edited().Get();
    if (!m || devIndex_ < 0 || devIndex_ >= m->Devices.size()) return nullptr;
    return m->Devices[devIndex_].Get();
}

int TBinAktorF::channelCount() const {
    const TPSModul* m = edited().Get();
    return m ? static_cast<int>(m->Devices.size()) : 0;
}

// channel_ is -1 while the form is set up, so no channel change stores a device before the first
// load. The room controller's address input gets 3 and every other type gets 1, passed to the
// field as they stand. The type's setup table then decides which parts are visible before LoadData
// fills them.
void TBinAktorF::SetupForType(bool readOnly, int32_t typeCode) {
    TypeCode = typeCode;
    if (readOnly) {
        ModNamEdt->setReadOnly(true);
        ObjNamEdt->setReadOnly(true);
    }
    LoadModulePicture();
    channel_ = -1;
    devIndex_ = 0;
    const TPSModul* m = edited().Get();
    ShowModuleName(ModNamEdt, m ? m->MName : QString());
    BezLb->setText(ModNamEdt->text());
    ModTypLb->setText(ModuleModelName(typeCode));

    const TActorTypeSetup s = ActorTypeSetup(typeCode);
    alarmDialer_ = s.AlarmDialer;
    const int addressInput = IsRoomController(typeCode) ? 3 : 1;
    AdresseEdt->Setup(static_cast<short>(addressInput), static_cast<unsigned char>(addressInput),
                      this);
    ChannelPnl->setVisible(s.Channels);
    ModNamEdt->setVisible(s.ModuleName);
    modNamLb_->setVisible(s.ModuleName);
    if (s.Channels) {
        // Blocked so that setting the range and value does not run AktChannelSEChange during
        // setup.
        const QSignalBlocker quiet(AktChannelSE);
        AktChannelSE->setRange(1, std::max(1, channelCount()));
        AktChannelSE->setValue(1);
    }
    if (s.ChannelPanel) {
        ModulPictPnl->hide();
        // Only SurfaceSwitch4 builds this panel, which replaces the module picture with one shape
        // button per channel.
        ChannelPanel = named(new TEActPanel(ModulPnl), "ChannelPanel");
        ChannelPanel->OwnerHandle = this;
        const QPoint at = ModulPictPnl->pos();
        BuildActionPanel(ChannelPanel, 1, static_cast<int16_t>(at.x() + 40),
                         static_cast<int16_t>(at.y() + 20), QStringLiteral("RZ64Q71a"));
        // The panel takes the picture's place in the layout.
        static_cast<QVBoxLayout*>(ModulPnl->layout())
            ->insertWidget(1, ChannelPanel, 0, Qt::AlignHCenter);
        ChannelPanel->setFixedSize(ChannelPanel->size());
        ChannelPanel->show();
        connect(ChannelPanel, &TEActPanel::Notify, this, &TBinAktorF::ControlMessage);
        // Highlights the first button, matching the spin box's value of 1.
        ChannelPanel->SetShapeBtn(0);
    }
    TimePage->setVisible(s.TimerTable);
    MakroBtn->setVisible(s.TimerTable);
    if (s.Dimmer) {
        PnlSelect->hide();
        DarstPnl->hide();
        TrackbarViewCB->show();
    }
    RolloPnl->setVisible(s.ShutterTimes);
    if (s.RoomController) {
        DarstPnl->hide();
        SendAdrBtn->hide();
    }
    if (s.AlarmDialer) {
        DarstPnl->hide();
        AdresseEdt->hide();
        AdrBit8SE->show();
    }
    LoadData();
    // From now on a channel change stores channel 1 before it loads the next one.
    channel_ = 1;
    HideCellEditors();
}

// loadObjectNames fills the name fields for the current device and returns its object; without
// one, nothing else is loaded. The address, LAN index, notes, symbol and type parts follow, and
// then the timer table for types that have one.
void TBinAktorF::LoadData() {
    TDevice* d = device();
    TPSObj* o = loadObjectNames(d);
    if (!o) return;
    PnlSelect->SetItemIndex(o->PnlViewIdx);

    const TActorTypeSetup s = ActorTypeSetup(TypeCode);
    // An address without bytes (a cleared one) shows as the empty field, not as "1111...".
    if (d->DAdr.Type <= 0 || d->DAdr.Count == 0)
        AdresseEdt->SetText(QString());
    else
        AdresseEdt->SetText(FormatDeviceAddress(addressKindOf(d->DID), d->DAdr));
    // The type's parts follow the channel whatever its address (a shutter's run times must be
    // loaded before they are stored again).
    if (HasDeviceTrait(d->DID, DeviceTrait::DimmerDisplay)) {
        DimmerDarstRG->show();
        DimmerDarstRG->SetItemIndex(o->RGBoxI);
    }
    if (s.ShutterTimes) LoadShutterTimes();
    // The byte is shown as at least 1, since the spin box starts at 1.
    if (d->DID == DeviceCode::AlarmDialer) AdrBit8SE->setValue(std::max<int>(1, d->DAdr.Bytes[0]));
    SelectLanIndex(LANIdxCB, d->DAdr.Type);
    Memo1->setPlainText(o->Noti.join(u'\n'));
    // The symbol is cleared when there is no state info or its "1B:" picture code does not load.
    if (o->OZustInfo.isEmpty() || !LoadPictureCode(GetKeyValue("1B:", o->OZustInfo), Image2))
        Image2->Clear();
    TrackbarViewCB->setChecked(o->RGBoxI == 2);

    if (s.TimerTable) {
        const int columns = s.ThreeColumns ? 3 : 4;
        QStringList values = s.Values;
        // A shutter's list goes on after the open and close values with the names under "1Z:",
        // "2Z:" and onwards, up to the first missing one.
        if (s.ShutterTimes)
            for (int n = 1;; ++n) {
                const QString text = GetKeyValue(QStringLiteral("%1Z:").arg(n), o->OTypInfo);
                if (text.isEmpty()) break;
                values << text;
            }
        // Types with no heading of their own show the column as "Wert".
        TimePage->LoadGrid(*o, s.ValueHeading.isEmpty() ? QStringLiteral("Wert") : s.ValueHeading,
                           values, columns);
        // The first rows are 14 at least, and one more than the lines.
        if (SteGrid->rowCount() < 13) SteGrid->setRowCount(13);
    }
    // Runs after every load, so a reloaded channel is locked again. It only disables or hides and
    // never enables.
    applyProtection();
}

void TBinAktorF::applyProtection() {
    if (IsLocked(Rights::Macros)) {
        MakroBtn->setEnabled(false);
        ObjNamEdt->setEnabled(false);
    }
    if (IsLocked(Rights::ModuleWindows | Rights::ModuleConfig)) {
        for (QWidget* w : {static_cast<QWidget*>(LANIdxCB), static_cast<QWidget*>(AdresseEdt),
                           static_cast<QWidget*>(ObjNamEdt), static_cast<QWidget*>(ModNamEdt),
                           static_cast<QWidget*>(Memo1), static_cast<QWidget*>(StandortEdt)})
            w->setEnabled(false);
        // Under module rights, teaching an address is not offered at all.
        SendAdrBtn->hide();
    }
    if (IsLocked(Rights::SymbolsViews))
        for (QWidget* w : {static_cast<QWidget*>(GetSymBtn), static_cast<QWidget*>(DelSymBtn),
                           static_cast<QWidget*>(DimmerDarstRG), static_cast<QWidget*>(PnlSelect),
                           static_cast<QWidget*>(ObjBezEdt)})
            w->setEnabled(false);
    if (IsLocked(Rights::TimeTables))
        for (QWidget* w : {static_cast<QWidget*>(SteGrid), static_cast<QWidget*>(DelBtn),
                           static_cast<QWidget*>(DelAllBtn)})
            w->setEnabled(false);
}

// Commits an open cell editor first, so its text reaches the table before the table is stored. The
// address is parsed by the kind the device type needs, and the DAdrT set beside it depends on that
// type. An unreadable text keeps the old address after showing why.
void TBinAktorF::StoreChannel() {
    TDevice* d = device();
    TPSObj* o = Obj.Get();
    if (!d || !o) return;
    TimePage->CommitOpenEditor();
    const QString code = CodeNameFromField(ObjNamEdt->text(), OldName, false);
    o->ObjName = code;
    storeDescription(*o, d, ObjBezEdt->text());
    o->PnlViewIdx = static_cast<uint16_t>(std::max(0, PnlSelect->ItemIndex()));
    d->DNam = code;
    d->DOrt = StandortEdt->text();

    // The address; an unreadable text keeps the device's address (after its message).
    const int32_t t = d->DID;
    QString refusal;
    auto parse = [&](int kind) {
        std::optional<TDeviceAddress> a =
            ParseDeviceAddress(kind, kTargetRadio, AdresseEdt->Text(), &refusal);
        if (a) {
            d->DAdr = *a;
        } else {
            ShowErrorBox(refusal);
        }
    };
    if (HasDeviceTrait(t, DeviceTrait::DimmerDisplay)) {
        o->RGBoxI = static_cast<int16_t>(std::max(0, DimmerDarstRG->ItemIndex()));
        d->DAdrT = 3;
        parse(kAddrRz64);
    } else if (isShutter(t)) {
        SetKeyValue(QStringLiteral("1V:"), QStringLiteral("B%1").arg(GesLaufSE->value()),
                    o->OTypInfo);
        SetKeyValue(QStringLiteral("2V:"), QStringLiteral("B%1").arg(GesLaufSE->value()),
                    o->OTypInfo);
        StoreStateRunTime();
        d->DAdrT = 3;
        parse(kAddrRz64);
    } else if (IsRoomController(t)) {
        d->DAdrT = 6;
        parse(kAddrThermostat);
    } else if (t == DeviceCode::ResidualCurrentBreaker) {
        // The disconnector's address is its own.
    } else if (t == DeviceCode::AlarmDialer) {
        d->DAdrT = 99;
        d->DAdr.Count = 1;
        d->DAdr.Bytes = {static_cast<uint8_t>(AdrBit8SE->value()), 0, 0, 0};
    } else {
        d->DAdrT = 3;
        parse(kAddrRz64);
    }
    // The interface from the LAN box replaces whatever Type the parse produced, and falls back to
    // plain radio while LAN is off.
    d->DAdr.Type = LanInterfaceOf(LANIdxCB);
    if (!LanActive) d->DAdr.Type = kTargetRadio;
    // An empty memo gives an empty list, not one empty line.
    o->Noti = Memo1->toPlainText().isEmpty() ? QStringList() : Memo1->toPlainText().split(u'\n');

    // An empty name keeps the old name. Applying the edit carries a new one into the macros; one
    // that would make a macro line too long (refused with its reason where the name is checked)
    // leaves the object its old name then.
    if (code != OldName && TrimTrailingBlanks(code).trimmed().isEmpty()) {
        o->ObjName = OldName;
        d->DNam = OldName;
    }
    // Kept as the reference for the next name check and store.
    OldName = o->ObjName;

    if (ActorTypeSetup(t).TimerTable) {
        TimePage->StoreTimeTable(*o);
        // Rows without a value are not stored.
        QStringList kept;
        for (const QString& line : *o->TimT)
            if (!GetField(1, line).trimmed().isEmpty()) kept << line;
        o->TimT = kept;
    }
}

bool TBinAktorF::CheckObjectName() {
    return ::CheckObjectName(ObjNamEdt, Obj.Get(), OldName);
}

// A parsed address with bytes passes. An empty field passes only when the device had no address
// before. For example, clearing a stored 1/2/3 is refused with the kind's refusal text. On any
// refusal the focus goes back to the field.
bool TBinAktorF::CheckAddress() {
    const TDevice* d = device();
    // The alarm dialer's byte and the disconnector's own address are not typed here; a locked
    // field shows the stored address.
    if (!d || alarmDialer_ || d->DID == DeviceCode::ResidualCurrentBreaker ||
        !AdresseEdt->isEnabled())
        return true;
    const int kind = IsRoomController(d->DID) ? kAddrThermostat : kAddrRz64;
    QString refusal;
    const std::optional<TDeviceAddress> a =
        ParseDeviceAddress(kind, kTargetRadio, AdresseEdt->Text(), &refusal);
    const bool hadAddress = d->DAdr.Type > 0 && d->DAdr.Count > 0;
    if (a && (a->Count > 0 || !hadAddress)) return true;
    ShowErrorBox(a ? AddressRefusalText(kind) : refusal);
    AdresseEdt->setFocus();
    return false;
}

// Short-circuits in this order, so only the first failing check shows its message.
bool TBinAktorF::CheckData() {
    return CheckObjectName() && CheckAddress() && timeTableComplete();
}

bool TBinAktorF::timeTableComplete() {
    // A hidden timer table has no rows to check.
    return TimePage->isHidden() || TimePage->CheckRows();
}

// Without a module field, the module is renamed from the object name with underscores as blanks,
// and only when that name was edited. A name equal to the current one is not stored again. A
// refused name focuses the visible name field and returns false before the channel is stored.
bool TBinAktorF::StoreData() {
    // Without its own field the module is named by its object, when the user renamed that.
    const bool byObject = ModNamEdt->isHidden();
    TPSModul* m = edited().Get();
    if (m && !(byObject && NameUnedited(ObjNamEdt->text(), OldName))) {
        const QString name = !byObject ? ModNamEdt->text() : UnderscoresToBlanks(ObjNamEdt->text());
        if (name != m->MName && !StoreModuleName(*m, name)) {
            (ModNamEdt->isHidden() ? static_cast<QWidget*>(ObjNamEdt) : ModNamEdt)->setFocus();
            return false;
        }
    }
    StoreChannel();
    return true;
}

// changing_ guards against re-entry while the handler runs. When a check fails, the spin box
// returns to the current channel with its signals blocked. Otherwise the open cell editors close,
// the old channel is stored, the highlight moves, and the new device is loaded. For example, going
// from channel 2 to 3 stores device index 1 and loads index 2.
void TBinAktorF::AktChannelSEChange() {
    StatusBar->clearMessage();
    if (changing_) return;
    changing_ = true;
    const int next = AktChannelSE->value();
    if (!CheckObjectName() || !CheckAddress() || !timeTableComplete()) {
        const QSignalBlocker quiet(AktChannelSE);
        AktChannelSE->setValue(channel_ > 0 ? channel_ : 1);
        changing_ = false;
        return;
    }
    HideCellEditors();
    if (channel_ != -1) StoreChannel();
    if (ChannelPanel) {
        // Un-highlights the old channel's button before the new one is marked.
        if (channel_ > 0) ChannelPanel->ResetShapeBtn(channel_ - 1);
        ChannelPanel->SetShapeBtn(next - 1);
    }
    channel_ = next;
    devIndex_ = next - 1;
    LoadData();
    changing_ = false;
}

bool TBinAktorF::ObjNamEdtExit() {
    if (CheckObjectName()) return true;
    ObjNamEdt->setFocus();
    return false;
}

// An empty or unreadable address lets the focus go. A parsed address with bytes keeps it only when
// WarnAddressInUse returns true for another use than this device's handle.
bool TBinAktorF::AdresseEdtExit() {
    const TDevice* d = device();
    if (!d) return true;
    const bool rc = IsRoomController(d->DID);
    const std::optional<TDeviceAddress> a =
        ParseDeviceAddress(rc ? kAddrThermostat : kAddrRz64, kTargetRadio, AdresseEdt->Text());
    return !(a && a->Count > 0) || !WarnAddressInUse(*a, d->Handle);
}

// Without a target or an address-learning link, written stays -1, so the beep sounds. The alarm
// dialer sends 0 as its data byte; every other type sends kSetAddressData.
void TBinAktorF::SendAdrBtnClick() {
    const TDevice* d = device();
    if (!d) return;
    const std::optional<TDeviceAddress> target = SetAddressTarget(
        AdresseEdt->Text(), LanIndexOf(LANIdxCB), alarmDialer_, AdrBit8SE->value());
    int written = -1;
    TAddressLearning* learning = AddressLearning();
    if (target && learning) {
        const uint8_t data = alarmDialer_ ? 0 : kSetAddressData;
        written = learning->SendSetAddress(*target, d->DID, kSetAddressLength, data);
    }
    if (written < kFullSetFrame) MessageBeep(kBeepHand);
}

// Closes the four floating cell editors and resets the time page's editing state, so none of them
// stays over a grid that is about to change.
void TBinAktorF::HideCellEditors() {
    for (QWidget* w : {static_cast<QWidget*>(ValCB), static_cast<QWidget*>(TagCB),
                       static_cast<QWidget*>(ClockEdt), static_cast<QWidget*>(DauerEdt)})
        w->hide();
    TimePage->ResetTimeTableEditors();
}

// Signals are blocked so that refilling the box does not run RolloZustCBChange and write the shown
// time into a state. With no state names, curState_ stays -1, so StoreStateRunTime writes nothing.
// The first entry is state 3. EnsureShutterRunTimes may add default entries to OTypInfo.
void TBinAktorF::LoadShutterTimes() {
    TPSObj* o = Obj.Get();
    if (!o) return;
    const QSignalBlocker quiet(RolloZustCB);
    RolloZustCB->clear();
    curState_ = -1;
    const TShutterTimes t = EnsureShutterRunTimes(o->OTypInfo);
    RolloZustCB->addItems(t.States);
    if (!t.States.isEmpty()) {
        RolloZustCB->setCurrentIndex(0);
        curState_ = 3;
        ZustLaufSE->setValue(ShutterStateSeconds(o->OTypInfo, 3).value_or(1));
    }
    GesLaufSE->setValue(t.TotalSeconds);
}

void TBinAktorF::StoreStateRunTime() {
    TPSObj* o = Obj.Get();
    // States 1 and 2 are written from GesLaufSE in StoreChannel; -1 means no state is shown.
    if (!o || curState_ < 3) return;
    SetKeyValue(QStringLiteral("%1V:").arg(curState_),
                QStringLiteral("B%1").arg(ZustLaufSE->value()), o->OTypInfo);
}

// The shown time is stored under the old state before the switch. Entry i is state i + 3, so entry
// 2 reads and writes "5V:". An unreadable time shows as 1.
void TBinAktorF::RolloZustCBChange() {
    TPSObj* o = Obj.Get();
    if (!o || RolloZustCB->currentIndex() < 0) return;
    StoreStateRunTime();
    curState_ = RolloZustCB->currentIndex() + 3;
    ZustLaufSE->setValue(ShutterStateSeconds(o->OTypInfo, curState_).value_or(1));
}

// The time input takes the letters that its cell turns into the sun's times when it is left.
void TBinAktorF::SunriseClick() {
    ClockEdt->SetText(QStringLiteral("SA"));
}

void TBinAktorF::SunsetClick() {
    ClockEdt->SetText(QStringLiteral("SU"));
}

// The chooser offers the type's own symbol list. The type info is then derived again from the new
// state info's first field, and Typ from the type info's first field. A shutter reloads its run
// times because the type info may have changed.
void TBinAktorF::GetSymBtnClick() {
    TPSObj* o = Obj.Get();
    if (!o) return;
    const std::optional<QString> entry =
        AskObjectSymbol(this, *o, ObjNamEdt->text(), actorSymbols(TypeCode));
    if (!entry) return;
    TakeChannelSymbol(*o, *entry, Image2);
    o->OTypInfo = GetTypeInfo(GetField(1, o->OZustInfo));
    o->Typ = GetField(1, o->OTypInfo);
    if (isShutter(TypeCode)) LoadShutterTimes();
}

// Only the view changes here: the symbol hides and cannot be loaded while the slider is chosen.
void TBinAktorF::TrackbarViewCBClick() {
    const bool on = TrackbarViewCB->isChecked();
    Image2->setVisible(!on);
    GetSymBtn->setEnabled(!on);
}

// Writes the choice into the object at once, not only when the channel is stored.
void TBinAktorF::PnlSelectClick() {
    if (TPSObj* o = Obj.Get())
        o->PnlViewIdx = static_cast<uint16_t>(std::max(0, PnlSelect->ItemIndex()));
}

// The checks must pass and the channel is stored first, so the macro page sees the current edits;
// the channel is reloaded afterwards.
void TBinAktorF::MakroBtnClick() {
    TPSObj* o = Obj.Get();
    if (!o || !CheckObjectName() || !CheckAddress() || !timeTableComplete()) return;
    StoreChannel();
    openMacroPage(*o);
    LoadData();
}

// A shape button's code may carry the long-press offset, which is removed first. A click from
// panel 1 selects channel code + 1 through the spin box, which runs the channel change. For
// example, kLongPressOffset + 2 selects channel 3. Every other message goes to the status report.
void TBinAktorF::ControlMessage(int message, int wParam, int lParam) {
    if (message == WM_SHAPEBTNCLICK) {
        int code = lParam;
        if (code >= kLongPressOffset) code -= kLongPressOffset;
        if (wParam == 1 && code + 1 <= AktChannelSE->maximum()) AktChannelSE->setValue(code + 1);
        return;
    }
    showControlReport(message, lParam);
}

void TBinAktorF::showEvent(QShowEvent* event) {
    TModuleDialog::showEvent(event);
    // Selects the first LAN entry when the box has none selected when the dialog is shown.
    if (LANIdxCB->currentIndex() < 0) LANIdxCB->setCurrentIndex(0);
}

// The event is always handed on to the base class afterwards, so this filter never consumes it.
bool TBinAktorF::eventFilter(QObject* watched, QEvent* event) {
    exitLeftField(watched, event, AdresseEdt, [this] { return AdresseEdtExit(); });
    return QDialog::eventFilter(watched, event);
}
