#include "EngineFixture.h"
#include "engine/TxBuild.h"

namespace {

class AssignTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        calc = add("Rechner");
        calc->VarDef << Var("a", "Zahl", "1") << Var("b", "Zahl", "2") << Var("c", "Zahl", "4")
                     << Var("n", "Zahl", "0") << Var("r", "Zahl", "0,00") << Var("s", "Zeichen", "")
                     << Var("t", "Zeichen", "Wert") << Var("u1", "Uhr", "01:00:00")
                     << Var("u2", "Uhr", "03:00:00") << Var("u", "Uhr", "")
                     << Var("z", "Licht", "aus");
        add("Lampe", "Licht", 'U')->OTypInfo = "Licht;1Z:aus;1V:B0;2Z:an;2V:B1";
    }
    // Runs one line in the macro of "Rechner", with `s` holding `textValue` first.
    void runLine(const char* line, const QString& textValue = QString()) {
        calc->Pgm = QStringList{QString("-") + FromAnsi(line)};
        compile();
        engine->Macros->SetVarString(sym("RECHNER.S"), textValue);
        run("Rechner");
    }
    TPSObj* calc = nullptr;
};

TEST_F(AssignTest, SourceToResultingValue) {
    struct Case {
        const char* line;
        const char* textOfS;
        const char* target;
        const char* result;
    };
    const Case cases[] = {
        // arithmetic: precedence, parentheses, rounding halves to even, division by zero
        {"n:=(a+b)*c", "", "RECHNER.N", "12"},
        {"n:=a+b*c", "", "RECHNER.N", "9"},
        {"n:=c-b-a", "", "RECHNER.N", "1"},
        {"n:=c/b*3", "", "RECHNER.N", "6"},
        {"n:=c-a*b", "", "RECHNER.N", "2"},
        {"n:=5/2", "", "RECHNER.N", "2"},
        {"n:=7/2", "", "RECHNER.N", "4"},
        {"n:=c/0+a", "", "RECHNER.N", "1"},
        {"r:=7/4", "", "RECHNER.R", "1,75"},
        {"r:=a/3", "", "RECHNER.R", "0,33"},
        // numbers from texts in the German format
        {"r:=s", "3,25", "RECHNER.R", "3,25"},
        {"r:=s", "3.25", "RECHNER.R", "0,00"},
        {"n:=s", " -42", "RECHNER.N", "-42"},
        {"n:=s", "$1F", "RECHNER.N", "31"},
        {"n:=s", "x1f", "RECHNER.N", "31"},
        {"n:=s", "12abc", "RECHNER.N", "0"},
        {"n:=c", "", "RECHNER.N", "4"},
        // states by text, stepping and switching
        {"z:=s", "an", "RECHNER.Z", "an"},
        {"Lampe:=s", "an", "LAMPE.LAMPE", "an"},
        {"Lampe:=s", "halb", "LAMPE.LAMPE", "aus"},
        {"Lampe einschalten", "", "LAMPE.LAMPE", "an"},
        {"Lampe umschalten", "", "LAMPE.LAMPE", "an"},
        // texts and times
        {"s:=t", "", "RECHNER.S", "Wert"},
        {"u:=u2-u1", "", "RECHNER.U", "02:00:00"},
        {"u:=u1-u2", "", "RECHNER.U", "22:00:00"},
        {"u:=s", "12:30:15", "RECHNER.U", "12:30:15"},
    };
    for (const Case& c : cases) {
        runLine(c.line, QString::fromUtf8(c.textOfS));
        EXPECT_EQ(text(c.target), QString::fromUtf8(c.result)) << c.line << " / " << c.textOfS;
        EXPECT_EQ(engine->Macros->RunErrorCode, 0) << c.line;
        EXPECT_TRUE(boxes.isEmpty()) << c.line;
    }
}

TEST_F(AssignTest, TextConcatenationAndSystemValues) {
    SetFixedNow(EncodeDate(2005, 3, 7) + EncodeTime(8, 15, 0));
    runLine("s:=t+\" \"+a+JAHR");
    EXPECT_EQ(text("RECHNER.S"), "Wert 105");
    runLine("n:=MONAT");
    EXPECT_EQ(text("RECHNER.N"), "3");
}

