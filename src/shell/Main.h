// TMainF: the main window of the program. Its menus, tool bar and status bar; the start-up state
// machine on `RecTimer`; new, open and save; start, pause and end of a run; the error trap's
// report; and the shutdown with its questions.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>

#include "engine/RunPorts.h"
#include "shell/ShellGlobals.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class TMediaWindows;
struct TTrappedException;

// The windows of other parts that the main window opens or fills. By default a part that is not
// there yet is simply not called (and the entry that would open it does nothing).
class TMainWindowPort {
public:
    virtual ~TMainWindowPort() = default;
    // The settings window (shown non-modally, placed beside the main window) and its set-up.
    virtual QWidget* SettingsWindow() { return nullptr; }
    virtual void ShowSettings() {}  // controls from the settings
    virtual void SunDisplayBoxes(bool rise, bool set) {}
    virtual void LoadMailData() {}  // the mail window from MailData
    virtual void ShowInterfaceWindow() {}
    virtual void ShowRunInfo() {}
    virtual void CloseRunInfo() {}
    // The interface dialog follows a run's start and end (its controls locked while it runs).
    virtual void RefreshInterfaceDialog() {}
    virtual void OpenPresenceEditor() {}  // modal
    virtual void CloseAudioPlayer() {}
    // The LAN server for the listed units; true when it listens.
    virtual bool StartLanServer() { return false; }
    // The values of all objects and variables saved (-1, "*ALLV") or restored (-2, "*ALL") in
    // place of the run's recovery file; false leaves them to the recovery file.
    virtual bool SaveRestoreValues(int mode, const QString& names) { return false; }
};
// The installed port, or one that does nothing; null installs the one that does nothing.
TMainWindowPort& MainWindows();
void InstallMainWindowPort(TMainWindowPort* port);

class TMainF : public QMainWindow, public TRunShellPort, public TRunStateObserver {
    Q_OBJECT
public:
    explicit TMainF(QWidget* parent = nullptr);
    ~TMainF() override;

    // The run commands of the program's run engine: the entries start, pause and end the run
    // through them; set by the owner of both (null: the commands do nothing).
    TRunCommands* Engine = nullptr;
    // The speech window and the audio player; the end of a run frees the speech window. Set by
    // their owner (null: nothing to free).
    TMediaWindows* Media = nullptr;

    // Menus -----------------------------------------------------------------------------------
    QMenu* Projekt;
    QAction* Neu1;
    QAction* ffnen1;
    QAction* Speichern1;
    QAction* Speichernunter1;
    QAction* Drucken1;
    QAction* Sicherheit1;
    QAction* UpdateMp;
    QAction* EndApp;
    QMenu* Execute;
    QAction* Visualisierung1;
    QAction* Start2;
    QAction* Stop2;
    QAction* Ende1;
    QAction* ExecInfoMnP;
    QAction* Meldungen1;
    QMenu* Programmierung2;
    QAction* Modulauswahl1;
    QAction* Einstellungen1;
    QAction* Anwesenheitssimulation1;
    QAction* MenHdw;
    QAction* AllInterfacesMnP;
    QAction* MpUpdateCOMServer;
    QMenu* Extras1;
    QAction* AudioPlayerMn;
    QMenu* Hilfe1;
    QAction* Hilfetexte1;
    QAction* Info1;

    // Tool bar and status bar -----------------------------------------------------------------
    QToolBar* ToolBar1;
    QToolButton* NewBtn;
    QToolButton* OpenTBtn;
    QToolButton* SaveBtn;
    QToolButton* ViewBtn;
    QToolButton* RunTBtn;
    QToolButton* StoppTBtn;
    QToolButton* InfoBtn;
    QToolButton* MsgListBtn;
    QToolButton* EndeTBtn;
    QToolButton* ModulAuswBtn;
    QToolButton* EinstellBtn;
    QToolButton* HdwTBtn;
    QToolButton* Hdw2Btn;
    QToolButton* HelpTBtn;
    QLabel* ProjNamLb;
    QLabel* StatusPanel0;  // the run state
    QLabel* StatusPanel1;  // "Bitte warten", then the newest message

    QTimer* ATimer;    // the newest message every 3300 ms
    QTimer* RecTimer;  // the start-up state machine, afterwards the reply clock

    // 0 start-up pending, 1 automatic start pending, 2 reply polling.
    int16_t StartState = 0;
    // The image of the view button (3, or 4 while the run view is visible).
    int ViewBtnImage = 3;

    // Start-up --------------------------------------------------------------------------------
    void FormCreate();
    void RecTimerTimer();
    void StartUp();

