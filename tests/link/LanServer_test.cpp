// The LAN server against simulated units on their own loopback addresses: scrambling both ways
// byte for byte, the rolling counter, frames joined to the LAN buffer with their source ids,
// unlisted hosts and reconnects, garbage from a unit, sends to units without slot or connection.
#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include <QTcpServer>
#include <QTest>

#include "LinkTestSupport.h"
#include "ScriptedUserPort.h"
#include "link/CommCon.h"
#include "link/CommConLan.h"
#include "link/LinkGlobals.h"
#include "link/LinkReset.h"
#include "model/GlobalDefs.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/SimpleClient.h"
#include "peers/LanUnitPeer.h"

namespace {

bool logged(const QString& part) {
    for (const QString& line : MessageLines())
        if (line.contains(part)) return true;
    return false;
}

int countLogged(const QString& part) {
    int n = 0;
    for (const QString& line : MessageLines())
        if (line.contains(part)) ++n;
    return n;
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return probe.serverPort();
}

std::shared_ptr<TSimpleClient> addUnit(int index, const QString& name, const QString& ip,
                                       const QString& password) {
    auto u = std::make_shared<TSimpleClient>();
    u->Index = static_cast<int16_t>(index);
    u->Name = name;
    u->IPAddress = ip;
    u->Password = password;
    u->Info = QStringLiteral("LAN");
    WLIFList.AddObject(LanUnitKey(*u), u);
    return u;
}

// A plain frame: 81 L type sum payload, with its checksum.
QByteArray plain(const char* typeAndPayload) {
    QByteArray body = hex(typeAndPayload);
    QByteArray f;
    f += char(0x81);
    f += char(body.size() + 1);
    f += body[0];
    f += char(0);
    f += body.mid(1);
    SealFrame(f);
    return f;
}

TEST(LanScramble, BytesFollowTheCounterRandomByteAndPasswordStream) {
    const QByteArray f = hex("81 06 04 00 05 01 07 09");  // L = 6
    struct Case {
        const char* password;
        uint8_t counter, r;
        const char* expected;
    } cases[] = {
        // Without a password only R is applied; byte 3 is counter xor R.
        {"", 7, 0x10, "81 08 10 17 14 10 15 11 17 19"},
        // "abc": byte 3 with 'a', F2 with 'b', F3 with 'c', F4 with 'a' again.
        {"abc", 7, 0x10, "81 08 10 76 76 73 74 73 74 78"},
    };
    for (const Case& c : cases) {
        const QByteArray s = ScrambleLanFrame(f, c.counter, c.r, QByteArray(c.password));
        EXPECT_EQ(hexOf(s), hexOf(hex(c.expected))) << c.password;
        const auto back = UnscrambleLanBody(QByteArrayView(s).sliced(2), QByteArray(c.password));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Counter, c.counter);
        EXPECT_EQ(hexOf(back->Body), hexOf(f.mid(2)));
    }
    // Only the first ten characters of a password scramble.
    EXPECT_EQ(LanPasswordBytes(QStringLiteral("0123456789XYZ")), QByteArray("0123456789"));
    // A frame whose length byte lies is not sent at all.
    EXPECT_TRUE(ScrambleLanFrame(hex("81 09 04 00 05"), 1, 1, "x").isEmpty());
}

TEST(LanScramble, CounterSkips255AndPortTextsAreBounded) {
    uint8_t c = 0;
    for (int i = 1; i <= 254; ++i) {
        c = NextLanCounter(c);
        ASSERT_EQ(c, i);
    }
    EXPECT_EQ(NextLanCounter(c), 0);
    const std::pair<const char*, int32_t> ports[] = {
        {"", 21},  {"  ", 21},    {"9099", 9099}, {" 901 ", 901},   {"abc", -1},
        {"0", -1}, {"70000", -1}, {"-5", -1},     {"65535", 65535},
    };
    for (const auto& [text, port] : ports) EXPECT_EQ(LanPortFromText(text), port) << text;
    EXPECT_EQ(DottedIPv4(QHostAddress(QStringLiteral("::ffff:192.168.1.5"))),
              QStringLiteral("192.168.1.5"));
}

