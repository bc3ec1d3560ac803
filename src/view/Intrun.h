// TIntRunF: the run form. It owns the macro engine (`TIntRun`, which runs without any window),
// starts, pauses and ends runs for the main window, and gives the engine the services that live in
// windows: the status bar panel, the message window, the beeper and the compiler's window. Its view
// of the run (`TRunView`) and the user's input on it (`TRunInput`) are parts of their own that the
// form owns; the engine reaches both through the form.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QWidget>
#include <memory>

#include "engine/Automation.h"
#include "engine/EngineHooks.h"
#include "engine/IntRunEngine.h"
#include "engine/RunPorts.h"
#include "view/MediaServices.h"
#include "view/RunInput.h"
#include "view/RunView.h"
#include "view/ViewGlobals.h"

class TCommConF;
class TDebugF;

class TIntRunF : public QWidget, public TEngineServices, public TRunViewPort {
    Q_OBJECT
public:
    explicit TIntRunF(QWidget* parent = nullptr);
    ~TIntRunF() override;

    // The engine of the run; its services and its view are this form.
    TIntRun Engine;
    // What other programs reach of the run through the automation object.
    TAutomation Automation{Engine};

    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel1 = nullptr;  // panel 1: time-outs and run messages
    // The 12 colour names of the run view.
    TColList ColourNames;
    // The shutter popup ("RollStopp", "LamOpen", "LamClose"); no control opens it. Its tag is the
    // index of the object it was opened for, -1 for none.
    QMenu* ViewPopup = nullptr;
    int ViewPopupTag = -1;
    void RollStoppClick();
    void LamOpenClick();
    void LamCloseClick();

    // The main window's four commands -------------------------------------------------------------
    // Starts a run, or resumes a paused one: -1 running; 0 ... 29999 the index in ObjectList of
    // the object whose macro did not compile (`error` filled); 30001 nothing to run (the user has
    // been told).
    int16_t StartExecution(TCompileErrorRecord& error);
    // Stops the tick and tells the units; StartExecution resumes.
    void Pause();
    // Ends the run unless the user keeps it going because thermostat data wait: true when ended.
    bool QueryEndExecution();
    // Ends the run without asking; always true.
    bool StopExecution();

    // The transport whose wake-up (the USB unit delivered bytes) refreshes a running run at once.
    void AttachTransport(TCommConF* comm);

    // Speech and the audio player for the engine's statements.
    TMediaServices MediaServices;

    // TEngineServices
    void ShowStatusText(const QString& text) override;
    void ShowMessage(const QString& text, int ticks) override;
    void Beep(unsigned kind) override;
    bool PlayerValue(int sysValue, int32_t& value) override;

    // TRunViewPort
    TCompileOutcome CompileMacros() override;
    QString StatusPanelText() override;
    void ClearStatusPanel() override;
    void PrepareViews() override;
    void ShowFirstView() override;
    void AddActionEntry(const QString& codeName, const QString& caption) override;
    void PaintBackground() override;
    void RedrawObject(int objIndex) override;
    void ShowView(const QString& name, bool rebuild) override;
    void ToggleFullScreen() override;
    void ShowRunWindow(bool show) override;
    void UpdateCaption() override;
    void InputVar(const QString& caption, int sym) override;
    void BarColorChanged(int objIndex) override;
    void ShowStopped() override;
    void RemoveAllObjects() override;
    void EndViews() override;
    void FreeBackground() override;
    // The single-step debugger window of a run with the DEBUG setting; it answers the engine's
    // debugger hook while the run lasts.
    void CreateDebugger(bool hints) override;
    void FreeDebugger() override;
    TDebugF* DebugF = nullptr;

    // The view of the run and the user's input on it.
    std::unique_ptr<TRunView> RunView;
    std::unique_ptr<TRunInput> RunInput;
    // The input dialog; null: the view asks for no input.
    TRunInputPort* InputPort = nullptr;

    QWidget* ControlOf(int objIndex);
    // While a run is active: the shown view built again and the engine's object tick.
    void RefreshView();
    void ChooseView();
    void InputDone(int kind, const QString& text, int selIndex);

Q_SIGNALS:
    // The window was closed (the run goes on): the main window's view button shows it.
    void WindowClosed();

protected:
    // FormActivate: a run window that becomes active clears `RunEndConfirmed`.
    bool event(QEvent* e) override;

public:
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormCreate();
    TPSObj* popupObject() const;
    TDebugHook* debuggerBefore_ = nullptr;
};
