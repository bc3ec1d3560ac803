// The serial converter through a real pseudo-terminal pair: socat makes the pair, the converter
// simulator owns one end and the transport opens the other. Probe, frames in both directions
// (whole, split, damaged, with noise), unit commands, status, EEPROM and the port names.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "../peers/ConverterPeer.h"
#include "LinkTestSupport.h"
#include "ScriptedUserPort.h"
#include "link/CommCon.h"
#include "link/CommConSerial.h"
#include "link/LinkGlobals.h"
#include "link/LinkReset.h"
#include "link/comm32ps.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/UserPort.h"

namespace {

class SerialConverter : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        ResetLinkGlobals();
        ClearMessages();
        portName = StartConverterPeer(socat, sim, dir.path());
        ASSERT_TRUE(portName.startsWith("/dev/pts/")) << portName.toStdString();
        ASSERT_EQ(line("ready"), "ready");
        comm = std::make_unique<TCommConF>();
    }
    void TearDown() override {
        comm.reset();
        EndByPid(sim);
        EndByPid(socat);
        ResetLinkGlobals();
    }
    void tell(const QString& command) {
        sim.write((command + "\n").toLatin1());
        sim.waitForBytesWritten(1000);
    }
    // The next line of the simulator that starts with `prefix` (others are skipped).
    std::string line(const QString& prefix, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            while (sim.canReadLine()) {
                const QString l = QString::fromLatin1(sim.readLine()).trimmed();
                if (l.startsWith(prefix)) return l.toStdString();
            }
            sim.waitForReadyRead(50);
        }
        return "(none)";
    }
    // One poll of the receive dispatch. No call may hold the GUI thread for longer than a few
    // ticks: the bound is generous, so that only a read that waits for the line can break it.
    int poll(TReceivedTelegram& t) {
        QElapsedTimer call;
        call.start();
        const int r = comm->ReceiveTelegram(t);
        EXPECT_LT(call.elapsed(), 200) << "a read held the GUI thread";
        return r;
    }
    // Sends bytes from the converter and polls as the receive dispatch does, tick after tick,
    // until a telegram comes or the reader holds nothing more.
    int receive(const QString& sendCommand, TReceivedTelegram& t) {
        tell(sendCommand);
        EXPECT_EQ(line("sent"), "sent");
        QElapsedTimer e;
        e.start();
        while (ComInQueue() == 0 && e.elapsed() < 3000) QThread::msleep(2);
        int r = -1;
        while (e.elapsed() < 8000) {
            r = poll(t);
            if (r != -1 || comm->Converter().Waiting() == 0) break;
            QThread::msleep(5);
        }
        return r;
    }
    // Polls until `count` telegrams came or `ms` passed; every good telegram's last source byte
    // (the good frames carry 0x30 + their number there), and -2 for each failed one.
    std::vector<int> collect(size_t count, int ms) {
        std::vector<int> got;
        QElapsedTimer e;
        e.start();
        TReceivedTelegram t;
        while (e.elapsed() < ms) {
            const int r = poll(t);
            if (r > 0) got.push_back(t.Source.Bytes[2] - 0x30);
            if (got.size() >= count && comm->Converter().Waiting() == 0) break;
            if (r == -1) QThread::msleep(5);
        }
        return got;
    }
    bool probe() {
        const bool found = comm->ProbeSerialConverter(portName, true);
        line("rx");  // the status request
        return found;
    }

    QTemporaryDir dir;
    QProcess socat, sim;
    QString portName;
    TScriptedUserPort& user = TestPort();
    std::unique_ptr<TCommConF> comm;
};

