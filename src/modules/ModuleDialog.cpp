// The module-dialog skeleton: the shared parts (head, names, address with learning, LAN index,
// symbol, button row, status bar) and the close through the dialog's check and store hooks.
#include "modules/ModuleDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include "editing/ObjectEditorDoor.h"
#include "model/Catalogue.h"
#include "model/Colors.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "modules/IOHdw.h"
#include "modules/ModuleCreation.h"
#include "modules/ModuleDialogParts.h"
#include "modules/ModuleDialogs.h"
#include "modules/ModuleTexts.h"
#include "view/ExtInpEdt.h"
#include "view/FormParts.h"
#include "view/Image.h"
#include "view/Named.h"
#include "view/RadioGroup.h"
#include "view/StorableText.h"

namespace {
constexpr unsigned char kSensorNameMode = 1;
constexpr int32_t kStatePanelOn = 0x000000FF;   // red
constexpr int32_t kStatePanelOff = 0x00C0C0C0;  // silver

// The widget a click gives the focus to, found as the application finds it: `w` or the first of
// its parents that takes the focus by a click; null when none below the window does.
QWidget* clickFocusTarget(QWidget* w) {
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) return w;
    return nullptr;
}

}  // namespace

// Sees the mouse presses of the dialog's widgets before they do. The application gives the focus
// before it hands the press on: when a field refused to be left on that focus change (its box
// told why, the focus is back in it), the click stops there, and a press the dialog refuses of its
// own (`mayPressAt`) stops before it changes anything. Either way its release goes with it.
class TModuleDialog::TPressGuard : public QObject {
public:
    explicit TPressGuard(TModuleDialog* dialog) : QObject(dialog), dialog_(dialog) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != dialog_) return false;
        if (type == QEvent::MouseButtonRelease) {
            if (eatRelease_ != w) return false;
            eatRelease_ = nullptr;
            return true;
        }
        eatRelease_ = nullptr;
        QLineEdit* refused = std::exchange(dialog_->refusedLeave_, nullptr);
        QWidget* target = clickFocusTarget(w);
        // The dialog's own focus widget: under a window manager the box just closed has left
        // no active window yet (the manager activates the dialog a moment later), so the
        // application's focus widget is empty here and the press would be checked again.
        const bool leaveRefused =
            refused && target && target != refused && dialog_->focusWidget() == refused;
        if (!leaveRefused &&
            dialog_->mayPressAt(w, static_cast<QMouseEvent*>(event)->position().toPoint()))
            return false;
        eatRelease_ = w;
        return true;
    }

private:
    TModuleDialog* dialog_;
    QPointer<QWidget> eatRelease_;
};

TModuleDialog::TModuleDialog(const TModuleDialogForm& form, QWidget* parent)
    : QDialog(parent), invalidNameText_(QString::fromUtf8(kInvalidObjectNameText)), form_(form) {
    setObjectName(QString::fromLatin1(form.Name));
    setWindowTitle(QString::fromUtf8(form.Caption));
    if (form.Modal) setModal(true);
    new TPressGuard(this);
}

// ---- The button row and the status bar

QPushButton* TModuleDialog::rowButton(const QString& caption, const char* name) {
    if (!ButtonRow) {
        ButtonRow = named(new TButtonRow(this, {}), "ButtonRow");
        ButtonRow->KeepCreationOrder();
    }
    return ButtonRow->Make(caption, name);
}

QPushButton* TModuleDialog::makeCloseButton(const QString& caption) {
    OKBtn = rowButton(caption, "OKBtn");
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &TModuleDialog::OKBtnClick);
    return OKBtn;
}

QPushButton* TModuleDialog::makeHelpButton() {
    HelpBtn = rowButton(QStringLiteral("&Hilfe"), "HelpBtn");
    connect(HelpBtn, &QPushButton::clicked, this, &TModuleDialog::HelpBtnClick);
    return HelpBtn;
}

TButtonRow* TModuleDialog::arrangeButtonRow(std::initializer_list<QPushButton*> left,
                                            std::initializer_list<QPushButton*> right,
                                            Qt::Orientation orientation) {
    ButtonRow->SetOrientation(orientation);
    // Roles only for the place: the reset role stands before the stretch, the action role after
    // it; neither accepts nor rejects by itself.
    for (QPushButton* b : left) ButtonRow->Place(b, QDialogButtonBox::ResetRole);
    for (QPushButton* b : right) ButtonRow->Place(b, QDialogButtonBox::ActionRole);
    return ButtonRow;
}

