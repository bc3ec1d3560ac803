// The settings window TEinstellF: its page control with the six pages, the button row, and what
// happens when a page is left, the window is shown, activated or closed.
#include "shell/Einstell.h"
#include "view/Named.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/EngineGlobals.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "model/InstalledPort.h"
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

    // The buttons are made before the pages' controls: the focus goes from the tabs to the
    // buttons, then into the page shown.
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    auto* buttons = new TButtonRow(
        this, {{QDialogButtonBox::RejectRole, QStringLiteral("&Schliessen"), "CloseBtn", &CloseBtn},
               {QDialogButtonBox::HelpRole, QStringLiteral("&Hilfe"), "HelpBtn1", &HelpBtn1}});
    buttons->KeepCreationOrder();
    ViewPage = new TEinstellViewPage(*this, PageControl1);
    PageControl1->addTab(ViewPage, QStringLiteral("&Ansichten"));
    Objects = new TEinstellObjectPage(*this, PageControl1);
    PageControl1->addTab(Objects, QStringLiteral("&Objekte"));
    ExecEinst = new TEinstellMacroPage(*this, PageControl1);
    PageControl1->addTab(ExecEinst, QStringLiteral("&Makros"));
    Allgemein = new TEinstellGeneralPage(*this, PageControl1);
    PageControl1->addTab(Allgemein, QStringLiteral("All&gemein"));
    Email = new TEinstellMailPage(PageControl1);
    PageControl1->addTab(Email, QStringLiteral("&e-mail"));
    Verzeichnisse = new TEinstellFolderPage(*this, PageControl1);
    PageControl1->addTab(Verzeichnisse, QStringLiteral("&Verzeichnisse"));

    Stack(new QVBoxLayout(this), {PageControl1, buttons});
    resize(701, 444);

    ConnectClicks(this,
                  {{CloseBtn, &TEinstellF::CloseBtnClick}, {HelpBtn1, &TEinstellF::HelpBtn1Click}});
    connect(PageControl1, &QTabWidget::currentChanged, this, &TEinstellF::pageChanging);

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
    ViewList.Clear();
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
    storePage(PageControl1->currentIndex());
    if (IntRunF && ExecRunning) IntRunF->RunView->RefreshView();
    ViewPage->ViewPageExit();
    MarkIfChanged();
    hide();
    event->accept();
}

void TEinstellF::FormShow() {
    PageControl1->blockSignals(true);
    PageControl1->setCurrentWidget(Objects);
    PageControl1->blockSignals(false);
    currentPage_ = PageControl1->currentIndex();
    Email->FillEmailPage();
    ViewPage->FillViewList();
    Allgemein->ShowEditorFont();
    ShowSettings();
    Email->ShowTimes();
    Objects->ObjectsShow();
}

void TEinstellF::FormActivate() {
    setWindowTitle(kSettingsCaption);
    ViewPage->SelectFirstView();
    ExecEinst->FillMacroList();
    Objects->FillObjectList();
    UpdateRunState();
    for (QPushButton* b : {Objects->NewObjBtn, Objects->DeleteObjBtn, ExecEinst->NewMakroBtn,
                           ExecEinst->DelMakroBtn})
        b->setEnabled(!ExecRunning);
    ApplyProtection();
}

void TEinstellF::UpdateRunState() {
    Objects->ShowRunState();
    ExecEinst->ShowRunState();
    ViewPage->ShowRunState();
    if (ExecRunning)
        setWindowTitle(kSettingsCaption + QStringLiteral(" - ") +
                       (ExecStopped ? QStringLiteral(" [Ausführung gestoppt]")
                                    : QStringLiteral(" [Ausführung aktiv]")));
    ApplyProtection();
}

void TEinstellF::ApplyProtection() {
    if (UserRights == 0) return;
    ViewPage->ApplyRights();
    Objects->ApplyRights();
    ExecEinst->ApplyRights();
    Allgemein->ApplyRights();
}

void TEinstellF::ShowSettings() {
    Verzeichnisse->ShowFolders();
    // Setting a box runs its handler when its state changes, as a click would; the values of
    // both pages are all read before the first box is set.
    std::vector<TSettingSwitch> shown = Allgemein->Switches();
    for (const TSettingSwitch& s : Objects->ShownSwitches()) shown.push_back(s);
    std::vector<bool> values;
    for (const TSettingSwitch& s : shown) values.push_back(*s.setting);
    for (size_t i = 0; i < shown.size(); ++i) shown[i].box->setChecked(values[i]);
    Allgemein->ShowPlace();
    Objects->ShowTrace();
}

void TEinstellF::AllgemeinExit() {
    Allgemein->StoreSwitches();
    Objects->StoreSwitches();
}

void TEinstellF::storePage(int index) {
    switch (index) {
        case 3:
            AllgemeinExit();
            break;
        case 4:
            Email->EmailExit();
            break;
        case 5:
            Verzeichnisse->StoreDirectories();
            break;
    }
}

void TEinstellF::pageChanging(int newIndex) {
    if (currentPage_ == 0) ViewPage->ViewPageExit();
    storePage(currentPage_);
    if (currentPage_ == 3) Allgemein->PLZBoxExit();
    // Turning the pages changes nothing by itself.
    MarkIfChanged();
    currentPage_ = newIndex;
    if (newIndex == 1) Objects->ObjectsShow();
    if (newIndex == 2) {
        ExecEinst->ExecEinstShow();
        ExecEinst->ExecEinstEnter();
    }
}

void TEinstellF::HelpBtn1Click() {
    ShowHelpTopic(SettingsHelpTopic(PageControl1->currentWidget()->objectName()));
}

void TEinstellF::CloseBtnClick() {
    Verzeichnisse->StoreDirectories();
    close();
}
