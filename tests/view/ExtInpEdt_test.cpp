#include <gtest/gtest.h>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <vector>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "view/ExtInp1.h"
#include "view/ExtInpEdt.h"

namespace {
// An owner that records the reports of one edit, and the beeps.
struct WatchedInput {
    QObject owner;
    TExtInpEdt edit;
    QList<int> reports;
    const qsizetype beepsBefore = TestPort().Beeps.size();
    // The beeps of this edit: every one the sound of refused input.
    int beeps() const {
        const QList<unsigned>& all = TestPort().Beeps;
        for (qsizetype i = beepsBefore; i < all.size(); ++i) EXPECT_EQ(all[i], 16u);
        return static_cast<int>(all.size() - beepsBefore);
    }
    WatchedInput(int mode, int maxLen) {
        edit.Setup(7, maxLen, mode, &owner);
        QObject::connect(&edit, &TExtInpEdt::Notify, [this](int msg, int tag, int code) {
            EXPECT_EQ(msg, 2936);
            EXPECT_EQ(tag, 7);
            reports.append(code);
        });
        edit.show();
    }
};
}  // namespace

TEST(ExtInpEdt, TypedCharactersAreFilteredByMode) {
    struct Case {
        int mode;
        const char* typed;
        const char* kept;
        QList<int> reports;
    };
    const Case cases[] = {
        {1, "Licht 1", "Licht 1", {}}, {1, "Licht_1", "Licht1", {1, 0}},
        {1, "1a", "a", {1}},  // a leading digit is removed without marking an error shown
        {1, "_a", "a", {1, 0}},        {2, "Größe", "Größe", {}},
        {2, "a b", "ab", {1, 0}},      {2, "9x", "x", {1}},
        {3, "ab1", "ab1", {}},         {3, "aöb", "ab", {1, 0}},
        {4, "Ab_x€é", "Ab_x€é", {}},  // "€" is 0x80 in Windows-1252, above "a"
        {4, "A-", "A", {1}},           {4, "AЖ", "A", {1}},  // no Windows-1252 code
        {5, "A-b_ z", "A-b_ z", {}},   {5, "a+", "a", {1}},
        {6, "-12", "-12", {}},         {6, "-1a2", "-12", {1, 0}},
        {9, "-1,5.2", "-1,5.2", {}},   {9, "1x", "1", {1}},
        {10, "Wert_1", "Wert_1", {}},  {10, "Wert 1", "Wert1", {1, 0}},
        {10, "1a", "a", {1, 0}},  // no leading-digit rule in mode 10: the letter rule marks it
        {0, "1 _-x", "1 _-x", {}},
    };
    for (const Case& c : cases) {
        WatchedInput w(c.mode, 0);
        typeText(&w.edit, QString::fromUtf8(c.typed));
        SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " typed " + c.typed);
        EXPECT_EQ(w.edit.text(), QString::fromUtf8(c.kept));
        EXPECT_EQ(w.reports, c.reports);
        EXPECT_EQ(w.beeps(), c.reports.count(1) + c.reports.count(2));
    }
}

TEST(ExtInpEdt, LengthLimitReportsTooLongThenClears) {
    WatchedInput w(1, 32);
    typeText(&w.edit, QString(32, u'a'));
    EXPECT_TRUE(w.reports.isEmpty());
    typeText(&w.edit, "b");
    EXPECT_EQ(w.edit.text(), QString(32, u'a'));
    EXPECT_EQ(w.reports, QList<int>({2}));
    EXPECT_EQ(w.beeps(), 1);
    QTest::keyClick(&w.edit, Qt::Key_Backspace);
    EXPECT_EQ(w.reports, QList<int>({2, 0}));
    EXPECT_EQ(w.edit.text().size(), 31);
}

TEST(ExtInpEdt, RefusedCharacterLeavesCaretAtItsPlace) {
    WatchedInput w(3, 0);
    w.edit.setText("abc");
    w.edit.setCursorPosition(1);
    typeText(&w.edit, " ");
    EXPECT_EQ(w.edit.text(), "abc");
    EXPECT_EQ(w.edit.cursorPosition(), 1);
}

TEST(ExtInpEdt, OnlyWhatTheUserEntersIsChecked) {
    // A name the program shows, from an older project, stays whole: no beep, no report.
    WatchedInput w(1, 32);
    const QString older = QString::fromUtf8("Tür Melder-1 aus einem sehr alten Projekt");
    w.edit.setText(older);
    EXPECT_EQ(w.edit.text(), older);
    EXPECT_TRUE(w.reports.isEmpty());
    EXPECT_EQ(w.beeps(), 0);
    // A pasted text loses every refused character, as typed ones do.
    w.edit.clear();
    w.edit.insert(QStringLiteral("a_b-c"));
    EXPECT_EQ(w.edit.text(), "abc");
    EXPECT_EQ(w.reports, QList<int>({1, 1}));
}

