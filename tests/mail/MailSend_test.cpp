// Sending: mails that macros queue reach a real SMTP server on loopback (recipient, subject, body,
// Date header), several over one connection; a refused recipient, an unreachable server, and a
// login over STARTTLS with a certificate made for the test.
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QTcpServer>
#include <functional>

#include "MailPeers.h"
#include "engine/EMailCfg.h"
#include "engine/HandlerFixture.h"

namespace {
// Log text of a failed send, which several tests wait for.
const QString kSendFailed =
    QStringLiteral("Verbindungsaufbau fehlgeschlagen - Mail konnte nicht gesendet werden");

// Same polling as the other tests, with 20 s as the default because an SMTP exchange takes several
// round trips.
bool WaitForSend(const std::function<bool()>& condition, int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (condition()) return true;
        QTest::qWait(20);
    }
    return condition();
}

bool LoggedSend(const QString& text) {
    for (const QString& line : MessageLines())
        if (line.contains(text)) return true;
    return false;
}

// listen() without a port lets the operating system pick a free one. Closing the server right
// after leaves a port where a connection is expected to be refused, unless another process takes
// it in the meantime.
uint16_t ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const uint16_t port = probe.serverPort();
    probe.close();
    return port;
}

class MailSendTest : public HandlerTest {
protected:
    // HandlerTest's setup comes first; the service is built once the mail settings are in place.
    void SetUp() override {
        HandlerTest::SetUp();
        ASSERT_TRUE(peerDir.isValid());
        out = peerDir.path() + "/received.jsonl";
        MailData.SMTP = "127.0.0.1";
        MailData.MailAdr = "haus@example.org";
        MailData.ConMode = 2;
        service = std::make_unique<TEMailCfg>();
    }
    // Reverse order of creation, with HandlerTest's own teardown last.
    void TearDown() override {
        service.reset();
        smtp.reset();
        HandlerTest::TearDown();
    }
    // The port comes from the peer's ready file; 0 fails the test here, but the ASSERT returns
    // only from this helper.
    void startServer(QStringList arguments = {}) {
        smtp = std::make_unique<PeerProcess>("smtp_peer.py", QStringList{"--out", out} + arguments,
                                             peerDir.path());
        MailData.SMTPPort = smtp->port();
        ASSERT_NE(MailData.SMTPPort, 0) << "the SMTP peer did not start";
    }
    // The macro's statement, then the send job of the engine's 5-second step.
    void sendFromMacro(const QString& text) {
        // The engine and placeholders are linked to the service before the run, so the macro's
        // SENDEMAIL reaches this service. After the run the mail must be pending, and the send job
        // is started as the engine's step would start it.
        build({"SENDEMAIL(t)"});
        engine->Mail = service.get();
        service->Placeholders = engine->Control.get();
        setText("t", text);
        runM();
        ASSERT_TRUE(engine->Tick->SendPending());
        engine->Tick->StartSendQueue();
    }
    // Idle needs both: no job running and no SMTP connection left open.
    bool idle() { return !service->MailBusy() && !service->SmtpConnected; }

    QTemporaryDir peerDir;
    QString out;
    std::unique_ptr<PeerProcess> smtp;
    std::unique_ptr<TEMailCfg> service;
};

