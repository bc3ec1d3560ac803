// Runs the macro shapes users write most (conditions over times, state switches, the clock
// compared with a time, texts, an object counted up, a macro called) and reports the time per
// executed statement of each, for bench/lua_compare.sh to set beside Lua 5.4.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <map>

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

constexpr int kBlocks = 250;

QString Var(const QString& name, const QString& type, const QString& initial) {
    return name.leftJustified(20) + type.leftJustified(20) + initial.leftJustified(20);
}

// One block of each shape; every macro repeats its block kBlocks times.
struct Shape {
    const char* name;
    QStringList block;
};
const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes{
        {"TimeChain",
         {"WENN u>v DANN", "n:=1", "SONST", "WENN u<w DANN", "n:=2", "SONST", "n:=3", "ENDEWENN",
          "ENDEWENN"}},
        {"StateSwitch", {"z:=aus", "z:=an"}},
        {"ClockVersusLiteral", {"WENN UHRZEIT>\"08:00:00\" DANN", "n:=1", "ENDEWENN"}},
        {"Texts", {"s:=t+\"x\"", "WENN s=t DANN", "n:=1", "ENDEWENN", "k:=s"}},
        {"ObjectCounter", {"Zaehler:=Zaehler+1"}},
        {"Call", {"Makro ausführen Helfer"}},
    };
    return shapes;
}

// Counts the statements a run executes: the debugger sees each one once.
struct Counting : TDebugHook {
    int steps = 0;
    Choice ShowStatement(const TPSObj&, int) override {
        ++steps;
        return {.continueTrace = true};
    }
};

// All shapes compiled into one project, one macro object each, with the statements each run
// executes.
struct Project {
    std::unique_ptr<TIntRun> engine;
    std::map<std::string, PPSObj> macros;
    std::map<std::string, int> statements;

    Project() {
        ResetModelGlobals();
        ResetEngineGlobals();
        BuildModuleCatalog();
        FillBaseTypeList();
        InitStatementWords();
        PPSObj counter = CreateObject("Zaehler");
        counter->Typ = "Zahl";
        counter->OArt = 'Z';
        PPSObj helper = CreateObject("Helfer");
        helper->VarDef << Var("n", "Zahl", "0");
        helper->Pgm << "-n:=n+1";
        for (const Shape& shape : Shapes()) {
            PPSObj macro = CreateObject(shape.name);
            macro->VarDef << Var("n", "Zahl", "0") << Var("u", "Uhr", "01:00:00")
                          << Var("v", "Uhr", "22:00:00") << Var("w", "Uhr", "23:00:00")
                          << Var("z", "Licht", "aus") << Var("s", "Zeichen", "")
                          << Var("t", "Zeichen", "abc") << Var("k", "Zeichen", "");
            for (int i = 0; i < kBlocks; ++i)
                for (const QString& line : shape.block) macro->Pgm << "-" + line;
            macros[shape.name] = macro;
        }
        TMacroCompiler compiler;
        compiler.CompileMacros(1);
        if (compiler.ErrorCode != 0)
            qFatal("compile error %d in object %d line %d", compiler.ErrorCode,
                   compiler.ErrorObject, compiler.ErrorLine);
        engine = std::make_unique<TIntRun>(SymbolTable);
        for (int i = 0; i < ObjectList.Count(); ++i) {
            PPSObj h = ObjectList.Objects(i);
            engine->RunObjectList.AddObject(ObjectList.Strings(i), h);
            h->Run.RunActiv = h->Activ;
            if (h->Run.OwnSym >= 0)  // the run start links each own value to its object
                if (auto* v = std::get_if<TVarInt>(&SymbolTable.Objects(h->Run.OwnSym)))
                    v->ObjIdx = static_cast<int16_t>(i);
        }
        engine->Macros->PrepareRunState();
        engine->StepTime = EncodeTime(12, 0, 0);
        Counting counting;
        TDebugHook* const saved = engine->Debugger;
        engine->Debugger = &counting;
        engine->DebugMode = true;
        engine->Macros->TraceActive = true;
        engine->Macros->ProcessEventsBetweenStatements = false;
        for (const auto& [name, macro] : macros) {
            counting.steps = 0;
            engine->Macros->TraceActive = true;
            engine->Macros->RunMacro(macro);
            statements[name] = counting.steps;
        }
        engine->DebugMode = false;
        engine->Macros->TraceActive = false;
        engine->Debugger = saved;
        engine->Macros->ProcessEventsBetweenStatements = true;
    }
};

Project& TheProject() {
    static Project project;
    return project;
}

// A shape as a run executes it: decoded, with window messages between statements.
void BM_Shape(benchmark::State& state, const char* name) {
    Project& project = TheProject();
    const PPSObj& macro = project.macros.at(name);
    const int statements = project.statements.at(name);
    for (auto _ : state) project.engine->Macros->RunMacro(macro);
    // The run queue fills from the object's changes; a run's step would empty it.
    project.engine->Macros->RunQueue.clear();
    state.counters["statements"] = statements;
    state.counters["per_statement"] = benchmark::Counter(
        statements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const bool registered = [] {
    for (const Shape& shape : Shapes())
        benchmark::RegisterBenchmark((std::string("BM_Shape/") + shape.name).c_str(), BM_Shape,
                                     shape.name)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
