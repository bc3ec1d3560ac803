// The main block's work: the command-line switches and the long-lived windows of the program in
// their order of creation, with the links between them.
#include "shell/ProgramMain.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QToolButton>
#include <QTranslator>
#include <memory>

#include "editing/EditMakro.h"
#include "editing/Layout.h"
#include "editing/NewObj.h"
#include "editing/ObjDef.h"
#include "editing/RelObj.h"
#include "editing/TypDef.h"
#include "engine/EMailCfg.h"
#include "link/CommCon.h"
#include "link/CommConLan.h"
#include "link/CommK8055.h"
#include "link/IRTrans.h"
#include "modules/IOHdw.h"
#include "modules/ModulAusw.h"
#include "shell/Cancel.h"
#include "shell/EMailCfg.h"
#include "shell/Eingabe.h"
#include "shell/Einstell.h"
#include "shell/Main.h"
#include "shell/NoBreakMess.h"
#include "shell/RunInputWindow.h"
#include "shell/Usprtdlg.h"
#include "view/AnwSim.h"
#include "view/AudioPlayer.h"
#include "view/CommCon.h"
#include "view/CommK8055.h"
#include "view/HdwInterf.h"
#include "view/IRTrans.h"
#include "view/Intrun.h"
#include "view/MsgList.h"
#include "view/ShowInfo.h"
#include "view/ShowMes.h"
#include "view/SpeechDef.h"
#include "view/ViewGlobals.h"

StartMode StartModeOf(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a.size() < 2 || (a.at(0) != u'-' && a.at(0) != u'/')) continue;
        const QString name = a.mid(1).toUpper();
        if (name == QStringLiteral("REGSERVER")) return StartMode::Register;
        if (name == QStringLiteral("UNREGSERVER")) return StartMode::Unregister;
        if (name == QStringLiteral("AUTOMATION") || name == QStringLiteral("EMBEDDING"))
            return StartMode::Automation;
    }
    return StartMode::Normal;
}

namespace {
// The mail service lives from program start to exit, as its window does.
std::unique_ptr<TEMailCfg> mailService;

void createMailWindow() {
    mailService = std::make_unique<TEMailCfg>();
    mailService->Run = &IntRunF->Engine;
    IntRunF->Engine.Mail = mailService.get();
    EMailCfgF = new TEMailCfgF(*mailService, MainF);
}

void freeMailWindow() {
    delete EMailCfgF;
    EMailCfgF = nullptr;
    if (IntRunF) IntRunF->Engine.Mail = DefaultMailServices();
    mailService.reset();
}

// The interface windows and the run information, with the main window's entries that open them.
void createInterfaceWindows() {
    if (!IRTransLink) new TIRTransLink;
    if (!ShowInfoF) new TShowInfoF;
    ShowInfoF->Run = &IntRunF->Engine;
    if (!UsPrtDlgF) UsPrtDlgF = new TUsPrtDlgF;
    if (!HdwInterfF) new THdwInterfF;
    auto* lanHost = new TLanHostF(HdwInterfF);
    lanHost->MainInterfaceChanged = [] { HdwInterfF->UpdateMainInterface(); };
    HdwInterfF->ShowLanHost = [lanHost] {
        lanHost->show();
        lanHost->raise();
    };
    // The further interfaces stay hidden in the main window; their window still works.
    auto* further = new TAllInterfacesF(HdwInterfF);
    auto* infrared = new TIRTRansConF(*IRTransLink, further);
    further->ShowInfrared = [infrared] { infrared->show(); };
    QObject::connect(MainF->AllInterfacesMnP, &QAction::triggered, further, &QWidget::show);
    QObject::connect(MainF->Hdw2Btn, &QToolButton::clicked, further, &QWidget::show);
    // The audio player: made once by its (hidden) entry or a macro, kept, freed at exit.
    QObject::connect(MainF->AudioPlayerMn, &QAction::triggered, MainF, [] {
        TAudioPlayerF* player = EnsureAudioPlayerF();
        player->show();
        player->raise();
    });
}

void freeInterfaceWindows() {
    FreeAudioPlayerF();
    FreeSpeechDefF();
    delete HdwInterfF;
    HdwInterfF = nullptr;
    delete ShowInfoF;
    ShowInfoF = nullptr;
    delete UsPrtDlgF;
    UsPrtDlgF = nullptr;
    delete IRTransLink;
}
}  // namespace

void CreateProgramWindows() {
    InstallProgramWindows(nullptr);
    // The main window first: it is the program's main window, and its creation runs before any
    // other window exists.
    MainF = new TMainF;
    MainWindow = MainF;
    IntRunF = new TIntRunF;
    IntRunF->Engine.Shell = MainF;
    IntRunF->InputPort = new TRunInputWindow(*IntRunF);
    // The address-learning wait is made once and reused by every module dialog.
    EnsureIOHdwF(MainF);
    // Once the run window has gone, the view button offers to show it again.
    QObject::connect(IntRunF, &TIntRunF::WindowClosed, MainF, &TMainF::UpdateViewButton,
                     Qt::QueuedConnection);
    // The message windows come as a pair. Windows opened from the main window belong to it, so
    // that it is never raised over them.
    CreateMessageForms(MainF);
    EnsureModulAuswF(MainF);
    InstallSettingsWindow();
    EnsureEingabeF();
    if (!NoBreakMessF) NoBreakMessF = new TNoBreakMessF;
    EnsureCancelF();
    EnsureEditMakroF();
    if (!CommConF) {
        CommConF = new TCommConF;
        IntRunF->AttachTransport(CommConF);
    }
    if (!LanServer) new TLanServer(*CommConF);
    if (!CommK8055F) {
        new TCommK8055F(*CommConF);
        new TCommK8055Win(*CommK8055F, MainF);
    }
    createInterfaceWindows();
    createMailWindow();
}