class LanServerPeers : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        ResetLinkGlobals();
        ClearMessages();
        SetLinkSleeper([](int) {});
        comm = std::make_unique<TCommConF>();
        server = std::make_unique<TLanServer>(*comm);
        uint8_t r = 0x20;
        server->RandomByte = [r]() mutable { return r++; };
        flur = addUnit(1, QStringLiteral("Flur"), QStringLiteral("127.0.0.2"),
                       QStringLiteral("geheim"));
        keller = addUnit(2, QStringLiteral("Keller"), QStringLiteral("127.0.0.3"),
                         QStringLiteral("abc"));
        EinstData.WLHOSTIP = QStringLiteral("127.0.0.1");
        EinstData.WLHOSTPT = freePort();
        ASSERT_TRUE(server->StartLanServer());
    }
    void TearDown() override {
        server.reset();
        comm.reset();
        SetLinkSleeper({});
        WLIFList.Clear();
        ResetLinkGlobals();
    }
    bool waitFor(const std::function<bool()>& done, int ms = 3000) {
        return QTest::qWaitFor(done, ms);
    }
    // The next LAN buffer entry: its source id and the L bytes (id low byte, checksum, payload).
    std::pair<int, QByteArray> nextEntry() {
        std::array<uint8_t, 256> out{};
        int source = 0;
        int L = -1;
        waitFor([&] {
            L = comm->ReadLanFrame(out, source);
            return L > 0;
        });
        return {source, L > 0 ? QByteArray(reinterpret_cast<char*>(out.data()), L) : QByteArray()};
    }

    TScriptedUserPort& user = TestPort();
    std::unique_ptr<TCommConF> comm;
    std::unique_ptr<TLanServer> server;
    std::shared_ptr<TSimpleClient> flur, keller;
};

TEST_F(LanServerPeers, FramesBothWaysByteForByteWithTheRollingCounter) {
    TLanUnitPeer one(QStringLiteral("127.0.0.2"), "geheim");
    TLanUnitPeer two(QStringLiteral("127.0.0.3"), "abc");
    ASSERT_TRUE(one.Connect(server->ListenPort()));
    ASSERT_TRUE(two.Connect(server->ListenPort()));
    ASSERT_TRUE(waitFor([&] { return server->ConnectedCount() == 2; }));
    EXPECT_TRUE(server->LanUnit1Connected());
    EXPECT_TRUE(waitFor([] { return EinstData.MAIN == 1; }));  // no USB or serial unit is open
    EXPECT_TRUE(
        waitFor([] { return logged(QStringLiteral("Client angemeldet: Flur [127.0.0.2]")); }));

    // Unit 1 reports with counter 40; the next frame sent to it carries 41.
    const QByteArray report = plain("04 05 01 07 2A 00 01");
    one.SendFrame(report, 40, 0x5C);
    auto [source, entry] = nextEntry();
    EXPECT_EQ(source, 1001);
    EXPECT_EQ(hexOf(entry), hexOf(QByteArray(1, char(0xE9)) + report.mid(3)));
    ASSERT_TRUE(waitFor([&] { return server->RollCounter(1) == 40; }));

    const QByteArray command = BuildUnitCommandFrame(kCmdStart);
    EXPECT_EQ(server->SendLanFrame(1001, command), command.size());
    auto got = one.Take(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].counter, 41);
    EXPECT_EQ(hexOf(got[0].plain), hexOf(command));
    EXPECT_EQ(hexOf(got[0].raw), hexOf(one.Scramble(command, 41, 0x20)));

    // Unit 2, length byte 10, a unit frame (0xC9): entry L = 8 from 3002.
    const QByteArray status = plain("C9 02 1F 04 11 00 01");
    ASSERT_EQ(status.size(), 10);
    two.SendFrame(status, 3, 0x77);
    std::tie(source, entry) = nextEntry();
    EXPECT_EQ(source, 3002);
    EXPECT_EQ(entry.size(), 8);
    // The counter runs on from the one the unit sent.
    for (int i = 0; i < 3; ++i) server->SendLanFrame(3002, command);
    got = two.Take(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].counter, 4);
    EXPECT_EQ(got[2].counter, 6);
}

