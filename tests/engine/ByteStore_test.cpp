// Large tables in memory of their own: zeroed, usable to the last byte on either side of the size
// from which they are mapped, and kept intact when a vector outgrows one mapping for another.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/ByteStore.h"

namespace {

TEST(TableMemory, ZeroedAndWritableToTheLastByte) {
    const size_t mappedFrom = size_t(1) << 20;
    for (size_t bytes : {size_t(1), size_t(4096), mappedFrom - 1, mappedFrom, 3 * mappedFrom + 5}) {
        TTableMemory memory(bytes);
        char* const d = memory.Data();
        ASSERT_NE(d, nullptr) << bytes;
        EXPECT_EQ(d[0], 0) << bytes;
        EXPECT_EQ(d[bytes - 1], 0) << bytes;
        d[0] = 1;
        d[bytes - 1] = 1;
    }
}

TEST(TableMemory, VectorGrowingPastTheMappedSizeKeepsItsRows) {
    std::vector<uint64_t, TTableAllocator<uint64_t>> rows;
    for (uint64_t i = 0; i < 600000; ++i) rows.push_back(i * 7);  // 4.8 MB at the end
    for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], i * 7) << i;
    rows.clear();
    rows.shrink_to_fit();
    EXPECT_EQ(rows.capacity(), 0u);
}

TEST(JobTable, AssignGivesEmptyRecordsEachTime) {
    struct Row {
        int a;
        int b;
    };
    TJobTable<Row> table;
    for (size_t count : {size_t(3), size_t(200000)}) {  // calloc, then a mapping
        table.Assign(count);
        ASSERT_EQ(table.size(), count);
        EXPECT_EQ(table[0].a, 0);
        EXPECT_EQ(table[count - 1].b, 0);
        table[count - 1] = {1, 2};
    }
    table.Assign(200000);
    EXPECT_EQ(table[199999].a, 0);
}

}  // namespace
