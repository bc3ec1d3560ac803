// The time table in a window of its own, driven by keys alone: a list chosen from, a time typed
// and given up with Escape, rows far below the visible ones, rows deleted before storing.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include "MacroFixture.h"
#include "editing/ObjDefPages.h"
#include "view/ClockInpE.h"

namespace {

// The page in a dialog with a default button, as in the object editor and the actor dialog: a
// key the page lets through closes the window.
class TimeKeys : public MacroTest {
protected:
    QDialog dialog;
    TObjDefTimePage* page = nullptr;
    bool closed = false;
    void SetUp() override {
        MacroTest::SetUp();
        page = new TObjDefTimePage(&dialog);
        auto* ok = new QPushButton("OK", &dialog);
        ok->setDefault(true);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(page);
        layout->addWidget(ok);
        QObject::connect(&dialog, &QDialog::finished, [this] { closed = true; });
    }
    TPSObj* light(const QStringList& lines) {
        TPSObj* o = add("Flurlicht", "Licht", 'U');
        o->HdwTyp = 1;
        PDevice d = CreateDevice();
        d->DID = 201;
        o->DevHandle = d;
        o->OTypInfo = "Licht;1Z:aus;2Z:an";
        o->TimT = lines;
        return o;
    }
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = page->SteGrid->item(row, column);
        return item ? item->text() : QString();
    }
    void show(TPSObj& o) {
        dialog.resize(520, 300);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        page->ShowObject(o);
        page->SteGrid->setFocus();
    }
    static void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
};

// Escape in a time input gives up what was typed; the cell keeps its time and the window stays
// open (the object editor's Escape would throw away the whole session).
TEST_F(TimeKeys, EscapeInATimeInputGivesUpTheCellOnly) {
    TPSObj* o = light({"an;Täglich;07:00:00;00:10:00"});
    show(*o);
    for (const int column : {2, 3}) {
        page->SteGrid->setCurrentCell(0, column);
        TClockInpE* edit = column == 2 ? page->ClockEdt : page->DauerEdt;
        ASSERT_EQ(QApplication::focusWidget(), edit);
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, "08");
        key(Qt::Key_Escape);
        EXPECT_FALSE(closed) << column;
        EXPECT_FALSE(edit->isVisibleTo(page)) << column;
        EXPECT_EQ(QApplication::focusWidget(), page->SteGrid) << column;
        EXPECT_TRUE(TestPort().Boxes.isEmpty()) << column;
    }
    EXPECT_EQ(cell(0, 2), "07:00:00");
    EXPECT_EQ(cell(0, 3), "00:10:00");
    // The next edit of the cell starts from the cell's text, not from the text given up.
    page->SteGrid->setCurrentCell(0, 1);
    page->SteGrid->setCurrentCell(0, 2);
    EXPECT_EQ(page->ClockEdt->Text(), "07:00:00");
    key(Qt::Key_Return);
    ASSERT_TRUE(page->AcceptOK(*o));
    EXPECT_EQ(*o->TimT, QStringList{"an;Täglich;07:00:00;00:10:00"});
}

// A row filled by keys alone: arrows move, Return drops a list down, Return in the list chooses,
// Tab goes on, a sun time is typed; nothing closes the window on the way.
TEST_F(TimeKeys, ARowIsFilledByKeysAlone) {
    TPSObj* o = light({"an;Täglich;07:00:00;"});
    show(*o);
    page->SteGrid->setCurrentCell(1, 0);
    ASSERT_TRUE(page->ValCB->isVisibleTo(page));
    const auto choose = [this](QComboBox* box, int downs) {
        if (!box->view()->isVisible()) key(Qt::Key_Return);
        ASSERT_TRUE(box->view()->isVisible());
        for (int i = 0; i < downs; ++i) QTest::keyClick(box->view(), Qt::Key_Down);
        QTest::keyClick(box->view(), Qt::Key_Return);
        EXPECT_FALSE(box->view()->isVisible());
    };
    key(Qt::Key_Return);  // drops the list shown over the cell down
    choose(page->ValCB, 1);
    EXPECT_EQ(cell(1, 0), "an");
    key(Qt::Key_Tab);
    EXPECT_EQ(page->SteGrid->currentColumn(), 1);
    key(Qt::Key_Return);
    choose(page->TagCB, 1);
    EXPECT_EQ(cell(1, 1), "Montag");
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page->ClockEdt);
    page->ClockEdt->setCursorPosition(0);
    QTest::keyClicks(page->ClockEdt, "SU");
    key(Qt::Key_Return);
    EXPECT_EQ(cell(1, 2), "Sonnenuntergang");
    EXPECT_FALSE(closed);
    ASSERT_TRUE(page->AcceptOK(*o));
    EXPECT_EQ(*o->TimT, (QStringList{"an;Täglich;07:00:00;", "an;Montag;Sonnenuntergang;"}));
}

// Far below the visible rows the editor lies over its cell, in sight; rows deleted in the middle
// leave the others in order for the store.
TEST_F(TimeKeys, RowsBelowTheVisibleOnesAndDeletedRows) {
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QString("an;Täglich;%1:00:00;").arg(i % 24, 2, 10, QChar('0'));
    TPSObj* o = light(lines);
    show(*o);
    page->SteGrid->setCurrentCell(0, 2);
    for (int i = 0; i < 29; ++i) {
        key(Qt::Key_Return);  // ends the time input's edit
        key(Qt::Key_Down);
    }
    ASSERT_EQ(page->SteGrid->currentRow(), 29);
    const QRect shown = page->SteGrid->visualRect(page->SteGrid->model()->index(29, 2));
    EXPECT_EQ(page->ClockEdt->geometry(), shown);
    EXPECT_TRUE(page->SteGrid->viewport()->rect().contains(shown));
    EXPECT_TRUE(page->ClockEdt->isVisible());
    for (int i = 0; i < 5; ++i) {
        page->SteGrid->setCurrentCell(5, 1);
        page->DelBtn->click();
    }
    ASSERT_TRUE(page->AcceptOK(*o));
    QStringList kept = lines;
    kept.remove(5, 5);
    EXPECT_EQ(*o->TimT, kept);
}

}  // namespace
