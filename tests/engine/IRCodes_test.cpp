// Infrared codes during a run against a UDP transceiver peer: a received key sets the state of
// the input objects that list the transceiver (whole fields only), and a state change of an
// output object is sent as a transceiver command to every transceiver of its device.
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include "TransferFixture.h"
#include "engine/EngineGlobals.h"
#include "engine/IRCodes.h"
#include "link/IRLearning.h"
#include "link/IRTrans.h"

namespace {

TEST(IRCodeTables, StatesAndTransceiversMatchWholeFieldsOnly) {
    const QString type = "Licht;1Z:aus;1V:Soff;2Z:an;2V:Splayback;3Z:x;3V:Splay";
    EXPECT_EQ(IRStateOfCommand(type, "play"), 3);
    EXPECT_EQ(IRStateOfCommand(type, "playback"), 2);
    EXPECT_EQ(IRStateOfCommand(type, "pla"), std::nullopt);
    EXPECT_EQ(IRCommandOfState(type, 2), "playback");
    EXPECT_EQ(IRCommandOfState(type, 4), std::nullopt);
    const QString dz = "xtv [10.0.0.7];tv [10.0.0.8]";
    EXPECT_TRUE(IRDeviceListens(dz, "tv", "10.0.0.8"));
    EXPECT_FALSE(IRDeviceListens(dz, "tv", "10.0.0.7"));
    EXPECT_EQ(IRTransceiversOf(dz).size(), 2u);
    EXPECT_EQ(IRTransceiversOf(dz)[1], std::make_pair(QString("tv"), QString("10.0.0.8")));
}

class IRCodesRun : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        ASSERT_TRUE(peer.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        QUdpSocket probe;
        probe.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        EinstData.IRTRANSPTE = probe.localPort();
        probe.close();
        EinstData.IRTRANSHOSTIP = QStringLiteral("127.0.0.1");
        EinstData.IRTRANSPT = peer.localPort();
        link = std::make_unique<TIRTransLink>();
    }
    void TearDown() override {
        EndInfraredRun(engine->IRHeldOff);
        link.reset();
        TransferTest::TearDown();
    }
    TPSObj* infrared(const QString& name, uint8_t dart, const QString& dz, bool exeRec = false) {
        TPSObj* o = bound(name, "Licht", 'U', kInfraredSystem, {0, 0, 0, 0}, dart == 2 ? 2 : 1,
                          kInfraredSystem);
        o->OTypInfo = QStringLiteral("Licht;1Z:aus;1V:Soff;2Z:an;2V:Splay");
        o->DevHandle->DArt = dart;
        o->DevHandle->DZInfo = dz;
        o->ExeRec = exeRec;
        return o;
    }
    QUdpSocket peer;
    std::unique_ptr<TIRTransLink> link;
};

TEST_F(IRCodesRun, AKeyFromAListedTransceiverSetsItsInputObjects) {
    infrared("Fernseher", 2, "tv [127.0.0.1]", true);
    infrared("Anderer", 2, "xtv [127.0.0.1]");
    compileRun();
    StartInfraredRun(engine->RunObjectList, engine->IRHeldOff);
    ASSERT_TRUE(IROutputOn);
    ASSERT_TRUE(link->Active());
    // Two entries of the same transceiver are handled in their order.
    for (const char* key : {"tv,off", "tv,play", "tv,playback"})
        peer.writeDatagram(key, QHostAddress(QStringLiteral("127.0.0.1")), link->LocalPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->ReceiveText().count(u';') == 3; }, 10000));
    engine->Receive->PollInput();
    EXPECT_EQ(value("Fernseher"), 1);  // "play"; "playback" names no state
    EXPECT_EQ(value("Anderer"), 0);
    EXPECT_TRUE(queued("Fernseher"));
    EXPECT_FALSE(link->ReceiveWaiting());
    EndInfraredRun(engine->IRHeldOff);
    EXPECT_FALSE(link->Active());
    EXPECT_FALSE(IROutputOn);
}