TEST_F(MailSendTest, AMacrosMailArrivesWithItsHeadersAndNoInjectedLine) {
    startServer();
    // The text is address, comma, subject, then body lines split by "<<". A CR LF inside the
    // subject must not produce a header of its own.
    sendFromMacro("ziel@example.org,Alarm\r\nBcc: boese@example.org<<Keller ist nass<<Grüße");
    ASSERT_TRUE(WaitForSend([&] { return ReceivedMails(out).size() == 1; }));
    const QJsonObject mail = ReceivedMails(out).first();
    EXPECT_EQ(mail["mail_from"].toString(), "haus@example.org");
    // Only the written address is a recipient; the Bcc text adds none.
    EXPECT_EQ(mail["rcpt_tos"].toArray().toVariantList(), QVariantList{"ziel@example.org"});
    // The CR LF is gone: the would-be header stays inside the subject.
    EXPECT_EQ(mail["subject"].toString(), "AlarmBcc: boese@example.org");
    const QStringList headers = mail["header_names"].toVariant().toStringList();
    EXPECT_FALSE(headers.contains("Bcc", Qt::CaseInsensitive));
    EXPECT_FALSE(headers.contains("To", Qt::CaseInsensitive));
    EXPECT_EQ(mail["body"].toString(), "Keller ist nass\nGrüße\n");
    // The Date header is the clock's local time with its real offset from UTC.
    const QDateTime date = QDateTime::fromString(mail["date"].toString(), Qt::RFC2822Date);
    ASSERT_TRUE(date.isValid()) << mail["date"].toString().toStdString();
    // Now() is the test clock, so the Date header must match it to the second.
    EXPECT_EQ(date.toSecsSinceEpoch(), ToQDateTime(Now()).toSecsSinceEpoch());
    ASSERT_TRUE(WaitForSend([&] { return idle(); }));
    EXPECT_TRUE(service->Activity.contains("Mail gesendet an ziel@example.org:"));
}

// What a macro writes arrives as written: a long subject (the server refuses a header line over
// 998 bytes) and an address alone, which is a mail without subject and text.
TEST_F(MailSendTest, LongSubjectsAndEmptyMailsArriveAsWritten) {
    struct Case {
        const char* name;
        QString text;  // of the macro's variable
        QString subject;
        QString body;
    };
    // Each piece is 17 characters, so 90 of them give 1530; trimming the last space leaves 1529,
    // well over the 998-byte line limit.
    const QString longSubject = QString("Wasser im Keller ").repeated(90).trimmed();
    // Each piece is 25 characters but 27 bytes in UTF-8 (two ä), so 50 of them give 1350 bytes,
    // and 1349 after trimming.
    const QString umlauts = QString("Frostwächter Gewächshaus ").repeated(50).trimmed();
    const Case cases[] = {
        {"long subject", "ziel@example.org," + longSubject + "<<Pumpe an", longSubject,
         "Pumpe an\n"},
        {"long subject with umlauts", "ziel@example.org," + umlauts, umlauts, ""},
        {"address alone", "ziel@example.org", "", ""},
    };
    startServer();
    // Counts the mails received so far; each case waits for exactly one more.
    qsizetype received = 0;
    for (const Case& c : cases) {
        sendFromMacro(c.text);
        ASSERT_TRUE(WaitForSend([&] { return ReceivedMails(out).size() == received + 1; }))
            << c.name;
        ++received;
        const QJsonObject mail = ReceivedMails(out).last();
        EXPECT_EQ(mail["rcpt_tos"].toArray().toVariantList(), QVariantList{"ziel@example.org"});
        EXPECT_EQ(mail["subject"].toString(), c.subject) << c.name;
        EXPECT_EQ(mail["body"].toString(), c.body) << c.name;
        // Idle is awaited before the next macro, so each case starts its own job.
        ASSERT_TRUE(WaitForSend([&] { return idle(); })) << c.name;
    }
}

TEST_F(MailSendTest, ThreeQueuedMailsGoOverOneConnectionWhichIsThenClosed) {
    startServer();
    for (const char* m : {"eins@example.org,1", "zwei@example.org,2", "drei@example.org,3"})
        service->QueueMail(m);
    service->StartSendQueue();
    ASSERT_TRUE(WaitForSend([&] { return ReceivedMails(out).size() == 3; }, 30000));
    const QList<QJsonObject> mails = ReceivedMails(out);
    EXPECT_EQ(mails[0]["subject"].toString(), "1");
    EXPECT_EQ(mails[2]["subject"].toString(), "3");
    // Equal client ports mean all three mails used one TCP connection.
    EXPECT_EQ(mails[0]["peer_port"], mails[1]["peer_port"]);
    EXPECT_EQ(mails[1]["peer_port"], mails[2]["peer_port"]);
    ASSERT_TRUE(WaitForSend([&] { return service->Activity.contains("Verbindung getrennt"); }));
    EXPECT_TRUE(idle());
    EXPECT_TRUE(service->MailQueue.isEmpty());
}

