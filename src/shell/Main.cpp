// The main window: its controls and commands, the start-up state machine on RecTimer, the run
// commands with their menu states, the error trap's handler and the shutdown.
#include "shell/Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>

#include "editing/MacroText.h"
#include "editing/ObjectEditorDoor.h"
#include "engine/EngineGlobals.h"
#include "link/CommCon.h"
#include "link/FTDI_Interf.h"
#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "model/Convert.h"
#include "model/GlobalDefs.h"
#include "model/Globals.h"
#include "model/InstalledPort.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/Password.h"
#include "model/ProjectEdits.h"
#include "model/ProjectFile.h"
#include "model/ProjectMaint.h"
#include "model/ProjectStartUp.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "modules/ModulAusw.h"
#include "shell/Cancel.h"
#include "shell/ErrorTrap.h"
#include "shell/InfoStd.h"
#include "shell/Password.h"
#include "shell/ShellGlobals.h"
#include "shell/Usprtdlg.h"
#include "view/FormParts.h"
#include "view/HdwInterf.h"
#include "view/Intrun.h"
#include "view/MediaWindows.h"
#include "view/ModalOwner.h"
#include "view/MsgList.h"
#include "view/ShowInfo.h"
#include "view/ShowMes.h"
#include "view/ViewGlobals.h"

namespace {
TInstalledPort<TMainWindowPort> mainWindows;
}  // namespace

TMainWindowPort& MainWindows() {
    return mainWindows.Get();
}

void InstallMainWindowPort(TMainWindowPort* port) {
    mainWindows.Install(port);
}

namespace {
constexpr int kRecTimerMs = 1000;
constexpr int kMessageLineMs = 3300;
constexpr int kMessageTicks = 25;
constexpr int kCountdownSeconds = 5;
constexpr int kLanFirstWaitSeconds = 12;
constexpr int kLanAllWaitSeconds = 30;
constexpr int kLanUnitTarget = 1001;
constexpr int kLocalUnitTarget = 4;
constexpr uint8_t kCmdUnitReset = 153;
constexpr int kMinObjectsForAutoStart = 3;
constexpr int kRestartAskTicks = 30;
constexpr int kLastObjectIndex = 29999;
constexpr int kGeneralCompileError = -911;
const QString kNewProjectName = QStringLiteral("NEU");
const QString kHardwareActivated = QStringLiteral("Hardwareverbindung wurde automatisch aktiviert");
const QString kRunActiveQuestion =
    QStringLiteral("Die Ausführung ist aktiviert, soll wirklich beendet werden?");
const QString kUnsavedQuestion = QStringLiteral(
    "Die letzten Änderungen wurden noch nicht gespeichert.\nSoll jetzt gespeichert werden ?");
const QString kUpdaterName = QStringLiteral("Norwik.exe");

// The candidates for the paint program, the last existing one wins.
const char* const kPaintCandidates[] = {
    "c:\\Windows\\System\\mspaint.exe", "c:\\Windows\\System32\\mspaint.exe",
    "c:\\Programme\\Zubehör\\mspaint.exe", "c:\\Windows\\mspaint.exe",
    "c:\\Windows\\Zubehör\\mspaint.exe"};

// The 15 tool bar pictures, drawn here: a coloured tile with a sign.
QIcon ToolBarPicture(int index) {
    struct Pict {
        QRgb colour;
        const char* sign;
    };
    static const Pict picts[] = {
        {0xfff0f0f0, "+"},      {0xffe8c060, "\u2197"}, {0xff6090d0, "\u25a0"},
        {0xff80b080, "\u25a1"}, {0xff40a040, "\u25a3"}, {0xff40b040, "\u25b6"},
        {0xffe0a020, "\u2016"}, {0xff70a0e0, "i"},      {0xfff0e080, "\u2709"},
        {0xffd04040, "\u25a0"}, {0xffa080c0, "M"},      {0xff909090, "\u2699"},
        {0xff60c0c0, "\u21c4"}, {0xff60a0a0, "\u21c6"}, {0xffc0c0f0, "?"}};
    const Pict& p = picts[std::clamp(index, 0, 14)];
    QPixmap pix(22, 22);
    pix.fill(Qt::transparent);
    QPainter painter(&pix);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromRgb(p.colour));
    painter.setPen(QColor(60, 60, 60));
    painter.drawRoundedRect(QRectF(1.5, 1.5, 19, 19), 4, 4);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(pix.rect(), Qt::AlignCenter, QString::fromUtf8(p.sign));
    return QIcon(pix);
}

// Waits without processing window messages, polling every 10 ms (the flags are written by the
// LAN connection threads).
void WaitWithoutMessages(const std::function<bool()>& done, const std::function<void(int)>& sleep) {
    while (!done()) sleep(10);
}

int SecondsSinceStart() {
    return static_cast<int>(WholeSecondsBetween(ProgramStartTime, Now()));
}

int ConnectedLanCount() {
    return static_cast<int>(ConnectedLanUnits().size());
}

bool LanUnitOneConnected() {
    const std::vector<int> units = ConnectedLanUnits();
    return std::find(units.begin(), units.end(), 1) != units.end();
}

// 2 once the central unit answered its status query, the interface is a serial converter or a
// LAN unit is connected; 1 otherwise (the unit is reset and looked for again).
int InterfaceGeneration() {
    const int16_t centralCode = CommConF ? CommConF->ThermostatCentralCode() : 0;
    return ESInfo.CONTID > 1 || centralCode >= 0 || LanUnitOneConnected() ? 2 : 1;
}

TIntRunF* RunForm() {
    return IntRunF;
}
}  // namespace

int WholeHoursBetween(double from, double to) {
    const int64_t ms = MilliSecondsBetween(from, to);
    return static_cast<int>(ms / (3600LL * 1000));
}

