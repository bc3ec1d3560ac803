// The module selection window: the catalogue by family, taking a device model over as a new
// module, and opening or deleting the project's modules.
#include "modules/ModulAusw.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "editing/RelObj.h"
#include "model/Catalogue.h"
#include "model/CatalogueText.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/NameKinds.h"
#include "model/ObjTypes.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "model/Settings.h"
#include "model/SortOrder.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "modules/AnalogSensor.h"
#include "modules/BSHModulDef.h"
#include "modules/Bin2Sensor.h"
#include "modules/BinAktor.h"
#include "modules/BinSensor.h"
#include "modules/IRDeviceDef.h"
#include "modules/IRModul.h"
#include "modules/K8055.h"
#include "modules/KWDFIT.h"
#include "modules/MTX90Modul.h"
#include "modules/ModuleCreation.h"
#include "modules/ModuleTexts.h"
#include "resources/StringTable.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Image.h"
#include "view/NameListBox.h"
#include "view/Named.h"
#include "view/Pictures.h"

namespace {

constexpr char kWeatherUnsupported[] =
    "Der Wettersensor wird von der angeschlossenen Hardware nicht unterstützt";
constexpr char kTooManyNames[] =
    "Objekt kann nicht angelegt werden, zu viele Bezeichner \"%1\", bitte vergeben Sie eigene "
    "Namen";
constexpr char kAskDelete[] = "Soll das Modul wirklich gelöscht werden?";
constexpr char kAskDeleteAll[] = "Es sollen alle Module gelöscht werden, wollen Sie fortfahren?";
constexpr char kModuleInUse[] = "Das Modul wird verwendet und kann nicht gelöscht werden";
constexpr char kModulAuswHelpTopic[] = "modu9bfy";

constexpr int kOfferedRows = 43;  // rows 0 to 42; the later ones come only from files
constexpr int16_t kHighestOfferedFamily = 50;
constexpr uint16_t kWeatherFirmware = 140;  // first interface firmware that passes it on
constexpr int kListSlack = 8;               // the item's own margins

// The modules of `ModuleList` and their keys, in any order: equal values mean the same list. By
// the handles' cells, which are never reused: a module of another project opened since may sit
// where a freed one was.
size_t ModuleListFingerprint() {
    size_t fp = static_cast<size_t>(ModuleList.Count());
    for (const auto& row : ModuleList)
        fp += qHash(reinterpret_cast<quintptr>(row.item.Identity())) * 31u + qHash(row.key);
    return fp;
}

// The catalogue entry that opens the infrared device creation instead of taking a row over.
constexpr int16_t kIRDeviceEntry = -1001;
constexpr char kIRDeviceEntryText[] = "IRGeraet - Infrarot-Gerät";

// A list never cuts its entries: it grows to its widest entry beside its scroll bar, and never
// shrinks, so that the window does not jump when another family is listed.
void widenToEntries(QListWidget* list) {
    const int needed = list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                       list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + kListSlack;
    if (list->minimumWidth() < needed) list->setMinimumWidth(needed);
}

// A module dialog that is set up for the module's type code, shown modally and freed.
template <typename Form>
void showForType(QWidget* owner, const PPSModul& module, int32_t typeCode) {
    Form form(owner);
    form.SetModule(module);
    form.SetupForType(false, typeCode);
    form.exec();
}

// The K8055 board's dialog reads its module itself.
void showK8055(QWidget* owner, const PPSModul& module, int32_t) {
    TK8055F form(owner);
    form.SetModule(module);
    form.exec();
}

// The weather station's dialog is the same for every type code.
void showWeatherSensor(QWidget* owner, const PPSModul& module, int32_t) {
    TMTX90ModulF form(owner);
    form.SetModule(module);
    form.Setup(false);
    form.exec();
}

// The opener of each family's dialog, by the family's dialog; `None` opens nothing.
using TShowModuleDialog = void (*)(QWidget* owner, const PPSModul& module, int32_t typeCode);
constexpr TShowModuleDialog kModuleDialogs[] = {
    nullptr,                       // None
    &showForType<TBinAktorF>,      // Actor
    &showForType<TBinSensorF>,     // Sender
    &showForType<TAnalogSensorF>,  // AnalogSensor
    &showForType<TBin2SensorF>,    // AlarmSensor
    &showForType<TKWDFITF>,        // ResidualCurrent
    &showWeatherSensor,            // WeatherSensor
    &showK8055,                    // K8055
    &showForType<TIRModulF>,       // Infrared
};
static_assert(std::size(kModuleDialogs) == static_cast<size_t>(ModuleDialog::Count),
              "every family's dialog has its opener");

// Opens the dialog of a module's family; every family of the table has one.
void openModuleDialog(ModuleDialog dialog, QWidget* owner, const PPSModul& module,
                      int32_t typeCode) {
    const auto at = static_cast<size_t>(dialog);
    if (at < std::size(kModuleDialogs) && kModuleDialogs[at])
        kModuleDialogs[at](owner, module, typeCode);
}

// A list of modules with its hint. One line of text each: the list need not measure every item
// again after each change where each is sure to fit.
QListWidget* moduleList(QWidget* parent, const char* name, const QString& hint) {
    auto* list = named(new TNameListBox(parent), name);
    list->setToolTip(hint);
    return list;
}

// A framed panel that shows a module's picture centred in at least 120 x 120.
QFrame* picturePanel(QWidget* parent, const char* panelName, const char* imageName,
                     TImage** image) {
    QFrame* panel = namedPanel(parent, panelName);
    *image = named(new TImage(panel), imageName);
    (*image)->setMinimumSize(120, 120);
    (*image)->SetCenter(true);
    (new QVBoxLayout(panel))->addWidget(*image);
    return panel;
}

// The module questions are warnings with Yes and No.
bool askYesNo(const QString& text) {
    return AskUser(text, QString(), BoxButtons::YesNo, BoxIcon::Warning) == IdYes;
}

}  // namespace

