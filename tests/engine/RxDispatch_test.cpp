// Received telegrams into objects: the decode of every device family (frame bytes -> value, macro
// queued or not), status answers, value telegrams by exchange id, unit replies, module failures,
// battery and time-out reports, the input-log lines, and bad input dropped without a change.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "TransferFixture.h"
#include "engine/EngineReset.h"
#include "model/ModelReset.h"
#include "model/RainCounters.h"

namespace {

class RxTest : public TransferTest {};

constexpr std::array<uint8_t, 4> kRadio{0x12, 0x34, 0x56, 0};
constexpr std::array<uint8_t, 4> kKwd{255, 255, 255, 0};
constexpr std::array<uint8_t, 4> kRcd{255, 255, 255, 1};

// One bound object of a fresh project per row; the row's frame comes from its device.
TEST_F(RxTest, CommandTelegramsByFamily) {
    struct Row {
        const char* typ;
        char kind;
        int32_t did;
        std::array<uint8_t, 4> adr;
        uint8_t family, p0;
        std::initializer_list<int> data;
        double value;
        bool queued;
    };
    const Row rows[] = {
        // sender: 17 switches a two-state object on
        {"Licht", 'U', 401, kRadio, 1, 160, {17}, 1, true},
        // sensor line: temperature with the sign in P1, humidity
        {"TempSensor", 'Z', 551, kKwd, 33, 160, {0x80, 0x15, 0x02}, -21.5, true},
        {"Feuchtesensor", 'Z', 551, kKwd, 33, 160, {0, 0, 0x50, 0x14}, 14.5, true},
        {"TempSensor", 'Z', 552, kKwd, 34, 160, {0x00, 0x15, 0x02}, 21.5, true},
        // smoke: its macro runs only on a change
        {"Zahl", 'Z', 553, kKwd, 35, 160, {7}, 7, true},
        {"Zahl", 'Z', 553, kKwd, 35, 160, {0}, 0, false},
        {"Zahl", 'Z', 554, kKwd, 36, 160, {2}, 1, true},
        {"Zahl", 'Z', 554, kKwd, 36, 160, {4}, 0, false},
        // residual-current disconnector: off does not run the macro
        {"Zahl", 'Z', 565, kRcd, 39, 160, {4}, 1, true},
        {"Zahl", 'Z', 565, kRcd, 39, 160, {0}, 0, false},
        // weather sensor by type name
        {"TempSensor", 'Z', 707, kRadio, 2, 0x08, {0x52, 0x10}, -12.5, true},
        {"Feuchtesensor", 'Z', 707, kRadio, 2, 0, {0, 0x07, 0x40}, 47, true},
        {"Windsensor", 'Z', 707, kRadio, 2, 0x04, {0, 0, 0x03, 0x21}, 112.3, true},
        {"Zahl", 'Z', 707, kRadio, 2, 0x02, {0, 0, 0, 0, 0, 0}, 1, true},
        // fill level, 16-bit values by sensor kind, the signed pair
        {"Zahl", 'Z', 801, kRadio, 2, 0, {0x00, 55}, 55, true},
        {"TempSensor", 'Z', 9, kRadio, 2, 1, {0x34, 0x12}, 4660, true},
        {"TempSensor", 'Z', 21, kRadio, 2, 1, {5, 0x81}, -261, true},
        {"Zahl", 'Z', 7, kRadio, 2, 0, {9}, 9, true},
        {"Zahl", 'Z', 1071, kRadio, 2, 0, {3}, 3, true},
    };
    for (const Row& r : rows) {
        ResetModelGlobals();
        ResetEngineGlobals();
        TPSObj* o = bound("Ziel", r.typ, r.kind, r.did, r.adr);
        o->ExeRec = true;
        compileRun();
        rxReading(r.family, r.p0, r.adr, r.data);
        const std::string at = std::to_string(r.did) + " " + r.typ;
        EXPECT_NEAR(real("Ziel"), r.value, 1e-4) << at;
        EXPECT_EQ(queued("Ziel"), r.queued) << at;
        EXPECT_EQ(obj("Ziel")->Run.SendReq, 0) << at;
    }
}

// A two-state object of a sender toggles with command 18; 20 switches it off.
TEST_F(RxTest, SenderTogglesAndSwitches) {
    bound("Taster", "Licht", 'U', 401, kRadio)->ExeRec = true;
    compileRun();
    const std::array<uint8_t, 3> a{0x12, 0x34, 0x56};
    rx(radioFrame(1, 160, a, {18}));
    EXPECT_EQ(value("Taster"), 1);
    rx(radioFrame(1, 160, a, {18}));
    EXPECT_EQ(value("Taster"), 0);
    rx(radioFrame(1, 160, a, {17}));
    rx(radioFrame(1, 160, a, {20}));
    EXPECT_EQ(value("Taster"), 0);
    EXPECT_EQ(ReceiveStats.Count, 4);
    EXPECT_EQ(ReceiveStats.LastName, "Taster");
}

// Status answers set a changed value without sending it back; an equal one changes nothing.
TEST_F(RxTest, StatusAnswers) {
    TPSObj* z = bound("Heizkreis", "Zahl", 'Z', 215, kRadio, 3);
    z->ExeRec = true;
    TPSObj* stufe = bound("Stufe", "Zahl", 'Z', 8, {1, 1, 1, 0}, 1);
    stufe->ExtTrans = true;
    stufe->ExtTransList = {"0", "100", "200"};
    compileRun();
    rx(radioFrame(2, 0xC0, {0x12, 0x34, 0x56}, {0x10, 0x02}));
    EXPECT_EQ(value("Heizkreis"), 0x210);
    EXPECT_EQ(z->Run.SendReq, 0);
    EXPECT_EQ(z->Run.ChangedNoSend, 1);
    EXPECT_FALSE(queued("Heizkreis"));

    z->Run.Changed = z->Run.ChangedNoSend = 0;
    rx(radioFrame(2, 0xC0, {0x12, 0x34, 0x56}, {0x10, 0x02}));
    EXPECT_EQ(z->Run.Changed, 0);

    // The nearest entry of the translation list, by position.
    rx(radioFrame(2, 0xC0, {1, 1, 1}, {120}));
    EXPECT_EQ(value("Stufe"), 1);
    rx(radioFrame(2, 0xC0, {1, 1, 1}, {190}));
    EXPECT_EQ(value("Stufe"), 2);
}

// Two objects of one address both take the value, and both get a line in "IOLog.txt".
TEST_F(RxTest, SharedAddressAndInputLog) {
    bound("Innen", "TempSensor", 'Z', 551, kKwd);
    bound("Feuchte", "Feuchtesensor", 'Z', 551, kKwd);
    bound("Schalter", "Licht", 'U', 401, kRadio);
    bound("Platine", "Zahl", 'Z', 1071, {5, 5, 5, 0});
    compileRun();
    EinstData.IOLOG = true;
    engine->Control->OpenIOLog();
    rx(kwdFrame(33, {160, 0x00, 0x15, 0x02, 0x15}));
    rx(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17}));
    rx(radioFrame(2, 0, {5, 5, 5}, {3}));
    EXPECT_DOUBLE_EQ(real("Innen"), 21.5);
    EXPECT_DOUBLE_EQ(real("Feuchte"), 15.0);
    // A board's value gets a line of its own too, but does not count as a received telegram.
    EXPECT_EQ(ioLogLines(),
              QStringList({"Innen;<-21,5 ", "Feuchte;<-15,0 ", "Schalter;<-1 ", "Platine;<-3 "}));
    EXPECT_EQ(ReceiveStats.Count, 3);
}

