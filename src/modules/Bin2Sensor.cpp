// The alarm sensor dialog: names, notes, symbol, address and interface of the sensor's object and
// device, and its alarm and OK-message sections edited in the menu macro editor.
#include "modules/Bin2Sensor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "editing/MenuMacroDoor.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "modules/AnalogSensor.h"
#include "modules/ModuleDialogParts.h"
#include "view/ExtInpEdt.h"
#include "view/FormParts.h"
#include "view/Image.h"
#include "view/Named.h"
#include "view/RadioGroup.h"

namespace {

constexpr char kBatteryPrompt[] = "Warte auf Adresse\nBitte legen Sie die neuen Batterien ein";
constexpr char kGasPrompt[] = "Bitte Knopf betätigen und Steckernetzteil einstecken";
constexpr uint32_t kBin2SymbolGroups = 0x100000FF;
constexpr TModuleDialogForm kBin2SensorForm = {"Bin2SensorF", "KWD Sensor", "modu43la", true, true};

QFrame* marker(QWidget* parent, const char* name) {
    auto* p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFixedSize(14, 14);
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, QColor(0, 255, 0));  // lime
    p->setPalette(pal);
    p->setFrameShape(QFrame::Box);
    p->hide();
    return p;
}

}  // namespace

// Builds the sensor head, the symbol controls, the display choice and the two macro buttons with
// their markers. It then stacks head, names, fields, the lower row, buttons and status bar top to
// bottom, and wires each button to its handler.
TBin2SensorF::TBin2SensorF(QWidget* parent) : TModuleDialog(kBin2SensorForm, parent) {
    makeSensorParts("NewBattBtn", QStringLiteral("&Neue Batterien"));
    // The learn button that makeSensorParts created under the name "NewBattBtn" is kept here, so
    // its click reaches NewBattBtnClick.
    NewBattBtn = learnBtn_;
    makeSymbolControls(kBin2SymbolGroups);
    PnlSelect =
        named(new TRadioGroup(QStringLiteral("Darstellung ohne Hintergrundbitmap"),
                              {QStringLiteral("Textrahmen"), QStringLiteral("Objektrahmen")}, this),
              "PnlSelect");
    MakroAlarmBtn = plainButton("MakroAlarmBtn", QStringLiteral("Makro &Alarm"));
    MakroAEBtn = plainButton("MakroAEBtn", QStringLiteral("Makro &OK-Meldung"));
    // Both markers start hidden; showMarkers decides from the object's program lines whether each
    // one shows.
    ABMakroExistsPnl = marker(this, "ABMakroExistsPnl");
    AEMakroExistsPnl = marker(this, "AEMakroExistsPnl");
    MakroBtn = plainButton("MakroBtn", QStringLiteral("Objekt/Makro"));

    QGroupBox* modulPnl = sensorHeadPanel(2);

    QGroupBox* panel5 = namesPanel();
    QGroupBox* panel1 = fieldsPanel(PnlSelect);

    auto* panel13 = named(new QGroupBox(this), "Panel13");
    auto* sections = new QGridLayout(panel13);
    sections->addWidget(MakroAlarmBtn, 0, 0);
    sections->addWidget(ABMakroExistsPnl, 0, 1);
    sections->addWidget(MakroAEBtn, 1, 0);
    sections->addWidget(AEMakroExistsPnl, 1, 1);
    auto* panel4 = named(new QGroupBox(this), "Panel4");
    auto* states = new QVBoxLayout(panel4);
    states->addWidget(BattPnl);
    states->addWidget(TimeoutPnl);

    auto* lower = new QHBoxLayout;
    lower->addWidget(panel13);
    lower->addWidget(panel4);
    lower->addStretch();
    lower->addWidget(MakroBtn);
    arrangeButtonRow({}, {HelpBtn, OKBtn});
    Stack(new QVBoxLayout(this), {modulPnl, panel5, panel1, lower, ButtonRow, StatusBar});

    connect(PnlSelect, &TRadioGroup::Click, this, &TBin2SensorF::PnlSelectClick);
    ConnectClicks(this, {{NewBattBtn, &TBin2SensorF::NewBattBtnClick},
                         {MakroAlarmBtn, &TBin2SensorF::MakroAlarmBtnClick},
                         {MakroAEBtn, &TBin2SensorF::MakroAEBtnClick},
                         {MakroBtn, &TBin2SensorF::MakroBtnClick}});
}

// TypeCode is set before anything else because NewBattBtnClick chooses its prompt from it. The gas
// sensor's caption is set after LoadData, so only that type shows "Adresse vergeben" on the learn
// button.
void TBin2SensorF::SetupForType(bool readOnly, int16_t typeCode) {
    TypeCode = typeCode;
    setupHead(readOnly);
    Channel = 0;
    LoadData();
    if (typeCode == DeviceCode::GasSensor) NewBattBtn->setText(QStringLiteral("Adresse &vergeben"));
}

