// Received telegrams in a running 5,000-object project on the USB unit's receive path (a fake chip
// fed by a thread: the real reader thread, driver queue, frame cutter and receive dispatch):
// - a flood of 1,000 valid sender frames per second (60 s unless FLOOD_SECONDS says otherwise)
//   whose objects run a macro each, against the 30-ms tick in real time: frames sent against frames
//   dispatched plus frames dropped, tick lateness, resident memory;
// - the latency from a sender telegram waiting in the driver queue to its actor's frame written,
//   without the radio spacing;
// - one telegram handed to the receive dispatch of a 1,350- and a 5,400-object run, as the poll
//   hands it on: a sender's command, a value by exchange id, and a sender the project does not
//   know; the growth between the two sizes is fitted;
// - one telegram that switches the actor at 500, 5,000 and 20,000 objects, from its hand-over to
//   the dispatch to the actor's frame written (for instruction counts: `OneActorTelegram`).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "../tests/link/LinkTestSupport.h"
#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "engine/IntRunEngine.h"
#include "engine/Transfer.h"
#include "link/CommCon.h"
#include "link/FTDI_Interf.h"
#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "link/LinkReset.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/ObjTypes.h"
#include "model/Settings.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kObjects = 5000;
constexpr int kSenders = 1000;
constexpr auto kTick = std::chrono::milliseconds(30);

long ResidentBytes() {
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

std::array<uint8_t, 3> SenderAddress(int i) {
    return {0x10, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i & 0xFF)};
}

// A sender telegram as the unit delivers it: command 160 with 17 (on) or 20 (off).
QByteArray SenderFrame(int sender, bool on) {
    const auto a = SenderAddress(sender);
    QByteArray f = hex("81 0B 04 00 01 01 A0 01");
    for (uint8_t b : a) f.append(static_cast<char>(b));
    f.append('\0');
    f.append(static_cast<char>(on ? 17 : 20));
    SealFrame(f);
    return f;
}

PPSObj AddObject(const QString& name, const QString& type, char kind, const QString& line) {
    auto obj = std::make_unique<TPSObj>();
    obj->ObjName = name;
    obj->Typ = type;
    obj->OArt = kind;
    obj->ACode = kACodeEventsOnly;
    if (type == u"Licht") obj->OTypInfo = QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1");
    if (!line.isEmpty()) obj->Pgm = QStringList{QStringLiteral("-") + line};
    PPSObj h = PPSObj::Make(std::move(obj));
    h->Handle = h;
    ObjectList.AddObject(h->ObjName, h);
    return h;
}

void Bind(const PPSObj& obj, int32_t did, std::array<uint8_t, 3> adr, int16_t hdwTyp) {
    obj->HdwTyp = hdwTyp;
    PDevice d = CreateDevice();
    d->DID = did;
    d->DArt = hdwTyp & 1;
    d->DAdr = {kTargetRadio, 3, {adr[0], adr[1], adr[2], 0}};
    PPSModul m = CreateModule();
    m->MSysT = 1;
    d->ModHandle = m;
    obj->DevHandle = d;
}

// 1,000 senders whose macros count (sender 0 toggles the actor "Lampe"), the actor, a counter and
// number objects up to `objects` that count themselves on events; the last one takes values by
// the exchange id 0x99.
void BuildProject(int objects, int senders = kSenders) {
    ResetModelGlobals();
    ResetEngineGlobals();
    ResetSettings();
    ResetLinkGlobals();
    BuildModuleCatalog();
    FillBaseTypeList();
    InitStatementWords();
    AddObject("Zaehler", "Zahl", 'Z', QString());
    Bind(AddObject("Lampe", "Licht", 'U', QString()), 201, {0x0A, 0x0B, 0x0C}, 1);
    for (int i = 0; i < senders; ++i) {
        const QString line =
            i == 0 ? QStringLiteral("Lampe umschalten") : QStringLiteral("Zaehler:=Zaehler+1");
        PPSObj s = AddObject(QStringLiteral("S%1").arg(i), "Licht", 'U', line);
        s->ExeRec = true;
        Bind(s, 401, SenderAddress(i), 2);
    }
    // A run holds at most 16,385 values, three for each object with a type: a larger project
    // carries the objects beyond these as objects without a type, which hold no value.
    constexpr int kMostTyped = 5400;
    for (int i = ObjectList.Count(); i < objects; ++i) {
        if (i < kMostTyped)
            AddObject(QStringLiteral("N%1").arg(i), "Zahl", 'Z',
                      QStringLiteral("N%1:=N%1+1").arg(i));
        else
            AddObject(QStringLiteral("N%1").arg(i), "Undefiniert", ' ', QString());
    }
    ObjectList.Objects(ObjectList.Count() - 1)->ObjIDNr = 99;
}

