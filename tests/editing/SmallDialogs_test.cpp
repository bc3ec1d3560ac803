// The wait, file, e-mail, dial-up and macro choice dialogs: each statement kind built from the
// controls, compiled with the project and reopened unchanged; and the inputs that would break a
// line refused.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>

#include "StatementFixture.h"
#include "editing/BuildConnection.h"
#include "editing/MakroSelectFile.h"
#include "editing/MakroWait.h"
#include "editing/SelectMakro.h"
#include "editing/SendEMail.h"
#include "editing/StatementText.h"
#include "engine/Handlers.h"
#include "engine/MailServices.h"
#include "engine/Symbols.h"
#include "model/Text1252.h"
#include "view/ClockInpE.h"

namespace {

using SmallDialogs = StatementTest;

TEST_F(SmallDialogs, WaitStatementsInTheirShortestWords) {
    struct Case {
        const char* clock;
        const char* statement;  // empty: no statement, the dialog still closes with OK
        const char* preview;
    };
    const Case cases[] = {
        {"00:00:45", "warte 45 Sekunden", "45 Sekunden"},
        {"00:05:00", "warte 5 Minuten", "5 Minuten"},
        {"00:05:30", "warte 00:05:30", "00:05:30"},
        {"01:00:00", "warte 01:00:00", "01:00:00"},
        {"  :  :  ", "", ""},
        {"00:00:00", "", ""},
    };
    for (const Case& c : cases) {
        TMakroWaitF d;
        d.Setup(QString());
        d.DauerEdt->SetText(QString::fromLatin1(c.clock));
        d.OKBtn->click();
        EXPECT_EQ(d.result(), QDialog::Accepted) << c.clock;
        ASSERT_EQ(d.Statement, QString::fromLatin1(c.statement));
        if (d.Statement.isEmpty()) continue;
        EXPECT_EQ(compileStatement(d.Statement), 0) << c.statement;
        TMakroWaitF again;
        again.Setup(d.Statement);
        EXPECT_EQ(again.DauerEdt->Text(), QString::fromLatin1(c.clock));
        EXPECT_EQ(again.NewValLb->text(), QString::fromLatin1(c.preview));
        again.OKBtn->click();
        EXPECT_EQ(again.Statement, d.Statement);
    }
    // A half-typed time would read as ten hours: refused, the dialog stays.
    TMakroWaitF half;
    QSignalSpy finished(&half, &QDialog::finished);
    half.Setup(QString());
    half.DauerEdt->SetText(QStringLiteral("1 :  :  "));
    half.OKBtn->click();
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{kBadTime});
    EXPECT_EQ(finished.count(), 0);
}

// The text the compiled statement hands the program start, as the compiler read it.
bool compiledWithLiteral(const QString& text) {
    return SymbolTable.FindStringConst(ToAnsi(text)) >= 0;
}

