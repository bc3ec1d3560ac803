// The automation object on a session bus (run it under dbus-run-session): the round trip of one
// call from a QtDBus client by name (GetObjValName) and by position (GetObjValIdx), the calls per
// second the server answers by name and by position while a client keeps it busy, with what one
// call costs the server's process, each at 500 and 5,000 objects, and another program sending
// 10,000 GetObjValName calls per second while a run ticks on the same thread as the server, with
// the tick's lateness (p99) and the resident memory before and after. ARVENT_BENCH_SECONDS sets
// the load's length (60). The clients of the load and of the busy server are this program started
// again with "--load-client" or "--busy-client": a process of its own, as another program would
// be, so that its bookkeeping of unanswered calls does not share the server's bus thread.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/Automation.h"
#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "engine/IntRunEngine.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/Settings.h"
#include "shell/ObjDataCom.h"

namespace {
constexpr int kObjects = 500;
// The calls a busy client keeps unanswered at once: enough that the server never waits for one.
constexpr int kBusyWindow = 64;

// Numbers that count themselves up, a tenth of them at every 5-second step, the rest on events.
void BuildProject(int objects) {
    ResetModelGlobals();
    ResetEngineGlobals();
    ResetSettings();
    BuildModuleCatalog();
    FillBaseTypeList();
    InitStatementWords();
    for (int i = 0; i < objects; ++i) {
        auto obj = std::make_unique<TPSObj>();
        obj->ObjName = QString("N%1").arg(i);
        obj->Typ = "Zahl";
        obj->OArt = 'Z';
        obj->ACode = i % 10 == 0 ? kACodeEvery5s : kACodeEventsOnly;
        obj->Pgm = QStringList{QString("-%1:=%1+1").arg(obj->ObjName)};
        PPSObj h = PPSObj::Make(std::move(obj));
        h->Handle = h;
        ObjectList.AddObject(h->ObjName, h);
    }
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long ResidentBytes() {
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The i-th call of a client: objects in a scattered order, by name or by position.
QDBusMessage ObjectCall(int i, int objects, bool byName) {
    const int object = static_cast<int>((static_cast<long>(i) * 7919) % objects);
    QDBusMessage m =
        QDBusMessage::createMethodCall(kAutomationService, kAutomationPath, kAutomationInterface,
                                       byName ? "GetObjValName" : "GetObjValIdx");
    const QVariant name = byName ? QString("N%1").arg(object) : QString();
    QVariantList args{name, "", "", "", "", QVariant::fromValue<qint16>(0), 0, 0};
    if (!byName) args.prepend(object);
    m.setArguments(args);
    return m;
}

QDBusMessage NameCall(int i) {
    return ObjectCall(i, kObjects, true);
}

// A started run with its automation object serving on the session bus.
struct Served {
    std::unique_ptr<TIntRun> engine;
    std::unique_ptr<TAutomation> backEnd;
    std::unique_ptr<TObjDataCom> server;
    bool ok = false;
    explicit Served(int objects = kObjects) {
        BuildProject(objects);
        engine = std::make_unique<TIntRun>(SymbolTable);
        TCompileErrorRecord error;
        if (engine->Control->StartExecution(error) != kStartRunning) return;
        backEnd = std::make_unique<TAutomation>(engine->AutomationParts());
        server = std::make_unique<TObjDataCom>(*backEnd);
        ok = server->Start(QDBusConnection::sessionBus()) == TObjDataCom::Outcome::Serving;
    }
    ~Served() {
        server.reset();
        backEnd.reset();
        if (engine) engine->Control->StopExecution();
    }
};
}  // namespace

// The client of the load: sends at a fixed rate for the given seconds, waits for the last
// answers, and prints "sent answered failed milliseconds".
class LoadClient : public QObject {
    Q_OBJECT
public:
    int perSecond = 10000;
    long sent = 0, answered = 0, failed = 0;

    void run(int seconds) {
        conn_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "load"));
        clock_.start();
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, this, [&] {
            if (clock_.elapsed() >= seconds * 1000) timer.stop();
            const long due = std::min<long>(clock_.elapsed(), seconds * 1000) * perSecond / 1000;
            while (sent < due) {
                conn_->callWithCallback(NameCall(static_cast<int>(sent)), this,
                                        SLOT(reply(QDBusMessage)), SLOT(error(QDBusError)), 10000);
                ++sent;
            }
        });
        timer.start(1);
        while (timer.isActive() || answered + failed < sent)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::printf("%ld %ld %ld %lld\n", sent, answered, failed,
                    static_cast<long long>(clock_.elapsed()));
    }

