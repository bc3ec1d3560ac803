// Adding 1,000 modules one by one to a project: the same model every time, the whole catalogue in
// turn, and the same model through the module selection window as the user does it. Each
// iteration starts from an empty project; the figure is the time for all 1,000.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>

#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ObjTypes.h"
#include "model/ProjectMaint.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "modules/ModulAusw.h"
#include "modules/ModuleCreation.h"

namespace {
constexpr int kModules = 1000;
constexpr int kWeatherRow = 42;  // at most two of these: left out of the mix

void emptyProject() {
    ClearProject();
    EinstData.STDHC = 0x1234;
}

// The take-over after the name dialog: the proposal, then the creation.
void addModules(const QList<int>& rows) {
    for (int i = 0; i < kModules; ++i) {
        const int row = rows[i % rows.size()];
        const auto name = ProposeModuleName(ModuleTable[row].InternalName, ModuleList.Keys());
        if (!name || !AddCatalogModule(row, *name).Alive()) std::abort();
    }
}

void reportProject(benchmark::State& state) {
    state.counters["modules"] = ModuleList.Count();
    state.counters["objects"] = ObjectList.Count();
}

void BM_AddSameModel(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        emptyProject();
        state.ResumeTiming();
        addModules({0});
    }
    reportProject(state);
}
BENCHMARK(BM_AddSameModel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddCatalogueInTurn(benchmark::State& state) {
    QList<int> rows;
    for (int row = 0; row < kWeatherRow; ++row) rows << row;
    for (auto _ : state) {
        state.PauseTiming();
        emptyProject();
        state.ResumeTiming();
        addModules(rows);
    }
    reportProject(state);
}
BENCHMARK(BM_AddCatalogueInTurn)->Unit(benchmark::kMillisecond)->Iterations(3);

// The user who takes every proposed name as it is.
class KeepProposals : public TUserPort {
public:
    int Box(const TBoxRequest&) override { return IdOk; }
    std::optional<QString> Text(const TTextRequest& request) override { return request.value; }
    QString File(const TFileRequest&) override { return {}; }
    void StatusText(const QString&) override {}
    void Beep(unsigned) override {}
    void Help(const QUrl&) override {}
};

void BM_AddThroughTheWindow(benchmark::State& state) {
    KeepProposals user;
    InstallUserPort(&user);
    TModulAuswF window;
    window.show();
    for (auto _ : state) {
        state.PauseTiming();
        emptyProject();
        window.FillModulbox();
        state.ResumeTiming();
        for (int i = 0; i < kModules; ++i) window.GetModulBtn->click();
    }
    if (ModuleList.Count() != kModules) std::abort();
    InstallUserPort(nullptr);
    reportProject(state);
}
BENCHMARK(BM_AddThroughTheWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitProgramData();
    ResetSettings();
    FillBaseTypeList();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
