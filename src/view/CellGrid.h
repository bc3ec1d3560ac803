// The string grids edited in place by overlay controls (the macro-times and presence editors):
// the grid's rows as texts, a row taken out, the overlay laid over a cell.
#pragma once

#include <QList>
#include <QStringList>
#include <QTableWidget>

#include <functional>

class QComboBox;
class QEvent;
class QLabel;

// A grid of `columns` text cells under a fixed header, `rows` rows at start.
QTableWidget* MakeCellGrid(QWidget* parent, const QStringList& headers, const QList<int>& widths,
                           int rows);
// The cells, row by row (grid row 1 is index 0).
QList<QStringList> GridTexts(const QTableWidget* grid);
void SetCellText(QTableWidget* grid, int row, int column, const QString& text);
QString CellText(const QTableWidget* grid, int row, int column);
// The rows after `row` move up by one; the row count stays and the last row is empty.
void DeleteGridRowAt(QTableWidget* grid, int row);
// An overlay control (made a child of the grid's viewport) laid over the cell and shown.
void PlaceOverCell(QTableWidget* grid, QWidget* editor, int row, int column);
// Fills the grid from ";" lines of `fields` fields, with one empty row after them at least.
void FillGridFromLines(QTableWidget* grid, const QStringList& lines, int fields);
// The hint above a grid ("Label1"), wrapped to the window's width.
QLabel* MakeGridHint(QWidget* parent, const QString& text);
// A click on a cell or the current cell moved by the keys chooses it: `choose(column, row)`.
void FollowCellChoice(QTableWidget* grid, QObject* owner,
                      const std::function<void(int column, int row)>& choose);
// A chosen row among the last two grows the grid by an empty row, so that there is always one to
// type into.
void GrowGridBelow(QTableWidget* grid, int row, int fields);
// The list's entry of a cell's text is chosen; a name matches its entry in either form (a blank
// for "_"). A text the list has in neither form stays shown, with no entry chosen, until the user
// picks one: a stored name the list lacks is never replaced by another entry. An empty cell
// chooses the first entry.
void SelectListText(QComboBox* box, const QString& text);
// What a list cell takes when its control is left: the chosen entry, else the text it showed.
QString ListCellText(const QComboBox* box);
// The same for a cell that held `stored`: when the chosen entry is that name in its other form
// (a code name "Licht_im_Flur" found as "Licht im Flur"), the cell keeps its text as it was, so
// that a cell passed through without a choice changes nothing that is saved.
QString ListCellText(const QComboBox* box, const QString& stored);
// From now on the list dropped with no entry chosen starts at its first entry, shown as the
// current one: the first Down goes to the second, Return takes the first, as the user sees. It is
// chosen only when the user picks it. (Left alone, a list that never had a current entry makes
// its first one current unseen when it takes the focus, so the first Down seems to skip it.)
void StartListAtFirstEntry(QComboBox* box);

// What a key pressed in a cell's overlay control asks of the grid. Left to the window, Return
// would press its default button and Escape close it, so neither may pass the overlay.
enum class TCellKey {
    None,      // the control's own key
    EndEdit,   // Return in a text cell: the cell takes what was typed
    GiveUp,    // Escape: the cell keeps what it had, the window stays open
    OpenList,  // F4, Alt+Down, Alt+Up, Space or Return on a closed list: it drops down
    Back,      // Shift+Tab: the cell takes what was typed or chosen, the previous cell opens
};
TCellKey CellKeyOf(const QEvent* event, const QWidget* editor);
// Shift+Tab (a Backtab key, or Tab with Shift as some layouts send it).
bool IsBacktab(const QEvent* event);
// Tab from the last cell of a row without a time leaves the grid for the window's next field:
// a row passed through without a time is not one being filled in, and the grid always grows an
// empty row below, so Tab would otherwise never leave it.
void FocusAfterGrid(QTableWidget* grid);

// A key pressed on a grid whose current cell shows a closed list drops it down (F4, Alt+Down,
// Alt+Up, Space, Return).
bool OpensList(const QEvent* event);
