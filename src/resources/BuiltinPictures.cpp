// Our own pictures, drawn with QPainter when first asked for and kept afterwards. Every symbol
// is drawn on a 100 x 100 grid scaled to its size, without smoothing, so that the blue ground
// stays pure blue and keys out cleanly.
#include "resources/BuiltinPictures.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
using Paint = void (*)(QPainter&, int state);

// The ground that render and renderLayout fill every symbol image with before any painter runs;
// the remaining constants form the palette the painters share, with kOn and kOnLight as the lit
// fills and kOff as the unlit one.
const QColor kBlue(0, 0, 255);
const QColor kOn(255, 214, 0);
const QColor kOnLight(255, 244, 150);
const QColor kOff(200, 200, 200);
const QColor kDark(60, 60, 60);
const QColor kMetal(150, 150, 160);
const QColor kRed(220, 30, 30);
const QColor kGreen(30, 170, 60);
const QColor kWhite(250, 250, 250);

// Sets both pen and brush, so each shape drawn afterwards takes its outline and fill from the
// latest call. Painters call it again after any helper that changes the pen, such as rays. The
// width is in grid units and scales with the picture: 3 at a 32-pixel symbol is about 1 pixel.
void outline(QPainter& p, const QColor& fill, double width = 3) {
    p.setPen(QPen(kDark, width));
    p.setBrush(fill);
}

// Draws `count` radial strokes from radius r1 to r2 around c, one every 360/count degrees (12
// rays: one every 30 degrees, starting at 3 o'clock). It leaves an orange pen set, so callers draw
// it first and reset the pen with outline before the body.
void rays(QPainter& p, QPointF c, double r1, double r2, int count) {
    p.setPen(QPen(QColor(255, 170, 0), 4));
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        p.drawLine(c + QPointF(std::cos(a) * r1, std::sin(a) * r1),
                   c + QPointF(std::cos(a) * r2, std::sin(a) * r2));
    }
}

// ---- Lamps and devices (state 0 off, 1 on) -----------------------------------------------

void pendantLamp(QPainter& p, int on) {
    // The cord runs from the top edge down to y 30, where the shade's dome begins.
    p.setPen(QPen(kDark, 3));
    p.drawLine(50, 2, 50, 30);
    // The light cone is painted before the shade so that the shade covers its upper edge.
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(kOnLight);
        p.drawPolygon(
            QPolygonF({QPointF(22, 62), QPointF(78, 62), QPointF(96, 98), QPointF(4, 98)}));
    }
    outline(p, on ? kOn : kOff);
    // Qt angles are in sixteenths of a degree, counter-clockwise from 3 o'clock, so 0 to 180*16 is
    // the upper half: a dome from y 28 down to its flat edge at y 60.
    p.drawChord(QRectF(18, 28, 64, 64), 0, 180 * 16);
    p.drawEllipse(QRectF(42, 54, 16, 14));
}

// The rays are drawn first so that the shade hides their inner ends.
void tableLamp(QPainter& p, int on) {
    if (on) rays(p, QPointF(50, 34), 34, 46, 12);
    outline(p, on ? kOn : kOff);
    p.drawPolygon(QPolygonF({QPointF(32, 10), QPointF(68, 10), QPointF(84, 52), QPointF(16, 52)}));
    outline(p, kMetal);
    p.drawRect(QRectF(46, 52, 8, 32));
    p.drawRect(QRectF(28, 84, 44, 10));
}

// shadeTop only moves the shade. The pole's height, 90 - shadeTop - 26, always ends it at y 90:
// with shadeTop 30 the shade spans 30..56 and the pole 56..90. The foot stays at 88..98 for every
// variant.
void floorLamp(QPainter& p, int on, double shadeTop) {
    if (on) rays(p, QPointF(50, shadeTop + 14), 26, 38, 10);
    outline(p, on ? kOn : kOff);
    p.drawPolygon(QPolygonF({QPointF(36, shadeTop), QPointF(64, shadeTop),
                             QPointF(74, shadeTop + 26), QPointF(26, shadeTop + 26)}));
    outline(p, kMetal);
    p.drawRect(QRectF(47, shadeTop + 26, 6, 90 - shadeTop - 26));
    p.drawEllipse(QRectF(30, 88, 40, 10));
}
// The three floor lamps differ only in the shade's top: 30 gives the shortest lamp and 4 the
// tallest.
void floorLampSmall(QPainter& p, int on) {
    floorLamp(p, on, 30);
}
void floorLampBig(QPainter& p, int on) {
    floorLamp(p, on, 16);
}
void floorLampTall(QPainter& p, int on) {
    floorLamp(p, on, 4);
}

void bulb(QPainter& p, int on) {
    // The rays are centred on the glass. Off, the glass is white rather than kOff, which keeps it
    // visible against the blue ground.
    if (on) rays(p, QPointF(50, 38), 36, 48, 12);
    outline(p, on ? kOn : kWhite);
    p.drawEllipse(QRectF(24, 8, 52, 56));
    outline(p, kMetal);
    // The socket with two thread lines, then the dark contact below it.
    p.drawRect(QRectF(38, 62, 24, 22));
    p.drawLine(38, 70, 62, 70);
    p.drawLine(38, 77, 62, 77);
    outline(p, kDark);
    p.drawRect(QRectF(44, 84, 12, 8));
}

void fan(QPainter& p, int on) {
    outline(p, kWhite);
    p.drawEllipse(QRectF(10, 4, 80, 80));
    // The blade colour is chosen once and kept for all three blades, since outline is not called
    // inside the loop.
    p.setBrush(on ? QColor(90, 160, 255) : kOff);
    for (int i = 0; i < 3; ++i) {
        // save/restore gives each blade a fresh transform about the hub at (50, 44). The blades
        // stand 120 degrees apart; on, they are turned a further 30 degrees, so the two states
        // differ visibly.
        p.save();
        p.translate(50, 44);
        p.rotate(i * 120 + (on ? 30 : 0));
        p.drawEllipse(QRectF(-8, -34, 16, 30));
        p.restore();
    }
    outline(p, kDark);
    p.drawEllipse(QRectF(44, 38, 12, 12));
    outline(p, kMetal);
    p.drawRect(QRectF(46, 84, 8, 8));
    p.drawRect(QRectF(28, 92, 44, 6));
}

