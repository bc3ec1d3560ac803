// The transport against a fake USB chip: interface choice, radio spacing, thermostat records,
// the receive thread's wake-up, the USB stream's staleness and purges, the handshake of writes,
// device search and error reports, and a unit request answered while its wait runs.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include "LinkTestSupport.h"
#include "ScriptedUserPort.h"
#include "link/CommCon.h"
#include "link/CommConUsb.h"
#include "link/FTDI_Interf.h"
#include "link/LinkGlobals.h"
#include "link/LinkReset.h"
#include "model/DeviceModels.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/TQWQueue.h"
#include "model/UserPort.h"

namespace {

TDeviceAddress target(int type, std::initializer_list<int> bytes) {
    TDeviceAddress a;
    a.Type = type;
    int i = 0;
    for (int b : bytes) a.Bytes[i++] = static_cast<uint8_t>(b);
    a.Count = i;
    return a;
}

std::span<const uint8_t> bytesOf(const QByteArray& b) {
    return {reinterpret_cast<const uint8_t*>(b.data()), static_cast<size_t>(b.size())};
}

bool loggedLine(const QString& part) {
    for (const QString& line : MessageLines())
        if (line.contains(part)) return true;
    return false;
}

class Transport : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        ResetLinkGlobals();
        ResetFtdiInterf();
        ClearMessages();
        auto p = std::make_unique<TFakeFtdiPort>();
        port = p.get();
        SetFtdiPort(std::move(p));
        comm = std::make_unique<TCommConF>();
        comm->SetThermostatSink(&thermostats);
    }
    void TearDown() override {
        comm.reset();
        SetFtdiPort(nullptr);
        ResetLinkGlobals();
    }
    void openUsb() {
        USBDevNam = QStringLiteral("ZBK ZVK 620 PC");
        ASSERT_TRUE(comm->OpenUsb());
        port->ClearWritten();
    }
    // Bytes fed to the chip reach the receive queue on the reader thread.
    void feed(const QByteArray& bytes) {
        const int before = FtdiQueueLength();
        port->Feed(bytes);
        QElapsedTimer t;
        t.start();
        while (FtdiQueueLength() < before + bytes.size() && t.elapsed() < 3000) QThread::msleep(2);
        ASSERT_EQ(FtdiQueueLength(), before + bytes.size());
    }

    // Polls as a run does, tick after tick, until a telegram comes or a second has passed. No
    // poll may hold the GUI thread: the bound is generous, so that only a read that waits for
    // the unit can break it.
    int pollUntilTelegram(TReceivedTelegram& t) {
        QElapsedTimer e;
        e.start();
        int r = -1;
        while (r == -1 && e.elapsed() < 1000) {
            QElapsedTimer call;
            call.start();
            r = comm->ReceiveTelegram(t);
            EXPECT_LT(call.elapsed(), 200) << "a read held the GUI thread";
            if (r == -1) QThread::msleep(5);
        }
        return r;
    }

    TFakeFtdiPort* port = nullptr;
    TScriptedUserPort& user = TestPort();
    TRecordingThermostatSink thermostats;
    std::unique_ptr<TCommConF> comm;
};

TEST_F(Transport, TargetsWithoutInterface) {
    TSteppedClock clock;
    const TDateTime before = LastRadioTime;
    const QByteArray data = hex("01 02");
    EXPECT_EQ(comm->SendTelegram(target(4, {1, 2, 3}), 250, 6, bytesOf(data)), -1);
    ASSERT_EQ(user.Messages.size(), 1);
    EXPECT_EQ(user.Messages[0], "Keine geeignete Hardware verfügbar für Zieladresse 4/1-2-3");
    EXPECT_TRUE(loggedLine("Keine geeignete Hardware verfügbar für Zieladresse 4/1-2-3"));
    EXPECT_EQ(LastRadioTime, before);

    // A LAN unit beyond the tables: refused, and no record of any interface is touched.
    EXPECT_EQ(comm->SendTelegram(target(1020, {3, 5}), 301, 6, bytesOf(data)), -6);
    EXPECT_EQ(LastRadioTime, before);
    for (int i = 0; i < kTQWInterfaces; ++i) EXPECT_EQ(comm->ThermostatSent(i).Adr.Type, 0);
    EXPECT_TRUE(thermostats.sent.empty());
    // A LAN unit in range without a connection: its slot is not ready; nothing recorded.
    EXPECT_EQ(comm->SendTelegram(target(1003, {3, 5}), 301, 6, bytesOf(data)), -6);
    EXPECT_EQ(user.Messages.last(), "Client-Index 3 nicht bereit");
    EXPECT_EQ(comm->ThermostatSent(3).Adr.Type, 0);
    EXPECT_TRUE(thermostats.sent.empty());
}

