#include "CompilerFixture.h"
#include "engine/EngineReset.h"
#include "model/NameKey.h"

namespace {

TEST(ProgramLines, StatementTextOfStoredLines) {
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {
        {"-Lampe einschalten", "Lampe einschalten"},
        {">  Lampe einschalten  ", "Lampe einschalten"},  // breakpoint marker
        {"-&Makro starten Licht", "Makro starten Licht"},
        {"-#WENN Lampe=1 DANN", "WENN Lampe=1 DANN"},
        {"-&%SB;AB", ""},  // section markers compile to nothing
        {"-#%E", ""},
        {"-x/&/y", "x"},
        {"-/&/y", "/&/y"},  // an annotation must not stand first
        {"-", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(StripLineMarker(c.line), QByteArray(c.text)) << c.line;
}

TEST(ProgramLines, LabelsKeepBlanksAndIgnoreComments) {
    TLabelTable table;
    CollectLabels({"Start:", "**Kommentar:", "Lampe einschalten", "Sta rt:", "", "start:"}, table);
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table.LineOf("START"), 0);  // of two labels of one name the first counts
    EXPECT_EQ(table.LineOf("STA RT"), 3);
    EXPECT_EQ(table.LineOf("START "), -1);
    for (int line = -1; line <= 7; ++line)
        EXPECT_EQ(table.HasLine(line), line == 0 || line == 3 || line == 5) << line;
    // A label added after a lookup is found too.
    table.Add("ENDE", 7);
    EXPECT_EQ(table.LineOf("ENDE"), 7);
    EXPECT_TRUE(table.HasLine(7));
}

// Thousands of labels share the table's slots: each is found at its own line, a second label of
// a name never hides the first, and a name that is no label is not found.
TEST(ProgramLines, ManyLabelsAreEachFoundAtTheirFirstLine) {
    QList<QByteArray> texts;
    for (int i = 0; i < 5000; ++i)
        texts << "L" + QByteArray::number(i) + ":"
              << "GEHEZU L0";
    texts << "L17:";
    TLabelTable table;
    CollectLabels(texts, table);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(table.LineOf("L" + QByteArray::number(i)), 2 * i) << i;
    EXPECT_EQ(table.LineOf("L5000"), -1);
    EXPECT_EQ(table.LineOf(""), -1);
    EXPECT_TRUE(table.HasLine(10000));
    EXPECT_FALSE(table.HasLine(1));
}

TEST(ByteUpperCase, Windows1252Table) {
    EXPECT_EQ(UpperAnsi("abz\xE4\xF6\xFC\xE0\xFE"), QByteArray("ABZ\xC4\xD6\xDC\xC0\xDE"));
    // ß, ÷ and ÿ have no upper case of one byte; token bytes stay as they are.
    EXPECT_EQ(UpperAnsi("\xDF\xF7\xFF\xBD\x81\x8D"), QByteArray("\xDF\xF7\xFF\xBD\x81\x8D"));
    EXPECT_EQ(IndexOfNoCase("x setzen AUF 5", " SETZEN auf"), 1);
}

// Object creation refuses names by NameKey; the compiler tells names in macro text apart by its
// byte table. Whatever the table joins, NameKey must join too, or two objects that macro text
// cannot tell apart could both exist.
TEST(ByteUpperCase, NeverJoinsNamesThatNameKeyKeepsApart) {
    for (int b = 0x20; b <= 0xFF; ++b) {
        for (int c = 0x20; c <= 0xFF; ++c) {
            const QByteArray x(1, static_cast<char>(b)), y(1, static_cast<char>(c));
            if (SourceNameKey(x) != SourceNameKey(y)) continue;
            EXPECT_TRUE(SameName(FromAnsi(x), FromAnsi(y))) << std::hex << b << " " << c;
        }
    }
}

TEST(Durations, WaitAndForPhrases) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"warte 5 Sekunden", "WARTE(\"00:00:05\")"},
        {"warte 90 Sekunden", "WARTE(\"00:00:90\")"},  // nothing carries into the minutes
        {"warte 5 Minuten", "WARTE(\"00:5:00\")"},
        {"warte 01:30:00", "WARTE(\"01:30:00\")"},
        {"warte x", "warte x"},
        {"Lampe einschalten f\xFCr 10 Sekunden", "Lampe einschalten f\xFCr \"00:00:10\""},
        {"Lampe einschalten f\xFCr Dauer", "Lampe einschalten f\xFCr Dauer"},
        {"WARTE(\"00:00:01\")", "WARTE(\"00:00:01\")"},  // a line with a literal stays
    };
    for (const Case& c : cases) {
        QByteArray line = c.in;
        NormalizeWait(line);
        EXPECT_EQ(line, QByteArray(c.out)) << c.in;
    }
}

