// The run view during a run: one live control per placed object that follows its value on the
// tick, the frame views, the view and action menus, the caption, full screen, and the user's
// clicks and input reaching the engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <vector>
#include "ControlPaint.h"
#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "ViewTestReset.h"
#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "link/LinkGlobals.h"
#include "link/LinkTestSupport.h"
#include "model/Catalogue.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/ObjTypes.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "model/TimeSlots.h"
#include "view/ExtShowObj.h"
#include "engine/IntRunEngine.h"
#include "view/Intrun.h"
#include "view/TQW25Obj.h"
#include "view/TQWWin.h"

namespace {

// The input dialog as the run view sees it: requests are recorded, answers given by the test.
struct RecordingInput : TRunInputPort {
    // Every request the run view makes is kept in order, so tests can check its kind, choices,
    // caption, text and maximum length.
    QList<TRunInputRequest> shown;
    // Counts how often the run view closes the dialog, for instance when full screen is switched
    // or the run stops.
    int hidden = 0;
    void Show(const TRunInputRequest& r) override { shown << r; }
    void Hide() override { ++hidden; }
};

// Counts the paint events a control receives.
struct PaintCounter : QObject {
    int paints = 0;
    // Only counts paint events and returns false, so each event still reaches the control as
    // usual.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

const QString kView = QStringLiteral("Haus");
const QString kSwitchInfo = QStringLiteral("Schalter;1Z:Aus;2Z:Ein");

class RunView : public ::testing::Test {
protected:
    // Every test starts from reset globals, with message boxes answered OK and their texts kept in
    // boxes, and with the picture folder set to the fixture's temporary folder.
    void SetUp() override {
        ResetForViewTest();
        EinstData.AUTOVIEW = true;  // the window is shown by the tests that need it
        TestPort().AnswerBox = [this](const TBoxRequest& r) {
            boxes << r.text;
            return int(IdOk);
        };
        BmpDir = pictures.path();
        addView(kView);
    }
    void TearDown() override {
        // Stops a run a test left going before the globals it uses are reset.
        if (ExecRunning) engine.Control->StopExecution();
        TestPort().Reset();
        ResetEngineGlobals();
        ResetModelGlobals();
        ResetSettings();
    }

    // Views are kept by name in the global ViewList; the picture, when given, is the view's
    // background file in the picture folder.
    static void addView(const QString& name, const QString& picture = QString()) {
        auto v = std::make_shared<TViewInfo>();
        v->Name = name;
        v->Picture = picture;
        ViewList.AddObject(name, v);
    }
    // An object of a type placed on a view.
    static TPSObj* place(const QString& name, const QString& type, char kind, QRect at,
                         const QString& view = kView) {
        // The object lives in the global ObjectList; the raw pointer returned is only valid while
        // that list keeps it.
        PPSObj h = CreateObject(name);
        h->Typ = type;
        h->OArt = kind;
        h->OBez = name;
        // An empty view name leaves the object with no placement, so it gets no control on any
        // drawn view and shows only in the frame views.
        if (!view.isEmpty()) h->Plan << TPlan{view, at.x(), at.y(), at.width(), at.height()};
        return h.Get();
    }
    void start() {
        form.InputPort = &input;
        TCompileErrorRecord error;
        // The input port has to be set before the run starts, so that every request of the run
        // reaches the recorder.
        ASSERT_EQ(engine.Control->StartExecution(error), kStartRunning) << error.Code;
    }
    int sym(const QString& name) { return SymbolTable.IndexOf(name); }
    int index(const TPSObj* o) { return ObjectList.IndexOf(o->ObjName); }
    template <typename T>
    T* control(const TPSObj* o) {
        // qobject_cast gives null when the control is of another class, so a null here also
        // catches a control of the wrong kind.
        return qobject_cast<T*>(form.RunView->ControlOf(index(o)));
    }
    // The engine's tick without its timer: the view follows the changes.
    void tick() { engine.Tick->ObjectTick(); }
    void setValue(const TPSObj* o, int32_t n, double r) {
        // Queues and sends the value like a change made in the program; the view only shows it
        // after the next tick.
        engine.Macros->SetVarValue(o->Run.OwnSym, n, r, kQueueAndSend);
    }
    // GetVarValue fills both the real and the whole part; each of these helpers returns one of
    // them.
    double real(const TPSObj* o) {
        double r = 0;
        int32_t n = 0;
        engine.Macros->GetVarValue(o->Run.OwnSym, r, n);
        return r;
    }
    int32_t whole(const TPSObj* o) {
        double r = 0;
        int32_t n = 0;
        engine.Macros->GetVarValue(o->Run.OwnSym, r, n);
        return n;
    }