TEST_F(LanServerPeers, UnlistedHostsAreRefusedAndClosedAndReconnectsReplaceTheOldConnection) {
    TLanUnitPeer stranger(QStringLiteral("127.0.0.9"), "");
    ASSERT_TRUE(stranger.Connect(server->ListenPort()));
    EXPECT_TRUE(stranger.ClosedByServer());
    EXPECT_TRUE(waitFor([] {
        return logged(QStringLiteral("Ungültiger Anmeldeversuch von IP-Adresse:127.0.0.9"));
    }));
    EXPECT_EQ(server->ConnectedCount(), 0);

    TLanUnitPeer first(QStringLiteral("127.0.0.2"), "geheim");
    TLanUnitPeer again(QStringLiteral("127.0.0.2"), "geheim");
    ASSERT_TRUE(first.Connect(server->ListenPort()));
    ASSERT_TRUE(waitFor([&] { return server->ConnectedCount() == 1; }));
    ASSERT_TRUE(again.Connect(server->ListenPort()));
    EXPECT_TRUE(first.ClosedByServer());
    // The old connection's end leaves the new one connected, and the count is the units'.
    QTest::qWait(100);
    EXPECT_EQ(server->ConnectedCount(), 1);
    EXPECT_TRUE(server->UnitReady(1));
    server->SendLanFrame(1001, BuildUnitCommandFrame(kCmdStop));
    EXPECT_EQ(again.Take(1).size(), 1u);

    // The unit goes: its slot stays, so sending gives -5; a unit never seen has none (-6).
    again.Disconnect();
    ASSERT_TRUE(waitFor([&] { return server->ConnectedCount() == 0; }));
    EXPECT_TRUE(
        waitFor([] { return logged(QStringLiteral("Client automatisch abgemeldet: 127.0.0.2")); }));
    EXPECT_EQ(server->SendLanFrame(1001, BuildUnitCommandFrame(kCmdStop)), -5);
    EXPECT_EQ(server->SendLanFrame(3002, BuildUnitCommandFrame(kCmdStop)), -6);
    EXPECT_EQ(user.Messages,
              (QStringList{"Client-Index 1 nicht bereit", "Client-Index 2 nicht bereit"}));
}

TEST_F(LanServerPeers, GarbageHalfFramesAndWrongPasswordsNeverReachTheObjects) {
    TLanUnitPeer one(QStringLiteral("127.0.0.2"), "falsch");
    ASSERT_TRUE(one.Connect(server->ListenPort()));
    ASSERT_TRUE(waitFor([&] { return server->ConnectedCount() == 1; }));
    one.SendRaw(hex("00 11 22 81 03 81 40 33"));  // noise, impossible lengths
    // A frame under the wrong password unscrambles into a frame with a wrong checksum.
    one.SendFrame(plain("04 05 01 07 2A 00 01"), 1, 0x33);
    ASSERT_TRUE(waitFor([&] { return server->FramesTaken() == 1; }));
    TReceivedTelegram t;
    EXPECT_EQ(comm->ReceiveTelegram(t), -2);
    EXPECT_TRUE(logged(QStringLiteral("Empfang LAN: Rahmen mit falscher Prüfsumme verworfen")));
    EXPECT_GE(server->FramesDropped(), 2u);

    // Half a frame waits for its rest; a unit that never finishes it holds nothing else up.
    // Whole frames, however they are cut into reads, count as no drop.
    const uint64_t droppedBefore = server->FramesDropped();
    const QByteArray f = one.Scramble(plain("04 05 01 07 2A 00 01"), 2, 0x44);
    one.SendRaw(f.left(5));
    QTest::qWait(100);
    EXPECT_EQ(server->FramesTaken(), 1u);
    one.SendRaw(f.mid(5));
    EXPECT_TRUE(waitFor([&] { return server->FramesTaken() == 2; }));
    EXPECT_EQ(server->FramesDropped(), droppedBefore);
}

TEST_F(LanServerPeers, AConnectStormLeavesNoConnectionOpen) {
    std::vector<std::unique_ptr<TLanUnitPeer>> storm;
    for (int i = 0; i < 60; ++i) {
        storm.push_back(std::make_unique<TLanUnitPeer>(QStringLiteral("127.0.0.9"), ""));
        storm.back()->Connect(server->ListenPort(), 1000);
    }
    EXPECT_TRUE(waitFor(
        [&] {
            return countLogged(QStringLiteral("Ungültiger Anmeldeversuch")) == 60 &&
                   server->OpenConnections() == 0;
        },
        5000));
    EXPECT_EQ(server->ConnectedCount(), 0);
}