// The project running on the USB unit of a fake chip; the clock is the real one. Without the
// radio spacing (the link's spacing set to 0, its pauses skipped) what is measured is the
// program's own path: the 260 ms a frame keeps after the telegram that caused it would hide it.
struct UsbRun {
    TFakeFtdiPort* port = nullptr;
    std::unique_ptr<TCommConF> comm;
    std::unique_ptr<TIntRun> engine;
    explicit UsbRun(bool radioSpacing, int objects = kObjects, int senders = kSenders) {
        BuildProject(objects, senders);  // resets the link, the spacing too
        if (!radioSpacing) {
            SetLinkSleeper([](int) {});
            SetRadioSpacingDays(0);
        }
        auto p = std::make_unique<TFakeFtdiPort>();
        port = p.get();
        SetFtdiPort(std::move(p));
        comm = std::make_unique<TCommConF>();
        USBDevNam = QStringLiteral("ZBK ZVK 620 PC");
        if (!comm->OpenUsb()) qFatal("the fake USB unit did not open");
        engine = std::make_unique<TIntRun>(SymbolTable);
        engine->Comm = comm.get();
        TCompileErrorRecord error;
        if (engine->Control->StartExecution(error) != kStartRunning)
            qFatal("the run did not start");
        engine->Control->Timer2->stop();  // the benchmark ticks on its own schedule
        engine->Control->Timer4->stop();
    }
    ~UsbRun() {
        engine->Control->StopExecution();
        engine.reset();
        comm.reset();
        SetFtdiPort(nullptr);
        SetLinkSleeper({});
        SetRadioSpacingDays(kRadioSpacingDays);
        ResetEngineGlobals();
        ResetModelGlobals();
        ResetLinkGlobals();
    }
};

int CountLines(const QString& part) {
    int n = 0;
    for (const QString& l : MessageLines()) n += l.contains(part) ? 1 : 0;
    return n;
}

// The bytes that the transport's drop lines report for the USB unit ("Empfang USB: ... N Byte
// verworfen").
int DroppedUsbBytes() {
    int bytes = 0;
    for (const QString& l : MessageLines()) {
        if (!l.contains(QStringLiteral("Empfang USB"))) continue;
        const QStringList words = l.split(u' ');
        const qsizetype at = words.indexOf(QStringLiteral("Byte"));
        if (at > 0) bytes += words[at - 1].toInt();
    }
    return bytes;
}

