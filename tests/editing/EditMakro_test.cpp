// The menu macro editor: whole macros and sensor sections read and written in the program-line
// layout the compiler reads, blocks wrapped, moved and deleted only whole, and statements changed
// through their dialogs.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>

#include "ModalDriver.h"
#include "StatementFixture.h"
#include "editing/EditMakro.h"
#include "editing/MakroWait.h"
#include "editing/ObjAction.h"
#include "editing/StatementText.h"
#include "editing/WennBed.h"
#include "view/ClockInpE.h"
#include "view/ExtInp1.h"

namespace {

// Each test gets a fresh editor on top of the statement fixture; TearDown destroys it before the
// base fixture tears down its own state.
class EditMakroTest : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        editor = std::make_unique<TEditMakroF>();
    }
    void TearDown() override {
        editor.reset();
        StatementTest::TearDown();
    }
    // Starts the editor on an object's program: mode 0 the whole macro, 2 one sensor section named
    // by its kind ("AB"), 3 a range section named by its two bounds, as the tests below use them.
    void open(TPSObj* o, int mode = 0, const QString& kind = QString(),
              const QString& from = QString(), const QString& to = QString()) {
        editor->LoadStatements({.EditObj = o->Handle,
                                .EditMode = static_cast<int16_t>(mode),
                                .SectionKind = kind,
                                .RangeFrom = from,
                                .RangeTo = to});
    }
    // The current row is set with NoUpdate, so it is not selected by that alone; only the listed
    // rows end up selected, which lets a test make the current row differ from the selection.
    void select(std::initializer_list<int> rows, int current) {
        editor->AnwBox->clearSelection();
        editor->AnwBox->setCurrentRow(current, QItemSelectionModel::NoUpdate);
        for (int r : rows) editor->AnwBox->item(r)->setSelected(true);
    }
    // The condition dialog answers with "wenn Lampe eingeschaltet dann".
    static void answerCondition() {
        // Must be registered before the click that opens the dialog; each choice is followed by
        // its handler call, as a user's choice would be, so the dialog builds its condition from
        // Lampe and the first operator.
        OnModal<TWennBedF>([](TWennBedF& d) {
            d.ObjCB->setCurrentIndex(d.ObjCB->findText(QStringLiteral("Lampe")));
            d.ObjCBChange();
            d.VerglOp->setCurrentIndex(0);
            d.VerglOpClick();
            d.OKBtn->click();
        });
    }

    std::unique_ptr<TEditMakroF> editor;
};

// A condition line and its block end as the editor lists them at the outer level, without
// indentation.
const QString kCond = QStringLiteral("wenn Lampe eingeschaltet dann");
const QString kEnd = QStringLiteral("wenn-Block-Ende");

// Indentation is rebuilt from the block structure alone: two spaces per open block, "sonst" at its
// block's start level, and spaces already in an entry are dropped, so "   w" after the last end
// becomes "w".
TEST(EditMakroRules, IndentationBoundsAndSections) {
    EXPECT_EQ(ReindentEntries({"wenn A dann", "x", "wenn B dann", "  y", "sonst", "z",
                               "    wenn-Block-Ende", "wenn-Block-Ende", "   w"}),
              QStringList({"wenn A dann", "  x", "  wenn B dann", "    y", "  sonst", "    z",
                           "  wenn-Block-Ende", "wenn-Block-Ende", "w"}));
    struct Bound {
        const char* in;
        const char* out;  // nullptr: refused
    };
    // Bounds come out with a decimal comma and one place; "12345,5" (7 characters) passes, while
    // "1234567" would become "1234567,0" (9) and is refused.
    const Bound bounds[] = {{"10", "10,0"},         {"20.5", "20,5"},     {"-3", "-3,0"},
                            {"12345,5", "12345,5"}, {"1234567", nullptr}, {"12345678.5", nullptr},
                            {"abc", nullptr},       {"", nullptr}};
    for (const Bound& b : bounds) {
        const auto out = NormalizeBound(QString::fromLatin1(b.in));
        if (b.out)
            EXPECT_EQ(out.value_or("<none>"), QString::fromLatin1(b.out)) << b.in;
        else
            EXPECT_FALSE(out) << b.in;
    }
    // A block line's partner is found across nested blocks, in either direction.
    const QStringList nested = {"wenn A dann",       "  wenn B dann",   "    x",
                                "  wenn-Block-Ende", "wenn-Block-Ende", "y"};
    const std::pair<int, int> partners[] = {{0, 4}, {1, 3}, {3, 1}, {4, 0}, {2, -1}, {5, -1}};
    for (const auto& [at, partner] : partners) EXPECT_EQ(BlockPartner(nested, at), partner) << at;
    EXPECT_EQ(BlockPartner({"wenn A dann", "  x"}, 0), -1);
    // A section without its end marker is not found, so nothing after it is marked.
    EXPECT_EQ(FindSection({"-&%SB;AB", "-&x", "-manual"}, "-&%SB;AB").head, -1);
    // Of two sections with the same head the first is found; its entries are only its "-&" lines
    // with the prefix taken off, so the "-#" lines leave just "x".
    const TFoundSection two = FindSection(
        {"-a", "-&%SB;AB", "-#WENN K DANN", "-&x", "-#ENDEWENN", "-&%E", "-&%SB;AB", "-&y", "-&%E"},
        "-&%SB;AB");
    EXPECT_EQ(two.head, 1);
    EXPECT_EQ(two.end, 5);
    EXPECT_EQ(two.entries, QStringList{"x"});
}

