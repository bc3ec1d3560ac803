// The settings window coming back to the front at 500, 5,000 and 20,000 objects:
// - as the user comes back to it with nothing edited meanwhile (its lists stay as they are);
// - as it comes back after an edit (its object and macro lists filled again), which is what every
//   activation cost while the window refilled its lists each time: the figure to compare with.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>

#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/ProjectEdits.h"
#include "model/Settings.h"
#include "shell/Einstell.h"

namespace {

// A project of `count` objects in a household's mix: switches and lights, numbers, texts, every
// fourth a macro with a line, every tenth unused.
void BuildProject(int count) {
    ResetModelGlobals();
    ResetSettings();
    FillBaseTypeList();
    EinstData.HIDEUNOBJ = false;
    constexpr struct {
        const char* type;
        char art;
    } kMix[] = {{"Schalter", kArtStates},
                {"Licht", kArtStates},
                {"Zahl", kArtNumber},
                {"Zeichen", kArtText}};
    for (int i = 0; i < count; ++i) {
        PPSObj h = CreateObject(QStringLiteral("Objekt_%1").arg(i));
        const auto& kind = kMix[i % 4];
        h->Typ = QString::fromLatin1(kind.type);
        h->OArt = kind.art;
        if (i % 4 == 3) {
            h->OArt = kArtMacro;
            h->Pgm = {QStringLiteral("-Objekt_%1:=1").arg(i - 1)};
        }
        h->Used = i % 10 != 0;
    }
}

// The window made, shown and activated once, as the user opens it.
std::unique_ptr<TEinstellF> OpenSettings() {
    auto window = std::make_unique<TEinstellF>();
    window->show();
    window->FormActivate();
    QApplication::processEvents();
    return window;
}

// Arguments: the number of objects, and whether something was edited before each activation.
void BM_SettingsComeBack(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const bool edited = state.range(1) != 0;
    BuildProject(objects);
    auto window = OpenSettings();
    for (auto _ : state) {
        if (edited) MarkProjectChanged();
        window->FormActivate();
        benchmark::DoNotOptimize(window->Objects->ObjLB->currentRow());
    }
    state.counters["listed"] =
        window->Objects->ObjLB->count() + window->ExecEinst->MakroLB->count();
    state.SetLabel(edited ? "after an edit (filled again)" : "nothing edited");
    window.reset();
    ResetModelGlobals();
}
BENCHMARK(BM_SettingsComeBack)
    ->ArgsProduct({{500, 5000, 20000}, {0, 1}})
    ->ArgNames({"objects", "edited"})
    ->Unit(benchmark::kMillisecond);

// A turn from one page to the next, and closing the window, in a project of `objects`.
void BM_SettingsPageTurn(benchmark::State& state) {
    BuildProject(static_cast<int>(state.range(0)));
    auto window = OpenSettings();
    const int general = window->PageControl1->indexOf(window->Allgemein);
    const int mail = window->PageControl1->indexOf(window->Email);
    int turn = 0;
    for (auto _ : state) window->PageControl1->setCurrentIndex(++turn % 2 ? mail : general);
    window.reset();
    ResetModelGlobals();
}
BENCHMARK(BM_SettingsPageTurn)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SettingsClose(benchmark::State& state) {
    BuildProject(static_cast<int>(state.range(0)));
    auto window = OpenSettings();
    for (auto _ : state) {
        state.PauseTiming();
        window->show();
        QApplication::processEvents();
        state.ResumeTiming();
        window->close();
    }
    window.reset();
    ResetModelGlobals();
}
BENCHMARK(BM_SettingsClose)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