TEST_F(SerialConverter, ProbeIdentifiesTheConverter) {
    struct Case {
        int model, firmware;
        bool found;
        QString name;
        int kind, version;
    };
    const Case cases[] = {
        {15, 57, true, "N/T405", 125, 750},
        {1, 121, true, "TAV-X4", 10, 121},
        {7, 33, true, "", 0, 330},  // an unknown model keeps name and kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        ESInfo = TESInfo{};
        tell(QStringLiteral("model %1").arg(c.model));
        tell(QStringLiteral("fw %1").arg(c.firmware));
        tell("central 77");
        EXPECT_EQ(comm->ProbeSerialConverter(portName, true), c.found);
        EXPECT_EQ(line("rx"), "rx 81 06 C9 22 02 01 1F 00");
        EXPECT_EQ(ESInfo.ModelName, c.name);
        EXPECT_EQ(ESInfo.CONTID, c.kind);
        EXPECT_EQ(ESInfo.FirmwareVersion, c.version);
        EXPECT_EQ(ESInfo.COMNAM, portName);
        EXPECT_EQ(comm->ThermostatCentralCode(), 77);
        EXPECT_TRUE(ComActive && ESInfo.PortOpen && ESInfo.InterfaceFound);
        // A pty has no modem lines: sending goes without the handshake, as the log says once.
        EXPECT_EQ(MessageLines().filter("meldet keine Modemleitungen").size(), 1);
        if (c.kind != 0) {
            // The status query that follows a search keeps a known converter a converter.
            EXPECT_EQ(comm->QueryStatus(0), 77);
            EXPECT_EQ(line("rx"), "rx 81 06 C9 22 02 01 1F 00");
            EXPECT_EQ(ESInfo.ModelName, c.name);
            EXPECT_EQ(ESInfo.CONTID, c.kind);
        }
        comm->CloseCom();
        ClearMessages();
    }
    // No answer: two tries, then the port is closed again.
    tell("silent 1");
    EXPECT_FALSE(comm->ProbeSerialConverter(portName, true));
    EXPECT_EQ(line("rx"), "rx 81 06 C9 22 02 01 1F 00");
    EXPECT_EQ(line("rx"), "rx 81 06 C9 22 02 01 1F 00");
    EXPECT_FALSE(ComActive);
    EXPECT_FALSE(ComIsOpen());
}

TEST_F(SerialConverter, FramesWholeSplitDamagedAndNoisy) {
    ASSERT_TRUE(probe());
    const QString clean = "send 81 0B 04 75 01 01 05 01 11 22 33 00 07";
    TReceivedTelegram t;
    ASSERT_EQ(receive(clean, t), 11);
    EXPECT_EQ(t.Source.Bytes[0], 0x11);
    EXPECT_EQ(t.Payload[1], 0x07);
    // Noise before a frame is dropped with its log line.
    ASSERT_EQ(receive("send 00 13 37 81 0B 04 75 01 01 05 01 11 22 33 00 07", t), 11);
    EXPECT_EQ(MessageLines().filter("Empfang COM: 3 Byte ohne Rahmenbeginn verworfen").size(), 1);
    // A frame arriving a byte at a time, its start byte read alone, is not lost.
    ASSERT_EQ(receive("split 81 0B 04 75 01 01 05 01 11 22 33 00 07 1 15", t), 11);
    EXPECT_EQ(t.Source.Bytes[2], 0x33);
    // A wrong checksum: -2 and a log line; the next frame is read cleanly.
    ASSERT_EQ(receive("send 81 0B 04 76 01 01 05 01 11 22 33 00 07", t), -2);
    ASSERT_EQ(receive(clean, t), 11);
    // Impossible length bytes give -99 at once.
    for (const char* len : {"01", "FE"}) {
        user.Beeps.clear();
        ASSERT_EQ(receive(QStringLiteral("send 81 %1 04").arg(len), t), -1);
        EXPECT_EQ(user.Beeps, QList<unsigned>{kBeepHand});
    }
    ASSERT_EQ(receive(clean, t), 11);
    // A frame whose end never comes is given up after 3.456 s of silence.
    QElapsedTimer e;
    e.start();
    ASSERT_EQ(receive("send 81 0B 04 75 01 01", t), -1);
    EXPECT_GE(e.elapsed(), 3000);
    EXPECT_EQ(MessageLines().filter("Empfang COM: unvollständiger Rahmen verworfen").size(), 1);
    ASSERT_EQ(receive(clean, t), 11);
}

