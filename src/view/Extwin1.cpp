// The view-editor shape, the reorderable list box, the run view's text panel and bar gauge, the
// memo line helpers and the bar colours. Paint routines follow their drawing steps in order.
#include "view/Extwin1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/Colors.h"
#include "model/Convert.h"
#include "model/DateTime.h"
#include "model/DeviceModels.h"
#include "view/Pictures.h"

namespace {
int roundInt(double v) {
    return static_cast<int>(Round(v));
}

// The drag a press at (x, y) starts on `shape`: 1 left, 2 right, 3 top, 4 bottom edge, 5 move (a
// shape that cannot be stretched only moves); the cursor shows it.
void SetDragZone(TExtShape& shape, int x, int y) {
    // The horizontal edges are tested first, so a press in a corner resizes the width. The left
    // zone is 5 pixels wide (x 0 to 4); the right zone is 6 (for width 100, x 94 to 99); the top
    // is 7 (y 0 to 6).
    int mode = 5;
    if (shape.Stretch) {
        if (x <= 4)
            mode = 1;
        else if (x > shape.width() - 7)
            mode = 2;
        else if (y <= 6)
            mode = 3;
        else if (y > shape.height() - 7)
            mode = 4;
    }
    // MouseMove's switch reads DragMode for the whole drag.
    shape.DragMode = mode;
    if (mode == 1 || mode == 2)
        shape.setCursor(Qt::SizeHorCursor);
    else if (mode == 3 || mode == 4)
        shape.setCursor(Qt::SizeVerCursor);
    else
        shape.setCursor(Qt::PointingHandCursor);
}

}  // namespace

// ---- Bar colours ---------------------------------------------------------------------------

// The table is the model's (model/Colors.h): macros name the same colours.
int32_t ColorOfIndex(int index) {
    // An index outside the table gives 0 instead of a read past its end.
    if (index < 0 || index >= static_cast<int>(std::size(kBarColors))) return 0;
    return kBarColors[index].bgr;
}

QStringList BarColorNames() {
    QStringList names;
    // Names keep the table's order, so a name's position in the list is the index ColorOfIndex
    // takes.
    for (const TBarColor& c : kBarColors) names << QString::fromUtf8(c.name);
    return names;
}

void TColList::InitColors() {
    // Each call appends the full set again.
    append(BarColorNames());
}

// ---- TExtShape -----------------------------------------------------------------------------

TExtShape::TExtShape(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TExtShape::InitShape() {
    CaptionSize = 8;
    // Only a shape without a picture that uses UseMinSize gets the 10 by 10 minimum; a picture
    // shape keeps the minimum set by SetBitMap.
    if (!HasBitmap && UseMinSize) {
        MinWidth = 10;
        MinHeight = 10;
    }
}

bool TExtShape::SetBitMap(const QString& ref, int mode) {
    QImage picture;
    // A failed load or an empty picture also drops any earlier picture, so the shape draws its
    // caption again.
    if (!LoadPictureBitmap(&picture, ref, mode) || picture.isNull()) {
        DelBitMap();
        return false;
    }
    Bitmap = picture;
    HasBitmap = true;
    // A non-stretching shape takes the picture's size and keeps it as its minimum; SetDragZone
    // gives it only the move zone, so it cannot be resized by dragging.
    if (!Stretch) {
        resize(Bitmap.size());
        MinWidth = static_cast<int16_t>(Bitmap.width());
        MinHeight = static_cast<int16_t>(Bitmap.height());
    }
    update();
    return true;
}

void TExtShape::DelBitMap() {
    Bitmap = QImage();
    HasBitmap = false;
    update();
}

void TExtShape::ShowBitMap(QPainter& p) {
    const int w = width(), h = height();
    // A marked picture is drawn inset by an eighth on each side so the hatching shows around it:
    // an 80 by 40 shape draws it from (10,5) to (69,34).
    if (Marked)
        p.drawImage(QRect(QPoint(w / 8, h / 8), QPoint(w - w / 8 - 1, h - h / 8 - 1)), Bitmap);
    else if (Stretch)
        p.drawImage(QRect(QPoint(1, 1), QPoint(w - 2, h - 2)), Bitmap);
    else
        p.drawImage(QPoint(0, 0), Bitmap);
}

void TExtShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // 1. Marked shapes are hatched with a dotted outline; the outline tells pictures apart.
    QPen pen(Qt::black);
    if (Marked)
        pen.setStyle(Qt::DotLine);
    else if (!HasBitmap)
        pen.setStyle(Qt::SolidLine);
    else
        pen.setStyle(Stretch ? Qt::DashLine : Qt::NoPen);
    // 2. The rectangle.
    p.fillRect(rect(), Qt::white);
    p.setBrush(Marked ? QBrush(Qt::black, Qt::DiagCrossPattern) : QBrush(Qt::white));
    p.setPen(pen);
    DrawRectangle(p, 0, 0, width(), height());
    // 3. Picture or caption.
    if (HasBitmap) {
        ShowBitMap(p);
        // A picture shape draws no caption.
        return;
    }
    TWinFont font;
    font.Family = QStringLiteral("MS Sans Serif");
    font.SetSize(CaptionSize);
    font.Bold = true;
    TCanvasText c(p, font);
    c.TextOut((width() - c.TextWidth(CaptionText)) / 2, c.TextHeight(QStringLiteral("W")) / 4,
              CaptionText);
}

