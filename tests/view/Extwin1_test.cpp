/*
 * Tests the colour table, how the gauge bar is drawn and what its value text says, the text
 * panel's value text and title rule, the shape's drag zones and mouse signals, how a list box
 * moves a row on a drop, and the memo's position arithmetic. Drawing is checked through Render,
 * PixelAt, Bgr, CountColor and DarkPixelsInRows: single pixels are compared at chosen coordinates,
 * or pixels of one colour are counted in a rectangle. In the memo, a line break counts as two
 * positions, so positions there differ from Qt's own count.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

#include "ControlPaint.h"
#include "model/Convert.h"
#include "view/Extwin1.h"

// Index 12 and index -1 lie outside the table and both give black, the same as index 1.
TEST(BarColors, IndexToWindowsColour) {
    struct Case {
        int index;
        QColor shown;
    };
    const Case cases[] = {
        {0, QColor(255, 255, 255)}, {1, QColor(0, 0, 0)},   {2, QColor(0, 0, 255)},
        {3, QColor(255, 0, 0)},     {5, QColor(0, 128, 0)}, {9, QColor(0, 255, 255)},
        {11, QColor(255, 0, 255)},  {12, QColor(0, 0, 0)},  {-1, QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ColorFromBGR(ColorOfIndex(c.index)), c.shown);
    }
    // The twelve names follow the same order as the indices: index 2 is blue, and its name is
    // "Blau".
    TColList list;
    list.InitColors();
    ASSERT_EQ(list.size(), 12);
    EXPECT_EQ(list[2], QStringLiteral("Blau"));
    EXPECT_EQ(list[11], QStringLiteral("Pink"));
}

// ---- Gauge ---------------------------------------------------------------------------------

namespace {
// A gauge without header and value text, so that only the bar is in the picture.
struct GaugeCase {
    const char* name;
    int min, max, value;
    // 0 draws the bar left to right; 1 draws it upright, growing from the bottom.
    int16_t direction;
    int colorIndex;
    QPoint inBar;   // a point the bar covers
    QPoint outBar;  // a point it leaves free
    // 0 means the inBar point is not checked; only the "no value" case uses this.
    int32_t barShown;
};
}  // namespace

TEST(TEGauge, BarCoversTheValueAndLeavesTheRest) {
    // 210 x 60 horizontal: bar area x 7..202 (196 pixels), y 7..52; vertical the same turned.
    const GaugeCase cases[] = {
        {"half", 0, 100, 50, 0, 2, {50, 30}, {150, 30}, 0xFF0000},
        {"negative swaps blue to red", -50, 50, -20, 0, 2, {80, 30}, {130, 30}, 0x0000FF},
        {"positive through zero stays blue", -50, 50, 20, 0, 2, {130, 30}, {80, 30}, 0xFF0000},
        {"green stays green below zero", -50, 50, -20, 0, 5, {80, 30}, {130, 30}, 0x008000},
        {"below zero grows from the right", -100, 0, -50, 0, 5, {150, 30}, {50, 30}, 0x008000},
        {"beyond the maximum: 2 pixels past full scale",
         0,
         100,
         150,
         0,
         5,
         {203, 30},
         {204, 1},
         0x008000},
        {"vertical from the bottom", 0, 100, 50, 1, 5, {30, 150}, {30, 50}, 0x008000},
        {"no value counts as 0", 0, 100, -99999999, 0, 5, {0, 0}, {20, 30}, 0},
    };
    for (const GaugeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TEGauge g;
        g.Header = QStringLiteral("*");
        g.Kind = ' ';
        g.MinValue = c.min;
        g.MaxValue = c.max;
        g.Direction = c.direction;
        g.BkColor = ColorOfIndex(c.colorIndex);
        // An upright gauge gets the size turned, so its bar area is the horizontal one turned.
        g.resize(c.direction == 0 ? QSize(210, 60) : QSize(60, 210));
        g.ShowGauge();
        g.SetValue(c.value);
        const QImage img = Render(g);
        // A value of -99999999 counts as 0 and draws no bar, so there is no covered point to
        // check.
        if (c.barShown != 0) EXPECT_EQ(PixelAt(img, c.inBar.x(), c.inBar.y()), Bgr(c.barShown));
        EXPECT_NE(PixelAt(img, c.outBar.x(), c.outBar.y()), Bgr(g.BkColor));
        // The free point must match neither the bar colour nor blue, the colour a negative bar
        // turns red into.
        EXPECT_NE(PixelAt(img, c.outBar.x(), c.outBar.y()), Bgr(0x0000FF));
    }
}

// Taken with the "beyond the maximum" case: exactly the maximum stops before x=203, and any value
// above it reaches x=203.
TEST(TEGauge, FullScaleWithoutOverflowStopsShort) {
    TEGauge g;
    g.Header = QStringLiteral("*");
    g.BkColor = ColorOfIndex(5);
    g.resize(210, 60);
    g.ShowGauge();
    g.SetValue(100);
    EXPECT_EQ(PixelAt(Render(g), 203, 30), PanelFaceColor());
    g.SetValue(101);
    EXPECT_EQ(PixelAt(Render(g), 203, 30), Bgr(0x008000));
}

// When minimum and maximum are equal, no bar is drawn at all, not even at the value 50.
TEST(TEGauge, EmptyRangeShowsOnlyFrameAndRule) {
    TEGauge g;
    g.Header = QStringLiteral("Wert");
    g.Kind = 'X';
    g.MinValue = 50;
    g.MaxValue = 50;
    g.BkColor = ColorOfIndex(5);
    g.resize(210, 60);
    g.ShowGauge();
    g.SetValue(50);
    const QImage img = Render(g);
    EXPECT_EQ(CountColor(img, QRect(6, g.BarTop + 1, 197, 60 - g.BarTop - 7), Bgr(0x008000)), 0);
    // The header rule runs across, and no header text above it.
    EXPECT_EQ(PixelAt(img, 100, g.BarTop), QColor(Qt::black));
    // No black pixels appear above the rule, even though Header holds "Wert".
    EXPECT_EQ(CountColor(img, QRect(8, 7, 190, g.BarTop - 8), QColor(Qt::black)), 0);
}

TEST(TEGauge, ValueTextByKind) {
    struct Case {
        char kind;
        int16_t decimals;
        int value, max;
        const char* text;
    };
    // 'W' puts Decimals digits after a comma, so 215 becomes 21,5. 'P' is a share of MaxValue, so
    // 50 of 200 gives 25 %, and a maximum of 0 gives "----". 'X' is plain, ' ' shows nothing, and
    // -99999999 gives "----".
    const Case cases[] = {
        {'W', 1, 215, 400, " 21,5 "},     {'W', 2, -5, 100, " -0,05 "},
        {'P', 0, 50, 200, " 25 % "},      {'P', 0, 10, 0, "----"},
        {'X', 0, 42, 100, " 42 "},        {' ', 0, 42, 100, ""},
        {'W', 1, -99999999, 100, "----"}, {'X', 0, -99999999, 100, "----"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " " + std::to_string(c.value));
        TEGauge g;
        g.Kind = c.kind;
        g.Decimals = c.decimals;
        g.MaxValue = c.max;
        g.SetValue(c.value);
        EXPECT_EQ(g.ValueTextOf(), QString::fromUtf8(c.text));
    }
}

// ---- Text panel ----------------------------------------------------------------------------

TEST(TEPanel, NoValueTextFollowsTheDecimalSeparator) {
    struct Case {
        QChar sep;
        const char* value;
        const char* shown;
    };
    // "-99999999" becomes "---" only when the separator after it is the current DecimalSeparator;
    // with the other separator the text is shown as it is.
    const Case cases[] = {
        {u',', "-99999999,0", "---"},
        {u',', "-99999999.0", "-99999999.0"},
        {u'.', "-99999999.0", "---"},
    };
    for (const Case& c : cases) {
        // FmtSettings is global, so it is reset before each case and again after the loop to keep
        // other tests unaffected.
        ResetFmtSettings();
        FmtSettings.DecimalSeparator = c.sep;
        TEPanel panel;
        panel.resize(120, 40);
        panel.SetTitle(QStringLiteral("Wert"));
        panel.SetValueText(QString::fromLatin1(c.value));
        Render(panel);
        EXPECT_EQ(panel.ValueText, QString::fromLatin1(c.shown));
    }
    ResetFmtSettings();
}

TEST(TEPanel, LineBreakGivesTwoRowsAndStopsFontFitting) {
    TEPanel panel;
    panel.resize(200, 60);
    panel.SetTitle(QStringLiteral("*ohne Titel"));
    panel.SetValueText(QStringLiteral("Erste<<Zweite"));
    // FitFont starts on; painting a text with a break turns it off.
    ASSERT_TRUE(panel.FitFont);
    const QImage img = Render(panel);
    EXPECT_FALSE(panel.FitFont);
    // The "<<" in the value text becomes a "\r" and gives two rows.
    EXPECT_EQ(panel.ValueText, QStringLiteral("Erste\rZweite"));
    TWinFont font;
    font.SetSize(8);
    font.Bold = true;
    const int th = QFontMetrics(font.ToQFont()).height();
    // Each row is one text height tall and starts a third of that height below the row above.
    EXPECT_GT(DarkPixelsInRows(img, th / 3, th / 3 + th - 1), 0);
    EXPECT_GT(DarkPixelsInRows(img, th + th / 3, th + th / 3 + th - 1), 0);
    // Fitting stays off once a single line comes back.
    panel.SetValueText(QStringLiteral("Eins"));
    Render(panel);
    // Going back to a one-line text does not turn fitting back on.
    EXPECT_FALSE(panel.FitFont);
}

TEST(TEPanel, TallPanelDrawsTitleAboveAGreyRule) {
    TEPanel panel;
    // With fitting off, the font stays at 8 points, so th can be worked out here.
    panel.FitFont = false;
    panel.resize(150, 60);
    panel.SetTitle(QStringLiteral("Temperatur"));
    panel.SetValueText(QStringLiteral("21,5"));
    const QImage img = Render(panel);
    TWinFont font;
    font.SetSize(8);
    font.Bold = true;
    const int th = QFontMetrics(font.ToQFont()).height();
    EXPECT_EQ(PixelAt(img, 5, th + th / 3), Bgr(0x808080));
    EXPECT_GT(DarkPixelsInRows(img, th / 3, th / 3 + th - 1), 0);  // the title
    // A title row ending in "." is no title: no rule.
    panel.SetTitle(QStringLiteral("Temperatur."));
    EXPECT_NE(PixelAt(Render(panel), 5, th + th / 3), Bgr(0x808080));
}

// ---- Shape ---------------------------------------------------------------------------------

namespace {
// The parent is large enough that drags stay inside it.
struct ShapeBoard {
    QWidget parent;
    TExtShape* shape;
    explicit ShapeBoard(QRect at, bool stretch = true) : shape(new TExtShape(&parent)) {
        parent.resize(800, 600);
        shape->setGeometry(at);
        shape->Stretch = stretch;
        // With UseMinSize on, a drag that would go below the shape's minimum size is refused.
        shape->UseMinSize = true;
        shape->InitShape();
        parent.show();
    }
    // Hovers at `from`, presses, moves by each step, releases.
    void drag(QPoint from, std::initializer_list<QPoint> moves) {
        // The move before the press sets the zone the mouse is over; a press without it is tested
        // further below.
        QTest::mouseMove(shape, from);
        QTest::mousePress(shape, Qt::LeftButton, Qt::NoModifier, from);
        QPoint at = from;
        for (QPoint m : moves) {
            at = m;
            QTest::mouseMove(shape, at);
        }
        QTest::mouseRelease(shape, Qt::LeftButton, Qt::NoModifier, at);
    }
};
}  // namespace

TEST(TExtShape, DragZonesResizeAndMoveWithinLimits) {
    struct Case {
        const char* name;
        QRect start;
        bool stretch;
        int16_t typeCode;
        QPoint from;
        std::initializer_list<QPoint> moves;
        QRect end;
    };
    // Worked numbers: on the right edge, a move from 78 to 40 gives a width of 80 - 38 = 42. On
    // the left edge, +20 gives x 120 and width 60. A move of (-50, -40) from (20, 20) is held at
    // (1, 1). With TypeCode 301, a height of 45 gives a width of 4.5 × 45 = 202.5, cut to 202.
    // Without stretching, a press on an edge moves the shape instead.
    const Case cases[] = {
        {"right edge", {100, 100, 80, 40}, true, 0, {78, 20}, {{40, 20}}, {100, 100, 42, 40}},
        {"right edge below the minimum width is refused",
         {100, 100, 80, 40},
         true,
         0,
         {78, 20},
         {{5, 20}},
         {100, 100, 80, 40}},
        {"left edge keeps the right edge",
         {100, 100, 80, 40},
         true,
         0,
         {2, 20},
         {{22, 20}},
         {120, 100, 60, 40}},
        {"bottom edge", {100, 100, 80, 40}, true, 0, {40, 38}, {{40, 58}}, {100, 100, 80, 60}},
        {"top edge below the minimum height is refused",
         {100, 100, 80, 40},
         true,
         0,
         {40, 3},
         {{40, 38}},
         {100, 100, 80, 40}},
        {"middle moves", {100, 100, 80, 40}, true, 0, {40, 20}, {{60, 50}}, {120, 130, 80, 40}},
        {"moving past the top left stops at 1",
         {20, 20, 80, 40},
         true,
         0,
         {40, 20},
         {{-10, -20}},
         {1, 1, 80, 40}},
        {"a shape without stretching only moves",
         {100, 100, 80, 40},
         false,
         0,
         {78, 20},
         {{98, 20}},
         {120, 100, 80, 40}},
        {"a room controller stays 4.5 times as wide as high",
         {100, 100, 100, 20},
         true,
         301,
         {50, 18},
         {{50, 43}},
         {100, 100, 202, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeBoard b(c.start, c.stretch);
        b.shape->TypeCode = c.typeCode;
        b.drag(c.from, c.moves);
        EXPECT_EQ(b.shape->geometry(), c.end);
        // Every drag ends with Dragging cleared once the button is released.
        EXPECT_FALSE(b.shape->Dragging);
    }
}

// A press on a shape the mouse never moved over (the editor opened under a resting mouse) starts
// the drag of the zone under the press, not of the zone last hovered.
TEST(TExtShape, PressWithoutHoverDragsByTheZoneUnderIt) {
    const struct {
        const char* name;
        QPoint hovered;  // where the mouse last rested over the shape, or null: never
        QPoint from;
        QPoint to;
        QRect end;
    } cases[] = {
        {"never hovered, middle", {}, {40, 20}, {45, 27}, {105, 107, 80, 40}},
        {"never hovered, right edge", {}, {78, 20}, {88, 20}, {100, 100, 90, 40}},
        {"hovered on the right edge, pressed in the middle",
         {78, 20},
         {40, 20},
         {45, 27},
         {105, 107, 80, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeBoard b({100, 100, 80, 40});
        // MouseMove is called directly to set a hover zone without a real mouse event.
        if (!c.hovered.isNull()) b.shape->MouseMove(c.hovered.x(), c.hovered.y());
        QTest::mousePress(b.shape, Qt::LeftButton, Qt::NoModifier, c.from);
        QTest::mouseMove(b.shape, c.to);
        QTest::mouseRelease(b.shape, Qt::LeftButton, Qt::NoModifier, c.to);
        EXPECT_EQ(b.shape->geometry(), c.end);
    }
}

TEST(TExtShape, ButtonsAndModifiersReachTheOwner) {
    ShapeBoard b({100, 100, 80, 40});
    QSignalSpy drag(b.shape, &TExtShape::OnDragStart);
    QSignalSpy shift(b.shape, &TExtShape::OnShiftClick);
    QSignalSpy right(b.shape, &TExtShape::OnRightDown);
    QSignalSpy dbl(b.shape, &TExtShape::OnDblClick);
    // Ctrl with a click toggles Marked and starts no drag. Shift sends only OnShiftClick. Only a
    // plain left click sends OnDragStart.
    QTest::mouseClick(b.shape, Qt::LeftButton, Qt::ControlModifier, {40, 20});
    EXPECT_TRUE(b.shape->Marked);
    EXPECT_EQ(drag.count(), 0);
    QTest::mouseClick(b.shape, Qt::LeftButton, Qt::ShiftModifier, {40, 20});
    EXPECT_EQ(shift.count(), 1);
    EXPECT_EQ(drag.count(), 0);
    QTest::mouseClick(b.shape, Qt::RightButton, Qt::NoModifier, {40, 20});
    EXPECT_EQ(right.count(), 1);
    QTest::mouseClick(b.shape, Qt::LeftButton, Qt::NoModifier, {40, 20});
    EXPECT_EQ(drag.count(), 1);
    QTest::mouseDClick(b.shape, Qt::LeftButton, Qt::NoModifier, {40, 20});
    EXPECT_EQ(dbl.count(), 1);
    // Ctrl + click again unmarks.
    QTest::mouseClick(b.shape, Qt::LeftButton, Qt::ControlModifier, {40, 20});
    EXPECT_FALSE(b.shape->Marked);
}

TEST(TExtShape, CaptionOrPicture) {
    ShapeBoard b({10, 10, 80, 40});
    b.shape->CaptionText = QStringLiteral("Lampe");
    QImage img = Render(*b.shape);
    EXPECT_GT(DarkPixelsInRows(img, 2, 15), 10);       // the caption near the top
    EXPECT_EQ(PixelAt(img, 0, 0), QColor(Qt::black));  // solid outline
    // A picture without stretching sizes the shape and hides the outline.
    b.shape->Stretch = false;
    // Without stretching, the picture sets both the size and MinWidth to its own 32 × 32.
    ASSERT_TRUE(b.shape->SetBitMap(QStringLiteral("RUB_Z_LichtK_1a"), 1));
    EXPECT_EQ(b.shape->size(), QSize(32, 32));
    EXPECT_EQ(b.shape->MinWidth, 32);
    // A picture that cannot be read leaves the shape without one.
    EXPECT_FALSE(b.shape->SetBitMap(QStringLiteral("B/nicht/da.bmp"), 0));
    // A failed load also clears the picture the shape had before.
    EXPECT_FALSE(b.shape->HasBitmap);
}

// ---- List box ------------------------------------------------------------------------------

TEST(TExtListBox, DropMovesTheSelectedRow) {
    struct Case {
        int selected;
        int dropOn;  // row, or 4: below the last row
        const char* order;
    };
    // The dragged row takes the place just before the row it is dropped on, after it is taken out
    // of the list: A onto D gives BCAD. Dropping B onto C, or a row onto itself, keeps ABCD. A
    // drop below the last row puts the row at the end.
    const Case cases[] = {
        {0, 3, "BCAD"}, {0, 4, "BCDA"}, {3, 0, "DABC"}, {1, 2, "ABCD"}, {2, 2, "ABCD"},
    };
    for (const Case& c : cases) {
        TExtListBox list;
        list.resize(100, 200);
        list.addItems({"A", "B", "C", "D"});
        list.SetAutoDrag(true);
        list.show();
        list.setCurrentRow(c.selected);
        const QRect last = list.visualItemRect(list.item(3));
        // A point 20 pixels below the last row stands for a drop on empty space.
        const QPoint at = c.dropOn < 4 ? list.visualItemRect(list.item(c.dropOn)).center()
                                       : QPoint(10, last.bottom() + 20);
        list.DropAt(at);
        QString order;
        for (int i = 0; i < list.count(); ++i) order += list.item(i)->text();
        EXPECT_EQ(order, QString::fromLatin1(c.order)) << c.selected << " on " << c.dropOn;
    }
}

// ---- Memo ----------------------------------------------------------------------------------

TEST(TExtMemo, PositionsCountALineBreakAsTwo) {
    TExtMemo memo;
    // With each break counted as two, the lines start at positions 0, 5, 12 and 16, and positions
    // 14 and 15 are the break after "ij".
    memo.setPlainText(QStringLiteral("abc\ndefgh\nij\nklmno"));
    EXPECT_EQ(memo.LineFromChar(14), 2);  // the break after "ij" belongs to it
    EXPECT_EQ(memo.LineFromChar(15), 2);
    EXPECT_EQ(memo.LineFromChar(16), 3);
    EXPECT_EQ(memo.LineFromChar(5), 1);
    EXPECT_EQ(memo.LineIndex(2), 12);
    EXPECT_EQ(memo.LineLength(14), 2);
    EXPECT_EQ(memo.LineFromChar(999), 3);  // beyond the text: the last line
    EXPECT_EQ(memo.LineIndex(4), -1);
    memo.setPlainText(QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(memo.LineFromChar(6), 2);
    // Lines of "a\nb\nc\nd" start at 0, 3, 6 and 9.
    EXPECT_EQ(memo.LineIndex(3), 9);
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(4);  // "c" in Qt's count
    memo.setTextCursor(cursor);
    // Qt position 4 is "c"; counting each of the two breaks before it as two gives 6.
    EXPECT_EQ(memo.CaretPosition(), 6);
    // With the caret at 6, -1 gives 2, the caret's line.
    EXPECT_EQ(memo.LineFromChar(-1), 2);
}