TEST_F(SmallDialogs, FileStatementsKeepThePathBetweenTheirQuotes) {
    const QString wave = TestRoot() + QStringLiteral("/Klingel Tür.wav");
    QFile f(wave);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Programs whose paths the plain start text would cut or misread.
    const QString folder = TestRoot() + QStringLiteral("/Meine Programme");
    const QString old = TestRoot() + QStringLiteral("/Alte Programme,2019");
    const QString slanted = TestRoot() + QStringLiteral("/a\\b");
    for (const QString& d : {folder, old, slanted}) ASSERT_TRUE(QDir().mkpath(d));
    for (const QString& p : {folder + "/licht.sh", old + "/licht.sh", slanted + "/licht.sh ",
                             TestRoot() + "/,licht.sh"})
        QFile(p).open(QIODevice::WriteOnly);
    struct Case {
        int mode;
        QString path;
        QString command;  // the text between the statement's quotes, as the compiler reads it
    };
    const Case cases[] = {
        {1, wave, wave},
        {2, "/usr/bin/true", "/usr/bin/true"},
        {2, folder + "/licht.sh", '"' + folder + "/licht.sh\""},
        {2, old + "/licht.sh", '"' + old + "/licht.sh\""},
        {2, slanted + "/licht.sh ", '"' + slanted + "/licht.sh \""},
        {2, TestRoot() + "/,licht.sh", TestRoot() + "/,licht.sh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        TMakroSelectFileF d;
        d.Setup(static_cast<uint8_t>(c.mode), QString());
        d.DatNam->setText(c.path);
        d.OKBtn->click();
        ASSERT_EQ(d.Statement, FileStatementKeyword(c.mode) + " (\"" +
                                   QString(c.command).replace("\"", "\"\"") + "\")");
        EXPECT_EQ(compileStatement(d.Statement), 0);
        EXPECT_TRUE(compiledWithLiteral(c.command));
        TMakroSelectFileF again;
        again.Setup(static_cast<uint8_t>(c.mode), d.Statement);
        EXPECT_EQ(again.DatNam->text(), c.path);
        if (c.mode != 2) continue;
        // The run starts exactly the chosen file, in its folder, without arguments.
        const TProgramStart start = SplitStartCommand(c.command);
        EXPECT_EQ(start.Program, c.path);
        EXPECT_TRUE(start.Arguments.isEmpty());
        EXPECT_EQ(start.Folder, QFileInfo(c.path).path());
    }
    // A statement an earlier dialog wrote in the comma form reopens with its path joined.
    TMakroSelectFileF earlier;
    earlier.Setup(2, "Starte Windows-Programm (\"," + folder + ",licht.sh\")");
    EXPECT_EQ(earlier.DatNam->text(), folder + "/licht.sh");
    EXPECT_TRUE(TestPort().Boxes.isEmpty());
    TMakroSelectFileF program;
    program.Setup(2, QString());
    EXPECT_EQ(program.windowTitle(), QStringLiteral("Programm starten"));
    EXPECT_TRUE(program.StartFolder == u"/usr/local/bin" || program.StartFolder == u"/usr/bin");

    // A missing file asks first; No gives no statement, though the dialog closes with OK.
    TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdNo); };
    TMakroSelectFileF missing;
    missing.Setup(1, QString());
    missing.OKBtn->click();
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{QStringLiteral(
                  "Die Datei existiert nicht, soll die Anweisung trotzdem erstellt werden?")});
    EXPECT_EQ(missing.result(), QDialog::Accepted);
    EXPECT_TRUE(missing.Statement.isEmpty());

    // A quote would end the path early.
    TestPort().Reset();
    TMakroSelectFileF quoted;
    quoted.Setup(1, QString());
    quoted.DatNam->setText(QStringLiteral("/tmp/a\") Lampe einschalten (\"b.wav"));
    quoted.OKBtn->click();
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{kBadCharacter});
    EXPECT_TRUE(quoted.Statement.isEmpty());
}

// Generated program paths with blanks, commas, backslashes and quotes: a quote is refused; any
// other path gives a statement that compiles, reopens with the same path, and starts that path
// alone (a relative one from the current folder).
TEST_F(SmallDialogs, GeneratedProgramPathsStartAsChosen) {
    TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdYes); };
    QRandomGenerator rng(5929);
    const QString alphabet = QStringLiteral("ab /,\\\"-.");
    for (int round = 0; round < 400; ++round) {
        QString path = rng.bounded(2) ? QStringLiteral("/") : QString();
        for (int k = rng.bounded(1, 12); k > 0; --k) path += alphabet[rng.bounded(alphabet.size())];
        SCOPED_TRACE(path.toStdString());
        TestPort().Reset();
        TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdYes); };
        TMakroSelectFileF d;
        d.Setup(2, QString());
        d.DatNam->setText(path);
        d.OKBtn->click();
        if (path.contains(u'"')) {
            EXPECT_EQ(TestPort().BoxTexts(), QStringList{kBadCharacter});
            EXPECT_TRUE(d.Statement.isEmpty());
            continue;
        }
        ASSERT_FALSE(d.Statement.isEmpty());
        EXPECT_EQ(compileStatement(d.Statement), 0) << d.Statement.toStdString();
        const QString command = ProgramStartText(path);
        EXPECT_TRUE(compiledWithLiteral(command));
        TMakroSelectFileF again;
        again.Setup(2, d.Statement);
        EXPECT_EQ(again.DatNam->text(), path);
        const TProgramStart start = SplitStartCommand(command);
        EXPECT_EQ(start.Program,
                  path.contains(u'/') ? QDir::current().absoluteFilePath(path) : path);
        EXPECT_TRUE(start.Arguments.isEmpty());
    }
}

// A program statement typed by hand, with arguments in any of the start forms, is opened in the
// dialog and confirmed without a change: it stays the statement it was, rather than becoming the
// start of one program named like the whole command. A changed path is written anew.
TEST_F(SmallDialogs, AnUnchangedProgramStatementStaysAsItWas) {
    TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdYes); };
    const QString typed[] = {
        QStringLiteral("Starte Windows-Programm (\"/usr/bin/notify-send Hallo\")"),
        QStringLiteral("Starte Windows-Programm (\",/usr/bin,notify-send,Hallo Welt\")"),
        QStringLiteral("Starte Windows-Programm (\"\"\"/opt/Meine Programme/licht.sh\"\" an\")"),
        QStringLiteral("Starte Windows-Programm ( \"/usr/bin/true\" )"),
    };
    for (const QString& old : typed) {
        SCOPED_TRACE(old.toStdString());
        EXPECT_EQ(compileStatement(old), 0);
        TMakroSelectFileF d;
        d.Setup(2, old);
        d.OKBtn->click();
        EXPECT_EQ(d.Statement, old);
        EXPECT_FALSE(TestPort().BoxTexts().contains(kBadCharacter));
        TestPort().Reset();
        TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdYes); };
    }
    TMakroSelectFileF changed;
    changed.Setup(2, typed[0]);
    changed.DatNam->setText(QStringLiteral("/usr/bin/true"));
    changed.OKBtn->click();
    EXPECT_EQ(changed.Statement, QStringLiteral("Starte Windows-Programm (\"/usr/bin/true\")"));
}

