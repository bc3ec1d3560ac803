/*
 * Checks text conversion of floats, integers, dates and times under the default settings, where
 * the decimal separator is a comma, the thousand separator a dot, and dates read day.month.year.
 * It also checks settings taken from a QLocale. Formatting goes through FloatToStr, FormatFloat
 * masks and FloatToStrF. Reading goes through the Try functions, which report failure by their
 * return value, and their counterparts, which throw EConvertError. Tests that fix the clock with
 * SetFixedNow call ResetClock afterwards, so later tests see the real clock again.
 */
#include <gtest/gtest.h>

#include "model/Convert.h"

namespace {

TEST(Convert, FloatToStrGeneralForm) {
    struct Case {
        double value;
        const char* text;
    };
    // The general form keeps at most 15 significant digits, so 0.1 + 0.2 prints as "0,3" and 1/3
    // as fifteen threes. Values from 1E15 up and below 0,0001 switch to exponent form with no plus
    // sign or leading zeros, and -0.0 prints without its sign.
    const Case cases[] = {
        {0, "0"},
        {1.5, "1,5"},
        {-1.5, "-1,5"},
        {0.1 + 0.2, "0,3"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {-2.5e-7, "-2,5E-7"},
        {100, "100"},
        {1.0 / 3, "0,333333333333333"},
        {-0.0, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), QString(c.text)) << c.value;
}

TEST(Convert, FormatFloatMasks) {
    struct Case {
        const char* mask;
        double value;
        const char* text;
    };
    // Halves round up even where the double lies slightly below the half: 0.15 gives "0,2" and
    // 2.675 gives "2,68". A value that rounds to zero, such as -0.001, loses its sign. In the
    // three-section mask the second section serves negatives without their sign, and the third
    // serves values that round to zero under the first, as 0.01 shows.
    const Case cases[] = {
        {"0.0", 21.5, "21,5"},
        {"0.0", 0.15, "0,2"},
        {"0.00", 2.675, "2,68"},
        {"0.00", 0.125, "0,13"},
        {"0.00", -0.001, "0,00"},
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0", 1234567, "1.234.567"},
        {"0.##", 1, "1"},
        {"0.##", 1.5, "1,5"},
        {"00", 5, "05"},
        {"#", 0, ""},
        {"0", 1234, "1234"},
        {"0.0 'kWh'", 3.25, "3,3 kWh"},
        {"\"Temp \"0.0", -4.25, "Temp -4,3"},
        {"0.0;(0.0);'null'", -2, "(2,0)"},
        {"0.0;(0.0);'null'", 0, "null"},
        {"0.0;(0.0);'null'", 0.01, "null"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0E+0#", 5, "5E+0"},  // a place after the exponent is no digit place
        {"", 2.5, "2,5"},
        {"#.###", 0.5, ",5"},
    };
    // Text in single or double quotes is copied as it stands, and "#" places print nothing for a
    // zero integer part. An empty mask gives the same text as the general form.
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.mask, c.value), QString::fromUtf8(c.text))
            << c.mask << " " << c.value;
}

// Surrounding blanks are trimmed and a trailing decimal separator is accepted. A dot is refused,
// since here it is the thousand separator, and so are a second comma, trailing letters, an
// exponent without digits and a value beyond the double range such as 1e999.
TEST(Convert, StrToFloatRefusesGroupSeparators) {
    double v = -1;
    EXPECT_TRUE(TryStrToFloat(" 12,5 ", v));
    EXPECT_DOUBLE_EQ(v, 12.5);
    EXPECT_TRUE(TryStrToFloat("12,", v));
    EXPECT_DOUBLE_EQ(v, 12);
    EXPECT_TRUE(TryStrToFloat("-1,5E3", v));
    EXPECT_DOUBLE_EQ(v, -1500);
    for (const char* bad : {"", ",", "1.500", "1,5,0", "abc", "1e", "1,5x", "1e999"})
        EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
    EXPECT_THROW(StrToFloat("x"), EConvertError);
}

}  // namespace