// In a text the program showed against the rules (a name from an older project), what the user
// types or pastes is checked as ever, while the rest stays as shown and the caret where the user
// works; a text edited back to the shown one is the shown one again.
TEST(ExtInpEdt, InAShownTextOnlyWhatTheUserPutsInIsChecked) {
    const QString older = QString::fromUtf8("Tür Melder1");
    const QString longer = QString::fromUtf8("Tür Melder-1 aus einem sehr alten Projekt");
    const auto type = [](const char* text) {
        return [text](TExtInpEdt& e) { typeText(&e, QString::fromUtf8(text)); };
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return [k, mods](TExtInpEdt& e) { QTest::keyClick(&e, k, mods); };
    };
    const auto paste = [](const QString& text) {
        return [text](TExtInpEdt& e) { e.insert(text); };
    };
    struct Case {
        const char* what;
        QString shown;
        int caret;
        std::vector<std::function<void(TExtInpEdt&)>> steps;
        QString kept;
        QList<int> reports;
        int caretAfter;
    };
    const Case cases[] = {
        {"an allowed character", older, 11, {type("2")}, older + "2", {}, 12},
        {"a refused character", older, 11, {type("-")}, older, {1}, 11},
        {"refused, then allowed", older, 11, {type("-x")}, older + "x", {1, 0}, 12},
        {"in the middle", older, 4, {type("_X")}, QString::fromUtf8("Tür XMelder1"), {1, 0}, 5},
        {"a paste", older, 11, {paste("a_b-c")}, older + "abc", {1, 1}, 12},
        {"a leading digit", older, 0, {type("9")}, older, {1}, 0},
        {"a deletion",
         older,
         11,
         {key(Qt::Key_Backspace)},
         QString::fromUtf8("Tür Melder"),
         {},
         10},
        {"typed and deleted again", older, 11, {type("x"), key(Qt::Key_Backspace)}, older, {}, 11},
        {"typed and undone",
         older,
         11,
         {type("x"), key(Qt::Key_Z, Qt::ControlModifier)},
         older,
         {},
         11},
        {"past the limit", longer, 41, {type("x")}, longer, {2}, 41},
        {"a paste past the limit",
         older,
         11,
         {paste(QString(30, u'a') + "-b")},
         older + QString(21, u'a'),
         {2},
         32},
        {"a paste past the limit with refused characters",
         older,
         11,
         {paste("a-" + QString(30, u'b'))},
         older + "a" + QString(19, u'b'),
         {2, 1},
         12},
        {"replacing within a longer text",
         longer,
         41,
         {key(Qt::Key_Left, Qt::ShiftModifier), type("X")},
         longer.chopped(1) + "X",
         {},
         41},
        {"the rules kept again",
         older,
         2,
         {key(Qt::Key_Backspace), key(Qt::Key_End), type("_")},
         "Tr Melder1",
         {1},
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatchedInput w(1, 32);
        w.edit.setText(c.shown);
        w.edit.setCursorPosition(c.caret);
        for (const auto& step : c.steps) step(w.edit);
        EXPECT_EQ(w.edit.text(), c.kept);
        EXPECT_EQ(w.reports, c.reports);
        EXPECT_EQ(w.beeps(), c.reports.count(1) + c.reports.count(2));
        EXPECT_EQ(w.edit.cursorPosition(), c.caretAfter);
    }
}

TEST(ExtInpEdt, IsValidOnObjectNames) {
    {
        WatchedInput w(1, 32);
        EXPECT_FALSE(w.edit.IsValid());
    }
    {
        WatchedInput w(1, 32);
        w.edit.setText("Licht 1");
        EXPECT_TRUE(w.edit.IsValid());
        EXPECT_EQ(w.edit.text(), "Licht 1");
    }
    {
        // Text put in without the change check (as a rename may do) is checked as a whole.
        WatchedInput w(10, 0);
        w.edit.blockSignals(true);
        w.edit.setText("a b");
        w.edit.blockSignals(false);
        EXPECT_TRUE(w.edit.IsValid());
        EXPECT_EQ(w.edit.text(), "ab");
        EXPECT_EQ(w.beeps(), 1);
    }
}

// The edit reads numbers as the rest of the program shows them, with the decimal comma, also on
// a machine whose own locale writes a decimal point.
TEST(FloatInp, KeepsOnlyNumbersOfTheProgramsNumberFormat) {
    struct Case {
        const char* entered;
        const char* kept;
    };
    const Case cases[] = {
        {"12,5", "12,5"}, {"12,5x", "12,5"},      {"-", "-"},  {"a", ""}, {"1.500", "1"},
        {"12,", "12,"},   {"-3,25e2", "-3,25E2"}, {"1e", "1"},
    };
    for (const QLocale& machine :
         {QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        SCOPED_TRACE(machine.name().toStdString());
        QLocale::setDefault(machine);
        for (const Case& c : cases) {
            TFloatInp edit;
            edit.setText(QString::fromUtf8(c.entered));
            EXPECT_EQ(edit.text(), QString::fromUtf8(c.kept)) << c.entered;
        }
    }
    QLocale::setDefault(QLocale::system());
}
