// The infrared transceiver link against a UDP peer on loopback: the receive text with its control
// characters dropped and its bounds, the greeting of listed modules, commands sent, the module
// list's entries, and a key's code learnt from the first datagram.
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include "link/IRLearning.h"
#include "link/IRTrans.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/Settings.h"

namespace {

TEST(IRTransText, EntriesAndModulesAreReadAsTheTransceiversWriteThem) {
    // CR and LF are dropped from the datagram, and the rest is wrapped as "@address,text;".
    EXPECT_EQ(IRReceiveEntry("10.0.0.7", QByteArray("abc,def\r\n")), "@10.0.0.7,abc,def;");
    // The tab is dropped but ESC (0x1B) is kept, so only some control characters are removed.
    EXPECT_EQ(IRReceiveEntry("10.0.0.7", QByteArray("a\tb\x1B"
                                                    "c")),
              "@10.0.0.7,ab\x1B"
              "c;");
    // Only the first "@address,name,…;" entry counts, and leading noise is skipped. The name field
    // becomes "name [address]". An empty name or a name holding "[" yields nothing, as does text
    // with no entry.
    struct Learn {
        const char* text;
        const char* module;  // "" none
    } learns[] = {
        {"@10.0.0.7,abc,def;", "abc [10.0.0.7]"},
        {"noise@10.0.0.7,tv,play;@10.0.0.8,x,y;", "tv [10.0.0.7]"},
        {"@10.0.0.7,;", ""},
        {"@10.0.0.7,a[b,c;", ""},
        {"kein Eintrag", ""},
    };
    // value_or maps "no module" to an empty string so it can be compared with the rows marked "".
    for (const Learn& l : learns)
        EXPECT_EQ(LearnedIRModule(l.text).value_or(QString()), QString(l.module)) << l.text;
    QString name, address;
    // The "name [address]" form is split into its two out parameters.
    SplitIRModuleEntry("Wohnzimmer [192.168.1.20]", name, address);
    EXPECT_EQ(name, "Wohnzimmer");
    EXPECT_EQ(address, "192.168.1.20");
    EXPECT_EQ(IRModuleAddress("Wohnzimmer [192.168.1.20]"), "192.168.1.20");
    // Reading stops at the first empty segment, so "c [3]" after ";;" is never returned.
    EXPECT_EQ(IRModulesFromSetting("a [1];b [2];;c [3];"), (QStringList{"a [1]", "b [2]"}));
    // Every entry is followed by ";", including the last one.
    EXPECT_EQ(IRModulesToSetting({"a [1]", "b [2]"}), "a [1];b [2];");
    // ";", "[" and "]" are the delimiters of the module setting, so a field holding any of them is
    // refused.
    for (const char* bad : {"a;b", "a[b", "a]b"}) EXPECT_TRUE(IRFieldRefused(bad)) << bad;
    EXPECT_FALSE(IRFieldRefused("Wohnzimmer"));
    // The fallback 77 is returned for zero, for 70000 (above 65535) and for non-numeric text.
    // Surrounding spaces are trimmed before parsing.
    const std::pair<const char*, int32_t> ports[] = {
        {"21000", 21000}, {"0", 77}, {"70000", 77}, {"abc", 77}, {" 20999 ", 20999}};
    for (const auto& [text, port] : ports) EXPECT_EQ(IRPortFromText(text, 77), port) << text;
}

class IRTransPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        ClearMessages();
        // Port 0 lets the system choose a free loopback port for the peer.
        ASSERT_TRUE(peer.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        // The probe finds a free port for the link's own receive port. It is closed again so the
        // link can bind that port itself.
        QUdpSocket probe;
        probe.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        EinstData.IRTRANSPTE = probe.localPort();
        probe.close();
        EinstData.IRTRANSHOSTIP = QStringLiteral("127.0.0.1");
        EinstData.IRTRANSPT = peer.localPort();
        // One module is listed on loopback, so the greeting sent when the server starts reaches
        // the peer.
        EinstData.IRTRANSDEVS = QStringLiteral("Wohnzimmer [127.0.0.1];");
        // The link is created only after all its settings are in place.
        link = std::make_unique<TIRTransLink>();
    }
    void TearDown() override {
        // The link is destroyed before the settings it used are reset.
        link.reset();
        ResetSettings();
    }
    void send(const QByteArray& bytes) {
        peer.writeDatagram(bytes, QHostAddress(QStringLiteral("127.0.0.1")), link->LocalPort());
    }
    // Datagrams are collected until at least count have arrived or 3 s have passed. Fewer may be
    // returned, so callers compare the whole list.
    QList<QByteArray> received(int count) {
        QList<QByteArray> out;
        (void)QTest::qWaitFor(
            [&] {
                while (peer.hasPendingDatagrams()) out << peer.receiveDatagram().data();
                return out.size() >= count;
            },
            3000);
        return out;
    }
    QUdpSocket peer;
    std::unique_ptr<TIRTransLink> link;
};

