// TAnwSimF: the presence-simulation rows, a grid of day, time window, device, action and duration
// range, edited in place; only the close button writes `AnwSimList`.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TClockInpE;

class TAnwSimF : public QDialog {
    Q_OBJECT
public:
    explicit TAnwSimF(QWidget* parent = nullptr);

    QLabel* Label1;
    QTableWidget* SteGrid;
    QPushButton* DelBtn;
    QComboBox* TagCB;
    TClockInpE* ClockVonEdt;
    TClockInpE* ClockBisEdt;
    QComboBox* ObjCB;
    QComboBox* ValCB;
    TClockInpE* DauerVonEdt;
    TClockInpE* DauerBisEdt;
    QPushButton* CloseBtn;
    QPushButton* HelpBtn;

    void SteGridSelectCell(int column, int row);
    // The actions of the row's device into `ValCB`; 1 when there are any.
    int FillActions(int row);
    void DelBtnClick();
    void CloseBtnClick();

    int EditColumn = -1;
    int EditRow = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void editorExit(QWidget* editor);
    void hideEditors();
    QWidget* editorOf(int column) const;
    QString enteredDevice_;
    bool tabbed_ = false;
};
