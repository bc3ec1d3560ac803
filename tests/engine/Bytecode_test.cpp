#include "CompilerFixture.h"

namespace {

TEST_F(CompilerTest, IfElseBlockPatchesTargetsAndLineTable) {
    ASSERT_EQ(compileFlur({"WENN Lampe=1 DANN", "Licht einschalten", "SONST", "Licht ausschalten",
                           "ENDEWENN"}),
              0);
    // E = 14 (after DANN), X = 24 (after the jump SONST became), J = 31 (after ENDEWENN).
    const QByteArray expected =
        Code("BD BE 0E 00 18 00 &6 = &17 BF  BD B4 &9 B9  BD FA 1F 00  BD B4 &9 B8  C1  BD FC");
    EXPECT_EQ(flur->Code.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(flur->Run.CodeLen, expected.size());
    EXPECT_EQ(LineTable.Keys(),
              QStringList({"000000000100000", "000000001500001", "000000002100002",
                           "000000002500003", "000000003100004"}));
    EXPECT_EQ(StructureErrorLine(0, 27), 3);
}

TEST_F(CompilerTest, NestedBlocksCloseInnermostFirst) {
    ASSERT_EQ(compileFlur({"WENN Lampe=1 DANN", "WENN Licht=1 DANN", "VERLASSEN", "ENDEWENN",
                           "ABBRUCH", "ENDEWENN"}),
              0);
    // Outer WENN at 0 (E 14, X 34), inner at 14 (E 28, X 31).
    const QByteArray expected = Code(
        "BD BE 0E 00 22 00 &6 = &17 BF  BD BE 1C 00 1F 00 &9 = &17 BF  BD FC  C1  BD FE  C1  "
        "BD FC");
    EXPECT_EQ(flur->Code.toHex(' '), expected.toHex(' '));
}

TEST_F(CompilerTest, GotoTargetsAreCodeOffsets) {
    ASSERT_EQ(compileFlur({"Start:", "Licht einschalten", "GEHEZU Start"}), 0);
    EXPECT_EQ(flur->Code.toHex(' '), Code("BD B4 &9 B9 BD FA 00 00 BD FC").toHex(' '));
    // A label after the last code ends the macro there.
    ASSERT_EQ(compileFlur({"GEHEZU Ende", "Licht einschalten", "Ende:"}), 0);
    EXPECT_EQ(flur->Code.left(2), Code("BD FC"));
}

TEST_F(CompilerTest, MissingGotoLabelIsTheGeneralError) {
    const QList<TBoxRequest>& boxes = TestPort().Boxes;
    EXPECT_EQ(compileFlur({"Sta rt:", "GEHEZU Sta rt"}), -911);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text,
              "Allgemeiner Fehler - 911\rZeile 2 von Objekt Flur ergibt keinen gültigen Code.");
    EXPECT_EQ(compiler.ErrorObject, 0);
}

TEST_F(CompilerTest, StructureErrorsFromMinimalMacros) {
    struct Case {
        std::initializer_list<const char*> lines;
        int error;
    };
    const Case cases[] = {
        {{"WENN Lampe=1", "Licht einschalten", "ENDEWENN"}, -94},
        {{"SONST"}, -96},
        {{"DANN"}, -120},  // DANN cannot start a line
        {{"Lampe:=1 VERLASSEN Licht DANN"}, -97},
        {{"ENDEWENN"}, -98},
        {{"WENN Lampe=1 DANN"}, -99},
        {{"WENN Lampe=1 DANN Licht:=1", "ENDEWENN"}, -120},  // assignment after DANN
        {{"NOSEND (Licht)"}, -120},                          // a symbol where an object belongs
        {{"SETZEPOSITION(Licht,10,20)"}, -120},              // "10,20" is one real number
        {{"STARTE"}, -120},                                  // no argument at all
        {{"Lampe:=\xBD"}, -120},                             // "½" is no statement
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compileFlur(c.lines), c.error) << *c.lines.begin();
        EXPECT_EQ(compiler.ErrorObject, 0);
        EXPECT_EQ(compiler.ErrorLine, 0);
    }
    std::vector<const char*> deep(20, "WENN Lampe=1 DANN");
    flur->Pgm.clear();
    for (const char* l : deep) flur->Pgm << QString("-") + l;
    compiler.CompileMacros(1);
    EXPECT_EQ(compiler.ErrorCode, -93);
}

TEST_F(CompilerTest, ErrorRecordPositions) {
    // A translation error: the line and its position after the preceding lines' characters.
    EXPECT_EQ(compileFlur({"Lampe einschalten", "Foo:=1"}), -11);
    EXPECT_EQ(compiler.ErrorLine, 1);
    EXPECT_EQ(compiler.ErrorPos, 17 + 3 + 2);  // "Foo" at 2 after BD B4
    // A syntax error of the check: the end of the object's text.
    EXPECT_EQ(compileFlur({"Lampe einschalten", "STARTE"}), -120);
    EXPECT_EQ(compiler.ErrorPos, 17 + 3 + 6 + 3);
    // A structure error: the code offset where the check stopped.
    EXPECT_EQ(compileFlur({"Lampe einschalten", "ENDEWENN"}), -98);
    EXPECT_EQ(compiler.ErrorPos, 6);
}

