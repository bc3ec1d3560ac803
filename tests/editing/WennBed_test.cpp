// The condition dialog over every object kind, operator and value kind, one and two rows: the
// line built from the controls, compiled inside a block, and reopened into the same choices that
// give it again.
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "StatementFixture.h"
#include "editing/SelectMakro.h"
#include "editing/StatementText.h"
#include "editing/WennBed.h"
#include "view/ClockInpE.h"

namespace {

// One comparison: the entry, the operator, and the value for whichever value control shows
// (a list text, a time, or a date as yyyy-MM-dd).
struct Comparison {
    // The text as listed in the entry box, which may differ from the line: the entry "Licht Flur"
    // is written as "Licht_Flur".
    const char* entry;
    // Taken exactly, blanks included: the operator " geoeffnet " keeps its blanks in the line,
    // giving "Rollo  geoeffnet  dann".
    const char* op;
    // An empty value leaves every value control untouched, because fill returns as soon as it sees
    // one.
    const char* value;
};
// One row of the table: the first comparison, the link word, the second comparison, and the exact
// line the dialog must build from them.
struct ConditionCase {
    Comparison first;
    // An empty link word means a single row; the second comparison then stays default and is never
    // filled, and the reopened link box must show empty text.
    const char* link;
    Comparison second;
    const char* line;
};

// Helpers that drive the first or second row of the condition dialog the way a user would, and
// check what a reopened dialog shows.
class WennBedTest : public StatementTest {
protected:
    // The entry and the operator are picked first, and only then are the value controls tested for
    // visibility, so the value goes into whichever control those two choices brought up.
    void fill(TWennBedF& d, int r, const Comparison& c) {
        // A row of 0 takes the first row's controls; any other number takes the second row's.
        QComboBox* objBox = r == 0 ? d.ObjCB : d.ObjCB2;
        QComboBox* opBox = r == 0 ? d.VerglOp : d.VerglOp2;
        QComboBox* valueBox = r == 0 ? d.WertCB : d.WertCB2;
        TClockInpE* clock = r == 0 ? d.ClockInp : d.ClockInp2;
        QDateEdit* date = r == 0 ? d.DatePicker : d.DatePicker2;
        pick(objBox, QString::fromUtf8(c.entry));
        pick(opBox, QString::fromUtf8(c.op));
        const QString value = QString::fromUtf8(c.value);
        if (value.isEmpty()) return;
        // The order of checks matters: a visible clock wins, then a visible date. Otherwise the
        // list is used: a value that is among its items, or any value when the list cannot be
        // typed into, is picked (and pick fails the check if it is absent); anything else, such as
        // "21,5", is typed as edit text.
        if (clock->isVisibleTo(&d))
            clock->SetText(value);
        else if (date->isVisibleTo(&d))
            date->setDate(QDate::fromString(value, Qt::ISODate));
        else if (valueBox->findText(value) >= 0 || !valueBox->isEditable())
            pick(valueBox, value);
        else
            valueBox->setEditText(value);
    }
    // findText matches exactly and case-sensitively by default. setCurrentIndex alone does not
    // emit activated, so the signal is emitted by hand to run the dialog's handling of a user
    // choice.
    static void pick(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        Q_EMIT box->activated(i);
    }
    // What the reopened row shows as its value.
    static QString shownValue(TWennBedF& d, int r) {
        TClockInpE* clock = r == 0 ? d.ClockInp : d.ClockInp2;
        QDateEdit* date = r == 0 ? d.DatePicker : d.DatePicker2;
        QComboBox* valueBox = r == 0 ? d.WertCB : d.WertCB2;
        // A visible clock is read trimmed and a visible date as yyyy-MM-dd, the same form the
        // cases use; a hidden value list reads as empty.
        if (clock->isVisibleTo(&d)) return clock->Text().trimmed();
        if (date->isVisibleTo(&d)) return date->date().toString(Qt::ISODate);
        return valueBox->isVisibleTo(&d) ? valueBox->currentText() : QString();
    }
    void expectRow(TWennBedF& d, int r, const Comparison& c) {
        EXPECT_EQ((r == 0 ? d.ObjCB : d.ObjCB2)->currentText(), QString::fromUtf8(c.entry));
        EXPECT_EQ((r == 0 ? d.VerglOp : d.VerglOp2)->currentText(), QString::fromUtf8(c.op));
        const QString value = QString::fromUtf8(c.value);
        const QString shown = shownValue(d, r);
        // Only a prefix is compared, so the control may show more after the expected text. An
        // expected empty value demands that nothing be shown at all.
        EXPECT_TRUE(value.isEmpty() ? shown.isEmpty() : shown.startsWith(value))
            << shown.toStdString();
    }
};

// clang-format off
const ConditionCase kConditionCases[] = {
    {{"Lampe", "eingeschaltet", ""},              "", {}, "wenn Lampe eingeschaltet dann"},
    {{"Lampe", "ist gleich", "\"an\""},           "", {}, "wenn Lampe ist gleich \"an\" dann"},
    {{"Lampe", "ist ungleich", "Licht_Flur"},     "", {}, "wenn Lampe ist ungleich Licht_Flur dann"},
    {{"Licht Flur", "ausgeschaltet", ""},         "", {}, "wenn Licht_Flur ausgeschaltet dann"},
    {{"Rollo", " geoeffnet ", ""},                 "", {}, "wenn Rollo  geoeffnet  dann"},
    {{"Rollo", "ist gleich", "\"halb\""},         "", {}, "wenn Rollo ist gleich \"halb\" dann"},
    {{"Kontakt", "im Alarmzustand", ""},          "", {}, "wenn Kontakt im Alarmzustand dann"},
    {{"Dimmer", "grösser", "Stufe5"},             "", {}, "wenn Dimmer grösser Stufe5 dann"},
    {{"Heizung", ">=", "21,5"},                   "", {}, "wenn Heizung >= 21,5 dann"},
    {{"Heizung.Modus", "ist", "Automatik"},       "", {}, "wenn Heizung.Modus ist Automatik dann"},
    {{"Heizung.Fenster", "geoeffnet", ""},        "", {}, "wenn Heizung.Fenster geoeffnet dann"},
    {{"Heizung.Alarm", "im Ruhezustand", ""},     "", {}, "wenn Heizung.Alarm im Ruhezustand dann"},
    {{"Heizung.Temperatur", "kleiner", "18"},     "", {}, "wenn Heizung.Temperatur kleiner 18 dann"},
    {{"Aussen", "<=", "3,5"},                     "", {}, "wenn Aussen <= 3,5 dann"},
    {{"Aussen", "ist nicht", "Innen"},            "", {}, "wenn Aussen ist nicht Innen dann"},
    {{"Zahl1", "ist nicht", "5"},                 "", {}, "wenn Zahl1 ist nicht 5 dann"},
    {{"Tag", "ist", "Montag"},                    "", {}, "wenn Tag ist \"Montag\" dann"},
    {{"Uhrzeit", ">=", "12:00:00"},               "", {}, "wenn Uhrzeit >= \"12:00:00\" dann"},
    {{"Uhrzeit", "grösser", "SA"},                "", {}, "wenn Uhrzeit grösser Sonnenaufgang dann"},
    {{"Uhrzeit", "kleiner", "SU"},                "", {}, "wenn Uhrzeit kleiner Sonnenuntergang dann"},
    {{"Datum", "ist", "2024-03-07"},              "", {}, "wenn Datum ist \"07.03.24\" dann"},
    {{"Lampe", "eingeschaltet", ""}, "und", {"Tag", "ist nicht", "Sonntag"},
     "wenn Lampe eingeschaltet und Tag ist nicht \"Sonntag\" dann"},
    {{"Rollo", " geschlossen ", ""}, "oder", {"Uhrzeit", "kleiner", "06:00:00"},
     "wenn Rollo  geschlossen  oder Uhrzeit kleiner \"06:00:00\" dann"},
};
// clang-format on

TEST_F(WennBedTest, EveryKindBuildsACompilingConditionThatReopensUnchanged) {
    // Each case goes through one cycle: a blank dialog filled and confirmed, its line compiled
    // inside a block, then a second dialog opened from that line that must show the same choices
    // and give the same line back.
    for (const ConditionCase& c : kConditionCases) {
        SCOPED_TRACE(c.line);
        TWennBedF d;
        d.Setup(QString());
        fill(d, 0, c.first);
        // Only a non-empty link word leads to picking the link and filling the second row.
        if (*c.link) {
            pick(d.VerknBox, QString::fromLatin1(c.link));
            fill(d, 1, c.second);
        }
        d.OKBtn->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        ASSERT_EQ(d.Condition, QString::fromUtf8(c.line));
        int line = -1;
        // The condition is compiled as the head of a block with one statement and the block end; 0
        // means the project compiled.
        EXPECT_EQ(
            compile({"-&" + d.Condition, "-&  Lampe einschalten", "-&wenn-Block-Ende"}, &line), 0);

        // A fresh dialog set up from the built line; it must not carry over anything from the
        // first dialog.
        TWennBedF again;
        again.Setup(d.Condition);
        expectRow(again, 0, c.first);
        // For single-row cases this checks that the link box reopens empty.
        EXPECT_EQ(again.VerknBox->currentText(), QString::fromLatin1(c.link));
        if (*c.link) expectRow(again, 1, c.second);
        again.OKBtn->click();
        EXPECT_EQ(again.Condition, d.Condition);
    }
}

// A condition that a file written under the other number format holds, reopened and confirmed
// untouched: the same value, taken as the compiler takes it, and no refusal.
TEST_F(WennBedTest, AValueWrittenWithTheOtherDecimalSeparatorReopensAsTheSameNumber) {
    // Each case gives the program's separator, the stored line, the text the value box must show,
    // and the condition written back on OK.
    struct Case {
        QChar separator;  // of the program's number format
        const char* stored;
        const char* shown;
        const char* condition;
    };
    const Case cases[] = {
        {u',', "wenn Heizung >= 21.5 dann", "21,5", "wenn Heizung >= 21,5 dann"},
        {u',', "wenn Aussen <= 3.5 dann", "3.5", "wenn Aussen <= 3.5 dann"},
        {u',', "wenn Zahl1 ist nicht -2.25 dann", "-2.25", "wenn Zahl1 ist nicht -2.25 dann"},
        {u'.', "wenn Heizung kleiner 6,5 dann", "6,5", "wenn Heizung kleiner 6,5 dann"},
        {u'.', "wenn Zahl1 ist nicht 2,5 dann", "2,5", "wenn Zahl1 ist nicht 2,5 dann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Boxes from the previous case are cleared, so the check after OK sees only this case's
        // messages.
        TestPort().Reset();
        // With a comma as separator, the Heizung value 21.5 shows as "21,5" and is written back
        // with a comma, while the Aussen and Zahl1 values keep their dot; with a dot as separator,
        // comma values are shown and kept as written.
        FmtSettings.DecimalSeparator = c.separator;
        TWennBedF d;
        d.Setup(QString::fromUtf8(c.stored));
        EXPECT_EQ(d.WertCB->currentText(), QString::fromUtf8(c.shown));
        d.OKBtn->click();
        // No refusal box may appear for a value the compiler accepts.
        EXPECT_TRUE(TestPort().BoxTexts().isEmpty()) << TestPort().BoxTexts().join(u'/').toStdString();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.Condition, QString::fromUtf8(c.condition));
        EXPECT_EQ(
            compile({"-&" + d.Condition, "-&  Lampe einschalten", "-&wenn-Block-Ende"}), 0);
    }
    // The separator is put back so that later tests start with the default format.
    ResetFmtSettings();
}

TEST_F(WennBedTest, SwitchingTimeIsChosenInTheChoiceDialogAndReopens) {
    TWennBedF d;
    d.Setup(QString());
    // Queued before the pick so that it runs once the choice dialog opened by choosing Schaltdauer
    // is the active modal window; it then chooses Lampe and confirms.
    QTimer::singleShot(0, [] {
        auto* choice = qobject_cast<TSelectMakroF*>(QApplication::activeModalWidget());
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->windowTitle(), QStringLiteral("Schaltzeit des Gerätes"));
        choice->MakroLB->setCurrentItem(choice->MakroLB->findItems("Lampe", Qt::MatchExactly)[0]);
        choice->OKBtn->click();
    });
    pick(d.ObjCB, QStringLiteral("Schaltdauer"));
    // After the choice the entry shows the chosen object in parentheses, and that text is what
    // goes into the line.
    EXPECT_EQ(d.ObjCB->currentText(), QStringLiteral("Schaltdauer(Lampe)"));
    pick(d.VerglOp, QStringLiteral("grösser"));
    d.ClockInp->SetText(QStringLiteral("00:10:00"));
    d.OKBtn->click();
    const QString line = QStringLiteral("wenn Schaltdauer(Lampe) grösser \"00:10:00\" dann");
    ASSERT_EQ(d.Condition, line);
    // Here the block holds no statement, only its head and its end.
    EXPECT_EQ(compile({"-&" + line, "-&wenn-Block-Ende"}), 0);

