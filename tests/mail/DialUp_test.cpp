// Dial-up over NetworkManager's D-Bus interface, against python3-dbusmock's NetworkManager on a
// bus of the test's own: connections listed, dialled, hung up; a connection that never comes up
// ends after the bounded wait; an unknown entry is refused.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <functional>
#include <optional>

#include "MailPeers.h"
#include "engine/EMailCfg.h"
#include "model/MsgLog.h"
#include "model/Settings.h"

namespace {
const QString kNm = QStringLiteral("org.freedesktop.NetworkManager");
const QString kNmPath = QStringLiteral("/org/freedesktop/NetworkManager");

// Polls the condition every 20 ms through QTest::qWait, so the event loop keeps delivering D-Bus
// replies and timers between tries. The default of 10000 ms gives 500 tries, and one last check
// follows the deadline so a condition met during the final wait still counts.
bool WaitFor(const std::function<bool()>& condition, int ms = 10000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (condition()) return true;
        QTest::qWait(20);
    }
    return condition();
}

// Matches a substring anywhere in any message-log line, so a test can find a text whatever
// precedes it on its line.
bool Logged(const QString& text) {
    for (const QString& line : MessageLines())
        if (line.contains(text)) return true;
    return false;
}

// SIGTERM first lets the process end on its own. After 5 s it is killed, then waited on up to 2 s
// more so it has exited before the QProcess object is destroyed.
void Stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    if (!p.waitForFinished(5000)) p.kill();
    p.waitForFinished(2000);
}

