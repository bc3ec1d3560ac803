// TObjectListBox: the list box of the project's objects or macros by name on the settings
// window's pages, reading the project's names without an item of its own for each.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QListWidget>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "view/NameListBox.h"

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

// The frame a list of the settings pages draws around its entries while it has the keyboard
// focus. The style marks only the focused entry, in the colour of a chosen entry on which that
// mark does not show, and an empty list not at all: a user who tabbed into the list saw the
// focus nowhere and went past it.
void PaintListFocus(QAbstractItemView* list);

// `List` drawing that frame, drawn again as the focus comes and goes.
template <class List>
class TFocusFramed : public List {
public:
    using List::List;

protected:
    void paintEvent(QPaintEvent* event) override {
        List::paintEvent(event);
        PaintListFocus(this);
    }
    void focusInEvent(QFocusEvent* event) override {
        List::focusInEvent(event);
        this->viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        List::focusOutEvent(event);
        this->viewport()->update();
    }
};

// A list box of object names, laid out as TSureSizeList tells: the first look at a page of
// thousands of objects measures none of them one by one.
class TObjectListBox : public TFocusFramed<TSureSizeList<QListView>> {
public:
    explicit TObjectListBox(QWidget* parent);

    // The list holds the objects of `codeNames`, in their order, and nothing else; no entry is
    // current.
    void Fill(std::vector<QString> codeNames);
    // Entry `row` under a new code name at its place in German order; the current entry is
    // scrolled to there, as a list scrolls to any entry made current.
    void Rename(int row, const QString& codeName);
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

protected:
    std::optional<qreal> widestText(TNameWidths& widths) override;
    // The names are measured again only when they changed; a list laid out anew for its size
    // alone keeps the measure.
    bool namesChanged() override;

private:
    TListedNames* names_;
    std::optional<uint64_t> measuredVersion_;
};

// The list of the objects the run traces, showing its focus as the object list does.
using TTraceListBox = TFocusFramed<QListWidget>;
