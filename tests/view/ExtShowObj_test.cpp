#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "ControlPaint.h"
#include "view/ExtShowObj.h"

namespace {
const QString kSwitchStates = QStringLiteral("Schalter;1Z:Aus;2Z:Ein;3Z:Stoerung");
const QString kLampPictures = QStringLiteral("Schalter;1B:RUB_Z_LichtK_1a;2B:RUB_Z_LichtK_1e;OZ:1");

// An object frame as the run view builds one: bounds, lists, then the state control.
struct Frame {
    QWidget parent;
    TEObjPnl* panel;
    Frame(uint8_t kind, QSize size, const QString& name = QStringLiteral("Licht"))
        : panel(new TEObjPnl(&parent)) {
        parent.resize(600, 200);
        panel->ObjName = name;
        panel->ObjIndex = 4;
        panel->StateList = kSwitchStates;
        panel->PictureList = kLampPictures;
        panel->setGeometry(QRect(QPoint(10, 10), size));
        panel->AddStateControl(60, 15, kind);
        parent.show();
    }
};
}  // namespace

TEST(TEObjPnl, StateBoxColourAndText) {
    struct Case {
        int16_t state;
        const char* text;
        int32_t colour;
    };
    const Case cases[] = {
        {0, "Aus", 0x00FF00}, {1, "Ein", 0x0000FF}, {2, "Stoerung", 0x00FF00}, {5, "", 0x00FF00}};
    for (const Case& c : cases) {
        Frame f(2, {160, 45});
        f.panel->SetState(c.state);
        EXPECT_EQ(f.panel->StateText, QString::fromLatin1(c.text));
        EXPECT_EQ(f.panel->Title, QStringLiteral("Licht"));
        ASSERT_TRUE(f.panel->StateBox);
        EXPECT_EQ(f.panel->StateBox->Caption, QString::fromLatin1(c.text));
        EXPECT_EQ(PixelAt(Render(*f.panel->StateBox), 3, 3), Bgr(c.colour)) << c.state;
    }
}

TEST(TEObjPnl, AddStateControlSizesFrameAndChild) {
    // Too low for two rows: 15 x 2.2 = 33; a square child inset by an eighth of the height.
    Frame box(2, {40, 20});
    EXPECT_EQ(box.panel->height(), 33);
    const int top = 33 / 8, side = 33 - 2 * top;
    // Narrower than the name: widened to name + child (+ text height for a box).
    EXPECT_EQ(box.panel->width(), 60 + side + 15);
    EXPECT_EQ(box.panel->StateBox->geometry(),
              QRect(box.panel->width() - top - side, top, side, side));
    Frame pic(1, {40, 48});
    EXPECT_EQ(pic.panel->width(), 60 + 48 - 2 * 6);
}

TEST(TEObjPnl, PictureScalesOnlyWhenTooLarge) {
    Frame big(1, {200, 80});  // image 60 x 60, picture 32 x 32
    big.panel->SetState(1);
    EXPECT_FALSE(big.panel->StateImage->Picture().isNull());
    EXPECT_FALSE(big.panel->StateImage->Stretch());
    Frame small(1, {200, 24});  // image 18 x 18
    small.panel->SetState(0);
    EXPECT_TRUE(small.panel->StateImage->Stretch());
}

TEST(TEObjPnl, StateTextBoxUnderAPictureIsAtLeastFourDigitsWide) {
    Frame f(1, {200, 60});
    f.panel->SetState(7);  // no "8Z:" key
    EXPECT_EQ(f.panel->StateText, QString());
    const QImage img = Render(*f.panel);
    TWinFont font;
    font.Height = 60 / 3 - 3;
    font.Bold = true;
    const QFontMetrics fm(font.ToQFont());
    const int w = fm.horizontalAdvance(QStringLiteral("2222"));
    const int left = (f.panel->width() - w) / 2, top = 60 - fm.height() - fm.height() / 2;
    EXPECT_EQ(PixelAt(img, left + 1, top + 1), Bgr(0xFF0000));
    EXPECT_EQ(PixelAt(img, left + w + 4, top + 1), Bgr(0xFF0000));
}

