// TRunView: the run window's view of the run, and the engine's view port while the window lives.
// It shows one view of the project with a live control per placed object on a paint box in a
// scroll box, the frame views, the view and action menus, the caption, full screen and the window
// placement kept across showings; it opens the compiler's and the debugger's windows of a run.
#pragma once

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <memory>
#include <vector>

#include "engine/RunPorts.h"
#include "model/Items.h"
#include "model/StrList.h"
#include "view/Extwin1.h"
#include "view/RunControls.h"

class TDebugF;
class TDebugHook;
class TIntRun;
class TIntRunF;
class TRunView;

// The paint box of the run view: the view's colour, its background picture and the dotted red
// frame around every shown object whose device has not answered. The object controls are its
// children, at their placements.
class TRunPaintBox : public QWidget {
    Q_OBJECT
public:
    TRunPaintBox(TRunView& view, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TRunView& view_;
};

// The run view's record of one object of the run: its control and placement on the shown view.
struct TObjView {
    bool OnView = false;
    QRect Cur;                    // the placement (`CurLeft`, `CurTop`, `CurWidth`, `CurHeight`)
    QPointer<QWidget> Ctrl;       // the one control of the object
    TObjControl* Face = nullptr;  // the same control as it shows the object's value
    bool Framed = false;          // the no-answer frame is drawn around the placement

    // The control that shows the object's value; null while it has none.
    TObjControl* Control() const { return Ctrl ? Face : nullptr; }
    char Kind() const { return Control() ? Face->ControlKind() : CtrlKind::None; }
};

// The frame views' layout for `count` objects of the widest text `maxText` on a form `formWidth`
// wide: frame height and width, row gap, rows per column; size 1 small, 2 large.
struct TFrameGrid {
    int h = 0, g = 0, W = 0, rows = 0;
};
TFrameGrid FrameGrid(int size, int count, int maxText, int formWidth);
// The font the frame views measure names in: "MS Sans Serif", bold, h div 5.
TWinFont FrameFont(int size);

class TRunView : public QObject, public TRunViewPort {
    Q_OBJECT
public:
    // Builds the menus, the scroll box with the paint box and the status bar's panel 2 on `form`.
    explicit TRunView(TIntRunF& form);
    ~TRunView() override;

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

    // The view's record of an object (null outside the run's list).
    TObjView* PlacedOf(int objIndex);
    QWidget* ControlOf(int objIndex);
    TIntRun& Engine() const;
    // The shown view's colour, Windows BGR.
    int32_t ViewColor() const { return viewColor_; }

    // Object controls ----------------------------------------------------------------------------
    void CreateObjectControl(TPSObj& obj, bool keepValue, bool horizontal);
    TPSPanel* CreatePanelControl(TPSObj& obj);
    void CreateObjPanelControl(TPSObj& obj);
    void RedrawObject(int objIndex) override;
    void BarColorChanged(int objIndex) override;
    void RemoveAllObjects() override;
    void ControlMouseDown(QWidget* sender, Qt::MouseButton button);
    void ControlMouseUp(QWidget* sender, Qt::MouseButton button);
    void ObjNamPnlMouseDown();

    // Views, menus, full screen ----------------------------------------------------------------
    void PrepareViews() override;
    void ShowFirstView() override;
    void AddFrameViews();
    void ShowView(const QString& name, bool rebuild) override;
    void LayoutFrameView(int size);
    void PaintBackground() override;
    void FreeBackground() override;
    void ShowStopped() override;
    void EndViews() override;
    // While a run is active: the shown view built again and the engine's object tick.
    void RefreshView();
    void BuildViewMenu();
    void ClearViewMenu();
    void ViewMenuClick(QAction* item);
    void AddActionEntry(const QString& codeName, const QString& caption) override;
    void AktionClick(QAction* item);
    void PopupMWinPopup();
    void UpdateCaption() override;
    void ToggleFullScreen() override;
    void ShowRunWindow(bool show) override;
    void VollBildschirm1Click();
    void Ende1Click();
    void Hilfe1Click();
    void FormShow();
    void FormClose();
    void FormResize();

    // The run's windows and the window's status panel ------------------------------------------
    // The compiler's window shows while the project compiles.
    TCompileOutcome CompileMacros() override;
    // The input dialog for a variable, at its object's control.
    void InputVar(const QString& caption, int sym) override;
    // Panel 1 of the window's status bar.
    QString StatusPanelText() override;
    void ClearStatusPanel() override;
    // The single-step debugger window of a run with the DEBUG setting; it answers the engine's
    // debugger hook while the run lasts.
    void CreateDebugger(bool hints) override;
    void FreeDebugger() override;
    TDebugF* DebugF = nullptr;

protected:
    // The paint box covers at least the scroll box's visible area.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void placeControl(TPSObj& obj, TObjView& view, QWidget* control, TObjControl* face);
    void fitPaintBox();
    void loadBackground(const TViewInfo& view);
    void updateControl(TPSObj& obj, TObjView& view);
    TIntRunF& form_;
    TIntRun& engine_;
    TDebugHook* debuggerBefore_ = nullptr;
    bool fullScreenSaved_ = false;
    bool togglingFullScreen_ = false;
    int32_t viewColor_ = 0xFFFFFF;
};
