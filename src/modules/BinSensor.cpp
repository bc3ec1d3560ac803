// TBinSensorF, the sender module dialog: the model table, the key grid and its labels, the
// picture panel's keys and channels, address learning and typing, and the keys' macros.
#include "modules/BinSensor.h"
#include "view/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editing/SelectMakro.h"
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
#include "view/CellGrid.h"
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

// The form description handed to the base dialog by the constructor.
constexpr TModuleDialogForm kBinSensorForm = {"BinSensorF", "RZ64 Sender", "modu8m9a", false, true};
// The prompt shown by `LearnDeviceAddress` while the dialog waits for the sender's telegram in
// `RecAdrBtnClick`.
constexpr char kSensorLearnPrompt[] =
    "Warte auf Adresse\nBitte betätigen Sie die Taste des Moduls\num die Adresse zu senden";
// Shown by `SteGridSelectCell` when an address cell is chosen while "Adressfelder freigeben" is
// unchecked; the row is still selected.
constexpr char kAddressLocked[] =
    "Die Adresse sollte nur in Ausnahmefällen manuell geändert werden.\nUm dieses Feld ändern zu "
    "können müssen Sie die Adressfelder freigeben";
// `SelectMakroBtnClick` refuses with this unless the program is empty or is a single macro call.
constexpr char kOnlyWithoutStatements[] =
    "Es kann nur ein Makro ausgewählt werden, wenn keine Anweisungen vorhanden sind";
// `DelMakroBtnClick` shows this when the object has no statements at all.
constexpr char kNoMacro[] = "Kein Makro zur Auswahl vorhanden";
// %1 receives the number of statements; the question is asked only when there are two or more.
constexpr char kDeleteStatements[] =
    "Das Makro hat %1 Anweisungen, soll es wirklich gelöscht werden?";

// Grid columns; column 0 holds the row labels built by `KeyGridLabels`.
constexpr int kColumnMacro = 1;
constexpr int kColumnAddress = 2;

// Model 401: buttons 0 and 1 are the keys, 2 the shift key, 99 the indicator added here.
constexpr int kShiftButton = 2;
// An extra circle that `SetupForType` adds only to the remote control's panel;
// `ShowChannelOnPanel` sets it while `shift_` is on.
constexpr int kIndicatorId = 99;
// The colour given to the shift button while `shift_` is on.
constexpr int32_t kSilver = 0xC0C0C0;

// The chooser mask most key senders pass to `AskObjectSymbol`; entries whose chooser flag is false
// carry 0 and get no list.
constexpr uint32_t kKeys = 0x10000001;
namespace C = DeviceCode;
// clang-format off
//   code                  keys panel       left top picture box    hideName chooser code           mask
constexpr TSenderModel kModels[] = {
    {C::RemoteControl,       4, "RZ64Q72a", 65, 45, false, false, false, true,  0,                    kKeys},
    {C::WallSender4,         4, "RZ64Q73a", 45, 45, false, true,  false, true,  0,                    kKeys},
    {C::Remote8,             8, "RZ64Q74a", 55, 45, false, true,  false, true,  0,                    kKeys},
    {C::Remote20,           20, "RZ64Q75a", 62, 45, false, true,  false, true,  0,                    kKeys},
    {C::Remote4,             4, "RZ64Q76a", 55, 50, false, true,  false, true,  0,                    kKeys},
    {C::Remote16,           16, nullptr,     0,  0, true,  true,  false, false, 0,                    0},
    {C::TouchPanel6,         6, nullptr,     0,  0, true,  true,  false, false, 0,                    0},
    {C::FlushSenderA,        4, "RZ64Q77a", 35, 45, false, true,  false, true,  0,                    kKeys},
    {C::FlushSenderB,        4, "RZ64Q78a", 40, 45, false, true,  false, true,  0,                    kKeys},
    {C::TwilightSensor,      2, nullptr,     0,  0, true,  false, false, true,  C::TwilightSensor,    0x10000008},
    {C::RainSensor,          2, nullptr,     0,  0, true,  false, false, true,  C::RainSensor,        0x10000010},
    {C::TemperatureSender,   2, nullptr,     0,  0, true,  false, false, true,  C::TemperatureSender, 0x10000020},
    {C::MotionDetector,      2, nullptr,     0,  0, true,  false, false, true,  C::MotionDetector,    0x10000004},
    {C::PhoneRemoteControl, 10, nullptr,     0,  0, true,  false, false, true,  0,                    kKeys},
    {C::DoorWindowSender,    2, nullptr,     0,  0, true,  false, false, true,  0,                    0x10000100},
    {C::MasterSlaveSensor,   1, nullptr,     0,  0, true,  false, true,  true,  0,                    0x10000100},
    {C::ProximitySensor,     2, nullptr,     0,  0, false, false, false, true,  0,                    kKeys},
    {C::DoorbellButton,      1, nullptr,     0,  0, false, false, false, true,  0,                    kKeys},
    {C::StandardSender,      1, nullptr,     0,  0, false, false, false, true,  0,                    kKeys},
};
// clang-format on

bool flushMounted(int32_t code) {
    // These two codes number their panel buttons two per channel in `PanelButtonsOfChannel` and
    // `ChannelOfPanelButton`.
    return code == DeviceCode::FlushSenderA || code == DeviceCode::FlushSenderB;
}

}  // namespace