// A name wider than the frame widens it; the picture or box, right-aligned, never covers the
// name's end (two switches "Taster Flur1" and "Taster Flur2" must not both read "Taster Flur").
TEST(TEObjPnl, LongTitleWidensTheFrameAndStaysClearOfTheStateControl) {
    struct Case {
        uint8_t kind;
        QSize size;
        const char* name;
    };
    const Case cases[] = {
        {1, {60, 48}, "Ein sehr langer Name einer Lampe im Flur"},
        {1, {100, 48}, "Taster Flur1"},
        {2, {100, 48}, "Taster Flur2"},
        {2, {60, 30}, "Ein sehr langer Name einer Lampe im Flur"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(name.toStdString());
        Frame f(c.kind, c.size, name);
        QWidget* child = c.kind == 1 ? static_cast<QWidget*>(f.panel->StateImage)
                                     : static_cast<QWidget*>(f.panel->StateBox);
        f.panel->SetState(0);
        Render(*f.panel);
        Render(*f.panel);  // the widened frame paints again
        const int h = f.panel->height();
        TWinFont font;
        font.Height = h / 3 - 3;
        font.Bold = true;
        QFontMetrics fm(font.ToQFont());
        // The font shrinks while the name is wider than the frame less its height.
        while (fm.horizontalAdvance(name) > f.panel->width() - h && font.Height > 8) {
            font.Height -= 1;
            fm = QFontMetrics(font.ToQFont());
        }
        const int tw = fm.horizontalAdvance(name);
        EXPECT_LE(fm.height() + tw, child->x());
        EXPECT_EQ(child->x() + child->width() + child->y(), f.panel->width());
    }
}

TEST(TEObjPnl, ClicksOnTheChildReachTheFrameWithTheChildAsSender) {
    Frame f(2, {160, 45});
    QSignalSpy clicks(f.panel, &TEObjPnl::Click);
    QTest::mouseClick(f.panel->StateBox, Qt::LeftButton);
    QTest::mouseClick(f.panel, Qt::LeftButton, {}, {5, 5});
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks[0][0].value<QWidget*>(), f.panel->StateBox);
    EXPECT_EQ(f.panel->StateBox->ObjIndex, 4);
    EXPECT_EQ(clicks[1][0].value<QWidget*>(), f.panel);
    // A right click is no click.
    QTest::mouseClick(f.panel, Qt::RightButton, {}, {5, 5});
    EXPECT_EQ(clicks.count(), 2);
}

// The state box is a square beside the name: a short state text keeps the box's font, a longer
// one ("Offen") is drawn smaller until it fits between the box's edges, in frames of both sizes.
TEST(TEObjPnl, StateTextFitsItsSquareBox) {
    for (int height : {45, 65}) {
        SCOPED_TRACE(height);
        Frame f(2, {200, height}, QStringLiteral("Tür"));
        f.panel->StateList = QStringLiteral("Tuer;1Z:Zu;2Z:Offen");
        TPnlPanel* box = f.panel->StateBox;
        ASSERT_NE(box, nullptr);
        f.panel->SetState(0);
        EXPECT_EQ(box->CaptionFont().Height, box->Font.Height) << "Zu";
        f.panel->SetState(1);
        ASSERT_EQ(box->Caption, "Offen");
        ASSERT_GT(QFontMetrics(box->Font.ToQFont()).horizontalAdvance(box->Caption),
                  box->width() - 4);
        const QFontMetrics fm(box->CaptionFont().ToQFont());
        EXPECT_LE(fm.horizontalAdvance(box->Caption), box->width() - 4);
    }
}