QRect PlaceClearOf(const QRect& window, const QRect& keepClear, const QRect& screen) {
    if (!window.intersects(keepClear)) return window;
    // Along the side it goes to, the window keeps as much of its place as the screen lets it.
    const auto within = [](int at, int first, int last) {
        return std::max(first, std::min(at, last));
    };
    const int x = within(window.left(), screen.left(), screen.right() + 1 - window.width());
    const int y = within(window.top(), screen.top(), screen.bottom() + 1 - window.height());
    const QPoint beside[] = {
        {keepClear.right() + 1, y},
        {keepClear.left() - window.width(), y},
        {x, keepClear.bottom() + 1},
        {x, keepClear.top() - window.height()},
    };
    std::optional<QRect> nearest;
    const auto moved = [&window](const QRect& r) {
        return (r.topLeft() - window.topLeft()).manhattanLength();
    };
    for (const QPoint& at : beside) {
        const QRect r(at, window.size());
        if (!screen.contains(r) || r.intersects(keepClear)) continue;
        if (!nearest || moved(r) < moved(*nearest)) nearest = r;
    }
    return nearest.value_or(window);
}

// Creation ------------------------------------------------------------------------------------

TMainF::TMainF(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainF"));
    Pause = [](int ms) { LinkSleep(ms); };
    PollSleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };

    auto action = [this](QMenu* menu, const char* name, const QString& caption,
                         void (TMainF::*handler)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        // Entries without a handler here are connected where their window is made.
        if (handler) connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    Projekt = bar->addMenu(QStringLiteral("&Projekt"));
    Projekt->setObjectName(QStringLiteral("Projekt"));
    Neu1 = action(Projekt, "Neu1", QStringLiteral("&Neu..."), &TMainF::Neu1Click);
    ffnen1 = action(Projekt, "ffnen1", QStringLiteral("Ö&ffnen..."), &TMainF::ffnen1Click);
    Speichern1 =
        action(Projekt, "Speichern1", QStringLiteral("&Speichern"), &TMainF::Speichern1Click);
    Speichernunter1 = action(Projekt, "Speichernunter1", QStringLiteral("Speichern &unter..."),
                             &TMainF::Speichernunter1Click);
    // Printing and the passwords keep their entries: without them the printout could not be
    // reached, and a project's master password would lock the program with no way to give it.
    Drucken1 = action(Projekt, "Drucken1", QStringLiteral("&Drucken..."), &TMainF::Drucken1Click);
    Sicherheit1 =
        action(Projekt, "Sicherheit1", QStringLiteral("S&icherheit..."), &TMainF::Sicherheit1Click);
    UpdateMp = action(Projekt, "UpdateMp", QStringLiteral("Update..."), &TMainF::UpdateMpClick);
    EndApp = action(Projekt, "EndApp", QStringLiteral("B&eenden"), &TMainF::EndAppClick);

    Execute = bar->addMenu(QStringLiteral("&Ausführung"));
    Execute->setObjectName(QStringLiteral("Execute"));
    Visualisierung1 = action(Execute, "Visualisierung1", QStringLiteral("&Visualisierung"),
                             &TMainF::Visualisierung1Click);
    Visualisierung1->setCheckable(true);
    Start2 = action(Execute, "Start2", QStringLiteral("&Starten"), &TMainF::Start2Click);
    Stop2 = action(Execute, "Stop2", QStringLiteral("An&halten"), &TMainF::Stop2Click);
    Ende1 = action(Execute, "Ende1", QStringLiteral("Ausführung &beenden"), &TMainF::Ende1Click);
    ExecInfoMnP =
        action(Execute, "ExecInfoMnP", QStringLiteral("Ausführungs&info"), &TMainF::InfoBtnClick);

    Meldungen1 = bar->addAction(QStringLiteral("&Meldungen"));
    Meldungen1->setObjectName(QStringLiteral("Meldungen1"));
    connect(Meldungen1, &QAction::triggered, this, &TMainF::Meldungen1Click);

    Programmierung2 = bar->addMenu(QStringLiteral("&Konfigurieren"));
    Programmierung2->setObjectName(QStringLiteral("Programmierung2"));
    Modulauswahl1 = action(Programmierung2, "Modulauswahl1", QStringLiteral("&Modulauswahl..."),
                           &TMainF::ModulAuswBtnClick);
    Einstellungen1 = action(Programmierung2, "Einstellungen1", QStringLiteral("&Einstellungen..."),
                            &TMainF::Einstellungen1Click);
    Anwesenheitssimulation1 =
        action(Programmierung2, "Anwesenheitssimulation1",
               QStringLiteral("&Anwesenheitssimulation..."), &TMainF::Anwesenheitssimulation1Click);
    MenHdw = action(Programmierung2, "MenHdw", QStringLiteral("&Hardware-Schnittstelle..."),
                    &TMainF::HdwTBtnClick);
    AllInterfacesMnP = action(Programmierung2, "AllInterfacesMnP",
                              QStringLiteral("Weitere Schnittstellen..."), nullptr);
    MpUpdateCOMServer =
        action(Programmierung2, "MpUpdateCOMServer", QStringLiteral("COM-Server neu registrieren"),
               &TMainF::MpUpdateCOMServerClick);

    Extras1 = bar->addMenu(QStringLiteral("&Extras"));
    Extras1->setObjectName(QStringLiteral("Extras1"));
    AudioPlayerMn = action(Extras1, "AudioPlayerMn", QStringLiteral("Audio-Player"), nullptr);

    Hilfe1 = bar->addMenu(QStringLiteral("&Hilfe"));
    Hilfe1->setObjectName(QStringLiteral("Hilfe1"));
    Hilfetexte1 =
        action(Hilfe1, "Hilfetexte1", QStringLiteral("Hilfetexte"), &TMainF::Hilfetexte1Click);
    Info1 = action(Hilfe1, "Info1", QStringLiteral("&Info..."), &TMainF::Info1Click);

    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    NewBtn = addButton("NewBtn", 0, QStringLiteral("Neues Projekt erstellen"), &TMainF::Neu1Click);
    OpenTBtn = addButton("OpenTBtn", 1, QStringLiteral("Projekt öffnen"), &TMainF::ffnen1Click);
    SaveBtn =
        addButton("SaveBtn", 2, QStringLiteral("Projekt speichern"), &TMainF::Speichern1Click);
    ToolBar1->addSeparator();
    ViewBtn = addButton("ViewBtn", 3, QStringLiteral("Visualisierungsfenster anzeigen"),
                        &TMainF::ViewBtnClick);
    RunTBtn = addButton("RunTBtn", 5, QStringLiteral("Ausführung starten"), &TMainF::Start2Click);
    StoppTBtn =
        addButton("StoppTBtn", 6, QStringLiteral("Ausführung anhalten"), &TMainF::Stop2Click);
    InfoBtn = addButton("InfoBtn", 7, QStringLiteral("Ausführungsinfos"), &TMainF::InfoBtnClick);
    MsgListBtn = addButton("MsgListBtn", 8, QStringLiteral("Meldungen"), &TMainF::Meldungen1Click);
    ToolBar1->addSeparator();
    EndeTBtn = addButton("EndeTBtn", 9, QStringLiteral("Ausführung beenden"), &TMainF::Ende1Click);
    ToolBar1->addSeparator();
    ModulAuswBtn =
        addButton("ModulAuswBtn", 10, QStringLiteral("Modulauswahl"), &TMainF::ModulAuswBtnClick);
    EinstellBtn = addButton("EinstellBtn", 11, QStringLiteral("Programmierung und Einstellungen"),
                            &TMainF::Einstellungen1Click);
    HdwTBtn =
        addButton("HdwTBtn", 12, QStringLiteral("Hardware-Schnittstellen"), &TMainF::HdwTBtnClick);
    Hdw2Btn = addButton("Hdw2Btn", 13, QStringLiteral("Weitere allgemeine Hardwareschnittstellen"),
                        nullptr);
    HelpTBtn =
        addButton("HelpTBtn", 14, QStringLiteral("Hilfe aufrufen"), &TMainF::Hilfetexte1Click);
    ToolBar1->addSeparator();
    auto* namePanel = new QFrame(ToolBar1);
    namePanel->setFrameShape(QFrame::Panel);
    namePanel->setFrameShadow(QFrame::Sunken);
    namePanel->setFixedWidth(154);
    auto* nameLayout = new QHBoxLayout(namePanel);
    nameLayout->setContentsMargins(4, 0, 4, 0);
    ProjNamLb = new QLabel(namePanel);
    ProjNamLb->setObjectName(QStringLiteral("ProjNamLb"));
    ProjNamLb->setFont(QFont(QStringLiteral("Arial")));
    nameLayout->addWidget(ProjNamLb);
    ToolBar1->addWidget(namePanel);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    // The newest message line may be longer than this small window is wide.
    StatusPanel1 = new TElidingLabel(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1, 1);
    statusBar()->setSizeGripEnabled(false);

    ATimer = new QTimer(this);
    ATimer->setObjectName(QStringLiteral("ATimer"));
    ATimer->setInterval(kMessageLineMs);
    connect(ATimer, &QTimer::timeout, this, &TMainF::ATimerTimer);
    RecTimer = new QTimer(this);
    RecTimer->setObjectName(QStringLiteral("RecTimer"));
    RecTimer->setInterval(kRecTimerMs);
    connect(RecTimer, &QTimer::timeout, this, &TMainF::RecTimerTimer);

    // Before start-up ends only the project buttons, messages, the interface and help work.
    for (QMenu* m : {Projekt, Execute, Programmierung2}) m->setEnabled(false);
    for (QToolButton* b :
         {ViewBtn, RunTBtn, StoppTBtn, InfoBtn, EndeTBtn, ModulAuswBtn, EinstellBtn, HelpTBtn})
        b->setEnabled(false);
    for (QAction* a : {Visualisierung1, Stop2, Ende1, ExecInfoMnP}) a->setEnabled(false);

    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    FormCreate();
}

