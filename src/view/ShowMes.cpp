// TShowMesF: one text, an optional OK button and a 100-ms countdown that closes the window;
// used non-modally by the engine and the transport and modally by the error trap's question.
#include "view/ShowMes.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "model/MsgLog.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"
#include "view/ViewGlobals.h"

TShowMesF::TShowMesF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ShowMesF"));
    setWindowTitle(QStringLiteral("Meldung"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    MsgTextLb = named(new QLabel(Panel1), "MsgTextLb");
    MsgTextLb->setWordWrap(true);
    MsgTextLb->setAlignment(Qt::AlignCenter);
    Stack(new QVBoxLayout(Panel1), {MsgTextLb});

    auto* buttons = new TButtonRow(
        this, {{QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "OKBtn", &OKBtn}});
    buttons->setCenterButtons(true);
    connect(OKBtn, &QPushButton::clicked, this, &TShowMesF::OKBtnClick);

    Stack(new QVBoxLayout(this), {{Panel1, 1}, buttons});
    resize(320, 140);

    // Running from the start, as laid out: the first tick closes the still hidden window with
    // the initial limit 0 and stops the timer.
    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TShowMesF::Timer1Timer);
    Timer1->start();
}

void TShowMesF::ShowMes(const QString& text, int16_t okFlag, bool log, uint16_t ticks) {
    OKBtn->hide();
    if (ticks == 0) okFlag = 1;
    if (okFlag > 0) OKBtn->show();
    if (ticks > 0) {
        tickCount_ = 0;
        tickLimit_ = ticks;
        Timer1->start();
    } else {
        // Stays until OK: a countdown of an earlier message must not close this one.
        Timer1->stop();
    }
    MsgTextLb->setText(text);
    show();
    repaint();
    if (log) LogEvent(text);
}

bool TShowMesF::ShowMesModal(const QString& text, uint16_t ticks) {
    OKBtn->show();
    tickCount_ = 0;
    tickLimit_ = ticks;
    Timer1->start();
    MsgTextLb->setText(text);
    okPressed_ = false;
    // A window already on screen is not made modal by showing it again; a message still shown
    // non-modally must not leave the question open to clicks elsewhere.
    if (isVisible()) hide();
    exec();
    return okPressed_;
}

void TShowMesF::Timer1Timer() {
    ++tickCount_;
    if (tickCount_ <= tickLimit_) return;
    Timer1->stop();
    close();
    moveToScreenCentre();
}

void TShowMesF::OKBtnClick() {
    okPressed_ = true;
    close();
}

void TShowMesF::closeEvent(QCloseEvent* event) {
    // The start tick closes the never shown window; that must not bring up the main window early.
    if (isVisible()) FormClose();
    QDialog::closeEvent(event);
}

// A message shown while the main window was hidden brings it back.
void TShowMesF::FormClose() {
    if (MainWindow && !MainWindow->isVisible()) MainWindow->show();
}

void TShowMesF::moveToScreenCentre() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}