TEST_F(MailSendTest, ARefusedRecipientIsLoggedAndTheRestWaitsForTheNextJob) {
    startServer({"--refuse", "boese@example.org"});
    service->QueueMail("boese@example.org,erste");
    service->QueueMail("gut@example.org,zweite");
    // An entry whose "," is within its first five characters has no address and is dropped.
    service->QueueMail("a@b,dritte");
    service->StartSendQueue();
    ASSERT_TRUE(WaitForSend([&] { return LoggedSend(kSendFailed); }));
    EXPECT_TRUE(LoggedSend(" >Error receiving e-mail data"));
    EXPECT_TRUE(service->Activity.contains("Server nimmt Mail nicht an"));
    // Timer1 paces the queued mails, so the job only counts as over once the timer has stopped
    // too.
    ASSERT_TRUE(WaitForSend([&] { return idle() && !service->Timer1.isActive(); }));
    // The job stops at the refused mail, which leaves the queue; the others stay in order for the
    // next job.
    EXPECT_EQ(service->MailQueue, QStringList({"gut@example.org,zweite", "a@b,dritte"}));
    EXPECT_TRUE(ReceivedMails(out).isEmpty());

    // The second job sends "zweite" and empties the queue. The entry without an address leaves
    // with it but never arrives, as the single received mail shows.
    service->StartSendQueue();
    ASSERT_TRUE(WaitForSend([&] { return service->MailQueue.isEmpty() && idle(); }, 30000));
    const QList<QJsonObject> mails = ReceivedMails(out);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0]["subject"].toString(), "zweite");
}

// The mail went out, but the server broke the connection instead of answering QUIT: said so.
TEST_F(MailSendTest, AServerBreakingOffAtQuitIsReported) {
    startServer({"--drop-at-quit"});
    service->QueueMail("ziel@example.org,Hallo");
    service->StartSendQueue();
    ASSERT_TRUE(WaitForSend([&] { return ReceivedMails(out).size() == 1; }));
    ASSERT_TRUE(WaitForSend([&] { return idle(); }));
    EXPECT_TRUE(LoggedSend("Mail-Server hat Verbindung abgebrochen - Aktion nicht durchgeführt"));
    EXPECT_TRUE(service->Activity.contains("Verbindung getrennt"));
}

TEST_F(MailSendTest, AnUnreachableServerKeepsTheMailQueued) {
    MailData.SMTPPort = ClosedPort();
    service->QueueMail("ziel@example.org,Hallo");
    service->StartSendQueue();
    // The service counts as busy from the call on, before the connection attempt fails.
    EXPECT_TRUE(service->MailBusy()) << "the job holds the service from its start";
    ASSERT_TRUE(WaitForSend([&] { return LoggedSend(kSendFailed); }));
    EXPECT_TRUE(service->Activity.contains("Server nicht erreichbar"));
    EXPECT_FALSE(service->MailBusy());
    // The mail stays queued for a later job.
    EXPECT_EQ(service->MailQueue, QStringList({"ziel@example.org,Hallo"}));
}