QTranslator* InstallGermanQtTexts() {
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_de"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
}

void InstallSettingsWindow() {
    EnsureEinstellF();
}

void FreeProgramWindows() {
    InstallMainWindowPort(nullptr);
    InstallEinstellWindowPort(nullptr);
    InstallModuleSelectionPort(nullptr);
    freeMailWindow();
    delete EinstellF;
    EinstellF = nullptr;
    freeInterfaceWindows();
    delete LanServer;
    delete CommK8055F;
    delete CommConF;
    CommConF = nullptr;
    delete CancelF;
    CancelF = nullptr;
    FreeEditMakroF();
    delete NoBreakMessF;
    NoBreakMessF = nullptr;
    delete EingabeF;
    EingabeF = nullptr;
    delete ModulAuswF;
    ModulAuswF = nullptr;
    FreeIOHdwF();
    FreeMessageForms();
    if (IntRunF) IntRunF->Engine.Shell = DefaultRunShell();
    delete IntRunF;
    IntRunF = nullptr;
    MainWindow = nullptr;
    delete MainF;
    MainF = nullptr;
}

namespace {
TProgramWindows programWindows;
}  // namespace

void InstallProgramWindows(TProgramWindows* windows) {
    TProgramWindows* w = windows ? windows : &programWindows;
    InstallMainWindowPort(w);
    InstallEinstellWindowPort(w);
    InstallModuleSelectionPort(w);
}

// The main window's ---------------------------------------------------------------------------

QWidget* TProgramWindows::SettingsWindow() {
    return EinstellF;
}

void TProgramWindows::ShowSettings() {
    if (EinstellF) EinstellF->ShowSettings();
}

void TProgramWindows::FillObjectList() {
    if (EinstellF) EinstellF->FillObjectList();
}

void TProgramWindows::SunDisplayBoxes(bool rise, bool set) {
    if (!EinstellF) return;
    EinstellF->AnzSACB->setChecked(rise);
    EinstellF->AnzSUCB->setChecked(set);
}

void TProgramWindows::LoadMailData() {
    if (mailService) mailService->LoadMailData();
}

void TProgramWindows::ShowInterfaceWindow() {
    if (!HdwInterfF) return;
    HdwInterfF->show();
    HdwInterfF->raise();
    HdwInterfF->activateWindow();
}

void TProgramWindows::ShowRunInfo() {
    if (!ShowInfoF) return;
    ShowInfoF->show();
    ShowInfoF->raise();
}

void TProgramWindows::UpdateRunInfo() {
    if (ShowInfoF && ShowInfoF->isVisible()) ShowInfoF->UpdateInfo();
}

void TProgramWindows::CloseRunInfo() {
    if (ShowInfoF && ShowInfoF->isVisible()) ShowInfoF->close();
}

void TProgramWindows::RefreshInterfaceDialog() {
    if (HdwInterfF) HdwInterfF->UpdateRunState();
}

void TProgramWindows::OpenPresenceEditor() {
    TAnwSimF dialog(MainF);
    dialog.exec();
}

void TProgramWindows::CloseAudioPlayer() {
    FreeAudioPlayerF();
}

bool TProgramWindows::StartLanServer() {
    return LanServer && LanServer->StartLanServer();
}

// The object editor: the main window's one entry for it, also on a compile error.
bool TProgramWindows::EditObject(TPSObj& obj, int16_t errCode, uint8_t startPage, int16_t errPos) {
    EditObjectModal(MainF, obj, errCode, startPage, static_cast<uint16_t>(errPos));
    return true;
}

// The settings window's ------------------------------------------------------------------------

void TProgramWindows::EditObject(QWidget* owner, TPSObj& obj, bool macroPage) {
    if (macroPage)
        EditObjectModal(owner, obj, 0, 1, 0);
    else
        EditObjectModal(owner, obj);
}

QString TProgramWindows::NewObject(QWidget* owner) {
    return NewObjectModal(owner);
}

void TProgramWindows::TypeDefinitions(QWidget* owner) {
    TypeDefinitionModal(owner);
}

bool TProgramWindows::ShowReferences(QWidget* owner, const QString& caption,
                                     const QString& objectName) {
    TRelObjF refs(owner);
    refs.ObjectName = objectName;
    refs.ScanReferences();
    if (!caption.isEmpty()) refs.setWindowTitle(caption);
    refs.exec();
    return true;
}

void TProgramWindows::EditView(QWidget* owner, const QString& viewName) {
    TLayoutF editor(owner);
    editor.EditViewName = viewName;
    editor.Init();
    editor.exec();
}

void TProgramWindows::ShowMailConfig() {
    if (!EMailCfgF) return;
    EMailCfgF->show();
    EMailCfgF->raise();
    EMailCfgF->activateWindow();
}

// The module selection's: changed modules show at once on a running view ----------------------

void TProgramWindows::RefreshRunView() {
    if (IntRunF) IntRunF->RefreshView();
}

void TProgramWindows::RepaintRunView() {
    if (IntRunF) IntRunF->update();
}
