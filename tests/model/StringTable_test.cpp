/*
 * Checks that no id appears on two rows of the string table.
 */
#include <gtest/gtest.h>

#include "resources/StringTable.h"

int StringTableRowCount();
int StringTableDistinctIds();

TEST(StringTable, EveryIdOnce) {
    EXPECT_EQ(StringTableRowCount(), StringTableDistinctIds());
}