// Linear search of `kModels`; a code not in the table gives nullptr, and callers then fall back,
// e.g. `Keys` becomes the device count and no panel, picture or box is shown.
const TSenderModel* FindSenderModel(int32_t code) {
    for (const TSenderModel& m : kModels)
        if (m.Code == code) return &m;
    return nullptr;
}

// Builds the grid's first-column heading and one label per row. Example: 8 keys in pair mode
// without traits gives "Tastenpaar" and "Reihe 1" … "Reihe 4"; the same in single-key mode gives 8
// numbered labels.
TKeyGrid KeyGridLabels(int32_t code, int keys, bool singleKeys, int devices) {
    TKeyGrid g;
    int rows = keys;
    // One row per key, under a channel heading.
    if (HasDeviceTrait(code, DeviceTrait::ChannelRows)) {
        g.Header = QStringLiteral("Kanal ");
    } else if (singleKeys || code == DeviceCode::DoorbellButton ||
               code == DeviceCode::StandardSender) {
        // The two one-key codes are kept out of the pair branch, where 1 / 2 would leave no row.
        g.Header = QStringLiteral("Taste");
    } else {
        g.Header = QStringLiteral("Tastenpaar");
        // Integer division: each row stands for one key pair.
        rows = keys / 2;
    }
    // A module whose creation stopped early (or a 401 stored in single-key mode) has fewer
    // devices than the rule's rows: each row must have its channel.
    rows = std::min(rows, devices);
    // Numbered labels are indented with spaces; the phone remote control counts from 0, so its 10
    // single keys are labelled 0 to 9.
    const bool numbered = singleKeys || HasDeviceTrait(code, DeviceTrait::NumberedRows);
    for (int r = 1; r <= rows; ++r) {
        if (numbered)
            g.Labels << QStringLiteral("        %1")
                            .arg(code == DeviceCode::PhoneRemoteControl ? r - 1 : r);
        else
            g.Labels << QStringLiteral("Reihe %1").arg(r);
    }
    return g;
}

// The panel buttons that light up for a 0-based channel. Example with 4 keys and channel 1:
// flush-mounted pairs give {2, 3}, single keys or flush single give {1}, and other pairs give {1,
// 3}, the key and its partner in the second half.
QList<int> PanelButtonsOfChannel(int32_t code, int keys, bool singleKeys, int channel) {
    if (flushMounted(code) && !singleKeys) return {2 * channel, 2 * channel + 1};
    if (singleKeys || flushMounted(code)) return {channel};
    return {channel, channel + keys / 2};
}

// The inverse of `PanelButtonsOfChannel`. A long-press id is first mapped back to its button.
// Example with 4 keys in pair mode: id 3 gives channel 1 (3 − 2); on a flush-mounted sender id 3
// gives 3 / 2 = 1.
int ChannelOfPanelButton(int32_t code, int keys, bool singleKeys, int id) {
    if (id >= kLongPressOffset) id -= kLongPressOffset;
    if (singleKeys) return id;
    if (flushMounted(code)) return id / 2;
    return id >= keys / 2 ? id - keys / 2 : id;
}

// A device without address bytes (`Count` 0) shows an empty cell; any other device shows its RZ64
// address in grouped form.
QString AddressCellText(const TDevice& device) {
    if (device.DAdr.Count == 0) return {};
    return GroupAddressText(FormatDeviceAddress(kAddrRz64, device.DAdr));
}

// ---- The window
// ------------------------------------------------------------------------------------

