// The run view: the shown view with its background and one live control per placed object, the
// frame views, the view and action menus, the caption, full screen and the window placement kept
// across showings.
#include "view/RunView.h"

#include <QAction>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <exception>

#include "engine/EngineGlobals.h"
#include "engine/IntRunEngine.h"
#include "model/Colors.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/ObjTypes.h"
#include "model/Settings.h"
#include "view/Compile.h"
#include "view/Debug.h"
#include "view/ExtShowObj.h"
#include "view/Intrun.h"
#include "view/Pictures.h"
#include "view/TQW25Obj.h"
#include "view/ViewGlobals.h"

namespace {

// With more objects than this, no frame views are added, and ShowView treats any view as a user
// view.
constexpr int kMaxObjectsForFrames = 1000;
// Matched against ObjName in LayoutFrameView; that object gets a frame only when AnwSimList has
// entries.
const QString kPresenceObject = QStringLiteral("Anwesenheitssimulation");
// Matched against Typ; a thermostat gets its own display control and a frame at least 150 wide.
const QString kThermostatType = QStringLiteral("TQW25k-Raumregler");

// The number types: a text frame, a bar or a slider by `RGBoxI`.
bool IsNumberType(const QString& t) {
    // For these types RGBoxI chooses the control: 1 gives a bar, 2 a slider, and anything else a
    // text frame.
    static const QStringList types{"Zahl",       "TempSensor", "Feuchtesensor", "Windsensor",
                                   "Regenmenge", "AnalogOut",  "AnalogIn",      "Dimmer"};
    return types.contains(t);
}

// The sensor types: their bars show tenths, their text frames keep the arrow cursor.
bool IsSensorType(const QString& t) {
    static const QStringList types{"TempSensor", "Feuchtesensor", "Windsensor", "Regenmenge"};
    return types.contains(t);
}

bool IsTenthsType(const QString& t) {
    // Bars of these types count in tenths: Decimals is 1 whatever the variable holds.
    return IsSensorType(t) || t == QLatin1String("AnalogOut") || t == QLatin1String("AnalogIn");
}

// The small name panel of a right-clicked picture: any button pressed on it hides it.
class TNamePanel : public QLabel {
public:
    TNamePanel(TRunView& view, QWidget* parent) : QLabel(parent), view_(view) {}

protected:
    // The panel hides on any button, so a press on it never reaches the controls below.
    void mousePressEvent(QMouseEvent*) override { view_.ObjNamPnlMouseDown(); }

private:
    TRunView& view_;
};

}  // namespace

// ---- Frame grid ---------------------------------------------------------------------------

TWinFont FrameFont(int size) {
    TWinFont font;
    font.Family = QStringLiteral("MS Sans Serif");
    font.Bold = true;
    // Small frames (size 1) get size 9 and all other sizes get 13, a fifth of the frame height.
    font.SetSize((size == 1 ? 45 : 65) / 5);
    return font;
}

// Example: size 1, widest name 80, form width 741. Then h is 45, g is 10, m is 110 and W is
// 110+45+22 = 177. That gives 741/207 = 3 columns, and 10 objects need 4 rows. A count of 0 gives
// 0 rows.
TFrameGrid FrameGrid(int size, int count, int maxText, int formWidth) {
    TFrameGrid grid;
    grid.h = size == 1 ? 45 : 65;
    grid.g = size == 1 ? 10 : 15;
    const int m = std::max(size == 1 ? 110 : 180, maxText);
    grid.W = m + grid.h + grid.h / 2;
    const int columns = std::max(1, formWidth / (grid.W + 30));
    grid.rows = count / columns + (count % columns > 0 ? 1 : 0);
    return grid;
}

// ---- Paint box ----------------------------------------------------------------------------

TRunPaintBox::TRunPaintBox(TRunView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("PaintBox"));
}

void TRunPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The view's colour is painted first. The background picture is drawn over it only during a
    // run, at the origin and unscaled.
    p.fillRect(rect(), ColorFromBGR(view_.ViewColor()));
    if (ExecRunning && view_.HasBackground) p.drawImage(0, 0, view_.Background);
    // The dotted red frame of every shown object whose device has not answered.
    QPen pen(ColorFromBGR(kRunRedBgr));
    pen.setWidth(1);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Placed is indexed like the run object list, so i is also the object index.
    for (size_t i = 0; i < view_.Placed.size(); ++i) {
        const TObjView& v = view_.Placed[i];
        const TPSObj* obj = view_.Engine().RunObject(static_cast<int>(i));
        if (!v.OnView || !obj || !obj->Run.CError) continue;
        // The frame lies 2 pixels outside the control. RedrawObject repaints 3 pixels around the
        // control, which covers it.
        DrawRectangle(p, v.Cur.left() - 2, v.Cur.top() - 2, v.Cur.left() + v.Cur.width() + 2,
                      v.Cur.top() + v.Cur.height() + 2);
    }
}

// ---- Creation of the window part -----------------------------------------------------------