TEST_F(Transport, RadioSpacingIsTheOnlyWait) {
    openUsb();
    TSteppedClock clock;
    LastRadioTime = clock.now();
    const QByteArray data = hex("01 00");
    const int frameLen = 12;
    // A radio telegram right after another waits out the spacing, and no longer.
    int slept = clock.slept;
    ASSERT_EQ(comm->SendTelegram(target(4, {1, 2, 3}), 201, 6, bytesOf(data)), frameLen);
    EXPECT_EQ(clock.slept - slept, 260);
    slept = clock.slept;
    ASSERT_EQ(comm->SendTelegram(target(4, {1, 2, 3}), 201, 6, bytesOf(data)), frameLen);
    EXPECT_EQ(clock.slept - slept, 260);
    // Unit frames neither wait nor are waited for beyond that.
    slept = clock.slept;
    ASSERT_EQ(comm->SendTelegram(target(201, {2}), 900, 6, bytesOf(hex("1F 00"))), 8);
    EXPECT_EQ(clock.slept - slept, 0);
    // After 300 ms no wait; a radio telegram received 100 ms before restarts the interval.
    clock.Advance(300);
    slept = clock.slept;
    ASSERT_EQ(comm->SendTelegram(target(4, {1, 2, 3}), 201, 6, bytesOf(data)), frameLen);
    EXPECT_EQ(clock.slept - slept, 0);
    clock.Advance(400);
    feed(sealed("81 0B 04 00 01 01 05 01 11 22 33 00 07"));
    TReceivedTelegram t;
    ASSERT_EQ(comm->ReceiveTelegram(t), 11);
    clock.Advance(100);
    slept = clock.slept;
    ASSERT_EQ(comm->SendTelegram(target(4, {1, 2, 3}), 201, 6, bytesOf(data)), frameLen);
    EXPECT_EQ(clock.slept - slept, 160);
    // A last radio time in the future costs one spacing at most.
    LastRadioTime = clock.now() + 1.0;
    slept = clock.slept;
    comm->SendTelegram(target(4, {1, 2, 3}), 201, 6, bytesOf(data));
    EXPECT_EQ(clock.slept - slept, 260);
}

TEST_F(Transport, ThermostatTelegramsAreRecorded) {
    openUsb();
    TSteppedClock clock;
    const QByteArray data = hex("41 2C 01 02 03 04 05 06 07 08");
    ASSERT_EQ(comm->SendTelegram(target(4, {3, 5}), 301, 14, bytesOf(data)), 19);
    // m is capped at 8: the 8 data bytes are kept and reported once, for the local unit.
    ASSERT_EQ(thermostats.sent.size(), 1u);
    EXPECT_EQ(thermostats.sent[0].first, 0);
    const TQWLastSentRec& e = comm->ThermostatSent(0);
    EXPECT_EQ(e.DataLen, 8);
    EXPECT_EQ(hexOf(QByteArrayView(reinterpret_cast<const char*>(e.DataBytes.data()), 8)),
              "41 2C 01 02 03 04 05 06");
    EXPECT_EQ(e.Adr.Bytes[0], 3);
    EXPECT_EQ(e.SentAt, clock.now());
    EXPECT_EQ(thermostats.sent[0].second.DataLen, 8);

    // A write that fails (CTS stays off) records and reports nothing.
    port->modem = 0;
    EXPECT_EQ(comm->SendTelegram(target(4, {3, 5}), 301, 6, bytesOf(data)), -3);
    EXPECT_EQ(thermostats.sent.size(), 1u);
    EXPECT_EQ(comm->ThermostatSent(0).DataLen, 8);
}