TEST_F(LanServerPeers, BadPortsAndATakenPortAreLoggedAndRefused) {
    TLanServer other(*comm);
    for (int32_t port : {0, 70000, -1}) {
        EinstData.WLHOSTPT = port;
        EXPECT_FALSE(other.StartLanServer());
    }
    EXPECT_EQ(countLogged(QStringLiteral("LAN-Server nicht gestartet/Ungültiger Port")), 3);
    EinstData.WLHOSTPT = server->ListenPort();
    EXPECT_FALSE(other.StartLanServer());
    EXPECT_TRUE(
        logged(QStringLiteral("LAN-Server nicht gestartet/Adresse und Port werden schon benutzt")));
}

// A burst from two units, each sending thousands of frames at once, arrives whole and in order
// when the GUI side takes at most 64 entries for each wake-up, as the run's poll does: the LAN
// thread wakes it, and it is woken again while entries are left.
TEST_F(LanServerPeers, ABurstFromSeveralUnitsIsDrainedWithoutLoss) {
    constexpr int kFrames = 6000;
    TLanUnitPeer one(QStringLiteral("127.0.0.2"), "geheim");
    TLanUnitPeer two(QStringLiteral("127.0.0.3"), "abc");
    ASSERT_TRUE(one.Connect(server->ListenPort()));
    ASSERT_TRUE(two.Connect(server->ListenPort()));
    ASSERT_TRUE(waitFor([&] { return server->ConnectedCount() == 2; }));

    std::map<int, std::vector<int>> got;  // source id -> sequence numbers in arrival order
    int wakeUps = 0;
    QObject::connect(comm.get(), &TCommConF::LanData, comm.get(), [&] {
        ++wakeUps;
        std::array<uint8_t, 256> out{};
        int source = 0;
        for (int i = 0; i < 64; ++i) {
            const int L = comm->ReadLanFrame(out, source);
            if (L < 0) break;
            if (L == 8) got[source].push_back(out[6] << 8 | out[7]);
        }
    });
    const auto burst = [](TLanUnitPeer& unit) {
        QByteArray all;
        for (int n = 0; n < kFrames; ++n) {
            QByteArray f = plain("04 05 01 07 2A 00 00");
            f[8] = char(n >> 8);
            f[9] = char(n & 0xFF);
            SealFrame(f);
            all += unit.Scramble(f, static_cast<uint8_t>(n % 255), 0x31);
        }
        unit.SendRaw(all);
    };
    burst(one);
    burst(two);
    const auto total = [&] { return got[1001].size() + got[1002].size(); };
    EXPECT_TRUE(waitFor([&] { return total() == 2u * kFrames; }, 30000)) << total();
    std::vector<int> inOrder(kFrames);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(got[1001], inOrder);
    EXPECT_EQ(got[1002], inOrder);
    EXPECT_FALSE(logged(QStringLiteral("Pufferüberlauf")));
    EXPECT_GT(wakeUps, 0);
}

// A radio frame with length byte L (bytes after it) whose payload bytes all carry `tag`.
QByteArray frameOfLength(int L, uint8_t tag) {
    QByteArray f(L + 2, char(tag));
    f[0] = char(kFrameStart);
    f[1] = char(L);
    f[2] = char(0x04);
    SealFrame(f);
    return f;
}

// What a LAN buffer entry must hold for a plain frame: the checksum and the payload.
QByteArray entryTail(const QByteArray& plainFrame) {
    return plainFrame.mid(3);
}