TRunView::TRunView(TIntRunF& form) : form_(form), engine_(form.Engine) {
    setObjectName(QStringLiteral("RunView"));
    form.setWindowTitle(QStringLiteral("Ansicht"));
    form.resize(741, 572);
    // The form's layout must be a QVBoxLayout; the cast does not check this.
    auto* layout = static_cast<QVBoxLayout*>(form.layout());

    MainMenu1 = new QMenuBar(&form);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    ViewMenu = MainMenu1->addMenu(QStringLiteral("&Ansicht"));
    ViewMenu->setObjectName(QStringLiteral("ViewMenu"));
    Aktion = MainMenu1->addMenu(QStringLiteral("A&ktion"));
    Aktion->setObjectName(QStringLiteral("Aktion"));
    // The action menu stays hidden until AddActionEntry adds an entry.
    Aktion->menuAction()->setVisible(false);
    Ende1 = MainMenu1->addAction(QStringLiteral("&Schliessen"));
    Ende1->setObjectName(QStringLiteral("Ende1"));
    VollBildschirm1 = MainMenu1->addAction(QStringLiteral("Vollbildschirm"));
    VollBildschirm1->setObjectName(QStringLiteral("VollBildschirm1"));
    Hilfe1 = MainMenu1->addAction(QStringLiteral("&Hilfe"));
    Hilfe1->setObjectName(QStringLiteral("Hilfe1"));
    layout->setMenuBar(MainMenu1);
    // The menu reports the triggered action, and ViewMenuClick finds the view from its object
    // name.
    connect(ViewMenu, &QMenu::triggered, this, &TRunView::ViewMenuClick);
    connect(Aktion, &QMenu::triggered, this, &TRunView::AktionClick);
    connect(Ende1, &QAction::triggered, this, &TRunView::Ende1Click);
    connect(VollBildschirm1, &QAction::triggered, this, &TRunView::VollBildschirm1Click);
    connect(Hilfe1, &QAction::triggered, this, &TRunView::Hilfe1Click);

    PopupMWin = new QMenu(&form);
    PopupMWin->setObjectName(QStringLiteral("PopupMWin"));
    Einzelschritt1 = PopupMWin->addAction(QStringLiteral("&Einzelschritt"));
    Einzelschritt1->setObjectName(QStringLiteral("Einzelschritt1"));
    connect(Einzelschritt1, &QAction::triggered, this,
            [this] { engine_.Control->Einzelschritt1Click(); });
    connect(PopupMWin, &QMenu::aboutToShow, this, &TRunView::PopupMWinPopup);

    ScrollBox = new QScrollArea(&form);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    // The paint box is not resized with the viewport. fitPaintBox sizes it, so it can be larger
    // than the viewport and scroll.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    PaintBox = new TRunPaintBox(*this, ScrollBox);
    ScrollBox->setWidget(PaintBox);
    // The paint box covers at least the visible area, whatever size the window takes.
    ScrollBox->viewport()->installEventFilter(this);
    // The stretch that kept the status bar at the bottom gives way to the scroll box.
    delete layout->takeAt(0);
    // Stretch 1 gives the scroll box all the height the status bar does not use.
    layout->insertWidget(0, ScrollBox, 1);

    StatusPanel2 = new QLabel(form.StatusBar1);
    StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
    StatusPanel2->setMinimumWidth(100);
    form.StatusBar1->addWidget(StatusPanel2, 2);

    // The name panel is a child of the paint box, so a control's pos() can place it directly.
    ObjNamPnl = new TNamePanel(*this, PaintBox);
    ObjNamPnl->setObjectName(QStringLiteral("ObjNamPnl"));
    ObjNamPnl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ObjNamPnl->setAutoFillBackground(true);
    ObjNamPnl->setFont(TWinFont().ToQFont());
    ObjNamPnl->setFixedHeight(23);
    ObjNamPnl->hide();
    // Placed is still empty here, so the paint box simply covers the viewport.
    fitPaintBox();
}

TRunView::~TRunView() {
    FreeDebugger();
}

// ---- The run's windows and the window's status panel ---------------------------------------

TCompileOutcome TRunView::CompileMacros() {
    // The compile window lives on the stack. Its results are copied out before it is destroyed on
    // return.
    TCompileF window(&form_);
    window.show();
    window.CompileMacros(1);
    return {window.ErrorCode, window.ErrorObject, window.ErrorLine, window.ErrorPos};
}

void TRunView::InputVar(const QString& caption, int sym) {
    form_.RunInput->InputVar(caption, sym);
}

QString TRunView::StatusPanelText() {
    return form_.StatusPanel1->text();
}

void TRunView::ClearStatusPanel() {
    form_.StatusPanel1->clear();
}

void TRunView::CreateDebugger(bool hints) {
    // Freeing first restores the engine's earlier debugger. A second CreateDebugger therefore
    // saves that one again instead of the window it replaces.
    FreeDebugger();
    DebugF = new TDebugF(engine_);
    DebugF->ShowHints = hints ? 1 : 0;
    DebugF->Stepping = 1;
    debuggerBefore_ = engine_.Debugger;
    engine_.Debugger = DebugF;
}

void TRunView::FreeDebugger() {
    if (!DebugF) return;
    engine_.Debugger = debuggerBefore_;
    debuggerBefore_ = nullptr;
    // The members are cleared before the window closes, so calls made while it closes find no
    // debugger.
    TDebugF* window = DebugF;
    DebugF = nullptr;
    // A run ended while the window waits for the user (from another program, or its own stop):
    // the waiting statement returns first, and the window goes after it.
    if (window->isVisible()) {
        window->done(QDialog::Rejected);
        window->deleteLater();
    } else {
        delete window;
    }
}

// ---- The view's record of the objects ------------------------------------------------------

TIntRun& TRunView::Engine() const {
    return engine_;
}

TObjView* TRunView::PlacedOf(int objIndex) {
    // Placed grows to the run object count on demand. A pointer returned here stays valid only
    // until Placed is resized or reassigned.
    if (objIndex < 0 || objIndex >= engine_.RunObjectList.Count()) return nullptr;
    if (Placed.size() < static_cast<size_t>(engine_.RunObjectList.Count()))
        Placed.resize(static_cast<size_t>(engine_.RunObjectList.Count()));
    return &Placed[static_cast<size_t>(objIndex)];
}

QWidget* TRunView::ControlOf(int objIndex) {
    TObjView* v = PlacedOf(objIndex);
    return v ? v->Ctrl.data() : nullptr;
}

