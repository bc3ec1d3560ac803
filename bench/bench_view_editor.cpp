// The view editor on a view of 2,000 placed objects: loading the view into shapes, and one shape
// dragged by a step with the repaint that follows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include "editing/Layout.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "view/Extwin1.h"

namespace {

// Each object gets a 80×40 place on a grid of 40 columns, 90 px apart, and rows 50 px apart, so
// 2,000 objects fill 50 rows; object 41 sits at x = 10 + 1·90 = 100, y = 10 + 1·50 = 60.
constexpr int kObjects = 2000;
const QString kView = QStringLiteral("Haus");

// Starts from reset globals and settings, adds the one view "Haus" and places every object on it,
// so the editor loads all 2,000 as shapes.
void BuildProject() {
    ResetModelGlobals();
    ResetSettings();
    FillBaseTypeList();
    auto view = std::make_shared<TViewInfo>();
    view->Name = kView;
    ViewList.AddObject(kView, view);
    for (int i = 0; i < kObjects; ++i) {
        auto obj = std::make_unique<TPSObj>();
        obj->ObjName = QString("N%1").arg(i);
        obj->OBez = obj->ObjName;
        obj->Typ = "Schalter";
        obj->OArt = 'U';
        obj->Plan << TPlan{kView, 10 + (i % 40) * 90, 10 + (i / 40) * 50, 80, 40};
        PPSObj h = PPSObj::Make(std::move(obj));
        h->Handle = h;
        ObjectList.AddObject(h->ObjName, h);
    }
}

// A project of `count` objects, the first 200 placed on the edited view, the rest on another.
void BuildLargeProject(int count) {
    ResetModelGlobals();
    ResetSettings();
    FillBaseTypeList();
    // Both views must exist before the objects name them in their places.
    for (const QString& name : {kView, QStringLiteral("Keller")}) {
        auto view = std::make_shared<TViewInfo>();
        view->Name = name;
        ViewList.AddObject(name, view);
    }
    for (int i = 0; i < count; ++i) {
        PPSObj h = CreateObject(QString("N%1").arg(i));
        h->OBez = h->ObjName;
        h->Typ = "Schalter";
        h->OArt = 'U';
        // Each object's program switches the next one; the modulo makes the last object,
        // N(count-1), name N0.
        h->Pgm << QString("-WENN N%1 eingeschaltet DANN N%2:=1").arg(i).arg((i + 1) % count);
        // The first 200 objects fill a 20 × 10 grid on the edited view exactly; the rest go to
        // "Keller", where the row index wraps after 10 rows, so their places repeat.
        h->Plan << TPlan{i < 200 ? kView : QStringLiteral("Keller"), 10 + (i % 20) * 90,
                         10 + (i / 20 % 10) * 50, 80, 40};
    }
}

// The button state holds the left button for everything but a release, so a move sent between
// press and release is seen as a drag; sendEvent delivers it at once, without the event loop.
void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    QMouseEvent e(
        type, at, w->mapToGlobal(at), button,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
        Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Each iteration stores the placements, runs the pending deferred deletions so that objects queued
// for deletion go before the view is loaded again, then loads the view and lets the repaint run.
void BM_LoadView2000(benchmark::State& state) {
    BuildProject();
    TLayoutF form;
    form.EditViewName = kView;
    form.Init();
    form.show();
    for (auto _ : state) {
        form.StorePlacements();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        form.LoadView();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_LoadView2000)->Unit(benchmark::kMillisecond);

void BM_MoveOneAmong2000(benchmark::State& state) {
    BuildProject();
    TLayoutF form;
    form.EditViewName = kView;
    form.Init();
    form.resize(1200, 800);
    form.show();
    form.LoadView();
    QApplication::processEvents();
    // Index 1015 of the form's Shapes; it needs LoadView to have made at least that many shapes.
    TExtShape* shape = form.Shapes.at(kObjects / 2 + 15);
    int step = 0;
    for (auto _ : state) {
        // The step alternates +3 and −3, so the shape is back at its start after every two
        // iterations and never drifts off the view.
        const int d = (++step % 2) ? 3 : -3;
        // A plain move first brings the pointer over the shape before the press.
        send(shape, QEvent::MouseMove, {40, 20}, Qt::NoButton);
        send(shape, QEvent::MouseButtonPress, {40, 20}, Qt::LeftButton);
        send(shape, QEvent::MouseMove, {40 + d, 20 + d}, Qt::NoButton);
        send(shape, QEvent::MouseButtonRelease, {40 + d, 20 + d}, Qt::LeftButton);
        // The repaint of what the move uncovered and covered.
        QApplication::processEvents();
    }
}
// The editor opened on a view and closed again without a change, as from the settings window.
void BM_OpenCloseViewEditor(benchmark::State& state) {
    // The argument is the project's object count; only its first 200 objects lie on the edited
    // view.
    BuildLargeProject(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TLayoutF form;
        form.EditViewName = kView;
        form.Init();
        form.show();
        QApplication::processEvents();
        form.close();
        // The deferred deletions run here, inside the timed loop, before the form itself goes at
        // the end of the iteration.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_OpenCloseViewEditor)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MoveOneAmong2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Without a display the benchmark runs offscreen, unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