TEST_F(Transport, WritesWaitForCtsAndReportShortWrites) {
    openUsb();
    TSteppedClock clock;
    const QByteArray frame = sealed("81 05 C9 00 02 01 1F");
    port->modem = 0;
    EXPECT_EQ(comm->SendUsbFrame(frame), -3);
    EXPECT_GE(clock.slept, 864 + 20);
    EXPECT_LE(clock.slept, 864 + 20 + 10);
    EXPECT_TRUE(port->Written().isEmpty());
    port->modem = kModemCts;
    port->writeLimit = 4;
    EXPECT_EQ(comm->SendUsbFrame(frame), -23);
    port->writeLimit = -1;
    EXPECT_EQ(comm->WriteFrame(0, frame), 7);
}

TEST_F(Transport, ReceiveThreadWakesTheGuiThread) {
    openUsb();
    QSignalSpy wake(comm.get(), &TCommConF::FtdiData);
    port->Feed(hex("00") + sealed("81 0B 04 00 01 01 05 01 11 22 33 00 07"));
    ASSERT_TRUE(wake.wait(3000));
    EXPECT_TRUE(comm->DataReady());
    TReceivedTelegram t;
    ASSERT_EQ(comm->ReceiveTelegram(t), 11);
    EXPECT_EQ(t.Source.Type, 4);
    EXPECT_EQ(t.Source.Bytes[0], 0x11);
    EXPECT_EQ(hexOf(QByteArrayView(reinterpret_cast<const char*>(t.Payload.data()), t.PayloadLen)),
              "05 07");
    EXPECT_TRUE(loggedLine("Empfang USB: 1 Byte ohne Rahmenbeginn verworfen"));
    comm->ClearDataReady();
    EXPECT_EQ(comm->ReceiveTelegram(t), -1);
    // Closing stops and joins the thread; bytes fed afterwards are never read.
    comm->CloseUsb();
    port->Feed(hex("81 05"));
    QThread::msleep(120);
    EXPECT_EQ(FtdiQueueLength(), 0);
}

TEST_F(Transport, UsbStreamDropsStaleBrokenAndOversizedInput) {
    openUsb();
    TSteppedClock clock;
    TReceivedTelegram t;
    // A long frame, then a short one: the short one decodes from zeros, not from the long one.
    feed(sealed("81 0D 04 00 01 01 05 01 11 22 33 00 07 08 09"));
    ASSERT_EQ(comm->ReceiveTelegram(t), 13);
    // Fewer than 11 bytes get up to 90 ms to grow, tick by tick: the polls meanwhile find
    // nothing, and none of them holds the GUI thread.
    feed(sealed("81 07 04 00 01 01 05 01 44"));
    ASSERT_EQ(pollUntilTelegram(t), 7);
    EXPECT_EQ(t.Source.Bytes[0], 0x44);
    EXPECT_EQ(t.Source.Bytes[1], 0);
    EXPECT_EQ(t.Source.Bytes[2], 0);
    EXPECT_EQ(t.PayloadLen, 1);

    // A frame whose end never came is stale after 0.864 s: dropped with a beep.
    feed(hex("81 0A 04 00 01 02"));
    EXPECT_EQ(comm->ReceiveTelegram(t), -1);
    clock.Advance(900);
    user.Beeps.clear();
    feed(hex("03 04 05 06 07 08 09 0A"));
    EXPECT_EQ(comm->ReceiveTelegram(t), -1);
    EXPECT_EQ(user.Beeps, QList<unsigned>{kBeepHand});
    EXPECT_TRUE(loggedLine("Empfang USB: 6 veraltete Byte verworfen"));

    // A wrong checksum is delivered as -2 with its log line.
    clock.Advance(900);
    QByteArray bad = sealed("81 0B 04 00 01 01 05 01 11 22 33 00 07");
    bad[3] = char(bad[3] ^ 0x55);
    feed(bad);
    EXPECT_EQ(comm->ReceiveTelegram(t), -2);
    EXPECT_TRUE(loggedLine("Empfang USB/COM: Rahmen mit falscher Prüfsumme verworfen"));

    // A length byte of 20 costs its start byte, with a beep and a log line; the frame behind it
    // in the same read, and the chip's queue, are kept.
    clock.Advance(900);
    user.Beeps.clear();
    const int purges = port->purges;
    feed(hex("81 14") + sealed("81 0B 04 00 01 01 05 01 11 22 33 00 07"));
    EXPECT_EQ(comm->ReceiveTelegram(t), 11);
    EXPECT_EQ(port->purges, purges);
    EXPECT_EQ(user.Beeps, QList<unsigned>{kBeepHand});
    EXPECT_TRUE(loggedLine("Empfang USB: Rahmen mit unzulässiger Länge 20 verworfen"));
}

