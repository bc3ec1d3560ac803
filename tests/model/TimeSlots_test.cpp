/*
 * Tests turning clock times into ten-minute slots of the day and back, resetting a room controller
 * record, splitting a count of seconds into hours, minutes and seconds, and reading dates with
 * years counted from 2000.
 */
#include <gtest/gtest.h>

#include "model/Convert.h"
#include "model/Items.h"
#include "model/TimeSlots.h"

TEST(TimeSlots, BothWays) {
    struct Case {
        const char* text;
        int slot;
    };
    // The slot is the minute of the day divided by ten, rounded down: 01:11 is 71 minutes, slot 7;
    // seconds are dropped, so 12:30:45 gives 750 / 10 = 75.
    const Case toSlot[] = {{"00:00", 0},   {"00:05", 0},   {"00:10", 1},    {"01:11", 7},
                           {"23:50", 143}, {"23:59", 143}, {"12:30:45", 75}};
    for (const Case& c : toSlot) EXPECT_EQ(TimeToSlot(c.text), c.slot) << c.text;
    EXPECT_THROW(TimeToSlot("kein"), EConvertError);

    struct Back {
        int slot;
        int hour, min;
    };
    // Slots outside 0 to 143, such as 144 and -3, come back as midnight.
    const Back back[] = {{0, 0, 0}, {1, 0, 10}, {7, 1, 10}, {143, 23, 50}, {144, 0, 0}, {-3, 0, 0}};
    for (const Back& b : back)
        EXPECT_EQ(MilliSecondsOfDay(SlotToTime(b.slot)), (b.hour * 60 + b.min) * 60000LL) << b.slot;
    for (int slot = 1; slot < 144; ++slot) EXPECT_EQ(TimeToSlot(TimeToStr(SlotToTime(slot))), slot);
}

TEST(TimeSlots, ResetRoomControllerRecord) {
    SetFixedNow(EncodeDate(2024, 5, 1) + EncodeTime(8, 0, 0));
    TTQWData d;
    d.SetTemp = 21.5f;
    d.ActualTempLow = 0x42;
    d.ComfortTemp = 22;
    d.Mode = 1;
    d.ModeState = 3;
    d.WeekSlots[27] = {40, 1};
    d.AllConfirmed = true;
    d.ReportCount = 9;
    // The reset keeps SetTemp and ActualTempLow, marks every week entry empty with slot 144, and
    // stamps both times with the fixed Now set above.
    ResetTQWData(d);
    EXPECT_EQ(d.SetTemp, 21.5f);
    EXPECT_EQ(d.ActualTempLow, 0x42);
    EXPECT_EQ(d.ComfortTemp, 0);
    EXPECT_EQ(d.ActualTemp, -999);
    EXPECT_EQ(d.Mode, -1);
    EXPECT_EQ(d.ValvePos, -1);
    EXPECT_EQ(d.ModeState, 0);
    for (const TTQWWeekEntry& e : d.WeekSlots) {
        EXPECT_EQ(e.Slot, 144);
        EXPECT_EQ(e.State, 0);
    }
    EXPECT_FALSE(d.AllConfirmed);
    EXPECT_EQ(d.ReportCount, 0);
    EXPECT_EQ(d.LastRequest, Now());
    EXPECT_EQ(d.LastReport, Now());
}

TEST(TimeSlots, SecondsToTimeParts) {
    struct Case {
        uint16_t in;
        int16_t h;
        uint16_t m, s;
    };
    // 3725 s is 1 h 2 min 5 s; s is both input and output, and the 7s preset in h and m must be
    // overwritten.
    const Case cases[] = {{3725, 1, 2, 5}, {59, 0, 0, 59}, {60, 0, 1, 0}, {65535, 18, 12, 15}};
    for (const Case& c : cases) {
        int16_t h = 7;
        uint16_t m = 7, s = c.in;
        SecondsToTimeParts(h, m, s);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(s, c.s);
    }
}

TEST(TimeSlots, ParseDate2000) {
    ResetFmtSettings();
    EXPECT_EQ(ParseDate2000("07.03.2024"), EncodeDate(2024, 3, 7));
    // Years of two or three digits are counted from 2000, so "124" is 2124; a date that does not
    // exist gives 0.
    EXPECT_EQ(ParseDate2000("07.03.24"), EncodeDate(2024, 3, 7));
    EXPECT_EQ(ParseDate2000("07.03.124"), EncodeDate(2124, 3, 7));
    EXPECT_EQ(ParseDate2000("31.02.2024"), 0);
    EXPECT_EQ(ParseDate2000("kein Datum"), 0);
}