    // Member order matters: the picture folder exists before SetUp points BmpDir at it, and the
    // engine is built before the form that holds it, so the form is destroyed first.
    QTemporaryDir pictures;
    // The stepped clock keeps the run's time fixed for each test.
    TSteppedClock clock{EncodeDate(2024, 3, 1) + EncodeTime(9, 0, 1)};
    RecordingInput input;
    QStringList boxes;
    TIntRun engine{SymbolTable};
    TIntRunF form{engine};
};

// ---- Controls and their looks --------------------------------------------------------------

TEST_F(RunView, EveryKindOfObjectGetsItsControlAtItsPlacement) {
    struct Case {
        const char* name;
        const char* type;
        char kind;
        int rgbox, pnlViewIdx;
        const char* controlClass;
    };
    // For number objects RGBoxI chooses a text panel (0), a bar (1) or a slider (2); for switches
    // PnlViewIdx 1 gives an object frame and 0 a plain panel.
    const Case cases[] = {
        {"Zahlfeld", "Zahl", 'Z', 0, 1, "TPSPanel"},
        {"Balken", "Zahl", 'Z', 1, 1, "TPSGauge"},
        {"Regler", "Dimmer", 'Z', 2, 1, "TPSTrackPnl"},
        {"Text", "Zeichen", 'S', 0, 1, "TPSPanel"},
        {"Knopf1", "Knopf", 'B', 0, 1, "TPSButton"},
        {"Heizung", "TQW25k-Raumregler", 'Z', 0, 1, "TTQWPnl"},
        {"Licht", "Schalter", 'U', 0, 1, "TEObjPnl"},
        {"Lampe", "Schalter", 'U', 0, 0, "TPSPanel"},
    };
    int y = 10;
    for (const Case& c : cases) {
        TPSObj* o = place(c.name, c.type, c.kind, QRect(20, y, 160, 50));
        o->RGBoxI = static_cast<int16_t>(c.rgbox);
        o->PnlViewIdx = static_cast<uint16_t>(c.pnlViewIdx);
        o->OTypInfo = kSwitchInfo;
        // Each placement is 60 pixels below the one before, which the position check further down
        // expects again.
        y += 60;
    }
    TPSObj* elsewhere = place("Fern", "Zahl", 'Z', QRect(0, 0, 50, 50), "Keller");
    // A macro is placed on the view too, yet a macro never gets a control.
    place("Ablauf", "Makro", ' ', QRect(0, 0, 50, 50));
    start();
    y = 10;
    for (const Case& c : cases) {
        const TPSObj* o = ObjectList.Objects(ObjectList.IndexOf(c.name)).Get();
        QWidget* w = form.RunView->ControlOf(index(o));
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_STREQ(w->metaObject()->className(), c.controlClass) << c.name;
        EXPECT_EQ(w->parentWidget(), form.RunView->PaintBox);
        EXPECT_EQ(w->pos(), QPoint(20, y)) << c.name;
        y += 60;
    }
    // An object placed only on another view has no control while this view is shown.
    EXPECT_EQ(form.RunView->ControlOf(index(elsewhere)), nullptr);
    EXPECT_EQ(form.RunView->ControlOf(ObjectList.IndexOf("Ablauf")), nullptr);
    // The caption is the view's name followed by the note that no interface is active.
    EXPECT_EQ(form.windowTitle(), kView + " [keine Schnittstelle aktiv]");
}

TEST_F(RunView, ControlsFollowTheirValuesOnTheTickAndOnlyChangedOnesRepaint) {
    TPSObj* bar = place("Balken", "AnalogOut", 'Z', QRect(10, 10, 200, 40));
    bar->RGBoxI = 1;
    bar->WRTBoxI = 0;
    TPSObj* text = place("Zahlfeld", "Zahl", 'Z', QRect(10, 60, 160, 40));
    TPSObj* lamp = place("Licht", "Schalter", 'U', QRect(10, 110, 160, 45));
    lamp->OTypInfo = kSwitchInfo;
    lamp->OZustInfo.clear();
    // With PnlViewIdx 1 and no state info, the switch is drawn as an object frame with a state
    // box.
    lamp->PnlViewIdx = 1;
    start();
    form.show();
    QApplication::processEvents();
    // The first tick draws every control once, so the paint counts below only see changes.
    tick();
    QApplication::processEvents();

    auto* gauge = control<TPSGauge>(bar);
    auto* panel = control<TPSPanel>(text);
    auto* frame = control<TEObjPnl>(lamp);
    ASSERT_TRUE(gauge && panel && frame);
    // An "AnalogOut" bar counts tenths on its range: 50 of 0..100 is half full.
    EXPECT_EQ(gauge->MaxValue, 1000);
    setValue(bar, 50, 50);
    setValue(lamp, 1, 1);
    PaintCounter gaugePaints, panelPaints;
    gauge->installEventFilter(&gaugePaints);
    panel->installEventFilter(&panelPaints);
    tick();
    QApplication::processEvents();
    EXPECT_EQ(gauge->Value(), 500);
    EXPECT_GE(gaugePaints.paints, 1);
    // The number panel's value did not change on this tick, so it gets no paint event at all.
    EXPECT_EQ(panelPaints.paints, 0);  // unchanged: not repainted
    const QImage img = Render(*gauge);
    // Nine pixels above the bottom edge lies inside the bar, below its header text.
    const int row = gauge->height() - 9;  // below the header, inside the bar
    // At 500 of 1000 the bar is filled up to the middle, so a quarter of the width is in the bar
    // colour and three quarters is not.
    EXPECT_EQ(PixelAt(img, gauge->width() / 4, row), Bgr(ColorOfIndex(bar->GgeCol)));
    EXPECT_NE(PixelAt(img, gauge->width() * 3 / 4, row), Bgr(ColorOfIndex(bar->GgeCol)));
    // The object frame's state box turns red for "Ein".
    ASSERT_TRUE(frame->StateBox);
    EXPECT_EQ(frame->StateText, "Ein");
    EXPECT_EQ(PixelAt(Render(*frame->StateBox), 3, 3), Bgr(0x0000FF));

    // A value set from outside shows in the text frame on the next tick.
    setValue(text, 42, 42);
    tick();
    EXPECT_EQ(panel->ValueText, "42");
}

// A bar starts at the start value the run starts with, also when a file written under the other
// number format holds it with the other decimal separator.
TEST_F(RunView, ABarStartsAtItsStoredStartValueWhicheverSeparatorItHolds) {
    struct Case {
        const char* type;
        const char* start;
        int shown;  // in tenths
    };
    const Case cases[] = {
        {"Zahl", "20.5", 205}, {"Zahl", "20,5", 205}, {"TempSensor", "-3.5", -35},
        {"TempSensor", "21,5", 215},
    };
    struct FormatBack {
        // Resets the number format in its destructor, so the separator is put back even when an
        // assertion fails.
        ~FormatBack() { ResetFmtSettings(); }
    } back;
    std::vector<TPSObj*> bars;
    for (const Case& c : cases) {
        const int at = static_cast<int>(bars.size());
        TPSObj* o = place(QStringLiteral("Balken%1").arg(at), c.type, 'Z',
                          QRect(0, 40 * at, 100, 30));
        o->RGBoxI = 1;
        // The range of -10 to 40 covers every start value, so none of them is clipped, and each is
        // shown in tenths: 20.5 as 205 and -3.5 as -35.
        o->GgeFrom = -10;
        o->GgeTo = 40;
        o->StartVal = c.start;
        bars.push_back(o);
    }
    // The run is started under each separator in turn, and each start value must read the same
    // either way.
    for (const QChar separator : {QChar(u','), QChar(u'.')}) {
        FmtSettings.DecimalSeparator = separator;
        start();
        for (size_t i = 0; i < bars.size(); ++i) {
            auto* g = control<TPSGauge>(bars[i]);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->Value(), cases[i].shown)
                << cases[i].type << " " << cases[i].start << " with "
                << char(separator.unicode());
        }
        // Stopping at the end of each pass lets the next pass start a fresh run.
        engine.Control->StopExecution();
    }
}

TEST_F(RunView, BarRangesAndScales) {
    TPSObj* upside = place("Umgekehrt", "Zahl", 'Z', QRect(0, 0, 100, 30));
    upside->RGBoxI = 1;
    upside->GgeFrom = 20;
    upside->GgeTo = 10;
    TPSObj* temp = place("Temp", "TempSensor", 'Z', QRect(0, 40, 100, 30));
    temp->RGBoxI = 1;
    temp->GgeFrom = 0;
    temp->GgeTo = 40;
    start();
    // A range given from 20 down to 10 is changed at start so that its end lies above its start,
    // at 21.
    EXPECT_EQ(upside->GgeTo, 21);
    setValue(temp, 21, 21.5);
    tick();
    auto* g = control<TPSGauge>(temp);
    ASSERT_NE(g, nullptr);
    // A temperature bar counts tenths, so its range of 0 to 40 becomes 0 to 400 and 21.5 is shown
    // as 215.
    EXPECT_EQ(g->MaxValue, 400);
    EXPECT_EQ(g->MinValue, 0);
    EXPECT_EQ(g->Value(), 215);
    setValue(temp, 21, 21.25);
    tick();
    // 21.25 is 212.5 tenths, which rounds half to even, so 212 is shown.
    EXPECT_EQ(g->Value(), 212);  // halves to even
}

TEST_F(RunView, SlidersKeepOutOfRangeDimmerValuesAndHandTheUsersMoveToTheEngine) {
    TPSObj* dimmer = place("Dimmer1", "Dimmer", 'Z', QRect(0, 0, 200, 60));
    dimmer->RGBoxI = 2;
    TPSObj* number = place("Wert", "Zahl", 'Z', QRect(0, 70, 200, 60));
    number->RGBoxI = 2;
    // The one decimal in the start value makes this number a real value; its slider shows "21.5"
    // and not a whole number.
    number->StartVal = "0,0";  // a number with one decimal
    // With InputExec set, a value entered by the user queues the object's macro, which appends "w"
    // to Spur.
    number->InputExec = true;
    number->Pgm = QStringList{"-Spur:=Spur+\"w\""};
    place("Spur", "Zeichen", 'S', QRect(), QString());
    start();
    auto* d = control<TPSTrackPnl>(dimmer);
    auto* n = control<TPSTrackPnl>(number);
    ASSERT_TRUE(d && n);
    setValue(dimmer, 8, 8);
    tick();
    EXPECT_EQ(d->AktPos(), 8);
    setValue(dimmer, 17, 17);
    tick();
    // The dimmer's value 17 is not applied to the slider, which stays at 8, although the engine
    // keeps 17.
    EXPECT_EQ(d->AktPos(), 8);
    setValue(number, 21, 21.5);
    tick();
    EXPECT_EQ(n->ValueText, "21.5");
    // The program's own value is never written back.
    EXPECT_FALSE(n->Timer->isActive());
    EXPECT_DOUBLE_EQ(real(number), 21.5);

    // The user's move: after the quiet ticks the value is set and the macro queued.
    n->TrackBar->setValue(30);
    // Three timer ticks without a further move count as quiet; only then is the value handed to
    // the engine.
    for (int i = 0; i < 3; ++i) n->TimerTick();
    EXPECT_DOUBLE_EQ(real(number), 30.0);
    // RefreshNow runs the macro the move queued, which appends "w" to Spur.
    engine.Tick->RefreshNow();
    EXPECT_EQ(engine.Macros->GetVarText(sym("SPUR.SPUR")), "w");

    // Keys move the dimmer's bar; the value reaches the engine once the bar is quiet.
    form.show();
    d->TrackBar->setFocus();
    // Two right-arrow presses move the bar from 8 to 10 at once, while the engine keeps 17 until
    // the bar has been quiet for three ticks.
    QTest::keyClick(d->TrackBar, Qt::Key_Right);
    QTest::keyClick(d->TrackBar, Qt::Key_Right);
    EXPECT_EQ(d->ValueText.trimmed(), "10");
    EXPECT_EQ(whole(dimmer), 17);  // not yet: the bar has not been quiet
    for (int i = 0; i < 3; ++i) d->TimerTick();
    EXPECT_EQ(whole(dimmer), 10);
}

TEST_F(RunView, PicturesShowTheStatePictureOrRedForAMissingFile) {
    QImage back(300, 200, QImage::Format_RGB32);
    back.fill(Qt::yellow);
    ASSERT_TRUE(back.save(pictures.filePath("Grundriss.bmp")));
    // The first view in ViewList is the fixture's view, so it now gets the yellow background.
    ViewList.Objects(0)->Picture = "Grundriss.bmp";
    QImage green(20, 20, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(pictures.filePath("an.bmp")));
    TPSObj* lamp = place("Licht", "Schalter", 'U', QRect(50, 50, 20, 20));
    lamp->OTypInfo = kSwitchInfo;
    // State 1 names a file that does not exist and state 2 names the green picture, so each state
    // can be told apart on screen.
    lamp->OZustInfo = "Schalter;1B:Bfehlt.bmp;2B:Ban.bmp;OZ:1";
    // The start value "Ein" is the second state, so the engine holds 1 right after the start.
    lamp->StartVal = "Ein";
    start();
    EXPECT_TRUE(form.RunView->HasBackground);
    auto* img = control<TPSImage>(lamp);
    ASSERT_NE(img, nullptr);
    // Its start value was taken at creation: "Ein" shows the green picture.
    tick();
    EXPECT_EQ(whole(lamp), 1);
    EXPECT_EQ(PixelAt(Render(*img), 10, 10), QColor(Qt::green));
    // The first state's file is missing: a red area and the message.
    setValue(lamp, 0, 0);
    tick();
    // A picture file that cannot be found is shown as a red area, and the status panel names the
    // missing file.
    EXPECT_EQ(PixelAt(Render(*img), 10, 10), Bgr(0x0000FF));
    EXPECT_EQ(form.RunView->StatusPanel2->text(), "Datei fehlt.bmp nicht gefunden");
    // A state without a picture entry keeps the picture shown before.
    setValue(lamp, 1, 1);
    tick();
    EXPECT_EQ(PixelAt(Render(*img), 10, 10), QColor(Qt::green));
    // Without an entry for state 1, returning to it keeps the green picture shown before.
    lamp->OZustInfo = "Schalter;2B:Ban.bmp;OZ:1";
    setValue(lamp, 0, 0);
    tick();
    ASSERT_EQ(whole(lamp), 0);
    EXPECT_EQ(PixelAt(Render(*img), 10, 10), QColor(Qt::green));
    form.show();
    QApplication::processEvents();
    // The background is drawn under the controls.
    EXPECT_EQ(PixelAt(Render(*form.RunView->PaintBox), 200, 150), QColor(Qt::yellow));
}

TEST_F(RunView, AMissingBackgroundGivesAWhiteViewWithItsControls) {
    ViewList.Objects(0)->Picture = "fehlt.bmp";
    TPSObj* o = place("Zahlfeld", "Zahl", 'Z', QRect(40, 40, 100, 40));
    start();
    form.show();
    // The view has no background, yet its controls are still created and the area stays white.
    EXPECT_FALSE(form.RunView->HasBackground);
    EXPECT_NE(form.RunView->ControlOf(index(o)), nullptr);
    EXPECT_EQ(PixelAt(Render(*form.RunView->PaintBox), 5, 5), QColor(Qt::white));
}

TEST_F(RunView, TheClockTextShowsItsTextButIgnoresClicks) {
    TPSObj* clock = place("Uhrzeit", "Zeichen", 'S', QRect(10, 10, 120, 40));
    // Marks the object as the internal clock text; its value is shown, but clicking it opens no
    // input.
    clock->InternObj = 2;
    start();
    engine.Macros->SetVarString(clock->Run.OwnSym, "12:00");
    tick();
    auto* panel = control<TPSPanel>(clock);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ValueText, "12:00");
    form.show();
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(input.shown.isEmpty());
}

