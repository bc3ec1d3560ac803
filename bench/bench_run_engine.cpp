// The run engine's tick over a 5,000-object project of mixed trigger classes: an idle tick (nothing
// due; also at 500 and 20,000 objects, beside a lean pass over the same objects), a tick at the
// 5-second step with 500 due macros, and a whole simulated day of ticks through the clock seam,
// with the resident memory before and after.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "engine/IntRunEngine.h"
#include "link/LinkClock.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/Settings.h"

// Puts the tick back between measured ticks: to the start of its divider cycle, and for the step
// benchmark before the clock second and the 5-second step, so that every measured tick is alike.
struct TRunTickRewind {
    static void ToCycleStart(TRunTick& tick) { tick.tickCounter_ = 0; }
    static void BeforeStep(TRunTick& tick) {
        tick.lastSecond_ = -1;
        tick.stepSecondL_ = 99;
        tick.tickCounter_ = 0;
    }
};

namespace {

constexpr int kObjects = 5000;
constexpr double kTickDays = 30.0 / kMSecsPerDay;

// Per 20 objects: two of class 2 (500 in all), one of class 1 with divider 30, two of class 4 and
// one each of classes 8, 16 and 255; the rest react to events only. Every macro counts its own
// value up.
uint8_t ClassOf(int i) {
    static constexpr uint8_t pattern[20] = {2,   2,   1,   4,   4,   8,   16,  255, 254, 254,
                                            254, 254, 254, 254, 254, 254, 254, 254, 254, 254};
    return pattern[i % 20];
}

// A run holds at most 16,385 values, three for each object with a type: a larger project carries
// the objects beyond these as objects without a type ("Undefiniert"), which hold no value.
constexpr int kMostTyped = 5000;

void BuildProject(int objects) {
    ResetModelGlobals();
    ResetEngineGlobals();
    ResetSettings();
    BuildModuleCatalog();
    FillBaseTypeList();
    InitStatementWords();
    // Straight into the list: the name check of CreateObject compares every earlier name.
    for (int i = 0; i < objects; ++i) {
        auto obj = std::make_unique<TPSObj>();
        obj->ObjName = QString("N%1").arg(i);
        if (i < kMostTyped) {
            obj->Typ = "Zahl";
            obj->OArt = 'Z';
            obj->ACode = ClassOf(i);
            obj->PermTicks = 30;
            obj->Pgm = QStringList{QString("-%1:=%1+1").arg(obj->ObjName)};
        } else {
            obj->Typ = "Undefiniert";
        }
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

// A started run of the project at the given time.
struct Run {
    TDateTime now;
    std::unique_ptr<TIntRun> engine;
    explicit Run(TDateTime start, int objects = kObjects) : now(start) {
        SetLinkSleeper([](int) {});
        BuildProject(objects);
        SetFixedNow(now);
        engine = std::make_unique<TIntRun>(SymbolTable);
        TCompileErrorRecord error;
        if (const int16_t r = engine->Control->StartExecution(error); r != kStartRunning)
            qFatal("the run did not start: %d (kind %d, code %d)", r, error.Kind, error.Code);
        engine->Control->Timer2->stop();  // the benchmark drives the ticks
        engine->Control->Timer4->stop();
    }
    ~Run() {
        engine->Control->StopExecution();
        engine.reset();
        ResetClock();
        SetLinkSleeper({});
        ResetEngineGlobals();
        ResetModelGlobals();
    }
    void tick() {
        now += kTickDays;
        SetFixedNow(now);
        engine->Tick->Timer2Timer();
    }
};

void BM_IdleTick(benchmark::State& state) {
    Run run(EncodeDate(2024, 3, 1) + EncodeTime(12, 0, 1), static_cast<int>(state.range(0)));
    for (int i = 0; i < 40; ++i) run.tick();  // the first changes are drawn and sent
    for (auto _ : state) {
        // Within one clock second and away from the divider's tick: nothing is due.
        TRunTickRewind::ToCycleStart(*run.engine->Tick);
        run.engine->Tick->Timer2Timer();
    }
}
BENCHMARK(BM_IdleTick)->Arg(500)->Arg(kObjects)->Arg(20000)->Unit(benchmark::kMicrosecond);

// What the idle tick is held against: one plain loop over the same run's objects that reads the
// fields a tick looks at (trigger class, activity and the flags of waiting work) and does nothing.
void BM_LeanObjectPass(benchmark::State& state) {
    Run run(EncodeDate(2024, 3, 1) + EncodeTime(12, 0, 1), static_cast<int>(state.range(0)));
    for (int i = 0; i < 40; ++i) run.tick();
    const TIntRun& engine = *run.engine;
    for (auto _ : state) {
        unsigned seen = 0;
        const int count = engine.RunObjectList.Count();
        for (int i = 0; i < count; ++i) {
            const TPSObj* obj = engine.RunObject(i);
            if (!obj) continue;
            const TPSObjRun& r = obj->Run;
            seen += obj->ACode + r.RunActiv + r.SendReq + r.TqwSendReq + r.Changed + r.RedrawReq +
                    r.QueryPending + r.Waiting + r.ForActive + r.MoveTimer + r.Dimming +
                    r.AutoResetReq;
        }
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_LeanObjectPass)->Arg(500)->Arg(kObjects)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_FiveSecondStepTick(benchmark::State& state) {
    Run run(EncodeDate(2024, 3, 1) + EncodeTime(12, 0, 1));
    for (int i = 0; i < 40; ++i) run.tick();
    SetFixedNow(EncodeDate(2024, 3, 1) + EncodeTime(12, 0, 5, 10));
    for (auto _ : state) {
        TRunTickRewind::BeforeStep(*run.engine->Tick);
        run.engine->Tick->Timer2Timer();
    }
    // 500 class-2 macros ran in every measured tick.
    state.counters["macros_per_tick"] = 500;
}
BENCHMARK(BM_FiveSecondStepTick)->Unit(benchmark::kMillisecond);

void BM_SimulatedDay(benchmark::State& state) {
    for (auto _ : state) {
        Run run(EncodeDate(2024, 3, 1) + EncodeTime(23, 0, 2));
        const int64_t ticksPerHour = 3600 * 1000 / 30;
        for (int64_t i = 0; i < ticksPerHour; ++i) run.tick();  // warm up over midnight
        const long before = ResidentBytes();
        QElapsedTimer wall;
        wall.start();
        for (int64_t i = 0; i < 24 * ticksPerHour; ++i) run.tick();
        state.counters["wall_s"] = wall.elapsed() / 1000.0;
        state.counters["rss_growth_kB"] = (ResidentBytes() - before) / 1024.0;
        state.counters["rss_MB"] = ResidentBytes() / 1048576.0;
    }
}
BENCHMARK(BM_SimulatedDay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
