/*
 * Tests the per-interface tables of sent entries: appending until kTQWSlots entries are used,
 * keeping at most eight data bytes, removing an entry and closing the gap, expiring entries by age
 * against a fixed clock, and refusing interface indexes outside 0 to 16. Every test works on the
 * fixture's own TQWSentTables, with the model globals reset before and after. Entries are added
 * through Fill and read back through Codes, which identify each entry by the first byte of its
 * address.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/TQWQueue.h"

namespace {
// The code goes into the first address byte, so tests tell entries apart by Bytes[0]; the other
// fields are the same for every entry.
TDeviceAddress Thermostat(uint8_t code, int type = 4) {
    TDeviceAddress a;
    a.Type = type;
    a.Count = 2;
    a.Bytes = {code, 1, 0, 0};
    return a;
}

class TQWQueueTest : public ::testing::Test {
protected:
    void SetUp() override { ResetModelGlobals(); }
    void TearDown() override { ResetModelGlobals(); }

    // The first address byte of the used entries, oldest first.
    std::vector<int> Codes(int iface) const {
        std::vector<int> out;
        // Only the first Count[iface] slots are read, because the slots from the count on are
        // free.
        for (int i = 0; i < sent.Count[iface]; ++i)
            out.push_back(sent.Table[iface][i].Adr.Bytes[0]);
        return out;
    }
    // Each code becomes one entry with the same two data bytes and send time. A failed ASSERT
    // inside returns only from this helper, not from the calling test.
    void Fill(int iface, std::initializer_list<uint8_t> codes, TDateTime at = 0) {
        const uint8_t data[] = {130, 42};
        for (uint8_t c : codes)
            ASSERT_TRUE(AppendTQWQueueEntry(sent, iface, Thermostat(c), data, at));
    }

    TQWSentTables sent;
};
}  // namespace

TEST_F(TQWQueueTest, FullAfterTwentyOneEntries) {
    // The count of 21 checked below shows kTQWSlots is 21, so codes 1 to 21 take every slot.
    for (int i = 0; i < kTQWSlots; ++i) Fill(3, {static_cast<uint8_t>(i + 1)});
    const uint8_t data[] = {1};
    EXPECT_FALSE(AppendTQWQueueEntry(sent, 3, Thermostat(99), data, 0));
    EXPECT_EQ(sent.Count[3], 21);
    EXPECT_EQ(sent.Table[3][20].Adr.Bytes[0], 21);
    // A removal makes room again at the end.
    DeleteTQWQueueEntry(sent, 3, 0);
    EXPECT_TRUE(AppendTQWQueueEntry(sent, 3, Thermostat(99), data, 0));
    // Removing position 0 moved every entry up one, so code 2 now comes first and the new 99 sits
    // at the end.
    EXPECT_EQ(Codes(3).front(), 2);
    EXPECT_EQ(Codes(3).back(), 99);
}

TEST_F(TQWQueueTest, AppendKeepsAtMostEightDataBytes) {
    const uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Of the ten bytes given, only the first eight are stored: DataLen is 8 and the last stored
    // byte holds 8.
    ASSERT_TRUE(AppendTQWQueueEntry(sent, 0, Thermostat(5), data, 1.5));
    EXPECT_EQ(sent.Table[0][0].DataLen, 8);
    EXPECT_EQ(sent.Table[0][0].DataBytes[7], 8);
    const uint8_t two[] = {130, 42};
    ASSERT_TRUE(AppendTQWQueueEntry(sent, 0, Thermostat(6), two, 1.5));
    EXPECT_EQ(sent.Table[0][1].DataLen, 2);
    // A fresh slot reads 0 past DataLen, so only DataLen bytes carry data.
    EXPECT_EQ(sent.Table[0][1].DataBytes[2], 0);
}

TEST_F(TQWQueueTest, ConfirmedEntryIsRemovedAndTheGapCloses) {
    struct Case {
        const char* what;
        std::vector<uint8_t> before;
        int pos;
        std::vector<int> after;
    };
    // The last three cases show that a position at or past the count, past the table, or below
    // zero removes nothing.
    const Case cases[] = {
        {"first of three", {1, 2, 3}, 0, {2, 3}},
        {"middle", {1, 2, 3}, 1, {1, 3}},
        {"last", {1, 2, 3}, 2, {1, 2}},
        {"empty interface stays at 0", {}, 0, {}},
        {"position beyond the used entries", {1, 2}, 5, {1, 2}},
        {"position out of the table", {1, 2}, 21, {1, 2}},
        {"negative position", {1, 2}, -1, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty tables, so entries from the case before cannot carry over.
        ResetTQWQueues(sent);
        for (uint8_t code : c.before) Fill(2, {code});
        DeleteTQWQueueEntry(sent, 2, c.pos);
        EXPECT_EQ(Codes(2), c.after);
        // Everything from the count on is free.
        for (int i = sent.Count[2]; i < kTQWSlots; ++i)
            EXPECT_EQ(sent.Table[2][i].Adr.Type, 0) << i;
    }
    // A full interface: removing the first moves all twenty up and frees position 20.
    ResetTQWQueues(sent);
    for (int i = 0; i < kTQWSlots; ++i) Fill(1, {static_cast<uint8_t>(i + 1)});
    DeleteTQWQueueEntry(sent, 1, 0);
    EXPECT_EQ(sent.Count[1], 20);
    // Code 21 moved from position 20 to 19, and the slot it left is cleared back to Type 0.
    EXPECT_EQ(sent.Table[1][19].Adr.Bytes[0], 21);
    EXPECT_EQ(sent.Table[1][20].Adr.Type, 0);
}

TEST_F(TQWQueueTest, ExpiresAfterMoreThanSeventyWholeMinutes) {
    const TDateTime now = EncodeDate(2024, 5, 2) + EncodeTime(1, 19, 0);
    // All ages below are measured against this fixed moment, so the edges at 70:59 and 71 minutes
    // are exact.
    SetFixedNow(now);
    struct Age {
        uint8_t code;
        TDateTime sentAt;
    };
    const Age ages[] = {
        {1, now - EncodeTime(1, 11, 0)},   // 71 minutes: goes
        {2, now - EncodeTime(1, 10, 59)},  // 70:59: stays
        {3, now - EncodeTime(3, 0, 0)},    // goes; the entry behind moves up and is checked too
        {4, now - EncodeTime(2, 0, 0)},    // goes
        {5, now - EncodeTime(0, 1, 0)},    // stays
        {6, EncodeDate(2024, 5, 2) + EncodeTime(0, 8, 0)},  // 00:08 to 01:19 is 71: goes
        {7, now + EncodeTime(2, 0, 0)},  // two hours ahead after a clock change back: goes
        {8, now},                        // stays
    };
    const uint8_t data[] = {130};
    for (const Age& a : ages)
        ASSERT_TRUE(AppendTQWQueueEntry(sent, 0, Thermostat(a.code), data, a.sentAt));
    ExpireTQWQueue(sent, 0);
    // The survivors keep their order with the gaps closed, as after DeleteTQWQueueEntry.
    EXPECT_EQ(Codes(0), (std::vector<int>{2, 5, 8}));
}

TEST_F(TQWQueueTest, InterfacesAreSeparateAndBounded) {
    Fill(0, {1, 2});
    // Interface 16 is the highest index accepted, and filling it beside 0 shows that clearing one
    // interface leaves the other as it was.
    Fill(16, {3});
    ClearTQWQueue(sent, 0);
    EXPECT_EQ(sent.Count[0], 0);
    // Clearing resets the former entries' address and data as well as the count.
    EXPECT_EQ(sent.Table[0][1].Adr.Type, 0);
    EXPECT_EQ(sent.Table[0][1].DataBytes[0], 0);
    EXPECT_EQ(Codes(16), std::vector<int>{3});
    // Indexes outside 0 to 16 are refused without touching anything.
    for (int bad : {-1, 17, 1000}) {
        ClearTQWQueue(sent, bad);
        ExpireTQWQueue(sent, bad);
        DeleteTQWQueueEntry(sent, bad, 0);
        const uint8_t data[] = {1};
        EXPECT_FALSE(AppendTQWQueueEntry(sent, bad, Thermostat(9), data, 0));
    }
    EXPECT_EQ(Codes(16), std::vector<int>{3});
}
