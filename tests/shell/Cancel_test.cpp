/*
 * Tests of the countdown window, which counts down by one on each timer tick and hides itself at
 * the end. A click on its cancel button ends the count, sets Cancelled and AbortFlag, and sends
 * one Notify signal. The title always ends as "Meldung", and each showing clears Cancelled.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "shell/Cancel.h"

TEST(CancelF, CountdownShowsNumbersAndClosesAtTheFifthTick) {
    TCancelF win;
    win.Count = 5;
    win.WaitText = "Programm wird gestartet";
    win.setWindowTitle("Programm starten");
    win.StartCountdown();
    win.show();
    EXPECT_EQ(win.TextLb->text(), "Programm wird gestartet");
    EXPECT_TRUE(win.Timer1->isActive());
    EXPECT_EQ(win.Timer1->interval(), 1000);
    // Five counts down through "4" to "1" while the window stays open; the fifth tick hides it and
    // stops the timer.
    for (const char* shown : {"4", "3", "2", "1"}) {
        win.Timer1Timer();
        EXPECT_EQ(win.TextLb->text(), shown);
        EXPECT_TRUE(win.isVisible());
    }
    win.Timer1Timer();
    EXPECT_FALSE(win.isVisible());
    EXPECT_FALSE(win.Timer1->isActive());
    EXPECT_FALSE(win.Cancelled);
    EXPECT_EQ(win.windowTitle(), "Meldung");
}

TEST(CancelF, CancelledAtTwo) {
    TCancelF win;
    QObject receiver;
    win.NotifyWnd = &receiver;
    QSignalSpy spy(&win, &TCancelF::Notify);
    AbortFlag = true;  // cleared when the window is shown
    win.Count = 5;
    win.setWindowTitle("Programm starten");
    win.StartCountdown();
    // The zero-delay shot runs inside exec's event loop, so the ticks and the click reach the
    // window while it is modal; three ticks from five leave "2".
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(AbortFlag);
        win.Timer1Timer();
        win.Timer1Timer();
        win.Timer1Timer();
        EXPECT_EQ(win.TextLb->text(), "2");
        QTest::mouseClick(win.CancelBtn, Qt::LeftButton);
    });
    win.exec();  // the modal showing of the start-up countdown ends with the window
    EXPECT_TRUE(win.Cancelled);
    EXPECT_TRUE(AbortFlag);
    EXPECT_EQ(win.windowTitle(), "Meldung");
    EXPECT_FALSE(win.Timer1->isActive());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0], QList<QVariant>({2039, 10, 0}));
    // AbortFlag is global, so it is cleared here for the tests that follow.
    AbortFlag = false;
}

TEST(CancelF, WaitEndedByTheCaller) {
    TCancelF win;
    win.WaitText = "Warte auf Empfang";
    win.setWindowTitle("");
    win.show();
    EXPECT_EQ(win.TextLb->text(), "Warte auf Empfang");
    EXPECT_FALSE(win.Cancelled);
    win.Cancelled = true;  // the awaited text has arrived
    win.hide();
    // Shown again, the flag starts clear.
    win.show();
    EXPECT_FALSE(win.Cancelled);
}
