// TCellGridF: the frame of a dialog whose rows are edited in a grid by controls laid over the
// chosen cell: the hint above the grid, "Zeile löschen" and the closing buttons below it.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
class TButtonRow;

class TCellGridF : public QDialog {
    Q_OBJECT
public:
    QLabel* Label1;
    QTableWidget* SteGrid;
    QPushButton* DelBtn;
    QPushButton* CloseBtn;

    // The cell being edited (grid rows from 0 below the header).
    int EditColumn = -1;
    int EditRow = -1;

    virtual void SteGridSelectCell(int column, int row) = 0;
    virtual void DelBtnClick() = 0;
    virtual void CloseBtnClick() = 0;

    // "&Schließen" is the only way out and it writes the rows: Escape and the close box close as
    // it does, so rows typed or chosen are never dropped without a word.
    void reject() override;

protected:
    // The hint, the grid of the given columns and rows, the delete button (off until a row is
    // chosen) and a closing row of "&Schließen", made in this order.
    TCellGridF(QWidget* parent, const char* name, const QString& title, const QString& hint,
               const QStringList& headers, const QList<int>& widths, int rows);
    // From now on a chosen cell, the delete button and the close button run their handlers.
    void FollowChoices();

    // Return, Space, F4 or Alt+Down on the grid open the current cell's control (a list drops
    // down): the keyboard reaches every cell without the mouse.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The key pressed in the overlay `editor` handled as the grid's: true when it was.
    // `endEdit` leaves the control as choosing another cell would; false when it refused the
    // text, which then stays in the control to be put right.
    bool HandleCellKey(QWidget* editor, QEvent* event, const std::function<bool()>& endEdit);

    // Shift+Tab: the cell before (row, column) opens, the last of the row above after a row's
    // first cell; before the grid's first cell the focus leaves the grid backwards.
    void openPreviousCell(int row, int column);
    // True for a focus loss that is no leaving of the cell's control: its own list or menu
    // opening, or the window losing its activation. It never ends the cell's edit.
    static bool FocusLossKeepsCell(const QEvent* event);

    TButtonRow* Closing;  // the closing row, for a dialog's further buttons
    bool tabbed_ = false;
    // A cell's edit ended or given up by its key: the control losing the focus on the way is no
    // leaving of its own.
    bool keyLeaving_ = false;
};
