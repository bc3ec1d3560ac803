// The home-appliance device dialog: appliance modules made from the five appliance types or
// from the appliances the communication server reports, and bound to an appliance's id.
#include "modules/BSHModulDef.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "model/Catalogue.h"
#include "model/DefinitionEdits.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/NameKinds.h"
#include "model/ObjTypes.h"
#include "model/ProjectEdits.h"
#include "model/UserPort.h"
#include "modules/ModuleCreation.h"
#include "modules/ModuleTexts.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {

// BSHComServer returns this pointer as it stands, and nothing in this file sets it.
IBSHComObj* installedServer = nullptr;
constexpr TModuleDialogForm kBSHModulDefForm = {"BSHModulDefF", "serve@home-Geräte", nullptr, true,
                                                false};

constexpr char kShowActive[] = "&aktive Geräte anzeigen";
constexpr char kShowTypes[] = "&alle Typen anzeigen";
constexpr char kNoConnection[] = "Keine Verbindung zur Schnittstelle";
constexpr char kNoAppliances[] = "Keine aktiven Geräte gefunden";
// Appliance ids are cut to this many characters before they are split or stored in MIDSTR, so the
// class and serial parts always come from the same truncated text.
constexpr int kIdLength = 255;
// The request code given to RequestDevices and expected back as DeviceListNotice's code;
// PendingNotice holds it from the notice until the next timer tick has read the list.
constexpr int kListReady = 10;
constexpr int kRequestNumber = 100;

// The part before (class) or after (serial) the second "." of an id.
qsizetype idSplit(const QString& id) {
    // Example: for "A.B.C" the first dot is at 1 and the second at 3, so 3 is returned (class
    // "A.B", serial "C"). For "A.B" there is no second dot, so 1 is returned (class "A", serial
    // "B"). With no dot the result is -1 and callers use the whole text.
    const qsizetype first = id.indexOf(u'.');
    if (first < 0) return -1;
    const qsizetype second = id.indexOf(u'.', first + 1);
    return second < 0 ? first : second;
}

}  // namespace

IBSHComObj* BSHComServer() {
    return installedServer;
}

QString ApplianceClassPart(const QString& id) {
    // Truncating first keeps the split position inside the text that is returned.
    const QString text = id.left(kIdLength);
    const qsizetype at = idSplit(text);
    return at < 0 ? text : text.left(at);
}

QString ApplianceSerialPart(const QString& id) {
    const QString text = id.left(kIdLength);
    const qsizetype at = idSplit(text);
    return at < 0 ? text : text.mid(at + 1);
}

int FindApplianceRow(const QString& item, bool typesMode) {
    QString className;
    // In active mode an item with no dot leaves className empty, so it matches only a row whose
    // ClassName is empty. For "X.Y.123" the class compared is "X.Y".
    if (!typesMode) {
        const qsizetype at = idSplit(item);
        className = at < 0 ? QString() : item.left(at);
    }
    for (int row = 0; row < kBSHModuleRows; ++row) {
        const TModuleRec& rec = BSHModuleTable[row];
        if (typesMode ? rec.DisplayName == item : rec.ClassName == className) return row;
    }
    return -1;
}

QString ApplianceTypeInfo(const QString& modelName) {
    // Field 1 of a descriptor row is its model name. The first match wins and empty rows are
    // skipped.
    for (const QString& row : BSHTypeInfoTable)
        if (!row.isEmpty() && GetField(1, row) == modelName) return row;
    return QString();
}

QString AppliancePictureInfo(const QString& modelName) {
    // Rows with an empty TypeName are skipped, so an empty model name yields an empty result.
    for (const TZustInfoRec& row : BSHZustInfoTable)
        if (!row.TypeName.isEmpty() && row.TypeName == modelName) return BuildPictureInfo(row);
    return QString();
}

// The window --------------------------------------------------------------------------------------