void TExtShape::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    // The pressed shape goes above its siblings, so it stays visible while dragged.
    raise();
    if (button == Qt::LeftButton) {
        // The modifiers are compared for equality: Ctrl with Shift matches neither branch and
        // starts a drag.
        if (shift == Qt::ControlModifier) {
            Marked = !Marked;
            update();
        } else if (shift == Qt::ShiftModifier) {
            Q_EMIT OnShiftClick(this);
        } else {
            Q_EMIT OnDragStart(this);
            // The zone under the press decides the drag, whether or not the mouse moved over the
            // shape before (a window opened or a shape moved under a resting mouse).
            SetDragZone(*this, x, y);
            Dragging = true;
            // StartLeft and StartTop hold the shape's place in its parent; StartX and StartY hold
            // the press in the shape's own coordinates.
            StartLeft = this->x();
            StartX = x;
            StartTop = this->y();
            StartY = y;
        }
    } else if (button == Qt::RightButton) {
        Q_EMIT OnRightDown(this);
    }
}

void TExtShape::MouseUp() {
    Dragging = false;
}

void TExtShape::keepOnDesktop(int x, int y) {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without any screen a 1024 by 768 desk is assumed.
    const QSize desk = s ? s->geometry().size() : QSize(1024, 768);
    int left = this->x(), top = this->y();
    // Each clamp also sets the start point to the current mouse position, so the next move is
    // measured from the clamped place and the shape does not jump back.
    if (top <= 0) {
        top = 1;
        StartY = y;
    }
    // The bottom edge is kept at least 80 pixels above the desk's bottom edge.
    if (top + height() + 80 > desk.height()) {
        top = desk.height() - height() - 80;
        StartY = y;
    }
    if (left <= 0) {
        left = 1;
        StartX = x;
    }
    if (left + width() >= desk.width()) {
        left = desk.width() - width() - 1;
        StartX = x;
    }
    move(left, top);
    StartLeft = left;
    StartTop = top;
}

void TExtShape::MouseMove(int x, int y) {
    LastSender = this;
    if (!Dragging) {
        // Outside a drag DragMode drops to 0, then SetDragZone sets it again for the cursor.
        DragMode = 0;
        Q_EMIT OnHover(this);
        SetDragZone(*this, x, y);
        return;
    }
    const QRect before = geometry();
    const int l0 = before.x(), t0 = before.y(), w0 = before.width(), h0 = before.height();
    switch (DragMode) {
        case 1: {
            // Moving the left edge moves the shape under the mouse, so StartX stays fixed. With
            // StartX 2, width 100 and the mouse at x -8, the width becomes 110 and the left edge
            // moves 10 pixels left.
            const int left = StartLeft + x - StartX;
            const int w = StartX + w0 - x;
            // A move that would go below the minimum is dropped, leaving the geometry and start
            // values as they were.
            if (w < MinWidth) break;
            setGeometry(left, t0, w, h0);
            StartLeft = left;
            break;
        }
        case 2: {
            // The right edge moves without moving the shape, so StartX follows the mouse: width
            // 100, StartX 98, x 108 give width 110 and StartX 108.
            const int w = w0 + x - StartX;
            if (w < MinWidth) break;
            resize(w, h0);
            StartX = x;
            break;
        }
        case 3: {
            const int top = StartTop + y - StartY;
            const int h = StartY + h0 - y;
            if (h < MinHeight) break;
            setGeometry(l0, top, w0, h);
            StartTop = top;
            break;
        }
        case 4: {
            const int h = h0 + y - StartY;
            if (h < MinHeight) break;
            resize(w0, h);
            StartY = y;
            break;
        }
        case 5:
            // The start values are read back from the actual position, then keepOnDesktop may
            // clamp the shape and move them again.
            move(StartLeft + x - StartX, StartTop + y - StartY);
            StartLeft = this->x();
            StartTop = this->y();
            keepOnDesktop(x, y);
            break;
        default:
            break;
    }
    // A room controller without a picture keeps the proportions of its display.
    if (!HasBitmap && IsRoomController(TypeCode) && width() < 4.5 * height())
        resize(roundInt(height() * 4.5), height());
    // A side below 5 pixels, from any drag or from the room controller's proportions, is undone:
    // the old geometry comes back and the start values are set to the current mouse position.
    if (width() < 5 || height() < 5) {
        setGeometry(before);
        StartLeft = this->x();
        StartX = x;
        StartTop = this->y();
        StartY = y;
    }
}

