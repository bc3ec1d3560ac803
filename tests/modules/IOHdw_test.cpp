// The address-learning wait: its acceptance rule as a table, and whole learnings against the
// serial converter simulator on a pseudo-terminal pair.
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include "../engine/ConverterRunFixture.h"
#include "link/CommConLan.h"
#include "model/GlobalDefs.h"
#include "model/Owned.h"
#include "model/SimpleClient.h"
#include "modules/IOHdw.h"
#include "modules/ModuleDialogParts.h"
#include "peers/LanUnitPeer.h"

namespace {

TEST(LearnRule, TakesOnlyTelegramsOfTheDevicesFamily) {
    struct Case {
        int family;
        int32_t target;
        LearnAction action;
        bool sound;
        int receivedType;
    };
    const Case cases[] = {
        {0x01, 402, LearnAction::Take, true, 0},       // a sender key for a sender
        {0x41, 498, LearnAction::Take, true, 0},       // battery bit: still a sender telegram
        {0x01, 499, LearnAction::Ignore, false, 0},    // beyond the senders
        {0x01, 554, LearnAction::Ignore, false, 0},    // a sender while a sensor waits: silent
        {0x92, 554, LearnAction::AskType, true, 553},  // water sensor for a smoke detector
        {0x95, 555, LearnAction::Take, true, 555},     // 556 counts as a door/window contact
        {0x97, 557, LearnAction::Take, true, 557},     // 558 counts as 557
        {0x98, 557, LearnAction::Take, true, 557},     // and so does 559
        {0x12, 553, LearnAction::Ignore, true, 553},   // no learning flag: only the sound
        {0x9E, 565, LearnAction::Take, true, 565},     // the disconnector, the last code
        {0x9F, 565, LearnAction::Ignore, false, 0},    // code 31: nobody's
        {0x09, 402, LearnAction::Ignore, false, 0},    // a thermostat
    };
    for (const Case& c : cases) {
        const TLearnVerdict v = CheckLearnTelegram(c.family, c.target);
        EXPECT_EQ(v.Action, c.action) << c.family << " for " << c.target;
        EXPECT_EQ(v.Sound, c.sound) << c.family << " for " << c.target;
        if (c.receivedType) {
            EXPECT_EQ(v.ReceivedType, c.receivedType) << c.family;
        }
    }
}

class LearnOnConverter : public ConverterRun {
protected:
    void SetUp() override {
        ConverterRun::SetUp();
        addressWait.Adopt(new TIOHdwF);
    }
    void TearDown() override {
        addressWait.Free();
        ConverterRun::TearDown();
    }
    TOwned<TIOHdwF> addressWait{IOHdwF};
    PDevice device(int32_t did) {
        PDevice d = CreateDevice();
        d->DID = did;
        devices << d;
        return d;
    }
    // Writes to the simulator without forgetting what it reported so far.
    void simSends(const QByteArray& frame) {
        sim.write((sendLine(frame) + "\n").toLatin1());
        sim.waitForBytesWritten(1000);
    }
    int count(const QString& line) {
        readLines();
        return static_cast<int>(seen.count(line));
    }
    QList<PDevice> devices;
};

TEST_F(LearnOnConverter, ASenderKeyTeachesItsAddressAndOtherTelegramsAreSkipped) {
    const PDevice d = device(402);
    QTimer::singleShot(200, [this] {
        simSends(radioFrame(9, 131, {0x21, 0x43, 0}, {65, 43, 30}, 0x83));  // a thermostat
        simSends(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17}));
    });
    const std::optional<TDeviceAddress> a =
        LearnDeviceAddress({d, QStringLiteral("Warte auf Adresse"), 0, 2, true});
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->Type, kTargetRadio);
    EXPECT_EQ(a->Count, 3);
    EXPECT_EQ(a->Bytes, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 0}));
    ASSERT_TRUE(waitFor("cmd 151"));
    EXPECT_EQ(count("cmd 150"), 2);
    EXPECT_EQ(IOHdwF->MsgTxt->text(), "Warte auf Adresse");
    EXPECT_FALSE(IOHdwF->isVisible());
    EXPECT_TRUE(TestPort().Beeps.contains(kBeepExclamation));
}

