// The automation object on a real session bus (the test runs under dbus-run-session), reached by
// two real clients: a QtDBus connection of its own and the command-line client gdbus. They read
// and set values, start a macro, follow changes by the signal, create and delete objects, and
// get error replies for what the program refuses, while it keeps serving.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDialog>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdint>

#include "engine/Automation.h"
#include "engine/RunFixture.h"
#include "model/ProjectEdits.h"
#include "model/ProjectStartUp.h"
#include "model/StartupDefs.h"
#include "shell/ObjDataCom.h"

// Collects the change signal as a client sees it.
class SignalReceiver : public QObject {
    Q_OBJECT
public:
    QList<std::pair<int, int>> seen;
public Q_SLOTS:
    void Changed(int index, int kind) { seen.append({index, kind}); }
};

// A second program on its own connection and thread: it keeps a few calls of every kind on the
// way all the time, so that some arrive while a run starts or ends, and counts how each came back.
class BusyClient : public QObject {
    Q_OBJECT
public:
    std::atomic<int> sent{0}, answered{0}, refused{0}, lost{0};
    std::atomic<bool> stopping{false};

public Q_SLOTS:
    void start() {
        conn_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("busy")));
        for (int k = 0; k < 8; ++k) next();
    }
    void reply(const QDBusMessage& m) {
        if (m.type() == QDBusMessage::ErrorMessage) {
            // Only the program's own refusals count as answers; a time-out or a lost peer does not.
            if (m.errorName() == QLatin1String("org.freedesktop.DBus.Error.Failed"))
                ++refused;
            else
                ++lost;
        } else {
            ++answered;
        }
        next();
    }
    void error(const QDBusError& e) {
        if (e.type() == QDBusError::Failed)
            ++refused;
        else
            ++lost;
        next();
    }

private:
    void next() {
        if (stopping) return;
        const int i = sent++;
        const auto call = [](const char* method, const QVariantList& args) {
            QDBusMessage m = QDBusMessage::createMethodCall(kAutomationService, kAutomationPath,
                                                            kAutomationInterface, method);
            m.setArguments(args);
            return m;
        };
        const QDBusMessage calls[] = {
            call("GetObjValName", {"Lampe", "", "", "", "", QVariant::fromValue<qint16>(0), 0, 0}),
            call("SetObjValName", {"Zaehler", QString::number(i)}),
            call("RunMakro", {"Knopf"}),
            call("GetVarValIdx", {i % 40, "", "", "", "", 0, 0}),
            call("ChangeList", {""}),
            call("GetObjSysVars", {i % 7, ""}),
        };
        conn_->callWithCallback(calls[i % 6], this, SLOT(reply(QDBusMessage)),
                                SLOT(error(QDBusError)), 20000);
    }
    std::unique_ptr<QDBusConnection> conn_;
};

namespace {
QDBusConnection Client() {
    static QDBusConnection c =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    return c;
}

class AutomationBusTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus";
        TPSObj* lampe = add("Lampe", "Licht", 'U');
        lampe->OTypInfo = "Licht;1Z:aus;1V:B0;2Z:an;2V:B1";
        lampe->OBez = "Flurlampe";
        TPSObj* stufe = add("Stufe", "Stufen", 'U');
        QString info = "Stufen;";
        for (int n = 1; n <= 12; ++n) info += QString("%1Z:s%1;").arg(n);
        stufe->OTypInfo = info;
        add("Zaehler", "Zahl", 'Z');
        macro("Knopf", "k", kACodeEventsOnly);
        backEnd = std::make_unique<TAutomation>(engine->AutomationParts());
        server = std::make_unique<TObjDataCom>(*backEnd);
        ASSERT_EQ(server->Start(QDBusConnection::sessionBus()), TObjDataCom::Outcome::Serving);
    }
    void TearDown() override {
        server.reset();
        backEnd.reset();
        RunTest::TearDown();
    }

    // One call through the QtDBus client; the program's event loop runs meanwhile, as it would.
    QDBusMessage call(const QString& method, const QVariantList& args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(kAutomationService, kAutomationPath,
                                                        kAutomationInterface, method);
        m.setArguments(args);
        QDBusPendingCallWatcher watcher(Client().asyncCall(m, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.isFinished(); }, 12000))
            << qPrintable(method);
        return watcher.reply();
    }
    QVariantList ok(const QString& method, const QVariantList& args = {}) {
        const QDBusMessage r = call(method, args);
        EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage)
            << qPrintable(method) << " " << qPrintable(r.errorMessage());
        return r.arguments();
    }
    static QVariantList nameArgs(const QString& name) {
        return {name, "", "", "", "", QVariant::fromValue<qint16>(0), 0, 0};
    }
    // gdbus call; its output, or its error text with "ERROR " before it.
    QString gdbus(const QString& method, const QStringList& args) {
        QProcess p;
        p.start("gdbus", QStringList{"call", "--session", "--dest", kAutomationService,
                                     "--object-path", kAutomationPath, "--method",
                                     QString(kAutomationInterface) + "." + method} +
                             args);
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000));
        if (p.exitCode() != 0) return "ERROR " + QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    int index(const QString& name) { return ObjectList.IndexOf(name); }

    std::unique_ptr<TAutomation> backEnd;
    std::unique_ptr<TObjDataCom> server;
};

