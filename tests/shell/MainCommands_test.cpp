#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>

#include "../editing/ModalDriver.h"
#include "../peers/ConverterPeer.h"
#include "ShellFixture.h"
#include "editing/Editor.h"
#include "editing/ObjDef.h"
#include "editing/ObjDefPages.h"
#include "engine/Handlers.h"
#include "engine/Statements.h"
#include "link/CommCon.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
#include "modules/ModulAusw.h"
#include "shell/ErrorTrap.h"
#include "view/HdwInterf.h"
#include "view/MsgList.h"

namespace {

class MainCommands : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MainF->show();
    }
    QSettings store() {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Talverk", "Vesmaro");
    }
};

// "&Speichern" of the project "NEU" asks for a file name; afterwards the label shows it, and a
// second save goes to that file without asking.
TEST_F(MainCommands, SaveOfNeuAsksForAName) {
    started();
    TestPort().AnswerFile = [&](const TFileRequest&) { return DataDir + "Villa.SPG"; };
    MainF->SaveBtn->click();
    EXPECT_EQ(TestPort().FileRequests.size(), 1);
    EXPECT_EQ(MainF->ProjNamLb->text(), "Villa");
    EXPECT_TRUE(QFileInfo::exists(DataDir + "Villa.SPG"));
    MainF->Speichern1->trigger();
    EXPECT_EQ(TestPort().FileRequests.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(DataDir + "Villa.SPB"));
}

TEST_F(MainCommands, OpenAsksAboutUnsavedChangesFirst) {
    const QString path = storeLastProject("Haus.SPG", {"Lampe"});
    store().remove("INITALL/LOADFILE");
    started();
    ASSERT_EQ(ProjectName, "NEU");
    MarkProjectChanged();

    TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdCancel); };
    MainF->OpenTBtn->click();
    ASSERT_EQ(TestPort().Boxes.size(), 1);
    EXPECT_EQ(TestPort().Boxes.first().text,
              "Die letzten Änderungen wurden noch nicht gespeichert.\n"
              "Soll jetzt gespeichert werden ?");
    EXPECT_TRUE(TestPort().FileRequests.isEmpty());
    EXPECT_EQ(ProjectName, "NEU");

    TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdNo); };
    TestPort().AnswerFile = [&](const TFileRequest&) { return path; };
    MainF->ffnen1->trigger();
    EXPECT_EQ(ProjectName, "Haus");
    EXPECT_EQ(MainF->ProjNamLb->text(), "Haus");
    EXPECT_GE(ObjectList.IndexOf("Lampe"), 0);
    EXPECT_EQ(ModulAuswF->Modulbox->count(), ModuleList.Count());
    EXPECT_FALSE(ProjectIsChanged());
}

TEST_F(MainCommands, NewProjectTakesTheNameAndClosesTheModuleSelection) {
    started();
    ASSERT_TRUE(ModulAuswF->isVisible());
    TestPort().AnswerText = [](const TTextRequest&) { return std::optional<QString>("Garten"); };
    MainF->NewBtn->click();
    EXPECT_EQ(ProjectName, "Garten");
    EXPECT_EQ(MainF->ProjNamLb->text(), "Garten");
    EXPECT_FALSE(ModulAuswF->isVisible());
}

// A project just made holds nothing of the user's: opening another one, or quitting, asks no
// question; the first edit in it brings the question back.
TEST_F(MainCommands, AnUntouchedNewProjectIsLeftWithoutAQuestion) {
    const QString path = storeLastProject("Haus.SPG", {"Lampe"});
    store().remove("INITALL/LOADFILE");
    started();
    TestPort().AnswerText = [](const TTextRequest&) { return std::optional<QString>("Garten"); };
    MainF->NewBtn->click();
    ASSERT_EQ(ProjectName, "Garten");
    TestPort().AnswerFile = [&](const TFileRequest&) { return path; };
    MainF->OpenTBtn->click();
    EXPECT_TRUE(TestPort().Boxes.isEmpty());
    EXPECT_EQ(ProjectName, "Haus");

    MainF->NewBtn->click();
    ASSERT_EQ(ProjectName, "Garten");
    CreateMacro("Abend");
    TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdCancel); };
    MainF->OpenTBtn->click();
    ASSERT_EQ(TestPort().Boxes.size(), 1);
    EXPECT_EQ(TestPort().Boxes.first().text,
              "Die letzten Änderungen wurden noch nicht gespeichert.\n"
              "Soll jetzt gespeichert werden ?");
    EXPECT_EQ(ProjectName, "Garten");
}

