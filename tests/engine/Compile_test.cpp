/*
 * Drives the macro compiler over the CompilerTest fixture's project and checks what declare() and
 * CompileMacros leave in the shared model: symbol indexes and variable kinds, object run fields,
 * exchange ids, trigger order, the timer, presence and macro-time tables, special object indexes,
 * and the -911 general error with its message box. Each test changes the fixture's objects or adds
 * new ones with add(), then compiles and reads the global tables afterwards. The last test
 * compiles random edits of seed lines from a fixed seed, so any failing round reproduces and its
 * lines are printed.
 */
#include <QRandomGenerator>

#include "CompilerFixture.h"
#include "model/ListHelpers.h"
#include "model/ModelReset.h"

namespace {

// The fixture's five objects give 17 symbols, laid out object by object: Flur takes five (CT, own
// value, #, ZEITTABELLE, TEXT) and each of the other four takes three, so Lampe, object 1, owns
// indexes 5 to 7.
TEST_F(CompilerTest, SymbolIndexesOfTheFixture) {
    declare();
    const QStringList names = {
        "FLUR.CT",     "FLUR.FLUR", "FLUR.#",   "FLUR.ZEITTABELLE", "FLUR.TEXT", "LAMPE.CT",
        "LAMPE.LAMPE", "LAMPE.#",   "LICHT.CT", "LICHT.LICHT",      "LICHT.#",   "ZAHL1.CT",
        "ZAHL1.ZAHL1", "ZAHL1.#",   "ROLLO.CT", "ROLLO.ROLLO",      "ROLLO.#"};
    EXPECT_EQ(SymbolTable.Count(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(SymbolTable.IndexOf(names[i]), i) << names[i].toStdString();
    // IndexOf ignores case: the lower-case name finds the same entry as LICHT.LICHT at 9.
    EXPECT_EQ(SymbolTable.IndexOf("licht.licht"), 9);
    const TPSObj& lampe = *ObjectList.Objects(1);
    EXPECT_EQ(lampe.Run.CtSym, 5);
    EXPECT_EQ(lampe.Run.OwnSym, 6);
    EXPECT_EQ(lampe.Run.HashSym, 7);
    // Flur's time-table switch is its fourth symbol, after CT, its own value and #.
    EXPECT_EQ(flur->Run.TimeTableSym, 3);
    // The own value of a state object knows its object; its "#" twin does not.
    EXPECT_EQ(SymbolTable.As<TVarUser>(6)->ObjIdx, 1);
    EXPECT_EQ(SymbolTable.As<TVarUser>(7)->ObjIdx, -1);
    EXPECT_EQ(SymbolTable.As<TVarUser>(6)->MaxState, 1);  // "Licht": aus, an
    EXPECT_EQ(SymbolTable.As<TVarUser>(3)->State, 1);     // a time-table switch starts on
    // Each As<T> result is checked for a non-null pointer, so these lines assert that entry 12,
    // ZAHL1.ZAHL1, holds an integer and entry 0, FLUR.CT, a time.
    EXPECT_TRUE(SymbolTable.As<TVarInt>(12));
    EXPECT_TRUE(SymbolTable.As<TVarTime>(0));
}

TEST_F(CompilerTest, UnknownTypeCountsItsStatesFromTheObjectsTypeInfo) {
    // A state with an empty text is still a state of the type.
    TPSObj* odd = add("Eigen", "Eigenbau", 'U');
    // Three numbered states, 1Z to 3Z, the second with an empty text; MaxState is the highest
    // zero-based state, so three states give 2, as the two states of Licht give 1 above.
    odd->OTypInfo = "Eigenbau;1Z:zu;1V:0;2Z:;2V:1;3Z:auf;3V:2;";
    declare();
    EXPECT_EQ(SymbolTable.As<TVarUser>(odd->Run.OwnSym)->MaxState, 2);
}

TEST_F(CompilerTest, DeclaredVariablesByType) {
    TPSObj* v = add("Vars", "Undefiniert", ' ');
    // Each Var is name, type and initial text. The texts probe parsing: 1,50 with a decimal comma
    // gives a real with 2 decimals, 7 an integer, abc an integer 0, halb (no state of Licht) state
    // 0, and 10:30 the day fraction 10.5/24.
    v->VarDef << Var("a", "Zahl", "1,50") << Var("b", "Zahl", "7") << Var("c", "Zahl", "abc")
              << Var("d", "Licht", "halb") << Var("e", "Uhr", "10:30") << Var("f", "Zeichen", "x");
    // A room-controller type gets a real own value with one decimal and seven pseudo variables,
    // checked below.
    TPSObj* tqw = add("Heizung", "TQW25k-Raumregler", 'Z');
    declare();
    // "Undefiniert" declares no own value, but its variables.
    EXPECT_EQ(SymbolTable.IndexOf("VARS.VARS"), -1);
    const auto* a = SymbolTable.As<TVarReal>(SymbolTable.IndexOf("VARS.A"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Decimals, 2);
    EXPECT_DOUBLE_EQ(a->Value, 1.5);
    EXPECT_EQ(SymbolTable.As<TVarInt>(SymbolTable.IndexOf("VARS.B"))->Value, 7);
    EXPECT_EQ(SymbolTable.As<TVarInt>(SymbolTable.IndexOf("VARS.C"))->Value, 0);
    EXPECT_EQ(SymbolTable.As<TVarUser>(SymbolTable.IndexOf("VARS.D"))->State, 0);
    EXPECT_NEAR(SymbolTable.As<TVarTime>(SymbolTable.IndexOf("VARS.E"))->Value, 10.5 / 24, 1e-9);
    EXPECT_EQ(SymbolTable.As<TVarStr>(SymbolTable.IndexOf("VARS.F"))->Value, "x");
    // A room controller: its own real value and seven pseudo variables tied to it.
    const int own = SymbolTable.IndexOf("HEIZUNG.HEIZUNG");
    EXPECT_EQ(SymbolTable.As<TVarReal>(own)->Decimals, 1);
    for (const char* name : {"MODUS", "TEMPERATUR", "FENSTER", "ALARM", "VENTILPOS",
                             "KOMFORTTEMPERATUR", "ABSENKTEMPERATUR"}) {
        const auto* p = SymbolTable.As<TVarSpz>(SymbolTable.IndexOf(QString("HEIZUNG.") + name));
        ASSERT_TRUE(p) << name;
        // ObjIdx of every pseudo variable equals the Run.ObjIndex that declare() gave the
        // controller.
        EXPECT_EQ(p->ObjIdx, tqw->Run.ObjIndex);
    }
}

TEST_F(CompilerTest, ObjectNumbersAndExchangeIds) {
    // A set number is kept and its decimal digits reappear as the hex digits of the exchange id,
    // 1234 becoming 0x1234; object 2, left as the fixture made it, ends with number 10002 and
    // exchange id 0xA002.
    ObjectList.Objects(1)->ObjIDNr = 1234;
    declare();
    EXPECT_EQ(ObjectList.Objects(1)->Run.ExchangeId, 0x1234);
    EXPECT_EQ(ObjectList.Objects(1)->ObjIDNr, 1234);
    EXPECT_EQ(ObjectList.Objects(2)->Run.ExchangeId, 0xA002);
    EXPECT_EQ(ObjectList.Objects(2)->ObjIDNr, 10002);
}

TEST_F(CompilerTest, SystemVariablesOfObjects) {
    // Each entry is name, change mode and type, closed by ';'. The change mode becomes the
    // symbol's Notify (Name's 1), *1 yields an integer, *6 a string and Licht a state variable.
    ObjectList.Objects(3)->OSysVars = "Zaehler,0,*1;Name,1,*6;Art,0,Licht;";
    declare();
    EXPECT_EQ(SymbolTable.As<TVarInt>(SymbolTable.IndexOf("ZAHL1.ZAEHLER"))->Value, 0);
    EXPECT_EQ(SymbolTable.As<TVarStr>(SymbolTable.IndexOf("ZAHL1.NAME"))->Notify, 1);
    EXPECT_TRUE(SymbolTable.As<TVarUser>(SymbolTable.IndexOf("ZAHL1.ART")));
    // A change mode that is no number is the general error.
    ObjectList.Objects(3)->OSysVars = "Zaehler,x,*1;";
    // CompileMacros runs again on the declared project and fails as a whole on the change mode x.
    compiler.CompileMacros(1);
    EXPECT_EQ(compiler.ErrorCode, -911);
}

TEST_F(CompilerTest, TriggerOrderByClass) {
    const uint8_t codes[] = {254, 1, 16, 2, 255, 4, 8, 254, 1};
    ResetModelGlobals();
    // ResetModelGlobals empties the model first, so these nine objects are indexes 0 to 8, each
    // with its ACode from codes.
    for (int i = 0; i < 9; ++i) add(QString("O%1").arg(i), "Makro", ' ')->ACode = codes[i];
    compiler.CompileMacros(1);
    // The order is by ACode ascending, ties by object index, ended by -1: code 1 gives 1 and 8, 2
    // gives 3, 4 gives 5, 8 gives 6, 16 gives 2, 254 gives 0 and 7, and 255 gives 4.
    EXPECT_EQ(TriggerOrder, (std::vector<int16_t>{1, 8, 3, 5, 6, 2, 0, 7, 4, -1}));
}

TEST_F(CompilerTest, RunTables) {
    // A number object on a switching device, an unknown day, and a value that is no state.
    TPSObj* dimmer = add("Dimmer1", "Dimmer", 'Z');
    PDevice dev = CreateDevice();
    dev->DID = 101;
    dimmer->DevHandle = dev;
    // Lines of state;day;time;duration. The last, halb, matches no state and yields no row, so the
    // table ends with four rows: one of Lampe's and three of the dimmer's.
    dimmer->TimT = QStringList{FromAnsi("an;T\xE4glich;Sonnenaufgang;"), "aus;Feiertag;10:00:00;",
                               "Stufe 5;Montag;07:30:00;00:10:00", "halb;Montag;07:30:00;"};
    // Lampe's halb line is dropped in the same way; only its Sonntag line makes a row.
    ObjectList.Objects(1)->TimT = QStringList{"halb;Montag;07:30:00;", "an;Sonntag;08:00:00;"};
    AnwSimList.Add(FromAnsi("T\xE4glich;18:00:00;;Lampe;an;00:10:00;"));
    AnwSimList.Add("Montag;18:00:00;19:00:00;Lampe;an;00:10:00;00:30:00");
    AnwSimList.Add(";18:00:00;;Lampe;an;;");  // no day
    // An object name that does not exist; this line and the one without a day leave the presence
    // table at two rows.
    AnwSimList.Add("Montag;18:00:00;;Fehlt;an;;");
    // The macro time names Zahl 1 with a space; the row found below points at the object Zahl_1.
    MakroTimeList.Add("Montag-Freitag;Sonnenuntergang;Zahl 1");
    add("Zahl_1", "Makro", ' ');
    declare();

    // Rows follow object order: Lampe, object 1, comes before the dimmer added last.
    ASSERT_EQ(ObjectTimerTable.size(), 4u);
    EXPECT_EQ(ObjectTimerTable[0].Object, ObjectList.Objects(1));  // Lampe, "an" state 1
    EXPECT_EQ(ObjectTimerTable[0].IntValue, 1);
    EXPECT_EQ(ObjectTimerTable[0].DayMask, 64);
    const TObjTimerEntry& sun = ObjectTimerTable[1];
    EXPECT_EQ(sun.DayMask, 255);
    // A sun time has no clock time: sunrise is stored as -1 and, below, sunset as -2.
    EXPECT_EQ(sun.Time, -1.0);
    EXPECT_EQ(sun.Duration, 0.0);
    EXPECT_EQ(sun.IntValue, 16);
    EXPECT_EQ(ObjectTimerTable[2].DayMask, 128);
    EXPECT_EQ(ObjectTimerTable[3].IntValue, 5);
    // Durations are day fractions: 00:10:00 is 10/1440.
    EXPECT_NEAR(ObjectTimerTable[3].Duration, 10.0 / 1440, 1e-9);

    ASSERT_EQ(PresenceTable.size(), 2u);
    EXPECT_EQ(PresenceTable[0].DayMask, 255);
    // MinDuration is the duration field in seconds, 00:10:00 giving 600; the second row's window
    // from 18:00 to 19:00 gives 3600.
    EXPECT_EQ(PresenceTable[0].WindowLength, 5);
    EXPECT_EQ(PresenceTable[0].MinDuration, 600);
    EXPECT_EQ(PresenceTable[0].DurationSpread, 1);
    EXPECT_EQ(PresenceTable[0].Value, 1);
    EXPECT_EQ(PresenceTable[1].WindowLength, 3600);
    EXPECT_EQ(PresenceTable[1].DurationSpread, 1200);

    ASSERT_EQ(MacroTimeTable.size(), 1u);
    // Montag-Freitag sets five bits, 2+4+8+16+32 = 62.
    EXPECT_EQ(MacroTimeTable[0].DayMask, 62);
    EXPECT_EQ(MacroTimeTable[0].Time, -2.0);
    EXPECT_EQ(MacroTimeTable[0].Object->ObjName, "Zahl_1");
}

TEST_F(CompilerTest, SpecialObjectsByName) {
    add("Zeitkonto", "Zahl", 'Z');
    declare();
    // Zeitkonto is found by its name as the sixth object, index 5; without a timeout object that
    // index stays -1.
    EXPECT_EQ(ZeitKontoIdx, 5);
    EXPECT_EQ(TimeoutIdx, -1);
}

TEST_F(CompilerTest, SymbolOverflowIsTheGeneralError) {
    // Far more objects than the symbol table holds: compiling reports the error, and the table's
    // count never passes kMaxSymbols.
    addNumberObjects(6000);
    compiler.CompileMacros(1);
    EXPECT_EQ(compiler.ErrorCode, -911);
    EXPECT_LE(SymbolTable.Count(), kMaxSymbols);
}

// A project past a limit of the compiler gets one box that names what is too big and its limit,
// and the code -911: a project of thousands of switching macros past the symbol table, one macro
// past the code a macro holds, and a system variable whose change mode is no number.
TEST_F(CompilerTest, TheGeneralErrorSaysWhatIsTooBig) {
    // Each light's macro names the next and the seventh next light, wrapping at kCount, so every
    // name refers to an existing object.
    const auto switchingMacros = [] {
        // As the compile benchmark's project: each a light with a macro switching two others.
        constexpr int kCount = 6000;
        for (int i = 0; i < kCount; ++i) {
            auto obj = std::make_unique<TPSObj>();
            obj->ObjName = QString("Obj%1").arg(i);
            obj->Typ = "Licht";
            obj->OArt = 'U';
            obj->ACode = 1;
            const QString n = QString("Obj%1").arg((i + 1) % kCount);
            const QString m = QString("Obj%1").arg((i + 7) % kCount);
            obj->Pgm << "-WENN " + n + "=1 DANN"
                     << "-" + m + " einschalten"
                     << "-ENDEWENN"
                     << "-warte 5 Sekunden";
            PPSObj h = PPSObj::Make(std::move(obj));
            // The object holds its own handle before it enters the list.
            h->Handle = h;
            ObjectList.AddObject(h->ObjName, h);
        }
    };
    // Few objects, and a macro of the fourth that names more numbers than the table holds.
    const auto manyConstants = [] {
        TPSObj* rollo = ObjectList.Objects(4).Get();
        // kMaxSymbols distinct constants from 100000 upwards; with the 17 entries of the five
        // objects the table runs out, as the expected text's 17 and 16368 add up to 16385.
        for (int i = 0; i < kMaxSymbols; ++i) rollo->Pgm << QString("-Zahl1:=%1").arg(100000 + i);
    };
    const auto longMacro = [this] {
        // 8000 copies of one assignment overflow the 65535 bytes of code a macro may hold.
        for (int i = 0; i < 8000; ++i) flur->Pgm << "-Zahl1:=Zahl1+1";
    };
    const auto badChangeMode = [] { ObjectList.Objects(3)->OSysVars = "Zaehler,x,*1;"; };
    const struct {
        const char* name;
        std::function<void()> make;
        QString said;  // the line under "Allgemeiner Fehler - 911"
    } cases[] = {
        {"symbol table", switchingMacros,
         "Die Symboltabelle ist voll: sie fasst höchstens 16385 Einträge, und jedes Objekt belegt "
         "mehrere davon (seinen Wert, die Variablen und die Konstanten seines Makros). Voll bei "
         "Objekt Obj5456, dem 5462. von 6005 Objekten (bisher 3,0 Einträge je Objekt)."},
        {"constants of a macro", manyConstants,
         "Die Symboltabelle ist voll: sie fasst höchstens 16385 Einträge, und jedes Objekt belegt "
         "mehrere davon (seinen Wert, die Variablen und die Konstanten seines Makros). Voll bei "
         "einer Konstanten im Makro von Objekt Rollo: die 5 Objekte belegen 17 Einträge, die "
         "Konstanten ihrer Makros 16368."},
        {"code of a macro", longMacro,
         "Der Code von Makro Flur ist zu lang: ein Makro fasst höchstens 65535 Bytes Code."},
        {"change mode", badChangeMode,
         "Die Systemvariable Zaehler von Objekt Zahl1 hat keine gültige Änderungsart: \"x\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown and SetUp rebuild the fixture for each case, so one case's objects never carry
        // into the next, and a fresh TMacroCompiler starts without the fixture compiler's state.
        TearDown();
        SetUp();
        c.make();
        TMacroCompiler fresh;
        fresh.CompileMacros(1);
        EXPECT_EQ(fresh.ErrorCode, -911);
        // Exactly one message box: the general error's title, a carriage return and the case's
        // sentence. Obj5456 counts as the 5462nd object because the five fixture objects come
        // first, 6005 in all.
        EXPECT_EQ(TestPort().BoxTexts(), QStringList{"Allgemeiner Fehler - 911\r" + c.said});
    }
}

// Random and mutated program lines: the compiler answers with 0 or a negative code, and
// compiled code always ends with BD FC inside CodeLen.
TEST_F(CompilerTest, FuzzedLinesNeverBreakTheCompiler) {
    const char* seeds[] = {
        "WENN Lampe=1 DANN",
        "SONST",
        "ENDEWENN",
        "Licht einschalten",
        "Zahl1:=5-3*2",
        "GEHEZU Start",
        "Start:",
        "NOSEND(Licht)",
        "warte 5 Sekunden",
        "Text:=\"a\"\"b\"",
        "SETZEPOSITION(Licht,1,2)",
        "PLAYER.SPIELE(\"x\")",
        "<?PHP",
        "$Lampe=1;",
        "?>",
        "WENN GESCHALTET(Lampe) UND NICHT PCAKTIV DANN",
        "Lampe einschalten f\xFCr 5 Minuten",
        "Rollo Lamellen \xF6"
        "ffnen",
        "Licht dimmen",
        "Makro starten Licht",
        "-&%SB;AB",
        "SCRIPT;1;0;0;",
        "RAUFDIMMEN(Licht)(5)",
        "Zahl1:=STOPPZEIT(Licht.CT)",
    };
    const char alphabet[] =
        "WENNDANSOTEIH=<>:;()%&|\"., -+*/0123456789\xBD\xBE\xBF\xC0\xC1\xFA"
        "\xA6\xEF\xE4\xFC\xDF\xA7$";
    // A fixed seed makes every round reproducible; each assertion prints the round's lines joined
    // by '|'.
    QRandomGenerator rng(20240601);
    for (int round = 0; round < 300; ++round) {
        QStringList lines;
        const int count = 1 + rng.bounded(8);
        for (int k = 0; k < count; ++k) {
            QByteArray line = seeds[rng.bounded(int(std::size(seeds)))];
            const int edits = rng.bounded(4);
            for (int e = 0; e < edits; ++e) {
                const char c = alphabet[rng.bounded(int(sizeof alphabet - 1))];
                // at runs from 0 to the line's size, so an insert may append; replace and remove
                // skip that end position.
                const int at = line.isEmpty() ? 0 : rng.bounded(int(line.size()) + 1);
                switch (rng.bounded(3)) {
                    case 0:
                        line.insert(at, c);
                        break;
                    case 1:
                        if (at < line.size()) line[at] = c;
                        break;
                    default:
                        if (at < line.size()) line.remove(at, 1);
                }
            }
            // One line in ten is thrown away and replaced by up to 19 random alphabet bytes,
            // possibly none.
            if (rng.bounded(10) == 0) {
                line.clear();
                for (int n = rng.bounded(20); n > 0; --n)
                    line.append(alphabet[rng.bounded(int(sizeof alphabet - 1))]);
            }
            // Every macro line starts with '-', as in the other tests; FromAnsi turns the bytes
            // above 0x7F into characters.
            lines << FromAnsi("-" + line);
        }
        flur->Pgm = lines;
        // Object 2 gets the first two lines too, so two macros compile in the same run.
        ObjectList.Objects(2)->Pgm = lines.mid(0, 2);
        compiler.CompileMacros(1);
        ASSERT_LE(compiler.ErrorCode, 0) << lines.join('|').toStdString();
        // Only a successful compile that produced code is checked: the stored code must be exactly
        // CodeLen bytes and end with BD FC.
        if (compiler.ErrorCode == 0 && flur->Run.CodeLen > 0) {
            ASSERT_EQ(flur->Code.size(), flur->Run.CodeLen);
            EXPECT_EQ(flur->Code.right(2), Code("BD FC")) << lines.join('|').toStdString();
        }
    }
}

}  // namespace
