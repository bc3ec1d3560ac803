// The free-text editor driven through its controls: find, find next with F3, replace and
// replace-all (adjacent, overlapping and self-containing matches), the pick lists, the popup
// menu's states, the remembered bounds and the line and column shown.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "MacroFixture.h"
#include "editing/Editor.h"
#include "model/ListHelpers.h"

namespace {

class EditorTest : public MacroTest {
protected:
    void SetUp() override {
        MacroTest::SetUp();
        editor = std::make_unique<TEditorF>();
    }
    QString text() const { return editor->AnwMBox->toPlainText(); }
    void replaceAll(const QString& what, const QString& with, bool wholeWord = false,
                    bool matchCase = false) {
        editor->ReplaceBtn->click();
        editor->ReplaceDialog->FindText->setText(what);
        editor->ReplaceDialog->ReplaceText->setText(with);
        editor->ReplaceDialog->WholeWordCB->setChecked(wholeWord);
        editor->ReplaceDialog->MatchCaseCB->setChecked(matchCase);
        editor->ReplaceDialog->ReplaceAllBtn->click();
    }
    std::unique_ptr<TEditorF> editor;
};

TEST_F(EditorTest, ReplaceAllTakesEveryMatchOnceFromTheFirstCharacter) {
    struct Case {
        const char* text;
        const char* what;
        const char* with;
        bool wholeWord, matchCase;
        const char* result;
    };
    const Case cases[] = {
        {"aa", "a", "b", false, false, "bb"},            // adjacent, the first at 0
        {"x_x_x", "x", "yy", false, false, "yy_yy_yy"},  // longer replacement
        {"aaa", "aa", "b", false, false, "ba"},          // overlapping: left to right
        {"abab\nab", "ab", "x", false, false, "xx\nx"},  // across lines
        {"a", "a", "aa", false, false, "aa"},            // the inserted text is not searched
        {"Licht LICHT Lichter", "licht", "Lampe", true, false, "Lampe Lampe Lichter"},
        {"Licht LICHT", "Licht", "Lampe", false, true, "Lampe LICHT"},
        {"Größe:=größe", "GRÖSSE", "x", false, false, "Größe:=größe"},  // no "ß" to "SS"
        {"Größe:=größe", "größe", "Maß", false, false, "Maß:=Maß"},
    };
    for (const Case& c : cases) {
        editor->SetLines(QString::fromUtf8(c.text).split('\n'));
        replaceAll(QString::fromUtf8(c.what), QString::fromUtf8(c.with), c.wholeWord, c.matchCase);
        EXPECT_EQ(text(), QString::fromUtf8(c.result)) << c.text << " / " << c.what;
    }
    // One undo step brings the text back.
    editor->AnwMBox->undo();
    EXPECT_EQ(text(), "Größe:=größe");
}

TEST_F(EditorTest, ReplaceTakesTheSelectionWhenItIsTheSearchedText) {
    editor->SetLines({"Licht Licht Licht"});
    editor->ReplaceBtn->click();
    editor->ReplaceDialog->FindText->setText("Licht");
    editor->ReplaceDialog->ReplaceText->setText("Lampe");
    QTextCursor c = editor->AnwMBox->textCursor();
    c.setPosition(6);
    c.setPosition(11, QTextCursor::KeepAnchor);
    editor->AnwMBox->setTextCursor(c);
    editor->ReplaceDialog->ReplaceBtn->click();
    EXPECT_EQ(text(), "Licht Lampe Licht");
    // No selection now: the next replace goes on after the inserted text.
    editor->ReplaceDialog->ReplaceBtn->click();
    EXPECT_EQ(text(), "Licht Lampe Lampe");
    // The replace dialog's find-next also finds a match at the first character.
    editor->AnwMBox->moveCursor(QTextCursor::Start);
    editor->ReplaceDialog->FindNextBtn->click();
    EXPECT_EQ(editor->AnwMBox->textCursor().selectionStart(), 0);
}

TEST_F(EditorTest, SearchFindsFromTheStartAndF3GoesOn) {
    editor->SetLines({"Lampe einschalten", "WARTE 5", "lampe ausschalten"});
    editor->show();
    editor->AnwMBox->moveCursor(QTextCursor::End);
    editor->SearchBtn->click();
    EXPECT_TRUE(editor->FindDialog->isVisible());
    editor->FindDialog->FindText->setText("lampe");
    editor->FindDialog->FindNextBtn->click();
    EXPECT_EQ(editor->AnwMBox->textCursor().selectionStart(), 0);
    EXPECT_EQ(editor->PosLb->text(), "Zeile 1, Spalte 6");
    QTest::keyClick(editor->AnwMBox, Qt::Key_F3);
    EXPECT_EQ(SelectedText(editor->AnwMBox), "lampe");
    EXPECT_EQ(editor->PosLb->text(), "Zeile 3, Spalte 6");
    // No further match: the dialog closes without a message.
    editor->FindDialog->FindNextBtn->click();
    EXPECT_FALSE(editor->FindDialog->isVisible());
    EXPECT_TRUE(TestPort().Boxes.isEmpty());
    // Whole words and letter case.
    editor->FindDialog->MatchCaseCB->setChecked(true);
    editor->AnwMBox->moveCursor(QTextCursor::Start);
    editor->FindDialog->FindNextBtn->click();
    EXPECT_EQ(editor->AnwMBox->textCursor().blockNumber(), 2);
    // Ctrl+F opens the dialog again; Escape in the text only closes the pick lists.
    QTest::keyClick(editor->AnwMBox, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(editor->FindDialog->isVisible());
    editor->AnwBtn->click();
    QTest::keyClick(editor->AnwMBox, Qt::Key_Escape);
    EXPECT_FALSE(editor->ProgAnwLB->isVisible());
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(EditorTest, PickListsInsertAtTheCursorOrOverTheSelection) {
    PDevice thermostat = CreateDevice();
    thermostat->DID = 301;
    TPSObj* heizung = add("Heizung", "TQW25k-Raumregler", 'Z');
    heizung->DevHandle = thermostat;
    heizung->VarDef << FormatVarDef({"Soll", "Zahl", "20"});
    TPSObj* alt = add("Alt");
    alt->Used = false;
    alt->VarDef << FormatVarDef({"Merker", "Zahl", "0"});
    editor->SetPhrases({"WARTE", "ABBRUCH", "STARTE"});
    EXPECT_EQ(ListTexts(editor->ProgAnwLB), (QStringList{"ABBRUCH", "STARTE", "WARTE"}));

    editor->SetLines({"x:=1"});
    editor->ObjVarsBtn->click();
    const QStringList names = ListTexts(editor->ProgLB);
    EXPECT_TRUE(names.contains("Heizung.Ventilpos"));
    EXPECT_FALSE(names.contains("Heizung.KomfortTemperatur"));  // only the macro page has these
    EXPECT_TRUE(names.contains("Heizung.Soll"));
    EXPECT_TRUE(names.contains("Alt.Merker"));
    EXPECT_FALSE(names.contains("Alt"));  // not in use
    QTextCursor c = editor->AnwMBox->textCursor();
    c.setPosition(0);
    c.setPosition(1, QTextCursor::KeepAnchor);
    editor->AnwMBox->setTextCursor(c);
    editor->ProgLBClick(editor->ProgLB->findItems("Heizung.Soll", Qt::MatchExactly).first());
    EXPECT_EQ(text(), "Heizung.Soll:=1");
    EXPECT_EQ(editor->ProgLB->count(), 0);
    editor->AnwBtn->click();
    editor->ProgAnwLBClick(editor->ProgAnwLB->item(0));
    EXPECT_EQ(text(), "Heizung.SollABBRUCH:=1");
    EXPECT_EQ(editor->ProgAnwLB->count(), 3);  // the phrases stay

    editor->PopupMenu1Popup();
    EXPECT_FALSE(editor->MenCut->isEnabled());
    EXPECT_TRUE(editor->MenUndo->isEnabled());
    editor->AnwMBox->selectAll();
    editor->PopupMenu1Popup();
    EXPECT_TRUE(editor->MenCut->isEnabled() && editor->MenCopy->isEnabled() &&
                editor->MenDel->isEnabled());
    editor->MenDel->trigger();
    EXPECT_EQ(text(), "");
}

TEST_F(EditorTest, TheNextEditorOpensWhereTheLastOneWasClosedAlsoAfterCancel) {
    editor->show();
    const QRect first = editor->geometry();
    editor->setGeometry(40, 50, 640, 420);
    editor->reject();
    EXPECT_EQ(EditorBounds.Width, 640);
    EXPECT_EQ(EditorBounds.Height, 420);
    TEditorF next;
    next.show();
    EXPECT_EQ(next.geometry().size(), QSize(640, 420));
    EXPECT_NE(first.size(), QSize(640, 420));
    // And it cannot be made lower than its buttons need.
    next.resize(640, 50);
    EXPECT_GE(next.height(), next.OKBtn->height() * 2);
}

TEST_F(EditorTest, OpensAtTheGivenLineAndGivesTheLinesBack) {
    QStringList lines;
    for (int i = 0; i < 300; ++i) lines << QString("Zeile%1:=1").arg(i);
    lines << "";
    editor->SetLines(lines);
    editor->GoToLine(250);
    EXPECT_EQ(editor->AnwMBox->textCursor().blockNumber(), 250);
    EXPECT_EQ(editor->PosLb->text(), "Zeile 251, Spalte 1");
    EXPECT_EQ(editor->Lines(), lines);
    editor->SetLines({});
    EXPECT_TRUE(editor->Lines().isEmpty());
}

// OK takes lines up to what a macro line may hold; a longer one is refused and the editor stays
// open with the text as typed. Only the characters beyond the limit are selected: one BackSpace
// takes them, and OK then takes the line.
TEST_F(EditorTest, OKRefusesALineLongerThanAMacroLineMayBe) {
    for (int length = 1017; length <= 1025; ++length) {
        SCOPED_TRACE(length);
        TestPort().Reset();
        editor = std::make_unique<TEditorF>();
        const QString line = "Text:=\"" + QString(length - 8, u'x') + '"';
        const QStringList lines = {"a:=1", line, "b:=2"};
        editor->SetLines(lines);
        editor->OKBtn->click();
        EXPECT_EQ(editor->Lines(), lines);
        if (length <= 1024) {
            EXPECT_EQ(editor->result(), QDialog::Accepted);
            EXPECT_TRUE(TestPort().BoxTexts().isEmpty());
            continue;
        }
        EXPECT_EQ(editor->result(), QDialog::Rejected);
        EXPECT_EQ(TestPort().BoxTexts(),
                  QStringList{QStringLiteral("Zeile 2 ist um %1 Zeichen zu lang: eine Makrozeile "
                                             "darf höchstens 1024 Zeichen lang sein.")
                                  .arg(length - 1024)});
        EXPECT_EQ(SelectedText(editor->AnwMBox), line.right(length - 1024));
        QTest::keyClick(editor->AnwMBox, Qt::Key_Backspace);
        EXPECT_EQ(editor->Lines(), (QStringList{"a:=1", line.left(1024), "b:=2"}));
        TestPort().Reset();
        editor->OKBtn->click();
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        EXPECT_TRUE(TestPort().BoxTexts().isEmpty());
    }
}

// The characters beyond the limit are counted as the user sees them: an umlaut or a tab is one
// character (the project file holds one byte for each), so a line one over the limit has its last
// character selected, wherever the umlauts and tabs stand, and one BackSpace makes it fit.
TEST_F(EditorTest, TheExcessSelectedCountsUmlautsAndTabsAsOneCharacter) {
    struct Case {
        const char* name;
        QString line;
        int excess;
    };
    const QString umlauts = QString::fromUtf8("äöüÄÖÜß€");
    const auto filled = [&](int length) {
        QString text;
        while (text.size() < length) text += umlauts;
        return text.left(length);
    };
    const Case cases[] = {
        {"umlauts to the end, one over", "Text:=\"" + filled(1018), 1},
        {"a tab inside, one over", "Text:=\"\t" + filled(1016) + "\t", 1},
        {"behind a guard blank, one over", "&" + filled(1023), 1},
        {"an umlaut and blanks at the end", "Text:=\"" + filled(1019) + "   ", 2},
        {"fits exactly", "Text:=\"" + filled(1017), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPort().Reset();
        editor = std::make_unique<TEditorF>();
        editor->SetLines({"a:=1", c.line});
        editor->OKBtn->click();
        if (c.excess == 0) {
            EXPECT_EQ(editor->result(), QDialog::Accepted);
            EXPECT_TRUE(TestPort().BoxTexts().isEmpty());
            continue;
        }
        ASSERT_EQ(TestPort().BoxTexts().size(), 1);
        EXPECT_TRUE(TestPort().BoxTexts()[0].startsWith(
            QStringLiteral("Zeile 2 ist um %1 Zeichen zu lang").arg(c.excess)));
        const QString typed = TrimTrailingBlanks(c.line);
        EXPECT_EQ(SelectedText(editor->AnwMBox), typed.right(c.excess));
        QTest::keyClick(editor->AnwMBox, Qt::Key_Backspace);
        EXPECT_EQ(editor->Lines().value(1), typed.chopped(c.excess) + c.line.mid(typed.size()));
        TestPort().Reset();
        editor->OKBtn->click();
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        EXPECT_TRUE(TestPort().BoxTexts().isEmpty());
    }
}

}  // namespace