// Good telegram k as the unit sends it, its checksum in place; `unchecked` sends 0 there, as a
// unit may.
QByteArray usbGood(int k, bool unchecked = false) {
    QByteArray f = sealed("81 0B 04 00 01 01 05 01 11 22 00 00 07");
    f[10] = char(0x30 + k);
    SealFrame(f);
    if (unchecked) f[3] = 0;
    return f;
}

// Stray bytes before a burst of good telegrams, through the chip's reader thread and polled tick
// by tick as a run does: every good telegram arrives once and in order, nothing arrives that the
// unit did not send, and no read pauses the GUI thread.
TEST_F(Transport, UsbStrayBytesLoseNoGoodFrameAndPauseNoRead) {
    openUsb();
    int slept = 0;
    SetLinkSleeper([&](int ms) {
        slept += ms;
        QThread::msleep(ms);
    });
    const struct SleeperBack {
        ~SleeperBack() { SetLinkSleeper({}); }
    } sleeperBack;
    const auto goods = [](int from, int to) {
        QByteArray out;
        for (int k = from; k <= to; ++k) out += usbGood(k);
        return out;
    };
    const auto numbers = [](int from, int to) {
        std::vector<int> out;
        for (int k = from; k <= to; ++k) out.push_back(k);
        return out;
    };
    struct Case {
        QString what;
        QByteArray bytes;
        std::vector<int> want;
    };
    std::vector<Case> cases;
    // A stray frame that claims to be unchecked and takes the good frames' bytes for its body;
    // 15 ends exactly where the first good frame ends.
    for (const int L : {4, 5, 9, 14, 15, 19})
        cases.push_back({QStringLiteral("stray unchecked frame of length %1").arg(L),
                         hex("81") + QByteArray(1, char(L)) + hex("04 00") + goods(1, 20),
                         numbers(1, 20)});
    cases.push_back({"a stray start byte and length", hex("81 13") + goods(1, 3), numbers(1, 3)});
    cases.push_back({"unchecked frames between good ones",
                     usbGood(1) + usbGood(2, true) + usbGood(3) + usbGood(4, true) + usbGood(5),
                     numbers(1, 5)});
    cases.push_back(
        {"an unchecked frame ends the burst", usbGood(1) + usbGood(2, true), numbers(1, 2)});
    cases.push_back({"an unchecked frame alone", usbGood(7, true), {7}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        slept = 0;
        feed(c.bytes);
        std::vector<int> got;
        TReceivedTelegram t;
        QElapsedTimer e;
        e.start();
        while (e.elapsed() < 2000) {
            const int r = pollUntilTelegram(t);
            if (r > 0) got.push_back(t.Source.Bytes[2] - 0x30);
            if (got.size() >= c.want.size() && comm->Usb().Buffered() == 0) break;
        }
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(slept, 0);
    }
    // A frame shorter than 11 bytes gets its 90 ms to grow over several polls, not in one.
    slept = 0;
    feed(sealed("81 07 04 00 01 01 05 01 44"));
    TReceivedTelegram t;
    EXPECT_EQ(pollUntilTelegram(t), 7);
    EXPECT_EQ(t.Source.Bytes[0], 0x44);
    EXPECT_EQ(slept, 0);
}

// Every length byte a stray start byte may carry on USB (0 to 19), in each of its faces, before
// good telegrams, through the chip's reader thread and polled tick by tick as a run does: the
// stray's end falls on every place in and between the frames (a 0x81 inside one, a span whose
// bytes sum to 0), a length below 2 spends only its start byte, and every good telegram arrives
// once and in order with nothing the unit did not send among them.
TEST_F(Transport, UsbEveryStrayLengthLosesNoTelegramAndInventsNone) {
    openUsb();
    struct Block {
        std::string what;
        QByteArray bytes;
        std::vector<std::pair<int, int>> want;
    };
    std::vector<Block> blocks;
    for (int L = 0; L < TUsbRxBuffer::kMaxLength; ++L)
        for (const StrayForm form : kStrayForms) {
            const int b = static_cast<int>(blocks.size());
            Block block;
            QByteArray goods;
            for (int k = 1; k <= 3; ++k) {
                goods += KeyFrame(b, k);
                block.want.emplace_back(b, k);
            }
            const QByteArray stray = StrayBefore(form, L, goods);
            if (stray.isEmpty()) continue;
            block.what = "length " + std::to_string(L) + ", form " + std::to_string(int(form));
            block.bytes = stray + goods;
            blocks.push_back(block);
        }
    // A batch stays well below what the reassembly buffer takes at once.
    constexpr size_t kBlocksPerFeed = 8;
    for (size_t from = 0; from < blocks.size(); from += kBlocksPerFeed) {
        const size_t to = std::min(blocks.size(), from + kBlocksPerFeed);
        QByteArray bytes;
        std::vector<std::pair<int, int>> want;
        std::string what;
        for (size_t i = from; i < to; ++i) {
            bytes += blocks[i].bytes;
            want.insert(want.end(), blocks[i].want.begin(), blocks[i].want.end());
            what += blocks[i].what + "; ";
        }
        SCOPED_TRACE(what);
        feed(bytes);
        std::vector<std::pair<int, int>> got;
        std::vector<int> invented;
        TReceivedTelegram t;
        QElapsedTimer watchdog;
        watchdog.start();
        while (watchdog.elapsed() < 5000) {
            const int r = pollUntilTelegram(t);
            if (r == 11 && t.Source.Bytes[0] == 0x11)
                got.emplace_back(t.Source.Bytes[1], t.Source.Bytes[2]);
            else if (r > 0)
                invented.push_back(r);
            if (got.size() >= want.size() && comm->Usb().Buffered() == 0) break;
        }
        ASSERT_EQ(got, want);
        ASSERT_EQ(invented, std::vector<int>{});
    }
}

// A stray whose frame reaches past the end of a burst: the good telegrams behind it come once the
// line has been silent for a while, without the unit sending again, and no poll waits for them.
TEST_F(Transport, UsbStrayReachingPastABurstHoldsNoTelegramBack) {
    openUsb();
    struct Case {
        StrayForm form;
        int length, goods;
    };
    const Case cases[] = {
        {StrayForm::LengthOnly, 14, 1},
        {StrayForm::LengthOnly, 19, 1},
        {StrayForm::Unchecked, 19, 1},
        {StrayForm::ZeroSum, 19, 1},
    };
    int b = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length) + ", form " +
                     std::to_string(int(c.form)) + ", good " + std::to_string(c.goods));
        ++b;
        QByteArray goods;
        std::vector<std::pair<int, int>> want;
        for (int k = 1; k <= c.goods; ++k) {
            goods += KeyFrame(b, k);
            want.emplace_back(b, k);
        }
        const QByteArray stray = StrayBefore(c.form, c.length, goods);
        ASSERT_GT(c.length + 2, stray.size() + goods.size());
        feed(stray + goods);
        std::vector<std::pair<int, int>> got;
        TReceivedTelegram t;
        QElapsedTimer watchdog;
        watchdog.start();
        while (got.size() < want.size() && watchdog.elapsed() < 5000) {
            const int r = pollUntilTelegram(t);
            if (r > 0) got.emplace_back(t.Source.Bytes[1], t.Source.Bytes[2]);
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(comm->Usb().Buffered(), 0);
    }
}