void coffeeMachine(QPainter& p, int on) {
    outline(p, kDark);
    p.drawRect(QRectF(14, 6, 72, 88));
    outline(p, kMetal);
    p.drawRect(QRectF(26, 30, 48, 10));
    outline(p, kWhite);
    p.drawRect(QRectF(34, 58, 30, 30));
    // The right half of an ellipse (from -90 to +90 degrees) forms the cup's handle.
    p.drawArc(QRectF(58, 64, 14, 16), -90 * 16, 180 * 16);
    if (on) {
        p.setPen(QPen(QColor(120, 70, 20), 4));
        p.drawLine(50, 40, 50, 58);
    }
    // The status light is green when on and red when off.
    outline(p, on ? kGreen : kRed, 2);
    p.drawEllipse(QRectF(70, 12, 10, 10));
}

void bell(QPainter& p, int on) {
    if (on) {
        p.setPen(QPen(QColor(255, 170, 0), 4));
        // Two arcs of 160 degrees, one on each side of the bell, stand for its sound when on.
        p.drawArc(QRectF(2, 14, 20, 50), 100 * 16, 160 * 16);
        p.drawArc(QRectF(78, 14, 20, 50), -80 * 16, 160 * 16);
    }
    outline(p, on ? kOn : kOff);
    QPainterPath path;
    path.moveTo(20, 76);
    path.cubicTo(30, 66, 24, 14, 50, 12);
    path.cubicTo(76, 14, 70, 66, 80, 76);
    path.closeSubpath();
    p.drawPath(path);
    p.drawEllipse(QRectF(42, 76, 16, 14));
    p.drawRect(QRectF(46, 4, 8, 8));
}

void radiator(QPainter& p, int on) {
    if (on) {
        p.setPen(QPen(kRed, 3));
        // Three small half-circle arcs above the fins show heat when on.
        for (int x : {30, 50, 70}) p.drawArc(QRectF(x - 6, 2, 12, 18), 90 * 16, 180 * 16);
    }
    outline(p, on ? QColor(250, 140, 100) : kWhite);
    // Six fins 13 units apart, each 11 wide, span x 12 to 88.
    for (int i = 0; i < 6; ++i) p.drawRoundedRect(QRectF(12 + i * 13, 24, 11, 64), 4, 4);
    outline(p, kMetal);
    p.drawRect(QRectF(4, 80, 8, 6));
    p.drawEllipse(QRectF(88, 26, 10, 10));
}

// ---- Switches ------------------------------------------------------------------------------

void plate(QPainter& p) {
    // The common wall plate that every switch painter draws first.
    outline(p, kWhite);
    p.drawRoundedRect(QRectF(8, 8, 84, 84), 10, 10);
}

void lightSwitch(QPainter& p, int on) {
    plate(p);
    outline(p, kOff);
    p.drawRect(QRectF(30, 22, 40, 56));
    outline(p, on ? kOn : QColor(230, 230, 230));
    // The lit part of the rocker is its upper half when on; when off, its lower half is drawn in a
    // light grey.
    p.drawRect(on ? QRectF(30, 22, 40, 26) : QRectF(30, 52, 40, 26));
}

void onOffSwitch(QPainter& p, int on) {
    plate(p);
    outline(p, on ? kGreen : kRed);
    p.drawEllipse(QRectF(26, 26, 48, 48));
    p.setPen(QPen(kWhite, 5));
    // The white power sign: an arc of 300 degrees that leaves a gap at the top, with the stroke
    // through that gap.
    p.drawArc(QRectF(38, 38, 24, 24), 120 * 16, 300 * 16);
    p.drawLine(50, 32, 50, 48);
}

void deviceSwitch(QPainter& p, int on) {
    plate(p);
    outline(p, kOff);
    p.drawEllipse(QRectF(24, 24, 52, 52));
    p.setPen(QPen(kDark, 6));
    p.save();
    p.translate(50, 50);
    // The knob's pointer turns 45 degrees right when on and 45 degrees left when off. save/restore
    // keeps the rotation from reaching the indicator dot drawn next.
    p.rotate(on ? 45 : -45);
    p.drawLine(0, 0, 0, -22);
    p.restore();
    outline(p, on ? kOn : kDark, 2);
    p.drawEllipse(QRectF(70, 14, 10, 10));
}

void toggleSwitch(QPainter& p, int on) {
    plate(p);
    outline(p, kMetal);
    p.drawEllipse(QRectF(38, 42, 24, 24));
    p.setPen(QPen(kDark, 8));
    // The lever runs from the pivot at (50, 54) up to y 18 when on or down to y 90 when off. Its
    // knob follows it to the same end.
    p.drawLine(QPointF(50, 54), on ? QPointF(50, 18) : QPointF(50, 90));
    outline(p, on ? kOn : kOff);
    p.drawEllipse(on ? QRectF(42, 12, 16, 16) : QRectF(42, 80, 16, 12));
}

void pushButton(QPainter& p, int on) {
    plate(p);
    outline(p, on ? kOn : kOff);
    p.drawEllipse(QRectF(28, 28, 44, 44));
    // The inner ring is drawn with a thinner pen than the button.
    outline(p, on ? QColor(255, 240, 120) : kWhite, 2);
    p.drawEllipse(QRectF(38, 38, 24, 24));
}

// ---- Sensors --------------------------------------------------------------------------------

void motionDetector(QPainter& p, int on) {
    outline(p, kWhite);
    // The upper half of the disc is the dome. The rectangle below closes it into the housing.
    p.drawChord(QRectF(14, 20, 72, 72), 0, 180 * 16);
    p.drawRect(QRectF(14, 56, 72, 12));
    outline(p, on ? kRed : kOff, 2);
    p.drawEllipse(QRectF(40, 30, 20, 20));
    if (on) {
        p.setPen(QPen(kRed, 3));
        // Two arcs under the housing show the detection field when on.
        p.drawArc(QRectF(26, 72, 48, 26), 200 * 16, 140 * 16);
        p.drawArc(QRectF(14, 72, 72, 28), 200 * 16, 140 * 16);
    }
}