TEST_F(IRTransPeer, DatagramsFillTheReceiveTextAndCommandsReachTheModule) {
    ASSERT_TRUE(link->StartServer());
    EXPECT_EQ(received(1), QList<QByteArray>{"\r\n"});  // the greeting of the listed module
    send("abc,def\r\n");
    send("tv,play");
    // Each entry ends with ";", so two semicolons mean both datagrams are in the text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->ReceiveText().count(u';') == 2; }, 10000));
    // TakeReceiveText returns the text and empties it, which is why nothing is waiting afterwards.
    EXPECT_EQ(link->TakeReceiveText(), "@127.0.0.1,abc,def;@127.0.0.1,tv,play;");
    EXPECT_FALSE(link->ReceiveWaiting());

    // The command reaches the peer because the peer's port is the IRTRANSPT setting.
    link->SendText("127.0.0.1", "snd tv,play");
    EXPECT_EQ(received(1), QList<QByteArray>{"snd tv,play"});
}

TEST_F(IRTransPeer, OversizedDatagramsAndAFullTextAreDroppedWithALogLine) {
    ASSERT_TRUE(link->StartServer());
    // The greeting is consumed so it does not count as a later datagram.
    received(1);
    // One byte over kIRDatagramLimit is enough to have the datagram refused.
    send(QByteArray(kIRDatagramLimit + 1, 'x'));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return MessageLines().join('\n').contains("verworfen (zu lang)"); }, 3000));
    EXPECT_TRUE(link->ReceiveText().isEmpty());
    const QByteArray chunk(1000, 'y');
    for (int i = 0; i < 8; ++i) link->Take("127.0.0.1", chunk);
    // The bound lets the text pass the limit by at most about one wrapped chunk.
    EXPECT_LT(link->ReceiveText().size(), kIRReceiveLimit + 1100);
    // The full-buffer line is logged once, however many chunks are refused.
    EXPECT_EQ(MessageLines().filter("Puffer voll").size(), 1);
    // After clearing, entries are accepted again.
    link->ClearReceiveText();
    link->Take("127.0.0.1", "tv,play");
    EXPECT_EQ(link->ReceiveText(), "@127.0.0.1,tv,play;");
}

TEST_F(IRTransPeer, ABadPortIsLoggedAndNothingStarts) {
    // 70000 is outside the port range, so StartServer refuses to bind.
    EinstData.IRTRANSPTE = 70000;
    EXPECT_FALSE(link->StartServer());
    EXPECT_FALSE(link->Active());
    EXPECT_TRUE(
        MessageLines().join('\n').contains("IRTrans-Server nicht gestartet/Ungültiger Port"));
}

// The learning of a key's code over the same peer.
class IRLearningPeer : public IRTransPeer {
protected:
    void TearDown() override {
        // The run flag is cleared so no later test sees a run in progress.
        ExecRunning = false;
        IRTransPeer::TearDown();
    }
    // A wait that has the peer send `datagrams` and waits until something arrived; it notes
    // whether the link was left to the learning meanwhile.
    TIRCodeLearning::Wait sending(QList<QByteArray> datagrams) {
        // The datagrams are sent first. Learning() is then recorded while the learning holds the
        // link, and the wait lasts up to 3 s for arrived.
        return [this, datagrams](const std::function<bool()>& arrived) {
            for (const QByteArray& d : datagrams) send(d);
            leasedDuringWait = link->Learning();
            return QTest::qWaitFor(arrived, 3000);
        };
    }
    bool leasedDuringWait = false;
};