namespace {
TModuleSelectionPort defaultModuleSelection;
TModuleSelectionPort* moduleSelection = &defaultModuleSelection;
}  // namespace

void TModuleSelectionPort::OpenModuleDialog(ModuleDialog dialog, QWidget* owner,
                                            const PPSModul& module, int32_t typeCode) {
    openModuleDialog(dialog, owner, module, typeCode);
}

TModuleSelectionPort& ModuleSelectionWindows() {
    return *moduleSelection;
}

void InstallModuleSelectionPort(TModuleSelectionPort* port) {
    moduleSelection = port ? port : &defaultModuleSelection;
}

// Plain routines ---------------------------------------------------------------------------------

QList<int> CatalogRows(int f) {
    QList<int> rows;
    const QString dialer = LoadStr(CatalogueText::M_QX17);
    for (int row = 0; row < kOfferedRows; ++row) {
        const TModuleRec& rec = ModuleTable[row];
        const bool family = f == kAllModules || rec.Family == f || f > kKwdModules;
        const bool other = f < kOtherModules || rec.Family >= 3;
        if (family && other && rec.Family <= kHighestOfferedFamily && rec.ModelName != dialer)
            rows << row;
    }
    return rows;
}

QString CatalogEntryText(int row) {
    const TModuleRec& rec = ModuleTable.at(static_cast<size_t>(row));
    return rec.ModelName + QStringLiteral(" - ") + rec.DisplayName;
}

ModuleDialog DialogForModuleType(int32_t typeCode) {
    return DeviceModelOf(typeCode).dialog;
}

ModuleSummary SummarizeModule(const TPSModul& module) {
    ModuleSummary s;
    s.Lines << module.MTyp;
    const auto matches = [&module](const TModuleRec& rec) { return rec.TypeCode == module.MID; };
    if (auto it = std::find_if(ModuleTable.begin(), ModuleTable.end(), matches);
        it != ModuleTable.end()) {
        s.Lines << it->DisplayName;
        s.ShowPicture = true;
    } else if (auto bsh = std::find_if(BSHModuleTable.begin(), BSHModuleTable.end(), matches);
               bsh != BSHModuleTable.end()) {
        s.Lines << bsh->DisplayName;
        s.ShowPicture = true;
        s.Editable = false;
    }
    return s;
}

// The window --------------------------------------------------------------------------------------

