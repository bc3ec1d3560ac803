// Thermostat traffic against the transport on a fake USB chip: sends within the credit, the
// pending queue (newest first, one entry per setting, full at 128), confirmations and refusals,
// the 33-s timer with its 90-minute give-up, and the reports decoded into the room-controller
// record, with the week program applied in automatic mode.
#include <gtest/gtest.h>

#include "TransferFixture.h"
#include "engine/History.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/SimpleClient.h"
#include "model/TimeSlots.h"

namespace {

class TQWTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        tqw = bound("Heizung", "TQW25k-Raumregler", 'Z', 301, {0x12, 0x34, 0, 0}, 3);
        compileRun();
        openUsb();
        rec = tqw->DevHandle->TQWData();
        adr = tqw->DevHandle->DAdr;
        engine->Thermostats->SetCreditValid(0, true);
        engine->Thermostats->NoteCreditRequest(0);
        rec->LastRequest = Now();  // no status request of the timer gets in the way
        tqw->Run.LastContact = Now();
    }
    void TearDown() override {
        ExecRunning = false;
        TransferTest::TearDown();
    }
    void send(std::initializer_list<uint8_t> data) {
        const std::vector<uint8_t> d(data);
        engine->Thermostats->SendTQWTelegram(adr, d);
    }
    std::string written() {
        const std::string w = hexOf(port->Written());
        port->ClearWritten();
        return w;
    }
    // The thermostat frame 81 L 04 S 02 01 83 12 34 and the data.
    static std::string frame(const char* data) {
        QByteArray f = hex("81 00 04 00 02 01 83 12 34") + hex(data);
        f[1] = static_cast<char>(f.size() - 2);
        SealFrame(f);
        return hexOf(f);
    }
    // A report or confirmation of the room controller: P0, code, P2, value.
    void fromController(uint8_t p0, uint8_t code, uint8_t p2, uint8_t value) {
        rx(radioFrame(9, p0, {0x12, 0x34, 0}, {code, p2, value}, 0x83));
    }
    std::vector<std::vector<uint8_t>> pending() const {
        std::vector<std::vector<uint8_t>> out;
        for (const TQWPendingEntry& e : engine->Thermostats->Pending(0))
            out.emplace_back(e.Data.begin(), e.Data.begin() + e.Len);
        return out;
    }
    void timerPass() {
        clock->Advance(33000);
        engine->Thermostats->Timer4Timer();
    }

    TPSObj* tqw = nullptr;
    TTQWData* rec = nullptr;
    TDeviceAddress adr;
};

using FrameList = std::vector<std::vector<uint8_t>>;

// 9 >= 4 + 5: the telegram goes out and uses its length + 3; with 8 it waits.
TEST_F(TQWTest, SendsWithinTheCredit) {
    engine->Thermostats->SetCredit(0, 9);
    send({101, 255, 102, 255});
    EXPECT_EQ(written(), frame("65 FF 66 FF"));
    EXPECT_EQ(engine->Thermostats->Sent().Count[0], 1);
    EXPECT_EQ(engine->Thermostats->Credit(0), 2);
    engine->Thermostats->SetCredit(0, 8);
    send({101, 255, 102, 255});
    EXPECT_EQ(written(), "");
    EXPECT_EQ(pending(), FrameList({{101, 255, 102, 255}}));
}

