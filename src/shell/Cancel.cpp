// The countdown and wait window TCancelF with its cancelled flag and the program-wide
// AbortFlag. Its timer handler is a plain slot, so the countdown can be driven tick by tick.
#include "shell/Cancel.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"

// Set up in this order: build the label, the button row and the timer, connect them, then call
// FormCreate last, so the saved caption is the "Meldung" set just above.
TCancelF::TCancelF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CancelF"));
    setWindowTitle(QStringLiteral("Meldung"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    TextLb = named(new QLabel(this), "TextLb");
    TextLb->setAlignment(Qt::AlignCenter);
    QFont bold = TextLb->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    TextLb->setFont(bold);
    auto* buttons = new TButtonRow(
        this, {{QDialogButtonBox::RejectRole, QStringLiteral("Abbruch"), "CancelBtn", &CancelBtn}});
    buttons->setCenterButtons(true);
    Timer1 = named(new QTimer(this), "Timer1");
    // Each tick is one second of the countdown. The timer is not started here; only StartCountdown
    // starts it, so the receipt wait window never counts down.
    Timer1->setInterval(1000);

    Stack(new QVBoxLayout(this), {TextLb, buttons});
    resize(260, 100);

    connect(CancelBtn, &QPushButton::clicked, this, &TCancelF::CancelBtnClick);
    connect(Timer1, &QTimer::timeout, this, &TCancelF::Timer1Timer);
    FormCreate();
}

void TCancelF::FormCreate() {
    SavedCaption = windowTitle();
}

void TCancelF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred over the parent window each time it is shown, since the window floats as a tool
    // above it.
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    FormShow();
}

void TCancelF::FormShow() {
    TextLb->setText(WaitText);
    // Cleared on every showing, so an Abbruch from an earlier showing does not carry over into
    // this one.
    Cancelled = false;
    AbortFlag = false;
    CancelBtn->repaint();
}

void TCancelF::StartCountdown() {
    Timer1->start();
}

void TCancelF::Timer1Timer() {
    // Count is lowered before the test. With Count 3 the label shows "2", then "1", and the third
    // tick closes the window, three seconds in all.
    --Count;
    if (Count != 0) {
        TextLb->setText(QString::number(Count));
        return;
    }
    // Closed through closeByCode, so the countdown's natural end is not taken for an Abbruch.
    closeByCode();
}

void TCancelF::markCancelled() {
    // NotifyWnd is only tested for null here; the message goes out through the Notify signal
    // before the flags are set.
    if (NotifyWnd) Q_EMIT Notify(WM_CANCELPRESSED, 10, 0);
    Cancelled = true;
    AbortFlag = true;
}

void TCancelF::CancelBtnClick() {
    markCancelled();
    closeByCode();
}

void TCancelF::closeByCode() {
    // close() reaches reject() through the dialog's close handling. The flag lets reject() tell
    // this close from the close box and Escape, so a finished countdown is not marked as
    // cancelled, and Abbruch, already marked, is not marked twice.
    closingByCode_ = true;
    close();
    closingByCode_ = false;
}

void TCancelF::reject() {
    // The visibility test keeps a reject on a window that is already hidden from sending a cancel.
    if (!closingByCode_ && isVisible()) markCancelled();
    QDialog::reject();
}

void TCancelF::FormClose() {
    setWindowTitle(SavedCaption);
    Timer1->stop();
}

// Every way of closing (Abbruch, the countdown's end, the close box, Escape) ends here.
void TCancelF::done(int result) {
    // Stops the timer and restores the caption before the base class hides the window, so a later
    // showing starts with a stopped timer.
    FormClose();
    QDialog::done(result);
}
