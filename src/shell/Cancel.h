// TCancelF: the small stay-on-top window with a bold text and "Abbruch": the countdown before
// the automatic start of execution, and the "Warte auf Empfang" window of a pending receipt.
#pragma once

#include <QDialog>
#include <QString>

#include "model/Globals.h"
#include "shell/ShellGlobals.h"

class QLabel;
class QPushButton;
class QTimer;

constexpr int WM_CANCELPRESSED = 2039;

// `AbortFlag` (model/Globals.h) is cleared whenever the window is shown and set by its Abbruch
// button.

class TCancelF : public QDialog {
    Q_OBJECT
public:
    explicit TCancelF(QWidget* parent = nullptr);

    QString SavedCaption;
    QObject* NotifyWnd = nullptr;
    short Count = 0;
    QString WaitText;
    bool Cancelled = false;

    void StartCountdown();

    QLabel* TextLb;
    QPushButton* CancelBtn;
    QTimer* Timer1;

public Q_SLOTS:
    void FormCreate();
    void FormShow();
    void FormClose();
    void CancelBtnClick();
    void Timer1Timer();
    void done(int result) override;
    // Escape and the close box are the window's "Abbruch"; the countdown's own end is not.
    void reject() override;

Q_SIGNALS:
    // A window message to NotifyWnd (2039, wParam 10, lParam 0).
    void Notify(int message, int wParam, int lParam);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void markCancelled();
    void closeByCode();
    bool closingByCode_ = false;
};
