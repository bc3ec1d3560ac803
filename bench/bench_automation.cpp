// The automation object on a session bus (run it under dbus-run-session): the round trip of one
// GetObjValName call from a QtDBus client, and a client sending 10,000 GetObjValName calls per
// second while a run ticks on the same thread as the server, with the tick's lateness (p99) and
// the resident memory before and after. ARVENT_BENCH_SECONDS sets the load's length (60).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/Automation.h"
#include "engine/EngineGlobals.h"
#include "engine/IntRunEngine.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ObjTypes.h"
#include "model/Settings.h"
#include "shell/ObjDataCom.h"

namespace {
constexpr int kObjects = 500;

// Numbers that count themselves up, a tenth of them at every 5-second step, the rest on events.
void BuildProject() {
    ResetModelGlobals();
    ResetEngineGlobals();
    ResetSettings();
    BuildModuleCatalog();
    FillBaseTypeList();
    InitStatementWords();
    for (int i = 0; i < kObjects; ++i) {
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

long ResidentBytes() {
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

QDBusMessage NameCall(int i) {
    QDBusMessage m = QDBusMessage::createMethodCall(kAutomationService, kAutomationPath,
                                                    kAutomationInterface, "GetObjValName");
    m.setArguments(
        {QString("N%1").arg(i % kObjects), "", "", "", "", QVariant::fromValue<qint16>(0), 0, 0});
    return m;
}

// A started run with its automation object serving on the session bus.
struct Served {
    std::unique_ptr<TIntRun> engine;
    std::unique_ptr<TAutomation> backEnd;
    std::unique_ptr<TObjDataCom> server;
    bool ok = false;
    Served() {
        BuildProject();
        engine = std::make_unique<TIntRun>(SymbolTable);
        TCompileErrorRecord error;
        if (engine->Control->StartExecution(error) != kStartRunning) return;
        backEnd = std::make_unique<TAutomation>(*engine);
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

// The client of the load: its own connection in its own thread, sending at a fixed rate and
// counting the replies.
class LoadClient : public QObject {
    Q_OBJECT
public:
    int perSecond = 10000;
    std::atomic<long> sent{0}, answered{0}, failed{0};

public Q_SLOTS:
    void start() {
        conn_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "load"));
        clock_.start();
        timer_ = new QTimer(this);
        timer_->setTimerType(Qt::PreciseTimer);
        connect(timer_, &QTimer::timeout, this, &LoadClient::sendDue);
        timer_->start(1);
    }
    void stop() {
        delete timer_;
        timer_ = nullptr;
    }
    void reply(const QDBusMessage&) { ++answered; }
    void error(const QDBusError&) { ++failed; }

private:
    void sendDue() {
        const long due = clock_.elapsed() * perSecond / 1000;
        while (sent < due) {
            conn_->callWithCallback(NameCall(static_cast<int>(sent)), this,
                                    SLOT(reply(QDBusMessage)), SLOT(error(QDBusError)), 10000);
            ++sent;
        }
    }
    std::unique_ptr<QDBusConnection> conn_;
    QElapsedTimer clock_;
    QTimer* timer_ = nullptr;
};

static void BM_GetObjValNameRoundTrip(benchmark::State& state) {
    if (!QDBusConnection::sessionBus().isConnected()) {
        state.SkipWithError("no session bus: run under dbus-run-session");
        return;
    }
    Served served;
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
        QDBusPendingCallWatcher pending(client.asyncCall(NameCall(i++), 10000));
        while (!pending.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (pending.isError()) {
            state.SkipWithError("no reply");
            break;
        }
    }
    QDBusConnection::disconnectFromBus("rt");
}
BENCHMARK(BM_GetObjValNameRoundTrip)->Unit(benchmark::kMicrosecond);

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
        QThread clientThread;
        LoadClient client;
        client.moveToThread(&clientThread);
        clientThread.start();
        QMetaObject::invokeMethod(&client, "start", Qt::QueuedConnection);
        long rssStart = 0;
        QTimer::singleShot(5000, [&] { rssStart = ResidentBytes(); });
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const long rssEnd = ResidentBytes();
        QMetaObject::invokeMethod(&client, "stop", Qt::BlockingQueuedConnection);
        clientThread.quit();
        clientThread.wait();

        std::vector<double> lateMs;
        for (size_t k = 1; k < ticks.size(); ++k)
            lateMs.push_back(std::max(0.0, (ticks[k] - ticks[k - 1]) / 1e6 - kTickIntervalMs));
        std::sort(lateMs.begin(), lateMs.end());
        const double p99 = lateMs.empty() ? 0 : lateMs[lateMs.size() * 99 / 100];
        state.counters["ticks"] = static_cast<double>(ticks.size());
        state.counters["tick_late_p99_ms"] = p99;
        state.counters["tick_late_max_ms"] = lateMs.empty() ? 0 : lateMs.back();
        state.counters["calls_sent"] = static_cast<double>(client.sent);
        state.counters["calls_answered"] = static_cast<double>(client.answered);
        state.counters["calls_failed"] = static_cast<double>(client.failed);
        state.counters["answered_per_s"] = static_cast<double>(client.answered) / seconds;
        state.counters["rss_start_MB"] = rssStart / 1e6;
        state.counters["rss_end_MB"] = rssEnd / 1e6;
        QDBusConnection::disconnectFromBus("load");
    }
}
BENCHMARK(BM_TickUnderCallLoad)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_automation.moc"
