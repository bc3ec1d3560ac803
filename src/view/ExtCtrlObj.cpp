// TEActPanel and its shape buttons: the device picture, the buttons' looks at rest, set,
// blinking, pressed and long-pressed, and the report of each release to the owner.
#include "view/ExtCtrlObj.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "model/Colors.h"
#include "view/Image.h"
#include "view/Named.h"

namespace {

// Blink lengths and the long-press count are both measured in these ticks, so a blink of 5 ticks
// lasts about half a second.
constexpr int kTickMs = 100;
// The press turns long on the 11th tick, about 1.1 s after it began.
constexpr int kLongPressTicks = 10;

}  // namespace

TShapeBtnRec InitShapeBtnRec() {
    return TShapeBtnRec{};
}

// ---- TShape -------------------------------------------------------------------------------------

TShape::TShape(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    // The background stays see-through, so the device picture shows around the shape and through
    // an unfilled one.
    setAttribute(Qt::WA_TranslucentBackground);
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is drawn only when its style is not clear, its mode not nop and its width above
    // zero; the brush is drawn when the button is lit or its style is solid; with neither, nothing
    // is painted.
    const bool pen = PenStyle != kPenClear && PenMode != kPenModeNop && PenWidth > 0;
    const bool brush = Filled || BrushStyle == kBrushSolid;
    if (!pen && !brush) return;
    p.setPen(pen ? QPen(QColor(Qt::black), PenWidth) : QPen(Qt::NoPen));
    p.setBrush(brush ? QBrush(ColorFromBGR(BrushColor)) : QBrush(Qt::NoBrush));
    // The rectangle shrinks by half the pen width, rounded up, so the stroke stays inside the
    // widget: a pen of 3 gives an inset of 2.
    const int inset = pen ? (PenWidth + 1) / 2 : 0;
    QRect r = rect().adjusted(inset, inset, -inset, -inset);
    switch (Shape) {
        case kShapeSquare:
        case kShapeRoundSquare:
        case kShapeCircle: {
            // Square kinds use the largest centred square: a 20×12 rectangle gives side 12, moved
            // 4 to the right.
            const int side = std::min(r.width(), r.height());
            r = QRect(r.x() + (r.width() - side) / 2, r.y() + (r.height() - side) / 2, side, side);
            break;
        }
        default:
            break;
    }
    switch (Shape) {
        case kShapeRoundRect:
        case kShapeRoundSquare:
            // The corner radius is a quarter of the drawn width and height.
            p.drawRoundedRect(r, r.width() / 4.0, r.height() / 4.0);
            break;
        case kShapeEllipse:
        case kShapeCircle:
            p.drawEllipse(r);
            break;
        default:
            p.drawRect(r);
            break;
    }
}

void TShape::mousePressEvent(QMouseEvent* event) {
    // The event is accepted so that the press is not passed on to the panel underneath.
    event->accept();
    Q_EMIT Pressed(this);
}

void TShape::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    Q_EMIT Released(this);
}

// ---- TEActPanel ---------------------------------------------------------------------------------

TEActPanel::TEActPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);  // no outer bevel
    // One timer serves both the blink countdowns and the long-press count; TimerTick stops it when
    // neither needs it.
    Timer = new QTimer(this);
    Timer->setInterval(kTickMs);
    connect(Timer, &QTimer::timeout, this, &TEActPanel::TimerTick);
}

TEActPanel::~TEActPanel() = default;

void TEActPanel::SetBitmap(const QImage& bitmap) {
    // The image widget is made on the first call only; later calls replace its picture.
    if (!Image) {
        Image = named(new TImage(this), "Image");
        HasImage = true;
    }
    Image->setGeometry(contentsRect());
    Image->SetPicture(bitmap.copy());
    Image->SetTransparent(true);
    Image->show();
    // The picture goes to the bottom and every button is raised, so the buttons stay on top
    // whether SetBitmap comes before or after AddShapeBtn.
    Image->lower();
    for (TShapeInfo& info : Buttons) info.Shape->raise();
}

int TEActPanel::AddShapeBtn(const TShapeBtnRec& rec) {
    TShapeInfo info;
    info.Rec = rec;
    const int index = static_cast<int>(Buttons.size());
    // An id of 0 becomes the list index, so ids can repeat; IndexOfId then finds the first match.
    if (info.Rec.Id == 0) info.Rec.Id = static_cast<int16_t>(index);
    auto* shape = new TShape(this);
    shape->setObjectName(QStringLiteral("Shape%1").arg(index));
    shape->setGeometry(rec.Left, rec.Top, rec.Width, rec.Height);
    shape->Shape = rec.Shape;
    shape->PenStyle = rec.PenStyle;
    shape->PenMode = rec.PenMode;
    shape->PenWidth = rec.PenWidth;
    shape->BrushColor = rec.NormalColor;
    shape->BrushStyle = rec.BrushStyle;
    // Tag is the list index that shapeDown and shapeUp use to find this button's TShapeInfo.
    shape->Tag = index;
    // A new button follows the panel's hidden state.
    shape->setVisible(!Hidden);
    shape->raise();
    connect(shape, &TShape::Pressed, this, &TEActPanel::shapeDown);
    connect(shape, &TShape::Released, this, &TEActPanel::shapeUp);
    info.Shape = shape;
    Buttons.append(info);
    return index;
}

int TEActPanel::IndexOfId(int id) const {
    for (int i = 0; i < Buttons.size(); ++i)
        if (Buttons[i].Rec.Id == id) return i;
    return -1;
}

