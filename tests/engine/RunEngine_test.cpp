// The tick and trigger scan of a running project: which macro runs on which tick and at which
// level, the day change, WARTE, the start and end macros, the end question and the status text.
#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <map>
#include <stdexcept>

#include "RunFixture.h"
#include "engine/EngineReset.h"
#include "engine/Handlers.h"
#include "engine/Statements.h"
#include "model/ModelReset.h"

namespace {

using RunEngine = RunTest;

// Thirty consecutive scans: the first scan after the start runs no class, then class-1 macros run
// on every tick, or on the ticks whose counter is a multiple of their divider.
TEST_F(RunEngine, ClassOneMacrosFollowTheirDividerOverThirtyScans) {
    struct Case {
        const char* letter;
        int16_t permTicks;
        bool active;
        std::vector<int> counters;  // the tick counters at which it ran
    };
    std::vector<int> every;
    for (int c = 2; c < 30; ++c) every.push_back(c);
    every.push_back(0);
    const Case cases[] = {
        {"J", 0, true, every},
        {"Z", 10, true, {10, 20, 0}},
        {"S", 7, true, {7, 14, 21, 28, 0}},  // a shorter gap at the turn of the cycle
        {"A", 0, false, {}},
    };
    for (const Case& c : cases)
        macro(QString("M") + c.letter, c.letter, 1, c.permTicks)->Activ = c.active;
    ASSERT_EQ(start(), kStartRunning);

    std::map<QString, std::vector<int>> ran;
    for (int i = 0; i < 30; ++i) {
        const QString letters = tick();
        for (QChar l : letters) ran[l].push_back(engine->Tick->TickCounter());
    }
    for (const Case& c : cases) EXPECT_EQ(ran[c.letter], c.counters) << c.letter;
    // Every scan polls after each object and once at its end, and ends in the object tick.
    EXPECT_EQ(rec().send->sendPasses, 30);
}

// Each 5-second step raises the level of that tick's scan: the classes up to the level run once,
// in trigger order, after the class-1 macros; events-only and start/stop classes never.
TEST_F(RunEngine, FiveSecondStepsRunTheClassesOfTheirLevel) {
    startAt(at(11, 59, 51));
    macro("Stunde", "S", 8);
    macro("Minute", "M", 4);
    macro("Tag", "T", 16);
    macro("Jeder", "E", 1);
    macro("Fuenf", "F", 2);
    macro("Ereignis", "V", 254);
    macro("Rand", "X", 255);
    ASSERT_EQ(start(), kStartRunning);

    std::map<QString, QString> atStep;
    QStringList others;
    while (clock->now() < at(12, 0, 7)) {
        const QString before = engine->StepTimeText;
        const QString letters = tick();
        if (engine->StepTimeText != before)
            atStep[engine->StepTimeText] = letters;
        else
            others << letters;
    }
    const std::map<QString, QString> expected{
        {"11:59:55", "EF"}, {"12:00:00", "EFMS"}, {"12:00:05", "EF"}};
    EXPECT_EQ(atStep, expected);
    ASSERT_FALSE(others.isEmpty());
    EXPECT_EQ(others.takeFirst(), "");  // the first scan runs no class
    for (const QString& letters : others) EXPECT_EQ(letters, "E");
}

TEST_F(RunEngine, DayChangeAtMidnightAndAfterAStall) {
    struct Case {
        const char* name;
        bool stall;
    };
    for (const Case c : {Case{"at midnight", false}, Case{"after a stall", true}}) {
        SCOPED_TRACE(c.name);
        ResetModelGlobals();
        ResetEngineGlobals();
        add("Spur", "Zeichen", 'S');
        macro("Tag", "T", 16);
        macro("Stunde", "S", 8);
        startAt(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 50));
        ASSERT_EQ(start(), kStartRunning);
        EXPECT_EQ(engine->Tick->RunDate(), (std::array<uint8_t, 3>{24, 2, 29}));
        tickPast(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 55));
        EXPECT_EQ(trace(), "");

        QString letters;
        if (c.stall) {
            // No step from 23:59:55 to 00:01:12; the seconds between are not made up, so the
            // next step falls on 00:01:15, and it still sees the new day.
            clock->Advance(77000);
            EXPECT_EQ(tick(), "");
            EXPECT_EQ(engine->StepTimeText, "23:59:55");
            while (engine->StepTimeText != "00:01:15") letters += tick();
        } else {
            while (engine->StepTimeText != "00:00:00") letters += tick();
        }
        EXPECT_EQ(letters, "ST");
        EXPECT_EQ(engine->Tick->RunDate(), (std::array<uint8_t, 3>{24, 3, 1}));
        // The next step of the new day is a plain one.
        const QString now = engine->StepTimeText;
        letters.clear();
        while (engine->StepTimeText == now) letters += tick();
        EXPECT_EQ(letters, "");
        engine->Control->StopExecution();
    }
}