// Function-like values inside time and text expressions: STOPPZEIT counts from its argument to
// now, a sun time replaces what was summed before it.
TEST_F(AssignTest, FunctionValuesInTimeAndTextExpressions) {
    SetFixedNow(EncodeDate(2024, 5, 1) + EncodeTime(12, 0, 0));
    services.sunrise = EncodeTime(5, 30, 0);
    services.sunset = EncodeTime(20, 45, 0);
    struct Case {
        const char* line;
        const char* target;
        const char* result;
    };
    const Case cases[] = {
        {"u:=STOPPZEIT(u2)", "RECHNER.U", "09:00:00"},
        {"u:=SONNENAUFGANG(u1)", "RECHNER.U", "05:30:00"},
        {"u:=u1+SONNENUNTERGANG(u1)", "RECHNER.U", "20:45:00"},
        {"u:=SONNENUNTERGANG(u1)+u1", "RECHNER.U", "21:45:00"},
        {"s:=t+SONNENAUFGANG(u1)", "RECHNER.S", "Wert05:30:00"},
        {"s:=STOPPZEIT(u1)", "RECHNER.S", "11:00:00"},
    };
    for (const Case& c : cases) {
        runLine(c.line);
        EXPECT_EQ(text(c.target), QString::fromUtf8(c.result)) << c.line;
        EXPECT_EQ(engine->Macros->RunErrorCode, 0) << c.line;
    }
}

// Each assignment's result replaces the error code, so a bad early statement is not reported
// when a later assignment succeeds.
TEST_F(AssignTest, ResultCodesOfBadSourcesAndTargets) {
    runLine("n:=1");
    const int target = sym("RECHNER.N");
    // A target beyond the table, a source byte that is none, "|" without the expression token.
    struct Case {
        QByteArray code;
        int result;
    };
    auto op = [](int s) { return QByteArray("&") + char(s & 0xFF) + char(s >> 8); };
    const Case cases[] = {
        {"\xBD\xB4" + op(SymbolTable.Count()) + op(target), AssignError::TargetBeyondTable},
        {"\xBD\xB4" + op(target) + "x", AssignError::NoValidSource},
        {"\xBD\xB4" + op(target) + "|(", AssignError::ExpressionMissing},
    };
    for (const Case& c : cases) {
        const QByteArray code = c.code + "\xBD\xFC";
        int pos = 1;
        EXPECT_EQ(engine->Macros->ExecAssignment(TCodeReader(code, int(code.size())), pos, 0xB4), c.result);
    }
}

TEST_F(AssignTest, SeventeenthNestingLevelLeavesTheTargetUnchanged) {
    // The compiler wraps the expression in one pair of parentheses: with the outermost level,
    // 14 written pairs make 16 levels.
    auto nested = [](int pairs) {
        return "n:=" + QByteArray(pairs, '(') + "a+b" + QByteArray(pairs, ')');
    };
    runLine(nested(14).constData());
    EXPECT_EQ(text("RECHNER.N"), "3");
    EXPECT_EQ(engine->Macros->RunErrorCode, 0);
    runLine(nested(15).constData());
    EXPECT_EQ(text("RECHNER.N"), "0");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "Runtime-Error\n\nProgramm Rechner");
}

// An assignment whose evaluator stops before the end of its statement (a "-" in a text, a "*" in
// a time, a bad source) still ends at the next statement: the operand bytes it left unread are no
// code, even when a symbol index looks like a token (here the low byte 0xC0 of SONST).
TEST_F(AssignTest, UnreadOperandsAreNotTakenForCode) {
    for (int i = 0; i < 300; ++i) calc->VarDef << Var(QString("v%1").arg(i), "Uhr", "");
    compile();
    QString v;
    for (int i = 0; i < 300 && v.isEmpty(); ++i)
        if ((sym(QString("RECHNER.V%1").arg(i)) & 0xFF) == 0xC0) v = QString("v%1").arg(i);
    ASSERT_FALSE(v.isEmpty());
    for (const char* form : {"s:=\"a\"-%1", "u:=u1*%1", "n:=(%1)"}) {
        const QString line = QString(form).arg(v);
        calc->Pgm = QStringList{"-" + line, "-a:=5"};
        compile();
        run("Rechner");
        EXPECT_EQ(text("RECHNER.A"), "5") << line.toStdString();
    }
}