TEST_F(SmallDialogs, MailStatementsRoundTrip) {
    struct Case {
        QString address;
        QString text;
        QString statement;
    };
    const QChar bel(7);
    const Case cases[] = {
        {"haus@example.de", "Alarm\nim Keller",
         "e-mail senden (\"haus@example.de,Alarm" + QString(bel) + "im Keller\")"},
        {"haus@example.de", "", "e-mail senden (\"haus@example.de\")"},
    };
    for (const Case& c : cases) {
        TSendEmailF d;
        d.Setup(QString());
        d.emailAdr->setText(c.address);
        d.MailTxtB->setPlainText(c.text);
        d.OKBtn->click();
        ASSERT_EQ(d.Statement, c.statement);
        EXPECT_EQ(compileStatement(d.Statement), 0);
        TSendEmailF again;
        again.Setup(d.Statement);
        EXPECT_EQ(again.emailAdr->text(), c.address);
        EXPECT_EQ(again.MailTxtB->toPlainText(), c.text);
        again.OKBtn->click();
        EXPECT_EQ(again.Statement, d.Statement);
    }
    EXPECT_TRUE(BuildMailStatement(QString(), {}).isEmpty());

    // Quotes and commas in the address, quotes in a line: refused.
    for (const auto& [address, text] :
         {std::pair{QStringLiteral("a\"b@c.de"), QString()},
          std::pair{QStringLiteral("a@b.de,c@d.de"), QString()},
          std::pair{QStringLiteral("a@b.de"), QStringLiteral("sag \"hallo\"")},
          // A note mark cuts the line at compile time; the project file has no byte for "○".
          std::pair{QStringLiteral("a@b.de"), QStringLiteral("Rabatt /&/ heute")},
          std::pair{QStringLiteral("a@b.de"), QString::fromUtf8("Kreis \u25CB")}}) {
        TestPort().Reset();
        TSendEmailF d;
        d.Setup(QString());
        d.emailAdr->setText(address);
        d.MailTxtB->setPlainText(text);
        d.OKBtn->click();
        EXPECT_EQ(TestPort().BoxTexts(), QStringList{kBadCharacter}) << address.toStdString();
        EXPECT_TRUE(d.Statement.isEmpty());
    }
    // What the statement cannot carry as written is refused with its reason, never cut or changed:
    // a statement over 1021 characters (also an old one, which comes back whole), and "<<", which
    // becomes a line break when the mail goes out. The longest that fits is taken.
    // The memo takes 950 characters; with an address of 52 the statement is 1021 long.
    const QString text(950, u'x');
    const QString address = QString(47, u'a') + "@b.de";
    struct Refusal {
        const char* name;
        QString old;  // statement the dialog opens with
        QString address, text;
        QString message;  // empty: taken
    };
    const QString tooLong = QStringLiteral(
        "Der Text ist zu lang: die Anweisung hätte 1022 Zeichen, "
        "erlaubt sind höchstens 1021. Bitte kürzen Sie Adresse "
        "oder Text.");
    const QString separator = QStringLiteral(
        "Die Zeichen \"<<\" können im Text nicht stehen: beim "
        "Senden beginnen sie eine neue Zeile.");
    const Refusal refusals[] = {
        {"longest", {}, address, text, {}},
        {"one more", {}, "a" + address, text, tooLong},
        {"old statement", BuildMailStatement("a" + address, {text}), {}, {}, tooLong},
        {"line break mark", {}, "a@b.de", "Temperatur <<5 Grad", separator},
    };
    for (const Refusal& r : refusals) {
        TestPort().Reset();
        TSendEmailF d;
        d.Setup(r.old);
        if (r.old.isEmpty()) {
            d.emailAdr->setText(r.address);
            d.MailTxtB->setPlainText(r.text);
        }
        d.OKBtn->click();
        if (r.message.isEmpty()) {
            EXPECT_TRUE(TestPort().BoxTexts().isEmpty()) << r.name;
            EXPECT_EQ(d.Statement.size(), 1021) << r.name;
            EXPECT_EQ(MailPartsOf(d.Statement).address, r.address) << r.name;
        } else {
            EXPECT_EQ(TestPort().BoxTexts(), QStringList{r.message}) << r.name;
            EXPECT_TRUE(d.Statement.isEmpty()) << r.name;
        }
    }

    // Leaving an address without "@" warns but keeps it.
    TestPort().Reset();
    TSendEmailF warn;
    warn.emailAdr->setText(QStringLiteral("haus.de"));
    warn.emailAdrExit();
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{QStringLiteral("Die e-mail-Adresse ist wahrscheinlich nicht korrekt, "
                                         "bitte kontrollieren Sie diese.")});
    EXPECT_EQ(warn.emailAdr->text(), QStringLiteral("haus.de"));
}