TModulAuswF::TModulAuswF(QWidget* parent) : QDialog(parent) {
    setObjectName("ModulAuswF");
    setWindowTitle(QStringLiteral("Modulauswahl"));
    setModal(false);

    Label1 = named(new QLabel(QStringLiteral("Modul-Liste"), this), "Label1");
    ModulSelCB = named(new QComboBox(this), "ModulSelCB");
    ModulSelCB->addItems({QStringLiteral("Alle Module"), QStringLiteral("RZ64-Module"),
                          QStringLiteral("KWD-Module"), QStringLiteral("Andere")});
    ModulAuswLB = moduleList(this, "ModulAuswLB", QStringLiteral("Liste aller verfügbaren Module"));
    Panel1 = picturePanel(this, "Panel1", "SelModImg", &SelModImg);

    GetModulBtn = named(new QPushButton(QStringLiteral("&Übernehmen >>"), this), "GetModulBtn");
    GetModulBtn->setToolTip(
        QStringLiteral("das im linken Listfenster ausgewählte Modul übernehmen"));

    Label2 = named(new QLabel(QStringLiteral("verwendete Module"), this), "Label2");
    Modulbox = moduleList(this, "Modulbox", QStringLiteral("Liste der benutzten Module"));
    Panel2 = picturePanel(this, "Panel2", "UseModImg", &UseModImg);
    ShowModulTypMB = named(new QPlainTextEdit(this), "ShowModulTypMB");
    ShowModulTypMB->setReadOnly(true);
    // Its two lines, the model and its description, whole in the window's font.
    ShowModulTypMB->setFixedHeight(TextLinesHeight(*ShowModulTypMB, 2));
    ShowModulTypMB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The window's buttons in a column at its right; Tab reaches them in the order they are made.
    auto* buttons = new TButtonRow(this, {}, Qt::Vertical);
    buttons->KeepCreationOrder();
    EditModulBtn = buttons->Make(QStringLiteral("&Bearbeiten"), "EditModulBtn");
    EditModulBtn->setToolTip(QStringLiteral("Ausgewähltes Modul bearbeiten"));
    EditModulBtn->setDefault(true);
    DelModulBtn = buttons->Make(QStringLiteral("Modul &löschen"), "DelModulBtn");
    DelModulBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    DelModulBtn->setToolTip(QStringLiteral("ausgewähltes Modul löschen"));
    DelAllModulBtn = buttons->Make(QStringLiteral("&Alle Module löschen"), "DelAllModulBtn");
    DelAllModulBtn->setAutoDefault(false);  // Return never deletes, wherever the focus was
    CloseBtn = buttons->Make(QStringLiteral("&Schließen"), "CloseBtn");
    HelpBtn = buttons->Make(QStringLiteral("&Hilfe"), "HelpBtn");
    BSHBtn = buttons->Make(QStringLiteral("serve@home-Geräte"), "BSHBtn");
    // The roles only place them, top to bottom; each click is wired below.
    for (QPushButton* b : {EditModulBtn, DelModulBtn, DelAllModulBtn, BSHBtn, HelpBtn, CloseBtn})
        buttons->Place(b, QDialogButtonBox::ActionRole);

    QBoxLayout* left = Stack(new QVBoxLayout, {Label1, ModulSelCB, {ModulAuswLB, 1}, Panel1});
    QBoxLayout* middle = Stack(new QVBoxLayout, {TPart::Room(0), GetModulBtn, TPart::Room(0)});
    QBoxLayout* right = Stack(new QVBoxLayout, {Label2, {Modulbox, 1}, Panel2, ShowModulTypMB});
    Stack(new QHBoxLayout(this),
          {{left, 1}, middle, {right, 1}, Stack(new QVBoxLayout, {buttons, TPart::Room(0)})});

    connect(ModulSelCB, &QComboBox::currentIndexChanged, this, &TModulAuswF::ModulSelCBChange);
    connect(ModulAuswLB, &QListWidget::currentRowChanged, this, &TModulAuswF::ModulAuswLBClick);
    connect(Modulbox, &QListWidget::currentRowChanged, this, &TModulAuswF::ModulBoxClick);
    connect(Modulbox, &QListWidget::itemDoubleClicked, this, &TModulAuswF::EditModulBtnClick);
    ConnectClicks(this, {{GetModulBtn, &TModulAuswF::GetModulBtnClick},
                         {EditModulBtn, &TModulAuswF::EditModulBtnClick},
                         {DelModulBtn, &TModulAuswF::DelModulBtnClick},
                         {DelAllModulBtn, &TModulAuswF::DelAllModulBtnClick},
                         {HelpBtn, &TModulAuswF::HelpBtnClick}});
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);

    // The creation steps of the form, in their order.
    FillCatalogList();
    FillBaseTypeList();
    // At program start the project is empty and this sets it up clean; a window made later must
    // not throw away a project that is already there.
    if (ObjectList.IsEmpty() && ModuleList.IsEmpty()) ClearProject();
    {
        const QSignalBlocker quiet(ModulSelCB);
        ModulSelCB->removeItem(kOtherModules);
    }
    // Only with an appliance server to talk to; none is installed in this program.
    BSHBtn->setVisible(ApplianceActive && BSHComServer());
    connect(BSHBtn, &QPushButton::clicked, this, &TModulAuswF::BSHBtnClick);
    AddProjectObserver(this);
}