// A stray start byte with any length byte after it, then five good telegrams in one burst: the
// reader takes the good frames' bytes for the stray frame, whose checksum then fails. At most the
// frame it overlaps may be lost; the clock runs fast, so that a stray frame that never completes
// is given up in milliseconds.
TEST_F(SerialConverter, StrayStartByteCostsNoFrameBehindIt) {
    ASSERT_TRUE(probe());
    QString good;
    for (int k = 1; k <= 5; ++k)
        good += QStringLiteral(" 81 0B 04 %1 01 01 05 01 11 22 %2 00 07")
                    .arg(0x42 + 0x30 + k, 2, 16, QChar('0'))
                    .arg(0x30 + k, 2, 16, QChar('0'));
    const TDateTime base = Now();
    QElapsedTimer real;
    real.start();
    SetClock([&] { return base + real.elapsed() * 100 / kMSecsPerDay; });
    const struct ClockBack {
        ~ClockBack() { ResetClock(); }
    } clockBack;
    // Every length whose frame ends inside the five telegrams (65 bytes), and some beyond, which
    // wait for bytes that never come (0x81 is itself a start byte).
    std::vector<int> lengths;
    for (int L = 2; L <= 66; ++L) lengths.push_back(L);
    lengths.insert(lengths.end(), {100, 0x81, 200, 248, 253});
    for (const int L : lengths) {
        SCOPED_TRACE(L);
        tell(QStringLiteral("send 81 %1").arg(L, 2, 16, QChar('0')) + good);
        ASSERT_EQ(line("sent"), "sent");
        QElapsedTimer e;
        e.start();
        while (ComInQueue() < 67 && e.elapsed() < 3000) QThread::msleep(1);
        std::vector<int> delivered;  // the last source byte of each good telegram
        TReceivedTelegram t;
        QElapsedTimer polling;
        polling.start();
        while (comm->Converter().Waiting() > 0 && polling.elapsed() < 3000) {
            const int r = poll(t);
            ASSERT_TRUE(r == -1 || r == -2 || r == 11) << r;
            if (r == 11) delivered.push_back(t.Source.Bytes[2] - 0x30);
            if (r == -1) QThread::msleep(1);
        }
        EXPECT_EQ(comm->Converter().Waiting(), 0);
        ASSERT_GE(delivered.size(), 4u);
        EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end()));
        EXPECT_EQ(delivered.back(), 5);
    }
}

// Stray start bytes where the line puts them, sent whole and cut into small parts with pauses:
// every good telegram after the damage arrives, in order, and nothing is left waiting. The clock
// runs fast, so that a stray frame that never completes is given up in milliseconds.
TEST_F(SerialConverter, StrayBytesAnywhereCostOnlyTheFrameTheyHit) {
    ASSERT_TRUE(probe());
    const TDateTime base = Now();
    QElapsedTimer real;
    real.start();
    SetClock([&] { return base + real.elapsed() * 100 / kMSecsPerDay; });
    const struct ClockBack {
        ~ClockBack() { ResetClock(); }
    } clockBack;
    const auto good = [](int k) {
        return QStringLiteral(" 81 0B 04 %1 01 01 05 01 11 22 %2 00 07")
            .arg(0x42 + 0x30 + k, 2, 16, QChar('0'))
            .arg(0x30 + k, 2, 16, QChar('0'));
    };
    struct Case {
        const char* what;
        QString bytes;
        std::vector<int> want;  // the good telegrams that must arrive
    };
    const Case cases[] = {
        {"several stray bytes", " 81 81 06 81 0C" + good(1) + good(2) + good(3), {1, 2, 3}},
        {"garbage, then a good frame", " 00 81 05 13 81 37 81" + good(1) + good(2), {1, 2}},
        {"a stray byte inside a frame",
         " 81 0B 04 75 01 81 01 05 01 11 22 33 00 07" + good(1) + good(2),
         {1, 2}},
        {"a frame cut short by the next",
         " 81 0B 04 75 01 01" + good(1) + good(2) + good(3),
         {1, 2, 3}},
    };
    for (const bool split : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (split ? ", split" : ", whole"));
            tell(split ? QStringLiteral("split") + c.bytes + " 3 5" : "send" + c.bytes);
            ASSERT_EQ(line("sent"), "sent");
            std::vector<int> delivered;
            TReceivedTelegram t;
            QElapsedTimer e;
            e.start();
            while (delivered.size() < c.want.size() && e.elapsed() < 5000) {
                if (poll(t) == 11) delivered.push_back(t.Source.Bytes[2] - 0x30);
                QThread::msleep(1);
            }
            EXPECT_EQ(delivered, c.want);
            EXPECT_EQ(comm->Converter().Waiting(), 0);
        }
    }
}

// Good telegram k as the converter sends it, its checksum in place; `unchecked` sends 0 there,
// as a unit may.
QString goodFrame(int k, bool unchecked = false) {
    return QStringLiteral(" 81 0B 04 %1 01 01 05 01 11 22 %2 00 07")
        .arg(unchecked ? 0 : 0x42 + 0x30 + k, 2, 16, QChar('0'))
        .arg(0x30 + k, 2, 16, QChar('0'));
}
QString goodFrames(int from, int to) {
    QString out;
    for (int k = from; k <= to; ++k) out += goodFrame(k);
    return out;
}
std::vector<int> numbers(int from, int to) {
    std::vector<int> out;
    for (int k = from; k <= to; ++k) out.push_back(k);
    return out;
}

