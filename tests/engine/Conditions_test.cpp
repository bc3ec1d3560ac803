#include "EngineFixture.h"

namespace {

class ConditionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        probe = add("Pruefer");
        probe->VarDef << Var("a", "Zahl", "1") << Var("b", "Zahl", "2") << Var("c", "Zahl", "3")
                      << Var("n", "Zahl", "0") << Var("r", "Zahl", "2,5")
                      << Var("von", "Uhr", "22:00:00") << Var("bis", "Uhr", "06:00:00")
                      << Var("u1", "Uhr", "") << Var("u2", "Uhr", "") << Var("d1", "Datum", "")
                      << Var("d2", "Datum", "") << Var("maske", "Zeichen", "0111110")
                      << Var("s", "Zeichen", "an") << Var("r2", "Zahl", "1,4");
        lampe = add("Lampe", "Licht", 'U');
    }
    // 1 when the THEN part ran, 2 when the ELSE part ran.
    int decide(const QString& condition) {
        probe->Pgm =
            QStringList{"-WENN " + condition + " DANN", "-n:=1", "-SONST", "-n:=2", "-ENDEWENN"};
        compile();
        if (setup) setup();
        run("Pruefer");
        return engine->Macros->GetVarInt(sym("PRUEFER.N"));
    }
    void setTime(const char* name, TDateTime value) {
        engine->Macros->SetVarValue(sym(QString("PRUEFER.") + name), 0, value, kQueueAndSend);
    }
    TPSObj *probe, *lampe;
    std::function<void()> setup;
};