void TRunView::placeControl(TPSObj& obj, TObjView& view, QWidget* control, TObjControl* face) {
    view.Ctrl = control;
    view.Face = face;
    // The control's position comes from the run record and its size from the view rectangle.
    // RunVisi 0 leaves it hidden.
    control->setGeometry(obj.Run.PosX, obj.Run.PosY, view.Cur.width(), view.Cur.height());
    control->setVisible(obj.Run.RunVisi != 0);
}

// ---- Object controls -----------------------------------------------------------------------

void TRunView::CreateObjectControl(TPSObj& obj, bool keepValue, bool horizontal) {
    TObjView* view = PlacedOf(obj.Run.ObjIndex);
    // 1. Only placed objects in use get a control.
    if (!view || !view->OnView || !obj.Used) return;
    // 2. The control's place; a control made before is let go.
    obj.Run.PosX = static_cast<int16_t>(view->Cur.left());
    obj.Run.PosY = static_cast<int16_t>(view->Cur.top());
    if (view->Ctrl) {
        view->Ctrl->hide();
        // deleteLater rather than delete: the old control may be the one whose click led here.
        view->Ctrl->deleteLater();
    }
    view->Ctrl = nullptr;
    view->Face = nullptr;
    const int index = obj.Run.ObjIndex;
    const QString title = TrimTrailingBlanks(obj.OBez);
    TRunInput* input = form_.RunInput.get();
    // 3. The type decides.
    if (IsNumberType(obj.Typ) && obj.RGBoxI == 1) {
        // 4. Bar.
        auto* g = new TPSGauge(PaintBox);
        g->ObjIndex = static_cast<int16_t>(index);
        connect(g, &TPSGauge::Click, input, &TRunInput::GaugeClick);
        if (!title.isEmpty()) g->Header = obj.OBez;
        // WRTBoxI 1 gives 'W', 2 gives 'P', and any other value gives ' '.
        g->Kind = obj.WRTBoxI == 1 ? 'W' : obj.WRTBoxI == 2 ? 'P' : ' ';
        g->DecimalSep = FmtSettings.DecimalSeparator;
        // Frame views pass `horizontal`, which forces direction 0 whatever the object's setting.
        g->Direction = horizontal ? 0 : obj.GgeDirRB;
        // An empty or reversed range is widened to one unit, and this is written into the object
        // itself.
        if (obj.GgeTo <= obj.GgeFrom) obj.GgeTo = obj.GgeFrom + 1;
        g->BkColor = ColorOfIndex(obj.Run.BarColor);
        g->AutoSize = obj.AutoSize;
        g->VarIndex = obj.Run.OwnSym;
        if (obj.Typ == QLatin1String("Zahl")) g->setCursor(Qt::PointingHandCursor);
        const TVarReal* real = engine_.Symbols.As<TVarReal>(obj.Run.OwnSym);
        // Tenths types use 1 decimal, real variables their own decimals, and everything else 0.
        g->Decimals = static_cast<int16_t>(IsTenthsType(obj.Typ) ? 1 : real ? real->Decimals : 0);
        if (g->Decimals == 0) {
            g->MaxValue = obj.GgeTo;
            g->MinValue = obj.GgeFrom;
            g->SetValue(StrToIntDef(obj.StartVal.trimmed(), 0));
        } else {
            // Example: Decimals 1 gives factor 10. A range of 0 to 50 becomes 0 to 500, and a
            // start value of "12,5" becomes 125.
            const int64_t f = g->Factor();
            g->MaxValue = static_cast<int>(f * obj.GgeTo);
            g->MinValue = static_cast<int>(f * obj.GgeFrom);
            double start = 0;
            // The start value as the compiler reads it: a file written under another number
            // format holds the other decimal separator.
            if (!TryStrToFloatEitherSep(obj.StartVal.trimmed(), start)) start = 0;
            g->SetValue(static_cast<int>(Round(static_cast<double>(f) * start)));
        }
        placeControl(obj, *view, g, g);
        // The header is measured once, also for a bar that a statement shows only later.
        g->ShowGauge();
        // ShowGauge runs even for a bar that starts hidden, so visibility is set again from
        // RunVisi afterwards.
        g->setVisible(obj.Run.RunVisi != 0);
    } else if (IsNumberType(obj.Typ) && obj.RGBoxI == 2) {
        // 5. Slider.
        auto* t = new TPSTrackPnl(PaintBox);
        t->ObjIndex = static_cast<int16_t>(index);
        // The slider reports its Id, set to the object's variable below, as the variable index for
        // TrackValueChanged.
        connect(t, &TPSTrackPnl::OnValue, input, &TRunInput::TrackValueChanged);
        if (!title.isEmpty()) t->SetTitle(obj.OBez);
        t->QuietTicks = 2;
        t->ValueWidth = 2;
        // A Dimmer slides over 0 to 16 in whole steps. Other number types use GgeFrom to GgeTo
        // with one decimal.
        if (obj.Typ == QLatin1String("Dimmer")) {
            t->SetMinValue(0);
            t->SetMaxValue(16);
            t->ValueDecimals = 0;
        } else {
            t->SetMinValue(obj.GgeFrom);
            t->SetMaxValue(obj.GgeTo);
            t->ValueDecimals = 1;
        }
        placeControl(obj, *view, t, t);
        // The track bar is arranged after placement, so it lays out at the control's final size.
        t->ArrangeTrackBar();
        t->Id = obj.Run.OwnSym;
        t->setCursor(Qt::PointingHandCursor);
    } else if (IsNumberType(obj.Typ)) {
        CreatePanelControl(obj);
    } else if (obj.Typ == QLatin1String("Zeichen")) {
        // A character object is a plain text frame that starts with its start value as text.
        if (TPSPanel* p = CreatePanelControl(obj)) p->SetValueText(obj.StartVal);
    } else if (obj.Typ == QLatin1String("Knopf")) {
        // 6. Button.
        auto* b = new TPSButton(obj.OBez, PaintBox);
        b->ObjIndex = static_cast<int16_t>(index);
        // The lambda passes the button itself as the sender, so ObjIndexOf finds its object.
        connect(b, &QPushButton::clicked, input, [input, b] { input->ObjButtonClick(b); });
        b->setCursor(Qt::PointingHandCursor);
        placeControl(obj, *view, b, b);
    } else if (obj.Typ == kThermostatType) {
        // 7. Thermostat display.
        auto* h = new TTQWPnl(PaintBox);
        h->ObjIndex = static_cast<int16_t>(index);
        h->ObjName = obj.OBez;
        connect(h, &TTQWPnl::Click, input, &TRunInput::TQWClick);
        h->setCursor(Qt::PointingHandCursor);
        h->State = ThermostatState(obj);
        placeControl(obj, *view, h, h);
        h->UpdateDisplay();
    } else if (obj.Typ == QLatin1String("Makro")) {
        // No control.
    } else if (HasBackground && !GetKeyValue(QStringLiteral("1B:"), obj.OZustInfo).isEmpty()) {
        // 8. Picture.
        auto* img = new TPSImage(PaintBox);
        img->ObjIndex = static_cast<int16_t>(index);
        connect(img, &TPSImage::MouseDown, this,
                [this](QWidget* s, Qt::MouseButton b) { ControlMouseDown(s, b); });
        connect(img, &TPSImage::MouseUp, this,
                [this](QWidget* s, Qt::MouseButton b) { ControlMouseUp(s, b); });
        connect(img, &TPSImage::Click, input, &TRunInput::ImageClick);
        img->SetStretch(obj.Stretch);
        img->setToolTip(obj.OBez);
        if (obj.Typ != QLatin1String("ASensor")) img->setCursor(Qt::PointingHandCursor);
        placeControl(obj, *view, img, img);
        // Only a fresh build sets the start state. ShowView passes `rebuild` here, so switching
        // views keeps the current states. A start value not found among the states falls back to
        // state 0.
        if (!keepValue) {
            const int state = std::max(0, StateIndexInInfo(obj.OTypInfo, obj.StartVal));
            engine_.Macros->SetVarValue(obj.Run.OwnSym, state, 0.0, kQueueAndSend);
        }
    } else if (obj.PnlViewIdx == 0) {
        // A state object's text frame steps or offers its states instead of asking for a number.
        if (TPSPanel* p = CreatePanelControl(obj)) {
            // The disconnect succeeds only where CreatePanelControl connected OutPanelClick.
            // Frames that take no input therefore stay without any click.
            if (disconnect(p, &TPSPanel::Click, input, &TRunInput::OutPanelClick))
                connect(p, &TPSPanel::Click, input, &TRunInput::ImageClick);
        }
    } else if (obj.PnlViewIdx == 1) {
        // PnlViewIdx 1 gives an object frame with a state picture or box. Other values give no
        // control.
        CreateObjPanelControl(obj);
    }
    // 9. The new control is drawn at the next refresh.
    obj.Run.RedrawReq = 1;
}