QPushButton* TModuleDialog::plainButton(const char* name, const QString& caption) {
    auto* b = named(new QPushButton(caption, this), name);
    b->setAutoDefault(false);
    return b;
}

void TModuleDialog::showControlReport(int message, int lParam) {
    // The name field reports "cleared" at the keystroke after a refusal; the refusal stays told
    // until the next report of another kind, so a word typed on still shows why it lost a letter.
    if (message == WM_TEXTINPUTCHECK && lParam == kInputCleared) return;
    const QString text = ControlReportText(message, lParam);
    if (text.isEmpty())
        StatusBar->clearMessage();
    else
        StatusBar->showMessage(text);
}

TObjectEditorResult TModuleDialog::openObjectEditor(TPSObj& copy, const TObjectEditorStart& start) {
    // Before a module is given the edit is an empty one: it holds no copy, so the editor's OK
    // stores nothing.
    edited();
    return OpenObjectEditor(this, TObjectEditTarget(*edit_, copy), start);
}

TObjectEditorResult TModuleDialog::openMacroPage(TPSObj& copy) {
    // The error code with no error text shows the macro page with its first line; the user who
    // pressed "Makro" types into the macro, never into the general page's type list.
    return openObjectEditor(copy, {.Page = kObjectEditorMacroPage, .ErrCode = 1});
}

void TModuleDialog::editObjectKeepingEntries(TPSObj& obj, TRadioGroup* frameChoice) {
    const TEditorFields before(obj);
    openMacroPage(obj);
    const TEditorFields after(obj);
    if (after.OBez != before.OBez) ObjBezEdt->setText(obj.OBez);
    if (frameChoice && after.PnlViewIdx != before.PnlViewIdx)
        frameChoice->SetItemIndex(obj.PnlViewIdx);
    if (after.OZustInfo != before.OZustInfo) ShowObjectSymbol(obj, Image2);
}

QStatusBar* TModuleDialog::makeStatusBar(std::initializer_list<QLineEdit*> storableTexts) {
    StatusBar = named(new QStatusBar(this), "StatusBar");
    for (QLineEdit* text : storableTexts) KeepStorableText(text, StatusBar);
    StatusBar->setSizeGripEnabled(false);
    return StatusBar;
}

// ---- The parts of the radio-line actors and senders

QFrame* TModuleDialog::makeFramedHead(QWidget* panel) {
    BezLb = named(new QLabel(panel), "BezLb");
    QFont bold = BezLb->font();
    bold.setBold(true);
    BezLb->setFont(bold);
    ModTypLb = named(new QLabel(panel), "ModTypLb");
    QFrame* pictureFrame = namedPanel(panel, "ModulPictPnl");
    pictureFrame->setFixedSize(130, 110);
    Image1 = named(new TImage(pictureFrame), "Image1");
    Image1->setGeometry(2, 2, 126, 106);
    Image1->SetProportional(true);
    Image1->SetCenter(true);
    return pictureFrame;
}

QLineEdit* TModuleDialog::makeModuleNameEdit(QWidget* panel) {
    ModNamEdt = named(new QLineEdit(panel), "ModNamEdt");
    ModNamEdt->setMaxLength(kModuleNameLength);
    return ModNamEdt;
}

QFrame* TModuleDialog::makeNamesForm() {
    QFrame* panel = namedPanel(this, "Panel5");
    ObjNamEdt = named(new TExtInpEdt(panel), "ObjNamEdt");
    ObjBezEdt = named(new QLineEdit(panel), "ObjBezEdt");
    auto* form = new QFormLayout(panel);
    form->addRow(QStringLiteral("Name"), ObjNamEdt);
    form->addRow(QStringLiteral("Bezeichnung"), ObjBezEdt);
    return panel;
}

void TModuleDialog::LoadModulePicture() {
    if (const TPSModul* m = edited().Get())
        ::LoadModulePicture(*m, Image1);
    else
        Image1->Clear();
}

// ---- The parts of the KWD sensors