TEST_F(AutomationBusTest, GdbusReadsAndSetsByIntrospectedArguments) {
    // The version numbers as the program's start sets them.
    ImplNumber = 2;
    VersionNumber = 20;
    ReleaseNumber = 100108;
    EXPECT_EQ(gdbus("GetSysVersion", {"0", "0", "0", "'von gdbus'"}),
              "(2, 2, 20, 100108, 'von gdbus')");
    EXPECT_EQ(gdbus("GetObjCnt", {}), QString("(int16 %1,)").arg(ObjectList.Count()));
    EXPECT_EQ(gdbus("RunMakro", {"'Knopf'"}), "(-2,)");
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_EQ(gdbus("SetObjValName", {"'Lampe'", "'an'"}), "(1,)");
    EXPECT_EQ(gdbus("GetObjValName", {"'lampe'", "''", "''", "''", "''", "0", "0", "0"}),
              "(1, 'Lampe', 'Licht', 'Flurlampe', 'an', 'aus;an;', int16 85, 0, 0)");
    EXPECT_EQ(gdbus("GetObjValName", {"'Fehlt'", "'t'", "''", "''", "''", "0", "5", "0"}),
              "(-1, 'Fehlt', '', '', '###', '', int16 0, 5, 0)");
    // An index beyond the list: an error reply, and the next call is served.
    EXPECT_TRUE(gdbus("GetObjSysVars", {"1000000", "''"}).startsWith("ERROR "));
    EXPECT_EQ(gdbus("GetObjVal", {"'Lampe'", "''"}), "(1, 'Lampe', 'an')");
}

TEST_F(AutomationBusTest, QtClientSetsStartsAndFollowsChanges) {
    EXPECT_EQ(ok("Changes").value(0).toInt(), -1);
    ASSERT_EQ(start(), kStartRunning);
    // The signal, as a client follows it.
    SignalReceiver receiver;
    const QList<std::pair<int, int>>& seen = receiver.seen;
    ASSERT_TRUE(Client().connect(kAutomationService, kAutomationPath, kAutomationInterface,
                                 "Changed", &receiver, SLOT(Changed(int, int))));
    ok("SetObjValName", {"*SERVER", "ON"});
    ok("SetObjValName", {"*HANDLE", "5"});
    EXPECT_EQ(ok("SetObjValName", {"Stufe", "s12"}).value(0).toInt(), 1);  // two digits
    EXPECT_EQ(ok("SetObjValIdx", {index("Zaehler"), "12,5"}).value(0).toInt(), 1);
    EXPECT_EQ(ok("SetObjValName", {"!Lampe", "an"}).value(0).toInt(), 1);
    EXPECT_EQ(ok("Changes").value(0).toInt(), 2);
    const QVariantList list = ok("ChangeList", {"vorher"});
    EXPECT_EQ(list.value(0).toInt(), 2);
    EXPECT_EQ(list.value(1).toString(), "Stufe=\"s12\";Zaehler=\"12\";");  // half to even
    EXPECT_EQ(ok("ChangeList", {"vorher"}), (QVariantList{0, ""}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 2; }, 5000));
    const QList<std::pair<int, int>> expected = {{index("Stufe"), 0}, {index("Zaehler"), 0}};
    EXPECT_EQ(seen, expected);

    EXPECT_EQ(ok("RunMakro", {"Knopf"}).value(0).toInt(), 1);
    tick();
    EXPECT_EQ(ok("GetObjVal", {"Spur", ""}).value(2).toString(), "k");

    const QVariantList byIdx = ok("GetObjValIdx", QVariantList{-1} + nameArgs("bleibt"));
    EXPECT_EQ(byIdx.value(0).toInt(), 0);
    EXPECT_EQ(byIdx.value(1).toString(), "");  // only the name is emptied
    EXPECT_EQ(byIdx.value(6).value<qint16>(), 0);
    EXPECT_EQ(ok("GetVarCnt").value(0).value<qint16>(), SymbolTable.Count());
}