TEST_F(LearnOnConverter, ASensorOfAnotherTypeIsTakenOnlyAfterYes) {
    const PDevice d = device(554);
    QList<QString> asked;
    int answers = 0;
    TestPort().AnswerBox = [&](const TBoxRequest& r) {
        asked << r.text;
        return ++answers == 1 ? IdNo : IdYes;
    };
    QTimer::singleShot(200, [this] { simSends(radioFrame(0x92, 0, {1, 2, 3}, {})); });
    QTimer::singleShot(700, [this] { simSends(radioFrame(0x95, 0, {4, 5, 6}, {})); });
    const std::optional<TDeviceAddress> a = LearnDeviceAddress({d, "Warte", 0, 1, false});
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->Bytes, (std::array<uint8_t, 4>{4, 5, 6, 0}));  // the one after "No"
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], OtherSensorTypeQuestion(554, 553));
    EXPECT_TRUE(asked[0].startsWith("Die empfangene Meldung kommt nicht vom Typ " +
                                    ModuleModelName(554) + " sondern vom Typ " +
                                    ModuleModelName(553) + "."));
    ASSERT_TRUE(waitFor("cmd 151"));
    EXPECT_EQ(count("cmd 150"), 1);
}

TEST_F(LearnOnConverter, TheWaitStaysUntilTheButtonAndCountsOnlyTheExpectedInterface) {
    const PDevice d = device(402);
    TIOHdwF* wait = IOHdwF;
    wait->Device = d;
    wait->ExpectedSource = kTargetLanRadio + 2;  // learning through LAN unit 2
    bool stillOpen = false;
    QTimer::singleShot(100, [&] {
        simSends(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17}));
        QTimer::singleShot(800, [&] {
            stillOpen = wait->isVisible();
            wait->OKBtn->click();
        });
    });
    wait->exec();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(wait->Result, kLearnEnded);
    EXPECT_EQ(wait->TakenAddress.Count, 0);
    EXPECT_EQ(wait->Received.FamilyCode, 1);  // read, and consumed
    TReceivedTelegram t;
    EXPECT_LT(comm->ReceiveTelegram(t), 0);
    EXPECT_FALSE(wait->Timer1->isActive());
}

TEST_F(LearnOnConverter, TheTitleBarCloseShowsTheWaitAgainAndTheButtonEndsIt) {
    const PDevice d = device(410);
    bool shownAgain = false;
    QTimer::singleShot(200, [&] {
        IOHdwF->close();
        // Looked at once the wait runs again.
        QTimer::singleShot(300, [&] {
            shownAgain = IOHdwF->isVisible();
            IOHdwF->OKBtn->click();
        });
    });
    EXPECT_FALSE(LearnDeviceAddress({d, "Warte", 0, 2, true}).has_value());
    EXPECT_TRUE(shownAgain);
    ASSERT_TRUE(waitFor("cmd 151"));
    EXPECT_EQ(count("cmd 150"), 2);
}

// During a paused run the run stays the one reader of the stream: the device's telegram is learnt
// and never reaches the run, while another device's telegram still reaches its object.
TEST_F(LearnOnConverter, DuringAPausedRunOnlyTheLearntTelegramIsKeptFromTheRun) {
    TPSObj* taster = bound("Taster", "Licht", 'U', 401, {0x12, 0x34, 0x56, 0}, 2);
    taster->ExeRec = true;
    TPSObj* aussen = bound("Aussen", "TempSensor", 'Z', 707, {0x21, 0x43, 0x65, 0}, 2);
    aussen->ExeRec = true;
    startRun();
    engine->AttachTransport(comm.get());
    engine->Control->PauseExecution();
    const PDevice d = device(402);
    QTimer::singleShot(200, [this] {
        simSends(radioFrame(2, 0x08, {0x21, 0x43, 0x65}, {0x52, 0x10}));
        simSends(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17}));
    });
    const std::optional<TDeviceAddress> a = LearnDeviceAddress({d, "Warte", 0, 1, true});
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->Bytes, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 0}));
    EXPECT_EQ(engine->Macros->GetVarInt(taster->Run.OwnSym), 0);
    double temperature = 0;
    int32_t whole = 0;
    engine->Macros->GetVarValue(aussen->Run.OwnSym, temperature, whole);
    EXPECT_NEAR(temperature, -12.5, 1e-4);
    EXPECT_FALSE(comm->Learning().LeaseHeld());
}