TPSPanel* TRunView::CreatePanelControl(TPSObj& obj) {
    TObjView* view = PlacedOf(obj.Run.ObjIndex);
    if (!view) return nullptr;
    auto* p = new TPSPanel(PaintBox);
    // The frame carries its object's index, so ObjIndexOf can resolve its clicks and right clicks.
    p->ObjIndex = obj.Run.ObjIndex;
    connect(p, &TPSPanel::MouseDown, this,
            [this](QWidget* s, Qt::MouseButton b) { ControlMouseDown(s, b); });
    connect(p, &TPSPanel::MouseUp, this,
            [this](QWidget* s, Qt::MouseButton b) { ControlMouseUp(s, b); });
    p->SetTitle(obj.OBez);
    p->FitFont = obj.AutoSize;
    p->BevelInner = TBevel::Lowered;
    p->BevelWidth = 1;
    p->PanelCh = obj.PanelCh;
    p->PanelRo = obj.PanelRo;
    // The same condition as in CreateObjPanelControl: OBSInpRG 2 or InternObj 2 and above leave
    // the frame without a click. Sensor types and ASensor keep the arrow cursor.
    if (obj.OBSInpRG != 2 && obj.InternObj < 2) {
        connect(p, &TPSPanel::Click, form_.RunInput.get(), &TRunInput::OutPanelClick);
        if (!IsSensorType(obj.Typ) && obj.Typ != QLatin1String("ASensor"))
            p->setCursor(Qt::PointingHandCursor);
    }
    placeControl(obj, *view, p, p);
    return p;
}

