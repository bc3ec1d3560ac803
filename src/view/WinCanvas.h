// Drawing helpers shared by the program's own controls: the fonts they name, text placed by its
// top-left corner, rectangles given by their corners, and the bevelled panel frame.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

// A font as the controls describe it: a family name and a height. A negative height is the
// character height in pixels (what a point size gives), a positive one the whole cell height.
struct TWinFont {
    QString Family = QStringLiteral("MS Sans Serif");
    int Height = -11;
    bool Bold = false;
    QColor Color = Qt::black;

    // The point size of the height (at 96 dots per inch) and back.
    int Size() const;
    void SetSize(int points);
    QFont ToQFont() const;
};

// The family this machine draws for a family the controls name ("MS Sans Serif", "System",
// "Arial"): one installed sans-serif face, so every control looks the same on every desktop.
QString InstalledFamily(const QString& family);

// A painter's font and its measures kept together, as a control's canvas holds them.
class TCanvasText {
public:
    TCanvasText(QPainter& painter, const TWinFont& font);

    TWinFont& Font() { return font_; }
    // Applies a changed font to the painter.
    void Apply();
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text = QStringLiteral("H")) const;
    // The text with its cell's top-left corner at (x, y); an opaque background fills the cell.
    void TextOut(int x, int y, const QString& text, const QColor* background = nullptr);

private:
    QPainter& painter_;
    TWinFont font_;
    QFontMetrics metrics_;
};

// A rectangle between two corners with the painter's pen and brush; the far corner is outside,
// as for every rectangle given by corners here. Corners may come in any order.
void DrawRectangle(QPainter& p, int x1, int y1, int x2, int y2);
void FillRectangle(QPainter& p, int x1, int y1, int x2, int y2, const QColor& color);
void DrawEllipse(QPainter& p, int x1, int y1, int x2, int y2);

enum class TBevel { None, Lowered, Raised };
// The face colour of a plain panel.
QColor PanelFaceColor();
// Fills the panel with its colour and draws the outer and inner bevels of the width; gives the
// rectangle inside the frame.
QRect DrawPanelBase(QPainter& p, const QRect& r, const QColor& face, TBevel outer, TBevel inner,
                    int bevelWidth);