// Any non-zero state draws the moon, and 0 the sun.
void sunMoon(QPainter& p, int moon) {
    if (!moon) {
        rays(p, QPointF(50, 50), 30, 46, 12);
        outline(p, kOn);
        p.drawEllipse(QRectF(26, 26, 48, 48));
        return;
    }
    p.setPen(QPen(kDark, 3));
    p.setBrush(QColor(240, 240, 190));
    QPainterPath moonPath;
    moonPath.addEllipse(QRectF(18, 14, 66, 66));
    QPainterPath bite;
    bite.addEllipse(QRectF(38, 4, 62, 62));
    // The crescent is the disc minus an overlapping disc shifted up and to the right, so only its
    // left and lower edge remains.
    p.drawPath(moonPath.subtracted(bite));
}

void cloud(QPainter& p, int rain) {
    outline(p, rain ? QColor(150, 160, 180) : kWhite);
    QPainterPath c;
    c.addEllipse(QRectF(10, 30, 36, 32));
    c.addEllipse(QRectF(30, 14, 42, 42));
    c.addEllipse(QRectF(56, 30, 34, 32));
    c.addRect(QRectF(28, 42, 46, 20));
    // simplified() merges the overlapping ellipses and the rectangle into one outline. Drawn
    // without it, each part's border would show inside the cloud.
    p.drawPath(c.simplified());
    if (rain) {
        p.setPen(QPen(QColor(0, 140, 255), 4));
        for (int x : {26, 44, 62, 80}) p.drawLine(x, 70, x - 8, 94);
    }
}

void thermometer(QPainter& p, int hot) {
    outline(p, kWhite);
    p.drawRoundedRect(QRectF(40, 6, 20, 70), 10, 10);
    p.drawEllipse(QRectF(32, 66, 36, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(hot ? kRed : QColor(0, 120, 255));
    p.drawEllipse(QRectF(37, 71, 26, 20));
    // The liquid column runs from the bulb up to y 16 when hot or to y 52 when cold. Both end at y
    // 76, inside the bulb.
    p.drawRect(QRectF(45, hot ? 16 : 52, 10, hot ? 60 : 24));
    p.setPen(QPen(kDark, 2));
    // Scale marks every 10 units, from y 20 to 60.
    for (int y = 20; y <= 60; y += 10) p.drawLine(62, y, 70, y);
}

void alarm(QPainter& p, int alarmed) {
    outline(p, alarmed ? kRed : kGreen);
    p.drawPolygon(QPolygonF({QPointF(50, 6), QPointF(94, 90), QPointF(6, 90)}));
    p.setPen(QPen(kWhite, 8));
    // Alarmed gives an exclamation mark; otherwise a check mark is drawn in the same white pen.
    if (alarmed) {
        p.drawLine(50, 34, 50, 62);
        p.drawPoint(50, 76);
    } else {
        p.drawLine(34, 62, 46, 74);
        p.drawLine(46, 74, 66, 44);
    }
}

void smokeDetector(QPainter& p, int alarmed) {
    // The smoke puffs lie below the housing (y 62..94) and are drawn before it.
    if (alarmed) {
        p.setPen(QPen(kDark, 4));
        for (int x : {30, 50, 70}) p.drawArc(QRectF(x - 8, 62, 16, 16), 0, 180 * 16);
        p.drawArc(QRectF(34, 76, 14, 18), 180 * 16, 180 * 16);
    }
    outline(p, kWhite);
    p.drawEllipse(QRectF(12, 8, 76, 44));
    outline(p, kOff, 2);
    p.drawEllipse(QRectF(30, 18, 40, 24));
    // The centre light is red when alarmed and green otherwise.
    outline(p, alarmed ? kRed : kGreen, 2);
    p.drawEllipse(QRectF(45, 25, 10, 10));
}

void waterDetector(QPainter& p, int alarmed) {
    // A strip of water along the bottom edge, drawn first so the detector stands in it.
    if (alarmed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 140, 255));
        p.drawRect(QRectF(4, 80, 92, 16));
    }
    outline(p, kWhite);
    p.drawRoundedRect(QRectF(26, 20, 48, 62), 8, 8);
    outline(p, alarmed ? kRed : kGreen, 2);
    p.drawEllipse(QRectF(44, 30, 12, 12));
    outline(p, QColor(0, 140, 255), 2);
    QPainterPath drop;
    drop.moveTo(50, 48);
    drop.cubicTo(60, 62, 60, 74, 50, 74);
    // The drop is two cubic curves meeting at its point, at (50, 48).
    drop.cubicTo(40, 74, 40, 62, 50, 48);
    p.drawPath(drop);
}

void doorWindow(QPainter& p, int state) {
    // Only state 1 counts as open. Every other value, 2 included, draws the closed sash.
    const bool open = state == 1;
    outline(p, QColor(170, 110, 60));
    p.drawRect(QRectF(18, 6, 64, 90));
    outline(p, QColor(200, 230, 255));
    p.drawRect(QRectF(24, 12, 52, 78));
    outline(p, open ? QColor(230, 180, 120) : QColor(210, 150, 90));
    // Open, the sash is a quadrilateral swung into the room and the handle moves onto it; closed,
    // it exactly covers the glass drawn before.
    if (open)
        p.drawPolygon(
            QPolygonF({QPointF(24, 12), QPointF(58, 24), QPointF(58, 98), QPointF(24, 90)}));
    else
        p.drawRect(QRectF(24, 12, 52, 78));
    outline(p, kDark, 2);
    p.drawRect(open ? QRectF(50, 54, 4, 10) : QRectF(68, 48, 4, 12));
}

void eye(QPainter& p, int state) {
    // As with doorWindow, only state 1 is open.
    const bool open = state == 1;
    outline(p, kWhite);
    QPainterPath lid;
    lid.moveTo(6, 50);
    // The quadratic control points set how far the lids part: 4 and 96 give a wide eye, while 40
    // and 60 give a nearly shut slit that gets lashes.
    lid.quadTo(50, open ? 4 : 40, 94, 50);
    lid.quadTo(50, open ? 96 : 60, 6, 50);
    p.drawPath(lid);
    if (open) {
        outline(p, QColor(60, 130, 200));
        p.drawEllipse(QRectF(34, 34, 32, 32));
        outline(p, kDark);
        p.drawEllipse(QRectF(44, 44, 12, 12));
    } else {
        p.setPen(QPen(kDark, 3));
        for (int x : {26, 42, 58, 74}) p.drawLine(x, 55, x - 4, 68);
    }
}