// A unit's longest frame among short ones, sent at once, scrambled and not: the reader delivers
// every frame the server took, from every unit, in order.
TEST_F(LanServerPeers, ALongFrameAmongShortOnesCostsNothing) {
    for (const bool scrambled : {false, true}) {
        SCOPED_TRACE(scrambled ? "scrambled" : "plain");
        server->SetScrambling(scrambled);
        TLanUnitPeer one(QStringLiteral("127.0.0.2"), "geheim");
        TLanUnitPeer two(QStringLiteral("127.0.0.3"), "abc");
        ASSERT_TRUE(one.Connect(server->ListenPort()));
        ASSERT_TRUE(two.Connect(server->ListenPort()));
        ASSERT_TRUE(waitFor([&] { return server->ConnectedCount() == 2; }));
        // Length bytes on the wire 10, 20, 10: scrambling adds two bytes to the plain frame.
        const int shrink = scrambled ? 2 : 0;
        const QByteArray frames[] = {frameOfLength(10 - shrink, 1), frameOfLength(20 - shrink, 2),
                                     frameOfLength(10 - shrink, 3)};
        QByteArray burst;
        for (const QByteArray& f : frames) burst += scrambled ? one.Scramble(f, 1, 0x31) : f;
        ASSERT_EQ(uint8_t(burst[1 + frames[0].size() + shrink]), 20);
        one.SendRaw(burst);
        const QByteArray other = frameOfLength(10 - shrink, 4);
        two.SendRaw(scrambled ? two.Scramble(other, 1, 0x32) : other);

        std::map<int, std::vector<std::string>> got;
        for (int i = 0; i < 4; ++i) {
            const auto [source, entry] = nextEntry();
            ASSERT_FALSE(entry.isEmpty()) << i;
            got[source].push_back(hexOf(entry.mid(1)));
        }
        EXPECT_EQ(got[1001], (std::vector<std::string>{hexOf(entryTail(frames[0])),
                                                       hexOf(entryTail(frames[1])),
                                                       hexOf(entryTail(frames[2]))}));
        EXPECT_EQ(got[1002], std::vector<std::string>{hexOf(entryTail(other))});
        EXPECT_TRUE(comm->LanRxBuffer().Empty());
        EXPECT_FALSE(logged(QStringLiteral("unzulässiger Länge")));
        one.Disconnect();
        two.Disconnect();
        ASSERT_TRUE(waitFor([&] { return server->ConnectedCount() == 0; }));
    }
}

// Every length byte 0 to 255 between two good frames, all in one burst through the socket: a
// frame the server takes (6 to 20) is delivered, any other is skipped and logged, and neither
// costs a good frame, not even where the impossible length byte is itself a start byte. A lone
// start byte before a frame costs nothing either.
TEST_F(LanServerPeers, EveryLengthByteDeliversOrSkipsOnlyItsOwnFrame) {
    server->SetScrambling(false);
    TLanUnitPeer one(QStringLiteral("127.0.0.2"), "geheim");
    ASSERT_TRUE(one.Connect(server->ListenPort()));
    ASSERT_TRUE(waitFor([&] { return server->ConnectedCount() == 1; }));

    QByteArray burst;
    std::vector<std::string> want;
    const auto good = [&](uint8_t tag) {
        const QByteArray f = frameOfLength(10, tag);
        burst += f;
        want.push_back(hexOf(entryTail(f)));
    };
    for (int M = 0; M <= 255; ++M) {
        good(uint8_t(M));
        if (M >= TLanServer::kMinLength && M <= TLanServer::kMaxLength) {
            const QByteArray f = frameOfLength(M, 0x55);
            burst += f;
            want.push_back(hexOf(entryTail(f)));
        } else {
            // Zeros after the length byte: no start byte among them.
            burst += char(kFrameStart);
            burst += char(M);
            burst += QByteArray(M, '\0');
        }
    }
    burst += char(kFrameStart);
    good(0xEE);

    one.SendRaw(burst);
    std::vector<std::string> got;
    while (got.size() < want.size()) {
        const auto [source, entry] = nextEntry();
        if (entry.isEmpty()) break;
        EXPECT_EQ(source, 1001);
        got.push_back(hexOf(entry.mid(1)));
    }
    EXPECT_EQ(got, want);
    EXPECT_TRUE(comm->LanRxBuffer().Empty());
    EXPECT_TRUE(waitFor([] { return logged(QStringLiteral("Rahmen mit unzulässiger Länge")); }));
    // The reader itself never had to throw an entry away.
    EXPECT_FALSE(logged(QStringLiteral("Empfang LAN: Rahmen mit unzulässiger Länge")));
}

