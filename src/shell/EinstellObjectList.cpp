// The settings pages' list box of object names: the names it reads, kept in German order as they
// are renamed, and their widths as the list lays them out.
#include "shell/EinstellObjectList.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <algorithm>
#include <ranges>
#include <utility>

#include "model/Items.h"
#include "model/SortOrder.h"

int TListedNames::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(codeNames_.size());
}

QVariant TListedNames::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return QVariant();
    const QString& codeName = codeNames_[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) return UnderscoresToBlanks(codeName);
    if (role == kCodeRole) return codeName;
    return QVariant();
}

Qt::ItemFlags TListedNames::flags(const QModelIndex& index) const {
    // The flags of a list widget's item, so that the list behaves as one: its place is the one
    // a drop would land on.
    if (!index.isValid() || index.row() >= rowCount()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled |
           Qt::ItemIsDragEnabled;
}

void TListedNames::Fill(std::vector<QString> codeNames) {
    beginResetModel();
    codeNames_ = std::move(codeNames);
    ++version_;
    endResetModel();
}

void TListedNames::Rename(int row, const QString& codeName) {
    if (row < 0 || row >= rowCount()) return;
    codeNames_[static_cast<size_t>(row)] = codeName;
    ++version_;
    Q_EMIT dataChanged(index(row), index(row));
    // The others stay in order: the renamed entry goes after every other that sorts before it,
    // and after those of an equal name that stood before it, as a stable sort of all puts it.
    const QString shown = UnderscoresToBlanks(codeName);
    const auto before = [&](int other) {
        const int at = other < row ? other : other + 1;
        const int c =
            CompareGerman(UnderscoresToBlanks(codeNames_[static_cast<size_t>(at)]), shown);
        return c < 0 || (c == 0 && at < row);
    };
    // The others, counted without the renamed entry, are in order: its place is the first of
    // them it goes before.
    const auto others = std::views::iota(0, rowCount() - 1);
    const int target =
        static_cast<int>(std::ranges::partition_point(others, before) - others.begin());
    if (target == row) return;
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), target > row ? target + 1 : target);
    const auto first = codeNames_.begin();
    if (target > row)
        std::rotate(first + row, first + row + 1, first + target + 1);
    else
        std::rotate(first + target, first + row, first + row + 1);
    endMoveRows();
}

TObjectListBox::TObjectListBox(QWidget* parent)
    : TFocusFramed(parent), names_(new TListedNames(this)) {
    setModel(names_);
}

void TObjectListBox::Fill(std::vector<QString> codeNames) {
    names_->Fill(std::move(codeNames));
}

void TObjectListBox::Rename(int row, const QString& codeName) {
    names_->Rename(row, codeName);
    // The renamed entry may move far off, out of sight of the user who chose it.
    if (hasAutoScroll() && currentIndex().isValid()) scrollTo(currentIndex());
}

void TObjectListBox::setCurrentRow(int row) {
    // As a list widget of single choice sets its current row.
    selectionModel()->setCurrentIndex(names_->index(row), QItemSelectionModel::ClearAndSelect);
}

QString TObjectListBox::text(int row) const {
    return names_->index(row).data(Qt::DisplayRole).toString();
}

QString TObjectListBox::codeName(int row) const {
    return names_->index(row).data(TListedNames::kCodeRole).toString();
}

int TObjectListBox::rowOf(const QString& shown) const {
    for (int row = 0; row < count(); ++row)
        if (text(row) == shown) return row;
    return -1;
}

bool TObjectListBox::namesChanged() {
    if (measuredVersion_ == names_->Version()) return false;
    measuredVersion_ = names_->Version();
    return true;
}

std::optional<qreal> TObjectListBox::widestText(TNameWidths& widths) {
    qreal widest = 0;
    for (const QString& codeName : names_->CodeNames()) {
        const std::optional<qreal> width = widths.Width(codeName, true);
        if (!width) return std::nullopt;
        widest = std::max(widest, *width);
    }
    return widest;
}

void PaintListFocus(QAbstractItemView* list) {
    if (!list->hasFocus()) return;
    QPainter painter(list->viewport());
    painter.setPen(QPen(list->palette().color(QPalette::Active, QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(list->viewport()->rect().adjusted(1, 1, -1, -1));
}