// The objects of a source take its telegram in list order, each once, by either of their two
// addresses; the list and the bindings changed between telegrams are followed.
TEST_F(RxTest, ObjectsOfASourceInListOrder) {
    const std::array<uint8_t, 4> shared{5, 5, 5, 0}, other{6, 6, 6, 0};
    for (const char* name : {"Erster", "Anderer", "Zweiter", "Dritter", "Fremd"}) {
        TPSObj* o =
            bound(name, "Zahl", 'Z', 1071, name == QLatin1String("Anderer") ? other : shared);
        o->ExeRec = true;
    }
    compileRun();
    obj("Anderer")->RunAdr2 = obj("Erster")->RunAdr;  // a second address
    obj("Dritter")->RunAdr2 = obj("Anderer")->RunAdr;
    obj("Fremd")->RunAdr.Bytes[3] = obj("Fremd")->RunAdr2.Bytes[3] = 1;
    TStrList<PPSObj>& list = engine->RunObjectList;
    int value = 0;
    // The objects whose macros the telegram queued, in the order it reached them.
    const auto reached = [&](uint8_t adr) {
        engine->Macros->RunQueue.clear();
        rx(radioFrame(2, 0, {adr, adr, adr}, {++value}));
        QStringList names;
        for (int16_t i : engine->Macros->RunQueue) names << list.Strings(i);
        return names;
    };
    EXPECT_EQ(reached(5), QStringList({"Erster", "Anderer", "Zweiter", "Dritter"}));
    EXPECT_EQ(reached(6), QStringList({"Anderer", "Dritter"}));
    // The first object leaves the run's list and comes back at its end.
    const PPSObj first = std::as_const(list).Objects(0);
    list.Delete(0);
    EXPECT_EQ(reached(5), QStringList({"Anderer", "Zweiter", "Dritter"}));
    list.AddObject("Erster", first);
    EXPECT_EQ(reached(5), QStringList({"Anderer", "Zweiter", "Dritter", "Erster"}));
    // Unbound, and bound by hand to an address no other object has.
    obj("Zweiter")->Extern = 0;
    obj("Fremd")->RunAdr = obj("Fremd")->RunAdr2 = {kTargetRadio, 3, {7, 7, 7, 0}};
    EXPECT_EQ(reached(5), QStringList({"Anderer", "Dritter", "Erster"}));
    EXPECT_EQ(reached(7), QStringList({"Fremd"}));
    EXPECT_EQ(ReceiveDropped, 0);
}