TEST_F(CompilerTest, StringConstantsTakeTheTagOfTheirLastLine) {
    ASSERT_EQ(compileFlur({"WENN UHRZEIT>\"12:00:00\" DANN", "ENDEWENN"}), 0);
    EXPECT_EQ(SymbolTable.As<TVarStr>(17)->TypeName, "Z");
    ASSERT_EQ(compileFlur({"WENN UHRZEIT>\"12:00:00\" DANN", "ENDEWENN", "Lampe:=\"12:00:00\""}),
              0);
    EXPECT_EQ(SymbolTable.As<TVarStr>(17)->TypeName, "Licht");
    // A "?" tag becomes Z, D or T by the separators in the text.
    SymbolTable.Clear();
    TVarTime t;
    const int time = SymbolTable.AddObject("X.T", t);
    const int dateText = SymbolTable.AddStringConst("24.12.2009");
    const int both = SymbolTable.AddStringConst("24.12.2009 10:00");
    QByteArray code;
    int pos = 0;
    const QByteArray tokens = "\xBD\xB4&" + FiveDigits(time) + "&" + FiveDigits(dateText) + "&" +
                              FiveDigits(time) + "&" + FiveDigits(both);
    ASSERT_TRUE(EmitTokens(tokens, code, pos, SymbolTable, {}));
    EXPECT_EQ(SymbolTable.As<TVarStr>(dateText)->TypeName, "D");
    EXPECT_EQ(SymbolTable.As<TVarStr>(both)->TypeName, "T");
}

TEST(Emit, MeasuringAgreesWithEmitting) {
    // Token string -> code bytes, or "" where the line is refused. The second pass only
    // measures, so both must take the same decisions on every operand and jump.
    struct Case {
        QByteArray tokens;
        const char* code;
    };
    const Case cases[] = {
        {"\xBD\xB4&00009\xB9", "bd b4 26 09 00 b9"},
        {"%00300&65535", "25 2c 01 26 ff ff"},
        {"&99999", ""},                                           // above 16 bits
        {"&12a45", "26 31 32 61 34 35"},                          // no operand: copied as it is
        {"&0:000&/0000", "26 30 3a 30 30 30 26 2f 30 30 30 30"},  // bytes beside the digits
        {"&1234", "26 31 32 33 34"},                              // four digits at the end
        {"\xBD\xFA"
         "00007",
         "bd fa 07 00"},
        {"\xBD\xFA"
         "0000x",
         ""},  // a jump without its line
        {"\xFA"
         "00007",
         "fa 30 30 30 30 37"},  // GEHEZU byte that is no statement
        {"\xBD\xBE&00001\xBF", "bd be ff ff ff ff 26 01 00 bf"},
        {"\xBD\xA6;1;2;300", "bd a6 01 00 02 01 2c"},
        {"\xBD\xA6;1;2", ""},  // SCRIPT without its numbers
    };
    for (const Case& c : cases) {
        const QByteArray expected = QByteArray::fromHex(c.code);
        const bool refused = expected.isEmpty();
        EXPECT_EQ(EmittedSize(c.tokens), refused ? -1 : expected.size())
            << c.tokens.toHex(' ').constData();
        TSymbolTable symbols;
        QByteArray code;
        int pos = 0;
        EXPECT_EQ(EmitTokens(c.tokens, code, pos, symbols, {}), !refused)
            << c.tokens.toHex(' ').constData();
        if (!refused) EXPECT_EQ(code.left(pos).toHex(' '), expected.toHex(' '));
    }
}

TEST(CodeReader, NeverReadsPastCodeLen) {
    const QByteArray code = Code("BD CF ( &300 ) BD FC");
    const TCodeReader r(code, 6);
    EXPECT_EQ(r.U16(4), std::optional<uint16_t>(300));
    EXPECT_FALSE(r.U16(5).has_value());
    EXPECT_FALSE(r.Byte(6).has_value());
    EXPECT_FALSE(r.Byte(-1).has_value());
    EXPECT_EQ(TCodeReader(code, 1000).Length(), code.size());
}

TEST(Structure, SonstWithoutPlaceholderBytesIsRefused) {
    // "À" upper-cases to C0 but carries no jump placeholder.
    QByteArray code = Code("BD BE FF FF FF FF &1 = &2 BF C0 41 BD FC");
    TLabelTable labels;
    EXPECT_EQ(CheckStructure(code, static_cast<int>(code.size()), labels, {}).error, -120);
}

}  // namespace