    TWennBedF again;
    again.Setup(line);
    EXPECT_EQ(again.ObjCB->currentText(), QStringLiteral("Schaltdauer(Lampe)"));
    again.OKBtn->click();
    EXPECT_EQ(again.Condition, line);
}

// Each case leaves out one part of a condition, or gives a value that is only half typed.
TEST_F(WennBedTest, IncompleteConditionsAndBadValuesAreNotTaken) {
    struct Case {
        Comparison first;
        const char* link;
        Comparison second;
    };
    const Case cases[] = {
        {{"Lampe", "", ""}, "", {}},                            // no operator
        {{"Lampe", "ist gleich", ""}, "", {}},                  // no state
        {{"Uhrzeit", "ist", ""}, "", {}},                       // no time
        {{"Uhrzeit", "ist", "1 :  :  "}, "", {}},               // a half-typed time
        {{"Lampe", "eingeschaltet", ""}, "und", {"", "", ""}},  // a link word without a row
        {{"Lampe", "eingeschaltet", ""}, "", {"Tag", "", ""}},  // a row without a link word
    };
    for (const Case& c : cases) {
        TestPort().Reset();
        // Every question is answered No, which leaves the dialog open: nothing is finished,
        // Condition stays empty and Incomplete is set.
        TestPort().AnswerBox = [](const TBoxRequest&) { return int(IdNo); };
        TWennBedF d;
        QSignalSpy finished(&d, &QDialog::finished);
        d.Setup(QString());
        // Cases without an operator only pick the entry. "Uhrzeit ist" with an empty value still
        // goes through fill, which stops before reaching the clock.
        if (c.first.op && *c.first.op)
            fill(d, 0, c.first);
        else
            pick(d.ObjCB, QString::fromUtf8(c.first.entry));
        if (*c.link) pick(d.VerknBox, QString::fromLatin1(c.link));
        // The second entry is picked only when one is given, so the case with a link word but no
        // second row leaves that row empty.
        if (c.second.entry && *c.second.entry) pick(d.ObjCB2, QString::fromUtf8(c.second.entry));
        d.OKBtn->click();
        EXPECT_TRUE(d.Incomplete) << c.first.entry << " " << c.first.value;
        EXPECT_TRUE(d.Condition.isEmpty());
        EXPECT_EQ(TestPort().BoxTexts(), QStringList{kIncompleteQuestion});
        EXPECT_EQ(finished.count(), 0);  // No keeps it open
    }
    // A typed value the sensor cannot hold.
    TestPort().Reset();
    TWennBedF d;
    d.Setup(QString());
    // "warm" is not among the list's items, so it is typed as edit text into the sensor's value
    // box.
    fill(d, 0, {"Aussen", "ist", "warm"});
    d.OKBtn->click();
    EXPECT_EQ(TestPort().BoxTexts(),
              QStringList{QStringLiteral("Ungültiger Zahlenbereich für dieses Gerät")});
    EXPECT_TRUE(d.Condition.isEmpty());
}

TEST(WennBedText, LinesAreSplitAtTheirLinkWordOnly) {
    // "Stunde" and "Hund" hold "und" but are names.
    const TConditionSplit s =
        SplitCondition(QStringLiteral("wenn Stunde_Hund ist 5 oder Tag ist \"Montag\" dann"));
    EXPECT_EQ(s.link, QStringLiteral("oder"));
    EXPECT_EQ(s.first, QStringLiteral("wenn Stunde_Hund ist 5 dann"));
    EXPECT_EQ(s.second, QStringLiteral("wenn Tag ist \"Montag\" dann"));
    // Underscores in the name come back as blanks, so "Stunde_Hund" becomes "Stunde Hund", the
    // form the entry list shows.
    const TComparisonParts p = ComparisonPartsOf(s.first);
    EXPECT_EQ(p.name, QStringLiteral("Stunde Hund"));
    EXPECT_EQ(p.op, QStringLiteral("ist"));
    EXPECT_EQ(p.value, QStringLiteral("5"));
    // An operator of several words, here "im Alarmzustand", comes back whole.
    EXPECT_EQ(ComparisonPartsOf(QStringLiteral("wenn K im Alarmzustand dann")).op,
              QStringLiteral("im Alarmzustand"));
}

}  // namespace