TEST_F(IRLearningPeer, TheFirstDatagramTeachesTheCodeWhileTheLinkIsLeftToTheLearning) {
    struct Case {
        QList<QByteArray> datagrams;
        const char* code;  // nullptr: received, but no code a key can take
    };
    const Case cases[] = {
        {{"Wohnzimmer,vol_up_01\r\n"}, "vol_up_01"},
        {{"Wohnzimmer,power", "Wohnzimmer,vol_up_01"}, "power"},  // a held key repeats
        {{"Wohnzimmer,vol,0,1"}, "vol,0,1"},
        {{"Wohnzimmer,power;@10.9.9.9,tv,play"}, nullptr},  // ";" belongs to the code
        {{"Wohn[zimmer],power"}, nullptr},
        {{"ohne_Code"}, nullptr},
    };
    // One learning object is reused across all cases, so each Learn must hand the link back and
    // leave its server running.
    TIRCodeLearning learning;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datagrams.first().toStdString());
        leasedDuringWait = false;
        const TIRCodeLearning::Result r = learning.Learn(sending(c.datagrams));
        EXPECT_TRUE(leasedDuringWait);
        EXPECT_FALSE(link->Learning());
        EXPECT_TRUE(learning.ServerStarted());
        // Every case counts as received, even one whose datagram yields no code.
        ASSERT_EQ(r.Kind, TIRCodeLearning::Outcome::Received);
        if (!c.code) {
            EXPECT_FALSE(r.Receipt);
            continue;
        }
        ASSERT_TRUE(r.Receipt);
        EXPECT_EQ(r.Receipt->Address, "127.0.0.1");
        EXPECT_EQ(r.Receipt->Name, "Wohnzimmer");
        EXPECT_EQ(r.Receipt->Code, c.code);
        // What the peer sent after the first datagram is not left for the next learning.
        QTest::qWait(50);
    }
}

TEST_F(IRLearningPeer, ACancelledWaitLearnsNothingAndLeavesNothingBehind) {
    TIRCodeLearning learning;
    // The wait reports that nothing arrived without waiting at all.
    const auto cancel = [](const std::function<bool()>&) { return false; };
    EXPECT_EQ(learning.Learn(cancel).Kind, TIRCodeLearning::Outcome::NothingReceived);
    EXPECT_FALSE(link->Learning());
    // A datagram taken after the cancellation must feed neither the next Learn nor the receive
    // text.
    link->Take("127.0.0.1", "Wohnzimmer,power");  // arrived after the wait was cancelled
    EXPECT_EQ(learning.Learn(cancel).Kind, TIRCodeLearning::Outcome::NothingReceived);
    EXPECT_FALSE(link->ReceiveWaiting());
}

TEST_F(IRLearningPeer, WithoutALinkOrAServerNothingIsWaitedFor) {
    bool waited = false;
    // The lambda records that it was called and claims that something arrived.
    const auto wait = [&](const std::function<bool()>&) { return waited = true; };
    TIRCodeLearning learning;
    EinstData.IRTRANSPTE = 70000;
    // A bad receive port makes Learn fail at server start, before any waiting.
    EXPECT_EQ(learning.Learn(wait).Kind, TIRCodeLearning::Outcome::ServerFailed);
    EXPECT_FALSE(learning.ServerStarted());
    link.reset();
    // With no link, Learn returns NoLink, and neither case ever calls the wait.
    EXPECT_EQ(learning.Learn(wait).Kind, TIRCodeLearning::Outcome::NoLink);
    EXPECT_FALSE(waited);
}

TEST_F(IRLearningPeer, TheServerTheLearningStartedEndsWithItUnlessARunUsesIt) {
    const auto cancel = [](const std::function<bool()>&) { return false; };
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "during a run" : "between runs");
        TIRCodeLearning learning;
        learning.Learn(cancel);
        // Learn starts the server even when the wait is cancelled.
        ASSERT_TRUE(link->Active());
        ExecRunning = running;
        // End stops that server only when no run is using it.
        learning.End();
        EXPECT_EQ(link->Active(), running);
        EXPECT_FALSE(learning.ServerStarted());
        ExecRunning = false;
        // The server is stopped so the next iteration starts from a stopped link.
        link->StopServer();
    }
    // A server someone else started is not this learning's to end.
    ASSERT_TRUE(link->StartServer());
    TIRCodeLearning unused;
    unused.End();
    EXPECT_TRUE(link->Active());
}

}  // namespace
