// The run view's object controls: one class per kind of control, each carrying the index of its
// object in the run's object list.
#pragma once

#include <QPushButton>
#include <cstdint>

#include "view/ExtShow.h"
#include "view/Extwin1.h"

// The kind characters of a run-view control.
namespace CtrlKind {
constexpr char None = ' ';
constexpr char Image = 'I';
constexpr char Panel = 'P';
constexpr char Gauge = 'G';
constexpr char Track = 'R';
constexpr char Button = 'B';
constexpr char Thermostat = 'H';
constexpr char ObjPanel = 'Q';
}  // namespace CtrlKind

// The index of the object whose control (or a part of it) sent a click; -1 for another sender.
inline int ObjIndexOf(const QWidget* sender) {
    const auto* indexed = dynamic_cast<const TObjIndexed*>(sender);
    return indexed ? indexed->ObjIndex : -1;
}

// The picture of an object's state on a view with a background picture.
class TPSImage : public TClickImage, public TObjIndexed {
    Q_OBJECT
public:
    using TClickImage::TClickImage;
};

// A text frame: title and value text.
class TPSPanel : public TEPanel, public TObjIndexed {
    Q_OBJECT
public:
    using TEPanel::TEPanel;
};

// A bar.
class TPSGauge : public TEGauge, public TObjIndexed {
    Q_OBJECT
public:
    using TEGauge::TEGauge;
};

// A slider.
class TPSTrackPnl : public TETrackPnl, public TObjIndexed {
    Q_OBJECT
public:
    using TETrackPnl::TETrackPnl;
};

// A button object ("Knopf").
class TPSButton : public QPushButton, public TObjIndexed {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};
