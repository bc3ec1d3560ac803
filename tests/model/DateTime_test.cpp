#include <gtest/gtest.h>

#include <cmath>

#include "model/DateTime.h"
#include "model/StrList.h"
#include "model/Text1252.h"

TEST(DateTime, EncodeDecodeRoundTrip) {
    struct Case {
        int y, m, d;
        double days;
    };
    const Case cases[] = {
        {1899, 12, 30, 0}, {1900, 1, 1, 2}, {2000, 2, 29, 36585}, {2026, 12, 12, 46368}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.days);
        int y, m, d;
        DecodeDate(c.days, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
    TDateTime bad = -1;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, bad));
}

TEST(DateTime, MinutesGoThroughWholeMilliseconds) {
    int h, n, s, ms;
    DecodeTime(71.0 / 1440.0, h, n, s, ms);
    EXPECT_EQ(h * 60 + n, 71);
    EXPECT_EQ(s, 0);
    DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
    EXPECT_EQ(h * 3600 + n * 60 + s, 86399);
}

TEST(DateTime, RoundHalfToEvenAndWeekday) {
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_DOUBLE_EQ(Frac(-1.25), -0.25);
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 12)), 7);  // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13)), 1);  // Sunday
}

// Values read from broken files must not reach an undefined conversion (UBSan watches).
TEST(DateTime, BrokenValuesStayDefined) {
    const double nan = std::nan("");
    EXPECT_EQ(Round(nan), 0);
    EXPECT_EQ(Round(1e300), INT64_MAX);
    EXPECT_EQ(Round(-1e300), INT64_MIN);
    int y, m, d, h, n, s, ms;
    DecodeDate(1e300, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 99991231);
    DecodeDate(nan, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991230);
    DecodeTime(nan, h, n, s, ms);
    EXPECT_EQ(h + n + s + ms, 0);
    EXPECT_GE(DayOfWeek(-1e300), 1);
}

// Date, time of day and weekday all come from the value rounded to whole milliseconds: a hair
// before midnight is the next day at 00:00, and before 1899-12-30 the day counts toward zero
// while the time of day is the absolute fraction (-1.25 is 29.12.1899 06:00, a Friday).
TEST(DateTime, PartsOfAValueAgree) {
    struct Case {
        TDateTime value;
        int y, m, d, h, n, s, ms, dow;
    };
    const Case cases[] = {
        {EncodeDate(2024, 1, 2) - 1e-10, 2024, 1, 2, 0, 0, 0, 0, 3},
        {EncodeDate(2024, 1, 2) - 0.4 / kMSecsPerDay, 2024, 1, 2, 0, 0, 0, 0, 3},
        {EncodeDate(2024, 1, 2) - 0.6 / kMSecsPerDay, 2024, 1, 1, 23, 59, 59, 999, 2},
        {EncodeDate(2024, 1, 1) + EncodeTime(23, 59, 59, 999), 2024, 1, 1, 23, 59, 59, 999, 2},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0, 6},
        {-0.5, 1899, 12, 30, 12, 0, 0, 0, 7},
        {-1.0 - 1e-10, 1899, 12, 29, 0, 0, 0, 0, 6},
        {-2.75, 1899, 12, 28, 18, 0, 0, 0, 5},
        {2958465.5, 9999, 12, 31, 12, 0, 0, 0, 6},
    };
    for (const Case& c : cases) {
        int y, m, d, h, n, s, ms;
        DecodeDate(c.value, y, m, d);
        DecodeTime(c.value, h, n, s, ms);
        EXPECT_EQ(QDate(y, m, d), QDate(c.y, c.m, c.d)) << c.value;
        EXPECT_EQ(QTime(h, n, s, ms), QTime(c.h, c.n, c.s, c.ms)) << c.value;
        EXPECT_EQ(MilliSecondsOfDay(c.value), ((c.h * 60 + c.n) * 60 + c.s) * 1000 + c.ms);
        EXPECT_EQ(DayOfWeek(c.value), c.dow) << c.value;
    }
}

TEST(DateTime, QDateTimeBeforeTheEpochKeepsItsTime) {
    const QDateTime early(QDate(1899, 12, 29), QTime(6, 0));
    EXPECT_DOUBLE_EQ(FromQDateTime(early), -1.25);
    EXPECT_EQ(ToQDateTime(FromQDateTime(early)), early);
    const QDateTime later(QDate(2024, 3, 7), QTime(18, 30, 15, 250));
    EXPECT_EQ(ToQDateTime(FromQDateTime(later)), later);
}

