// TObjControl: what the run view asks of each object control: its kind, and to show its object's
// value. Every control answers for itself, so the view redraws an object with one call.
#pragma once

#include <QSize>
#include <cstdint>

#include "model/Items.h"
#include "view/Extwin1.h"

class QLabel;
class TIntRun;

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

// One redraw of an object's control: the object and its value, read once by the run view.
struct TObjRedraw {
    TIntRun& Run;  // for the class and the text of the object's variable
    const TPSObj& Obj;
    double Real = 0;
    int32_t Int = 0;
    QSize Size;                  // the object's placement on the view
    QLabel* Messages = nullptr;  // where a picture file that is missing is reported
};

// The value kinds (`OArt`) whose value a control shows: numbers and states.
inline bool ShowsValue(char art) {
    return art == kArtNumber || art == kArtStates;
}

// Text and button objects: every control of theirs follows the object's visibility.
inline bool IsTextOrButton(char art) {
    return art == kArtText || art == kArtButton;
}

class TObjControl : public TObjIndexed {
public:
    // The control's kind (`CtrlKind`), for the few questions that still depend on it.
    virtual char ControlKind() const = 0;
    // Shows the object's value as its value kind (`OArt`) asks. False: the control keeps what it
    // showed, and its visibility is left as it is.
    virtual bool ShowValue(const TObjRedraw& redraw) = 0;
};