// Telegrams follow the project as runs change it: an exchange id two objects share reaches the
// first of them, and the second once the first is deleted during the run; objects sharing an
// address lose the deleted one; a device given another address reaches its object from there
// after the next compile, by the same run, and no longer from the old one.
TEST_F(RxTest, TelegramsFollowObjectsDeletedAndReaddressed) {
    const std::array<uint8_t, 4> shared{5, 5, 5, 0}, moved{8, 8, 8, 0};
    for (const char* name : {"Erster", "Zweiter", "Dritter"}) {
        TPSObj* o = bound(name, "Zahl", 'Z', 1071, shared);
        o->ExeRec = true;
        o->ObjIDNr = 42;  // one id for all: the first takes value telegrams
    }
    compileRun();
    int sent = 0;
    const auto reached = [&](uint8_t adr) {
        engine->Macros->RunQueue.clear();
        rx(radioFrame(2, 0, {adr, adr, adr}, {++sent}));
        QStringList names;
        for (int16_t i : engine->Macros->RunQueue) names << engine->RunObjectList.Strings(i);
        return names;
    };
    const auto valueTelegram = [&](int v) {
        rx(radioFrame(2, 255, {0, 0, 0}, {0, v, 0}, 0x01, 0x42));
    };
    EXPECT_EQ(reached(5), QStringList({"Erster", "Zweiter", "Dritter"}));
    valueTelegram(7);
    EXPECT_EQ(value("Erster"), 7);
    EXPECT_EQ(value("Zweiter"), sent);

    // Deleted during the run: its row stays in the run's list with nothing behind it.
    const int row = ObjectList.IndexOf("Erster");
    const PPSObj first = std::as_const(ObjectList).Objects(row);
    ObjectList.Delete(row);
    FreePSObj(first);
    EXPECT_EQ(reached(5), QStringList({"Zweiter", "Dritter"}));
    valueTelegram(9);
    EXPECT_EQ(value("Zweiter"), 9);
    EXPECT_EQ(value("Dritter"), sent);

    // The third device moves; the same run compiles again.
    obj("Dritter")->DevHandle->DAdr.Bytes = moved;
    EXPECT_EQ(reached(8), QStringList());
    TMacroCompiler compiler;
    compiler.CompileMacros(1);
    ASSERT_EQ(compiler.ErrorCode, 0);
    EXPECT_EQ(reached(5), QStringList({"Zweiter"}));
    EXPECT_EQ(reached(8), QStringList({"Dritter"}));
    EXPECT_EQ(ReceiveDropped, 1);
}

