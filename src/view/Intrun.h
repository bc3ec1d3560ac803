// TIntRunF: the run form. It owns the macro engine (`TIntRun`, which runs without any window),
// starts, pauses and ends runs for the main window, and gives the engine the services that live in
// windows: the status bar panel, the message window, the beeper and the compiler's window. As the
// run view it shows one view of the project with a live control per placed object, the view and
// action menus, the frame views and full screen, and hands the user's input to the engine.
#pragma once

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QStatusBar>
#include <QWidget>
#include <memory>
#include <vector>

#include "engine/Automation.h"
#include "engine/EngineHooks.h"
#include "engine/IntRunEngine.h"
#include "engine/RunPorts.h"
#include "model/StrList.h"
#include "view/Extwin1.h"
#include "view/MediaServices.h"
#include "view/RunControls.h"

class TCommConF;
class TDebugF;
class TIntRunF;
class TTQWPnl;
class TEObjPnl;

// The paint box of the run view: the view's colour, its background picture and the dotted red
// frame around every shown object whose device has not answered. The object controls are its
// children, at their placements.
class TRunPaintBox : public QWidget {
    Q_OBJECT
public:
    TRunPaintBox(TIntRunF& form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TIntRunF& form_;
};

// The run view's record of one object of the run: its control and placement on the shown view.
struct TObjView {
    char CtrlKind = ' ';
    bool OnView = false;
    QRect Cur;               // the placement (`CurLeft`, `CurTop`, `CurWidth`, `CurHeight`)
    QPointer<QWidget> Ctrl;  // the one control of the object, of the class its kind names
    bool Framed = false;     // the no-answer frame is drawn around the placement
};

// The frame views' layout for `count` objects of the widest text `maxText` on a form `formWidth`
// wide: frame height and width, row gap, rows per column; size 1 small, 2 large.
struct TFrameGrid {
    int h = 0, g = 0, W = 0, rows = 0;
};
TFrameGrid FrameGrid(int size, int count, int maxText, int formWidth);
// The font the frame views measure names in: "MS Sans Serif", bold, h div 5.
TWinFont FrameFont(int size);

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

    // The window part ---------------------------------------------------------------------------
    QMenuBar* MainMenu1 = nullptr;
    QMenu* ViewMenu = nullptr;
    QMenu* Aktion = nullptr;
    QAction* Ende1 = nullptr;
    QAction* VollBildschirm1 = nullptr;
    QAction* Hilfe1 = nullptr;
    QMenu* PopupMWin = nullptr;
    QAction* Einzelschritt1 = nullptr;
    QScrollArea* ScrollBox = nullptr;
    TRunPaintBox* PaintBox = nullptr;
    QLabel* StatusPanel2 = nullptr;  // panel 2: messages of the object controls
    QLabel* ObjNamPnl = nullptr;

    // The views of the run: the project's views and the two frame views.
    TStrList<std::shared_ptr<TViewInfo>> RunViewList;
    QImage Background;
    bool HasBackground = false;
    QString CurViewName;
    int16_t SavedLeft = 0, SavedTop = 0, SavedWidth = 0, SavedHeight = 0;
    QString SavedFullCaption;
    // The view's record of every object of the run, by object index.
    std::vector<TObjView> Placed;
    // The input dialog; null: the view asks for no input.
    TRunInputPort* InputPort = nullptr;

    // The view's record of an object (null outside the run's list).
    TObjView* PlacedOf(int objIndex);
    QWidget* ControlOf(int objIndex);

    // Object controls ----------------------------------------------------------------------------
    void CreateObjectControl(TPSObj& obj, bool keepValue, bool horizontal);
    void CreatePanelControl(TPSObj& obj);
    void CreateObjPanelControl(TPSObj& obj);
    void ControlMouseDown(QWidget* sender, Qt::MouseButton button);
    void ControlMouseUp(QWidget* sender, Qt::MouseButton button);
    void TrackValueChanged(int varIndex, double value);
    void ObjNamPnlMouseDown();

    // Views, menus, full screen ----------------------------------------------------------------
    void AddFrameViews();
    void LayoutFrameView(int size);
    void BuildViewMenu();
    void ClearViewMenu();
    void ViewMenuClick(QAction* item);
    void AktionClick(QAction* item);
    // While a run is active: the shown view built again and the engine's object tick.
    void RefreshView();
    void VollBildschirm1Click();
    void Ende1Click();
    void Hilfe1Click();
    void PopupMWinPopup();
    void FormShow();
    void FormClose();
    void FormResize();

    // Input during a run -----------------------------------------------------------------------
    void ImageClick(QWidget* sender);
    void OutPanelClick(QWidget* sender);
    void GaugeClick(QWidget* sender);
    void ObjButtonClick(QWidget* sender);
    void TQWClick(QWidget* sender);
    // The view choice: the views of the run offered in the input dialog; the chosen one is shown.
    void ChooseView();
    // The input dialog's answer: its kind (0 after Cancel), the text and the chosen list index.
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
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class TRunPaintBox;
    void FormCreate();
    void CreateViewWidgets();
    TPSObj* popupObject() const;
    int objIndexOf(QWidget* sender) const;
    void placeControl(TPSObj& obj, TObjView& view, QWidget* control, char kind);
    void fitPaintBox();
    void loadBackground(const TViewInfo& view);
    void updateControl(TPSObj& obj, TObjView& view);
    void showInput(TRunInputRequest request);
    TDebugHook* debuggerBefore_ = nullptr;
    // The run that opened the input dialog and its request; an answer for another run is dropped.
    int runSerial_ = 0;
    int inputSerial_ = -1;
    TRunInputRequest pendingInput_;
    bool fullScreenSaved_ = false;
    bool togglingFullScreen_ = false;
    int32_t viewColor_ = 0xFFFFFF;  // the shown view's colour, Windows BGR
};

// The one run form of the program (created with the other forms at program start).
extern TIntRunF* IntRunF;
