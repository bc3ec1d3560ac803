// The settings window TEinstellF: its page control with the six pages, the button row, and the
// steps every page takes when it is left, the window is shown, activated or closed.
#include "shell/Einstell.h"
#include "view/Named.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/EngineGlobals.h"
#include "model/Globals.h"
#include "model/InstalledPort.h"
#include "model/MsgLog.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "view/ButtonRow.h"
#include "view/ClockInpE.h"
#include "view/FormParts.h"
#include "view/Intrun.h"

namespace {
TInstalledPort<TEinstellWindowPort> einstellWindows;
}  // namespace

TEinstellWindowPort& EinstellWindows() {
    return einstellWindows.Get();
}

void InstallEinstellWindowPort(TEinstellWindowPort* port) {
    einstellWindows.Install(port);
}

namespace {
const QString kSettingsCaption = QStringLiteral("Einstellungen");

// page component   help topic
constexpr struct {
    const char* page;
    const char* topic;
} kPageHelpTopics[] = {
    {"ViewPage", "eins44hf"},  {"Objects", "eins47hh"}, {"ExecEinst", "eins4d6b"},
    {"Allgemein", "eins2i1z"}, {"Email", "eins34q4"},   {"Verzeichnisse", "eins9vy2"},
};
}  // namespace

QString SettingsHelpTopic(const QString& pageName) {
    for (const auto& t : kPageHelpTopics)
        if (pageName == QLatin1String(t.page)) return QString::fromLatin1(t.topic);
    return QString();
}

// Creation ----------------------------------------------------------------------------------------

TEinstellF::TEinstellF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("EinstellF"));
    setWindowTitle(kSettingsCaption);
    setModal(false);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    const auto addPage = [this](auto* page, const QString& caption) {
        PageControl1->addTab(page, caption);
        pages_.push_back(page);
        return page;
    };
    ViewPage = addPage(new TEinstellViewPage(PageControl1), QStringLiteral("&Ansichten"));
    Objects = addPage(new TEinstellObjectPage(PageControl1), QStringLiteral("&Objekte"));
    ExecEinst = addPage(new TEinstellMacroPage(PageControl1), QStringLiteral("&Makros"));
    Allgemein =
        addPage(new TEinstellGeneralPage(Media, PageControl1), QStringLiteral("All&gemein"));
    Email = addPage(new TEinstellMailPage(PageControl1), QStringLiteral("&e-mail"));
    Verzeichnisse =
        addPage(new TEinstellFolderPage(PageControl1), QStringLiteral("&Verzeichnisse"));
    currentPage_ = ViewPage;
    // The buttons are made after the pages' controls: the focus goes from the tabs into the page
    // shown, then to the buttons.
    auto* buttons = new TButtonRow(
        this, {{QDialogButtonBox::RejectRole, QStringLiteral("&Schliessen"), "CloseBtn", &CloseBtn},
               {QDialogButtonBox::HelpRole, QStringLiteral("&Hilfe"), "HelpBtn1", &HelpBtn1}});
    buttons->KeepCreationOrder();
    // Return closes the window wherever the focus is that no button has, as it did when the
    // button row came first in the focus chain; never a button of a page.
    CloseBtn->setDefault(true);

    Stack(new QVBoxLayout(this), {PageControl1, buttons});
    resize(701, 444);

    ConnectClicks(this,
                  {{CloseBtn, &TEinstellF::CloseBtnClick}, {HelpBtn1, &TEinstellF::HelpBtn1Click}});
    connect(PageControl1, &QTabWidget::currentChanged, this, &TEinstellF::pageChanging);
    // What a page asks of the window and of its sibling pages.
    for (TEinstellPage* page : pages_) {
        connect(page, &TEinstellPage::ProtectionWanted, this, &TEinstellF::ApplyProtection);
        connect(page, &TEinstellPage::RunStateWanted, this, &TEinstellF::UpdateRunState);
        connect(page, &TEinstellPage::ObjectsEdited, this, [this, page] {
            forEachPage([page](TEinstellPage* other) {
                if (other != page) other->RefillList();
            });
        });
    }
    ViewPage->ReadPictureFolderFrom(Verzeichnisse->SysLibBMPEdt);
    connect(Allgemein, &TEinstellGeneralPage::SwitchesStored, Objects,
            &TEinstellObjectPage::StoreSwitches);

    // FormCreate.
    Email->StartZeitEdt->Setup(1, 3, this);
    Email->EndZeitEdt->Setup(1, 3, this);
    Objects->ObjProfPnl->setVisible(true);
    Objects->AnzSACB->setVisible(false);
    Objects->AnzSUCB->setVisible(false);
    Allgemein->AutoSJKorrCB->setVisible(true);

    InstallProjectWindowPort(this);
}