void TRunView::CreateObjPanelControl(TPSObj& obj) {
    TObjView* view = PlacedOf(obj.Run.ObjIndex);
    if (!view) return;
    // Unlike CreateObjectControl, this marks the object as shown itself.
    view->OnView = true;
    auto* q = new TEObjPnl(PaintBox);
    q->ObjName = obj.OBez;
    q->ObjIndex = obj.Run.ObjIndex;
    connect(q, &TEObjPnl::MouseDown, this,
            [this](QWidget* s, Qt::MouseButton b) { ControlMouseDown(s, b); });
    q->BevelInner = TBevel::Lowered;
    q->BevelWidth = 1;
    // The frame's own hand is for clickable frames only.
    q->unsetCursor();
    if (obj.OBSInpRG != 2 && obj.InternObj < 2) {
        connect(q, &TEObjPnl::Click, form_.RunInput.get(), &TRunInput::ImageClick);
        if (!IsSensorType(obj.Typ) && obj.Typ != QLatin1String("ASensor"))
            q->setCursor(Qt::PointingHandCursor);
    }
    q->StateList = obj.OTypInfo;
    q->PictureList = obj.OZustInfo;
    placeControl(obj, *view, q, q);
    // The alarm and door/window symbols show a box; other pictured objects their picture.
    const QString first = GetKeyValue(QStringLiteral("1B:"), obj.OZustInfo);
    // Kind 2 (a box) when there is no picture list, otherwise 1. ASensor and ASchalter use a box
    // when the fifth character of their first picture entry is "T".
    uint8_t kind = obj.OZustInfo.isEmpty() ? 2 : 1;
    if ((obj.Typ == QLatin1String("ASensor") || obj.Typ == QLatin1String("ASchalter")) &&
        first.mid(4, 1) == QLatin1String("T"))
        kind = 2;
    TWinFont font;
    font.Family = QStringLiteral("System");
    const QFontMetrics fm(font.ToQFont());
    // The name's width and the line height, measured in the System font, size the state part.
    q->AddStateControl(static_cast<int16_t>(fm.horizontalAdvance(obj.OBez)),
                       static_cast<int16_t>(fm.height()), kind);
    // A right click on the state picture or box is a right click on the frame.
    const auto relay = [this, q](QWidget*, Qt::MouseButton b) { ControlMouseDown(q, b); };
    // The relays are connected only for the part that AddStateControl created.
    if (q->StateImage) connect(q->StateImage, &TPnlImage::MouseDown, this, relay);
    if (q->StateBox) connect(q->StateBox, &TPnlPanel::MouseDown, this, relay);
}

void TRunView::RedrawObject(int objIndex) {
    TPSObj* obj = engine_.RunObject(objIndex);
    TObjView* view = PlacedOf(objIndex);
    if (!obj || !view) return;
    // Only objects shown on the current view get their control updated.
    if (view->OnView) updateControl(*obj, *view);
    // The no-answer frame: drawn by the paint box, so a change either way repaints its place.
    const bool framed = view->OnView && obj->Run.CError;
    // Framed remembers what was last drawn. A frame that has to disappear is repainted once more,
    // and then no more repaints follow.
    if (framed || view->Framed) {
        view->Framed = framed;
        PaintBox->update(view->Cur.adjusted(-3, -3, 3, 3));
    }
}

void TRunView::updateControl(TPSObj& obj, TObjView& view) {
    QWidget* control = view.Ctrl.data();
    TObjControl* face = view.Control();
    if (!control || !face) return;
    const bool visible = obj.Run.RunVisi != 0;
    // A position statement moves the control; the scrollable area grows with it.
    if (control->pos() != QPoint(obj.Run.PosX, obj.Run.PosY)) {
        control->move(obj.Run.PosX, obj.Run.PosY);
        fitPaintBox();
    }
    // The value fields start at 0 and are filled from the object's own variable on the next line.
    TObjRedraw redraw{engine_, obj, 0, 0, view.Cur.size(), StatusPanel2};
    engine_.Macros->GetVarValue(obj.Run.OwnSym, redraw.Real, redraw.Int);
    // A control that reports no change keeps its visibility and enabled state until its next
    // successful update.
    if (!face->ShowValue(redraw)) return;
    if (control->isVisible() != visible) control->setVisible(visible);
    // Button-type objects are enabled only while the object is active.
    if (obj.OArt == kArtButton) control->setEnabled(obj.Run.RunActiv != 0);
}

void TRunView::ControlMouseDown(QWidget* sender, Qt::MouseButton button) {
    if (button != Qt::RightButton) return;
    // 1. Only objects with an output.
    TPSObj* obj = engine_.RunObject(ObjIndexOf(sender));
    // The object must have hardware type 1 or 3.
    if (!obj || (obj->HdwTyp != 1 && obj->HdwTyp != 3)) return;
    TObjView* view = PlacedOf(obj->Run.ObjIndex);
    const char kind = view ? view->Kind() : CtrlKind::None;
    // 2. A home appliance's picture or frame is operated by the appliance server's own window,
    // which this program does not reach: nothing happens.
    if (kind == CtrlKind::Image || kind == CtrlKind::ObjPanel) {
        const TDevice* dev = obj->DevHandle.Get();
        const TPSModul* module = dev ? dev->ModHandle.Get() : nullptr;
        if (module && module->MSysT == 31000) return;
        // For all other modules the right click requests a send of the object's value.
        obj->Run.SendReq = 1;
        if (kind == CtrlKind::Image) {
            const QString caption = QStringLiteral("  ") + obj->OBez + QStringLiteral("  ");
            ObjNamPnl->setText(caption);
            // The panel is exactly as wide as its padded caption plus 4 pixels. It sits on the
            // clicked picture and is raised above the controls.
            ObjNamPnl->setFixedWidth(ObjNamPnl->fontMetrics().horizontalAdvance(caption) + 4);
            ObjNamPnl->move(sender->pos());
            ObjNamPnl->raise();
            ObjNamPnl->show();
        }
        return;
    }
    // 3. A panel sends its value again.
    if (kind == CtrlKind::Panel) obj->Run.SendReq = 1;
}

void TRunView::ControlMouseUp(QWidget*, Qt::MouseButton button) {
    // The name panel shows only while the right button is held, or until it is pressed itself.
    if (button == Qt::RightButton) ObjNamPnl->hide();
}

void TRunView::ObjNamPnlMouseDown() {
    ObjNamPnl->hide();
}

