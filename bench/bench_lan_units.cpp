// LAN central units against the program's LAN server on loopback:
// - 16 simulated units (127.0.0.2 to 127.0.0.17) sending 1,000 scrambled frames per second in
//   all (60 s unless LAN_SECONDS says otherwise) into a running 5,000-object project whose tick
//   runs in real time: frames sent against frames dispatched plus frames dropped, tick lateness,
//   resident memory;
// - the same units sending 2,000 frames each at once: telegrams lost to the receive buffer;
// - 1,000 connects per second from an unlisted host for 10 s (STORM_SECONDS): every one refused,
//   and the memory, threads and open files of the program before and after.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "../tests/link/LinkTestSupport.h"
#include "../tests/peers/LanUnitPeer.h"
#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "engine/IntRunEngine.h"
#include "engine/Transfer.h"
#include "link/CommCon.h"
#include "link/CommConLan.h"
#include "link/LinkGlobals.h"
#include "link/LinkReset.h"
#include "model/Catalogue.h"
#include "model/GlobalDefs.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/ObjTypes.h"
#include "model/Settings.h"
#include "model/SimpleClient.h"

namespace {

using Clock = std::chrono::steady_clock;
// Objects in the project: the counter Zaehler, 16 × 60 = 960 senders, then numbered objects N961
// to N4999 to fill up to 5,000.
constexpr int kObjects = 5000;
constexpr int kUnits = 16;
constexpr int kSendersPerUnit = 60;
// Tick period the benchmarks keep themselves by calling Timer2Timer, since LanRun stops Timer2 and
// Timer4 after the start.
constexpr auto kTick = std::chrono::milliseconds(30);

// Resident size from the second field of /proc/self/statm, which counts pages, times the page
// size; 0 if the file can't be read or has fewer than two fields.
long ResidentBytes() {
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}
// Value of the "Threads:" line of /proc/self/status, or 0 if the file or the line is missing.
int Threads() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Threads:")) return line.mid(8).trimmed().toInt();
    return 0;
}
// One entry per open descriptor in /proc/self/fd; only the difference of two counts is reported,
// so any constant offset cancels.
int OpenFiles() {
    return static_cast<int>(
        QDir("/proc/self/fd")
            .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files | QDir::Dirs)
            .size());
}
// Counts message log lines that contain part anywhere; the counters match log lines by a fixed
// text this way.
int CountLines(const QString& part) {
    int n = 0;
    for (const QString& l : MessageLines()) n += l.contains(part) ? 1 : 0;
    return n;
}

// Address bytes 20h, unit, sender, each cut to a byte: unit 3, sender 59 gives 20 03 3B; units up
// to 16 and senders below 60 always fit.
std::array<uint8_t, 3> SenderAddress(int unit, int i) {
    return {0x20, static_cast<uint8_t>(unit), static_cast<uint8_t>(i)};
}
// A sender telegram (command 160 with 17 on or 20 off) as a plain frame.
QByteArray SenderFrame(int unit, int sender, bool on) {
    // Fixed prefix, then the three address bytes, a zero byte and the on/off byte; the frame is
    // sealed only after every byte is in.
    QByteArray f = hex("81 0B 04 00 01 01 A0 01");
    for (uint8_t b : SenderAddress(unit, sender)) f.append(static_cast<char>(b));
    f.append('\0');
    f.append(static_cast<char>(on ? 17 : 20));
    SealFrame(f);
    return f;
}

// Builds an object, registers it in ObjectList under its name and returns its handle; a non-empty
// line becomes a one-line macro with a leading "-".
PPSObj AddObject(const QString& name, const QString& type, char kind, const QString& line) {
    auto obj = std::make_unique<TPSObj>();
    obj->ObjName = name;
    obj->Typ = type;
    obj->OArt = kind;
    obj->ACode = kACodeEventsOnly;
    if (type == u"Licht") obj->OTypInfo = QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1");
    if (!line.isEmpty()) obj->Pgm = QStringList{QStringLiteral("-") + line};
    PPSObj h = PPSObj::Make(std::move(obj));
    // The object keeps a handle to itself.
    h->Handle = h;
    ObjectList.AddObject(h->ObjName, h);
    return h;
}