TModulAuswF::~TModulAuswF() {
    RemoveProjectObserver(this);
    const QSignalBlocker quiet(Modulbox);
    Modulbox->clear();
    ModuleSelectionWindows().RepaintRunView();
    if (ModulAuswF == this) ModulAuswF = nullptr;
}

void TModulAuswF::FillCatalogList() {
    const QSignalBlocker quiet(ModulAuswLB);
    ModulAuswLB->clear();
    const int f = ModulSelCB->isHidden() ? kRz64Modules : ModulSelCB->currentIndex();
    for (int row : CatalogRows(f)) {
        auto* item = new QListWidgetItem(CatalogEntryText(row), ModulAuswLB);
        item->setData(Qt::UserRole, QVariant::fromValue(TResPict{ModuleTable[row].PicTag,
                                                                 static_cast<int16_t>(row)}));
    }
    // Infrared devices have no catalogue row: their entry opens their own creation dialog.
    if (f == kAllModules) {
        auto* item = new QListWidgetItem(QString::fromUtf8(kIRDeviceEntryText), ModulAuswLB);
        item->setData(Qt::UserRole, QVariant::fromValue(TResPict{QString(), kIRDeviceEntry}));
    }
    widenToEntries(ModulAuswLB);
    if (ModulAuswLB->count() > 0) ModulAuswLB->setCurrentRow(0);
    ModulAuswLBClick();
}

void TModulAuswF::FillModulbox() {
    const PPSModul selected = SelectedModule();
    struct Entry {
        QString name;
        PPSModul module;
    };
    std::vector<Entry> entries;
    for (const auto& row : ModuleList) entries.push_back({row.key, row.item});
    SortGermanBy(entries, [](const Entry& e) { return e.name; });
    const QSignalBlocker quiet(Modulbox);
    Modulbox->clear();
    for (const Entry& e : entries) {
        auto* item = new QListWidgetItem(e.name, Modulbox);
        item->setData(Qt::UserRole, QVariant::fromValue(e.module));
    }
    for (int i = 0; i < Modulbox->count(); ++i)
        if (Modulbox->item(i)->data(Qt::UserRole).value<PPSModul>() == selected)
            Modulbox->setCurrentRow(i);
    widenToEntries(Modulbox);
    listedFrom_ = ModuleListFingerprint();
    // A module that went with the list (deleted, or its project replaced by a new or opened one)
    // must not stay in the picture and the type lines.
    if (!Modulbox->currentItem()) clearModulePreview();
}

void TModulAuswF::clearModulePreview() {
    UseModImg->Clear();
    ShowModulTypMB->clear();
}

void TModulAuswF::followModuleList() {
    if (listedFrom_ != ModuleListFingerprint()) FillModulbox();
}

void TModulAuswF::ProjectEdited(TProjectEdit edit, const QString&) {
    // What changes the module list: a project opened, new or emptied, a module renamed or
    // deleted, an automation client's module. A plain mark (a module made by a creation dialog of
    // this window) is listed by the handler that made it.
    constexpr TProjectEdit kFollowed[] = {TProjectEdit::Unchanged, TProjectEdit::ModuleRenamed,
                                          TProjectEdit::ModuleDeleted, TProjectEdit::ClientEdit};
    if (!listingOwnEdit_ && std::ranges::find(kFollowed, edit) != std::end(kFollowed))
        followModuleList();
}

void TModulAuswF::insertModuleItem(const PPSModul& module) {
    const QString key = GermanSortKey(module->MName);
    int lo = 0;
    int hi = Modulbox->count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (GermanSortKey(Modulbox->item(mid)->text()) <= key)
            lo = mid + 1;
        else
            hi = mid;
    }
    auto* item = new QListWidgetItem(module->MName);
    item->setData(Qt::UserRole, QVariant::fromValue(module));
    const QSignalBlocker quiet(Modulbox);
    Modulbox->insertItem(lo, item);
}

PPSModul TModulAuswF::SelectedModule() const {
    const QListWidgetItem* item = Modulbox->currentItem();
    return item ? item->data(Qt::UserRole).value<PPSModul>() : PPSModul();
}

void TModulAuswF::selectModule(const PPSModul& module) {
    for (int i = 0; i < Modulbox->count(); ++i) {
        if (Modulbox->item(i)->data(Qt::UserRole).value<PPSModul>() == module) {
            const QSignalBlocker quiet(Modulbox);
            Modulbox->setCurrentRow(i);
            return;
        }
    }
}

