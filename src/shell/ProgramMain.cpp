// The main block's work: the command-line switches and the long-lived objects of the program (the
// run engine and the windows) in their order of creation, with the links between them.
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
#include "editing/MenuMacroDoor.h"
#include "editing/NewObj.h"
#include "editing/RelObj.h"
#include "editing/TypDef.h"
#include "engine/Automation.h"
#include "engine/EMailCfg.h"
#include "engine/EngineGlobals.h"
#include "engine/IntRunEngine.h"
#include "link/CommCon.h"
#include "link/CommConLan.h"
#include "link/CommK8055.h"
#include "link/IRTrans.h"
#include "model/Owned.h"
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
#include "view/MediaWindows.h"
#include "view/ModalOwner.h"
#include "view/MsgList.h"
#include "view/ShowInfo.h"
#include "view/ShowMes.h"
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
// The main window is `MainWindow` to the view's windows too, until it goes.
struct TMainSlot : TOwned<TMainF> {
    TMainSlot() : TOwned(MainF) {}
    ~TMainSlot() { MainWindow = nullptr; }
};

// The run engine and what other programs reach of it. The windows that follow the run are made
// after it and go before it, giving back its ports as they go; it goes before the main window and
// must not reach it on the way.
struct TEngineSlot {
    std::unique_ptr<TIntRun> Run;
    std::unique_ptr<TAutomation> Automation;
    ~TEngineSlot() {
        if (Run) Run->Shell = DefaultRunShell();
        if (MainF) MainF->Engine = nullptr;
    }
};

// The mail service lives from program start to exit, as its window does; the engine falls back to
// the default service before the service goes, and the menu macro editor goes before it.
struct TMailSlot {
    std::unique_ptr<TEMailCfg> Service;
    TIntRun* Run = nullptr;
    ~TMailSlot() {
        if (Run && Service) Run->Mail = DefaultMailServices();
    }
};

// The owner of the program's run engine, its long-lived windows and the transport, from
// CreateProgramWindows to FreeProgramWindows. The members are in the order of creation and so are
// destroyed in reverse: the main window, parent of several of the others, goes last.
struct TProgramObjects {
    TMainSlot Main;
    TEngineSlot Engine;
    // The speech window and the audio player, made on first use; the run form's statements
    // reach them, so they outlive it.
    TMediaWindows Media;
    TOwned<TIntRunF> RunForm{IntRunF};
    TOwned<TIOHdwF> AddressWait{IOHdwF};
    TOwned<TShowMesF> MessageWindow{ShowMesF};
    TOwned<TMsgListF> MessageList{MsgListF};
    TOwned<TModulAuswF> ModuleSelection{ModulAuswF};
    TOwned<TEinstellF> Settings{EinstellF};
    TOwned<TEingabeF> Input{EingabeF};
    TOwned<TNoBreakMessF> NoBreakMessage{NoBreakMessF};
    TOwned<TCancelF> Cancel{CancelF};
    TOwned<TCommConF> Transport{CommConF};
    TOwned<TLanServer> Lan{LanServer};
    TOwned<TCommK8055F> K8055{CommK8055F};
    TOwned<TIRTransLink> Infrared{IRTransLink};
    TOwned<TShowInfoF> RunInfo{ShowInfoF};
    TOwned<TUsPrtDlgF> Printout{UsPrtDlgF};
    TOwned<THdwInterfF> Interfaces{HdwInterfF};
    TMailSlot Mail;
    // Its dial-up statement lists the mail service's connections: made after the service, it
    // goes before it.
    TMenuMacroEditorSlot MacroEditor;
    TOwned<TEMailCfgF> MailWindow{EMailCfgF};

    TProgramObjects() = default;
    TProgramObjects(const TProgramObjects&) = delete;
    TProgramObjects& operator=(const TProgramObjects&) = delete;
    ~TProgramObjects() {
        InstallMainWindowPort(nullptr);
        InstallEinstellWindowPort(nullptr);
        InstallModuleSelectionPort(nullptr);
        // Made on demand by their entries and by macros, not here, and children of the main
        // window or the settings window: they go first.
        Media.ClosePlayer();
        Media.CloseSpeech();
        if (MainF) MainF->Media = nullptr;
        if (EinstellF) EinstellF->Media = nullptr;
    }
};

