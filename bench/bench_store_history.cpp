// The value store and the history files of a started run: saving and loading the values of 5,000
// objects, and recording 1,000 changing objects (one second of changes per iteration).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "engine/IntRunEngine.h"
#include "engine/ValueStore.h"
#include "link/LinkClock.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/Settings.h"

namespace {

// A started run of `count` number objects, every one recorded in the history when `history`.
struct Run {
    QTemporaryDir folder;
    std::unique_ptr<TIntRun> engine;
    Run(int count, bool history) {
        SetLinkSleeper([](int) {});
        ResetModelGlobals();
        ResetEngineGlobals();
        ResetSettings();
        BuildModuleCatalog();
        FillBaseTypeList();
        InitStatementWords();
        DataDir = folder.path();
        ProjectFile = folder.filePath("Villa.SPG");
        EinstData.HIST = history;
        for (int i = 0; i < count; ++i) {
            auto obj = std::make_unique<TPSObj>();
            obj->ObjName = QString("Wert%1").arg(i);
            obj->Typ = "Zahl";
            obj->OArt = 'Z';
            obj->ObjNr = static_cast<uint16_t>(i);
            obj->Hist = history;
            PPSObj h = PPSObj::Make(std::move(obj));
            h->Handle = h;
            ObjectList.AddObject(h->ObjName, h);
        }
        SetFixedNow(EncodeDate(2024, 3, 1) + EncodeTime(12, 0, 0));
        engine = std::make_unique<TIntRun>(SymbolTable);
        TCompileErrorRecord error;
        if (engine->Control->StartExecution(error) != kStartRunning)
            qFatal("the run did not start");
        engine->Control->Timer2->stop();
        engine->Control->Timer4->stop();
        for (int i = 0; i < count; ++i) setValue(i, i * 3);
    }
    ~Run() {
        engine->Control->StopExecution();
        engine.reset();
        ResetClock();
        SetLinkSleeper({});
    }
    void setValue(int i, int v) {
        engine->Macros->SetVarValue(engine->RunObjectList.Objects(i)->Run.OwnSym, v, v,
                                    kNoQueueNoSend);
    }
};

void BM_ValueStoreSaveAll(benchmark::State& state) {
    Run run(5000, false);
    for (auto _ : state) SaveRestoreValues(run.engine->ValueParts(), 1, "*ALL");
}
BENCHMARK(BM_ValueStoreSaveAll)->Unit(benchmark::kMillisecond);

void BM_ValueStoreLoadAll(benchmark::State& state) {
    Run run(5000, false);
    SaveRestoreValues(run.engine->ValueParts(), 1, "*ALL");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 5000; ++i) run.setValue(i, ++round);  // every record changes a value
        state.ResumeTiming();
        SaveRestoreValues(run.engine->ValueParts(), 2, "*ALL");
    }
}
BENCHMARK(BM_ValueStoreLoadAll)->Unit(benchmark::kMillisecond);

// 1,000 recorded objects each changing once: the work of one second at 1,000 changes per second.
// The time per iteration over one second is the share of one core.
void BM_HistoryThousandChangesPerSecond(benchmark::State& state) {
    Run run(1000, true);
    int v = 0;
    for (auto _ : state) {
        ++v;
        for (int i = 0; i < 1000; ++i) run.setValue(i, v + i);
    }
    state.counters["records"] =
        benchmark::Counter(1000.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HistoryThousandChangesPerSecond)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
