#include <QCoreApplication>
#include <QMetaObject>

#include "EngineFixture.h"
#include "engine/Handlers.h"

namespace {

class InterpTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        spur = add("Spur", "Zeichen", 'S');
        add("Zaehler", "Zahl", 'Z');
    }
    // Appends a mark to the trace text.
    static QString mark(const char* m) { return QString("Spur:=Spur+\"%1\"").arg(m); }
    QString trace() { return text("SPUR.SPUR"); }
    TPSObj* spur;
};

TEST_F(InterpTest, CallerResumesAfterCallAndVerlassenReturnsToIt) {
    add("Haupt", "Makro", ' ', {mark("a"), "Makro ausführen Unter", mark("c")});
    add("Unter", "Makro", ' ', {mark("b"), "VERLASSEN", mark("x")});
    compile();
    run("Haupt");
    EXPECT_EQ(trace(), "abc");
    EXPECT_FALSE(engine->Macros->MacroRunning);
    EXPECT_TRUE(services.messages.isEmpty());
    run("Haupt");  // a macro that ended starts from the beginning
    EXPECT_EQ(trace(), "abcabc");
}

TEST_F(InterpTest, CallErrorsEndTheChainAndNameItsFirstMacro) {
    // Five nested calls: M0 .. M4 fill the stack, the call of M5 overflows it.
    for (int i = 0; i <= 5; ++i) {
        QStringList lines{mark(QByteArray::number(i).constData())};
        if (i < 5) lines << QString("Makro ausführen M%1").arg(i + 1) << mark("r");
        add(QString("M%1").arg(i), "Makro", ' ', lines);
    }
    add("Ping", "Makro", ' ', {mark("p"), "Makro ausführen Pong", mark("P")});
    add("Pong", "Makro", ' ', {mark("q"), "Makro ausführen Ping", mark("Q")});
    compile();

    run("M0");
    EXPECT_EQ(trace(), "01234");  // nothing of the chain continues
    run("M1");
    EXPECT_EQ(trace(),
              "012341234"
              "5rrrr");  // four nested calls are fine
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0],
              "Fehler 3 beim Aufruf eines Makros als Unterprogramm.\r3=Stacküberlauf, "
              "4=Endlosschleifenaufruf\rMakro M0 und die aufgerufenen Makros wurden abgebrochen");

    engine->Macros->SetVarString(sym("SPUR.SPUR"), "");
    run("Ping");
    EXPECT_EQ(trace(), "pq");
    ASSERT_EQ(services.messages.size(), 2);
    EXPECT_TRUE(services.messages[1].startsWith("Fehler 4 "));
    EXPECT_TRUE(services.messages[1].contains("Makro Ping und"));
    EXPECT_FALSE(engine->Macros->MacroRunning);
}

TEST_F(InterpTest, WarteResumesAfterItselfAlsoInsideACall) {
    SetFixedNow(EncodeDate(2024, 1, 1) + 0.5);
    add("Haupt", "Makro", ' ', {mark("a"), "Makro ausführen Warter", mark("d")});
    TPSObj* warter = add("Warter", "Makro", ' ', {mark("b"), "warte 5 Sekunden", mark("c")});
    compile();
    run("Haupt");
    // WARTE ends the callee as if it had ended: the caller goes on.
    EXPECT_EQ(trace(), "abd");
    EXPECT_EQ(warter->Run.Waiting, 1);
    EXPECT_NEAR(warter->Run.WaitUntil, Now() + 5.0 / 86400, 1e-9);
    // The object tick resumes it after the wait.
    warter->Run.Waiting = 0;
    warter->Run.Resume = 1;
    run("Warter");
    EXPECT_EQ(trace(), "abdc");
    run("Warter");
    EXPECT_EQ(trace(), "abdcb");  // from the start again, waiting at WARTE
}