// ---- Shutters and awning --------------------------------------------------------------------

// Shutter states: 1 up, 2 down, 3 half, 4 a quarter down, 5 three quarters down.
void shutter(QPainter& p, int state) {
    // Indexed directly by state, so the leading entry only takes index 0 and the state must lie in
    // 0..5. Each value is the fraction of the window covered.
    static constexpr double kClosed[] = {0, 0.0, 1.0, 0.5, 0.25, 0.75};
    const double closed = kClosed[state];
    outline(p, kWhite);
    p.drawRect(QRectF(10, 14, 80, 80));
    outline(p, QColor(190, 225, 255));
    p.drawRect(QRectF(16, 20, 32, 68));
    p.drawRect(QRectF(52, 20, 32, 68));
    outline(p, kMetal);
    p.drawRect(QRectF(6, 4, 88, 12));
    // The shade covers 76 grid units when closed. Slats follow every 7 units from y 22 while
    // inside it: state 4 gives h = 19, so the slats fall at y 22 and 29.
    const double h = 76 * closed;
    if (h > 0) {
        outline(p, QColor(170, 170, 150), 2);
        p.drawRect(QRectF(12, 16, 76, h));
        for (double y = 22; y < 16 + h; y += 7) p.drawLine(QPointF(12, y), QPointF(88, y));
    }
}

// Awning states: 1 up (rolled in), 2 down (out), 3 half.
void awning(QPainter& p, int state) {
    // Indexed by state like kClosed, so the state must lie in 0..3. State 1 uses 0.1 rather than
    // 0, so a rolled-in awning still shows a short stub.
    static constexpr double kOut[] = {0, 0.1, 1.0, 0.5};
    outline(p, kWhite);
    p.drawRect(QRectF(4, 4, 10, 92));
    outline(p, kMetal);
    p.drawRect(QRectF(14, 8, 12, 12));
    // The cloth runs from the roller at x 20 to `reach` and slopes down to `drop`. For state 3
    // (0.5), reach = 54 and drop = 34.
    const double reach = 14 + 80 * kOut[state];
    const double drop = 14 + 40 * kOut[state];
    outline(p, QColor(230, 80, 60));
    p.drawPolygon(QPolygonF(
        {QPointF(20, 14), QPointF(reach, drop), QPointF(reach, drop + 10), QPointF(20, 24)}));
    p.setPen(QPen(kWhite, 3));
    for (int i = 1; i < 4; ++i) {
        // Three white stripes at the quarter points of the cloth follow its slope. For state 3
        // they fall at x 28.5, 37 and 45.5.
        const double x = 20 + (reach - 20) * i / 4;
        p.drawLine(QPointF(x, 14 + (drop - 14) * i / 4 + 1), QPointF(x, 24 + (drop - 14) * i / 4));
    }
}

// ---- Keys -----------------------------------------------------------------------------------

void keyFace(QPainter& p, const QColor& face = QColor(225, 225, 230)) {
    // The rounded key face shared by the up/down, glyph and digit keys. The default face colour is
    // a light grey.
    outline(p, face);
    p.drawRoundedRect(QRectF(6, 6, 88, 88), 18, 18);
}

void arrow(QPainter& p, bool up, const QColor& color) {
    p.setPen(QPen(kDark, 2));
    p.setBrush(color);
    // Both arrows are the same seven-point polygon, mirrored about y 50.
    if (up)
        p.drawPolygon(QPolygonF({QPointF(50, 18), QPointF(82, 56), QPointF(62, 56), QPointF(62, 82),
                                 QPointF(38, 82), QPointF(38, 56), QPointF(18, 56)}));
    else
        p.drawPolygon(QPolygonF({QPointF(50, 82), QPointF(82, 44), QPointF(62, 44), QPointF(62, 18),
                                 QPointF(38, 18), QPointF(38, 44), QPointF(18, 44)}));
}

// Up/down key symbols: 1 down, 2 up, 3 up start, 4 up stop, 5 down start, 6 down stop.
void upDownKey(QPainter& p, int state) {
    keyFace(p);
    // States 2, 3 and 4 point up; any other state points down.
    const bool up = state == 2 || state == 3 || state == 4;
    // Start states (3, 5) are green, stop states (4, 6) red, and the plain states 1 and 2 grey.
    // For example, state 5 draws a green downward arrow.
    const QColor color = state == 3 || state == 5   ? kGreen
                         : state == 4 || state == 6 ? kRed
                                                    : kMetal;
    arrow(p, up, color);
}

// `glyph` is the index into kGlyphKeys, so the order of the cases must match that array. A value
// outside 0..8 draws the bare key face.
void glyphKey(QPainter& p, int glyph) {
    keyFace(p);
    // The dark pen and brush serve the cases that set no colours of their own: stop, pause,
    // forward and backward.
    p.setPen(QPen(kDark, 2));
    p.setBrush(kDark);
    switch (glyph) {
        case 0:  // power
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(kRed, 8));
            p.drawArc(QRectF(28, 28, 44, 44), 120 * 16, 300 * 16);
            p.drawLine(50, 20, 50, 50);
            break;
        case 1:
            arrow(p, true, kDark);
            break;  // louder
        case 2:
            arrow(p, false, kDark);
            break;  // softer
        case 3:     // play
            p.setBrush(kGreen);
            p.drawPolygon(QPolygonF({QPointF(34, 22), QPointF(78, 50), QPointF(34, 78)}));
            break;
        case 4:
            p.drawRect(QRectF(28, 28, 44, 44));
            break;  // stop
        case 5:     // pause
            p.drawRect(QRectF(28, 24, 14, 52));
            p.drawRect(QRectF(58, 24, 14, 52));
            break;
        case 6:  // record
            p.setBrush(kRed);
            p.drawEllipse(QRectF(26, 26, 48, 48));
            break;
        case 7:  // forward
            p.drawPolygon(QPolygonF({QPointF(18, 26), QPointF(50, 50), QPointF(18, 74)}));
            p.drawPolygon(QPolygonF({QPointF(50, 26), QPointF(82, 50), QPointF(50, 74)}));
            break;
        case 8:  // backward
            p.drawPolygon(QPolygonF({QPointF(82, 26), QPointF(50, 50), QPointF(82, 74)}));
            p.drawPolygon(QPolygonF({QPointF(50, 26), QPointF(18, 50), QPointF(50, 74)}));
            break;
    }
}

