// Further cases of the exchange between telegrams and objects: the rows of the receive tables not
// taken elsewhere, the input-log texts of the room controllers, the thermostat timer's queue and
// status requests, and the log lines of the failures.
#include <gtest/gtest.h>

#include <QFile>

#include "TransferFixture.h"
#include "engine/EngineReset.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/RainCounters.h"

namespace {

constexpr std::array<uint8_t, 4> kEdgeRadio{0x12, 0x34, 0x56, 0};

class EdgeTest : public TransferTest {
protected:
    void TearDown() override {
        ExecRunning = false;
        TransferTest::TearDown();
    }
    std::string written() {
        const std::string w = hexOf(port->Written());
        port->ClearWritten();
        return w;
    }
    static std::string tqwFrame(const char* data) {
        QByteArray f = hex("81 00 04 00 02 01 83 12 34") + hex(data);
        f[1] = static_cast<char>(f.size() - 2);
        SealFrame(f);
        return hexOf(f);
    }
};

// Status answers of the rows not taken by the sensor line: bits by sensor kind, positions (from
// 1) in a translation list, and the 16-bit value of the other types.
TEST_F(EdgeTest, StatusAnswerRows) {
    struct Row {
        const char* typ;
        int32_t did;
        QStringList list;
        std::initializer_list<int> data;
        int value;
    };
    const Row rows[] = {
        {"TempSensor", 3, {}, {0x03}, 1},       // bit 0 of P1
        {"Feuchtesensor", 3, {}, {0x02}, 1},    // bit 1 of P1
        {"Zahl", 2, {"5", "7"}, {7}, 2},        // position from 1
        {"Zahl", 21, {}, {0x10, 0x02}, 0x210},  // 21 of kind "Z": the other row
        {"Zahl", 26, {}, {0x34, 0x01}, 0x134},  // 26 of kind "Z" likewise
    };
    for (const Row& r : rows) {
        ResetModelGlobals();
        ResetEngineGlobals();
        TPSObj* o = bound("Ziel", r.typ, 'Z', r.did, kEdgeRadio);
        o->Run.CError = 1;
        if (!r.list.isEmpty()) {
            o->ExtTrans = true;
            o->ExtTransList = r.list;
        }
        compileRun();
        rx(radioFrame(2, 0xC0, {0x12, 0x34, 0x56}, r.data));
        const std::string at = std::to_string(r.did) + " " + r.typ;
        EXPECT_EQ(value("Ziel"), r.value) << at;
        EXPECT_EQ(o->Run.SendReq, 0) << at;
    }
}

// The rain detector of the weather sensor: its bit, or a reading that differs from the record's.
TEST_F(EdgeTest, RainDetector) {
    TPSObj* d = bound("Regnet", "Zahl", 'Z', 707, kEdgeRadio);
    auto rec = std::make_shared<RainCounters>();
    rec->Last = 100;
    d->DevHandle->Data = rec;
    compileRun();
    auto tel = [&](int p0, int reading) {
        rx(radioFrame(
            2, p0, {0x12, 0x34, 0x56},
            {0, 0, 0, 0, ((reading & 15) << 4) | ((reading >> 4) & 15), (reading >> 8) << 4}));
    };
    tel(0, 130);
    EXPECT_EQ(value("Regnet"), 1);
    tel(0, 100);
    EXPECT_EQ(value("Regnet"), 0);
    tel(0x02, 100);
    EXPECT_EQ(value("Regnet"), 1);
}

// The room controller's reports in "IOLog.txt": the value with its word, or the word alone.
TEST_F(EdgeTest, ThermostatInputLogTexts) {
    TPSObj* t = bound("Heizung", "TQW25k-Raumregler", 'Z', 301, {0x12, 0x34, 0, 0}, 3);
    compileRun();
    EinstData.IOLOG = true;
    engine->Control->OpenIOLog();
    auto report = [&](uint8_t code, uint8_t p2, uint8_t v) {
        rx(radioFrame(9, 160, {0x12, 0x34, 0}, {code, p2, v}, 0x83));
    };
    report(65, 0, 43);
    report(20, 0, 36);
    report(0, 6, 128);
    report(130, 0, 44);
    report(62, 0, 1);
    (void)t;
    EXPECT_EQ(ioLogLines(), QStringList({"Heizung;<-21,5 (SETPOINT)", "Heizung;<-TIMETABLE ",
                                         "Heizung;<-50 (ADJUST)", "Heizung;<-22,0 (HIGHTEMP)",
                                         "Heizung;<-1 (MODE)"}));
}

// Mode reports: automatic mode with a status request outstanding applies nothing and asks for
// nothing; without a confirmed week program it asks for the set temperature.
TEST_F(EdgeTest, AutomaticModeReport) {
    TPSObj* t = bound("Heizung", "TQW25k-Raumregler", 'Z', 301, {0x12, 0x34, 0, 0}, 3);
    compileRun();
    openUsb();
    TTQWData* rec = t->DevHandle->TQWData();
    engine->Thermostats->SetCredit(0, 100);
    engine->Thermostats->SetCreditValid(0, true);
    auto report = [&](uint8_t code, uint8_t v) {
        rx(radioFrame(9, 160, {0x12, 0x34, 0}, {code, 0, v}, 0x83));
    };
    rec->StatusRequested = true;
    rec->SetTempState = 1;
    report(62, 0);
    EXPECT_EQ(written(), "");
    EXPECT_EQ(rec->SetTempState, 1);
    EXPECT_FALSE(rec->StatusRequested);
    EXPECT_EQ(rec->ModeState, 1);
    report(62, 0);
    EXPECT_EQ(written(), tqwFrame("66 08"));
    EXPECT_EQ(rec->SetTempState, 0);
    // A request of the controller with 100 is answered with the status request.
    report(125, 99);
    EXPECT_EQ(written(), "");
    report(125, 100);
    EXPECT_EQ(written(), tqwFrame("65 FF 66 FF"));
}

// The timer: an entry waits while the credit is not above its length + 1; controllers that have
// not reported everything are asked again after 30 minutes.
TEST_F(EdgeTest, ThermostatTimer) {
    TPSObj* t = bound("Heizung", "TQW25k-Raumregler", 'Z', 301, {0x12, 0x34, 0, 0}, 3);
    compileRun();
    openUsb();
    TTQWData* rec = t->DevHandle->TQWData();
    ExecRunning = true;
    t->Run.LastContact = Now();
    rec->LastRequest = Now();
    engine->Thermostats->SetCredit(0, 0);
    engine->Thermostats->SetCreditValid(0, false);
    engine->Thermostats->NoteCreditRequest(0);
    const std::vector<uint8_t> d{65, 40};
    engine->Thermostats->SendTQWTelegram(t->DevHandle->DAdr, d);
    ASSERT_EQ(engine->Thermostats->Pending(0).size(), 1u);
    engine->Thermostats->SetCredit(0, 3);
    clock->Advance(31000);
    engine->Thermostats->Timer4Timer();
    EXPECT_EQ(written(), hexOf(BuildUnitCommandFrame(kCmdCreditQuery)));
    EXPECT_EQ(engine->Thermostats->Pending(0).size(), 1u);
    // 10 and valid: it goes.
    engine->Thermostats->SetCredit(0, 10);
    engine->Thermostats->SetCreditValid(0, true);
    clock->Advance(31000);
    engine->Thermostats->Timer4Timer();
    EXPECT_EQ(written(), tqwFrame("41 28"));
    EXPECT_TRUE(engine->Thermostats->Pending(0).empty());
    // Thirty-one minutes after the last status request, with few reports: asked again.
    engine->Thermostats->SetCredit(0, 100);
    clock->Advance(31 * 60000.0);
    t->Run.LastContact = Now();
    engine->Thermostats->Timer4Timer();
    EXPECT_EQ(written(), tqwFrame("65 FF 66 FF"));
    EXPECT_TRUE(rec->StatusRequested);
}

// A confirmation is logged with the interface dialog's switch on.
TEST_F(EdgeTest, ConfirmationLogLine) {
    bound("Heizung", "TQW25k-Raumregler", 'Z', 301, {0x12, 0x34, 0, 0}, 3);
    compileRun();
    openUsb();
    engine->Thermostats->SetCredit(0, 40);
    engine->Thermostats->SetCreditValid(0, true);
    engine->Thermostats->ConfirmLog = true;
    const std::vector<uint8_t> d{65, 43};
    engine->Thermostats->SendTQWTelegram(obj("Heizung")->DevHandle->DAdr, d);
    rx(radioFrame(9, 131, {0x12, 0x34, 0}, {65, 43, 10}, 0x83));
    EXPECT_EQ(countLines(" > Confirmation TQW-Message:4/18/52/65/43/BI:13/1"), 1);
}

// A full input log is reported with the message's layout and receiving goes on.
TEST_F(EdgeTest, InputLogWriteError) {
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    bound("Schalter", "Licht", 'U', 401, kEdgeRadio);
    compileRun();
    ASSERT_TRUE(QFile::link("/dev/full", dir.filePath("IOLog.txt")));
    EinstData.IOLOG = true;
    engine->Control->OpenIOLog();
    rx(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17}));
    EXPECT_EQ(value("Schalter"), 1);
    const QStringList lines = MessageLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(" > Fehler beim Schreiben der Datei  IOLog.txt"))
        << lines.last().toStdString();
}

