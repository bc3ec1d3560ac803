// The references list: which lines name an object (umlauts, "ß", names inside other names, quoted
// text, comments), where a double click opens the macro, and the forced deletion by a double
// click on the heading.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "MacroFixture.h"
#include "editing/MacroText.h"
#include "editing/ObjectEditorDoor.h"
#include "editing/RelObj.h"

namespace {

// Records the openings of the object editor.
struct RecordingEditorPort : TObjectEditorPort {
    struct Opened {
        QString object;
        int16_t code;
        uint8_t page;
        int16_t position;
    };
    QList<Opened> opened;
    std::function<void(TPSObj&)> edit;  // what the "user" does in the editor
    TObjectEditorResult ShowEditor(QWidget*, const TObjectEditTarget& target,
                                   const TObjectEditorStart& start) override {
        TPSObj& obj = target.Object();
        opened.append({obj.ObjName, start.ErrCode, start.Page.value_or(0),
                       static_cast<int16_t>(start.ErrPos)});
        if (edit) edit(obj);
        return TObjectEditorResult::Accepted;
    }
};

class References : public MacroTest {
protected:
    void SetUp() override {
        MacroTest::SetUp();
        InstallObjectEditorPort(&port);
    }
    void TearDown() override {
        InstallObjectEditorPort(nullptr);
        MacroTest::TearDown();
    }
    RecordingEditorPort port;
};

TEST_F(References, WordsWithUmlautsAndSharpSAreFoundOnlyAsWholeNames) {
    add("Straße");
    add("Gäste_Bad");
    TPSObj* szene = add("Szene");
    // line -> listed (nullptr: not a reference) for the name "STRASSE"-free search of "Straße"
    const std::pair<const char*, const char*> lines[] = {
        {"-STRASSE:=1", nullptr},                           // no "ß" folding into "SS"
        {"-STRAßE:=1", "STRAßE:=1"},                        // letter case folded letter by letter
        {"-Straßenlampe:=Straße", "Straßenlampe:=Straße"},  // found again after a longer word
        {"-x:=\"Straße\"", nullptr},                        // quoted
        {"-** Straße", nullptr},                            // comment
        {"-Hauptstraße:=1", nullptr},                       // the end of a longer name
        {"-Straße.Wert:=gäste_bad", "Straße.Wert:=gäste_bad"},
        {"-&Straße einschalten", "Straße einschalten"},
    };
    for (const auto& [line, listed] : lines) szene->Pgm << line;
    TRelObjF refs;
    refs.ObjectName = "Straße";
    refs.ScanReferences();
    QStringList expected;
    for (const auto& [line, listed] : lines)
        if (listed) expected << QString("Szene  :  ") + listed;
    EXPECT_EQ(ListTexts(refs.RelObjLB), expected);
    EXPECT_EQ(refs.RefCount, expected.size());
    EXPECT_EQ(refs.HeadLab->text(), "Straße  wird in folgenden Makros verwendet:");
    // Positions: after the lines before, each counted with its two-character line break.
    EXPECT_EQ(refs.HitPositions, (QStringList{"14", "39", "87", "-1"}));

    refs.ObjectName = "Gäste_Bad";
    refs.ScanReferences();
    EXPECT_EQ(ListTexts(refs.RelObjLB), QStringList{"Szene  :  Straße.Wert:=gäste_bad"});
    refs.ObjectName = "Szene";
    refs.ScanReferences();
    EXPECT_EQ(refs.RefCount, 0);
    EXPECT_EQ(refs.HeadLab->text(), "Szene  wird in keinem Makro verwendet");
}

TEST_F(References, ADoubleClickOpensTheMacroAtExactlyThatLine) {
    TPSObj* szene = add("Szene");
    szene->Pgm = QStringList{"-** Lampe aus", "-&Lampe einschalten", "-x:=\"a\"+\"b\"", "-y:=1",
                             "-WENN Lampe=1 DANN"};
    TRelObjF refs;
    refs.ObjectName = "Lampe";
    refs.ScanReferences();
    ASSERT_EQ(refs.RefCount, 2);
    // The user empties the line in the editor: the list shows the state after the edit.
    port.edit = [](TPSObj& obj) { obj.Pgm.removeLast(); };
    refs.RelObjLB->setCurrentRow(1);
    refs.RelObjLBDblClick();
    ASSERT_EQ(port.opened.size(), 1);
    EXPECT_EQ(port.opened[0].object, "Szene");
    EXPECT_EQ(port.opened[0].code, 1);
    EXPECT_EQ(port.opened[0].page, 1);
    EXPECT_EQ(ListTexts(refs.RelObjLB), QStringList{"Szene  :  Lampe einschalten"});

    // The macro page opened with that position selects exactly the referencing line.
    szene->Pgm << "-WENN Lampe=1 DANN";
    TObjDefMakroPage page(NoFrame());
    page.ShowObject(szene->Handle, 1, static_cast<uint16_t>(port.opened[0].position));
    EXPECT_EQ(SelectedText(page.AnwMBox), "WENN Lampe=1 DANN");

    // A menu editor's line opens at 65535: the last line.
    refs.ScanReferences();
    refs.RelObjLB->setCurrentRow(0);
    port.edit = nullptr;
    refs.RelObjLBDblClick();
    EXPECT_EQ(static_cast<uint16_t>(port.opened.last().position), 65535);
    page.ShowObject(szene->Handle, 1, 65535);
    EXPECT_EQ(SelectedText(page.AnwMBox), "WENN Lampe=1 DANN");
}

TEST_F(References, DoubleClickingTheHeadingReportsTheForcedDeletion) {
    add("Szene")->Pgm = QStringList{"-Lampe einschalten"};
    TRelObjF refs;
    refs.ObjectName = "Lampe";
    refs.ScanReferences();
    ASSERT_EQ(refs.RefCount, 1);
    OnNextModal<TRelObjF>([](TRelObjF* w) { QTest::mouseDClick(w->HeadLab, Qt::LeftButton); });
    refs.exec();
    EXPECT_EQ(refs.RefCount, -1);
    OnNextModal<TRelObjF>([](TRelObjF* w) { w->BitBtn1->click(); });
    refs.ScanReferences();
    refs.exec();
    EXPECT_EQ(refs.RefCount, 1);
    EXPECT_TRUE(port.opened.isEmpty());
}

}  // namespace