// "Keine Verbindung mit Hardware herstellen" keeps the transceivers off as it keeps the radio
// units and boards off, and says it in one log line; a run without infrared objects says nothing.
TEST_F(IRCodesRun, TheHardwareSwitchKeepsInfraredOffAndSaysSoOnce) {
    EinstData.CONHDW = true;
    add("Nur");
    compileRun();
    StartInfraredRun(engine->RunObjectList, engine->IRHeldOff);
    EXPECT_FALSE(engine->IRHeldOff);
    EXPECT_TRUE(MessageLines().filter("Infrarot").isEmpty());

    infrared("Fernseher", 2, "tv [127.0.0.1]", true);
    compileRun();
    StartInfraredRun(engine->RunObjectList, engine->IRHeldOff);
    EXPECT_FALSE(link->Active());
    EXPECT_FALSE(IROutputOn);
    EXPECT_TRUE(engine->IRHeldOff);
    EXPECT_EQ(MessageLines().filter("Keine Verbindung mit Hardware: Infrarot").size(), 1);
    EndInfraredRun(engine->IRHeldOff);
    EXPECT_FALSE(engine->IRHeldOff);
}

// A learning left the server running with a key it received; a run under the hardware switch ends
// that server and acts on no key, neither the old one nor one that comes after a learning during
// the run started the server again.
TEST_F(IRCodesRun, TheHardwareSwitchEndsAServerALearningLeftRunning) {
    infrared("Fernseher", 2, "tv [127.0.0.1]", true);
    TIRCodeLearning learning;
    const auto sendKey = [&] {
        peer.writeDatagram("tv,play", QHostAddress(QStringLiteral("127.0.0.1")), link->LocalPort());
    };
    const TIRCodeLearning::Wait cancelled = [](const std::function<bool()>&) { return false; };
    learning.Learn(cancelled);
    ASSERT_TRUE(link->Active());
    sendKey();  // after the learning's wait: it stays in the link
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->ReceiveWaiting(); }, 10000));

    EinstData.CONHDW = true;
    compileRun();
    StartInfraredRun(engine->RunObjectList, engine->IRHeldOff);
    EXPECT_FALSE(link->Active());
    engine->Receive->PollInput();
    EXPECT_EQ(value("Fernseher"), 0);

    // A learning during the run starts the server again; a key after it is still no input.
    learning.Learn(cancelled);
    ASSERT_TRUE(link->Active());
    sendKey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->ReceiveWaiting(); }, 10000));
    engine->Receive->PollInput();
    EXPECT_EQ(value("Fernseher"), 0);
    EXPECT_FALSE(queued("Fernseher"));
    EXPECT_FALSE(link->ReceiveWaiting());
}

// The hardware switch turned on and off between runs: each run under it keeps the server off and
// acts on no key, each run without it acts on the transceiver's key again.
TEST_F(IRCodesRun, TheHardwareSwitchToggledBetweenRunsHoldsOnlyTheRunsUnderIt) {
    infrared("Fernseher", 2, "tv [127.0.0.1]", true);
    for (const bool held : {true, false, true, false}) {
        SCOPED_TRACE(held ? "under the switch" : "without it");
        EinstData.CONHDW = held;
        compileRun();
        StartInfraredRun(engine->RunObjectList, engine->IRHeldOff);
        EXPECT_EQ(engine->IRHeldOff, held);
        ASSERT_EQ(link->Active(), !held);
        if (!held) {
            peer.writeDatagram("tv,play", QHostAddress(QStringLiteral("127.0.0.1")),
                               link->LocalPort());
            ASSERT_TRUE(QTest::qWaitFor([&] { return link->ReceiveWaiting(); }, 10000));
        }
        engine->Receive->PollInput();
        EXPECT_EQ(value("Fernseher"), held ? 0 : 1);
        EXPECT_EQ(queued("Fernseher"), !held);
        EndInfraredRun(engine->IRHeldOff);
        EXPECT_FALSE(link->Active());
    }
}