TEST_F(AutomationBusTest, ProjectRequestsAndAModalWindow) {
    const int before = ObjectList.Count();
    {
        QDialog dialog;
        dialog.setModal(true);
        dialog.show();
        EXPECT_EQ(ok("SetObjValName", {"*CREATEOBJECT", "Heizstab;Desc=Stab"}).value(0).toInt(),
                  -1);
    }
    EXPECT_EQ(ok("SetObjValName", {"*CREATEOBJECT", "Heizstab;Desc=Stab"}).value(0).toInt(), 1);
    EXPECT_EQ(ok("GetObjCnt").value(0).value<qint16>(), before + 1);
    EXPECT_EQ(ok("GetObjValName", nameArgs("Heizstab")).value(0).toInt(), 1);
    EXPECT_EQ(ok("SetObjValName", {"*CREATEMODULE", "Bad;Object=Licht_Bad,"}).value(0).toInt(), 1);
    EXPECT_EQ(ok("GetObjValName", nameArgs("Licht_Bad")).value(0).toInt(), 1);
    EXPECT_EQ(ok("SetObjValName", {"*DELETEOBJECT", "Heizstab"}).value(0).toInt(), 1);
    EXPECT_EQ(ok("GetObjValName", nameArgs("Heizstab")).value(0).toInt(), -1);
    // A name with a line break would break the project file: refused, nothing created.
    EXPECT_EQ(ok("SetObjValName", {"*CREATEOBJECT", "Zwei;Desc=a\nb"}).value(0).toInt(), 0);
    // So would one in a type: saved and loaded it would name another type.
    EXPECT_EQ(
        ok("SetObjValName", {"*CREATEOBJECT", "Drei;ObjTyp=Licht\nSchalter"}).value(0).toInt(), 0);
    EXPECT_EQ(
        ok("SetObjValName", {"*CREATEMODULE", "Keller;Object=Vier,ObjTyp=a\rb,"}).value(0).toInt(),
        0);
    EXPECT_EQ(ObjectList.IndexOf("Drei"), -1);
    EXPECT_EQ(ObjectList.IndexOf("Vier"), -1);
    EXPECT_EQ(ModuleList.IndexOf("Keller"), -1);
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_EQ(ok("SetObjValName", {"*CREATEOBJECT", "Heizstab;Desc=Stab"}).value(0).toInt(), -1);
    EXPECT_EQ(ObjectList.IndexOf("Heizstab"), -1);
}

// Every request a client's answer calls done leaves the project with something to save, as the
// same edit in a window does: the close then offers to save it. A refused one leaves nothing.
TEST_F(AutomationBusTest, ARequestDoneLeavesTheProjectToSave) {
    MakroTimeList.Add(QString::fromUtf8("Täglich;08:00:00;Lampe"));
    DebugEntries << "Lampe";
    struct Case {
        const char* name;
        const char* request;
        const char* answer;
    };
    const Case cases[] = {
        {"*DELETEOBJECT", "'Lampe'", "(1,)"},
        {"*DELETEOBJECT", "'Lampe'", "(0,)"},
        {"*CREATEOBJECT", "'Heizstab;Desc=Stab'", "(1,)"},
        {"*CREATEMODULE", "'Keller'", "(1,)"},
        {"*CREATEMODULE", "'Keller'", "(0,)"},
    };
    for (const Case& c : cases) {
        StartUpFinished();
        ASSERT_FALSE(UnsavedUserEdits());
        EXPECT_EQ(gdbus("SetObjValName", {QString("'%1'").arg(c.name), c.request}), c.answer)
            << c.name << " " << c.request;
        EXPECT_EQ(UnsavedUserEdits(), QString(c.answer) == "(1,)") << c.name << " " << c.request;
    }
    EXPECT_TRUE(MakroTimeList.IsEmpty());
    EXPECT_TRUE(DebugEntries.isEmpty());
}

