// Work that must not freeze the program or grow faster than the project:
// - ten actors switched by one macro on a fake USB unit, with the run's own 30-ms tick timer in
//   real time: the gaps between the frames (the radio spacing) and how late a 30-ms probe timer of
//   the same thread comes meanwhile (p99, max);
// - automation calls by name against calls by index at 500 and 5,000 objects, and the lookup by
//   name against the walk over the keys it replaced;
// - the change list after a step in which every object changed, at 500 and 5,000 objects;
// - opening and closing the view editor on a view of 2,000, 5,000 and 20,000 shapes, after a
//   first round that is reported apart.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "../tests/link/LinkTestSupport.h"
#include "editing/Layout.h"
#include "engine/Automation.h"
#include "engine/EngineGlobals.h"
#include "engine/EngineReset.h"
#include "engine/IntRunEngine.h"
#include "engine/RunControl.h"
#include "link/CommCon.h"
#include "link/FTDI_Interf.h"
#include "link/LinkGlobals.h"
#include "link/LinkReset.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/Settings.h"
#include "model/StrList.h"

namespace {

PPSObj AddObject(const QString& name, const QString& type, char kind, const QStringList& lines,
                 uint8_t aCode = kACodeEventsOnly) {
    auto obj = std::make_unique<TPSObj>();
    obj->ObjName = name;
    obj->OBez = name;
    obj->Typ = type;
    obj->OArt = kind;
    obj->ACode = aCode;
    if (type == u"Licht") obj->OTypInfo = QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1");
    for (const QString& l : lines) obj->Pgm << QStringLiteral("-") + l;
    PPSObj h = PPSObj::Make(std::move(obj));
    h->Handle = h;
    ObjectList.AddObject(h->ObjName, h);
    return h;
}

void Bind(const PPSObj& obj, int32_t did, std::array<uint8_t, 3> adr) {
    obj->HdwTyp = 1;
    PDevice d = CreateDevice();
    d->DID = did;
    d->DArt = 1;
    d->DAdr = {kTargetRadio, 3, {adr[0], adr[1], adr[2], 0}};
    PPSModul m = CreateModule();
    m->MSysT = 1;
    d->ModHandle = m;
    obj->DevHandle = d;
}

void ResetAll() {
    ResetModelGlobals();
    ResetEngineGlobals();
    ResetSettings();
    ResetLinkGlobals();
    BuildModuleCatalog();
    FillBaseTypeList();
    InitStatementWords();
}

// The USB chip that notes when each frame was written.
class TTimedPort : public TFakeFtdiPort {
public:
    int Write(const uint8_t* buffer, int count, int& w) override {
        writtenAt.push_back(clock.nsecsElapsed());
        return TFakeFtdiPort::Write(buffer, count, w);
    }
    QElapsedTimer clock;
    std::vector<qint64> writtenAt;
};

// A run of the project built so far, started on the fake USB unit `port` (nullptr: none).
struct Run {
    std::unique_ptr<TCommConF> comm;
    std::unique_ptr<TIntRun> engine;
    explicit Run(TTimedPort** port) {
        if (port) {
            auto p = std::make_unique<TTimedPort>();
            *port = p.get();
            SetFtdiPort(std::move(p));
            comm = std::make_unique<TCommConF>();
            USBDevNam = QStringLiteral("ZBK ZVK 620 PC");
            if (!comm->OpenUsb()) qFatal("the fake USB unit did not open");
        }
        engine = std::make_unique<TIntRun>(SymbolTable);
        engine->Comm = comm.get();
        TCompileErrorRecord error;
        if (engine->Control->StartExecution(error) != kStartRunning)
            qFatal("the run did not start");
    }
    ~Run() {
        engine->Control->StopExecution();
        engine.reset();
        comm.reset();
        SetFtdiPort(nullptr);
        ResetEngineGlobals();
        ResetModelGlobals();
        ResetLinkGlobals();
    }
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

// Ten actors switched on by one macro; the run's tick timer goes on as in the program. The frames
// leave at the radio spacing; the probe timer shows whether the thread answered meanwhile.
void BM_TenActorsOneMacro(benchmark::State& state) {
    ResetAll();
    QStringList lines;
    for (int i = 0; i < 10; ++i) {
        Bind(AddObject(QStringLiteral("L%1").arg(i), "Licht", 'U', {}), 201,
             {0x0A, 0x0B, static_cast<uint8_t>(i)});
        lines << QStringLiteral("L%1:=1").arg(i);
    }
    AddObject("Alle", "Makro", kArtMacro, lines);
    TTimedPort* port = nullptr;
    Run run(&port);
    const int macroIndex = ObjectList.IndexOf("Alle");
    std::vector<double> gapsMs, lateMs;
    for (auto _ : state) {
        port->ClearWritten();
        port->writtenAt.clear();
        port->clock.start();
        QElapsedTimer clock;
        clock.start();
        qint64 expected = 30;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(30);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            lateMs.push_back(static_cast<double>(std::max<qint64>(0, now - expected)));
            expected = now + 30;
        });
        probe.start();
        run.engine->Macros->QueueObjectRun(macroIndex);
        // Ten frames: about 2.6 s at the spacing.
        while (clock.elapsed() < 6000 && port->Written().count(char(0x81)) < 10)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        probe.stop();
        for (size_t k = 1; k < port->writtenAt.size(); ++k)
            gapsMs.push_back(static_cast<double>(port->writtenAt[k] - port->writtenAt[k - 1]) /
                             1e6);
        state.counters["frames"] = static_cast<double>(port->Written().count(char(0x81)));
        state.counters["seconds"] = clock.elapsed() / 1000.0;
    }
    state.counters["frame_gap_min_ms"] = Percentile(gapsMs, 0);
    state.counters["frame_gap_max_ms"] = Percentile(gapsMs, 1.0);
    state.counters["frame_gap_p50_ms"] = Percentile(gapsMs, 0.5);
    state.counters["probe_late_p50_ms"] = Percentile(lateMs, 0.5);
    state.counters["probe_late_p99_ms"] = Percentile(lateMs, 0.99);
    state.counters["probe_late_max_ms"] = Percentile(lateMs, 1.0);
}
BENCHMARK(BM_TenActorsOneMacro)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Numbers on events only; their names are spread over the list.
void BuildNumbers(int objects) {
    ResetAll();
    for (int i = 0; i < objects; ++i)
        AddObject(QStringLiteral("Wert%1").arg(i), "Zahl", 'Z',
                  {QStringLiteral("Wert%1:=Wert%1+1").arg(i)});
}