// A state text too long for the box even at the least size is cut at its end with "…" and shown
// whole as the box's tip, not cut at both edges.
TEST(TEObjPnl, StateTextTooLongEvenAtTheLeastSizeEndsWithAnEllipsis) {
    Frame f(2, {200, 45}, QStringLiteral("Tor"));
    f.panel->StateList = QStringLiteral("Tor;1Z:Zu;2Z:Geschlossen und verriegelt");
    TPnlPanel* box = f.panel->StateBox;
    ASSERT_NE(box, nullptr);
    f.panel->SetState(1);
    ASSERT_EQ(box->Caption, "Geschlossen und verriegelt");
    const QString shown = box->ShownCaption();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(QStringLiteral("Geschlossen und verriegelt").startsWith(shown.chopped(1)));
    EXPECT_LE(QFontMetrics(box->CaptionFont().ToQFont()).horizontalAdvance(shown),
              box->width() - 4);
    box->grab();  // painted: the tip holds the whole text
    EXPECT_EQ(box->toolTip(), box->Caption);
    f.panel->SetState(0);
    EXPECT_EQ(box->ShownCaption(), "Zu");
    box->grab();
    EXPECT_TRUE(box->toolTip().isEmpty());
}

// The state text's box under a picture is never covered by the picture: an infrared symbol as
// high as the frame reaches down into the box, and "Power" must still read whole. Every pixel of
// the box is its blue, its white text or a blend of the two, whatever picture the frame shows.
TEST(TEObjPnl, ThePictureNeverCoversTheStateTextBox) {
    struct Case {
        const char* name;
        QSize frame;
        QImage picture;  // null: the state's own picture reference
    };
    QImage solid(64, 64, QImage::Format_RGB32);
    solid.fill(Qt::red);
    QImage small(24, 24, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    const Case cases[] = {
        {"the state's symbol", {40, 80}, QImage()},
        {"a picture larger than the image, scaled", {40, 80}, solid},
        {"a small picture, centred", {40, 60}, small},
        {"a wide frame", {220, 80}, solid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f(1, c.frame, QStringLiteral("TV"));
        f.panel->StateList = QStringLiteral("IR;1Z:Power;2Z:Aus");
        f.panel->SetState(0);
        if (!c.picture.isNull()) {
            f.panel->StateImage->SetPicture(c.picture);
            f.panel->StateImage->SetStretch(c.picture.width() > f.panel->StateImage->width());
        }
        Render(*f.panel);
        const QImage img = Render(*f.panel);
        // The box as the frame draws it: the name's font, as wide as the state text.
        const int h = f.panel->height();
        TWinFont font;
        font.Height = h / 3 - 3;
        font.Bold = true;
        QFontMetrics fm(font.ToQFont());
        while (fm.horizontalAdvance(QStringLiteral("TV")) > f.panel->width() - h &&
               font.Height > 8) {
            font.Height -= 1;
            fm = QFontMetrics(font.ToQFont());
        }
        const int w = fm.horizontalAdvance(QStringLiteral("Power"));
        const QRect box((f.panel->width() - w) / 2, h - fm.height() - fm.height() / 2, w + 6,
                        fm.height() + 3);
        ASSERT_TRUE(box.intersects(f.panel->StateImage->geometry()));
        int foreign = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor p = img.pixelColor(x, y);
                if (p.blue() < 200 || std::abs(p.red() - p.green()) > 16) ++foreign;
            }
        EXPECT_EQ(foreign, 0);
        // The text is there: white pixels in the box.
        EXPECT_GT(CountColor(img, box, Qt::white), 0);
    }
}

// A frame showing a picture comes to rest once drawn: placing the state text's box must not ask
// for another paint of the frame each time the frame is painted, which would redraw every picture
// frame of a view without end. Also after a resize and with the state text changing.
TEST(TEObjPnl, APictureFrameComesToRestAfterItsPaint) {
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    };
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    };
    Frame f(1, {40, 80}, QStringLiteral("TV"));
    f.panel->StateList = QStringLiteral("IR;1Z:Power;2Z:Aus");
    f.panel->SetState(0);
    settle();
    PaintCounter counter;
    f.panel->installEventFilter(&counter);
    const std::function<void()> steps[] = {
        [] {},
        [&] { f.panel->resize(f.panel->width() + 30, f.panel->height() + 20); },
        [&] { f.panel->SetState(1); },
    };
    for (const auto& step : steps) {
        step();
        settle();
        counter.paints = 0;
        settle();
        EXPECT_EQ(counter.paints, 0);
        ASSERT_TRUE(f.panel->ValueBox);
        EXPECT_TRUE(f.panel->ValueBox->geometry().intersects(f.panel->rect()));
    }
}