TBinSensorF::TBinSensorF(QWidget* parent) : TModuleDialog(kBinSensorForm, parent) {
    // The module part: model row, name field, the picture head (hidden until a model with a
    // picture shows it), and the single-key box.
    ModulPnl = namedPanel(this, "ModulPnl");
    ModulPictPnl = makeFramedHead(ModulPnl);
    makeModuleNameEdit(ModulPnl);
    ModulPictPnl->hide();
    // Checked means single-key mode: `singleKeys` reads it, and `StoreData` stores it as `MMod` 2
    // (checked) or 1.
    ChannelModeCB =
        named(new QCheckBox(QStringLiteral("D&oppelte Kanalanzahl"), ModulPnl), "ChannelModeCB");
    auto* modul = new QVBoxLayout(ModulPnl);
    auto* modelRow = new QHBoxLayout;
    modelRow->addWidget(BezLb, 1);
    modelRow->addWidget(new QLabel(QStringLiteral("Modul"), ModulPnl));
    modelRow->addWidget(ModTypLb);
    modul->addLayout(modelRow);
    // Kept as a member so `SetupForType` can hide the caption together with `ModNamEdt`.
    modNamLb_ = new QLabel(QStringLiteral("Modul - Bezeichnung"), ModulPnl);
    modul->addWidget(modNamLb_);
    modul->addWidget(ModNamEdt);
    // The order of these widgets matters: `SetupForType` inserts the action panel at index 3 of
    // this layout.
    modul->addWidget(ModulPictPnl, 0, Qt::AlignHCenter);
    modul->addWidget(ChannelModeCB);
    modul->addStretch();

    // The shared names form; it sits above the grid in the right column.
    Panel5 = makeNamesForm();

    // The device part: location, LAN index, symbol, view choice and notes.
    Panel1 = namedPanel(this, "Panel1");
    StandortEdt = named(new QLineEdit(Panel1), "StandortEdt");
    LANIdxCB = named(new QComboBox(Panel1), "LANIdxCB");
    Image2 = named(new TImage(Panel1), "Image2");
    Image2->setFixedSize(48, 48);
    GetSymBtn = named(new QPushButton(QStringLiteral("S&ymbol laden"), Panel1), "GetSymBtn");
    DelSymBtn = named(new QPushButton(QStringLiteral("Symbol &löschen"), Panel1), "DelSymBtn");
    DelSymBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    PnlSelect = named(
        new TRadioGroup(QStringLiteral("Darstellung ohne Hintergrundbitmap"),
                        {QStringLiteral("Textrahmen"), QStringLiteral("Objektrahmen")}, Panel1),
        "PnlSelect");
    Memo1 = MakeTextBox(Panel1, "Memo1");
    Memo1->setFixedHeight(60);
    auto* device = new QGridLayout(Panel1);
    auto* deviceForm = new QFormLayout;
    deviceForm->addRow(QStringLiteral("Standort"), StandortEdt);
    deviceForm->addRow(QStringLiteral("WLAN-Index"), LANIdxCB);
    device->addLayout(deviceForm, 0, 0, 1, 3);
    device->addWidget(new QLabel(QStringLiteral("Symbol"), Panel1), 1, 0);
    device->addWidget(Image2, 2, 0, 2, 1);
    device->addWidget(GetSymBtn, 2, 1);
    device->addWidget(DelSymBtn, 3, 1);
    device->addWidget(PnlSelect, 4, 0, 1, 3);
    device->addWidget(new QLabel(QStringLiteral("Notiz"), Panel1), 5, 0);
    device->addWidget(Memo1, 6, 0, 1, 3);

    // Grid rows are 0-based in Qt, but this class counts them from 1; `setCell` and `cell`
    // subtract the one.
    SteGrid = named(
        MakeCellGrid(this,
                     {QStringLiteral("Taste"), QStringLiteral("Makro"), QStringLiteral("Adresse")},
                     {62, 87, 92}, 1),
        "SteGrid");
    SteGrid->verticalHeader()->setDefaultSectionSize(18);
    // Wide enough for the heading "Tastenpaar" and a grouped address in this platform's font.
    SteGrid->setColumnWidth(0, 80);
    SteGrid->setColumnWidth(kColumnAddress, 112);
    SteGrid->setMinimumWidth(80 + 87 + 112 + 24);
    // A child of the viewport so `PlaceOverCell` can lay it over an address cell; it stays hidden
    // until such a cell is chosen with editing enabled.
    AdrInp = named(new TZBKSpezInp(SteGrid->viewport()), "AdrInp");
    AdrInp->hide();

    WorkMakro = named(new QPushButton(QStringLiteral("Makro &bearbeiten"), this), "WorkMakro");
    SelectMakroBtn =
        named(new QPushButton(QStringLiteral("Makro &auswahlen"), this), "SelectMakroBtn");
    DelMakroBtn = named(new QPushButton(QStringLiteral("Makro lös&chen"), this), "DelMakroBtn");
    DelMakroBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    RecAdrBtn = named(new QPushButton(QStringLiteral("Adresse &empfangen"), this), "RecAdrBtn");
    DelAdrBtn = named(new QPushButton(QStringLiteral("A&dresse löschen"), this), "DelAdrBtn");
    DelAdrBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    // Shown only while "Adressfelder freigeben" is checked, and hidden again while the address
    // editor has focus.
    DelAdrBtn->hide();
    AdressEditCB =
        named(new QCheckBox(QStringLiteral("Adressfelder freigeben"), this), "AdressEditCB");
    makeCloseButton(QStringLiteral("&Schliessen"));
    makeHelpButton();
    makeStatusBar({ModNamEdt, ObjBezEdt, StandortEdt});

    QBoxLayout* gridButtons =
        Stack(new QVBoxLayout, {WorkMakro, SelectMakroBtn, DelMakroBtn, RecAdrBtn, DelAdrBtn,
                                AdressEditCB, TPart::Room(0)});
    QBoxLayout* gridRow = Stack(new QHBoxLayout, {{SteGrid, 1}, gridButtons});
    QBoxLayout* right = Stack(new QVBoxLayout, {Panel5, {gridRow, 1}});
    arrangeButtonRow({}, {OKBtn, HelpBtn});
    // Three columns: the module part, the device part, and the names form with the grid; only the
    // last one stretches.
    auto* layout = new QGridLayout(this);
    layout->addWidget(ModulPnl, 0, 0);
    layout->addWidget(Panel1, 0, 1);
    layout->addLayout(right, 0, 2);
    layout->addWidget(ButtonRow, 1, 0, 1, 3);
    layout->addWidget(StatusBar, 2, 0, 1, 3);
    layout->setColumnStretch(2, 1);

    // FormCreate.
    ObjNamEdt->Setup(1, 32, 1, this);
    // Address learning is offered only when `AddressLearningAllowed` says so; `applyProtection`
    // may disable the button as well.
    RecAdrBtn->setEnabled(AddressLearningAllowed());
    // The first row counts as chosen, so `StoreChannel` and `CheckAddress` read its address cell
    // before any cell is clicked; a value of 0 or less would make both skip the address.
    lastRow_ = 1;
    FillLanIndexBox(LANIdxCB);
    setToolTipDuration(EinstData.SHOWHINT ? -1 : 0);

    connect(ObjNamEdt, &TExtInpEdt::Notify, this, &TBinSensorF::ControlMessage);
    connect(AdrInp, &TZBKSpezInp::Notify, this, &TBinSensorF::ControlMessage);
    // Through `eventFilter`, focus entering `AdrInp` hides the delete button, and leaving it
    // commits the typed address.
    for (QWidget* w : {static_cast<QWidget*>(ObjNamEdt), static_cast<QWidget*>(AdrInp),
                       static_cast<QWidget*>(ModNamEdt)})
        w->installEventFilter(this);
    // `gridCellChosen` passes the cell on 1-based, and ignores it while `moving_` is set or when
    // the index is negative.
    connect(SteGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { gridCellChosen(row, column); });
    // A double-click anywhere in the grid opens the macro editor of the channel shown.
    connect(SteGrid, &QTableWidget::cellDoubleClicked, this, &TBinSensorF::WorkMakroClick);
    connect(ChannelModeCB, &QCheckBox::toggled, this, &TBinSensorF::ChannelModeCBClick);
    ConnectClicks(this, {{WorkMakro, &TBinSensorF::WorkMakroClick},
                         {SelectMakroBtn, &TBinSensorF::SelectMakroBtnClick},
                         {DelMakroBtn, &TBinSensorF::DelMakroBtnClick},
                         {RecAdrBtn, &TBinSensorF::RecAdrBtnClick},
                         {AdressEditCB, &TBinSensorF::AdressEditCBClick},
                         {DelAdrBtn, &TBinSensorF::DelAdrBtnClick},
                         {GetSymBtn, &TBinSensorF::GetSymBtnClick},
                         {DelSymBtn, &TBinSensorF::DelSymBtnClick}});
    connect(PnlSelect, &TRadioGroup::Click, this, &TBinSensorF::PnlSelectClick);
}