TEST(DateTime, ClockCanBeSet) {
    SetFixedNow(EncodeDate(2024, 3, 31) + EncodeTime(1, 59, 0));
    EXPECT_DOUBLE_EQ(Date(), EncodeDate(2024, 3, 31));
    ResetClock();
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

// Local time comes from the zone's offset, worked out once per second: read in order across
// both changes of daylight-saving time, and back, every reading is the wall-clock time of its
// moment; a change of the machine's zone is followed from the next second on.
TEST(DateTime, LocalTimeCrossesDaylightSavingChanges) {
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");  // rules in the variable: no zone files needed
    int64_t utc = 0;
    SetUtcClock([&utc] { return utc; });
    auto utcMs = [](int month, int day, int hour) {
        return QDateTime(QDate(2026, month, day), QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch();
    };
    const int64_t spring = utcMs(3, 29, 1), autumn = utcMs(10, 25, 1);
    const TDateTime march29 = EncodeDate(2026, 3, 29), october25 = EncodeDate(2026, 10, 25);
    struct Case {
        int64_t utc;
        TDateTime local;
    };
    const Case cases[] = {
        {spring - 1000, march29 + EncodeTime(1, 59, 59)},
        {spring - 1, march29 + EncodeTime(1, 59, 59, 999)},
        {spring, march29 + EncodeTime(3, 0, 0)},
        {spring + 1500, march29 + EncodeTime(3, 0, 1, 500)},
        {autumn - 1, october25 + EncodeTime(2, 59, 59, 999)},
        {autumn, october25 + EncodeTime(2, 0, 0)},
        {spring - 1, march29 + EncodeTime(1, 59, 59, 999)},
        {utcMs(1, 1, 0) - 1, EncodeDate(2026, 1, 1) + EncodeTime(0, 59, 59, 999)},
    };
    for (const Case& c : cases) {
        utc = c.utc;
        EXPECT_DOUBLE_EQ(Now(), c.local) << c.utc;
        EXPECT_DOUBLE_EQ(CoarseNow(), c.local) << c.utc;  // the stamps' clock, the same seam
    }
    qputenv("TZ", "UTC0");
    utc = autumn + 1000;
    EXPECT_DOUBLE_EQ(Now(), october25 + EncodeTime(1, 0, 1));
    if (hadZone)
        qputenv("TZ", savedZone);
    else
        qunsetenv("TZ");
    ResetClock();
}

TEST(StrList, CaseInsensitiveFirstMatchAndIdentity) {
    TStrList<int*> list;
    int a = 1, b = 2;
    list.AddObject("Lampe", &a);
    list.AddObject("LAMPE", &b);
    EXPECT_EQ(list.IndexOf("lampe"), 0);
    EXPECT_EQ(list.IndexOfObject(&b), 1);
    list.Delete(list.IndexOfObject(&b));
    EXPECT_EQ(list.Count(), 1);
    list.Insert(0, "Zeit", nullptr);
    list.Sort();
    EXPECT_EQ(list.Strings(0), "Lampe");
    EXPECT_THROW(list.Objects(5), std::out_of_range);
}

TEST(Text1252, EveryByteRoundTrips) {
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
    EXPECT_EQ(FromAnsi("\x80\xC4\xDF"), QString::fromUtf8("€Äß"));
    EXPECT_EQ(ToAnsi(QString::fromUtf8("€ü✓")), QByteArray("\x80\xFC?"));
    // A character beyond 16 bits is one character, so one "?" (fixed-width fields keep their size).
    EXPECT_EQ(ToAnsi(QString::fromUtf8("a😀b")), QByteArray("a?b"));
}

TEST(DateTime, WholeMinutesAndSecondsBetween) {
    struct Case {
        TDateTime a, b;
        int64_t minutes, seconds;
    };
    const TDateTime d = EncodeDate(2024, 5, 2);
    const Case cases[] = {
        {d + EncodeTime(1, 19, 0), d + EncodeTime(0, 8, 0), 71, 4260},
        {d + EncodeTime(0, 8, 0), d + EncodeTime(1, 19, 0), 71, 4260},  // order does not matter
        {d + EncodeTime(1, 19, 0), d + EncodeTime(0, 8, 1), 70, 4259},
        {d + 1 + EncodeTime(0, 0, 30), d + EncodeTime(23, 59, 0), 1, 90},
        // Spans beyond the integer range are the largest count, whatever their sign.
        {1e12, -1e12, INT64_MAX / 60000, INT64_MAX / 1000},
        {-1e12, 1e12, INT64_MAX / 60000, INT64_MAX / 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WholeMinutesBetween(c.a, c.b), c.minutes);
        EXPECT_EQ(WholeSecondsBetween(c.a, c.b), c.seconds);
    }
}