TMainF::~TMainF() {
    FormDestroy();
}

QToolButton* TMainF::addButton(const char* name, int image, const QString& hint,
                               void (TMainF::*handler)()) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(ToolBarPicture(image));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    if (handler) connect(b, &QToolButton::clicked, this, handler);
    ToolBar1->addWidget(b);
    return b;
}

void TMainF::FormCreate() {
    // 1. and 2. The program's paths and its title.
    if (ProgramDir.isEmpty()) InitProgramPaths();
    // The title is not made the application's display name: the platform would append it to
    // the caption of every other window, and the captions are the windows' own.
    setWindowTitle(ProgramTitle());
    // 3. What the settings and the interface link fill later starts empty.
    USBIndex = -1;
    USBDevNam.clear();
    UsbActive = ComActive = false;
    ESInfo.InterfaceFound = false;
    ESInfo.PortOpen = false;
    ESInfo.CONTID = 0;
    ESInfo.COMNAM.clear();
    MailData = TMailData();
    NoProjectOpen();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) EinstData.UserPassword[i].clear();
        EinstData.UserMask[i] = 0;
    }
    // 4. and 5. The start state and the status bar.
    StartState = 0;
    StatusPanel1->setText(QStringLiteral("Bitte warten"));
    StatusPanel0->setFixedWidth(
        QFontMetrics(statusBar()->font()).horizontalAdvance(QStringLiteral("Angehalten")) + 10);
    // 6. The error trap.
    SetExceptionHandler([this](const TTrappedException& e) { AppException(e); });
    ErrorModuleText = QStringLiteral("Definitions");
    // 8. and 9. The start time and the record timer.
    ProgramStartTime = Now();
    RecTimer->start();
    // 10. Entries of this configuration that never show.
    AllInterfacesMnP->setVisible(false);
    Extras1->menuAction()->setVisible(false);
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == Hdw2Btn) a->setVisible(false);
    Hdw2Btn->setVisible(false);
    QApplication::instance()->installEventFilter(this);
}

void TMainF::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (QApplication::instance()) QApplication::instance()->removeEventFilter(this);
    SetExceptionHandler(nullptr);
    if (EinstData.WRITEMSGFILE) CloseMsgFile();
    ATimer->stop();
    RecTimer->stop();
    FreeProjectLists();
    if (MainF == this) MainF = nullptr;
}

