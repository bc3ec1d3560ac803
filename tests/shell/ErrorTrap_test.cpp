#include <QDir>
#include <QPushButton>
#include <QTimer>

#include "ShellFixture.h"
#include "shell/ErrorTrap.h"
#include "view/ShowMes.h"

namespace {

TEST(ErrorReport, NamesWorkingPartObjectClassAndMessage) {
    struct Case {
        const char* module;
        const char* object;
        const char* detail;
        const char* expected;
    };
    const Case cases[] = {
        {"Definitions", "", "", "Laufzeitfehler in Modul Definitions \r\n Klasse:TTimer->\r\nkaputt"},
        {"Exec-Engine", "Heizung", "Sending",
         "Laufzeitfehler in Modul Exec-Engine bei Objekt Heizung - Sending\r\n Klasse:TTimer->\r\n"
         "kaputt"},
        {"Exec-Engine", "Receiving", "",
         "Laufzeitfehler in Modul Exec-Engine bei Objekt Receiving - \r\n Klasse:TTimer->\r\n"
         "kaputt"},
    };
    for (const Case& c : cases) {
        ErrorModuleText = c.module;
        ErrorObjectText = c.object;
        ErrorDetailText = c.detail;
        EXPECT_EQ(BuildErrorReport("TTimer", "kaputt"), QString(c.expected));
    }
}

TEST(ErrorReport, ClassIsTTimerForTimersAndTheClassNameOtherwise) {
    QTimer timer;
    QPushButton button;
    EXPECT_EQ(ReportClassName(&timer), "TTimer");
    EXPECT_EQ(ReportClassName(&button), "QPushButton");
}

// The log's name carries the date and time; separators that would make a folder or a drive
// become "_", whatever the short date format is.
TEST(ErrorLog, FileNameHasNoSeparators) {
    const TDateTime when = EncodeDate(2024, 3, 7) + EncodeTime(9, 5, 30);
    FmtSettings.ShortDateFormat = "dd/mm/yyyy";
    FmtSettings.DateSeparator = u'.';
    EXPECT_EQ(ErrorLogFileName(when), "MsgError_07.03.2024 09_05_30.log");
    FmtSettings.ShortDateFormat = "m/d/yy";
    FmtSettings.DateSeparator = u'/';
    EXPECT_EQ(ErrorLogFileName(when), "MsgError_3_7_24 09_05_30.log");
}

class ErrorTrap : public ShellTest {};

// An exception outside a run: the report in a box, and a log file in the data folder with the
// last five message lines and the report line.
TEST_F(ErrorTrap, ExceptionOutsideRunIsShownAndLogged) {
    FmtSettings.ShortDateFormat = "m/d/yy";
    FmtSettings.DateSeparator = u'/';
    for (int i = 1; i <= 7; ++i) LogMessage(QString("Zeile %1").arg(i));
    QTimer timer;
    TrapExceptions(&timer, [] { throw std::runtime_error("Division durch Null"); });

    const QString report = "Laufzeitfehler in Modul Definitions \r\n Klasse:TTimer->\r\n"
                           "Division durch Null";
    ASSERT_EQ(TestPort().BoxTexts(), QStringList{report});
    const QStringList logs = QDir(DataDir).entryList({"MsgError_*.log"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs.first(), ErrorLogFileName(Now()));
    QFile file(DataDir + logs.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_EQ(content, ("Zeile 3\r\nZeile 4\r\nZeile 5\r\nZeile 6\r\nZeile 7\r\n" +
                        DateTimeToStr(Now()) + " >" + report + "\r\n")
                           .toLatin1());
}

TEST_F(ErrorTrap, AfterARunEndedTheReportNamesAdministration) {
    LogMessage("x");
    MainF->RecTimerTimer();
    ASSERT_TRUE(MainF->StartExecution());
    ASSERT_TRUE(MainF->EndExecution());
    QPushButton button;
    TrapExceptions(&button, [] { throw std::runtime_error("x"); });
    ASSERT_EQ(TestPort().Boxes.size(), 1);
    EXPECT_TRUE(TestPort().Boxes.first().text.startsWith(
        "Laufzeitfehler in Modul Administration \r\n Klasse:QPushButton->"));
}

// A missing data folder: the box is shown, nothing is logged, the program goes on.
TEST_F(ErrorTrap, MissingDataFolderWritesNoLog) {
    DataDir = dir + "/fehlt/";
    TrapExceptions(nullptr, [] { throw std::runtime_error("x"); });
    EXPECT_EQ(TestPort().Boxes.size(), 1);
    EXPECT_FALSE(QDir(dir + "/fehlt").exists());
}

// A timer exception during a run ends it; unless OK is pressed within 3 seconds the run starts
// again, and a repeated crash replaces its message line instead of adding one.
TEST_F(ErrorTrap, TimerExceptionDuringRunRestartsUnlessConfirmed) {
    storeLastProject("Lauf.SPG", {"A", "B", "C"});
    MainF->RecTimerTimer();
    ASSERT_TRUE(MainF->StartExecution());
    LogMessage("vorher");
    QStringList saved;
    windows.saveRestoreValues = [&](int mode, const QString& names) {
        saved << QString("%1 %2").arg(mode).arg(names);
    };
    QTimer* tick = ProgramEngine()->Control->Timer2.get();
    ASSERT_NE(tick, nullptr);

    // Not confirmed: the 30 ticks run out.
    QString asked;
    QTimer::singleShot(0, [&] {
        asked = ShowMesF->MsgTextLb->text();
        for (int i = 0; i < 30; ++i) ShowMesF->Timer1Timer();
    });
    TrapExceptions(tick, [] { throw std::runtime_error("E/A-Fehler"); });
    EXPECT_TRUE(asked.contains("Laufzeitfehler in Modul Exec-Engine"));
    EXPECT_TRUE(asked.contains("Abbrechen?"));
    EXPECT_TRUE(ExecRunning);
    EXPECT_EQ(MainF->StatusPanel0->text(), "Aktiv");
    EXPECT_EQ(saved, QStringList({"-1 *ALLV", "-2 *ALL"}));
    EXPECT_TRUE(TestPort().Boxes.isEmpty());

    // OK pressed: the run stays ended and nothing is restored.
    saved.clear();
    LogMessage("dazwischen");
    QTimer::singleShot(0, [&] { ShowMesF->OKBtn->click(); });
    TrapExceptions(ProgramEngine()->Control->Timer2.get(), [] { throw std::runtime_error("E/A-Fehler"); });
    EXPECT_FALSE(ExecRunning);
    EXPECT_EQ(saved, QStringList({"-1 *ALLV"}));
    EXPECT_EQ(MainF->StatusPanel0->text(), "");
    EXPECT_EQ(MessageLines().filter("E/A-Fehler").size(), 2);
}

// The run that was started again drops the two lines of its end and new start, so the crash
// line is the newest one: the same crash again replaces it with the new time.
TEST_F(ErrorTrap, RepeatedCrashReplacesItsLine) {
    storeLastProject("Lauf.SPG", {"A", "B", "C"});
    MainF->RecTimerTimer();
    ASSERT_TRUE(MainF->StartExecution());
    LogMessage("vorher");
    for (int round = 0; round < 2; ++round) {
        clock->Advance(60000);
        QTimer::singleShot(0, [&] {
            for (int i = 0; i < 30; ++i) ShowMesF->Timer1Timer();
        });
        TrapExceptions(ProgramEngine()->Control->Timer2.get(), [] { throw std::runtime_error("gleich"); });
        ASSERT_TRUE(ExecRunning);
    }
    const QStringList lines = MessageLines();
    EXPECT_EQ(lines.filter("gleich").size(), 1) << lines.join("|").toStdString();
    EXPECT_TRUE(lines.last().startsWith(DateTimeToStr(Now()) + " >Laufzeitfehler"));
}

}  // namespace