class DialUpTest : public ::testing::Test {
protected:
    // The daemon's address must be read before the mock starts: the mock gets it as
    // DBUS_SYSTEM_BUS_ADDRESS and with "--system" registers on this private bus, not on the
    // machine's system bus.
    void SetUp() override {
        ResetSettings();
        ClearMessages();
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon.waitForReadyRead(10000)) << "dbus-daemon did not start";
        // With --print-address=1 the daemon writes its address on standard output, and the first
        // line is that address.
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", address);
        mock.setProcessEnvironment(env);
        mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mock.start(DebianPython(), {"-m", "dbusmock", "--system", "--template", "networkmanager"});
        // QDBusConnection::connectToBus returns an already open connection of the same name, so
        // each test needs a fresh name from the counter.
        name = QStringLiteral("dialup-test-%1").arg(++count);
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, name));
        ASSERT_TRUE(bus->isConnected());
        // The mock needs time to claim the name; a gdbus call sent before that would fail with no
        // such name.
        ASSERT_TRUE(WaitFor([&] { return bus->interface()->isServiceRegistered(kNm).value(); }));
        // Arguments are in GVariant text form, with strings in single quotes, as gdbus call parses
        // them.
        gdbus(kNmPath, "org.freedesktop.DBus.Mock.AddEthernetDevice",
              {"'mock_Ethernet1'", "'eth0'", "30"});
        addConnection("Provider");
        // The tests expect the entries in the order they are added here; "Büro" carries a
        // non-ASCII id through the interface.
        addConnection("Büro");
    }
    // The service is built on *bus, so it goes first, then the connection object, then its
    // registered name. The mock and daemon stop last, when nothing talks to them any more.
    void TearDown() override {
        service.reset();
        bus.reset();
        QDBusConnection::disconnectFromBus(name);
        Stop(mock);
        Stop(daemon);
        ClearMessages();
    }
    // Each call is its own gdbus process against the private address. An ASSERT here returns only
    // from this helper, and stderr goes into the failure message.
    void gdbus(const QString& path, const QString& method, const QStringList& args) {
        QProcess p;
        p.start("gdbus", QStringList{"call", "--address", address, "--dest", kNm, "--object-path",
                                     path, "--method", method} +
                             args);
        ASSERT_TRUE(p.waitForFinished(10000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    // Setting values are GVariant variants, written <...> in gdbus text form.
    void addConnection(const QString& id) {
        gdbus(kNmPath + "/Settings", "org.freedesktop.NetworkManager.Settings.AddConnection",
              {QString("{'connection': {'id': <'%1'>, 'type': <'gsm'>}}").arg(id)});
    }
    // From now on a dialled connection stays in "activating" for good.
    void neverComesUp() {
        // The replacement method adds an active connection whose state nothing advances
        // afterwards, so only the caller's time limit ends the wait.
        gdbus(kNmPath, "org.freedesktop.DBus.Mock.AddMethod",
              {"'org.freedesktop.NetworkManager'", "'ActivateConnection'", "'ooo'", "'o'",
               "'ret = dbus.ObjectPath(self.AddActiveConnection([], args[0], args[2], "
               "\"haengt\", 1))'"});
    }
    // Built lazily once per test on the private bus and reused by every later call in the same
    // test.
    TEMailCfg& mail() {
        if (!service) service = std::make_unique<TEMailCfg>(*bus);
        return *service;
    }

    // Static, so it keeps counting across all tests of the process and no connection name repeats.
    static inline int count = 0;
    QProcess daemon, mock;
    QString address, name;
    std::unique_ptr<QDBusConnection> bus;
    std::unique_ptr<TEMailCfg> service;
};

TEST_F(DialUpTest, ConnectionsAreListedDialledAndHungUp) {
    TRasMan& ras = mail().RasMan1;
    // Hang-up with nothing dialled reports a nonzero result.
    EXPECT_NE(ras.HangUp(), 0) << "nothing dialled yet";
    EXPECT_EQ(ras.GetEntries(), 0);
    EXPECT_EQ(ras.Entries, QStringList({"Provider", "Büro"}));
    EXPECT_EQ(mail().DialUpEntries(), QStringList({"Provider", "Büro"}));
    EXPECT_FALSE(ras.IsConnected("Provider"));

    QList<int> states;
    // Only error-free state reports are recorded, so the last one must be the connected state.
    QObject::connect(&ras, &TRasMan::AsyncEvent, [&](int state, int error, const QString&) {
        if (error == 0) states << state;
    });
    // StartDialUp returns once dialling has begun; the connection comes up later on the event
    // loop.
    EXPECT_TRUE(mail().StartDialUp("Provider"));
    ASSERT_TRUE(WaitFor([&] { return mail().DialUpConnected(); }));
    EXPECT_EQ(states.last(), RasState::Connected);
    EXPECT_TRUE(ras.IsConnected("Provider"));
    EXPECT_FALSE(ras.IsConnected("Büro"));
    EXPECT_TRUE(Logged("Verbindung aufgebaut zu Provider"));
    EXPECT_EQ(mail().DialUpEntryName(), "Provider");

    EXPECT_TRUE(mail().HangUpDialUp());
    EXPECT_FALSE(mail().DialUpConnected());
    EXPECT_FALSE(ras.IsConnected("Provider"));
    EXPECT_EQ(mail().Status, "Verbindung getrennt");
}

TEST_F(DialUpTest, TheMailServiceWaitsForTheConnectionAndNoLonger) {
    std::optional<bool> outcome;
    // The first dial uses the unchanged mock, so the connection comes up within its limit of 5 and
    // the callback gets true.
    mail().DialUpConnect("Provider", 5, [&](bool up) { outcome = up; });
    ASSERT_TRUE(WaitFor([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
    mail().HangUpDialUp();

    neverComesUp();
    outcome.reset();
    mail().DialUpConnect("Büro", 1, [&](bool up) { outcome = up; });
    // The callback is not run from inside DialUpConnect; the wait goes on in the event loop.
    EXPECT_FALSE(outcome.has_value()) << "the wait does not hold up the caller";
    ASSERT_TRUE(WaitFor([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    EXPECT_TRUE(Logged("Verbindungsaufbau fehlgeschlagen zu :Büro"));
    EXPECT_FALSE(mail().RasMan1.IsConnected("Büro"));
    EXPECT_FALSE(mail().DialUpConnected());
}

// A mail job waits for its line while a second request comes: every request gets its answer, and
// the job is never left holding the service.
TEST_F(DialUpTest, ARequestWhileTheMailJobDialsLeavesTheJobItsAnswer) {
    // Each case's second request arrives while the POP3 job still waits for its line.
    struct Case {
        const char* name;
        std::function<void(TEMailCfg&, std::optional<bool>&)> second;
        std::optional<bool> answer;  // of the second request; none when it has no callback
    };
    const Case cases[] = {
        {"the dialog's connect, same entry",
         [](TEMailCfg& m, std::optional<bool>& a) {
             m.DialUpConnect("Provider", 1, [&a](bool up) { a = up; });
         },
         false},
        {"the dialog's connect, another entry",
         [](TEMailCfg& m, std::optional<bool>& a) {
             m.DialUpConnect("Büro", 1, [&a](bool up) { a = up; });
         },
         false},
        {"the dial-up statement", [](TEMailCfg& m, std::optional<bool>&) { m.StartDialUp("Büro"); },
         std::nullopt},
        {"the hang-up statement", [](TEMailCfg& m, std::optional<bool>&) { m.HangUpDialUp(); },
         std::nullopt},
    };
    neverComesUp();
    // Mode 1 makes the mail job dial RASCon before its exchange, as the last test also shows.
    // ConTO of 1 keeps each case's wait short.
    MailData.ConMode = 1;
    MailData.RASCon = "Provider";
    MailData.ConTO = 1;
    for (const Case& c : cases) {
        ClearMessages();
        mail().Pop3Mode = 1;
        mail().ConnectPop3();
        ASSERT_TRUE(mail().MailBusy()) << c.name;
        std::optional<bool> answer;
        c.second(mail(), answer);
        // Whatever the second request did, the job must end its own wait and release the service.
        ASSERT_TRUE(WaitFor([&] { return !mail().MailBusy(); })) << c.name;
        EXPECT_EQ(mail().Status, "Verbindungsaufbau fehlgeschlagen zu Provider") << c.name;
        EXPECT_TRUE(Logged("Verbindungsaufbau fehlgeschlagen zu :Provider")) << c.name;
        if (c.answer) {
            ASSERT_TRUE(WaitFor([&] { return answer.has_value(); })) << c.name;
            EXPECT_EQ(answer, c.answer) << c.name;
        }
        // Hung up between cases so the next case dials from no connection.
        mail().HangUpDialUp();
    }
}

TEST_F(DialUpTest, AnUnknownEntryIsRefusedAtOnce) {
    int errors = 0;
    QObject::connect(&mail().RasMan1, &TRasMan::Error, [&](int code, const QString& text) {
        ++errors;
        EXPECT_EQ(code, RasError::NoSuchEntry);
        EXPECT_EQ(text, "GetEntryDialParams failed");
    });
    // Refused at once: the result, the single Error signal and both log lines are there as soon as
    // the call returns, with no waiting.
    EXPECT_FALSE(mail().StartDialUp("Nirgendwo"));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(Logged("Verbindungsaufbau fehlgeschlagen zu : Nirgendwo"));
    EXPECT_TRUE(Logged("Verbindungsaufbau fehlgeschlagen zu :Nirgendwo"));
    // The mail service, dialling before its exchange, gives up and says so.
    MailData.ConMode = 1;
    MailData.RASCon = "Nirgendwo";
    // No wait is needed either: Status is already set and the service free when ConnectPop3
    // returns.
    mail().ConnectPop3();
    EXPECT_EQ(mail().Status, "Verbindungsaufbau fehlgeschlagen zu Nirgendwo");
    EXPECT_FALSE(mail().MailBusy());
}

}  // namespace