TEST_F(RunEngine, WarteResumesThroughTheRunQueueAfterItsTime) {
    TPSObj* warter = add("Warter", "Makro", ' ', {mark("a"), "warte 5 Sekunden", mark("b")});
    ASSERT_EQ(start(), kStartRunning);
    engine->Macros->QueueObjectRun(warter->Run.ObjIndex);
    EXPECT_EQ(tick(), "a");
    const TDateTime until = warter->Run.WaitUntil;
    while (clock->now() + 30.0 / kMSecsPerDay <= until) EXPECT_EQ(tick(), "");
    // The first tick after the wait queues the macro, and the next drain continues it.
    EXPECT_EQ(tick(), "");
    EXPECT_EQ(engine->Macros->RunQueue, std::vector<int16_t>{warter->Run.ObjIndex});
    EXPECT_EQ(warter->Run.Resume, 1);
    EXPECT_EQ(tick(), "b");
    EXPECT_EQ(warter->Run.Waiting, 0);
}

// A WARTE that ran out just before the run ended leaves its macro waiting to go on behind it; the
// next run starts that macro from its beginning all the same.
TEST_F(RunEngine, NextRunStartsAMacroFromItsBeginningAfterAnUnfinishedWarte) {
    TPSObj* warter = add("Warter", "Makro", ' ', {mark("a"), "warte 5 Sekunden", mark("b")});
    ASSERT_EQ(start(), kStartRunning);
    engine->Macros->QueueObjectRun(warter->Run.ObjIndex);
    EXPECT_EQ(tick(), "a");
    tickPast(warter->Run.WaitUntil);
    ASSERT_EQ(warter->Run.Resume, 1);  // queued to go on, but the run ends first
    engine->Control->StopExecution();

    ASSERT_EQ(start(), kStartRunning);
    engine->Macros->QueueObjectRun(warter->Run.ObjIndex);
    EXPECT_EQ(tick(), "a");
}

TEST_F(RunEngine, StartAndEndMacrosRunInTheirOrder) {
    add("*END", "Makro", ' ', {mark("e"), "Lampe einschalten"});
    add("Uhr", "Makro", ' ', {mark("u")});
    add("*INIT", "Makro", ' ', {mark("i")});
    TPSObj* lampe = add("Lampe", "Licht", 'U');
    lampe->HdwTyp = 1;
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_EQ(trace(), "iu");
    EXPECT_TRUE(ExecRunning);
    EXPECT_TRUE(engine->Control->Timer2->isActive());

    // A paused run resumes without compiling again (a broken line added meanwhile does not stop
    // it), runs "*INIT" and the clock again, and ticks on.
    engine->Control->PauseExecution();
    EXPECT_TRUE(ExecStopped);
    EXPECT_FALSE(engine->Control->Timer2->isActive());
    EXPECT_TRUE(engine->Control->Timer4->isActive());
    obj("Uhr")->Pgm << "-Foo:=1";
    EXPECT_EQ(start(), kStartRunning);
    EXPECT_EQ(trace(), "iuiu");
    EXPECT_TRUE(engine->Control->Timer2->isActive());
    EXPECT_FALSE(ExecStopped);

    // "*END" runs before the timers stop, and what it switched is sent while the run still runs.
    rec().send->sendRequests.clear();
    EXPECT_TRUE(engine->Control->StopExecution());
    EXPECT_EQ(trace(), "iuiue");
    EXPECT_TRUE(rec().send->sendRequests.contains(lampe->ObjName));
    EXPECT_TRUE(rec().send->sendRequests.filter("!").isEmpty());
    EXPECT_FALSE(ExecRunning);
    EXPECT_TRUE(ExecStopped);
    EXPECT_FALSE(engine->Control->Timer2->isActive());
    EXPECT_FALSE(engine->Control->Timer4->isActive());
    EXPECT_TRUE(MessageLines().last().endsWith(" > Ausführung beendet"));

    // After an end, a start prepares a new run, which compiles the broken line.
    TCompileErrorRecord error;
    EXPECT_EQ(engine->Control->StartExecution(error), obj("Uhr")->Run.ObjIndex);
    EXPECT_EQ(error.Kind, kErrorKindCompile);
}

