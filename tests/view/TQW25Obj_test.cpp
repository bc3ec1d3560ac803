/*
 * Checks the room controller panel's three text helpers and what the panel draws. heard() builds a
 * record as if the device had reported once. Texts runs each case through the set, actual and
 * absence-end texts. Shown renders a named panel to an image and keeps its layout, so that the
 * pixel checks can aim at the set, mode and actual boxes, the sun-and-moon symbol and the window
 * mark.
 */
#include <gtest/gtest.h>

#include "ControlPaint.h"
#include "model/TimeSlots.h"
#include "view/TQW25Obj.h"

namespace {
// Reset first, so every field not set here keeps the never-heard-from value that the "never heard
// from" case shows as dashes.
TTQWData heard() {
    TTQWData d;
    ResetTQWData(d);
    d.SetTemp = 21;
    d.SetTempState = 1;
    d.ComfortTemp = 22;
    d.LoweringTemp = 17;
    d.ActualTemp = 20.5f;
    d.Mode = 0;
    d.ModeState = 1;
    return d;
}
}  // namespace

TEST(TTQWPnl, Texts) {
    struct Case {
        const char* name;
        TTQWData data;
        const char* set;
        const char* actual;
        const char* end;
    };
    TTQWData never;
    ResetTQWData(never);
    TTQWData off = heard(), on = heard(), party = heard(), holiday = heard();
    // 5.5 and 30.5 lie outside the numbers the set text shows, and come out as "Off" and "On".
    off.SetTemp = 5.5f;
    on.SetTemp = 30.5f;
    party.Mode = 3;
    // Slot 75 at ten minutes a slot is 750 minutes, which is 12:30.
    party.AbsentEnd1 = 75;
    holiday.Mode = 2;
    // AbsentEnd1 holds the day and AbsentEnd2 the month, so 3 and 11 give "03.11".
    holiday.AbsentEnd1 = 3;
    holiday.AbsentEnd2 = 11;
    const Case cases[] = {
        {"never heard from", never, "------", "------", ""},
        {"plain", heard(), "21,0", "20,5", ""},
        {"off", off, "Off", "20,5", ""},
        {"on", on, "On", "20,5", ""},
        {"party until slot 75", party, "21,0", "20,5", "12:30"},
        {"holiday until 3 November", holiday, "21,0", "20,5", "03.11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TQWSetTempText(c.data), QString::fromLatin1(c.set));
        EXPECT_EQ(TQWActualTempText(c.data), QString::fromLatin1(c.actual));
        EXPECT_EQ(TQWAbsentEndText(c.data), QString::fromLatin1(c.end));
    }
}

namespace {
struct Shown {
    TTQWPnl panel;
    QImage img;
    TQWPanelLayout l;
    // Name and data go in before UpdateDisplay, and the image and layout are taken after it, so
    // both show the updated state.
    explicit Shown(const TTQWData& data) {
        panel.resize(300, 60);
        panel.ObjName = QStringLiteral("Wohnzimmer");
        panel.State = data;
        panel.UpdateDisplay();
        img = Render(panel);
        l = panel.Layout();
    }
    QColor at(QPoint p) const { return PixelAt(img, p.x(), p.y()); }
    // Inside a box, on the row above its text.
    QColor boxFill(const QRect& box) const { return at({box.right() - 2, box.top() + 1}); }
};
}  // namespace

TEST(TTQWPnl, BoxesShowConfirmationAndMode) {
    const QColor red = Bgr(0x0000FF), lime = Bgr(0x00FF00), yellow = Bgr(0x00FFFF);
    {
        Shown s(heard());
        EXPECT_EQ(CountColor(s.img, s.l.setBox, red), 0);
        EXPECT_EQ(s.boxFill(s.l.modeBox), QColor(Qt::white));
        EXPECT_EQ(s.boxFill(s.l.actualBox), Bgr(0xFFFF00));
    }
    {
        TTQWData d = heard();
        d.SetTempState = 2;  // sent, not yet confirmed
        Shown s(d);
        // An unconfirmed set temperature shows as red in the set box, which has none when
        // confirmed.
        EXPECT_GT(CountColor(s.img, s.l.setBox, red), 5);
    }
    {
        TTQWData d = heard();
        d.Mode = 2;
        Shown s(d);
        EXPECT_EQ(s.boxFill(s.l.modeBox), lime);
        // An unconfirmed mode turns the fill yellow and adds red.
        d.ModeState = 2;
        Shown u(d);
        EXPECT_EQ(u.boxFill(u.l.modeBox), yellow);
        EXPECT_GT(CountColor(u.img, u.l.modeBox, red), 5);
    }
}

TEST(TTQWPnl, SunMoonAndWindowSymbols) {
    const QColor yellow = Bgr(0x00FFFF), grey = Bgr(0x808080);
    TTQWData comfort = heard();
    // A set temperature equal to the comfort temperature selects the sun.
    comfort.SetTemp = comfort.ComfortTemp;
    Shown sun(comfort);
    const int a = sun.l.th;
    const QPoint centre = sun.l.symbol + QPoint(a / 2, a / 2);
    EXPECT_EQ(sun.at(centre), yellow);

    // Equal to both: the moon is drawn over the sun, a crescent on the left of the disc.
    TTQWData both = heard();
    both.SetTemp = both.ComfortTemp = both.LoweringTemp = 17;
    Shown moon(both);
    // xs + a/8 lies in the sun's crescent and xs + 3a/4 in the grey moon.
    const int xs = moon.l.symbol.x() + a / 16;
    EXPECT_EQ(moon.at({xs + a / 8, moon.l.symbol.y() + a / 2}), yellow);
    EXPECT_EQ(moon.at({xs + 3 * a / 4, moon.l.symbol.y() + a / 2}), grey);

    // Here 21 equals neither 22 nor 17, so no sun is drawn.
    TTQWData neither = heard();
    Shown none(neither);
    EXPECT_NE(none.at(centre), yellow);

    struct Case {
        uint8_t state;
        int32_t colour;  // 0: no window drawn
    };
    // 0x10 and 0x20 draw a window in their colour, while 0x30 and 0 leave the panel face showing.
    for (const Case& c : {Case{0x10, 0x0000FF}, Case{0x20, 0xFFFF00}, Case{0x30, 0}, Case{0, 0}}) {
        TTQWData d = heard();
        d.WindowState = c.state;
        Shown s(d);
        // A point just inside the window mark's corner, a/4 up and to the left of its anchor.
        const QPoint corner = s.l.window + QPoint(-a / 4 + 1, -a / 4 + 1);
        SCOPED_TRACE(c.state);
        if (c.colour)
            EXPECT_EQ(s.at(corner), Bgr(c.colour));
        else
            EXPECT_EQ(s.at(corner), PanelFaceColor());
    }
}
