/*
 * Tests the slider panel TETrackPnl: how the track bar takes its range, how user moves are held
 * back and reported once through OnValue, why values set by the program never reach OnValue, and
 * what the value box shows. The Slider fixture counts the quiet time by calling TimerTick
 * directly, so each test decides exactly how many ticks pass. Only TheTimerItselfEndsTheQuietTime
 * lets the panel's own Timer run.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

#include "ControlPaint.h"
#include "view/ExtShow.h"

namespace {
// A slider panel as the run view sets one up: range first minimum then maximum, quiet after 2
// ticks.
struct Slider {
    TETrackPnl panel;
    // Declared after panel, so the spy is built on a panel that already exists.
    QSignalSpy values{&panel, &TETrackPnl::OnValue};
    Slider(double min, double max) {
        panel.resize(200, 60);
        panel.SetMinValue(min);
        panel.SetMaxValue(max);
        panel.ArrangeTrackBar();
        // With 2 here, a move is reported on the third tick after the bar last moved.
        panel.QuietTicks = 2;
        panel.Id = 7;
        panel.ValueWidth = 2;
        panel.ValueDecimals = 1;
        panel.show();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) panel.TimerTick();
    }
};
}  // namespace

TEST(TETrackPnl, RangeSetMinimumFirstIsExact) {
    struct Case {
        double min, max;
    };
    // The last case checks rounding: nearbyint gives 12 for 12.5 and 14 for 13.5.
    for (const Case& c : {Case{20, 100}, Case{-5, 5}, Case{0, 16}, Case{12.5, 13.5}}) {
        TETrackPnl panel;
        panel.SetMinValue(c.min);
        panel.SetMaxValue(c.max);
        EXPECT_EQ(panel.TrackBar->minimum(), static_cast<int>(std::nearbyint(c.min)));
        EXPECT_EQ(panel.TrackBar->maximum(), static_cast<int>(std::nearbyint(c.max)));
    }
}

TEST(TETrackPnl, UserMovesAreReportedOnceAfterTheQuietTime) {
    Slider s(0, 100);
    s.panel.TrackBar->setFocus();
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(s.panel.TrackBar, Qt::Key_Right);
        // Each key press restarts the count, so two ticks after each press never reach the third,
        // quiet tick.
        s.ticks(2);  // the bar keeps moving: never quiet for long enough
    }
    EXPECT_EQ(s.values.count(), 0);
    // The box follows the bar at once with one decimal, even before any report.
    EXPECT_EQ(s.panel.ValueText, QStringLiteral("5.0"));
    s.ticks(1);
    ASSERT_EQ(s.values.count(), 1);
    EXPECT_EQ(s.values[0][0].toInt(), 7);
    EXPECT_EQ(s.values[0][1].toDouble(), 5.0);
    // The timer stops after the report, so the ten further ticks send nothing.
    EXPECT_FALSE(s.panel.Timer->isActive());
    s.ticks(10);
    EXPECT_EQ(s.values.count(), 1);
}

TEST(TETrackPnl, TheTimerItselfEndsTheQuietTime) {
    Slider s(0, 100);
    QTest::keyClick(s.panel.TrackBar, Qt::Key_Right);
    // wait runs the event loop for up to 2000 ms, so only the panel's own Timer can end the quiet
    // time here.
    ASSERT_TRUE(s.values.wait(2000));
    EXPECT_EQ(s.values[0][1].toDouble(), 1.0);
}

TEST(TETrackPnl, ValuesFromTheProgramAreNeverReported) {
    Slider s(20, 100);
    s.panel.SetValue(21.5);
    // The bar position is rounded from 21.5 to 22, but the text keeps 21.5.
    EXPECT_EQ(s.panel.AktPos(), 22);
    EXPECT_EQ(s.panel.ValueText, QStringLiteral("21.5"));
    EXPECT_FALSE(s.panel.Timer->isActive());
    s.panel.SetValue(60);
    s.ticks(5);
    EXPECT_EQ(s.values.count(), 0);
}

TEST(TETrackPnl, ValueBoxTexts) {
    Slider s(0, 100);
    s.panel.ShowValueText(QStringLiteral("-99.0"));
    // "-99.0" comes out as the dashes shown here, not as a number.
    EXPECT_EQ(s.panel.ValueText, QStringLiteral("------ "));
    s.panel.ShowValueText(QStringLiteral("12.5"));
    s.panel.ShowValue = false;
    // With ShowValue off, SetValue leaves the text given earlier unchanged.
    s.panel.SetValue(40);
    EXPECT_EQ(s.panel.ValueText, QStringLiteral("12.5"));
    // The box is aqua at the right of the title row.
    const QImage img = Render(s.panel);
    EXPECT_EQ(PixelAt(img, s.panel.width() - 12, 5), Bgr(0xFFFF00));
    EXPECT_NE(PixelAt(img, 5, 5), Bgr(0xFFFF00));
}