void TExtShape::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    MouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
}

void TExtShape::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    MouseMove(pos.x(), pos.y());
}

void TExtShape::mouseReleaseEvent(QMouseEvent*) {
    MouseUp();
}

void TExtShape::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) Q_EMIT OnDblClick(LastSender ? LastSender : this);
}

// ---- TExtListBox ---------------------------------------------------------------------------

int DropTargetRow(int selected, int rowUnder, int count) {
    // rowUnder is the row under the pointer, or count when below the last row. Taking the selected
    // row out first moves later rows up, so a downward move subtracts 1. With rows 0 to 4, moving
    // row 1 onto row 3 gives target 2, and the item lands just before old row 3; a drop below all
    // rows gives 4, the end.
    int target = rowUnder;
    if (selected < target) target -= 1;
    target = std::min(target, count - 1);
    // An empty list makes the target -1, which DropAt ignores.
    return target < 0 ? -1 : target;
}

TExtListBox::TExtListBox(QWidget* parent) : QListWidget(parent) {
    // With copy as the default the view never deletes the dragged row itself; dropEvent moves it.
    setDefaultDropAction(Qt::CopyAction);
}

void TExtListBox::SetAutoDrag(bool on) {
    setDragEnabled(on);
    setAcceptDrops(on);
    // Drops arrive at the viewport, so it has to accept them as well.
    viewport()->setAcceptDrops(on);
    setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

void TExtListBox::DropAt(const QPoint& pos) {
    const int selected = currentRow();
    if (selected < 0) return;
    const QModelIndex under = indexAt(pos);
    const int target = DropTargetRow(selected, under.isValid() ? under.row() : count(), count());
    // With no current row, or no change of place, nothing moves.
    if (target < 0 || target == selected) return;
    QListWidgetItem* item = takeItem(selected);
    insertItem(target, item);
    setCurrentRow(target);
}

void TExtListBox::dragEnterEvent(QDragEnterEvent* e) {
    // Only drags started in this list are accepted; dropEvent refuses any other source.
    if (e->source() == this)
        e->acceptProposedAction();
    else
        e->ignore();
}

void TExtListBox::dragMoveEvent(QDragMoveEvent* e) {
    if (e->source() == this)
        e->acceptProposedAction();
    else
        e->ignore();
}

void TExtListBox::dropEvent(QDropEvent* e) {
    if (e->source() != this) {
        e->ignore();
        return;
    }
    DropAt(e->position().toPoint());
    // The move is done here; the view must not remove or copy anything itself.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
}

// ---- TClickPanel ---------------------------------------------------------------------------

namespace {
// The run view's click rule for both kinds of control: every press and release is reported with
// the control as sender, and the left button pressed and released on the control is a click.
template <class Control>
void ReportClickPress(Control* c, bool& pressed, const QMouseEvent* e) {
    // Only the left button arms a click; other buttons are reported but never click.
    if (e->button() == Qt::LeftButton) pressed = true;
    Q_EMIT c->MouseDown(c, e->button(), e->modifiers(), e->position().toPoint());
}

template <class Control>
void ReportClickRelease(Control* c, bool& pressed, const QMouseEvent* e) {
    // The click is decided before pressed is cleared: a release outside the control still sends
    // MouseUp but no Click.
    const bool click =
        e->button() == Qt::LeftButton && pressed && c->rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton) pressed = false;
    Q_EMIT c->MouseUp(c, e->button(), e->modifiers(), e->position().toPoint());
    // Click follows MouseUp, so handlers see the release first.
    if (click) Q_EMIT c->Click(c);
}
}  // namespace