void BM_ReceiveFlood(benchmark::State& state) {
    const int seconds = qEnvironmentVariableIsSet("FLOOD_SECONDS")
                            ? qEnvironmentVariableIntValue("FLOOD_SECONDS")
                            : 60;
    const int total = seconds * 1000;
    for (auto _ : state) {
        UsbRun run(true);
        ClearMessages();
        ReceiveStats = TTransferStats{};
        ReceiveDropped = 0;
        std::vector<QByteArray> frames;
        for (int i = 0; i < kSenders; ++i) {
            frames.push_back(SenderFrame(i, true));
            frames.push_back(SenderFrame(i, false));
        }
        // Sender 0 switches the actor, whose radio telegram keeps the radio spacing: it is left
        // out of the flood so that the tick measures receiving, not the spacing.
        std::atomic<int> sent{0};
        const long rssBefore = ResidentBytes();
        const Clock::time_point start = Clock::now() + std::chrono::milliseconds(50);
        std::thread feeder([&] {
            for (int k = 0; k < total; ++k) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(k));
                const int sender = 1 + k % (kSenders - 1);
                run.port->Feed(frames[2 * sender + (k / (kSenders - 1)) % 2]);
                sent.fetch_add(1);
            }
        });
        std::vector<double> lateMs;
        lateMs.reserve(static_cast<size_t>(seconds) * 40);
        Clock::time_point next = start;
        const Clock::time_point end =
            start + std::chrono::seconds(seconds) + std::chrono::seconds(1);
        while (Clock::now() < end) {
            std::this_thread::sleep_until(next);
            const Clock::time_point now = Clock::now();
            lateMs.push_back(std::chrono::duration<double, std::milli>(now - next).count());
            run.engine->Tick->Timer2Timer();
            next += kTick;
            // A tick that overran is not made up for, as the timer of the run form does not.
            if (Clock::now() > next + kTick) next = Clock::now();
        }
        feeder.join();
        // What is still queued in the driver or held in the frame buffer is taken up.
        for (int quiet = 0; quiet < 5;) {
            const int before = ReceiveStats.Count;
            std::this_thread::sleep_for(kTick);
            run.engine->Tick->Timer2Timer();
            quiet = ReceiveStats.Count == before ? quiet + 1 : 0;
        }
        std::sort(lateMs.begin(), lateMs.end());
        const auto pct = [&](double p) {
            return lateMs.empty() ? 0.0 : lateMs[static_cast<size_t>(p * (lateMs.size() - 1))];
        };
        const int transportDrops = CountLines(QStringLiteral("Empfang USB"));
        state.counters["frames_sent"] = sent.load();
        state.counters["frames_dispatched"] = ReceiveStats.Count;
        state.counters["frames_dropped"] = ReceiveDropped;
        state.counters["transport_drop_lines"] = transportDrops;
        // Every flood frame is 13 bytes long.
        state.counters["frames_dropped_by_transport"] = DroppedUsbBytes() / 13.0;
        state.counters["ticks"] = static_cast<double>(lateMs.size());
        state.counters["tick_late_p50_ms"] = pct(0.50);
        state.counters["tick_late_p99_ms"] = pct(0.99);
        state.counters["tick_late_max_ms"] = lateMs.empty() ? 0 : lateMs.back();
        state.counters["rss_growth_kB"] = (ResidentBytes() - rssBefore) / 1024.0;
        double counted = 0;
        int32_t unused = 0;
        run.engine->Macros->GetVarValue(
            ObjectList.Objects(ObjectList.IndexOf("Zaehler"))->Run.OwnSym, counted, unused);
        state.counters["macros_run"] = counted;
    }
}
BENCHMARK(BM_ReceiveFlood)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One sender telegram from the USB unit: the reader thread's wake-up reaches the engine's
// immediate refresh (as the run form connects it), the sender's macro switches the actor, and the
// actor's frame is written. The time from feeding the frame to the written actor frame.
void BM_TelegramToActorFrame(benchmark::State& state) {
    UsbRun run(false);
    QObject::connect(run.comm.get(), &TCommConF::FtdiData, [&run] {
        if (ExecRunning) run.engine->Tick->RefreshNow();
    });
    bool on = true;
    int late = 0;
    for (auto _ : state) {
        run.port->ClearWritten();
        const QByteArray frame = SenderFrame(0, on);
        on = !on;
        const Clock::time_point t0 = Clock::now();
        run.port->Feed(frame);
        while (run.port->Written().isEmpty() && Clock::now() - t0 < std::chrono::seconds(1))
            QCoreApplication::processEvents();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        if (s * 1000 > 30) ++late;
        state.SetIterationTime(s);
    }
    state.counters["frames_later_than_one_tick"] = late;
}
BENCHMARK(BM_TelegramToActorFrame)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The same without the wake-up (a serial converter has none): the telegram is taken by the poll at
// the end of a tick, and the actor's frame leaves in the tick after it. Ticks from arrival to the
// written frame.
void BM_TelegramToActorFrameTicksOnly(benchmark::State& state) {
    UsbRun run(false);
    bool on = true;
    double ticks = 0;
    int64_t n = 0;
    for (auto _ : state) {
        run.port->ClearWritten();
        const QByteArray frame = SenderFrame(0, on);
        on = !on;
        run.port->Feed(frame);
        while (FtdiQueueLength() < frame.size()) std::this_thread::yield();
        int t = 0;
        while (run.port->Written().isEmpty() && t < 10) {
            run.engine->Tick->Timer2Timer();
            ++t;
        }
        ticks += t;
        ++n;
    }
    state.counters["ticks_to_actor_frame"] = n ? ticks / n : 0;
}
BENCHMARK(BM_TelegramToActorFrameTicksOnly)->Unit(benchmark::kMicrosecond);

