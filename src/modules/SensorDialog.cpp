// The common part of the KWD sensor dialogs: module head, channel names and notes, address and
// interface with relearning, and the battery and time-out panels.
#include "modules/SensorDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include "model/Catalogue.h"
#include "model/Colors.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "modules/IOHdw.h"
#include "modules/ModulAusw.h"
#include "modules/ModuleDialogParts.h"
#include "modules/ModuleTexts.h"
#include "view/ExtInpEdt.h"
#include "view/Image.h"
#include "view/Named.h"
#include "view/StorableText.h"

namespace {
// Character mode handed to the name field's Setup, together with the length limit kNameLength.
constexpr unsigned char kSensorNameMode = 1;
// Both values are in BGR order, as ColorFromBGR reads them, so 0xFF in the low byte is red.
constexpr int32_t kPanelOn = 0x000000FF;   // red
constexpr int32_t kPanelOff = 0x00C0C0C0;  // silver

}  // namespace

// Only the shared controls are built here; the derived dialog arranges them through namesPanel and
// fieldsPanel. makeSymbolControls must run before fieldsPanel, because fieldsPanel places Image2,
// GetSymBtn and DelSymBtn.
TSensorDialog::TSensorDialog(const char* formName, const QString& caption, const char* learnName,
                             const QString& learnCaption, const QString& helpTopic, QWidget* parent)
    : QDialog(parent),
      invalidNameText_(QString::fromUtf8(kInvalidObjectNameText)),
      helpTopic_(helpTopic) {
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(caption);
    setModal(true);

    BezLb = MakeModuleTitle(this);
    ModTypLb = named(new QLabel(this), "ModTypLb");
    ModNamEdt = named(new QLineEdit(this), "ModNamEdt");
    Image1 = MakeModulePicture(this);
    BattPnl = named(new QLabel(QStringLiteral("Batteriewarnung"), this), "BattPnl");
    TimeoutPnl = named(new QLabel(QStringLiteral("Zeitüberschreitung"), this), "TimeoutPnl");
    // Both panels start in the off colour; loadCommon sets them only when the object is bound to a
    // device.
    for (QLabel* p : {BattPnl, TimeoutPnl}) {
        p->setAutoFillBackground(true);
        p->setAlignment(Qt::AlignCenter);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        setPanel(p, false);
    }
    ObjNamEdt = named(new TExtInpEdt(this), "ObjNamEdt");
    // The field limits input to kNameLength characters and reports refused or excess characters
    // through Notify, which is wired to WMTextInputCheck below.
    ObjNamEdt->Setup(1, kNameLength, kSensorNameMode, this);
    ObjBezEdt = named(new QLineEdit(this), "ObjBezEdt");
    StandortEdt = named(new QLineEdit(this), "StandortEdt");
    AdressEdt = named(new QLineEdit(this), "AdressEdt");
    // The address stays read-only until "Adresse ändern" is checked. AdressEditCBClick makes the
    // enabled state follow the box.
    AdressEdt->setEnabled(false);
    AdressEditCB = named(new QCheckBox(QStringLiteral("Adresse ändern"), this), "AdressEditCB");
    learnBtn_ = named(new QPushButton(learnCaption, this), learnName);
    learnBtn_->setAutoDefault(false);
    LANIdxCB = named(new QComboBox(this), "LANIdxCB");
    FillLanIndexBox(LANIdxCB);
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setMaximumHeight(64);
    OKBtn = named(new QPushButton(QStringLiteral("&Schließen"), this), "OKBtn");
    OKBtn->setDefault(true);
    HelpBtn = named(new QPushButton(QStringLiteral("&Hilfe"), this), "HelpBtn");
    HelpBtn->setAutoDefault(false);
    StatusBar = named(new QStatusBar(this), "StatusBar");
    for (QLineEdit* text : {ModNamEdt, ObjBezEdt, StandortEdt}) KeepStorableText(text, StatusBar);
    StatusBar->setSizeGripEnabled(false);

    // The wait would take a running program's telegrams; without an interface nothing comes.
    learnBtn_->setEnabled(AddressLearningAllowed());

    // Focus loss on the two name fields is caught in eventFilter and stands for leaving the field.
    ObjNamEdt->installEventFilter(this);
    ModNamEdt->installEventFilter(this);
    connect(ObjNamEdt, &TExtInpEdt::Notify, this, &TSensorDialog::WMTextInputCheck);
    connect(AdressEditCB, &QCheckBox::clicked, this, &TSensorDialog::AdressEditCBClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TSensorDialog::HelpBtnClick);
}

// The group mask is stored so that GetSymBtnClick can pass it, together with TypeCode, to the
// chooser.
void TSensorDialog::makeSymbolControls(uint32_t groupMask) {
    symbolGroups_ = groupMask;
    Image2 = MakeSymbolImage(this);
    GetSymBtn = named(new QPushButton(QStringLiteral("&Symbol laden"), this), "GetSymBtn");
    DelSymBtn = named(new QPushButton(QStringLiteral("Symbol &löschen"), this), "DelSymBtn");
    for (QPushButton* b : {GetSymBtn, DelSymBtn}) b->setAutoDefault(false);
    connect(GetSymBtn, &QPushButton::clicked, this, &TSensorDialog::GetSymBtnClick);
    connect(DelSymBtn, &QPushButton::clicked, this, &TSensorDialog::DelSymBtnClick);
}