// The sender of a key is the datagram's source: a text that holds ";@<other address>,..." is one
// key of its own sender, never a key of the other transceiver.
TEST_F(IRCodesRun, ASemicolonInADatagramIsPartOfItsKey) {
    infrared("Fernseher", 2, "tv [127.0.0.1]");
    infrared("Nachbar", 2, "tv [10.9.9.9]");
    compileRun();
    StartInfraredRun(engine->RunObjectList, engine->IRHeldOff);
    ASSERT_TRUE(link->Active());
    for (const char* key : {"tv,off;@10.9.9.9,tv,play", "tv,play;", "x;@10.9.9.9,tv,play"})
        peer.writeDatagram(key, QHostAddress(QStringLiteral("127.0.0.1")), link->LocalPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->ReceiveText().count(u'@') == 5; }, 10000));
    engine->Receive->PollInput();
    EXPECT_EQ(value("Nachbar"), 0);
    EXPECT_EQ(value("Fernseher"), 0);  // "off;@10.9.9.9,tv,play" and "play;" name no state
    EXPECT_FALSE(link->ReceiveWaiting());
    // The keys of the transceiver itself still count.
    peer.writeDatagram("tv,play", QHostAddress(QStringLiteral("127.0.0.1")), link->LocalPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->ReceiveWaiting(); }, 10000));
    engine->Receive->PollInput();
    EXPECT_EQ(value("Fernseher"), 1);
    EXPECT_EQ(value("Nachbar"), 0);
}

TEST_F(IRCodesRun, AStateChangeIsSentToEveryTransceiverOfTheDevice) {
    TPSObj* o = infrared("Verstaerker", 1, "amp [127.0.0.1];zweit [127.0.0.1]");
    compileRun();
    openUsb();
    StartInfraredRun(engine->RunObjectList, engine->IRHeldOff);
    engine->Macros->SetVarValue(o->Run.OwnSym, 1, 1, kNoQueueNoSend);
    o->Run.SendReq = 1;
    engine->Send->SendPendingTelegrams();
    QList<QByteArray> got;
    (void)QTest::qWaitFor(
        [&] {
            while (peer.hasPendingDatagrams()) got << peer.receiveDatagram().data();
            return got.size() >= 2;
        },
        3000);
    EXPECT_EQ(got, (QList<QByteArray>{"snd amp,play", "snd zweit,play"}));
    EXPECT_EQ(port->Written(), QByteArray());  // nothing went to the radio
}

// Infrared transceivers as the run's only link: no USB, serial or LAN unit is there, yet keys are
// heard and output objects send, through the run's own tick.
TEST_F(IRCodesRun, ARunWithoutARadioUnitHearsAndSendsInfrared) {
    infrared("Fernseher", 2, "tv [127.0.0.1]");
    TPSObj* amp = infrared("Verstaerker", 1, "amp [127.0.0.1]");
    add("Wieder", "Makro", ' ', {"SENDEWERT(Verstaerker)"});
    engine = std::make_unique<TIntRun>(SymbolTable);
    engine->Services = &services;
    comm = std::make_unique<TCommConF>();
    engine->AttachTransport(comm.get());
    TCompileErrorRecord error;
    ASSERT_EQ(engine->Control->StartExecution(error), kStartRunning);
    engine->Control->Timer2->stop();  // the test ticks by hand
    engine->Control->Timer4->stop();
    ASSERT_FALSE(UsbActive || ComActive || ESInfo.InterfaceFound);
    ASSERT_TRUE(link->Active());

    peer.writeDatagram("tv,play", QHostAddress(QStringLiteral("127.0.0.1")), link->LocalPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->ReceiveWaiting(); }, 10000));
    engine->Tick->Timer2Timer();
    EXPECT_EQ(value("Fernseher"), 1);

    while (peer.hasPendingDatagrams()) peer.receiveDatagram();  // the greeting
    engine->Macros->SetVarValue(amp->Run.OwnSym, 1, 1, kQueueAndSend);
    engine->Tick->Timer2Timer();
    QList<QByteArray> got;
    (void)QTest::qWaitFor(
        [&] {
            while (peer.hasPendingDatagrams()) got << peer.receiveDatagram().data();
            return !got.isEmpty();
        },
        3000);
    EXPECT_EQ(got, QList<QByteArray>{"snd amp,play"});

    // SENDEWERT sends the unchanged state again.
    got.clear();
    engine->Macros->RunMacro(ObjectList.Objects(ObjectList.IndexOf("Wieder")));
    engine->Tick->Timer2Timer();
    (void)QTest::qWaitFor(
        [&] {
            while (peer.hasPendingDatagrams()) got << peer.receiveDatagram().data();
            return !got.isEmpty();
        },
        3000);
    EXPECT_EQ(got, QList<QByteArray>{"snd amp,play"});
    engine->Control->StopExecution();
    EXPECT_FALSE(link->Active());
}

}  // namespace