void TModuleDialog::makeSensorParts(const char* learnName, const QString& learnCaption) {
    clearHintsOnShow_ = true;
    BezLb = MakeModuleTitle(this);
    ModTypLb = named(new QLabel(this), "ModTypLb");
    ModNamEdt = named(new QLineEdit(this), "ModNamEdt");
    ModNamEdt->setMaxLength(kModuleNameLength);
    Image1 = MakeModulePicture(this);
    BattPnl = named(new QLabel(QStringLiteral("Batteriewarnung"), this), "BattPnl");
    TimeoutPnl = named(new QLabel(QStringLiteral("Zeitüberschreitung"), this), "TimeoutPnl");
    for (QLabel* p : {BattPnl, TimeoutPnl}) {
        p->setAutoFillBackground(true);
        p->setAlignment(Qt::AlignCenter);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        setPanel(p, false);
    }
    ObjNamEdt = named(new TExtInpEdt(this), "ObjNamEdt");
    ObjNamEdt->Setup(1, kNameLength, kSensorNameMode, this);
    ObjBezEdt = named(new QLineEdit(this), "ObjBezEdt");
    StandortEdt = named(new QLineEdit(this), "StandortEdt");
    AdressEdt = named(new QLineEdit(this), "AdressEdt");
    AdressEdt->setEnabled(false);
    AdressEditCB = named(new QCheckBox(QStringLiteral("Adresse ändern"), this), "AdressEditCB");
    learnBtn_ = named(new QPushButton(learnCaption, this), learnName);
    learnBtn_->setAutoDefault(false);
    LANIdxCB = named(new QComboBox(this), "LANIdxCB");
    FillLanIndexBox(LANIdxCB);
    Memo1 = MakeTextBox(this, "Memo1");
    Memo1->setMaximumHeight(64);
    makeCloseButton(QStringLiteral("&Schließen"));
    makeHelpButton()->setAutoDefault(false);
    makeStatusBar({ModNamEdt, ObjBezEdt, StandortEdt});

    // The wait would take a running program's telegrams; without an interface nothing comes.
    learnBtn_->setEnabled(AddressLearningAllowed());

    ObjNamEdt->installEventFilter(this);
    ModNamEdt->installEventFilter(this);
    connect(ObjNamEdt, &TExtInpEdt::Notify, this, &TModuleDialog::WMTextInputCheck);
    connect(AdressEditCB, &QCheckBox::clicked, this, &TModuleDialog::AdressEditCBClick);
}

void TModuleDialog::makeSymbolControls(uint32_t groupMask) {
    symbolGroups_ = groupMask;
    Image2 = MakeSymbolImage(this);
    GetSymBtn = named(new QPushButton(QStringLiteral("S&ymbol laden"), this), "GetSymBtn");
    DelSymBtn = named(new QPushButton(QStringLiteral("Symbol &löschen"), this), "DelSymBtn");
    for (QPushButton* b : {GetSymBtn, DelSymBtn}) b->setAutoDefault(false);
    connect(GetSymBtn, &QPushButton::clicked, this, &TModuleDialog::GetSymBtnClick);
    connect(DelSymBtn, &QPushButton::clicked, this, &TModuleDialog::DelSymBtnClick);
}

QGroupBox* TModuleDialog::sensorHeadPanel(int pictureRows, QGridLayout** grid) {
    auto* panel = named(new QGroupBox(this), "ModulPnl");
    auto* head = new QGridLayout(panel);
    head->addWidget(BezLb, 0, 0, 1, 3);
    AddCaptionRow(head, 1, QStringLiteral("Modul"), ModTypLb);
    AddCaptionRow(head, 2, QStringLiteral("Modul - Bezeichnung"), ModNamEdt);
    head->addWidget(Image1, 1, 2, pictureRows, 1);
    if (grid) *grid = head;
    return panel;
}

QGroupBox* TModuleDialog::namesPanel() {
    auto* panel = named(new QGroupBox(this), "Panel5");
    auto* names = new QGridLayout(panel);
    AddCaptionRow(names, 0, QStringLiteral("Name"), ObjNamEdt);
    AddCaptionRow(names, 1, QStringLiteral("Bezeichnung"), ObjBezEdt);
    return panel;
}

QGroupBox* TModuleDialog::fieldsPanel(QWidget* besideSymbol) {
    auto* panel = named(new QGroupBox(this), "Panel1");
    auto* fields = new QGridLayout(panel);
    AddCaptionRow(fields, 0, QStringLiteral("Standort"), StandortEdt, 3);
    AddCaptionRow(fields, 1, QStringLiteral("Adresse"), AdressEdt);
    fields->addWidget(AdressEditCB, 1, 2);
    fields->addWidget(learnBtn_, 1, 3);
    AddCaptionRow(fields, 2, QStringLiteral("LAN-Index"), LANIdxCB);
    AddCaptionRow(fields, 3, QStringLiteral("Symbol"), Image2);
    auto* symbolButtons = new QVBoxLayout;
    symbolButtons->addWidget(GetSymBtn);
    symbolButtons->addWidget(DelSymBtn);
    fields->addLayout(symbolButtons, 3, 2);
    if (besideSymbol) fields->addWidget(besideSymbol, 3, 3);
    fields->addWidget(new QLabel(QStringLiteral("Notiz"), panel), 4, 0, Qt::AlignTop);
    fields->addWidget(Memo1, 4, 1, 1, 3);
    return panel;
}