TEST(Keywords, BoundariesAndOrder) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"UNSICHTBAR(X)", "\xBD\xD4(%X)"},  // not SICHTBAR inside UNSICHTBAR
        {"RAUFDIMMEN(X)", "\xBD\xB0(%X)"},  // not DIMMEN inside RAUFDIMMEN
        {"PLAYER.LAUT", "&16422"},          // not LAUT after the "."
        {"X:=UHRZEIT5", "X:=&16399"},
        {"X:=STOPPZEIT(A.CT)", "X:=&16402(A.CT)"},
        {"WENN GESCHALTET(A) ODER GESCHALTET(B) DANN", "\xBD\xBE |\xE7(%A) \xC2 |\xE7(%B) \xBF"},
        {"ZEITKONTORESET", "\xBD\xFB"},
        {"STARTWIN(X)", "\xBD\xE6(X)"},
        {"GESCHALTET WENN", "|\xE7(%\xBD\xBE"},    // WENN first: the blank stays for "(%"
        {"FEHLER FEHLER(X)", "|\xE9(%FEHLER(X)"},  // the blank taken, the second is unbounded
        {"TAG UND JAHR", "&16398 \xC3 &16410"},    // tokens longer than their keywords
    };
    for (const Case& c : cases) {
        QByteArray line = c.in;
        ReplaceAllKeywords(line);
        EXPECT_EQ(line, QByteArray(c.out)) << c.in;
    }
}

// Source line of the object Flur -> token string.
TEST_F(CompilerTest, StatementFamiliesToTokens) {
    struct Case {
        const char* line;
        const char* tokens;
    };
    const Case cases[] = {
        // switching and assignments
        {"Lampe einschalten", "BD B4 &6 B9"},
        {"einschalten Lampe", "BD B4 &6 B9"},
        {"Lampe ausschalten", "BD B4 &6 B8"},
        {"Lampe umschalten", "BD B4 &6 B6"},
        {"Rollo schliessen", "BD B4 &15 B9"},
        {"Rollo \xF6"
         "ffnen",
         "BD B4 &15 B8"},
        {"Lampe schalten", "BD B4 &6 &1"},  // like the current object
        {"Lampe setzen auf Licht", "BD B4 &6 &9"},
        {"Lampe:=Licht", "BD B4 &6 &9"},
        {"Zahl1:=Licht.CT", "BD B4 &12 &8"},
        {"Zeittabelle:=1", "BD B4 &3 &17"},  // the object's own variable first
        {"Zahl1:=-5", "BD B4 &12 &17"},
        {"Zahl1:=5-3", "BD B4 &12 | EF ( &17 - &18 )"},
        {"Zahl1:=2,5", "BD B4 &12 &17"},
        {"Lampe einschalten f\xFCr 5 Minuten", "BD B4 &6 BB &17"},
        {"Text:=\"SCRIPT fertig\"", "BD B4 &4 &17"},
        // conditions and blocks
        {"WENN Lampe=1 DANN", "BD BE &6 = &17 BF"},
        {"WENN Lampe eingeschaltet DANN", "BD BE &6 = &17 BF"},
        {"WENN Zahl1>=-2 DANN", "BD BE &12 C6 &17 BF"},
        {"WENN GESCHALTET(Lampe) ODER GESCHALTET(Licht) DANN",
         "BD BE | E7 ( %1 ) C2 | E7 ( %2 ) BF"},
        {"WENN NICHT PCAKTIV DANN", "BD BE B3 | E8 BF"},
        {"WENN UHRZEIT>\"12:00:00\" DANN", "BD BE &16397 > &17 BF"},
        {"SONST", "C0 FF FF FF"},
        {"ENDEWENN", "C1"},
        // statements with an object argument
        {"NOSEND(Licht)", "BD AA ( %2 )"},
        {"UNSICHTBAR(Licht)", "BD D4 ( %2 )"},
        {"RAUFDIMMEN(Licht)", "BD B0 ( %2 )"},
        {"Makro starten Licht", "BD E0 ( %2 )"},
        {"Makro ausf\xFChren Licht", "BD DD ( %2 )"},
        {"SETZEPOSITION(Licht,10,20)", "BD DA ( %2 , &17 )"},  // one real 10,20
        // waits, calls, texts
        {"warte 5 Sekunden", "BD CF ( &17 )"},
        {"ANSICHT(\"Keller\")", "BD A1 ( &17 )"},
        {"SCHREIBEDATEI(\"a.txt\",Text)", "BD A5 ( &17 , &4 )"},
        {"VERLASSEN", "BD FC"},
        {"PLAYER.SETZELAUT(50)", "BD 8C 88 ( &17 )"},
        {"Start:", "START:"},
    };
    for (const Case& c : cases) {
        ResetEngineGlobals();
        declare();
        QByteArray out;
        const int rc = translate(c.line, out);
        EXPECT_GE(rc, 0) << c.line;
        EXPECT_EQ(out.toHex(' '), Tokens(c.tokens).toHex(' ')) << c.line;
    }
}