void TRunView::BarColorChanged(int objIndex) {
    TObjView* view = PlacedOf(objIndex);
    const TPSObj* obj = engine_.RunObject(objIndex);
    // qobject_cast gives null for any control that is not a bar, and then nothing changes.
    auto* g = view ? qobject_cast<TPSGauge*>(view->Ctrl.data()) : nullptr;
    if (!g || !obj) return;
    g->BkColor = ColorOfIndex(obj->Run.BarColor);
    g->update();
}

void TRunView::RemoveAllObjects() {
    // Controls go later: the one being clicked may be what ended the view.
    for (TObjView& v : Placed) {
        if (v.Ctrl) {
            v.Ctrl->hide();
            v.Ctrl->deleteLater();
        }
        // Each entry is reset, OnView included, while the vector keeps its size.
        v = TObjView{};
    }
    ObjNamPnl->hide();
    PaintBox->update();
}

// ---- Views ------------------------------------------------------------------------------------

void TRunView::PrepareViews() {
    // Answers to dialogs opened before this run are no longer applied.
    form_.RunInput->NewRun();
    RunViewList.Clear();
    for (int i = 0; i < ViewList.Count(); ++i) {
        const auto& v = ViewList.Objects(i);
        // The run gets its own copy of each view's info, and a null entry becomes a default view.
        // Changes during the run leave the view list untouched.
        RunViewList.AddObject(ViewList.Strings(i),
                              std::make_shared<TViewInfo>(v ? *v : TViewInfo{}));
    }
    // The frame views come after the views in ViewList. The menu is built from the whole list, so
    // its "x<i>" names match RunViewList indexes.
    AddFrameViews();
    BuildViewMenu();
    // Each run starts with one empty record per run object.
    Placed.assign(static_cast<size_t>(engine_.RunObjectList.Count()), TObjView{});
    viewColor_ = 0xFFFFFF;
}

void TRunView::ShowFirstView() {
    // With no views at all, nothing is shown.
    if (!RunViewList.IsEmpty()) ShowView(RunViewList.Strings(0), false);
}

void TRunView::AddFrameViews() {
    if (ObjectList.Count() > kMaxObjectsForFrames) return;
    // Kinds 8 and 9 are what ShowView maps to the small and large frame layouts.
    const std::pair<const char*, uint8_t> frames[] = {{"Kleine Rahmen", 8}, {"Grosse Rahmen", 9}};
    for (const auto& [name, kind] : frames) {
        auto view = std::make_shared<TViewInfo>();
        view->Name = QString::fromLatin1(name);
        view->Kind = kind;
        view->Color = 0xFFFFFF;
        RunViewList.AddObject(view->Name, view);
    }
}

void TRunView::loadBackground(const TViewInfo& view) {
    // The old picture is cleared first, so a missing or unreadable file leaves no background.
    HasBackground = false;
    Background = QImage();
    if (view.Picture.trimmed().isEmpty()) return;
    const QString path = FindPictureFile(view.Picture, BmpDir);
    QImage image;
    if (image.load(path)) {
        Background = image;
        HasBackground = true;
    }
}

void TRunView::ShowView(const QString& name, bool rebuild) {
    // 1. A name that is not a view of the run only changes the caption.
    CurViewName = name;
    const int index = RunViewList.IndexOf(name);
    const TViewInfo* view = index >= 0 ? RunViewList.Objects(index).get() : nullptr;
    if (view) {
        // 2. to 3. The view's background; the controls built anew when asked.
        loadBackground(*view);
        // `rebuild` removes every control and record before placing the view's objects.
        if (rebuild) RemoveAllObjects();
        // The records are matched to the current run object count before indexing.
        if (Placed.size() != static_cast<size_t>(engine_.RunObjectList.Count()))
            Placed.resize(static_cast<size_t>(engine_.RunObjectList.Count()));
        // The same limit as in AddFrameViews, so frame kinds are laid out only when frame views
        // exist.
        const bool frames = ObjectList.Count() <= kMaxObjectsForFrames;
        if (frames && view->Kind == 8) {
            LayoutFrameView(1);
        } else if (frames && view->Kind == 9) {
            LayoutFrameView(2);
        } else {
            // 5. A user view: every object at its first placement on the view.
            ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            for (int i = 0; i < engine_.RunObjectList.Count(); ++i) {
                TPSObj* obj = engine_.RunObjectList.Objects(i).Get();
                // Objects without any placement are skipped entirely, and their record stays as it
                // was.
                if (!obj || obj->Plan.isEmpty()) continue;
                TObjView& v = Placed[static_cast<size_t>(i)];
                const TPlan* plan = nullptr;
                // The first placement whose view name matches exactly is used.
                for (const TPlan& p : obj->Plan) {
                    if (p.View == name) {
                        plan = &p;
                        break;
                    }
                }
                if (!plan) {
                    v.OnView = false;
                    continue;
                }
                v.OnView = true;
                v.Cur = QRect(plan->Left, plan->Top, plan->Width, plan->Height);
                // A control that cannot be built is logged; the others are still placed.
                try {
                    CreateObjectControl(*obj, rebuild, false);
                } catch (const std::exception& e) {
                    // The log line holds the object's name followed by the exception's text.
                    LogEvent(obj->ObjName + QStringLiteral(" ") + QString::fromLocal8Bit(e.what()));
                }
                obj->Run.RedrawReq = 1;
            }
        }
        // 6. The view's colour.
        viewColor_ = view->Color;
    }
    // 7. and 8. The paint box fits the view and is drawn; the caption.
    fitPaintBox();
    PaintBox->update();
    UpdateCaption();
}

