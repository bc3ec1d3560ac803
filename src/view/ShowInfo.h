// TShowInfoF: the run-information window. The statistics of the current run (start, active
// time, telegrams sent and received for objects, the last source and target) and the switch of
// the input log "IOLog.txt". It observes the run's state: while it is visible it follows the
// run's figures and closes when the run has ended.
#pragma once

#include <QDialog>

#include "engine/RunPorts.h"
#include "model/DateTime.h"
#include "view/ViewGlobals.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TIntRun;

// The active time of a run: below two whole days the hours with three decimals and " Stunden";
// from two days on the days, " Tage " and the hours beyond them.
QString RunTimeText(TDateTime start, TDateTime now);

class TShowInfoF : public QDialog, public TRunStateObserver {
    Q_OBJECT
public:
    explicit TShowInfoF(QWidget* parent = nullptr);
    ~TShowInfoF() override;

    // The run whose statistics are shown and whose state the window observes (null: none).
    void FollowRun(TIntRun* run);
    TIntRun* Run = nullptr;
    void RunStateChanged(TRunChange change) override;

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
    // Every way out (the close button, Escape, the close box) writes back what the window shows.
    void done(int result) override;
};
