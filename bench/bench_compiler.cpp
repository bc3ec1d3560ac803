// Compiling a generated project of 5,000 objects, each with a 15-line macro of conditions,
// assignments, waits, calls and switching statements (the run start's compile time), and one
// macro of 1,000 or 5,000 lines of arithmetic, conditions, jumps and labels. The "First" forms
// compile once, for the first compile of a fresh process (bench/lua_compare.sh runs them so);
// each reports the page faults of its compiles beside their time.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QApplication>

#include "engine/Compile.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/Text1252.h"

namespace {

// The page faults of this process so far: in a fresh process the first touch of each page of new
// memory is one, and they cost a first compile more than its instructions do.
double PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

QStringList MacroOf(int i, int count) {
    const QString self = QString("Obj%1").arg(i);
    const QString n = QString("Obj%1").arg((i + 1) % count);
    const QString m = QString("Obj%1").arg((i + 7) % count);
    const QStringList lines = {
        "WENN " + n + "=1 DANN",
        m + " einschalten",
        "warte 5 Sekunden",
        m + " ausschalten",
        "SONST",
        n + ":=" + m,
        "ENDEWENN",
        "WENN GESCHALTET(" + n + ") UND UHRZEIT>\"08:00:00\" DANN",
        "Makro starten " + m,
        "ENDEWENN",
        "NOSEND(" + n + ")",
        "warte 2 Minuten",
        FromAnsi("Makro ausf\xFChren ") + n,
        n + " umschalten",
        self + ":=" + n,
    };
    QStringList out;
    for (const QString& l : lines) out << "-" + l;
    return out;
}

void BuildProject(int count) {
    ResetModelGlobals();
    BuildModuleCatalog();
    FillBaseTypeList();
    InitStatementWords();
    for (int i = 0; i < count; ++i) {
        auto obj = std::make_unique<TPSObj>();
        obj->ObjName = QString("Obj%1").arg(i);
        obj->Typ = "Licht";
        obj->OArt = kArtStates;
        obj->ACode = static_cast<uint8_t>(i % 3 == 0 ? 254 : 1 << (i % 5));
        obj->Pgm = MacroOf(i, count);
        PPSObj h = PPSObj::Make(std::move(obj));
        h->Handle = h;
        ObjectList.AddObject(h->ObjName, h);
    }
}

void BM_CompileProject(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BuildProject(count);
    int lines = 0;
    const double faults = PageFaults();
    for (auto _ : state) {
        TMacroCompiler compiler;
        compiler.CompileMacros(1);
        if (compiler.ErrorCode != 0) {
            state.SkipWithError(QString("compile error %1 at object %2 line %3")
                                    .arg(compiler.ErrorCode)
                                    .arg(compiler.ErrorObject)
                                    .arg(compiler.ErrorLine)
                                    .toStdString()
                                    .c_str());
            break;
        }
        lines = LineTable.Count();
        benchmark::DoNotOptimize(SymbolTable.Count());
    }
    state.counters["objects"] = count;
    state.counters["code_lines"] = lines;
    state.counters["symbols"] = SymbolTable.Count();
    state.counters["page_faults"] =
        benchmark::Counter(PageFaults() - faults, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CompileProject)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CompileProject)
    ->Name("BM_FirstCompileProject")
    ->Arg(5000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One macro of about n lines: blocks of the interpreter benchmark's seven lines (an assignment
// with arithmetic, a condition whose THEN part assigns, a jump over a line to its label).
void BuildLongMacro(int lines) {
    BuildProject(0);
    auto obj = std::make_unique<TPSObj>();
    obj->ObjName = "Last";
    obj->Typ = "Makro";
    auto var = [](const QString& name, const QString& initial) {
        return name.leftJustified(20) + QString("Zahl").leftJustified(20) +
               initial.leftJustified(20);
    };
    obj->VarDef << var("a", "1") << var("b", "2") << var("n", "0");
    for (int i = 0; obj->Pgm.size() < lines; ++i) {
        const QString label = QString("L%1").arg(i);
        obj->Pgm << "-n:=a+b*2"
                 << "-WENN n>a DANN"
                 << "-a:=b"
                 << "-ENDEWENN"
                 << "-GEHEZU " + label << "-n:=0"
                 << "-" + label + ":";
    }
    PPSObj h = PPSObj::Make(std::move(obj));
    h->Handle = h;
    ObjectList.AddObject(h->ObjName, h);
}

void BM_CompileLines(benchmark::State& state) {
    BuildLongMacro(static_cast<int>(state.range(0)));
    const double faults = PageFaults();
    for (auto _ : state) {
        TMacroCompiler compiler;
        compiler.CompileMacros(1);
        if (compiler.ErrorCode != 0) {
            state.SkipWithError("compile error");
            break;
        }
    }
    state.counters["lines"] = static_cast<double>(ObjectList.Objects(0)->Pgm.size());
    state.counters["page_faults"] =
        benchmark::Counter(PageFaults() - faults, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CompileLines)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompileLines)
    ->Name("BM_FirstCompileLines")
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

// One macro of n jumps to n labels (each jump to a label further on): label resolution.
void BM_CompileJumps(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BuildProject(0);
    auto obj = std::make_unique<TPSObj>();
    obj->ObjName = "Springer";
    obj->Typ = "Licht";
    obj->OArt = kArtStates;
    obj->ACode = 1;
    for (int i = 0; i < count; ++i)
        obj->Pgm << QString("-GEHEZU L%1").arg(i) << QString("-L%1:").arg(i);
    PPSObj h = PPSObj::Make(std::move(obj));
    h->Handle = h;
    ObjectList.AddObject(h->ObjName, h);
    for (auto _ : state) {
        TMacroCompiler compiler;
        compiler.CompileMacros(1);
        if (compiler.ErrorCode != 0) {
            state.SkipWithError("compile error");
            break;
        }
    }
    state.counters["jumps"] = count;
}
BENCHMARK(BM_CompileJumps)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