// Each "-&" line becomes an entry, an empty one included, and every other line goes to KeptLines
// in order; on OK the statements are written first and the kept lines after them.
TEST_F(EditMakroTest, WholeMacroKeepsOtherLinesAfterTheStatements) {
    flur->Pgm = {"-manuell:=1", "-&Lampe einschalten", "-#generiert", "-&",
                 "x",           "-&warte 5 Sekunden"};
    open(flur);
    EXPECT_EQ(editor->MakroNamLb->text(), QStringLiteral("Flur"));
    EXPECT_EQ(editor->Entries(), QStringList({"Lampe einschalten", "", "warte 5 Sekunden"}));
    EXPECT_EQ(editor->KeptLines, QStringList({"-manuell:=1", "-#generiert", "x"}));
    editor->OKBtnClick();
    EXPECT_TRUE(editor->Confirmed);
    EXPECT_EQ(flur->Pgm, QStringList({"-&Lampe einschalten", "-&warte 5 Sekunden", "-manuell:=1",
                                      "-#generiert", "x"}));
}

TEST_F(EditMakroTest, SectionsAreMarkedMovedToTheEndAndRestoredOnCancel) {
    TPSObj* kontakt = obj("Kontakt").Get();
    const QStringList before = {"-&Lampe ausschalten",
                                "-&%SB;AB",
                                "-#WENN Kontakt EINGESCHALTET DANN",
                                "-&Lampe einschalten",
                                "-&",
                                "-#ENDEWENN",
                                "-&%E",
                                "-&%SB;AE",
                                "-#WENN Kontakt AUSGESCHALTET DANN",
                                "-&Lampe ausschalten",
                                "-#ENDEWENN",
                                "-&%E"};
    kontakt->Pgm = before;
    open(kontakt, 2, "AB");
    EXPECT_EQ(editor->MakroNamLb->text(), QStringLiteral("Kontakt bei Alarm"));
    EXPECT_EQ(editor->Entries(), QStringList({"Lampe einschalten", ""}));
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(kontakt->Pgm[i].startsWith(u'$')) << i;
    EXPECT_FALSE(kontakt->Pgm[7].startsWith(u'$'));
    editor->reject();
    EXPECT_EQ(kontakt->Pgm, before);

    open(kontakt, 2, "AB");
    editor->AnwBox->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // PutStatement inserts after the current row 0; on OK the edited section is written at the end
    // of the program, behind the AE section, and its marks are gone.
    editor->PutStatement(QStringLiteral("Schalter einschalten"));
    editor->OKBtnClick();
    EXPECT_EQ(kontakt->Pgm,
              QStringList({"-&Lampe ausschalten", "-&%SB;AE", "-#WENN Kontakt AUSGESCHALTET DANN",
                           "-&Lampe ausschalten", "-#ENDEWENN", "-&%E", "-&%SB;AB",
                           "-#WENN Kontakt EINGESCHALTET DANN", "-&Lampe einschalten",
                           "-&Schalter einschalten", "-&", "-#ENDEWENN", "-&%E"}));
    // Emptying flur first keeps its program out of the compile, so ErrorCode 0 speaks for
    // kontakt's rewritten sections.
    flur->Pgm.clear();
    TMacroCompiler compiler;
    compiler.CompileMacros(1);
    EXPECT_EQ(compiler.ErrorCode, 0);

    // Emptied, the section goes and the mode says so.
    open(kontakt, 2, "AE");
    // Deleting the only entry empties the section: on OK its five lines go, 13 - 5 = 8 remain, and
    // the outcome's mode falls back to 0.
    select({0}, 0);
    editor->DelBtnClick();
    EXPECT_TRUE(editor->Entries().isEmpty());
    editor->OKBtnClick();
    EXPECT_EQ(editor->Outcome().EditMode, 0);
    EXPECT_FALSE(kontakt->Pgm.contains(QStringLiteral("-&%SB;AE")));
    EXPECT_EQ(kontakt->Pgm.size(), 8);
}