void TModulAuswF::fillObjectList() {
    ModuleSelectionWindows().FillObjectList();
}

// Handlers
// -----------------------------------------------------------------------------------------

void TModulAuswF::FormActivate() {
    const bool editable = !ExecRunning;
    DelModulBtn->setEnabled(editable);
    DelAllModulBtn->setEnabled(editable);
    GetModulBtn->setEnabled(editable);
    FillModulbox();
}

void TModulAuswF::ModulSelCBChange() {
    FillCatalogList();
}

void TModulAuswF::ModulAuswLBClick() {
    const QListWidgetItem* item = ModulAuswLB->currentItem();
    const QString tag = item ? item->data(Qt::UserRole).value<TResPict>().PicTag : QString();
    if (tag.isEmpty()) {
        SelModImg->Clear();
        return;
    }
    if (!LoadPictureCode(QStringLiteral("R") + tag, SelModImg)) SelModImg->Clear();
}

void TModulAuswF::GetModulBtnClick() {
    const QListWidgetItem* item = ModulAuswLB->currentItem();
    const int row = item ? item->data(Qt::UserRole).value<TResPict>().RowIndex : -1;
    if (row == kIRDeviceEntry) {
        TIRDeviceDefF form(this);
        form.exec();
        showCreated(form.Created);
        return;
    }
    if (row < 0 || row >= kModuleRows) {
        ShowErrorBox(QString::fromUtf8(kNothingSelected));
        return;
    }
    const TModuleRec& rec = ModuleTable[row];
    if (IsWeatherSensor(rec.TypeCode)) {
        if (!FreeWeatherSlot()) {
            ShowErrorBox(QString::fromUtf8(kTooManyWeatherSensors));
            return;
        }
        if (WLIFList.IsEmpty() && ESInfo.FirmwareVersion < kWeatherFirmware)
            AskUser(QString::fromUtf8(kWeatherUnsupported), QString(), BoxButtons::Ok,
                    BoxIcon::Warning);
    }
    // Asking for a name is pointless when the actor could not be given its addresses.
    if (!CheckRadioAddressesFor(row)) return;

    followModuleList();
    const auto listed = [this] {
        QStringList names;
        for (int i = 0; i < Modulbox->count(); ++i) names << Modulbox->item(i)->text();
        return names;
    };
    const auto isTaken = [this](const QString& name) {
        followModuleList();
        for (int i = 0; i < Modulbox->count(); ++i)
            if (Modulbox->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    const std::optional<QString> proposal = ProposeModuleName(rec.InternalName, listed());
    if (!proposal) {
        ShowErrorBox(QString::fromUtf8(kTooManyNames).arg(rec.InternalName));
        return;
    }

    QString name = *proposal;
    for (;;) {
        if (!AskUserText(QString::fromUtf8(kInputCaption), QString::fromUtf8(kNamePrompt), name,
                         kModuleNameInputKind, kModuleNameLength, kModuleNameKind)) {
            fillObjectList();
            return;
        }
        name = name.trimmed().left(kModuleNameLength).trimmed();
        if (ModuleNameAccepted(name, isTaken)) break;
    }

    const PPSModul module = AddCatalogModule(row, name);
    if (module.Alive()) {
        // The list mirrored the project just before (the name check saw to it): the new name
        // only needs its place in the order; refilling all of it after every module made long
        // lists slow to grow.
        insertModuleItem(module);
        listedFrom_ = ModuleListFingerprint();
        selectModule(module);
        ModulBoxClick();
    }
    fillObjectList();
}

void TModulAuswF::ModulBoxClick() {
    EditModulBtn->setEnabled(true);
    ShowModulTypMB->clear();
    if (!Modulbox->currentItem() && Modulbox->count() > 0) {
        const QSignalBlocker quiet(Modulbox);
        Modulbox->setCurrentRow(0);
    }
    const PPSModul module = SelectedModule();
    const TPSModul* m = module.Get();
    if (!m) {
        clearModulePreview();
        return;
    }
    const ModuleSummary summary = SummarizeModule(*m);
    ShowModulTypMB->setPlainText(summary.Lines.join(u'\n'));
    EditModulBtn->setEnabled(summary.Editable);
    const bool shown = summary.ShowPicture && !m->MResNam.isEmpty() &&
                       LoadPictureCode(QStringLiteral("R") + m->MResNam, UseModImg) &&
                       !UseModImg->Picture().isNull();
    if (shown)
        UseModImg->SetTransparent(false);
    else
        UseModImg->Clear();
}

void TModulAuswF::EditModulBtnClick() {
    if (!Modulbox->currentItem() && Modulbox->count() > 0) Modulbox->setCurrentRow(0);
    const PPSModul module = SelectedModule();
    bool renamed = false;
    if (!module.Alive()) {
        ShowErrorBox(QString::fromUtf8(kNothingSelected));
    } else {
        const QString listed = Modulbox->currentItem()->text();
        const int32_t typeCode = module->MID;
        const ModuleDialog dialog = DialogForModuleType(typeCode);
        // The list follows a rename when the dialog is closed, below.
        const QScopedValueRollback own(listingOwnEdit_, true);
        if (dialog != ModuleDialog::None)
            ModuleSelectionWindows().OpenModuleDialog(dialog, this, module, typeCode);
        renamed = module.Alive() && module->MName != listed;
    }
    // The dialogs rename objects, devices and modules: the keys follow the names again.
    RekeyObjectList();
    RekeyDeviceList();
    RekeyModuleList();
    if (renamed) {
        FillModulbox();
        selectModule(module);
    }
}

bool TModulAuswF::CheckModuleUnused(const PPSModul& module) {
    const TPSModul* m = module.Get();
    if (!m) return true;
    TRelObjF references(this);
    for (const PDevice& dh : m->Devices) {
        const TDevice* d = dh.Get();
        const TPSObj* o = d ? d->ObjHandle.Get() : nullptr;
        if (!o) continue;
        references.ObjectName = o->ObjName;
        references.ScanReferences();
        if (references.RefCount <= 0) continue;
        references.setWindowTitle(QString::fromUtf8(kModuleInUse));
        references.exec();
        // Closed by a double click on its heading: the user deletes in spite of the references.
        return references.RefCount < 0;
    }
    return true;
}

void TModulAuswF::DelModulBtnClick() {
    const PPSModul module = SelectedModule();
    if (Modulbox->count() == 0 || !module.Alive()) {
        ShowErrorBox(QString::fromUtf8(kNothingSelected));
        return;
    }
    const int index = Modulbox->currentRow();
    // The deletion marks the project changed; a refused or declined one leaves it as it was.
    if (CheckModuleUnused(module)) {
        if (!askYesNo(QString::fromUtf8(kAskDelete))) return;
        {
            const QScopedValueRollback own(listingOwnEdit_, true);
            DeleteModule(module);
        }
        FillModulbox();
        if (Modulbox->count() > 0) {
            const int before = index - 1;
            {
                const QSignalBlocker quiet(Modulbox);
                Modulbox->setCurrentRow(before >= 0 && before < Modulbox->count() ? before : 0);
            }
            ModulBoxClick();
        }
    }
    fillObjectList();
}

void TModulAuswF::DelAllModulBtnClick() {
    if (!askYesNo(QString::fromUtf8(kAskDeleteAll))) return;
    const QScopedValueRollback own(listingOwnEdit_, true);
    DeleteAllModules();
    {
        const QSignalBlocker quiet(Modulbox);
        Modulbox->clear();
    }
    listedFrom_ = ModuleListFingerprint();
    clearModulePreview();
    // Unlike the form it comes from, deleting every module marks the project changed (the
    // project's edits do): otherwise closing without another change would keep every deleted
    // module in the file.
    fillObjectList();
}

void TModulAuswF::BSHBtnClick() {
    IBSHComObj* server = BSHComServer();
    if (!server) return;
    TBSHModulDefF form(*server, this);
    form.exec();
    showCreated(form.Created);
}

void TModulAuswF::showCreated(const PPSModul& created) {
    FillModulbox();
    if (created.Alive()) {
        selectModule(created);
        ModulBoxClick();
    }
    fillObjectList();
}

void TModulAuswF::HelpBtnClick() {
    ShowHelpTopic(QString::fromUtf8(kModulAuswHelpTopic));
}

void TModulAuswF::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TModulAuswF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TModulAuswF::done(int result) {
    QDialog::done(result);
    ModuleSelectionWindows().RefreshRunView();
}

// Entry points
// -------------------------------------------------------------------------------------

void ShowModuleSelection(std::optional<QPoint> topLeft) {
    TModulAuswF* form = ModulAuswF;
    if (!form) return;
    if (topLeft) form->move(*topLeft);
    form->show();
    form->raise();
    form->activateWindow();
}