TBSHModulDefF::TBSHModulDefF(IBSHComObj& server, QWidget* parent)
    : TModuleDialog(kBSHModulDefForm, parent), ComServer(server) {
    resize(623, 291);
    ViewBSHComFormCB =
        named(new QCheckBox(QStringLiteral("BSH-Kommunikationsfenster anzeigen"), this),
              "ViewBSHComFormCB");
    LB = named(new QListWidget(this), "LB");
    LB->setMinimumSize(259, 167);
    ShowDevicesBtn = named(new QPushButton(this), "ShowDevicesBtn");
    SelModulBtn = named(new QPushButton(QStringLiteral("&Neu ->"), this), "SelModulBtn");
    TransIDBtn = named(new QPushButton(QStringLiteral("&ID übertragen ->"), this), "TransIDBtn");
    // The ID button belongs to active mode only. It is hidden and disabled while types are listed,
    // and UpdateButtons enables it when the class parts match.
    TransIDBtn->hide();
    TransIDBtn->setEnabled(false);
    ModulBox = named(new QListWidget(this), "ModulBox");
    ModulBox->setMinimumSize(217, 167);
    // The two buttons share the width of the column of used devices.
    auto* closing = MakeSharedWidthRow(
        this,
        {{QDialogButtonBox::ActionRole, QStringLiteral("B&edienen"), "ServiceBtn", &ServiceBtn},
         {QDialogButtonBox::ActionRole, QStringLiteral("&Schließen"), "BitBtn1", &BitBtn1}});
    // Enabled only by ModulBoxClick, once a module bound to a real appliance is selected.
    ServiceBtn->setEnabled(false);
    makeStatusBar({});
    Timer1 = named(new QTimer(this), "Timer1");
    // The list is fetched on a timer tick and not in the notice handler. The handler only sets
    // PendingNotice, and the tick polls it once a second.
    Timer1->setInterval(1000);

    auto* grid = new QGridLayout;
    grid->addWidget(ViewBSHComFormCB, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("serve@home-Geäte"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("verwendete Geräte"), this), 1, 2);
    grid->addWidget(LB, 2, 0);
    grid->addLayout(
        Stack(new QVBoxLayout, {TPart::Room(0), SelModulBtn, TransIDBtn, TPart::Room(0)}), 2, 1);
    grid->addWidget(ModulBox, 2, 2);
    grid->addWidget(ShowDevicesBtn, 3, 0);
    grid->addWidget(closing, 3, 2);
    Stack(new QVBoxLayout(this), {{grid, 1}, StatusBar});

    connect(LB, &QListWidget::currentRowChanged, this, &TBSHModulDefF::LBClick);
    connect(ModulBox, &QListWidget::currentRowChanged, this, &TBSHModulDefF::ModulBoxClick);
    ConnectClicks(this, {{ViewBSHComFormCB, &TBSHModulDefF::ViewBSHComFormCBClick},
                         {ShowDevicesBtn, &TBSHModulDefF::ShowDevicesBtnClick},
                         {SelModulBtn, &TBSHModulDefF::SelModulBtnClick},
                         {TransIDBtn, &TBSHModulDefF::TransIDBtnClick},
                         {ServiceBtn, &TBSHModulDefF::ServiceBtnClick},
                         {BitBtn1, &QDialog::reject}});
    connect(Timer1, &QTimer::timeout, this, &TBSHModulDefF::Timer1Timer);

    // The dialog starts in types mode, so the button offers the switch to active appliances.
    ShowDevicesBtn->setText(QString::fromUtf8(kShowActive));
    ShowTypes = true;
    ListApplianceTypes();
    ListApplianceModules();
    if (!ViewBSHComFormCB->isChecked()) ComServer.HideComWindow();
    // The dialog becomes the notify window before the command below is sent, so notices from then
    // on reach DeviceListNotice.
    ComServer.SetNotifyWindow(this);
    ComServer.SendToAppliance(QStringLiteral("0"), QStringLiteral("*FCO=1001"));
    Timer1->start();
}

void TBSHModulDefF::ListApplianceTypes() {
    LB->clear();
    for (const TModuleRec& rec : BSHModuleTable) LB->addItem(rec.DisplayName);
}

void TBSHModulDefF::ListApplianceModules() {
    ModulBox->clear();
    for (const auto& row : ModuleList) {
        // Only live modules of the appliance family are listed. The module handle is kept in each
        // item so SelectedModule and UpdateButtons can read it back without a name lookup.
        if (!row.item.Alive() || row.item->MSysT != kApplianceFamily) continue;
        auto* item = new QListWidgetItem(row.key, ModulBox);
        item->setData(Qt::UserRole, QVariant::fromValue(row.item));
    }
}

PPSModul TBSHModulDefF::SelectedModule() const {
    const QListWidgetItem* item = ModulBox->currentItem();
    // With no current item the result is an empty handle, which callers test through Get().
    return item ? item->data(Qt::UserRole).value<PPSModul>() : PPSModul();
}

