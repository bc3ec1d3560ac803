// Helpers of the control tests: a control rendered offscreen and the colour at a point of it.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include "model/Colors.h"

// The control drawn as it would be on screen (parents are not involved).
inline QImage Render(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QColor PixelAt(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// A Windows BGR colour as the rendered pixel shows it.
inline QColor Bgr(int32_t bgr) {
    return ColorFromBGR(bgr);
}

// The number of pixels of a colour inside a rectangle.
inline int CountColor(const QImage& image, const QRect& r, const QColor& c) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.valid(x, y) && image.pixelColor(x, y) == c) ++n;
    return n;
}

// Pixels darker than mid grey in a band of rows: text drawn there.
inline int DarkPixelsInRows(const QImage& image, int top, int bottom) {
    int n = 0;
    for (int y = std::max(0, top); y <= std::min(bottom, image.height() - 1); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100) ++n;
    return n;
}