TEST_F(RunView, TheHandShowsOnlyWhereAClickDoesSomething) {
    struct Case {
        const char* name;
        const char* type;
        char kind;
        int rgbox, screenInput, pnlViewIdx;
        Qt::CursorShape shape;
    };
    // The hand shows only where a click does something: text and bar number fields, sliders,
    // switches, buttons and the thermostat. Temperature sensors, alarm sensors, the wind sensor
    // and objects whose OBSInpRG is 2 keep the arrow.
    const Case cases[] = {
        {"Balken", "Zahl", 'Z', 1, 0, 1, Qt::PointingHandCursor},
        {"Tempbalken", "TempSensor", 'Z', 1, 0, 1, Qt::ArrowCursor},
        {"Tempfeld", "TempSensor", 'Z', 0, 0, 1, Qt::ArrowCursor},
        {"Zahlfeld", "Zahl", 'Z', 0, 0, 1, Qt::PointingHandCursor},
        {"Anzeige", "Zahl", 'Z', 0, 2, 1, Qt::ArrowCursor},
        {"Regler", "Dimmer", 'Z', 2, 0, 1, Qt::PointingHandCursor},
        {"Licht", "Schalter", 'U', 0, 0, 1, Qt::PointingHandCursor},
        {"Alarm", "ASensor", 'U', 0, 0, 1, Qt::ArrowCursor},
        {"Fest", "Schalter", 'U', 0, 2, 1, Qt::ArrowCursor},
        {"Wind", "Windsensor", 'U', 0, 0, 1, Qt::ArrowCursor},
        {"Knopf1", "Knopf", 'B', 0, 0, 1, Qt::PointingHandCursor},
        {"Heizung", "TQW25k-Raumregler", 'Z', 0, 0, 1, Qt::PointingHandCursor},
    };
    int y = 0;
    for (const Case& c : cases) {
        TPSObj* o = place(c.name, c.type, c.kind, QRect(0, y, 100, 30));
        o->RGBoxI = static_cast<int16_t>(c.rgbox);
        o->OBSInpRG = static_cast<int16_t>(c.screenInput);
        o->PnlViewIdx = static_cast<uint16_t>(c.pnlViewIdx);
        o->OTypInfo = kSwitchInfo;
        y += 40;
    }
    start();
    for (const Case& c : cases) {
        QWidget* w = form.RunView->ControlOf(ObjectList.IndexOf(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->cursor().shape(), c.shape) << c.name;
    }
}

TEST_F(RunView, APositionStatementMovesTheControl) {
    TPSObj* o = place("Zahlfeld", "Zahl", 'Z', QRect(40, 40, 100, 40));
    start();
    tick();
    // A position statement sets PosX and PosY and asks for a redraw; the control only moves on the
    // next tick.
    o->Run.PosX = 900;
    o->Run.PosY = 700;
    o->Run.RedrawReq = 1;
    tick();
    EXPECT_EQ(form.RunView->ControlOf(index(o))->pos(), QPoint(900, 700));
    // The paint area grows to hold the moved control: 900 + 100 wide and 700 + 40 high.
    EXPECT_GE(form.RunView->PaintBox->width(), 1000);
    EXPECT_GE(form.RunView->PaintBox->height(), 740);
}

TEST_F(RunView, OverdueObjectsGetADottedRedFrame) {
    TPSObj* o = place("Zahlfeld", "Zahl", 'Z', QRect(40, 40, 100, 40));
    start();
    tick();
    auto* area = form.RunView->PaintBox;
    // CError marks the object as overdue; the red frame appears only when RedrawReq causes a
    // redraw.
    o->Run.CError = 1;
    o->Run.RedrawReq = 1;
    tick();
    const QImage img = Render(*area);
    // The frame lies 2 pixels outside the 100 x 40 control at (40, 40), so its top row runs from
    // (38, 38) and is 104 wide.
    const QRect frame(38, 38, 104, 44);
    // The frame is dotted, so only part of the top row is red; more than 10 red pixels is enough
    // to show it is there.
    EXPECT_GT(CountColor(img, QRect(frame.left(), frame.top(), frame.width(), 1), Bgr(0x0000FF)),
              10);
    o->Run.CError = 0;
    o->Run.RedrawReq = 1;
    tick();
    EXPECT_EQ(CountColor(Render(*area), QRect(frame.left(), frame.top(), frame.width(), 1),
                         Bgr(0x0000FF)),
              0);
}

// ---- Views, menus, caption -------------------------------------------------------------------

TEST_F(RunView, FrameViewsLayTheObjectsOutInAGrid) {
    for (const char* name : {"A", "B", "C", "D"}) {
        // Objects with no placement appear only in the frame views.
        TPSObj* o = place(name, "Zahl", 'Z', QRect(), QString());
        o->Plan.clear();
    }
    start();
    form.resize(500, 400);
    form.RunView->ShowView("Kleine Rahmen", true);
    // Frames are 177 x 45 in two columns 207 pixels apart and rows 55 pixels apart, filled column
    // by column: A and B in the first column, C and D in the second.
    const QPoint at[] = {{10, 10}, {10, 65}, {217, 10}, {217, 65}};
    int i = 0;
    for (const char* name : {"A", "B", "C", "D"}) {
        QWidget* w = form.RunView->ControlOf(ObjectList.IndexOf(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->geometry(), QRect(at[i], QSize(177, 45))) << name;
        ++i;
    }
    // The frame view always shows the vertical scroll bar.
    EXPECT_EQ(form.RunView->ScrollBox->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.windowTitle().left(13), "Kleine Rahmen");
}

TEST_F(RunView, FrameGridSizes) {
    struct Case {
        int size, count, text, formWidth;
        int W, rows;
    };
    // An empty list gives no rows, a form 100 pixels wide holds one column, so all five frames are
    // stacked, and a text width of 150 widens each frame to 217.
    const Case cases[] = {
        {1, 4, 10, 500, 177, 2},  {2, 4, 10, 500, 277, 4},  // one column of large frames
        {1, 4, 150, 500, 217, 2}, {1, 0, 0, 500, 177, 0},  {1, 5, 0, 100, 177, 5},
    };
    for (const Case& c : cases) {
        const TFrameGrid g = FrameGrid(c.size, c.count, c.text, c.formWidth);
        EXPECT_EQ(g.W, c.W) << c.size << " " << c.count;
        EXPECT_EQ(g.rows, c.rows) << c.size << " " << c.count;
    }
}

TEST_F(RunView, PresenceObjectLeftOutOfFramesWhileTheListIsEmpty) {
    // The object with this name is left out of the frame views while the presence list is empty,
    // and shown again once the list has an entry and the view is redrawn.
    place("Anwesenheitssimulation", "Schalter", 'U', QRect(), QString())->OTypInfo = kSwitchInfo;
    place("A", "Zahl", 'Z', QRect(), QString());
    start();
    form.RunView->ShowView("Grosse Rahmen", true);
    EXPECT_EQ(form.RunView->ControlOf(ObjectList.IndexOf("Anwesenheitssimulation")), nullptr);
    ASSERT_NE(form.RunView->ControlOf(ObjectList.IndexOf("A")), nullptr);
    EXPECT_EQ(form.RunView->ControlOf(ObjectList.IndexOf("A"))->pos(), QPoint(10, 10));
    AnwSimList.Add("x");
    form.RunView->ShowView("Grosse Rahmen", true);
    EXPECT_NE(form.RunView->ControlOf(ObjectList.IndexOf("Anwesenheitssimulation")), nullptr);
}

TEST_F(RunView, FrameViewsOnlyUpToAThousandObjects) {
    for (int n : {999, 1000}) {
        while (ObjectList.Count() < n) CreateObject(QString("O%1").arg(ObjectList.Count()));
        place(QString("Z%1").arg(n), "Zahl", 'Z', QRect(0, 0, 10, 10));
        form.RunView->PrepareViews();
        const bool hasFrames = form.RunView->RunViewList.IndexOf("Kleine Rahmen") >= 0 &&
                               form.RunView->RunViewList.IndexOf("Grosse Rahmen") >= 0;
        EXPECT_EQ(hasFrames, ObjectList.Count() <= 1000) << ObjectList.Count();
        // Every PrepareViews is paired with EndViews before the next pass prepares the views
        // again.
        form.RunView->EndViews();
    }
}

TEST_F(RunView, ViewMenuShowsTheChosenViewAndUnknownNamesOnlyChangeTheCaption) {
    for (int i = 1; i < 120; ++i) addView(QString("Raum %1").arg(i));
    TPSObj* o = place("Zahlfeld", "Zahl", 'Z', QRect(5, 5, 80, 30), "Raum 119");
    start();
    // The view's action is found by the name "x" followed by the view's index in ViewList; "Raum
    // 119" is at index 119 because "Haus" is at 0.
    QAction* item = form.RunView->ViewMenu->findChild<QAction*>("x119");
    ASSERT_EQ(form.RunView->ViewMenu->actions().size(), 122);  // 120 views and the two frame views
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(form.RunView->CurViewName, "Raum 119");
    ASSERT_NE(form.RunView->ControlOf(index(o)), nullptr);

    // An unknown view name only changes the caption; the view shown before and its controls stay.
    form.RunView->ShowView("Nirgends", true);
    EXPECT_TRUE(form.windowTitle().startsWith("Nirgends"));
    EXPECT_NE(form.RunView->ControlOf(index(o)), nullptr);  // the shown view stays

    // Stopping the run empties the view menu and removes every control.
    engine.Control->StopExecution();
    EXPECT_TRUE(form.RunView->ViewMenu->actions().isEmpty());
    EXPECT_EQ(form.RunView->ControlOf(index(o)), nullptr);
}

TEST_F(RunView, TheViewChoiceShowsTheChosenView) {
    addView("Keller");
    TPSObj* o = place("Zahlfeld", "Zahl", 'Z', QRect(5, 5, 80, 30), "Keller");
    start();
    form.RunInput->ChooseView();
    ASSERT_EQ(input.shown.size(), 1);
    // Kind 100 asks to choose a view; the choices list the views in their ViewList order, followed
    // by the two frame views.
    EXPECT_EQ(input.shown[0].Kind, 100);
    EXPECT_EQ(input.shown[0].Choices,
              QStringList({"Haus", "Keller", "Kleine Rahmen", "Grosse Rahmen"}));
    // The answer's index picks from those choices, so 1 selects "Keller".
    form.RunInput->InputDone(100, QString(), 1);
    EXPECT_EQ(form.RunView->CurViewName, "Keller");
    EXPECT_NE(form.RunView->ControlOf(index(o)), nullptr);
}

TEST_F(RunView, CaptionTellsAPausedRun) {
    ESInfo.InterfaceFound = false;
    place("Zahlfeld", "Zahl", 'Z', QRect(5, 5, 80, 30));
    start();
    EXPECT_EQ(form.windowTitle(), "Haus [keine Schnittstelle aktiv]");
    // Pausing replaces the interface note in the caption, the view name stays.
    engine.Control->PauseExecution();
    EXPECT_EQ(form.windowTitle(), "Haus [Ausführung gestoppt]");
}

// "Keine Verbindung mit Hardware herstellen" keeps a run's infrared transceivers off too: the
// caption says so beside the radio side's text, running and paused.
TEST_F(RunView, CaptionTellsInfraredKeptOffByTheHardwareSwitch) {
    // CONHDW keeps the hardware off, and this object's device is of kind 2, so the caption also
    // notes that infrared is off, both while running and while paused.
    EinstData.CONHDW = true;
    ESInfo.InterfaceFound = false;
    TPSObj* tv = place("Fernseher", "Licht", 'U', QRect(5, 5, 80, 30));
    PDevice d = CreateDevice();
    d->DID = 30001;
    d->DArt = 2;
    d->DZInfo = QStringLiteral("tv [127.0.0.1]");
    tv->DevHandle = d;
    start();
    EXPECT_EQ(form.windowTitle(), "Haus [keine Schnittstelle aktiv] [Infrarot aus]");
    engine.Control->PauseExecution();
    EXPECT_EQ(form.windowTitle(), "Haus [Ausführung gestoppt] [Infrarot aus]");
}

TEST_F(RunView, ActionMenuQueuesTheObjectsMacro) {
    place("Spur", "Zeichen", 'S', QRect(), QString());
    TPSObj* m = place("Licht_an", "Makro", ' ', QRect(), QString());
    // A macro with SpezSt set gets an entry in the action menu, labelled with its SpCtrl text.
    m->SpezSt = true;
    m->SpCtrl = "Licht an";
    m->Pgm = QStringList{"-Spur:=Spur+\"a\""};
    start();
    EXPECT_TRUE(form.RunView->Aktion->menuAction()->isVisible());
    ASSERT_EQ(form.RunView->Aktion->actions().size(), 1);
    QAction* item = form.RunView->Aktion->actions().first();
    EXPECT_EQ(item->text(), "Licht an");
    item->trigger();
    // Triggering the entry only queues the macro; RefreshNow runs it, so Spur reads "a"
    // afterwards.
    engine.Tick->RefreshNow();
    EXPECT_EQ(engine.Macros->GetVarText(sym("SPUR.SPUR")), "a");
}

TEST_F(RunView, FullScreenAndBack) {
    place("Zahlfeld", "Zahl", 'Z', QRect(5, 5, 80, 30));
    start();
    form.show();
    // The normal geometry is set before switching, so its return when full screen ends can be
    // checked.
    form.setGeometry(30, 40, 500, 300);
    QApplication::processEvents();
    const QRect before = form.geometry();
    form.RunView->VollBildschirm1Click();
    EXPECT_TRUE(ExeWin.FULL);
    EXPECT_TRUE(form.RunView->MainMenu1->isHidden());
    EXPECT_EQ(form.geometry().topLeft(), QPoint(0, 0));
    // Every switch of full screen closes the input dialog, so the count goes up by one each time.
    EXPECT_EQ(input.hidden, 1);  // the input dialog closes whenever full screen is switched
    form.RunView->VollBildschirm1Click();
    EXPECT_FALSE(ExeWin.FULL);
    EXPECT_FALSE(form.RunView->MainMenu1->isHidden());
    EXPECT_EQ(form.geometry(), before);
    EXPECT_EQ(input.hidden, 2);
}

TEST_F(RunView, ARunStartsInFullScreenWhenItWasLeftSo) {
    place("Zahlfeld", "Zahl", 'Z', QRect(5, 5, 80, 30));
    // The full screen flag left from an earlier run is set before the start, and the window opens
    // covering the whole screen with the menu hidden.
    ExeWin.FULL = true;
    EinstData.AUTOVIEW = false;
    start();
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(form.geometry().size(), form.screen()->geometry().size());
    EXPECT_TRUE(form.RunView->MainMenu1->isHidden());
}

TEST_F(RunView, FullScreenOffBeforeAnySwitchOnKeepsTheWindow) {
    form.setGeometry(30, 40, 500, 300);
    ExeWin.FULL = false;
    // With no earlier switch to full screen there are no saved bounds, so switching off leaves the
    // window where it is.
    form.RunView->ToggleFullScreen();
    EXPECT_EQ(form.geometry(), QRect(30, 40, 500, 300));
}

TEST_F(RunView, AMaximisedWindowOpensMaximisedAgain) {
    form.show();
    form.showMaximized();
    QApplication::processEvents();
    // WIDTH is set to a marker value, so that the check after closing shows the normal bounds were
    // not written back.
    ExeWin.WIDTH = 321;
    form.close();
    // Closing a maximised window stores the state 2, and the next show maximises it again.
    EXPECT_EQ(ExeWin.STATE, 2);
    EXPECT_EQ(ExeWin.WIDTH, 321);  // its normal bounds are not stored
    form.show();
    EXPECT_TRUE(form.isMaximized());
}

// ---- Input during a run ------------------------------------------------------------------------

TEST_F(RunView, ClickingAStateObjectStepsItAndSendsAtOnce) {
    TPSObj* lamp = place("Licht", "Schalter", 'U', QRect(10, 10, 160, 45));
    lamp->OTypInfo = kSwitchInfo;
    lamp->PnlViewIdx = 1;
    // HdwTyp 1 makes the object an actor, so a change by the user is marked to be sent at once.
    lamp->HdwTyp = 1;
    start();
    tick();
    auto* frame = control<TEObjPnl>(lamp);
    ASSERT_NE(frame, nullptr);
    form.show();
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(whole(lamp), 1);
    // The refresh drew it and marked it for sending at once.
    EXPECT_EQ(frame->StateText, "Ein");
    EXPECT_EQ(lamp->Run.SendReq, 1);
    lamp->Run.SendReq = 0;
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(3, 3));
    // With two states the value wraps from the last back to the first, so the second click gives 0
    // again.
    EXPECT_EQ(whole(lamp), 0);  // wrapped after the last state
    EXPECT_EQ(lamp->Run.SendReq, 1);

    // Deactivated: a click does nothing.
    lamp->Run.RunActiv = 0;
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(whole(lamp), 0);
}

TEST_F(RunView, StateMenuOffersTheStatesAndTheChoiceIsSet) {
    TPSObj* lamp = place("Licht", "Schalter", 'U', QRect(10, 10, 160, 45));
    lamp->OTypInfo = kSwitchInfo;
    lamp->PnlViewIdx = 0;
    // With OBSInpRG 1, a click asks for a state from a list instead of stepping to the next one.
    lamp->OBSInpRG = 1;
    start();
    auto* panel = control<TPSPanel>(lamp);
    ASSERT_NE(panel, nullptr);
    form.show();
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(input.shown.size(), 1);
    // Kind 90 is the state choice; the choices are the state names and the caption is the object's
    // OBez.
    EXPECT_EQ(input.shown[0].Kind, 90);
    EXPECT_EQ(input.shown[0].Choices, QStringList({"Aus", "Ein"}));
    EXPECT_EQ(input.shown[0].Caption, "Licht");
    // Choice 1 is the second state, so the value becomes 1 and the panel shows that state's text.
    form.RunInput->InputDone(90, QString(), 1);
    EXPECT_EQ(whole(lamp), 1);
    EXPECT_EQ(panel->ValueText, TypeStateText("Schalter", 2));
}

TEST_F(RunView, NumberInputIsReadAsTheKindSays) {
    TPSObj* count = place("Anzahl", "Zahl", 'Z', QRect(10, 10, 100, 40));
    // With no variable definition and no decimals, the object holds a whole number, as the ASSERT
    // below checks.
    count->VarDef.clear();
    start();
    ASSERT_NE(engine.Symbols.As<TVarInt>(count->Run.OwnSym), nullptr)
        << "a Zahl object without decimals holds a whole number";
    auto* panel = control<TPSPanel>(count);
    ASSERT_NE(panel, nullptr);
    form.show();
    struct Case {
        const char* typed;
        int32_t whole;
        double real;
        bool refused;
    };
    // "12.7" rounds to 13, "12.5" rounds half to even and gives 12; a comma or letters are refused
    // with a message box and the value stays 12.
    const Case cases[] = {{"12.7", 13, 12.7, false},
                          {"12.5", 12, 12.5, false},
                          {"12,7", 12, 12.5, true},
                          {"abc", 12, 12.5, true}};
    for (const Case& c : cases) {
        boxes.clear();
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(3, 3));
        ASSERT_FALSE(input.shown.isEmpty());
        EXPECT_EQ(input.shown.last().Kind, 20);
        form.RunInput->InputDone(20, c.typed, -1);
        EXPECT_EQ(whole(count), c.whole) << c.typed;
        EXPECT_EQ(boxes.size(), c.refused ? 1 : 0) << c.typed;
        if (c.refused) EXPECT_EQ(boxes.value(0), "Zahlenwert oder Format ungültig");
    }
}