TClickPanel::TClickPanel(QWidget* parent) : QFrame(parent) {}

void TClickPanel::mousePressEvent(QMouseEvent* e) {
    ReportClickPress(this, pressed_, e);
}

void TClickPanel::mouseReleaseEvent(QMouseEvent* e) {
    ReportClickRelease(this, pressed_, e);
}

TClickImage::TClickImage(QWidget* parent) : TImage(parent) {}

void TClickImage::mousePressEvent(QMouseEvent* e) {
    ReportClickPress(this, pressed_, e);
}

void TClickImage::mouseReleaseEvent(QMouseEvent* e) {
    ReportClickRelease(this, pressed_, e);
}

// ---- TEPanel -------------------------------------------------------------------------------

TEPanel::TEPanel(QWidget* parent) : TClickPanel(parent) {}

void TEPanel::SetTitle(const QString& text) {
    Title = text;
    update();
}

void TEPanel::SetValueText(const QString& text) {
    ValueText = text;
    update();
}

void TEPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // 1. The panel itself.
    DrawPanelBase(p, rect(), PanelFaceColor(), BevelOuter, BevelInner, BevelWidth);
    // 2. No value, and "<<" as a line break (kept in the stored text).
    const QString noValue = QStringLiteral("-99999999") + FmtSettings.DecimalSeparator + u'0';
    // The exact text, built with the current decimal separator, is replaced in ValueText itself,
    // so the dashes stay after this paint.
    if (ValueText == noValue) ValueText = QStringLiteral("---");
    ValueText.replace(QStringLiteral("<<"), QStringLiteral("\r"));
    // brk is the position just after the first break, or 0 when there is none, so brk > 0 means
    // the value has rows.
    const int brk = ValueText.indexOf(u'\r') + 1;
    // 3. The starting font.
    TWinFont font;
    font.SetSize(8);
    font.Bold = true;
    TCanvasText c(p, font);
    // 4. and 5. Title row, tall or small panel.
    const bool titleRow = !(!Title.isEmpty() && (Title.endsWith(u'.') || Title.startsWith(u'*')));
    bool tall = false, small = false;
    if (titleRow) {
        // A panel at least 2.1 text heights high is tall: for a text height of 13 it needs 28
        // pixels. A tall panel widens to fit a wider title.
        if (height() >= 2.1 * c.TextHeight()) {
            tall = true;
            if (c.TextWidth(Title) > width()) resize(c.TextWidth(Title), height());
        } else {
            small = true;
        }
    }
    const int W = width(), H = height();
    // 6. A text with line breaks keeps its font from now on.
    if (brk > 0) FitFont = false;
    // 7. Font fitting.
    TWinFont& f = c.Font();
    if (FitFont) {
        f.Family = QStringLiteral("Arial");
        c.Apply();
        if (small || !titleRow) {
            // Without a title row, or on a small panel, the font starts at nearly the panel's
            // height and shrinks until the value fits the width and the height less 4; from 15
            // down it is no longer bold, and it stops at 6.
            f.Height = H - c.TextHeight() / 4;
            c.Apply();
            while ((c.TextWidth(ValueText) > W || c.TextHeight() > H - 4) && f.Height > 6) {
                if (f.Height < 16) f.Bold = false;
                f.Height -= 1;
                c.Apply();
            }
        } else {
            // With a title the start is half the height, or a share for PanelRo rows: height 60
            // and PanelRo 3 give 60/5-2 = 10. It shrinks by 2 above 18 and by 1 below, down to 8.
            f.Height = PanelRo <= 0 ? H / 2 : H / (PanelRo + 2) - 2;
            c.Apply();
            while ((c.TextWidth(Title) > W - H / 2 || H < 2 * c.TextHeight() + H / 4) &&
                   f.Height > 8) {
                f.Height -= f.Height < 18 ? 1 : 2;
                c.Apply();
            }
        }
    }
    // 8. Title above a grey rule.
    if (tall) {
        const int th = c.TextHeight();
        const int d = th / 3;
        p.setPen(ColorFromBGR(kGrey));
        // The grey rule lies a third of a text height below the title row.
        p.drawLine(3, th + d, W - 3, th + d);
        c.TextOut((W - c.TextWidth(Title)) / 2, th / 3, Title);
    }
    // 9. and 10. Rows of the value.
    int i = titleRow ? 1 : 0;
    // Rows are drawn when a row count is set, when the value has breaks, or on a small panel;
    // otherwise the value is one line.
    if (PanelRo != 0 || brk > 0 || small) {
        QString rest = ValueText;
        // i starts at 1 with a title row, so PanelRo 3 draws 3 rows under a title and 4 without
        // one.
        while (!rest.isEmpty() && (PanelRo == 0 || PanelRo >= i)) {
            const int at = rest.indexOf(u'\r');
            QString line = at < 0 ? rest : rest.left(at);
            rest = at < 0 ? QString() : rest.mid(at + 1);
            // A row longer than PanelCh characters is cut: with PanelCh 5, "ABCDEFGH" shows
            // "ABCDE", and "FGH" becomes the next row, keeping the break that followed.
            if (PanelCh > 0 && line.size() > PanelCh) {
                // The overflow becomes the next row.
                rest = line.mid(PanelCh) + (at < 0 ? QString() : QStringLiteral("\r")) + rest;
                line = line.left(PanelCh);
            }
            if (small) {
                const int at4 = f.Height <= 0 || f.Height > 17 ? 4 : 2;
                c.TextOut(at4, at4, line);
            } else if (!titleRow && FitFont) {
                if (H < c.TextHeight() + f.Height) {
                    f.Height = H - c.TextHeight() / 2;
                    c.Apply();
                }
                c.TextOut(c.TextWidth(QStringLiteral("W")) / 2, c.TextHeight() / 4, line);
            } else {
                // Each row is one text height below the one before, starting under the title row.
                c.TextOut(c.TextWidth(QStringLiteral("W")), c.TextHeight() * i + c.TextHeight() / 3,
                          line);
            }
            ++i;
        }
        // The multi-row path ends the paint; the single-line fitting below does not run.
        return;
    }
    // 11. One line.
    while (c.TextWidth(ValueText) > W - c.TextWidth(QStringLiteral("HI")) && f.Size() >= 6) {
        // Below 8 points the font is no longer bold; the loop can end at 5 points.
        if (f.Size() < 8) f.Bold = false;
        f.SetSize(f.Size() - 1);
        c.Apply();
    }
    const int th = c.TextHeight();
    const int x = (W - c.TextWidth(ValueText)) / 2;
    if (!titleRow) {
        if (H < th - th / 4) {
            const int y = H - th / 2;
            if (y < f.Height) {
                f.Height = y;
                c.Apply();
            }
        }
        c.TextOut((W - c.TextWidth(ValueText)) / 2, (H - c.TextHeight()) / 2, ValueText);
    } else if (H >= 2.8 * th) {
        // A panel at least 2.8 text heights high places the value at mid-height plus 5, but never
        // above 1.5 text heights plus 5.
        c.TextOut(x, std::max(th * 3 / 2 + 5, H / 2 + 5), ValueText);
    } else {
        c.TextOut(x, th * 3 / 2, ValueText);
    }
}