// The start-up state machine ------------------------------------------------------------------

void TMainF::RecTimerTimer() {
    if (StartState >= 2) {
        if (CommConF) CommConF->PollReply(UnitReply.AwaitedReply);
        return;
    }
    if (StartState == 0) {
        RecTimer->stop();
        StartState = 2;
        StartUp();
        if (ProjectFile.isEmpty()) {
            ProjectFile = kNewProjectName + QStringLiteral(".SPG");
            ProjectName = kNewProjectName;
            ProjNamLb->setText(ProjectName);
            showModuleSelectionBeside();
        }
        StartState = 1;
        RecTimer->start();
        return;
    }
    // State 1: the optional automatic start.
    RecTimer->stop();
    if (EinstData.STARTLASTPGM && CancelF) {
        TCancelF* countdown = CancelF;
        countdown->hide();
        countdown->Count = kCountdownSeconds;
        countdown->setWindowTitle(QStringLiteral("Programm starten"));
        countdown->StartCountdown();
        ExecOwnedBy(*countdown, this);
        // A program closed during the countdown must not start the run on its way out.
        if (!countdown->Cancelled && !closeAccepted_) {
            if (!WLIFList.IsEmpty()) {
                WaitWithoutMessages(
                    [] {
                        return LanUnitOneConnected() || SecondsSinceStart() > kLanFirstWaitSeconds;
                    },
                    PollSleep);
                QCoreApplication::processEvents();
                if (LanUnitOneConnected()) {
                    StartState = 2;
                    if (CommConF) CommConF->QueryStatus(kLanUnitTarget);
                }
                WaitWithoutMessages(
                    [] {
                        return WLIFList.Count() <= ConnectedLanCount() ||
                               SecondsSinceStart() >= kLanAllWaitSeconds;
                    },
                    PollSleep);
            }
            if (ObjectList.Count() >= kMinObjectsForAutoStart) Start2Click();
        }
    }
    StartState = 2;
}

void TMainF::StartUp() {
    // 1. Help file. A missing one is said when help is asked for, not at every start: a box that
    // comes and goes by itself before the user has done anything tells nothing they can act on.
    SetupHelpFile();
    // 2. Settings.
    if (!LoadIniSeed()) LoadSettings();
    // The data folder is where projects, logs and the definitions go; a first start makes it.
    if (!DataDir.isEmpty()) QDir().mkpath(DataDir);
    // 3. and 4. Window position; the normal form style.
    if (EinstData.MWTOP >= 0) move(EinstData.MWLEFT, EinstData.MWTOP);
    if (windowFlags() & Qt::WindowStaysOnTopHint) setStayOnTop(false);
    // 5. and 6. (Without "SHOWHINT" the event filter keeps the main window's hints back.)
    LoadGlobalDefs();
    // From here on the shutdown saves what was read, also when a later step fails.
    startedUp_ = true;
    // 7. Paint program.
    EinstData.PAINTPATH = TrimLeadingBlanks(EinstData.PAINTPATH);
    if (EinstData.PAINTPATH.isEmpty())
        for (const char* candidate : kPaintCandidates) {
            const QString name = QString::fromUtf8(candidate);
            if (QFileInfo::exists(NormalizeStoredPath(name))) EinstData.PAINTPATH = name;
        }
    // 8. USB line parameters.
    FtdiLine.BaudRate = 9600;
    FtdiLine.WordLength = 8;
    FtdiLine.StopBits = 0;
    FtdiLine.Parity = 0;
    FtdiLine.FlowControl = 0;
    Pause(100);
    // 9. Interface detection: whatever fails here, the program starts without that interface.
    try {
        bool lanServerActive = false;
        if (LanActive && !EinstData.WLHOSTIP.isEmpty() && EinstData.WLHOSTPT >= 0 &&
            !WLIFList.IsEmpty() && !EinstData.CONHDW) {
            lanServerActive = MainWindows().StartLanServer();
            if (!lanServerActive) LogEvent(QStringLiteral("LAN-Server nicht gestartet"));
        }
        if (CommConF) {
            if (IsSerialConverterKind(ESInfo.CONTID))
                CommConF->ProbeSerialConverter(ESInfo.COMNAM, true);
            else
                CommConF->AutoDetectUsb();
            if (!WLIFList.IsEmpty() && lanServerActive) {
                do {
                    QCoreApplication::processEvents();
                    if (LanUnitOneConnected()) break;
                } while (SecondsSinceStart() <= kLanFirstWaitSeconds);
                if (LanUnitOneConnected()) CommConF->QueryStatus(kLanUnitTarget);
            }
            if (InterfaceGeneration() != 2) {
                Pause(100);
                CommConF->SendCommand(kLocalUnitTarget, kCmdUnitReset);
                Pause(1000);
                CommConF->AutoDetectUsb();
            }
        }
    } catch (...) {
    }
    // 10. An interface that is open anyway switches the hardware connection on.
    if (EinstData.CONHDW && (UsbActive || ComActive)) {
        EinstData.CONHDW = false;
        hide();
        if (ShowMesF) ShowMesF->ShowMes(kHardwareActivated, 0, false, kMessageTicks);
        Pause(2000);
        show();
    }
    // 11. The presence-simulation object.
    AnwSimObject = PPSObj();
    if (!AnwSimList.IsEmpty()) EnsureAnwSimObject();
    // 12. The settings and the mail data.
    MainWindows().ShowSettings();
    MainWindows().LoadMailData();
    // 13. The last project.
    if (!ProjectFile.isEmpty()) {
        ResetProject();
        LoadProject(ProjectFile);
        ProjectName = StripExtension(QFileInfo(NormalizeStoredPath(ProjectFile)).fileName());
        ProjNamLb->setText(ProjectName);
    }
    // 14. and 15. The default objects of an empty project; the sun times.
    if (ObjectList.IsEmpty()) CreateDefaultObjects();
    MainWindows().SunDisplayBoxes(EinstData.SunRiseDisplay, EinstData.SunSetDisplay);
    // 16. Ready for work.
    StatusPanel1->clear();
    ATimer->start();
    ToolBar1->setEnabled(true);
    for (QMenu* m : {Programmierung2, Execute, Projekt}) m->setEnabled(true);
    for (QToolButton* b : {RunTBtn, ModulAuswBtn, EinstellBtn, Hdw2Btn}) b->setEnabled(true);
    MenHdw->setEnabled(true);
    // 17. and 18. The main window on top when set; the project unchanged.
    if (EinstData.MAINF) setStayOnTop(true);
    StartUpFinished();
    // 19. Protection of the master password.
    if (!EinstData.UserPassword[0].isEmpty()) {
        UserRights = static_cast<uint32_t>(EinstData.UserMask[0]);
        ApplyProtection();
    } else {
        UserRights = 0;
    }
}