// A unit's frame whose checksum byte is 0 (here its bytes even sum to 0, as a status reply may),
// alone on the line, is cut once the line is quiet; a poll that comes only a second later, as the
// status query's does, finds it whole and not stale.
TEST_F(Transport, UsbUncheckedFrameAloneSurvivesSlowPolls) {
    openUsb();
    QByteArray f = KeyFrame(9, 1);
    f[12] = char(uint8_t(f[12]) - uint8_t(f[3]));  // its payload now sums to 0
    f[3] = 0;
    ASSERT_EQ(FrameChecksum(f.mid(4)), 0);
    for (const int pauseMs : {0, 1000}) {
        SCOPED_TRACE(pauseMs);
        user.Beeps.clear();
        feed(f);
        TReceivedTelegram t;
        int r = comm->ReceiveTelegram(t);
        if (r == -1) {
            QThread::msleep(pauseMs > 0 ? pauseMs : 60);
            r = comm->ReceiveTelegram(t);
        }
        EXPECT_EQ(r, 11);
        EXPECT_EQ(t.Source.Bytes[1], 9);
        EXPECT_EQ(comm->Usb().Buffered(), 0);
        EXPECT_TRUE(user.Beeps.isEmpty());
    }
}

TEST_F(Transport, FindsUnitsByDescription) {
    struct Case {
        std::vector<QString> devices;
        QString wanted;
        int result;
        QString list;
    };
    const QString z620 = QStringLiteral("ZBK ZVK 620 PC"), z640 = QStringLiteral("ZBK ZVK 640 PC");
    const QString other = QStringLiteral("FT232R USB UART");
    const Case cases[] = {
        {{other, z640}, kUsbDeviceDescriptions, 1, z640},
        {{z620, other, z620}, kUsbDeviceDescriptions, 1002, z620 + ";" + z620},
        {{z620, z620, z640}, kUsbDeviceDescriptions, 1003, z620 + ";" + z620 + ";" + z640},
        {{other}, kUsbDeviceDescriptions, -1, ""},
        {{z620}, "", -1, ""},
    };
    for (const Case& c : cases) {
        port->devices = c.devices;
        QString list = c.wanted;
        EXPECT_EQ(comm->FindUsbDevice(list), c.result) << c.list.toStdString();
        EXPECT_EQ(list, c.list);
    }
    // With two units of one description the one chosen by its index is opened.
    port->devices = {z620, other, z620};
    USBDevNam = z620;
    USBIndex = 2;
    ASSERT_TRUE(comm->OpenUsb());
    EXPECT_EQ(port->opened, 2);
}

