// Sorting a list widget's items in the program's German order, the current item kept.
// Qt's own sorting compares code points and puts every capital before "a".
#include "view/SortedList.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <vector>

#include "model/SortOrder.h"

void SortListItems(QListWidget* list) {
    if (!list || list->count() < 2) return;
    QListWidgetItem* current = list->currentItem();
    std::vector<QListWidgetItem*> items(static_cast<size_t>(list->count()));
    {
        const QSignalBlocker quiet(list);
        // Nothing current while the items are out: a current item taken out would hand its
        // place on to its neighbour, and the list would lay itself out for each.
        list->setCurrentItem(nullptr);
        // Taken from the last, each take leaves the rows before it where they stand.
        for (int row = list->count() - 1; row >= 0; --row)
            items[static_cast<size_t>(row)] = list->takeItem(row);
        SortGermanBy(items, [](const QListWidgetItem* item) { return item->text(); });
        for (QListWidgetItem* item : items) list->addItem(item);
        if (current) list->setCurrentItem(current);
    }
}