// Project commands ----------------------------------------------------------------------------

bool TMainF::QuerySaveChanges() {
    if (!UnsavedUserEdits()) return true;
    switch (AskUser(kUnsavedQuestion, QString(), BoxButtons::YesNoCancel, BoxIcon::Warning)) {
        case IdYes:
            if (ProjectName != kNewProjectName) return SaveProject(ProjectFile);
            return SaveProjectAs();
        case IdNo:
            return true;
        default:
            return false;
    }
}

void TMainF::Neu1Click() {
    if (!QuerySaveChanges()) return;
    if (!NewProject()) return;
    ClearViews();
    ApplyProtection();
    ProjNamLb->setText(ProjectName);
    if (QWidget* w = MainWindows().SettingsWindow(); w && w->isVisible()) w->close();
    if (ModulAuswF && ModulAuswF->isVisible()) ModulAuswF->close();
}

void TMainF::ffnen1Click() {
    if (QWidget* w = MainWindows().SettingsWindow(); w && w->isVisible()) w->close();
    OpenProject();
}

bool TMainF::OpenProject() {
    if (!QuerySaveChanges()) return false;
    if (!ChooseProject()) return false;
    ResetProject();
    LoadProject(ProjectFile);
    ProjectName = StripExtension(QFileInfo(NormalizeStoredPath(ProjectFile)).fileName());
    ProjNamLb->setText(ProjectName);
    return true;
}

void TMainF::Speichern1Click() {
    if (ProjectName != kNewProjectName)
        SaveProject(ProjectFile);
    else
        SaveProjectAs();
    ProjNamLb->setText(ProjectName);
}

void TMainF::Speichernunter1Click() {
    SaveProjectAs();
    ProjNamLb->setText(ProjectName);
}

void TMainF::EndAppClick() {
    close();
}

void TMainF::UpdateMpClick() {
    if (AskUser(QStringLiteral(
                    "Das Programm wird jetzt beendet damit der Update durchgeführt werden kann."),
                QString(), BoxButtons::OkCancel, BoxIcon::Warning) != IdOk)
        return;
    if (!QFileInfo::exists(ProgramDir + kUpdaterName)) {
        ShowErrorBox(QStringLiteral("Datei ") + kUpdaterName + QStringLiteral(" nicht gefunden"));
        return;
    }
    // The updater starts only once the close was accepted, so it never works on a live program.
    updaterRequested_ = true;
    if (!close()) updaterRequested_ = false;
}

void TMainF::MpUpdateCOMServerClick() {
    UnregisterAutomationServer();
    if (!RegisterAutomationServer()) ShowErrorBox(QStringLiteral("Fehler"));
}

// Run commands --------------------------------------------------------------------------------

void TMainF::setRunButtons(bool running) {
    for (QAction* a : {Stop2, Visualisierung1, Ende1}) a->setEnabled(running);
    for (QToolButton* b : {StoppTBtn, ViewBtn, EndeTBtn}) b->setEnabled(running);
    for (QAction* a : {Start2, MenHdw, ffnen1, Neu1}) a->setEnabled(!running);
    for (QToolButton* b : {RunTBtn, OpenTBtn, NewBtn, Hdw2Btn}) b->setEnabled(!running);
    Programmierung2->setEnabled(!running);
}

void TMainF::closeRunWindow() {
    if (TIntRunF* run = RunForm()) run->close();
    UpdateViewButton();
}

void TMainF::setStayOnTop(bool on) {
    // Only this window: "always on top" promises that its run commands stay within reach, also
    // over a run window as large as the screen, which is the one window not owned by this one (it
    // stays when this one is minimised) and so stays below it. The windows owned by this one are
    // kept above it by the window manager and placed beside it. A change of window flags hides a
    // window; it comes back as it was.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on) return;
    const bool visible = isVisible();
    framedBefore_ = visible && frameGeometry() != geometry() ? frameGeometry() : QRect();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (!visible) return;
    // Shown again, the window keeps its place; without the move the window manager would put the
    // new frame's top where the old client area began, a title bar lower at every change.
    show();
    if (framedBefore_.isValid()) move(framedBefore_.topLeft());
}

void TMainF::shareStayOnTop(QWidget& modal) const {
    // A modal window blocks this one, which "always on top" would keep above it where the window
    // is not owned by this one (a box of the run window): it gets the same layer while it is up.
    // The show event comes before the window is mapped, so the window manager takes the layer
    // with the window; the widget's own flags stay as they are.
    QWindow* handle = modal.windowHandle();
    if (!handle) return;
    const bool onTop = windowFlags() & Qt::WindowStaysOnTopHint;
    handle->setFlags(modal.windowFlags() | (onTop ? Qt::WindowStaysOnTopHint : Qt::Widget));
}

void TMainF::Start2Click() {
    ToolBar1->setEnabled(false);
    if (!StartExecution()) return;
    if (EinstData.MINIMAIN && RunForm() && RunForm()->isVisible()) showMinimized();
    UpdateViewButton();
}

