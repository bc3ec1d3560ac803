// The picture panel with clickable buttons and the remote-control layouts built on it.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "view/ActionPanels.h"
#include "view/ExtCtrlObj.h"
#include "view/Image.h"

namespace {

// A panel of three default buttons whose reports are recorded.
struct Watched {
    // Set as the panel's OwnerHandle, so the panel has an owner to report to; the reports
    // themselves are caught through the Notify connection below.
    QObject owner;
    TEActPanel panel;
    // Each entry is one Notify call: the panel id as first value and the button id, plus 1000 for
    // a long press, as second.
    QList<std::pair<int, int>> reports;  // wParam, lParam
    Watched() {
        panel.PanelId = 7;
        panel.OwnerHandle = &owner;
        panel.resize(100, 40);
        // Buttons sit 20 pixels apart at Left 1, 21 and 41; only the third gets an explicit id
        // (42), and the others keep 0, which the panel replaces with the list index.
        for (int i = 0; i < 3; ++i) {
            TShapeBtnRec r = InitShapeBtnRec();
            r.Left = static_cast<int16_t>(1 + 20 * i);
            r.Id = static_cast<int16_t>(i == 2 ? 42 : 0);
            panel.AddShapeBtn(r);
        }
        // Any message other than a button click fails the test at once, so the reports list can
        // only ever hold click reports.
        QObject::connect(&panel, &TEActPanel::Notify, [this](int msg, int w, int l) {
            EXPECT_EQ(msg, WM_SHAPEBTNCLICK);
            reports.append({w, l});
        });
        panel.show();
    }
    TShape* shape(int i) { return panel.Buttons[i].Shape; }
    // Calls the tick handler directly instead of waiting for the timer, so press lengths and blink
    // lengths are counted exactly and no real time passes.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) panel.TimerTick();
    }
};

// Ten ticks make one second; a press longer than that switches the button to its long-press look,
// and the release then reports the id plus 1000.
TEST(EActPanel, AShortClickReportsTheIdAndAHeldPressTheIdPlus1000) {
    Watched w;
    EXPECT_EQ(w.panel.ShapeCount(), 3);
    EXPECT_EQ(w.panel.IndexOfId(42), 2);
    EXPECT_EQ(w.panel.Buttons[1].Rec.Id, 1);  // id 0 became the list index

    QTest::mousePress(w.shape(1), Qt::LeftButton);
    EXPECT_EQ(w.shape(1)->BrushColor, 0xC0C0C0);  // pressed
    EXPECT_EQ(w.shape(1)->PenWidth, 2);
    w.ticks(10);  // one second: not long yet
    QTest::mouseRelease(w.shape(1), Qt::LeftButton);
    QTest::mousePress(w.shape(2), Qt::RightButton);
    w.ticks(10);
    EXPECT_EQ(w.shape(2)->BrushColor, 0xC0C0C0);
    w.ticks(1);  // the 11th tick
    EXPECT_EQ(w.shape(2)->BrushColor, 0x00FFFF);
    QTest::mouseRelease(w.shape(2), Qt::RightButton);
    // Button 1 was released after ten ticks and reports id 1; button 2 (id 42) was held for eleven
    // ticks and reports 42 + 1000 = 1042.
    EXPECT_EQ(w.reports, (QList<std::pair<int, int>>{{7, 1}, {7, 1042}}));
    // Back at rest: look restored, timer idle.
    EXPECT_EQ(w.shape(2)->BrushColor, 0x808080);
    EXPECT_EQ(w.shape(2)->PenWidth, 1);
    EXPECT_EQ(w.shape(2)->PenStyle, kPenClear);
    // One further tick after every button is at rest is what lets the panel stop its timer.
    w.ticks(1);
    EXPECT_FALSE(w.panel.Timer->isActive());
    // A disabled button reports nothing.
    w.panel.ActivateShapeBtnID(1, false);
    QTest::mouseClick(w.shape(1), Qt::LeftButton);
    EXPECT_EQ(w.reports.size(), 2);
}

// A blink of 5 ticks lights the button with its set colour and a solid pen, and unlights it on the
// fifth tick.
TEST(EActPanel, ABlinkLastsItsTicksUnlessTheButtonIsSetMeanwhile) {
    Watched w;
    w.panel.BlinkShapeBtn(2, 5);
    EXPECT_TRUE(w.panel.IsLit(2));
    EXPECT_EQ(w.shape(2)->BrushColor, 0x00FF00);
    EXPECT_EQ(w.shape(2)->PenStyle, kPenSolid);
    EXPECT_TRUE(w.panel.Timer->isActive());
    w.ticks(4);
    EXPECT_TRUE(w.panel.IsLit(2));
    w.ticks(1);  // 500 ms
    EXPECT_FALSE(w.panel.IsLit(2));
    EXPECT_EQ(w.shape(2)->BrushColor, 0x808080);
    w.ticks(1);
    EXPECT_FALSE(w.panel.Timer->isActive());

    w.panel.BlinkShapeBtnID(1, 5);
    w.ticks(2);
    // Two ticks into the blink the colour is set, so ten more ticks, past the blink's end, still
    // find the button lit in blue.
    w.panel.SetShapeBtnColorID(1, 0x0000FF);  // set during the blink: for good
    w.ticks(10);
    EXPECT_TRUE(w.panel.IsLit(1));
    EXPECT_EQ(w.shape(1)->BrushColor, 0x0000FF);
}

