// TIntRunF: the run form. It owns the macro engine (`TIntRun`, which runs without any window),
// starts, pauses and ends runs for the main window, and gives the engine the services that live in
// windows: the status bar panel, the message window, the beeper and the compiler's window. The
// run view joins it as the engine's view port.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QWidget>

#include "engine/EngineHooks.h"
#include "engine/IntRunEngine.h"
#include "engine/RunPorts.h"
#include "view/Extwin1.h"

class TCommConF;

class TIntRunF : public QWidget, public TEngineServices, public TRunViewPort {
    Q_OBJECT
public:
    explicit TIntRunF(QWidget* parent = nullptr);
    ~TIntRunF() override;

    // The engine of the run; its services and its view are this form.
    TIntRun Engine;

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

    // TEngineServices
    void ShowStatusText(const QString& text) override;
    void ShowMessage(const QString& text, int ticks) override;
    void Beep(unsigned kind) override;

    // TRunViewPort (the rest comes with the run view)
    TCompileOutcome CompileMacros() override;
    QString StatusPanelText() override;
    void ClearStatusPanel() override;

protected:
    // FormActivate: a run window that becomes active clears `RunEndConfirmed`.
    bool event(QEvent* e) override;

private:
    void FormCreate();
    TPSObj* popupObject() const;
    QPointer<TCommConF> comm_;
};

// The one run form of the program (created with the other forms at program start).
extern TIntRunF* IntRunF;