namespace {

TEST(Convert, FloatToStrFForms) {
    struct Case {
        double value;
        TFloatFormat format;
        int precision, digits;
        const char* text;
    };
    // Precision counts significant digits and digits counts places after the separator, so 3.14159
    // with precision 3 and 4 places gives "3,1400", padded with zeros. When the integer part needs
    // more digits than the precision, as 123456 with precision 3, Fixed falls back to "1,23E5".
    // Number adds thousand separators and carries rounding through them, so 999.96 becomes
    // "1.000,0".
    const Case cases[] = {
        {21.5, TFloatFormat::Fixed, 3, 1, "21,5"},
        {3.14159, TFloatFormat::Fixed, 8, 2, "3,14"},
        {3.14159, TFloatFormat::Fixed, 3, 4, "3,1400"},  // precision limits the digits
        {-0.004, TFloatFormat::Fixed, 8, 2, "0,00"},
        {1234567.891, TFloatFormat::Number, 9, 2, "1.234.567,89"},
        {999.96, TFloatFormat::Number, 9, 1, "1.000,0"},
        {21.55, TFloatFormat::Number, 3, 1, "21,6"},
        {123456, TFloatFormat::Fixed, 3, 1, "1,23E5"},
        {12345, TFloatFormat::Exponent, 3, 2, "1,23E+04"},
        {1e-7, TFloatFormat::General, 15, 0, "1E-7"},
        {2.0, TFloatFormat::Fixed, 15, 0, "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), QString(c.text))
            << c.value;
    // FloatToFixedWidth uses a dot whatever the settings, pads on the left to the width and never
    // cuts a longer number. -1.005 gives -1.01 although its double lies a little short of the
    // half.
    EXPECT_EQ(FloatToFixedWidth(21.5, 9, 2), "    21.50");
    EXPECT_EQ(FloatToFixedWidth(-1.005, 9, 2), "    -1.01");
    EXPECT_EQ(FloatToFixedWidth(123456789, 4, 0), "123456789");
}

TEST(Convert, IntegerTexts) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Integer texts accept a leading blank and sign, and hexadecimal after "$", "0x" or a bare
    // "x", also after a sign as "-X10" gives -16; a trailing blank is refused. Hexadecimal keeps
    // the 32-bit pattern, so "$FFFFFFFF" is -1. Decimal values outside the int range and hex with
    // nine digits are refused.
    const Case cases[] = {
        {"42", true, 42},
        {" -42", true, -42},
        {"+7", true, 7},
        {"$1F", true, 31},
        {"0x1f", true, 31},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"42 ", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1,5", false, 0},
        {"$", false, 0},
        {"$100000000", false, 0},
        {"x1F", true, 31},
        {"-X10", true, -16},
        {"x", false, 0},
    };
    for (const Case& c : cases) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // StrToIntDef returns the given default instead of throwing.
    EXPECT_EQ(StrToIntDef("x", -9), -9);

    // 64 bits: a text too long for them is refused, never wrapped around to a small number.
    struct Case64 {
        const char* text;
        bool ok;
        int64_t value;
    };
    // INT64_MIN is read although its magnitude exceeds INT64_MAX. Sixteen hex F digits are the
    // all-ones pattern, -1, while a seventeenth hex digit is refused.
    const Case64 cases64[] = {
        {"9223372036854775807", true, INT64_MAX}, {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},        {"20000000000000000000", false, 0},
        {"99999999999999999999999", false, 0},    {"$FFFFFFFFFFFFFFFF", true, -1},
        {"$10000000000000000", false, 0},
    };
    for (const Case64& c : cases64) {
        int64_t v = 0;
        EXPECT_EQ(TryStrToInt64(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    try {
        StrToInt("abc");
        FAIL();
    } catch (const EConvertError& e) {
        // The message quotes the refused text between single quotes.
        EXPECT_EQ(e.Message(), QString::fromUtf8("'abc' ist keine gültige ganze Zahl"));
    }
}

TEST(Convert, FormatDateTimeTokens) {
    // The 45 milliseconds let "zzz" show padding as "045" while "z" gives "45".
    const TDateTime dt = EncodeDate(2009, 3, 4) + EncodeTime(7, 5, 9, 45);  // a Wednesday
    struct Case {
        const char* format;
        const char* text;
    };
    // A slash in the mask prints the date separator, so "dd/mm/yyyy" comes out with dots. "c",
    // "ddddd", "t" and "tt" stand for whole default forms, and the am/pm marker keeps the case it
    // is written in.
    const Case cases[] = {
        {"dd.mm.yyyy", "04.03.2009"},
        {"d.m.yy", "4.3.09"},
        {"hh:nn:ss", "07:05:09"},
        {"h:n:s", "7:5:9"},
        {"hh:mm", "07:05"},
        {"dd/mm/yyyy hh:mm", "04.03.2009 07:05"},
        {"zzz z", "045 45"},
        {"ddd dddd", "Mi Mittwoch"},
        {"mmm mmmm", "Mär März"},
        {"'Heute ist' dddd", "Heute ist Mittwoch"},
        {"\"mm\" mm", "mm 03"},
        {"c", "04.03.2009 07:05:09"},
        {"ddddd", "04.03.2009"},
        {"t", "07:05"},
        {"tt", "07:05:09"},
        {"h am/pm", "7 am"},
        {"hh AM/PM", "07 AM"},
        {"yyyymmdd", "20090304"},
        // A run of one letter is one token, however long.
        {"hhh:nnn:sss", "07:05:09"},
        {"hh:mmm", "07:05"},
        {"mmmmm", "März"},
        {"ddddddd", "Mittwoch, 4. März 2009"},
        {"zzzz", "045"},
        {"cc", "04.03.2009 07:05:09"},
        // "m" is minutes only right after an hour token; any other letter in between ends that.
        {"hh'h'mm", "07h05"},
        {"hhXmm", "07X03"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, dt), QString::fromUtf8(c.text)) << c.format;
    // With the a/p marker the hour runs on a 12-hour clock: noon shows as 12 p and midnight as 12
    // a.
    EXPECT_EQ(FormatDateTime("h:nn a/p", EncodeTime(12, 30, 0)), "12:30 p");
    EXPECT_EQ(FormatDateTime("h:nn a/p", EncodeTime(0, 30, 0)), "12:30 a");
    // "zz" pads the milliseconds to two digits and "zzz" to three, so 5 ms reads 5, 05 and 005.
    EXPECT_EQ(FormatDateTime("s,z s,zz s,zzz", EncodeTime(0, 0, 1, 5)), "1,5 1,05 1,005");
}

TEST(Convert, DefaultDateAndTimeTexts) {
    EXPECT_EQ(DateToStr(EncodeDate(2024, 12, 24)), "24.12.2024");
    EXPECT_EQ(TimeToStr(EncodeTime(18, 30, 0)), "18:30:00");
    // 71 minutes must not show as 01:10:59.
    EXPECT_EQ(TimeToStr(71.0 / 1440), "01:11:00");
    // DateTimeToStr leaves out the time only when it is exactly midnight; a single second makes it
    // show.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 12, 24)), "24.12.2024");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 12, 24) + EncodeTime(0, 0, 1)), "24.12.2024 00:00:01");
    // -1.25 splits into day -1, which is 29.12.1899, and a time taken from the absolute fraction
    // 0.25, which is 6 hours.
    EXPECT_EQ(DateTimeToStr(-1.25), "29.12.1899 06:00:00");
    // A sum of day fractions a hair short of midnight is midnight of the next day.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 1, 2) - 1e-10), "02.01.2024");
    // Ten minutes after 23:50, less 1e-12, rounds to whole milliseconds as 24:00, which shows as
    // 00:00:00.
    EXPECT_EQ(TimeToStr(EncodeTime(23, 50, 0) + 10 * (1.0 / 1440) - 1e-12), "00:00:00");
    // The last day the type holds, with its time of day.
    EXPECT_EQ(DateTimeToStr(EncodeDate(9999, 12, 31) + 0.5), "31.12.9999 12:00:00");
    // EncodeDate(1, 1, 1) is negative, and subtracting 0.5 keeps the whole day 1.1.0001 because
    // days count toward zero. The absolute fraction 0.5 becomes noon.
    EXPECT_EQ(DateTimeToStr(EncodeDate(1, 1, 1) - 0.5), "01.01.0001 12:00:00");
}

TEST(Convert, ReadingDatesAndTimes) {
    // The fixed clock makes 2024 the current year, which fills in the missing year of "24.12".
    SetFixedNow(EncodeDate(2024, 6, 1));
    struct Case {
        const char* text;
        bool ok;
        int y, m, d;
    };
    // Two-digit years land in 20xx here ("24.12.10" is 2010, "1.2.3" is 2003), and three-digit
    // years stay as written. The separator must be the dot. A trailing dot with no year and an
    // impossible day such as 31 February are refused.
    const Case dates[] = {
        {"24.12.2009", true, 2009, 12, 24},
        {"24.12.10", true, 2010, 12, 24},
        {" 1.2.3 ", true, 2003, 2, 1},
        {"24.12.", false, 0, 0, 0},
        {"24.12", true, 2024, 12, 24},
        {"1.1.999", true, 999, 1, 1},
        {"31.2.2024", false, 0, 0, 0},
        {"24/12/2009", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"24.12.2009 x", false, 0, 0, 0},
    };
    for (const Case& c : dates) {
        TDateTime v = -1;
        EXPECT_EQ(TryStrToDate(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, EncodeDate(c.y, c.m, c.d)) << c.text;
        }
    }
    ResetClock();

    struct TimeCase {
        const char* text;
        bool ok;
        int h, n, s, ms;
    };
    // Times take one to three parts plus an optional comma fraction of seconds, so "1,5" is 500
    // ms. They refuse 24:00, minute 60 and a trailing colon. With AM/PM in either case, 12 am
    // becomes 0 and hours above 12 are refused.
    const TimeCase times[] = {
        {"18:30", true, 18, 30, 0, 0},
        {"18:30:15", true, 18, 30, 15, 0},
        {"7", true, 7, 0, 0, 0},
        {" 00:00:00 ", true, 0, 0, 0, 0},
        {"12:00:01,5", true, 12, 0, 1, 500},
        {"24:00", false, 0, 0, 0, 0},
        {"12:60", false, 0, 0, 0, 0},
        {"18:30:", false, 0, 0, 0, 0},
        {"1:30 PM", true, 13, 30, 0, 0},
        {"12:00 am", true, 0, 0, 0, 0},
        {"13:00 PM", false, 0, 0, 0, 0},
        {"18.30", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const TimeCase& c : times) {
        TDateTime v = -1;
        EXPECT_EQ(TryStrToTime(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, EncodeTime(c.h, c.n, c.s, c.ms)) << c.text;
        }
    }

    TDateTime v = 0;
    EXPECT_TRUE(TryStrToDateTime("24.12.2009 18:30:00", v));
    EXPECT_DOUBLE_EQ(v, EncodeDate(2009, 12, 24) + EncodeTime(18, 30, 0));
    // A time alone is accepted and gives the time-of-day fraction with day zero.
    EXPECT_TRUE(TryStrToDateTime("18:30", v));
    EXPECT_DOUBLE_EQ(v, EncodeTime(18, 30, 0));
    EXPECT_FALSE(TryStrToDateTime("24.12.2009 abc", v));
    EXPECT_THROW(StrToTime("abc"), EConvertError);
    EXPECT_THROW(StrToDate("abc"), EConvertError);
}

// Texts written and read back through the same settings give the same value.
TEST(Convert, TextsReadBackToTheirValues) {
    const TDateTime dt = EncodeDate(2026, 12, 12) + EncodeTime(23, 59, 58);
    EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(dt)), dt);
    // FloatToStr's 15 significant digits are enough for these values, including -2.5e300, for
    // reading back to give the exact double.
    for (double v : {0.0, 1.5, -1234.0625, 1e-7, 123456789.125, -2.5e300})
        EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(v)), v) << v;
}

TEST(Convert, SettingsFromLocale) {
    // The German locale gives a comma as decimal separator, a dot as thousand separator and
    // day.month.year dates with leading zeros.
    TFormatSettings de = FormatSettingsFromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.DecimalSeparator, u',');
    EXPECT_EQ(de.ThousandSeparator, u'.');
    EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 7), de), "07.03.2024");
    EXPECT_EQ(TimeToStr(EncodeTime(13, 5, 0), de), "13:05:00");

    // The US locale gives month/day/year, and TryStrToDate reads "3/7/24" as 7 March with the
    // two-digit year taken as 2024.
    TFormatSettings us = FormatSettingsFromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FloatToStr(1.5, us), "1.5");
    EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 7), us), "03/07/2024");
    EXPECT_EQ(TimeToStr(EncodeTime(13, 5, 0), us), "13:05:00");
    TDateTime v = 0;
    EXPECT_TRUE(TryStrToDate("3/7/24", v, us));
    EXPECT_DOUBLE_EQ(v, EncodeDate(2024, 3, 7));
    double f = 0;
    // TryStrToFloatEitherSep takes either a dot or a comma as the decimal separator but refuses a
    // text that mixes both.
    EXPECT_TRUE(TryStrToFloatEitherSep("7.125", f));
    EXPECT_DOUBLE_EQ(f, 7.125);
    EXPECT_TRUE(TryStrToFloatEitherSep("7,125", f));
    EXPECT_DOUBLE_EQ(f, 7.125);
    EXPECT_FALSE(TryStrToFloatEitherSep("1.234,5", f));
}

}  // namespace