bool TMainF::StartExecution() {
    if (!Engine) {
        ToolBar1->setEnabled(true);
        return false;
    }
    ToolBar1->setEnabled(false);
    TCompileErrorRecord error;
    const int16_t result = Engine->StartExecution(error);
    ToolBar1->setEnabled(true);
    if (result < 0) {
        setRunButtons(true);
        StatusPanel0->setText(QStringLiteral("Aktiv"));
        return true;
    }
    closeRunWindow();
    if (result > kLastObjectIndex || result >= ObjectList.Count()) return false;
    if (error.Code == kGeneralCompileError) return false;
    TPSObj* obj = ObjectList.Objects(result).Get();
    if (!obj) return false;
    const QString line =
        error.Line >= 0 && error.Line < obj->Pgm.size() ? obj->Pgm.at(error.Line) : QString();
    // A manual line carries one mark before its statement, a generated line two.
    const bool manual = line.size() < 2 || (line.at(1) != u'&' && line.at(1) != u'#');
    // The editor selects the failing line by its position in the macro's own text.
    const int position = EditorErrorPosition(obj->Pgm, error.Code, error.Line, error.Pos);
    const TObjectEditorStart atError{
        .Page = 1, .ErrCode = error.Code, .ErrPos = static_cast<uint16_t>(position)};
    if (manual && OpenObjectEditor(this, *obj, atError) != TObjectEditorResult::Refused)
        return false;
    ShowErrorBox(QStringLiteral("Fehler im Makro %1 Zeile %2 - Programm kann nicht ausgeführt "
                                "werden.\nFehlercode %3\nAnweisung: %4 ")
                     .arg(obj->ObjName, QString::number(error.Line + 1),
                          QString::number(error.Code), line.mid(manual ? 1 : 2, 255)));
    return false;
}

void TMainF::Stop2Click() {
    if (Engine) Engine->PauseExecution();
    StoppTBtn->setEnabled(false);
    Stop2->setEnabled(false);
    for (QAction* a : {Start2, Ende1, ffnen1}) a->setEnabled(true);
    for (QToolButton* b : {EndeTBtn, RunTBtn, OpenTBtn}) b->setEnabled(true);
    StatusPanel0->setText(QStringLiteral("Angehalten"));
}

void TMainF::Ende1Click() {
    if (EndExecution()) closeRunWindow();
}

bool TMainF::EndExecution() {
    bool ended = false;
    if (Engine) ended = Engine->QueryEndExecution();
    if (ended) {
        ErrorModuleText = QStringLiteral("Administration");
        ErrorObjectText.clear();
        ShowStoppedState();
    }
    UpdateViewButton();
    return ended;
}

void TMainF::ShowStoppedState() {
    for (QToolButton* b : {StoppTBtn, EndeTBtn}) b->setEnabled(false);
    for (QAction* a : {Stop2, Ende1}) a->setEnabled(false);
    for (QToolButton* b : {RunTBtn, OpenTBtn, NewBtn, Hdw2Btn}) b->setEnabled(true);
    for (QAction* a : {MenHdw, Start2, ffnen1, Neu1}) a->setEnabled(true);
    Programmierung2->setEnabled(true);
    StatusPanel0->clear();
}

void TMainF::UpdateViewButton() {
    ViewBtn->setEnabled(true);
    Visualisierung1->setEnabled(true);
    const bool visible = RunForm() && RunForm()->isVisible();
    ViewBtnImage = visible ? 4 : 3;
    ViewBtn->setIcon(ToolBarPicture(ViewBtnImage));
    Visualisierung1->setChecked(visible);
    if (!visible && !ExecRunning) {
        ViewBtn->setEnabled(false);
        Visualisierung1->setEnabled(false);
    }
}

void TMainF::ViewBtnClick() {
    TIntRunF* run = RunForm();
    if (run && run->isVisible()) {
        run->hide();
    } else if (run && ExecRunning) {
        if (run->isMinimized()) run->showNormal();
        run->show();
        const QRect r = run->frameGeometry();
        const QRect m = frameGeometry();
        const bool covers = r.top() < m.top() && r.bottom() > m.bottom() && r.left() < m.left() &&
                            r.right() > m.right();
        if (covers && EinstData.MINIMAIN) showMinimized();
    }
    UpdateViewButton();
}

void TMainF::Visualisierung1Click() {
    // Triggering has toggled the check mark: the image follows the mark it had before, and the
    // mark itself stays as UpdateViewButton set it.
    const bool hadMark = !Visualisierung1->isChecked();
    Visualisierung1->setChecked(hadMark);
    ViewBtnImage = hadMark ? 3 : 4;
    ViewBtn->setIcon(ToolBarPicture(ViewBtnImage));
}

void TMainF::EndExecution(TRunCommands&) {
    Ende1Click();
}

void TMainF::EnableRunInfo(bool enabled) {
    InfoBtn->setEnabled(enabled);
    ExecInfoMnP->setEnabled(enabled);
}

void TMainF::RunStateChanged(TRunChange change) {
    switch (change) {
        case TRunChange::Started:
            EnableRunInfo(true);
            break;
        case TRunChange::Stopped:
            EnableRunInfo(false);
            break;
        case TRunChange::UnitsTold:
            MainWindows().RefreshInterfaceDialog();
            if (closeAfterRunEnd_) QTimer::singleShot(0, this, [this] { close(); });
            break;
        case TRunChange::WindowShown:
            UpdateViewButton();
            break;
        case TRunChange::Ending:
            if (Media) Media->CloseSpeech();
            break;
        case TRunChange::Ended:
            // Only now is the run's port closed: the interface dialog shows what is left.
            MainWindows().RefreshInterfaceDialog();
            break;
        default:
            break;
    }
}

// Other windows -------------------------------------------------------------------------------

QRect TMainF::frameOf(const QWidget* w) const {
    const QRect m = frameGeometry();
    // A window just shown has no frame from the window manager yet: it will get one like this
    // window's.
    if (w->frameGeometry() != w->geometry() || m == geometry()) return w->frameGeometry();
    return w->geometry().marginsAdded(
        QMargins(geometry().left() - m.left(), geometry().top() - m.top(),
                 m.right() - geometry().right(), m.bottom() - geometry().bottom()));
}