// A value telegram for the exchange id 0x99: routing byte 99, P0 255, the number 300.
QByteArray ValueFrame() {
    QByteArray f = hex("81 0D 04 00 01 02 FF 99 00 00 00 00 00 2C 01");
    SealFrame(f);
    return f;
}

// Telegrams handed straight to the receive dispatch of a running project of range(0) objects, in
// turn; what they queue is taken away, so that every telegram finds the same run.
void DispatchInTurn(benchmark::State& state, const std::vector<QByteArray>& frames) {
    UsbRun run(false, static_cast<int>(state.range(0)));
    std::vector<TReceivedTelegram> telegrams;
    for (const QByteArray& f : frames)
        telegrams.push_back(ParseFrame(0, QByteArrayView(f).sliced(2)));
    size_t k = 0;
    for (auto _ : state) {
        run.engine->Receive->DispatchTelegram(telegrams[k]);
        run.engine->Macros->RunQueue.clear();
        k = k + 1 == telegrams.size() ? 0 : k + 1;
    }
    state.counters["dispatched"] = ReceiveStats.Count;
    state.counters["dropped"] = ReceiveDropped;
    state.SetComplexityN(state.range(0));
}

void BM_DispatchSenderTelegram(benchmark::State& state) {
    std::vector<QByteArray> frames;
    for (int i = 1; i < kSenders; ++i) frames.push_back(SenderFrame(i, i % 2 == 0));
    DispatchInTurn(state, frames);
}
BENCHMARK(BM_DispatchSenderTelegram)
    ->Arg(1350)
    ->Arg(5400)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

void BM_DispatchValueTelegram(benchmark::State& state) {
    DispatchInTurn(state, {ValueFrame()});
}
BENCHMARK(BM_DispatchValueTelegram)
    ->Arg(1350)
    ->Arg(5400)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

// A sender of the same kind at an address no object is bound to: dropped.
void BM_DispatchUnknownSender(benchmark::State& state) {
    DispatchInTurn(state, {SenderFrame(kSenders + 7, true)});
}
BENCHMARK(BM_DispatchUnknownSender)
    ->Arg(1350)
    ->Arg(5400)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

// Calls of `OneActorTelegram`, for dividing an instruction count.
int64_t actorTelegrams = 0;

// Sender 0's telegram handed to the dispatch, its macro run from the run queue, and the object
// pass after it: the actor is drawn and its frame built and written.
[[gnu::noinline]] void OneActorTelegram(TIntRun& engine, const TReceivedTelegram& t) {
    ++actorTelegrams;
    engine.Receive->DispatchTelegram(t);
    engine.Macros->ProcessRunQueue();
    engine.Tick->ObjectTick();
}

// One telegram that switches the actor, in a project of range(0) objects of which a fifth are
// senders; without the radio spacing every telegram's frame is written.
void BM_TelegramSwitchesActor(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    UsbRun run(false, objects, objects / 5);
    const QByteArray on = SenderFrame(0, true), off = SenderFrame(0, false);
    const TReceivedTelegram telegrams[2] = {ParseFrame(0, QByteArrayView(on).sliced(2)),
                                            ParseFrame(0, QByteArrayView(off).sliced(2))};
    for (int i = 0; i < 4; ++i) run.engine->Tick->Timer2Timer();  // the start's redraws are done
    // The receive index is built by the first telegram after the start, once per run: one goes
    // ahead of those measured.
    run.engine->Receive->DispatchTelegram(telegrams[1]);
    run.engine->Macros->ProcessRunQueue();
    run.engine->Tick->ObjectTick();
    int k = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        run.port->ClearWritten();
        OneActorTelegram(*run.engine, telegrams[k]);
        k ^= 1;
        frames += run.port->Written().isEmpty() ? 0 : 1;
    }
    state.counters["frames_per_telegram"] =
        state.iterations() ? static_cast<double>(frames) / state.iterations() : 0;
    state.SetComplexityN(objects);
}
BENCHMARK(BM_TelegramSwitchesActor)
    ->Arg(500)
    ->Arg(kObjects)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (actorTelegrams > 0)
        fprintf(stderr, "OneActorTelegram calls: %lld\n", static_cast<long long>(actorTelegrams));
    return 0;
}
