// TEActPanel: the picture of a device (a remote, a wall sender, a multi-channel actor) with a
// clickable shape button over each key. A release reports the button to the owner (message
// WM_SHAPEBTNCLICK as a signal), a press held past about a second as a long press; the owner
// lights buttons for good, for a number of ticks, hides or disables them.
#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QWidget>
#include <cstdint>

class QTimer;
class TImage;

constexpr int WM_SHAPEBTNCLICK = 2224;
// Added to a button's id in the message after a long press.
constexpr int kLongPressOffset = 1000;

// Shape types, pen styles and pen modes as the records give them.
enum ShapeType : uint8_t {
    kShapeRectangle = 0,
    kShapeSquare = 1,
    kShapeRoundRect = 2,
    kShapeRoundSquare = 3,
    kShapeEllipse = 4,
    kShapeCircle = 5,
};
constexpr uint8_t kPenSolid = 0;
constexpr uint8_t kPenClear = 5;
constexpr uint8_t kPenModeCopy = 4;
constexpr uint8_t kPenModeNop = 2;
// Brush styles: a solid brush fills the shape, a clear one leaves it see-through at rest (a set,
// blinking or pressed button is always filled).
constexpr uint8_t kBrushSolid = 0;
constexpr uint8_t kBrushClear = 1;

// One button as `AddShapeBtn` takes it. Colours are Windows BGR values.
struct TShapeBtnRec {
    int16_t Id = 0;  // reported in the message; 0: the list index
    int16_t Top = 1;
    int16_t Left = 1;
    int16_t Width = 15;
    int16_t Height = 15;
    int16_t PenWidth = 1;
    uint8_t Shape = kShapeRectangle;
    uint8_t PenStyle = kPenClear;
    uint8_t PenMode = kPenModeNop;
    uint8_t BrushStyle = kBrushSolid;
    int32_t NormalColor = 0x808080;     // grey
    int32_t PressedColor = 0xC0C0C0;    // silver
    int32_t LongPressColor = 0x00FFFF;  // yellow
    int32_t SetColor = 0x00FF00;        // lime
};
// The defaults of a button record.
TShapeBtnRec InitShapeBtnRec();

// The button control: a shape drawn with the pen and brush it is given.
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget* parent = nullptr);

    uint8_t Shape = kShapeRectangle;
    uint8_t PenStyle = kPenClear;
    uint8_t PenMode = kPenModeNop;
    int PenWidth = 1;
    uint8_t BrushStyle = kBrushSolid;
    int32_t BrushColor = 0x808080;
    bool Filled = false;  // lit (set, blinking, pressed): the brush fills whatever its style
    int Tag = 0;          // the button's list index

    void Restyle() { update(); }

Q_SIGNALS:
    void Pressed(TShape* shape);
    void Released(TShape* shape);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// One button of the panel: a copy of its record and its state.
struct TShapeInfo {
    TShapeBtnRec Rec;
    int BlinkCount = 0;
    bool LongPress = false;
    TShape* Shape = nullptr;  // owned by the panel as its child
};

class TEActPanel : public QFrame {
    Q_OBJECT
public:
    explicit TEActPanel(QWidget* parent = nullptr);
    ~TEActPanel() override;

    QObject* OwnerHandle = nullptr;  // receives the message; set by the owner
    int16_t PanelId = 0;             // wParam of the message
    TImage* Image = nullptr;         // made by the first picture
    bool HasImage = false;
    bool Hidden = false;
    QList<TShapeInfo> Buttons;
    QTimer* Timer;
    int16_t PressTicks = 0;
    bool Pressing = false;
    TShape* PressedShape = nullptr;

    // The picture; blue ($FF0000) is transparent. The panel keeps its own copy.
    void SetBitmap(const QImage& bitmap);
    int16_t ShapeCount() const { return static_cast<int16_t>(Buttons.size()); }

    // Adds a button; its list index (also its id when the record's is 0).
    int AddShapeBtn(const TShapeBtnRec& rec);
    // The list index of the first button with this id, or -1.
    int IndexOfId(int id) const;

    void SetShapeBtn(int index);
    void SetShapeBtnID(int id);
    void SetShapeBtnColor(int index, int32_t bgr);
    void SetShapeBtnColorID(int id, int32_t bgr);
    void BlinkShapeBtn(int index, int ticks);
    void BlinkShapeBtnID(int id, int ticks);
    void ResetShapeBtn(int index);
    void ActivateShapeBtn(int index, bool enabled);
    void ActivateShapeBtnID(int id, bool enabled);
    void HideShapeBtns();
    void ShowShapeBtns();

    // A button is lit (set or blinking) now.
    bool IsLit(int index) const;

    void TimerTick();

Q_SIGNALS:
    // A window message to the owner: WM_SHAPEBTNCLICK, wParam the panel id, lParam the button's
    // id, plus 1000 after a long press.
    void Notify(int message, int wParam, int lParam);

private:
    void shapeDown(TShape* shape);
    void shapeUp(TShape* shape);
    void toRest(TShapeInfo& info);
    bool valid(int index) const { return index >= 0 && index < Buttons.size(); }
};
