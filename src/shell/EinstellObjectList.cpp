// The settings pages' list box of object names: the names it reads, whether its entries may share
// one size, told from the widths of the characters of the names, and the layout that follows.
#include "shell/EinstellObjectList.h"

#include <QFontMetricsF>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QtMath>
#include <algorithm>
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
    const int others = rowCount() - 1;
    const auto before = [&](int other) {
        const int at = other < row ? other : other + 1;
        const int c =
            CompareGerman(UnderscoresToBlanks(codeNames_[static_cast<size_t>(at)]), shown);
        return c < 0 || (c == 0 && at < row);
    };
    int low = 0;
    int high = others;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (before(middle))
            low = middle + 1;
        else
            high = middle;
    }
    const int target = low;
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
    : QListView(parent), names_(new TListedNames(this)) {
    advances_.fill(qQNaN());
    setModel(names_);
}

void TObjectListBox::Fill(std::vector<QString> codeNames) {
    names_->Fill(std::move(codeNames));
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

void TObjectListBox::doItemsLayout() {
    if (font() != measuredFont_ || !measuredGlyphs_.isValid()) {
        measuredFont_ = font();
        measuredGlyphs_ = QRawFont::fromFont(measuredFont_);
        advances_.fill(qQNaN());
        measuredVersion_.reset();
    }
    // The names are measured again only when they or the font changed; a list laid out anew
    // for its size alone keeps the measure.
    if (measuredVersion_ != names_->Version()) {
        widest_ = widestEntry();
        measuredVersion_ = names_->Version();
    }
    setUniformItemSizes(oneSizeFits());
    QListView::doItemsLayout();
}

void TObjectListBox::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Made narrower than a name, entries of one size would cut it where a measured one is
    // scrolled to: measured again.
    if (uniformItemSizes() && !oneSizeFits()) scheduleDelayedItemsLayout();
}

void TObjectListBox::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles) {
    QListView::dataChanged(topLeft, bottomRight, roles);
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
    const std::vector<QString>& codeNames = names_->CodeNames();
    if (codeNames.empty()) return 0;
    qreal widestText = 0;
    for (const QString& codeName : codeNames) {
        if (codeName.isEmpty()) return std::nullopt;
        qreal width = 0;
        for (const QChar c : codeName) {
            // An underscore is shown as a blank.
            const char16_t u = c == u'_' ? u' ' : c.unicode();
            // Known advances are read straight from the table; the others are measured once.
            qreal a = u < advances_.size() ? advances_[u] : -1;
            if (!(a >= 0)) {
                const std::optional<qreal> measured = advance(QChar(u));
                if (!measured) return std::nullopt;
                a = *measured;
            }
            // A pixel more than its advance for each character covers kerning and rounding.
            width += a + 1;
        }
        widestText = std::max(widestText, width);
    }
    // The margins around a name, as the list measures the first entry.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex first = names_->index(0);
    const int margins = itemDelegateForIndex(first)->sizeHint(option, first).width() -
                        qFloor(QFontMetricsF(measuredFont_).horizontalAdvance(text(0)));
    return qCeil(widestText) + margins;
}