std::unique_ptr<TProgramObjects> programObjects;

void createMailWindow(TProgramObjects& objects) {
    TIntRun& engine = *objects.Engine.Run;
    objects.Mail.Service = std::make_unique<TEMailCfg>();
    objects.Mail.Service->Placeholders = engine.Control.get();
    objects.Mail.Run = &engine;
    engine.Mail = objects.Mail.Service.get();
    objects.MacroEditor.Adopt(new TEditMakroF(MainF))->Mail = objects.Mail.Service.get();
    objects.MailWindow.Adopt(new TEMailCfgF(*objects.Mail.Service, MainF));
}

// The interface windows and the run information, with the main window's entries that open them.
void createInterfaceWindows(TProgramObjects& objects) {
    objects.Infrared.AdoptOr([] { return new TIRTransLink; });
    objects.RunInfo.AdoptOr([] { return new TShowInfoF(MainF); });
    ShowInfoF->FollowRun(objects.Engine.Run.get());
    objects.Printout.AdoptOr([] { return new TUsPrtDlgF(MainF); });
    objects.Interfaces.AdoptOr([] { return new THdwInterfF(MainF); });
    HdwInterfF->ConfirmLog = objects.Engine.Run.get();
    auto* lanHost = new TLanHostF(HdwInterfF);
    lanHost->MainInterfaceChanged = [] { HdwInterfF->UpdateMainInterface(); };
    HdwInterfF->ShowLanHost = [lanHost] {
        lanHost->show();
        lanHost->raise();
    };
    // The further interfaces stay hidden in the main window; their window still works. Opened
    // from the main window it is one of its windows; it goes with the interface window, before
    // the infrared link its page uses.
    auto* further = new TAllInterfacesF(MainF);
    QObject::connect(HdwInterfF, &QObject::destroyed, further, [further] { delete further; });
    auto* infrared = new TIRTRansConF(*IRTransLink, further);
    further->ShowInfrared = [infrared] { infrared->show(); };
    // Shown beside the main window, as every window of its entries, which they never cover.
    const auto showFurther = [further] {
        further->show();
        MainF->KeepClearOf(further);
    };
    QObject::connect(MainF->AllInterfacesMnP, &QAction::triggered, further, showFurther);
    QObject::connect(MainF->Hdw2Btn, &QToolButton::clicked, further, showFurther);
    // The audio player: made once by its (hidden) entry or a macro, kept, freed at exit.
    QObject::connect(MainF->AudioPlayerMn, &QAction::triggered, MainF, [&objects] {
        TAudioPlayerF* player = objects.Media.Player();
        player->show();
        player->raise();
        MainF->KeepClearOf(player);
    });
}
}  // namespace

