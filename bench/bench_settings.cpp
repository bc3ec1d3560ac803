// The settings window coming back to the front at 500, 5,000 and 20,000 objects:
// - as the user comes back to it with nothing edited meanwhile (its lists stay as they are);
// - as it comes back after an edit (its object and macro lists filled again), which is what every
//   activation cost while the window refilled its lists each time: the figure to compare with.
// And the window as the user first looks through it: opened, every page turned to and drawn.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QSet>
#include <QTabWidget>
#include <ctime>

#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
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

// Notes the pages drawn, so that a figure of pages never drawn cannot pass for a fast one.
class TPaintWatch : public QObject {
public:
    QSet<QObject*> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted.insert(watched);
        return QObject::eventFilter(watched, event);
    }
};

// A new window shown as the user opens it, each page turned to once and drawn, the window closed:
// the first look at a page is where a list lays out every entry it holds. `ms_per_page` is the
// time of one such round divided by the pages turned to, in the time the program spends, which
// other work on a shared machine does not stretch.
void BM_SettingsFirstVisitOfEveryPage(benchmark::State& state) {
    BuildProject(static_cast<int>(state.range(0)));
    const auto spentMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    double spent = 0;
    int64_t visited = 0;
    int64_t unpainted = 0;
    for (auto _ : state) {
        const double start = spentMs();
        auto window = std::make_unique<TEinstellF>();
        QTabWidget* pages = window->PageControl1;
        TPaintWatch watch;
        for (int i = 0; i < pages->count(); ++i) pages->widget(i)->installEventFilter(&watch);
        window->show();
        window->FormActivate();
        QApplication::processEvents();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QApplication::processEvents();
        }
        visited += pages->count();
        unpainted += pages->count() - watch.painted.size();
        window->close();
        window.reset();
        spent += spentMs() - start;
    }
    state.counters["ms_per_page"] = visited ? spent / static_cast<double>(visited) : 0.0;
    state.counters["unpainted"] = static_cast<double>(unpainted);
    ResetModelGlobals();
}
BENCHMARK(BM_SettingsFirstVisitOfEveryPage)
    ->Arg(5000)
    ->Arg(20000)
    ->ArgName("objects")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