TEST_F(Transport, OpeningAndDetection) {
    // A line that cannot be set up leaves the unit closed.
    port->failSetup = kFtIoError;
    USBDevNam = QStringLiteral("ZBK ZVK 620 PC");
    EXPECT_FALSE(comm->OpenUsb());
    EXPECT_FALSE(UsbActive);
    EXPECT_EQ(port->opened, -1);
    // "USB-Schnittstelle nicht benutzen": start-up detection leaves a plugged unit alone.
    port->failSetup = kFtOk;
    EinstData.USEUSB = true;
    const int calls = port->openCalls;
    comm->AutoDetectUsb();
    EXPECT_EQ(port->openCalls, calls);
    EXPECT_FALSE(ESInfo.InterfaceFound);
}

// An unplugged unit fails its calls with the I/O error, wherever it is first noticed (the modem
// status before a write, the write, the reader thread): it is closed once with one message, later
// telegrams are dropped at once with one log line, and a run start opens it again.
TEST_F(Transport, UnpluggedUnitIsClosedOnceAndOpenedAgain) {
    const QByteArray data = hex("01 02");
    struct Case {
        const char* where;
        int TFakeFtdiPort::*fail;
    };
    const Case cases[] = {{"modem status", &TFakeFtdiPort::failModem},
                          {"write", &TFakeFtdiPort::failWrite},
                          {"read", &TFakeFtdiPort::failRead}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ClearMessages();
        openUsb();
        port->*c.fail = kFtIoError;
        if (c.fail == &TFakeFtdiPort::failRead) {
            QElapsedTimer t;
            t.start();
            while (UsbActive && t.elapsed() < 3000) QCoreApplication::processEvents();
        }
        for (int i = 0; i < 10; ++i)
            EXPECT_LT(comm->SendTelegram(target(4, {1, 2, 3}), 250, 6, bytesOf(data)), 1);
        EXPECT_FALSE(UsbActive);
        EXPECT_EQ(comm->LostInterface(), "ZBK ZVK 620 PC");
        EXPECT_EQ(MessageLines()
                      .filter("Verbindung zur Schnittstelle ZBK ZVK 620 PC unterbrochen")
                      .size(),
                  1);
        EXPECT_EQ(MessageLines().filter("Telegramme an sie werden verworfen").size(), 1);
        EXPECT_TRUE(user.BoxTexts().isEmpty());
        EXPECT_TRUE(user.Messages.isEmpty());

        port->*c.fail = kFtOk;
        comm->ReopenInterfaceForRun();
        EXPECT_TRUE(UsbActive);
        EXPECT_TRUE(comm->LostInterface().isEmpty());
        port->ClearWritten();
        EXPECT_GT(comm->SendTelegram(target(4, {1, 2, 3}), 250, 6, bytesOf(data)), 0);
        EXPECT_FALSE(port->Written().isEmpty());
        comm->CloseUsb();
    }
}

