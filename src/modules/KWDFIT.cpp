// The residual-current disconnector dialog: names, notes, symbol, address and interface, and the
// switch-off delay that the switching-on telegram carries.
#include "modules/KWDFIT.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include "editing/ObjectEditorDoor.h"
#include "model/Globals.h"
#include "model/NameKinds.h"
#include "model/ProjectEdits.h"
#include "modules/ModuleCreation.h"
#include "modules/ModuleDialogParts.h"
#include "view/ExtInpEdt.h"
#include "view/FormParts.h"
#include "view/Image.h"
#include "view/Named.h"

namespace {
constexpr char kKWDFITLearnPrompt[] = "Bitte Gerät mit gedrückter Taste einstecken";
constexpr int kMaxDelay = 120;
constexpr uint32_t kKWDFITSymbolGroups = 6;
constexpr TModuleDialogForm kKWDFITForm = {"KWDFITF", "KWD FI-Trenner", "modu252m", true, true};
}  // namespace

TKWDFITF::TKWDFITF(QWidget* parent) : TModuleDialog(kKWDFITForm, parent) {
    makeSensorParts("RcvAdrBtn", QStringLiteral("&Adresse empfangen"));
    invalidNameText_ = InvalidNameCharText(kObjectNameKind);
    RcvAdrBtn = learnBtn_;
    // The description is the module's name here: no field of its own, no state panels.
    ModNamEdt->hide();
    BattPnl->hide();
    TimeoutPnl->hide();
    PowerDownSecsSE = named(new QSpinBox(this), "PowerDownSecsSE");
    PowerDownSecsSE->setRange(0, kMaxDelay);
    MakroBtn = plainButton("MakroBtn", QStringLiteral("&Makro bei Fehlschaltung"));
    makeSymbolControls(kKWDFITSymbolGroups);

    auto* modulPnl = named(new QGroupBox(this), "ModulPnl");
    auto* head = new QGridLayout(modulPnl);
    head->addWidget(BezLb, 0, 0, 1, 3);
    AddCaptionRow(head, 1, QStringLiteral("Modul"), ModTypLb);
    head->addWidget(Image1, 1, 2, 3, 1);
    AddCaptionRow(head, 2, QStringLiteral("Sekunden bis zur Abschaltung nach Aktivierung"),
                  PowerDownSecsSE);
    head->addWidget(MakroBtn, 3, 0, 1, 2);

    QGroupBox* panel5 = namesPanel();
    QGroupBox* panel1 = fieldsPanel(nullptr);

    arrangeButtonRow({}, {HelpBtn, OKBtn});
    Stack(new QVBoxLayout(this), {modulPnl, panel5, panel1, ButtonRow, StatusBar});

    ObjBezEdt->installEventFilter(this);
    ConnectClicks(this,
                  {{RcvAdrBtn, &TKWDFITF::RcvAdrBtnClick}, {MakroBtn, &TKWDFITF::MakroBtnClick}});
}

void TKWDFITF::SetupForType(bool readOnly, int16_t typeCode) {
    TypeCode = typeCode;
    setupHead(readOnly);
    ModNamEdt->setReadOnly(true);
    Channel = 0;
    LoadData();
}

void TKWDFITF::LoadData() {
    loadCommon();
    const TPSObj* o = Obj.Get();
    const TDevice* dev = channelDevice();
    if (!o || !dev) return;
    PowerDownSecsSE->setValue(dev->Data0);
    if (const TDevice* first = firstDevice()) showAddress(first->DAdr);
    ShowObjectSymbol(*o, Image2);
}

bool TKWDFITF::StoreData() {
    TPSObj* o = Obj.Get();
    TPSModul* m = edited().Get();
    if (!o || !m) return true;
    TDeviceAddress address;
    if (!checkCommon(address)) return false;
    // The description names the module when the user edited it (a module whose name and
    // description differ, from the object editor or an older project, keeps its name on an
    // unchanged close); it obeys the rule of module names. The copy still holds the loaded one.
    const QString description = ObjBezEdt->text();
    if (description != o->OBez && description.trimmed() != m->MName &&
        !StoreModuleName(*m, description)) {
        ObjBezEdt->setFocus();
        return false;
    }
    storeCommon(address, {firstDevice()});
    TypeInfoFromSymbol(*o);
    if (TDevice* dev = channelDevice()) dev->Data0 = PowerDownSecsSE->value();
    return true;
}

void TKWDFITF::ObjBezEdtExit() {
    BezLb->setText(ObjBezEdt->text());
}

void TKWDFITF::RcvAdrBtnClick() {
    relearn(QString::fromUtf8(kKWDFITLearnPrompt), 1);
}

void TKWDFITF::MakroBtnClick() {
    if (TPSObj* o = Obj.Get()) openMacroPage(*o);
}

bool TKWDFITF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ObjBezEdt && event->type() == QEvent::FocusOut) ObjBezEdtExit();
    return TModuleDialog::eventFilter(watched, event);
}
