// The run view in the program's own windows on a real (virtual) X display: a fixture project with
// one view holding every kind of control is saved, loaded and run from the main window; a value
// set through the engine's setter shows on the next tick of the run's own timer, and a screenshot
// of the view is written to the path given as the first argument.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "engine/EngineGlobals.h"
#include "engine/IntRunEngine.h"
#include "model/Globals.h"
#include "model/ProjectFile.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "shell/ErrorTrap.h"
#include "shell/Main.h"
#include "shell/ProgramMain.h"
#include "view/ExtShowObj.h"
#include "view/Intrun.h"

#include "Shots.h"

namespace {

// Answers every question with OK and remembers what was asked, so nothing waits for a user.
struct QuietPort : TUserPort {
    QStringList asked;
    int Box(const TBoxRequest& r) override {
        asked << r.text;
        return IdOk;
    }
    std::optional<QString> Text(const TTextRequest&) override { return std::nullopt; }
    QString File(const TFileRequest&) override { return {}; }
    void StatusText(const QString&) override {}
    void Beep(unsigned) override {}
    void Help(const QUrl&) override {}
};

TPSObj* place(const QString& name, const QString& type, char kind, QRect at) {
    PPSObj h = CreateObject(name);
    h->Typ = type;
    h->OArt = kind;
    h->OBez = name;
    h->Plan << TPlan{QStringLiteral("Haus"), at.x(), at.y(), at.width(), at.height()};
    return h.Get();
}

void BuildFixtureProject() {
    auto view = std::make_shared<TViewInfo>();
    view->Name = QStringLiteral("Haus");
    ViewList.AddObject(view->Name, view);
    place("Zahlfeld", "Zahl", 'Z', {10, 10, 160, 50});
    place("Balken", "Zahl", 'Z', {10, 70, 200, 50})->RGBoxI = 1;
    place("Regler", "Dimmer", 'Z', {10, 130, 200, 60})->RGBoxI = 2;
    place("Text", "Zeichen", 'S', {220, 10, 160, 50})->StartVal = QStringLiteral("Hallo");
    place("Knopf1", "Knopf", 'B', {220, 70, 100, 30});
    place("Heizung", "TQW25k-Raumregler", 'Z', {220, 130, 230, 60});
    TPSObj* lamp = place("Licht", "Schalter", 'U', {400, 10, 170, 50});
    lamp->OTypInfo = QStringLiteral("Schalter;1Z:Aus;2Z:Ein");
    lamp->PnlViewIdx = 1;
    TPSObj* state = place("Pumpe", "Schalter", 'U', {400, 70, 170, 50});
    state->OTypInfo = lamp->OTypInfo;
    state->PnlViewIdx = 0;
    // Two names that differ only in their last character, each beside its state box.
    for (int i = 1; i <= 2; ++i) {
        TPSObj* button = place(QStringLiteral("Taster Flur%1").arg(i), "Schalter", 'U',
                               {10 + (i - 1) * 150, 200, 120, 40});
        button->OTypInfo = lamp->OTypInfo;
        button->PnlViewIdx = 1;
    }
    // An infrared sender whose symbol reaches down into its state text box: "Power" stays whole.
    TPSObj* tv = place("TV", "IR-Sender", 'U', {310, 200, 60, 60});
    tv->OTypInfo = QStringLiteral("IR;1Z:Power;2Z:Power");
    tv->OZustInfo = QStringLiteral("IR;1B:RUB_Z_Power;2B:RUB_Z_Power;OZ:1");
    tv->PnlViewIdx = 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: runview_screen <screenshot.png>\n");
        return 2;
    }
    // The user's own settings and data folder stay untouched.
    const TScreenHome home(true);
    TArventApplication app(argc, argv);
    const QString programDir = home.path() + "/program";
    QDir().mkpath(programDir);
    SetProgramDir(programDir);
    // The data folder, as the program's start makes it.
    QDir().mkpath(DataDir);
    QuietPort port;
    InstallUserPort(&port);

    // The fixture goes through the project file, as a user's project does.
    BuildFixtureProject();
    const QString path = DataDir + "Fixture.SPG";
    check(SaveProject(path), "the fixture project is saved");
    ResetProject();
    check(LoadProject(path), "the fixture project loads");

    CreateProgramWindows();
    // The picture is of a run started by hand: the start-up's own steps (its module selection
    // among them) would cover the view whenever making the windows took longer than its timer.
    MainF->RecTimer->stop();
    MainF->show();
    EinstData.AUTOVIEW = false;
    check(MainF->StartExecution(), "the run starts from the main window");
    check(IntRunF->isVisible(), "the run view is shown");
    QTest::qWaitForWindowExposed(IntRunF);
    QTest::qWait(200);

    const int field = ObjectList.IndexOf("Zahlfeld");
    const int lamp = ObjectList.IndexOf("Licht");
    auto* panel = qobject_cast<TPSPanel*>(IntRunF->RunView->ControlOf(field));
    auto* frame = qobject_cast<TEObjPnl*>(IntRunF->RunView->ControlOf(lamp));
    check(panel && frame, "the text frame and the object frame are on the view");
    const char* kinds[] = {"Zahlfeld", "Balken",  "Regler", "Text",
                           "Knopf1",   "Heizung", "Licht",  "Pumpe"};
    for (const char* name : kinds)
        check(IntRunF->RunView->ControlOf(ObjectList.IndexOf(name)) != nullptr, name);

    // Values set from outside the view show after the run's own tick.
    ProgramEngine()->Macros->SetVarValue(ObjectList.Objects(field)->Run.OwnSym, 42, 42,
                                         kQueueAndSend);
    ProgramEngine()->Macros->SetVarValue(ObjectList.Objects(lamp)->Run.OwnSym, 1, 1, kQueueAndSend);
    // The run's own timer ticks every 30 ms; a loaded machine may take longer to get there.
    QTest::qWaitFor(
        [&] {
            return panel && frame && panel->ValueText == QStringLiteral("42") &&
                   frame->StateText == QStringLiteral("Ein");
        },
        3000);
    check(panel && panel->ValueText == QStringLiteral("42"), "the text frame shows 42");
    check(frame && frame->StateText == QStringLiteral("Ein"), "the object frame shows Ein");

    const QPixmap shot = IntRunF->screen()->grabWindow(IntRunF->winId());
    check(!shot.isNull(), "the view can be photographed");
    // Below the controls the view shows its own colour (white) over the whole visible area.
    const QPoint free = IntRunF->RunView->ScrollBox->viewport()->mapTo(
        IntRunF, QPoint(20, IntRunF->RunView->ScrollBox->viewport()->height() - 5));
    check(shot.toImage().pixelColor(free) == QColor(Qt::white), "the view is white below them");
    QDir().mkpath(QFileInfo(QString::fromLocal8Bit(argv[1])).absolutePath());
    check(shot.save(QString::fromLocal8Bit(argv[1])), "the screenshot is written");

    ProgramEngine()->Control->StopExecution();
    FreeProgramWindows();
    InstallUserPort(nullptr);
    std::fprintf(stderr, failures ? "%d failure(s)\n" : "passed\n", failures);
    return failures ? 1 : 0;
}