// A text of length 0 clears the object's text; one that announces characters and brings none
// changes nothing.
TEST_F(EdgeTest, EmptyTextByExchangeId) {
    TPSObj* s = add("Anzeige", "Zeichen", 'S');
    s->ObjIDNr = 43;
    compileRun();
    rx(radioFrame(2, 255, {0, 0, 0}, {2, 'O', 'k'}, 0x01, 0x43));
    rx(radioFrame(2, 255, {0, 0, 0}, {5}, 0x01, 0x43));
    EXPECT_EQ(text("ANZEIGE.ANZEIGE"), "Ok");
    rx(radioFrame(2, 255, {0, 0, 0}, {0}, 0x01, 0x43));
    EXPECT_EQ(text("ANZEIGE.ANZEIGE"), "");
}

// A room controller's report or confirmation cut short is dropped: no setting read from the zeros
// behind it, no slot confirmed, no credit changed.
TEST_F(EdgeTest, ShortThermostatTelegramsChangeNothing) {
    TPSObj* t = bound("Heizung", "TQW25k-Raumregler", 'Z', 301, {0x12, 0x34, 0, 0}, 3);
    compileRun();
    openUsb();
    TTQWData* rec = t->DevHandle->TQWData();
    rx(radioFrame(9, 160, {0x12, 0x34, 0}, {65, 0, 43}, 0x83));
    ASSERT_FLOAT_EQ(rec->SetTemp, 21.5f);
    rx(radioFrame(9, 160, {0x12, 0x34, 0}, {65}, 0x83));
    rx(radioFrame(9, 160, {0x12, 0x34, 0}, {62, 0}, 0x83));
    EXPECT_FLOAT_EQ(rec->SetTemp, 21.5f);
    EXPECT_EQ(rec->Mode, -1);
    EXPECT_DOUBLE_EQ(real("Heizung"), 21.5);
    engine->Thermostats->SetCredit(0, 40);
    engine->Thermostats->SetCreditValid(0, true);
    const std::vector<uint8_t> d{65, 0};
    engine->Thermostats->SendTQWTelegram(t->DevHandle->DAdr, d);
    ASSERT_EQ(engine->Thermostats->Sent().Count[0], 1);
    const int credit = engine->Thermostats->Credit(0);
    rx(radioFrame(9, 131, {0x12, 0x34, 0}, {65}, 0x83));
    EXPECT_EQ(engine->Thermostats->Sent().Count[0], 1);
    EXPECT_EQ(engine->Thermostats->Credit(0), credit);
    EXPECT_GE(ReceiveDropped, 3);
}