TBinSensorF::~TBinSensorF() = default;

// 0 while no module is being edited.
int TBinSensorF::deviceCount() const {
    const TPSModul* m = edited().Get();
    return m ? static_cast<int>(m->Devices.size()) : 0;
}

// The channel is 0-based; the result is nullptr without a module or when the channel is out of
// range.
TDevice* TBinSensorF::deviceAt(int channel) const {
    const TPSModul* m = edited().Get();
    if (!m || channel < 0 || channel >= m->Devices.size()) return nullptr;
    return m->Devices[channel].Get();
}

bool TBinSensorF::singleKeys() const {
    return ChannelModeCB->isChecked();
}

int TBinSensorF::GridRows() const {
    return SteGrid->rowCount();
}

// `row` is 1-based.
void TBinSensorF::setCell(int row, int column, const QString& text) {
    SetCellText(SteGrid, row - 1, column, text);
}

QString TBinSensorF::cell(int row, int column) const {
    return CellText(SteGrid, row - 1, column);
}

// Refreshes the macro and address cells of a 1-based row from its device; the label column is left
// alone, and a row without a device stays untouched.
void TBinSensorF::fillRow(int row) {
    const TDevice* d = deviceAt(row - 1);
    if (!d) return;
    const TPSObj* o = d->ObjHandle.Get();
    setCell(row, kColumnMacro, o ? KeyAssignmentText(*o) : QString());
    setCell(row, kColumnAddress, AddressCellText(*d));
}

// Call order: type and model first, then the panel, picture and box, then the grid, the first
// channel and the channel mode. `readOnly` only makes the two name fields read-only.
void TBinSensorF::SetupForType(bool readOnly, int32_t typeCode) {
    if (readOnly) {
        ModNamEdt->setReadOnly(true);
        ObjNamEdt->setReadOnly(true);
    }
    TypeCode = typeCode;
    AdrInp->Setup(1, 1, this);
    const TPSModul* m = edited().Get();
    ShowModuleName(ModNamEdt, m ? m->MName : QString());
    BezLb->setText(ModNamEdt->text());
    ModTypLb->setText(ModuleModelName(typeCode));

    const TSenderModel* model = FindSenderModel(typeCode);
    // Codes missing from the table take one key per device.
    Keys = model ? model->Keys : deviceCount();
    // Only models that name a panel get one; for all others `ActionPanel` stays null, and each
    // panel call below is guarded for that.
    if (model && model->Panel) {
        ActionPanel = named(new TEActPanel(ModulPnl), "ActionPanel");
        ActionPanel->OwnerHandle = this;
        BuildActionPanel(ActionPanel, 1, static_cast<int16_t>(model->PanelLeft),
                         static_cast<int16_t>(model->PanelTop), QString::fromLatin1(model->Panel));
        // Index 3 is just after the name field and before the picture head, going by the
        // constructor's order.
        static_cast<QVBoxLayout*>(ModulPnl->layout())
            ->insertWidget(3, ActionPanel, 0, Qt::AlignHCenter);
        // Keeps the panel at its built size so the layout cannot stretch it.
        ActionPanel->setFixedSize(ActionPanel->size());
        connect(ActionPanel, &TEActPanel::Notify, this, &TBinSensorF::ControlMessage);
        // The remote control's indicator starts unset, and shift starts off.
        if (typeCode == DeviceCode::RemoteControl) {
            TShapeBtnRec r = InitShapeBtnRec();
            r.Id = kIndicatorId;
            r.Top = 22;
            r.Left = 25;
            r.Width = 9;
            r.Height = 9;
            r.PenWidth = 0;
            r.Shape = kShapeCircle;
            r.PenStyle = kPenClear;
            r.PenMode = kPenModeNop;
            r.SetColor = 0x0000FF;
            // Unseen until it is set.
            r.BrushStyle = kBrushClear;
            ActionPanel->AddShapeBtn(r);
            ActionPanel->ActivateShapeBtnID(kIndicatorId, false);
            shift_ = false;
        }
    }
    if (model && model->Picture) {
        ModulPictPnl->show();
        LoadModulePicture();
    }
    // The single-key box is hidden for unknown codes and for models without it.
    ChannelModeCB->setVisible(model && model->Box);
    // With the name hidden, `StoreChannel` and `StoreData` name the module after its object.
    if (model && model->HideModuleName) {
        ModNamEdt->hide();
        modNamLb_->hide();
    }

    // The rows with their "Adresse" and "Makro" cells first: checking the box below stores the
    // first channel from its row.
    LabelChannelGrid();
    // The first device is loaded before the mode box is set, so a toggle there has a channel to
    // check and store.
    channel_ = 0;
    LoadData();
    // With `previous_` at -1 the next `SelectChannel` stores nothing, so nothing from before
    // loading is written back.
    previous_ = -1;
    selected_ = 0;
    // `MMod` 1 means pair mode; any other value, or no module, is read as single-key mode. Only a
    // real change fires `ChannelModeCBClick`.
    ChannelModeCB->setChecked(m && m->MMod != 1);
    // Relabels the grid for the mode now set; `AktChannelChange` then selects channel 0 on the
    // grid and the panel.
    LabelChannelGrid();
    AktChannelChange();
}