// Stray bytes before a burst of good telegrams, on the real clock and polled tick by tick as a
// run does: every good telegram arrives once, in order, nothing arrives that the converter did
// not send, and no call holds the GUI thread (poll() bounds each one).
TEST_F(SerialConverter, StrayBytesLoseNoGoodFrameAndBlockNoTick) {
    ASSERT_TRUE(probe());
    struct Case {
        QString what, bytes;
        std::vector<int> want;
    };
    std::vector<Case> cases;
    // A stray frame that claims to be unchecked (checksum byte 0) and takes the good frames'
    // bytes for its body.
    for (const int L : {4, 5, 9, 15, 19, 100, 250})
        cases.push_back(
            {QStringLiteral("stray unchecked frame of length %1").arg(L),
             QStringLiteral(" 81 %1 04 00").arg(L, 2, 16, QChar('0')) + goodFrames(1, 20),
             numbers(1, 20)});
    cases.push_back(
        {"a lone start byte before a long burst", " 81" + goodFrames(1, 12), numbers(1, 12)});
    // The stray length reaches past the burst: the good frames come once the line has been
    // quiet for the read's time-out, and the GUI thread is never held meanwhile.
    cases.push_back({"a stray length past the burst", " 81 FA" + goodFrames(1, 3), numbers(1, 3)});
    // Unchecked frames the converter sends are kept: between frames and at the burst's end.
    cases.push_back(
        {"unchecked frames between good ones",
         goodFrame(1) + goodFrame(2, true) + goodFrame(3) + goodFrame(4, true) + goodFrame(5),
         numbers(1, 5)});
    cases.push_back(
        {"an unchecked frame ends the burst", goodFrame(1) + goodFrame(2, true), numbers(1, 2)});
    cases.push_back({"an unchecked frame alone", goodFrame(7, true), {7}});
    // Noise with no start byte, and a start byte that ends the burst, cost nothing but
    // themselves, and nobody waits for what follows them.
    cases.push_back({"noise alone", " 00 13 37", {}});
    cases.push_back({"a lone start byte ends the burst", goodFrame(1) + " 81", {1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        tell("send" + c.bytes);
        ASSERT_EQ(line("sent"), "sent");
        // "sent" comes when the peer wrote the bytes, not when they reached this end of the line:
        // a case that wants nothing would otherwise be judged before its bytes arrive.
        QElapsedTimer arrival;
        arrival.start();
        while (comm->Converter().Waiting() == 0 && arrival.elapsed() < 3000) QThread::msleep(1);
        EXPECT_EQ(collect(c.want.size(), 8000), c.want);
        EXPECT_EQ(comm->Converter().Waiting(), 0);
    }
}

// Every stray length a converter can send (2 to 253, and 0 and 1, which it cannot), in each of
// its faces, before 20 good telegrams: the stray's end falls on every place in and between the
// frames, among them a 0x81 inside a frame and a span whose bytes sum to 0. Every good telegram
// arrives once and in order, and nothing arrives that the converter did not send. One pty session
// per group of lengths; the blocks go out a few at a time, as a line full of traffic brings them.
class SerialStrayLengths : public SerialConverter,
                           public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(SerialStrayLengths, NoGoodTelegramLostNoneInvented) {
    ASSERT_TRUE(probe());
    const auto [first, last] = GetParam();
    struct Block {
        QString what;
        QByteArray bytes;
        std::vector<std::pair<int, int>> want;  // source bytes 1 and 2 of each good telegram
    };
    std::vector<Block> blocks;
    for (int L = first; L <= last; ++L)
        for (const StrayForm form : kStrayForms) {
            const int b = static_cast<int>(blocks.size()) & 0xFF;
            QByteArray goods;
            Block block;
            for (int k = 1; k <= 20; ++k) {
                goods += KeyFrame(b, k);
                block.want.emplace_back(b, k);
            }
            const QByteArray stray = StrayBefore(form, L, goods);
            if (stray.isEmpty()) continue;
            block.what = QStringLiteral("length %1, form %2").arg(L).arg(int(form));
            block.bytes = stray + goods;
            blocks.push_back(block);
        }
    constexpr size_t kBlocksPerSend = 4;
    for (size_t from = 0; from < blocks.size(); from += kBlocksPerSend) {
        const size_t to = std::min(blocks.size(), from + kBlocksPerSend);
        QByteArray bytes;
        std::vector<std::pair<int, int>> want;
        std::string what;
        for (size_t i = from; i < to; ++i) {
            bytes += blocks[i].bytes;
            want.insert(want.end(), blocks[i].want.begin(), blocks[i].want.end());
            what += blocks[i].what.toStdString() + "; ";
        }
        SCOPED_TRACE(what);
        ClearMessages();
        tell("send " + QString::fromLatin1(bytes.toHex(' ')));
        ASSERT_EQ(line("sent"), "sent");
        std::vector<std::pair<int, int>> got;
        std::vector<std::string> invented;
        TReceivedTelegram t;
        QElapsedTimer watchdog;
        watchdog.start();
        while (watchdog.elapsed() < 20000) {
            const int r = poll(t);
            if (r == 11 && t.Source.Bytes[0] == 0x11)
                got.emplace_back(t.Source.Bytes[1], t.Source.Bytes[2]);
            else if (r > 0)
                invented.push_back(hexOf(
                    QByteArrayView(reinterpret_cast<const char*>(t.Payload.data()), t.PayloadLen)));
            if (got.size() >= want.size() && comm->Converter().Waiting() == 0) break;
            if (r == -1) QThread::msleep(2);
        }
        const auto miss = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
        ASSERT_EQ(got, want) << "first difference after " << (miss.first - got.begin())
                             << " telegrams";
        ASSERT_EQ(invented, std::vector<std::string>{});
        // Each stray leaves its line in the message file.
        EXPECT_GE(MessageLines().filter("Empfang ").size(), static_cast<qsizetype>(to - from));
    }
}

INSTANTIATE_TEST_SUITE_P(LengthGroups, SerialStrayLengths,
                         ::testing::Values(std::pair{0, 65}, std::pair{66, 129},
                                           std::pair{130, 193}, std::pair{194, 253}));

TEST_F(SerialConverter, UnitCommandsStatusAndEeprom) {
    tell("model 4");
    tell("fw 57");
    tell("key 60");
    tell("eeprom 16 01 02 03 04 05 06 07 08 09");
    ASSERT_TRUE(probe());

    EXPECT_TRUE(comm->SendCommand(0, kCmdStart));
    EXPECT_EQ(line("rx"), "rx 81 06 04 62 C9 01 96 02");
    EXPECT_EQ(line("cmd"), "cmd 150");
    EXPECT_TRUE(comm->SendCommand(4, kCmdStop));
    EXPECT_EQ(line("cmd"), "cmd 151");
    EXPECT_FALSE(comm->SendCommand(1003, kCmdStop));  // no LAN unit 3

    // The status query as for a ZVK unit: model 4 is the ZVK 640 PC.
    EXPECT_EQ(comm->QueryStatus(0), 0x2A);
    EXPECT_EQ(ESInfo.ModelName, "ZVK 640 PC");
    EXPECT_EQ(ESInfo.FirmwareVersion, 750);
    EXPECT_EQ(EepromKeyByte, 60);

    // EEPROM: 8 bytes come back for a count of 1; the converter checks the read guard.
    std::array<uint8_t, 8> bytes{};
    ASSERT_TRUE(comm->ReadEeprom(0, 16, 1, bytes));
    EXPECT_EQ(hexOf(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), 8)),
              "01 02 03 04 05 06 07 08");
    // From firmware 121 on the write is guarded by the unit's key, which the converter checks.
    const uint8_t data[] = {0x07, 0x08};
    EXPECT_TRUE(comm->WriteEeprom(0, 32, data));
    EXPECT_EQ(line("eeprom-write"), "eeprom-write 32 07 08");
    ASSERT_TRUE(comm->ReadEeprom(0, 32, 2, bytes));
    EXPECT_EQ(bytes[0], 0x07);
    EXPECT_EQ(bytes[1], 0x08);

    comm->SendDateTime();
    // 81 0C C9 S, sub-code 3, 01, then 20 and the date and time.
    const std::string dateTime = line("rx 81 0C C9");
    ASSERT_EQ(dateTime.size(), std::string("rx 81 0C C9 00 03 01 20 18 03 02 0D 04 05 06").size());
    EXPECT_EQ(dateTime.substr(15, 9), "03 01 20 ");

    // A silent unit: three tries, a beep after each; the clock runs fast so that 3 x 17.28 s
    // pass in about a second.
    tell("silent 1");
    const TDateTime base = Now();
    QElapsedTimer real;
    real.start();
    SetClock([&] { return base + real.elapsed() * 60 / kMSecsPerDay; });
    user.Beeps.clear();
    EXPECT_FALSE(comm->ReadEeprom(0, 16, 1, bytes));
    ResetClock();
    EXPECT_EQ(std::count(user.Beeps.begin(), user.Beeps.end(), kBeepHand), 3);
}

