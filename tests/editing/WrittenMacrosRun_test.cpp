// What the editors write runs: a macro typed into the free-text editor through its controls,
// stored by the macro page, compiled at a run start and run, switches a lamp; time-table rows typed
// into the time-table page (a bad time refused) switch the lamp at their times through the clock.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "../engine/RunFixture.h"
#include "MacroFixture.h"
#include "editing/EditingReset.h"
#include "editing/Editor.h"
#include "view/ClockInpE.h"

namespace {

// Fixture giving each test a running project with one light object, "Lampe", whose type info names
// two states, "aus" and "an"; it is the object both tests switch.
class WrittenMacros : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        // The editing globals are reset after the base set-up and again after the base tear-down,
        // so editor state left by one test cannot reach the next.
        ResetEditingGlobals();
        lampe = add("Lampe", "Licht", 'U');
        lampe->OTypInfo = QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1");
        lampe->HdwTyp = 1;
    }
    void TearDown() override {
        RunTest::TearDown();
        ResetEditingGlobals();
    }
    TPSObj* lampe = nullptr;
};

TEST_F(WrittenMacros, AMacroTypedInTheEditorSwitchesTheLamp) {
    TPSObj* szene = add("Szene");
    szene->ACode = 4;  // every minute
    TObjDefMakroPage page(NoFrame());
    page.ShowObject(szene->Handle, 0, 0);
    page.show();
    // The handler is registered before EditBtn is clicked, because the click opens the editor as a
    // modal dialog; the handler types the three lines, mends them and closes the editor with OK.
    OnNextModal<TEditorF>([](TEditorF* editor) {
        QTest::keyClicks(editor->AnwMBox, "WENN UHRZEIT>\"12:00:30\" DANN");
        QTest::keyClick(editor->AnwMBox, Qt::Key_Return);
        QTest::keyClicks(editor->AnwMBox, "Lamp einschalten");
        QTest::keyClick(editor->AnwMBox, Qt::Key_Return);
        QTest::keyClicks(editor->AnwMBox, "ENDEWENN");
        // A typing slip mended through the replace dialog.
        editor->ReplaceBtn->click();
        // The trailing blank limits the search to the word followed by a blank, so "Lampe
        // einschalten" is matched but "Lampe" standing alone would not become "Lampee".
        editor->ReplaceDialog->FindText->setText("Lamp ");
        editor->ReplaceDialog->ReplaceText->setText("Lampe ");
        editor->ReplaceDialog->ReplaceAllBtn->click();
        editor->OKBtn->click();
    });
    page.EditBtn->click();
    EXPECT_EQ(page.MemoLines(),
              (QStringList{"WENN UHRZEIT>\"12:00:30\" DANN", "Lampe einschalten", "ENDEWENN"}));
    // AcceptOK stores each memo line in Pgm with a leading "-", as the expected list shows.
    ASSERT_TRUE(page.AcceptOK(*szene));
    EXPECT_EQ(szene->Pgm,
              (QStringList{"-WENN UHRZEIT>\"12:00:30\" DANN", "-Lampe einschalten", "-ENDEWENN"}));

    TCompileErrorRecord error;
    // On failure the message shows the compile error code, its line and the text of
    // UnknownIdentifier.
    ASSERT_EQ(engine->Control->StartExecution(error), kStartRunning)
        << error.Code << " line " << error.Line << " " << UnknownIdentifier.toStdString();
    EXPECT_EQ(text("LAMPE.LAMPE"), "aus");
    // The macro runs every minute, and 12:01:01 lies after 12:00:30, so a run at that time finds
    // the condition true and switches the lamp on.
    tickPast(at(12, 1, 1));
    EXPECT_EQ(text("LAMPE.LAMPE"), "an");
}

TEST_F(WrittenMacros, TimeTableRowsTypedInThePageSwitchAtTheirTimes) {
    lampe->TimT = QStringList();
    TObjDefTimePage page(NoFrame());
    page.show();
    page.ShowObject(*lampe);
    ASSERT_TRUE(page.TabVisible());
    // The cell editor standing over the selected cell.
    const auto openEditor = [&](int row, int column) -> QWidget* {
        const QRect cell = page.SteGrid->visualRect(page.SteGrid->model()->index(row, column));
        QTest::mouseClick(page.SteGrid->viewport(), Qt::LeftButton, {}, cell.center());
        // Only one of the four cell editors is shown after a click; none shown yields nullptr,
        // which makes the ASSERT_NE in typeInto or choose fail.
        for (QWidget* w :
             {static_cast<QWidget*>(page.ValCB), static_cast<QWidget*>(page.TagCB),
              static_cast<QWidget*>(page.ClockEdt), static_cast<QWidget*>(page.DauerEdt)})
            if (!w->isHidden()) return w;
        return nullptr;
    };
    const auto typeInto = [&](int row, int column, const QString& typed) {
        auto* edit = qobject_cast<QLineEdit*>(openEditor(row, column));
        ASSERT_NE(edit, nullptr);
        // The cursor is put at the start so the typed digits fill the field from its beginning;
        // the Tab commits the cell.
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Tab);
    };
    const auto choose = [&](int row, int column, const QString& item) {
        auto* box = qobject_cast<QComboBox*>(openEditor(row, column));
        ASSERT_NE(box, nullptr);
        box->setCurrentText(item);
        QTest::keyClick(box, Qt::Key_Tab);
    };
    // Column 0 takes the state, column 1 the kind of day, column 2 the time.
    choose(0, 0, "an");
    choose(0, 1, "Täglich");
    typeInto(0, 2, "120200");
    choose(1, 0, "aus");
    choose(1, 1, "Täglich");
    typeInto(1, 2, "1204");  // half typed: refused, the row keeps no time
    // "1204" raises exactly one message box with this text.
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{"Ungültige Uhrzeit"});
    typeInto(1, 2, "120400");
    ASSERT_TRUE(page.AcceptOK(*lampe));
    // Each row is stored as state;day;time; with "120200" stored as 12:02:00.
    EXPECT_EQ(*lampe->TimT, (QStringList{"an;Täglich;12:02:00;", "aus;Täglich;12:04:00;"}));

    ASSERT_EQ(start(), kStartRunning);
    // 12:02:05 is past the first row's time and 12:04:05 past the second's.
    tickPast(at(12, 2, 5));
    EXPECT_EQ(text("LAMPE.LAMPE"), "an");
    tickPast(at(12, 4, 5));
    EXPECT_EQ(text("LAMPE.LAMPE"), "aus");
}

}  // namespace
