// The object editor in a project of 5,000 objects: opening it on one object and showing each of
// its pages, and OK after the display name was changed (every object's macro names other
// objects, so a search through the project would show in the figure).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

#include "editing/ObjDef.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ObjTypes.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "model/UserPort.h"

namespace {
constexpr int kObjects = 5000;

// A project of numbers, texts, state objects and macros, each macro line naming two others.
void buildProject() {
    ClearProject();
    const char* types[] = {"Zahl", "Zeichen", "Licht", "Makro"};
    const char kinds[] = {'Z', 'S', 'U', ' '};
    for (int i = 0; i < kObjects; ++i) {
        PPSObj o = CreateObject(QStringLiteral("Obj%1").arg(i));
        o->Typ = QString::fromLatin1(types[i % 4]);
        o->OArt = kinds[i % 4];
        o->OTypInfo = TypDefInfo(o->Typ);
        o->Pgm << QStringLiteral("-Obj%1:=Obj%2+1").arg((i + 1) % kObjects).arg((i + 7) % kObjects);
        o->Plan << TPlan{QStringLiteral("Haus"), 10, 10, 40, 40};
    }
}

TPSObj& middleObject() {
    return *ObjectList.Objects(ObjectList.IndexOf(QStringLiteral("Obj2502")));
}

void BM_OpenAndShowEachPage(benchmark::State& state) {
    buildProject();
    TPSObj& obj = middleObject();
    for (auto _ : state) {
        TObjDefF editor;
        editor.EditedObj = &obj;
        editor.show();
        for (int i = 0; i < editor.PageControl->count(); ++i) {
            editor.PageControl->setCurrentIndex(i);
            QApplication::processEvents();
        }
        editor.reject();
    }
}
BENCHMARK(BM_OpenAndShowEachPage)->Unit(benchmark::kMillisecond);

void BM_OkWithChangedName(benchmark::State& state) {
    buildProject();
    TPSObj& obj = middleObject();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TObjDefF editor;
        editor.EditedObj = &obj;
        editor.show();
        editor.ObjBezEdt->setText(QStringLiteral("Anzeige %1").arg(++n));
        state.ResumeTiming();
        editor.OKBtnClick();
        state.PauseTiming();
        if (obj.OBez != QStringLiteral("Anzeige %1").arg(n)) std::abort();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OkWithChangedName)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BuildModuleCatalog();
    FillBaseTypeList();
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    return 0;
}