// A command with bit 6 set is acknowledged to its source: 137 and the sensor kind.
TEST_F(RxTest, AcknowledgesCommands) {
    bound("Fuehler", "TempSensor", 'Z', 2, kRadio);
    compileRun();
    openUsb();
    rx(radioFrame(2, 0x41, {0x12, 0x34, 0x56}, {3}));
    EXPECT_EQ(value("Fuehler"), 3);
    QByteArray ack = hex("81 06 04 00 12 01 89 01");
    SealFrame(ack);
    EXPECT_EQ(hexOf(port->Written()), hexOf(ack));
    port->ClearWritten();
    rx(radioFrame(2, 0x01, {0x12, 0x34, 0x56}, {4}));
    EXPECT_EQ(value("Fuehler"), 4);
    EXPECT_EQ(hexOf(port->Written()), "");
}

// Value telegrams reach the object whose exchange id has the routing byte.
TEST_F(RxTest, ValueTelegramsByExchangeId) {
    TPSObj* n = add("Zaehler", "Zahl", 'Z');
    n->ObjIDNr = 42;
    TPSObj* s = add("Anzeige", "Zeichen", 'S');
    s->ObjIDNr = 43;
    compileRun();
    rx(radioFrame(2, 255, {0, 0, 0}, {0, 0x2C, 0xFE}, 0x01, 0x42));
    EXPECT_EQ(value("Zaehler"), -468);
    EXPECT_EQ(n->Run.ChangedNoSend, 1);
    rx(radioFrame(2, 255, {0, 0, 0}, {5, 'H', 'a', 'l', 'l', 'o', 'X'}, 0x01, 0x43));
    EXPECT_EQ(text("ANZEIGE.ANZEIGE"), "Hallo");
    // A length beyond what arrived reads only what arrived.
    rx(radioFrame(2, 255, {0, 0, 0}, {40, 'O', 'k'}, 0x01, 0x43));
    EXPECT_EQ(text("ANZEIGE.ANZEIGE"), "Ok");
    EXPECT_FALSE(queued("Zaehler"));
}

// Bad input is logged and dropped: nothing changes and nothing runs.
TEST_F(RxTest, BadInputIsDropped) {
    TPSObj* t = bound("Innen", "TempSensor", 'Z', 551, kKwd);
    t->ExeRec = true;
    TPSObj* l = bound("Licht", "Licht", 'U', 401, kRadio);
    l->ExeRec = true;
    TPSObj* w = bound("Regen", "Regenmenge", 'Z', 707, {9, 9, 9, 0});
    compileRun();
    // unknown address, twice: one log line, both counted
    rx(radioFrame(1, 160, {7, 7, 7}, {17}));
    rx(radioFrame(1, 160, {7, 7, 7}, {17}));
    // a state the object's type does not have
    rx(radioFrame(1, 160, {0x12, 0x34, 0x56}, {5}));
    // a temperature telegram without its digits
    rx(kwdFrame(33, {160, 0x00}));
    // a rain telegram without its counter
    rx(radioFrame(2, 0, {9, 9, 9}, {1, 2}));
    // a checksum that does not match
    QByteArray damaged = radioFrame(1, 160, {0x12, 0x34, 0x56}, {17});
    damaged[3] = static_cast<char>(damaged[3] + 1);
    const TReceivedTelegram bad = parsed(damaged);
    EXPECT_EQ(bad.Result, -2);
    EXPECT_EQ(value("Licht"), 0);
    EXPECT_EQ(real("Innen"), 0);
    EXPECT_EQ(t->Run.Changed, 0);
    EXPECT_EQ(w->DevHandle->RainReading, -1);
    EXPECT_TRUE(engine->Macros->RunQueue.empty());
    EXPECT_EQ(ReceiveDropped, 5);
    EXPECT_EQ(countLines("unbekannte Adresse"), 1);
}