void CreateProgramWindows() {
    FreeProgramWindows();
    InstallProgramWindows(nullptr);
    programObjects = std::make_unique<TProgramObjects>();
    TProgramObjects& objects = *programObjects;
    // The main window first: it is the program's main window, and its creation runs before any
    // other window exists.
    MainWindow = objects.Main.Adopt(new TMainF);
    // The run engine, whose end of execution is the main window's; the main window's run commands
    // reach it, and the main window follows its run.
    objects.Engine.Run = std::make_unique<TIntRun>(SymbolTable);
    objects.Engine.Automation =
        std::make_unique<TAutomation>(objects.Engine.Run->AutomationParts());
    TIntRun& engine = *objects.Engine.Run;
    engine.Shell = MainF;
    engine.Observe(MainF);
    MainF->Engine = &engine;
    if (CommConF) engine.AttachTransport(CommConF);
    MainF->Media = &objects.Media;
    objects.RunForm.Adopt(new TIntRunF(engine));
    IntRunF->MediaServices.Attach(&objects.Media);
    IntRunF->InputPort = new TRunInputWindow(*IntRunF);
    // The address-learning wait is made once and reused by every module dialog.
    objects.AddressWait.Adopt(new TIOHdwF(MainF));
    // Once the run window has gone, the view button offers to show it again.
    QObject::connect(IntRunF, &TIntRunF::WindowClosed, MainF, &TMainF::UpdateViewButton,
                     Qt::QueuedConnection);
    // The message windows exist for the whole program run and come as a pair. Windows opened
    // from the main window belong to it, so that it is never raised over them.
    objects.MessageWindow.Adopt(new TShowMesF(MainF));
    objects.MessageList.Adopt(new TMsgListF(MainF));
    objects.ModuleSelection.Adopt(new TModulAuswF(MainF));
    objects.Settings.Adopt(new TEinstellF(MainF));
    EinstellF->Media = &objects.Media;
    objects.Input.Adopt(new TEingabeF(MainF));
    objects.NoBreakMessage.Adopt(new TNoBreakMessF(MainF));
    objects.Cancel.Adopt(new TCancelF(MainF));
    objects.Transport.AdoptOr([&engine] {
        auto* transport = new TCommConF;
        engine.AttachTransport(transport);
        return transport;
    });
    objects.Lan.AdoptOr([] { return new TLanServer(*CommConF); });
    objects.K8055.AdoptOr([] {
        auto* k8055 = new TCommK8055F(*CommConF);
        new TCommK8055Win(*k8055, MainF);
        return k8055;
    });
    createInterfaceWindows(objects);
    createMailWindow(objects);
}

QTranslator* InstallGermanQtTexts() {
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_de"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
}

void FreeProgramWindows() {
    programObjects.reset();
}

TIntRun* ProgramEngine() {
    return programObjects ? programObjects->Engine.Run.get() : nullptr;
}

TMediaWindows* ProgramMedia() {
    return programObjects ? &programObjects->Media : nullptr;
}

TAutomation* ProgramAutomation() {
    return programObjects ? programObjects->Engine.Automation.get() : nullptr;
}

namespace {
TProgramWindows programWindows;

// A non-modal window of the program shown in front with the focus, where it has been made.
void bringToFront(QWidget* window) {
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
}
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
    if (EinstellF) EinstellF->Objects->FillObjectList();
}

void TProgramWindows::SunDisplayBoxes(bool rise, bool set) {
    if (!EinstellF) return;
    EinstellF->Objects->AnzSACB->setChecked(rise);
    EinstellF->Objects->AnzSUCB->setChecked(set);
}

void TProgramWindows::LoadMailData() {
    if (programObjects && programObjects->Mail.Service)
        programObjects->Mail.Service->LoadMailData();
}

void TProgramWindows::ShowInterfaceWindow() {
    bringToFront(HdwInterfF);
}

void TProgramWindows::ShowRunInfo() {
    if (!ShowInfoF) return;
    ShowInfoF->show();
    ShowInfoF->raise();
}

void TProgramWindows::CloseRunInfo() {
    if (ShowInfoF && ShowInfoF->isVisible()) ShowInfoF->close();
}

void TProgramWindows::RefreshInterfaceDialog() {
    if (HdwInterfF) HdwInterfF->UpdateRunState();
}

void TProgramWindows::OpenPresenceEditor() {
    // A window of the one it is opened from: from the settings window it is kept clear of the
    // main window as the settings window's other windows are.
    TAnwSimF dialog(CurrentOwnerWindow());
    dialog.exec();
}

void TProgramWindows::CloseAudioPlayer() {
    if (programObjects) programObjects->Media.ClosePlayer();
}

bool TProgramWindows::StartLanServer() {
    return LanServer && LanServer->StartLanServer();
}

// The settings window's ------------------------------------------------------------------------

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
    bringToFront(EMailCfgF);
    // One of the main window's windows, opened from the settings window: it stands beside the
    // main window as the settings window does.
    if (MainF && EMailCfgF) MainF->KeepClearOf(EMailCfgF);
}

// The module selection's: changed modules show at once on a running view ----------------------

void TProgramWindows::RefreshRunView() {
    if (IntRunF) IntRunF->RunView->RefreshView();
}

void TProgramWindows::RepaintRunView() {
    if (IntRunF) IntRunF->update();
}