// A send and a fetch asked for together, by one step of the engine or straight of the service (the
// dialog's buttons): neither takes over the other's exchange; both run, one after the other.
TEST_F(MailSendTest, ASendAndAFetchAskedForTogetherBothRun) {
    struct Case {
        const char* name;
        bool byEngineStep;
    };
    const Case cases[] = {{"one engine step", true}, {"the service asked directly", false}};
    startServer();
    const QString box = peerDir.path() + "/box";
    const QString pop3Log = peerDir.path() + "/pop3.log";
    ASSERT_TRUE(QDir().mkpath(box));
    PeerProcess pop3("pop3_peer.py", {"--maildir", box, "--log", pop3Log}, peerDir.path());
    MailData.POP3 = "127.0.0.1";
    MailData.POPPort = pop3.port();
    ASSERT_NE(MailData.POPPort, 0);
    MailData.MailUser = "haus";
    MailData.MailPassw = "geheim";
    // Each completed POP3 session leaves one QUIT in the peer's log.
    const auto sessions = [&] {
        QFile f(pop3Log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).count("QUIT") : 0;
    };
    // One macro with both statements, so a single run asks for a send and a fetch.
    build({"SENDEMAIL(t)", "HOLEMAIL"});
    engine->Mail = service.get();
    service->Placeholders = engine->Control.get();
    int sent = 0;
    for (const Case& c : cases) {
        const int fetched = sessions();
        if (c.byEngineStep) {
            setText("t", QString("ziel@example.org,") + c.name);
            runM();
            // The engine's 5-second steps go on while the jobs run.
            ASSERT_TRUE(WaitForSend(
                [&] {
                    // Moving the test clock 5 s before each SecondTick makes every poll one engine
                    // step, so steps keep coming while both jobs run.
                    advance(5000);
                    engine->Tick->SecondTick(Now());
                    return ReceivedMails(out).size() == sent + 1 && sessions() == fetched + 1;
                },
                30000))
                << c.name;
        } else {
            // Send and fetch are started back to back; the fetch must wait for the send's exchange
            // instead of taking it over.
            service->QueueMail(QString("ziel@example.org,") + c.name);
            service->StartSendQueue();
            service->StartFetchMails();
            ASSERT_TRUE(WaitForSend(
                [&] { return ReceivedMails(out).size() == sent + 1 && sessions() == fetched + 1; },
                30000))
                << c.name;
        }
        ++sent;
        // The subject is the case name, because the mail's text was the address, a comma and that
        // name.
        EXPECT_EQ(ReceivedMails(out).last()["subject"].toString(), c.name);
        ASSERT_TRUE(WaitForSend([&] { return idle(); })) << c.name;
        EXPECT_TRUE(service->MailQueue.isEmpty()) << c.name;
    }
}

TEST_F(MailSendTest, TheLoginGoesOverStartTlsAndThePasswordIsNeverLogged) {
    TestCertificate certificate(peerDir.path());
    ASSERT_TRUE(certificate.made);
    startServer({"--tls-cert", certificate.cert, "--tls-key", certificate.key, "--login",
                 "haus:Tür-geheim"});
    MailData.SMTPAuth = true;
    MailData.SMTPAuthD = false;
    MailData.SMTPAcc = "haus";
    // A wrong password first: the login is refused and nothing arrives.
    MailData.SMTPPassw = "falsch";
    service->QueueMail("ziel@example.org,abgelehnt");
    service->StartSendQueue();
    ASSERT_TRUE(WaitForSend([&] { return LoggedSend(kSendFailed); }));
    EXPECT_TRUE(ReceivedMails(out).isEmpty());

    MailData.SMTPPassw = "Tür-geheim";
    // The mail is still queued after the refused login, so a new job with the right password sends
    // it.
    service->StartSendQueue();
    ASSERT_TRUE(WaitForSend([&] { return ReceivedMails(out).size() == 1; }));
    const QJsonObject mail = ReceivedMails(out).first();
    EXPECT_TRUE(mail["tls"].toBool());
    EXPECT_EQ(mail["login"].toString(), "haus");
    // "geheim" also matches inside "Tür-geheim", so this checks that neither password appears in
    // the log or in Activity.
    for (const QString& line : MessageLines() + service->Activity) {
        EXPECT_FALSE(line.contains("geheim")) << line.toStdString();
        EXPECT_FALSE(line.contains("falsch")) << line.toStdString();
    }
}

}  // namespace
