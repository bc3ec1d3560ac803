// The 2300-ms time-out of a macro on the real clock: loops over statements that wait on the
// outside world (a file written, a script run by the real PHP host) end within seconds, one slow
// statement in a short macro does not, "Anhalten" and "Beenden" reach such a loop in a run, and
// an end macro that waits in a loop still lets the run end.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "HandlerFixture.h"
#include "engine/InitPHP.h"
#include "engine/RunControl.h"

namespace {

// Fails a test that would otherwise hang: after `ms` of real time `onFire` runs on the GUI thread
// (a running macro lets its timer through between statements); should not even that come, the
// thread ends the test program after four times as long.
class Watchdog {
public:
    Watchdog(int ms, std::function<void()> onFire) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this, onFire = std::move(onFire)] {
            fired = true;
            onFire();
        });
        timer_.start(ms);
        hard_ = std::thread([this, ms] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, std::chrono::milliseconds(4 * ms),
                                [this] { return over_; })) {
                std::fputs("Watchdog: the test hangs\n", stderr);
                std::abort();
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            over_ = true;
        }
        done_.notify_all();
        hard_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    bool fired = false;

private:
    QTimer timer_;
    std::thread hard_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool over_ = false;
};

// The recorders of the engine's services, with the real milliseconds at which the first time-out
// was told: stamped where the program reports it, so that what a busy machine does after it (the
// statement still running, the end of the run) does not count.
struct TimeOutStamp : RecordingServices {
    QElapsedTimer clock;
    qint64 timeOutAt = -1;
    void start() {
        statusTexts.clear();
        timeOutAt = -1;
        clock.start();
    }
    void ShowStatusText(const QString& text) override {
        RecordingServices::ShowStatusText(text);
        if (timeOutAt < 0 && text.startsWith(QStringLiteral("Zeitüberschreitung")))
            timeOutAt = clock.elapsed();
    }
};

// A macro that loops is broken off by the watchdog well after the time-out should have ended it.
constexpr int kWatchdogMs = 20000;
// The time-out leaves out at most 2300 ms of what statements waited, and counts 2300 ms: such a
// loop ends after about 4.6 s, within 5 s on a quiet machine. A machine busy with other tests
// stretches the last statements (5.3 s seen with eight test programs beside it under the
// sanitizers); the fault, a loop that runs on for a minute and more, fails either bound.
constexpr int kLoopEndsWithinMs = 7000;
// Loops whose every pass writes a file wait on the disk, which a machine busy with other tests
// makes slowest of all (10.5 s seen once at a load of 21 on eight cores).
constexpr int kDiskLoopEndsWithinMs = 14000;

class RealClockTimeOut : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        SetProgramDir(QCoreApplication::applicationDirPath());
        ASSERT_EQ(LoadPhpLibrary(), 1) << "libphp4App.so beside the tests";
        sub = add("Sub");
        sub->VarDef << Var("t", "Zeichen", "") << Var("u", "Zeichen", "");
    }
    void TearDown() override {
        FreePhpLibrary();
        HandlerTest::TearDown();
    }
    // Compiles "M" (and "Sub") and runs "M" with the real services; the real milliseconds it
    // took.
    qint64 runOnTheRealClock(const QStringList& lines, const QStringList& subLines) {
        sub->Pgm.clear();
        for (const QString& l : subLines) sub->Pgm << "-" + l;
        build(lines);
        engine->Macro = DefaultMacroServices();
        engine->Services = &stamp;
        setText("t", "schleife.txt");
        setText("u", "Zeile");
        engine->Macros->SetVarString(sym("Sub.t"), "aufruf.txt");
        engine->Macros->SetVarString(sym("Sub.u"), "Zeile");
        ClearMessages();
        Watchdog watchdog(kWatchdogMs, [this] { engine->Macros->AbortMacro = true; });
        stamp.start();
        runM();
        const qint64 ms = stamp.clock.elapsed();
        EXPECT_FALSE(watchdog.fired) << "the macro still ran after " << kWatchdogMs << " ms";
        engine->Macros->AbortMacro = false;
        return ms;
    }
    qsizetype timeOuts() const {
        return stamp.statusTexts.filter("Zeitüberschreitung bei Makro M").size();
    }
    TPSObj* sub = nullptr;
    TimeOutStamp stamp;
};