TEST_F(RunView, TenthsOfADeviceAreShownWithACommaAndReadBackInTenths) {
    TPSObj* level = place("Pegel", "Zahl", 'Z', QRect(10, 10, 100, 40));
    PDevice dev = CreateDevice();
    // DForm 2 makes the device count tenths, so the stored 215 is shown as "21,5" with a comma.
    dev->DForm = 2;
    level->DevHandle = dev;
    start();
    setValue(level, 215, 215);
    form.RunInput->InputVar("Pegel", level->Run.OwnSym);
    ASSERT_EQ(input.shown.size(), 1);
    EXPECT_EQ(input.shown[0].Text, "21,5");
    form.RunInput->InputDone(20, input.shown[0].Text, -1);  // confirmed unchanged
    EXPECT_EQ(whole(level), 215);
    form.RunInput->InputVar("Pegel", level->Run.OwnSym);
    form.RunInput->InputDone(20, "22.25", -1);
    // 22.25 is 222.5 tenths, which rounds half to even, giving 222.
    EXPECT_EQ(whole(level), 222);  // halves to even
    engine.Control->StopExecution();
    // The handle is cleared after the run has stopped and before the device is freed.
    level->DevHandle = PDevice();
    FreeDevice(dev);
}

TEST_F(RunView, TextInputQueuesTheOwnersMacroOnOkOnly) {
    place("Spur", "Zeichen", 'S', QRect(), QString());
    TPSObj* note = place("Notiz", "Zeichen", 'S', QRect(10, 10, 100, 40));
    note->InputExec = true;
    note->Pgm = QStringList{"-Spur:=Spur+\"n\""};
    start();
    form.RunInput->InputVar("Notiz", note->Run.OwnSym);
    ASSERT_EQ(input.shown.size(), 1);
    EXPECT_EQ(input.shown[0].Kind, 10);
    // Kind 10 asks for text, and the input is limited to 64 characters.
    EXPECT_EQ(input.shown[0].MaxLen, 64);
    // Kind 0 is a cancel: the value stays and the macro is not queued.
    form.RunInput->InputDone(0, QString(), -1);  // Cancel
    EXPECT_EQ(engine.Macros->GetVarText(sym("SPUR.SPUR")), "");
    form.RunInput->InputVar("Notiz", note->Run.OwnSym);
    form.RunInput->InputDone(10, "Hallo", -1);
    EXPECT_EQ(engine.Macros->GetVarText(note->Run.OwnSym), "Hallo");
    // Only an answer confirmed with OK stores the text and queues the owner's macro, which appends
    // "n".
    EXPECT_EQ(engine.Macros->GetVarText(sym("SPUR.SPUR")), "n");
}