TEST_F(AutomationBusTest, BadInputGetsAClearReplyAndTheProgramKeepsServing) {
    ASSERT_EQ(start(), kStartRunning);
    struct Case {
        const char* method;
        QVariantList args;
        const char* error;  // the D-Bus error name, or null for a plain reply
        int value;
    };
    const Case cases[] = {
        {"GetObjSysVars", {-1, ""}, "org.freedesktop.DBus.Error.Failed", 0},
        {"GetObjSysVars", {INT32_MAX, ""}, "org.freedesktop.DBus.Error.Failed", 0},
        {"GetVarValIdx", {-7, "", "", "", "", 0, 0}, "org.freedesktop.DBus.Error.Failed", 0},
        {"GetVarValIdx", {1 << 20, "", "", "", "", 0, 0}, "org.freedesktop.DBus.Error.Failed", 0},
        {"SetObjValIdx", {INT32_MIN, "an"}, nullptr, 0},
        {"SetObjValIdx", {"Lampe", "an"}, "org.freedesktop.DBus.Error.InvalidArgs", 0},
        {"SetObjValName",
         {QString(kMaxClientText + 1, u'x'), "1"},
         "org.freedesktop.DBus.Error.InvalidArgs",
         0},
        {"SetObjValName", {"La\x01mpe\r\n", "an"}, nullptr, -1},
        {"RunMakro", {QString("\t\x1b")}, nullptr, -1},
        {"Unbekannt", {}, "org.freedesktop.DBus.Error.UnknownMethod", 0},
    };
    for (const Case& c : cases) {
        const QDBusMessage r = call(c.method, c.args);
        if (c.error) {
            EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage) << c.method;
            EXPECT_EQ(r.errorName(), c.error) << c.method;
            EXPECT_FALSE(r.errorMessage().isEmpty());
        } else {
            EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << c.method;
            EXPECT_EQ(r.arguments().value(0).toInt(), c.value) << c.method;
        }
    }
    EXPECT_EQ(ok("SetObjValName", {"Lampe", "an"}).value(0).toInt(), 1);
}

// Runs are started and ended again and again while another program keeps calling; the start and
// end macros pump the event loop, so calls are served in the middle of both. Every call comes back
// with an answer or the program's own refusal, and the program serves on afterwards.
TEST_F(AutomationBusTest, CallsWhileRunsStartAndEndAreAnsweredOrRefused) {
    TPSObj* startStop = add("Anlauf", "Makro", ' ', {mark("s"), mark("t"), mark("u")});
    startStop->ACode = kACodeStartStop;
    QThread thread;
    BusyClient client;
    client.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&client, "start", Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.answered + client.refused > 20; }, 20000));
    for (int round = 0; round < 12; ++round) {
        ASSERT_EQ(start(), kStartRunning) << round;
        for (int t = 0; t < 3; ++t) tick();
        QTest::qWait(5);
        engine->Control->StopExecution();
        QTest::qWait(5);
    }
    client.stopping = true;
    const int sent = client.sent;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return client.answered + client.refused + client.lost >= sent; }, 30000));
    thread.quit();
    thread.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("busy"));
    EXPECT_EQ(client.lost, 0);
    EXPECT_GT(client.answered, 20);
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_EQ(ok("SetObjValName", {"Lampe", "an"}).value(0).toInt(), 1);
    EXPECT_EQ(ok("GetObjValName", nameArgs("Lampe")).value(0).toInt(), 1);
}
}  // namespace

#include "AutomationBus.moc"
