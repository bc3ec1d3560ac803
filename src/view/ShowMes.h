// TShowMesF: the self-closing message window ("Meldung") and the program's jump into the help.
#pragma once

#include <QDialog>
#include <cstdint>

#include "view/ViewGlobals.h"

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

class TShowMesF : public QDialog {
    Q_OBJECT
public:
    explicit TShowMesF(QWidget* parent = nullptr);

    // Shows the text non-modally. okFlag > 0 shows the OK button; ticks > 0 closes the window
    // after that many 100-ms ticks (at the next one), 0 keeps it until OK (and forces the button).
    // With `log` the line goes to the message log with the date and time in front.
    void ShowMes(const QString& text, int16_t okFlag, bool log, uint16_t ticks);
    // Shows the text modally with OK; true only when OK was pressed before the ticks ran out.
    bool ShowMesModal(const QString& text, uint16_t ticks);

    // Handlers, public so that tests can drive the count without waiting.
    void Timer1Timer();
    void OKBtnClick();

    QFrame* Panel1;
    QLabel* MsgTextLb;
    QPushButton* OKBtn;
    QTimer* Timer1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();
    void moveToScreenCentre();

    uint16_t tickCount_ = 0;
    uint16_t tickLimit_ = 0;
    bool okPressed_ = false;
};