// Nearly all the time of these loops is the statement's own: they end by the time-out within
// seconds, with its text once, and not by the watchdog.
TEST_F(RealClockTimeOut, LoopsOverWaitingStatementsEndWithinSeconds) {
    struct Case {
        const char* name;
        QStringList macro;
        QStringList sub;
    };
    const Case cases[] = {
        {"a file written", {"Start:", "SCHREIBEDATEI(t,u)", "GEHEZU Start"}, {}},
        {"a script that runs", {"Start:", "<?PHP", "usleep(2000);", "?>", "GEHEZU Start"}, {}},
        {"a script that fails", {"Start:", "<?PHP", "$a = ;", "?>", "GEHEZU Start"}, {}},
        {"a call that writes a file",
         {"Start:", "AUFRUFEN(Sub)", "GEHEZU Start"},
         {"SCHREIBEDATEI(t,u)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOnTheRealClock(c.macro, c.sub);
        EXPECT_GE(stamp.timeOutAt, 0);
        EXPECT_LT(stamp.timeOutAt, kDiskLoopEndsWithinMs);
        EXPECT_EQ(timeOuts(), 1);
        EXPECT_EQ(MessageLines().filter("Zeitüberschreitung bei Makro M").size(), 1);
    }
}

// What a statement waits is left out: a script of 1.5 s in a short macro, also in a called one,
// does not time the macro out, and the macro runs to its end.
TEST_F(RealClockTimeOut, OneSlowStatementIsNotTimedOut) {
    const QStringList slow{"<?PHP", "usleep(1500000);", "?>"};
    const struct {
        const char* name;
        QStringList macro;
        QStringList sub;
    } cases[] = {
        {"in the macro", QStringList(slow) << "n:=1", {}},
        {"in a called macro", {"AUFRUFEN(Sub)", "n:=1"}, slow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 ms = runOnTheRealClock(c.macro, c.sub);
        EXPECT_GE(ms, 1500);
        EXPECT_EQ(timeOuts(), 0) << stamp.statusTexts.join('|').toStdString();
        EXPECT_EQ(intOf("M.N"), 1);
    }
}

// A script that sleeps is ended on the real clock as one that computes is on the CPU's: alone
// after 2 s, the macro going on after it with the script's error told as a failed script's; in a
// loop each pass gets no more than the time its macro has left, and the macro ends by the
// time-out within the 4.6 s a macro may hold the program.
TEST_F(RealClockTimeOut, ASleepingScriptIsEndedOnTheRealClock) {
    const struct {
        const char* name;
        QStringList macro;
        bool timesOut;
    } cases[] = {
        {"sleep(30) alone", {"<?PHP", "sleep(30);", "?>", "n:=1"}, false},
        {"a loop over sleep(3)", {"Start:", "<?PHP", "sleep(3);", "?>", "GEHEZU Start"}, true},
    };
    static const QRegularExpression ended(
        QStringLiteral("Maximum execution time of (\\d+) ms real time exceeded"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 ms = runOnTheRealClock(c.macro, {});
        const QStringList failed = stamp.statusTexts.filter("Script-Error in Makro M: ");
        ASSERT_FALSE(failed.isEmpty()) << stamp.statusTexts.join('|').toStdString();
        int toldMs = 0;
        for (const QString& text : failed) {
            const QRegularExpressionMatch m = ended.match(text);
            ASSERT_TRUE(m.hasMatch()) << text.toStdString();
            toldMs += m.captured(1).toInt();
        }
        if (c.timesOut) {
            // The passes had 2000, 2000 and what was left of the macro's time.
            EXPECT_EQ(timeOuts(), 1);
            EXPECT_GE(stamp.timeOutAt, 0);
            EXPECT_LT(stamp.timeOutAt, kLoopEndsWithinMs);
            EXPECT_LE(toldMs, 2 * kMacroTimeoutMs);
            EXPECT_LT(ended.match(failed.last()).captured(1).toInt(), 2000);
        } else {
            EXPECT_EQ(toldMs, 2000);
            EXPECT_EQ(timeOuts(), 0);
            EXPECT_EQ(intOf("M.N"), 1);
            EXPECT_LT(ms, 3500);
        }
    }
}

// A run whose macro "Takt", started at every tick, loops over writing a file: "Anhalten" and
// "Beenden" clicked while it loops are handled between its statements. After the pause the loop
// ends by the time-out and is not started again; the end stops it at once.
class RunLoopTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetSettings();
        ResetLinkGlobals();
        ClearMessages();
        ASSERT_TRUE(data.isValid());
        DataDir = data.path();
        engine = std::make_unique<TIntRun>(SymbolTable);
        engine->Services = &stamp;
    }
    void TearDown() override {
        if (ExecRunning) engine->Control->StopExecution();
        EngineTest::TearDown();
    }
    qint64 fileSize() const { return QFileInfo(data.filePath("takt.txt")).size(); }
    QTemporaryDir data;
    TimeOutStamp stamp;
};

TEST_F(RunLoopTest, AnhaltenAndBeendenReachALoopOverAWrite) {
    add("Takt", "Makro", ' ', {"t:=\"takt.txt\"", "Start:", "SCHREIBEDATEI(t,t)", "GEHEZU Start"})
            ->VarDef
        << Var("t", "Zeichen", "");
    obj("Takt")->ACode = kACodeEveryTick;
    for (const bool pause : {true, false}) {
        SCOPED_TRACE(pause ? "Anhalten" : "Beenden");
        QFile::remove(data.filePath("takt.txt"));
        TCompileErrorRecord error;
        ASSERT_EQ(engine->Control->StartExecution(error), kStartRunning);
        stamp.start();
        QElapsedTimer& clock = stamp.clock;
        bool clicked = false, clickedInMacro = false;
        qint64 clickedAt = 0;
        QTimer::singleShot(500, [&] {
            clicked = true;
            clickedAt = clock.elapsed();
            clickedInMacro = engine->Macros->InMacro();
            if (pause)
                engine->Control->PauseExecution();
            else
                engine->Shell->EndExecution(*engine);
        });
        {
            Watchdog watchdog(kWatchdogMs, [this] { engine->Macros->AbortMacro = true; });
            while (!clicked || engine->Macros->InMacro()) QCoreApplication::processEvents();
            EXPECT_FALSE(watchdog.fired);
        }
        const qint64 leftAt = clock.elapsed();
        EXPECT_TRUE(clickedInMacro);
        EXPECT_GT(fileSize(), 0);
        if (pause) {
            // The first tick starts the loop 30 ms after the start.
            EXPECT_GE(stamp.timeOutAt, 0);
            EXPECT_LT(stamp.timeOutAt, kLoopEndsWithinMs + 500);
            EXPECT_LE(stamp.timeOutAt, leftAt);
            EXPECT_EQ(stamp.statusTexts.filter("Zeitüberschreitung bei Makro Takt").size(), 1);
            EXPECT_TRUE(ExecRunning);
            // Paused, nothing starts the loop again.
            const qint64 size = fileSize();
            QElapsedTimer quiet;
            quiet.start();
            while (quiet.elapsed() < 300) QCoreApplication::processEvents();
            EXPECT_EQ(fileSize(), size);
            engine->Control->StopExecution();
        } else {
            EXPECT_LT(leftAt - clickedAt, 1000);
            EXPECT_EQ(stamp.statusTexts.filter("Zeitüberschreitung").size(), 0);
        }
        EXPECT_FALSE(ExecRunning);
    }
}

// The run's tick around a macro whose script sleeps 30 s, started at every tick: "Puls", also
// started at every tick, counts the ticks the run makes. The tick stands still only while the
// macro runs, never longer than the 4.6 s a macro may take.
TEST_F(RunLoopTest, TheTickComesBackAroundASleepingScript) {
    SetProgramDir(QCoreApplication::applicationDirPath());
    DataDir = data.path();  // the program folder's defaults replaced it
    // "Puls" first: in every tick it counts before "Takt" holds the tick.
    add("Puls", "Makro", ' ', {"n:=n+1"})->VarDef << Var("n", "Zahl", "0");
    add("Takt", "Makro", ' ', {"Start:", "<?PHP", "sleep(30);", "?>", "GEHEZU Start"});
    obj("Takt")->ACode = kACodeEveryTick;
    obj("Puls")->ACode = kACodeEveryTick;
    TCompileErrorRecord error;
    ASSERT_EQ(engine->Control->StartExecution(error), kStartRunning);
    ASSERT_TRUE(PhpLibraryLoaded());
    const int puls = SymbolTable.IndexOf("PULS.N");
    auto count = [&] {
        double r = 0;
        int32_t i = 0;
        engine->Macros->GetVarValue(puls, r, i);
        return i;
    };
    QElapsedTimer clock;
    clock.start();
    qint64 lastChange = 0, longestStill = 0;
    int last = count(), changes = 0;
    {
        Watchdog watchdog(kWatchdogMs * 2, [this] { engine->Macros->AbortMacro = true; });
        // A timer of our own sees the count whenever the program handles its events.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            const int now = count();
            if (now == last) return;
            longestStill = std::max(longestStill, clock.elapsed() - lastChange);
            lastChange = clock.elapsed();
            last = now;
            ++changes;
        });
        look.start(10);
        while (clock.elapsed() < 10000 && !watchdog.fired) QCoreApplication::processEvents();
        EXPECT_FALSE(watchdog.fired);
    }
    longestStill = std::max(longestStill, clock.elapsed() - lastChange);
    engine->Control->StopExecution();
    EXPECT_GE(changes, 2);
    EXPECT_LT(longestStill, kLoopEndsWithinMs);
    std::printf("The tick stood still at most %lld ms, %d ticks counted in 10 s\n",
                static_cast<long long>(longestStill), changes);
    EXPECT_GE(stamp.statusTexts.filter("Zeitüberschreitung bei Makro Takt").size(), 1);
}

