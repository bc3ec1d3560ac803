// The time-of-day and device-address inputs: digits corrected as they are typed, the reports to
// the owner, and the range checks of a whole entry.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "TestSupport.h"
#include "view/ClockInpE.h"
#include "view/ZBKSpezInp.h"

namespace {

struct Clock {
    QObject owner;
    TClockInpE edit;
    QSignalSpy reports{&edit, &TClockInpE::Notify};
    explicit Clock(unsigned char flags, const QString& mask = QString()) {
        if (!mask.isEmpty()) edit.SetEditMask(mask);
        edit.Setup(1, flags, &owner);
        edit.show();
        edit.setFocus();
        edit.setCursorPosition(0);
    }
    QList<int> lParams() const {
        QList<int> out;
        for (const QList<QVariant>& r : reports) out << r.at(2).toInt();
        return out;
    }
};

}  // namespace

TEST(TClockInpE, DigitsAreCorrectedUnderTheFlags) {
    // Whole texts as the program sets them or a paste brings them; the corrections run on every
    // change of the text.
    struct Case {
        unsigned char flags;
        const char* entered;
        const char* shown;
        int reports;  // corrections reported
    };
    const Case cases[] = {
        {3, "23:59:57", "23:59:50", 1},  // seconds in steps of 5
        {3, "27:00:00", "23:00:00", 1},  // after a 2 at most 3
        {3, "95:00:00", "23:00:00", 1},  // each step sees the text the step before left
        {4, "99:59:55", "99:59:55", 0},  // durations: the hours are free
        {4, "12:75:00", "12:55:00", 1},  // tens of minutes at most 5
        {0, "99:77:99", "99:77:99", 0},  // no flags: nothing checked
    };
    for (const Case& c : cases) {
        Clock k(c.flags);
        k.edit.SetText(c.entered);
        EXPECT_EQ(k.edit.Text(), QString::fromLatin1(c.shown)) << c.entered;
        EXPECT_EQ(k.lParams().count(1), c.reports) << c.entered;
    }
    // Typed: the corrected digit shows at once.
    Clock typed(3);
    QTest::keyClicks(&typed.edit, "9");
    EXPECT_EQ(typed.edit.Text(), "2 :  :  ");
}

TEST(TClockInpE, TheNextKeystrokeClearsTheReportFirst) {
    Clock k(3);
    QTest::keyClicks(&k.edit, "9");
    ASSERT_EQ(k.reports.size(), 1);
    EXPECT_EQ(k.reports[0], (QList<QVariant>{WM_TIMEINPUTCHECK, 1, 1}));
    EXPECT_TRUE(k.edit.ErrorShown);
    k.edit.setCursorPosition(1);
    QTest::keyClicks(&k.edit, "1");
    ASSERT_GE(k.reports.size(), 2);
    EXPECT_EQ(k.reports[1].at(2).toInt(), 0);
    EXPECT_FALSE(k.edit.ErrorShown);
}

TEST(TClockInpE, SunTimesStayAsTypedButNotInTheFixedVariant) {
    Clock e(3, "aa:99:99;1;_");
    e.edit.SetText("SX:10:00");
    EXPECT_EQ(e.edit.Text(), "SX:10:00");
    TClockInp plain;
    plain.SetEditMask("aa:99:99;1;_");
    plain.SetText("SX:10:00");
    EXPECT_EQ(plain.Text(), "S :10:00");
    plain.SetText("SA:10:00");
    EXPECT_EQ(plain.Text(), "SA:10:00");
    // Letters are taken in upper case.
    plain.clear();
    plain.show();
    plain.setFocus();
    plain.setCursorPosition(0);
    QTest::keyClicks(&plain, "su");
    EXPECT_EQ(plain.Text(), "SU:  :  ");
}

TEST(TClockInpE, CheckOfAWholeText) {
    struct Case {
        const char* text;
        unsigned flags;
        int result;
    };
    const Case cases[] = {
        {"23:55:55", 3, 0},  {"24:00:00", 3, -1}, {"12:5 :00", 3, -1}, {"  :  :  ", 3, 0},
        {"12:00:57", 1, -1}, {"99:59:55", 4, 0},  {"99:60:00", 4, -1}, {"SA:10:00", 2, -1},
        {"SA:10:00", 4, 0},  {"12:00:56", 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckClockText(c.text, c.flags), c.result) << c.text << " flags " << c.flags;
}

// ---- Device addresses
// ----------------------------------------------------------------------------

namespace {
struct Address {
    QObject owner;
    TZBKSpezInp edit;
    QSignalSpy reports{&edit, &TZBKSpezInp::Notify};
    explicit Address(unsigned char kind) {
        edit.Setup(7, kind, &owner);
        edit.show();
        edit.setFocus();
        edit.setCursorPosition(0);
    }
};
}  // namespace

TEST(TZBKSpezInp, HouseCodeDigitsAreFiguresOneToFour) {
    struct Case {
        unsigned char kind;
        const char* typed;
        const char* digits;
        int reports;
    };
    const Case cases[] = {
        {1, "5", "4", 1},
        {1, "0", "1", 1},
        {1, "123412341234", "123412341234", 0},
        // The corrected digit stays selected: the next one typed replaces it and is checked.
        {4, "1290", "121", 2},
        {2, "56789", "56789", 0},  // kinds 2 and 3 take every digit
        {3, "9090", "9090", 0},
    };
    for (const Case& c : cases) {
        Address a(c.kind);
        QTest::keyClicks(&a.edit, c.typed);
        EXPECT_EQ(a.edit.Text(), QString::fromLatin1(c.digits)) << c.typed;
        int corrected = 0;
        for (const QList<QVariant>& r : a.reports)
            if (r.at(2).toInt() == 1) ++corrected;
        EXPECT_EQ(corrected, c.reports) << c.typed;
    }
}

TEST(TZBKSpezInp, CorrectedNinthDigitLeavesTheCaretAfterTheDash) {
    EXPECT_EQ(AddressEditPosition(8), 12);
    EXPECT_EQ(AddressEditPosition(4), 5);
    Address a(1);
    QTest::keyClicks(&a.edit, "123412349");
    EXPECT_EQ(a.edit.Text(), "123412344");
    EXPECT_EQ(a.edit.selectionStart(), 12);
}

TEST(TZBKSpezInp, ValidateReportsIncompleteEntriesOnly) {
    Address a(1);
    a.edit.Validate();
    EXPECT_FALSE(a.edit.Invalid);
    EXPECT_TRUE(a.reports.isEmpty());
    a.edit.SetText("12341234123");
    a.edit.Validate();
    EXPECT_TRUE(a.edit.Invalid);
    ASSERT_FALSE(a.reports.isEmpty());
    EXPECT_EQ(a.reports.last(), (QList<QVariant>{WM_ADDRINPUTCHECK, 7, 1}));
    a.edit.SetText("123412341234");
    a.edit.Validate();
    EXPECT_FALSE(a.edit.Invalid);
}