TEST_F(RunView, InputOfAnEndedRunIsDroppedAndBadSymbolsRefused) {
    TPSObj* note = place("Notiz", "Zeichen", 'S', QRect(10, 10, 100, 40));
    start();
    // A symbol index of -1 is refused with the message box and opens no dialog.
    form.RunInput->InputVar("Notiz", -1);
    EXPECT_EQ(boxes, QStringList{"Falsche Parameter bei Anweisung >Eingabe<"});
    EXPECT_TRUE(input.shown.isEmpty());
    form.RunInput->InputVar("Notiz", note->Run.OwnSym);
    const int hiddenBefore = input.hidden;
    engine.Control->StopExecution();
    // Stopping the run closes the open input dialog.
    EXPECT_GT(input.hidden, hiddenBefore);
    start();
    // The answer belongs to the stopped run, so the restarted run drops it and the variable does
    // not take the text.
    form.RunInput->InputDone(10, "spät", -1);
    EXPECT_NE(engine.Macros->GetVarText(note->Run.OwnSym), "spät");
}

TEST_F(RunView, ButtonsQueueTheirMacroAndFollowTheActivation) {
    place("Spur", "Zeichen", 'S', QRect(), QString());
    TPSObj* button = place("Knopf1", "Knopf", 'B', QRect(10, 10, 80, 30));
    button->Pgm = QStringList{"-Spur:=Spur+\"k\""};
    start();
    auto* b = control<TPSButton>(button);
    ASSERT_NE(b, nullptr);
    form.show();
    QTest::mouseClick(b, Qt::LeftButton);
    // A click marks the button as switched; its macro only runs on RefreshNow.
    EXPECT_EQ(button->Run.Switched, 1);
    engine.Tick->RefreshNow();
    EXPECT_EQ(engine.Macros->GetVarText(sym("SPUR.SPUR")), "k");
    // After deactivation and a redraw request, the next tick disables the button.
    button->Run.RunActiv = 0;
    button->Run.RedrawReq = 1;
    tick();
    EXPECT_FALSE(b->isEnabled());
}