TEST_F(Transport, UnpluggedUnitShowsOneBoxPerCall) {
    openUsb();
    TSteppedClock clock;
    port->failModem = kFtInsufficientResources;
    for (int i = 0; i < 5; ++i) comm->SendUsbFrame(hex("81 05 C9 00 02 01 1F"));
    EXPECT_EQ(user.BoxTexts(), QStringList{"FT_GetModemStatus - 104"});
    EXPECT_GE(MessageLines().filter("FT_GetModemStatus - 104").size(), 5);
    // Once the call succeeds again, the next failure is shown again.
    port->failModem = kFtOk;
    comm->SendUsbFrame(hex("81 05 C9 00 02 01 1F"));
    port->failModem = kFtDeviceNotOpened;
    comm->SendUsbFrame(hex("81 05 C9 00 02 01 1F"));
    EXPECT_EQ(user.BoxTexts().size(), 2);
    EXPECT_EQ(user.BoxTexts()[1], "FT_GetModemStatus - 102");
    EXPECT_EQ(FtdiErrorText("FT_Close", 9), "FT_Close");
}

// The status reply of a ZVK unit: model code, firmware byte, central code and EEPROM key.
QByteArray statusReply(int model, int firmware, int central, int key) {
    QByteArray f = hex("81 0C C9 00 01 02 1F 00 00 00 00 00 00 00");
    f[7] = char(model);
    f[8] = char(firmware);
    f[11] = char(central);
    f[13] = char(key);
    SealFrame(f);
    return f;
}

TEST_F(Transport, StatusQueryAnsweredDuringItsWait) {
    openUsb();
    struct Case {
        int model, firmware;
        int result;
        QString name;
        int kind, version;
        bool portOpen;
    };
    const Case cases[] = {
        {4, 57, 0x2A, "ZVK 640 PC", 2, 750, true},
        // Model code 3 is no unit of ours: the code is returned, the port counts as closed.
        {3, 123, 0x2A, "", 1, 321, false},
    };
    for (const Case& c : cases) {
        ESInfo.ModelName.clear();
        user.Beeps.clear();
        QTimer::singleShot(200, comm.get(),
                           [&] { port->Feed(statusReply(c.model, c.firmware, 0x2A, 0x77)); });
        // A second request while the first waits is refused at once and leaves the record alone.
        int nested = 0;
        QTimer::singleShot(400, comm.get(), [&] { nested = comm->QueryStatus(0); });
        EXPECT_EQ(comm->QueryStatus(0), c.result);
        EXPECT_EQ(nested, -1);
        EXPECT_EQ(ESInfo.ModelName, c.name);
        EXPECT_EQ(ESInfo.CONTID, c.kind);
        EXPECT_EQ(ESInfo.FirmwareVersion, c.version);
        EXPECT_EQ(ESInfo.PortOpen, c.portOpen);
        EXPECT_EQ(EepromKeyByte, 0x77);
        EXPECT_EQ(hexOf(port->Written().left(8)), "81 06 C9 22 02 01 1F 00");
        EXPECT_EQ(std::count(user.Beeps.begin(), user.Beeps.end(), kBeepHand), c.portOpen ? 1 : 2);
        port->ClearWritten();
        ESInfo.PortOpen = true;
    }
}

}  // namespace