TEST_F(InterpTest, ProgrammendeRunsOnAbbruchStopsTheChain) {
    add("Ende", "Makro", ' ', {mark("a"), "PROGRAMMENDE", mark("b")});
    add("Haupt", "Makro", ' ', {mark("h"), "Makro ausführen Stopper", mark("H")});
    add("Stopper", "Makro", ' ', {mark("c"), "ABBRUCH", mark("d")});
    compile();
    run("Ende");
    EXPECT_EQ(trace(), "ab");
    EXPECT_TRUE(engine->EndRequested);
    EXPECT_FALSE(engine->Macros->AbortMacro);
    run("Haupt");
    EXPECT_EQ(trace(), "abhc");
    EXPECT_TRUE(engine->Macros->AbortMacro);
}

TEST_F(InterpTest, EndlessJumpLoopTimesOutThroughTheClock) {
    // Every reading of the clock moves it on by 10 ms: 2300 ms pass after some 230 statements.
    int64_t ms = 0;
    SetMacroClock([&ms] { return ms += 10; });
    add("Schleife", "Makro", ' ', {"Start:", "Zaehler:=Zaehler+1", "GEHEZU Start"});
    compile();
    run("Schleife");
    const int count = engine->Macros->GetVarInt(sym("ZAEHLER.ZAEHLER"));
    EXPECT_GT(count, 50);
    EXPECT_LT(count, 300);
    EXPECT_EQ(services.statusTexts, QStringList{"Zeitüberschreitung bei Makro Schleife"});
    EXPECT_EQ(services.beeps, 1);
    const QStringList lines = MessageLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(" >Zeitüberschreitung bei Makro Schleife"));
}

// The time-out is tested before every statement: a macro that ends a few statements after one
// that took too long is still reported, and the statement after the long one is the last to run.
TEST_F(InterpTest, MacroEndingAfterALongStatementIsReported) {
    static int64_t ms = 0;
    ms = 0;
    SetMacroClock([] { return ms; });
    SetStatementHandler(
        0xAA, [](const TRunStatements::Run&, TMacroExec&) { ms += 2400; });  // a long statement
    add("Lang", "Makro", ' ', {mark("a"), "NOSEND(Spur)", mark("b"), mark("c")});
    add("Kurz", "Makro", ' ', {mark("k"), "NOSEND(Spur)"});
    compile();
    run("Lang");
    SetStatementHandler(0xAA, StatementHandlerTable()[0xAA]);
    EXPECT_EQ(trace(), "ab");
    EXPECT_EQ(services.statusTexts, QStringList{"Zeitüberschreitung bei Makro Lang"});
    EXPECT_EQ(services.beeps, 1);
    EXPECT_TRUE(MessageLines().last().endsWith(" >Zeitüberschreitung bei Makro Lang"));
    // A long last statement: no statement follows, so there is nothing to report.
    SetStatementHandler(0xAA, [](const TRunStatements::Run&, TMacroExec&) { ms += 2400; });
    run("Kurz");
    SetStatementHandler(0xAA, StatementHandlerTable()[0xAA]);
    EXPECT_EQ(trace(), "abk");
    EXPECT_EQ(services.beeps, 1);
}

// A text that doubles in an endless loop is held at the limit until the time-out ends the macro,
// with one log line; a text set from outside a macro is cut the same way.
TEST_F(InterpTest, DoublingTextIsCutAtTheLimit) {
    int64_t ms = 0;
    SetMacroClock([&ms] { return ms += 10; });
    add("Wachsen", "Makro", ' ', {"Spur:=\"abc\"", "Start:", "Spur:=Spur+Spur", "GEHEZU Start"});
    compile();
    run("Wachsen");
    EXPECT_EQ(trace().size(), kMaxTextLength);
    EXPECT_TRUE(trace().startsWith("abcabc"));
    EXPECT_EQ(MessageLines().filter("gekürzt").size(), 1);
    EXPECT_EQ(services.beeps, 1);  // the time-out ended it
    engine->Macros->SetVarString(sym("SPUR.SPUR"), "");
    engine->Macros->SetVarString(sym("SPUR.SPUR"), QString(kMaxTextLength + 5, u'x'));
    EXPECT_EQ(trace(), QString(kMaxTextLength, u'x'));
    EXPECT_EQ(MessageLines().filter("gekürzt").size(), 2);
}

