// The in-place edited string grids of the macro-times and presence editors: texts in and out,
// rows taken out, overlay controls laid over a cell.
#include "view/CellGrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>

#include "engine/MakroTimes.h"
#include "model/ListHelpers.h"
#include "model/NameKey.h"
#include "view/Named.h"

// Cells are never edited by the grid itself, only by overlay controls the editors lay over them;
// with Tab key navigation off, Tab is not spent on moving between cells, and TCellGridF's event
// filter walks the cells itself.
QTableWidget* MakeCellGrid(QWidget* parent, const QStringList& headers, const QList<int>& widths,
                           int rows) {
    auto* grid = named(new QTableWidget(rows, static_cast<int>(headers.size()), parent), "SteGrid");
    grid->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < widths.size(); ++i) grid->setColumnWidth(i, widths.at(i));
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setTabKeyNavigation(false);
    return grid;
}

QString CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void SetCellText(QTableWidget* grid, int row, int column, const QString& text) {
    // A cell outside the grid is ignored without a word, so extra fields or rows handed in are
    // dropped rather than growing the grid.
    if (row < 0 || column < 0 || row >= grid->rowCount() || column >= grid->columnCount()) return;
    // An existing item is kept and only its text changes; an empty cell gets a new item.
    if (QTableWidgetItem* item = grid->item(row, column))
        item->setText(text);
    else
        grid->setItem(row, column, new QTableWidgetItem(text));
}

QList<QStringList> GridTexts(const QTableWidget* grid) {
    QList<QStringList> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c) cells << CellText(grid, r, c);
        rows << cells;
    }
    return rows;
}

void DeleteGridRowAt(QTableWidget* grid, int row) {
    // The shared rule counts the header as row 0.
    QList<QStringList> rows = GridTexts(grid);
    rows.prepend(QStringList());
    DeleteGridRow(rows, row + 1);
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            SetCellText(grid, r, c, rows.value(r + 1).value(c));
}

void PlaceOverCell(QTableWidget* grid, QWidget* editor, int row, int column) {
    // The overlays live on the grid's viewport, so a cell's rectangle is their geometry.
    if (editor->parentWidget() != grid->viewport()) editor->setParent(grid->viewport());
    // The cell is scrolled into view first, because visualRect is taken at the current scroll
    // position and a hidden cell would give a rectangle outside the viewport.
    grid->scrollTo(grid->model()->index(row, column));
    editor->setGeometry(grid->visualRect(grid->model()->index(row, column)));
    editor->raise();
    editor->show();
}

void FillGridFromLines(QTableWidget* grid, const QStringList& lines, int fields) {
    // The grid only grows, never shrinks: three lines ask for at least four rows, so an empty row
    // follows them.
    if (grid->rowCount() < lines.size() + 1) grid->setRowCount(static_cast<int>(lines.size()) + 1);
    for (int n = 0; n < lines.size(); ++n)
        for (int f = 0; f < fields; ++f) SetCellText(grid, n, f, GetField(f + 1, lines.at(n)));
    // Every cell ends with an item, including the empty rows after the lines and any grown before.
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (!grid->item(r, c)) grid->setItem(r, c, new QTableWidgetItem);
}

QLabel* MakeGridHint(QWidget* parent, const QString& text) {
    auto* hint = named(new QLabel(text, parent), "Label1");
    hint->setWordWrap(true);
    return hint;
}

void FollowCellChoice(QTableWidget* grid, QObject* owner,
                      const std::function<void(int column, int row)>& choose) {
    // Qt reports row then column; `choose` takes column then row, so the lambdas swap them.
    QObject::connect(grid, &QTableWidget::cellClicked, owner,
                     [choose](int row, int column) { choose(column, row); });
    QObject::connect(grid, &QTableWidget::currentCellChanged, owner, [choose](int row, int column) {
        // The current cell is reported as -1 when there is none, which is no choice.
        if (row >= 0 && column >= 0) choose(column, row);
    });
}

void GrowGridBelow(QTableWidget* grid, int row, int fields) {
    // Only the last two rows grow it: with 10 rows, row 8 or 9 makes 11, row 7 changes nothing;
    // the empty fill then puts items into the new row.
    if (row < grid->rowCount() - 2) return;
    grid->setRowCount(grid->rowCount() + 1);
    FillGridFromLines(grid, {}, fields);
}

