// TMakroTimesF: the fixed macro times, a grid of day, time (or sunrise, sunset) and macro, edited
// in place; only the close button writes `MakroTimeList`.
#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class TClockInpE;

class TMakroTimesF : public QDialog {
    Q_OBJECT
public:
    explicit TMakroTimesF(QWidget* parent = nullptr);

    QLabel* Label1;
    QTableWidget* SteGrid;
    QPushButton* DelBtn;
    QComboBox* TagCB;
    TClockInpE* ClockEdt;
    QComboBox* MakroCB;
    QPushButton* CloseBtn;
    QMenu* PopupTime;
    QAction* Sunset;   // "Sonnen&aufgang"
    QAction* Sunrise;  // "Sonnen&untergang"

    void SteGridSelectCell(int column, int row);
    void TagCBExit();
    void ClockEdtExit();
    void MakroCBExit();
    void DelBtnClick();
    void CloseBtnClick();

    // The cell being edited (grid rows from 0 below the header).
    int EditColumn = -1;
    int EditRow = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveOn(int column, int row);
    bool tabbed_ = false;
};