// The converter unplugged during use (its end of the line closed): the port is closed once with one
// message, every later send is dropped at once (one log line), nothing waits for seconds, and a
// run start after the converter is back opens it again.
TEST_F(SerialConverter, LostLineIsClosedOnceAndOpenedAgain) {
    ASSERT_TRUE(probe());
    EndByPid(sim);
    EndByPid(socat);
    TDeviceAddress target;
    target.Type = kTargetRadio;
    target.Count = 3;
    target.Bytes = {0x11, 0x22, 0x33, 0};
    const uint8_t data[] = {0x10};
    // The first failed write closes the line: it used to retry for the 4.32-s stall limit, and
    // every later telegram again.
    QElapsedTimer e;
    e.start();
    EXPECT_LT(comm->SendTelegram(target, 1, 5, data), 1);
    EXPECT_LT(e.elapsed(), 4320);
    EXPECT_FALSE(ComActive);
    TReceivedTelegram t;
    EXPECT_EQ(comm->ReceiveTelegram(t), -1);
    for (int i = 1; i < 20; ++i) {
        EXPECT_LT(comm->SendTelegram(target, 1, 5, data), 1);
        EXPECT_EQ(comm->ReceiveTelegram(t), -1);
    }
    EXPECT_FALSE(ComActive);
    EXPECT_FALSE(ESInfo.PortOpen);
    EXPECT_EQ(comm->LostInterface(), portName);
    EXPECT_EQ(
        MessageLines().filter("Verbindung zur Schnittstelle " + portName + " unterbrochen").size(),
        1);
    EXPECT_EQ(MessageLines().filter("Telegramme an sie werden verworfen").size(), 1);
    EXPECT_TRUE(user.Messages.isEmpty());  // no window per dropped telegram
    EXPECT_TRUE(user.BoxTexts().isEmpty());

    // Back on a new line, which the user stored: the run start finds it.
    QTemporaryDir again;
    QProcess socat2, sim2;
    const QString newPort = StartConverterPeer(socat2, sim2, again.path());
    ASSERT_FALSE(newPort.isEmpty());
    ESInfo.COMNAM = newPort;
    comm->ReopenInterfaceForRun();
    EXPECT_TRUE(ComActive);
    EXPECT_TRUE(comm->LostInterface().isEmpty());
    EXPECT_EQ(MessageLines().filter("wieder verbunden").size(), 1);
    EXPECT_GT(comm->SendTelegram(target, 1, 5, data), 0);
    comm.reset();
    EndByPid(sim2);
    EndByPid(socat2);
}

