// TEObjPnl: the run view's frame for an object of a state type: its name, the current state text
// and either the state's picture or a box coloured by the state. Clicks on the picture or box
// reach the same handler as clicks on the frame.
#pragma once

#include <cstdint>

#include "view/Extwin1.h"
#include "view/ObjControl.h"

// The state picture of an object frame.
class TPnlImage : public TClickImage, public TObjIndexed {
    Q_OBJECT
public:
    using TClickImage::TClickImage;
};

// The state box of an object frame: a coloured panel with the state text as its caption.
class TPnlPanel : public TClickPanel, public TObjIndexed {
    Q_OBJECT
public:
    using TClickPanel::TClickPanel;
    QString Caption;
    int32_t Color = 0x00FF00;  // Windows BGR
    TWinFont Font;

    // `Font`, made smaller where the caption (a long state text) would not fit the square box.
    TWinFont CaptionFont() const;
    // The caption as drawn in `CaptionFont()`: whole, or cut with "…" where not even the least
    // size fits it.
    QString ShownCaption() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The state text in its blue box under a picture. A child of the frame of its own, kept above
// the picture: a symbol as high as the frame reaches down into the box, and drawn on the frame
// itself the box would lie under the picture and the state ("Power") would be hidden. Clicks pass
// through it to the picture or the frame below.
class TPnlValueBox : public QWidget {
    Q_OBJECT
public:
    explicit TPnlValueBox(QWidget* parent);
    QString Text;
    TWinFont Font;     // white, as the frame's name font after its shrinking
    int TextLeft = 0;  // where the text starts in the box

    // Places the box and its text as the frame's paint found them. Only a change is painted: the
    // frame calls this from its own paint, and a box painted anew at every call would have the
    // frame painted again below it, without end.
    void Place(const QRect& bounds, const QString& text, const TWinFont& font, int textLeft);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TEObjPnl : public TClickPanel, public TObjControl {
    Q_OBJECT
public:
    explicit TEObjPnl(QWidget* parent = nullptr);

    QString Title;
    QString StateText;
    QString ObjName;
    QString StateList;    // type definition: state texts under "1Z:", "2Z:", ...
    QString PictureList;  // representation: pictures under "1B:", "2B:", ...
    int16_t StateIndex = 0;
    TPnlImage* StateImage = nullptr;
    TPnlPanel* StateBox = nullptr;
    TPnlValueBox* ValueBox = nullptr;  // with the picture only
    int32_t ValueColor = 0;
    bool ValueBold = false;
    uint8_t StateKind = 0;  // 0 none yet, 1 picture, 2 box
    TBevel BevelInner = TBevel::None;
    TBevel BevelOuter = TBevel::Raised;
    int BevelWidth = 1;

    // `textWidth` and `textHeight`: of the name and of "H" on the owner's canvas.
    void AddStateControl(int16_t textWidth, int16_t textHeight, uint8_t kind);
    void SetState(int16_t index);
    void ShowState();

    char ControlKind() const override { return CtrlKind::ObjPanel; }
    // A number or state object's frame shows the state of its value.
    bool ShowValue(const TObjRedraw& redraw) override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
