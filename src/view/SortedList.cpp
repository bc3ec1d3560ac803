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
    std::vector<QListWidgetItem*> items;
    items.reserve(static_cast<size_t>(list->count()));
    {
        const QSignalBlocker quiet(list);
        while (list->count() > 0) items.push_back(list->takeItem(0));
        SortGermanBy(items, [](const QListWidgetItem* item) { return item->text(); });
        for (QListWidgetItem* item : items) list->addItem(item);
        if (current) list->setCurrentItem(current);
    }
}