TEST_F(AssignTest, TimedSwitchAndSpeedPhrase) {
    SetFixedNow(EncodeDate(2024, 5, 1) + EncodeTime(12, 0, 0));
    runLine("Lampe einschalten f\xFCr 5 Minuten");
    TPSObj* lampe = obj("Lampe");
    EXPECT_EQ(text("LAMPE.LAMPE"), "an");
    EXPECT_EQ(lampe->Run.ForActive, 1);
    EXPECT_EQ(lampe->Run.ForValue, 0);
    EXPECT_NEAR(lampe->Run.ForUntil, Now() + 5.0 / 1440, 1e-9);
    EXPECT_EQ(SecondsToTimeCode(0), 0);
    EXPECT_EQ(SecondsToTimeCode(1), 0x04);
    EXPECT_EQ(SecondsToTimeCode(5), 0x1A);  // 20 quarter seconds: 10 * 2^1
    EXPECT_EQ(SecondsToTimeCode(15360), 0xCF);
    EXPECT_EQ(SecondsToTimeCode(20000), 0xCF);
}

// The speed phrase sets the speed (or travel time) of the target's object whatever its type; a
// dimmer's own value counts as a speed phrase even when written as a plain assignment.
TEST_F(AssignTest, SpeedPhraseSetsTheTimeCodeOfTheTargetsObject) {
    add("Dim", "Dimmer", 'Z');
    add("Rollo", "Rolllade", 'U');
    struct Case {
        const char* line;
        const char* object;
        int16_t dimS;  // -1: no speed request
    };
    const Case cases[] = {
        {"Dim:=50 Geschwindigkeit 5", "Dim", 0x1A},
        {"Rollo:=1 Geschwindigkeit 10", "Rollo", 0x2A},  // 40 quarter seconds: 10 * 2^2
        {"n:=1 Geschwindigkeit 10", "Dim", -1},          // a declared variable has no object
        {"Rollo:=1", "Rollo", -1},
    };
    for (const Case& c : cases) {
        runLine(c.line);
        TPSObj* o = obj(c.object);
        if (c.dimS < 0) {
            EXPECT_EQ(o->Run.DimReq, 0) << c.line;
        } else {
            EXPECT_EQ(o->DimS, c.dimS) << c.line;
            EXPECT_EQ(o->Run.DimReq, 1) << c.line;
        }
        EXPECT_EQ(engine->Macros->RunErrorCode, 0) << c.line;
        o->Run.DimReq = 0;
    }
    EXPECT_EQ(text("ROLLO.ROLLO"), TypeStateText("Rolllade", 2));
}

// Stepping and rounding into a 32-bit number: the field wraps like the stored integer it is, and
// reals that round into its range keep their value.
TEST_F(AssignTest, NumbersAtTheLimitsOfTheirField) {
    struct Case {
        const char* line;
        int32_t n;
        double r;
        const char* result;
    };
    const Case cases[] = {
        {"n:=*VOR", 2147483647, 0, "-2147483648"},
        {"n:=*ZURUECK", -2147483647 - 1, 0, "2147483647"},
        {"n:=r", 0, 2147483647.4, "2147483647"},
        {"n:=r", 0, -2147483648.0, "-2147483648"},
        {"n:=r", 5, 2147483648.0, "0"},
    };
    for (const Case& c : cases) {
        calc->Pgm = QStringList{QString("-") + c.line};
        compile();
        engine->Macros->SetVarValue(sym("RECHNER.N"), c.n, c.n, kQueueAndSend);
        engine->Macros->SetVarValue(sym("RECHNER.R"), 0, c.r, kQueueAndSend);
        run("Rechner");
        EXPECT_EQ(text("RECHNER.N"), c.result) << c.line << " " << c.n << " " << c.r;
    }
}

