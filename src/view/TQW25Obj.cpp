// The thermostat display of the run view: texts from the record, the three boxes, and the sun,
// moon, window and suitcase symbols drawn at the size of the font.
#include "view/TQW25Obj.h"

#include <QPainter>
#include <cmath>

#include "model/Colors.h"
#include "model/Convert.h"
#include "model/ListHelpers.h"
#include "model/TimeSlots.h"

namespace {
// Windows BGR colours of the display.
constexpr int32_t kSilver = 0xC0C0C0;

// paintEvent tests WindowState with ==, so only these two exact values draw a window symbol. Any
// other value, including both bits together, draws none.
constexpr uint8_t kWindowClosedAlarm = 0x10;
constexpr uint8_t kWindowOpen = 0x20;

QColor bgr(int32_t c) {
    return ColorFromBGR(c);
}

// The font height is a third of the panel height less 3; a 60-pixel panel gives 17. Layout
// measures its boxes with this same font, so the boxes fit the drawn text.
TWinFont panelFont(int height) {
    TWinFont f;
    f.Height = height / 3 - 3;
    f.Bold = true;
    f.Color = bgr(kBlue);
    return f;
}

// The background square has side a + a/2 and starts a/4 above and left of (x, y), so the disc of
// diameter a sits in its middle. With a = 16 the square spans x-4 to x+20 and the disc x to x+16.
// The second ellipse keeps the yellow brush and adds a grey rim 2 pixels inside.
void drawSun(QPainter& p, int x, int y, int a) {
    p.setPen(bgr(kGrey));
    p.setBrush(bgr(kSilver));
    DrawRectangle(p, x - a / 4, y - a / 4, x - a / 4 + a + a / 2, y - a / 4 + a + a / 2);
    p.setPen(bgr(kYellow));
    p.setBrush(bgr(kYellow));
    DrawEllipse(p, x, y, x + a, y + a);
    p.setPen(bgr(kGrey));
    DrawEllipse(p, x + 2, y + 2, x + a - 2, y + a - 2);
}

// The parametric angle (in 1/16 degree) of the ray from the centre of `r` through `pt`.
int rayAngle(const QRectF& r, QPointF pt) {
    // The y offset is negated because screen y grows downward while the angle counts
    // counter-clockwise. Both offsets are scaled by the half-axes, so a point straight right gives
    // 0 and one straight up gives 1440.
    const QPointF c = r.center();
    const double t =
        std::atan2(-(pt.y() - c.y()) / (r.height() / 2), (pt.x() - c.x()) / (r.width() / 2));
    return static_cast<int>(std::lround(t * 180.0 / M_PI * 16));
}

void drawMoon(QPainter& p, int x, int y, int a) {
    p.setPen(bgr(kGrey));
    p.setBrush(bgr(kGrey));
    DrawRectangle(p, x - a / 4, y - a / 4, x - a / 4 + a + a / 2, y - a / 4 + a + a / 2);
    const int xs = x + a / 16;
    p.setPen(bgr(kYellow));
    p.setBrush(bgr(kYellow));
    DrawEllipse(p, xs, y, xs + a, y + a);
    // A grey pie over the right of the disc leaves the crescent.
    const QRectF pie(QPointF(xs + a / 2 - a / 8, y - a / 8), QPointF(xs + 2 * a, y + a + a / 8));
    int from = rayAngle(pie, QPointF(xs + a, y));
    int to = rayAngle(pie, QPointF(xs + a, y + a));
    // With a = 16 and xs = x+1, the pie spans xs+6 to xs+32 and y-2 to y+18, with its centre at
    // (xs+19, y+8). The disc's top-right corner gives about 106.1 degrees (1698) and its
    // bottom-right corner -1698. That is below from, so it becomes 4062, and the pie sweeps 2364
    // counter-clockwise over the left side of its ellipse.
    if (to <= from) to += 360 * 16;
    p.setPen(bgr(kGrey));
    p.setBrush(bgr(kGrey));
    p.drawPie(pie, from, to - from);
}

// The coloured square and its inner frame (inset 2 left, 4 top, 6 right, 4 bottom) are split by a
// vertical bar. Kind 1 adds a full horizontal bar. Any other kind draws the horizontal bar only in
// the left pane and adds a narrow frame just beyond the right edge.
void drawWindow(QPainter& p, int x, int y, int a, int32_t color, int kind) {
    p.setPen(Qt::black);
    p.setBrush(bgr(color));
    DrawRectangle(p, x - a / 4, y - a / 4, x - a / 4 + a + a / 2, y - a / 4 + a + a / 2);
    const int left = x - a / 4 + 2, top = y - a / 4 + 4;
    const int right = x - a / 4 + a + a / 2 - 6, bottom = y - a / 4 + a + a / 2 - 4;
    p.setBrush(Qt::NoBrush);
    DrawRectangle(p, left, top, right, bottom);
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    p.drawLine(cx, top, cx, bottom);
    if (kind == 1) {
        p.drawLine(left, cy, right, cy);
        return;
    }
    p.drawLine(left, cy, cx, cy);
    p.drawLine(right, cy, right + 2, cy);
    p.drawLine(right, top, right + 2, top - 1);
    p.drawLine(right + 2, top - 1, right + 2, bottom + 2);
    p.drawLine(right, bottom, right + 2, bottom + 2);
}

// The handle is a white ellipse over the middle half of the case's width, centred on the case's
// top. The black case drawn after it covers its lower half.
void drawSuitcase(QPainter& p, int x, int y, int a) {
    const int left = x - a / 4, top = y + a / 4;
    const int right = left + a, bottom = top + a / 2 + 2;
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    DrawEllipse(p, left + a / 4, top - a / 4, right - a / 4, top + a / 4);
    p.setBrush(Qt::black);
    DrawRectangle(p, left, top, right, bottom);
}

// This pads with zeros to two digits, so 5 becomes "05".
QString twoDigits(int n) {
    return PadZeroLeft(QString::number(n), 2);
}
}  // namespace

