#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "../peers/ConverterPeer.h"
#include "ShellFixture.h"
#include "modules/ModulAusw.h"
#include "shell/Cancel.h"
#include "view/ShowMes.h"

namespace {

using StartUp = ShellTest;

// With nothing stored the start-up begins the project "NEU" and opens the module selection;
// the help file is missing beside the program, which is said only once help is asked for.
TEST_F(StartUp, WithoutStoredProjectBeginsNeuAndOpensModuleSelection) {
    EXPECT_EQ(MainF->StatusPanel1->text(), "Bitte warten");
    EXPECT_FALSE(MainF->Projekt->isEnabled());
    EXPECT_FALSE(MainF->RunTBtn->isEnabled());
    EXPECT_TRUE(MainF->NewBtn->isEnabled());
    EXPECT_TRUE(MainF->RecTimer->isActive());

    startUp();

    EXPECT_EQ(ProjectName, "NEU");
    EXPECT_EQ(ProjectFile, "NEU.SPG");
    EXPECT_EQ(MainF->ProjNamLb->text(), "NEU");
    ASSERT_NE(ModulAuswF, nullptr);
    EXPECT_TRUE(ModulAuswF->isVisible());
    EXPECT_GE(ObjectList.IndexOf("Uhr"), 0);
    EXPECT_FALSE(MessageLines().join("\n").contains("Hilfe-Datei nicht gefunden"));
    EXPECT_FALSE(ShowMesF->isVisible());
    ASSERT_FALSE(pauses.isEmpty());
    EXPECT_FALSE(pauses.contains(1000));
    EXPECT_TRUE(pauses.contains(100));
    EXPECT_EQ(MainF->StatusPanel1->text(), "");
    EXPECT_TRUE(MainF->Projekt->isEnabled());
    EXPECT_TRUE(MainF->Execute->isEnabled());
    EXPECT_TRUE(MainF->RunTBtn->isEnabled());
    EXPECT_FALSE(MainF->StoppTBtn->isEnabled());
    EXPECT_TRUE(MainF->ATimer->isActive());
    EXPECT_FALSE(ProjectIsChanged());
    EXPECT_EQ(MainF->StartState, 1);
    EXPECT_TRUE(MainF->RecTimer->isActive());

    // The next tick: no automatic start is set, so the timer is left to the interface link.
    MainF->RecTimerTimer();
    EXPECT_EQ(MainF->StartState, 2);
    EXPECT_FALSE(MainF->RecTimer->isActive());
    EXPECT_FALSE(ExecRunning);

    // Help asked for: now the missing file is said.
    TestPort().Reset();
    MainF->Hilfetexte1->trigger();
    ASSERT_EQ(TestPort().Boxes.size(), 1);
    EXPECT_EQ(TestPort().Boxes[0].text, "Hilfe-Datei nicht gefunden");
}

TEST_F(StartUp, HelpFileBesideTheProgramIsTakenWithoutMessage) {
    QFile help(dir + "/" + BaseName + ".chm");
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    startUp();
    EXPECT_FALSE(MessageLines().join("\n").contains("Hilfe-Datei nicht gefunden"));
    EXPECT_FALSE(pauses.contains(1000));
}

TEST_F(StartUp, LoadsTheLastProjectAndItsWindowPosition) {
    EinstData.MWTOP = 40;
    EinstData.MWLEFT = 70;
    const QString path = storeLastProject("Haus.SPG", {"Lampe", "Heizung"});

    startUp();

    EXPECT_EQ(ProjectFile, path);
    EXPECT_EQ(ProjectName, "Haus");
    EXPECT_EQ(MainF->ProjNamLb->text(), "Haus");
    EXPECT_GE(ObjectList.IndexOf("Lampe"), 0);
    EXPECT_GE(ObjectList.IndexOf("Heizung"), 0);
    EXPECT_FALSE(ModulAuswF->isVisible());
    EXPECT_EQ(MainF->pos(), QPoint(70, 40));
}

// "Letztes Programm automatisch starten": a five-second countdown, and a start only for a
// project with more than two objects that was not cancelled.
TEST_F(StartUp, AutomaticStartAfterCountdown) {
    struct Case {
        const char* name;
        QStringList objects;
        bool cancelAtTwo;
        bool started;
    };
    const Case cases[] = {
        {"three objects", {"A", "B", "C"}, false, true},
        {"cancelled", {"A", "B", "C"}, true, false},
        {"two objects", {"A", "B"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EinstData.STARTLASTPGM = true;
        storeLastProject("Auto.SPG", c.objects);
        startUp();
        ASSERT_TRUE(EinstData.STARTLASTPGM);

        QStringList shown;
        QString caption;
        bool wasModal = false;
        QTimer::singleShot(0, [&] {
            wasModal = CancelF->isVisible() && CancelF->isModal();
            caption = CancelF->windowTitle();
            shown << CancelF->TextLb->text();
            for (int tick = 0; tick < 5 && CancelF->isVisible(); ++tick) {
                if (c.cancelAtTwo && CancelF->TextLb->text() == "2") {
                    CancelF->CancelBtn->click();
                    break;
                }
                CancelF->Timer1Timer();
                if (CancelF->isVisible()) shown << CancelF->TextLb->text();
            }
        });
        MainF->RecTimerTimer();

        EXPECT_TRUE(wasModal);
        EXPECT_EQ(caption, "Programm starten");
        EXPECT_EQ(shown.mid(1),
                  c.cancelAtTwo ? QStringList({"4", "3", "2"}) : QStringList({"4", "3", "2", "1"}));
        EXPECT_EQ(CancelF->windowTitle(), "Meldung");
        EXPECT_EQ(ExecRunning, c.started);
        EXPECT_EQ(MainF->StatusPanel0->text(), c.started ? "Aktiv" : "");
        EXPECT_EQ(MainF->StartState, 2);
    }
}

// The program closed during the countdown: the run is not started on the way out.
TEST_F(StartUp, CloseDuringTheCountdownStartsNoRun) {
    EinstData.STARTLASTPGM = true;
    storeLastProject("Auto.SPG", {"A", "B", "C"});
    startUp();
    bool closed = false;
    QTimer::singleShot(0, [&] {
        closed = MainF->close();
        for (int tick = 0; tick < 5 && CancelF->isVisible(); ++tick) CancelF->Timer1Timer();
    });
    MainF->RecTimerTimer();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(ExecRunning);
}

// Escape on the countdown is the "Abbruch" of the window, not a shortcut to the start.
TEST_F(StartUp, EscapeCancelsTheCountdown) {
    EinstData.STARTLASTPGM = true;
    storeLastProject("Auto.SPG", {"A", "B", "C"});
    startUp();
    QTimer::singleShot(0, [&] { QTest::keyClick(CancelF, Qt::Key_Escape); });
    MainF->RecTimerTimer();
    EXPECT_TRUE(CancelF->Cancelled);
    EXPECT_TRUE(AbortFlag);
    EXPECT_FALSE(ExecRunning);
}

// A project whose master password has a mask locks what the mask names.
TEST_F(StartUp, MasterPasswordAppliesItsMask) {
    EinstData.UserPassword[0] = "geheim";
    EinstData.UserMask[0] = 0x01 | 0x08;
    storeLastProject("Schutz.SPG", {"A"});
    startUp();
    EXPECT_EQ(UserRights, 0x09u);
    EXPECT_FALSE(MainF->ModulAuswBtn->isEnabled());
    EXPECT_FALSE(MainF->Modulauswahl1->isEnabled());
    EXPECT_FALSE(MainF->EinstellBtn->isEnabled());
    EXPECT_FALSE(MainF->HdwTBtn->isEnabled());
    EXPECT_TRUE(MainF->Anwesenheitssimulation1->isEnabled());
}

// The first run's seed file beside the program wins over the store.
TEST_F(StartUp, SeedFileSettingsAreRead) {
    QFile seed(IniSeedFileName());
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write("[INITALL]\r\nFIRSTRUN=1\r\nMWTOP=33\r\nMWLEFT=44\r\n");
    seed.close();
    startUp();
    EXPECT_EQ(MainF->pos(), QPoint(44, 33));
}

// The operating hours grow by whole hours only.
TEST(OperatingHours, WholeHoursBetween) {
    const TDateTime start = EncodeDate(2024, 3, 1) + EncodeTime(10, 0, 0);
    EXPECT_EQ(WholeHoursBetween(start, start + EncodeTime(0, 59, 59)), 0);
    EXPECT_EQ(WholeHoursBetween(start, start + EncodeTime(1, 1, 0)), 1);
    EXPECT_EQ(WholeHoursBetween(start, start + 1.0 + EncodeTime(2, 59, 0)), 26);
}

}  // namespace

namespace {

// The hardware connection is switched off, but an interface is open anyway: it is switched on
// again, said so for 2.5 s while the main window is hidden, and the main window comes back.
TEST_F(StartUp, OpenInterfaceSwitchesTheHardwareConnectionOn) {
    EinstData.CONHDW = true;
    ASSERT_TRUE(SaveSettings());
    ResetSettings();
    SetProgramDir(dir);
    MainF->show();
    UsbActive = true;
    bool hiddenDuringMessage = false;
    MainF->Pause = [&](int ms) {
        pauses << ms;
        if (ms == 2000) hiddenDuringMessage = !MainF->isVisible() && ShowMesF->isVisible();
    };
    startUp();
    EXPECT_FALSE(EinstData.CONHDW);
    EXPECT_TRUE(hiddenDuringMessage);
    EXPECT_EQ(ShowMesF->MsgTextLb->text(), "Hardwareverbindung wurde automatisch aktiviert");
    EXPECT_FALSE(MessageLines().join("\n").contains("automatisch aktiviert"));
    EXPECT_TRUE(MainF->isVisible());
    UsbActive = false;
}

// Esc leaves the run view's full screen; otherwise it does nothing here.
TEST_F(StartUp, EscapeLeavesFullScreen) {
    startUp();
    ExeWin.FULL = false;
    QTest::keyClick(MainF, Qt::Key_Escape);
    EXPECT_FALSE(ExeWin.FULL);
    ExeWin.FULL = true;
    QTest::keyClick(MainF, Qt::Key_Escape);
    EXPECT_FALSE(ExeWin.FULL);
}

}  // namespace

namespace {

TEST(ProgramStart, CommandLineSwitches) {
    struct Case {
        QStringList args;
        StartMode mode;
    };
    const Case cases[] = {
        {{"prog"}, StartMode::Normal},
        {{"prog", "-REGSERVER"}, StartMode::Register},
        {{"prog", "/unregserver"}, StartMode::Unregister},
        {{"prog", "-Automation"}, StartMode::Automation},
        {{"prog", "/EMBEDDING"}, StartMode::Automation},
        {{"prog", "REGSERVER"}, StartMode::Normal},  // a switch needs its "-" or "/"
        {{"prog", "Haus.SPG", "-regserver"}, StartMode::Register},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartModeOf(c.args), c.mode) << c.args.join(" ").toStdString();
}

}  // namespace

#include "model/SimpleClient.h"
#include "model/ProjectEdits.h"

namespace {

// With LAN units listed, the automatic start waits for unit 1 (at most until 12 s after the
// program started) and then for all units (at most until 30 s), reading the flags that the
// connection threads set, without handling window messages.
TEST_F(StartUp, AutomaticStartWaitsForTheLanUnits) {
    struct Case {
        const char* name;
        double unit1At, unit2At;  // seconds after program start; < 0 never
        int startedAt;            // whole seconds after program start
    };
    const Case cases[] = {
        {"both connect", 3, 5, 5},
        {"only unit 1", 3, -1, 30},
        {"none", -1, -1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EinstData.STARTLASTPGM = true;
        storeLastProject("Lan.SPG", {"A", "B", "C"});
        startUp();
        std::shared_ptr<TSimpleClient> units[2];
        for (int i = 0; i < 2; ++i) {
            units[i] = std::make_shared<TSimpleClient>();
            units[i]->Index = static_cast<int16_t>(i + 1);
            WLIFList.AddObject(QString::number(i + 1), units[i]);
        }
        MainF->PollSleep = [&](int ms) {
            clock->Advance(ms);
            const double since = (Now() - ProgramStartTime) * 86400.0;
            if (c.unit1At >= 0 && since >= c.unit1At) units[0]->Connected = true;
            if (c.unit2At >= 0 && since >= c.unit2At) units[1]->Connected = true;
        };
        QTimer::singleShot(0, [] {
            for (int tick = 0; tick < 5 && CancelF->isVisible(); ++tick) CancelF->Timer1Timer();
        });
        MainF->RecTimerTimer();
        ASSERT_TRUE(ExecRunning);
        EXPECT_EQ(WholeSecondsBetween(ProgramStartTime, ProgramEngine()->Control->RunStartTime),
                  c.startedAt);
        ProgramEngine()->Control->StopExecution();
        WLIFList.Clear();
    }
}

}  // namespace

namespace {

// A converter of either kind stored in the settings (an N/T405 stores kind 125) is probed on its
// stored port at the next start and carries the run's commands: a real converter simulator on a
// pseudo-terminal pair.
TEST_F(StartUp, StoredSerialConverterIsProbedAndUsed) {
    QTemporaryDir peerDir;
    QProcess socat, sim;
    const QString port = StartConverterPeer(socat, sim, peerDir.path());
    ASSERT_TRUE(port.startsWith("/dev/pts/")) << port.toStdString();
    auto simLine = [&sim](const QString& prefix) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            while (sim.canReadLine()) {
                const QString l = QString::fromLatin1(sim.readLine()).trimmed();
                if (l.startsWith(prefix)) return l.toStdString();
            }
            sim.waitForReadyRead(50);
        }
        return std::string("(none)");
    };
    ASSERT_EQ(simLine("ready"), "ready");
    sim.write("model 15\n");
    sim.waitForBytesWritten(1000);
    ESInfo.CONTID = kConverterKindNT405;
    ESInfo.COMNAM = port;
    storeLastProject("Haus.SPG", {"Lampe", "Heizung"});

    startUp();
    EXPECT_EQ(simLine("rx"), "rx 81 06 C9 22 02 01 1F 00");
    EXPECT_TRUE(ComActive);
    EXPECT_EQ(ESInfo.CONTID, kConverterKindNT405);
    MainF->RunTBtn->click();
    ASSERT_TRUE(ExecRunning);
    EXPECT_EQ(simLine("cmd"), "cmd 134");  // the run is being prepared

    ProgramEngine()->Control->StopExecution();
    EndByPid(sim);
    EndByPid(socat);
}

}  // namespace