QRect TMainF::ownFrame() const {
    // Shown again after a change of its flags, the window has its frame back only a moment later,
    // in the place it had.
    if (frameGeometry() == geometry() && framedBefore_.isValid())
        return QRect(framedBefore_.topLeft(), framedBefore_.size());
    return frameGeometry();
}

void TMainF::placeClear(QWidget* w) const {
    if (!screen()) return;
    const QRect f = frameOf(w);
    const QRect to = PlaceClearOf(f, ownFrame(), screen()->availableGeometry());
    // A window not yet framed moves by its client area, which its frame will surround.
    if (to != f) w->move(w->pos() + (to.topLeft() - f.topLeft()));
}

void TMainF::keepOnScreen(QWidget* w) const {
    if (!screen()) return;
    const QRect free = screen()->availableGeometry();
    const QRect f = frameOf(w);
    QPoint at = w->pos();
    at.ry() += std::max(free.top() - f.top(), std::min(0, free.bottom() - f.bottom()));
    at.rx() += std::max(free.left() - f.left(), std::min(0, free.right() - f.right()));
    w->move(at);
}

void TMainF::KeepClearOf(QWidget* w) {
    keepOnScreen(w);
    placeClear(w);
}

bool TMainF::openedFromOwnWindow(const QWidget* w) const {
    // Frames and dialogs only: a list's popup or a tool tip lies over its own window and goes
    // again.
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) return false;
    // The owner chain leads to this window through one of its own windows (the settings window,
    // the module selection ...), as a window opened there and placed over it does. The windows
    // of this window's own entries are placed by the entries; its own boxes stand over it.
    const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (!owner || owner == this) return false;
    for (const QWidget* o = owner; o; o = o->parentWidget() ? o->parentWidget()->window() : nullptr)
        if (o == this) return true;
    return false;
}

void TMainF::Einstellungen1Click() {
    QWidget* w = MainWindows().SettingsWindow();
    if (!w) return;
    w->show();
    // Pushed into the screen first, as the window manager would push it a moment later: the place
    // beside this window is found from where it will stay.
    KeepClearOf(w);
}

void TMainF::ModulAuswBtnClick() {
    TModulAuswF* w = ModulAuswF;
    if (!w) return;
    // A window has its size and place only once it is shown (Qt lays it out and, for a dialog,
    // centres it on this window then): the test before showing would see neither, and the window
    // would open over this one.
    const bool placed = w->testAttribute(Qt::WA_Moved);
    ShowModuleSelection();
    // Where it was shown it stays, inside the screen: shown again, a dialog would be centred on
    // this window anew, and a window manager pushes one centred half off the screen back in later.
    if (!placed) keepOnScreen(w);
    placeClear(w);
}

void TMainF::showModuleSelectionBeside() {
    TModulAuswF* w = ModulAuswF;
    if (!w || !screen()) return ModulAuswBtnClick();
    if (!isVisible()) return ShowModuleSelection();
    // Shown first: only then has it its size.
    ShowModuleSelection();
    const QRect m = ownFrame();
    const QRect f = frameOf(w);
    const QRect free = screen()->availableGeometry();
    int top = m.bottom() + 1;
    if (top + f.height() > free.bottom() + 1) top = m.top() - f.height();
    if (top < free.top()) return ModulAuswBtnClick();
    const int left =
        std::clamp(m.left(), free.left(), std::max(free.left(), free.right() + 1 - f.width()));
    // Not yet framed, the window is placed by its client area: the frame it will get goes around.
    const QPoint frameToClient =
        w->frameGeometry() == w->geometry() ? w->geometry().topLeft() - f.topLeft() : QPoint();
    w->move(QPoint(left, top) + frameToClient);
}

void TMainF::HdwTBtnClick() {
    MainWindows().ShowInterfaceWindow();
    if (HdwInterfF && HdwInterfF->isVisible()) KeepClearOf(HdwInterfF);
}

void TMainF::InfoBtnClick() {
    MainWindows().ShowRunInfo();
    if (ShowInfoF && ShowInfoF->isVisible()) KeepClearOf(ShowInfoF);
}

void TMainF::Meldungen1Click() {
    if (!MsgListF) return;
    MsgListF->show();
    MsgListF->raise();
    KeepClearOf(MsgListF);
}

void TMainF::Anwesenheitssimulation1Click() {
    MainWindows().OpenPresenceEditor();
    if (AnwSimList.IsEmpty()) return;
    const int i = ObjectList.IndexOf(QStringLiteral("Anwesenheitssimulation"));
    if (i >= 0)
        AnwSimObject = ObjectList.Objects(i);
    else
        EnsureAnwSimObject();
}

void TMainF::Hilfetexte1Click() {
    ShowHelpTopic(QStringLiteral("main7d9j"));
}

void TMainF::Drucken1Click() {
    TUsPrtDlgF dialog(this);
    dialog.exec();
}

void TMainF::Info1Click() {
    TInfoStdF box(this);
    box.exec();
}

void TMainF::ATimerTimer() {
    const QStringList lines = MessageLines();
    StatusPanel1->setText(lines.isEmpty() ? QString() : lines.last());
}

void TMainF::Sicherheit1Click() {
    {
        TPasswordF dialog(this);
        dialog.exec();
    }
    ApplyProtection();
}

void TMainF::ApplyProtection() {
    for (QToolButton* b : {ModulAuswBtn, EinstellBtn, HdwTBtn, Hdw2Btn}) b->setEnabled(true);
    for (QAction* a : {Modulauswahl1, Einstellungen1, Drucken1, Anwesenheitssimulation1})
        a->setEnabled(true);
    if (IsLocked(Rights::ModuleWindows)) {
        ModulAuswBtn->setEnabled(false);
        Modulauswahl1->setEnabled(false);
    }
    if (IsLocked(Rights::SettingsWindows)) {
        for (QToolButton* b : {EinstellBtn, HdwTBtn, Hdw2Btn}) b->setEnabled(false);
        Einstellungen1->setEnabled(false);
        MenHdw->setEnabled(false);
    }
    if (IsLocked(Rights::Print)) Drucken1->setEnabled(false);
    if (IsLocked(Rights::TimeTables)) Anwesenheitssimulation1->setEnabled(false);
}