// Readings are decimal digits in half bytes: a half byte above 9 is no reading. The telegram is
// logged and dropped, the value stays and no macro runs.
TEST_F(EdgeTest, ReadingsWithImpossibleDigitsAreDropped) {
    constexpr std::array<uint8_t, 4> kKwd{255, 255, 255, 0};
    struct Row {
        const char* typ;
        int32_t did;
        std::array<uint8_t, 4> adr;
        uint8_t family, p0;
        std::initializer_list<int> data;
    };
    const Row rows[] = {
        {"TempSensor", 551, kKwd, 33, 160, {0x00, 0x1A, 0x02}},     // tenths 10
        {"Feuchtesensor", 551, kKwd, 33, 160, {0, 0, 0xF0, 0x14}},  // units 15
        {"TempSensor", 552, kKwd, 34, 160, {0x00, 0x15, 0x0C}},     // hundreds 12
        {"TempSensor", 707, kEdgeRadio, 2, 0, {0x5B, 0x10}},        // units 11
        {"Feuchtesensor", 707, kEdgeRadio, 2, 0, {0, 0x0D, 0x40}},  // units 13
        {"Windsensor", 707, kEdgeRadio, 2, 0, {0, 0, 0x03, 0x2E}},  // tens 14
    };
    for (const Row& r : rows) {
        ResetModelGlobals();
        ResetEngineGlobals();
        TPSObj* o = bound("Ziel", r.typ, 'Z', r.did, r.adr);
        o->ExeRec = true;
        compileRun();
        rxReading(r.family, r.p0, r.adr, r.data);
        const std::string at = std::to_string(r.did) + " " + r.typ;
        EXPECT_EQ(real("Ziel"), 0) << at;
        EXPECT_EQ(o->Run.Changed, 0) << at;
        EXPECT_TRUE(engine->Macros->RunQueue.empty()) << at;
        EXPECT_EQ(ReceiveDropped, 1) << at;
    }
}

