// The window side's interfaces of a run: the run view (its view, menus, status bar, the compiler
// and debugger windows), the one port through which every window that follows the run hears that
// its state changed, and the main window's end of execution. The engine declares them with
// harmless defaults; the windows install their own, so the engine starts, ticks and ends a run
// without any window at all.
#pragma once

#include <QString>
#include <cstdint>

class TRunCommands;
class TPSObj;

// What one compilation of the project left: a negative code on error, with the object (its index
// in ObjectList), the program line and the position the compiler reported.
struct TCompileOutcome {
    int Code = 0;
    int Object = 0;
    int16_t Line = 0;
    int16_t Pos = 0;
};
// Compiles every macro of the project without a window (the default of the run form).
TCompileOutcome CompileProjectMacros();

// Filled by a run start whose compilation failed.
struct TCompileErrorRecord {
    int16_t Kind = 0;  // 3: compile error
    int16_t Code = 0;  // the compiler's negative code
    int16_t Line = 0;  // index of the failing line in the object's program lines
    int16_t Pos = 0;
};
constexpr int16_t kErrorKindCompile = 3;

// The run view's window side. All calls come on the GUI thread.
class TRunViewPort {
public:
    virtual ~TRunViewPort() = default;

    // Run start ---------------------------------------------------------------------------------
    // Shows the compiler's window while the project compiles.
    virtual TCompileOutcome CompileMacros() { return CompileProjectMacros(); }
    // The run's copy of the views with the two frame views, and the view menu.
    virtual void PrepareViews() {}
    // The first view of the run (nothing when the run has no view).
    virtual void ShowFirstView() {}
    // One entry of the menu "A&ktion" that queues the object's macro.
    virtual void AddActionEntry(const QString& codeName, const QString& caption) {}
    // The single-step debugger window with the project's program text; its entry "&Einzelschritt"
    // is enabled. `hints` is the run's copy of SHOWHINT.
    virtual void CreateDebugger(bool hints) {}
    // Paints the view's background picture.
    virtual void PaintBackground() {}

    // During a run ------------------------------------------------------------------------------
    // The object's control follows its value: position, picture, value text, visibility and the
    // no-answer frame (`CError`). The engine has already handled the change flags and clears them
    // afterwards; an object without a control is left alone.
    virtual void RedrawObject(int objIndex) {}
    virtual void ShowView(const QString& name, bool rebuild) {}
    virtual void ToggleFullScreen() {}
    // DISPLAY: the run window hidden, or shown (restored when minimised).
    virtual void ShowRunWindow(bool show) {}
    virtual void UpdateCaption() {}
    virtual void InputVar(const QString& caption, int sym) {}
    virtual void BarColorChanged(int objIndex) {}
    // Panel 1 of the run window's status bar, read and cleared by the 5-second step.
    virtual QString StatusPanelText() { return {}; }
    virtual void ClearStatusPanel() {}

    // Run end -----------------------------------------------------------------------------------
    // The scroll box turns white: the run has stopped.
    virtual void ShowStopped() {}
    // Every object control is taken away.
    virtual void RemoveAllObjects() {}
    // The view menu is emptied, the frame views and the run's view list freed, the action menu
    // emptied and an open input dialog closed without applying.
    virtual void EndViews() {}
    virtual void FreeDebugger() {}
    // The background picture is freed and the paint box repainted.
    virtual void FreeBackground() {}
};

// A change of the run's state, in the order a run goes through them.
enum class TRunChange {
    Starting,     // a start or a resume was asked for; nothing has happened yet
    Started,      // the tick runs (a new run or a resumed one)
    Running,      // a new run has started (not after a pause, nor after a failed start)
    UnitsTold,    // the units were told that the run starts or stops
    Figures,      // the run's figures changed: a telegram, the one-second step, the end
    WindowShown,  // a DISPLAY statement showed or hid the run window
    Stopped,      // the tick stopped: at a pause or as the run ends
    Ending,       // the run has ended and logged so; its history and input log close next
    Ended,        // the run's files are closed: nothing of it is left to show
};

// The one port of every window that follows the run (the run window, the run information, the
// main window). The engine tells all of them, in the order they began observing. All calls come
// on the GUI thread.
class TRunStateObserver {
public:
    virtual ~TRunStateObserver() = default;
    virtual void RunStateChanged(TRunChange change) = 0;
};

// The switch of the run's log of thermostat confirmations, which the interface window shows and
// turns over.
class TConfirmLogSwitch {
public:
    virtual ~TConfirmLogSwitch() = default;
    virtual bool ConfirmLogOn() const = 0;
    virtual void ToggleConfirmLog() = 0;
};

// What a run component tells of the run's state; the engine passes it to its observers.
class TRunNotifier {
public:
    virtual ~TRunNotifier() = default;
    virtual void Notify(TRunChange change) = 0;
};

// The main window's end of execution ("Ausführung beenden"), asked for by the tick after an end
// statement. Without a main window the run's own commands ask the question.
class TRunShellPort {
public:
    virtual ~TRunShellPort() = default;
    virtual void EndExecution(TRunCommands& run);
};

// The run commands of the main window and its error trap, as the engine carries them out. All
// calls come on the GUI thread.
class TRunCommands {
public:
    virtual ~TRunCommands() = default;
    // Starts a run, or resumes a paused one: negative when it runs; else the index of the object
    // whose macro did not compile (`error` says where) or a code above the object indexes.
    virtual int16_t StartExecution(TCompileErrorRecord& error) = 0;
    virtual void PauseExecution() = 0;
    // "Ausführung beenden" with its questions: true when the run has ended.
    virtual bool QueryEndExecution() = 0;
    // Thermostat data still waiting to be sent: the user is asked; true when the run may end.
    virtual bool ConfirmEndWithThermostatData() = 0;
    // Ends the run without a question (the program closes).
    virtual void StopExecution() = 0;
    // The run's values saved to or restored from the recovery file (the value store's modes);
    // false when nothing was done.
    virtual bool SaveRestoreValues(int mode, const QString& names) = 0;
};

// The ports a new engine starts with: every call does nothing (or the least that keeps a run
// going, as said above).
TRunViewPort* DefaultRunView();
TRunShellPort* DefaultRunShell();
