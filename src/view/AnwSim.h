// TAnwSimF: the presence-simulation rows, a grid of day, time window, device, action and duration
// range, edited in place; only the close button writes `AnwSimList`.
#pragma once

#include "view/CellGridF.h"

class QComboBox;
class TClockInpE;

class TAnwSimF : public TCellGridF {
    Q_OBJECT
public:
    explicit TAnwSimF(QWidget* parent = nullptr);

    QComboBox* TagCB;
    TClockInpE* ClockVonEdt;
    TClockInpE* ClockBisEdt;
    QComboBox* ObjCB;
    QComboBox* ValCB;
    TClockInpE* DauerVonEdt;
    TClockInpE* DauerBisEdt;
    QPushButton* HelpBtn;

    void SteGridSelectCell(int column, int row) override;
    // The actions of the row's device into `ValCB`; 1 when there are any.
    int FillActions(int row);
    void DelBtnClick() override;
    void CloseBtnClick() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False when a time input refuses its text (after "Ungültige Uhrzeit"): the cell keeps its
    // text.
    bool editorExit(QWidget* editor);
    void hideEditors();
    QWidget* editorOf(int column) const;
    QString enteredDevice_;
};
