// The macro editors with big macros: the free-text editor opened on a 10,000-line macro, one key
// typed into it, and the references of one object in a project of 5,000 objects with a macro
// each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "editing/Editor.h"
#include "editing/RelObj.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/UserPort.h"

namespace {

// Builds 10,000 lines that cycle through 97 counter and lamp names (i % 97) while the compared
// number is i itself, so no two lines are the same; for example, i = 100 gives "WENN Zaehler3>100
// DANN Lampe3 einschalten".
QStringList bigMacro() {
    QStringList lines;
    for (int i = 0; i < 10000; ++i)
        lines << QStringLiteral("WENN Zaehler%1>%2 DANN Lampe%1 einschalten").arg(i % 97).arg(i);
    return lines;
}

// A new editor is built in every iteration, so each timing covers construction, loading the lines,
// jumping to the middle line and showing the window.
void BM_OpenEditorOn10000Lines(benchmark::State& state) {
    const QStringList lines = bigMacro();
    for (auto _ : state) {
        TEditorF editor;
        editor.SetLines(lines);
        editor.GoToLine(5000);
        editor.show();
        // Runs the events queued by show() inside the timed iteration, so their cost counts toward
        // the open.
        QApplication::processEvents();
        benchmark::DoNotOptimize(editor.AnwMBox->document()->blockCount());
    }
}
BENCHMARK(BM_OpenEditorOn10000Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

// The editor is built and shown once outside the loop, so only the key press and its event
// processing are timed, and all 200 presses land in the same growing text.
void BM_KeyTypedInto10000Lines(benchmark::State& state) {
    TEditorF editor;
    editor.SetLines(bigMacro());
    editor.GoToLine(5000);
    editor.show();
    QApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(editor.AnwMBox, &press);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_KeyTypedInto10000Lines)->Unit(benchmark::kMillisecond)->Iterations(200);

// Each object's second line names Objekt((i*7)%5000) and its third Objekt((i*13)%5000), which
// gives every object a few references spread across the list.
void BM_ReferencesIn5000Macros(benchmark::State& state) {
    ResetModelGlobals();
    for (int i = 0; i < 5000; ++i) {
        PPSObj o = CreateObject(QStringLiteral("Objekt%1").arg(i));
        o->Pgm = QStringList{QStringLiteral("-** Makro %1").arg(i),
                             QStringLiteral("-WENN Objekt%1=1 DANN").arg((i * 7) % 5000),
                             QStringLiteral("-Objekt%1 einschalten").arg((i * 13) % 5000),
                             QStringLiteral("-ENDEWENN")};
    }
    TRelObjF refs;
    refs.ObjectName = QStringLiteral("Objekt2501");  // named by two other macros
    for (auto _ : state) {
        refs.ScanReferences();
        benchmark::DoNotOptimize(refs.RefCount);
    }
    state.counters["references"] = refs.RefCount;
    // Resets the model again so these 5,000 objects do not stay in the lists that later benchmarks
    // in this process use.
    ResetModelGlobals();
}
BENCHMARK(BM_ReferencesIn5000Macros)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets QApplication start and show() run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallUserPort(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
