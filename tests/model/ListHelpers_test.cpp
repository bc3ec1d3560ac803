/*
 * Tests the text helpers the model uses for ";"-separated lists, "key:value" entries, "Name=value"
 * lines, padding, number texts, wildcard comparison, short dates and a short wait. Most checks are
 * tables of cases run in a loop that prints the failing case. Fields count from 1, and quotes keep
 * a ";" inside a field when reading but not for SetField or FieldCount.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "model/ListHelpers.h"

namespace {

TEST(ListHelpers, GetFieldHonoursQuotesAndMissingFields) {
    struct Case {
        int n;
        const char* list;
        const char* field;
    };
    // Any n below 1 reads field 1 (0 and -5 give "a"); past the end gives ""; an unclosed quote in
    // "\"x;y;z" swallows the rest, so field 2 is empty; a quoted field comes back with its quotes.
    const Case cases[] = {
        {1, ";b", ""},
        {2, ";b", "b"},
        {3, "a;b", ""},
        {3, "a;b;", ""},
        {0, "a;b", "a"},
        {-5, "a;b", "a"},
        {2, "x;\"a;b\";c", "\"a;b\""},
        {3, "x;\"a;b\";c", "c"},
        {1, "", ""},
        {1, "abc", "abc"},
        {2, "a;;c", ""},
        {3, "a;;c", "c"},
        {2, "\"x;y;z", ""},
        {10000, "a;b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetField(c.n, c.list), QString(c.field)) << c.n << " of " << c.list;
}

TEST(ListHelpers, SetFieldReplacesOnlyClosedFields) {
    struct Case {
        int n;
        const char* list;
        const char* result;
    };
    // A field is replaced only where a ";" closes it: field 3 of "a;b;c" stays, that of "a;b;c;"
    // becomes "X"; n below 1 changes nothing, and in "a;\"q;r\";" the ";" inside the quotes closes
    // field 2.
    const Case cases[] = {
        {2, "a;b;c", "a;X;c"},   {3, "a;b;c", "a;b;c"},
        {3, "a;b;c;", "a;b;X;"}, {1, ";b;c", "X;c"},
        {1, "a;b", "X;b"},       {0, "a;b;", "a;b;"},
        {-1, "a;b;", "a;b;"},    {1, "", ""},
        {1, "abc", "abc"},       {2, "a;\"q;r\";", "a;X;r\";"},  // quotes are not considered
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetField(c.n, "X", c.list), QString(c.result)) << c.n << " of " << c.list;
}

TEST(ListHelpers, FieldCountCountsEverySeparatorButALastOne) {
    struct Case {
        const char* list;
        int count;
    };
    // Blank-only text has no field; a final ";" adds none ("a;b;" is 2) but anything after it does
    // ("a;b; " is 3); a quoted ";" still counts.
    const Case cases[] = {{"", 0},      {"   ", 0},  {" \t\r\n", 0}, {"a", 1},      {"a;b;", 2},
                          {"a;b; ", 3}, {"a;;b", 3}, {";", 1},       {"\"a;b\"", 2}};
    for (const Case& c : cases) EXPECT_EQ(FieldCount(c.list), c.count) << c.list;
}

}  // namespace

namespace {

TEST(ListHelpers, KeyEntries) {
    // Reading: a key counts only where an entry starts.
    EXPECT_EQ(GetKeyValue("1Z:", "1B:x;1Z:5;"), "5");
    EXPECT_EQ(GetKeyValue("Z:", "1Z:5"), "");
    EXPECT_EQ(GetKeyValue("OZ:", "1B:x;1Z:5;"), "");
    EXPECT_EQ(GetKeyValue("1B:", "1B:\"a;b\";1Z:5"), "\"a;b\"");
    EXPECT_EQ(GetKeyValue("1Z:", "1B:x;1Z:"), "");

    struct SetCase {
        const char* list;
        const char* result;
    };
    // Replacement takes the whole old value, quoted or not, and a missing key is not appended.
    const SetCase sets[] = {
        {"1B:x;1Z:5;OZ:1", "1B:x;1Z:7;OZ:1"}, {"1B:x;1Z:5", "1B:x;1Z:7"},
        {"1Z:\"5;6\";OZ:1", "1Z:7;OZ:1"},     {"1B:x;OZ:1", "1B:x;OZ:1"},  // absent: not added
        {"21Z:5;1Z:6", "21Z:7;1Z:6"},  // a plain substring, not tied to an entry start
    };
    for (const SetCase& c : sets) {
        QString list = c.list;
        SetKeyValue("1Z:", "7", list);
        EXPECT_EQ(list, QString(c.result)) << c.list;
    }

    struct DeleteCase {
        const char* key;
        const char* list;
        const char* result;
        bool found;
    };
    const DeleteCase deletes[] = {
        {"1Z:", "1B:x;1Z:5;", "1B:x", true},
        {"1Z:", "a;;", "a", false},
        {"1B:", "1B:\"x;y\";1Z:5", "1Z:5", true},
        {"1Z:", "1B:x;1Z:5", "1B:x", true},
        {"", "a;", "a", false},
    };
    // A missing key still costs the list its trailing separators, as "a;;" becoming "a" shows.
    for (const DeleteCase& c : deletes) {
        QString list = c.list;
        EXPECT_EQ(DeleteKey(c.key, list), c.found) << c.list;
        EXPECT_EQ(list, QString(c.result)) << c.list;
    }
}

TEST(ListHelpers, NamedLinesAndSplitting) {
    struct Case {
        const char* line;
        bool carries;
        const char* after;
    };
    // The name matches case-sensitively with "=" directly after it; surrounding whitespace goes,
    // the value splits at the first "=" only, and a miss leaves the line as it was.
    const Case cases[] = {
        {" Typ=Licht  ", true, "Licht"}, {"Typ=;", true, ""},       {"Typ=a;b;", true, "a;b;"},
        {"Typ =a", false, "Typ =a"},     {"typ=a", false, "typ=a"}, {"Typ", false, "Typ"},
        {"\tTyp=x=y\r\n", true, "x=y"},  {"Typ=", true, ""},        {"Typ=;;", true, ";;"},
    };
    for (const Case& c : cases) {
        QString line = c.line;
        EXPECT_EQ(GetNamedValue("Typ", line), c.carries) << c.line;
        EXPECT_EQ(line, QString(c.after)) << c.line;
    }

    QString before = "x", after = "y";
    EXPECT_FALSE(SplitAtChar("abc", u'=', before, after));
    // A miss clears both outputs.
    EXPECT_TRUE(before.isEmpty() && after.isEmpty());
    EXPECT_TRUE(SplitAtChar("a=b=c", u'=', before, after));
    EXPECT_EQ(before, "a");
    EXPECT_EQ(after, "b=c");
    EXPECT_EQ(DropFirstField("\"a;b\";c;d"), "c;d");
    EXPECT_EQ(DropFirstField("abc"), "");
    // Positions count from 1: in a";";b the ";" at 3 is quoted, the one at 5 is not.
    EXPECT_EQ(PosOutsideQuotes(u';', "a\";\";b", 1), 5);
    EXPECT_EQ(PosOutsideQuotes(u';', "a\";b", 3), 3);  // the quoted state starts fresh
    EXPECT_EQ(PosOutsideQuotes(u'"', "ab\"c", 1), 3);
    // -1 when the character is not found.
    EXPECT_EQ(PosOutsideQuotes(u';', "abc", 1), -1);
}

// Callers split a text into itself ("head, rest" loops); the parts must come from the text as it
// was passed, whichever output is the input too.
TEST(ListHelpers, SplitAtCharIntoItsOwnText) {
    QString text = "Typ=Licht", after;
    ASSERT_TRUE(SplitAtChar(text, u'=', text, after));
    EXPECT_EQ(text, "Typ");
    EXPECT_EQ(after, "Licht");

    QString before, rest = "a,b,c";
    ASSERT_TRUE(SplitAtChar(rest, u',', before, rest));
    EXPECT_EQ(before, "a");
    EXPECT_EQ(rest, "b,c");

    QString none = "abc", other = "x";
    EXPECT_FALSE(SplitAtChar(none, u'=', none, other));
    EXPECT_TRUE(none.isEmpty() && other.isEmpty());
}

// Long stored texts keep their tails: nothing is cut at 255 or 1023 characters and separators
// far into a list still count.
TEST(ListHelpers, LongTextsLoseNothing) {
    const QString tail(3000, u'x');
    EXPECT_EQ(SetField(2, "X", "a;b;" + tail), "a;X;" + tail);
    const QString longList = QString(2000, u'y') + ";b;c";
    EXPECT_EQ(SetField(2, "X", longList), QString(2000, u'y') + ";X;c");
    QString before, after;
    ASSERT_TRUE(SplitAtChar("Name=" + tail, u'=', before, after));
    EXPECT_EQ(after, tail);
    QString text = "ab" + tail;
    EXPECT_EQ(ReplaceFirst(text, "b", "B"), 2);
    EXPECT_EQ(text, "aB" + tail);
    EXPECT_EQ(TrimLeadingBlanks("  " + tail), tail);
}

TEST(ListHelpers, PaddingAndTrimming) {
    EXPECT_EQ(PadZeroLeft("7", 3), "007");
    EXPECT_EQ(PadZeroLeft("1234", 3), "1234");
    EXPECT_EQ(PadLeftBlanks("ab", 4), "  ab");
    EXPECT_EQ(PadRightBlanks("ab", 4), "ab  ");
    // Padding stops at 255 characters.
    EXPECT_EQ(PadRightBlanks("ab", 300).size(), 255);
    EXPECT_EQ(PadLeftBlanks("ab", -3), "ab");
    EXPECT_EQ(TrimLeadingBlanks(" "), " ");
    // Text of blanks alone keeps one blank; a tab is not trimmed as a blank.
    EXPECT_EQ(TrimLeadingBlanks("    "), " ");
    EXPECT_EQ(TrimLeadingBlanks("  a "), "a ");
    EXPECT_EQ(TrimLeadingBlanks("\ta"), "\ta");
    EXPECT_EQ(TrimTrailingBlanks("  "), "");
    EXPECT_EQ(TrimTrailingBlanks("a\t "), "a\t");
    // Control characters go as well, "\x01" included.
    EXPECT_EQ(TrimRightStr("a \t\r\n\x01"), "a");
    EXPECT_EQ(TrimRightStr(" \r\n"), "");

    QString text = "Lampe an Lampe";
    EXPECT_EQ(ReplaceFirst(text, "Lampe", "Licht"), 1);
    EXPECT_EQ(text, "Licht an Lampe");
    // Matching is case-sensitive; 0 means no match, otherwise the 1-based position, as 2 for "b"
    // in "ab...".
    EXPECT_EQ(ReplaceFirst(text, "lampe", "x"), 0);
    EXPECT_EQ(text, "Licht an Lampe");
    EXPECT_EQ(ReplaceFirst(text, "", "x"), 0);
}

TEST(ListHelpers, NumberTexts) {
    struct Case {
        const char* digits;
        int base;
        int value;
    };
    // "a" counts 42, since letters count from "A" as 10 and lower case is not folded; a blank
    // counts as the digit 0, so "1 2" is 102; 32 one-bits wrap to -1.
    const Case cases[] = {
        {"1F", 16, 31},
        {"", 16, 0},
        {"777", 8, 511},
        {"Z", 36, 35},
        {"a", 16, 42},
        {"1 2", 10, 102},
        {"11111111111111111111111111111111", 2, -1},
        {"FFFFFFFFF", 16, -1},  // wraps around in 32 bits
    };
    for (const Case& c : cases) EXPECT_EQ(BaseNToInt(c.digits, c.base), c.value) << c.digits;

    EXPECT_EQ(StrToIntZero("42"), 42);
    EXPECT_EQ(StrToIntZero("-7"), -7);
    // Anything but a plain number in int range gives 0, including an inner blank and eleven
    // digits.
    EXPECT_EQ(StrToIntZero("4 2"), 0);
    EXPECT_EQ(StrToIntZero("99999999999"), 0);
    EXPECT_EQ(StrToIntZero(""), 0);
    EXPECT_EQ(IntToText(-2147483647 - 1), "-2147483648");
}

TEST(ListHelpers, WildcardEquals) {
    struct Case {
        const char* first;
        const char* second;
        bool equal;
    };
    // A "*" in the first text makes the rest equal; "?" is literal and case counts; a first text
    // that runs out early matches ("AB" against "ABX", "" against "x"), a second that does ("ABC"
    // against "AB") does not.
    const Case cases[] = {
        {"A*C", "ABC", true}, {"AB", "ABX", true},   {"ABC", "AB", false}, {"AB*", "AB", true},
        {"", "x", true},      {"A?C", "ABC", false}, {"AB", "a*", false},  {"AB", "*", false},
        {"ab", "AB", false},  {"A", "*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardEquals(c.first, c.second), c.equal) << c.first << " / " << c.second;
}

TEST(ListHelpers, ShortDateHasTwoDigitYear) {
    EXPECT_EQ(DateToShortText(EncodeDate(2009, 12, 24)), "24.12.09");
    // The time of day in the fraction does not change the text; day and month are zero-padded.
    EXPECT_EQ(DateToShortText(EncodeDate(2024, 3, 7) + 0.75), "07.03.24");
}

// The wait ends by a clock of its own: a program clock standing still just before midnight (as
// tests set it) neither stops it nor makes it last a day.
TEST(ListHelpers, WaitDaysEndsAfterTheInterval) {
    SetFixedNow(EncodeDate(2024, 1, 1) + EncodeTime(23, 59, 59, 990));
    QElapsedTimer timer;
    timer.start();
    // 2e-7 of a day is 17.28 ms, hence the lower bound of 17.
    WaitDays(2e-7);
    EXPECT_GE(timer.elapsed(), 17);
    // Restores the real clock for the tests that follow.
    ResetClock();
}

}  // namespace