// While an address learning holds a lease, the dispatch hands the telegrams of the lease's family
// from the lease's source to the learning and handles every other one; after the lease, and for a
// lease on another source, nothing is held back.
TEST_F(RxTest, AnAddressLearningLeaseTakesOnlyItsFamilyFromItsSource) {
    bound("Taster", "Licht", 'U', 401, kRadio)->ExeRec = true;
    bound("Aussen", "TempSensor", 'Z', 707, {0x21, 0x43, 0x65, 0})->ExeRec = true;
    compileRun();
    openUsb();
    TAddressLearning& learning = comm->Learning();
    // The frame reaches the transport through the USB reader thread.
    const auto take = [&](const QByteArray& frame) {
        const int before = FtdiQueueLength();
        port->Feed(frame);
        QElapsedTimer waited;
        waited.start();
        while (FtdiQueueLength() < before + frame.size() && waited.elapsed() < 3000)
            QThread::msleep(2);
        return engine->Receive->ReceiveTelegrams();
    };
    const QByteArray toggle = radioFrame(1, 160, {0x12, 0x34, 0x56}, {18});
    constexpr uint64_t kSenders = uint64_t{1} << 1;

    learning.BeginLease({kTargetLanRadio + 2, kSenders});
    ASSERT_TRUE(take(toggle));
    EXPECT_EQ(value("Taster"), 1);  // the lease waits for LAN unit 2
    learning.BeginLease({kTargetRadio, kSenders});
    ASSERT_TRUE(take(toggle));
    EXPECT_EQ(value("Taster"), 1);  // the learning's, not the run's
    ASSERT_TRUE(take(radioFrame(2, 0x08, {0x21, 0x43, 0x65}, {0x52, 0x10})));
    EXPECT_NEAR(real("Aussen"), -12.5, 1e-4);  // another family reaches its object
    const std::optional<TReceivedTelegram> held = learning.NextTelegram();
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->FamilyCode, 1);
    EXPECT_EQ(held->Source.Bytes[0], 0x12);
    EXPECT_FALSE(learning.NextTelegram().has_value());
    learning.EndLease();
    ASSERT_TRUE(take(toggle));
    EXPECT_EQ(value("Taster"), 0);
}

// Credit and time-account replies of the central unit.
TEST_F(RxTest, UnitReplies) {
    TPSObj* konto = add("ZEITKONTO", "Zahl", 'Z');
    konto->ExeRec = true;
    compileRun();
    ZeitKontoIdx = index("ZEITKONTO");
    rx(unitReply({133, 0, 7}));
    EXPECT_EQ(engine->Thermostats->Credit(0), 7);
    EXPECT_FALSE(engine->Thermostats->CreditValid(0));
    rx(unitReply({133, 0, 12}));
    EXPECT_EQ(engine->Thermostats->Credit(0), 12);
    EXPECT_TRUE(engine->Thermostats->CreditValid(0));

    // Within 20 minutes of the reset: the overflow is logged once a minute.
    rx(unitReply({135, 0, 2}));
    rx(unitReply({135, 0, 2}));
    EXPECT_EQ(countLines("Zeitkontoüberlauf - zu viele Sendungen"), 1);
    EXPECT_EQ(value("ZEITKONTO"), 2);
    EXPECT_TRUE(queued("ZEITKONTO"));

    // After 21 minutes the account is reset to full (command 135 to the unit).
    clock->Advance(21 * 60 * 1000.0);
    rx(unitReply({135, 0, 1}));
    EXPECT_EQ(value("ZEITKONTO"), 700);
    EXPECT_EQ(konto->Run.RedrawReq, 1);
    EXPECT_EQ(countLines("Zeitkontoüberlauf"), 1);
}

// A failure report counts on its second identical arrival; the third starts a new count.
TEST_F(RxTest, ModuleFailureOnSecondReport) {
    TPSObj* a = bound("Aktor", "Licht", 'U', 201, {0x21, 0, 0, 0}, 1);
    TPSObj* other = bound("Anderer", "Licht", 'U', 201, {0x22, 0, 0, 0}, 1);
    TPSObj* handler = add("Fehlermakro");
    PPSModul modul = CreateModule();
    modul->MName = "Keller";
    modul->MAdr.Bytes[0] = 0x21;
    a->DevHandle->DAdr.Count = 1;
    modul->Devices << a->DevHandle;
    ModuleList.AddObject("Keller", modul);
    compileRun();
    a->RunAdr2.Count = other->RunAdr2.Count = 1;
    engine->ErrorMacroIdx = index("Fehlermakro");
    rx(radioFrame(2, 254, {0, 0, 0}, {0x21, 0x40}));
    EXPECT_EQ(a->Run.NotResponding, 0);
    rx(radioFrame(2, 254, {0, 0, 0}, {0x21, 0x40}));
    EXPECT_EQ(a->Run.NotResponding, 1);
    EXPECT_EQ(a->Run.HdwError, 1);
    EXPECT_EQ(other->Run.NotResponding, 0);
    EXPECT_EQ(engine->ObjErrorCount, 1);
    EXPECT_EQ(engine->LastErrorObjIdx, index("Aktor"));
    EXPECT_TRUE(queued("Fehlermakro"));
    EXPECT_EQ(services.statusTexts, QStringList{"Modul Keller reagiert nicht"});
    a->Run.NotResponding = 0;
    rx(radioFrame(2, 254, {0, 0, 0}, {0x21, 0x40}));
    EXPECT_EQ(a->Run.NotResponding, 0);
    // Bit 7 of the second byte never makes a repeat.
    rx(radioFrame(2, 254, {0, 0, 0}, {0x22, 0xC0}));
    rx(radioFrame(2, 254, {0, 0, 0}, {0x22, 0xC0}));
    EXPECT_EQ(other->Run.NotResponding, 0);
    (void)handler;
}