TEST(EActPanel, HiddenButtonsShowOnlyWhileSetAndUnknownIdsChangeNothing) {
    Watched w;
    w.panel.HideShapeBtns();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.shape(i)->isHidden());
    w.panel.SetShapeBtn(0);
    EXPECT_FALSE(w.shape(0)->isHidden());
    EXPECT_TRUE(w.shape(1)->isHidden());
    w.panel.ResetShapeBtn(0);
    EXPECT_TRUE(w.shape(0)->isHidden());
    w.panel.ShowShapeBtns();
    EXPECT_FALSE(w.shape(1)->isHidden());

    // The unary plus turns each captureless lambda into a plain function pointer, so the list has
    // one element type; id 5 matches none of the ids 0, 1 and 42.
    for (auto call : {+[](TEActPanel& p) { p.SetShapeBtnID(5); },
                      +[](TEActPanel& p) { p.BlinkShapeBtnID(5, 3); },
                      +[](TEActPanel& p) { p.SetShapeBtnColorID(5, 0xFF); },
                      +[](TEActPanel& p) { p.ActivateShapeBtnID(5, false); }})
        call(w.panel);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(w.panel.IsLit(i));
        EXPECT_TRUE(w.shape(i)->isEnabled());
    }
    EXPECT_FALSE(w.panel.Timer->isActive());
}

// Each layout key gives the panel the picture's own size and places it at the given point; every
// button must lie wholly inside the panel.
TEST(ActionPanels, EachLayoutHasItsPictureSizeAndItsKeysInside) {
    struct Case {
        const char* key;
        int width, height, buttons;
    };
    const Case cases[] = {
        {"RZ64Q71a", 117, 96, 4},  {"RZ64Q72a", 51, 113, 3},  {"RZ64Q73a", 116, 118, 4},
        {"RZ64Q74a", 89, 191, 8},  {"RZ64Q75a", 68, 179, 20}, {"RZ64Q76a", 97, 124, 4},
        {"RZ64Q77a", 135, 112, 4}, {"RZ64Q78a", 131, 119, 4},
    };
    for (const Case& c : cases) {
        TEActPanel panel;
        BuildActionPanel(&panel, 1, 65, 45, c.key);
        EXPECT_EQ(panel.PanelId, 1);
        EXPECT_EQ(panel.pos(), QPoint(65, 45));
        EXPECT_EQ(panel.size(), QSize(c.width, c.height)) << c.key;
        ASSERT_TRUE(panel.HasImage) << c.key;
        EXPECT_EQ(panel.Image->Picture().size(), QSize(c.width, c.height)) << c.key;
        ASSERT_EQ(panel.ShapeCount(), c.buttons) << c.key;
        for (int i = 0; i < c.buttons; ++i) {
            EXPECT_EQ(panel.Buttons[i].Rec.Id, i) << c.key;
            EXPECT_TRUE(panel.rect().contains(panel.Buttons[i].Shape->geometry())) << c.key << i;
        }
    }
}

TEST(ActionPanels, TheTwentyKeyRemoteInTableOrderAndColoursOfTheThreeKeyRemote) {
    struct Key {
        int left, top, width, height;
    };
    QList<Key> expected;
    // The first column: eight keys at x 8, the fifth for example at top 71 + 12 × 4 = 119; the
    // second column repeats this at x 38.
    for (int i = 0; i < 8; ++i) expected.append({8, 71 + 12 * i, 21, 13});
    expected.append({8, 54, 12, 12});
    expected.append({38, 52, 12, 12});
    for (int i = 0; i < 8; ++i) expected.append({38, 71 + 12 * i, 21, 13});
    expected.append({19, 52, 12, 12});
    expected.append({50, 54, 12, 12});
    // The layout's keys must come back in exactly this table order, since the panel uses the list
    // index as each key's id.
    const QList<TShapeBtnRec> keys = ActionPanelButtons("RZ64Q75a");
    ASSERT_EQ(keys.size(), expected.size());
    for (int i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].Left, expected[i].left) << i;
        EXPECT_EQ(keys[i].Top, expected[i].top) << i;
        EXPECT_EQ(keys[i].Width, expected[i].width) << i;
        EXPECT_EQ(keys[i].Height, expected[i].height) << i;
        EXPECT_EQ(keys[i].Shape, kShapeRectangle);
        EXPECT_EQ(keys[i].SetColor, 0x00FF00);  // defaults untouched
    }
    const QList<TShapeBtnRec> q72 = ActionPanelButtons("RZ64Q72a");
    ASSERT_EQ(q72.size(), 3);
    EXPECT_EQ(q72[0].SetColor, 0x00FF00);
    EXPECT_EQ(q72[2].SetColor, 0x0000FF);
    EXPECT_EQ(q72[2].PressedColor, 0x808080);
    EXPECT_EQ(q72[1].Left, 1);
    EXPECT_EQ(q72[1].Top, 49);
    EXPECT_EQ(ActionPanelButtons("RZ64Q71a")[3].Left, 85);
    EXPECT_EQ(ActionPanelButtons("RZ64Q71a")[3].PenWidth, 0);
    EXPECT_EQ(ActionPanelButtons("RZ64Q71a")[3].LongPressColor, 0x0000FF);
}

// An unknown key still sets the panel's id and position, but it loads no picture and adds no
// buttons.
TEST(ActionPanels, AnUnknownKeyLeavesThePanelEmptyButPlaced) {
    TEActPanel panel;
    BuildActionPanel(&panel, 3, 10, 20, "RZ64Q79a");
    EXPECT_EQ(panel.PanelId, 3);
    EXPECT_EQ(panel.pos(), QPoint(10, 20));
    EXPECT_FALSE(panel.HasImage);
    EXPECT_EQ(panel.ShapeCount(), 0);
}

}  // namespace
