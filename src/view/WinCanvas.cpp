// Drawing helpers of the program's own controls: fonts by name and height, text by its top-left
// corner, corner rectangles and bevels, so that each control's paint reads as its own steps.
#include "view/WinCanvas.h"

#include <QFontDatabase>
#include <algorithm>
#include <cmath>

#include "model/Colors.h"
#include "model/DateTime.h"

namespace {
// Points and pixels convert at 96 dots to 72 points per inch, so 8 points gives 8 × 96 / 72 =
// 10.67, rounded to 11 pixels.
constexpr int kDotsPerInch = 96;
// Cell height of the installed face per pixel of character height.
constexpr double kCellPerEm = 1.164;
}  // namespace

// A negative Height is the character height in pixels and a positive one is the cell height, which
// is divided by 1.164 first: -11 gives 8.25, so 8 points, and 14 gives 14 / 1.164 × 0.75 = 9.02,
// so 9 points.
int TWinFont::Size() const {
    if (Height < 0) return static_cast<int>(Round(-Height * 72.0 / kDotsPerInch));
    return static_cast<int>(Round(Height / kCellPerEm * 72.0 / kDotsPerInch));
}

// Stored as a negative height so that Size reads it back as a character height: 8 points gives
// -11.
void TWinFont::SetSize(int points) {
    Height = -static_cast<int>(Round(points * static_cast<double>(kDotsPerInch) / 72.0));
}

// The face is chosen once, on the first call, and kept for the rest of the run. The requested
// family is ignored: the first installed of the three listed faces is used, else "Sans Serif".
QString InstalledFamily(const QString& family) {
    static const QString face = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* name : {"DejaVu Sans", "Liberation Sans", "FreeSans"})
            if (families.contains(QString::fromLatin1(name))) return QString::fromLatin1(name);
        return QStringLiteral("Sans Serif");
    }();
    Q_UNUSED(family);
    return face;
}

QFont TWinFont::ToQFont() const {
    QFont f(InstalledFamily(Family));
    // A positive cell height is turned into a character height, and the pixel size is at least 1.
    int em = Height < 0 ? -Height : static_cast<int>(std::lround(Height / kCellPerEm));
    f.setPixelSize(std::max(1, em));
    f.setBold(Bold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// The painter and the metrics are set from the same font, so widths measured here match what is
// drawn.
TCanvasText::TCanvasText(QPainter& painter, const TWinFont& font)
    : painter_(painter), font_(font), metrics_(font.ToQFont()) {
    painter_.setFont(font_.ToQFont());
}

void TCanvasText::Apply() {
    const QFont f = font_.ToQFont();
    painter_.setFont(f);
    metrics_ = QFontMetrics(f);
}

int TCanvasText::TextWidth(const QString& text) const {
    return metrics_.horizontalAdvance(text);
}

// The text is not used: every string measures as one line of the font.
int TCanvasText::TextHeight(const QString&) const {
    return metrics_.height();
}

// The y coordinate is the text's top. drawText expects the baseline, so the ascent is added. The
// caller's pen is restored afterwards.
void TCanvasText::TextOut(int x, int y, const QString& text, const QColor* background) {
    if (background) painter_.fillRect(QRect(x, y, TextWidth(text), TextHeight()), *background);
    const QPen pen = painter_.pen();
    painter_.setPen(font_.Color);
    painter_.drawText(x, y + metrics_.ascent(), text);
    painter_.setPen(pen);
}

// The corners may come in any order, and the right and bottom edges are exclusive: (0,0,10,5)
// covers 10 × 5 pixels. The outline is shrunk by one so that it covers the same pixels as the
// fill. An empty rectangle draws nothing.
void DrawRectangle(QPainter& p, int x1, int y1, int x2, int y2) {
    const QRect r = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                          QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    if (r.width() <= 0 || r.height() <= 0) return;
    if (p.brush().style() != Qt::NoBrush) p.fillRect(r, p.brush());
    if (p.pen().style() != Qt::NoPen) {
        p.save();
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.restore();
    }
}

void FillRectangle(QPainter& p, int x1, int y1, int x2, int y2, const QColor& color) {
    const QRect r = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                          QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    if (r.width() > 0 && r.height() > 0) p.fillRect(r, color);
}

void DrawEllipse(QPainter& p, int x1, int y1, int x2, int y2) {
    p.drawEllipse(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                        QPoint(std::max(x1, x2) - 2, std::max(y1, y2) - 2)));
}

QColor PanelFaceColor() {
    return ColorFromBGR(static_cast<int32_t>(0x8000000F));  // the button face
}

namespace {
// Each pass draws one ring one pixel wide and shrinks r by one pixel per side. Passes stop early
// once r is too thin. Because r is changed in place, the caller gets the area inside the bevel.
void drawBevel(QPainter& p, QRect& r, TBevel bevel, int width) {
    if (bevel == TBevel::None) return;
    const QColor light = ColorFromBGR(static_cast<int32_t>(0x80000014));   // button highlight
    const QColor shadow = ColorFromBGR(static_cast<int32_t>(0x80000010));  // button shadow
    const QColor topLeft = bevel == TBevel::Raised ? light : shadow;
    const QColor bottomRight = bevel == TBevel::Raised ? shadow : light;
    for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
        p.setPen(topLeft);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        p.setPen(bottomRight);
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
}
}  // namespace

// Fills the face, then draws the outer and inner bevels. It returns the area inside both: a 100 ×
// 40 rectangle with two bevels of width 1 leaves 96 × 36.
QRect DrawPanelBase(QPainter& p, const QRect& rect, const QColor& face, TBevel outer, TBevel inner,
                    int bevelWidth) {
    p.save();
    p.fillRect(rect, face);
    QRect r = rect;
    drawBevel(p, r, outer, bevelWidth);
    drawBevel(p, r, inner, bevelWidth);
    p.restore();
    return r;
}
