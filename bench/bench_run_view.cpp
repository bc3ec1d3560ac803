// The run view with 500 placed objects of mixed controls (text frames, bars, sliders, object
// frames): building the view, and a tick in which 50 values changed, including the repaint of
// the changed controls.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "engine/IntRunEngine.h"
#include "link/LinkClock.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/Settings.h"
#include "view/Intrun.h"

namespace {

constexpr int kObjects = 500;
constexpr int kChanged = 50;
// The one view all objects are placed on; BM_BuildView rebuilds it by this same name.
const QString kView = QStringLiteral("Haus");

void BuildProject() {
    ResetModelGlobals();
    ResetEngineGlobals();
    ResetSettings();
    BuildModuleCatalog();
    FillBaseTypeList();
    InitStatementWords();
    EinstData.AUTOVIEW = true;
    auto view = std::make_shared<TViewInfo>();
    view->Name = kView;
    ViewList.AddObject(kView, view);
    for (int i = 0; i < kObjects; ++i) {
        auto obj = std::make_unique<TPSObj>();
        obj->ObjName = QString("N%1").arg(i);
        obj->OBez = obj->ObjName;
        // A quarter each: text frame, bar, slider, object frame of a switch.
        switch (i % 4) {
            case 0:
                obj->Typ = "Zahl";
                obj->OArt = 'Z';
                break;
            case 1:
                obj->Typ = "Zahl";
                obj->OArt = 'Z';
                obj->RGBoxI = 1;
                break;
            case 2:
                obj->Typ = "Zahl";
                obj->OArt = 'Z';
                obj->RGBoxI = 2;
                break;
            default:
                obj->Typ = "Schalter";
                obj->OArt = 'U';
                obj->OTypInfo = "Schalter;1Z:Aus;2Z:Ein";
                obj->PnlViewIdx = 1;
                break;
        }
        // A grid 20 columns wide with 25 rows: object 45 lands in column 5, row 2, at x 860, y
        // 130. The last column ends at x 3400 and the last row starts at y 1450, beyond the 1200
        // by 800 form.
        obj->Plan << TPlan{kView, 10 + (i % 20) * 170, 10 + (i / 20) * 60, 160, 50};
        PPSObj h = PPSObj::Make(std::move(obj));
        h->Handle = h;
        ObjectList.AddObject(h->ObjName, h);
    }
}

struct Run {
    // Members are built in this order, so the form gets an engine that already exists and is
    // destroyed before it; BuildProject in the body only runs after both.
    TIntRun engine{SymbolTable};
    TIntRunF form{engine};
    Run() {
        BuildProject();
        TCompileErrorRecord error;
        engine.Control->StartExecution(error);
        form.resize(1200, 800);
        form.show();
        // One tick and the pending events are worked off here, so the first draw of the changed
        // values is never part of a measured round.
        engine.Tick->ObjectTick();
        QApplication::processEvents();
    }
    ~Run() {
        engine.Control->StopExecution();
        // Carries out the deletions posted with deleteLater while the application is still there
        // to do so.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void BM_BuildView(benchmark::State& state) {
    Run run;
    for (auto _ : state) {
        run.form.RunView->ShowView(kView, true);
        run.engine.Tick->ObjectTick();
        // Deletions that this rebuild posted are done within the same round, so their cost counts
        // and they do not pile up over the rounds.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BuildView)->Unit(benchmark::kMillisecond);

void BM_TickWith50Changes(benchmark::State& state) {
    Run run;
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kChanged; ++i) {
            // The step is 500 / 50 = 10, giving objects 0, 10, …, 490. Multiples of 20 are text
            // frames and the others (10, 30, …) are sliders, so only these two controls change.
            const TPSObj* obj = run.engine.RunObject(i * (kObjects / kChanged));
            // The value alternates 1, 0, 1, … between rounds, so each of the 50 objects differs
            // from its last value in every round.
            run.engine.Macros->SetVarValue(obj->Run.OwnSym, round % 2, round % 2, kQueueAndSend);
        }
        run.engine.Tick->ObjectTick();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TickWith50Changes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used unless the caller chose one, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