TEST_F(ConditionTest, ComparisonsAndLeftToRightCombination) {
    struct Case {
        const char* condition;
        int branch;
    };
    const Case cases[] = {
        {"a=1", 1},
        {"a<b", 1},
        {"a>=b", 2},
        {"a<>b", 1},
        {"b<=2", 1},
        {"c>b", 1},
        {"NICHT a=1", 2},
        {"r>b", 2},  // "RI" compares integers: 2,5 rounds to 2
        {"b<r", 1},  // "IR" compares reals
        {"a=1 UND b=2 ODER c=9", 1},
        {"a=9 UND b=2 ODER c=3", 1},
        {"a=9 UND b=2 ODER c=9", 2},
        {"a=1 ODER b=9 UND c=9", 1},  // ODER after a true part ends the condition
        {"a=9 ODER b=2 UND c=9", 2},  // ((a or b) and c)
        {"a=9 ODER b=2 UND c=3", 1},
        {"a=1 UND NICHT b=2", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(decide(c.condition), c.branch) << c.condition;
}

// The pair of operand kinds decides how two operands compare (state U, integer I, real R,
// text S, time T; first operand first).
TEST_F(ConditionTest, MixedOperandPairs) {
    struct Case {
        const char* condition;
        const char* textOfS;
        int branch;
    };
    const Case cases[] = {
        {"Lampe<>von", "", 2},     // UT is never true
        {"a<>von", "", 2},         // IT
        {"von<>a", "", 2},         // TI
        {"s=10", "1a", 1},         // SI: every non-digit counts as 0
        {"a=s", "1", 1},           // IS compares by the first operand: integers
        {"s=von", "22:00:00", 1},  // ST: the text read as the time's type
        {"d1=s", "01.01.20", 1},   // TS on a date: the same day
        {"von<>s", "  ", 2},       // TS with an empty text is false
        {"s<r", "2", 1},           // SR compares reals: 2 < 2,5
        {"r>s", "2", 1},           // RS as reals too, not 2 > 2 after rounding
        {"Lampe<r2", "", 1},       // UR as reals: 1 < 1,4
        {"r2>Lampe", "", 1},       // RU
        {"b ZWISCHEN a UND c", "", 1},
        {"c ZWISCHEN a UND b", "", 2},
        {"a ZWISCHEN c UND b", "", 1},  // upper below lower: outside the gap
    };
    for (const Case& c : cases) {
        setup = [&] {
            engine->Macros->SetVarString(sym("PRUEFER.S"), QString::fromUtf8(c.textOfS));
            engine->Macros->SetVarValue(lampe->Run.OwnSym, 1, 1, kQueueAndSend);
            setTime("d1", EncodeDate(2020, 1, 1) + EncodeTime(8, 0, 0));
        };
        EXPECT_EQ(decide(c.condition), c.branch) << c.condition << " / " << c.textOfS;
    }
}

TEST_F(ConditionTest, TimeWindowsOverMidnightAndTimeEquality) {
    struct Case {
        TDateTime step;
        int branch;
    };
    const Case cases[] = {{EncodeTime(23, 0, 0), 1},
                          {EncodeTime(5, 0, 0), 1},
                          {EncodeTime(12, 0, 0), 2},
                          {EncodeTime(22, 0, 0), 1}};
    for (const Case& c : cases) {
        setup = [&] { engine->StepTime = c.step; };
        EXPECT_EQ(decide("UHRZEIT ZWISCHEN von UND bis"), c.branch) << c.step;
    }
    // "Uhr" values agree on the time of day whatever their dates; "Datum" values on the day.
    setup = [&] {
        setTime("u1", EncodeDate(2020, 1, 1) + EncodeTime(10, 0, 0));
        setTime("u2", EncodeTime(10, 0, 0));
        setTime("d1", EncodeDate(2020, 1, 1) + EncodeTime(8, 0, 0));
        setTime("d2", EncodeDate(2020, 1, 1) + EncodeTime(18, 0, 0));
    };
    EXPECT_EQ(decide("u1=u2"), 1);
    EXPECT_EQ(decide("d1=d2"), 1);
    EXPECT_EQ(decide("u1<>u2"), 1);  // the whole values differ

    // Times of day agree when their whole milliseconds of the day do, not when they lie less
    // than a millisecond apart across a millisecond boundary.
    struct Ms {
        double first, second;  // milliseconds after 10:00:00
        int branch;
    };
    const Ms close[] = {{0.4, 0.6, 2}, {0.6, 1.4, 1}, {0.4, 1.3, 2}, {0, 0, 1}};
    for (const Ms& c : close) {
        setup = [&] {
            setTime("u1", EncodeTime(10, 0, 0) + c.first / kMSecsPerDay);
            setTime("u2", EncodeDate(2020, 1, 1) + EncodeTime(10, 0, 0) + c.second / kMSecsPerDay);
        };
        EXPECT_EQ(decide("u1=u2"), c.branch) << c.first << " / " << c.second;
    }
}

// A function-like value occupies eight bytes in a condition; the terms after it still count.
TEST_F(ConditionTest, SunTimesInConditions) {
    services.sunrise = EncodeTime(5, 30, 0);
    services.sunset = EncodeTime(20, 45, 0);
    setup = [&] { engine->StepTime = EncodeTime(12, 0, 0); };
    struct Case {
        const char* condition;
        int branch;
    };
    const Case cases[] = {
        {"UHRZEIT>SONNENAUFGANG(von)", 1},
        {"UHRZEIT>SONNENUNTERGANG(von)", 2},
        // ZWISCHEN's bounds may be sun times: the next operand follows the whole function value.
        {"UHRZEIT ZWISCHEN SONNENAUFGANG(von) UND bis", 2},
        {"UHRZEIT ZWISCHEN SONNENAUFGANG(von) UND SONNENUNTERGANG(von)", 1},
        {"UHRZEIT ZWISCHEN bis UND SONNENUNTERGANG(von) UND a=1", 1},
        {"UHRZEIT ZWISCHEN bis UND SONNENUNTERGANG(von) UND a=2", 2},
        {"UHRZEIT ZWISCHEN von UND SONNENAUFGANG(von)", 2},
        {"UHRZEIT>SONNENAUFGANG(von) UND a=2", 2},
        {"SONNENAUFGANG(von)<UHRZEIT UND a=1", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(decide(c.condition), c.branch) << c.condition;
}

TEST_F(ConditionTest, WeekdayMaskAndStateTexts) {
    SetFixedNow(EncodeDate(2024, 6, 3) + 0.5);  // a Monday
    EXPECT_EQ(decide("TAG=+maske"), 1);
    SetFixedNow(EncodeDate(2024, 6, 2) + 0.5);  // a Sunday
    EXPECT_EQ(decide("TAG=+maske"), 2);
    // A text against the state of a built-in type compares state indexes.
    setup = [&] { engine->Macros->SetVarValue(lampe->Run.OwnSym, 1, 1, kQueueAndSend); };
    EXPECT_EQ(decide("Lampe=s"), 1);
    setup = nullptr;
    EXPECT_EQ(decide("Lampe=s"), 2);
}

TEST_F(ConditionTest, StateTestsOfObjectsAndDevices) {
    // Without a bound device the device flags are false, not a crash.
    EXPECT_EQ(decide("CHECKTIMEOUT(Lampe)"), 2);
    EXPECT_EQ(decide("CHECKBAT(Lampe)"), 2);
    EXPECT_EQ(decide("NICHT CHECKBAT(Lampe)"), 1);
    PDevice dev = CreateDevice();
    lampe->DevHandle = dev;
    setup = [&] { dev->DBattery = true; };  // the compiler clears the device flags
    EXPECT_EQ(decide("CHECKBAT(Lampe)"), 1);
    EXPECT_EQ(decide("CHECKTIMEOUT(Lampe)"), 2);
    setup = [&] { lampe->Run.Switched = 1; };
    EXPECT_EQ(decide("GESCHALTET(Lampe) UND a=1"), 1);
    setup = [&] { lampe->Run.RunActiv = 0; };
    EXPECT_EQ(decide("AKTIVIERT(Lampe)"), 2);
    EXPECT_EQ(decide("VERBINDUNGOK"), 2);
    struct Connected : TMailServices {
        bool DialUpConnected() override { return true; }
    } connected;
    setup = [&] { engine->Mail = &connected; };
    EXPECT_EQ(decide("VERBINDUNGOK"), 1);
    engine->Mail = DefaultMailServices();
}

}  // namespace