void digitKey(QPainter& p, int digit) {
    keyFace(p);
    QFont f;
    // The pixel size is in grid units and shrinks with the painter's scale: at a 32-pixel key, 64
    // becomes about 20 pixels.
    f.setPixelSize(64);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kDark);
    // Digits 0..9 are drawn as numerals; any larger value draws a filled square, which fill uses
    // for the stop key.
    p.drawText(QRectF(0, 0, 100, 100), Qt::AlignCenter,
               digit < 10 ? QString::number(digit) : QStringLiteral("■"));
}

// ---- Home appliances ------------------------------------------------------------------------

void airConditioner(QPainter& p, int on) {
    outline(p, kWhite);
    p.drawRoundedRect(QRectF(6, 20, 88, 40), 8, 8);
    p.setPen(QPen(kDark, 2));
    p.drawLine(14, 50, 86, 50);
    outline(p, on ? kGreen : kOff, 2);
    p.drawEllipse(QRectF(78, 26, 8, 8));
    // Three slanted strokes below the unit stand for the air blown out when on.
    if (on) {
        p.setPen(QPen(QColor(0, 150, 255), 4));
        for (int x : {26, 50, 74}) p.drawLine(x, 66, x - 6, 90);
    }
}

void cooker(QPainter& p, int on) {
    outline(p, kWhite);
    p.drawRect(QRectF(10, 10, 80, 84));
    outline(p, on ? QColor(240, 80, 40) : kOff, 2);
    // Both hotplates share the colour set just before: orange-red when on, grey when off.
    for (const QRectF& r : {QRectF(18, 16, 26, 14), QRectF(56, 16, 26, 14)}) p.drawEllipse(r);
    outline(p, QColor(60, 60, 70));
    p.drawRect(QRectF(20, 42, 60, 42));
    if (on) {
        p.setPen(QPen(QColor(255, 140, 0), 3));
        p.drawLine(28, 78, 72, 78);
    }
}

void dishwasher(QPainter& p, int on) {
    outline(p, kWhite);
    p.drawRect(QRectF(10, 8, 80, 86));
    outline(p, kOff, 2);
    p.drawRect(QRectF(10, 8, 80, 16));
    outline(p, on ? kGreen : kDark, 2);
    p.drawEllipse(QRectF(74, 12, 8, 8));
    p.setPen(QPen(kMetal, 3));
    p.drawLine(30, 36, 70, 36);
    if (on) {
        p.setPen(QPen(QColor(0, 150, 255), 3));
        // x % 20 staggers the bubbles: x = 30, 45, 60 put their tops at y 60, 55 and 50.
        for (int x : {30, 45, 60}) p.drawEllipse(QRectF(x, 50 + (x % 20), 12, 12));
    }
}

// ---- Device pictures of the catalogue -----------------------------------------------------

enum class Body { Plug, Wall, Rail, Remote, Sensor, Board, Appliance, Display, Box };

// Unlike the symbols, catalogue bodies are smoothed, since they are drawn on white and not keyed.
// Every body stays above y 78 of the grid, so at renderDevice's scale of 1.2 it ends by pixel 94,
// above the label.
void deviceBody(QPainter& p, Body body) {
    p.setRenderHint(QPainter::Antialiasing);
    switch (body) {
        case Body::Plug:
            outline(p, kWhite);
            p.drawRoundedRect(QRectF(24, 8, 52, 68), 12, 12);
            outline(p, kOff, 2);
            p.drawEllipse(QRectF(34, 22, 32, 32));
            p.setBrush(kDark);
            p.drawEllipse(QRectF(41, 35, 6, 6));
            p.drawEllipse(QRectF(53, 35, 6, 6));
            outline(p, kGreen, 1);
            p.drawEllipse(QRectF(46, 62, 8, 8));
            break;
        case Body::Wall:
            outline(p, kWhite);
            p.drawRoundedRect(QRectF(16, 6, 68, 68), 6, 6);
            outline(p, QColor(235, 235, 235), 2);
            p.drawRect(QRectF(28, 18, 20, 44));
            p.drawRect(QRectF(52, 18, 20, 44));
            break;
        case Body::Rail:
            outline(p, QColor(235, 235, 230));
            p.drawRect(QRectF(30, 4, 40, 74));
            outline(p, kMetal, 1);
            p.drawRect(QRectF(20, 36, 60, 8));
            outline(p, kOff, 2);
            p.drawRect(QRectF(38, 14, 24, 14));
            break;
        case Body::Remote:
            outline(p, QColor(70, 70, 80));
            p.drawRoundedRect(QRectF(34, 2, 32, 76), 10, 10);
            p.setBrush(kOff);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 2; ++c) p.drawEllipse(QRectF(39 + c * 13, 20 + r * 13, 9, 9));
            break;
        case Body::Sensor:
            outline(p, kWhite);
            p.drawRoundedRect(QRectF(22, 14, 56, 56), 20, 20);
            outline(p, QColor(220, 220, 240), 2);
            p.drawEllipse(QRectF(38, 28, 24, 24));
            break;
        case Body::Board:
            outline(p, QColor(30, 120, 60));
            p.drawRect(QRectF(8, 12, 84, 62));
            p.setBrush(kDark);
            p.drawRect(QRectF(30, 28, 24, 18));
            p.setBrush(kMetal);
            for (int i = 0; i < 8; ++i) p.drawRect(QRectF(12 + i * 10, 64, 6, 6));
            break;
        case Body::Appliance:
            outline(p, kWhite);
            p.drawRoundedRect(QRectF(20, 4, 60, 74), 4, 4);
            outline(p, kOff, 2);
            p.drawRect(QRectF(20, 4, 60, 14));
            p.drawEllipse(QRectF(34, 30, 32, 32));
            break;
        case Body::Display:
            outline(p, kWhite);
            p.drawRoundedRect(QRectF(18, 8, 64, 66), 8, 8);
            outline(p, QColor(170, 200, 150), 2);
            p.drawRect(QRectF(28, 18, 44, 26));
            p.setBrush(kOff);
            p.drawEllipse(QRectF(42, 52, 16, 16));
            break;
        case Body::Box:
            outline(p, QColor(240, 240, 235));
            p.drawRoundedRect(QRectF(14, 14, 72, 60), 6, 6);
            outline(p, kGreen, 1);
            p.drawEllipse(QRectF(22, 22, 8, 8));
            break;
    }
}

