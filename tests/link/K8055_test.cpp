// The K8055 boards against the stand-in driver library loaded by absolute path from the program
// folder: input changes as pseudo telegrams in their order, outputs written, a board that does
// not answer, a missing library; and the board's HID reports as the real library builds them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTimer>

#include "LinkTestSupport.h"
#include "link/CommCon.h"
#include "link/CommK8055.h"
#include "link/K8055Reports.h"
#include "link/LinkGlobals.h"
#include "link/LinkReset.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/Settings.h"

namespace {

TEST(K8055Reports, OutputsAndInputsAsTheBoardSpeaksThem) {
    // The product id is 0x5500 plus the board address.
    EXPECT_EQ(K8055ProductId(0), 0x5500);
    EXPECT_EQ(K8055ProductId(3), 0x5503);
    // The leading byte 5 comes first, then the digital byte and the two analog values, zero-padded
    // to eight bytes.
    const auto out = K8055OutputReport(0x81, 200, 7);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()),
              (std::vector<uint8_t>{5, 0x81, 200, 7, 0, 0, 0, 0}));
    // Bits 0x10, 0x20, 0x01, 0x40 and 0x80 map to inputs 1 to 5. For example, 0xF1 sets all five
    // (0x1F), and bits 0x0E map to none.
    const std::pair<uint8_t, uint8_t> inputs[] = {{0x10, 0x01}, {0x20, 0x02}, {0x01, 0x04},
                                                  {0x40, 0x08}, {0x80, 0x10}, {0xF1, 0x1F},
                                                  {0x0E, 0x00}};
    for (const auto& [byte0, bits] : inputs) {
        // The analog inputs come from bytes 2 and 3, so 12 and 34 are read whatever byte 1 holds.
        const std::array<uint8_t, 8> report{byte0, 1, 12, 34, 0, 0, 0, 0};
        EXPECT_EQ(K8055DigitalInputs(report), bits) << int(byte0);
        EXPECT_EQ(K8055AnalogInputs(report), (std::array<uint8_t, 2>{12, 34}));
    }
}

class K8055Boards : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        ResetLinkGlobals();
        ClearMessages();
        // The temporary folder acts as the program folder, so the library is loaded by absolute
        // path from there.
        ProgramDir = dir.path() + u'/';
        ASSERT_TRUE(QFile::copy(K8055_STUB, ProgramDir + kK8055Library));
        stub.setFileName(ProgramDir + kK8055Library);
        // The test loads the same file to reach the stub's control functions. By the mask rule
        // shown further down, 0xF lets addresses 0 to 3 answer.
        ASSERT_TRUE(stub.load());
        reinterpret_cast<void (*)(int)>(stub.resolve("StubReset"))(0xF);
        comm = std::make_unique<TCommConF>();
        boards = std::make_unique<TCommK8055F>(*comm);
    }
    void TearDown() override {
        // The boards hold a reference to comm, so they are destroyed first, and the library is
        // unloaded only after both.
        boards.reset();
        comm.reset();
        stub.unload();
        ResetLinkGlobals();
        ResetSettings();
    }
    // Naming each module after the current count keeps the names unique.
    void module(int address) {
        PPSModul m = CreateModule();
        m->MID = DeviceCode::UsbBoard;
        m->MAdr.Bytes[0] = static_cast<uint8_t>(address);
        ModuleList.AddObject(QStringLiteral("K%1").arg(ModuleList.Count()), m);
    }
    void inputs(int a, long d, long a1, long a2) {
        reinterpret_cast<void (*)(int, long, long, long)>(stub.resolve("StubSetInputs"))(a, d, a1,
                                                                                         a2);
    }
    long digitalOut(int a) {
        return reinterpret_cast<long (*)(int)>(stub.resolve("StubDigitalOut"))(a);
    }
    long analogOut(int a, int ch) {
        return reinterpret_cast<long (*)(int, int)>(stub.resolve("StubAnalogOut"))(a, ch);
    }
    // The first address byte is the board and the second is the channel.
    static TDeviceAddress target(int board, int channel) {
        TDeviceAddress t;
        t.Type = kTargetK8055;
        t.Count = 2;
        t.Bytes[0] = static_cast<uint8_t>(board);
        t.Bytes[1] = static_cast<uint8_t>(channel);
        return t;
    }
    QTemporaryDir dir;
    QLibrary stub;
    std::unique_ptr<TCommConF> comm;
    std::unique_ptr<TCommK8055F> boards;
};