QString TQWSetTempText(const TTQWData& d) {
    if (d.SetTempState == TQWState::NoValue) return QStringLiteral("------");
    // 5.5 and 30.5 are what the dialog stores for "Off" and "On". Both are exact in binary, so the
    // == test holds.
    if (d.SetTemp == 5.5f) return QStringLiteral("Off");
    if (d.SetTemp == 30.5f) return QStringLiteral("On");
    return FloatToStrF(d.SetTemp, TFloatFormat::Number, 3, 1);
}

QString TQWActualTempText(const TTQWData& d) {
    // Any value above -999 counts as a measurement and is shown with one decimal.
    if (d.ActualTemp > -999) return FloatToStrF(d.ActualTemp, TFloatFormat::Fixed, 15, 1);
    return QStringLiteral("------");
}

QString TQWAbsentEndText(const TTQWData& d) {
    if (d.Mode == 2)
        return twoDigits(d.AbsentEnd1) + FmtSettings.DateSeparator + twoDigits(d.AbsentEnd2);
    if (d.Mode == 3)
        return twoDigits(d.AbsentEnd1 / 6) + FmtSettings.TimeSeparator +
               twoDigits((d.AbsentEnd1 % 6) * 10);
    return QString();
}

TTQWData ThermostatState(const TPSObj& obj) {
    // The record is copied, so the panel never refers into the device. An object without a device,
    // or a device without a thermostat record, gets a reset record.
    if (const TDevice* dev = obj.DevHandle.Get())
        if (const TTQWData* rec = dev->TQWData()) return *rec;
    TTQWData reset;
    ResetTQWData(reset);
    return reset;
}

bool TTQWPnl::ShowValue(const TObjRedraw& redraw) {
    // For kinds that show no value, State stays untouched and the result says only whether the
    // kind is text or a button.
    if (!ShowsValue(redraw.Obj.OArt)) return IsTextOrButton(redraw.Obj.OArt);
    State = ThermostatState(redraw.Obj);
    // The object's value overrides the record's set temperature. The sun and moon tests compare
    // against it.
    State.SetTemp = static_cast<float>(redraw.Real);
    UpdateDisplay();
    return true;
}

TTQWPnl::TTQWPnl(QWidget* parent) : TClickPanel(parent) {
    setCursor(Qt::PointingHandCursor);
    // This is an empty value-initialised record, not the reset one ThermostatState builds; it
    // stays until the first ShowValue.
    State = TTQWData{};
}

