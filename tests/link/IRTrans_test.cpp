// The infrared transceiver link against a UDP peer on loopback: the receive text with its control
// characters dropped and its bounds, the greeting of listed modules, commands sent, and the module
// list's entries.
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include "link/IRTrans.h"
#include "model/MsgLog.h"
#include "model/Settings.h"

namespace {

TEST(IRTransText, EntriesAndModulesAreReadAsTheTransceiversWriteThem) {
    EXPECT_EQ(IRReceiveEntry("10.0.0.7", QByteArray("abc,def\r\n")), "@10.0.0.7,abc,def;");
    EXPECT_EQ(IRReceiveEntry("10.0.0.7", QByteArray("a\tb\x1B"
                                                    "c")),
              "@10.0.0.7,ab\x1B"
              "c;");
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
    for (const Learn& l : learns)
        EXPECT_EQ(LearnedIRModule(l.text).value_or(QString()), QString(l.module)) << l.text;
    QString name, address;
    SplitIRModuleEntry("Wohnzimmer [192.168.1.20]", name, address);
    EXPECT_EQ(name, "Wohnzimmer");
    EXPECT_EQ(address, "192.168.1.20");
    EXPECT_EQ(IRModuleAddress("Wohnzimmer [192.168.1.20]"), "192.168.1.20");
    EXPECT_EQ(IRModulesFromSetting("a [1];b [2];;c [3];"), (QStringList{"a [1]", "b [2]"}));
    EXPECT_EQ(IRModulesToSetting({"a [1]", "b [2]"}), "a [1];b [2];");
    for (const char* bad : {"a;b", "a[b", "a]b"}) EXPECT_TRUE(IRFieldRefused(bad)) << bad;
    EXPECT_FALSE(IRFieldRefused("Wohnzimmer"));
    const std::pair<const char*, int32_t> ports[] = {
        {"21000", 21000}, {"0", 77}, {"70000", 77}, {"abc", 77}, {" 20999 ", 20999}};
    for (const auto& [text, port] : ports) EXPECT_EQ(IRPortFromText(text, 77), port) << text;
}

class IRTransPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        ClearMessages();
        ASSERT_TRUE(peer.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        QUdpSocket probe;
        probe.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        EinstData.IRTRANSPTE = probe.localPort();
        probe.close();
        EinstData.IRTRANSHOSTIP = QStringLiteral("127.0.0.1");
        EinstData.IRTRANSPT = peer.localPort();
        EinstData.IRTRANSDEVS = QStringLiteral("Wohnzimmer [127.0.0.1];");
        link = std::make_unique<TIRTransLink>();
    }
    void TearDown() override {
        link.reset();
        ResetSettings();
    }
    void send(const QByteArray& bytes) {
        peer.writeDatagram(bytes, QHostAddress(QStringLiteral("127.0.0.1")), link->LocalPort());
    }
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->ReceiveText().count(u';') == 2; }, 10000));
    EXPECT_EQ(link->TakeReceiveText(), "@127.0.0.1,abc,def;@127.0.0.1,tv,play;");
    EXPECT_FALSE(link->ReceiveWaiting());

    link->SendText("127.0.0.1", "snd tv,play");
    EXPECT_EQ(received(1), QList<QByteArray>{"snd tv,play"});
}

TEST_F(IRTransPeer, OversizedDatagramsAndAFullTextAreDroppedWithALogLine) {
    ASSERT_TRUE(link->StartServer());
    received(1);
    send(QByteArray(kIRDatagramLimit + 1, 'x'));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return MessageLines().join('\n').contains("verworfen (zu lang)"); }, 3000));
    EXPECT_TRUE(link->ReceiveText().isEmpty());
    const QByteArray chunk(1000, 'y');
    for (int i = 0; i < 8; ++i) link->Take("127.0.0.1", chunk);
    EXPECT_LT(link->ReceiveText().size(), kIRReceiveLimit + 1100);
    EXPECT_EQ(MessageLines().filter("Puffer voll").size(), 1);
    link->ClearReceiveText();
    link->Take("127.0.0.1", "tv,play");
    EXPECT_EQ(link->ReceiveText(), "@127.0.0.1,tv,play;");
}

TEST_F(IRTransPeer, ABadPortIsLoggedAndNothingStarts) {
    EinstData.IRTRANSPTE = 70000;
    EXPECT_FALSE(link->StartServer());
    EXPECT_FALSE(link->Active());
    EXPECT_TRUE(
        MessageLines().join('\n').contains("IRTrans-Server nicht gestartet/Ungültiger Port"));
}

}  // namespace
