// The grids edited through controls laid over a cell, each in its real window with a stored row:
// Return in a time cell ends the cell's edit and keeps the time, Escape gives up only the cell's
// edit, neither closes the window nor empties the row; a time input entered by a click, an arrow
// key or Tab takes typed digits from its first place; the thermostat's week table opens its list
// from the keyboard.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeySequence>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "ShellFixture.h"
#include "editing/ObjDef.h"
#include "editing/ObjDefPages.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/Items.h"
#include "model/ProjectMarks.h"
#include "model/TimeSlots.h"
#include "modules/BinAktor.h"
#include "modules/ModuleCreation.h"
#include "view/AnwSim.h"
#include "view/CellGrid.h"
#include "view/ClockInpE.h"
#include "view/MakroTimes.h"
#include "view/TQWWin.h"

namespace {

// One grid window with one stored row: how it is made and shown, its grid and the time cells of
// the row, how it is closed the ordinary way, and the rows it stored then.
struct TGridWindow {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> open;
    std::function<QTableWidget*(QDialog&)> grid;
    QList<int> timeColumns;
    QString storedTime;  // the time in the stored row's first time cell
    std::function<void(QDialog&)> close;
    std::function<QStringList()> stored;
};

QString cellOf(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void clickCell(QTableWidget* grid, int row, int column) {
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

TClockInpE* focusedTimeInput() {
    return qobject_cast<TClockInpE*>(QApplication::focusWidget());
}

class GridKeys : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startUp();
        TestPort().Reset();
        PPSObj morning = CreateObject(QStringLiteral("Morgen"));
        morning->Used = true;
        PPSObj lamp = CreateObject(QStringLiteral("Lampe"));
        lamp->HdwTyp = 1;
        lamp->Used = true;
        MakroTimeList.Add(QStringLiteral("Täglich;08:00:00;Morgen"));
        AnwSimList.Add(
            QStringLiteral("Täglich;18:00:00;19:00:00;Lampe; einschalten;00:10:00;"
                           "00:20:00"));
        light = CreateObject(QStringLiteral("Flurlicht"));
        light->Typ = QStringLiteral("Licht");
        light->OArt = 'U';
        light->HdwTyp = 1;
        light->OTypInfo = QStringLiteral("Licht;1Z:aus;2Z:an");
        PDevice device = CreateDevice();
        device->DID = 201;
        light->DevHandle = device;
        light->TimT = QStringList{QStringLiteral("an;Täglich;07:00:00;00:10:00")};
        actor = AddCatalogModule(FindModuleRow(201), QStringLiteral("Flur"));
        actor->Devices[0]->ObjHandle->TimT =
            QStringList{QStringLiteral("an;Täglich;06:00:00;00:10:00")};
    }

    std::vector<TGridWindow> windows() {
        const auto showActive = [](QDialog& d) {
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        };
        return {
            {"Ausführungszeiten von Makros",
             [=] {
                 auto d = std::make_unique<TMakroTimesF>();
                 showActive(*d);
                 return std::unique_ptr<QDialog>(std::move(d));
             },
             [](QDialog& d) { return static_cast<TMakroTimesF&>(d).SteGrid; },
             {1},
             "08:00:00",
             [](QDialog& d) { static_cast<TMakroTimesF&>(d).CloseBtn->click(); },
             [] { return MakroTimeList.Keys(); }},
            {"Anwesenheitssimulation",
             [=] {
                 auto d = std::make_unique<TAnwSimF>();
                 showActive(*d);
                 return std::unique_ptr<QDialog>(std::move(d));
             },
             [](QDialog& d) { return static_cast<TAnwSimF&>(d).SteGrid; },
             {1, 2, 5, 6},
             "18:00:00",
             [](QDialog& d) { static_cast<TAnwSimF&>(d).CloseBtn->click(); },
             [] { return AnwSimList.Keys(); }},
            {"Objekt-Editor",
             [=, this] {
                 auto d = std::make_unique<TObjDefF>();
                 d->EditedObj = light.Get();
                 showActive(*d);
                 d->PageControl->setCurrentWidget(d->TimeTabPg);
                 return std::unique_ptr<QDialog>(std::move(d));
             },
             [](QDialog& d) { return static_cast<TObjDefF&>(d).TimeTabPg->SteGrid; },
             {2, 3},
             "07:00:00",
             [](QDialog& d) { static_cast<TObjDefF&>(d).OKBtn->click(); },
             [this] { return light->TimT.value_or(QStringList()); }},
            {"Aktor",
             [=, this] {
                 auto d = std::make_unique<TBinAktorF>();
                 d->SetModule(actor);
                 d->SetupForType(false, 201);
                 showActive(*d);
                 return std::unique_ptr<QDialog>(std::move(d));
             },
             [](QDialog& d) { return static_cast<TBinAktorF&>(d).SteGrid; },
             {2, 3},
             "06:00:00",
             [](QDialog& d) { static_cast<TBinAktorF&>(d).OKBtn->click(); },
             [this] { return actor->Devices[0]->ObjHandle->TimT.value_or(QStringList()); }},
        };
    }

    PPSObj light;
    PPSModul actor;
};

// A time typed over the stored row's time and ended with Return is kept, the window stays open,
// the row keeps its other cells; a time typed and given up with Escape leaves the cell as it was
// and the window open. Closed as usual, the window stores the row with the time kept.
TEST_F(GridKeys, ReturnKeepsTheTypedTimeAndEscapeGivesUpOnlyTheCell) {
    for (const TGridWindow& w : windows()) {
        SCOPED_TRACE(w.name);
        [&] {  // an ASSERT ends only this window's case
            const std::unique_ptr<QDialog> d = w.open();
            QTableWidget* grid = w.grid(*d);
            const int column = w.timeColumns.first();
            ASSERT_EQ(cellOf(grid, 0, column), w.storedTime);
            QStringList before;
            for (int c = 0; c < grid->columnCount(); ++c) before << cellOf(grid, 0, c);

            clickCell(grid, 0, column);
            ASSERT_NE(focusedTimeInput(), nullptr);
            QTest::keyClicks(QApplication::focusWidget(), "0630");
            press(Qt::Key_Return);
            EXPECT_TRUE(d->isVisible()) << "Return closed the window";
            EXPECT_EQ(cellOf(grid, 0, column), "06:30:00");
            QStringList after = before;
            after[column] = QStringLiteral("06:30:00");
            QStringList now;
            for (int c = 0; c < grid->columnCount(); ++c) now << cellOf(grid, 0, c);
            EXPECT_EQ(now, after);

            clickCell(grid, 1, 0);
            clickCell(grid, 0, column);
            ASSERT_NE(focusedTimeInput(), nullptr);
            QTest::keyClicks(QApplication::focusWidget(), "1145");
            press(Qt::Key_Escape);
            EXPECT_TRUE(d->isVisible()) << "Escape closed the window";
            EXPECT_EQ(cellOf(grid, 0, column), "06:30:00");
            EXPECT_EQ(QApplication::focusWidget(), grid);
            EXPECT_TRUE(TestPort().Boxes.isEmpty());

            w.close(*d);
            EXPECT_FALSE(d->isVisible());
            const QStringList rows = w.stored();
            ASSERT_EQ(rows.size(), 1);
            EXPECT_TRUE(rows.first().contains(QStringLiteral("06:30:00")))
                << rows.first().toStdString();
        }();
    }
}

// Every time cell takes typed digits from its first place, entered in the empty row below the
// stored one by a click, by the arrow key from the stored row above, and by Tab from the cell on
// its left.
TEST_F(GridKeys, TimeCellsTakeDigitsFromTheFirstPlaceHoweverEntered) {
    const std::pair<const char*, std::function<void(QTableWidget*, int)>> ways[] = {
        {"click", [](QTableWidget* grid, int column) { clickCell(grid, 1, column); }},
        {"arrow",
         [](QTableWidget* grid, int column) {
             clickCell(grid, 0, column);
             press(Qt::Key_Down);
         }},
        {"Tab",
         [](QTableWidget* grid, int column) {
             clickCell(grid, 1, column - 1);
             // A click on a list cell drops its list down: a choice closes it.
             if (qobject_cast<QAbstractItemView*>(QApplication::focusWidget()))
                 press(Qt::Key_Return);
             press(Qt::Key_Tab);
         }},
    };
    for (const TGridWindow& w : windows()) {
        for (const int column : w.timeColumns) {
            for (const auto& [way, enter] : ways) {
                SCOPED_TRACE(std::string(w.name) + ", column " + std::to_string(column) + ", " +
                             way);
                const std::unique_ptr<QDialog> d = w.open();
                QTableWidget* grid = w.grid(*d);
                enter(grid, column);
                TClockInpE* input = focusedTimeInput();
                if (!input) {
                    ADD_FAILURE() << "no time input took the focus";
                    continue;
                }
                EXPECT_EQ(grid->currentRow(), 1);
                QTest::keyClicks(input, "063000");
                EXPECT_EQ(input->Text(), "06:30:00");
                EXPECT_TRUE(TestPort().Boxes.isEmpty());
                TestPort().Reset();
            }
        }
    }
}

// In the empty row below the stored one, a time ended with Return stays in its cell and one given
// up with Escape leaves the cell empty; the window stays open and the stored row is untouched.
TEST_F(GridKeys, ReturnAndEscapeInANewRowTouchNeitherTheWindowNorTheStoredRow) {
    for (const TGridWindow& w : windows()) {
        SCOPED_TRACE(w.name);
        [&] {  // an ASSERT ends only this window's case
            const std::unique_ptr<QDialog> d = w.open();
            QTableWidget* grid = w.grid(*d);
            QStringList stored;
            for (int c = 0; c < grid->columnCount(); ++c) stored << cellOf(grid, 0, c);
            const int first = w.timeColumns.first(), last = w.timeColumns.last();

            clickCell(grid, 1, first);
            ASSERT_NE(focusedTimeInput(), nullptr);
            QTest::keyClicks(QApplication::focusWidget(), "063000");
            press(Qt::Key_Return);
            EXPECT_TRUE(d->isVisible()) << "Return closed the window";
            EXPECT_EQ(cellOf(grid, 1, first), "06:30:00");

            clickCell(grid, 1, last);
            ASSERT_NE(focusedTimeInput(), nullptr);
            QTest::keyClicks(QApplication::focusWidget(), "1145");
            press(Qt::Key_Escape);
            EXPECT_TRUE(d->isVisible()) << "Escape closed the window";
            if (last != first) EXPECT_EQ(cellOf(grid, 1, last), "");
            EXPECT_EQ(QApplication::focusWidget(), grid);

            QStringList now;
            for (int c = 0; c < grid->columnCount(); ++c) now << cellOf(grid, 0, c);
            EXPECT_EQ(now, stored);
            EXPECT_TRUE(TestPort().Boxes.isEmpty());
            TestPort().Reset();
        }();
    }
}

// A time out of range is refused with Return and stays in its input to be put right; Escape then
// gives it up: the cell keeps the stored time, the window stays open and stores that time.
TEST_F(GridKeys, EscapeAfterARefusedTimeKeepsTheStoredTime) {
    for (const TGridWindow& w : windows()) {
        SCOPED_TRACE(w.name);
        [&] {  // an ASSERT ends only this window's case
            const std::unique_ptr<QDialog> d = w.open();
            QTableWidget* grid = w.grid(*d);
            const int column = w.timeColumns.first();
            clickCell(grid, 0, column);
            ASSERT_NE(focusedTimeInput(), nullptr);
            QTest::keyClicks(QApplication::focusWidget(), "250000");
            press(Qt::Key_Return);
            EXPECT_TRUE(d->isVisible()) << "Return closed the window";
            EXPECT_FALSE(TestPort().Boxes.isEmpty()) << "the time was not refused";
            TestPort().Reset();
            press(Qt::Key_Escape);
            EXPECT_TRUE(d->isVisible()) << "Escape closed the window";
            EXPECT_EQ(cellOf(grid, 0, column), w.storedTime);
            EXPECT_TRUE(TestPort().Boxes.isEmpty());
            w.close(*d);
            EXPECT_FALSE(d->isVisible());
            const QStringList rows = w.stored();
            ASSERT_EQ(rows.size(), 1);
            EXPECT_TRUE(rows.first().contains(w.storedTime)) << rows.first().toStdString();
        }();
    }
}

// Tab from the stored row's first cell walks through the grid and out of it to the window's next
// field; Shift+Tab from the grid's cell leaves it backwards. Neither key closes the window.
TEST_F(GridKeys, TabAndShiftTabLeaveEveryGrid) {
    const auto inGrid = [](QTableWidget* grid) {
        QWidget* f = QApplication::focusWidget();
        return f == grid || grid->isAncestorOf(f);
    };
    for (const TGridWindow& w : windows()) {
        SCOPED_TRACE(w.name);
        [&] {  // an ASSERT ends only this window's case
            {
                const std::unique_ptr<QDialog> d = w.open();
                QTableWidget* grid = w.grid(*d);
                clickCell(grid, 0, 0);
                if (qobject_cast<QAbstractItemView*>(QApplication::focusWidget()))
                    press(Qt::Key_Escape);  // the list a click dropped down
                int steps = 0;
                while (inGrid(grid) && steps < 4 * grid->columnCount()) {
                    press(Qt::Key_Tab);
                    ++steps;
                }
                EXPECT_TRUE(d->isVisible());
                EXPECT_FALSE(inGrid(grid)) << "Tab stays in the grid";
                EXPECT_TRUE(d->isAncestorOf(QApplication::focusWidget()));
                EXPECT_TRUE(TestPort().Boxes.isEmpty());
                TestPort().Reset();
            }
            {
                const std::unique_ptr<QDialog> d = w.open();
                QTableWidget* grid = w.grid(*d);
                grid->setFocus(Qt::TabFocusReason);
                grid->setCurrentCell(0, 0);
                int steps = 0;
                while (inGrid(grid) && steps < 4 * grid->columnCount()) {
                    press(Qt::Key_Backtab, Qt::ShiftModifier);
                    ++steps;
                }
                EXPECT_TRUE(d->isVisible());
                EXPECT_FALSE(inGrid(grid)) << "Shift+Tab stays in the grid";
                EXPECT_TRUE(TestPort().Boxes.isEmpty());
                TestPort().Reset();
            }
        }();
    }
}

// In the object editor's and the actor's time tables, the list a click on the stored row's value
// or day cell drops shows the cell's value as its current entry: the first Down goes to the entry
// after it and Return stores that one. In the empty row below, the list starts at its first entry
// shown as current: the first Down goes to the second.
TEST_F(GridKeys, AnOpenedTimeTableListStartsAtTheCellsValue) {
    const auto lists = [this](QDialog& d) -> std::pair<QComboBox*, QComboBox*> {
        if (auto* o = qobject_cast<TObjDefF*>(&d))
            return {o->TimeTabPg->ValCB, o->TimeTabPg->TagCB};
        auto& a = static_cast<TBinAktorF&>(d);
        return {a.ValCB, a.TagCB};
    };
    for (const TGridWindow& w : windows()) {
        if (w.timeColumns != QList<int>{2, 3}) continue;  // the two time tables
        for (const int column : {0, 1}) {
            for (const int row : {0, 1}) {
                SCOPED_TRACE(std::string(w.name) + ", column " + std::to_string(column) + ", row " +
                             std::to_string(row));
                [&] {  // an ASSERT ends only this case
                    const std::unique_ptr<QDialog> d = w.open();
                    QTableWidget* grid = w.grid(*d);
                    const auto [values, days] = lists(*d);
                    QComboBox* box = column == 0 ? values : days;
                    const QString before = cellOf(grid, row, column);
                    const int at = box->findText(before);
                    ASSERT_EQ(at < 0, row == 1) << before.toStdString();
                    clickCell(grid, row, column);
                    QAbstractItemView* view = box->view();
                    ASSERT_TRUE(view->isVisible());
                    EXPECT_EQ(view->currentIndex().row(), std::max(at, 0));
                    EXPECT_TRUE(view->selectionModel()->isSelected(view->currentIndex()));
                    QTest::keyClick(view, Qt::Key_Down);
                    QTest::keyClick(view, Qt::Key_Return);
                    EXPECT_EQ(cellOf(grid, row, column),
                              box->itemText(std::min(std::max(at, 0) + 1, box->count() - 1)));
                }();
            }
        }
    }
}

// A room controller whose week table has a comfort time on Monday.
struct TRoom : TTQWWinHost {
    PPSObj obj = PPSObj::Make(std::make_unique<TPSObj>());
    PDevice device = CreateDevice();
    TRoom() {
        obj->OBez = QStringLiteral("Bad");
        device->Data = std::make_shared<TTQWData>();
        ResetTQWData(*device->TQWData());
        obj->DevHandle = device;
    }
    ~TRoom() override {
        FreeDevice(device);
        obj.Free();
    }
    double ThermostatValue(const TPSObj&) override { return 21.0; }
    void RequestTQWStatus(const PPSObj&) override {}
};

// The week table's cells are lists: Return, F4, Alt+Down and Space on the grid open the current
// cell's list, Return in the list chooses; Return on the closed list drops it down again instead
// of pressing OK, and Escape gives the cell back as it was without closing the window.
TEST_F(GridKeys, TheWeekTableIsEditedFromTheKeyboard) {
    const std::pair<Qt::Key, Qt::KeyboardModifiers> opens[] = {{Qt::Key_Return, {}},
                                                               {Qt::Key_F4, {}},
                                                               {Qt::Key_Down, Qt::AltModifier},
                                                               {Qt::Key_Space, {}}};
    for (const auto& [key, modifiers] : opens) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        [&, key = key, modifiers = modifiers] {  // an ASSERT ends only this key's case
            TRoom room;
            TTQWWinF d(room);
            d.LoadFromObject(room.obj);
            d.ShowMoreBtnClick();
            d.show();
            QApplication::setActiveWindow(&d);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            const QString before = cellOf(d.SteGrid, 1, 1);
            d.SteGrid->setFocus();
            d.SteGrid->setCurrentCell(1, 1);
            press(key, modifiers);
            ASSERT_TRUE(d.HeatTimeCB->view()->isVisible());
            QTest::keyClick(d.HeatTimeCB->view(), Qt::Key_Down);
            QTest::keyClick(d.HeatTimeCB->view(), Qt::Key_Return);
            const QString chosen = cellOf(d.SteGrid, 1, 1);
            EXPECT_NE(chosen, before);
            ASSERT_EQ(QApplication::focusWidget(), d.HeatTimeCB);
            press(Qt::Key_Return);
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(d.HeatTimeCB->view()->isVisible());
            QTest::keyClick(d.HeatTimeCB->view(), Qt::Key_Escape);
            EXPECT_EQ(cellOf(d.SteGrid, 1, 1), chosen);
            press(Qt::Key_Escape);
            EXPECT_TRUE(d.isVisible());
            EXPECT_FALSE(d.HeatTimeCB->isVisible());
            EXPECT_EQ(cellOf(d.SteGrid, 1, 1), before);
            EXPECT_EQ(QApplication::focusWidget(), d.SteGrid);
        }();
    }
}

}  // namespace
