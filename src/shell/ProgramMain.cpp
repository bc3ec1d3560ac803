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
    EinstellHooks.ShowMailConfig = [] {
        EMailCfgF->show();
        EMailCfgF->raise();
        EMailCfgF->activateWindow();
    };
    MainHooks.LoadMailData = [] { mailService->LoadMailData(); };
}

void freeMailWindow() {
    EinstellHooks.ShowMailConfig = nullptr;
    MainHooks.LoadMailData = nullptr;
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
    MainHooks.ShowInterfaceWindow = [] {
        HdwInterfF->show();
        HdwInterfF->raise();
        HdwInterfF->activateWindow();
    };
    MainHooks.ShowRunInfo = [] {
        ShowInfoF->show();
        ShowInfoF->raise();
    };
    MainHooks.UpdateRunInfo = [] {
        if (ShowInfoF && ShowInfoF->isVisible()) ShowInfoF->UpdateInfo();
    };
    MainHooks.CloseRunInfo = [] {
        if (ShowInfoF && ShowInfoF->isVisible()) ShowInfoF->close();
    };
    MainHooks.RefreshInterfaceDialog = [] {
        if (HdwInterfF) HdwInterfF->UpdateRunState();
    };
    // The audio player: made once by its (hidden) entry or a macro, kept, freed at exit.
    QObject::connect(MainF->AudioPlayerMn, &QAction::triggered, MainF, [] {
        TAudioPlayerF* player = EnsureAudioPlayerF();
        player->show();
        player->raise();
    });
    MainHooks.CloseAudioPlayer = [] { FreeAudioPlayerF(); };
}

void freeInterfaceWindows() {
    MainHooks.ShowInterfaceWindow = nullptr;
    MainHooks.ShowRunInfo = nullptr;
    MainHooks.UpdateRunInfo = nullptr;
    MainHooks.CloseRunInfo = nullptr;
    MainHooks.RefreshInterfaceDialog = nullptr;
    MainHooks.CloseAudioPlayer = nullptr;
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
    // The main window first: it is the program's main window, and its creation runs before any
    // other window exists.
    MainF = new TMainF;
    MainWindow = MainF;
    IntRunF = new TIntRunF;
    IntRunF->Engine.Shell = MainF;
    IntRunF->InputPort = new TRunInputWindow(*IntRunF);
    // The address-learning wait is made once and reused by every module dialog.
    EnsureIOHdwF(MainF);
    // Changed modules show at once on a running view.
    ModuleSelection.RefreshRunView = [] {
        if (IntRunF) IntRunF->RefreshView();
    };
    ModuleSelection.RepaintRunView = [] {
        if (IntRunF) IntRunF->update();
    };
    // The object editor: the main window's one entry for it, also on a compile error.
    MainHooks.EditObject = [](TPSObj& obj, int16_t errCode, uint8_t startPage, int16_t errPos) {
        EditObjectModal(MainF, obj, errCode, startPage, static_cast<uint16_t>(errPos));
        return true;
    };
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
    MainHooks.StartLanServer = [] { return LanServer && LanServer->StartLanServer(); };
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
    MainHooks.SettingsWindow = [] { return static_cast<QWidget*>(EinstellF); };
    MainHooks.ShowSettings = [] {
        if (EinstellF) EinstellF->ShowSettings();
    };
    MainHooks.FillObjectList = [] {
        if (EinstellF) EinstellF->FillObjectList();
    };
    MainHooks.SunDisplayBoxes = [](bool rise, bool set) {
        if (!EinstellF) return;
        EinstellF->AnzSACB->setChecked(rise);
        EinstellF->AnzSUCB->setChecked(set);
    };
    MainHooks.OpenPresenceEditor = [] {
        TAnwSimF dialog(MainF);
        dialog.exec();
    };
    ModuleSelection.FillObjectList = [] {
        if (EinstellF) EinstellF->FillObjectList();
    };
    EinstellHooks.EditObject = [](QWidget* owner, TPSObj& obj, bool macroPage) {
        if (macroPage)
            EditObjectModal(owner, obj, 0, 1, 0);
        else
            EditObjectModal(owner, obj);
    };
    EinstellHooks.NewObject = [](QWidget* owner) { return NewObjectModal(owner); };
    EinstellHooks.EditView = [](QWidget* owner, const QString& viewName) {
        TLayoutF editor(owner);
        editor.EditViewName = viewName;
        editor.Init();
        editor.exec();
    };
    EinstellHooks.TypeDefinitions = [](QWidget* owner) { TypeDefinitionModal(owner); };
    EinstellHooks.ShowReferences = [](QWidget* owner, const QString& caption,
                                      const QString& objectName) {
        TRelObjF refs(owner);
        refs.ObjectName = objectName;
        refs.ScanReferences();
        if (!caption.isEmpty()) refs.setWindowTitle(caption);
        refs.exec();
    };
}

void FreeProgramWindows() {
    freeMailWindow();
    MainHooks.EditObject = nullptr;
    ModuleSelection.FillObjectList = nullptr;
    EinstellHooks = EinstellWindowHooks{};
    for (auto* hook : {&MainHooks.ShowSettings, &MainHooks.FillObjectList}) *hook = nullptr;
    MainHooks.SettingsWindow = nullptr;
    MainHooks.SunDisplayBoxes = nullptr;
    MainHooks.OpenPresenceEditor = nullptr;
    delete EinstellF;
    EinstellF = nullptr;
    ModuleSelection.RefreshRunView = nullptr;
    ModuleSelection.RepaintRunView = nullptr;
    freeInterfaceWindows();
    MainHooks.StartLanServer = nullptr;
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
