// The run view's object controls: one class per kind of control, each carrying the index of its
// object in the run's object list and showing the object's value in its own way.
#pragma once

#include <QPushButton>
#include <cstdint>

#include "view/ExtShow.h"
#include "view/Extwin1.h"
#include "view/ObjControl.h"

// Red, Windows BGR: the no-answer frame, and the picture of a state whose file is missing.
constexpr int32_t kRunRedBgr = 0x0000FF;

// The index of the object whose control (or a part of it) sent a click; -1 for another sender.
inline int ObjIndexOf(const QWidget* sender) {
    const auto* indexed = dynamic_cast<const TObjIndexed*>(sender);
    return indexed ? indexed->ObjIndex : -1;
}

// The picture of an object's state on a view with a background picture.
class TPSImage : public TClickImage, public TObjControl {
    Q_OBJECT
public:
    using TClickImage::TClickImage;
    char ControlKind() const override { return CtrlKind::Image; }
    bool ShowValue(const TObjRedraw& redraw) override;
};

// A text frame: title and value text.
class TPSPanel : public TEPanel, public TObjControl {
    Q_OBJECT
public:
    using TEPanel::TEPanel;
    char ControlKind() const override { return CtrlKind::Panel; }
    bool ShowValue(const TObjRedraw& redraw) override;
};

// A bar.
class TPSGauge : public TEGauge, public TObjControl {
    Q_OBJECT
public:
    using TEGauge::TEGauge;
    char ControlKind() const override { return CtrlKind::Gauge; }
    bool ShowValue(const TObjRedraw& redraw) override;
    // The bar counts in units of its decimals: 10 to the power of `Decimals`.
    int64_t Factor() const;
};

// A slider.
class TPSTrackPnl : public TETrackPnl, public TObjControl {
    Q_OBJECT
public:
    using TETrackPnl::TETrackPnl;
    char ControlKind() const override { return CtrlKind::Track; }
    bool ShowValue(const TObjRedraw& redraw) override;
};

// A button object ("Knopf").
class TPSButton : public QPushButton, public TObjControl {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    char ControlKind() const override { return CtrlKind::Button; }
    bool ShowValue(const TObjRedraw& redraw) override;
};