struct StoppingDebugger : TDebugHook {
    int shown = 0;
    QList<int> lines;
    int stopAfter = 1000;
    Choice ShowStatement(const TPSObj&, int line) override {
        lines << line;
        return {.continueTrace = true, .stop = ++shown >= stopAfter};
    }
};

TEST_F(InterpTest, DebuggerStopsAtBreakpointsAndIsNotTimedOut) {
    int64_t ms = 0;
    SetMacroClock([&ms] { return ms += 1000; });  // a second per reading
    TPSObj* m = add("Schritte", "Makro", ' ', {mark("a"), mark("b"), mark("c")});
    compile();
    m->Pgm[1][0] = u'>';  // breakpoint on the second line
    StoppingDebugger debugger;
    engine->Debugger = &debugger;
    engine->DebugMode = true;
    run("Schritte");
    EXPECT_EQ(trace(), "abc");
    EXPECT_EQ(debugger.lines, (QList<int>{1, 2}));  // from the breakpoint on, every statement
    EXPECT_TRUE(services.statusTexts.isEmpty());
    debugger.stopAfter = 1;
    debugger.shown = 0;
    run("Schritte");
    EXPECT_EQ(trace(), "abc");
    EXPECT_TRUE(engine->EndRequested);
}

TEST_F(InterpTest, RunTimeErrorIsReportedUnlessALaterAssignmentSucceeds) {
    const QString deep = "Zaehler:=" + QString(15, '(') + "1+1" + QString(15, ')');
    add("Spaet", "Makro", ' ', {deep, "Zaehler:=2"});
    add("Fehler", "Makro", ' ', {"Zaehler:=2", deep});
    compile();
    run("Spaet");
    EXPECT_TRUE(boxes.isEmpty());
    run("Fehler");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "Runtime-Error\n\nProgramm Fehler");
    EXPECT_EQ(engine->Macros->RunErrorCode, 0);  // OK goes on
    boxAnswer = IdCancel;
    run("Fehler");
    EXPECT_TRUE(engine->Macros->AbortMacro);
    EXPECT_TRUE(engine->EndRequested);
}

// A call and the return to the caller are made without the chain's loop when both macros run
// decoded: an error pending at either is still reported, in the macro where it arose, before the
// chain goes on.
TEST_F(InterpTest, RunTimeErrorAtACallOrAReturnNamesItsMacro) {
    const QString deep = "Zaehler:=" + QString(15, '(') + "1+1" + QString(15, ')');
    add("Haupt", "Makro", ' ', {mark("a"), "Makro ausführen Unter", mark("c")});
    add("Unter", "Makro", ' ', {mark("b"), deep});
    add("Rufer", "Makro", ' ', {mark("r"), deep, "Makro ausführen Gerufen", mark("R")});
    add("Gerufen", "Makro", ' ', {mark("g")});
    compile();
    struct Case {
        const char* macro;
        const char* box;
        const char* trace;
    };
    const Case cases[] = {
        {"Haupt", "Runtime-Error\n\nProgramm Unter", "abc"},
        {"Rufer", "Runtime-Error\n\nProgramm Rufer", "rgR"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        engine->Macros->SetVarString(sym("SPUR.SPUR"), "");
        run(c.macro);
        EXPECT_EQ(boxes, QStringList{c.box}) << c.macro;
        EXPECT_EQ(trace(), c.trace) << c.macro;
    }
}

TEST_F(InterpTest, ErrorBoxNamesTheKnownCodes) {
    add("Melder", "Makro", ' ', {"NOSEND(Spur)"});
    compile();
    static int32_t errorToSet = 0;
    SetStatementHandler(0xAA, [](const TRunStatements::Run& run, TMacroExec&) {
        run.Macros->RunErrorCode = errorToSet;
    });
    struct Case {
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {-2111, "Runtime-Error\n2111 - No object\nProgramm Melder\nProgramm Melder"},
        {-2013, "Runtime-Error\n2013 - wrong type of variable\nProgramm Melder\nProgramm Melder"},
        {-2012, "Runtime-Error\n2012 - wrong type of variable\nProgramm Melder\nProgramm Melder"},
        {-2011, "Runtime-Error\n2011 - No variable\nProgramm Melder\nProgramm Melder"},
        {-5, "Runtime-Error\n\nProgramm Melder"},
    };
    for (const Case& c : cases) {
        errorToSet = c.code;
        boxes.clear();
        run("Melder");
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.text)}) << c.code;
    }
    SetStatementHandler(0xAA, StatementHandlerTable()[0xAA]);
}

