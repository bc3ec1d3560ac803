// TSureSizeList and TNameListBox: lists of one-line names that lay themselves out without
// measuring each name where that draws the same picture, and the widths of names they go by.
#pragma once

#include <QAbstractItemDelegate>
#include <QFont>
#include <QFontMetricsF>
#include <QListView>
#include <QListWidget>
#include <QRawFont>
#include <QScrollBar>
#include <QStringView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QtMath>
#include <array>
#include <optional>

// The widths of one-line names in a list's font, told from the widths of their characters.
class TNameWidths {
public:
    TNameWidths();

    // Measures in `font` from now on; the advances known are kept while the font stays. True
    // where the font is another than before.
    bool UseFont(const QFont& font);
    // The widest `text` can be drawn as one line of the font: the advances of its characters
    // and a pixel more each for kerning and rounding. nullopt where the text is empty or holds
    // a character that is not sure to be drawn as one plain character of a line of the font.
    // Underscores are measured as blanks where `underscoresAsBlanks`.
    std::optional<qreal> Width(QStringView text, bool underscoresAsBlanks = false);
    const QFont& Font() const { return font_; }

private:
    std::optional<qreal> advance(char16_t u);

    QFont font_;
    QRawFont glyphs_;  // the font's own glyphs, without the fonts that stand in
    // The advances of the characters up to U+00FF in `font_`: NaN not yet measured, negative
    // not to be drawn as a plain character of the font.
    std::array<qreal, 256> advances_{};
};

// A list of names, one line each. A list lays itself out by measuring every entry, which makes
// a list of thousands of names slow to show; and entries that share one size all take the size
// of one of them, which cuts a wider name off with no scroll bar across. These entries are
// plain names in the list's font: while every one is sure to fit the list's width on one line
// of that font, the entries differ in nothing the list draws by their size, and one measure does
// for all. A name that might not fit, or that needs a character the font lacks, has the list
// measure every entry, as any list does. Either way the picture is the one of a list that
// measures each entry. `List` is the list it is built on, QListView or QListWidget.
template <class List>
class TSureSizeList : public List {
public:
    explicit TSureSizeList(QWidget* parent) : List(parent) {}

    void doItemsLayout() override {
        if (widths_.UseFont(this->font())) forgetWidest();
        const bool changed = namesChanged();
        if (!measured_ || changed) {
            widest_ = widestEntry();
            measured_ = true;
        }
        this->setUniformItemSizes(oneSizeFits());
        List::doItemsLayout();
    }

protected:
    // The widest text of the entries as `widths` measures them, 0 for none; nullopt where one
    // is not sure to be one line of the list's font.
    virtual std::optional<qreal> widestText(TNameWidths& widths) = 0;
    // Whether the entries may have changed since they were last measured.
    virtual bool namesChanged() { return true; }
    void forgetWidest() { measured_ = false; }

    void resizeEvent(QResizeEvent* event) override {
        List::resizeEvent(event);
        // Made narrower than a name, entries of one size would cut it where a measured one is
        // scrolled to: measured again.
        if (this->uniformItemSizes() && !oneSizeFits()) this->scheduleDelayedItemsLayout();
    }
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override {
        List::dataChanged(topLeft, bottomRight, roles);
        // A renamed entry may no longer fit the size the others share.
        forgetWidest();
        if (this->uniformItemSizes()) this->scheduleDelayedItemsLayout();
    }

private:
    // The widest an entry can be drawn, margins included; nullopt where not sure.
    std::optional<int> widestEntry() {
        const std::optional<qreal> text = widestText(widths_);
        if (!text) return std::nullopt;
        const QModelIndex first = this->model()->index(0, 0, this->rootIndex());
        if (!first.isValid()) return 0;
        // The margins around a name, as the list measures the first entry.
        QStyleOptionViewItem option;
        this->initViewItemOption(&option);
        const QString firstText = first.data().toString();
        const int margins = this->itemDelegateForIndex(first)->sizeHint(option, first).width() -
                            qFloor(QFontMetricsF(widths_.Font()).horizontalAdvance(firstText));
        return qCeil(*text) + margins;
    }
    bool oneSizeFits() const { return measured_ && widest_ && *widest_ <= roomAcross(); }
    // The width every entry may take without being cut or needing a scroll bar across, counting
    // the scroll bar down as shown.
    int roomAcross() const {
        int room = this->maximumViewportSize().width() - 2 * this->spacing();
        // The scroll bar down comes with the entries that fill the list; a size that fits beside
        // it fits without it.
        if (this->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
            const QStyle* style = this->style();
            room -=
                style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this->verticalScrollBar());
            if (style->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this))
                room -= style->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this);
        }
        return room;
    }

    TNameWidths widths_;
    bool measured_ = false;
    std::optional<int> widest_;  // as last measured
};

// A list widget of names, one line each, laid out as TSureSizeList tells.
class TNameListBox : public TSureSizeList<QListWidget> {
public:
    using TSureSizeList::TSureSizeList;

protected:
    std::optional<qreal> widestText(TNameWidths& widths) override;
};
