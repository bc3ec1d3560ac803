// A key code learnt in the infrared device dialog from a loopback transceiver peer goes back out
// to that peer when a macro presses the key during a run.
#include <QApplication>
#include <QDialog>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include "../engine/TransferFixture.h"
#include "engine/IRCodes.h"
#include "link/IRTrans.h"
#include "modules/IRDeviceDef.h"
#include "modules/IRModul.h"

namespace {

// The fixture plays the transceiver with a UDP socket on loopback and installs a fresh link as the
// global one for each test.
class IRRun : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        ASSERT_TRUE(peer.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        // Binding a throwaway socket to port 0 gets a free port from the system; closing it leaves
        // that port for the link, and the peer sends its codes there.
        QUdpSocket probe;
        probe.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        EinstData.IRTRANSPTE = probe.localPort();
        probe.close();
        EinstData.IRTRANSHOSTIP = QStringLiteral("127.0.0.1");
        EinstData.IRTRANSPT = peer.localPort();
        // The device name "Wohnzimmer" is the one that opens each datagram the peer sends.
        EinstData.IRTRANSDEVS = QStringLiteral("Wohnzimmer [127.0.0.1];");
        link = std::make_unique<TIRTransLink>();
        IRTransLink = link.get();
    }
    void TearDown() override {
        // The run is ended while the link still exists, and the global is cleared before the link
        // is freed so it never points at a deleted object.
        EndInfraredRun(engine->IRHeldOff);
        IRTransLink = nullptr;
        link.reset();
        TransferTest::TearDown();
    }
    QUdpSocket peer;
    std::unique_ptr<TIRTransLink> link;
};

TEST_F(IRRun, ALearntKeyIsSentToTheTransceiverWhenAMacroPressesIt) {
    const PPSModul tv = CreateIRDeviceModule("Fernseher", IRPresetKeys(true, false, false));
    {
        TIRModulF form;
        form.SetModule(tv);
        form.SetupForType(false, kIRModuleType);
        form.show();
        // Row 1 is the second key, which is why the learnt code lands in "2V" below.
        form.SteGrid->setCurrentCell(1, 1);  // "Laut"
        // The click below waits for a code, so the datagram is sent from a timer that fires during
        // that wait.
        QTimer::singleShot(150, [this] {
            peer.writeDatagram("Wohnzimmer,vol_up_01\r\n",
                               QHostAddress(QStringLiteral("127.0.0.1")),
                               static_cast<quint16>(EinstData.IRTRANSPTE));
        });
        form.RcvCodeBtn->click();
        form.OKBtn->click();
    }
    TPSObj* tvObj = tv->Devices[0]->ObjHandle.Get();
    // The received "Wohnzimmer,vol_up_01\r\n" is stored for key 2 as "Svol_up_01", without the
    // device name or the line end.
    ASSERT_EQ(tvObj->OTypInfo,
              "IRGeraet;1Z:Power;1V:Spower;2Z:Laut;2V:Svol_up_01;3Z:Leise;3V:Sleise;");
    add("Knopf", "Makro", ' ', {"Fernseher:=1"});

    compileRun();
    openUsb();
    StartInfraredRun(engine->RunObjectList, engine->IRHeldOff);
    ASSERT_TRUE(IROutputOn);
    run("Knopf");
    // The macro's output is queued; flushing it here makes the datagram go out before the wait.
    engine->Send->SendPendingTelegrams();
    QList<QByteArray> got;
    (void)QTest::qWaitFor(
        [&] {
            while (peer.hasPendingDatagrams()) {
                const QByteArray d = peer.receiveDatagram().data();
                // Only datagrams starting with "snd" count, so other traffic the link sends to the
                // peer is ignored.
                if (d.startsWith("snd")) got << d;
            }
            return !got.isEmpty();
        },
        3000);
    // The code goes out once, with the device name added back in front.
    EXPECT_EQ(got, QList<QByteArray>{"snd Wohnzimmer,vol_up_01"});
}

// A run with infrared objects polls the transceivers' text at every tick; while a code is learnt
// the poll leaves the text to the learning, which hears the key.
TEST_F(IRRun, ARunThatPollsTheTransceiversLeavesTheKeyToTheLearning) {
    const PPSModul tv = CreateIRDeviceModule("Fernseher", IRPresetKeys(true, false, false));
    compileRun();
    StartInfraredRun(engine->RunObjectList, engine->IRHeldOff);
    ASSERT_TRUE(link->Active());
    QTimer tick;  // the run's tick, polling the transceivers
    tick.setInterval(10);
    // The timer stands in for the run's tick, so the poll and the learning compete for the same
    // incoming text.
    QObject::connect(&tick, &QTimer::timeout, [this] { engine->Receive->PollInput(); });
    tick.start();
    QTimer giveUp;  // a wait that hears nothing is cancelled
    giveUp.setSingleShot(true);
    // If no code is heard, the wait dialog is rejected after three seconds so the test ends
    // instead of hanging.
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "WaitRcvDlg" && w->isVisible())
                qobject_cast<QDialog*>(w)->reject();
    });
    giveUp.start(3000);
    {
        TIRModulF form;
        form.SetModule(tv);
        form.SetupForType(false, kIRModuleType);
        form.show();
        form.SteGrid->setCurrentCell(1, 1);  // "Laut"
        QTimer::singleShot(150, [this] {
            peer.writeDatagram("Wohnzimmer,vol_up_01\r\n",
                               QHostAddress(QStringLiteral("127.0.0.1")),
                               static_cast<quint16>(EinstData.IRTRANSPTE));
        });
        form.RcvCodeBtn->click();
        form.OKBtn->click();
    }
    EXPECT_TRUE(tv->Devices[0]->ObjHandle->OTypInfo.contains("2V:Svol_up_01"))
        << tv->Devices[0]->ObjHandle->OTypInfo.toStdString();
    // Once the code has been heard, learning is over and the poll reads the transceivers' text
    // again.
    EXPECT_FALSE(link->Learning());
}

}  // namespace
