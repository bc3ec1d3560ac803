// The wait statement dialog: a duration in, "warte" + its shortest words out, and an old wait
// statement back into the time input.
#pragma once

#include <QString>

#include "editing/StatementDialog.h"

class QLabel;
class QPushButton;
class QStatusBar;
class TClockInpE;

// The duration words of a wait statement (its text after "warte" and one blank, at most 64).
QString WaitDurationOf(const QString& statement);

class TMakroWaitF : public TStatementDialog {
    Q_OBJECT
public:
    explicit TMakroWaitF(QWidget* owner = nullptr);

    QString Duration;

    QLabel* DauerTxtLb;
    TClockInpE* DauerEdt;
    QLabel* TxtWaitLb;
    QLabel* NewValLb;
    QStatusBar* StatusBar;

    void Setup(const QString& oldStatement);
    void OKBtnClick();
};