// ---- The table of pictures -------------------------------------------------------------------

struct Picture {
    // The name is carried along but not read by render. width and height are the image's pixel
    // size, and paint draws on the 100-unit grid.
    QString name;
    int width;
    int height;
    std::function<void(QPainter&)> paint;
    // When false, render fills white instead of blue.
    bool onBlue = true;
};

QImage render(const Picture& pic) {
    // RGB32 has no alpha channel, so any see-through part must come from keying out the fill
    // colour.
    QImage img(pic.width, pic.height, QImage::Format_RGB32);
    img.fill(pic.onBlue ? kBlue : QColor(255, 255, 255));
    QPainter p(&img);
    // Maps the 100-unit grid onto the image, scaling pen widths with it: at 32 pixels the factor
    // is 0.32, so grid point 50 falls at pixel 16.
    p.scale(pic.width / 100.0, pic.height / 100.0);
    pic.paint(p);
    return img;
}

// Two-state symbols: base + "a" off, base + "e" on.
//   base                size  painter
constexpr struct {
    // base is the name without its state letter, size the side of the square image in pixels, and
    // paint the painter that receives the state.
    const char* base;
    int size;
    Paint paint;
} kTwoState[] = {
    {"UB_Z_LichtK_1", 32, pendantLamp},
    {"UB_Z_Licht1_g", 48, tableLamp},
    {"UB_Z_Licht2_g", 48, pendantLamp},
    {"UB_Z_GlBirne_1", 40, bulb},
    {"UB_Z_Stela_k", 32, floorLampSmall},
    {"UB_Z_Stela1_g", 48, floorLampBig},
    {"UB_Z_StelaH_g", 48, floorLampTall},
    {"UB_Z_Venti_k", 32, fan},
    {"UB_Z_Kaffma_k", 32, coffeeMachine},
    {"UB_Z_Kaffma_g", 48, coffeeMachine},
    {"UB_Z_Glocke_", 40, bell},
    {"UB_Z_Heizk_k", 32, radiator},
    {"UB_Z_Heizk_g", 48, radiator},
    {"UB_Z_LiSch1_k", 32, lightSwitch},
    {"UB_Z_LiSch1_g", 48, lightSwitch},
    {"UB_Z_SchaEA_g", 48, onOffSwitch},
    {"UB_Z_SchaGe_g", 48, deviceSwitch},
    {"UB_Z_KiSch1_g", 48, toggleSwitch},
    {"UB_Z_Bewm_k", 32, motionDetector},
    {"UB_Z_Bewm_g", 48, motionDetector},
    {"UB_Z_DaemSen_", 40, sunMoon},
    {"UB_Z_Regen1_", 40, cloud},
    {"UB_Z_ThermoS_", 40, thermometer},
    {"UB_T_Alarm_k", 32, alarm},
    {"UB_T_Alarm_", 40, alarm},
    {"UB_Z_RM_", 40, smokeDetector},
    {"UB_Z_WD_", 40, waterDetector},
    {"UB_Z_Taster1_", 40, pushButton},
    {"UB_BSHAirC_k", 40, airConditioner},
    {"UB_BSHCooker_k", 40, cooker},
    {"UB_BSHDishwasher_k", 40, dishwasher},
};

// Symbols with numbered states: base + 1 .. base + count.
constexpr struct {
    // count is the number of states, numbered from 1; each state gets its own image named base
    // plus the number.
    const char* base;
    int count;
    int size;
    Paint paint;
} kNumbered[] = {
    {"UB_Z_Window_k", 5, 32, shutter},     {"UB_Z_Window_g", 5, 48, shutter},
    {"UB_Z_Markise_k", 3, 40, awning},     {"UB_FBTaste", 6, 32, upDownKey},
    {"UB_TuerFenster", 2, 40, doorWindow}, {"UB_Z_Eye_", 2, 40, eye},
};

// Keys of infrared devices.
constexpr const char* kGlyphKeys[] = {"UB_Z_Power",    "UB_Z_VolUp", "UB_Z_VolDown",
                                      "UB_Z_Play",     "UB_Z_Stop",  "UB_Z_Pause",
                                      "UB_Z_StartRec", "UB_Z_Forw",  "UB_Z_Backw"};