TEST_F(RunView, RightClickOnAnActorPictureResendsAndShowsItsName) {
    QImage back(100, 100, QImage::Format_RGB32);
    back.fill(Qt::white);
    ASSERT_TRUE(back.save(pictures.filePath("g.bmp")));
    ViewList.Objects(0)->Picture = "g.bmp";
    TPSObj* lamp = place("Licht", "Schalter", 'U', QRect(30, 20, 32, 32));
    lamp->OTypInfo = kSwitchInfo;
    // Both states use built-in pictures, marked by the leading R, so no file in the picture folder
    // is needed.
    lamp->OZustInfo = "Schalter;1B:RUB_Z_LichtK_1a;2B:RUB_Z_LichtK_1e;OZ:1";
    lamp->HdwTyp = 1;
    lamp->OBez = "Stehlampe";
    start();
    tick();
    auto* img = control<TPSImage>(lamp);
    ASSERT_NE(img, nullptr);
    form.show();
    lamp->Run.SendReq = 0;
    QTest::mousePress(img, Qt::RightButton);
    // A right press on an actor's picture marks it to be sent again, and shows its OBez, padded
    // with two spaces, at the control's position.
    EXPECT_EQ(lamp->Run.SendReq, 1);
    EXPECT_TRUE(form.RunView->ObjNamPnl->isVisible());
    EXPECT_EQ(form.RunView->ObjNamPnl->text(), "  Stehlampe  ");
    EXPECT_EQ(form.RunView->ObjNamPnl->pos(), QPoint(30, 20));
    // Releasing the button hides the name panel again.
    QTest::mouseRelease(img, Qt::RightButton);
    EXPECT_FALSE(form.RunView->ObjNamPnl->isVisible());
}