void BM_AutomationCallByName(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    BuildNumbers(objects);
    Run run(nullptr);
    TAutomation automation(run.engine->AutomationParts());
    QStringList names;
    for (int i = 0; i < objects; ++i) names << QStringLiteral("Wert%1").arg((i * 7919) % objects);
    int k = 0;
    for (auto _ : state) {
        TObjDescription d;
        d.ObjNam = names[k];
        benchmark::DoNotOptimize(automation.GetObjValName(d));
        k = k + 1 == objects ? 0 : k + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AutomationCallByName)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_AutomationCallByIndex(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    BuildNumbers(objects);
    Run run(nullptr);
    TAutomation automation(run.engine->AutomationParts());
    int k = 0;
    for (auto _ : state) {
        TObjDescription d;
        benchmark::DoNotOptimize(automation.GetObjValIdx((k * 7919) % objects, d));
        k = k + 1 == objects ? 0 : k + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AutomationCallByIndex)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Every object changed since the client last asked: the changes noted, then the list read.
void BM_ChangeListAllChanged(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    BuildNumbers(objects);
    Run run(nullptr);
    TAutomation automation(run.engine->AutomationParts());
    ChangeTracking = true;
    QString list;
    for (auto _ : state) {
        for (int i = 0; i < objects; ++i) automation.NoteObjectChange(i);
        benchmark::DoNotOptimize(automation.ChangeList(list));
    }
    state.SetComplexityN(objects);
    ChangeTracking = false;
}
BENCHMARK(BM_ChangeListAllChanged)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The lookup by name itself, against the walk over the keys that it replaced.
void ListOfNames(TStrList<int>& list, QStringList& probes, int n) {
    for (int i = 0; i < n; ++i) list.AddObject(QStringLiteral("Wert%1").arg(i), i);
    for (int i = 0; i < n; ++i) probes << QStringLiteral("WERT%1").arg((i * 7919) % n);
}

void BM_ListIndexOf(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TStrList<int> list;
    QStringList probes;
    ListOfNames(list, probes, n);
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.IndexOf(probes[k]));
        k = k + 1 == n ? 0 : k + 1;
    }
}
BENCHMARK(BM_ListIndexOf)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_ListWalk(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TStrList<int> list;
    QStringList probes;
    ListOfNames(list, probes, n);
    int k = 0;
    for (auto _ : state) {
        int found = -1;
        for (int i = 0; i < list.Count() && found < 0; ++i)
            if (SameListKey(list.Strings(i), probes[k])) found = i;
        benchmark::DoNotOptimize(found);
        k = k + 1 == n ? 0 : k + 1;
    }
}
BENCHMARK(BM_ListWalk)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The view editor opened on a view of N placed objects and closed, as the main window does it:
// a dialog made for the view, shown, closed and destroyed at once. The first round is not
// counted: it pays for what the process does once whatever the view (the first dialog's style
// and fonts, the heap grown to the project), and counting it at one size only would bend the
// growth between the sizes. Every size is then timed over the same number of rounds.
double OpenAndClose(const QString& view, double& closeMs) {
    QElapsedTimer t;
    t.start();
    auto editor = std::make_unique<TLayoutF>();
    editor->EditViewName = view;
    editor->Init();
    editor->show();
    QApplication::processEvents();
    const double openMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    t.restart();
    editor->close();
    editor.reset();
    QApplication::processEvents();
    closeMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    return openMs;
}

void BM_ViewEditorOpenClose(benchmark::State& state) {
    const int shapes = static_cast<int>(state.range(0));
    ResetModelGlobals();
    ResetSettings();
    FillBaseTypeList();
    const QString view = QStringLiteral("Haus");
    auto info = std::make_shared<TViewInfo>();
    info->Name = view;
    ViewList.AddObject(view, info);
    for (int i = 0; i < shapes; ++i) {
        PPSObj h = AddObject(QStringLiteral("N%1").arg(i), "Schalter", 'U', {});
        h->Plan << TPlan{view, 10 + (i % 100) * 90, 10 + (i / 100) * 50, 80, 40};
    }
    double firstCloseMs = 0;
    const double firstOpenMs = OpenAndClose(view, firstCloseMs);
    double openMs = 0, closeMs = 0;
    for (auto _ : state) {
        double close = 0;
        openMs += OpenAndClose(view, close);
        closeMs += close;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = openMs / n;
    state.counters["close_ms"] = closeMs / n;
    state.counters["first_open_ms"] = firstOpenMs;
    state.counters["first_close_ms"] = firstCloseMs;
    state.SetComplexityN(shapes);
}
BENCHMARK(BM_ViewEditorOpenClose)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