// Catalogue device pictures.
constexpr struct {
    // name is the lookup key, label the text printed under the picture, and body the shape drawn
    // above it.
    const char* name;
    const char* label;
    Body body;
} kDevices[] = {
    {"U_RZ64W11", "RZ64 W11", Body::Plug},
    {"U_RZ64W12", "RZ64 W12", Body::Plug},
    {"U_RZ64W14", "RZ64 W13/W14", Body::Wall},
    {"U_RZ64W38", "RZ64 W15", Body::Wall},
    {"U_RZ64W17", "RZ64 W17", Body::Rail},
    {"U_RZ64W18", "RZ64 W18", Body::Rail},
    {"U_RZ64W19", "RZ64 W19", Body::Box},
    {"U_RZ64Q71", "RZ64 Q71", Body::Box},
    {"U_RZ64W20", "RZ64 W20", Body::Box},
    {"U_RZ64W21", "RZ64 W21", Body::Box},
    {"U_RZ64Q73", "RZ64 Q73", Body::Wall},
    {"U_RZ64Q77", "RZ64 Q77", Body::Wall},
    {"U_RZ64Q78", "RZ64 Q78", Body::Wall},
    {"U_RZ64Q72", "RZ64 Q72", Body::Remote},
    {"U_RZ64Q76", "RZ64 Q76", Body::Remote},
    {"U_RZ64Q74", "RZ64 Q74", Body::Remote},
    {"U_RZ64W22", "RZ64 W22", Body::Remote},
    {"U_RZ64Q75", "RZ64 Q75", Body::Remote},
    {"U_RZ64W23", "RZ64 W23", Body::Display},
    {"U_RZ64W24", "RZ64 W24", Body::Sensor},
    {"U_RZ64W26", "RZ64 W25", Body::Sensor},
    {"U_RZ64W27", "RZ64 W27", Body::Sensor},
    {"U_RZ64W28", "RZ64 W28", Body::Plug},
    {"U_RZ64W29", "RZ64 W29", Body::Sensor},
    {"U_RZ64W30", "RZ64 W30", Body::Sensor},
    {"U_RZ64W31", "RZ64 W31", Body::Sensor},
    {"U_RZ64W32", "RZ64 W32", Body::Box},
    {"U_RZ64W33", "RZ64 W33", Body::Plug},
    {"U_RZ64W34", "RZ64 W34", Body::Wall},
    {"U_RZ64W36", "RZ64 W35", Body::Wall},
    {"U_RZ64W37", "RZ64 W37", Body::Wall},
    {"U_RZ64Sensor", "RZ64 Sender", Body::Sensor},
    {"U_RZ64Aktor", "RZ64 Empfänger", Body::Box},
    {"U_KWDW41", "KWD7 W41", Body::Sensor},
    {"U_KWDW42", "KWD7 W42", Body::Sensor},
    {"U_KWDW43", "KWD7 W43", Body::Sensor},
    {"U_KWDW46", "KWD7 W45", Body::Sensor},
    {"U_KWDGAS", "KWD7 W47", Body::Sensor},
    {"U_KWDFI", "KWD7 FIT", Body::Rail},
    {"U_TQW2B", "TQW25k", Body::Display},
    {"U_MTX90M", "MTX90", Body::Sensor},
    {"U_QX17", "QX17", Body::Box},
    {"U_K8055", "K8055", Body::Board},
    {"U_LVM7", "LVM 7", Body::Box},
    {"U_BSHAIRCON", "Klimagerät", Body::Appliance},
    {"U_BSHCOOKER", "Herd", Body::Appliance},
    {"U_BSHDISHW", "Spülmaschine", Body::Appliance},
    {"U_BSHDRYER", "Trockner", Body::Appliance},
    {"U_BSHFREEZER", "Kühlschrank", Body::Appliance},
};

// Remote-control layouts: a device face of the given size with its keys where the panel's
// buttons lie (left, top, width, height in pixels).
struct Key {
    // A key's rectangle in image pixels, not grid units. round draws it as an ellipse.
    int x, y, w, h;
    bool round;
};
struct Layout {
    const char* name;
    int width, height;
    QList<Key> keys;
};

// Makes `count` square-cornered keys of w by h, stacked `step` pixels apart. For example,
// column(10, 86, 22, 4, 28, 18) puts keys at y 86, 108, 130 and 152, the last ending at 170.
QList<Key> column(int x, int firstY, int step, int count, int w, int h) {
    QList<Key> keys;
    for (int i = 0; i < count; ++i) keys.append({x, firstY + i * step, w, h, false});
    return keys;
}

const QList<Layout>& layouts() {
    // The immediately invoked lambda builds the list once, on the first call. The list is a
    // function-local static, so the references fill keeps to its entries stay valid for the rest
    // of the program.
    static const QList<Layout> list = [] {
        QList<Layout> l;
        l.append({"UB_RZ64Q71a",
                  117,
                  96,
                  {{13, 76, 16, 16, true},
                   {37, 76, 16, 16, true},
                   {61, 76, 16, 16, true},
                   {85, 76, 16, 16, true}}});
        l.append({"UB_RZ64Q72a",
                  51,
                  113,
                  {{3, 26, 17, 17, true}, {1, 49, 17, 17, true}, {29, 37, 17, 17, true}}});
        l.append({"UB_RZ64Q73a",
                  116,
                  118,
                  {{10, 12, 34, 34, true},
                   {10, 72, 34, 34, true},
                   {70, 12, 34, 34, true},
                   {70, 72, 34, 34, true}}});
        l.append({"UB_RZ64Q74a", 89, 191,
                  column(10, 86, 22, 4, 28, 18) + column(48, 86, 22, 4, 28, 18)});
        // Two columns of eight keys, each followed by two single 12-pixel keys. The layout is
        // painted in this order, so later keys are drawn over earlier ones where they meet.
        QList<Key> q75 = column(8, 71, 12, 8, 21, 13);
        q75 += {{8, 54, 12, 12, false}, {38, 52, 12, 12, false}};
        q75 += column(38, 71, 12, 8, 21, 13);
        q75 += {{19, 52, 12, 12, false}, {50, 54, 12, 12, false}};
        l.append({"UB_RZ64Q75a", 68, 179, q75});
        l.append({"UB_RZ64Q76a",
                  97,
                  124,
                  {{22, 27, 23, 23, true},
                   {22, 60, 23, 23, true},
                   {51, 27, 23, 23, true},
                   {51, 60, 23, 23, true}}});
        l.append({"UB_RZ64Q77a",
                  135,
                  112,
                  {{28, 2, 13, 13, true},
                   {50, 2, 13, 13, true},
                   {72, 2, 13, 13, true},
                   {94, 2, 13, 13, true}}});
        l.append({"UB_RZ64Q78a",
                  131,
                  119,
                  {{35, 10, 13, 13, true},
                   {51, 10, 13, 13, true},
                   {67, 10, 13, 13, true},
                   {83, 10, 13, 13, true}}});
        return l;
    }();
    return list;
}

