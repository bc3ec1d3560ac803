// Declarations: the variable class and initial value per type name, the per-object symbols and
// their companions, the time-table switch, object numbers and the size limit of the table.
#include "CompilerFixture.h"
#include "engine/EngineReset.h"
#include "model/Convert.h"
#include "model/ModelReset.h"

namespace {

// What a declared symbol turned out to be, in one comparable form.
struct Declared {
    const char* cls;  // "Int", "Real", "Time", "Str", "User", "Spz"
    double value;     // Value, or State for "User"
    int extra;        // Decimals for "Real", MaxState for "User", ObjIdx for "Spz", else 0
    // Holds TypeName for "Time", "User" and "Spz", the text itself for "Str", and stays empty for
    // "Int" and "Real".
    QString typeName;
};

// Tries each variable class in turn and keeps the first class the symbol at index has. The
// ObjectSystemVariablesByTypeCode cases for "ZAHL1.NEUN" and "ZAHL1.STERN" expect "none" for a
// name that declared nothing.
Declared Describe(int index) {
    if (const auto* v = SymbolTable.As<TVarInt>(index)) return {"Int", double(v->Value), 0, {}};
    if (const auto* v = SymbolTable.As<TVarReal>(index)) return {"Real", v->Value, v->Decimals, {}};
    if (const auto* v = SymbolTable.As<TVarTime>(index)) return {"Time", v->Value, 0, v->TypeName};
    if (const auto* v = SymbolTable.As<TVarStr>(index)) return {"Str", 0, 0, v->Value};
    if (const auto* v = SymbolTable.As<TVarUser>(index))
        return {"User", double(v->State), v->MaxState, v->TypeName};
    if (const auto* v = SymbolTable.As<TVarSpz>(index)) return {"Spz", 0, v->ObjIdx, v->TypeName};
    return {"none", 0, 0, {}};
}

// Each case declares one variable "v" in Flur and compares its class, value, extra field and type
// name. Decimals come from the digits after the separator: "1,50" gives 2 and "2.5" gives 1.
// Sensor-like types are always real, while "Dimmer" and "AnalogOut" are always integer.
TEST_F(CompilerTest, EveryTypeNameChoosesItsClassAndInitialValue) {
    // 10:30 as a fraction of a day: 10.5 hours / 24 = 0.4375.
    const double t1030 = 10.5 / 24;
    // A whole day number with no time part, so xmas + t1030 is 24.12.2024 10:30.
    const double xmas = EncodeDate(2024, 12, 24);
    struct Case {
        const char* type;
        const char* initial;
        Declared want;
    };
    const Case cases[] = {
        {"Zahl", "1,50", {"Real", 1.5, 2, {}}},
        {"Zahl", "2.5", {"Real", 2.5, 1, {}}},  // either separator is a decimal one
        {"Zahl", "7", {"Int", 7, 0, {}}},
        {"Zahl", "-3", {"Int", -3, 0, {}}},
        {"Zahl", "abc", {"Int", 0, 0, {}}},
        {"Zahl", "", {"Int", 0, 0, {}}},
        {"Zahl", "1,x", {"Real", 0, 1, {}}},
        {"Zeichen", "Hallo Welt", {"Str", 0, 0, "Hallo Welt"}},
        {"Zeichen", "", {"Str", 0, 0, ""}},
        {"Zeit", "24.12.2024 10:30", {"Time", xmas + t1030, 0, "Zeit"}},
        {"Zeit", "10:30", {"Time", t1030, 0, "Zeit"}},  // a time alone
        {"Zeit", "", {"Time", 0, 0, "Zeit"}},
        {"Zeit", "morgen", {"Time", 0, 0, "Zeit"}},
        {"Uhr", "10:30", {"Time", t1030, 0, "Uhr"}},
        {"Uhr", "24.12.2024", {"Time", 0, 0, "Uhr"}},
        {"Datum", "24.12.2024", {"Time", xmas, 0, "Datum"}},
        {"Dimmer", "12", {"Int", 12, 0, {}}},
        {"AnalogOut", "2,5", {"Int", 0, 0, {}}},
        {"TQW25k-Raumregler", "21.5", {"Real", 21.5, 1, {}}},
        {"TempSensor", "-4,25", {"Real", -4.25, 1, {}}},
        {"Feuchtesensor", "55", {"Real", 55, 1, {}}},
        {"Lichtsensor", "", {"Real", 0, 1, {}}},
        {"AnalogIn", "3,3", {"Real", 3.3, 1, {}}},
        {"Windsensor", "x", {"Real", 0, 1, {}}},
        {"Regenmenge", "0.2", {"Real", 0.2, 1, {}}},
        {"TQWModus", "-1", {"Spz", 0, 0, "TQWModus"}},
        {"TQWTemp", "", {"Spz", 0, 0, "TQWTemp"}},
        {"TQWWinStat", "", {"Spz", 0, 0, "TQWWinStat"}},
        {"TQWAlarm", "", {"Spz", 0, 0, "TQWAlarm"}},
        {"TQWVPos", "", {"Spz", 0, 0, "TQWVPos"}},
        {"TQWKomfT", "", {"Spz", 0, 0, "TQWKomfT"}},
        {"TQWAbsT", "", {"Spz", 0, 0, "TQWAbsT"}},
        {"SollTemp", "", {"Spz", 0, 0, "SollTemp"}},
        {"Stellrad", "", {"Spz", 0, 0, "Stellrad"}},
        {"Licht", "an", {"User", 1, 1, "Licht"}},
        {"Licht", "halb", {"User", 0, 1, "Licht"}},  // no state of the type
        // Type names compare exactly; an unknown type without type info has no states.
        {"zahl", "7", {"User", 0, -2, "zahl"}},
        {"Gibtsnicht", "x", {"User", 0, -2, "Gibtsnicht"}},
    };
    declare();  // Flur (index 0) is current
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.initial);
        // Arguments are owner index 0, name "v", change mode 5, initial text and type. The same
        // name is declared again on every pass, and each call still appends a new symbol, so the
        // result is always the last index.
        const int sym = compiler.DeclareSymbol(0, "v", 5, c.initial, c.type);
        ASSERT_EQ(sym, SymbolTable.Count() - 1);
        EXPECT_EQ(SymbolTable.Strings(sym), "FLUR.V");
        const Declared got = Describe(sym);
        EXPECT_STREQ(got.cls, c.want.cls);
        // A tolerance is used because time values are day fractions that need not be exact.
        EXPECT_NEAR(got.value, c.want.value, 1e-9);
        EXPECT_EQ(got.extra, c.want.extra);
        EXPECT_EQ(got.typeName, c.want.typeName);
    }
}