// ---- Load, check and store of the shared fields

void TModuleDialog::OKBtnClick() {
    if (!CheckData() || !StoreData()) return;
    // The renames of all channels together: a refusal keeps the dialog open, nothing applied.
    edited();
    if (const QString refusal = edit_->Refusal(); !refusal.isEmpty()) {
        ShowErrorBox(refusal);
        return;
    }
    applyEdit();
    done(QDialog::Accepted);
}

void TModuleDialog::SetModule(const PPSModul& module) {
    if (!edit_ || !(edit_->Live() == module)) edit_ = std::make_unique<TModuleEdit>(module);
}

const PPSModul& TModuleDialog::edited() const {
    if (!edit_) edit_ = std::make_unique<TModuleEdit>(PPSModul());
    return edit_->Copy();
}

PPSObj TModuleDialog::editedObject(const PPSObj& live) const {
    edited();
    return edit_->CopyObject(live);
}

bool TModuleDialog::applyEdit() {
    edited();
    return ApplyModuleEdit(*edit_);
}

void TModuleDialog::reject() {
    if (form_.CloseChecks)
        OKBtnClick();
    else
        QDialog::reject();
}

void TModuleDialog::GetSymBtnClick() {
    if (TPSObj* o = Obj.Get())
        ChooseObjectSymbol(this, *o, ObjNamEdt->text(), TypeCode, symbolGroups_, Image2);
}

void TModuleDialog::DelSymBtnClick() {
    if (TPSObj* o = Obj.Get()) o->OZustInfo.clear();
    Image2->Clear();
}

void TModuleDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (clearHintsOnShow_ && !EinstData.SHOWHINT)
        for (QWidget* w : findChildren<QWidget*>()) w->setToolTip(QString());
}

void TModuleDialog::showAddress(const TDeviceAddress& address) {
    shownAddress_ = address;
    AdressEdt->setText(FormatDeviceAddress(kAddrDecimal, address));
}

void TModuleDialog::setPanel(QLabel* panel, bool on) {
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, ColorFromBGR(on ? kStatePanelOn : kStatePanelOff));
    panel->setPalette(p);
}

TDevice* TModuleDialog::firstDevice() const {
    const TPSModul* m = edited().Get();
    return m && !m->Devices.isEmpty() ? m->Devices.first().Get() : nullptr;
}

TDevice* TModuleDialog::channelDevice() const {
    const TPSModul* m = edited().Get();
    return m && Channel >= 0 && Channel < m->Devices.size() ? m->Devices[Channel].Get() : nullptr;
}

void TModuleDialog::setupHead(bool readOnly) {
    ModNamEdt->setReadOnly(readOnly);
    ObjNamEdt->setReadOnly(readOnly);
    const TPSModul* m = edited().Get();
    if (!m) return;
    ::LoadModulePicture(*m, Image1);
    ShowModuleName(ModNamEdt, m->MName);
    BezLb->setText(m->MName);
    ModTypLb->setText(ModuleModelName(TypeCode));
}

TPSObj* TModuleDialog::loadObjectNames(TDevice* dev) {
    Obj = dev ? dev->ObjHandle : PPSObj();
    TPSObj* o = Obj.Get();
    if (!dev || !o) return nullptr;
    ObjNamEdt->setText(UnderscoresToBlanks(o->ObjName));
    OldName = o->ObjName;
    ObjBezEdt->setText(o->OBez);
    StandortEdt->setText(dev->DOrt);
    return o;
}

void TModuleDialog::loadCommon() {
    TDevice* dev = channelDevice();
    const TPSObj* o = loadObjectNames(dev);
    if (!o) return;
    Memo1->setPlainText(o->Noti.join(u'\n'));
    SelectLanIndex(LANIdxCB, dev->DAdr.Type);
    if (const TDevice* bound = o->DevHandle.Get()) {
        setPanel(TimeoutPnl, bound->DTimeout);
        setPanel(BattPnl, bound->DBattery);
    }
}

