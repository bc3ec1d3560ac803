// TMakroTimesF: the fixed macro times, a grid of day, time (or sunrise, sunset) and macro, edited
// in place; only the close button writes `MakroTimeList`.
#pragma once

#include "view/CellGridF.h"

class QAction;
class QComboBox;
class QMenu;
class TClockInpE;

class TMakroTimesF : public TCellGridF {
    Q_OBJECT
public:
    explicit TMakroTimesF(QWidget* parent = nullptr);

    QComboBox* TagCB;
    TClockInpE* ClockEdt;
    QComboBox* MakroCB;
    QMenu* PopupTime;
    QAction* Sunset;   // "Sonnen&aufgang"
    QAction* Sunrise;  // "Sonnen&untergang"

    void SteGridSelectCell(int column, int row) override;
    void TagCBExit();
    // False when the time is refused (after "Ungültige Uhrzeit"): the cell keeps its text.
    bool ClockEdtExit();
    void MakroCBExit();
    void DelBtnClick() override;
    void CloseBtnClick() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveOn(int column, int row);
};