// Licht (object 2) is made current, but every declaration passes owner index 3. This separates the
// object that qualifies the name from the owner that is stored.
TEST_F(CompilerTest, DeclarationsRecordOwnerObjectAndChangeMode) {
    declare();
    compiler.SetCurrentObject(ObjectList.Objects(2).Get(), 2);  // Licht
    const int n = compiler.DeclareSymbol(3, "N", 7, "1", "Zahl");
    const int r = compiler.DeclareSymbol(3, "R", 7, "1,0", "Zahl");
    const int t = compiler.DeclareSymbol(3, "T", 7, "", "Uhr");
    const int s = compiler.DeclareSymbol(3, "S", 7, "", "Zeichen");
    const int u = compiler.DeclareSymbol(3, "U", 7, "", "Licht");
    // "licht" matches the current object's name despite the different case, so it becomes that
    // object's own value.
    const int own = compiler.DeclareSymbol(3, "licht", 7, "", "Licht");
    const int p = compiler.DeclareSymbol(3, "P", 7, "", "TQWTemp");
    // The name is qualified with the current object, the owner is the index given.
    EXPECT_EQ(SymbolTable.Strings(n), "LICHT.N");
    EXPECT_EQ(SymbolTable.As<TVarInt>(n)->OwnerIdx, 3);
    EXPECT_EQ(SymbolTable.As<TVarInt>(n)->ObjIdx, -1);
    EXPECT_EQ(SymbolTable.As<TVarInt>(n)->Notify, 7);
    EXPECT_EQ(SymbolTable.As<TVarReal>(r)->ObjIdx, -1);
    EXPECT_EQ(SymbolTable.As<TVarReal>(r)->Notify, 7);
    EXPECT_EQ(SymbolTable.As<TVarTime>(t)->OwnerIdx, 3);
    EXPECT_EQ(SymbolTable.As<TVarTime>(t)->Notify, 7);
    EXPECT_EQ(SymbolTable.As<TVarStr>(s)->ObjIdx, -1);
    EXPECT_EQ(SymbolTable.As<TVarStr>(s)->Notify, 7);
    EXPECT_EQ(SymbolTable.As<TVarUser>(u)->ObjIdx, -1);
    EXPECT_EQ(SymbolTable.As<TVarUser>(u)->Notify, 7);
    // A state variable named like the current object is its own value: tied to the index given.
    EXPECT_EQ(SymbolTable.As<TVarUser>(own)->ObjIdx, 3);
    // Pseudo variables belong to the current object, whatever index is given.
    EXPECT_EQ(SymbolTable.As<TVarSpz>(p)->ObjIdx, 2);
    // "*INIT" and "*END" declare nothing as state variables.
    const int before = SymbolTable.Count();
    // A state-typed "*INIT" or "*END" returns -1 and appends nothing, as the count check below
    // confirms.
    EXPECT_EQ(compiler.DeclareSymbol(3, "*INIT", 0, "", "Licht"), -1);
    EXPECT_EQ(compiler.DeclareSymbol(3, "*END", 0, "", "Licht"), -1);
    EXPECT_EQ(SymbolTable.Count(), before);
}