// This is the fallback from active mode when the server reports no connection or no appliances. It
// restores types mode, beeps and shows the reason in the status bar.
void TBSHModulDefF::backToTypes(const QString& status) {
    ShowDevicesBtn->setText(QString::fromUtf8(kShowActive));
    ShowTypes = true;
    TransIDBtn->hide();
    SelModulBtn->setEnabled(true);
    ListApplianceTypes();
    MessageBeep(kBeepHand);
    StatusBar->showMessage(status);
}

void TBSHModulDefF::ShowDevicesBtnClick() {
    // Switching to active mode only sends the request. LB keeps showing types until
    // DeviceListNotice and the next timer tick replace them.
    ShowTypes = !ShowTypes;
    if (ShowTypes) {
        ShowDevicesBtn->setText(QString::fromUtf8(kShowActive));
        TransIDBtn->hide();
        ListApplianceTypes();
        SelModulBtn->setEnabled(true);
    } else {
        ComServer.RequestDevices(kListReady, kRequestNumber, this);
        ShowDevicesBtn->setText(QString::fromUtf8(kShowTypes));
        TransIDBtn->show();
        TransIDBtn->setEnabled(false);
    }
}

void TBSHModulDefF::DeviceListNotice(int code, int count) {
    // Other notice codes are ignored. A count of zero or less is treated as no connection.
    if (code != kListReady) return;
    if (count > 0)
        PendingNotice = kListReady;
    else
        backToTypes(QString::fromUtf8(kNoConnection));
}

void TBSHModulDefF::Timer1Timer() {
    if (PendingNotice != kListReady) return;
    const QString list = ComServer.GetDeviceList();
    LB->clear();
    // The server list is ";"-separated. Fields are numbered from 1, and empty fields are skipped.
    for (int n = 1; n <= FieldCount(list); ++n) {
        const QString id = GetField(n, list);
        if (!id.isEmpty()) LB->addItem(id);
    }
    if (LB->count() == 0) backToTypes(QString::fromUtf8(kNoAppliances));
    // Cleared so later ticks do not rebuild the list until a new notice arrives.
    PendingNotice = 0;
}

void TBSHModulDefF::UpdateButtons() {
    // Both buttons are reset on every call. In types mode, or with nothing selected on either
    // side, they stay at these defaults.
    SelModulBtn->setEnabled(true);
    TransIDBtn->setEnabled(false);
    const TPSModul* m = SelectedModule().Get();
    const QListWidgetItem* appliance = LB->currentItem();
    if (ShowTypes || !m || !appliance) return;
    const QString id = appliance->text();
    // Example: a module made from types has MIDSTR "X.Y.-" and an appliance "X.Y.123"; both class
    // parts are "X.Y", so the ID can be moved.
    if (ApplianceClassPart(m->MIDSTR) == ApplianceClassPart(id)) TransIDBtn->setEnabled(true);
    // An appliance binds to one module only.
    for (int i = 0; i < ModulBox->count(); ++i) {
        const TPSModul* other = ModulBox->item(i)->data(Qt::UserRole).value<PPSModul>().Get();
        // A module already carrying exactly this id blocks creating another module for the same
        // appliance.
        if (other && other->MIDSTR == id) SelModulBtn->setEnabled(false);
    }
}

void TBSHModulDefF::LBClick() {
    UpdateButtons();
}

void TBSHModulDefF::ModulBoxClick() {
    UpdateButtons();
    const TPSModul* m = SelectedModule().Get();
    // Modules made from the types list carry the serial "-", so service is offered only for
    // modules bound to an appliance.
    ServiceBtn->setEnabled(m && m->SerNo != QStringLiteral("-"));
}

