// The settings pages' list box of object names: whether its entries may share one size, told from
// the widths of the characters of the names, and the layout that follows from it.
#include "shell/EinstellObjectList.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QtMath>
#include <algorithm>

TObjectListBox::TObjectListBox(QWidget* parent) : QListWidget(parent) {
    advances_.fill(qQNaN());
}

void TObjectListBox::doItemsLayout() {
    widest_ = widestEntry();
    setUniformItemSizes(oneSizeFits());
    QListWidget::doItemsLayout();
}

void TObjectListBox::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    // Made narrower than a name, entries of one size would cut it where a measured one is
    // scrolled to: measured again.
    if (uniformItemSizes() && !oneSizeFits()) scheduleDelayedItemsLayout();
}

void TObjectListBox::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles) {
    QListWidget::dataChanged(topLeft, bottomRight, roles);
    // A renamed entry may no longer fit the size the others share.
    if (uniformItemSizes()) scheduleDelayedItemsLayout();
}

bool TObjectListBox::oneSizeFits() const {
    return widest_ && *widest_ <= roomAcross();
}

int TObjectListBox::roomAcross() const {
    int room = maximumViewportSize().width() - 2 * spacing();
    // The scroll bar down comes with the entries that fill the list; a size that fits beside it
    // fits without it.
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
        room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
        if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this))
            room -= style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this);
    }
    return room;
}

std::optional<qreal> TObjectListBox::advance(QChar c) {
    const char16_t u = c.unicode();
    // Control characters break or widen a line; a name beyond U+00FF is rare enough to measure.
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF) return std::nullopt;
    qreal& known = advances_[u];
    if (qIsNaN(known)) {
        // A character the font lacks comes from another font, whose line may be higher.
        known = measuredGlyphs_.supportsCharacter(c)
                    ? QFontMetricsF(measuredFont_).horizontalAdvance(c)
                    : -1;
    }
    if (known < 0) return std::nullopt;
    return known;
}

std::optional<int> TObjectListBox::widestEntry() {
    if (font() != measuredFont_ || !measuredGlyphs_.isValid()) {
        measuredFont_ = font();
        measuredGlyphs_ = QRawFont::fromFont(measuredFont_);
        advances_.fill(qQNaN());
    }
    if (count() == 0) return 0;
    qreal widestText = 0;
    for (int row = 0; row < count(); ++row) {
        const QString text = item(row)->text();
        if (text.isEmpty()) return std::nullopt;
        qreal width = 0;
        for (const QChar c : text) {
            const std::optional<qreal> a = advance(c);
            if (!a) return std::nullopt;
            // A pixel more than its advance for each character covers kerning and rounding.
            width += *a + 1;
        }
        widestText = std::max(widestText, width);
    }
    // The margins around a name, as the list measures the first entry.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex first = model()->index(0, 0);
    const int margins = itemDelegateForIndex(first)->sizeHint(option, first).width() -
                        qFloor(QFontMetricsF(measuredFont_).horizontalAdvance(item(0)->text()));
    return qCeil(widestText) + margins;
}