void TRunView::LayoutFrameView(int size) {
    // 1. Both scroll bars always shown.
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // 3. and 4. The counting pass measures the names.
    const QFontMetrics fm(FrameFont(size).ToQFont());
    // Both passes use the same test, so the grid is sized for the objects that are placed.
    const auto counts = [](const TPSObj& o) {
        return o.InternObj < 3 && o.Typ != QLatin1String("Makro") && o.Used;
    };
    int count = 0;
    int widest = 0;
    for (int i = 0; i < engine_.RunObjectList.Count(); ++i) {
        const TPSObj* obj = engine_.RunObjectList.Objects(i).Get();
        if (!obj || !counts(*obj)) continue;
        ++count;
        int w = fm.horizontalAdvance(obj->OBez);
        // Thermostat displays need at least 150 pixels whatever their name's width.
        if (obj->Typ == kThermostatType) w = std::max(w, 150);
        widest = std::max(widest, w);
    }
    // 5. Columns and rows that fit the names.
    const TFrameGrid grid = FrameGrid(size, count, widest, form_.width());
    // 6. The placing pass.
    int x = 10, y = 10, inColumn = 0;
    for (int i = 0; i < engine_.RunObjectList.Count(); ++i) {
        TPSObj* obj = engine_.RunObjectList.Objects(i).Get();
        if (!obj || !counts(*obj)) continue;
        // The object named by kPresenceObject is skipped only here, so it still counts in the grid
        // size.
        if (obj->ObjName == kPresenceObject && AnwSimList.IsEmpty()) continue;
        // ErrorObjectText names the object while its control is being built, and it is cleared
        // after the loop.
        ErrorObjectText = obj->ObjName;
        TObjView& v = Placed[static_cast<size_t>(i)];
        v.OnView = true;
        v.Cur = QRect(x, y, grid.W, grid.h);
        CreateObjectControl(*obj, false, true);
        obj->Run.RedrawReq = 1;
        // With the grid from the earlier example, a column holds y = 10, 65, 120 and 175. The next
        // column starts at x = 10+177+30 = 217.
        y += grid.h + grid.g;
        if (++inColumn >= grid.rows) {
            inColumn = 0;
            x += grid.W + 30;
            y = 10;
        }
    }
    ErrorObjectText.clear();
}

void TRunView::fitPaintBox() {
    // The union starts at 1 by 1 pixel and grows with every control and with the background.
    QRect used(0, 0, 1, 1);
    for (const TObjView& v : Placed)
        if (v.Ctrl) used |= v.Ctrl->geometry();
    if (HasBackground) used |= QRect(QPoint(0, 0), Background.size());
    const QSize viewport = ScrollBox->viewport()->size();
    // Example: one control at (600,400) sized 100 by 50 gives 700 by 450, unless the viewport is
    // larger.
    PaintBox->resize(std::max(used.right() + 1, viewport.width()),
                     std::max(used.bottom() + 1, viewport.height()));
}

void TRunView::PaintBackground() {
    PaintBox->update();
}

void TRunView::FreeBackground() {
    Background = QImage();
    HasBackground = false;
    PaintBox->update();
}

void TRunView::ShowStopped() {
    // After a stop the view is painted in white, without the background.
    viewColor_ = 0xFFFFFF;
    PaintBox->update();
}

void TRunView::EndViews() {
    ClearViewMenu();
    RunViewList.Clear();
    // The action entries are deleted and their menu hidden until AddActionEntry runs again.
    for (QAction* a : Aktion->actions()) {
        Aktion->removeAction(a);
        delete a;
    }
    Aktion->menuAction()->setVisible(false);
    // An open input dialog belongs to the run that ends: it goes without applying anything.
    form_.RunInput->CloseDialog(true);
}

void TRunView::RefreshView() {
    if (!ExecRunning) return;
    // The current view is rebuilt with its controls, and then one object tick runs.
    ShowView(CurViewName, true);
    engine_.Tick->ObjectTick();
}

// ---- Menus -------------------------------------------------------------------------------------

void TRunView::BuildViewMenu() {
    for (int i = 0; i < RunViewList.Count(); ++i) {
        QAction* item = ViewMenu->addAction(RunViewList.Strings(i));
        // Entries are only appended. The menu must be cleared, as EndViews does, before the next
        // PrepareViews builds it, or entries repeat.
        item->setObjectName(QStringLiteral("x") + QString::number(i));
    }
}

void TRunView::ClearViewMenu() {
    for (QAction* a : ViewMenu->actions()) {
        ViewMenu->removeAction(a);
        delete a;
    }
}

void TRunView::ViewMenuClick(QAction* item) {
    const QString name = item->objectName();
    // Actions without an "x<index>" name are ignored.
    if (!name.startsWith(u'x')) return;
    bool ok = false;
    const int index = name.mid(1).toInt(&ok);
    if (!ok || index < 0 || index >= RunViewList.Count()) return;
    ShowView(RunViewList.Strings(index), true);
}

void TRunView::AddActionEntry(const QString& codeName, const QString& caption) {
    QAction* item = Aktion->addAction(caption);
    item->setObjectName(codeName);
    // The code name is also stored as data, and AktionClick looks up the run object by it.
    item->setData(codeName);
    Aktion->menuAction()->setVisible(true);
}

void TRunView::AktionClick(QAction* item) {
    const int index = engine_.RunObjectList.IndexOf(item->data().toString());
    // An unknown name gives -1, and then nothing is queued.
    if (index >= 0) engine_.Macros->EnqueueRun(static_cast<int16_t>(index));
}

void TRunView::PopupMWinPopup() {
    // Single step is offered only in debug mode while no trace is active.
    Einzelschritt1->setVisible(engine_.DebugMode && !engine_.Macros->TraceActive);
}

// ---- Caption, full screen, placement ---------------------------------------------------------

