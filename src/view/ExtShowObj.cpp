// The object frame of the run view: its state picture or state box, and the paint of the name and
// the state text.
#include "view/ExtShowObj.h"

#include <QFontMetrics>
#include <QPainter>

#include "model/Colors.h"
#include "model/DateTime.h"
#include "model/ListHelpers.h"
#include "view/Pictures.h"

namespace {
constexpr int kNameGap = 3;             // pixels between the name's end and the picture or box
constexpr int kBoxBevel = 1;            // the state box's raised edge
constexpr int kLeastCaptionPoints = 6;  // a state text is never drawn smaller than this
}  // namespace

TWinFont TPnlPanel::CaptionFont() const {
    // The box is a square beside the name: a state text wider than it is drawn smaller, as far as
    // it stays legible, instead of losing its ends under the bevel.
    TWinFont font = Font;
    const int room = width() - 2 * (kBoxBevel + 1);
    while (QFontMetrics(font.ToQFont()).horizontalAdvance(Caption) > room &&
           font.Size() > kLeastCaptionPoints)
        font.SetSize(font.Size() - 1);
    return font;
}

QString TPnlPanel::ShownCaption() const {
    // Too long even at the least size: cut at the end with "…", not at both edges of the box.
    const int room = width() - 2 * (kBoxBevel + 1);
    return QFontMetrics(CaptionFont().ToQFont()).elidedText(Caption, Qt::ElideRight, room);
}

void TPnlPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawPanelBase(p, rect(), ColorFromBGR(Color), TBevel::Raised, TBevel::None, kBoxBevel);
    TCanvasText c(p, CaptionFont());
    const QString shown = ShownCaption();
    // The whole text as the box's tip where it had to be cut.
    setToolTip(shown == Caption ? QString() : Caption);
    c.TextOut((width() - c.TextWidth(shown)) / 2, (height() - c.TextHeight()) / 2, shown);
}

TPnlValueBox::TPnlValueBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ValueBox"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TPnlValueBox::Place(const QRect& bounds, const QString& text, const TWinFont& font,
                         int textLeft) {
    const bool changed = Text != text || TextLeft != textLeft || Font.Family != font.Family ||
                         Font.Height != font.Height || Font.Bold != font.Bold ||
                         Font.Color != font.Color;
    Text = text;
    Font = font;
    TextLeft = textLeft;
    // A move or resize paints the box by itself.
    if (geometry() != bounds)
        setGeometry(bounds);
    else if (changed)
        update();
    raise();
}

void TPnlValueBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor blue = ColorFromBGR(kBlue);
    p.fillRect(rect(), blue);
    TCanvasText c(p, Font);
    c.TextOut(TextLeft, 0, Text, &blue);
}

TEObjPnl::TEObjPnl(QWidget* parent) : TClickPanel(parent) {
    setCursor(Qt::PointingHandCursor);
}

void TEObjPnl::AddStateControl(int16_t textWidth, int16_t textHeight, uint8_t kind) {
    // 1. Tall enough for two rows of text.
    StateKind = kind;
    const int least = static_cast<int>(Round(textHeight * 2.2));
    if (height() < least) resize(width(), least);
    // 2. The child.
    QWidget* child = nullptr;
    if (kind == 1)
        child = StateImage = new TPnlImage(this);
    else if (kind == 2)
        child = StateBox = new TPnlPanel(this);
    else
        return;
    // 3. A square, inset by an eighth of the height.
    child->setCursor(cursor());
    const int top = height() / 8;
    const int side = height() - 2 * top;
    // 4. Room for the name beside it.
    if (width() < textWidth)
        resize(kind == 1 ? textWidth + side : textWidth + side + textHeight, height());
    // 5. Right-aligned with the same margin as at the top.
    child->setGeometry(width() - top - side, top, side, side);
    // 6. and 7. Look and clicks.
    auto relay = [this](QWidget* sender) { Q_EMIT Click(sender); };
    if (kind == 1) {
        StateImage->SetCenter(true);
        StateImage->SetProportional(true);
        StateImage->SetTransparent(true);
        StateImage->ObjIndex = ObjIndex;
        connect(StateImage, &TPnlImage::Click, this, relay);
        // Made after the picture, and so above it; placed by the paint, which knows the font.
        ValueBox = new TPnlValueBox(this);
        ValueBox->setGeometry(0, 0, 0, 0);
        ValueBox->show();
    } else {
        StateBox->Font.Height = height() / 3;
        StateBox->Font.Bold = true;
        StateBox->ObjIndex = ObjIndex;
        connect(StateBox, &TPnlPanel::Click, this, relay);
    }
    child->show();
}

