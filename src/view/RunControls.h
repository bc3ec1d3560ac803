// The run view's object controls: one class per kind of control, each carrying the index of its
// object in the run's object list, and the input dialog request that the run view hands to the
// window the shell provides.
#pragma once

#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QStringList>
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

// Input kinds of the run view's input dialog.
namespace RunInputKind {
constexpr int Cancelled = 0;
constexpr int Text = 10;
constexpr int Integer = 20;
constexpr int Real = 30;
constexpr int StateList = 90;
constexpr int ViewList = 100;
}  // namespace RunInputKind

// What the run view asks of the input dialog.
struct TRunInputRequest {
    int Kind = 0;
    QString Caption;
    QString Text;  // the text to edit
    int MaxLen = 64;
    QStringList Choices;
    int SelIndex = -1;
    int Symbol = -1;
    QPoint Pos;  // the dialog's top-left corner on the screen
};

// The input dialog as the run view sees it: shown without waiting, it answers through
// `TIntRunF::InputDone` (kind 0 after Cancel). The shell installs the real window.
class TRunInputPort {
public:
    virtual ~TRunInputPort() = default;
    virtual void Show(const TRunInputRequest& request) = 0;
    // Closes the dialog without an answer.
    virtual void Hide() = 0;
};