// The main window ends the run while a macro of the scan lets window messages through: the rest
// of that scan does nothing, so no device is switched and no unit is polled after the end.
TEST_F(RunEngine, AnEndWhileAScanMacroRunsEndsThatScanToo) {
    macro("Erst", "a", 1);
    macro("Zweit", "b", 1);
    TPSObj* lampe = add("Lampe", "Licht", 'U');
    lampe->HdwTyp = 1;
    ASSERT_EQ(start(), kStartRunning);
    tick();
    EXPECT_EQ(tick(), "ab");

    engine->Macros->SetVarValue(lampe->Run.OwnSym, 1, 1, kQueueAndSend);
    rec().send->sendRequests.clear();
    // Messages are fetched between statements when the macro clock has moved on: here it moves
    // at every reading, so the first macro of the scan lets the end through.
    static int64_t ms;
    ms = 0;
    SetMacroClock([] { return ms += 1; });
    int pollsAtEnd = -1;
    QTimer::singleShot(0, [&] {
        engine->Control->StopExecution();
        pollsAtEnd = rec().receive->polls;
    });
    tick();
    ASSERT_FALSE(ExecRunning);
    EXPECT_EQ(rec().send->sendRequests, QStringList{});
    EXPECT_EQ(rec().receive->polls, pollsAtEnd);
}

// An end asked before the first statement of a queued macro is made once that macro is left:
// the end macro runs, and neither the rest of that macro nor the macros queued behind it.
TEST_F(RunEngine, AnEndInsideADrainedMacroEndsTheDrainToo) {
    TPSObj* first = add("Erst", "Makro", ' ', {mark("a"), "Schleife:", "GEHEZU Schleife"});
    first->ACode = kACodeEveryTick;
    TPSObj* second = macro("Zweit", "b", kACodeEveryTick);
    add("*END", "Makro", ' ', {mark("e")});
    ASSERT_EQ(start(), kStartRunning);
    static int64_t ms;
    ms = 0;
    SetMacroClock([] { return ms += 1; });
    QTimer::singleShot(0, [&] { engine->Control->QueryEndExecution(); });
    engine->Macros->QueueObjectRun(first->Run.ObjIndex);
    engine->Macros->QueueObjectRun(second->Run.ObjIndex);
    engine->Macros->ProcessRunQueue();
    EXPECT_FALSE(ExecRunning);
    EXPECT_EQ(trace(), "e");
}

TEST_F(RunEngine, EndQuestionAnsweredNoKeepsTheRunGoing) {
    macro("Jeder", "E", 1);
    TPSObj* ender = add("Ender", "Makro", ' ', {mark("x"), "PROGRAMMENDE"});
    ASSERT_EQ(start(), kStartRunning);
    rec().thermostats->thermostatWaiting = true;
    boxAnswer = IdNo;

    EXPECT_FALSE(engine->Control->QueryEndExecution());
    EXPECT_TRUE(ExecRunning);
    EXPECT_TRUE(engine->Control->Timer2->isActive());
    EXPECT_EQ(boxes, QStringList{"Es sind noch nicht alle Daten an die TQW-Raumregler übetragen "
                                 "worden \rSoll trotzdem beendet werden?"});

    // An end statement: the next tick asks the main window to end the run, which asks once; on
    // No the run really goes on and the question does not come back.
    engine->Macros->QueueObjectRun(ender->Run.ObjIndex);
    tick();
    EXPECT_TRUE(engine->EndRequested);
    EXPECT_EQ(tick(), "");
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_FALSE(engine->EndRequested);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tick(), "E");
    EXPECT_EQ(boxes.size(), 2);

    // Yes ends it.
    boxAnswer = IdYes;
    RunEndConfirmed = false;
    EXPECT_TRUE(engine->Control->QueryEndExecution());
    EXPECT_FALSE(ExecRunning);
    EXPECT_TRUE(RunEndConfirmed);
}

TEST_F(RunEngine, StartRefusals) {
    // A macro that does not compile: its object and line, and nothing starts.
    add("Gut", "Makro", ' ', {mark("g")});
    TPSObj* bad = add("Kaputt", "Makro", ' ', {mark("k"), "Foo:=1"});
    TCompileErrorRecord error;
    EXPECT_EQ(engine->Control->StartExecution(error), bad->Run.ObjIndex);
    EXPECT_EQ(error.Kind, kErrorKindCompile);
    EXPECT_LT(error.Code, 0);
    EXPECT_EQ(error.Line, 1);
    EXPECT_FALSE(ExecRunning);
    EXPECT_EQ(engine->Control->Timer2, nullptr);
    EXPECT_TRUE(boxes.isEmpty());

    // No objects at all.
    ResetModelGlobals();
    EXPECT_EQ(start(), kStartNoObjects);
    EXPECT_EQ(boxes, QStringList{"Keine Objekte definiert"});
    EXPECT_FALSE(ExecRunning);
}