TEinstellF::~TEinstellF() {
    // FormDestroy.
    if (&ProjectWindows() == this) InstallProjectWindowPort(nullptr);
    ClearPreview();
    ReleaseViewsAtClose();
    if (EinstellF == this) EinstellF = nullptr;
}

void TEinstellF::ClearPreview() {
    ViewPage->ClearPreview();
}

void TEinstellF::ClearViewList() {
    ViewPage->ClearViewList();
}

// The window as a whole ---------------------------------------------------------------------------

void TEinstellF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TEinstellF::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TEinstellF::reject() {
    close();
}

void TEinstellF::closeEvent(QCloseEvent* event) {
    // FormClose: the page being left stores what it holds, the run view shows view changes.
    currentPage_->StorePage();
    if (IntRunF && ExecRunning) IntRunF->RunView->RefreshView();
    forEachPage([](TEinstellPage* page) { page->ClosePage(); });
    hide();
    event->accept();
}

void TEinstellF::FormShow() {
    PageControl1->blockSignals(true);
    PageControl1->setCurrentWidget(Objects);
    PageControl1->blockSignals(false);
    currentPage_ = Objects;
    ShowSettings();
    forEachPage([](TEinstellPage* page) { page->ShowPage(); });
    // The window opens on its objects: the keys move through them at once.
    Objects->ObjLB->setFocus(Qt::OtherFocusReason);
}

void TEinstellF::FormActivate() {
    setWindowTitle(kSettingsCaption);
    forEachPage([](TEinstellPage* page) { page->ActivatePage(); });
    UpdateRunState();
    forEachPage([](TEinstellPage* page) {
        for (QPushButton* b : page->MakeAndDeleteButtons()) b->setEnabled(!ExecRunning);
    });
    ApplyProtection();
}

void TEinstellF::UpdateRunState() {
    forEachPage([](TEinstellPage* page) { page->ShowRunState(); });
    if (ExecRunning)
        setWindowTitle(kSettingsCaption + QStringLiteral(" - ") +
                       (ExecStopped ? QStringLiteral(" [Ausführung gestoppt]")
                                    : QStringLiteral(" [Ausführung aktiv]")));
    ApplyProtection();
}

void TEinstellF::ApplyProtection() {
    if (UserRights == 0) return;
    forEachPage([](TEinstellPage* page) { page->ApplyRights(); });
}

void TEinstellF::ShowSettings() {
    // Setting a box runs its handler when its state changes, as a click would; the values of
    // all pages are read before the first box is set.
    std::vector<TSettingSwitch> shown;
    forEachPage([&shown](TEinstellPage* page) {
        for (const TSettingSwitch& s : page->Switches()) shown.push_back(s);
    });
    std::vector<bool> values;
    for (const TSettingSwitch& s : shown) values.push_back(*s.setting);
    for (size_t i = 0; i < shown.size(); ++i) shown[i].box->setChecked(values[i]);
    forEachPage([](TEinstellPage* page) { page->ShowSettings(); });
}

void TEinstellF::pageChanging(int newIndex) {
    // What the page stores of the project goes through the model's operations, which mark the
    // project when they changed something: turning the pages changes nothing by itself.
    currentPage_->LeavePage();
    currentPage_ = pages_.at(static_cast<size_t>(newIndex));
    currentPage_->EnterPage();
}

void TEinstellF::HelpBtn1Click() {
    ShowHelpTopic(SettingsHelpTopic(PageControl1->currentWidget()->objectName()));
}

void TEinstellF::CloseBtnClick() {
    Verzeichnisse->StoreDirectories();
    close();
}