// Two units send at once, a byte per write and their bytes interleaved, so that every frame and
// every impossible length byte is cut at each place a read can end: each unit's 10, 20 and 10
// byte frames arrive whole and in order, and the bad start bytes cost nothing else.
TEST_F(LanServerPeers, FramesCutIntoSingleBytesFromTwoUnitsArriveWhole) {
    server->SetScrambling(false);
    TLanUnitPeer one(QStringLiteral("127.0.0.2"), "geheim");
    TLanUnitPeer two(QStringLiteral("127.0.0.3"), "abc");
    ASSERT_TRUE(one.Connect(server->ListenPort()));
    ASSERT_TRUE(two.Connect(server->ListenPort()));
    ASSERT_TRUE(waitFor([&] { return server->ConnectedCount() == 2; }));
    std::map<int, std::vector<std::string>> want;
    QByteArray bursts[2];
    for (int u = 0; u < 2; ++u) {
        const uint8_t tag = uint8_t(0x10 * (u + 1));
        const QByteArray frames[] = {frameOfLength(10, tag), frameOfLength(20, tag + 1),
                                     frameOfLength(10, tag + 2)};
        // A start byte whose length byte is a start byte, one too long, and a lone one.
        bursts[u] = QByteArray::fromHex("8181") + frames[0] + QByteArray::fromHex("8115") +
                    frames[1] + QByteArray::fromHex("81") + frames[2];
        for (const QByteArray& f : frames) want[1001 + u].push_back(hexOf(entryTail(f)));
    }
    for (qsizetype i = 0; i < bursts[0].size(); ++i) {
        one.SendRaw(bursts[0].mid(i, 1));
        two.SendRaw(bursts[1].mid(i, 1));
        QTest::qWait(1);
    }
    std::map<int, std::vector<std::string>> got;
    for (int i = 0; i < 6; ++i) {
        const auto [source, entry] = nextEntry();
        ASSERT_FALSE(entry.isEmpty()) << i;
        got[source].push_back(hexOf(entry.mid(1)));
    }
    EXPECT_EQ(got, want);
    EXPECT_TRUE(comm->LanRxBuffer().Empty());
}

// A stray start byte whose length byte the server would take (6 to 20) makes a frame of the good
// frames' bytes behind it. Its checksum fails, so only its start byte may be spent: every good
// frame after it still arrives, in order, plain and scrambled; the stray frames come as failed.
TEST_F(LanServerPeers, StrayStartBytesCostNoGoodFrameBehindThem) {
    struct Case {
        const char* what;
        const char* before;   // sent ahead of the good frames
        const char* between;  // sent between the first and the second good frame
    };
    const Case cases[] = {
        {"one stray byte and a length", "81 06", ""},
        {"the longest length", "81 14", ""},
        {"several stray bytes", "81 81 81 07 81 09", ""},
        {"garbage around a stray byte", "00 11 81 08 22", ""},
        {"a stray byte between two frames", "", "81 0C"},
        {"a frame cut short by the next one", "", "81 0A 04 5A 01 02"},
    };
    TLanUnitPeer one(QStringLiteral("127.0.0.2"), "geheim");
    ASSERT_TRUE(one.Connect(server->ListenPort()));
    ASSERT_TRUE(waitFor([&] { return server->ConnectedCount() == 1; }));
    uint8_t tag = 0x10;
    for (const bool scrambled : {false, true}) {
        server->SetScrambling(scrambled);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (scrambled ? ", scrambled" : ", plain"));
            std::vector<QByteArray> frames;
            for (const int L : {10, 8, 12}) frames.push_back(frameOfLength(L, tag++));
            const auto wire = [&](const QByteArray& f) {
                return scrambled ? one.Scramble(f, tag, 0x40 + tag) : f;
            };
            QByteArray burst = hex(c.before) + wire(frames[0]) + hex(c.between);
            std::vector<std::string> want{hexOf(entryTail(frames[0]))};
            for (size_t i = 1; i < frames.size(); ++i) {
                burst += wire(frames[i]);
                want.push_back(hexOf(entryTail(frames[i])));
            }
            one.SendRaw(burst);
            std::vector<std::string> got;
            while (got.size() < want.size()) {
                const auto [source, entry] = nextEntry();
                if (entry.isEmpty()) break;
                // Entry and frame body differ only in the first byte, which no checksum covers.
                if (FrameSumHolds(entry)) got.push_back(hexOf(entry.mid(1)));
            }
            EXPECT_EQ(got, want);
        }
    }
}

