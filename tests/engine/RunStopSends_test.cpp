// What a run sends around its macros and its stops, against the serial converter simulator on a
// real pseudo-terminal pair: the frames that wait for the radio spacing when a run ends or pauses
// leave at the spacing before the stop command, and a macro woken in the middle of its work sends
// nothing until it is done.
#include <QCoreApplication>
#include <QMetaObject>
#include <functional>
#include <stdexcept>

#include "ConverterRunFixture.h"
#include "engine/Handlers.h"
#include "engine/RunTick.h"
#include "engine/Statements.h"

namespace {

// The actor frames the simulator received, in order: their hex.
QStringList actorFrames(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("rx 81 09 04"))) continue;
        const qsizetype at = line.lastIndexOf(QLatin1String(" @"));
        out << line.mid(3, at < 0 ? -1 : at - 3);
    }
    return out;
}

// When the program handed each telegram to the transport, stamped where it sends (the run's
// figures change with every telegram sent): the object and the real milliseconds. A busy machine
// may let the simulator read a frame late and the next at once; these stamps do not move with it.
class SendStamps : public TRunStateObserver {
public:
    explicit SendStamps(TIntRun& engine) : engine_(engine) {
        clock_.start();
        engine_.Observe(this);
    }
    ~SendStamps() override { engine_.StopObserving(this); }
    SendStamps(const SendStamps&) = delete;
    SendStamps& operator=(const SendStamps&) = delete;
    void RunStateChanged(TRunChange change) override {
        if (change != TRunChange::Figures || SendStats.Count == count_) return;
        count_ = SendStats.Count;
        sent.push_back({SendStats.LastName, clock_.elapsed()});
    }
    struct Sent {
        QString name;
        qint64 ms = 0;
    };
    std::vector<Sent> sent;

private:
    TIntRun& engine_;
    QElapsedTimer clock_;
    int32_t count_ = SendStats.Count;
};

// ---- A stop with frames waiting for the radio spacing ------------------------------------------

// The actor frames the simulator received before the first stop command are `expected`, in
// order, and the stop comes after the last of them; the program sent them at least the radio
// spacing apart, `gapsMs` (the least gap before each frame after the first) where more is meant.
void ExpectFramesAtTheSpacingThenTheStop(const QStringList& seen, const QStringList& expected,
                                         const SendStamps& stamps,
                                         const std::vector<double>& gapsMs = {}) {
    const qsizetype stop = seen.indexOf(QStringLiteral("cmd 151"));
    ASSERT_GE(stop, 0);
    EXPECT_EQ(actorFrames(seen.mid(0, stop)), expected) << seen.join('\n').toStdString();
    // No frame of the end comes after the stop.
    EXPECT_TRUE(actorFrames(seen.mid(stop)).isEmpty()) << seen.join('\n').toStdString();
    // The stamps are taken right after each write: a stamp held up by the machine shortens the
    // gap after it by that delay only. Frames sent without the spacing leave within a few
    // milliseconds of each other, far below this margin.
    const double spacingMs = kRadioSpacingDays * kMSecsPerDay;
    constexpr double kStampDelayMs = 100;
    std::vector<qint64> at;
    for (const SendStamps::Sent& s : stamps.sent)
        if (s.name.startsWith(QLatin1String("Lampe"))) at.push_back(s.ms);
    ASSERT_EQ(at.size(), static_cast<size_t>(expected.size()));
    for (size_t k = 1; k < at.size(); ++k) {
        const double least = k - 1 < gapsMs.size() ? gapsMs[k - 1] : spacingMs;
        EXPECT_GE(static_cast<double>(at[k] - at[k - 1]), least - kStampDelayMs) << "frame " << k;
    }
}

struct StopCase {
    const char* name;
    bool endMacro;  // "*END" switches the actors; else a macro of the last tick does
    bool pause;     // the run pauses rather than ends
};

class StopWithFramesWaiting : public ConverterRun,
                              public ::testing::WithParamInterface<StopCase> {};

