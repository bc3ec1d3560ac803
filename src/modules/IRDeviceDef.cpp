// The infrared device creation dialog: a new module of type 30001 with one device and one
// object whose states are the keys of the ticked preset sets.
#include "modules/IRDeviceDef.h"
#include "modules/ModuleTexts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/NameKinds.h"
#include "model/ProjectEdits.h"
#include "model/UserPort.h"
#include "modules/ModuleCreation.h"
#include "modules/ModuleDialogParts.h"
#include "view/ButtonRow.h"
#include "view/ExtInpEdt.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {

// The base name is the first module name proposed, the module's and the object's type name, and
// the sign for the display-name description below.
constexpr char kBaseName[] = "IRGeraet";
constexpr char kTypeInfoName[] = "IRModul";
constexpr char kDisplayName[] = "Infrarot-Gerät";
constexpr char kIRDeviceHelpTopic[] = "irmodul";

// key text     picture
struct PresetKey {
    // The key's state name, taken as is and lower-cased for the second field, and the picture that
    // goes with it.
    const char* text;
    const char* picture;
};
// clang-format off
constexpr PresetKey kPowerVolume[] = {
    {"Power", "RUB_Z_Power"}, {"Laut", "RUB_Z_VolUp"}, {"Leise", "RUB_Z_VolDown"},
};
constexpr PresetKey kRecorder[] = {
    {"Play",     "RUB_Z_Play"},     {"Stop",    "RUB_Z_Stop"},  {"Pause",     "RUB_Z_Pause"},
    {"Aufnahme", "RUB_Z_StartRec"}, {"Vorlauf", "RUB_Z_Forw"},  {"Ruecklauf", "RUB_Z_Backw"},
};
// clang-format on

