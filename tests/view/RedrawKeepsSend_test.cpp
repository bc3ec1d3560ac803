// A send request of a macro outlives a redraw in the same tick: SENDEWERT, or an assignment that
// resends an unchanged value, followed by a statement that only redraws the object (its
// visibility, its position, a view switch, full screen) sends the value exactly once. The run has
// its real window and talks to the serial converter simulator on a pseudo-terminal pair.
#include "../engine/ConverterRunFixture.h"
#include "model/Globals.h"
#include "view/Intrun.h"

namespace {

struct RedrawCase {
    const char* name;
    QStringList lines;
    bool assignsOnly;  // the macro resends on assignment; the lamp is on before it
    bool noAnswer;     // the lamp carries the no-answer mark (full screen redraws only those)
};

class RedrawAfterSendRequest : public ConverterRun,
                               public ::testing::WithParamInterface<RedrawCase> {
protected:
    void TearDown() override {
        if (engine && ExecRunning) engine->Control->StopExecution();
        form.reset();
        ConverterRun::TearDown();
    }
    static void addView(const QString& name) {
        auto v = std::make_shared<TViewInfo>();
        v->Name = name;
        ViewList.AddObject(name, v);
    }
    // The run with its window, ticked by the test.
    void startWithWindow() {
        engine = std::make_unique<TIntRun>(SymbolTable);
        engine->Services = &services;
        engine->Comm = comm.get();
        form = std::make_unique<TIntRunF>(*engine);
        TCompileErrorRecord error;
        ASSERT_EQ(engine->Control->StartExecution(error), kStartRunning) << error.Code;
        engine->Control->Timer2->stop();
        engine->Control->Timer4->stop();
    }
    std::unique_ptr<TIntRunF> form;
};

TEST_P(RedrawAfterSendRequest, SendsTheValueOnce) {
    const RedrawCase& c = GetParam();
    addView(QStringLiteral("Haus"));
    addView(QStringLiteral("Keller"));
    TPSObj* lampe = bound("Lampe", "Licht", 'U', 201, {0x0A, 0x0B, 0x01, 0}, 1);
    // On both views: a switch redraws what the new view shows.
    lampe->Plan << TPlan{QStringLiteral("Haus"), 10, 10, 80, 30}
                << TPlan{QStringLiteral("Keller"), 20, 20, 80, 30};
    bound("Marke", "Licht", 'U', 201, {0x0A, 0x0B, 0x02, 0}, 1);
    TPSObj* macro = add("M", "Makro", ' ', c.lines);
    macro->SndZuw = c.assignsOnly;
    macro->VarDef << Var("x", "Zahl", "0") << Var("y", "Zahl", "0") << Var("n", "Zahl", "0")
                  << Var("t", "Zeichen", "");
    startWithWindow();
    ASSERT_TRUE(waitFor("cmd 150"));
    engine->Macros->SetVarValue(sym("M.X"), 40, 40, kNoQueueNoSend);
    engine->Macros->SetVarValue(sym("M.N"), 3, 3, kNoQueueNoSend);  // full screen on
    engine->Macros->SetVarString(sym("M.T"), QStringLiteral("Keller"));
    if (c.assignsOnly) {
        // The lamp is on already, as the device reported: nothing to send so far.
        engine->Macros->SetVarValue(lampe->Run.OwnSym, 1, 1, kNoQueueNoSend);
        engine->Tick->ObjectTick();
        ASSERT_EQ(lampe->Run.SendReq, 0);
    }
    lampe->Run.CError = c.noAnswer ? 1 : 0;

    engine->Macros->RunMacro(obj("M")->Handle);
    for (int i = 0; i < 3; ++i) engine->Tick->Timer2Timer();
    // A marker frame after the lamp's: whatever the lamp sends is in by then.
    engine->Macros->SetVarValue(obj("Marke")->Run.OwnSym, 1, 1, kQueueAndSend);
    ASSERT_TRUE(tickUntil(rxLine(actorFrame(0x02, 0x11)))) << seen.join('\n').toStdString();

    const QString lamp = rxLine(actorFrame(0x01, c.assignsOnly ? 0x11 : 0x00));
    EXPECT_EQ(seen.count(lamp), 1) << seen.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    RedrawKeepsSend, RedrawAfterSendRequest,
    ::testing::Values(
        RedrawCase{"Visible", {"SENDEWERT(Lampe)", "SICHTBAR(Lampe)"}, false, false},
        RedrawCase{"Invisible", {"SENDEWERT(Lampe)", "UNSICHTBAR(Lampe)"}, false, false},
        RedrawCase{"Position", {"SENDEWERT(Lampe)", "SETZEPOSITION(Lampe,x,y)"}, false, false},
        RedrawCase{"ViewSwitch", {"SENDEWERT(Lampe)", "ANSICHT(t)"}, false, false},
        RedrawCase{"FullScreen", {"SENDEWERT(Lampe)", "DISPLAY(n)"}, false, true},
        RedrawCase{"UnchangedAssignment", {"Lampe einschalten", "SICHTBAR(Lampe)"}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