TEST_F(EditMakroTest, RangeSectionsWriteTheirBoundsWithADecimalComma) {
    TPSObj* aussen = obj("Aussen").Get();
    aussen->Pgm = {"-&%SA;VW:10,0;BW:20,0", "-#WENN Aussen ZWISCHEN 10,0 UND 20,0 DANN",
                   "-&Lampe einschalten", "-#ENDEWENN", "-&%E"};
    open(aussen, 3, QString(), "10,0", "20,0");
    // The bound edits are shown for a range section; isVisibleTo is used because the editor itself
    // was never shown.
    EXPECT_TRUE(editor->Wert1Edt->isVisibleTo(editor.get()));
    EXPECT_EQ(editor->MakroNamLb->text(), QStringLiteral("Aussen Bereich von"));
    EXPECT_EQ(editor->Entries(), QStringList{"Lampe einschalten"});

    // A bound that does not fit 8 characters: refused, nothing written, the editor stays.
    editor->Wert2Edt->setText(QStringLiteral("1234567"));
    // "1234567" gives "1234567,0", too long: the bad-number box, no confirmation, and the
    // section's lines still carry their marks.
    editor->OKBtnClick();
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{kBadNumber});
    EXPECT_FALSE(editor->Confirmed);
    EXPECT_TRUE(aussen->Pgm[0].startsWith(u'$'));

    // With a comma separator "20,5" reads as a number whatever the machine's locale, and it is
    // written as the new upper bound into both the head and the condition line.
    editor->Wert2Edt->FormatSettings.DecimalSeparator = u',';  // as a German desktop has it
    editor->Wert2Edt->setText(QStringLiteral("20,5"));
    editor->OKBtnClick();
    EXPECT_EQ(editor->Outcome().RangeTo, QStringLiteral("20,5"));
    EXPECT_EQ(aussen->Pgm,
              QStringList({"-&%SA;VW:10,0;BW:20,5", "-#WENN Aussen ZWISCHEN 10,0 UND 20,5 DANN",
                           "-&Lampe einschalten", "-#ENDEWENN", "-&%E"}));
    TMacroCompiler compiler;
    compiler.CompileMacros(1);
    EXPECT_EQ(compiler.ErrorCode, 0);

    // Deleting a range without the form.
    open(aussen, 3, QString(), "10,0", "20,5");
    // The marked section goes without the form being shown; it was the object's whole program, so
    // nothing is left.
    editor->DeleteMarkedLines();
    EXPECT_TRUE(aussen->Pgm.isEmpty());
}

