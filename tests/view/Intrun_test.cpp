// The run form as the main window uses it: start with the saved window bounds, the USB unit's
// wake-up refreshing a running run, pause, resume and end, and the status panel that empties
// itself.
#include <gtest/gtest.h>

#include <QLabel>

#include "ScriptedUserPort.h"
#include "ViewTestReset.h"
#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "link/CommCon.h"
#include "link/LinkGlobals.h"
#include "link/LinkTestSupport.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/ObjTypes.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "engine/IntRunEngine.h"
#include "view/Intrun.h"

namespace {

// Each test gets an object Spur of type Zeichen and kind 'S', and a macro object Klick whose one
// program line appends "k" to Spur, so trace() counts how often Klick ran.
class RunForm : public ::testing::Test {
protected:
    void SetUp() override {
        ResetForViewTest();
        PPSObj spur = CreateObject("Spur");
        spur->Typ = "Zeichen";
        spur->OArt = 'S';
        PPSObj klick = CreateObject("Klick");
        klick->Pgm = QStringList{"-Spur:=Spur+\"k\""};
    }
    void TearDown() override {
        // A test that fails in mid-run still leaves ExecRunning set, so the run is stopped here
        // before the globals are reset.
        if (ExecRunning) engine.Control->StopExecution();
        TestPort().Reset();
        ResetEngineGlobals();
        ResetModelGlobals();
    }
    QString trace() { return engine.Macros->GetVarText(SymbolTable.IndexOf("SPUR.SPUR")); }

    // Members are built in declaration order, so the stepped clock exists before the engine, and
    // the engine exists before the form that binds to it.
    TSteppedClock clock{EncodeDate(2024, 3, 1) + EncodeTime(9, 0, 1)};
    TIntRun engine{SymbolTable};
    TIntRunF form{engine};
};

TEST_F(RunForm, StartShowsTheWindowWhereItWasAndTheWakeUpRefreshes) {
    ExeWin.LEFT = 40;
    ExeWin.TOP = 50;
    ExeWin.WIDTH = 600;
    ExeWin.HEIGHT = 400;
    TCommConF comm;
    engine.AttachTransport(&comm);
    TCompileErrorRecord error;
    // Starting the run shows the form at the saved ExeWin bounds, because AUTOVIEW is left at its
    // reset value here.
    ASSERT_EQ(engine.Control->StartExecution(error), kStartRunning);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), QRect(40, 50, 600, 400));
    EXPECT_TRUE(ExecRunning);

    // Bytes from the USB unit: a queued macro runs at once, without waiting for the tick.
    engine.Macros->QueueObjectRun(ObjectList.IndexOf("Klick"));
    // The USB unit's data signal makes the engine run the queued Klick at once, so trace holds one
    // "k" without any tick.
    Q_EMIT comm.FtdiData();
    EXPECT_EQ(trace(), "k");

    engine.Control->PauseExecution();
    EXPECT_TRUE(ExecStopped);
    EXPECT_EQ(engine.Control->StartExecution(error), kStartRunning);
    EXPECT_FALSE(ExecStopped);
    // QueryEndExecution returns true and clears ExecRunning, so the second queued Klick below is
    // never run and trace stays "k".
    EXPECT_TRUE(engine.Control->QueryEndExecution());
    EXPECT_FALSE(ExecRunning);
    // After the end the wake-up does nothing.
    engine.Macros->QueueObjectRun(ObjectList.IndexOf("Klick"));
    Q_EMIT comm.FtdiData();
    EXPECT_EQ(trace(), "k");
    // comm is a local that dies before the fixture's engine does, so it is detached to leave no
    // pointer to it.
    engine.AttachTransport(nullptr);
}

TEST_F(RunForm, HiddenWhenTheSettingSaysSoAndTheStatusPanelEmptiesItself) {
    // With AUTOVIEW set, starting the run keeps the form hidden.
    EinstData.AUTOVIEW = true;
    TCompileErrorRecord error;
    ASSERT_EQ(engine.Control->StartExecution(error), kStartRunning);
    EXPECT_FALSE(form.isVisible());
    QLabel* panel = form.findChild<QLabel*>("StatusPanel1");
    ASSERT_NE(panel, nullptr);
    form.ShowStatusText("Zeitüberschreitung bei Makro Klick");
    int ticks = 0;
    // Each step moves the clock 30 ms and runs the tick handler. The cap of 1000 steps (30 s) ends
    // the loop if the panel never empties.
    while (!panel->text().isEmpty() && ticks < 1000) {
        clock.Advance(30);
        engine.Tick->Timer2Timer();
        ++ticks;
    }
    // The panel must empty no sooner than 10 s and no later than about 15 s: with 30 ms steps that
    // is 334 to 501 ticks.
    EXPECT_GE(ticks * 30, 10000);
    EXPECT_LE(ticks * 30, 15030);
}

TEST_F(RunForm, ShutterPopupActsOnTheObjectOfItsTagOnly) {
    PPSObj rollo = CreateObject("Rollo");
    TCompileErrorRecord error;
    ASSERT_EQ(engine.Control->StartExecution(error), kStartRunning);
    struct Case {
        const char* item;
        int16_t stopReq, lamPos;
        uint8_t tqwSendReq;
    };
    // RollStopp only sets the stop request. LamOpen sets LamPos 1 and LamClose sets LamPos 2, and
    // both set the send request.
    const Case cases[] = {{"RollStopp", 1, -1, 0}, {"LamOpen", 0, 1, 1}, {"LamClose", 0, 2, 1}};
    for (const Case& c : cases) {
        QAction* item = form.ViewPopup->findChild<QAction*>(c.item);
        ASSERT_NE(item, nullptr) << c.item;
        // The fields are reset before each trigger, so a value left by the previous case cannot
        // pass for this one.
        rollo->Run.StopReq = 0;
        rollo->Run.LamPos = -1;
        rollo->Run.TqwSendReq = 0;
        form.ViewPopupTag = ObjectList.IndexOf("Rollo");
        item->trigger();
        EXPECT_EQ(rollo->Run.StopReq, c.stopReq) << c.item;
        EXPECT_EQ(rollo->Run.LamPos, c.lamPos) << c.item;
        EXPECT_EQ(rollo->Run.TqwSendReq, c.tqwSendReq) << c.item;
        // A tag outside the run's objects reaches nothing.
        form.ViewPopupTag = ObjectList.Count();
        item->trigger();
        form.ViewPopupTag = -1;
        item->trigger();
    }
}

}  // namespace
