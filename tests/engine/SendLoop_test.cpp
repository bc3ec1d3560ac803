// Changed output objects into the exact frames on the USB central unit: by kind and hardware type,
// the dimmer speed, timed switches, the shutter's phases, one-shot objects, text lengths, objects
// that are no output, a failed send and a busy unit.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "TransferFixture.h"
#include "engine/RunTick.h"

namespace {

class SendLoopTest : public TransferTest {
protected:
    // Sets the object's value as a macro does and runs one pass of the send loop; the frames
    // written, as hex text.
    std::string send(const QString& name, int32_t v, double r) {
        port->ClearWritten();
        engine->Macros->SetVarValue(obj(name)->Run.OwnSym, v, r, kQueueAndSend);
        sendPasses();
        return hexOf(port->Written());
    }
    std::string pass() {
        port->ClearWritten();
        sendPasses();
        return hexOf(port->Written());
    }
    // The frame of a radio telegram to 12 34 56 with the data bytes, checksum filled in.
    static std::string radio(const char* data) {
        QByteArray f = hex("81 00 04 00 02 01 01 12 34 56") + hex(data);
        f[1] = static_cast<char>(f.size() - 2);
        SealFrame(f);
        return hexOf(f);
    }
    static constexpr std::array<uint8_t, 4> kAdr{0x12, 0x34, 0x56, 0};
};

TEST_F(SendLoopTest, FramesByKindAndType) {
    bound("Lampe", "Licht", 'U', 201, kAdr, 1);
    bound("Dimmer", "Zahl", 'Z', 221, kAdr, 1);
    bound("Pumpe", "Zahl", 'Z', 250, kAdr, 1);
    bound("Signal", "Zahl", 'U', 218, kAdr, 1);
    bound("FI", "Zahl", 'U', 565, {0x21, 0x43, 0, 0}, 1)->DevHandle->Data0 = 5;
    compileRun();
    openUsb();

    EXPECT_EQ(send("Lampe", 1, 1), radio("11"));  // switching on goes out as 0x11
    EXPECT_EQ(send("Dimmer", 8, 8), radio("08"));
    obj("Dimmer")->Run.DimReq = 1;
    obj("Dimmer")->DimS = 10;
    EXPECT_EQ(send("Dimmer", 9, 9), radio("29 0A"));  // with the speed: 9 or 32, then DimS
    EXPECT_EQ(obj("Dimmer")->Run.DimReq, 0);
    EXPECT_EQ(obj("Dimmer")->Run.Dimming, 1);
    EXPECT_EQ(send("Dimmer", 300, 300), radio("2C 01 00"));
    EXPECT_EQ(send("Pumpe", 0x1234, 0x1234), radio("34 12 00"));
    // A signal transmitter sends its state once and falls back; 0 sends nothing, silently.
    EXPECT_EQ(send("Signal", 3, 3), radio("03"));
    EXPECT_EQ(value("Signal"), 0);
    EXPECT_EQ(pass(), "");
    // The residual-current disconnector: 14, 7 and the device's byte, the last byte twice.
    QByteArray fi = hex("81 0B 04 00 02 01 04 21 43 0E 07 05 00");
    SealFrame(fi);
    EXPECT_EQ(send("FI", 1, 1), hexOf(fi));
    EXPECT_EQ(SendStats.Count, 7);
    EXPECT_EQ(SendStats.LastName, "FI");
    EXPECT_TRUE(services.statusTexts.isEmpty());
}

// Numbers of the unit-framed types carry the value in the command and first extension byte; the
// alarm dialer sends its code once and falls back.
TEST_F(SendLoopTest, UnitTypesAndAlarmDialer) {
    bound("Wert", "Zahl", 'Z', 20, {0x21, 0, 0, 0}, 1);
    bound("Zaehler", "Zahl", 'Z', 102, {0x22, 0, 0, 0}, 1);
    bound("Waehler", "Zahl", 'U', 711, {0x23, 0, 0, 0}, 1);
    compileRun();
    openUsb();
    auto sealed = [](const char* text) {
        QByteArray f = hex(text);
        SealFrame(f);
        return hexOf(f);
    };
    EXPECT_EQ(send("Wert", 0x1234, 0x1234), sealed("81 07 04 00 21 01 00 34 00"));
    EXPECT_EQ(send("Zaehler", 0x1234, 0x1234), sealed("81 07 04 00 22 01 12 34 00"));
    // 02 01 08, the dialer's code for 2, the address, 00 E2 and the parity of the three.
    EXPECT_EQ(send("Waehler", 2, 2), sealed("81 0A 04 00 02 01 08 79 23 00 E2 B8"));
    EXPECT_EQ(value("Waehler"), 0);
}

// A timed switch sends its run time while less than 04:15:00 is left, else its plain state.
TEST_F(SendLoopTest, TimedSwitch) {
    TPSObj* l = bound("Lampe", "Licht", 'U', 201, kAdr, 1);
    compileRun();
    openUsb();
    engine->Macros->SetVarValue(l->Run.OwnSym, 1, 1, kQueueAndSend);
    l->Run.ForActive = 1;
    l->Run.ForUntil = Now() + 600.0 / kSecsPerDay;
    EXPECT_EQ(pass(), radio("39 8A"));  // 57 and the code of 601 s: 10 * 2^8 quarter seconds
    l->Run.SendReq = 1;
    l->Run.ForUntil = Now() + 5 * 3600.0 / kSecsPerDay;
    EXPECT_EQ(pass(), radio("11"));
}

// A shutter to an intermediate position runs down, back for the target's time, and stops.
TEST_F(SendLoopTest, ShutterPhases) {
    TPSObj* r = bound("Rollo", "Rolllade", 'U', 252, kAdr, 1);
    r->OTypInfo = "Rolllade;1Z:auf;1V:B20;2Z:zu;2V:B20;3Z:halb;3V:B10";
    compileRun();
    openUsb();
    const TDateTime t0 = Now();
    EXPECT_EQ(send("Rollo", 2, 2), radio("10"));
    EXPECT_EQ(r->Run.MoveTimer, 1);
    EXPECT_EQ(r->DimS, 99);
    EXPECT_EQ(WholeSecondsBetween(t0, r->Run.ForUntil), 20);
    r->Run.SendReq = 1;  // the first run has ended (the object tick)
    const TDateTime t1 = Now();
    EXPECT_EQ(pass(), radio("00"));
    EXPECT_EQ(WholeSecondsBetween(t1, r->Run.ForUntil), 10);
    EXPECT_EQ(r->Run.MoveTimer, 1);
    r->Run.SendReq = 1;
    EXPECT_EQ(pass(), radio("00"));
    EXPECT_EQ(r->Run.MoveTimer, 0);
}

// An awning runs with the time code of its states' run times: out, in, and to a stop between.
TEST_F(SendLoopTest, AwningPhases) {
    TPSObj* m = bound("Markise", "Markise", 'U', 251, kAdr, 1);
    m->OTypInfo = "Markise;1Z:ein;1V:B30;2Z:aus;2V:B30;3Z:halb;3V:B12";
    compileRun();
    openUsb();
    // 30 s are 120 quarter seconds: 15 * 2^3, code 0x3F; 12 s: 12 * 2^2, code 0x2C.
    EXPECT_EQ(send("Markise", 2, 2), radio("39 3F"));
    EXPECT_EQ(m->Run.MoveTimer, 1);
    m->Run.SendReq = 1;
    EXPECT_EQ(pass(), radio("38 2C"));
    EXPECT_EQ(m->Run.MoveTimer, 0);
    EXPECT_EQ(send("Markise", 1, 1), radio("38 3F"));
}

// Translation lists give the number sent for a state: beside command 0 for the types below 30,
// as the command itself from 30 on.
TEST_F(SendLoopTest, TranslationLists) {
    TPSObj* low = bound("Stufe", "Licht", 'U', 7, {0x21, 0, 0, 0}, 1);
    low->ExtTrans = true;
    low->ExtTransList = {"10", "20"};
    TPSObj* high = bound("Szene", "Licht", 'U', 201, kAdr, 1);
    high->ExtTrans = true;
    high->ExtTransList = {"5", "6"};
    compileRun();
    openUsb();
    QByteArray unit = hex("81 06 04 00 21 01 00 14");
    SealFrame(unit);
    EXPECT_EQ(send("Stufe", 1, 1), hexOf(unit));
    EXPECT_EQ(send("Szene", 1, 1), radio("06"));
}

// Texts: command 0 and the characters; type 9 takes at most 35 of them.
TEST_F(SendLoopTest, TextLengths) {
    bound("Anzeige", "Zeichen", 'S', 9, kAdr, 1);
    compileRun();
    openUsb();
    engine->Macros->SetVarString(obj("Anzeige")->Run.OwnSym, QString(40, 'x'));
    const QByteArray f = QByteArray::fromHex(QByteArray::fromStdString(pass()).replace(' ', ""));
    ASSERT_EQ(f.size(), 2 + 40);
    EXPECT_EQ(static_cast<uint8_t>(f[1]), 40);
    EXPECT_EQ(f.mid(7), QByteArray(35, 'x'));
}

// A device that is no output loses the request without a telegram; appliances send nothing.
TEST_F(SendLoopTest, NoOutputNoTelegram) {
    TPSObj* in = bound("Eingang", "Licht", 'U', 201, kAdr, 1);
    in->DevHandle->DArt = 0;
    TPSObj* hg = bound("Herd", "Licht", 'U', 201, kAdr, 1, 31000);
    compileRun();
    openUsb();
    EXPECT_EQ(send("Eingang", 1, 1), "");
    EXPECT_EQ(in->Run.SendReq, 0);
    EXPECT_EQ(send("Herd", 1, 1), "");
    EXPECT_EQ(hg->Run.SendReq, 0);
}

// While the unit is not clear to send, radio objects wait without an error; then they go out.
TEST_F(SendLoopTest, BusyUnitKeepsObjectsPending) {
    TPSObj* a = bound("Lampe", "Licht", 'U', 201, kAdr, 1);
    TPSObj* b = bound("Pumpe", "Zahl", 'Z', 250, kAdr, 1);
    compileRun();
    openUsb();
    port->modem = 0;
    engine->Macros->SetVarValue(a->Run.OwnSym, 1, 1, kQueueAndSend);
    engine->Macros->SetVarValue(b->Run.OwnSym, 7, 7, kQueueAndSend);
    const int slept = clock->slept;
    EXPECT_EQ(pass(), "");
    EXPECT_EQ(a->Run.SendReq, 1);
    EXPECT_EQ(b->Run.SendReq, 1);
    // Only the first object waited for the line.
    EXPECT_LT(clock->slept - slept, 2000);
    EXPECT_TRUE(services.statusTexts.isEmpty());
    port->modem = kModemCts;
    EXPECT_EQ(pass(), radio("11") + " " + radio("07 00 00"));
    EXPECT_EQ(a->Run.SendReq, 0);
}

// Without any interface open a send fails: "Sendefehler", and the request is not retried.
TEST_F(SendLoopTest, FailedSendShowsError) {
    TPSObj* a = bound("Lampe", "Licht", 'U', 201, kAdr, 1);
    compileRun();
    openUsb();
    comm->CloseUsb();
    ESInfo.PortOpen = true;
    engine->Macros->SetVarValue(a->Run.OwnSym, 1, 1, kQueueAndSend);
    engine->Send->SendPendingTelegrams();
    EXPECT_EQ(services.statusTexts, QStringList{"Sendefehler"});
    EXPECT_EQ(a->Run.SendReq, 0);
}

// Sent values get their "->" line in "IOLog.txt", one-shot objects with the value they sent.
TEST_F(SendLoopTest, OutputLines) {
    bound("Pumpe", "Zahl", 'Z', 250, kAdr, 1);
    bound("Signal", "Zahl", 'U', 218, kAdr, 1);
    compileRun();
    openUsb();
    EinstData.IOLOG = true;
    engine->Control->OpenIOLog();
    send("Pumpe", 12, 12);
    send("Signal", 2, 2);
    EXPECT_EQ(ioLogLines(), QStringList({"Pumpe;->12", "Signal;->2"}));
}

// A radio device whose address was never set is sent nothing, through the local unit and to the
// last type of the LAN units' radio range; the targets beyond it have no radio address to miss.
TEST_F(SendLoopTest, UnaddressedRadioDevicesUpToTheLastLanType) {
    compileRun();
    const std::pair<int, bool> cases[] = {
        {kTargetRadio, false}, {1001, false}, {2000, false}, {2001, true}, {3001, true}};
    for (auto [type, addressed] : cases) {
        TDevice dev;
        dev.DNam = QStringLiteral("Neu%1").arg(type);
        dev.DAdr.Type = type;
        EXPECT_EQ(engine->Send->DeviceAddressed(dev), addressed) << type;
    }
}

// The USB chip that notes when each frame was written, in real milliseconds.
class TTimedPort : public TFakeFtdiPort {
public:
    TTimedPort() { clock.start(); }
    int Write(const uint8_t* buffer, int count, int& w) override {
        writtenAt.push_back(clock.elapsed());
        ticksAt.push_back(ticks);
        return TFakeFtdiPort::Write(buffer, count, w);
    }
    QElapsedTimer clock;
    std::vector<qint64> writtenAt;
    std::vector<int> ticksAt;  // the ticks run before each frame
    int ticks = 0;
};

// Ten actors switched by one macro leave at the radio spacing and in their order, and no pass of
// the send loop waits for the spacing: the tick runs between every two frames.
TEST_F(SendLoopTest, TenActorsLeaveAtTheSpacingWhileTheTickRuns) {
    constexpr int kActors = 10;
    std::string expected;
    for (int i = 0; i < kActors; ++i)
        bound(QStringLiteral("Lampe%1").arg(i), "Licht", 'U', 201,
              {0x12, 0x34, static_cast<uint8_t>(0x50 + i), 0}, 1);
    compileRun();
    auto p = std::make_unique<TTimedPort>();
    TTimedPort* timed = p.get();
    port = timed;
    SetFtdiPort(std::move(p));
    comm = std::make_unique<TCommConF>();
    USBDevNam = QStringLiteral("ZBK ZVK 620 PC");
    ASSERT_TRUE(comm->OpenUsb());
    timed->ClearWritten();
    timed->writtenAt.clear();
    engine->AttachTransport(comm.get());
    ESInfo.PortOpen = true;
    ESInfo.InterfaceFound = true;
    ExecRunning = true;
    // The real clock, and a pause of the transport is a failure of this test.
    clock.reset();
    int pauses = 0;
    SetLinkSleeper([&](int) { ++pauses; });
    LastRadioTime = Now();

    for (int i = 0; i < kActors; ++i) {
        engine->Macros->SetVarValue(obj(QStringLiteral("Lampe%1").arg(i))->Run.OwnSym, 1, 1,
                                    kQueueAndSend);
        QByteArray f =
            hex("81 00 04 00 02 01 01 12 34") + QByteArray(1, char(0x50 + i)) + hex("11");
        f[1] = static_cast<char>(f.size() - 2);
        SealFrame(f);
        expected += (expected.empty() ? "" : " ") + hexOf(f);
    }
    // The tick as the run drives it: every 30 ms one pass of the send loop.
    QTimer tick;
    tick.setInterval(30);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++timed->ticks;
        engine->Send->SendPendingTelegrams();
    });
    tick.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return timed->writtenAt.size() == kActors; }, 6000));
    tick.stop();
    ExecRunning = false;
    SetLinkSleeper({});

    EXPECT_EQ(hexOf(timed->Written()), expected);
    EXPECT_EQ(pauses, 0);
    const double spacingMs = kRadioSpacingDays * kMSecsPerDay;
    for (size_t k = 1; k < timed->writtenAt.size(); ++k) {
        EXPECT_GE(timed->writtenAt[k] - timed->writtenAt[k - 1], std::floor(spacingMs))
            << "frame " << k;
        EXPECT_GT(timed->ticksAt[k], timed->ticksAt[k - 1]) << "no tick before frame " << k;
    }
}

}  // namespace
