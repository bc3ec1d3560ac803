// TImage: a picture control that shows one picture unscaled, centred or stretched (optionally
// keeping its proportions), with pure blue shown as transparent when asked.
#pragma once

#include <QImage>
#include <QWidget>

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);
    void Clear() { SetPicture(QImage()); }

    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool on);
    void SetCenter(bool on);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);

    // Where the picture is drawn inside the control.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QImage shown_;  // the picture with the transparent colour keyed out, when transparent
    bool stretch_ = false;
    bool proportional_ = false;
    bool center_ = false;
    bool transparent_ = false;
    void rebuild();
    // One of the placement rules (stretch, proportional, centre) set, and the picture redrawn.
    void setPlacement(bool& rule, bool on);
};
