// The widths of one-line names told from the widths of their characters, and the list widget of
// names laid out by them.
#include "view/NameListBox.h"

#include <QFontMetricsF>
#include <QtMath>
#include <algorithm>

TNameWidths::TNameWidths() {
    advances_.fill(qQNaN());
}

bool TNameWidths::UseFont(const QFont& font) {
    if (font == font_ && glyphs_.isValid()) return false;
    font_ = font;
    glyphs_ = QRawFont::fromFont(font_);
    advances_.fill(qQNaN());
    return true;
}

std::optional<qreal> TNameWidths::advance(char16_t u) {
    // Control characters break or widen a line; a name beyond U+00FF is rare enough to measure.
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF) return std::nullopt;
    qreal& known = advances_[u];
    if (qIsNaN(known)) {
        // A character the font lacks comes from another font, whose line may be higher.
        known = glyphs_.supportsCharacter(QChar(u))
                    ? QFontMetricsF(font_).horizontalAdvance(QChar(u))
                    : -1;
    }
    if (known < 0) return std::nullopt;
    return known;
}

std::optional<qreal> TNameWidths::Width(QStringView text, bool underscoresAsBlanks) {
    if (text.isEmpty()) return std::nullopt;
    qreal width = 0;
    for (const QChar c : text) {
        const char16_t u = underscoresAsBlanks && c == u'_' ? u' ' : c.unicode();
        // Known advances are read straight from the table; the others are measured once.
        qreal a = u < advances_.size() ? advances_[u] : -1;
        if (!(a >= 0)) {
            const std::optional<qreal> measured = advance(u);
            if (!measured) return std::nullopt;
            a = *measured;
        }
        // A pixel more than its advance for each character covers kerning and rounding.
        width += a + 1;
    }
    return width;
}

std::optional<qreal> TNameListBox::widestText(TNameWidths& widths) {
    qreal widest = 0;
    for (int row = 0; row < count(); ++row) {
        const std::optional<qreal> width = widths.Width(item(row)->text());
        if (!width) return std::nullopt;
        widest = std::max(widest, *width);
    }
    return widest;
}