// Menus and tool bar through start, pause, resume and end of a run.
TEST_F(MainCommands, RunCommandsSwitchTheMenus) {
    storeLastProject("Lauf.SPG", {"A", "B", "C"});
    started();
    EXPECT_FALSE(MainF->ViewBtn->isEnabled());

    struct Step {
        const char* name;
        QToolButton* button;
        bool running;
        const char* panel;
        bool run, stop, end, open, newProject, configure;
    };
    const Step steps[] = {
        {"start", MainF->RunTBtn, true, "Aktiv", false, true, true, false, false, false},
        {"pause", MainF->StoppTBtn, true, "Angehalten", true, false, true, true, false, false},
        {"resume", MainF->RunTBtn, true, "Aktiv", false, true, true, false, false, false},
        {"end", MainF->EndeTBtn, false, "", true, false, false, true, true, true},
    };
    // The interface dialog stays open through the run; shown during it, it hides the unit
    // controls, and the end of the run gives them back without a new activation.
    ASSERT_TRUE(HdwInterfF);
    MainWindows().ShowInterfaceWindow();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.button->isEnabled());
        if (ExecRunning) {
            HdwInterfF->UpdateRunState();
            EXPECT_TRUE(HdwInterfF->InterfPnl->isHidden());
        }
        s.button->click();
        EXPECT_EQ(ExecRunning, s.running);
        if (!s.running) {
            EXPECT_FALSE(HdwInterfF->InterfPnl->isHidden());
            EXPECT_FALSE(HdwInterfF->AutoDetectBtn->isHidden());
        }
        EXPECT_EQ(MainF->StatusPanel0->text(), s.panel);
        EXPECT_EQ(MainF->RunTBtn->isEnabled(), s.run);
        EXPECT_EQ(MainF->Start2->isEnabled(), s.run);
        EXPECT_EQ(MainF->StoppTBtn->isEnabled(), s.stop);
        EXPECT_EQ(MainF->Stop2->isEnabled(), s.stop);
        EXPECT_EQ(MainF->EndeTBtn->isEnabled(), s.end);
        EXPECT_EQ(MainF->Ende1->isEnabled(), s.end);
        EXPECT_EQ(MainF->OpenTBtn->isEnabled(), s.open);
        EXPECT_EQ(MainF->NewBtn->isEnabled(), s.newProject);
        EXPECT_EQ(MainF->Programmierung2->isEnabled(), s.configure);
        EXPECT_EQ(MainF->InfoBtn->isEnabled(), s.running);
    }
    EXPECT_EQ(ErrorModuleText, "Administration");
    EXPECT_TRUE(ErrorObjectText.isEmpty());
    EXPECT_FALSE(IntRunF->isVisible());
    EXPECT_FALSE(MainF->ViewBtn->isEnabled());
    EXPECT_FALSE(MainF->Visualisierung1->isEnabled());
}

// The interface dialog open through two runs on a stored converter (a simulator on a pty pair),
// started and ended with the toolbar: each run has the converter, and each end shows in the dialog
// what is reachable then, probed afresh with its port closed after: the converter after the first
// run, nothing after the second, during which the simulator went away.
TEST_F(MainCommands, TheInterfaceDialogFollowsTwoRunsOnTheConverter) {
    QTemporaryDir peerDir;
    QProcess socat, sim;
    const QString port = StartConverterPeer(socat, sim, peerDir.path());
    struct Peer {
        QProcess &socat, &sim;
        ~Peer() {
            EndByPid(sim);
            EndByPid(socat);
        }
    } peer{socat, sim};
    ASSERT_TRUE(port.startsWith("/dev/pts/")) << port.toStdString();
    ASSERT_TRUE(sim.waitForReadyRead(5000));  // "ready"
    ESInfo.CONTID = kConverterKindTavX4;
    ESInfo.COMNAM = port;
    storeLastProject("Lauf.SPG", {"A", "B", "C"});
    started();
    if (ComActive) CommConF->CloseCom();
    MainWindows().ShowInterfaceWindow();
    ASSERT_TRUE(HdwInterfF->isVisible());
    for (const bool converterStays : {true, false}) {
        SCOPED_TRACE(converterStays ? "the converter stays" : "the converter goes");
        MainF->RunTBtn->click();
        ASSERT_TRUE(ExecRunning);
        EXPECT_TRUE(ComActive);
        EXPECT_TRUE(ESInfo.InterfaceFound);
        EXPECT_TRUE(HdwInterfF->InterfPnl->isHidden());
        if (!converterStays) EndByPid(sim);
        MainF->EndeTBtn->click();
        ASSERT_FALSE(ExecRunning);
        EXPECT_FALSE(HdwInterfF->InterfPnl->isHidden());
        EXPECT_EQ(HdwInterfF->InterfNamLb->text(),
                  converterStays ? "TAV-X4" : "Keine Schnittstelle aktiv");
        EXPECT_FALSE(ComActive);
    }
}

