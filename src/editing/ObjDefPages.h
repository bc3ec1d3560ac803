// The object editor's macro page and time-table page: each a widget that the editor's frame
// places in its page control and calls at the points of showing the object and of OK.
#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <utility>

#include "editing/Editor.h"
#include "model/Items.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TClockInpE;
class TObjDefF;

class TObjDefMakroPage : public QWidget, public TMacroPickLists {
    Q_OBJECT
public:
    explicit TObjDefMakroPage(TObjDefF& owner, QWidget* parent = nullptr);
    // The page filled from the object; a negative `errCode` shows that compile error at its
    // line, 1 selects the line at `errPos` without an error text. The menu editor is given the
    // same handle, so that it edits what the page shows.
    void ShowObject(const PPSObj& object, int16_t errCode, uint16_t errPos);
    // The working kind character changed (type box): what the page offers follows it.
    void KindChanged(char kind);
    // OK: the page's checks and its values stored into the object; false keeps the editor open.
    bool AcceptOK(TPSObj& obj);

    QComboBox* SWCB;
    QComboBox* PermTicksCB;
    QLabel* TickerLb;
    QCheckBox* ExtAktCB;
    QCheckBox* SendeZuwCB;
    QListWidget* AutoAnwLB;
    QPushButton* AutoToManBtn;
    QPushButton* MakroMenBtn;
    QPushButton* ProgObjBtn;
    QPushButton* ProgAnwBtn;
    QPushButton* EditBtn;
    QFrame* PgmErrPn;
    QLabel* PgmErrLb;
    QTableWidget* VGrid;
    QComboBox* VarTypCBox;
    QComboBox* StartwCBox;
    QPushButton* DelVarBtn;

    // The generated lines of the macro, kept unchanged while the dialog is open.
    QStringList KeptLines;

    void LoadProgramLines(const TPSObj& obj);
    void StoreProgramLines(TPSObj& obj) const;
    // The memo's lines as they stand.
    QStringList MemoLines() const;
    // Selects a whole memo line (none for -1) and gives the memo the focus.
    void SelectMemoLine(int line);
    // Selects only the characters of memo line `line` that make it too long.
    void SelectOverlongPart(const QStringList& memo, int line);

    void AutoToManBtnClick();
    void MakroMenBtnClick();
    void EditBtnClick();
    void ProgObjBtnClick();
    void ProgAnwBtnClick();
    void SWCBChange();
    void SendeZuwCBClick();
    void VGridSelectCell(int row, int column);
    void DelVarBtnClick();

Q_SIGNALS:
    // OK refuses a line of the macro: the page wants to be in front, where the line is shown.
    void ShowRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSendWarning();
    void loadVariables(const TPSObj& obj);
    void storeVariables(TPSObj& obj) const;
    void placeOverCell(QWidget* editor, int row, int column);
    TObjDefF& Owner;
    PPSObj obj_;
    int comboRow_ = -1;  // the grid row the open drop-down list writes into
};

// A grid row that cannot be stored: its row (0 the first), the column of the first missing
// field and the German message naming the row and what it lacks.
struct TIncompleteRow {
    int Row;
    int Column;
    QString Text;
};

class TObjDefTimePage : public QWidget {
    Q_OBJECT
public:
    explicit TObjDefTimePage(TObjDefF& owner, QWidget* parent = nullptr);
    // The same grid without the object editor around it (the actor module dialog's timer table).
    explicit TObjDefTimePage(QWidget* parent);
    void ShowObject(TPSObj& obj);
    void KindChanged(char kind);
    bool AcceptOK(TPSObj& obj);

    QTableWidget* SteGrid;
    QComboBox* ValCB;
    QComboBox* TagCB;
    TClockInpE* ClockEdt;
    TClockInpE* DauerEdt;
    QPushButton* DelAllBtn;
    QPushButton* DelBtn;
    // The character code 12 in the value list moves on to the next column as Tab does (the
    // actor dialog's timer table).
    bool FormFeedMovesOn = false;

    // Whether the object has the page at all (the frame shows or hides the tab by it).
    bool TabVisible() const { return tabVisible_; }
    // The grid locked (time tables protected by the user's rights).
    void SetReadOnly(bool readOnly);