// The door reaches the run's editor only while a holder keeps it: opened on a range section it
// tells the bounds it closed with, and once the holder freed the editor neither opening nor
// deleting touches the macro (no stale editor behind the door).
TEST_F(EditMakroTest, TheDoorReachesTheEditorOnlyWhileItIsHeld) {
    TPSObj* aussen = obj("Aussen").Get();
    const QStringList section = {"-&%SA;VW:10,0;BW:20,0",
                                 "-#WENN Aussen ZWISCHEN 10,0 UND 20,0 DANN", "-&Lampe einschalten",
                                 "-#ENDEWENN", "-&%E"};
    aussen->Pgm = section;
    const TMenuMacroStart range{.EditObj = aussen->Handle,
                                .EditMode = kMenuMacroRangeSection,
                                .RangeFrom = "10,0",
                                .RangeTo = "20,0"};
    {
        // While this holder keeps an editor, opening runs it modally; the scripted OK leaves the
        // bounds and the program as they were.
        TMenuMacroEditorSlot held;
        held.Adopt(new TEditMakroF);
        OnModal<TEditMakroF>([](TEditMakroF& e) { e.OKBtn->click(); });
        const TMenuMacroEnd end = OpenMenuMacroEditor(nullptr, range);
        EXPECT_TRUE(end.Shown);
        EXPECT_EQ(end.EditMode, kMenuMacroRangeSection);
        EXPECT_EQ(end.RangeFrom, QStringLiteral("10,0"));
        EXPECT_EQ(end.RangeTo, QStringLiteral("20,0"));
        EXPECT_EQ(aussen->Pgm, section);
    }
    // The holder is gone: opening shows nothing and deleting refuses, leaving the section
    // untouched.
    EXPECT_FALSE(OpenMenuMacroEditor(nullptr, range).Shown);
    EXPECT_FALSE(DeleteMenuMacroSection(range));
    EXPECT_EQ(aussen->Pgm, section);

    TMenuMacroEditorSlot held;
    held.Adopt(new TEditMakroF);
    // A new holder lets deleting reach the editor again, and the whole section goes.
    EXPECT_TRUE(DeleteMenuMacroSection(range));
    EXPECT_TRUE(aussen->Pgm.isEmpty());
}

TEST_F(EditMakroTest, ConditionsWrapWholeBlocksOnly) {
    flur->Pgm.clear();
    open(flur);
    // An empty list gets an empty block.
    answerCondition();
    editor->ifBtnClick();
    EXPECT_EQ(editor->Entries(), QStringList({kCond, kEnd}));

    flur->Pgm = {"-&Lampe ausschalten", "-&warte 5 Sekunden"};
    open(flur);
    editor->AnwBox->clearSelection();
    answerCondition();
    editor->ifBtnClick();  // nothing selected: the first entry is wrapped
    EXPECT_EQ(editor->Entries(),
              QStringList({kCond, "  Lampe ausschalten", kEnd, "warte 5 Sekunden"}));

    // A selection holding a block's end without its start would split the block.
    select({2, 3}, 2);
    // Rows 2 and 3 are the block end and the statement after it; wrapping them is refused with a
    // status message and the four entries stay.
    editor->ifBtnClick();
    EXPECT_EQ(editor->StatusBar->currentMessage(),
              QStringLiteral("Wenn-Blöcke dürfen nicht ineinander geschoben werden - Operation "
                             "nicht ausgeführt"));
    EXPECT_EQ(editor->Entries().size(), 4);

    // Deleting half a block is refused with a beep; deleting the pair unwraps its lines.
    EinstData.SOUNDBEEP = true;
    // Row 0 ends up selected on its own (row 2 explicitly not), so only the block start is in the
    // selection; SOUNDBEEP makes the refusal beep with kBeepHand.
    select({0}, 0);
    editor->AnwBox->item(0)->setSelected(true);
    editor->AnwBox->item(2)->setSelected(false);
    editor->DelBtnClick();
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{QStringLiteral("Ungültiges Löschen unvollständiger wenn-Blöcke -  "
                                         "Operation nicht ausgeführt")});
    EXPECT_EQ(TestPort().Beeps, QList<unsigned>{kBeepHand});
    EXPECT_EQ(editor->Entries().size(), 4);
    // The question box is answered Yes; with start and end both selected the pair goes and the
    // wrapped line loses its indentation.
    TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdYes); };
    select({0, 2}, 0);
    editor->DelBtnClick();
    EXPECT_EQ(editor->Entries(), QStringList({"Lampe ausschalten", "warte 5 Sekunden"}));
}