// A text becomes a set temperature by its number, not by the -1 that a text reads as.
TEST_F(AssignTest, ThermostatTemperaturesFromTexts) {
    TPSObj* tqw = add("Heizung", "TQW25k-Raumregler", 'Z');
    PDevice dev = CreateDevice();
    dev->Data = std::make_shared<TTQWData>();
    dev->TQWData()->ComfortTemp = 20;
    dev->TQWData()->LoweringTemp = 16;
    tqw->DevHandle = dev;
    struct Case {
        const char* line;
        const char* textOfS;
        float comfort, lowering;
    };
    const Case cases[] = {
        {"Heizung.Komforttemperatur:=s", "21,5", 21.5f, 16},
        {"Heizung.Absenktemperatur:=s", " 17 ", 21.5f, 17},
        {"Heizung.Komforttemperatur:=s", "warm", 21.5f, 17},
    };
    for (const Case& c : cases) {
        runLine(c.line, c.textOfS);
        EXPECT_EQ(dev->TQWData()->ComfortTemp, c.comfort) << c.line << " / " << c.textOfS;
        EXPECT_EQ(dev->TQWData()->LoweringTemp, c.lowering) << c.line << " / " << c.textOfS;
    }
}

// A random time below a duration text counts the carried minutes, as the same text does in a sum.
TEST_F(AssignTest, RandomTimeBelowACarriedDuration) {
    calc->Pgm = QStringList{"-u:=ZUFALLSZEIT(\"00:90:00\")"};
    compile();
    TDateTime longest = 0;
    for (int i = 0; i < 20; ++i) {
        run("Rechner");
        const TDateTime t = engine->Macros->GetVarAsTime(sym("RECHNER.U"));
        EXPECT_LT(t, EncodeTime(1, 30, 0));
        longest = std::max(longest, t);
    }
    EXPECT_GE(longest, EncodeTime(0, 1, 0));
}

TEST_F(AssignTest, ThermostatAwayModeFromTexts) {
    TPSObj* tqw = add("Heizung", "TQW25k-Raumregler", 'Z');
    PDevice dev = CreateDevice();
    dev->Data = std::make_shared<TTQWData>();
    tqw->DevHandle = dev;
    SetFixedNow(EncodeDate(2010, 12, 1) + EncodeTime(20, 0, 0));
    runLine("Heizung.Modus:=s", "24.12.10");
    TTQWData* rec = dev->TQWData();
    EXPECT_EQ(rec->Mode, 2);
    EXPECT_EQ(rec->AbsentEnd1, 24);
    EXPECT_EQ(rec->AbsentEnd2, 12);
    EXPECT_EQ(rec->ModeState, 3);
    EXPECT_EQ(tqw->Run.TqwSendReq, 1);
    // A date without a year is this year's: its month is no two-digit year.
    rec->Mode = 0;
    runLine("Heizung.Modus:=s", "31.12");
    EXPECT_EQ(rec->Mode, 2);
    EXPECT_EQ(rec->AbsentEnd1, 31);
    EXPECT_EQ(rec->AbsentEnd2, 12);
    runLine("Heizung.Modus:=s", "18:30");
    EXPECT_EQ(rec->Mode, 3);
    EXPECT_EQ(rec->AbsentEnd1, 111);
    EXPECT_EQ(rec->AbsentEnd2, 2);  // 18:30 has passed at 20:00: tomorrow
    tqw->Run.TqwSendReq = 0;
    rec->ModeState = 1;
    runLine("Heizung.Modus:=s", "18:30");
    EXPECT_EQ(tqw->Run.TqwSendReq, 0);  // nothing changed: nothing to send
    EXPECT_EQ(rec->ModeState, 1);

    // A time variable is a time of day when it lies within a day of now or more than a year
    // away, otherwise a date.
    calc->VarDef << Var("urlaub", "Datum", "24.12.2010")
                 << Var("bald", "Zeit", "01.12.2010 22:00:00")
                 << Var("fern", "Zeit", "01.12.2001 06:10:00");
    struct Case {
        const char* line;
        int16_t mode;
        uint8_t end1, end2;
    };
    const Case cases[] = {
        {"Heizung.Modus:=u1", 3, 6, 2},  // 01:00 on day 0: tomorrow at 01:00
        {"Heizung.Modus:=urlaub", 2, 24, 12},
        {"Heizung.Modus:=bald", 3, 132, 1},  // 22:00 is still to come today
        {"Heizung.Modus:=fern", 3, 37, 2},
    };
    for (const Case& c : cases) {
        runLine(c.line);
        EXPECT_EQ(rec->Mode, c.mode) << c.line;
        EXPECT_EQ(rec->AbsentEnd1, c.end1) << c.line;
        EXPECT_EQ(rec->AbsentEnd2, c.end2) << c.line;
    }
}

}  // namespace