// A macro started at every tick whose statements fail in a loop (a script, a write of a
// character the file's code page lacks, a program that is not there): each error is in the
// message file once for the run, however often it came, and the run's end tells how often it
// came again, once.
TEST_F(RunLoopTest, AnErrorInALoopIsInTheMessageFileOncePerRun) {
    SetProgramDir(QCoreApplication::applicationDirPath());
    DataDir = data.path();  // the program folder's defaults replaced it
    ResetMessageLog();
    EinstData.WRITEMSGFILE = true;
    add("Takt", "Makro", ' ',
        {"t:=\"fehler.txt\"", "p:=\"/nirgends/programm\"", "Start:", "SCHREIBEDATEI(t,u)",
         "STARTWIN(p)", "<?PHP", "$a = ;", "?>", "GEHEZU Start"})
            ->VarDef
        << Var("t", "Zeichen", "") << Var("u", "Zeichen", "") << Var("p", "Zeichen", "");
    obj("Takt")->ACode = kACodeEveryTick;
    TCompileErrorRecord error;
    ASSERT_EQ(engine->Control->StartExecution(error), kStartRunning);
    // A text the macro's own source could not hold: set before the first tick starts it.
    engine->Macros->SetVarString(SymbolTable.IndexOf("TAKT.U"), QStringLiteral("Ω"));
    stamp.start();
    {
        Watchdog watchdog(kWatchdogMs * 2, [this] { engine->Macros->AbortMacro = true; });
        // Past the first time-out, so the macro is started again by a later tick.
        while (stamp.clock.elapsed() < 6000) QCoreApplication::processEvents();
        EXPECT_FALSE(watchdog.fired);
    }
    engine->Control->StopExecution();
    EXPECT_GE(stamp.statusTexts.filter("Zeitüberschreitung bei Makro Takt").size(), 1);
    EXPECT_GE(stamp.statusTexts.filter("Script-Error in Makro Takt").size(), 2);
    CloseMsgFile();
    EinstData.WRITEMSGFILE = false;
    QFile file(data.filePath("Msgfile.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << DataDir.toStdString() << "\n"
                                                << MessageLines().join('\n').toStdString();
    const QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n");
    for (const char* error : {"SCHREIBEDATEI: Datei", "STARTWIN: Programm", "Script-Error"}) {
        SCOPED_TRACE(error);
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral(" >") + error)).size(), 1);
        const QStringList repeats = lines.filter(
            QRegularExpression(QStringLiteral("Derselbe Fehler noch \\d+-mal in diesem Lauf: ") +
                               QRegularExpression::escape(error)));
        ASSERT_EQ(repeats.size(), 1);
        EXPECT_GT(QRegularExpression(QStringLiteral("noch (\\d+)-mal"))
                      .match(repeats.first())
                      .captured(1)
                      .toInt(),
                  10);
    }
    // The file holds a few lines, never one per pass.
    EXPECT_LT(lines.size(), 40) << lines.mid(0, 40).join('\n').toStdString();
    EXPECT_EQ(lines.filter("Ausführung beendet").size(), 1);
}

// An end macro that waits in a loop still lets the run end: its waits and its statements have
// the time-out's time each, then it ends with the time-out's text.
TEST_F(RunLoopTest, AnEndMacroWaitingInALoopEndsTheRun) {
    add("*END", "Makro", ' ', {"Start:", "n:=n+1", "warte 1 Sekunden", "GEHEZU Start"})->VarDef
        << Var("n", "Zahl", "0");
    TCompileErrorRecord error;
    ASSERT_EQ(engine->Control->StartExecution(error), kStartRunning);
    stamp.start();
    {
        Watchdog watchdog(kWatchdogMs, [this] { engine->Macros->AbortMacro = true; });
        engine->Control->StopExecution();
        EXPECT_FALSE(watchdog.fired);
    }
    // Its waits end after 2300 ms, its time after twice that, and a wait may have begun just
    // before.
    EXPECT_GE(stamp.timeOutAt, 0);
    EXPECT_LT(stamp.timeOutAt, kLoopEndsWithinMs + 1000);
    EXPECT_FALSE(ExecRunning);
    EXPECT_EQ(stamp.statusTexts.filter("Zeitüberschreitung bei Makro *END").size(), 1);
}

}  // namespace