void TEObjPnl::SetState(int16_t index) {
    Title = ObjName;
    StateIndex = index;
    ShowState();
    update();
}

bool TEObjPnl::ShowValue(const TObjRedraw& redraw) {
    if (!ShowsValue(redraw.Obj.OArt)) return IsTextOrButton(redraw.Obj.OArt);
    SetState(static_cast<int16_t>(redraw.Int));
    return true;
}

void TEObjPnl::ShowState() {
    const QString n = QString::number(StateIndex + 1);
    StateText = GetKeyValue(n + QStringLiteral("Z:"), StateList);
    if (StateKind == 1 && StateImage) {
        QImage picture;
        LoadPictureBitmap(&picture, GetKeyValue(n + QStringLiteral("B:"), PictureList), 1);
        StateImage->SetPicture(picture);
        const bool fits =
            picture.height() <= StateImage->height() && picture.width() <= StateImage->width();
        StateImage->SetStretch(!fits);
    } else if (StateKind == 2 && StateBox) {
        StateBox->Caption = StateText;
        StateBox->Color = StateIndex == 1 ? kRed : kLime;
        StateBox->update();
    }
}

void TEObjPnl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // 1. The panel.
    DrawPanelBase(p, rect(), PanelFaceColor(), BevelOuter, BevelInner, BevelWidth);
    // 2. The name's font.
    TWinFont font;
    font.Height = height() / 3 - 3;
    font.Bold = true;
    font.Color = ColorFromBGR(kBlue);
    TCanvasText c(p, font);
    // 3. A long name widens the frame.
    if (c.TextWidth(Title) > width()) {
        int w = c.TextWidth(Title) + 15;
        if (StateKind == 1 && StateImage) w += StateImage->width();
        resize(w, height());
    }
    // 4. Or the font shrinks to leave room for the picture.
    while (c.TextWidth(Title) > width() - height() && c.Font().Height > 8) {
        c.Font().Height -= 1;
        c.Apply();
    }
    // 5. The name. It starts one text height in, so the widening above can leave its end under
    // the picture or box: the frame then grows until the name ends before it. The picture or box
    // keeps its place at the right edge, also after the widening above.
    const int th = c.TextHeight();
    if (QWidget* child = StateKind == 1   ? static_cast<QWidget*>(StateImage)
                         : StateKind == 2 ? static_cast<QWidget*>(StateBox)
                                          : nullptr) {
        const auto keepRight = [this, child] {
            child->move(width() - child->y() - child->width(), child->y());
        };
        keepRight();
        const int nameEnd = th + c.TextWidth(Title) + kNameGap;
        if (nameEnd > child->x()) {
            resize(width() + nameEnd - child->x(), height());
            keepRight();
        }
    }
    c.TextOut(th, (height() - th) / 3 - 3, Title);
    // 6. The state text in a blue box under a picture, above the picture.
    if (StateKind == 1 && ValueBox) {
        const int w = c.TextWidth(StateText.size() > 3 ? StateText : QStringLiteral("2222"));
        const int left = (width() - w) / 2, top = height() - th - th / 2;
        TWinFont white = c.Font();
        white.Color = Qt::white;
        ValueBox->Place(QRect(left, top, w + 6, th + 3), StateText, white,
                        3 + (w - c.TextWidth(StateText)) / 2);
    }
    // 7. The value style stays on the canvas.
    c.Font().Bold = ValueBold;
}
