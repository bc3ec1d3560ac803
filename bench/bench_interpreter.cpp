// Executes a compiled macro of 1,000 mixed statements (assignments, conditions, jumps) and
// reports the time per statement, with and without window messages processed between them, and
// through the byte interpreter.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "engine/Compile.h"
#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "engine/IntRunEngine.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/ProjectMarks.h"

namespace {

constexpr int kStatements = 1000;

QString Var(const QString& name, const QString& type, const QString& initial) {
    return name.leftJustified(20) + type.leftJustified(20) + initial.leftJustified(20);
}

// 250 blocks of four executed statements: an assignment with arithmetic, a condition whose
// THEN part assigns, and a jump over a line that never runs.
struct Project {
    std::unique_ptr<TIntRun> engine;
    PPSObj macro;
    int steps = 0;

    Project() {
        ResetModelGlobals();
        ResetEngineGlobals();
        BuildModuleCatalog();
        FillBaseTypeList();
        InitStatementWords();
        macro = CreateObject("Last");
        macro->VarDef << Var("a", "Zahl", "1") << Var("b", "Zahl", "2") << Var("n", "Zahl", "0");
        for (int i = 0; i < kStatements / 4; ++i) {
            const QString label = QString("L%1").arg(i);
            macro->Pgm << "-n:=a+b*2"
                       << "-WENN n>a DANN"
                       << "-a:=b"
                       << "-ENDEWENN"
                       << "-GEHEZU " + label << "-n:=0"
                       << "-" + label + ":";
        }
        TMacroCompiler compiler;
        compiler.CompileMacros(1);
        if (compiler.ErrorCode != 0) qFatal("compile error %d", compiler.ErrorCode);
        engine = std::make_unique<TIntRun>(SymbolTable);
        engine->RunObjectList.AddObject(macro->ObjName, macro);
        engine->Macros->PrepareRunState();
    }
};

// One project for all benchmarks: making one resets the program's lists.
Project& TheProject() {
    static Project project;
    return project;
}

void RunMacro(benchmark::State& state, bool events, bool decoded = true) {
    Project& project = TheProject();
    project.engine->Macros->ProcessEventsBetweenStatements = events;
    project.engine->Macros->UseDecodedCode = decoded;
    for (auto _ : state) project.engine->Macros->RunMacro(project.macro);
    state.SetItemsProcessed(state.iterations() * kStatements);
    // Seconds per statement, shown with its SI prefix ("185n" is 185 ns).
    state.counters["per_statement"] = benchmark::Counter(
        kStatements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MacroWithEvents(benchmark::State& state) {
    RunMacro(state, true);
}
void BM_MacroWithoutEvents(benchmark::State& state) {
    RunMacro(state, false);
}
// The byte interpreter, which the decoded form is checked against.
void BM_MacroByteInterpreter(benchmark::State& state) {
    RunMacro(state, true, false);
}
// Single steps under the debugger with the macro's rows behind n rows of other objects in the
// line table: a step costs the same whatever the table's size.
struct Continuing : TDebugHook {
    Choice ShowStatement(const TPSObj&, int) override { return {.continueTrace = true}; }
};
void BM_DebuggerStep(benchmark::State& state) {
    Project& project = TheProject();
    const int before = static_cast<int>(state.range(0));
    constexpr int kMacroIndex = 29999;
    static TLineTable ownRows;
    if (ownRows.Count() == 0) ownRows = LineTable;
    LineTable.Clear();
    for (int i = 0; i < before; ++i)
        LineTable.Add({.object = i * kMacroIndex / before, .offset1 = 1, .line = 0});
    for (int i = 0; i < ownRows.Count(); ++i) {
        TLineRow row = ownRows.Row(i);
        row.object = kMacroIndex;
        LineTable.Add(row);
    }
    project.macro->Run.ObjIndex = kMacroIndex;
    Continuing debugger;
    TDebugHook* const saved = project.engine->Debugger;
    project.engine->Debugger = &debugger;
    project.engine->DebugMode = true;
    project.engine->Macros->TraceActive = true;
    project.engine->Macros->ProcessEventsBetweenStatements = false;
    project.engine->Macros->PrepareRunState();
    for (auto _ : state) project.engine->Macros->RunMacro(project.macro);
    project.engine->DebugMode = false;
    project.engine->Macros->TraceActive = false;
    project.engine->Debugger = saved;
    project.macro->Run.ObjIndex = 0;
    LineTable = ownRows;
    state.counters["per_statement"] = benchmark::Counter(
        kStatements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DebuggerStep)->Arg(1000)->Arg(60000)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_MacroWithEvents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MacroWithoutEvents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MacroByteInterpreter)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