// Stray bytes before and between good frames, plain and scrambled, through a real connection:
// every good frame arrives once and in order, no entry the parse would accept comes from bytes
// the unit did not send as a frame, and a frame behind a stray length is not held back for as
// long as the unit stays quiet, nor lost when it disconnects.
TEST_F(LanServerPeers, StrayFramesLoseNoGoodFrameAndHoldNoneBack) {
    TLanUnitPeer one(QStringLiteral("127.0.0.2"), "geheim");
    uint8_t tag = 0x10;
    // A frame whose checksum byte is 0 although its sum is not, as a unit may send.
    const auto unchecked = [](QByteArray f) {
        f[3] = 0;
        return f;
    };
    for (const bool scrambled : {false, true}) {
        server->SetScrambling(scrambled);
        ASSERT_TRUE(one.Connect(server->ListenPort()));
        ASSERT_TRUE(waitFor([&] { return server->ConnectedCount() == 1; }));
        const auto wire = [&](const QByteArray& f) {
            return scrambled ? one.Scramble(f, tag, 0x40 + tag) : f;
        };
        // 81 M, then what unscrambles to type 04 and checksum 0: a stray unchecked frame whose
        // body is taken from the good frames behind it.
        const auto strayUnchecked = [&](int M) {
            QByteArray f = wire(hex("81 02 04 00"));
            f[1] = char(M);
            return f.left(scrambled ? 6 : 4);
        };
        struct Case {
            QString what;
            QByteArray before;             // ahead of the good frames
            std::vector<QByteArray> good;  // the good frames, sent after it
            QByteArray beforeLast;         // between the last good frame and the one before
            bool quietThenGone = false;    // the unit stays quiet, then disconnects
        };
        std::vector<Case> cases;
        const auto frames = [&](int n) {
            std::vector<QByteArray> out;
            for (int i = 0; i < n; ++i) out.push_back(frameOfLength(8 + i % 5, tag++));
            return out;
        };
        for (const int M : {6, 7, 10, 13, 17, 20})
            cases.push_back({QStringLiteral("stray unchecked frame, length %1").arg(M),
                             strayUnchecked(M), frames(20)});
        for (const bool gone : {false, true}) {
            // Frame A, a stray 81 14, frame C: the stray length reaches past C.
            cases.push_back({gone ? "81 14 before the last frame, then the unit goes"
                                  : "81 14 before the last frame, then the unit is quiet",
                             {},
                             frames(2),
                             hex("81 14"),
                             gone});
        }
        std::vector<QByteArray> kept = frames(5);
        kept[1] = unchecked(kept[1]);
        kept[4] = unchecked(kept[4]);
        cases.push_back({"unchecked frames the unit sends, between and at the end", {}, kept});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what.toStdString() + (scrambled ? ", scrambled" : ", plain"));
            if (!one.Connected()) {
                ASSERT_TRUE(one.Connect(server->ListenPort()));
                ASSERT_TRUE(waitFor([&] { return server->ConnectedCount() == 1; }));
            }
            QByteArray burst = c.before;
            std::vector<std::string> want;
            for (size_t i = 0; i < c.good.size(); ++i) {
                if (i + 1 == c.good.size()) burst += c.beforeLast;
                burst += wire(c.good[i]);
                want.push_back(hexOf(entryTail(c.good[i])));
            }
            one.SendRaw(burst);
            if (c.quietThenGone) {
                QTest::qWait(50);
                one.Disconnect();
            }
            std::vector<std::string> got;
            while (got.size() < want.size()) {
                const auto [source, entry] = nextEntry();
                if (entry.isEmpty()) break;
                // Entry and frame body differ only in the first byte, which no checksum covers.
                if (FrameSumHolds(entry)) got.push_back(hexOf(entry.mid(1)));
            }
            EXPECT_EQ(got, want);
            // Nothing the parse would accept is left behind the good frames.
            QTest::qWait(100);
            while (true) {
                const auto [source, entry] = [&] {
                    std::array<uint8_t, 256> out{};
                    int src = 0;
                    const int L = comm->ReadLanFrame(out, src);
                    return std::pair{src, L > 0 ? QByteArray(reinterpret_cast<char*>(out.data()), L)
                                                : QByteArray()};
                }();
                if (entry.isEmpty()) break;
                EXPECT_FALSE(FrameSumHolds(entry)) << hexOf(entry);
            }
        }
        one.Disconnect();
        ASSERT_TRUE(waitFor([&] { return server->ConnectedCount() == 0; }));
    }
}

