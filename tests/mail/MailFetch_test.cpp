// Fetching: a POP3 server on loopback serves mails; only those with the subject and from the
// sender set are accepted, handed to the run as lines and deleted, the others and a mail of 10 MB
// stay. STLS with a certificate made for the test, a refused login and a malformed listing. Then
// the run's side: "Starte:" lines queue macros, other lines reach "MailEmpfang".
#include <QDir>
#include <functional>

#include "MailPeers.h"
#include "MailSubjects.h"
#include "engine/EMailCfg.h"
#include "engine/HandlerFixture.h"

namespace {

bool WaitForFetch(const std::function<bool()>& condition, int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (condition()) return true;
        QTest::qWait(20);
    }
    return condition();
}

bool LoggedFetch(const QString& text) {
    for (const QString& line : MessageLines())
        if (line.contains(text)) return true;
    return false;
}

QByteArray Mail(const QByteArray& from, const QByteArray& subject, const QByteArray& body) {
    return "From: " + from + "\r\nSubject: " + subject + "\r\nDate: Sun, 13 Dec 2026 08:00:00 " +
           "+0100\r\n\r\n" + body;
}

class MailFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        ClearMessages();
        ASSERT_TRUE(dir.isValid());
        box = dir.path() + "/box";
        QDir().mkpath(box);
        log = dir.path() + "/pop3.log";
        put("01", Mail("Chef <chef@example.org>", "Befehl", "Starte: Lampe, Dimmer1\r\nhallo\r\n"));
        put("02", Mail("fremd@example.org", "Befehl", "Starte: Lampe\r\n"));
        put("03", Mail("chef@example.org", "Befehl", QByteArray(10 << 20, 'x') + "\r\n"));
        put("04", Mail("chef@example.org", "Werbung", "kaufen\r\n"));
        MailData.POP3 = "127.0.0.1";
        MailData.MailUser = "haus";
        MailData.MailPassw = "geheim";
        MailData.SubOK = "Befehl";
        MailData.SndAdrOK = "chef@example.org";
        MailData.ConMode = 2;
        service = std::make_unique<TEMailCfg>();
    }
    void TearDown() override {
        service.reset();
        pop3.reset();
        ClearMessages();
    }
    void put(const QString& name, const QByteArray& content) {
        QFile f(box + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void startServer(QStringList arguments = {}) {
        pop3 = std::make_unique<PeerProcess>(
            "pop3_peer.py", QStringList{"--maildir", box, "--log", log} + arguments, dir.path());
        MailData.POPPort = pop3->port();
        ASSERT_NE(MailData.POPPort, 0) << "the POP3 peer did not start";
    }
    QStringList left() { return QDir(box).entryList(QDir::Files, QDir::Name); }
    QString commands() {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The automatic fetch as the engine starts it, until the session has ended.
    void fetch() {
        service->StartFetchMails();
        EXPECT_TRUE(service->MailBusy()) << "the job runs on while the engine goes on";
        ASSERT_TRUE(
            WaitForFetch([&] { return commands().contains("QUIT") && !service->MailBusy(); }));
    }

    QTemporaryDir dir;
    QString box, log;
    std::unique_ptr<PeerProcess> pop3;
    std::unique_ptr<TEMailCfg> service;
};

TEST_F(MailFetchTest, OnlyTheAllowedSendersMailIsTakenAndDeleted) {
    startServer();
    fetch();
    EXPECT_EQ(left(), QStringList({"02", "03", "04"}));
    EXPECT_TRUE(service->MailCommandsPending());
    EXPECT_EQ(service->TakeMailCommandLines(), QStringList({"Starte: Lampe, Dimmer1", "hallo"}));
    EXPECT_FALSE(service->MailCommandsPending());
    EXPECT_TRUE(LoggedFetch("Mail angenommen von chef@example.org"));
    EXPECT_FALSE(commands().contains("RETR 3")) << "a mail of 10 MB is not read";
    EXPECT_FALSE(commands().contains("geheim"));
    EXPECT_FALSE(service->Pop3Connected);
    EXPECT_TRUE(service->Activity.contains("Verbunden mit POP3-Server"));
}

// What a macro sends is what a fetch takes: each subject of the table goes out through the SMTP
// server, comes back from the POP3 server as the server took it, and is accepted by the very
// subject and sender it was sent with; its "Starte:" and other lines arrive as written.
TEST_F(MailFetchTest, SubjectsAndLinesArriveThroughBothServersAsWritten) {
    for (const QString& name : left()) QFile::remove(box + "/" + name);
    const QString out = dir.path() + "/received.jsonl";
    PeerProcess smtp("smtp_peer.py", {"--out", out}, dir.path());
    MailData.SMTP = "127.0.0.1";
    MailData.SMTPPort = smtp.port();
    ASSERT_NE(MailData.SMTPPort, 0) << "the SMTP peer did not start";
    MailData.MailAdr = "chef@example.org";
    // One mail every few milliseconds instead of every 2 seconds: the order of the steps stays.
    service->Timer1.setInterval(5);
    const QStringList subjects = BlankSubjects();
    const QStringList lines = {" Starte: Lampe, Dimmer1 ", ". Punkt", "Ende  ",
                               QString("Wort ").repeated(30)};
    for (const QString& subject : subjects)
        service->QueueMail("ziel@example.org," + subject + QChar(7) + lines.join(QChar(7)));
    service->StartSendQueue();
    ASSERT_TRUE(WaitForFetch(
        [&] { return ReceivedMails(out).size() == subjects.size() && !service->MailBusy(); },
        60000));
    const QList<QJsonObject> sent = ReceivedMails(out);

    startServer();
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        SCOPED_TRACE(subjects[i].toStdString());
        put("01", sent[i]["data"].toString().toUtf8());
        MailData.SubOK = subjects[i];
        const qsizetype sessions = commands().count("QUIT");
        service->StartFetchMails();
        ASSERT_TRUE(WaitForFetch(
            [&] { return commands().count("QUIT") > sessions && !service->MailBusy(); }));
        EXPECT_TRUE(left().isEmpty()) << "not accepted";
        EXPECT_EQ(service->TakeMailCommandLines(), lines);
    }
}

TEST_F(MailFetchTest, AnEmptySubjectAcceptsNothing) {
    MailData.SubOK = "";
    MailData.SndAdrOK = "";
    startServer();
    fetch();
    EXPECT_EQ(left(), QStringList({"01", "02", "03", "04"}));
    EXPECT_FALSE(service->MailCommandsPending());
    EXPECT_FALSE(commands().contains("DELE"));
}

TEST_F(MailFetchTest, TheSessionUsesStlsWhenTheServerOffersIt) {
    TestCertificate certificate(dir.path());
    ASSERT_TRUE(certificate.made);
    startServer({"--tls-cert", certificate.cert, "--tls-key", certificate.key});
    fetch();
    EXPECT_TRUE(commands().contains("STLS"));
    EXPECT_EQ(left(), QStringList({"02", "03", "04"}));
}

TEST_F(MailFetchTest, FailuresAreLoggedAndFreeTheService) {
    struct Case {
        const char* name;
        QStringList arguments;
        QString password;
        QString reason;
    };
    const Case cases[] = {
        {"refused login", {}, "falsch", "Anmeldung abgelehnt"},
        {"malformed listing", {"--malformed"}, "geheim", "Ungültige Antwort des Servers"},
    };
    for (const Case& c : cases) {
        ClearMessages();
        startServer(c.arguments);
        MailData.MailPassw = c.password;
        service->StartFetchMails();
        ASSERT_TRUE(WaitForFetch([&] {
            return LoggedFetch("Verbindungsaufbau zu POP3-Server fehlgeschlagen");
        })) << c.name;
        EXPECT_TRUE(LoggedFetch(" > POP3: " + c.reason)) << c.name;
        EXPECT_FALSE(service->MailBusy()) << c.name;
        EXPECT_FALSE(service->Pop3Connected) << c.name;
        EXPECT_EQ(left().size(), 4) << c.name;
        for (const QString& line : MessageLines()) EXPECT_FALSE(line.contains(c.password));
        pop3.reset();
    }
}

// POP3 makes deletions final only with the answer to QUIT: a session that breaks off at its end,
// or that the server closed while it stood open, is reported and its mails stay on the server.
TEST_F(MailFetchTest, ASessionBrokenOffAtItsEndIsReportedAndItsMailsStay) {
    const QString brokenOff = "Mail-Server hat Verbindung abgebrochen - Aktion nicht durchgeführt ";
    startServer({"--drop-at-quit"});
    fetch();
    EXPECT_TRUE(commands().contains("DELE 1"));
    EXPECT_EQ(left(), QStringList({"01", "02", "03", "04"}));
    EXPECT_TRUE(LoggedFetch(brokenOff + "Ungültige Antwort des Servers"));
    EXPECT_TRUE(service->Activity.contains("Ungültige Antwort des Servers"));
    EXPECT_TRUE(service->Activity.contains("Verbindung getrennt"));
    pop3.reset();

    ClearMessages();
    startServer({"--idle-timeout", "0.5"});
    const qsizetype logins = commands().count("USER");
    service->Pop3Mode = 1;
    service->ConnectPop3();
    ASSERT_TRUE(WaitForFetch([&] { return service->Pop3Connected; }));
    QTest::qWait(1500);
    service->DisconnectPop3();
    ASSERT_TRUE(WaitForFetch([&] { return !service->MailBusy(); }));
    EXPECT_TRUE(LoggedFetch(brokenOff));
    EXPECT_EQ(commands().count("USER"), logins + 1) << "no new session just to say QUIT";
}

// The run's side of accepted mails.
struct WaitingLines : TMailServices {
    QStringList lines;
    bool MailCommandsPending() override { return !lines.isEmpty(); }
    QStringList TakeMailCommandLines() override { return std::exchange(lines, {}); }
};

class MailCommandTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        receiver = add("MailEmpfang", "Zeichen", 'S');
    }
    void process(const QStringList& lines) {
        build({"n:=1"});
        engine->Mail = &waiting;
        waiting.lines = lines;
        engine->Macros->RunQueue.clear();
        engine->Tick->ProcessMailCommands();
    }
    QStringList queued() {
        QStringList names;
        for (int16_t i : engine->Macros->RunQueue) names << engine->RunObject(i)->ObjName;
        return names;
    }
    WaitingLines waiting;
    TPSObj* receiver;
};

TEST_F(MailCommandTest, StartLinesQueueMacrosAndTheRestGoesToMailEmpfang) {
    MailData.SndAdrOK = "chef@example.org";
    process({"Starte: Lampe, Dimmer1", "hallo", "Starte: Unbekannt"});
    EXPECT_EQ(queued(), QStringList({"Lampe", "Dimmer1", "MailEmpfang"}));
    EXPECT_EQ(engine->Macros->GetVarText(receiver->Run.OwnSym), " hallo");
}

TEST_F(MailCommandTest, WithoutAFixedSenderStartLinesOnlyLog) {
    MailData.SndAdrOK = "";
    process({"Starte: Lampe"});
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_TRUE(
        LoggedFetch("Mail-Befehl ohne festgelegten Absender nicht ausgeführt: Starte: Lampe"));
}

}  // namespace
