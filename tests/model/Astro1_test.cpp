/*
 * Checks the sunrise and sunset computation. SunTimes takes kSunrise or 2 (the sunset), a date,
 * and either a place or the global AstroData settings, and returns a time of day; Hhmm turns it
 * into "hh:mm" text for exact comparison. Fixed examples cover clock-change days, corrections and
 * the earliest/latest limits, polar day and night, and times falling outside the day. The last
 * test writes a year of times for 20 places to a file and lets a Python script judge them, passing
 * only on exit code 0.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <cmath>

#include "TestSupport.h"
#include "model/Astro1.h"
#include "model/Settings.h"

namespace {
QString Hhmm(TDateTime t) {
    int h, n, s, ms;
    DecodeTime(t, h, n, s, ms);
    // Adds "+" whenever seconds or milliseconds are nonzero, so an expected "04:59" also demands a
    // whole minute; 04:59:30 would give "04:59+".
    return QString::asprintf("%02d:%02d%s", h, n, s || ms ? "+" : "");
}

struct SunCase {
    const char* what;
    int y, m, d;
    // Added to the date, so the date value carries a fraction of a day.
    int hour;  // time of day carried by the date
    double lat, lon;
    const char* rise;
    const char* set;
};

// At the default place without corrections or limits.
constexpr SunCase kDefaultPlace[] = {
    {"midsummer, summer time", 2024, 6, 21, 0, 51.5, 10.5, "04:59", "21:37"},
    {"midwinter", 2024, 12, 21, 0, 51.5, 10.5, "08:20", "16:10"},
    {"last Sunday of March is summer time all day", 2024, 3, 31, 0, 51.5, 10.5, "06:50", "19:50"},
    {"last Sunday of October is winter time all day", 2024, 10, 27, 0, 51.5, 10.5, "07:04",
     "16:56"},
    {"12:00 is half a day: rounds to the even day count, the same day", 2024, 1, 1, 12, 51.5, 10.5,
     "08:22", "16:18"},
    {"13:00 counts as the following day", 2024, 1, 1, 13, 51.5, 10.5, "08:21", "16:19"},
};
}  // namespace

TEST(SunTimes, ExamplesAtTheDefaultPlace) {
    for (const SunCase& c : kDefaultPlace) {
        SCOPED_TRACE(c.what);
        TSunPlace place;
        place.Latitude = c.lat;
        place.Longitude = c.lon;
        const TDateTime date = EncodeDate(c.y, c.m, c.d) + EncodeTime(c.hour, 0, 0);
        EXPECT_EQ(Hhmm(SunTimes(kSunrise, date, place)), c.rise);
        // Selector 2 gives the sunset, compared with the case's set field.
        EXPECT_EQ(Hhmm(SunTimes(2, date, place)), c.set);
    }
}

TEST(SunTimes, DayBeforeAndAfterTheClockChange) {
    // The day before the change is still winter time: one hour less than the Sunday, give or take
    // the day's own shift of a couple of minutes.
    const TSunPlace place;
    const TDateTime saturday = EncodeDate(2024, 3, 30);
    EXPECT_EQ(Hhmm(SunTimes(kSunrise, saturday, place)), "05:52");
    EXPECT_EQ(Hhmm(SunTimes(kSunrise, saturday + 1, place)), "06:50");
    // Before the autumn change the Saturday still has summer time: 08:02, one hour after the
    // Sunday's 07:04 less the day's shift of two minutes.
    EXPECT_EQ(Hhmm(SunTimes(kSunrise, EncodeDate(2024, 10, 26), place)), "08:02");
}

// Corrections are minutes added first; limits then clamp. For example, 04:59 + 100 = 06:39 lies
// past the earliest 06:30 and stays, while 21:37 + 30 = 22:07 is clamped to 22:00.
TEST(SunTimes, CorrectionsComeBeforeTheLimits) {
    struct Case {
        const char* what;
        int riseK, setK;
        const char *riseZ1, *riseZ2, *setZ1, *setZ2;
        const char *rise, *set;
    };
    // 2024-06-21 computes as 04:59 / 21:37 at the default place.
    const Case cases[] = {
        {"no adjustments", 0, 0, "", "", "", "", "04:59", "21:37"},
        {"corrections only", 30, -15, "", "", "", "", "05:29", "21:22"},
        {"earliest sunrise raises, latest sunset lowers", 0, 0, "06:30:00", "", "", "20:00:00",
         "06:30", "20:00"},
        {"a correction past the earliest time stays", 100, 0, "06:30:00", "", "", "", "06:39",
         "21:37"},
        {"a correction that the latest time clamps", 0, 30, "", "", "", "22:00:00", "04:59",
         "22:00"},
        {"limits that do not bind", 0, 0, "04:00:00", "05:00:00", "21:00:00", "22:00:00", "04:59",
         "21:37"},
        {"seconds of a limit are dropped", 0, 0, "06:30:45", "", "", "", "06:30", "21:37"},
        {"unreadable limits and the empty mask are ignored", 0, 0, "6 Uhr", "  :  :  ", "25:00:00",
         "abc", "04:59", "21:37"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSunPlace place;
        place.SunriseCorrection = c.riseK;
        place.SunsetCorrection = c.setK;
        // SunLimitFromText reads "hh:mm:ss". Unreadable text, hour 25 and the blank mask "  :  :
        // " give no limit, as the last case expects.
        place.EarliestSunrise = SunLimitFromText(c.riseZ1);
        place.LatestSunrise = SunLimitFromText(c.riseZ2);
        place.EarliestSunset = SunLimitFromText(c.setZ1);
        place.LatestSunset = SunLimitFromText(c.setZ2);
        const TDateTime date = EncodeDate(2024, 6, 21);
        EXPECT_EQ(Hhmm(SunTimes(kSunrise, date, place)), c.rise);
        EXPECT_EQ(Hhmm(SunTimes(2, date, place)), c.set);
    }
}

TEST(SunTimes, PlaceAndLimitsFromTheSettings) {
    // AstroData is global, so it is saved here and restored at the end; EXPECT failures do not
    // skip the restore.
    const TAstroData saved = AstroData;
    AstroData = TAstroData{};
    const TDateTime midsummer = EncodeDate(2024, 6, 21);
    EXPECT_EQ(Hhmm(SunTimes(kSunrise, midsummer)), "04:59");  // the defaults are the default place
    AstroData.GeoLangDeg = 13.4;  // Berlin: east of the default place, so earlier
    AstroData.GeoBreitDeg = 52.5;
    AstroData.SUNSETK = 10;
    // This limit raises the earlier computed sunrise at the new place to 05:00.
    AstroData.SUNRISEZ1 = "05:00:00";
    // The blank mask sets no limit, so the sunset is only corrected.
    AstroData.SUNSETZ2 = "  :  :  ";
    EXPECT_EQ(Hhmm(SunTimes(kSunrise, midsummer)), "05:00");
    EXPECT_EQ(Hhmm(SunTimes(2, midsummer)), "21:41");  // 21:31 computed, plus 10
    AstroData = saved;
}

TEST(SunTimes, PolarDayAndNightGiveNoonThenTheLimits) {
    TSunPlace place;
    place.Latitude = 78.2;  // Svalbard: midnight sun in June, polar night in December
    place.Longitude = 15.6;
    for (TDateTime date : {EncodeDate(2024, 6, 21), EncodeDate(2024, 12, 21)}) {
        // With no rise or set at all, both times fall back to 12:00.
        EXPECT_EQ(Hhmm(SunTimes(kSunrise, date, place)), "12:00");
        EXPECT_EQ(Hhmm(SunTimes(2, date, place)), "12:00");
    }
    place.EarliestSunset = SunLimitFromText("18:00:00");
    place.LatestSunrise = SunLimitFromText("08:00:00");
    // Limits still apply after the noon fallback: a latest sunrise of 08:00 lowers 12:00, and an
    // earliest sunset of 18:00 raises it.
    EXPECT_EQ(Hhmm(SunTimes(kSunrise, EncodeDate(2024, 12, 21), place)), "08:00");
    EXPECT_EQ(Hhmm(SunTimes(2, EncodeDate(2024, 12, 21), place)), "18:00");
    // The poles themselves divide by a zero cosine; still a defined time.
    for (double lat : {90.0, -90.0, 89.99}) {
        place = TSunPlace{};
        place.Latitude = lat;
        // Size 5 means a plain "hh:mm" on a whole minute, with no "+".
        EXPECT_EQ(Hhmm(SunTimes(kSunrise, EncodeDate(2024, 3, 20), place)).size(), 5);
    }
}

TEST(SunTimes, ClockTimesOutsideTheDayFallBackToNoon) {
    // Far west of the time zone the sunset lands after midnight and is no time of day; a large
    // negative correction pushes the sunrise before midnight.
    TSunPlace place;
    place.Longitude = -150;
    place.Latitude = 20;
    // At longitude -150 and latitude 20 the computed sunset passes midnight, so noon is returned.
    EXPECT_EQ(Hhmm(SunTimes(2, EncodeDate(2024, 6, 21), place)), "12:00");
    place = TSunPlace{};
    place.SunriseCorrection = -400;
    EXPECT_EQ(Hhmm(SunTimes(kSunrise, EncodeDate(2024, 6, 21), place)), "12:00");
}

TEST(SunTimes, ModelTermsAtJ2000) {
    // The factor is π/180, so EclipticObliquity returns radians.
    EXPECT_NEAR(EclipticObliquity(0), 23.43929111 * 0.017453292519943295, 1e-15);
    // Range2Pi wraps by one full turn into [0, 2π); 0 stays 0.
    EXPECT_DOUBLE_EQ(Range2Pi(-1.0), 6.283185307179586 - 1.0);
    EXPECT_DOUBLE_EQ(Range2Pi(7.0), 7.0 - 6.283185307179586);
    EXPECT_DOUBLE_EQ(Range2Pi(0.0), 0.0);
    double dk = 0;
    SunEquation(0, dk);  // 2000-01-01: the sun stands about 23 degrees south
    EXPECT_NEAR(dk / 0.017453292519943295, -23.0, 0.2);
    // The argument counts Julian centuries of 36525 days: 0.2 is 20 years, plus 79.5 days.
    SunEquation(0.2 + 79.5 / 36525, dk);  // near the March equinox of 2020
    EXPECT_NEAR(dk / 0.017453292519943295, 0.0, 0.4);
}

// Against an independent implementation (the Debian package python3-astral): 20 places from the
// equator to 60 deg north over 2024, times in central-European time.
TEST(SunTimes, AgreesWithAnIndependentReference) {
    struct Place {
        const char* name;
        double lat, lon;
    };
    constexpr Place kPlaces[] = {
        {"Libreville", 0.4, 9.4},   {"Douala", 4.0, 9.7},      {"Lagos", 6.5, 3.4},
        {"Abuja", 9.1, 7.5},        {"N'Djamena", 12.1, 15.0}, {"Agadez", 17.0, 8.0},
        {"Tamanrasset", 22.8, 5.5}, {"Sabha", 27.0, 14.4},     {"Ouargla", 31.9, 5.3},
        {"Tunis", 36.8, 10.2},      {"Valletta", 35.9, 14.5},  {"Palermo", 38.1, 13.4},
        {"Rome", 41.9, 12.5},       {"Florence", 43.8, 11.3},  {"Munich", 48.1, 11.6},
        {"Vienna", 48.2, 16.4},     {"Hanover", 52.4, 9.7},    {"Copenhagen", 55.7, 12.6},
        {"Gothenburg", 57.7, 12.0}, {"Oslo", 59.9, 10.8},
    };
    // One line per place and date, as "lat lon yyyy-mm-dd rise set", for the script to compare.
    const QString data = TestRoot() + "/sun_times.txt";
    {
        // The inner block destroys the stream and then the file, so everything is flushed and
        // closed before the script reads it.
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&f);
        for (const Place& p : kPlaces) {
            TSunPlace place;
            place.Latitude = p.lat;
            place.Longitude = p.lon;
            // Every third day of the year's 366 days gives 122 lines per place, 2440 in all.
            for (TDateTime date = EncodeDate(2024, 1, 1); date < EncodeDate(2025, 1, 1);
                 date += 3) {
                int y, m, d;
                DecodeDate(date, y, m, d);
                out << p.lat << ' ' << p.lon << ' ' << QString::asprintf("%04d-%02d-%02d ", y, m, d)
                    << Hhmm(SunTimes(kSunrise, date, place)) << ' '
                    << Hhmm(SunTimes(2, date, place)) << '\n';
            }
        }
    }
    // The script is found next to this source file through __FILE__, whatever directory the test
    // runs in.
    const QString script = QFileInfo(QStringLiteral(__FILE__)).dir().filePath("sun_reference.py");
    const QString python =
        QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : "python3";
    QProcess proc;
    proc.start(python, {script, data});
    // Waits at most 120000 ms (two minutes); a timeout fails the test.
    ASSERT_TRUE(proc.waitForFinished(120000));
    const QString report =
        QString::fromUtf8(proc.readAllStandardOutput() + proc.readAllStandardError());
    // The report is printed even on success, so the measured deviations are always visible.
    std::printf("%s", qPrintable(report));
    // The script alone judges the deviations; exit code 0 is the verdict.
    EXPECT_EQ(proc.exitCode(), 0) << qPrintable(report);
}
