// TObjectListBox: the list box of the project's objects or macros by name on the settings
// window's pages, laid out without measuring each name where that draws the same picture.
#pragma once

#include <QFont>
#include <QListWidget>
#include <QRawFont>
#include <QString>
#include <array>
#include <optional>

// A list box of object names. A list lays itself out by measuring every entry, which made the
// first look at a page of thousands of objects slow. These entries are plain names in the list's
// font: while every one is sure to fit the list's width on one line of that font, the entries
// differ in nothing the list draws by their size, and one measure does for all. A name that might
// not fit, or that needs a character the font lacks, has the list measure every entry, as any
// list does. Either way the picture is the one of a list that measures each entry.
class TObjectListBox : public QListWidget {
public:
    explicit TObjectListBox(QWidget* parent);

    void doItemsLayout() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override;

private:
    // The widest an entry can be drawn, margins included; nullopt where an entry is not sure to
    // be one line of the list's font.
    std::optional<int> widestEntry();
    // The width every entry may take without being cut or needing a scroll bar across, counting
    // the scroll bar down as shown.
    int roomAcross() const;
    bool oneSizeFits() const;
    // The advance of `c` in the list's font; nullopt where the font itself lacks it or it is not
    // one plain character of a line.
    std::optional<qreal> advance(QChar c);

    QFont measuredFont_;
    QRawFont measuredGlyphs_;  // the font's own glyphs, without the fonts that stand in
    // The advances of the characters up to U+00FF in `measuredFont_`: NaN not yet measured,
    // negative not to be drawn as a plain character of the font.
    std::array<qreal, 256> advances_{};
    std::optional<int> widest_;
};