namespace {

// A LAN server without sockets: frames sent to a unit are kept, and a unit may answer by putting
// an entry into the transport's LAN buffer.
class TFakeLan : public TLanLink {
public:
    std::vector<std::pair<int, QByteArray>> sent;
    std::function<void(int target, const QByteArray&)> answer;
    int firmware[17] = {};
    int SendLanFrame(int target, QByteArrayView frame) override {
        sent.emplace_back(target, frame.toByteArray());
        if (answer) answer(target, frame.toByteArray());
        return static_cast<int>(frame.size());
    }
    bool UnitReady(int unit) override { return unit == 2; }
    int ConnectedCount() override { return 1; }
    int UnitFirmware(int unit) override { return firmware[unit]; }
    void SetUnitFirmware(int unit, int version) override { firmware[unit] = version; }
};

class TFakeBoards : public TK8055Link {
public:
    std::vector<std::pair<TDeviceAddress, uint8_t>> outputs;
    int changes = 0;
    int BoardCount() override { return 1; }
    void WriteOutput(const TDeviceAddress& t, uint8_t d) override { outputs.emplace_back(t, d); }
    int ReadChange(TReceivedTelegram& t) override {
        if (changes == 0) return -1;
        --changes;
        t.Length = 1;
        t.Source.Type = kTargetK8055;
        t.FamilyCode = DeviceCode::UsbBoard;
        return 1;
    }
};

TEST_F(Transport, SourcesArePolledInTheirOrder) {
    openUsb();
    TFakeBoards boards;
    comm->SetK8055Link(&boards);
    boards.changes = 1;
    comm->LanRxBuffer().AppendFrame(1002, hex("04 00 01 01 05 01 21 22 23 00 07"));
    feed(sealed("81 0B 04 00 01 01 05 01 11 22 33 00 07"));
    TReceivedTelegram t;
    ASSERT_EQ(comm->ReceiveTelegram(t), 11);
    EXPECT_EQ(t.Source.Type, 4);
    ASSERT_EQ(comm->ReceiveTelegram(t), 11);
    EXPECT_EQ(t.Source.Type, 1002);
    EXPECT_EQ(t.Source.Bytes[0], 0x21);
    ASSERT_EQ(comm->ReceiveTelegram(t), 1);
    EXPECT_EQ(t.FamilyCode, DeviceCode::UsbBoard);
    EXPECT_EQ(comm->ReceiveTelegram(t), -1);
    // A telegram to a board sets its output; no frame is built.
    EXPECT_EQ(comm->SendTelegram(target(71, {1, 4}), 0, 5, bytesOf(hex("00"))), 1);
    ASSERT_EQ(boards.outputs.size(), 1u);
    EXPECT_EQ(boards.outputs[0].first.Bytes[1], 4);
    comm->SetK8055Link(nullptr);
}

TEST_F(Transport, StatusOfALanUnitDiscardsOldEntries) {
    TFakeLan lan;
    comm->SetLanLink(&lan);
    // Whatever waited in the buffer before the request is not taken for the reply.
    comm->LanRxBuffer().AppendFrame(3002, hex("C9 00 01 02 1F 04 11 00 00 01 00 01"));
    lan.answer = [&](int, const QByteArray&) {
        QTimer::singleShot(100, comm.get(), [this] {
            comm->LanRxBuffer().AppendFrame(3002, hex("C9 00 01 02 1F 04 39 00 00 2A 00 77"));
        });
    };
    EXPECT_EQ(comm->QueryStatus(1002), 0x2A);
    ASSERT_EQ(lan.sent.size(), 1u);
    EXPECT_EQ(lan.sent[0].first, 3002);
    EXPECT_EQ(hexOf(lan.sent[0].second), "81 06 C9 22 02 01 1F 00");
    EXPECT_EQ(lan.firmware[2], 750);  // byte 0x39 = 57
    EXPECT_EQ(ESInfo.CONTID, 2);
    EXPECT_TRUE(ESInfo.PortOpen);
    // Commands reach only units that are connected.
    EXPECT_TRUE(comm->SendCommand(1002, kCmdStart));
    EXPECT_EQ(hexOf(lan.sent.back().second), "81 06 04 62 C9 01 96 02");
    EXPECT_FALSE(comm->SendCommand(1003, kCmdStart));
    EXPECT_EQ(lan.sent.size(), 2u);
    comm->SetLanLink(nullptr);
}

}  // namespace