void TBSHModulDefF::SelModulBtnClick() {
    const QListWidgetItem* item = LB->currentItem();
    // The lookup follows the mode: display names in types mode, id classes in active mode.
    const int row = item ? FindApplianceRow(item->text(), ShowTypes) : -1;
    // An appliance of a class no row describes has nothing to build a module from.
    if (row < 0) {
        ShowErrorBox(QString::fromUtf8(kNothingSelected));
        return;
    }
    const TModuleRec& rec = BSHModuleTable[row];
    QStringList listed;
    for (int i = 0; i < ModulBox->count(); ++i) listed << ModulBox->item(i)->text();
    // The proposal avoids the names shown in ModulBox and falls back to the internal name when
    // none is proposed.
    QString name = ProposeModuleName(rec.InternalName, listed).value_or(rec.InternalName);
    const auto taken = [](const QString& n) {
        // Any module of the project: two modules of one name would be deleted by mistake.
        for (const auto& r : ModuleList)
            if (r.item.Alive() && (r.item->MName.compare(n, Qt::CaseInsensitive) == 0 ||
                                   r.key.compare(n, Qt::CaseInsensitive) == 0))
                return true;
        return false;
    };
    // The prompt repeats until the trimmed name is accepted. Cancelling leaves without creating
    // anything.
    for (;;) {
        if (!AskUserText(QString::fromUtf8(kInputCaption), QString::fromUtf8(kNamePrompt), name,
                         kModuleNameInputKind, kModuleNameLength, kModuleNameKind))
            return;
        name = name.trimmed();
        if (ModuleNameAccepted(name, taken)) break;
    }

    QString objName = name;
    // Only the object name is made unique; the module keeps the name the user typed.
    MakeUniqueObjectName(objName);
    PPSModul module = CreateModule();
    if (ShowTypes) {
        // The ".-" suffix gives the id a second dot, so ApplianceClassPart still returns
        // rec.ClassName and TransIDBtn can later match a real appliance of that class.
        module->SerNo = QStringLiteral("-");
        module->MIDSTR = rec.ClassName + QStringLiteral(".-");
    } else {
        module->SerNo = ApplianceSerialPart(item->text());
        module->MIDSTR = item->text().left(kIdLength);
    }
    module->MName = name;
    module->MDesc = rec.DisplayName;
    module->MID = rec.TypeCode;
    module->MResNam = rec.PicTag;
    module->MTyp = rec.ModelName;
    module->MSysT = kApplianceFamily;
    module->MAnzDev = 1;

    // The object is made with its module and told with it, whole.
    const bool made =
        AddSingleObjectModule(objName, module, objName, [&](TPSObj& obj, TDevice& dev) {
            dev.DBez = objName;
            dev.DID = module->MID;
            dev.DTyp = static_cast<int16_t>(module->MID);
            dev.DArt = 15;
            dev.DAdrT = 204;
            dev.DForm = 0;

            obj.RunAdr.Count = 9;
            obj.HdwTyp = 3;
            obj.OArt = kArtStates;
            obj.OEdtPg = static_cast<uint16_t>(kApplianceFamily);
            obj.ObjTypO = 20;
            obj.Typ = module->MTyp;
            obj.OTypInfo = ApplianceTypeInfo(module->MTyp);
            obj.OZustInfo = AppliancePictureInfo(module->MTyp);
            // Registered once per type: a second module of the type adds no second definition.
            RegisterApplianceType(obj.Typ, obj.OTypInfo, obj.OZustInfo);
            QString vars;
            ComServer.GetTypeSysVars(module->MID, vars);
            obj.OSysVars = vars;
        });
    // When creation fails, Created and the list stay as they were.
    if (!made) return;
    Created = module;
    ListApplianceModules();
    // Selecting the new module fires currentRowChanged, which runs ModulBoxClick and updates the
    // buttons.
    for (int i = 0; i < ModulBox->count(); ++i)
        if (ModulBox->item(i)->data(Qt::UserRole).value<PPSModul>() == module)
            ModulBox->setCurrentRow(i);
}

void TBSHModulDefF::TransIDBtnClick() {
    const QListWidgetItem* appliance = LB->currentItem();
    // The change is made on the edit's copy and takes effect only through ApplyModuleEdit. With no
    // selected module or appliance, nothing is applied.
    TModuleEdit edit(SelectedModule());
    TPSModul* m = edit.Copy().Get();
    if (!m || !appliance) return;
    m->SerNo = ApplianceSerialPart(appliance->text());
    m->MIDSTR = appliance->text().left(kIdLength);
    ApplyModuleEdit(edit);
    // Rerun so ServiceBtn reflects the new serial, which is no longer "-".
    ModulBoxClick();
}

void TBSHModulDefF::ServiceBtnClick() {
    // With modules listed but none selected, the first one is chosen, and the row signal updates
    // the buttons.
    if (ModulBox->count() > 0 && !ModulBox->currentItem()) ModulBox->setCurrentRow(0);
    const TPSModul* m = SelectedModule().Get();
    if (!m) return;
    const QPoint at = frameGeometry().topLeft();
    // The service window opens 20 pixels right of and below the dialog's top-left corner.
    ComServer.OpenServiceWindow(at.x() + 20, at.y() + 20, m->MID, m->MIDSTR);
}

void TBSHModulDefF::ViewBSHComFormCBClick() {
    // The communication window follows the checkbox state on each click.
    if (ViewBSHComFormCB->isChecked())
        ComServer.ShowComWindow();
    else
        ComServer.HideComWindow();
}