// The 2300 ms count for a macro and everything it calls: a loop over a call ends, and a callee
// that runs out of time ends its callers too, with one report naming the macro that was started.
TEST_F(InterpTest, TimeOutCountsForTheWholeChainOfCalls) {
    add("Haupt", "Makro", ' ', {mark("a"), "Makro ausführen Schleife", mark("b")});
    add("Schleife", "Makro", ' ', {"Start:", "Zaehler:=Zaehler+1", "GEHEZU Start"});
    add("Kreis", "Makro", ' ', {"Start:", "Makro ausführen Unter", "GEHEZU Start"});
    add("Unter", "Makro", ' ', {"Zaehler:=Zaehler+1"});
    compile();
    struct Case {
        const char* macro;
        const char* trace;
    };
    const Case cases[] = {{"Haupt", "a"}, {"Kreis", ""}};
    int64_t ms = 0;
    SetMacroClock([&ms] { return ms += 10; });
    for (const Case& c : cases) {
        ms = 0;
        services.statusTexts.clear();
        services.beeps = 0;
        engine->Macros->SetVarString(sym("SPUR.SPUR"), "");
        run(c.macro);
        EXPECT_EQ(trace(), c.trace) << c.macro;
        EXPECT_EQ(services.statusTexts,
                  QStringList{QString("Zeitüberschreitung bei Makro ") + c.macro});
        EXPECT_EQ(services.beeps, 1) << c.macro;
        EXPECT_FALSE(engine->Macros->MacroRunning);
        EXPECT_LT(ms, 2300 + 1000) << c.macro;
    }
}

// The same loop over a call on the real clock: it must come back (after about 2.3 s).
TEST_F(InterpTest, LoopOverACallEndsOnTheRealClock) {
    SetMacroClock({});
    add("Kreis", "Makro", ' ', {"Start:", "Makro ausführen Unter", "GEHEZU Start"});
    // The callee marks that it ran; a count would wrap on a fast machine (a "Zahl" is 16 bits).
    add("Unter", "Makro", ' ', {"Zaehler:=1"});
    compile();
    run("Kreis");
    EXPECT_EQ(services.statusTexts, QStringList{"Zeitüberschreitung bei Makro Kreis"});
    EXPECT_EQ(engine->Macros->GetVarInt(sym("ZAEHLER.ZAEHLER")), 1);  // the callee ran
}

// Window messages reach a running macro between its statements, also one that loops over a
// call (no message fetch is forced at a start or a resumption): a change posted from outside
// ends the loop, long before the time-out would.
TEST_F(InterpTest, PostedChangeEndsALoopingMacro) {
    SetMacroClock({});
    add("Warten", "Makro", ' ', {"Start:", "WENN Zaehler=0 DANN", "GEHEZU Start", "ENDEWENN"});
    add("Kreis", "Makro", ' ',
        {"Start:", "Makro ausführen Unter", "WENN Zaehler=0 DANN", "GEHEZU Start", "ENDEWENN"});
    // The callee marks that it ran: how often it runs before the change arrives depends on the
    // machine, and a count in a 16-bit "Zahl" wraps after 32,767 calls.
    add("Unter", "Makro", ' ', {"n:=1"})->VarDef << Var("n", "Zahl", "0");
    compile();
    const int zaehler = sym("ZAEHLER.ZAEHLER");
    for (const char* name : {"Warten", "Kreis"}) {
        engine->Macros->SetVarValue(zaehler, 0, 0, kNoQueueNoSend);
        services.statusTexts.clear();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, zaehler] { engine->Macros->SetVarValue(zaehler, 1, 1, kNoQueueNoSend); },
            Qt::QueuedConnection);
        run(name);
        EXPECT_EQ(services.statusTexts, QStringList{}) << name;  // no time-out
        EXPECT_EQ(engine->Macros->GetVarInt(zaehler), 1) << name;
        EXPECT_FALSE(engine->Macros->MacroRunning);
    }
    EXPECT_EQ(engine->Macros->GetVarInt(sym("UNTER.N")), 1);
}