// Loads the channel shown into the fields. If `loadObjectNames` finds no object, the rest of the
// fields keep their old contents.
void TBinSensorF::LoadData() {
    TDevice* d = deviceAt(channel_);
    TPSObj* o = loadObjectNames(d);
    if (!o) return;
    PnlSelect->SetItemIndex(o->PnlViewIdx);
    Memo1->setPlainText(o->Noti.join(u'\n'));
    // The symbol comes from the "1B:" key of the state info; the image is cleared when there is no
    // state info or the code cannot be loaded.
    if (o->OZustInfo.isEmpty() || !LoadPictureCode(GetKeyValue("1B:", o->OZustInfo), Image2))
        Image2->Clear();
    SelectLanIndex(LANIdxCB, d->DAdr.Type);
    // Run on every load. It only disables controls and never enables them again.
    applyProtection();
}

void TBinSensorF::applyProtection() {
    if (IsLocked(Rights::Macros))
        for (QWidget* w : {static_cast<QWidget*>(SteGrid), static_cast<QWidget*>(WorkMakro),
                           static_cast<QWidget*>(SelectMakroBtn),
                           static_cast<QWidget*>(DelMakroBtn), static_cast<QWidget*>(ObjNamEdt)})
            w->setEnabled(false);
    if (IsLocked(Rights::ModuleWindows | Rights::ModuleConfig))
        for (QWidget* w : {static_cast<QWidget*>(LANIdxCB), static_cast<QWidget*>(RecAdrBtn),
                           static_cast<QWidget*>(DelAdrBtn), static_cast<QWidget*>(ObjNamEdt),
                           static_cast<QWidget*>(ModNamEdt), static_cast<QWidget*>(Memo1),
                           static_cast<QWidget*>(StandortEdt)})
            w->setEnabled(false);
    if (IsLocked(Rights::SymbolsViews))
        for (QWidget* w : {static_cast<QWidget*>(GetSymBtn), static_cast<QWidget*>(DelSymBtn),
                           static_cast<QWidget*>(PnlSelect), static_cast<QWidget*>(ObjBezEdt)})
            w->setEnabled(false);
}

// Writes the fields back into the channel's object and device. The address comes from the last
// chosen row's cell and is parsed as typed; a refused address keeps the old bytes but still takes
// the LAN interface.
void TBinSensorF::StoreChannel() {
    TDevice* d = deviceAt(channel_);
    TPSObj* o = Obj.Get();
    if (!d || !o) return;
    const QString code = CodeNameFromField(ObjNamEdt->text(), OldName, false);
    o->ObjName = code;
    storeDescription(*o, d, ObjBezEdt->text());
    // The type info is derived again from the first field of the state info, which may have
    // changed with the symbol.
    if (!o->OZustInfo.isEmpty()) o->OTypInfo = GetTypeInfo(GetField(1, o->OZustInfo));
    o->PnlViewIdx = static_cast<uint16_t>(std::max(0, PnlSelect->ItemIndex()));
    d->DNam = code;
    d->DOrt = StandortEdt->text();
    if (lastRow_ > 0) {
        // The row of the channel being stored holds its address.
        QString refusal;
        const std::optional<TDeviceAddress> a =
            ParseDeviceAddress(kAddrRz64, kTargetRadio,
                               CompactAddressText(cell(channel_ + 1, kColumnAddress)), &refusal);
        if (a)
            d->DAdr = *a;
        else
            ShowErrorBox(refusal);
    }
    d->DAdr.Type = LanInterfaceOf(LANIdxCB);
    // An empty memo becomes an empty list, not one empty line.
    o->Noti = Memo1->toPlainText().isEmpty() ? QStringList() : Memo1->toPlainText().split(u'\n');
    // An empty name keeps the old name. Applying the edit carries a new one into the macros; one
    // that would make a macro line too long (refused with its reason where the name is checked)
    // leaves the object its old name then.
    if (code != OldName && code.trimmed().isEmpty()) {
        o->ObjName = OldName;
        d->DNam = OldName;
    }
    // Without its own field the module is named by its object, when the user renamed that.
    const bool renamed = o->ObjName != OldName;
    OldName = o->ObjName;
    // Runs only when the name field is hidden and the name changed.
    if (ModNamEdt->isHidden() && renamed)
        if (TPSModul* m = edited().Get()) StoreModuleName(*m, o->ObjName);
}