TEST_F(CompilerTest, DecimalSeparatorFollowsTheFormatSettings) {
    declare();
    // With '.' as the decimal separator and ',' as the thousands separator, "1,25" is still
    // expected to read as 1.25 with two decimals.
    FmtSettings.DecimalSeparator = u'.';
    FmtSettings.ThousandSeparator = u',';
    const int a = compiler.DeclareSymbol(0, "A", 0, "1,25", "Zahl");
    const int b = compiler.DeclareSymbol(0, "B", 0, "19,5", "TempSensor");
    // The settings are restored before any ASSERT, so an early return cannot leave them changed
    // for the tests that follow.
    ResetFmtSettings();
    ASSERT_TRUE(SymbolTable.As<TVarReal>(a));
    EXPECT_DOUBLE_EQ(SymbolTable.As<TVarReal>(a)->Value, 1.25);
    EXPECT_EQ(SymbolTable.As<TVarReal>(a)->Decimals, 2);
    EXPECT_DOUBLE_EQ(SymbolTable.As<TVarReal>(b)->Value, 19.5);
}

TEST_F(CompilerTest, OwnValueAndCompanionsPerObject) {
    TPSObj* dim = add("Dimmer 1", "Dimmer", 'Z');
    dim->StartVal = "40";
    // 0x0103 has a low byte of 3, which becomes the Notify of the own value (checked below). The
    // high byte 0x01 is ignored for this.
    dim->HdwTyp = 0x0103;  // only the low byte is the change mode
    TPSObj* init = add("*INIT", "Makro", ' ');
    init->VarDef << Var("Zaehler", "Zahl", "3");
    add("Frei", "Undefiniert", ' ');
    // declare() compiles with the three added objects at indexes 5, 6 and 7.
    declare();
    // Code names carry "_" for blanks; the key is the upper-case code name.
    const int own = SymbolTable.IndexOf("DIMMER_1.DIMMER_1");
    ASSERT_GE(own, 0);
    EXPECT_EQ(dim->Run.OwnSym, own);
    EXPECT_EQ(dim->Run.CtSym, SymbolTable.IndexOf("DIMMER_1.CT"));
    EXPECT_EQ(dim->Run.HashSym, SymbolTable.IndexOf("DIMMER_1.#"));
    // The three companions are consecutive: CT first, then the own value, then "#".
    EXPECT_EQ(dim->Run.CtSym + 1, dim->Run.OwnSym);
    EXPECT_EQ(dim->Run.OwnSym + 1, dim->Run.HashSym);
    EXPECT_EQ(SymbolTable.As<TVarInt>(own)->Value, 40);
    EXPECT_EQ(SymbolTable.As<TVarInt>(own)->Notify, 3);
    // "#" also starts from StartVal 40, but with change mode 0 instead of the object's 3.
    EXPECT_EQ(SymbolTable.As<TVarInt>(dim->Run.HashSym)->Value, 40);
    EXPECT_EQ(SymbolTable.As<TVarInt>(dim->Run.HashSym)->Notify, 0);
    EXPECT_EQ(SymbolTable.As<TVarTime>(dim->Run.CtSym)->TypeName, "Zeit");
    // "*INIT" and "Undefiniert" have no value of their own, but their variables.
    EXPECT_EQ(SymbolTable.IndexOf("*INIT.*INIT"), -1);
    EXPECT_EQ(SymbolTable.IndexOf("*INIT.CT"), -1);
    EXPECT_EQ(SymbolTable.As<TVarInt>(SymbolTable.IndexOf("*INIT.ZAEHLER"))->Value, 3);
    EXPECT_EQ(SymbolTable.IndexOf("FREI.#"), -1);
}