    // Commands --------------------------------------------------------------------------------
    void Neu1Click();
    void ffnen1Click();
    bool OpenProject();
    void Speichern1Click();
    void Speichernunter1Click();
    void EndAppClick();
    void UpdateMpClick();
    void MpUpdateCOMServerClick();
    void Visualisierung1Click();
    void ViewBtnClick();
    void Start2Click();
    bool StartExecution();
    void Stop2Click();
    void Ende1Click();
    bool EndExecution();
    void ShowStoppedState();
    void UpdateViewButton();
    void InfoBtnClick();
    void Meldungen1Click();
    void ModulAuswBtnClick();
    void Einstellungen1Click();
    void Anwesenheitssimulation1Click();
    void HdwTBtnClick();
    void Hilfetexte1Click();
    void Drucken1Click();
    void Info1Click();
    void ATimerTimer();
    void Sicherheit1Click();
    void ApplyProtection();

    // The error trap's handler.
    void AppException(const TTrappedException& trapped);

    // The question about unsaved changes: true to go on (saved, or not to be saved).
    bool QuerySaveChanges();

    // TRunShellPort: the end of execution the run engine asks for.
    void EndExecution(TRunCommands& run) override;
    // TRunStateObserver: the run-information entries, the view button, the interface dialog and
    // the speech window follow the run.
    void RunStateChanged(TRunChange change) override;
    void EnableRunInfo(bool enabled);

    // The blocking pauses of the start-up (tests replace them to run without waiting).
    std::function<void(int ms)> Pause;
    // The waits of the automatic start for LAN units poll this clock (milliseconds).
    std::function<void(int ms)> PollSleep;

Q_SIGNALS:
    // The close was accepted and the settings are written: the program ends, whatever other
    // windows are still open.
    void Closed();

public:
    // "Hauptfenster immer im Vordergrund": this window, and the run window with it, above the
    // windows of other programs.
    void setStayOnTop(bool on);
    // Places `w`, one of this window's own windows just shown (the message list, the interface
    // windows, the module selection opened from the settings window), where it does not cover
    // this window; this window itself never moves.
    void KeepClearOf(QWidget* w);

protected:
    void closeEvent(QCloseEvent* event) override;  // FormClose
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addButton(const char* name, int image, const QString& hint,
                           void (TMainF::*handler)());
    void setRunButtons(bool running);
    // `w` moved beside this window where the screen has room for it there (PlaceClearOf).
    void placeClear(QWidget* w) const;
    // Moves a window just shown into the free part of the screen, where a window manager would
    // push it a moment later: one centred on this window half off the screen.
    void keepOnScreen(QWidget* w) const;
    // A modal window shown while this one is "immer im Vordergrund" shares its layer.
    void shareStayOnTop(QWidget& modal) const;
    // `w` was opened from one of this window's own windows (its owner is one of them, or a
    // window opened from one): it is kept clear of this window as the settings window is.
    bool openedFromOwnWindow(const QWidget* w) const;
    // This window's frame as the window manager gives it, also in the moment after a change of
    // its flags, when it has none yet.
    QRect ownFrame() const;
    // The module selection of a first start, below this window or else above it, this one staying
    // where it was stored; where neither fits, placed as its menu entry places it.
    void showModuleSelectionBeside();
    // This window's frame as it was before a change of its flags hid it: shown again, it gets the
    // same frame from the window manager, but only a moment later.
    QRect framedBefore_;
    // The frame of another window, also before the window manager has given it one.
    QRect frameOf(const QWidget* w) const;
    void closeRunWindow();
    // The run's question, the thermostat data and the unsaved changes; false when one refused.
    bool CloseQuestionsAnswered();
    void WriteErrorLog(const QString& report);
    void FormDestroy();
    bool reportBoxOpen_ = false;
    bool updaterRequested_ = false;
    bool startedUp_ = false;
    bool closeAccepted_ = false;  // the shutdown ran; nothing new starts  // the start-up has read
                                  // the settings and definitions
    bool destroyed_ = false;
    // A close asked while a macro ran: its questions are answered, and the window closes once the
    // run has ended (the end macro run, its frames sent, the units told) with the ports still open.
    bool closeAfterRunEnd_ = false;
};

// The whole hours between two moments, fractions dropped (the operating-hours counter).
int WholeHoursBetween(double from, double to);
// Where a window with the frame `window` goes so that it leaves `keepClear` (the main window's
// frame) uncovered: where it stands when it covers none of it; otherwise the nearest place right
// of, left of, below or above `keepClear` that lies wholly within `screen`; where the screen has
// no such room, where it stands (the window then stands above the one it covers).
QRect PlaceClearOf(const QRect& window, const QRect& keepClear, const QRect& screen);