public Q_SLOTS:
    void reply(const QDBusMessage&) { ++answered; }
    void error(const QDBusError&) { ++failed; }

private:
    std::unique_ptr<QDBusConnection> conn_;
    QElapsedTimer clock_;
};

// The client that keeps the server busy: `total` calls, `kBusyWindow` of them unanswered at any
// time; prints "answered failed milliseconds".
class BusyClient : public QObject {
    Q_OBJECT
public:
    int objects = kObjects;
    bool byName = true;
    long total = 0, sent = 0, answered = 0, failed = 0;

    void run() {
        conn_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "busy"));
        QElapsedTimer clock;
        clock.start();
        while (sent < total && sent < kBusyWindow) send();
        while (answered + failed < total)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::printf("%ld %ld %lld\n", answered, failed, static_cast<long long>(clock.elapsed()));
    }

public Q_SLOTS:
    void reply(const QDBusMessage&) {
        ++answered;
        if (sent < total) send();
    }
    void error(const QDBusError&) {
        ++failed;
        if (sent < total) send();
    }

private:
    void send() {
        conn_->callWithCallback(ObjectCall(static_cast<int>(sent++), objects, byName), this,
                                SLOT(reply(QDBusMessage)), SLOT(error(QDBusError)), 10000);
    }
    std::unique_ptr<QDBusConnection> conn_;
};

