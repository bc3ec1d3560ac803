// A list widget sorted in German order: the order of its texts' keys with equal texts in the
// order they stood, the same items afterwards, and the current item still current.
#include <gtest/gtest.h>

#include <QListWidget>
#include <vector>

#include "model/SortOrder.h"
#include "view/SortedList.h"

namespace {

TEST(SortedList, ItemsTakeTheGermanOrderAndTheCurrentOneStaysCurrent) {
    const struct {
        const char* what;
        QStringList texts;
        int current;  // -1 none
    } cases[] = {
        {"case and umlauts", {"Zimmer", "bad", "Öllampe", "Ofen", "Arbeit", "ärger"}, 2},
        {"equal keys in the order they stood",
         {"Lampe", "Straße", "lampe", "Strasse", "LAMPE", "Müller", "Muller"},
         4},
        {"blanks, separators and digits",
         {"Licht1", "Licht Flur", "Lichtschalter", "Licht.Wert"},
         0},
        {"already in order", {"a", "b", "c"}, 2},
        {"nothing current", {"Zelt", "Abend", "Mitte"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QListWidget list;
        list.addItems(c.texts);
        list.setCurrentRow(c.current);
        std::vector<QListWidgetItem*> expected;
        for (int row = 0; row < list.count(); ++row) expected.push_back(list.item(row));
        SortGermanBy(expected, [](const QListWidgetItem* item) { return item->text(); });
        QListWidgetItem* current = list.currentItem();
        int rowChanges = 0;
        QObject::connect(&list, &QListWidget::currentRowChanged, [&] { ++rowChanges; });

        SortListItems(&list);

        std::vector<QListWidgetItem*> sorted;
        for (int row = 0; row < list.count(); ++row) sorted.push_back(list.item(row));
        EXPECT_EQ(sorted, expected);
        EXPECT_EQ(list.currentItem(), current);
        EXPECT_EQ(rowChanges, 0);
    }
}

}  // namespace