void SelectListText(QComboBox* box, const QString& text) {
    // An exact entry is tried first, then an entry the same name in its other form, then, for an
    // empty text, the first entry.
    int i = box->findText(text);
    for (int k = 0; i < 0 && k < box->count(); ++k)
        if (SameName(box->itemText(k), text)) i = k;
    if (i < 0 && text.isEmpty() && box->count() > 0) i = 0;
    // The control shows the stored text while no entry is chosen.
    box->setPlaceholderText(i < 0 ? text : QString());
    // With no match `i` stays -1, so no entry is current and the placeholder shows the text.
    box->setCurrentIndex(i);
}

namespace {
// Makes the first entry current and shown before the list's view takes the focus (and would
// make it current unseen).
class TFirstEntryStart : public QObject {
public:
    // The filter is a child of the view and goes with it.
    TFirstEntryStart(QComboBox* box, QAbstractItemView* view)
        : QObject(view), box_(box), view_(view) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // Only the focus coming in is looked at: the list may see other events while its box is
        // taken down.
        if (event->type() != QEvent::FocusIn || !view_->isVisible()) return false;
        // The first entry is only made current, not chosen, and only while the box has no entry
        // and the view no current index.
        if (box_->currentIndex() < 0 && box_->count() > 0 && !view_->currentIndex().isValid())
            view_->selectionModel()->setCurrentIndex(
                view_->model()->index(0, box_->modelColumn(), view_->rootIndex()),
                QItemSelectionModel::ClearAndSelect);
        // The focus event always passes on to the view.
        return false;
    }

private:
    QComboBox* box_;
    QAbstractItemView* view_;
};
}  // namespace

void StartListAtFirstEntry(QComboBox* box) {
    box->view()->installEventFilter(new TFirstEntryStart(box, box->view()));
}

QString ListCellText(const QComboBox* box) {
    // With no entry chosen this is the placeholder, which SelectListText set to the cell's text.
    return box->currentIndex() >= 0 ? box->currentText() : box->placeholderText();
}

QString ListCellText(const QComboBox* box, const QString& stored) {
    const QString chosen = ListCellText(box);
    // A stored "Licht_im_Flur" with "Licht im Flur" chosen gives back "Licht_im_Flur"; another
    // choice, or an empty stored text, gives the chosen entry.
    return !stored.isEmpty() && SameName(chosen, stored) ? stored : chosen;
}

void FocusAfterGrid(QTableWidget* grid) {
    // The walk stops on coming back round to the grid, so a chain with no other stop leaves the
    // focus where it is.
    for (QWidget* next = grid->nextInFocusChain(); next && next != grid;
         next = next->nextInFocusChain()) {
        // Overlay controls inside the grid, widgets of another window and widgets that pass their
        // focus on are passed over.
        if (grid->isAncestorOf(next) || next->window() != grid->window() || next->focusProxy())
            continue;
        if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool OpensList(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool alt = key->modifiers() & Qt::AltModifier;
    // Alt turns the rule round: F4, Space, Return and Enter open only without it, Up and Down only
    // with it.
    switch (key->key()) {
        case Qt::Key_F4:
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return !alt;
        case Qt::Key_Down:
        case Qt::Key_Up:
            return alt;
        default:
            return false;
    }
}

bool IsBacktab(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Backtab ||
           (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
}

TCellKey CellKeyOf(const QEvent* event, const QWidget* editor) {
    if (event->type() != QEvent::KeyPress) return TCellKey::None;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Escape is looked at first, so it gives up the edit in a list as in a text cell.
    if (key == Qt::Key_Escape) return TCellKey::GiveUp;
    if (const auto* box = qobject_cast<const QComboBox*>(editor)) {
        // An open list takes its keys itself (its view has the focus).
        if (box->view()->isVisible()) return TCellKey::None;
        if (IsBacktab(event)) return TCellKey::Back;
        return OpensList(event) ? TCellKey::OpenList : TCellKey::None;
    }
    if (IsBacktab(event)) return TCellKey::Back;
    return key == Qt::Key_Return || key == Qt::Key_Enter ? TCellKey::EndEdit : TCellKey::None;
}