// Scans every program line, and each flag stays true once a header of its kind is seen. For
// example, a program with an "AB" header and no "AE" header shows only the alarm marker. Without
// an object, both markers hide.
void TBin2SensorF::showMarkers() {
    const TPSObj* o = Obj.Get();
    bool alarm = false, ok = false;
    if (o)
        for (const QString& line : o->Pgm) {
            alarm = alarm || IsStateSectionHeader(line, QStringLiteral("AB"));
            ok = ok || IsStateSectionHeader(line, QStringLiteral("AE"));
        }
    ABMakroExistsPnl->setVisible(alarm);
    AEMakroExistsPnl->setVisible(ok);
}

// loadCommon runs first and fills the shared fields. Without an object the method returns there,
// so no marker, symbol or lock is touched. The address shown comes from the first device only.
// ObjNamEdt appears in two lock lists, so either right disables it.
void TBin2SensorF::LoadData() {
    loadCommon();
    const TPSObj* o = Obj.Get();
    if (!o) return;
    if (const TDevice* dev = firstDevice()) showAddress(dev->DAdr);
    PnlSelect->SetItemIndex(o->PnlViewIdx);
    ShowObjectSymbol(*o, Image2);
    showMarkers();
    // The protection mask as for the measuring sensors.
    if (IsLocked(Rights::Macros))
        for (QWidget* w :
             std::initializer_list<QWidget*>{MakroAlarmBtn, MakroAEBtn, MakroBtn, ObjNamEdt})
            w->setEnabled(false);
    if (IsLocked(Rights::ModuleWindows | Rights::ModuleConfig))
        for (QWidget* w :
             std::initializer_list<QWidget*>{AdressEdt, AdressEditCB, NewBattBtn, LANIdxCB,
                                             ObjNamEdt, ModNamEdt, Memo1, StandortEdt})
            w->setEnabled(false);
    if (IsLocked(Rights::SymbolsViews))
        for (QWidget* w :
             std::initializer_list<QWidget*>{GetSymBtn, DelSymBtn, PnlSelect, ObjBezEdt})
            w->setEnabled(false);
}

// checkCommon runs only while the object is alive. A false from it or from storeModuleName returns
// before storeCommon, so nothing of the channel is written then. Without an object, the module
// name alone is stored and the result is true.
bool TBin2SensorF::StoreData() {
    // The checks before anything goes into the copy: a refused OK applies nothing.
    TDeviceAddress address;
    if (Obj.Alive() && !checkCommon(address)) return false;
    if (!storeModuleName()) return false;
    TPSObj* o = Obj.Get();
    if (!o) return true;
    storeCommon(address, {firstDevice()});
    TypeInfoFromSymbol(*o);
    // A radio group with nothing chosen reports -1, which is stored as 0.
    o->PnlViewIdx = static_cast<uint16_t>(std::max(0, PnlSelect->ItemIndex()));
    return true;
}

void TBin2SensorF::NewBattBtnClick() {
    // The gas sensor waits for the button and power supply; every other type waits for new
    // batteries. The 2 is passed as it stands.
    relearn(QString::fromUtf8(TypeCode == DeviceCode::GasSensor ? kGasPrompt : kBatteryPrompt), 2);
}

// Writes the choice into the object at once, not only when StoreData runs.
void TBin2SensorF::PnlSelectClick() {
    if (TPSObj* o = Obj.Get())
        o->PnlViewIdx = static_cast<uint16_t>(std::max(0, PnlSelect->ItemIndex()));
}

// The markers are refreshed only when the editor reports that it was shown, because only then can
// the sections have changed.
void TBin2SensorF::editSection(const QString& kind) {
    const TPSObj* o = Obj.Get();
    if (!o) return;
    const TMenuMacroStart start{
        .EditObj = o->Handle, .EditMode = kMenuMacroStateSection, .SectionKind = kind};
    if (OpenMenuMacroEditor(this, start).Shown) showMarkers();
}

void TBin2SensorF::MakroAlarmBtnClick() {
    editSection(QStringLiteral("AB"));
}

void TBin2SensorF::MakroAEBtnClick() {
    editSection(QStringLiteral("AE"));
}

// The markers are refreshed afterwards, since editing the object can add or remove an "AB" or "AE"
// header.
void TBin2SensorF::MakroBtnClick() {
    TPSObj* o = Obj.Get();
    if (!o) return;
    editObjectKeepingEntries(*o, PnlSelect);
    showMarkers();
}
