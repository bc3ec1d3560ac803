// The picture control: drawing rules for stretching, centring and the transparent colour.
// Pictures of the program and the user's files share one transparent colour, pure blue.
#include "view/Image.h"

#include <QPainter>

#include "view/Pictures.h"

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    rebuild();
}
void TImage::SetStretch(bool on) {
    setPlacement(stretch_, on);
}
void TImage::SetProportional(bool on) {
    setPlacement(proportional_, on);
}
void TImage::SetCenter(bool on) {
    setPlacement(center_, on);
}
void TImage::setPlacement(bool& rule, bool on) {
    rule = on;
    update();
}
void TImage::SetTransparent(bool on) {
    transparent_ = on;
    rebuild();
}

void TImage::rebuild() {
    shown_ = transparent_ ? WithTransparentBlue(picture_) : picture_;
    update();
}

QRect TImage::PictureRect() const {
    if (picture_.isNull()) return {};
    QSize size = picture_.size();
    if (stretch_) {
        if (!proportional_) return rect();
        size.scale(this->size(), Qt::KeepAspectRatio);
        // Proportional pictures sit in the middle, as a centred one does.
        return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    if (center_)
        return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    return QRect(QPoint(0, 0), size);
}

void TImage::paintEvent(QPaintEvent*) {
    if (shown_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(PictureRect(), shown_);
}