// Senders behind each unit whose macros count, and number objects up to 5,000.
void BuildProject() {
    // All globals are reset first, so each LanRun builds on an empty model, engine, settings and
    // link state.
    ResetModelGlobals();
    ResetEngineGlobals();
    ResetSettings();
    ResetLinkGlobals();
    BuildModuleCatalog();
    FillBaseTypeList();
    InitStatementWords();
    // Every sender's macro adds one to this counter.
    AddObject("Zaehler", "Zahl", 'Z', QString());
    for (int u = 1; u <= kUnits; ++u)
        for (int i = 0; i < kSendersPerUnit; ++i) {
            PPSObj s = AddObject(QStringLiteral("S%1_%2").arg(u).arg(i), "Licht", 'U',
                                 QStringLiteral("Zaehler:=Zaehler+1"));
            s->ExeRec = true;
            s->HdwTyp = 2;
            // The device address carries the same three bytes SenderFrame puts into a telegram for
            // unit u and sender i, plus a zero fourth byte.
            PDevice d = CreateDevice();
            d->DID = 401;
            const auto a = SenderAddress(u, i);
            d->DAdr = {kTargetLanRadio + u, 3, {a[0], a[1], a[2], 0}};
            PPSModul m = CreateModule();
            m->MSysT = 1;
            d->ModHandle = m;
            s->DevHandle = d;
        }
    // Continues from the current count, 961, so names run N961 to N4999 and each macro counts its
    // own object up.
    for (int i = ObjectList.Count(); i < kObjects; ++i)
        AddObject(QStringLiteral("N%1").arg(i), "Zahl", 'Z', QStringLiteral("N%1:=N%1+1").arg(i));
    // One listed client per unit: unit u at 127.0.0.(u+1) with password kennwort<u>, the same
    // address and password the peers connect with.
    for (int u = 1; u <= kUnits; ++u) {
        auto c = std::make_shared<TSimpleClient>();
        c->Index = static_cast<int16_t>(u);
        c->Name = QStringLiteral("Einheit %1").arg(u);
        c->IPAddress = QStringLiteral("127.0.0.%1").arg(u + 1);
        c->Password = QStringLiteral("kennwort%1").arg(u);
        c->Info = QStringLiteral("LAN");
        WLIFList.AddObject(LanUnitKey(*c), c);
    }
}

// Binding port 0 lets the system choose a free port; the probe closes when it leaves scope, and
// its number goes to the LAN server.
quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return probe.serverPort();
}

// Sets up project, connection, LAN server and a running engine in its constructor and tears them
// down in its destructor; a run stops with qFatal if the server or the execution does not start.
struct LanRun {
    std::unique_ptr<TCommConF> comm;
    std::unique_ptr<TLanServer> server;
    std::unique_ptr<TIntRun> engine;
    LanRun() {
        BuildProject();
        comm = std::make_unique<TCommConF>();
        server = std::make_unique<TLanServer>(*comm);
        // The server's host and port are set in EinstData before StartLanServer is called.
        EinstData.WLHOSTIP = QStringLiteral("127.0.0.1");
        EinstData.WLHOSTPT = FreePort();
        if (!server->StartLanServer()) qFatal("the LAN server did not start");
        ESInfo.PortOpen = true;
        engine = std::make_unique<TIntRun>(SymbolTable);
        engine->Comm = comm.get();
        TCompileErrorRecord error;
        if (engine->Control->StartExecution(error) != kStartRunning) qFatal("the run did not start");
        // With both timers stopped nothing ticks on its own; the benchmarks decide when each tick
        // runs.
        engine->Control->Timer2->stop();
        engine->Control->Timer4->stop();
    }
    // The server was built from *comm, so it is destroyed before comm; execution stops before the
    // engine goes.
    ~LanRun() {
        engine->Control->StopExecution();
        engine.reset();
        server.reset();
        comm.reset();
        ResetEngineGlobals();
        ResetModelGlobals();
        ResetLinkGlobals();
    }
};