void TRunView::UpdateCaption() {
    QString caption = CurViewName;
    // A stopped run takes precedence over a missing interface. The infrared note is added in
    // either case.
    if (ExecStopped)
        caption += QStringLiteral(" [Ausführung gestoppt]");
    else if (!ESInfo.InterfaceFound)
        caption += QStringLiteral(" [keine Schnittstelle aktiv]");
    if (engine_.IRHeldOff) caption += QStringLiteral(" [Infrarot aus]");
    form_.setWindowTitle(caption);
}

void TRunView::ToggleFullScreen() {
    const bool wasVisible = form_.isVisible();
    // The flag keeps FormShow and FormResize from storing or restoring bounds while the window is
    // changed.
    togglingFullScreen_ = true;
    if (ExeWin.FULL) {
        // 1. The window's bounds are kept; it fills the screen without border and menu.
        SavedLeft = static_cast<int16_t>(form_.geometry().x());
        SavedTop = static_cast<int16_t>(form_.geometry().y());
        SavedWidth = static_cast<int16_t>(form_.width());
        SavedHeight = static_cast<int16_t>(form_.height());
        fullScreenSaved_ = true;
        SavedFullCaption = VollBildschirm1->text();
        const QScreen* screen = form_.screen() ? form_.screen() : QGuiApplication::primaryScreen();
        // Without any screen, 1024 by 768 is assumed.
        const QSize s = screen ? screen->geometry().size() : QSize(1024, 768);
        form_.setWindowFlags(form_.windowFlags() | Qt::FramelessWindowHint);
        // Changing the flags of a shown Qt widget hides it, so a window that was visible is shown
        // again.
        if (wasVisible) form_.show();
        form_.setGeometry(0, 0, s.width(), s.height());
        MainMenu1->hide();
    } else {
        // 2. Without a switch-on before, only border and menu come back.
        form_.setWindowFlags(form_.windowFlags() & ~Qt::FramelessWindowHint);
        if (wasVisible) form_.show();
        // Bounds are restored only if full screen was entered before; otherwise the window keeps
        // its current size.
        if (fullScreenSaved_) {
            form_.setGeometry(SavedLeft, SavedTop, SavedWidth, SavedHeight);
            VollBildschirm1->setText(SavedFullCaption);
        }
        MainMenu1->show();
    }
    togglingFullScreen_ = false;
    // 3. Objects in error are drawn again.
    for (size_t i = 0; i < Placed.size(); ++i) {
        TPSObj* obj = engine_.RunObject(static_cast<int>(i));
        // Objects in error on the view are redrawn, so their no-answer frames appear again after
        // the change.
        if (obj && Placed[i].OnView && obj->Run.CError) obj->Run.RedrawReq = 1;
    }
    // 4. An open input closes.
    form_.RunInput->CloseDialog(false);
}

void TRunView::ShowRunWindow(bool visible) {
    if (!visible) {
        form_.hide();
        return;
    }
    // A minimised window is restored, and any other window is simply shown.
    if (form_.isMinimized())
        form_.showNormal();
    else
        form_.show();
}

void TRunView::VollBildschirm1Click() {
    // The setting is flipped first, and ToggleFullScreen then applies it.
    ExeWin.FULL = !ExeWin.FULL;
    ToggleFullScreen();
}

void TRunView::Ende1Click() {
    form_.close();
}

void TRunView::Hilfe1Click() {
    ShowHelpTopic(QStringLiteral("main259q"));
}

void TRunView::FormShow() {
    // 1. A window in full screen keeps the screen's bounds.
    if (!togglingFullScreen_ && !ExeWin.FULL) {
        // State 0 with a stored width restores the saved bounds. State 2 maximises. A width of 0
        // means no bounds were ever stored, and then only the normal state is set.
        if (ExeWin.STATE == 0 && ExeWin.WIDTH != 0) {
            if (form_.windowState() != Qt::WindowNoState) form_.setWindowState(Qt::WindowNoState);
            form_.setGeometry(ExeWin.LEFT, ExeWin.TOP, ExeWin.WIDTH, ExeWin.HEIGHT);
        } else {
            form_.setWindowState(ExeWin.STATE == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
        }
    }
    // 2. Objects in error are drawn again.
    for (int i = 0; i < engine_.RunObjectList.Count(); ++i)
        if (TPSObj* obj = engine_.RunObject(i); obj && obj->Run.CError) obj->Run.RedrawReq = 1;
}

void TRunView::FormClose() {
    // 1. A minimised main window comes back.
    if (EinstData.MINIMAIN && MainWindow) MainWindow->showNormal();
    // 2. A maximised window keeps its normal bounds unstored.
    if (form_.isMaximized()) {
        ExeWin.STATE = 2;
    } else if (form_.width() != 0) {
        // The normal bounds are stored only when the width is not 0.
        ExeWin.WIDTH = form_.width();
        ExeWin.HEIGHT = form_.height();
        ExeWin.TOP = form_.geometry().y();
        ExeWin.LEFT = form_.geometry().x();
        ExeWin.STATE = 0;
    }
    // 3. The owner is told.
    Q_EMIT form_.WindowClosed();
}

void TRunView::FormResize() {
    // Bounds are stored only during a run, when not maximised and not switching full screen, so
    // the full-screen geometry is never kept.
    if (ExecRunning && !form_.isMaximized() && !togglingFullScreen_) {
        ExeWin.LEFT = form_.geometry().x();
        ExeWin.TOP = form_.geometry().y();
        ExeWin.WIDTH = form_.width();
        ExeWin.HEIGHT = form_.height();
    }
    fitPaintBox();
}

bool TRunView::eventFilter(QObject* watched, QEvent* e) {
    // Every viewport resize refits the paint box. The event still goes on to the base filter.
    if (ScrollBox && watched == ScrollBox->viewport() && e->type() == QEvent::Resize) fitPaintBox();
    return QObject::eventFilter(watched, e);
}