// Every length byte a stray start byte may carry (0 to 25, of which the server takes 6 to 20), in
// each of its faces, before good frames from a unit, plain and scrambled, through a real
// connection: the stray's end falls on every place in and between the frames, among them a start
// byte inside a frame (scrambled too: the random byte is picked so that one lies there) and a
// span whose bytes, as the reader unscrambles them, sum to 0. Every good frame arrives once and in
// order, and no entry the parse would accept comes from anything else.
TEST_F(LanServerPeers, EveryStrayLengthLosesNoFrameAndInventsNone) {
    TLanUnitPeer one(QStringLiteral("127.0.0.2"), "geheim");
    const QByteArray password = "geheim";
    ASSERT_TRUE(one.Connect(server->ListenPort()));
    ASSERT_TRUE(waitFor([&] { return server->ConnectedCount() == 1; }));
    for (const bool scrambled : {false, true}) {
        SCOPED_TRACE(scrambled ? "scrambled" : "plain");
        server->SetScrambling(scrambled);
        uint8_t counter = 0;
        // A good frame on the wire, with a start byte among its scrambled bytes where a random
        // byte can put one.
        const auto wire = [&](const QByteArray& f) {
            if (!scrambled) return f;
            ++counter;
            for (int r = 1; r <= 253; ++r) {
                const QByteArray w = one.Scramble(f, counter, uint8_t(r));
                if (uint8_t(w[13]) == kFrameStart) return w;
            }
            return one.Scramble(f, counter, 0x40);
        };
        // The stray of length byte M in its face before the wire bytes `behind`; empty where it
        // would be a whole frame of its own.
        const auto strayBefore = [&](StrayForm form, int M, const QByteArray& behind) {
            if (!scrambled) return StrayBefore(form, M, behind);
            QByteArray stray = hex("81");
            stray += char(M);
            if (form == StrayForm::LengthOnly) return stray;
            // R, the counter, then what unscrambles to type 04 and checksum 0.
            stray = one.Scramble(hex("81 03 04 00 00"), 0x33, 0x5A);
            stray[1] = char(M);
            if (form == StrayForm::Unchecked) return stray.left(6);
            // A length the server never takes has no sum to speak of.
            if (M < TLanServer::kMinLength || M > TLanServer::kMaxLength) return stray;
            for (int x = 0; x < 256; ++x) {
                stray[6] = char(x);
                const QByteArray whole = (stray + behind).left(M + 2);
                const auto un = UnscrambleLanBody(whole.mid(2), password);
                if (whole.size() == M + 2 && un && un->Body[1] == 0 &&
                    FrameChecksum(un->Body.mid(2)) == 0)
                    return stray;
            }
            ADD_FAILURE() << "no zero-sum stray of length " << M;
            return QByteArray();
        };
        QByteArray burst;
        std::vector<std::string> want;
        int b = 0;
        for (int M = 0; M <= 25; ++M)
            for (const StrayForm form : kStrayForms) {
                ++b;
                QByteArray goods;
                std::vector<std::string> wanted;
                for (int k = 1; k <= 3; ++k) {
                    const QByteArray f = KeyFrame(b, k);
                    goods += wire(f);
                    wanted.push_back(hexOf(entryTail(f)));
                }
                const QByteArray stray = strayBefore(form, M, goods);
                if (stray.isEmpty()) continue;
                burst += stray + goods;
                want.insert(want.end(), wanted.begin(), wanted.end());
            }
        one.SendRaw(burst);
        std::vector<std::string> got;
        while (got.size() < want.size()) {
            const auto [source, entry] = nextEntry();
            if (entry.isEmpty()) break;
            if (FrameSumHolds(entry)) got.push_back(hexOf(entry.mid(1)));
        }
        const auto miss = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
        EXPECT_EQ(got, want) << "first difference after " << (miss.first - got.begin());
        QTest::qWait(100);
        for (;;) {
            std::array<uint8_t, 256> out{};
            int src = 0;
            const int L = comm->ReadLanFrame(out, src);
            if (L <= 0) break;
            const QByteArray entry(reinterpret_cast<char*>(out.data()), L);
            EXPECT_FALSE(FrameSumHolds(entry)) << hexOf(entry);
        }
    }
}

// Entries a full buffer throws away are logged with the number of telegrams lost.
TEST_F(LanServerPeers, ALossIsLoggedWithItsCount) {
    TLanRxBuffer& lan = comm->LanRxBuffer();
    const QByteArray body = hex("04 00 01 01 05 01 11 22 33 00 07");  // 16 bytes an entry
    const int fit = TLanRxBuffer::kSize / (body.size() + TLanRxBuffer::kEntryExtra);
    for (int i = 0; i < fit + 1; ++i) ASSERT_TRUE(lan.AppendFrame(1001, body));
    std::array<uint8_t, 256> out{};
    int source = 0;
    EXPECT_EQ(comm->ReadLanFrame(out, source), 11);
    EXPECT_TRUE(
        logged(QStringLiteral("Empfang LAN: Pufferüberlauf, %1 Telegramme verworfen (%2 Byte)")
                   .arg(fit)
                   .arg(fit * 16)));
}

}  // namespace