TQWPanelLayout TTQWPnl::Layout() const {
    TQWPanelLayout l;
    const QFontMetrics fm(panelFont(height()).ToQFont());
    const int th = fm.height(), m = th / 2;
    l.th = th;
    // The three boxes share one row near the bottom, each th + 3 high. With th = 20 and a 60-pixel
    // panel, top is 27 and bottom 50.
    const int top = height() - th - th / 2 - 3, bottom = top + th + 3;
    // Right and bottom are stored inclusive, as QRect keeps them; paintEvent adds 1 back when it
    // draws the rectangle.
    l.setBox =
        QRect(QPoint(m, top),
              QPoint(m + fm.horizontalAdvance(QStringLiteral("-88.8-")) + 3 - 1, bottom - 1));
    const int w2 = fm.horizontalAdvance(QStringLiteral("-Manu-"));
    const int left2 = m + 5 + w2 + m;
    // The absence modes widen the mode box by 4 pixels to make room for the suitcase in front of
    // the end text.
    const int wider = State.Mode == 2 || State.Mode == 3 ? 4 : 0;
    l.modeBox = QRect(QPoint(left2, top), QPoint(left2 + w2 + m + 3 + wider - 1, bottom - 1));
    int x = left2 + 5;
    l.suitcase = QPoint(x, top + 2);
    // In Auto or Manu the text is drawn m to the right, and the symbols shift by the same amount.
    if (State.ModeState != TQWState::NoValue && (State.Mode == 0 || State.Mode == 1)) x += m;
    l.symbol = QPoint(x + w2 + th + m, top + 2);
    l.window = QPoint(l.symbol.x() + 2 * th, top + 2);
    l.actualBox = QRect(QPoint(width() - w2 - m, top), QPoint(width() - m - 1, bottom - 1));
    return l;
}

void TTQWPnl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // 1. The panel; grey outlines.
    DrawPanelBase(p, rect(), PanelFaceColor(), TBevel::Raised, TBevel::Lowered, 1);
    // 2. Texts.
    const QString setText = TQWSetTempText(State);
    const QString actualText = TQWActualTempText(State);
    // 3. and 4. The name in blue.
    TCanvasText c(p, panelFont(height()));
    const TQWPanelLayout l = Layout();
    const int th = l.th, m = th / 2;
    // The name sits a quarter of the way down the space above the boxes, raised by 3 pixels.
    c.TextOut(m, (height() - th) / 4 - 3, ObjName);
    // 5. The set temperature, red while the device has not confirmed it.
    const QColor white = bgr(kWhite);
    p.setPen(bgr(kGrey));
    p.setBrush(white);
    const QRect& b1 = l.setBox;
    DrawRectangle(p, b1.left(), b1.top(), b1.right() + 1, b1.bottom() + 1);
    // States 0 and 1 count as confirmed; from 2 up the text turns red. The mode uses the same test
    // below.
    c.Font().Color = bgr(State.SetTempState < 2 ? kBlack : kRed);
    c.TextOut(b1.left() + 5, b1.top() + 2, setText, &white);
    // 6. The mode box: absence modes in lime, or yellow while unconfirmed.
    const bool absent = State.Mode == 2 || State.Mode == 3;
    const bool confirmed = State.ModeState < 2;
    QColor modeFill = white;
    if (absent) modeFill = bgr(confirmed ? kLime : kYellow);
    const QRect& b2 = l.modeBox;
    p.setPen(bgr(kGrey));
    p.setBrush(modeFill);
    DrawRectangle(p, b2.left(), b2.top(), b2.right() + 1, b2.bottom() + 1);
    int x = b2.left() + 5;
    const int y = b2.top() + 2;
    // 7. The mode text or the end of the absence.
    if (State.ModeState == TQWState::NoValue) {
        c.Font().Color = Qt::black;
        c.TextOut(x, y, QStringLiteral("------"), &modeFill);
    } else {
        c.Font().Color = bgr(confirmed ? kBlack : kRed);
        if (absent) {
            drawSuitcase(p, x, y, th);
            c.TextOut(x + m + 5, y, TQWAbsentEndText(State), &white);
        } else if (State.Mode == 0 || State.Mode == 1) {
            c.TextOut(x + m, y, State.Mode == 0 ? QStringLiteral("Auto") : QStringLiteral("Manu"),
                      &modeFill);
        }
    }
    // 8. Sun or moon for the comfort or lowering temperature, then the window.
    if (State.SetTemp == State.ComfortTemp) drawSun(p, l.symbol.x(), l.symbol.y(), th);
    if (State.SetTemp == State.LoweringTemp) drawMoon(p, l.symbol.x(), l.symbol.y(), th);
    if (State.WindowState == kWindowClosedAlarm)
        drawWindow(p, l.window.x(), l.window.y(), th, kRed, 1);
    else if (State.WindowState == kWindowOpen)
        drawWindow(p, l.window.x(), l.window.y(), th, kAqua, 2);
    // 9. The measured temperature in aqua.
    const QColor aqua = bgr(kAqua);
    const QRect& b3 = l.actualBox;
    p.setPen(Qt::black);
    p.setBrush(aqua);
    DrawRectangle(p, b3.left(), b3.top(), b3.right() + 1, b3.bottom() + 1);
    c.Font().Color = Qt::black;
    c.TextOut(b3.left() + 5, b3.top() + 2, actualText, &aqua);
}
