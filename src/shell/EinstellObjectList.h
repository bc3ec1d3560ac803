// TObjectListBox: the list box of the project's objects or macros by name on the settings
// window's pages, laid out without measuring each name where that draws the same picture.
#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QListView>
#include <QRawFont>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The code names of the objects a list box shows, each under its name with blanks for its
// underscores. They are read straight from one vector of the project's own names: a list of
// thousands of objects made an item and a shown name of its own for every object each time the
// settings window opened, and freed them all as it closed. An entry has no font, colour or check
// of its own: the list draws it as a list item of the same text.
class TListedNames : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The role under which an entry gives its code name.
    static constexpr int kCodeRole = Qt::UserRole + 1;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::vector<QString>& CodeNames() const { return codeNames_; }
    void Fill(std::vector<QString> codeNames);
    // Entry `row` under a new code name, moved to its place in German order; equal names keep
    // the order they had.
    void Rename(int row, const QString& codeName);
    // Counts every change of the names, so a list knows when to measure them again.
    uint64_t Version() const { return version_; }

private:
    std::vector<QString> codeNames_;
    uint64_t version_ = 0;
};

// A list box of object names. A list lays itself out by measuring every entry, which made the
// first look at a page of thousands of objects slow. These entries are plain names in the list's
// font: while every one is sure to fit the list's width on one line of that font, the entries
// differ in nothing the list draws by their size, and one measure does for all. A name that might
// not fit, or that needs a character the font lacks, has the list measure every entry, as any
// list does. Either way the picture is the one of a list that measures each entry.
class TObjectListBox : public QListView {
public:
    explicit TObjectListBox(QWidget* parent);

    // The list holds the objects of `codeNames`, in their order, and nothing else; no entry is
    // current.
    void Fill(std::vector<QString> codeNames);
    void Rename(int row, const QString& codeName) { names_->Rename(row, codeName); }
    int count() const { return names_->rowCount(); }
    // The current entry's row, -1 for none.
    int currentRow() const { return currentIndex().row(); }
    // Entry `row` current and chosen alone; a row out of range leaves none current.
    void setCurrentRow(int row);
    // The name entry `row` shows.
    QString text(int row) const;
    QString codeName(int row) const;
    // The first row showing `shown`, -1 for none.
    int rowOf(const QString& shown) const;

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

    TListedNames* names_;
    QFont measuredFont_;
    QRawFont measuredGlyphs_;  // the font's own glyphs, without the fonts that stand in
    // The advances of the characters up to U+00FF in `measuredFont_`: NaN not yet measured,
    // negative not to be drawn as a plain character of the font.
    std::array<qreal, 256> advances_{};
    std::optional<int> widest_;
    // The names and font `widest_` was measured for.
    std::optional<uint64_t> measuredVersion_;
};
