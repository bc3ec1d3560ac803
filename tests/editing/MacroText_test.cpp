// The macro text rules: memo positions counting a line break as two characters, program lines
// split and joined, compile errors of every code the compiler gives mapped to their memo line
// (through the compiler itself and the macro page), declared-variable lines and tick rates.
#include <gtest/gtest.h>

#include <QLabel>

#include "MacroFixture.h"
#include "editing/MacroText.h"

namespace {

TEST(MemoPositions, ALineBreakCountsTwoCharacters) {
    const QStringList lines = {"abc", "defgh", "ij", "klmno"};
    // position -> line: "abc" 0-4, "defgh" 5-11, "ij" 12-15, "klmno" 16 on.
    const std::pair<int, int> cases[] = {{0, 0},  {4, 0},  {5, 1},  {11, 1},
                                         {12, 2}, {14, 2}, {16, 3}, {65535, 3}};
    for (const auto& [position, line] : cases)
        EXPECT_EQ(MemoLineAt(lines, position), line) << position;
    EXPECT_EQ(MemoLineStart(lines, 2), 12);
    EXPECT_EQ(MemoLineAt({}, 0), -1);
}

TEST(ProgramLines, GeneratedLinesAreKeptApartAndComeFirstAgain) {
    const QStringList pgm = {"-Lampe einschalten", "-&Licht einschalten", "-&%SB;",
                             "-#Kommentar",        "-\u00A7Raute",        "-#Lampe:=1"};
    const TSplitProgram split = SplitProgramLines(pgm);
    EXPECT_EQ(split.Manual, (QStringList{"Lampe einschalten", "#Raute"}));
    EXPECT_EQ(split.Kept,
              (QStringList{"-&Licht einschalten", "-&%SB;", "-#Kommentar", "-#Lampe:=1"}));
    EXPECT_EQ(split.Listed, (QStringList{"Licht einschalten", "Kommentar", "Lampe:=1"}));
    EXPECT_TRUE(split.HasSection);
    EXPECT_EQ(JoinProgramLines(split.Kept, {"#Raute  ", "", "x:=1 "}),
              (QStringList{"-&Licht einschalten", "-&%SB;", "-#Kommentar", "-#Lampe:=1",
                           "-\u00A7Raute", "-", "-x:=1"}));
    // The longest line the project file holds is shown whole.
    EXPECT_EQ(SplitProgramLines({"-" + QString(1024, 'x')}).Manual.first().size(), 1024);
}

TEST(ProgramLines, EveryMemoLineComesBackAsTypedAndInPlace) {
    // Memo lines a user may type that look like the stored forms of other lines.
    const QStringList memo = {
        "&x:=1", "  &Licht:=0", "\u00A7 3 Abs. 1", "#Raute", " \u00A7x", "a&b", "", "Ende"};
    const QStringList kept = {"-&Licht einschalten", "-&%SB;"};
    const QStringList pgm = JoinProgramLines(kept, memo);
    EXPECT_EQ(pgm.mid(0, 2), kept);
    for (const QString& line : pgm.mid(2))
        EXPECT_FALSE(IsGeneratedLine(line)) << line.toStdString();
    // Stored and read again (as the macro page does after each OK), nothing moves or changes.
    const TSplitProgram split = SplitProgramLines(pgm);
    EXPECT_EQ(split.Manual, memo);
    EXPECT_EQ(split.Kept, kept);
    EXPECT_EQ(JoinProgramLines(split.Kept, split.Manual), pgm);
}

TEST(ProgramLines, VariableFieldsAndTickRates) {
    const QString line = FormatVarDef({"Zaehler", "Zahl", "5"});
    EXPECT_EQ(line.size(), 60);
    EXPECT_EQ(line.mid(20, 4), "Zahl");
    const TVarDef back = ParseVarDef(line);
    EXPECT_EQ(back.Name + "|" + back.Type + "|" + back.Start, "Zaehler|Zahl|5");

    // PermTicks -> item shown -> PermTicks stored
    const std::tuple<int, const char*, int> ticks[] = {{30, "1", 30}, {15, "2", 15}, {6, "5", 6},
                                                       {3, "10", 3},  {2, "15", 2},  {1, "30", 1},
                                                       {0, "5", 6},   {10, "", 0}};
    for (const auto& [stored, shown, again] : ticks) {
        EXPECT_EQ(TickItemOf(static_cast<int16_t>(stored)), shown) << stored;
        EXPECT_EQ(PermTicksOfItem(shown), again) << stored;
    }
}

TEST(ProgramLines, LinesTheProjectFileCannotHoldAreFound) {
    EXPECT_EQ(FirstUnstorableLine({"Größe:=1 € \t", "ok"}), -1);
    EXPECT_EQ(FirstUnstorableLine({"ok", "a\x01b"}), 1);
    EXPECT_EQ(FirstUnstorableLine({"ok", "ok", "Kreis \u25CB"}), 2);
    EXPECT_EQ(FirstUnstorableLine({"\U0001F600"}), 0);
}

class CompileErrors : public MacroTest {};

// Each macro fails with one of the compiler's codes; the macro page shows the code's text and
// selects the memo line. A generated line stands before the manual ones, as the compiler counts
// positions over every line.
TEST_F(CompileErrors, EveryCodeSelectsItsLineInTheMacroPage) {
    struct Case {
        QStringList manual;
        int code;
        int line;  // memo line selected
        QString text;
    };
    QStringList deep;
    for (int i = 0; i < 20; ++i) deep << "WENN Lampe=1 DANN";
    const Case cases[] = {
        {{"** Kommentar", "Lampe einschalten", "Text:=\"offen"}, -10, 2, "Fehler in Zeichenkette"},
        {{"Lampe einschalten", "Foo:=1", "Lampe ausschalten"},
         -11,
         1,
         "Unbekannter Bezeichner ->FOO"},
        {{"Lampe einschalten", "", "Zahl1:=99999999999"},
         -12,
         2,
         "Bereichsüberschreitung bei Zahl"},
        {deep, -93, 19, "Zu viele offene WENN-Anweisungen"},
        {{"Lampe einschalten", "WENN Lampe=1", "Lampe ausschalten", "ENDEWENN"},
         -94,
         1,
         "DANN fehlt in WENN-Anweisung"},
        {{"WENN Lampe=1 DANN", "ABBRUCH", "SONST", "VERLASSEN", "SONST", "ENDEWENN"},
         -95,
         4,
         "SONST ohne zugehörige DANN-Anweisung"},
        {{"Lampe einschalten", "SONST", "Lampe ausschalten"},
         -96,
         1,
         "SONST ohne zugehörige WENN-Anweisung"},
        {{"Lampe:=1 VERLASSEN Lampe DANN", "Lampe einschalten"},
         -97,
         0,
         "DANN ohne zugehörige WENN-Anweisung"},
        {{"Lampe einschalten", "ENDEWENN", "Lampe ausschalten"},
         -98,
         1,
         "ENDEWENN ohne zugehörige WENN-Anweisung"},
        {{"Lampe einschalten", "WENN Lampe=1 DANN", "Lampe ausschalten"},
         -99,
         2,
         "Fehler in WENN-Anweisung - ENDEWENN fehlt"},
        {{"Lampe einschalten", "STARTE", "Lampe ausschalten"}, -120, 2, "Syntaxfehler"},
    };
    TPSObj* flur = add("Flur");
    TObjDefMakroPage page(NoFrame());
    for (const Case& c : cases) {
        flur->Pgm = QStringList{"-&Lampe ausschalten"};
        for (const QString& l : c.manual) flur->Pgm << "-" + l;
        TMacroCompiler compiler;
        compiler.CompileMacros(1);
        ASSERT_EQ(compiler.ErrorCode, c.code) << c.manual.join('|').toStdString();
        ASSERT_EQ(compiler.ErrorObject, ObjectList.IndexOf("Flur"));
        // What the run start hands to the object editor.
        const int position = EditorErrorPosition(flur->Pgm, compiler.ErrorCode, compiler.ErrorLine,
                                                 compiler.ErrorPos);
        page.ShowObject(flur->Handle, static_cast<int16_t>(compiler.ErrorCode),
                        static_cast<uint16_t>(position));
        EXPECT_TRUE(page.PgmErrPn->isVisibleTo(&page)) << c.code;
        EXPECT_EQ(page.PgmErrLb->text(), c.text) << c.code;
        EXPECT_EQ(page.AnwMBox->textCursor().blockNumber(), c.line) << c.code;
        EXPECT_EQ(SelectedText(page.AnwMBox), c.manual.at(c.line)) << c.code;
    }
}

TEST_F(CompileErrors, AnErrorInAGeneratedLineSelectsNothingAndCodeOneOnlyTheLine) {
    TPSObj* flur = add("Flur");
    flur->Pgm = QStringList{"-Lampe einschalten", "-&Foo:=1"};
    TMacroCompiler compiler;
    compiler.CompileMacros(1);
    ASSERT_EQ(compiler.ErrorCode, -11);
    EXPECT_EQ(ManualLineIndex(flur->Pgm, compiler.ErrorLine), -1);

    TObjDefMakroPage page(NoFrame());
    flur->Pgm = QStringList{"-Lampe einschalten", "-Lampe ausschalten"};
    page.ShowObject(flur->Handle, 1, 21);  // in the second line
    EXPECT_EQ(page.PgmErrLb->text(), "");
    EXPECT_TRUE(page.PgmErrPn->isVisibleTo(&page));
    EXPECT_EQ(SelectedText(page.AnwMBox), "Lampe ausschalten");
    page.ShowObject(flur->Handle, 0, 0);
    EXPECT_FALSE(page.PgmErrPn->isVisibleTo(&page));
}

}  // namespace