// Between runs the converter's port is closed: the learning probes the stored converter, learns
// through it without a search, and leaves the port closed again.
TEST_F(LearnOnConverter, AfterARunEndTheStoredConverterIsProbedForTheLearning) {
    bound("Lampe", "Licht", 'U', 201, {0x0A, 0x0B, 0x0C, 0}, 1);
    ESInfo.COMNAM = port;
    ESInfo.CONTID = kConverterKindTavX4;
    startRun();
    engine->Control->StopExecution();
    ASSERT_FALSE(ComActive);
    ASSERT_TRUE(waitFor("cmd 151"));  // the run's end, after its start's commands
    // "Adresse empfangen" is offered.
    EXPECT_TRUE(AddressLearningAllowed());

    const PDevice d = device(402);
    // The key is pressed once the wait shows; a wait that never shows is ended.
    QTimer key;
    key.setInterval(20);
    QObject::connect(&key, &QTimer::timeout, [&] {
        if (!IOHdwF->isVisible()) return;
        key.stop();
        simSends(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17}));
    });
    key.start();
    // A wait that hears nothing is ended; the timer goes with the test.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (IOHdwF && IOHdwF->isVisible()) IOHdwF->OKBtn->click();
    });
    giveUp.start(8000);
    seen.clear();
    const std::optional<TDeviceAddress> a = LearnDeviceAddress({d, "Warte", 0, 2, true});
    ASSERT_TRUE(a.has_value()) << boxes.join('\n').toStdString();
    EXPECT_EQ(a->Bytes, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 0}));
    ASSERT_TRUE(waitFor("cmd 151"));
    EXPECT_EQ(count("cmd 150"), 2);
    EXPECT_FALSE(ComActive);  // free again for other programs
    EXPECT_TRUE(boxes.isEmpty());
}

// The probe between runs lets window messages through: a second click on "Adresse empfangen"
// (the second half of a double click) arrives inside it and must not start a learning of its own
// in the middle of the first one, which then still learns the key once.
TEST_F(LearnOnConverter, ASecondClickDuringTheProbeStartsNoSecondLearning) {
    comm->CloseCom();  // as a run's end leaves it
    ESInfo.COMNAM = port;
    ESInfo.CONTID = kConverterKindTavX4;
    const PDevice d = device(402);
    std::optional<std::optional<TDeviceAddress>> inner;
    bool duringProbe = false;
    QTimer::singleShot(0, [&] {
        duringProbe = ComActive && !IOHdwF->isVisible();
        inner = LearnDeviceAddress({d, "Warte", 0, 2, true});
    });
    int shown = 0;
    bool wasVisible = false;
    QTimer key;
    key.setInterval(20);
    QObject::connect(&key, &QTimer::timeout, [&] {
        const bool visible = IOHdwF->isVisible();
        if (visible && !wasVisible) {
            ++shown;
            simSends(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17}));
        }
        wasVisible = visible;
    });
    key.start();
    QTimer giveUp;  // a wait that hears nothing is ended; the timer goes with the test
    giveUp.setInterval(4000);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (IOHdwF && IOHdwF->isVisible()) IOHdwF->OKBtn->click();
    });
    giveUp.start();
    seen.clear();
    const std::optional<TDeviceAddress> a = LearnDeviceAddress({d, "Warte", 0, 2, true});
    ASSERT_TRUE(inner.has_value());
    EXPECT_TRUE(duringProbe);
    EXPECT_FALSE(inner->has_value());
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->Bytes, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 0}));
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(waitFor("cmd 151"));
    EXPECT_EQ(count("cmd 150"), 2);
    EXPECT_EQ(count("cmd 151"), 1);
    EXPECT_FALSE(ComActive);
}

// A stored converter that does not answer its probe is said before the wait, for the sender's
// learning as for the sensors', which do not look at their start commands.
TEST_F(LearnOnConverter, AConverterThatDoesNotAnswerItsProbeIsSaidBeforeTheWait) {
    comm->CloseCom();  // as a run's end leaves it
    ESInfo.COMNAM = port;
    ESInfo.CONTID = kConverterKindTavX4;
    EndByPid(sim);
    ASSERT_TRUE(AddressLearningAllowed());
    const PDevice d = device(554);
    bool waitShown = false;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        waitShown = waitShown || IOHdwF->isVisible();
        if (IOHdwF->isVisible()) IOHdwF->OKBtn->click();
    });
    look.start();
    EXPECT_FALSE(LearnDeviceAddress({d, "Warte", 0, 1, false}).has_value());
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(kLearnPortError)});
    EXPECT_FALSE(waitShown);
    EXPECT_FALSE(ComActive);
}