// ---- TEGauge -------------------------------------------------------------------------------

TEGauge::TEGauge(QWidget* parent) : TClickPanel(parent) {
    // The gauge stays hidden until ShowGauge.
    hide();
}

void TEGauge::SetValue(int value) {
    value_ = value;
    update();
}

TWinFont TEGauge::fittedFont() const {
    TWinFont font;
    font.SetSize(9);
    font.Bold = true;
    if (!AutoSize) return font;
    // With AutoSize a font less than a quarter of the height grows to a fifth of it: height 60
    // gives 12 points. It then shrinks, no longer bold, until the header fits, down to 5.
    if (4 * font.Size() < height()) font.SetSize(height() / 5);
    // A header of "*" means no header, so only the empty string is measured.
    const QString header = Header == QStringLiteral("*") ? QString() : Header;
    // A vertical gauge lets the header reach three times its width.
    const int limit = Direction == 1 ? 3 * width() : width() - 3 * FrameInset;
    while (QFontMetrics(font.ToQFont()).horizontalAdvance(header) > limit && font.Size() > 5) {
        font.Bold = false;
        font.SetSize(font.Size() - 1);
    }
    return font;
}

void TEGauge::computeHeader(const TWinFont& font) {
    HeaderHeight = QFontMetrics(font.ToQFont()).height() + 4;
    // The bar starts below the header only on a horizontal gauge that has one.
    BarTop =
        Header != QStringLiteral("*") && Direction == 0 ? HeaderHeight + FrameInset : FrameInset;
}

