// The small controls of the view editor, the run view and the editors: the shape that stands for
// an object in the view editor, the list box reordered by dragging, the run view's text panel and
// bar gauge, the memo with line helpers, the bar-colour list and the bar-colour map.
#pragma once

#include <QFrame>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringList>
#include <cstdint>

#include "view/Image.h"
#include "view/WinCanvas.h"

// The bar colour of an index 0..11 as a Windows BGR value; any other index gives 0 (black).
int32_t ColorOfIndex(int index);
// The twelve bar-colour names in index order.
QStringList BarColorNames();

// The view editor's stand-in for one object: a rectangle with the object's caption or picture,
// moved and resized with the mouse, marked with Ctrl + click. Mouse events go to the owner as
// signals carrying the shape.
class TExtShape : public QWidget {
    Q_OBJECT
public:
    explicit TExtShape(QWidget* parent = nullptr);

    int DragMode = 0;  // 0 none, 1 left, 2 right, 3 top, 4 bottom edge, 5 move
    int StartLeft = 0;
    int StartTop = 0;
    int StartX = 0;
    int StartY = 0;
    TExtShape* LastSender = nullptr;
    QString CaptionText;
    QString ObjName;
    int16_t ShapeIndex = 0;
    int16_t CaptionSize = 8;
    int16_t MinWidth = 0;
    int16_t MinHeight = 0;
    int16_t PnlViewIdx = -1;
    int16_t GgeDirRB = 0;
    int16_t TypeCode = 0;  // 301: the room controller, kept at least 4.5 times as wide as high
    char Kind = ' ';       // ' ' undecided, 'I' picture, 'P' panel, 'B' button
    bool Marked = false;
    bool Dragging = false;
    bool Stretch = false;
    bool HasBitmap = false;
    bool UseMinSize = false;
    QImage Bitmap;

    void InitShape();
    // Loads a picture reference ("R" own picture, "B" BMP, "J" JPEG); mode 1 keys out blue. A
    // picture that cannot be loaded leaves the shape without one and gives false.
    bool SetBitMap(const QString& ref, int mode);
    void DelBitMap();

    // The mouse handlers as the shape's own events call them; coordinates inside the shape.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(int x, int y);
    void MouseUp();

Q_SIGNALS:
    void OnRightDown(TExtShape* sender);
    void OnDragStart(TExtShape* sender);
    void OnShiftClick(TExtShape* sender);
    void OnDblClick(TExtShape* sender);
    void OnHover(TExtShape* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ShowBitMap(QPainter& p);
    void keepOnDesktop(int x, int y);
};

// A list box whose items the user reorders by dragging within it.
class TExtListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TExtListBox(QWidget* parent = nullptr);
    // Automatic dragging on or off (the forms switch it on where reordering is wanted).
    void SetAutoDrag(bool on);
    // Moves the selected item to the row dropped on at `pos` (below the last row: the end).
    void DropAt(const QPoint& pos);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// Where a dragged row lands: `rowUnder` is the row under the pointer, or the row count below the
// last row. -1 when nothing moves.
int DropTargetRow(int selected, int rowUnder, int count);

// A run-view control: it carries the index of its object in the run's object list (-1 none),
// which the click handlers read from whichever control sent the click.
struct TObjIndexed {
    virtual ~TObjIndexed() = default;
    int16_t ObjIndex = -1;
};

// A control that clicks report with the control itself as sender, as the run view's handlers
// expect; the left button pressed and released on it is a click.
class TClickPanel : public QFrame {
    Q_OBJECT
public:
    explicit TClickPanel(QWidget* parent = nullptr);

Q_SIGNALS:
    void Click(QWidget* sender);
    void MouseDown(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                   QPoint pos);
    void MouseUp(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// A picture control whose clicks and mouse buttons are reported the same way.
class TClickImage : public TImage {
    Q_OBJECT
public:
    explicit TClickImage(QWidget* parent = nullptr);

Q_SIGNALS:
    void Click(QWidget* sender);
    void MouseDown(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                   QPoint pos);
    void MouseUp(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// The run view's text panel: a title above a grey rule and a value text, the font fitted to the
// panel and long lines wrapped.
class TEPanel : public TClickPanel {
    Q_OBJECT
public:
    explicit TEPanel(QWidget* parent = nullptr);

    bool FitFont = true;
    QString Title;
    QString ValueText;
    int PanelCh = 0;
    int PanelRo = 0;
    TBevel BevelInner = TBevel::None;
    TBevel BevelOuter = TBevel::Raised;
    int BevelWidth = 1;

    void SetTitle(const QString& text);
    void SetValueText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A horizontal or vertical bar gauge with an optional header, a zero line, clamp marks and a
// value text.
class TEGauge : public TClickPanel {
    Q_OBJECT
public:
    explicit TEGauge(QWidget* parent = nullptr);

    bool AutoSize = false;
    QString Header;  // exactly "*": no header row
    QString UnitText;
    int MinValue = 0;
    int MaxValue = 100;
    char Kind = ' ';  // ' ' no value text, 'W' scaled by Decimals, 'P' percent, other plain
    QChar DecimalSep = u',';
    int16_t Decimals = 0;
    int16_t Direction = 0;  // 0 horizontal, 1 vertical
    int32_t BkColor = 0xFF0000;
    int16_t VarIndex = -1;
    int FrameInset = 5;
    int BarTop = 5;
    int HeaderHeight = 0;

    int Value() const { return value_; }
    void SetValue(int value);
    void ShowGauge();
    // The value text as it is drawn (empty for kind ' '), before the width test of a vertical bar.
    QString ValueTextOf() const;

Q_SIGNALS:
    // Carried for the owner; the gauge itself never emits it.
    void OnSetValue(int value, int varIndex);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int value_ = 0;
    TWinFont fittedFont() const;
    void computeHeader(const TWinFont& font);
};

// A memo with line helpers whose positions count a line break as two characters, as stored
// texts and the compiler's positions do.
class TExtMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TExtMemo(QWidget* parent = nullptr);
    // Where line `line` (0-based) starts; -1 for a line beyond the text; a negative line: the
    // caret's line.
    int LineIndex(int line) const;
    // The line that holds the position; beyond the text the last line; negative: the caret's line.
    int LineFromChar(int position) const;
    // The length of the line that holds the position.
    int16_t LineLength(int position) const;
    // The caret position counted the same way.
    int CaretPosition() const;
};

// The same line arithmetic on plain line lengths, for callers without a memo.
int LineIndexIn(const QStringList& lines, int line);
int LineFromCharIn(const QStringList& lines, int position);

// A list of the bar-colour names.
class TColList : public QStringList {
public:
    void InitColors();
};