TEST_F(EditMakroTest, ClickingABlockLineSelectsItsPartnerAndMovesStopAtBlockLines) {
    flur->Pgm = {"-&Lampe ausschalten",    "-&" + kCond,  "-&  wenn Tag ist \"Montag\" dann",
                 "-&    warte 5 Sekunden", "-&  " + kEnd, "-&" + kEnd,
                 "-&Lampe einschalten"};
    open(flur);
    select({1}, 1);
    // Selecting the outer block start makes its end at row 5 current and leaves the inner end at
    // row 4 unselected.
    editor->UpdateSelection();
    EXPECT_EQ(editor->AnwBox->currentRow(), 5);
    EXPECT_TRUE(editor->AnwBox->item(1)->isSelected());
    EXPECT_FALSE(editor->AnwBox->item(4)->isSelected());

    // A plain statement moves into a block; a block line never past another one.
    select({6}, 6);
    // Row 6 moves above the outer end into the outer block, takes its indentation and stays
    // selected at row 5.
    editor->MoveUpBtnClick();
    EXPECT_EQ(editor->Entries()[5], QStringLiteral("  Lampe einschalten"));
    EXPECT_TRUE(editor->AnwBox->item(5)->isSelected());
    select({2}, 2);
    // The inner block start cannot pass the outer start: a status message, and it stays at row 2.
    editor->MoveUpBtnClick();
    EXPECT_EQ(editor->StatusBar->currentMessage(),
              QStringLiteral("Wenn-Blöcke dürfen nicht ineinander geschoben werden - Operation "
                             "nicht ausgeführt"));
    EXPECT_EQ(editor->Entries()[2], QStringLiteral("  wenn Tag ist \"Montag\" dann"));
    // Of a selection the lines moved before the stop stay moved.
    select({3, 4}, 3);
    // Row 3 moves above the inner start and leaves the inner block; row 4, the inner end, would
    // then pass that start, so it stops there with a message.
    editor->MoveUpBtnClick();
    EXPECT_EQ(editor->Entries().mid(1, 4),
              QStringList({kCond, "  warte 5 Sekunden", "  wenn Tag ist \"Montag\" dann",
                           "  wenn-Block-Ende"}));
    EXPECT_FALSE(editor->StatusBar->currentMessage().isEmpty());

    // A fourth level of nesting is refused.
    flur->Pgm = {"-&wenn A dann",         "-&  wenn B dann",     "-&    wenn C dann", "-&      x",
                 "-&    wenn-Block-Ende", "-&  wenn-Block-Ende", "-&wenn-Block-Ende"};
    open(flur);
    select({3}, 3);
    // The box records are emptied so only the box of the coming wrap is compared; wrapping the
    // third-level start would open a fourth level.
    TestPort().Reset();
    editor->AnwBox->clearSelection();
    select({2}, 2);
    editor->ifBtnClick();
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{QStringLiteral(
                  "Die maximale Verschachtelungstiefe von wenn-Anweisungen wurde erreicht")});
}

TEST_F(EditMakroTest, MovingDownStopsAtBlockLinesAndTheLastLine) {
    flur->Pgm = {"-&Lampe ausschalten",    "-&" + kCond,  "-&  wenn Tag ist \"Montag\" dann",
                 "-&    warte 5 Sekunden", "-&  " + kEnd, "-&" + kEnd,
                 "-&Lampe einschalten"};
    open(flur);
    select({0}, 0);
    // Row 0 moves below the outer start into the block, indented, and the selection follows it to
    // row 1.
    editor->MoveDownBtnClick();
    EXPECT_EQ(editor->Entries().mid(0, 2), QStringList({kCond, "  Lampe ausschalten"}));
    EXPECT_EQ(editor->AnwBox->currentRow(), 1);
    EXPECT_TRUE(editor->AnwBox->item(1)->isSelected());
    select({6}, 6);
    // The last line has nowhere to go and stays.
    editor->MoveDownBtnClick();
    EXPECT_EQ(editor->Entries()[6], QStringLiteral("Lampe einschalten"));
    // The line nearest the bottom moves first; a block end next to a block end stops them all.
    select({3, 4}, 3);
    // Row 4, the inner end, is tried first and meets the outer end at row 5; both lines stay, a
    // message shows and row 3 remains current.
    editor->MoveDownBtnClick();
    EXPECT_FALSE(editor->StatusBar->currentMessage().isEmpty());
    EXPECT_EQ(editor->Entries().mid(3, 2), QStringList({"    warte 5 Sekunden", "  " + kEnd}));
    EXPECT_EQ(editor->AnwBox->currentRow(), 3);
}