bool TBinSensorF::CheckObjectName() {
    return ::CheckObjectName(ObjNamEdt, Obj.Get(), OldName);
}

// With no device, or no chosen row, there is nothing to check. An address with bytes always
// passes. An empty address passes only if the device had none or the row was emptied with "Adresse
// löschen"; clearing the editor's text is not enough.
bool TBinSensorF::CheckAddress() {
    const TDevice* d = deviceAt(channel_);
    if (!d || lastRow_ <= 0) return true;
    const int row = channel_ + 1;
    QString refusal;
    const std::optional<TDeviceAddress> a = ParseDeviceAddress(
        kAddrRz64, kTargetRadio, CompactAddressText(cell(row, kColumnAddress)), &refusal);
    const bool hadAddress = d->DAdr.Count > 0;
    if (a && (a->Count > 0 || !hadAddress || clearedRows_.contains(row))) return true;
    // A text that could not be parsed shows the parser's reason; an address that parsed but is
    // empty shows the general refusal text.
    ShowErrorBox(a ? AddressRefusalText(kAddrRz64) : refusal);
    return false;
}

// Moves from `channel_` to `selected_`. The name is always checked; the address is checked and the
// old channel stored only when a different channel was shown before. On refusal `selected_` snaps
// back to the channel shown.
bool TBinSensorF::SelectChannel() {
    StatusBar->clearMessage();
    const bool storing = previous_ >= 0 && previous_ != selected_;
    if (!CheckObjectName() || (storing && !CheckAddress())) {
        selected_ = channel_;
        return false;
    }
    if (storing) StoreChannel();
    channel_ = selected_;
    previous_ = selected_;
    if (ActionPanel) ShowChannelOnPanel();
    LoadData();
    return true;
}

// Decides whether a press may go through. Only presses on the grid's viewport over a row other
// than the one shown are checked, in the same way `SelectChannel` checks them.
bool TBinSensorF::mayPressAt(QWidget* w, const QPoint& pos) {
    if (w != SteGrid->viewport()) return true;
    const int row = SteGrid->indexAt(pos).row();
    if (row < 0 || row == channel_) return true;
    // As `SelectChannel` checks it: refused here, the grid never moves off the channel shown.
    return CheckObjectName() && (previous_ < 0 || CheckAddress());
}

// After a selection, the grid's current cell moves to the channel's macro cell. When it is already
// there, Qt emits no `currentCellChanged`, so `SteGridSelectCell` is called directly.
void TBinSensorF::AktChannelChange() {
    if (!SelectChannel()) {
        // The grid goes back to the channel still shown.
        const QSignalBlocker quiet(SteGrid);
        SteGrid->setCurrentCell(channel_, lastColumn_);
        return;
    }
    if (channel_ < SteGrid->rowCount()) {
        if (SteGrid->currentRow() == channel_ && SteGrid->currentColumn() == kColumnMacro)
            SteGridSelectCell(kColumnMacro, channel_ + 1);
        else
            SteGrid->setCurrentCell(channel_, kColumnMacro);
    }
}

// Resets every shape first, so only the current channel's buttons stay set.
void TBinSensorF::ShowChannelOnPanel() {
    if (!ActionPanel) return;
    for (int i = 0; i < ActionPanel->ShapeCount(); ++i) ActionPanel->ResetShapeBtn(i);
    // On the remote control both keys are always set; shift is shown by the coloured shift button
    // and the indicator.
    if (TypeCode == DeviceCode::RemoteControl) {
        if (shift_) {
            ActionPanel->SetShapeBtnColor(kShiftButton, kSilver);
            ActionPanel->SetShapeBtnID(kIndicatorId);
        }
        ActionPanel->SetShapeBtn(0);
        ActionPanel->SetShapeBtn(1);
        return;
    }
    for (int id : PanelButtonsOfChannel(TypeCode, Keys, singleKeys(), channel_))
        ActionPanel->SetShapeBtnID(id);
}

// Rebuilds the rows for the current mode with signals blocked, so no cell selection fires during
// the rebuild.
void TBinSensorF::LabelChannelGrid() {
    const TKeyGrid g = KeyGridLabels(TypeCode, Keys, singleKeys(), deviceCount());
    const QSignalBlocker quiet(SteGrid);
    SteGrid->setRowCount(static_cast<int>(g.Labels.size()));
    SteGrid->setHorizontalHeaderLabels(
        {g.Header, QStringLiteral("Makro"), QStringLiteral("Adresse")});
    for (int r = 1; r <= g.Labels.size(); ++r) {
        setCell(r, 0, g.Labels[r - 1]);
        fillRow(r);
    }
    // Marks each object used only when its channel has a row. Example: 8 devices in pair mode with
    // 8 keys give 4 rows, so channels 4 to 7 become unused.
    for (int c = 0; c < deviceCount(); ++c)
        if (TDevice* d = deviceAt(c))
            if (TPSObj* o = d->ObjHandle.Get()) o->Used = c < g.Labels.size();
}

void TBinSensorF::gridCellChosen(int gridRow, int gridColumn) {
    if (moving_ || gridRow < 0 || gridColumn < 0) return;
    SteGridSelectCell(gridColumn, gridRow + 1);
}