// With "TIMEAC" on every time-account report resets the account; a sender object of three states
// maps only command 17; a failure report of a two-byte address compares both bytes.
TEST_F(EdgeTest, AccountSettingSendersAndTwoByteFailures) {
    TPSObj* konto = add("ZEITKONTO", "Zahl", 'Z');
    TPSObj* drei = bound("Drei", "Rolllade", 'U', 401, kEdgeRadio);
    drei->OTypInfo = "Rolllade;1Z:auf;1V:B20;2Z:zu;2V:B20;3Z:halb;3V:B10";
    TPSObj* zwei = bound("Zwei", "Licht", 'U', 402, {0x12, 0x34, 0x57, 0}, 1);
    compileRun();
    zwei->RunAdr2.Count = 2;
    openUsb();
    ZeitKontoIdx = index("ZEITKONTO");
    EinstData.TIMEAC = true;
    rx(unitReply({135, 0, 2}));
    EXPECT_EQ(value("ZEITKONTO"), 700);
    EXPECT_EQ(written(), hexOf(BuildUnitCommandFrame(kCmdAccountReset)));
    EXPECT_EQ(countLines("Zeitkonto"), 0);
    rx(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17}));
    EXPECT_EQ(value("Drei"), 1);
    rx(radioFrame(1, 160, {0x12, 0x34, 0x56}, {2}));
    EXPECT_EQ(value("Drei"), 2);
    rx(radioFrame(1, 160, {0x12, 0x34, 0x56}, {20}));
    EXPECT_EQ(value("Drei"), 2);
    (void)konto;
    rx(radioFrame(2, 254, {0, 0, 0}, {0x12, 0x34}));
    rx(radioFrame(2, 254, {0, 0, 0}, {0x12, 0x34}));
    EXPECT_EQ(zwei->Run.NotResponding, 1);
    EXPECT_EQ(zwei->Run.HdwError, 0);
}