void TEGauge::ShowGauge() {
    FrameInset = 2 * 2 + 1;
    computeHeader(fittedFont());
    show();
    update();
}

QString TEGauge::ValueTextOf() const {
    double shown = value_;
    QString text;
    switch (Kind) {
        case ' ':
            return QString();
        case 'W':
            // For 'W' the value is a scaled integer: Decimals 2 turns 1234 into 12.34, with '.'
            // replaced by DecimalSep.
            shown = value_ / std::pow(10.0, Decimals);
            text = FloatToFixedWidth(shown, 9, Decimals).replace(u'.', DecimalSep);
            break;
        case 'P':
            // A range that ends at zero has no percentage.
            if (MaxValue == 0) return QStringLiteral("----");
            // The percentage is of MaxValue, not of the range: 50 with MaxValue 200 shows "25 %".
            shown = value_ * 100.0 / MaxValue;
            text = FloatToFixedWidth(shown, 9, 0).trimmed() + QStringLiteral(" %");
            break;
        default:
            text = FloatToFixedWidth(shown, 9, 0);
            break;
    }
    if (shown < -9999999) return QStringLiteral("----");
    // The text gets a space on each side and then the unit.
    return u' ' + text.trimmed() + u' ' + UnitText;
}

void TEGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int W = width(), H = height(), fi = FrameInset;
    // 1. Frame, header rule, bar colour.
    const QColor face = PanelFaceColor();
    DrawPanelBase(p, rect(), face, TBevel::Raised, TBevel::Lowered, 2);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    p.setBrush(face);
    DrawRectangle(p, fi, fi, W - fi, H - fi);
    p.drawLine(fi, BarTop, W - fi - 1, BarTop);
    int32_t bar = BkColor;
    // 2. An empty range shows nothing more.
    if (MinValue >= MaxValue) return;
    // 3. Clamp with the overflow mark.
    int v = value_ < -9999999 ? 0 : value_;
    // o moves the bar's end 2 pixels past the limit as the mark of a clamped value.
    int o = 0;
    if (v > MaxValue) {
        v = MaxValue;
        o = 2;
    } else if (v < MinValue) {
        v = MinValue;
        o = -2;
    }
    // 4. Scale.
    const bool horizontal = Direction == 0;
    const int L = (horizontal ? W : H) - 2 * (fi + 2);
    // scale is pixels per unit: width 125 with FrameInset 5 gives L 111, and a range of 0 to 100
    // gives 1.11.
    const double scale = static_cast<double>(L) / (static_cast<double>(MaxValue) - MinValue);
    const int bottom = H - fi - 2;
    auto fillBar = [&](int x1, int y1, int x2, int y2) {
        p.setBrush(ColorFromBGR(bar));
        DrawRectangle(p, x1, y1, x2, y2);
    };
    if (MinValue < 0 && 0 < MaxValue) {
        // 5. Through zero: negative values swap blue and red.
        if (v < 0) bar = bar == kBlue ? kRed : bar == kRed ? kBlue : bar;
        if (horizontal) {
            // The zero line lies |MinValue| units from the bar's start: range -50 to 50 with L 100
            // gives scale 1 and z 57.
            const int z = roundInt(std::abs(MinValue) * scale + fi + 2);
            p.drawLine(z, BarTop, z, H - fi);
            int e = roundInt(z + v * scale);
            // The overflow mark is added only to a bar that has length.
            if (e != z) e += o;
            if (v >= 0)
                fillBar(z, BarTop + 2, e, bottom);
            else
                fillBar(e, BarTop + 2, z + 1, bottom);
        } else {
            // Vertically the bar's start is at the bottom, so zero is |MinValue| units above it
            // and positive values grow upward.
            const int z = roundInt(L + fi + 2 - std::abs(MinValue) * scale);
            p.drawLine(fi, z, W - fi, z);
            int e = roundInt(z - v * scale);
            if (e != z) e -= o;
            if (v >= 0)
                fillBar(fi + 2, z + 1, W - fi - 2, e);
            else
                fillBar(fi + 2, e, W - fi - 2, z);
        }
    } else if (MinValue >= 0) {
        // 6. From the minimum up.
        if (horizontal) {
            const int s = fi + 2;
            int e = roundInt(s + (v - MinValue) * scale);
            if (e != s) e += o;
            fillBar(s, BarTop + 2, e, bottom);
        } else {
            const int s = L + fi + 2;
            int e = roundInt(s - (v - MinValue) * scale);
            if (e != s) e -= o;
            fillBar(fi + 2, s, W - fi - 2, e);
        }
    } else {
        // 7. Entirely below zero: from the maximum down.
        if (horizontal) {
            // A range entirely below zero fills from the maximum's end back by |v - MaxValue|
            // units.
            const int s = L + fi + 2;
            int e = roundInt(s - std::abs(static_cast<double>(v) - MaxValue) * scale);
            if (e != s) e += o;
            fillBar(e, BarTop + 2, s, bottom);
        } else {
            const int s = fi + 2;
            int e = roundInt(s + std::abs(static_cast<double>(v) - MaxValue) * scale);
            if (e != s) e -= o;
            fillBar(fi + 2, s, W - fi - 2, e);
        }
    }
    // 8. Font fitted to the gauge; header measures follow it.
    TWinFont font = fittedFont();
    // The header measures are taken again from the font fitted now, as the size may have changed
    // since ShowGauge.
    computeHeader(font);
    TCanvasText c(p, font);
    // 9. Value text on the panel colour.
    const QString text = ValueTextOf();
    if (!text.isEmpty()) {
        const bool bold = font.Bold;
        c.Font().Bold = false;
        c.Apply();
        const int tw = c.TextWidth(text);
        // On a vertical gauge a value text not narrower than the width less 4 is left out.
        if (horizontal || tw < W - 4)
            c.TextOut(W / 2 - tw / 2, BarTop + (H - BarTop) / 2 - HeaderHeight / 2, text, &face);
        c.Font().Bold = bold;
    }
    // 10. Header.
    if (Header != QStringLiteral("*")) {
        c.Font().Bold = font.Bold;
        c.Apply();
        const int tw = c.TextWidth(Header);
        if (horizontal || tw < W - 4) c.TextOut((W - tw) / 2, fi + 2, Header, &face);
    }
}