TEST_F(MainCommands, ViewButtonHidesAndShowsTheRunView) {
    storeLastProject("Lauf.SPG", {"A", "B", "C"});
    started();
    MainF->RunTBtn->click();
    ASSERT_TRUE(ExecRunning);
    ASSERT_TRUE(IntRunF->isVisible());
    EXPECT_EQ(MainF->ViewBtnImage, 4);
    EXPECT_TRUE(MainF->Visualisierung1->isChecked());
    MainF->ViewBtn->click();
    EXPECT_FALSE(IntRunF->isVisible());
    EXPECT_EQ(MainF->ViewBtnImage, 3);
    EXPECT_TRUE(MainF->ViewBtn->isEnabled());
    MainF->ViewBtn->click();
    EXPECT_TRUE(IntRunF->isVisible());
    // The menu entry only sets the button's image, from the mark it carries.
    MainF->Visualisierung1->trigger();
    EXPECT_EQ(MainF->ViewBtnImage, 3);
    EXPECT_TRUE(MainF->Visualisierung1->isChecked());
    EXPECT_TRUE(IntRunF->isVisible());
}

// A macro that does not compile: a line written by hand opens the object editor on the object,
// a line of the menu editor is named in a box; the run does not start either way.
TEST_F(MainCommands, CompileErrorIsReportedAtItsObjectAndLine) {
    struct Case {
        const char* name;
        QString third;
        bool editor;
    };
    const Case cases[] = {
        {"manual line", "-Unbekannt:=1", true},
        {"menu line", "-&Unbekannt:=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        started();
        PPSObj a = CreateObject("A");
        a->Pgm = QStringList{"-**eins", "-**zwei", c.third};
        QStringList opened;
        fakeObjectEditor([&](QWidget*, TPSObj& obj, const TObjectEditorStart& start) {
            opened << QString("%1 %2 %3")
                          .arg(obj.ObjName)
                          .arg(start.ErrCode < 0)
                          .arg(start.Page.value_or(0));
            return TObjectEditorResult::Cancelled;
        });
        EXPECT_FALSE(MainF->StartExecution());
        EXPECT_FALSE(ExecRunning);
        EXPECT_FALSE(IntRunF->isVisible());
        EXPECT_TRUE(MainF->RunTBtn->isEnabled());
        if (c.editor) {
            EXPECT_EQ(opened, QStringList{"A 1 1"});
            EXPECT_TRUE(TestPort().Boxes.isEmpty());
        } else {
            EXPECT_TRUE(opened.isEmpty());
            ASSERT_EQ(TestPort().Boxes.size(), 1);
            const QString text = TestPort().Boxes.first().text;
            EXPECT_TRUE(
                text.startsWith("Fehler im Makro A Zeile 3 - Programm kann nicht "
                                "ausgeführt werden.\nFehlercode -"))
                << text.toStdString();
            EXPECT_TRUE(text.endsWith("\nAnweisung: Unbekannt:=1 ")) << text.toStdString();
        }
    }
}

// Locked object settings: the editor is refused, and the compile error is shown in the box.
TEST_F(MainCommands, LockedEditorStillReportsTheCompileError) {
    started();
    PPSObj a = CreateObject("A");
    a->Pgm = QStringList{"-Unbekannt:=1"};
    bool opened = false;
    fakeObjectEditor([&](QWidget*, TPSObj&, const TObjectEditorStart&) {
        opened = true;
        return TObjectEditorResult::Cancelled;
    });
    UserRights = 0x20;
    EXPECT_FALSE(MainF->StartExecution());
    EXPECT_FALSE(opened);
    ASSERT_EQ(TestPort().Boxes.size(), 1);
    EXPECT_TRUE(TestPort().Boxes.first().text.startsWith("Fehler im Makro A Zeile 1"));
    // A manual line has one mark before its statement: the statement is shown whole.
    EXPECT_TRUE(TestPort().Boxes.first().text.endsWith("\nAnweisung: Unbekannt:=1 "))
        << TestPort().Boxes.first().text.toStdString();
}

// The real object editor at a compile error in a line written by hand: over the main window, on
// the macro page with the faulty line selected and the error named; either rights lock refuses it
// and the error box names the error instead.
TEST_F(MainCommands, TheEditorShowsTheCompileErrorUnlessTheRightsLockIt) {
    const struct {
        uint32_t rights;
        bool editor;
    } cases[] = {{0, true}, {Rights::Macros, false}, {Rights::ObjectSettings, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        TearDown();
        SetUp();
        started();
        PPSObj a = CreateObject("A");
        a->Pgm = QStringList{"-**eins", "-**zwei", "-Unbekannt:=1"};
        UserRights = c.rights;
        QString page, selected, error;
        const QWidget* owner = nullptr;
        const QPointer<QTimer> user = OnModal<TObjDefF>([&](TObjDefF& e) {
            page = e.PageControl->tabText(e.PageControl->currentIndex());
            selected = e.MakroPg->AnwMBox->textCursor().selectedText();
            error = e.MakroPg->PgmErrLb->text();
            owner = e.parentWidget();
            e.CancelBtn->click();
        });
        EXPECT_FALSE(MainF->StartExecution());
        delete user.data();  // also where the editor was refused and never came
        EXPECT_FALSE(ExecRunning);
        if (c.editor) {
            EXPECT_EQ(page, "Makro");
            EXPECT_EQ(selected, "Unbekannt:=1");
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(owner, MainF);
            EXPECT_TRUE(TestPort().Boxes.isEmpty());
        } else {
            EXPECT_TRUE(page.isEmpty());
            ASSERT_EQ(TestPort().Boxes.size(), 1);
            EXPECT_TRUE(TestPort().Boxes.first().text.startsWith("Fehler im Makro A Zeile 3"));
        }
        UserRights = 0;
    }
}

// Closing: the run's question, then the unsaved changes; a refused close leaves everything as it
// was; an accepted one writes the settings with the whole hours of this run.
TEST_F(MainCommands, CloseAsksAndRefusesOrWritesTheSettings) {
    storeLastProject("Lauf.SPG", {"A", "B", "C"});
    started();
    MainF->RunTBtn->click();
    ASSERT_TRUE(ExecRunning);
    MarkProjectChanged();

    TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdNo); };
    EXPECT_FALSE(MainF->close());
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{"Die Ausführung ist aktiviert, soll wirklich beendet werden?"});
    EXPECT_TRUE(ExecRunning);

    // Yes to the run, Cancel to saving: still running.
    TestPort().Reset();
    TestPort().AnswerBox = [](const TBoxRequest& r) {
        return int(r.buttons == BoxButtons::YesNo ? IdYes : IdCancel);
    };
    EXPECT_FALSE(MainF->close());
    EXPECT_EQ(TestPort().Boxes.size(), 2);
    EXPECT_TRUE(ExecRunning);
    EXPECT_TRUE(MainF->isVisible());

    // Yes and No: the run ends, nothing is saved, the settings are written.
    TestPort().AnswerBox = [](const TBoxRequest& r) {
        return int(r.buttons == BoxButtons::YesNo ? IdYes : IdNo);
    };
    clock->Advance(61 * 60 * 1000.0);
    const QDateTime projectTime = QFileInfo(DataDir + "Lauf.SPG").lastModified();
    MainF->move(30, 20);
    bool closedSignal = false;
    QObject::connect(MainF, &TMainF::Closed, [&] { closedSignal = true; });
    EXPECT_TRUE(MainF->close());
    EXPECT_TRUE(closedSignal);
    EXPECT_FALSE(ExecRunning);
    EXPECT_EQ(QFileInfo(DataDir + "Lauf.SPG").lastModified(), projectTime);
    EXPECT_FALSE(QFileInfo::exists(DataDir + "Lauf.SPB"));
    EXPECT_EQ(store().value("INITALL/RTG").toInt(), 1);
    EXPECT_EQ(store().value("INITALL/MWTOP").toInt(), MainF->frameGeometry().top());
}