QGroupBox* TSensorDialog::namesPanel() {
    auto* panel = named(new QGroupBox(this), "Panel5");
    auto* names = new QGridLayout(panel);
    names->addWidget(new QLabel(QStringLiteral("Name"), panel), 0, 0);
    names->addWidget(ObjNamEdt, 0, 1);
    names->addWidget(new QLabel(QStringLiteral("Bezeichnung"), panel), 1, 0);
    names->addWidget(ObjBezEdt, 1, 1);
    return panel;
}

// A null besideSymbol leaves the cell right of the symbol buttons empty. Adding a widget to the
// grid reparents it into the panel.
QGroupBox* TSensorDialog::fieldsPanel(QWidget* besideSymbol) {
    auto* panel = named(new QGroupBox(this), "Panel1");
    auto* fields = new QGridLayout(panel);
    fields->addWidget(new QLabel(QStringLiteral("Standort"), panel), 0, 0);
    fields->addWidget(StandortEdt, 0, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Adresse"), panel), 1, 0);
    fields->addWidget(AdressEdt, 1, 1);
    fields->addWidget(AdressEditCB, 1, 2);
    fields->addWidget(learnBtn_, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("LAN-Index"), panel), 2, 0);
    fields->addWidget(LANIdxCB, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Symbol"), panel), 3, 0);
    fields->addWidget(Image2, 3, 1);
    auto* symbolButtons = new QVBoxLayout;
    symbolButtons->addWidget(GetSymBtn);
    symbolButtons->addWidget(DelSymBtn);
    fields->addLayout(symbolButtons, 3, 2);
    if (besideSymbol) fields->addWidget(besideSymbol, 3, 3);
    fields->addWidget(new QLabel(QStringLiteral("Notiz"), panel), 4, 0, Qt::AlignTop);
    fields->addWidget(Memo1, 4, 1, 1, 3);
    return panel;
}

// Without a loaded object the button does nothing. On a choice, ChooseObjectSymbol changes only
// the dialog's copy of the object and the picture.
void TSensorDialog::GetSymBtnClick() {
    if (TPSObj* o = Obj.Get())
        ChooseObjectSymbol(this, *o, ObjNamEdt->text(), TypeCode, symbolGroups_, Image2);
}

// The picture is cleared even when no object is loaded.
void TSensorDialog::DelSymBtnClick() {
    if (TPSObj* o = Obj.Get()) o->OZustInfo.clear();
    Image2->Clear();
}

// Runs on every show: when hints are switched off in the settings, every child's tooltip is
// emptied.
void TSensorDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!EinstData.SHOWHINT)
        for (QWidget* w : findChildren<QWidget*>()) w->setToolTip(QString());
}

// The address is remembered so that checkCommon can take the shown text back without parsing it.
void TSensorDialog::showAddress(const TDeviceAddress& address) {
    shownAddress_ = address;
    AdressEdt->setText(FormatDeviceAddress(kAddrDecimal, address));
}

// The constructor turned on autoFillBackground, which is what makes the Window colour visible.
void TSensorDialog::setPanel(QLabel* panel, bool on) {
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, ColorFromBGR(on ? kPanelOn : kPanelOff));
    panel->setPalette(p);
}

TDevice* TSensorDialog::firstDevice() const {
    const TPSModul* m = Module.Get();
    return m && !m->Devices.isEmpty() ? m->Devices.first().Get() : nullptr;
}

// Returns null for a negative Channel or one past the end. For example, Channel 2 with two devices
// gives null.
TDevice* TSensorDialog::channelDevice() const {
    const TPSModul* m = Module.Get();
    return m && Channel >= 0 && Channel < m->Devices.size() ? m->Devices[Channel].Get() : nullptr;
}

// The read-only state is set even when there is no module. The module name goes into both the edit
// field and the title.
void TSensorDialog::setupHead(bool readOnly) {
    ModNamEdt->setReadOnly(readOnly);
    ObjNamEdt->setReadOnly(readOnly);
    const TPSModul* m = Module.Get();
    if (!m) return;
    LoadModulePicture(*m, Image1);
    ModNamEdt->setText(m->MName);
    BezLb->setText(m->MName);
    ModTypLb->setText(ModuleModelName(TypeCode));
}

// With no channel device, Obj becomes an empty handle and every field keeps its text. OldName
// keeps the code name with underscores; the name check and the store compare against it.
void TSensorDialog::loadCommon() {
    TDevice* dev = channelDevice();
    Obj = dev ? dev->ObjHandle : PPSObj();
    const TPSObj* o = Obj.Get();
    if (!o) return;
    ObjNamEdt->setText(UnderscoresToBlanks(o->ObjName));
    OldName = o->ObjName;
    ObjBezEdt->setText(o->OBez);
    StandortEdt->setText(dev->DOrt);
    Memo1->setPlainText(o->Noti.join(u'\n'));
    // The LAN box is selected from the channel device's interface index, DAdr.Type.
    SelectLanIndex(LANIdxCB, dev->DAdr.Type);
    // The panels show the flags of the device the object is bound to, which need not be the
    // channel device.
    if (const TDevice* bound = o->DevHandle.Get()) {
        setPanel(TimeoutPnl, bound->DTimeout);
        setPanel(BattPnl, bound->DBattery);
    }
}