TEST(ComPortNames, MapToDevices) {
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"COM1", "/dev/ttyS0"},       {"com4", "/dev/ttyS3"},    {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/pts/7", "/dev/pts/7"}, {"COM0", std::nullopt},    {"/tmp/x", std::nullopt},
        {"", std::nullopt},           {"COM1;rm", std::nullopt},
    };
    for (auto [name, path] : cases) EXPECT_EQ(ComDevicePath(name), path) << name;
    // A path of the right form that is no character device cannot be opened.
    TScriptedUserPort& user = TestPort();
    TCommConF comm;
    EXPECT_LT(comm.OpenCom("/dev/ttyDoesNotExist9"), 0);
    EXPECT_FALSE(ComActive);
    EXPECT_EQ(user.Beeps, QList<unsigned>{kBeepDefault});
}

}  // namespace

// A frame that the port takes only in part is a failed send: a thermostat telegram is not recorded
// nor reported as sent, so it uses no credit.
TEST_F(SerialConverter, PartWrittenFrameIsAFailedSend) {
    ASSERT_TRUE(probe());
    TRecordingThermostatSink thermostats;
    comm->SetThermostatSink(&thermostats);
    EndByPid(socat);  // the converter's side of the line is gone
    TDeviceAddress tqw;
    tqw.Type = kTargetRadio;
    tqw.Count = 2;
    tqw.Bytes = {0x12, 0x34, 0, 0};
    const uint8_t data[] = {65, 43};
    const int result = comm->SendTelegram(tqw, 301, 6, data);
    EXPECT_LT(result, 0);
    EXPECT_TRUE(thermostats.sent.empty());
    EXPECT_EQ(comm->ThermostatSent(0).DataLen, 0);
    comm->SetThermostatSink(nullptr);
}