// `column` is 0-based and `row` is 1-based. The address editor is placed before the channel switch
// and hidden again when the switch is refused; `lastColumn_` and `lastRow_` change only on
// success.
void TBinSensorF::SteGridSelectCell(int column, int row) {
    AdrInp->hide();
    if (column == kColumnAddress) {
        if (AdressEditCB->isChecked()) {
            PlaceOverCell(SteGrid, AdrInp, row - 1, column);
            AdrInp->SetText(CompactAddressText(cell(row, column)));
            AdrInp->show();
            AdrInp->setFocus();
            AdrInp->setSelection(0, 1);
        } else {
            ShowErrorBox(QString::fromUtf8(kAddressLocked));
        }
    }
    selected_ = row - 1;
    if (!SelectChannel()) {
        const QSignalBlocker quiet(SteGrid);
        SteGrid->setCurrentCell(channel_, lastColumn_);
        AdrInp->hide();
        return;
    }
    lastColumn_ = column;
    lastRow_ = row;
    // The remote control's shifted channels: in single-key mode channels 2 and 3 are shifted; in
    // pair mode channel 1 is.
    if (TypeCode == DeviceCode::RemoteControl) shift_ = singleKeys() ? channel_ > 1 : channel_ != 0;
    if (ActionPanel) ShowChannelOnPanel();
}

// Stores the channel with its current mode before the grid is relabelled for the new one.
void TBinSensorF::ChannelModeCBClick() {
    if (!CheckObjectName() || !CheckAddress()) {
        // The mode stays until the channel's name and address can be stored.
        const QSignalBlocker quiet(ChannelModeCB);
        // Signals are blocked so that undoing the toggle does not call this handler again.
        ChannelModeCB->setChecked(!ChannelModeCB->isChecked());
        return;
    }
    StoreChannel();
    LabelChannelGrid();
    // The remote control keeps its shift state across the change: a shifted channel becomes row 2
    // in single-key mode and row 1 in pair mode.
    if (TypeCode == DeviceCode::RemoteControl) selected_ = shift_ ? (singleKeys() ? 2 : 1) : 0;
    // A channel beyond the new rows gives way to the first.
    if (selected_ >= SteGrid->rowCount()) selected_ = 0;
    AktChannelChange();
}

// An open address editor is committed first, so `CheckAddress` reads the typed text from the cell.
bool TBinSensorF::CheckData() {
    if (!CheckObjectName()) return false;
    if (!AdrInp->isHidden()) AdrInpExit();
    return CheckAddress();
}

// A refused module name sets the focus back and returns false before anything of the channel is
// stored.
bool TBinSensorF::StoreData() {
    if (TPSModul* m = edited().Get()) {
        if (!ModNamEdt->isHidden() && ModNamEdt->text() != m->MName &&
            !StoreModuleName(*m, ModNamEdt->text())) {
            ModNamEdt->setFocus();
            return false;
        }
        // Without its own field the module is named by its object (the master-slave sensor):
        // that name obeys the module names' rule too, before anything of the channel is stored.
        const QString code = BlanksToUnderscores(ObjNamEdt->text());
        if (ModNamEdt->isHidden() && !NameUnedited(ObjNamEdt->text(), OldName) &&
            !code.trimmed().isEmpty() && code != m->MName && !StoreModuleName(*m, code)) {
            ObjNamEdt->setFocus();
            return false;
        }
        // The mode is stored as 2 for single keys and 1 for pairs, which is how `SetupForType`
        // reads it back.
        m->MMod = static_cast<int16_t>(singleKeys() ? 2 : 1);
    }
    StoreChannel();
    return true;
}

bool TBinSensorF::ObjNamEdtExit() {
    if (CheckObjectName()) return true;
    ObjNamEdt->setFocus();
    return false;
}

void TBinSensorF::WorkMakroClick() {
    TPSObj* o = Obj.Get();
    if (!o) return;
    // Without a chosen row, the row of the channel shown counts as chosen.
    if (lastRow_ <= 0) lastRow_ = channel_ + 1;
    // A learnt or typed address, a location or a name not yet stored stays as it is.
    editObjectKeepingEntries(*o, PnlSelect);
    // The macro cell shows the assignment text as the editor left it.
    setCell(channel_ + 1, kColumnMacro, KeyAssignmentText(*o));
}

// A macro can be chosen only when there are no statements, or when the only statement (from its
// third character on) starts with "Makro ausführen".
void TBinSensorF::SelectMakroBtnClick() {
    TPSObj* o = Obj.Get();
    if (!o) return;
    if (!o->Pgm.isEmpty()) {
        const bool oneCall = o->Pgm.size() == 1 &&
                             o->Pgm.first().mid(2).startsWith(QStringLiteral("Makro ausführen"));
        if (!oneCall) {
            ShowErrorBox(QString::fromUtf8(kOnlyWithoutStatements));
            return;
        }
    }
    TSelectMakroF choice(this);
    choice.Setup(3, QString(), o->ObjName);
    if (choice.exec() != QDialog::Accepted || choice.Statement.isEmpty()) return;
    // The old call gives way only now: a cancelled choice keeps it.
    o->Pgm = QStringList{QStringLiteral("-&") + BuildChoiceStatement(1, choice.Statement)};
    setCell(channel_ + 1, kColumnMacro, choice.Statement);
}

// A single statement is deleted without asking; two or more need a Yes.
void TBinSensorF::DelMakroBtnClick() {
    TPSObj* o = Obj.Get();
    if (!o) return;
    if (o->Pgm.isEmpty()) {
        ShowErrorBox(QString::fromUtf8(kNoMacro));
        return;
    }
    if (o->Pgm.size() > 1 && AskUser(QString::fromUtf8(kDeleteStatements).arg(o->Pgm.size()),
                                     QString(), BoxButtons::YesNo, BoxIcon::Warning) != IdYes)
        return;
    o->Pgm.clear();
    setCell(channel_ + 1, kColumnMacro, KeyAssignmentText(*o));
}