// Closed from the window messages between two statements of a macro, the run ends once that
// macro is left, and the window closes only after that end: the end macro has run while the ports
// were still open for its frames, and the questions were asked once.
TEST_F(MainCommands, CloseDuringAMacroWaitsForTheEndMacro) {
    started();
    PPSObj counter = CreateObject("Zaehler");
    counter->Typ = "Zahl";
    counter->OArt = 'Z';
    for (const char* name : {"Schliesser", "*END"}) {
        PPSObj m = CreateObject(name);
        m->Typ = "Makro";
        m->Pgm = QStringList{"-NOSEND(Zaehler)"};
    }
    TestPort().AnswerBox = [](const TBoxRequest& r) {
        return int(r.buttons == BoxButtons::YesNo ? IdYes : IdNo);
    };
    MainF->RunTBtn->click();
    ASSERT_TRUE(ExecRunning);
    // The first NOSEND is where the user closes the window; the end macro's is counted.
    static int noSends;
    noSends = 0;
    SetStatementHandler(Stmt::NoSend, [](const TRunStatements::Run&, TMacroExec&) {
        if (noSends++ == 0) MainF->close();
    });
    int noSendsAtClose = -1;
    QObject::connect(MainF, &TMainF::Closed, [&] { noSendsAtClose = noSends; });
    ProgramEngine()->Macros->RunMacro(ObjectList.Objects(ObjectList.IndexOf("Schliesser")));
    for (int i = 0; i < 10 && noSendsAtClose < 0; ++i) QCoreApplication::processEvents();
    SetStatementHandler(Stmt::NoSend, StatementHandlerTable()[Stmt::NoSend]);
    EXPECT_EQ(noSendsAtClose, 2);  // the end macro's NOSEND came before the close
    EXPECT_FALSE(ExecRunning);
    EXPECT_EQ(TestPort().BoxTexts().filter("Die Ausführung ist aktiviert").size(), 1);
}