// OSysVars entries have the form "name,change mode,type;". "*1" gives an integer, "*2" a real,
// "*6" text, "*7" a "Zeit" time and a plain type name a state variable. "*9" and a bare "*"
// declare nothing.
TEST_F(CompilerTest, ObjectSystemVariablesByTypeCode) {
    ObjectList.Objects(3)->OSysVars =
        "Eins,0,*1;Zwei,2,*2;Sechs,0,*6;Sieben,0,*7;Neun,0,*9;Stern,0,*;Art,4,Licht;";
    declare();
    struct Case {
        const char* name;
        Declared want;
    };
    const Case cases[] = {
        {"ZAHL1.EINS", {"Int", 0, 0, {}}},      {"ZAHL1.ZWEI", {"Real", 0, 1, {}}},
        {"ZAHL1.SECHS", {"Str", 0, 0, ""}},     {"ZAHL1.SIEBEN", {"Time", 0, 0, "Zeit"}},
        {"ZAHL1.ART", {"User", 0, 1, "Licht"}}, {"ZAHL1.NEUN", {"none", 0, 0, {}}},
        {"ZAHL1.STERN", {"none", 0, 0, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Declared got = Describe(SymbolTable.IndexOf(c.name));
        EXPECT_STREQ(got.cls, c.want.cls);
        EXPECT_EQ(got.extra, c.want.extra);
        EXPECT_EQ(got.typeName, c.want.typeName);
    }
    // The middle field becomes Notify: 2 for "Zwei" and 4 for "Art".
    EXPECT_EQ(SymbolTable.As<TVarReal>(SymbolTable.IndexOf("ZAHL1.ZWEI"))->Notify, 2);
    EXPECT_EQ(SymbolTable.As<TVarUser>(SymbolTable.IndexOf("ZAHL1.ART"))->Notify, 4);
}

// Each case rebuilds the model with a single object "Obj" holding one variable. The variable
// becomes the time-table switch (Run.TimeTableSym) only when it is named "Zeittabelle" and typed
// "Schalter", both compared without regard to case, and the object's type, kind and hardware type
// allow it.
TEST_F(CompilerTest, TimeTableSwitchByObjectKind) {
    struct Case {
        const char* type;
        char kind;
        int hdw;
        const char* name;
        const char* switchType;
        const char* initial;
        bool isSwitch;
        int state;
    };
    const Case cases[] = {
        {"Makro", ' ', 0, "Zeittabelle", "Schalter", "", true, 1},
        {"Makro", ' ', 0, "ZEITTABELLE", "schalter", "", true, 1},  // without regard to case
        {"Makro", ' ', 0, "Zeittabelle", "Schalter", "aus", true, 0},
        {"Licht", 'U', 3, "Zeittabelle", "Schalter", "", true, 1},  // state objects always
        {"Zahl", 'Z', 1, "Zeittabelle", "Schalter", "", true, 1},   // below sensor level
        {"Zahl", 'Z', 2, "Zeittabelle", "Schalter", "", false, 1},
        {"Dimmer", 'Z', 3, "Zeittabelle", "Schalter", "", true, 1},
        {"TQW25k-Raumregler", 'Z', 3, "Zeittabelle", "Schalter", "", true, 1},
        {"Makro", 'S', 2, "Zeittabelle", "Schalter", "", true, 1},
        {"Zeichen", 'S', 2, "Zeittabelle", "Schalter", "", false, 1},
        {"Makro", ' ', 0, "Zeittabelle2", "Schalter", "", false, 0},
        {"Makro", ' ', 0, "Zeittabelle", "Licht", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.name + " " + std::to_string(c.hdw));
        // The model is cleared on every pass, so "Obj" is the only object and earlier cases leave
        // nothing behind.
        ResetModelGlobals();
        FillBaseTypeList();
        TPSObj* obj = add("Obj", c.type, c.kind);
        obj->HdwTyp = static_cast<int16_t>(c.hdw);
        obj->VarDef << Var(c.name, c.switchType, c.initial);
        compiler.CompileMacros(1);
        ASSERT_EQ(compiler.ErrorCode, 0);
        const int sym = SymbolTable.IndexOf(QString("OBJ.") + c.name);
        ASSERT_GE(sym, 0);
        // Objects that do not qualify, and variables with another name or type, leave the switch
        // at -1.
        EXPECT_EQ(obj->Run.TimeTableSym, c.isSwitch ? sym : -1);
        if (c.isSwitch) {
            // An empty initial value switches the table on (state 1), while "aus" gives state 0.
            EXPECT_EQ(SymbolTable.As<TVarUser>(sym)->State, c.state);
        }
    }
}

// An ObjIDNr of 1 to 9999 is kept, and its decimal digits read as hex give the exchange id: 1234
// gives 0x1234. Zero or 10000 are replaced by 10000 + index, so 10005 here, with exchange id
// 0xA000 + 5 = 0xA005. The state count is recomputed from non-empty type info: two "nZ:" entries
// give 2, while "T" or ";" give 0.
TEST_F(CompilerTest, ObjectNumbersStateCountsAndExchangeIds) {
    struct Case {
        uint16_t objIdNr;
        const char* typeInfo;
        int16_t stateCountBefore;
        uint16_t exchangeId;  // for an object at index 5
        uint16_t objIdNrAfter;
        int16_t stateCount;
    };
    const Case cases[] = {
        {1, "", 9, 0x0001, 1, 9},  // no type info: the count stays
        {1234, "T;1Z:a;1V:0;2Z:b;2V:1;", 0, 0x1234, 1234, 2},
        {9999, "T;1Z:a;1V:0;2Z:b;2V:1", 0, 0x9999, 9999, 2},
        {0, "T;1Z:a;1V:0", 0, 0xA005, 10005, 1},
        {10000, "T", 0, 0xA005, 10005, 0},
        {10005, ";", 3, 0xA005, 10005, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objIdNr);
        ResetModelGlobals();
        FillBaseTypeList();
        // Five fillers put "Ziel" at index 5, the index the expected values use.
        for (int i = 0; i < 5; ++i) add(QString("O%1").arg(i), "Makro", ' ');
        TPSObj* obj = add("Ziel", "Makro", ' ');
        obj->ObjIDNr = c.objIdNr;
        obj->OTypInfo = c.typeInfo;
        obj->Run.StateCount = c.stateCountBefore;
        compiler.CompileMacros(1);
        ASSERT_EQ(compiler.ErrorCode, 0);
        EXPECT_EQ(obj->Run.ObjIndex, 5);
        EXPECT_EQ(obj->Run.ExchangeId, c.exchangeId);
        EXPECT_EQ(obj->ObjIDNr, c.objIdNrAfter);
        EXPECT_EQ(obj->Run.StateCount, c.stateCount);
    }
}

TEST_F(CompilerTest, SpecialObjectsAreFoundWithoutRegardToCase) {
    add("zeitkonto", "Zahl", 'Z');           // 5
    add("BATTERIEWARNUNG", "Zeichen", 'S');  // 6
    // A name that only starts with "Timeout" is not the special object, so TimeoutIdx stays -1.
    add("Timeout2", "Zeichen", 'S');         // 7: not "Timeout"
    add("MailEmpfang", "Zeichen", 'S');      // 8
    declare();
    EXPECT_EQ(ZeitKontoIdx, 5);
    EXPECT_EQ(BatteryWarningIdx, 6);
    EXPECT_EQ(TimeoutIdx, -1);
    EXPECT_EQ(MailEmpfangIdx, 8);
    // Every compilation looks them up again.
    ObjectList.Delete(8);
    compiler.CompileMacros(1);
    EXPECT_EQ(MailEmpfangIdx, -1);
}

TEST_F(CompilerTest, SameVariableNamesInOneOrTwoObjects) {
    flur->VarDef << Var("Wert", "Zahl", "1") << Var("Wert", "Zahl", "2");
    ObjectList.Objects(1)->VarDef << Var("Wert", "Zahl", "3") << Var("Licht", "Zahl", "4");
    // Flur reads its own "Wert" (the first one), Lampe's by prefix, and Lampe's "Licht" does
    // not hide the object Licht from Flur.
    ASSERT_EQ(compileFlur({"Wert := Lampe.Wert + Licht"}), 0);
    const int flurWert = SymbolTable.IndexOf("FLUR.WERT");
    const int lampeWert = SymbolTable.IndexOf("LAMPE.WERT");
    EXPECT_EQ(SymbolTable.As<TVarInt>(flurWert)->Value, 1);
    EXPECT_EQ(SymbolTable.As<TVarInt>(lampeWert)->Value, 3);
    // The duplicate declaration sits right after the first under the same key. Lookups by name
    // return the first one, so the second is never read by the code.
    EXPECT_EQ(SymbolTable.As<TVarInt>(flurWert + 1)->Value, 2);  // the second is kept, unseen
    EXPECT_EQ(SymbolTable.Strings(flurWert + 1), "FLUR.WERT");
    const QByteArray code = flur->Code;
    // Builds a symbol operand as it appears in code bytes: "&" followed by the index as 16-bit
    // little-endian.
    auto operand = [](int sym) { return QByteArray("&") + char(sym & 0xFF) + char(sym >> 8); };
    EXPECT_TRUE(code.contains(operand(flurWert)));
    EXPECT_TRUE(code.contains(operand(lampeWert)));
    EXPECT_TRUE(code.contains(operand(SymbolTable.IndexOf("LICHT.LICHT"))));
}

TEST_F(CompilerTest, ObjectsNamedWithBlanksAreFoundByTheirCodeName) {
    add("Licht 2", "Licht", 'U');  // 5
    ASSERT_EQ(compileFlur({"Licht_2 := 1", "UNSICHTBAR(Licht_2)", "STARTE(Licht_2)"}), 0)
        << UnknownIdentifier.toStdString();
    // "%" with the 16-bit little-endian index 5 is the object operand for "Licht 2", reached
    // through "Licht_2".
    EXPECT_TRUE(flur->Code.contains(QByteArray("%\x05\x00", 3)));
}

// 5461 number objects at three symbols each make 16383. "Letztes" is "Undefiniert", so it has no
// own value or companions and adds only its variables. Two variables reach 16385 (kMaxSymbols)
// exactly, while a third overflows.
TEST_F(CompilerTest, TableHoldsExactly16385Symbols) {
    // Objects of kind number declare three symbols each; a last object fills up with variables.
    for (const int extra : {2, 3}) {
        SCOPED_TRACE(extra);
        ResetModelGlobals();
        ResetEngineGlobals();
        FillBaseTypeList();
        addNumberObjects(5461);
        TPSObj* last = add("Letztes", "Undefiniert", ' ');
        for (int v = 0; v < extra; ++v) last->VarDef << Var(QString("V%1").arg(v), "Zahl", "0");
        compiler.CompileMacros(1);
        if (extra == 2) {
            EXPECT_EQ(compiler.ErrorCode, 0);
            EXPECT_EQ(SymbolTable.Count(), kMaxSymbols);
        } else {
            // On overflow, ErrorObject names the object being declared (index 5461, "Letztes"),
            // and the table stays at the limit.
            EXPECT_EQ(compiler.ErrorCode, -911);
            EXPECT_EQ(compiler.ErrorObject, 5461);
            EXPECT_EQ(SymbolTable.Count(), kMaxSymbols);
        }
    }
}

}  // namespace
