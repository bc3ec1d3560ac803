// The list cells of "Ausführungszeiten von Makros" and "Anwesenheitssimulation" in their real,
// active windows: a stored name stays in its row however the cell is entered and left, in either
// form of the name and when the list lacks it; the lists drop down from the control and from the
// grid and a choice by key or by mouse is stored; Shift+Tab from an open cell opens the one before.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "ScriptedUserPort.h"
#include "ViewTestReset.h"
#include "model/Items.h"
#include "model/ListHelpers.h"
#include "model/NameKey.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMarks.h"
#include "model/StartupDefs.h"
#include "view/AnwSim.h"
#include "view/CellGrid.h"
#include "view/ClockInpE.h"
#include "view/MakroTimes.h"

namespace {

QWidget* focused() {
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(focused(), key, modifiers);
}

void clickCell(QTableWidget* grid, int row, int column) {
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

template <typename Dialog>
std::unique_ptr<Dialog> openActive() {
    auto d = std::make_unique<Dialog>();
    d->show();
    QApplication::setActiveWindow(d.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
    return d;
}

// A grid window with its list cells: the control of each, and how the rows are stored.
struct TListGrid {
    const char* name;
    std::function<std::unique_ptr<TCellGridF>()> open;
    std::function<QComboBox*(TCellGridF&, int column)> list;  // null for a column of no list
    std::function<QStringList()> stored;
};

class GridLists : public ::testing::Test {
protected:
    void SetUp() override {
        ResetForViewTest();
        CreateDayList();
        TestPort().Reset();
        // "Wand1" is the macro list's first entry: the one a wrong fallback would store.
        for (const char* name : {"Wand1", "Licht_im_Flur", "Morgen"}) CreateObject(name);
        for (const char* name : {"Flur_Leuchte", "Lampe"}) {
            PPSObj o = CreateObject(name);
            o->HdwTyp = 1;
            o->ObjTypO = 1;
        }
    }
    void TearDown() override {
        TestPort().Reset();
        ResetForViewTest();
    }

    static std::vector<TListGrid> grids() {
        return {
            {"Ausführungszeiten von Makros", [] { return openActive<TMakroTimesF>(); },
             [](TCellGridF& d, int column) -> QComboBox* {
                 auto& m = static_cast<TMakroTimesF&>(d);
                 return column == 0 ? m.TagCB : column == 2 ? m.MakroCB : nullptr;
             },
             [] { return MakroTimeList.Keys(); }},
            {"Anwesenheitssimulation", [] { return openActive<TAnwSimF>(); },
             [](TCellGridF& d, int column) -> QComboBox* {
                 auto& a = static_cast<TAnwSimF&>(d);
                 return column == 0   ? a.TagCB
                        : column == 3 ? a.ObjCB
                        : column == 4 ? a.ValCB
                                      : nullptr;
             },
             [] { return AnwSimList.Keys(); }},
        };
    }
};

// A row's stored name, entered by a click or passed through with Tab and left without a choice,
// keeps naming its object: found in its list in either form, or shown and kept as it is when the
// list lacks it. Never the list's first entry in its place, and a device found in its other form
// keeps the row's action. The row is written back as it was stored, in the form it was stored
// in, and the project has nothing new to save.
TEST_F(GridLists, AStoredNameStaysInItsRowHoweverTheCellIsLeft) {
    struct Case {
        const char* window;
        int column;
        QString stored;
        QString shown;  // the control's entry; empty: none, the stored text shown
    };
    const Case cases[] = {
        {"Ausführungszeiten von Makros", 2, "Licht_im_Flur", "Licht im Flur"},
        {"Ausführungszeiten von Makros", 2, "Licht im Flur", "Licht im Flur"},
        {"Ausführungszeiten von Makros", 2, "Alter Makro", ""},
        {"Ausführungszeiten von Makros", 0, "Werktags", ""},
        {"Anwesenheitssimulation", 3, "Flur_Leuchte", "Flur_Leuchte"},
        {"Anwesenheitssimulation", 3, "Flur Leuchte", "Flur_Leuchte"},
        {"Anwesenheitssimulation", 3, "Alte Leuchte", ""},
    };
    const std::pair<const char*, std::function<void(TCellGridF&, int column, int columns)>> ways[] =
        {
            {"click, then another cell",
             [](TCellGridF& d, int column, int) {
                 clickCell(d.SteGrid, 0, column);
                 clickCell(d.SteGrid, 1, 1);
             }},
            {"Tab through the row",
             [](TCellGridF& d, int, int columns) {
                 clickCell(d.SteGrid, 0, 0);
                 for (int c = 1; c < columns; ++c) press(Qt::Key_Tab);
             }},
        };
    for (const Case& c : cases) {
        for (const auto& [way, leave] : ways) {
            SCOPED_TRACE(std::string(c.window) + ", " + c.stored.toStdString() + ", " + way);
            const bool times = QString::fromUtf8(c.window).startsWith(u"Aus");
            QStringList cells =
                times ? QStringList{"Täglich", "08:00:00", "Licht im Flur"}
                      : QStringList{"Täglich",      "18:00:00", "19:00:00", "Flur_Leuchte",
                                    " einschalten", "",         ""};
            cells[c.column] = c.stored;
            MakroTimeList.Clear();
            AnwSimList.Clear();
            (times ? MakroTimeList : AnwSimList).Add(cells.join(u';'));
            MarkProjectUnchanged();
            for (const TListGrid& g : grids()) {
                if (QString::fromUtf8(g.name) != QString::fromUtf8(c.window)) continue;
                const std::unique_ptr<TCellGridF> d = g.open();
                QComboBox* box = g.list(*d, c.column);
                // What the control shows over the cell: the entry of the name, or the text.
                clickCell(d->SteGrid, 0, c.column);
                ASSERT_TRUE(box->isVisible());
                EXPECT_EQ(box->currentText(), c.shown);
                if (c.shown.isEmpty()) EXPECT_EQ(box->placeholderText(), c.stored);
                press(Qt::Key_Escape);
                leave(*d, c.column, static_cast<int>(cells.size()));
                d->CloseBtn->click();
                const QStringList rows = g.stored();
                ASSERT_EQ(rows.size(), 1);
                QStringList after = cells;
                // A name found in its list comes back in the form it was stored in.
                after[c.column] = c.stored;
                EXPECT_TRUE(SameName(after[c.column], c.stored)) << rows[0].toStdString();
                EXPECT_EQ(rows[0], after.join(u';'));
                EXPECT_FALSE(ProjectIsChanged());
            }
        }
    }
    EXPECT_TRUE(TestPort().Boxes.isEmpty()) << TestPort().BoxTexts().join(u'|').toStdString();
}

// Every list cell's list drops down as a list box's does: by a click on its control, F4 or
// Alt+Down in it, and Return, F4, Space or Alt+Down on the grid; the cell stays open while its
// list is shown and after the choice. An entry chosen with the keys or with the mouse is stored.
TEST_F(GridLists, ListsDropDownAndTheirChoiceIsStored) {
    using Drop = std::function<void(TCellGridF&, QComboBox*, int column)>;
    const auto onControl = [](Qt::Key key, Qt::KeyboardModifiers modifiers) -> Drop {
        return [=](TCellGridF& d, QComboBox* box, int column) {
            clickCell(d.SteGrid, 0, column);
            ASSERT_EQ(focused(), box);
            QTest::keyClick(box, key, modifiers);
        };
    };
    const auto onGrid = [](Qt::Key key, Qt::KeyboardModifiers modifiers) -> Drop {
        return [=](TCellGridF& d, QComboBox*, int column) {
            // The grid's current cell without its control: as after Escape.
            clickCell(d.SteGrid, 0, column);
            press(Qt::Key_Escape);
            ASSERT_EQ(focused(), d.SteGrid);
            QTest::keyClick(d.SteGrid, key, modifiers);
        };
    };
    const std::pair<const char*, Drop> drops[] = {
        {"click on the control",
         [](TCellGridF& d, QComboBox* box, int column) {
             clickCell(d.SteGrid, 0, column);
             ASSERT_TRUE(box->isVisible());
             QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
         }},
        {"F4 in the control", onControl(Qt::Key_F4, {})},
        {"Alt+Down in the control", onControl(Qt::Key_Down, Qt::AltModifier)},
        {"Return on the grid", onGrid(Qt::Key_Return, {})},
        {"F4 on the grid", onGrid(Qt::Key_F4, {})},
        {"Space on the grid", onGrid(Qt::Key_Space, {})},
        {"Alt+Down on the grid", onGrid(Qt::Key_Down, Qt::AltModifier)},
    };
    for (const TListGrid& g : grids()) {
        for (const int column : {0, 2, 3, 4}) {
            for (const auto& [way, drop] : drops) {
                for (const bool mouse : {false, true}) {
                    MakroTimeList.Clear();
                    AnwSimList.Clear();
                    MakroTimeList.Add("Täglich;08:00:00;Morgen");
                    AnwSimList.Add("Täglich;18:00:00;19:00:00;Lampe; einschalten;;");
                    const std::unique_ptr<TCellGridF> d = g.open();
                    QComboBox* box = g.list(*d, column);
                    if (!box) break;
                    SCOPED_TRACE(std::string(g.name) + ", column " + std::to_string(column) + ", " +
                                 way + (mouse ? ", chosen by mouse" : ", chosen by keys"));
                    [&] {
                        drop(*d, box, column);
                        QAbstractItemView* view = box->view();
                        ASSERT_TRUE(view->isVisible()) << "the list did not drop down";
                        ASSERT_TRUE(box->isVisible()) << "the cell was ended";
                        const int from = box->currentIndex();
                        ASSERT_GE(from, 0);
                        ASSERT_GT(box->count(), 1);
                        const int to = (from + 1) % box->count();
                        if (mouse) {
                            const QModelIndex entry = view->model()->index(to, box->modelColumn());
                            view->scrollTo(entry);
                            const QPoint at = view->visualRect(entry).center();
                            // As a hand does: onto the entry, a moment (a release right after
                            // the press that dropped the list is that click's own), a click.
                            QTest::mouseMove(view->viewport(), at);
                            QTest::qWait(QApplication::doubleClickInterval() + 50);
                            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                            for (int i = 0; i < 40 && view->isVisible(); ++i) QTest::qWait(50);
                        } else {
                            QTest::keyClick(view, to > from ? Qt::Key_Down : Qt::Key_Up);
                            for (int i = from - 1; i > to; --i) QTest::keyClick(view, Qt::Key_Up);
                            QTest::keyClick(view, Qt::Key_Return);
                        }
                        EXPECT_FALSE(view->isVisible());
                        ASSERT_TRUE(box->isVisible()) << "the choice ended nothing but the list";
                        EXPECT_EQ(box->currentIndex(), to);
                        const QString chosen = box->itemText(to);
                        clickCell(d->SteGrid, 1, 1);
                        EXPECT_EQ(CellText(d->SteGrid, 0, column), chosen);
                        d->CloseBtn->click();
                        const QStringList rows = g.stored();
                        // Another device empties the row's action: the row is not stored then.
                        if (std::string(g.name) == "Anwesenheitssimulation" && column == 3) {
                            EXPECT_TRUE(rows.isEmpty());
                            return;
                        }
                        ASSERT_EQ(rows.size(), 1);
                        EXPECT_EQ(GetField(column + 1, rows[0]), chosen) << rows[0].toStdString();
                    }();
                }
            }
        }
    }
}

// A key on the grid the moment its window is not active (a box over it has just closed, and the
// window manager has not made the window active again) still drops down the list of the cell it
// opens: the window's own focus widget is that list's control, the application has none.
TEST_F(GridLists, TheGridDropsAListDownWhileItsWindowIsInactive) {
    for (const TListGrid& g : grids()) {
        SCOPED_TRACE(g.name);
        const std::unique_ptr<TCellGridF> d = g.open();
        QComboBox* box = g.list(*d, 0);
        clickCell(d->SteGrid, 0, 0);
        press(Qt::Key_Escape);
        ASSERT_EQ(focused(), d->SteGrid);
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        QTest::keyClick(d->SteGrid, Qt::Key_F4);
        EXPECT_TRUE(box->view()->isVisible());
        box->hidePopup();
    }
}

// Shift+Tab from an open cell ends it with what was typed or chosen and opens the cell before it,
// the last cell of the row above after a row's first; from the grid's first cell it leaves the
// grid backwards. The window stays open.
TEST_F(GridLists, ShiftTabOpensThePreviousCell) {
    MakroTimeList.Add("Täglich;08:00:00;Morgen");
    AnwSimList.Add("Täglich;18:00:00;19:00:00;Lampe; einschalten;;");
    for (const TListGrid& g : grids()) {
        SCOPED_TRACE(g.name);
        const std::unique_ptr<TCellGridF> d = g.open();
        QTableWidget* grid = d->SteGrid;
        const int last = grid->columnCount() - 1;
        clickCell(grid, 1, 1);
        auto* input = qobject_cast<TClockInpE*>(focused());
        ASSERT_NE(input, nullptr);
        QTest::keyClicks(input, "063000");
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(CellText(grid, 1, 1), "06:30:00");
        EXPECT_EQ(grid->currentRow(), 1);
        EXPECT_EQ(grid->currentColumn(), 0);
        EXPECT_EQ(focused(), g.list(*d, 0));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(grid->currentRow(), 0);
        EXPECT_EQ(grid->currentColumn(), last);
        EXPECT_TRUE(focused() == grid || grid->isAncestorOf(focused()));
        for (int c = last; c > 0; --c) press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(grid->currentColumn(), 0);
        EXPECT_TRUE(grid->isAncestorOf(focused()));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_FALSE(focused() == grid || grid->isAncestorOf(focused()));
        EXPECT_TRUE(d->isVisible());
    }
    EXPECT_TRUE(TestPort().Boxes.isEmpty()) << TestPort().BoxTexts().join(u'|').toStdString();
}

// The time input's own menu ("Sonnen&aufgang", "Sonnen&untergang") keeps the cell open: its item
// is put into the input and stored.
TEST_F(GridLists, TheTimeMenuKeepsTheCellOpen) {
    const auto d = openActive<TMakroTimesF>();
    clickCell(d->SteGrid, 0, 1);
    ASSERT_EQ(focused(), d->ClockEdt);
    bool shown = false;
    QTimer::singleShot(0, d.get(), [&] {
        shown = d->PopupTime->isVisible();
        d->PopupTime->setActiveAction(d->Sunset);
        QTest::keyClick(d->PopupTime, Qt::Key_Return);
    });
    Q_EMIT d->ClockEdt->customContextMenuRequested(d->ClockEdt->rect().center());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(d->ClockEdt->isVisible());
    EXPECT_EQ(d->ClockEdt->Text().left(2), "SA");
    clickCell(d->SteGrid, 0, 0);
    EXPECT_EQ(CellText(d->SteGrid, 0, 1), "Sonnenaufgang");
}

}  // namespace