TEST_F(MainCommands, FiftyNineMinutesAddNoOperatingHour) {
    started();
    clock->Advance(59 * 60 * 1000.0);
    EXPECT_TRUE(MainF->close());
    EXPECT_EQ(store().value("INITALL/RTG").toInt(), 0);
}

// Closed within the first second, before the start-up read anything: the stored settings stay
// as they were, not replaced by the empty ones of a window that never started.
TEST_F(MainCommands, CloseBeforeStartUpKeepsTheStoredSettings) {
    const QString path = storeLastProject("Haus.SPG", {"Lampe"});
    store().setValue("INITALL/RTG", 7);
    store().sync();
    ASSERT_EQ(MainF->StartState, 0);
    EXPECT_TRUE(MainF->close());
    EXPECT_EQ(store().value("INITALL/RTG").toInt(), 7);
    EXPECT_EQ(store().value("INITALL/LOADFILE").toString(), path);
}

// A start-up that failed after reading the settings still saves them at the close.
TEST_F(MainCommands, CloseAfterAFailedStartUpSavesTheSettings) {
    const QString path = storeLastProject("Haus.SPG", {"Lampe"});
    windows.showSettings = [] { throw std::runtime_error("kaputt"); };
    TrapExceptions(MainF->RecTimer, [] { MainF->RecTimerTimer(); });
    TestPort().Reset();
    MainF->move(30, 20);
    EXPECT_TRUE(MainF->close());
    EXPECT_EQ(store().value("INITALL/MWTOP").toInt(), MainF->frameGeometry().top());
    EXPECT_EQ(store().value("INITALL/LOADFILE").toString(), path);
}

TEST_F(MainCommands, StatusBarShowsTheNewestMessage) {
    started();
    LogMessage("erste");
    LogMessage("zweite");
    MainF->ATimerTimer();
    EXPECT_EQ(MainF->StatusPanel1->text(), "zweite");
    ClearMessages();
    MainF->ATimerTimer();
    EXPECT_EQ(MainF->StatusPanel1->text(), "");
}

TEST_F(MainCommands, UpdateWithoutUpdaterKeepsRunning) {
    started();
    MainF->UpdateMp->trigger();
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList({"Das Programm wird jetzt beendet damit der Update durchgeführt "
                           "werden kann.",
                           "Datei Norwik.exe nicht gefunden"}));
    EXPECT_TRUE(MainF->isVisible());
}