TEST_F(RunView, RightClickOnAnObjectFramesStateBoxResendsAndSensorsAreLeftAlone) {
    TPSObj* lamp = place("Licht", "Schalter", 'U', QRect(10, 10, 160, 45));
    lamp->OTypInfo = kSwitchInfo;
    lamp->PnlViewIdx = 1;
    lamp->HdwTyp = 1;
    TPSObj* sensor = place("Melder", "Schalter", 'U', QRect(10, 70, 160, 45));
    sensor->OTypInfo = kSwitchInfo;
    sensor->PnlViewIdx = 1;
    // HdwTyp 2 marks a sensor; a right click on its state box sends nothing, while the actor with
    // HdwTyp 1 sends again.
    sensor->HdwTyp = 2;
    start();
    tick();
    form.show();
    for (TPSObj* o : {lamp, sensor}) {
        auto* frame = control<TEObjPnl>(o);
        ASSERT_TRUE(frame && frame->StateBox);
        o->Run.SendReq = 0;
        QTest::mousePress(frame->StateBox, Qt::RightButton, {}, QPoint(2, 2));
        QTest::mouseRelease(frame->StateBox, Qt::RightButton, {}, QPoint(2, 2));
        EXPECT_EQ(o->Run.SendReq, o == lamp ? 1 : 0) << o->ObjName.toStdString();
        EXPECT_FALSE(form.RunView->ObjNamPnl->isVisible());  // only pictures show the name
    }
}

}  // namespace

// ---- The thermostat dialog from the run view -------------------------------------------------

namespace {

// Builds a thermostat record whose every value is confirmed (state 1), with 28 week slots numbered
// from 36 up, so each case can change one field and compare it with this baseline.
TTQWData ConfirmedRecord() {
    TTQWData rec;
    ResetTQWData(rec);
    rec.ComfortTemp = 22;
    rec.LoweringTemp = 17;
    rec.WindowTemp = 12;
    rec.Mode = 0;
    rec.ComfortState = rec.LoweringState = rec.WindowTempState = 1;
    rec.SetTempState = rec.ModeState = 1;
    rec.AbsentEnd1 = 0;
    rec.AbsentEnd2 = 0;
    for (int i = 0; i < 28; ++i) rec.WeekSlots[i] = {static_cast<int16_t>(36 + i), 1};
    return rec;
}

// Each int is cut to one char, so the telegram bytes can be written as plain numbers in the cases.
QByteArray Bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int v : b) out += char(v);
    return out;
}

}  // namespace