TEST_F(LearnOnConverter, AnInterfaceThatCannotBeReachedEndsBeforeTheWait) {
    const PDevice d = device(402);
    bool waitShown = false;
    QTimer::singleShot(300, [&] {
        waitShown = IOHdwF && IOHdwF->isVisible();
        if (waitShown) IOHdwF->OKBtn->click();
    });
    EXPECT_FALSE(LearnDeviceAddress({d, "Warte", 3, 2, true}).has_value());  // LAN unit 3
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(kLearnPortError)});
    EXPECT_FALSE(waitShown);
    QTest::qWait(350);
    EXPECT_FALSE(waitShown);
}

// ---- Through a LAN unit ---------------------------------------------------------------------

quint16 FreeTcpPort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return probe.serverPort();
}

class LearnOnLan : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetSettings();
        ResetLinkGlobals();
        ClearMessages();
        LanActive = true;
        comm = std::make_unique<TCommConF>();
        server = std::make_unique<TLanServer>(*comm);
        auto u = std::make_shared<TSimpleClient>();
        u->Index = 1;
        u->Name = QStringLiteral("Flur");
        u->IPAddress = QStringLiteral("127.0.0.2");
        u->Password = QStringLiteral("geheim");
        u->Info = QStringLiteral("LAN");
        WLIFList.AddObject(LanUnitKey(*u), u);
        EinstData.WLHOSTIP = QStringLiteral("127.0.0.1");
        EinstData.WLHOSTPT = FreeTcpPort();
        ASSERT_TRUE(server->StartLanServer());
        ASSERT_TRUE(unit.Connect(server->ListenPort()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->ConnectedCount() == 1; }, 3000));
        addressWait.Adopt(new TIOHdwF);
    }
    void TearDown() override {
        if (engine && ExecRunning) engine->Control->StopExecution();
        engine.reset();
        addressWait.Free();
        unit.Disconnect();
        server.reset();
        comm.reset();
        WLIFList.Clear();
        ResetLinkGlobals();
        EngineTest::TearDown();
    }
    TOwned<TIOHdwF> addressWait{IOHdwF};
    TLanUnitPeer unit{QStringLiteral("127.0.0.2"), "geheim"};
    std::unique_ptr<TCommConF> comm;
    std::unique_ptr<TLanServer> server;
};

// "Keine Verbindung mit Hardware herstellen" with a LAN unit connected: the paused run polls no
// stream, so the learning reads it itself and hears the key.
TEST_F(LearnOnLan, APausedRunThatPollsNothingLeavesTheStreamToTheLearning) {
    EinstData.CONHDW = true;
    add("Lampe", "Licht", 'U');
    engine = std::make_unique<TIntRun>(SymbolTable);
    engine->Services = &services;
    engine->Comm = comm.get();
    engine->AttachTransport(comm.get());
    TCompileErrorRecord error;
    ASSERT_EQ(engine->Control->StartExecution(error), kStartRunning);
    engine->Control->PauseExecution();
    ASSERT_FALSE(ESInfo.InterfaceFound);
    ASSERT_TRUE(AddressLearningAllowed());

    PDevice d = CreateDevice();
    d->DID = 402;
    QTimer key;
    key.setInterval(20);
    QObject::connect(&key, &QTimer::timeout, [&] {
        if (!IOHdwF->isVisible()) return;
        key.stop();
        unit.SendFrame(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17}), 7, 0x31);
    });
    key.start();
    // A wait that hears nothing is ended; the timer goes with the test.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (IOHdwF && IOHdwF->isVisible()) IOHdwF->OKBtn->click();
    });
    giveUp.start(5000);
    const std::optional<TDeviceAddress> a = LearnDeviceAddress({d, "Warte", 1, 1, true});
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->Type, kTargetLanRadio + 1);
    EXPECT_EQ(a->Bytes, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 0}));
}

}  // namespace