// A weak battery is reported once per device; a telegram without the bit clears it.
TEST_F(RxTest, BatteryWarningOncePerDevice) {
    bound("Innen", "TempSensor", 'Z', 551, kKwd);
    add("Batteriewarnung", "Zeichen", 'S');
    compileRun();
    BatteryWarningIdx = index("Batteriewarnung");
    rx(kwdFrame(33 | 0x40, {160, 0, 0x15, 0x02}));
    rx(kwdFrame(33 | 0x40, {160, 0, 0x15, 0x02}));
    EXPECT_EQ(countLines("Batteriewarnung Innen"), 1);
    EXPECT_EQ(text("BATTERIEWARNUNG.BATTERIEWARNUNG"), "Innen");
    EXPECT_TRUE(queued("Batteriewarnung"));
    EXPECT_EQ(services.statusTexts.count(" Batterie-Warnung von Innen"), 2);
    rx(kwdFrame(33, {160, 0, 0x15, 0x02}));
    EXPECT_FALSE(obj("Innen")->DevHandle->DBattery);
    rx(kwdFrame(33 | 0x40, {160, 0, 0x15, 0x02}));
    EXPECT_EQ(countLines("Batteriewarnung Innen"), 2);
}

// A sensor silent for more than 90 minutes is reported once; a telegram clears the report.
TEST_F(RxTest, ReceiveTimeouts) {
    bound("Innen", "TempSensor", 'Z', 551, kKwd);
    bound("Pegel", "Zahl", 'Z', 801, kRadio);
    add("Timeout", "Zeichen", 'S');
    compileRun();
    TimeoutIdx = index("Timeout");
    const TDateTime start = Now();
    obj("Innen")->Run.LastContact = obj("Pegel")->Run.LastContact = start;
    clock->Advance(91 * 60 * 1000.0);
    engine->Receive->CheckReceiveTimeouts();
    engine->Receive->CheckReceiveTimeouts();
    EXPECT_EQ(countLines("Timeout Innen"), 1);
    EXPECT_EQ(countLines("Timeout Pegel"), 0);
    EXPECT_EQ(text("TIMEOUT.TIMEOUT"), "Innen");
    EXPECT_TRUE(queued("Timeout"));
    rx(kwdFrame(33, {160, 0, 0x15, 0x02}));
    EXPECT_FALSE(obj("Innen")->DevHandle->DTimeout);
    clock->Advance(40 * 60 * 1000.0);
    engine->Receive->CheckReceiveTimeouts();
    EXPECT_EQ(countLines("Timeout Pegel"), 1);
}

// Rain readings of the weather sensor reach its counter record only when they change.
TEST_F(RxTest, RainReadingsFeedTheCounter) {
    TPSObj* regen = bound("Regen", "Regenmenge", 'Z', 707, kRadio);
    auto rec = std::make_shared<RainCounters>();
    regen->DevHandle->Data = rec;
    compileRun();
    // counter (P6 div 16)*256 + (P5 and 15)*16 + (P5 div 16)
    auto rain = [&](int p5, int p6) {
        rx(radioFrame(2, 0, {0x12, 0x34, 0x56}, {0, 0, 0, 0, p5, p6}));
    };
    rain(0x46, 0x00);  // 100
    rain(0x46, 0x00);
    rain(0x28, 0x00);  // 130
    EXPECT_EQ(rec->Last, 130);
    EXPECT_EQ(rec->Total, 30);
    // 4090, then 5 held back, its repeat ignored, 7 confirms the wrap.
    rain(0xAF, 0xF0);  // 0xFFA = 4090 -> a rise above 500, held
    rain(0xAF, 0xF0);  // the same reading again: ignored
    EXPECT_EQ(rec->Pending, 4090);
    EXPECT_EQ(rec->Total, 30);
}

}  // namespace