void BM_LanUnitsFlood(benchmark::State& state) {
    // LAN_SECONDS that is set but not a number yields 0, and then no frames are sent.
    const int seconds =
        qEnvironmentVariableIsSet("LAN_SECONDS") ? qEnvironmentVariableIntValue("LAN_SECONDS") : 60;
    // One frame per millisecond across all units: 60 s gives 60,000 frames, 3,750 per unit.
    const int total = seconds * 1000;
    for (auto _ : state) {
        LanRun run;
        // Log, dispatch statistics and drop count start at zero, so the figures cover this run
        // only.
        ClearMessages();
        ReceiveStats = TTransferStats{};
        ReceiveDropped = 0;
        std::atomic<int> sent{0};
        std::atomic<bool> connected{false};
        const quint16 port = run.server->ListenPort();
        const long rssBefore = ResidentBytes();
        // Written by the main thread before go is set; the feeder reads it only after seeing go,
        // so the atomic orders the write.
        Clock::time_point start{};
        std::atomic<bool> go{false};
        std::thread feeder([&] {
            std::vector<std::unique_ptr<TLanUnitPeer>> peers;
            for (int u = 1; u <= kUnits; ++u) {
                peers.push_back(
                    std::make_unique<TLanUnitPeer>(QStringLiteral("127.0.0.%1").arg(u + 1),
                                                   QStringLiteral("kennwort%1").arg(u).toLatin1()));
                if (!peers.back()->Connect(port)) qFatal("a unit did not connect");
            }
            // The server is served by this thread's event loop, so the main thread pumps events
            // until all 16 units count as connected.
            connected = true;
            while (!go) std::this_thread::yield();
            // Per-unit frame counters; as uint8_t they wrap after 255.
            std::vector<uint8_t> counters(kUnits, 0);
            for (int k = 0; k < total; ++k) {
                // Frame k is due at start + k ms; a feeder that falls behind sends the overdue
                // frames at once.
                std::this_thread::sleep_until(start + std::chrono::milliseconds(k));
                // Round robin: units cycle every frame, senders every 16 frames, on/off every 960;
                // k = 17 gives unit 1, sender 1, on, and k = 960 gives unit 0, sender 0, off.
                const int u = k % kUnits;
                const int sender = (k / kUnits) % kSendersPerUnit;
                const bool on = (k / (kUnits * kSendersPerUnit)) % 2 == 0;
                peers[u]->SendFrame(SenderFrame(u + 1, sender, on), ++counters[u],
                                    static_cast<uint8_t>(1 + k % 253));
                sent.fetch_add(1);
            }
            // Gives the last frames time to reach the server before the units disconnect.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            for (auto& p : peers) p->Disconnect();
        });
        while (!connected || run.server->ConnectedCount() < kUnits) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Start lies 50 ms ahead, so the feeder woken by go is already waiting when frame 0 is
        // due.
        start = Clock::now() + std::chrono::milliseconds(50);
        go = true;
        std::vector<double> lateMs;
        Clock::time_point next = start;
        // Ticks go on one second past the last scheduled frame.
        const Clock::time_point end =
            start + std::chrono::seconds(seconds) + std::chrono::seconds(1);
        // Lateness is the time from when a tick was due to when it woke; events are then pumped so
        // the server reads its sockets, and the tick runs.
        while (Clock::now() < end) {
            std::this_thread::sleep_until(next);
            lateMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - next).count());
            QCoreApplication::processEvents();
            run.engine->Tick->Timer2Timer();
            next += kTick;
            // A tick more than one period behind restarts the schedule at now instead of firing
            // catch-up ticks: due at 100 ms, next becomes 130, and a wake at 165 (past 160) sets
            // next to 165.
            if (Clock::now() > next + kTick) next = Clock::now();
        }
        feeder.join();
        // Draining ends after ten ticks in a row, about 300 ms, with no change in dispatched plus
        // dropped.
        for (int quiet = 0; quiet < 10;) {
            const int before = ReceiveStats.Count + ReceiveDropped;
            std::this_thread::sleep_for(kTick);
            run.engine->Tick->Timer2Timer();
            quiet = ReceiveStats.Count + ReceiveDropped == before ? quiet + 1 : 0;
        }
        std::sort(lateMs.begin(), lateMs.end());
        // Index floor(p × (n − 1)) of the sorted list: with 2,001 ticks, p99 is entry 1,980.
        const auto pct = [&](double p) {
            return lateMs.empty() ? 0.0 : lateMs[static_cast<size_t>(p * (lateMs.size() - 1))];
        };
        state.counters["frames_sent"] = sent.load();
        // The server's own counts stand beside the engine's dispatched and dropped counts.
        state.counters["frames_taken_by_server"] = static_cast<double>(run.server->FramesTaken());
        state.counters["frames_dropped_by_server"] =
            static_cast<double>(run.server->FramesDropped());
        state.counters["frames_dispatched"] = ReceiveStats.Count;
        state.counters["frames_dropped"] = ReceiveDropped;
        state.counters["transport_drop_lines"] = CountLines(QStringLiteral("Empfang LAN"));
        state.counters["tick_late_p50_ms"] = pct(0.50);
        state.counters["tick_late_p99_ms"] = pct(0.99);
        state.counters["tick_late_max_ms"] = lateMs.empty() ? 0 : lateMs.back();
        // Growth in kB; negative if the process shrank.
        state.counters["rss_growth_kB"] = (ResidentBytes() - rssBefore) / 1024.0;
    }
}
BENCHMARK(BM_LanUnitsFlood)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// All 16 units send 2,000 frames each at once (32,000 telegrams) into the running project, whose
// transport wakes it as the run form connects it, while the 30-ms tick goes on: telegrams
// dispatched, dropped and lost by the transport, and how late the tick comes.
void BM_LanUnitsBurst(benchmark::State& state) {
    // 16 units × 2,000 = 32,000 telegrams.
    constexpr int kPerUnit = 2000;
    for (auto _ : state) {
        LanRun run;
        run.engine->AttachTransport(run.comm.get());
        ClearMessages();
        ReceiveStats = TTransferStats{};
        ReceiveDropped = 0;
        const quint16 port = run.server->ListenPort();
        std::atomic<bool> connected{false}, go{false}, done{false};
        std::thread feeder([&] {
            std::vector<std::unique_ptr<TLanUnitPeer>> peers;
            std::vector<QByteArray> bursts;
            for (int u = 1; u <= kUnits; ++u) {
                peers.push_back(
                    std::make_unique<TLanUnitPeer>(QStringLiteral("127.0.0.%1").arg(u + 1),
                                                   QStringLiteral("kennwort%1").arg(u).toLatin1()));
                if (!peers.back()->Connect(port)) qFatal("a unit did not connect");
                // Each unit's whole burst is scrambled before go, so only writing remains in the
                // timed part; the two byte arguments run 0 to 254 and 1 to 253.
                QByteArray all;
                for (int k = 0; k < kPerUnit; ++k)
                    all += peers.back()->Scramble(
                        SenderFrame(u, k % kSendersPerUnit, (k / kSendersPerUnit) % 2 == 0),
                        static_cast<uint8_t>(k % 255), static_cast<uint8_t>(1 + k % 253));
                bursts.push_back(all);
            }
            connected = true;
            while (!go) std::this_thread::yield();
            // Each unit's burst goes out in one write, one unit after another.
            for (int u = 0; u < kUnits; ++u) peers[u]->SendRaw(bursts[u]);
            while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            for (auto& p : peers) p->Disconnect();
        });
        while (!connected || run.server->ConnectedCount() < kUnits) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        go = true;
        std::vector<double> lateMs;
        const Clock::time_point start = Clock::now();
        Clock::time_point next = start + kTick;
        int quiet = 0;
        // Ends after 20 s, or after 30 ticks in a row (about 900 ms) in which nothing was
        // dispatched or dropped.
        while (Clock::now() - start < std::chrono::seconds(20) && quiet < 30) {
            const int before = ReceiveStats.Count + ReceiveDropped;
            while (Clock::now() < next) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            lateMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - next).count());
            run.engine->Tick->Timer2Timer();
            next += kTick;
            if (Clock::now() > next + kTick) next = Clock::now();
            quiet = ReceiveStats.Count + ReceiveDropped == before ? quiet + 1 : 0;
        }
        done = true;
        feeder.join();
        std::sort(lateMs.begin(), lateMs.end());
        const auto pct = [&](double p) {
            return lateMs.empty() ? 0.0 : lateMs[static_cast<size_t>(p * (lateMs.size() - 1))];
        };
        // Computed, not counted: every burst is sent whole.
        state.counters["frames_sent"] = kUnits * kPerUnit;
        state.counters["frames_taken_by_server"] = static_cast<double>(run.server->FramesTaken());
        state.counters["frames_dispatched"] = ReceiveStats.Count;
        state.counters["frames_dropped"] = ReceiveDropped;
        state.counters["transport_drop_lines"] = CountLines(QStringLiteral("Empfang LAN"));
        state.counters["tick_late_p99_ms"] = pct(0.99);
        state.counters["tick_late_max_ms"] = lateMs.empty() ? 0 : lateMs.back();
    }
}
BENCHMARK(BM_LanUnitsBurst)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_UnlistedConnectStorm(benchmark::State& state) {
    // STORM_SECONDS that is set but not a number yields 0 connects.
    const int seconds = qEnvironmentVariableIsSet("STORM_SECONDS")
                            ? qEnvironmentVariableIntValue("STORM_SECONDS")
                            : 10;
    for (auto _ : state) {
        LanRun run;
        ClearMessages();
        const quint16 port = run.server->ListenPort();
        const long rssBefore = ResidentBytes();
        const int threadsBefore = Threads();
        const int filesBefore = OpenFiles();
        std::atomic<int> attempts{0};
        std::thread storm([&] {
            const Clock::time_point start = Clock::now();
            for (int k = 0; k < seconds * 1000; ++k) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(k));
                TLanUnitPeer stranger(QStringLiteral("127.0.0.99"), QByteArray());
                stranger.Connect(port, 500);
                attempts.fetch_add(1);
            }
        });
        storm.join();
        // Waits at most 100 × 20 ms = 2 s for the server's open connections to reach zero.
        for (int i = 0; i < 100 && run.server->OpenConnections() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.counters["connects"] = attempts.load();
        // Refused logins are counted by their log text.
        state.counters["refused_lines"] = CountLines(QStringLiteral("Ungültiger Anmeldeversuch"));
        state.counters["units_connected"] = run.server->ConnectedCount();
        state.counters["connections_open_after"] = run.server->OpenConnections();
        state.counters["rss_growth_kB"] = (ResidentBytes() - rssBefore) / 1024.0;
        // Thread and descriptor counts after minus before.
        state.counters["threads_growth"] = Threads() - threadsBefore;
        state.counters["open_files_growth"] = OpenFiles() - filesBefore;
    }
}
BENCHMARK(BM_UnlistedConnectStorm)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The Qt application object exists before any benchmark creates sockets or pumps events.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