TEST_F(K8055Boards, InputChangesArriveAsPseudoTelegramsInTheirOrder) {
    module(1);
    module(7);  // no such address: ignored with a line
    ASSERT_TRUE(boards->OpenK8055Boards());
    EXPECT_EQ(boards->BoardCount(), 1);
    EXPECT_TRUE(MessageLines().join('\n').contains("Adresse 7 ignoriert"));
    ASSERT_TRUE(boards->Loaded());
    EXPECT_EQ(boards->Timer->interval(), 500);  // refresh 5

    // 0b00100 is input 3. TimerTimer polls once directly, without waiting for the timer.
    inputs(1, 0b00100, 0, 0);  // input 3
    boards->TimerTimer();
    TReceivedTelegram t;
    ASSERT_EQ(comm->ReceiveTelegram(t), 1);
    EXPECT_EQ(t.Source.Type, kTargetK8055);
    EXPECT_EQ(t.Source.Bytes[0], 1);
    // Input n appears as channel 10 + n, so input 3 is channel 13.
    EXPECT_EQ(t.Source.Bytes[1], 13);
    EXPECT_EQ(t.Payload[0], 0xA8);
    EXPECT_EQ(t.Payload[1], 1);
    EXPECT_EQ(t.FamilyCode, 1071);
    // Only a change produces a telegram, and an empty queue returns -1.
    EXPECT_EQ(comm->ReceiveTelegram(t), -1);

    // Two inputs and an analog input in one tick: inputs first, in their order.
    inputs(1, 0b10001, 0, 99);
    // Inputs 1 and 5 switch on and input 3 switches off, which gives 11, 13 and 15. Analog input 2
    // then follows as channel 17 with 99.
    boards->TimerTimer();
    std::vector<std::pair<int, int>> got;
    while (comm->ReceiveTelegram(t) == 1) got.emplace_back(t.Source.Bytes[1], t.Payload[1]);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{11, 1}, {13, 0}, {15, 1}, {17, 99}}));
}

TEST_F(K8055Boards, OutputsSetBitsAndAnalogChannelsAndOnlyChannelsUpToTen) {
    module(0);
    ASSERT_TRUE(boards->OpenK8055Boards());
    // Channel 4 sets bit 3 and channel 1 sets bit 0, giving 0b1001.
    comm->SendTelegram(target(0, 4), 1071, 5, std::vector<uint8_t>{1});
    comm->SendTelegram(target(0, 1), 1071, 5, std::vector<uint8_t>{7});
    EXPECT_EQ(digitalOut(0), 0b1001);
    comm->SendTelegram(target(0, 4), 1071, 5, std::vector<uint8_t>{0});  // clears bit 3
    EXPECT_EQ(digitalOut(0), 0b0001);
    // Channel 10 writes analog output 2.
    EXPECT_EQ(comm->SendTelegram(target(0, 10), 1071, 5, std::vector<uint8_t>{200}), 1);
    EXPECT_EQ(analogOut(0, 2), 200);
    // Channel 13 is an input, so the send is accepted but nothing is written.
    EXPECT_EQ(comm->SendTelegram(target(0, 13), 1071, 5, std::vector<uint8_t>{50}), 1);
    EXPECT_EQ(analogOut(0, 1), 0);  // an input channel is never written
    boards->CloseK8055Boards();
    EXPECT_FALSE(boards->Loaded());
}

TEST_F(K8055Boards, ABoardThatDoesNotAnswerAndAMissingLibrary) {
    reinterpret_cast<void (*)(int)>(stub.resolve("StubReset"))(0x1);  // only address 0 answers
    module(2);
    int shown = 0;
    QObject::connect(boards.get(), &TCommK8055F::ShowWindow, [&] { ++shown; });
    ASSERT_TRUE(boards->OpenK8055Boards());
    // The tick fails to open address 2. It sets ErrMsg and emits ShowWindow once.
    boards->TimerTimer();
    EXPECT_EQ(boards->ErrMsg, "Temporärer Fehler beim Öffnen der Adresse 2");
    EXPECT_EQ(shown, 1);
    // A send to a board that does not answer still returns 1.
    EXPECT_EQ(comm->SendTelegram(target(2, 1), 1071, 5, std::vector<uint8_t>{1}), 1);
    boards->CloseK8055Boards();

    // Without the library the boards count, nothing is polled, outputs log once per run.
    QFile::remove(ProgramDir + kK8055Library);
    ClearMessages();
    ASSERT_TRUE(boards->OpenK8055Boards());
    EXPECT_FALSE(boards->Loaded());
    EXPECT_FALSE(boards->Timer->isActive());
    // Three sends produce only one "nicht geladen" line.
    for (int i = 0; i < 3; ++i) comm->SendTelegram(target(2, 1), 1071, 5, std::vector<uint8_t>{1});
    EXPECT_EQ(MessageLines().filter("nicht geladen").size(), 1);
}

}  // namespace