    void SetupTimeTable(TPSObj& obj, char kind);
    // The grid filled from the object's time table under the value column's heading and list,
    // with 3 or 4 columns (the actor dialog chooses these from its own type table).
    void LoadGrid(TPSObj& obj, const QString& valueHeading, const QStringList& values, int columns);
    void StoreTimeTable(TPSObj& obj) const;
    // An editor still open gives its text to its cell (checked as when it is left).
    void CommitOpenEditor();
    void ResetTimeTableEditors();
    void SteGridSelectCell(int row, int column);
    void DelBtnClick();
    void DelAllBtnClick();
    // The first row that holds something but lacks its value (where the grid has a value
    // column), its day or its time; such a row would be lost on storing.
    std::optional<TIncompleteRow> FirstIncompleteRow() const;
    // An incomplete row is told (which row, what it lacks) and its first empty cell chosen;
    // false then, and nothing may be stored.
    bool CheckRows();

Q_SIGNALS:
    // The page is offered for the object's type or not.
    void TabVisibilityChanged(bool visible);
    // The page has something to show the user (an incomplete row): its window brings it forward.
    void WantsAttention();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The four cell editors in the order of their columns.
    QList<QWidget*> cellEditors() const;
    QWidget* editorOfColumn(int column) const;
    // The cell's editor is open over it.
    bool editingCell(int row, int column) const;
    // Hides an editor; a focused one hands the focus to the grid.
    void hideEditor(QWidget* editor);
    // The open value or day list drops down.
    void openList();
    // The item chosen in a list becomes the current cell's text ("aus" empties the duration).
    void takeChoice(QComboBox* box);
    // The editor's text into its cell; with `moveOn` the next cell follows: after a value or day
    // left by Tab the next column; after a time the next row when the table has no duration,
    // otherwise the duration when left by Tab; after a duration left by Tab the next row.
    void leaveEditor(QWidget* editor, bool byTab, bool moveOn);
    // A time input closed without giving its text to the cell (Escape).
    void abandonTime(TClockInpE* edit);
    // The cell to go on to after a time input was left, if any.
    std::optional<std::pair<int, int>> leaveTime(TClockInpE* edit, bool duration, bool byTab);
    void moveTo(int row, int column);
    void setTabVisible(bool visible);
    void ensureRows(int rows);
    TPSObj* obj_ = nullptr;
    bool tabVisible_ = false;
    bool isMacro_ = false;  // a "Makro" object: the value column is skipped
    int curRow_ = -1;
    int curCol_ = 0;
    bool leaving_ = false;
    bool pressOnCell_ = false;  // the left button went down on a cell of the grid
    // A choice was made in the list over the current cell since it was laid there: Return then
    // ends the edit; on a list only reached, Return drops it down.
    bool listChosen_ = false;
    // The time last left was refused ("Ungültige Uhrzeit"): the cell kept what it had.
    bool timeRefused_ = false;
    // A refused time kept in its input by Return, not typed in since: leaving it without a key
    // gives it up instead of refusing it a second time.
    bool refusedKept_ = false;
};

// ---- The time-table lines -----------------------------------------------------------------------

// A row's cells (value, day, time[, duration]) checked: a row with any text needs its value
// (when `valueColumn`), its day and its time; an empty row needs nothing.
std::optional<TIncompleteRow> IncompleteTimeRow(int row, const QStringList& cells,
                                                bool valueColumn);

// A stored line's value as the grid shows it ("5.5" as "OFF", "30.5" as "ON"; a room
// controller's number with the decimal separator of the number format, as its list shows it).
QString TimeValueShown(const QString& stored, bool roomController);
// A grid value as stored ("OFF" as "5.5" with the decimal separator; empty as one blank).
QString TimeValueStored(const QString& shown, bool roomController);
// The room controller's values: "OFF", 6.0 to 30.0 in steps of 0.5, "ON".
QStringList RoomControllerValues();
// A cell's value among the items: numbers compared as numbers ("," or "."), else as text; -1.
int IndexOfTimeValue(const QStringList& items, const QString& value);
// One grid row as a stored line, or the empty text when it lacks its day or time.
QString TimeTableLine(const QString& value, const QString& day, const QString& time,
                      const QString& duration, bool roomController);