// A dial-up service that knows a few phonebook entries.
struct PhoneBook : TMailServices {
    QStringList entries;
    QStringList DialUpEntries() override { return entries; }
};

TEST_F(SmallDialogs, DialUpListsTheServicesConnectionsOnly) {
    PhoneBook none;
    TBuildConnectionF empty(nullptr, &none);
    EXPECT_FALSE(empty.HasEntries);
    ASSERT_EQ(empty.ConnectionsLB->count(), 3);
    EXPECT_EQ(empty.ConnectionsLB->item(0)->text(), QStringLiteral("Keine Verbindungen definiert"));
    empty.ConnectionsLB->setCurrentRow(0);
    empty.OKBtn->click();
    EXPECT_TRUE(empty.Statement.isEmpty());

    // Without any service installed the list is empty too, and nothing breaks.
    TBuildConnectionF unset;
    EXPECT_FALSE(unset.HasEntries);

    PhoneBook book;
    book.entries = {QStringLiteral("Mein Netz"), QStringLiteral("Böse\"Name"),
                    QStringLiteral("Mobil")};
    TBuildConnectionF d(nullptr, &book);
    EXPECT_TRUE(d.HasEntries);
    ASSERT_EQ(d.ConnectionsLB->count(), 2);  // the name with a quote is not offered
    d.ConnectionsLB->setCurrentRow(0);
    d.OKBtn->click();
    EXPECT_EQ(d.Statement, QStringLiteral("VERBINDUNGSAUFBAU(\"Mein Netz\")"));
    EXPECT_EQ(compileStatement(d.Statement), 0);
}

TEST_F(SmallDialogs, MacroChoiceByMode) {
    add("Taster_Hof", "Makro", ' ', 0, 0);
    add("Intern", "Makro", ' ', 0, 0)->InternObj = 1;
    add("Alt", "Makro", ' ', 0, 0)->Used = false;
    struct Case {
        int mode;
        const char* entry;
        const char* statement;
    };
    const Case cases[] = {
        {1, "Taster Hof", "Makro ausführen Taster_Hof"},
        {2, "Taster Hof", "Makro starten Taster_Hof"},
        {5, "Lampe", "NOSEND(Lampe)"},
    };
    for (const Case& c : cases) {
        TSelectMakroF d;
        d.Setup(static_cast<uint8_t>(c.mode), QString(), QStringLiteral("Flur"));
        QStringList listed;
        for (int i = 0; i < d.MakroLB->count(); ++i) listed << d.MakroLB->item(i)->text();
        EXPECT_FALSE(listed.contains(QStringLiteral("Flur")));  // the macro being edited
        EXPECT_FALSE(listed.contains(QStringLiteral("Intern")));
        EXPECT_FALSE(listed.contains(QStringLiteral("Alt")));
        EXPECT_EQ(listed.contains(QStringLiteral("Lampe")), c.mode == 5);
        EXPECT_EQ(listed.contains(QStringLiteral("Aussen")), c.mode != 5);
        d.MakroLB->setCurrentItem(d.MakroLB->findItems(c.entry, Qt::MatchExactly).value(0));
        d.OKBtn->click();
        ASSERT_EQ(d.Statement, QString::fromUtf8(c.statement));
        EXPECT_EQ(compileStatement(d.Statement), 0);
        TSelectMakroF again;
        again.Setup(static_cast<uint8_t>(c.mode), d.Statement, QStringLiteral("Flur"));
        ASSERT_TRUE(again.MakroLB->currentItem());
        EXPECT_EQ(again.MakroLB->currentItem()->text(), QString::fromUtf8(c.entry));
    }
    // Nothing to choose: the explanation says so and OK gives no statement.
    for (int i = 0; i < ObjectList.Count(); ++i) ObjectList.Objects(i)->Used = false;
    TSelectMakroF none;
    none.Setup(1, QString(), QString());
    none.show();
    EXPECT_EQ(none.Txt1Lb->text(), QStringLiteral("Kein Makro zur Auswahl vorhanden"));
    EXPECT_FALSE(none.MakroLB->isVisible());
    none.OKBtn->click();
    EXPECT_TRUE(none.Statement.isEmpty());
}

}  // namespace
