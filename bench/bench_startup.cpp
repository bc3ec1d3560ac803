// Program start to the idle main window with a 5,000-object project as the last project: the
// long-lived windows made, the start-up routine run (settings, definitions, interface detection,
// the project loaded) and the window shown. The start-up's fixed pauses (help file, unit reset)
// are counted apart, not slept.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ProjectFile.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "shell/Main.h"
#include "shell/ProgramMain.h"

namespace {

constexpr int kObjects = 5000;
QTemporaryDir* folder = nullptr;

void PrepareProgramFolder() {
    const QString dir = folder->path();
    SetProgramDir(dir);
    // The data folder in the user's data folder, as the program's start makes it.
    QDir().mkpath(DataDir);
    InitProgramData();
    QFile help(dir + "/" + BaseName + ".chm");
    help.open(QIODevice::WriteOnly);
    for (int i = 0; i < kObjects; ++i) {
        PPSObj h = CreateObject(QString("Objekt%1").arg(i));
        h->Typ = i % 2 ? "Zeichen" : "Makro";
        h->OArt = i % 2 ? 'S' : ' ';
        if (i % 2 == 0) h->Pgm = QStringList{QString("-Objekt%1:=\"an\"").arg(i + 1)};
    }
    SaveProject(DataDir + "Gross.SPG");
    ResetProject();
    ProjectFile = DataDir + "Gross.SPG";
    SaveSettings();
    ProjectFile.clear();
}

void BM_StartToIdleMainWindow(benchmark::State& state) {
    int paused = 0;
    for (auto _ : state) {
        ResetSettings();
        SetProgramDir(folder->path());
        CreateProgramWindows();
        MainF->Pause = [&](int ms) { paused += ms; };
        MainF->show();
        MainF->RecTimerTimer();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (ObjectList.Count() < kObjects) state.SkipWithError("project not loaded");
        FreeProgramWindows();
        ResetModelGlobals();
        state.ResumeTiming();
    }
    state.counters["fixed_pauses_ms"] =
        benchmark::Counter(paused, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartToIdleMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    folder = &dir;
    // The settings store and the user folders of this run lie in the temporary folder.
    const QByteArray base = dir.path().toLocal8Bit();
    qputenv("XDG_CONFIG_HOME", base + "/config");
    qputenv("XDG_DATA_HOME", base + "/data");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path() + "/config");
    QApplication app(argc, argv);
    PrepareProgramFolder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
