// What a run tells the central units, checked as frames on a fake USB chip: the commands of start,
// pause, resume and end in their order, nothing after a failed start, and the clock telegram.
#include "RunFixture.h"
#include "link/CommCon.h"
#include "link/FTDI_Interf.h"

namespace {

// The fake USB port is installed before OpenUsb so the transport opens it, and its buffer is
// cleared right after, so the tests see only what the run writes. InterfaceFound is reset so a
// start can be seen to set it.
class RunUnits : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        ResetFtdiInterf();
        auto fake = std::make_unique<TFakeFtdiPort>();
        port = fake.get();
        SetFtdiPort(std::move(fake));
        comm = std::make_unique<TCommConF>();
        USBDevNam = QStringLiteral("ZBK ZVK 620 PC");
        ASSERT_TRUE(comm->OpenUsb());
        port->ClearWritten();
        engine->AttachTransport(comm.get());
        ESInfo.InterfaceFound = false;
    }
    // A run still going is stopped while the fake port is attached, so its stop frame goes there.
    // The engine's Comm pointer is cleared before the transport is destroyed.
    void TearDown() override {
        if (ExecRunning) engine->Control->StopExecution();
        engine->Comm = nullptr;
        comm.reset();
        SetFtdiPort(nullptr);
        RunTest::TearDown();
    }
    // Everything written since the last call, as hex text.
    std::string written() {
        // Reading also clears, so each call returns only the bytes written since the previous
        // call.
        const std::string out = hexOf(port->Written());
        port->ClearWritten();
        return out;
    }
    // Seals each frame and joins them in the given order, so the expected text can be compared
    // with what written() returns.
    static std::string frames(std::initializer_list<const char*> list) {
        QByteArray all;
        for (const char* f : list) all += sealed(f);
        return hexOf(all);
    }

    TFakeFtdiPort* port = nullptr;
    std::unique_ptr<TCommConF> comm;
};

// The unsealed command frames to the central unit. They differ in their last bytes, and frames()
// seals them before any comparison.
constexpr const char* kPrepare = "81 05 04 00 C9 01 86";
constexpr const char* kCredit = "81 05 04 00 C9 01 85";
constexpr const char* kStart = "81 06 04 00 C9 01 96 02";
constexpr const char* kStop = "81 05 04 00 C9 01 97";

// A first start sends prepare, credit, start. A pause sends only the stop, and the resume skips
// the prepare.
TEST_F(RunUnits, StartPauseResumeAndEndInOrder) {
    add("M", "Makro", ' ', {mark("m")});
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_TRUE(ESInfo.InterfaceFound);
    EXPECT_EQ(written(), frames({kPrepare, kCredit, kStart}));
    engine->Control->PauseExecution();
    EXPECT_EQ(written(), frames({kStop}));
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_EQ(written(), frames({kCredit, kStart}));
    engine->Control->StopExecution();
    EXPECT_EQ(written(), frames({kStop}));
}

// With a compile error, StartExecution returns the failing object's index instead of
// kStartRunning, and nothing reaches the port.
TEST_F(RunUnits, FailedCompilationSendsNothing) {
    add("Kaputt", "Makro", ' ', {"Foo:=1"});
    TCompileErrorRecord error;
    EXPECT_EQ(engine->Control->StartExecution(error), obj("Kaputt")->Run.ObjIndex);
    EXPECT_EQ(written(), "");
    EXPECT_FALSE(ExecRunning);
}

// Started at 12:34:02 and ticked past 12:35:05, the run sends two clock telegrams, at 12:34:04 and
// 12:35:04. Their last bytes 0C 22 and 0C 23 are hour 12 with minutes 34 and 35. The written()
// call before the ticks discards the start frames.
TEST_F(RunUnits, ClockTelegramAtSecondFourOfEveryMinute) {
    EinstData.SJKORTQW = true;
    startAt(at(12, 34, 2));
    ASSERT_EQ(start(), kStartRunning);
    written();
    tickPast(at(12, 35, 5));
    EXPECT_EQ(written(), frames({"81 0A C9 00 02 01 61 13 03 01 0C 22",
                                 "81 0A C9 00 02 01 61 13 03 01 0C 23"}));
}

// Each case is traced case by case. With the correction, 1 March 2024 gives year byte 19 and 29
// February 2024 still gives 24. Without it, 1 March 2024 gives 24. The 2016 and 2008 cases give 11
// and 14, and 2025 is unchanged at 25.
TEST(ClockTelegram, YearsWhoseCalendarTheThermostatsGetWrong) {
    struct Case {
        TDateTime when;
        bool correction;
        int yearByte;
    };
    const Case cases[] = {
        {EncodeDate(2024, 3, 1), true, 19},  {EncodeDate(2024, 2, 29), true, 24},
        {EncodeDate(2024, 3, 1), false, 24}, {EncodeDate(2016, 12, 31), true, 11},
        {EncodeDate(2008, 3, 1), true, 14},  {EncodeDate(2025, 3, 1), true, 25},
    };
    for (const Case& c : cases) EXPECT_EQ(ClockTelegramData(c.when, c.correction)[1], c.yearByte);
    // The six bytes are 0x61, the two-digit year, month, day, hour and minute. The 4 seconds of
    // 21:05:04 appear nowhere.
    EXPECT_EQ(ClockTelegramData(EncodeDate(2024, 7, 9) + EncodeTime(21, 5, 4), false),
              (std::array<uint8_t, 6>{0x61, 24, 7, 9, 21, 5}));
}

}  // namespace