// The Tab flag lasts past the focus change that the Tab causes; another key or a click clears it.
TEST_F(MainCommands, TabFlagSurvivesTheFocusChange) {
    started();
    QTest::keyClick(MainF, Qt::Key_Tab);
    EXPECT_TRUE(TabKeyPressed);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(MainF, &out);
    EXPECT_TRUE(TabKeyPressed);
    QTest::keyClick(MainF, Qt::Key_A);
    EXPECT_FALSE(TabKeyPressed);
    QTest::keyClick(MainF, Qt::Key_Tab);
    QTest::mouseClick(MainF->ProjNamLb, Qt::LeftButton);
    EXPECT_FALSE(TabKeyPressed);
}

// A window opened over the main window goes to the nearest side of it with room on the screen,
// keeping as much of its place as it can; with no room beside it, it stays where it is.
TEST(WindowPlacement, AWindowGoesBesideTheMainWindowWhereTheScreenHasRoom) {
    const QRect screen(0, 0, 1280, 1024);
    struct Case {
        const char* what;
        QRect main, window;
        QPoint expected;
    };
    const Case cases[] = {
        {"clear of it already", {300, 400, 400, 150}, {800, 50, 300, 200}, {800, 50}},
        {"nearest to the right", {300, 400, 400, 150}, {650, 420, 300, 200}, {700, 420}},
        {"nearest below", {300, 400, 400, 150}, {320, 500, 300, 200}, {320, 550}},
        {"the main window low: above it", {300, 800, 400, 150}, {320, 850, 300, 200}, {320, 600}},
        {"wider than the room on every side", {300, 400, 400, 150}, {0, 50, 1280, 900}, {0, 50}},
        {"taller than the screen", {300, 400, 400, 150}, {200, 0, 300, 1100}, {200, 0}},
    };
    for (const Case& c : cases) {
        const QRect placed = PlaceClearOf(c.window, c.main, screen);
        EXPECT_EQ(placed.topLeft(), c.expected) << c.what;
        EXPECT_EQ(placed.size(), c.window.size()) << c.what;
        if (placed.topLeft() != c.window.topLeft()) {
            EXPECT_FALSE(placed.intersects(c.main)) << c.what;
            EXPECT_TRUE(screen.contains(placed)) << c.what;
        }
    }
}

}  // namespace

namespace {

using MainUpdates = MainCommands;

// The updater starts only once the close has been accepted, with its parameter as one argument
// and the program folder as its working folder.
TEST_F(MainUpdates, UpdaterStartsOnlyAfterTheAcceptedClose) {
    started();
    const QString marker = dir + "/updater-ran";
    QFile updater(dir + "/Norwik.exe");
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    updater.write(
        ("#!/bin/sh\npwd > '" + marker + "'\necho \"$1\" >> '" + marker + "'\n").toUtf8());
    updater.close();
    updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The close is refused at the unsaved-changes question: no updater.
    MarkProjectChanged();
    TestPort().AnswerBox = [](const TBoxRequest& r) {
        return int(r.buttons == BoxButtons::OkCancel ? IdOk : IdCancel);
    };
    MainF->UpdateMp->trigger();
    EXPECT_TRUE(MainF->isVisible());
    QTest::qWait(300);
    EXPECT_FALSE(QFileInfo::exists(marker));

    TestPort().AnswerBox = [](const TBoxRequest& r) {
        return int(r.buttons == BoxButtons::OkCancel ? IdOk : IdNo);
    };
    MainF->UpdateMp->trigger();
    EXPECT_FALSE(MainF->isVisible());
    // The updater writes its marker line by line: wait for the whole text, not for the file.
    const QString expected = QDir(dir).canonicalPath() + "\n//Updates//UpdateZVKArvent.php\n";
    const auto written = [&] {
        QFile ran(marker);
        return ran.open(QIODevice::ReadOnly) ? QString::fromUtf8(ran.readAll()) : QString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return written() == expected; }, 10000))
        << written().toStdString();
}

TEST_F(MainUpdates, ReregisteringRewritesTheActivationFile) {
    started();
    QFile::remove(AutomationServiceFileName());
    MainF->MpUpdateCOMServer->trigger();
    EXPECT_TRUE(QFileInfo::exists(AutomationServiceFileName()));
    EXPECT_TRUE(TestPort().Boxes.isEmpty());
}