// One call at a time, by name (range 1 = 1) or by position, the client waiting for each answer.
static void BM_ObjectCallRoundTrip(benchmark::State& state) {
    if (!QDBusConnection::sessionBus().isConnected()) {
        state.SkipWithError("no session bus: run under dbus-run-session");
        return;
    }
    const int objects = static_cast<int>(state.range(0));
    const bool byName = state.range(1) == 1;
    Served served(objects);
    if (!served.ok) {
        state.SkipWithError("the service did not start");
        return;
    }
    // The client waits as a program with its own event loop would; the server answers on this
    // thread between the waits, as it does on the program's GUI thread.
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "rt");
    int i = 0;
    for (auto _ : state) {
        // The watcher's signal wakes this thread's loop when the reply is in.
        QDBusPendingCallWatcher pending(client.asyncCall(ObjectCall(i++, objects, byName), 10000));
        while (!pending.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (pending.isError()) {
            state.SkipWithError("no reply");
            break;
        }
    }
    QDBusConnection::disconnectFromBus("rt");
}
BENCHMARK(BM_ObjectCallRoundTrip)
    ->ArgNames({"objects", "by_name"})
    ->ArgsProduct({{500, 5000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

// The calls per second that the server's thread answers while another program keeps it busy,
// by name (range 1 = 1) or by position.
static void BM_ObjectCallsBusyServer(benchmark::State& state) {
    if (!QDBusConnection::sessionBus().isConnected()) {
        state.SkipWithError("no session bus: run under dbus-run-session");
        return;
    }
    const int objects = static_cast<int>(state.range(0));
    const bool byName = state.range(1) == 1;
    constexpr long kCalls = 40000;
    Served served(objects);
    if (!served.ok) {
        state.SkipWithError("the service did not start");
        return;
    }
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        QProcess client;
        client.start(QCoreApplication::applicationFilePath(),
                     {"--busy-client", QString::number(objects), byName ? "name" : "index",
                      QString::number(kCalls)});
        QEventLoop loop;
        QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QList<QByteArray> counts = client.readAllStandardOutput().trimmed().split(' ');
        const double answered = counts.value(0).toDouble(), failed = counts.value(1).toDouble(),
                     seconds = counts.value(2).toDouble() / 1000;
        state.counters["calls_answered"] = answered;
        state.counters["calls_failed"] = failed;
        state.counters["answered_per_s"] = seconds > 0 ? answered / seconds : 0;
        // What one call costs the server's process, whether the bus or the client set the pace.
        state.counters["server_cpu_us_per_call"] =
            answered > 0 ? (ProcessCpuSeconds() - cpuStart) * 1e6 / answered : 0;
    }
}
BENCHMARK(BM_ObjectCallsBusyServer)
    ->ArgNames({"objects", "by_name"})
    ->ArgsProduct({{500, 5000}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

static void BM_TickUnderCallLoad(benchmark::State& state) {
    if (!QDBusConnection::sessionBus().isConnected()) {
        state.SkipWithError("no session bus: run under dbus-run-session");
        return;
    }
    const int seconds = qEnvironmentVariableIntValue("ARVENT_BENCH_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("ARVENT_BENCH_SECONDS")
                            : 60;
    for (auto _ : state) {
        Served served;
        if (!served.ok) {
            state.SkipWithError("the service did not start");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        std::vector<qint64> ticks;
        ticks.reserve(static_cast<size_t>(seconds) * 40);
        QObject::connect(served.engine->Control->Timer2.get(), &QTimer::timeout,
                         [&] { ticks.push_back(clock.nsecsElapsed()); });
        QProcess client;
        client.start(QCoreApplication::applicationFilePath(),
                     {"--load-client", QString::number(seconds)});
        long rssStart = 0;
        QTimer::singleShot(5000, [&] { rssStart = ResidentBytes(); });
        long rssEnd = 0;
        QTimer::singleShot((seconds - 1) * 1000, [&] { rssEnd = ResidentBytes(); });
        QEventLoop loop;
        QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QList<QByteArray> counts = client.readAllStandardOutput().trimmed().split(' ');
        const double sent = counts.value(0).toDouble(), answered = counts.value(1).toDouble(),
                     failed = counts.value(2).toDouble(),
                     lastAnswerS = counts.value(3).toDouble() / 1000;

        std::vector<double> lateMs;
        for (size_t k = 1; k < ticks.size(); ++k)
            lateMs.push_back(std::max(0.0, (ticks[k] - ticks[k - 1]) / 1e6 - kTickIntervalMs));
        std::sort(lateMs.begin(), lateMs.end());
        const double p99 = lateMs.empty() ? 0 : lateMs[lateMs.size() * 99 / 100];
        state.counters["ticks"] = static_cast<double>(ticks.size());
        state.counters["tick_late_p99_ms"] = p99;
        state.counters["tick_late_max_ms"] = lateMs.empty() ? 0 : lateMs.back();
        state.counters["calls_sent"] = sent;
        state.counters["calls_answered"] = answered;
        state.counters["calls_failed"] = failed;
        state.counters["answered_per_s"] = lastAnswerS > 0 ? answered / lastAnswerS : 0;
        state.counters["last_answer_s"] = lastAnswerS;
        state.counters["rss_start_MB"] = rssStart / 1e6;
        state.counters["rss_end_MB"] = rssEnd / 1e6;
    }
}
BENCHMARK(BM_TickUnderCallLoad)->Iterations(1)->Unit(benchmark::kSecond);

// A client started from a server pinned to one core leaves that core to the server.
static void LeaveServerCore() {
    cpu_set_t all;
    CPU_ZERO(&all);
    for (long cpu = 0; cpu < sysconf(_SC_NPROCESSORS_ONLN); ++cpu) CPU_SET(cpu, &all);
    sched_setaffinity(0, sizeof(all), &all);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0 && std::strstr(argv[1], "-client"))
        LeaveServerCore();
    if (argc == 3 && std::strcmp(argv[1], "--load-client") == 0) {
        LoadClient client;
        client.run(std::atoi(argv[2]));
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "--busy-client") == 0) {
        BusyClient client;
        client.objects = std::atoi(argv[2]);
        client.byName = std::strcmp(argv[3], "name") == 0;
        client.total = std::atol(argv[4]);
        client.run();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_automation.moc"