QImage renderLayout(const Layout& layout) {
    QImage img(layout.width, layout.height, QImage::Format_RGB32);
    img.fill(kBlue);
    QPainter p(&img);
    QRect face(0, 0, layout.width, layout.height);
    // The face starts as the whole image and union only grows it, so the face covers the whole
    // image; any key reaching past the image's edge is clipped when painted.
    for (const Key& k : layout.keys) face = face.united(QRect(k.x, k.y, k.w, k.h));
    p.setPen(QPen(kDark, 1));
    p.setBrush(QColor(235, 235, 235));
    // With a 1-pixel pen, an outline drawn on a QRect covers one column and row more than its
    // width and height. Trimming by 1 keeps the right and bottom edges inside the image.
    p.drawRoundedRect(face.adjusted(0, 0, -1, -1), 8, 8);
    p.setBrush(QColor(120, 120, 130));
    for (const Key& k : layout.keys) {
        // For the same reason, w - 1 and h - 1 make each drawn key cover exactly w by h pixels.
        const QRect r(k.x, k.y, k.w - 1, k.h - 1);
        if (k.round)
            p.drawEllipse(r);
        else
            p.drawRect(r);
    }
    return img;
}

QImage renderDevice(const char* label, Body body) {
    QImage img(120, 120, QImage::Format_RGB32);
    img.fill(QColor(255, 255, 255));
    QPainter p(&img);
    // The scale is undone before the label, so the text is placed in real pixels: rows 98..118 of
    // the 120-pixel image, under the body.
    p.save();
    p.scale(1.2, 1.2);
    deviceBody(p, body);
    p.restore();
    QFont f;
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kDark);
    // fromUtf8 because some labels contain non-ASCII letters.
    p.drawText(QRect(0, 98, 120, 20), Qt::AlignCenter, QString::fromUtf8(label));
    return img;
}

struct Index {
    // makers holds, for each known name, a function that renders its image on demand. cache holds
    // each image once it has been made. lock guards the cache, which BuiltinPicture both reads and
    // writes.
    QHash<QString, std::function<QImage()>> makers;  // key: upper-cased name
    QHash<QString, QImage> cache;
    QMutex lock;

    void add(const QString& name, std::function<QImage()> make) {
        // Keys are upper-cased here and at every lookup, so names match regardless of case. A name
        // added twice keeps only its last maker.
        makers.insert(name.toUpper(), std::move(make));
    }
};

void fill(Index& ix) {
    for (const auto& row : kTwoState) {
        for (int state : {0, 1}) {
            // Each row yields two names: "UB_Z_Venti_k" gives "UB_Z_Venti_ka" for state 0 (off)
            // and "UB_Z_Venti_ke" for state 1 (on).
            const QString name = QString::fromLatin1(row.base) + (state ? u'e' : u'a');
            const Paint paint = row.paint;
            const int size = row.size;
            // Everything the maker needs is captured by value, so each of the two makers keeps its
            // own state, size and painter.
            ix.add(name, [=] {
                return render({name, size, size, [=](QPainter& p) { paint(p, state); }});
            });
        }
    }
    for (const auto& row : kNumbered) {
        for (int state = 1; state <= row.count; ++state) {
            // For example, "UB_FBTaste" with count 6 gives the names "UB_FBTaste1" to
            // "UB_FBTaste6".
            const QString name = QString::fromLatin1(row.base) + QString::number(state);
            const Paint paint = row.paint;
            const int size = row.size;
            ix.add(name, [=] {
                return render({name, size, size, [=](QPainter& p) { paint(p, state); }});
            });
        }
    }
    // Index g becomes both the name, from kGlyphKeys, and the glyph painted by glyphKey, so the
    // array and the switch must list the same order.
    for (int g = 0; g < int(std::size(kGlyphKeys)); ++g) {
        const QString name = QString::fromLatin1(kGlyphKeys[g]);
        ix.add(name, [=] { return render({name, 32, 32, [=](QPainter& p) { glyphKey(p, g); }}); });
    }
    // d runs one step past 9: 0..9 give "UB_Z_Taste0" to "UB_Z_Taste9", and 10 gives
    // "UB_Z_TasteStop", which digitKey draws as a square.
    for (int d = 0; d <= 10; ++d) {
        const QString name = d < 10 ? QStringLiteral("UB_Z_Taste") + QString::number(d)
                                    : QStringLiteral("UB_Z_TasteStop");
        ix.add(name, [=] { return render({name, 32, 32, [=](QPainter& p) { digitKey(p, d); }}); });
    }
    for (const Layout& layout : layouts())
        ix.add(QString::fromLatin1(layout.name), [&layout] { return renderLayout(layout); });
    for (const auto& row : kDevices) {
        const char* label = row.label;
        const Body body = row.body;
        // label points into kDevices, a static array, so copying the pointer is enough.
        ix.add(QString::fromLatin1(row.name), [=] { return renderDevice(label, body); });
    }
}

Index& index() {
    // The static is initialised once, on the first call, and C++ makes that initialisation run
    // only once even when several threads arrive together. fill therefore runs once, before any
    // lookup.
    static Index* idx = [] {
        auto* ix = new Index;  // lives to the end of the program, as its pictures do
        fill(*ix);
        return ix;
    }();
    return *idx;
}
}  // namespace

QImage BuiltinPicture(const QString& name) {
    Index& ix = index();
    // Lookups upper-case the name as add did: "ub_z_venti_ka" finds the entry made for
    // "UB_Z_Venti_ka".
    const QString key = name.toUpper();
    // The lock is held across rendering as well as the cache access. If two threads ask for the
    // same new name, the second waits and then finds the first one's image in the cache, so no
    // name is rendered twice.
    QMutexLocker locker(&ix.lock);
    auto cached = ix.cache.constFind(key);
    if (cached != ix.cache.constEnd()) return *cached;
    auto maker = ix.makers.constFind(key);
    // An unknown name gives a null QImage and adds nothing to the cache.
    if (maker == ix.makers.constEnd()) return {};
    QImage img = (*maker)();
    // Rendered images are kept until the end of the program; QImage's implicit sharing keeps the
    // returns from the cache cheap.
    ix.cache.insert(key, img);
    return img;
}

bool HasBuiltinPicture(const QString& name) {
    // Asks only whether a maker exists: nothing is rendered, and neither the cache nor the lock is
    // used. Lookup ignores case, as in BuiltinPicture.
    return index().makers.contains(name.toUpper());
}
