// TIntRunF: the run window. It shows the run of the program's engine (`TIntRun`, owned by the
// program's owner of long-lived objects, not by this window) and gives that engine the services
// that live in windows: the status bar panel, the message window, the beeper, speech and audio. Its
// view of the run (`TRunView`, the engine's view port) and the user's input on it (`TRunInput`)
// are parts of their own that the window owns. It observes the run's state: placed at the start of
// a run, and shown when a new run is running.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QWidget>
#include <memory>

#include "engine/EngineHooks.h"
#include "engine/RunPorts.h"
#include "view/MediaServices.h"
#include "view/RunInput.h"
#include "view/RunView.h"
#include "view/ViewGlobals.h"

// The engine is known here by name only: a header that included it would hand the whole engine
// on to every window that includes this one.
class TIntRun;
class TPSObj;

class TIntRunF : public QWidget, public TEngineServices, public TRunStateObserver {
    Q_OBJECT
public:
    // Shows the run of `engine`, which outlives the window: while the window lives its services
    // are the engine's, and its run view is the engine's view.
    explicit TIntRunF(TIntRun& engine, QWidget* parent = nullptr);
    ~TIntRunF() override;

    // The engine whose run this window shows.
    TIntRun& Engine;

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

    // Speech and the audio player for the engine's statements.
    TMediaServices MediaServices;

    // TEngineServices
    void ShowStatusText(const QString& text) override;
    void ShowMessage(const QString& text, int ticks) override;
    void Beep(unsigned kind) override;
    bool PlayerValue(int sysValue, int32_t& value) override;

    // TRunStateObserver: the window takes its stored placement before a run starts, and shows
    // itself when a new run is running (unless the run shows its view on its own, AUTOVIEW).
    void RunStateChanged(TRunChange change) override;

    // The view of the run and the user's input on it.
    std::unique_ptr<TRunView> RunView;
    std::unique_ptr<TRunInput> RunInput;
    // The input dialog; null: the view asks for no input.
    TRunInputPort* InputPort = nullptr;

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
    // The engine's ports as they were before this window took them; given back when it goes.
    TEngineServices* servicesBefore_;
    TRunViewPort* viewBefore_;
    TMacroServices* macroBefore_;
};