bool TModuleDialog::checkCommon(TDeviceAddress& address) {
    if (!CheckObjectName()) return false;
    if (!AdressEdt->isHidden()) {
        if (AdressEdt->text() == FormatDeviceAddress(kAddrDecimal, shownAddress_)) {
            address = shownAddress_;
            return true;
        }
        const std::optional<TDeviceAddress> read = AddressFromField(AdressEdt->text());
        if (!read) {
            if (!AdressEditCB->isChecked()) AdressEditCB->click();
            AdressEdt->setFocus();
            return false;
        }
        address = *read;
    }
    return true;
}

void TModuleDialog::storeDescription(TPSObj& obj, TDevice* dev, const QString& text) {
    if (obj.OBez == text) return;
    obj.OBez = text;
    if (dev) dev->DBez = text;
}

void TModuleDialog::storeCommon(const TDeviceAddress& address, const QList<TDevice*>& devices) {
    TPSObj* o = Obj.Get();
    if (!o) return;
    const QString name = StoreObjectCodeName(*o, ObjNamEdt->text(), OldName);
    OldName = name;
    storeDescription(*o, channelDevice(), ObjBezEdt->text());
    if (TDevice* dev = channelDevice()) {
        dev->DNam = name;
        dev->DOrt = StandortEdt->text();
    }
    o->Noti = Memo1->toPlainText().split(u'\n');
    if (o->Noti == QStringList{QString()}) o->Noti.clear();
    const int32_t line = LanInterfaceOf(LANIdxCB);
    for (TDevice* dev : devices) {
        if (!dev) continue;
        if (!AdressEdt->isHidden()) dev->DAdr = address;
        dev->DAdr.Type = line;
    }
}

bool TModuleDialog::storeModuleName() {
    TPSModul* m = edited().Get();
    if (!m || ModNamEdt->text() == m->MName) return true;
    if (StoreModuleName(*m, ModNamEdt->text())) return true;
    ShowModuleName(ModNamEdt, m->MName);
    return false;
}

bool TModuleDialog::CheckObjectName() {
    StatusBar->clearMessage();
    return ::CheckObjectName(ObjNamEdt, Obj.Get(), OldName, invalidNameText_);
}

bool TModuleDialog::ObjNamEdtExit() {
    return CheckObjectName();
}

void TModuleDialog::ModNamEdtExit() {
    BezLb->setText(ModNamEdt->text());
}

void TModuleDialog::HelpBtnClick() {
    if (form_.HelpTopic) ShowHelpTopic(QString::fromUtf8(form_.HelpTopic));
}

void TModuleDialog::AdressEditCBClick() {
    AdressEdt->setEnabled(AdressEditCB->isChecked());
}

void TModuleDialog::WMTextInputCheck(int message, int, int lParam) {
    // The name field reports "cleared" at the keystroke after a refusal; the refusal stays told
    // until the next report of another kind, so a word typed on still shows why it lost a letter.
    if (lParam == kInputCleared) return;
    StatusBar->showMessage(InputReportText(message, lParam));
}

void TModuleDialog::relearn(const QString& prompt, int startCommands) {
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

void TModuleDialog::exitLeftField(QObject* watched, QEvent* event, QObject* field,
                                  const std::function<bool()>& exit) {
    if (event->type() != QEvent::FocusOut) return;
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
    if (watched == ObjNamEdt)
        checkOnLeave(ObjNamEdt, [this] { return ObjNamEdtExit(); });
    else if (watched == field)
        checkOnLeave(qobject_cast<QLineEdit*>(field), exit);
    else if (watched == ModNamEdt)
        ModNamEdtExit();
}

void TModuleDialog::checkOnLeave(QLineEdit* field, const std::function<bool()>& check) {
    if (!field) {
        check();
        return;
    }
    if (toldOnLeave_.contains(field)) return;
    if (check()) return;
    refusedLeave_ = field;
    // Told: not again until the field changes (also by code, as when another channel loads).
    toldOnLeave_.insert(field, connect(field, &QLineEdit::textChanged, this,
                                       [this, field] { disconnect(toldOnLeave_.take(field)); }));
}

bool TModuleDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool left = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
        if (left && watched == ObjNamEdt && ObjNamEdt->isEnabled() && !ObjNamEdt->isReadOnly())
            checkOnLeave(ObjNamEdt, [this] { return ObjNamEdtExit(); });
        if (left && watched == ModNamEdt) ModNamEdtExit();
    }
    return QDialog::eventFilter(watched, event);
}