TEST_F(CompilerTest, LiteralsBecomeSharedConstants) {
    declare();
    QByteArray out;
    ASSERT_EQ(translate("Text:=\"a\"\"b\"", out), 0);
    EXPECT_EQ(out, Tokens("BD B4 &4 &17"));
    EXPECT_EQ(constant(17), "a\"b");
    ASSERT_EQ(translate("Text:=\"a\"\"b\"", out), 0);  // the same literal again
    EXPECT_EQ(SymbolTable.Count(), 18);
    // Letters inside literals keep their case, "ä" included.
    ASSERT_EQ(translate("Text:=\"gr\xE4n\"", out), 0);
    EXPECT_EQ(constant(18), FromAnsi("gr\xE4n"));
    ASSERT_EQ(translate("warte 90 Sekunden", out), 0);
    EXPECT_EQ(constant(19), "00:00:90");
}

TEST_F(CompilerTest, TranslationErrors) {
    declare();
    struct Case {
        const char* line;
        int mode;
        int result;
    };
    const Case cases[] = {
        {"Text:=\"offen", 1, -10},      {"Text:=\"neu\"", 2, -10},  // mode 2 needs the constant
        {"Zahl1:=77", 2, -10},          {"Foo:=1", 1, -11},
        {"NOSEND(Fehlt)", 1, -11},      {"Zahl1:=1,2,3", 1, -12},
        {"Zahl1:=99999999999", 1, -12},
    };
    for (const Case& c : cases) {
        QByteArray out;
        EXPECT_EQ(translate(c.line, out, c.mode), c.result) << c.line;
    }
    QByteArray out;
    translate("Lampe:=Nirgendwo", out);
    EXPECT_EQ(UnknownIdentifier, "NIRGENDWO");
}

TEST_F(CompilerTest, PhpBindingsAndBlocks) {
    declare();
    compiler.PhpLines = {"$V_Lampe_Wert = 1; echo $Licht.\"x\";", "echo $Unbekannt;"};
    SymbolTable.AddObject("LAMPE.WERT", TVarInt{});
    EXPECT_EQ(compiler.CollectPhpScript(), QByteArray("SCRIPT;1;0;3;"));
    ASSERT_EQ(ScriptList.Count(), 4);
    EXPECT_EQ(ScriptList.Strings(0), "!V_Lampe_Wert;Lampe.Wert");
    EXPECT_EQ(ScriptList.Strings(1), "!Licht;Licht.Licht");
    EXPECT_EQ(ScriptList.Strings(3), "echo $Unbekannt;");
}

TEST_F(CompilerTest, PhpBlockCompilesToScriptStatement) {
    ASSERT_EQ(compileFlur({"Lampe einschalten", "<?PHP", "$Lampe = 1;", "\xA7 Kommentar", "?>",
                           "Text:=SCRIPTOUTPUT"}),
              0);
    ASSERT_EQ(ScriptList.Count(), 3);
    EXPECT_EQ(ScriptList.Strings(0), "!Lampe;Lampe.Lampe");
    EXPECT_EQ(ScriptList.Strings(2), "# Kommentar");
    // Lampe on, the script statement with its big-endian block indexes, the assignment.
    const int out = flur->Run.ScriptOutSym;
    EXPECT_GT(out, 0);
    QByteArray expected = Code("BD B4 &6 B9 BD A6 01 00 00 00 02 BD B4 &4");
    expected += Code(("&" + std::to_string(out)).c_str()) + Code("BD FC");
    EXPECT_EQ(flur->Code.toHex(' '), expected.toHex(' '));
}

}  // namespace