// An end macro that fails still lets the run end: the timers stop and the run is over; an
// exception it throws is logged, as the end is often made by the error trap itself.
TEST_F(RunEngine, EndMacroThatFailsStillEndsTheRun) {
    struct Case {
        const char* name;
        QStringList end;
        bool throws;
    };
    const QString deepSum = "Zaehler:=" + QString(15, '(') + "1+1" + QString(15, ')');
    const Case cases[] = {
        {"throws", {mark("a"), "NOSEND(Zaehler)", mark("b")}, true},
        {"cancel in the error box", {mark("a"), deepSum}, false},
        {"abort", {mark("a"), "ABBRUCH", mark("b")}, false},
    };
    add("Zaehler", "Zahl", 'Z');
    TPSObj* end = add("*END");
    boxAnswer = IdCancel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        end->Pgm.clear();
        for (const QString& l : c.end) end->Pgm << "-" + l;
        ClearMessages();
        ASSERT_EQ(start(), kStartRunning);
        SetStatementHandler(Stmt::NoSend, [](const TRunStatements::Run&, TMacroExec&) {
            throw std::runtime_error("Fehler im Ende-Makro");
        });
        EXPECT_NO_THROW(engine->Control->StopExecution());
        SetStatementHandler(Stmt::NoSend, StatementHandlerTable()[Stmt::NoSend]);
        EXPECT_FALSE(ExecRunning);
        EXPECT_FALSE(engine->Control->Timer2->isActive());
        EXPECT_EQ(trace(), "a");
        EXPECT_TRUE(MessageLines().last().endsWith("Ausführung beendet"));
        EXPECT_EQ(MessageLines().filter(" Fehler im Makro *END: Fehler im Ende-Makro").size(),
                  c.throws ? 1 : 0);
    }
}

// A project with more objects than a run has places is refused whole with the limit named; one
// at the limit runs, its last object too.
TEST_F(RunEngine, ProjectBeyondTheLastPlaceIsRefused) {
    // Objects of no type declare no symbols, so the symbol table does not limit them first.
    for (int i = 0; ObjectList.Count() < kMaxRunObjects - 1; ++i)
        add(QStringLiteral("O%1").arg(i), "Undefiniert", ' ');
    add("Letztes", "Makro", ' ', {"PROGRAMMENDE"});
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_TRUE(boxes.isEmpty());
    TPSObj* last = obj("Letztes");
    EXPECT_EQ(last->Run.ObjIndex, kMaxRunObjects - 1);
    engine->Macros->RunMacro(last->Handle);
    EXPECT_TRUE(engine->EndRequested);  // the last place runs
    engine->Control->StopExecution();

    add("Zuviel", "Undefiniert", ' ');
    ASSERT_EQ(start(), kStartTooManyObjects);
    EXPECT_EQ(boxes, QStringList{"Das Projekt hat 30001 Objekte. Ausgeführt werden können "
                                 "höchstens 30000 Objekte."});
    EXPECT_FALSE(ExecRunning);
    EXPECT_EQ(engine->RunObjectList.Count(), kMaxRunObjects);  // the last run's, untouched
}

TEST_F(RunEngine, StatusTextGoesAwayTenToFifteenSecondsAfterItAppeared) {
    // Status texts of the engine land in the panel that the 5-second step reads, as in the window.
    struct PanelServices : RecordingServices {
        StatusPanelView* panel = nullptr;
        void ShowStatusText(const QString& text) override {
            RecordingServices::ShowStatusText(text);
            panel->text = text;
        }
    } panelServices;
    StatusPanelView view;
    panelServices.panel = &view;
    engine->View = &view;
    engine->Services = &panelServices;
    ESInfo.InterfaceFound = false;
    const auto shownFor = [&] {
        const TDateTime shown = clock->now();
        while (!view.text.isEmpty()) tick();
        return MilliSecondsBetween(shown, clock->now());
    };
    // A run without interface says so in the panel once it runs, and the text goes the same way
    // as any other.
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_EQ(panelServices.statusTexts, QStringList{"Schnittstelle ist nicht aktiv"});
    EXPECT_EQ(view.text, "Schnittstelle ist nicht aktiv");
    for (const char* text : {"", "Zeitüberschreitung"}) {
        if (*text) view.text = text;
        const int64_t ms = shownFor();
        EXPECT_GE(ms, 10000) << text;
        EXPECT_LE(ms, 15100) << text;
    }
    engine->View = DefaultRunView();
    engine->Services = &services;
}