// Numbers of type 4 go out as 0 and the low byte; a timed switch outside the RZ64 line sends its
// plain state; an alarm dialer at 0 sends nothing and shows no error.
TEST_F(EdgeTest, SendCorners) {
    TPSObj* w = bound("Wert", "Zahl", 'Z', 4, {0x21, 0, 0, 0}, 1);
    TPSObj* l = bound("Lampe", "Licht", 'U', 201, kEdgeRadio, 1, 5);
    TPSObj* a = bound("Alarm", "Zahl", 'U', 711, kEdgeRadio, 1);
    compileRun();
    openUsb();
    engine->Macros->SetVarValue(w->Run.OwnSym, 0x1234, 0x1234, kQueueAndSend);
    sendPasses();
    QByteArray unit = hex("81 07 04 00 21 01 00 34 00");
    SealFrame(unit);
    EXPECT_EQ(written(), hexOf(unit));
    engine->Macros->SetVarValue(l->Run.OwnSym, 1, 1, kQueueAndSend);
    l->Run.ForActive = 1;
    l->Run.ForUntil = Now() + 600.0 / kSecsPerDay;
    sendPasses();
    QByteArray plain = hex("81 09 04 00 02 01 01 12 34 56 11");
    SealFrame(plain);
    EXPECT_EQ(written(), hexOf(plain));
    engine->Macros->SetVarValue(a->Run.OwnSym, 0, 0, kQueueAndSend);
    sendPasses();
    EXPECT_EQ(written(), "");
    EXPECT_TRUE(services.statusTexts.isEmpty());
}

// A status answer of type 21 to a state object: the sensor kind's bit of P1, mapped through the
// translation list with positions from 1.
TEST_F(EdgeTest, StateStatusThroughTheList) {
    TPSObj* a = bound("A", "TempSensor", 'U', 21, kEdgeRadio, 2);
    a->OTypInfo = "TempSensor;1Z:aus;1V:B0;2Z:an;2V:B1;3Z:x;3V:B1";
    a->ExtTrans = true;
    a->ExtTransList = {"1", "0"};
    compileRun();
    rx(radioFrame(2, 0xC0, {0x12, 0x34, 0x56}, {0x01, 0}));
    EXPECT_EQ(value("A"), 1);
    rx(radioFrame(2, 0xC0, {0x12, 0x34, 0x56}, {0x00, 0}));
    EXPECT_EQ(value("A"), 2);
}

// A unit reply cut before its value byte changes neither the credit nor the time account.
TEST_F(EdgeTest, ShortUnitRepliesChangeNothing) {
    add("ZEITKONTO", "Zahl", 'Z');
    compileRun();
    ZeitKontoIdx = index("ZEITKONTO");
    rx(unitReply({133, 0, 12}));
    rx(unitReply({135, 0, 40}));
    rx(unitReply({133, 0}));
    rx(unitReply({135}));
    EXPECT_EQ(engine->Thermostats->Credit(0), 12);
    EXPECT_TRUE(engine->Thermostats->CreditValid(0));
    EXPECT_EQ(value("ZEITKONTO"), 40);
    EXPECT_EQ(countLines("Zeitkontoüberlauf"), 0);
}

// A failure report cut before its second byte is no report: twice received, it marks nothing.
TEST_F(EdgeTest, ShortFailureReportsMarkNothing) {
    TPSObj* a = bound("Aktor", "Licht", 'U', 201, {0x21, 0, 0, 0}, 1);
    compileRun();
    a->RunAdr2.Count = 1;
    rx(radioFrame(2, 254, {0, 0, 0}, {0x21}));
    rx(radioFrame(2, 254, {0, 0, 0}, {0x21}));
    EXPECT_EQ(a->Run.NotResponding, 0);
    EXPECT_EQ(a->Run.HdwError, 0);
    EXPECT_EQ(engine->ObjErrorCount, 0);
}

}  // namespace