// Key hook: the Tab flag of the time-table cell editors, Esc leaves the run view's full screen.
bool TMainF::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Each key press reaches the filter once per widget it travels through; only a change of
        // key or a mouse press clears the flag, so the focus change after Tab leaves it set.
        TabKeyPressed = key == Qt::Key_Tab;
        if (key == Qt::Key_Escape && ExeWin.FULL && RunForm()) {
            ExeWin.FULL = false;
            RunForm()->RunView->ToggleFullScreen();
        }
    } else if (event->type() == QEvent::MouseButtonPress) {
        TabKeyPressed = false;
    } else if (event->type() == QEvent::Show) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w != this && w->isWindow() && w->isModal()) shareStayOnTop(*w);
        // A window takes its place in its own show event (the view editor its stored bounds, a
        // dialog the centre of its owner); the show event of its window handle follows that and
        // comes before the window is mapped, so the window is mapped in the place kept clear.
        auto* handle = qobject_cast<QWindow*>(watched);
        if (handle && !event->spontaneous() && isVisible())
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != this && top->windowHandle() == handle && openedFromOwnWindow(top))
                    KeepClearOf(top);
    } else if (event->type() == QEvent::ToolTip && !EinstData.SHOWHINT) {
        // Without "SHOWHINT" the main window shows no hints.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The error trap --------------------------------------------------------------------------------

void TMainF::AppException(const TTrappedException& trapped) {
    const QString report = BuildErrorReport(trapped.className, trapped.message);
    if (trapped.className != QStringLiteral("TTimer") || !ExecRunning) {
        WriteErrorLog(report);
        return;
    }
    // A timer of the running run failed: save the values, end the run and start it again unless
    // the user says no within 3 seconds.
    TRunCommands* run = Engine;
    // The run's values through the recovery file; a test may watch the calls instead.
    const auto saveRestore = [run](int mode, const QString& names) {
        if (MainWindows().SaveRestoreValues(mode, names)) return;
        if (run) run->SaveRestoreValues(mode, names);
    };
    saveRestore(-1, QStringLiteral("*ALLV"));
    {
        const QStringList lines = MessageLines();
        if (!lines.isEmpty()) {
            const QString line = LogTimeStamp() + QStringLiteral(" >") + report;
            const int p = static_cast<int>(report.indexOf(u'>')) + 1;
            if (report.right(p) != lines.last().right(p)) {
                LogMessage(line);
            } else {
                QMutexLocker lock(&MessageListLock);
                if (!MessageList.IsEmpty()) MessageList.SetString(MessageList.Count() - 1, line);
            }
        }
    }
    if (!EndExecution()) {
        WriteErrorLog(report);
        return;
    }
    closeRunWindow();
    const bool stop = ShowMesF && ShowMesF->ShowMesModal(report + QStringLiteral("\r\nAbbrechen?"),
                                                         kRestartAskTicks);
    if (stop || !run) return;
    Start2Click();
    saveRestore(-2, QStringLiteral("*ALL"));
    QMutexLocker lock(&MessageListLock);
    for (int i = 0; i < 2 && !MessageList.IsEmpty(); ++i)
        MessageList.Delete(MessageList.Count() - 1);
}

void TMainF::WriteErrorLog(const QString& report) {
    const TDateTime now = Now();
    if (reportBoxOpen_) {
        // A report box is open: a timer that fails again must not pile boxes on it.
        LogMessage(DateTimeToStr(now) + QStringLiteral(" >") + report);
    } else {
        reportBoxOpen_ = true;
        AskUser(report, QString(), BoxButtons::Ok, BoxIcon::Error);
        reportBoxOpen_ = false;
    }
    WriteErrorLogFile(report, now);
}

// Shutdown ----------------------------------------------------------------------------------------

bool TMainF::CloseQuestionsAnswered() {
    if (ExecRunning &&
        AskUser(kRunActiveQuestion, QString(), BoxButtons::YesNo, BoxIcon::Warning) != IdYes)
        return false;
    // Thermostat data still waiting to be sent would be lost without a word.
    if (ExecRunning && Engine && !Engine->ConfirmEndWithThermostatData()) return false;
    return QuerySaveChanges();
}

void TMainF::closeEvent(QCloseEvent* event) {
    // The questions come first: a refused close leaves the run as it was. Asked again once the
    // run has ended, the close was answered the first time.
    if (!closeAfterRunEnd_ && !CloseQuestionsAnswered()) {
        event->ignore();
        return;
    }
    if (ExecRunning) {
        if (Engine) Engine->StopExecution();
        // Asked between two statements of a macro, the end waits until that macro is left: the
        // ports must stay open for the end macro's frames and the stop command.
        if (ExecRunning) {
            closeAfterRunEnd_ = true;
            event->ignore();
            return;
        }
        closeRunWindow();
    }
    closeAfterRunEnd_ = false;
    if (CommConF) {
        if (UsbActive) CommConF->CloseUsb();
        if (ComActive) CommConF->CloseCom();
    }
    MainWindows().CloseAudioPlayer();
    MainWindows().CloseRunInfo();
    // Before the start-up has read them, saving would replace the stored settings and
    // definitions by empty ones.
    if (startedUp_) {
        EinstData.MWTOP = frameGeometry().top();
        EinstData.MWLEFT = frameGeometry().left();
        SaveGlobalDefs();
        OperatingHours += WholeHoursBetween(ProgramStartTime, Now());
        SaveSettings();
    }
    if (updaterRequested_) {
        updaterRequested_ = false;
        QProcess::startDetached(ProgramDir + kUpdaterName,
                                {QStringLiteral("//Updates//UpdateZVKArvent.php")}, ProgramDir);
    }
    closeAccepted_ = true;
    event->accept();
    Q_EMIT Closed();
}