// The learnt address goes only into the grid cell; `StoreChannel` writes it to the device later.
// The row no longer counts as cleared, and an address another device already has is warned of.
void TBinSensorF::RecAdrBtnClick() {
    TDevice* d = deviceAt(channel_);
    if (!d) return;
    if (lastRow_ <= 0) lastRow_ = channel_ + 1;
    const std::optional<TDeviceAddress> a = LearnDeviceAddress(
        {d->Handle, QString::fromUtf8(kSensorLearnPrompt), LanIndexOf(LANIdxCB), 2, true});
    if (!a) return;
    setCell(channel_ + 1, kColumnAddress, GroupAddressText(FormatDeviceAddress(kAddrRz64, *a)));
    clearedRows_.remove(channel_ + 1);
    WarnAddressInUse(*a, d->Handle);
}

// Checking moves the current cell to the macro column of the last chosen row and shows the delete
// button. Unchecking commits an editor that is open over an address cell, then hides the editor
// and the button.
void TBinSensorF::AdressEditCBClick() {
    if (AdressEditCB->isChecked()) {
        SteGrid->setCurrentCell(std::max(0, lastRow_ - 1), kColumnMacro);
        DelAdrBtn->show();
    } else {
        if (SteGrid->currentColumn() == kColumnAddress && !AdrInp->isHidden()) AdrInpExit();
        AdrInp->hide();
        DelAdrBtn->hide();
    }
}

void TBinSensorF::AdrInpEnter() {
    DelAdrBtn->hide();
}

// Writes the editor's text into the row it was placed over. Texts of 12 or more characters are
// grouped for display; shorter ones stay as typed. A non-empty text stops the row from counting as
// cleared.
void TBinSensorF::AdrInpExit() {
    if (AdrInp->isHidden()) return;
    AdrInp->Validate();
    const QString digits = AdrInp->Text();
    setCell(lastRow_, kColumnAddress, digits.size() < 12 ? digits : GroupAddressText(digits));
    if (!digits.isEmpty()) clearedRows_.remove(lastRow_);
    AdrInp->hide();
    if (AdressEditCB->isChecked()) DelAdrBtn->show();
}

// Falls back to the grid's current row when no row was chosen. Recording the row lets
// `CheckAddress` accept its empty cell even if the device had an address.
void TBinSensorF::DelAdrBtnClick() {
    const int row = lastRow_ > 0 ? lastRow_ : SteGrid->currentRow() + 1;
    setCell(row, kColumnAddress, QString());
    clearedRows_.insert(row);
}

// Models with a chooser limit the symbol list by their code and mask. A numeric "OZ:" value in the
// chosen entry becomes the object's type.
void TBinSensorF::GetSymBtnClick() {
    TPSObj* o = Obj.Get();
    if (!o) return;
    const TSenderModel* model = FindSenderModel(TypeCode);
    std::optional<TSymbolList> list;
    if (model && model->Chooser) list = TSymbolList{model->ChooserCode, model->ChooserMask};
    const std::optional<QString> entry = AskObjectSymbol(this, *o, ObjNamEdt->text(), list);
    if (!entry) return;
    bool ok = false;
    const int type = GetKeyValue("OZ:", *entry).toInt(&ok);
    if (ok) o->ObjTypO = static_cast<int16_t>(type);
    TakeChannelSymbol(*o, *entry, Image2);
}

// Stored at once; an index of -1 (nothing chosen) is stored as 0.
void TBinSensorF::PnlSelectClick() {
    if (TPSObj* o = Obj.Get())
        o->PnlViewIdx = static_cast<uint16_t>(std::max(0, PnlSelect->ItemIndex()));
}

// On the remote control, the shift button toggles `shift_`, and every button selects channel 1
// when shifted and channel 0 otherwise. Example: shift off, shift pressed → shift on, channel 1.
// Other models map the button through `ChannelOfPanelButton`.
void TBinSensorF::ControlMessage(int message, int wParam, int lParam) {
    if (message == WM_SHAPEBTNCLICK) {
        int id = lParam >= kLongPressOffset ? lParam - kLongPressOffset : lParam;
        int channel = 0;
        if (TypeCode == DeviceCode::RemoteControl) {
            if (id == kShiftButton) {
                shift_ = !shift_;
                channel = shift_ ? 1 : 0;
            } else {
                channel = shift_ ? 1 : 0;
            }
        } else {
            channel = ChannelOfPanelButton(TypeCode, Keys, singleKeys(), id);
        }
        // A button whose channel has no row (and no device) selects nothing.
        if (channel < 0 || channel >= SteGrid->rowCount() || !deviceAt(channel)) return;
        selected_ = channel;
        AktChannelChange();
        return;
    }
    // Address-check reports are shown only when `wParam` is 1; all other reports go to
    // `showControlReport`.
    if (message == WM_ADDRINPUTCHECK && wParam != 1) return;
    showControlReport(message, lParam);
}

// Focus entering the address editor hides the delete button; `exitLeftField` commits the editor
// when focus leaves it. The event is then passed on.
bool TBinSensorF::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == AdrInp) AdrInpEnter();
    exitLeftField(watched, event, AdrInp, [this] {
        AdrInpExit();
        return true;
    });
    return QDialog::eventFilter(watched, event);
}