// While a report box is open, a further report goes only to the message list and the log.
TEST_F(MainUpdates, ReportsDoNotPileUpBoxes) {
    started();
    int boxes = 0;
    TestPort().AnswerBox = [&](const TBoxRequest&) {
        if (++boxes == 1)
            TrapExceptions(nullptr, [] { throw std::runtime_error("zweiter Fehler"); });
        return int(IdOk);
    };
    TrapExceptions(nullptr, [] { throw std::runtime_error("erster Fehler"); });
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(MessageLines().last().endsWith("zweiter Fehler"));
}

}  // namespace

#include "engine/Transfer.h"

namespace {

// Thermostat data still waiting: closing asks once more, and No keeps program and run.
TEST_F(MainCommands, CloseAsksAboutUnsentThermostatData) {
    storeLastProject("Lauf.SPG", {"A", "B", "C"});
    started();
    MainF->RunTBtn->click();
    ASSERT_TRUE(ExecRunning);
    IntRunF->Engine.Thermostats->Pending(0).push_back(TQWPendingEntry{});
    TestPort().AnswerBox = [](const TBoxRequest& r) {
        return int(r.text.contains("TQW-Raumregler") ? IdNo : IdYes);
    };
    EXPECT_FALSE(MainF->close());
    ASSERT_EQ(TestPort().Boxes.size(), 2);
    EXPECT_TRUE(TestPort().Boxes.at(1).text.startsWith(
        "Es sind noch nicht alle Daten an die TQW-Raumregler"));
    EXPECT_TRUE(ExecRunning);
    IntRunF->Engine.Thermostats->Pending(0).clear();
}

}  // namespace

namespace {

// The module selection opened over the main window places itself beside it; the main window
// stays where the user left it.
TEST_F(MainCommands, ModuleSelectionPlacesItselfBesideTheMainWindow) {
    started();
    ModulAuswF->hide();
    struct Case {
        const char* name;
        QPoint main, module;
    };
    const QPoint corner = MainF->screen()->availableGeometry().topLeft();
    const Case cases[] = {
        {"over the main window, room below it", corner, corner + QPoint(50, 30)},
        {"no overlap", {300, 50}, {250, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainF->move(c.main);
        ModulAuswF->move(c.module);
        MainF->ModulAuswBtn->click();
        EXPECT_TRUE(ModulAuswF->isVisible());
        EXPECT_EQ(MainF->frameGeometry().topLeft(), c.main);
        EXPECT_FALSE(ModulAuswF->frameGeometry().intersects(MainF->frameGeometry()));
        ModulAuswF->hide();
    }
}

// Windows opened from the main window belong to it: the window system keeps them above it, so
// the main window raised never covers "Übernehmen >>" of the module selection.
TEST_F(MainCommands, WindowsOpenedFromTheMainWindowStayAboveIt) {
    started();
    MainF->show();
    struct Case {
        const char* name;
        std::function<void()> open;
        QWidget* window;
    };
    const Case cases[] = {
        {"Modulauswahl", [] { MainF->ModulAuswBtn->click(); }, ModulAuswF},
        {"Meldungen", [] { MainF->Meldungen1->trigger(); }, MsgListF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        ASSERT_TRUE(c.window->isVisible());
        ASSERT_NE(c.window->windowHandle(), nullptr);
        EXPECT_EQ(c.window->windowHandle()->transientParent(), MainF->windowHandle());
        MainF->raise();
        c.window->hide();
    }
}

TEST_F(MainCommands, PresenceSimulationEnsuresItsObject) {
    started();
    int opened = 0;
    windows.openPresenceEditor = [&] { ++opened; };  // the editor is modal
    MainF->Anwesenheitssimulation1->trigger();
    EXPECT_LT(ObjectList.IndexOf("Anwesenheitssimulation"), 0);
    AnwSimList.Add("1;08:00;09:00;Flur");
    MainF->Anwesenheitssimulation1->trigger();
    EXPECT_EQ(opened, 2);
    const int i = ObjectList.IndexOf("Anwesenheitssimulation");
    ASSERT_GE(i, 0);
    EXPECT_EQ(AnwSimObject, ObjectList.Objects(i));
}

}  // namespace