// Three actors switched at once: only the first frame may leave at once. The other two leave at
// the radio spacing as the converter sees them, in order, and the units hear the stop after them.
TEST_P(StopWithFramesWaiting, TheFramesLeaveAtTheSpacingThenTheStop) {
    const StopCase& c = GetParam();
    QStringList expected;
    QStringList lines;
    for (uint8_t i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("Lampe%1").arg(i);
        bound(name, "Licht", 'U', 201, {0x0A, 0x0B, i, 0}, 1);
        lines << name + QStringLiteral(" einschalten");
        expected << QString::fromStdString(hexOf(actorFrame(i, 0x11)));
    }
    add(c.endMacro ? "*END" : "Alle", "Makro", ' ', lines);
    startRun();
    ASSERT_TRUE(waitFor("cmd 150"));
    tell("stamps 0");
    SendStamps stamps(*engine);
    if (!c.endMacro) {
        // The last tick before the stop runs the macro and sends what it can.
        engine->Macros->RunMacro(obj("Alle")->Handle);
        engine->Tick->ObjectTick();
    }
    if (c.pause)
        engine->Control->PauseExecution();
    else
        engine->Control->StopExecution();
    ASSERT_TRUE(waitFor("cmd 151")) << seen.join('\n').toStdString();

    ExpectFramesAtTheSpacingThenTheStop(seen, expected, stamps);
    EXPECT_EQ(ExecRunning, c.pause);
}