bool moduleNamed(const QString& name) {
    // Module names are compared without regard to case, so "irgeraet" counts as taken by
    // "IRGeraet"; rows whose module is no longer alive are skipped.
    for (const auto& row : ModuleList)
        if (row.item.Alive() && row.item->MName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The object's name must not clash with any device or any object, since the module's single device
// and object share it.
bool nameTaken(const QString& name) {
    return DeviceList.IndexOf(name) >= 0 || ObjectList.IndexOf(name) >= 0;
}

}  // namespace

// Keys come in a fixed order: power and volume, then digits, then the recorder keys. With nothing
// ticked the list is empty. Ticking only the digits gives ten keys, from "Taste0" / "taste0" /
// "RUB_Z_Taste0" to "Taste9".
QList<TStateObj> IRPresetKeys(bool powerVolume, bool digits, bool recorder) {
    QList<TStateObj> keys;
    const auto add = [&keys](const PresetKey& k) {
        const QString text = QString::fromUtf8(k.text);
        keys.append({text, text.toLower(), QString::fromUtf8(k.picture)});
    };
    if (powerVolume)
        for (const PresetKey& k : kPowerVolume) add(k);
    if (digits)
        for (int d = 0; d <= 9; ++d)
            keys.append({QStringLiteral("Taste%1").arg(d), QStringLiteral("taste%1").arg(d),
                         QStringLiteral("RUB_Z_Taste%1").arg(d)});
    if (recorder)
        for (const PresetKey& k : kRecorder) add(k);
    return keys;
}

// The bare base name comes first, then base1 up to one below kMaxProposal. When all of those are
// taken, base plus kMaxProposal is returned unchecked; the name is checked again on creation.
QString ProposeIRModuleName() {
    const QString base = QString::fromUtf8(kBaseName);
    if (!moduleNamed(base)) return base;
    for (int i = 1; i < kMaxProposal; ++i)
        if (!moduleNamed(base + QString::number(i))) return base + QString::number(i);
    return base + QString::number(kMaxProposal);
}

// The name is changed in place. A free name only gets its blanks replaced. A taken name gets a
// three-digit suffix that is counted up, each time replacing the last one: "IR Geraet" becomes
// "IR_Geraet001", then "IR_Geraet002".
void MakeUniqueIRName(QString& name) {
    name = BlanksToUnderscores(name);
    for (int attempt = 1; nameTaken(name); ++attempt) {
        if (attempt > 1) name.chop(3);
        name += IntToZeroPadded(attempt, 3);
    }
}

// A module name already in use shows an error box and returns an empty handle before anything is
// made. The object gets a unique form of the name, while the module keeps the name as given.
PPSModul CreateIRDeviceModule(const QString& name, const QList<TStateObj>& keys) {
    if (moduleNamed(name)) {
        ShowErrorBox(QString::fromUtf8(kModuleNameExists));
        return {};
    }
    QString objName = name;
    MakeUniqueIRName(objName);
    PPSModul module = CreateModule();
    module->MName = name;
    // Only the proposed default name gets the readable description; any other name describes
    // itself.
    module->MDesc = name == QString::fromUtf8(kBaseName) ? QString::fromUtf8(kDisplayName) : name;
    module->MID = kIRModuleType;
    module->MSysT = static_cast<int16_t>(kIRModuleType);
    module->MTyp = QString::fromUtf8(kBaseName);
    module->MAnzDev = 1;

    // The object is made with its module and told with it, whole.
    const bool made = AddSingleObjectModule(name, module, objName, [&](TPSObj& obj, TDevice& dev) {
        dev.DID = kIRModuleType;
        dev.DTyp = static_cast<int16_t>(kIRModuleType);
        dev.DArt = 3;
        dev.DAdrT = 204;
        dev.DForm = 19;

        obj.HdwTyp = 3;
        obj.OArt = kArtStates;
        obj.OEdtPg = static_cast<uint16_t>(kIRModuleType);
        obj.ObjTypO = 1;
        obj.OBSInpRG = 1;
        obj.Typ = QString::fromUtf8(kBaseName);
        // Both the type and the state description are built from the same key list, so each ticked
        // key becomes one state of the object.
        obj.OTypInfo = IRKeysTypeInfo(QString::fromUtf8(kTypeInfoName), keys);
        obj.OZustInfo = IRKeysStateInfo(QString::fromUtf8(kTypeInfoName), keys);
    });
    return made ? module : PPSModul();
}

TIRDeviceDefF::TIRDeviceDefF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IRDeviceDefF"));
    setWindowTitle(QStringLiteral("Infrarot-Gerät anlegen"));
    setModal(true);

    // The module name becomes the object's code name: the object-name rule applies to it.
    ModNamEdt = named(new TExtInpEdt(this), "ModNamEdt");
    ModNamEdt->Setup(1, 32, 1, this);
    auto* keys = new QGroupBox(QStringLiteral("Tastenauswahl"), this);
    PowVolCB = named(new QCheckBox(QStringLiteral("Power, Lautstärke"), keys), "PowVolCB");
    PowVolCB->setChecked(true);
    ButtonsCB = named(new QCheckBox(QStringLiteral("Tasten 0-9"), keys), "ButtonsCB");
    RecorderCB =
        named(new QCheckBox(QStringLiteral("Rekorder (Play,Stop,Pause,Aufnahme...)"), keys),
              "RecorderCB");
    auto* keyLayout = new QVBoxLayout(keys);
    for (QCheckBox* b : {PowVolCB, ButtonsCB, RecorderCB}) keyLayout->addWidget(b);

    // The three buttons share the window's width.
    auto* buttons = MakeSharedWidthRow(
        this, {{QDialogButtonBox::AcceptRole, QStringLiteral("Gerät &erstellen"), "CreateDeviceBtn",
                &CreateDeviceBtn},
               {QDialogButtonBox::RejectRole, QStringLiteral("&Schließen"), "CloseBtn", &CloseBtn},
               {QDialogButtonBox::HelpRole, QStringLiteral("&Hilfe"), "HelpBtn", &HelpBtn}});
    CreateDeviceBtn->setDefault(true);

    Stack(new QVBoxLayout(this), {new QLabel(QStringLiteral("Modulname"), this), ModNamEdt, keys,
                                  buttons, StatusBar = MakeStatusBar(this)});
    // A character that a name may not contain is refused as it is typed, with the reason shown in
    // the status bar.
    ShowRefusalsIn(ModNamEdt, StatusBar, InvalidNameCharText(kModuleNameKind));

    // The proposal is made once, when the dialog is built, and is kept as DefaultName.
    DefaultName = ProposeIRModuleName();
    ModNamEdt->setText(DefaultName);

    ConnectClicks(this, {{CreateDeviceBtn, &TIRDeviceDefF::CreateDeviceBtnClick},
                         {CloseBtn, &QDialog::reject},
                         {HelpBtn, &TIRDeviceDefF::HelpBtnClick}});
}

// The trimmed name is checked first. A refusal returns with the dialog still open, so the user can
// correct the name.
void TIRDeviceDefF::CreateDeviceBtnClick() {
    const QString name = ModNamEdt->text().trimmed();
    if (!ModuleNameAccepted(name, moduleNamed)) return;
    // Created holds the new module, or an empty handle, for the caller to read after the dialog
    // closes.
    Created = CreateIRDeviceModule(
        name, IRPresetKeys(PowVolCB->isChecked(), ButtonsCB->isChecked(), RecorderCB->isChecked()));
    // A refused object closes the dialog as well, without anything made.
    done(Created.Alive() ? Accepted : Rejected);
}

void TIRDeviceDefF::HelpBtnClick() {
    ShowHelpTopic(QString::fromUtf8(kIRDeviceHelpTopic));
}
