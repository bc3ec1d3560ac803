// Jump targets, script operands, error positions and run-table values of compiled projects.
#include "CompilerFixture.h"

namespace {

TEST_F(CompilerTest, SonstInsideNestedBlocksJumpsToItsOwnEnd) {
    ASSERT_EQ(compileFlur({"WENN Lampe=1 DANN", "WENN Licht=1 DANN", "ABBRUCH", "SONST",
                           "PROGRAMMENDE", "ENDEWENN", "SONST", "VERLASSEN", "ENDEWENN"}),
              0);
    // Outer WENN at 0 (E 14, X 41), inner at 14 (E 28, X 34); the inner jump at 30 goes to 37
    // (after the inner C1), the outer jump at 37 to 44 (after the outer C1).
    const QByteArray expected = Code(
        "BD BE 0E 00 29 00 &6 = &17 BF  BD BE 1C 00 22 00 &9 = &17 BF  BD FE  BD FA 25 00  BD FD  "
        "C1  BD FA 2C 00  BD FC  C1  BD FC");
    EXPECT_EQ(flur->Code.toHex(' '), expected.toHex(' '));
}

TEST_F(CompilerTest, ForwardGotoLandsOnTheNextLineWithCode) {
    ASSERT_EQ(compileFlur({"GEHEZU Weiter", "Licht einschalten", "Weiter:", "** Kommentar", "",
                           "Lampe einschalten"}),
              0);
    EXPECT_EQ(flur->Code.toHex(' '),
              Code("BD FA 0A 00  BD B4 &9 B9  BD B4 &6 B9  BD FC").toHex(' '));
    EXPECT_EQ(LineTable.Keys(),
              QStringList({"000000000100000", "000000000500001", "000000001100005"}));

    // Only labels, comments and blank lines: no code and no rows.
    ASSERT_EQ(compileFlur({"Weiter:", "** Kommentar", ""}), 0);
    EXPECT_EQ(flur->Run.CodeLen, 0);
    EXPECT_TRUE(flur->Code.isEmpty());
    EXPECT_TRUE(LineTable.Keys().isEmpty());
}

TEST_F(CompilerTest, ScriptBlockIndexesAreBigEndian) {
    // 300 code lines in Flur's block push the second object's block past index 255.
    QStringList flurLines{"-<?PHP"};
    for (int i = 0; i < 300; ++i) flurLines << "-echo 1;";
    flurLines << "-?>";
    flur->Pgm = flurLines;
    ObjectList.Objects(1)->Pgm = Pgm({"Licht einschalten", "<?PHP", "$Lampe=1;", "?>"});
    compiler.CompileMacros(1);
    ASSERT_EQ(compiler.ErrorCode, 0);

    EXPECT_EQ(flur->Code.toHex(' '), Code("BD A6 01 00 00 01 2B  BD FC").toHex(' '));
    // Binding at 300, code line at 301.
    const TPSObj& lampe = *ObjectList.Objects(1);
    EXPECT_EQ(lampe.Code.toHex(' '), Code("BD B4 &9 B9  BD A6 01 01 2C 01 2D  BD FC").toHex(' '));
    EXPECT_EQ(ScriptList.Count(), 302);
    EXPECT_EQ(ScriptList.Strings(300), "!Lampe;Lampe.Lampe");
    EXPECT_EQ(ScriptList.Strings(301), "$Lampe=1;");
    // The closing line of a block has the row of the script statement.
    EXPECT_TRUE(LineTable.Keys().contains("000010000700003"));
}

// The editor puts the caret on the line the check stopped at.
TEST_F(CompilerTest, StructureErrorsPointAtTheirLine) {
    struct Case {
        std::initializer_list<const char*> lines;
        int error;
        int line;
    };
    const Case cases[] = {
        {{"Lampe einschalten", "ENDEWENN", "Licht einschalten"}, -98, 1},
        {{"Lampe einschalten", "SONST", "Licht einschalten"}, -96, 1},
        {{"Lampe:=1 VERLASSEN Licht DANN", "Licht einschalten"}, -97, 0},
        // A second SONST in one block.
        {{"WENN Lampe=1 DANN", "ABBRUCH", "SONST", "VERLASSEN", "SONST", "ENDEWENN"}, -95, 4},
        {{"Lampe einschalten", "WENN Lampe=1 DANN", "Licht einschalten"}, -99, 2},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(compileFlur(c.lines), c.error) << *c.lines.begin();
        EXPECT_EQ(StructureErrorLine(0, compiler.ErrorPos), c.line) << *c.lines.begin();
    }
    QStringList deep;
    for (int i = 0; i < 20; ++i) deep << "-WENN Lampe=1 DANN";
    flur->Pgm = deep;
    compiler.CompileMacros(1);
    ASSERT_EQ(compiler.ErrorCode, -93);
    EXPECT_EQ(StructureErrorLine(0, compiler.ErrorPos), 19);
}

TEST_F(CompilerTest, CodeBeyondSixteenBitOffsetsIsTheGeneralError) {
    // 11000 lines of six bytes each need offsets above 65535.
    QStringList lines;
    for (int i = 0; i < 11000; ++i) lines << "-Lampe einschalten";
    flur->Pgm = lines;
    compiler.CompileMacros(1);
    EXPECT_EQ(compiler.ErrorCode, -911);
    EXPECT_EQ(compiler.ErrorObject, 0);
}

TEST_F(CompilerTest, DayMasksOfMacroTimes) {
    const struct {
        const char* day;
        int mask;
    } cases[] = {
        {"Sonntag", 64},         {"Montag", 32},         {"Dienstag", 16},  {"Mittwoch", 8},
        {"Donnerstag", 4},       {"Freitag", 2},         {"Samstag", 1},    {"T\xE4glich", 255},
        {"Samstag/Sonntag", 65}, {"Montag-Freitag", 62}, {"Feiertag", 128}, {"sonntag", 128},
    };
    for (const auto& c : cases) MakroTimeList.Add(FromAnsi(c.day) + ";07:30:00;Flur");
    MakroTimeList.Add("   ;07:30:00;Flur");  // blank day: skipped
    MakroTimeList.Add("Montag;7 Uhr;Flur");  // no time: skipped
    compiler.CompileMacros(1);
    ASSERT_EQ(compiler.ErrorCode, 0);
    ASSERT_EQ(MacroTimeTable.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(MacroTimeTable[i].DayMask, cases[i].mask) << cases[i].day;
        EXPECT_NEAR(MacroTimeTable[i].Time, 7.5 / 24, 1e-9);
    }
}

TEST_F(CompilerTest, RunTablesFindObjectsCreatedWithBlanks) {
    // The list key keeps the name as typed; a row names it in either form: with "_" (written by a
    // rename or an older project) or with blanks (chosen in a window).
    TPSObj* nacht = add("Nacht Licht", "Licht", 'U');
    for (const char* name : {"Nacht Licht", "Nacht_Licht"}) {
        MakroTimeList.Add(QStringLiteral("Montag;22:00:00;") + name);
        AnwSimList.Add(QStringLiteral("Montag;18:00:00;19:00:00;") + name +
                       ";an;00:10:00;00:30:00");
    }
    compiler.CompileMacros(1);
    ASSERT_EQ(compiler.ErrorCode, 0);
    ASSERT_EQ(MacroTimeTable.size(), 2u);
    ASSERT_EQ(PresenceTable.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(MacroTimeTable[i].Object.Get(), nacht) << i;
        EXPECT_EQ(PresenceTable[i].Object.Get(), nacht) << i;
    }
}

TEST_F(CompilerTest, ObjectTimerValuesByKindAndDevice) {
    auto device = [](int did, int data0 = 0, int data1 = 0) {
        PDevice d = CreateDevice();
        d->DID = did;
        d->Data0 = data0;
        d->Data1 = data1;
        return d;
    };
    TPSObj* lampe = ObjectList.Objects(1).Get();  // Licht, no device
    TPSObj* licht = ObjectList.Objects(2).Get();  // Licht, switching device
    licht->DevHandle = device(101);
    TPSObj* rollo = ObjectList.Objects(4).Get();  // shutter
    rollo->DevHandle = device(101);
    TPSObj* zahl = ObjectList.Objects(3).Get();  // number, no device
    TPSObj* heizung = add("Heizung", "Zahl", 'Z');
    heizung->DevHandle = device(2005, 215, 170);
    TPSObj* regler = add("Regler", "Zahl", 'Z');
    regler->DevHandle = device(301);
    TPSObj* dimmer = add("Dimmer1", "Dimmer", 'Z');
    dimmer->DevHandle = device(101);

    const struct {
        TPSObj* obj;
        const char* value;
        bool kept;
        int intValue;
        double realValue;
    } cases[] = {
        {lampe, "an", true, 1, 0},
        {lampe, "aus", true, 0, 0},
        {lampe, " einschalten", false, 0, 0},  // no device: only the type's states
        {licht, " einschalten", true, 1, 0},
        {licht, " ausschalten", true, 0, 0},
        {licht, "an", true, 1, 0},
        {licht, "halb", false, 0, 0},
        {rollo, " schliessen", true, 1, 0},
        {rollo,
         " \xF6"
         "ffnen",
         true, 0, 0},
        {rollo, " einschalten", false, 0, 0},
        {zahl, "21,5", true, 22, 21.5},
        {zahl, "22,5", true, 22, 22.5},  // halves to even
        {zahl, "an", false, 0, 0},
        {heizung, "an", true, 22, 21.5},
        {heizung, "aus", true, 17, 17.0},
        {heizung, "19,5", true, 20, 19.5},
        {regler, "18", true, 18, 18},
        {regler, "an", false, 0, 0},
        {dimmer, "an", true, 16, 16},
        {dimmer, "aus", true, 0, 0},
        {dimmer, "Stufe 7", true, 7, 7},
        {dimmer, "Stufe x", false, 0, 0},
        {dimmer, "viel", false, 0, 0},
    };
    for (const auto& c : cases) {
        if (!c.obj->TimT) c.obj->TimT = QStringList{};
        c.obj->TimT->append(FromAnsi(c.value) + ";Montag;07:30:00;");
    }
    compiler.CompileMacros(1);
    ASSERT_EQ(compiler.ErrorCode, 0);
    // Entries come object by object, in time-table order.
    size_t next = 0;
    for (int i = 0; i < ObjectList.Count(); ++i) {
        for (const auto& c : cases) {
            if (c.obj != ObjectList.Objects(i).Get() || !c.kept) continue;
            ASSERT_LT(next, ObjectTimerTable.size()) << c.value;
            const TObjTimerEntry& e = ObjectTimerTable[next++];
            EXPECT_EQ(e.Object.Get(), c.obj) << c.value;
            EXPECT_EQ(e.IntValue, c.intValue) << c.value;
            EXPECT_FLOAT_EQ(e.RealValue, static_cast<float>(c.realValue)) << c.value;
        }
    }
    EXPECT_EQ(next, ObjectTimerTable.size());
}

TEST_F(CompilerTest, PresenceRows) {
    TPSObj* dimmer = add("Dimmer1", "Dimmer", 'Z');
    dimmer->DevHandle = CreateDevice();
    add("Makro1", "Makro", ' ');
    const struct {
        const char* line;
        bool kept;
        int windowLength;
        int minDuration;
        int spread;
        int value;
    } cases[] = {
        {"Montag;18:00:00;22:00:00;Lampe; einschalten;00:30:00;01:00:00", true, 14400, 1800, 1800,
         1},
        // An end before the start: the length between the two times, counted from the start.
        {"Montag;23:00:00;01:00:00;Lampe;an;;", true, 79200, 0, 0, 1},
        {"Montag;18:00:00;;Rollo; schliessen;;00:10:00", true, 5, 0, 0, 1},
        {"Montag;18:00:00;;Lampe; ausschalten;00:00:10;", true, 5, 10, 1, 0},
        {"Montag;18:00:00;;Dimmer1;Stufe 3;;", true, 5, 0, 0, 3},
        {"Montag;18:00:00;;Dimmer1;an;;", true, 5, 0, 0, 16},
        {"Montag;18:00:00;;Lampe;halb;;", false},
        {"Montag;18:00:00;;Dimmer1;viel;;", false},
        {"Montag;18:00:00;;Makro1;an;;", false},  // no value for other kinds
        {"Montag;abends;;Lampe;an;;", false},
        {"Montag;18:00:00;19 Uhr;Lampe;an;;", false},
    };
    for (const auto& c : cases) AnwSimList.Add(FromAnsi(c.line));
    compiler.CompileMacros(1);
    ASSERT_EQ(compiler.ErrorCode, 0);
    size_t next = 0;
    for (const auto& c : cases) {
        if (!c.kept) continue;
        ASSERT_LT(next, PresenceTable.size()) << c.line;
        const TPresenceEntry& e = PresenceTable[next++];
        EXPECT_EQ(e.DayMask, 32) << c.line;
        EXPECT_EQ(e.WindowLength, c.windowLength) << c.line;
        EXPECT_EQ(e.MinDuration, c.minDuration) << c.line;
        EXPECT_EQ(e.DurationSpread, c.spread) << c.line;
        EXPECT_EQ(e.Value, c.value) << c.line;
        EXPECT_EQ(e.State, 0) << c.line;
    }
    EXPECT_EQ(next, PresenceTable.size());
}

TEST_F(CompilerTest, ARepeatedLineNamesWhatIsItsOwnObjects) {
    // The compiler remembers translated lines. A line that names its object's own variable, one
    // of its labels or the object itself (" schalten") must still come out for each macro as it
    // does when the other macro is not there; lines naming nothing of their object are shared.
    TPSObj* keller = add("Keller", "Makro", ' ');
    keller->VarDef << Var("Text", "Zeichen", "");
    const QStringList flurLines =
        Pgm({"Text:=\"a\"", "GEHEZU Ende", "Lampe einschalten", "Ende:", "Lampe schalten"});
    const QStringList kellerLines =
        Pgm({"Lampe einschalten", "Text:=\"a\"", "GEHEZU Ende", "Licht einschalten",
             "Licht einschalten", "Ende:", "Lampe schalten", "Text:=\"a\""});
    auto compileWith = [&](const QStringList& flurPgm, const QStringList& kellerPgm) {
        flur->Pgm = flurPgm;
        keller->Pgm = kellerPgm;
        compiler.CompileMacros(1);
        EXPECT_EQ(compiler.ErrorCode, 0);
        return std::pair{flur->Code, keller->Code};
    };
    const QByteArray flurAlone = compileWith(flurLines, {}).first;
    const QByteArray kellerAlone = compileWith({}, kellerLines).second;
    const auto [flurBoth, kellerBoth] = compileWith(flurLines, kellerLines);
    EXPECT_EQ(flurBoth, flurAlone);
    EXPECT_EQ(kellerBoth, kellerAlone);
}

}  // namespace