void TEActPanel::SetShapeBtnColor(int index, int32_t bgr) {
    // An invalid index, such as the -1 that IndexOfId gives for an unknown id, is ignored.
    if (!valid(index)) return;
    TShapeInfo& info = Buttons[index];
    TShape* s = info.Shape;
    // A coloured button shows even on a hidden panel and gets a visible pen when its record's pen
    // is clear or nop; the zeroed BlinkCount ends any blink, so it stays lit until reset.
    s->setVisible(true);
    if (s->PenStyle == kPenClear) s->PenStyle = kPenSolid;
    if (s->PenMode == kPenModeNop) s->PenMode = kPenModeCopy;
    s->BrushColor = bgr;
    s->Filled = true;
    info.BlinkCount = 0;
    s->Restyle();
}

void TEActPanel::SetShapeBtn(int index) {
    if (valid(index)) SetShapeBtnColor(index, Buttons[index].Rec.SetColor);
}

void TEActPanel::BlinkShapeBtn(int index, int ticks) {
    if (!valid(index)) return;
    SetShapeBtn(index);
    // With ticks of 0 or less, TimerTick skips the button, so it stays set.
    Buttons[index].BlinkCount = ticks;
    Timer->start();
}

void TEActPanel::toRest(TShapeInfo& info) {
    TShape* s = info.Shape;
    // At rest the record's pen and colour return; on a hidden panel the button is hidden again.
    if (Hidden) s->setVisible(false);
    s->BrushColor = info.Rec.NormalColor;
    s->PenStyle = info.Rec.PenStyle;
    s->PenMode = info.Rec.PenMode;
    s->Filled = false;
    info.BlinkCount = 0;
    s->Restyle();
}

void TEActPanel::ResetShapeBtn(int index) {
    if (valid(index)) toRest(Buttons[index]);
}

void TEActPanel::ActivateShapeBtn(int index, bool enabled) {
    if (valid(index)) Buttons[index].Shape->setEnabled(enabled);
}

bool TEActPanel::IsLit(int index) const {
    // A pressed button is filled too, so this is also true while a press is held.
    return valid(index) && Buttons[index].Shape->Filled && !Buttons[index].Shape->isHidden();
}

void TEActPanel::SetShapeBtnID(int id) {
    SetShapeBtn(IndexOfId(id));
}
void TEActPanel::SetShapeBtnColorID(int id, int32_t bgr) {
    SetShapeBtnColor(IndexOfId(id), bgr);
}
void TEActPanel::BlinkShapeBtnID(int id, int ticks) {
    BlinkShapeBtn(IndexOfId(id), ticks);
}
void TEActPanel::ActivateShapeBtnID(int id, bool enabled) {
    ActivateShapeBtn(IndexOfId(id), enabled);
}

void TEActPanel::HideShapeBtns() {
    Hidden = true;
    for (TShapeInfo& info : Buttons) info.Shape->setVisible(false);
}

void TEActPanel::ShowShapeBtns() {
    Hidden = false;
    for (TShapeInfo& info : Buttons) info.Shape->setVisible(true);
}

void TEActPanel::shapeDown(TShape* shape) {
    if (!valid(shape->Tag)) return;
    TShapeInfo& info = Buttons[shape->Tag];
    if (shape->PenStyle == kPenClear) shape->PenStyle = kPenSolid;
    if (shape->PenMode == kPenModeNop) shape->PenMode = kPenModeCopy;
    // The press widens the pen by one, which shapeUp takes back, and fills the button with the
    // pressed colour.
    shape->PenWidth += 1;
    shape->BrushColor = info.Rec.PressedColor;
    shape->Filled = true;
    shape->Restyle();
    info.LongPress = false;
    Timer->start();
    Pressing = true;
    PressTicks = 0;
    PressedShape = shape;
}

void TEActPanel::shapeUp(TShape* shape) {
    // A release counts only for the shape whose press was recorded.
    if (!valid(shape->Tag) || PressedShape != shape) return;
    TShapeInfo& info = Buttons[shape->Tag];
    shape->PenWidth -= 1;
    shape->BrushColor = info.Rec.NormalColor;
    shape->PenStyle = info.Rec.PenStyle;
    shape->PenMode = info.Rec.PenMode;
    shape->Filled = false;
    shape->Restyle();
    // A long press on id 7 reports 1007.
    const int code = info.Rec.Id + (info.LongPress ? kLongPressOffset : 0);
    // The press state is cleared before the signal, so TimerTick does not touch this shape again.
    Pressing = false;
    PressedShape = nullptr;
    // The owner handles the report before the release returns (it may rebuild the buttons).
    if (OwnerHandle) Q_EMIT Notify(WM_SHAPEBTNCLICK, PanelId, code);
}

void TEActPanel::TimerTick() {
    // The timer keeps running while a press is held or any blink still counts down.
    bool keep = Pressing;
    for (TShapeInfo& info : Buttons) {
        if (info.BlinkCount <= 0) continue;
        // A blink that reaches zero returns the button to rest; keep stays true for this tick, so
        // the timer stops on the next one.
        if (--info.BlinkCount == 0) toRest(info);
        keep = true;
    }
    if (Pressing && PressedShape && valid(PressedShape->Tag)) {
        ++PressTicks;
        TShapeInfo& info = Buttons[PressedShape->Tag];
        // The recolour happens once per press; the LongPress flag is what shapeUp reads to add the
        // offset.
        if (PressTicks > kLongPressTicks && !info.LongPress) {
            PressedShape->BrushColor = info.Rec.LongPressColor;
            PressedShape->Restyle();
            info.LongPress = true;
        }
    }
    if (!keep) Timer->stop();
}