// ApplyTQWDialog compares the edited record with the live one and returns the telegrams to send in
// order, plus whether to set the object's value, the value itself and whether the send loop must
// send it.
TEST(ApplyTQWDialog, ChangesBecomeTelegramsInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(TTQWData&)> edit;
        double newSetTemp;
        std::vector<QByteArray> telegrams;
        bool setValue;
        double value;
        bool sendValue;
    };
    const Case cases[] = {
        {"nothing changed", [](TTQWData&) {}, 21, {}, false, 0, false},
        {"comfort only",
         [](TTQWData& d) { d.ComfortTemp = 22.5f; },
         21,
         {Bytes({130, 45})},
         false,
         0,
         false},
        {"comfort and lowering in one telegram, window alone",
         [](TTQWData& d) {
             d.ComfortTemp = 23;
             d.LoweringTemp = 16.5f;
             d.WindowTemp = 8;
         },
         21,
         {Bytes({130, 46, 132, 33}), Bytes({138, 16})},
         false,
         0,
         false},
        {"set temperature alone is sent by the send loop",
         [](TTQWData& d) { d.SetTempState = 3; },
         22.5,
         {},
         true,
         22.5,
         true},
        {"manual mode carries the new set temperature",
         [](TTQWData& d) {
             d.SetTempState = 3;
             d.Mode = 1;
             d.ModeState = 3;
         },
         19,
         {Bytes({62, 1, 65, 38})},
         true,
         19,
         false},
        {"holiday carries its end and the lowering temperature",
         [](TTQWData& d) {
             d.Mode = 2;
             d.ModeState = 3;
             d.AbsentEnd1 = 0x51;
             d.AbsentEnd2 = 0x0C;
         },
         21,
         {Bytes({62, 2, 63, 0x51, 64, 0x0C, 65, 34})},
         true,
         17,
         false},
        {"five week entries: four pairs, then one",
         [](TTQWData& d) {
             for (int k : {0, 1, 2, 3, 27}) d.WeekSlots[k].Slot = 100;
         },
         21,
         {Bytes({20, 100, 21, 100, 22, 100, 23, 100}), Bytes({47, 100})},
         false,
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records start from the same confirmed baseline, so only the case's edit differs
        // between them.
        const TTQWData live = ConfirmedRecord();
        TTQWData edited = live;
        c.edit(edited);
        const TQWDialogOutcome out = ApplyTQWDialog(edited, live, c.newSetTemp);
        EXPECT_EQ(out.Telegrams, c.telegrams);
        EXPECT_EQ(out.SetValue, c.setValue);
        if (c.setValue) EXPECT_DOUBLE_EQ(out.Value, c.value);
        EXPECT_EQ(out.SendValue, c.sendValue);
    }
    // States: sent (2) for what went out, the record's for what did not, 3 for week entries.
    const TTQWData live = ConfirmedRecord();
    TTQWData edited = live;
    edited.ComfortTemp = 23;
    edited.WeekSlots[4].Slot = 90;
    ApplyTQWDialog(edited, live, 21);
    EXPECT_EQ(edited.ComfortState, 2);
    EXPECT_EQ(edited.LoweringState, 1);
    EXPECT_EQ(edited.WeekSlots[4].State, 3);
    EXPECT_EQ(edited.WeekSlots[5].State, 1);
}

TEST_F(RunView, ThermostatDialogFromThePanelKeepsReportsThatArriveMeanwhile) {
    TPSObj* heater = place("Heizung", "TQW25k-Raumregler", 'Z', QRect(10, 10, 220, 60));
    PDevice dev = CreateDevice();
    // The device owns the thermostat record, and the panel and dialog work on it through
    // TQWData().
    dev->Data = std::make_shared<TTQWData>();
    heater->DevHandle = dev;
    start();
    TTQWData* rec = dev->TQWData();
    *rec = ConfirmedRecord();
    auto* panel = control<TTQWPnl>(heater);
    ASSERT_NE(panel, nullptr);
    form.show();
    bool seen = false;
    // The click on the panel opens a modal dialog whose event loop blocks; this timer callback
    // runs inside that loop, plays the user's part and closes the dialog with OK.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TTQWWinF*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // seen proves the callback ran, since an ASSERT failing inside the lambda only returns
        // from it.
        seen = true;
        EXPECT_GE(dlg->width(), 220);  // as wide as the panel's placement
        dlg->ShowMoreBtnClick();
        dlg->activateWindow();
        QTest::qWaitForWindowActive(dlg);
        dlg->KomfTempCB->setFocus();
        // Only the comfort temperature is changed by the user, to 23.
        dlg->KomfTempCB->setCurrentIndex(dlg->KomfTempCB->findText("23,0"));
        // A report decoded while the dialog is open.
        rec->ActualTemp = 19.5f;
        rec->ValvePos = 40;
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(seen);
    EXPECT_FLOAT_EQ(rec->ComfortTemp, 23);
    EXPECT_EQ(rec->ComfortState, 2);
    EXPECT_FLOAT_EQ(rec->ActualTemp, 19.5f);
    EXPECT_EQ(rec->ValvePos, 40);
    // OK asks for a redraw of the heater, so its panel shows the new values.
    EXPECT_EQ(heater->Run.RedrawReq, 1);
    // The run stops before the device handle is cleared and the device freed.
    engine.Control->StopExecution();
    heater->DevHandle = PDevice();
    FreeDevice(dev);
}

TEST_F(RunView, ThermostatDialogKeepsWhatTheDeviceReportedWhileItIsOpen) {
    TPSObj* heater = place("Heizung", "TQW25k-Raumregler", 'Z', QRect(10, 10, 220, 60));
    PDevice dev = CreateDevice();
    dev->Data = std::make_shared<TTQWData>();
    heater->DevHandle = dev;
    start();
    TTQWData* rec = dev->TQWData();
    // Nothing received yet but four week entries sent and not confirmed: opening the dialog asks
    // the device for its status.
    ResetTQWData(*rec);
    for (int k = 0; k < 28; ++k)
        rec->WeekSlots[k] =
            k < 4 ? TTQWWeekEntry{static_cast<int16_t>(40 + k), 2} : TTQWWeekEntry{kNoTimeSlot, 0};
    auto* panel = control<TTQWPnl>(heater);
    ASSERT_NE(panel, nullptr);
    form.show();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TTQWWinF*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        seen = true;
        // The device answers while the dialog is open: the four are confirmed, the rest reported.
        for (int k = 0; k < 28; ++k)
            rec->WeekSlots[k] = {static_cast<int16_t>(k < 4 ? 40 + k : 60 + k), 1};
        const TTQWData reported = ConfirmedRecord();
        rec->ComfortTemp = reported.ComfortTemp;
        rec->LoweringTemp = reported.LoweringTemp;
        rec->WindowTemp = reported.WindowTemp;
        rec->Mode = reported.Mode;
        rec->ComfortState = rec->LoweringState = rec->WindowTempState = rec->ModeState = 1;
        dlg->activateWindow();
        QTest::qWaitForWindowActive(dlg);
        dlg->SollTempCB->setFocus();
        // Only the set temperature is changed, to 21; the value reaches the object and the set
        // temperature's state becomes 3.
        dlg->SollTempCB->setCurrentIndex(dlg->SollTempCB->findText("21,0"));
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(seen);
    EXPECT_DOUBLE_EQ(real(heater), 21.0);
    EXPECT_EQ(rec->SetTempState, 3);
    // What the user never touched is neither overwritten nor marked to be sent.
    const TTQWData reported = ConfirmedRecord();
    EXPECT_FLOAT_EQ(rec->ComfortTemp, reported.ComfortTemp);
    EXPECT_FLOAT_EQ(rec->LoweringTemp, reported.LoweringTemp);
    EXPECT_FLOAT_EQ(rec->WindowTemp, reported.WindowTemp);
    EXPECT_EQ(rec->Mode, reported.Mode);
    for (uint8_t state :
         {rec->ComfortState, rec->LoweringState, rec->WindowTempState, rec->ModeState})
        EXPECT_EQ(state, 1);
    for (int k = 0; k < 28; ++k) {
        EXPECT_EQ(rec->WeekSlots[k].Slot, k < 4 ? 40 + k : 60 + k) << k;
        EXPECT_EQ(rec->WeekSlots[k].State, 1) << k;
    }
    engine.Control->StopExecution();
    heater->DevHandle = PDevice();
    FreeDevice(dev);
}