// The name is checked first. The address is read only while its field is visible; a hidden field
// leaves `address` untouched and returns true. For example, with 1234 shown and the text still
// "1234", the remembered address is returned as is.
bool TSensorDialog::checkCommon(TDeviceAddress& address) {
    if (!CheckObjectName()) return false;
    if (!AdressEdt->isHidden()) {
        if (AdressEdt->text() == FormatDeviceAddress(kAddrDecimal, shownAddress_)) {
            address = shownAddress_;
            return true;
        }
        const std::optional<TDeviceAddress> read = AddressFromField(AdressEdt->text());
        if (!read) {
            // click() emits clicked, so AdressEditCBClick runs and enables the field before it
            // takes the focus; setChecked alone would leave the field disabled.
            if (!AdressEditCB->isChecked()) AdressEditCB->click();
            AdressEdt->setFocus();
            return false;
        }
        address = *read;
    }
    return true;
}

// OldName takes the stored code name, so a second store treats the field as unedited. The address
// is written before Type, so the LAN choice replaces the interface that came with the parsed
// address.
void TSensorDialog::storeCommon(const TDeviceAddress& address, const QList<TDevice*>& devices) {
    TPSObj* o = Obj.Get();
    if (!o) return;
    const QString name = StoreObjectCodeName(*o, ObjNamEdt->text(), OldName);
    OldName = name;
    o->OBez = ObjBezEdt->text();
    if (TDevice* dev = channelDevice()) {
        dev->DNam = name;
        dev->DBez = o->OBez;
        dev->DOrt = StandortEdt->text();
    }
    o->Noti = Memo1->toPlainText().split(u'\n');
    // An empty memo splits into one empty string; it is stored as no notes at all.
    if (o->Noti == QStringList{QString()}) o->Noti.clear();
    const int32_t line = LanInterfaceOf(LANIdxCB);
    for (TDevice* dev : devices) {
        // Null entries in `devices` are skipped.
        if (!dev) continue;
        if (!AdressEdt->isHidden()) dev->DAdr = address;
        dev->DAdr.Type = line;
    }
}

// No module, or a name that did not change, counts as success. On a refusal the field shows the
// stored name again and the result is false.
bool TSensorDialog::storeModuleName() {
    TPSModul* m = Module.Get();
    if (!m || ModNamEdt->text() == m->MName) return true;
    if (StoreModuleName(*m, ModNamEdt->text())) return true;
    ModNamEdt->setText(m->MName);
    return false;
}

// The status bar is cleared first, so an older character report does not stay beside the check's
// result.
bool TSensorDialog::CheckObjectName() {
    StatusBar->clearMessage();
    return ::CheckObjectName(ObjNamEdt, Obj.Get(), OldName, invalidNameText_);
}

void TSensorDialog::ObjNamEdtExit() {
    CheckObjectName();
}

// The title follows the typed module name at once, before anything is stored.
void TSensorDialog::ModNamEdtExit() {
    BezLb->setText(ModNamEdt->text());
}

void TSensorDialog::HelpBtnClick() {
    ShowHelpTopic(helpTopic_);
}

void TSensorDialog::AdressEditCBClick() {
    AdressEdt->setEnabled(AdressEditCB->isChecked());
}

void TSensorDialog::WMTextInputCheck(int message, int, int lParam) {
    // The name field reports "cleared" at the keystroke after a refusal; the refusal stays told
    // until the next report of another kind, so a word typed on still shows why it lost a letter.
    if (lParam == kInputCleared) return;
    StatusBar->showMessage(InputReportText(message, lParam));
}

// Without a channel device nothing is learned. The LAN index comes from the box's current choice,
// not from the stored one. A learned address is shown and remembered, so checkCommon takes it
// without parsing; no result leaves the field as it was.
void TSensorDialog::relearn(const QString& prompt, int startCommands) {
    TDevice* dev = channelDevice();
    if (!dev) return;
    TLearnRequest request;
    request.Device = dev->Handle;
    request.Prompt = prompt;
    request.LanIndex = LanIndexOf(LANIdxCB);
    request.StartCommands = startCommands;
    request.CheckStart = false;
    if (const std::optional<TDeviceAddress> a = LearnDeviceAddress(request)) showAddress(*a);
}

// Focus lost to a popup or to another window does not count as leaving a field. The name check
// runs only while the name field can be edited. The event is always passed on to the base filter.
bool TSensorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool left = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
        if (left && watched == ObjNamEdt && ObjNamEdt->isEnabled() && !ObjNamEdt->isReadOnly())
            ObjNamEdtExit();
        if (left && watched == ModNamEdt) ModNamEdtExit();
    }
    return QDialog::eventFilter(watched, event);
}