// What the transport reports sent is booked: at most 8 data bytes are kept and the credit drops
// by their number + 3. A 22nd unconfirmed telegram still goes out, unbooked, with the warning and
// a beep.
TEST_F(TQWTest, SentTelegramsAreBooked) {
    TThermostatTraffic& t = *engine->Thermostats;
    t.SetCredit(0, 1000);
    send({65, 44, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(t.Credit(0), 1000 - 11);
    ASSERT_EQ(t.Sent().Count[0], 1);
    const TQWSentEntry& e = t.Sent().Table[0][0];
    EXPECT_EQ(e.DataLen, 8);
    EXPECT_EQ(hexOf(QByteArrayView(reinterpret_cast<const char*>(e.DataBytes.data()), 8)),
              "41 2C 01 02 03 04 05 06");
    EXPECT_EQ(e.SentAt, Now());
    for (int i = 1; i < kTQWSlots; ++i) send({65, 44});
    ASSERT_EQ(t.Sent().Count[0], 21);
    const int credit = t.Credit(0);
    written();
    TestPort().Beeps.clear();
    send({65, 44});
    EXPECT_EQ(written(), frame("41 2C"));
    EXPECT_EQ(t.Sent().Count[0], 21);
    EXPECT_EQ(t.Credit(0), credit);
    EXPECT_EQ(countLines(">Warnung - TQW-Buffer ist voll 2->0"), 1);
    EXPECT_EQ(TestPort().Beeps, QList<unsigned>{kBeepHand});
}

// A device whose address was never set (all bytes 0, as a new module's) is sent nothing: not the
// run start's status request, not a setting; the log says so once per run.
TEST_F(TQWTest, ControllerWithoutAddressIsSentNothing) {
    engine->Thermostats->SetCredit(0, 100);
    TPSObj* bare = bound("Bad", "TQW25k-Raumregler", 'Z', 301, {0, 0, 0, 0}, 3);
    bare->DevHandle->DNam = QStringLiteral("Bad_TQW");
    for (int i = 0; i < 2; ++i) {
        engine->Thermostats->RequestTQWStatus(bare->Handle);
        engine->Thermostats->SendTQWTelegram(bare->Handle, QByteArray("\x65\xFF", 2));
    }
    EXPECT_EQ(written(), "");
    EXPECT_TRUE(pending().empty());
    const QString line = "Gerät Bad_TQW hat keine Adresse: es wird nichts gesendet";
    EXPECT_EQ(MessageLines().filter(line).size(), 1);
    // The addressed controller beside it is served as before; a new run logs it again.
    engine->Thermostats->RequestTQWStatus(tqw->Handle);
    EXPECT_NE(written(), "");
    engine->Send->ResetSendState();  // as a run start does
    engine->Thermostats->RequestTQWStatus(bare->Handle);
    EXPECT_EQ(MessageLines().filter(line).size(), 2);
}

// A credit report below 8 makes the credit invalid: telegrams wait, and the credit is asked for
// again no sooner than 240 s after the last request.
TEST_F(TQWTest, InvalidCreditAsksAgainAfter240Seconds) {
    rx(unitReply({133, 0, 5}));
    EXPECT_EQ(engine->Thermostats->Credit(0), 5);
    EXPECT_FALSE(engine->Thermostats->CreditValid(0));
    const std::string creditQuery = hexOf(BuildUnitCommandFrame(kCmdCreditQuery));
    send({130, 44});
    EXPECT_EQ(written(), "");
    clock->Advance(241000);
    send({132, 34});
    EXPECT_EQ(written(), creditQuery);
    send({138, 24});
    EXPECT_EQ(written(), "");
    EXPECT_EQ(pending().size(), 3u);
}

// The timer sends the newest entry first; a newer setting replaces a queued older one.
TEST_F(TQWTest, QueueNewestFirstAndOneEntryPerSetting) {
    engine->Thermostats->SetCredit(0, 0);
    send({130, 44});
    send({65, 40});
    send({65, 44});
    EXPECT_EQ(pending(), FrameList({{130, 44}, {65, 44}}));
    ExecRunning = true;
    engine->Thermostats->SetCredit(0, 50);
    timerPass();
    EXPECT_EQ(written(), frame("41 2C"));
    timerPass();
    EXPECT_EQ(written(), frame("82 2C"));
    EXPECT_TRUE(pending().empty());
    EXPECT_FALSE(engine->Thermostats->ThermostatDataWaiting());
}

// A confirmation frees the slot, sets the credit and confirms only the pairs of its telegram.
TEST_F(TQWTest, ConfirmationSetsCreditAndStates) {
    engine->Thermostats->SetCredit(0, 40);
    rec->WeekSlots[0].State = rec->WeekSlots[1].State = 3;
    send({20, 36});
    send({62, 1, 65, 42});
    ASSERT_EQ(engine->Thermostats->Sent().Count[0], 2);
    fromController(131, 20, 36, 10);
    EXPECT_EQ(rec->WeekSlots[0].State, 1);
    EXPECT_EQ(rec->WeekSlots[1].State, 3);
    EXPECT_EQ(engine->Thermostats->Credit(0), 2 + 10 + 1);
    EXPECT_TRUE(engine->Thermostats->CreditValid(0));
    ASSERT_EQ(engine->Thermostats->Sent().Count[0], 1);
    EXPECT_EQ(engine->Thermostats->Sent().Table[0][0].DataBytes[0], 62);
    fromController(131, 62, 1, 20);
    EXPECT_EQ(rec->ModeState, 1);
    EXPECT_EQ(rec->SetTempState, 1);
    EXPECT_EQ(engine->Thermostats->Sent().Count[0], 0);
}

// A refused telegram waits again, its slot goes, and the credit is 0 and invalid.
TEST_F(TQWTest, RefusedTelegramWaitsAgain) {
    engine->Thermostats->SetCredit(0, 40);
    send({130, 44, 132, 34});
    ASSERT_EQ(engine->Thermostats->Sent().Count[0], 1);
    fromController(196, 0, 0, 0);
    EXPECT_EQ(engine->Thermostats->Sent().Count[0], 0);
    EXPECT_EQ(engine->Thermostats->Credit(0), 0);
    EXPECT_FALSE(engine->Thermostats->CreditValid(0));
    EXPECT_EQ(pending(), FrameList({{130, 44, 132, 34}}));
    EXPECT_TRUE(engine->Thermostats->ThermostatDataWaiting());
}

// A telegram the unit did not take whole is not recorded as sent: it waits for the next pass.
TEST_F(TQWTest, FailedSendWaits) {
    engine->Thermostats->SetCredit(0, 40);
    port->writeLimit = 3;
    send({65, 43});
    EXPECT_EQ(engine->Thermostats->Sent().Count[0], 0);
    EXPECT_EQ(engine->Thermostats->Credit(0), 40);
    EXPECT_EQ(pending(), FrameList({{65, 43}}));
}

// 128 waiting entries fill the queue: the next one is reported, not queued.
TEST_F(TQWTest, FullQueue) {
    engine->Thermostats->SetCredit(0, 0);
    for (int i = 0; i < 128; ++i)
        send({static_cast<uint8_t>(20 + i % 28), 0, static_cast<uint8_t>(20 + i / 28), 0});
    ASSERT_EQ(engine->Thermostats->Pending(0).size(), 128u);
    send({138, 24});
    EXPECT_EQ(engine->Thermostats->Pending(0).size(), 128u);
    EXPECT_EQ(countLines("Warnung - TQW-Buffer ist voll 1"), 1);
    EXPECT_EQ(services.statusTexts.last(), "Warnung - TQW-Buffer ist voll");
}

// After 90 minutes without a send or confirmation the unconfirmed telegrams are given up.
TEST_F(TQWTest, GivesUpAfter90Minutes) {
    ExecRunning = true;
    engine->Thermostats->SetCredit(0, 40);
    send({65, 43});
    ASSERT_EQ(engine->Thermostats->Sent().Count[0], 1);
    written();
    clock->Advance(91 * 60000.0);
    rec->LastRequest = Now();
    engine->Thermostats->Timer4Timer();
    EXPECT_EQ(countLines("TQW-Meldung konnte 90 Minuten nicht abgesetzt werden:4/18/52/65/43"), 1);
    EXPECT_EQ(engine->Thermostats->Sent().Count[0], 0);
    EXPECT_NE(written().find(hexOf(BuildUnitCommandFrame(kCmdPrepare))), std::string::npos);
}

// A pass of the 33-s timer that falls inside a macro sends nothing there: the first tick after the
// macro makes it.
TEST_F(TQWTest, TimerPassInsideAMacroWaitsForTheTickAfterIt) {
    ExecRunning = true;
    engine->Thermostats->SetCredit(0, 0);
    send({65, 40});
    ASSERT_EQ(pending().size(), 1u);
    engine->Thermostats->SetCredit(0, 10);
    clock->Advance(33000);
    written();
    engine->Macros->MacroRunning = true;
    engine->Thermostats->Timer4Timer();
    EXPECT_EQ(written(), "");
    EXPECT_EQ(pending().size(), 1u);
    engine->Macros->MacroRunning = false;
    engine->Tick->Timer2Timer();
    EXPECT_NE(written().find(frame("41 28")), std::string::npos);
    EXPECT_TRUE(pending().empty());
}

// Reports of the room controller into its record and the object.
TEST_F(TQWTest, ReportsIntoTheRecord) {
    tqw->ExeRec = true;
    tqw->Hist = true;
    EinstData.HIST = true;
    engine->HistoryOpen = true;
    fromController(160, 66, 0, 0x2C);
    fromController(160, 67, 0, 0x01);
    EXPECT_FLOAT_EQ(rec->ActualTemp, 30.0f);
    // The measured temperature is a thermostat record of its own kind, not a value change.
    EXPECT_TRUE(history.records.isEmpty());
    EXPECT_EQ(history.thermostatRecords,
              (QList<std::pair<int, int>>{{index("Heizung"), kHistoryTemperature}}));
    fromController(160, 68, 0, 1);
    EXPECT_EQ(rec->WindowState, 1);
    EXPECT_EQ(history.thermostatRecords.size(), 2);
    EXPECT_EQ(history.thermostatRecords.back(),
              (std::pair<int, int>{index("Heizung"), kHistoryWindow}));
    EXPECT_TRUE(queued("Heizung"));
    fromController(160, 65, 0, 43);
    EXPECT_FLOAT_EQ(rec->SetTemp, 21.5f);
    EXPECT_EQ(rec->SetTempState, 1);
    EXPECT_DOUBLE_EQ(real("Heizung"), 21.5);
    EXPECT_EQ(tqw->Run.ChangedNoSend, 1);
    fromController(160, 130, 0, 44);
    fromController(160, 132, 0, 33);
    fromController(160, 138, 0, 24);
    EXPECT_FLOAT_EQ(rec->ComfortTemp, 22.0f);
    EXPECT_FLOAT_EQ(rec->LoweringTemp, 16.5f);
    EXPECT_FLOAT_EQ(rec->WindowTemp, 12.0f);
    EXPECT_EQ(rec->ReportCount, 2);
    fromController(160, 0, 6, 128);
    EXPECT_EQ(rec->ValvePos, 50);
    fromController(160, 0, 6 | 8, 255);  // bit 3 set: no valve position
    EXPECT_EQ(rec->ValvePos, 50);
    fromController(160, 21, 0, 48);
    EXPECT_EQ(rec->WeekSlots[1].Slot, 48);
    EXPECT_EQ(rec->WeekSlots[1].State, 1);
    fromController(160, 62, 0, 1);
    EXPECT_EQ(rec->Mode, 1);
    EXPECT_EQ(rec->ModeState, 1);
    EXPECT_EQ(rec->ReportCount, 3);
}

// Automatic mode on a Monday at 07:00 inside period 1 (06:00 to 08:00): the comfort temperature.
TEST_F(TQWTest, AutomaticModeAppliesTheWeekProgram) {
    clock.reset();
    clock = std::make_unique<TSteppedClock>(EncodeDate(2024, 3, 4) + EncodeTime(7, 0, 0));
    for (TTQWWeekEntry& e : rec->WeekSlots) e = {kNoTimeSlot, 1};
    rec->WeekSlots[0] = {36, 1};
    rec->WeekSlots[1] = {48, 1};
    rec->ComfortTemp = 22;
    rec->LoweringTemp = 17;
    fromController(160, 62, 0, 0);
    EXPECT_FLOAT_EQ(rec->SetTemp, 22.0f);
    EXPECT_DOUBLE_EQ(real("Heizung"), 22.0);
    EXPECT_EQ(rec->SetTempState, 1);
    // Outside the period the lowering temperature holds.
    clock->Advance(2 * 3600 * 1000.0);
    fromController(160, 62, 0, 0);
    EXPECT_FLOAT_EQ(rec->SetTemp, 17.0f);
}

// Changed settings leave through the send loop: the mode with its absence days and lowering
// temperature, then the comfort and lowering temperatures together.
TEST_F(TQWTest, ChangedSettingsBecomeTelegrams) {
    engine->Thermostats->SetCredit(0, 100);
    rec->Mode = 2;
    rec->AbsentEnd1 = 24;
    rec->AbsentEnd2 = 12;
    rec->LoweringTemp = 16.5f;
    rec->ModeState = 3;
    rec->ComfortTemp = 21;
    rec->ComfortState = 3;
    rec->LoweringState = 3;
    tqw->Run.TqwSendReq = 1;
    sendPasses();
    EXPECT_EQ(written(), frame("3E 02 3F 18 40 0C 41 21"));
    EXPECT_EQ(rec->ModeState, 2);
    EXPECT_DOUBLE_EQ(real("Heizung"), 16.5);
    tqw->Run.TqwSendReq = 1;
    sendPasses();
    EXPECT_EQ(written(), frame("82 2A 84 21"));
    EXPECT_EQ(rec->ComfortState, 2);
    EXPECT_EQ(rec->LoweringState, 2);
    // A set temperature from a macro: the pair 65 with the doubled value, rounded half to even.
    engine->Macros->SetVarValue(tqw->Run.OwnSym, 0, 20.25, kQueueAndSend);
    sendPasses();
    EXPECT_EQ(written(), frame("41 28"));
}

// The timer trims the message list: 301 lines keep their newest 150.
TEST_F(TQWTest, TimerTrimsTheMessageList) {
    ExecRunning = true;
    ClearMessages();
    for (int i = 0; i < 301; ++i) LogMessage(QStringLiteral("Zeile %1").arg(i));
    engine->Thermostats->Timer4Timer();
    const QStringList lines = MessageLines();
    ASSERT_EQ(lines.size(), 150);
    EXPECT_EQ(lines.first(), "Zeile 151");
}

// A LAN unit that records the frames written to it.
struct RecordingLan : TLanLink {
    QStringList frames;
    int SendLanFrame(int target, QByteArrayView frame) override {
        frames << QString::number(target) + ": " + QString::fromStdString(hexOf(frame));
        return static_cast<int>(frame.size());
    }
    bool UnitReady(int) override { return true; }
    int ConnectedCount() override { return 1; }
    int UnitFirmware(int) override { return 121; }
    void SetUnitFirmware(int, int) override {}
};

// A room controller behind LAN unit 2 uses that unit's credit, queue and sent table only.
TEST_F(TQWTest, LanUnitHasItsOwnCreditAndTables) {
    RecordingLan lan;
    comm->SetLanLink(&lan);
    auto unit = std::make_shared<TSimpleClient>();
    unit->Index = 2;
    unit->Connected = true;
    WLIFList.AddObject("Keller", unit);
    TDeviceAddress remote = adr;
    remote.Type = kTargetLanRadio + 2;
    tqw->RunAdr = tqw->RunAdr2 = tqw->DevHandle->DAdr = remote;
    // Unit 2 reports credit 20 (its reply comes from 3002).
    engine->Receive->DispatchTelegram(ParseFrame(3002, hex("00 00 01 01 85 00 14")));
    EXPECT_EQ(engine->Thermostats->Credit(2), 20);
    EXPECT_TRUE(engine->Thermostats->CreditValid(2));
    engine->Thermostats->SetCredit(0, 0);
    const std::vector<uint8_t> d{65, 42};
    engine->Thermostats->SendTQWTelegram(remote, d);
    ASSERT_EQ(lan.frames.size(), 1);
    EXPECT_TRUE(lan.frames[0].startsWith("1002: 81 09 04")) << lan.frames[0].toStdString();
    EXPECT_EQ(engine->Thermostats->Sent().Count[2], 1);
    EXPECT_EQ(engine->Thermostats->Sent().Count[0], 0);
    EXPECT_EQ(engine->Thermostats->Credit(2), 20 - 5);
    EXPECT_TRUE(engine->Thermostats->Pending(0).empty());
    // Its confirmation, delivered by unit 2, frees the slot there.
    engine->Receive->DispatchTelegram(ParseFrame(1002, hex("00 00 83 09 83 01 12 34 41 2A 0C")));
    EXPECT_EQ(engine->Thermostats->Sent().Count[2], 0);
    EXPECT_EQ(engine->Thermostats->Credit(2), 2 + 12 + 1);
    WLIFList.Clear();
    comm->SetLanLink(nullptr);
}

}  // namespace
