// TShowInfoF: the run-information window. The statistics of the current run (start, active
// time, telegrams sent and received for objects, the last source and target) and the switch of
// the input log "IOLog.txt".
#pragma once

#include <QDialog>

#include "model/DateTime.h"
#include "view/ViewGlobals.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TIntRun;

// The active time of a run: below two whole days the hours with three decimals and " Stunden";
// from two days on the days, " Tage " and the hours beyond them.
QString RunTimeText(TDateTime start, TDateTime now);

class TShowInfoF : public QDialog {
    Q_OBJECT
public:
    explicit TShowInfoF(QWidget* parent = nullptr);

    // The run whose statistics are shown (the run form's engine).
    TIntRun* Run = nullptr;

    QLabel* Label1;
    QLabel* StartExecTimeLb;
    QLabel* Labelx;
    QLabel* ActRunTimeLb;
    QLabel* SLabel;
    QLabel* SendCounterLb;
    QLabel* Label5;
    QLabel* ReceiveCounterLb;
    QLabel* Label2;
    QLabel* LastReceiveDevLb;
    QLabel* Label3;
    QLabel* LastSendToDevLb;
    QCheckBox* LogFileCB;
    QPushButton* OBBtn;

    void UpdateInfo();
    void FormShow();
    void FormClose();
    void LogFileCBClick();
    void OBBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};