// ---- TExtMemo ------------------------------------------------------------------------------

int LineIndexIn(const QStringList& lines, int line) {
    if (line < 0 || line >= lines.size()) return -1;
    int pos = 0;
    for (int i = 0; i < line; ++i) pos += lines[i].size() + 2;
    return pos;
}

int LineFromCharIn(const QStringList& lines, int position) {
    int start = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int next = start + lines[i].size() + 2;
        if (position < next) return i;
        start = next;
    }
    // A position past the end gives the last line; an empty list gives 0.
    return std::max(0, static_cast<int>(lines.size()) - 1);
}

namespace {
QStringList memoLines(const QPlainTextEdit& memo) {
    QStringList lines;
    // Each text block is one line; wrapping does not split it.
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next()) lines << b.text();
    return lines;
}
}  // namespace

TExtMemo::TExtMemo(QWidget* parent) : QPlainTextEdit(parent) {}

int TExtMemo::LineIndex(int line) const {
    // A negative line means the caret's line.
    if (line < 0) line = textCursor().blockNumber();
    return LineIndexIn(memoLines(*this), line);
}

int TExtMemo::LineFromChar(int position) const {
    if (position < 0) return textCursor().blockNumber();
    return LineFromCharIn(memoLines(*this), position);
}

int16_t TExtMemo::LineLength(int position) const {
    const QStringList lines = memoLines(*this);
    const int line = position < 0 ? textCursor().blockNumber() : LineFromCharIn(lines, position);
    // An empty memo gives length 0.
    return line < lines.size() ? static_cast<int16_t>(lines[line].size()) : 0;
}

int TExtMemo::CaretPosition() const {
    const QTextCursor cursor = textCursor();
    // The offset counts 2 per line break, not the document's own position: at the start of a third
    // line after "ab" and "cde" it is 9, where the document counts 7.
    return LineIndexIn(memoLines(*this), cursor.blockNumber()) + cursor.positionInBlock();
}