// A run prepared from the message processing of a running macro drops the decoded forms, but the
// running macro still reads its own: it must stay alive until that macro ends (the sanitizer build
// reports a read of the freed form).
TEST_F(InterpTest, RunPreparedWhileAMacroRunsKeepsItsDecodedForm) {
    SetMacroClock({});
    add("Warten", "Makro", ' ',
        {"Start:", "WENN Zaehler=0 DANN", "GEHEZU Start", "ENDEWENN", mark("e")});
    compile();
    const int zaehler = sym("ZAEHLER.ZAEHLER");
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, zaehler] {
            engine->Macros->PrepareRunState();
            engine->Macros->SetVarValue(zaehler, 1, 1, kNoQueueNoSend);
        },
        Qt::QueuedConnection);
    run("Warten");
    EXPECT_EQ(services.statusTexts, QStringList{});  // ended by the change, not timed out
    EXPECT_EQ(trace(), "e");
    EXPECT_FALSE(engine->Macros->MacroRunning);
}

// A request made from the message processing of a running macro waits and runs after it.
TEST_F(InterpTest, MacroRequestedWhileAnotherRunsIsQueued) {
    add("Erster", "Makro", ' ', {mark("a"), mark("b")});
    add("Zweiter", "Makro", ' ', {mark("z")});
    compile();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { run("Zweiter"); }, Qt::QueuedConnection);
    run("Erster");
    EXPECT_EQ(trace(), "ab");
    EXPECT_EQ(engine->Macros->RunQueue,
              std::vector<int16_t>{int16_t(obj("Zweiter")->Run.ObjIndex)});
    engine->Macros->ProcessRunQueue();
    EXPECT_EQ(trace(), "abz");
    EXPECT_TRUE(engine->Macros->RunQueue.empty());
}

TEST_F(InterpTest, ObjectsThatDoNotRun) {
    add("Aus", "Makro", ' ', {mark("a")})->ACode = 0;
    add("Unbenutzt", "Makro", ' ', {mark("u")})->Used = false;
    add("Tabelle", "Makro", ' ', {"NOSEND(Spur)", mark("t")});
    compile();
    run("Aus");
    run("Unbenutzt");
    EXPECT_EQ(trace(), "");
    // A statement whose handler is not there says so once and the macro goes on.
    SetStatementHandler(0xAA, nullptr);
    run("Tabelle");
    run("Tabelle");
    SetStatementHandler(0xAA, StatementHandlerTable()[0xAA]);
    EXPECT_EQ(trace(), "tt");
    EXPECT_EQ(MessageLines().filter("NOSEND").size(), 1);
}

TEST_F(InterpTest, StatementTableHandlersReadTheirOperands) {
    add("Tabelle", "Makro", ' ', {"NOSEND(Spur)", mark("t")});
    compile();
    static int seenObject = -1;
    SetStatementHandler(0xAA, [](const TRunStatements::Run&, TMacroExec& exec) {
        seenObject = exec.code.U16(exec.pos + 3).value_or(-1);
        exec.pos += 5;
    });
    run("Tabelle");
    SetStatementHandler(0xAA, StatementHandlerTable()[0xAA]);
    EXPECT_EQ(seenObject, spur->Run.ObjIndex);
    EXPECT_EQ(trace(), "t");
}

}  // namespace