TEST_F(RunEngine, RefreshRunsTheQueueAndObjectTickAndKeepsTheTickBusyFlag) {
    TPSObj* m = add("Klick", "Makro", ' ', {mark("k")});
    ASSERT_EQ(start(), kStartRunning);
    for (bool busy : {false, true}) {
        engine->Macros->QueueObjectRun(m->Run.ObjIndex);
        engine->Tick->SetTickBusy(busy);
        const int sends = rec().send->sendPasses;
        engine->Tick->RefreshNow();
        EXPECT_EQ(engine->Tick->TickBusy(), busy);
        EXPECT_EQ(rec().send->sendPasses, sends + 1);
    }
    EXPECT_EQ(trace(), "kk");
}

TEST_F(RunEngine, PlaceholdersAreReplacedByTheValuesTheyName) {
    add("Lampe", "Licht", 'U');
    add("T", "Zeichen", 'S');
    ASSERT_EQ(start(), kStartRunning);
    engine->Macros->SetVarValue(sym("LAMPE.LAMPE"), 1, 1, kNoQueueNoSend);
    engine->Macros->SetVarString(sym("T.T"), "x%<T>");
    struct Case {
        const char* in;
        QString out;
    };
    const Case cases[] = {
        {"Licht ist %<Lampe>.", "Licht ist an."},
        {"%<lampe.lampe>", "an"},
        {"%<zwei Worte>", "ZWEI_WORTE.ZWEI_WORTE"},
        {"ohne %<Ende", "ohne %<Ende"},
        // A value that names itself stops after 32 replacements.
        {"%<T>", QString(32, u'x') + "%<T>"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine->Control->ExpandPlaceholders(c.in), c.out) << c.in;
}

TEST_F(RunEngine, IOLogAppendsAndAFolderThatFailsIsLogged) {
    QTemporaryDir dir;
    DataDir = dir.path() + "/";
    engine->Control->OpenIOLog();
    ASSERT_TRUE(engine->Control->IOLogOpen());
    engine->Control->WriteIOLog("eins");
    engine->Control->CloseIOLog();
    engine->Control->OpenIOLog();
    engine->Control->WriteIOLog("zwei");
    engine->Control->CloseIOLog();
    QFile f(dir.filePath("IOLog.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("eins\r\nzwei\r\n"));

    DataDir = dir.filePath("fehlt") + "/";
    engine->Control->OpenIOLog();
    EXPECT_FALSE(engine->Control->IOLogOpen());
    EXPECT_TRUE(MessageLines().last().endsWith(" >Log-Datei konnte nicht geöffnet werden " +
                                               dir.filePath("fehlt") + "/IOLog.txt"));
}

// A full disk: the first line that cannot be written is reported once, " > " and the message with
// the file's name, and the log closes instead of adding a report for every telegram of the run.
TEST_F(RunEngine, IOLogThatCannotBeWrittenIsReportedOnceAndClosed) {
    QTemporaryDir dir;
    DataDir = dir.path() + "/";
    const QString path = dir.filePath("IOLog.txt");
    ASSERT_TRUE(QFile::link("/dev/full", path));
    engine->Control->OpenIOLog();
    ASSERT_TRUE(engine->Control->IOLogOpen());
    ClearMessages();
    for (int i = 0; i < 3; ++i) engine->Control->WriteIOLog("Zeile");
    EXPECT_EQ(MessageLines().size(), 1);
    EXPECT_TRUE(MessageLines().value(0).endsWith(" > Fehler beim Schreiben der Datei  IOLog.txt"))
        << MessageLines().value(0).toStdString();
    EXPECT_FALSE(engine->Control->IOLogOpen());
}

}  // namespace

// The run ended and started again from the message processing of a running macro (both buttons
// answer while a macro runs): the new run drops the decoded forms, but the macro still reads its
// own, which must stay alive until it ends (the sanitizer build reports a read of the freed form).
TEST_F(RunTest, RunRestartedWhileAMacroRunsKeepsItsDecodedForm) {
    add("Zaehler", "Zahl", 'Z');
    add("Warten", "Makro", ' ',
        {"Start:", "WENN Zaehler=0 DANN", "GEHEZU Start", "ENDEWENN", mark("e")});
    ASSERT_EQ(start(), kStartRunning);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this] {
            engine->Control->StopExecution();
            ASSERT_EQ(start(), kStartRunning);
            engine->Macros->SetVarValue(sym("ZAEHLER.ZAEHLER"), 1, 1, kNoQueueNoSend);
        },
        Qt::QueuedConnection);
    run("Warten");
    EXPECT_EQ(trace(), "e");
    EXPECT_FALSE(engine->Macros->MacroRunning);
}