TEST_F(EditMakroTest, ChangingAStatementReopensItsDialog) {
    flur->Pgm = {"-&warte 7 Minuten", "-&Lampe einschalten für 30 Sekunden", "-&e-mails holen",
                 "-&" + kCond, "-&" + kEnd};
    open(flur);
    QString shown;
    OnModal<TMakroWaitF>([&shown](TMakroWaitF& d) {
        shown = d.DauerEdt->Text();
        d.DauerEdt->SetText(QStringLiteral("00:00:10"));
        d.OKBtn->click();
    });
    select({0}, 0);
    // The wait dialog opens with seven minutes as "00:07:00"; ten seconds typed in rebuild the
    // line as "warte 10 Sekunden".
    editor->EditBtnClick();
    EXPECT_EQ(shown, QStringLiteral("00:07:00"));
    EXPECT_EQ(editor->Entries()[0], QStringLiteral("warte 10 Sekunden"));

    OnModal<TObjActionF>([&shown](TObjActionF& d) {
        shown = d.AktionCB->currentText() + u'|' + d.DauerEdt->Text();
        d.OKBtn->click();
    });
    select({1}, 1);
    // The action dialog opens on the line's action (with its leading space) and duration; OK
    // unchanged gives back the same text.
    editor->EditBtnClick();
    EXPECT_EQ(shown, QStringLiteral(" einschalten|00:00:30"));
    EXPECT_EQ(editor->Entries()[1], QStringLiteral("Lampe einschalten für 30 Sekunden"));

    // Statements without a dialog, and the block end, are not changed.
    for (int row : {2, 4}) {
        // Reset before each row, so each box list holds only the box of that row's attempt.
        TestPort().Reset();
        select({row}, row);
        editor->EditBtnClick();
        EXPECT_EQ(TestPort().BoxTexts(),
                  QStringList{QStringLiteral(
                      "Diese Anweisung kann nicht geändert sondern nur gelöscht werden")});
    }
    // A cancelled condition dialog leaves the condition as it was.
    OnModal<TWennBedF>([](TWennBedF& d) { d.CancelBtn->click(); });
    select({3}, 3);
    editor->EditBtnClick();
    EXPECT_EQ(editor->Entries()[3], kCond);
}

TEST_F(EditMakroTest, NewStatementsFromTheMenusGoAfterTheCurrentLine) {
    flur->Pgm = {"-&Lampe ausschalten", "-&warte 5 Sekunden"};
    open(flur);
    // A member entry follows its object directly in the object list.
    EXPECT_EQ(editor->ObjektCB->findText(QStringLiteral("Heizung.Modus")),
              editor->ObjektCB->findText(QStringLiteral("Heizung")) + 1);
    EXPECT_LT(editor->ObjektCB->findText(QStringLiteral("Taster")), 0);  // a macro: not switched
    // Registered before the object choice that opens the action dialog, which answers with
    // "umschalten".
    OnModal<TObjActionF>([](TObjActionF& d) {
        d.AktionCB->setCurrentIndex(d.AktionCB->findText(QStringLiteral(" umschalten")));
        d.AktionCBClick();
        d.OKBtn->click();
    });
    editor->ObjektCB->setCurrentIndex(editor->ObjektCB->findText(QStringLiteral("Licht Flur")));
    // Each new statement goes after the current line and becomes current, so the three land after
    // row 0 in the order chosen; the space in the object's name turns into an underscore and
    // "Verbindungsende" is written in capitals.
    editor->ObjektCBClick();
    editor->AnwCB->setCurrentIndex(editor->AnwCB->findText(QStringLiteral("Verbindungsende")));
    editor->AnwCBClick();
    editor->AnwCB->setCurrentIndex(editor->AnwCB->findText(QStringLiteral("e-mails holen")));
    editor->AnwCBClick();
    EXPECT_EQ(editor->Entries(),
              QStringList({"Lampe ausschalten", "Licht_Flur umschalten", "VERBINDUNGSENDE",
                           "e-mails holen", "warte 5 Sekunden"}));
}

TEST_F(EditMakroTest, TheOptionPanelMakesAMacroAButton) {
    open(flur);
    // Shown for real, since isVisible is checked on the button and the panel.
    editor->show();
    EXPECT_TRUE(editor->ObjOptionBtn->isVisible());
    editor->ObjOptionBtn->click();
    EXPECT_TRUE(editor->OptionPnl->isVisible());
    // The button choice changes the type and kind at once, before any OK.
    editor->DefineAsButton->click();
    EXPECT_EQ(flur->Typ, QStringLiteral("Knopf"));
    EXPECT_EQ(flur->OArt, kArtButton);
    editor->ObjBez->setText(QStringLiteral("Alles aus"));
    editor->OKPnlBtn->click();
    EXPECT_EQ(flur->OBez, QStringLiteral("Alles aus"));
    editor->CancelBtn->click();  // the option panel's changes stay
    EXPECT_EQ(flur->Typ, QStringLiteral("Knopf"));
    EXPECT_FALSE(editor->isVisible());
}

}  // namespace