INSTANTIATE_TEST_SUITE_P(RunStopSends, StopWithFramesWaiting,
                         ::testing::Values(StopCase{"EndMacro", true, false},
                                           StopCase{"EndAfterTheLastTick", false, false},
                                           StopCase{"PauseAfterTheLastTick", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The end macro on every way a run ends -----------------------------------------------------

enum class EndWay {
    Own,
    PauseThenEnd,
    ProgramEnd,
    Abort,
    CancelInErrorBox,
    EndInLoopingMacro,
    EndTwiceInLoopingMacro,
    ErrorTrapRestart
};

struct EndWayCase {
    const char* name;
    EndWay way;
    QStringList macro;  // the macro "Ablauf" that runs before the end; empty: none
    bool waitInEnd;     // "*END" waits a second after its first actor
};

class EndMacroOnEveryEnd : public ConverterRun, public ::testing::WithParamInterface<EndWayCase> {};

// However the run ends, "*END" runs on its own after the running macro was left, and the three
// actors it switches leave at the radio spacing before the units hear the stop. A WARTE in it
// waits, and the rest of it runs after the wait.
TEST_P(EndMacroOnEveryEnd, ItsFramesLeaveAtTheSpacingThenTheStop) {
    const EndWayCase& c = GetParam();
    QStringList expected;
    QStringList lines;
    for (uint8_t i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("Lampe%1").arg(i);
        bound(name, "Licht", 'U', 201, {0x0A, 0x0B, i, 0}, 1);
        lines << name + QStringLiteral(" einschalten");
        expected << QString::fromStdString(hexOf(actorFrame(i, 0x11)));
    }
    std::vector<double> gapsMs;
    if (c.waitInEnd) {
        // The second frame leaves a second after the WARTE, the first up to a spacing
        // after it.
        lines.insert(1, QStringLiteral("warte 1 Sekunden"));
        gapsMs.push_back(1000 - kRadioSpacingDays * kMSecsPerDay);
    }
    add("*END", "Makro", ' ', lines);
    if (!c.macro.isEmpty()) add("Ablauf", "Makro", ' ', c.macro)->VarDef << Var("z", "Zahl", "0");
    startRun();
    ASSERT_TRUE(waitFor("cmd 150"));
    tell("stamps 0");
    auto stamps = std::make_unique<SendStamps>(*engine);
    const auto runAblauf = [&] { engine->Macros->RunMacro(obj("Ablauf")->Handle); };
    switch (c.way) {
        case EndWay::Own:
            engine->Control->QueryEndExecution();
            break;
        case EndWay::PauseThenEnd:
            // The pause tells the units of its own; what the end sends is seen after that.
            engine->Control->PauseExecution();
            ASSERT_TRUE(waitFor("cmd 151"));
            tell("stamps 0");
            stamps = std::make_unique<SendStamps>(*engine);
            engine->Control->QueryEndExecution();
            break;
        case EndWay::ProgramEnd:
        case EndWay::Abort:
        case EndWay::CancelInErrorBox:
            boxAnswer = IdCancel;
            runAblauf();
            engine->Tick->Timer2Timer();  // the tick after it asks for the end
            break;
        case EndWay::EndInLoopingMacro:
            // "Beenden" clicked while the macro loops: handled between two of its statements.
            QMetaObject::invokeMethod(
                qApp, [&] { engine->Shell->EndExecution(*engine); }, Qt::QueuedConnection);
            runAblauf();
            break;
        case EndWay::EndTwiceInLoopingMacro:
            // Clicked twice: the second click comes while the first end is being made.
            for (int i = 0; i < 2; ++i)
                QMetaObject::invokeMethod(
                    qApp, [&] { engine->Shell->EndExecution(*engine); }, Qt::QueuedConnection);
            runAblauf();
            break;
        case EndWay::ErrorTrapRestart: {
            // A statement throws in the tick; the error trap ends the run and starts it again.
            SetStatementHandler(Stmt::NoSend, [](const TRunStatements::Run&, TMacroExec&) {
                throw std::runtime_error("Fehler im Timer");
            });
            EXPECT_ANY_THROW(runAblauf());
            SetStatementHandler(Stmt::NoSend, StatementHandlerTable()[Stmt::NoSend]);
            EXPECT_TRUE(engine->Control->QueryEndExecution());
            TCompileErrorRecord error;
            EXPECT_EQ(engine->Control->StartExecution(error), kStartRunning);
            break;
        }
    }
    ASSERT_TRUE(waitFor("cmd 151")) << seen.join('\n').toStdString();
    ExpectFramesAtTheSpacingThenTheStop(seen, expected, *stamps, gapsMs);
    EXPECT_EQ(ExecRunning, c.way == EndWay::ErrorTrapRestart);
    EXPECT_FALSE(engine->Macros->InMacro());
}

const QString kDeepSum = "z:=" + QString(15, '(') + "1+1" + QString(15, ')');  // an error

const QStringList kLoop{"Schleife:", "z:=z+1", "GEHEZU Schleife"};

const QStringList kProgramEnd{"PROGRAMMENDE", "z:=1"};
const QStringList kAbort{"ABBRUCH", "z:=1"};
const QStringList kThrows{"NOSEND(Lampe1)"};

// clang-format off
const EndWayCase kEndWays[] = {
    // name                         way                             "Ablauf"     WARTE
    {"OwnEnd",                       EndWay::Own,                    {},          false},
    {"PauseThenEnd",                 EndWay::PauseThenEnd,           {},          false},
    {"Programmende",                 EndWay::ProgramEnd,             kProgramEnd, false},
    {"Abbruch",                      EndWay::Abort,                  kAbort,      false},
    {"CancelInErrorBox",             EndWay::CancelInErrorBox,       {kDeepSum},  false},
    {"BeendenInLoopingMacro",        EndWay::EndInLoopingMacro,      kLoop,       false},
    {"BeendenTwiceInLoopingMacro",   EndWay::EndTwiceInLoopingMacro, kLoop,       false},
    {"ErrorTrapRestart",             EndWay::ErrorTrapRestart,       kThrows,     false},
    {"WarteInEndAtOwnEnd",           EndWay::Own,                    {},          true},
    {"WarteInEndAfterPause",         EndWay::PauseThenEnd,           {},          true},
    {"WarteInEndAfterAbbruch",       EndWay::Abort,                  kAbort,      true},
    {"WarteInEndAfterBeenden",       EndWay::EndInLoopingMacro,      kLoop,       true},
    {"WarteInEndAtErrorTrapRestart", EndWay::ErrorTrapRestart,       kThrows,     true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(RunStopSends, EndMacroOnEveryEnd, ::testing::ValuesIn(kEndWays),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A macro woken while it works ---------------------------------------------------------------

// Wakes the run (as the transport's data signal does, queued) when the object's value changes:
// the refresh then runs between two statements of the macro that changed it.
struct WakeOnChange : TChangeNotifier {
    std::function<void()> wake;
    int objIndex = -1;
    void NoteObjectChange(int index) override {
        if (index != objIndex || !wake) return;
        QMetaObject::invokeMethod(qApp, wake, Qt::QueuedConnection);
        wake = nullptr;  // once
    }
};

struct PumpCase {
    const char* name;
    QStringList lines;          // the lamp's change first; the wake-up comes after it
    std::vector<uint8_t> sent;  // the commands the lamp's frames carry, in order
};

class MacroWokenWhileItWorks : public ConverterRun,
                               public ::testing::WithParamInterface<PumpCase> {};

TEST_P(MacroWokenWhileItWorks, SendsOnlyWhatItLeftAfterItsEnd) {
    const PumpCase& c = GetParam();
    TPSObj* lampe = bound("Lampe", "Licht", 'U', 201, {0x0A, 0x0B, 0x01, 0}, 1);
    bound("Marke", "Licht", 'U', 201, {0x0A, 0x0B, 0x02, 0}, 1);
    // The lamp's change, then a loop that lets the window messages through until the wake-up
    // has come, then the rest.
    QStringList lines{c.lines.first(), "Schleife:", "WENN w=0 DANN", "GEHEZU Schleife", "ENDEWENN"};
    lines += c.lines.mid(1);
    add("Makro", "Makro", ' ', lines)->VarDef << Var("w", "Zahl", "0");
    startRun();
    ASSERT_TRUE(waitFor("cmd 150"));
    WakeOnChange waker;
    waker.objIndex = engine->RunObjectList.IndexOf(QStringLiteral("Lampe"));
    int refreshesInMacro = 0;
    waker.wake = [&] {
        if (engine->Macros->MacroRunning) ++refreshesInMacro;
        engine->Tick->RefreshNow();
        engine->Macros->SetVarValue(sym("MAKRO.W"), 1, 1, kNoQueueNoSend);
    };
    TChangeNotifier* before = engine->Notifier;
    engine->Notifier = &waker;
    // The line has been quiet: a frame could leave at once.
    LastRadioTime = Now() - 2 * kRadioSpacingDays;

    engine->Macros->RunMacro(obj("Makro")->Handle);
    engine->Notifier = before;
    QCoreApplication::processEvents();  // a wake-up the macro missed goes now, not later
    EXPECT_EQ(refreshesInMacro, 1);
    // The ticks after the macro, then a marker frame: whatever the lamp sends is in by then.
    for (int i = 0; i < 3; ++i) engine->Tick->Timer2Timer();
    engine->Macros->SetVarValue(obj("Marke")->Run.OwnSym, 1, 1, kQueueAndSend);
    const QString marker = rxLine(actorFrame(0x02, 0x11));
    ASSERT_TRUE(tickUntil(marker)) << seen.join('\n').toStdString();

    std::vector<uint8_t> sent;
    for (uint8_t command : {0x11, 0x00})
        for (const QString& line : seen)
            if (line == rxLine(actorFrame(0x01, command))) sent.push_back(command);
    EXPECT_EQ(sent, c.sent) << seen.join('\n').toStdString();
    EXPECT_EQ(lampe->Run.SendReq, 0);
}

INSTANTIATE_TEST_SUITE_P(RunStopSends, MacroWokenWhileItWorks,
                         ::testing::Values(
                             // On and off again: only the last value leaves, once.
                             PumpCase{"Pulse", {"Lampe einschalten", "Lampe ausschalten"}, {0x00}},
                             // Switched, then told not to send: nothing leaves.
                             PumpCase{"NoSend", {"Lampe einschalten", "NOSEND(Lampe)"}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
