// The object action dialog over every object kind and action: the statement built from the
// controls, compiled with the project, and reopened into the same choices that give it again.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "StatementFixture.h"
#include "editing/ObjAction.h"
#include "editing/StatementText.h"
#include "model/ProjectEdits.h"
#include "view/ClockInpE.h"

namespace {

// One dialog run per row: each empty field leaves its control untouched, both in drive() and when
// the reopened dialog is checked, and statement is the exact text OK must produce, e.g. duration
// "00:00:30" gives "Lampe einschalten für 30 Sekunden".
struct ActionCase {
    const char* target;
    const char* name;  // as the menu editor's object list shows it
    const char* action;
    const char* duration;
    const char* value;
    const char* speed;
    const char* memo;
    const char* statement;
};

// Picks an entry by its text and emits activated itself, because setCurrentIndex alone does not
// emit that signal and the dialog reacts to it as to a user's choice. Text that is no item, such
// as "21,5", is typed into an editable box instead.
void choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    // Clearing the current index first keeps a list item from staying selected under the typed
    // text.
    if (i < 0 && box->isEditable()) {
        box->setCurrentIndex(-1);
        box->setEditText(text);
        return;
    }
    // In this void helper a failed ASSERT only returns from choose; the calling test goes on with
    // the box unchanged.
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
}

class ObjActionTest : public StatementTest {
protected:
    // The dialog set up for a target and driven as a user would; OK pressed.
    void drive(TObjActionF& d, const ActionCase& c) {
        // Every run starts a new statement (empty text) from the object "Flur"; the last argument
        // is the name as the menu lists it, so "Licht Flur" targets the code name "Licht_Flur".
        d.Setup(obj("Flur"), obj(c.target), QString(), QString::fromUtf8(c.name));
        // The action comes first: it decides which value panel is shown, and the value step below
        // depends on that.
        if (*c.action) choose(d.AktionCB, QString::fromUtf8(c.action));
        if (*c.duration) d.DauerEdt->SetText(QString::fromLatin1(c.duration));
        // isVisibleTo is asked relative to the dialog because the dialog itself is never shown, so
        // isVisible would be false for every child; a visible Panel2 means the value goes to
        // NewZValCB, otherwise to NewValCB.
        if (*c.value)
            choose(d.Panel2->isVisibleTo(&d) ? d.NewZValCB : d.NewValCB,
                   QString::fromUtf8(c.value));
        if (*c.speed) choose(d.GeschwCB, QString::fromLatin1(c.speed));
        if (*c.memo) d.Memo->setPlainText(QString::fromUtf8(c.memo));
        // OK builds d.Statement from the controls; the test reads it after the click.
        d.OKBtn->click();
    }
};

// clang-format off
const ActionCase kCases[] = {
    // target       name            action           duration    value            speed memo    statement
    {"Lampe",      "Lampe",        " einschalten",  "",         "",              "",  "",      "Lampe einschalten"},
    {"Lampe",      "Lampe",        " einschalten",  "00:00:30", "",              "",  "",      "Lampe einschalten für 30 Sekunden"},
    {"Lampe",      "Lampe",        " einschalten",  "00:10:00", "",              "",  "",      "Lampe einschalten für 10 Minuten"},
    {"Lampe",      "Lampe",        " einschalten",  "01:30:00", "",              "",  "",      "Lampe einschalten für 01:30:00"},
    {"Lampe",      "Lampe",        " ausschalten",  "",         "",              "",  "",      "Lampe ausschalten"},
    {"Lampe",      "Lampe",        " umschalten",   "",         "",              "",  "",      "Lampe umschalten"},
    {"Lampe",      "Lampe",        " gleich wie ",  "",         "Licht Flur",    "",  "",      "Lampe gleich wie  Licht_Flur"},
    {"Licht_Flur", "Licht Flur",   " ausschalten",  "",         "",              "",  "",      "Licht_Flur ausschalten"},
    {"Kanal",      "Kanal",        " einschalten",  "",         "",              "",  "",      "Kanal einschalten"},
    {"Kanal",      "Kanal",        " gleich wie ",  "",         "Kanal2",        "",  "",      "Kanal gleich wie  Kanal2"},
    {"Schalter",   "Schalter",     " ausschalten",  "",         "",              "",  "",      "Schalter ausschalten"},
    {"Rollo",      "Rollo",        " schliessen",   "",         "",              "",  "",      "Rollo schliessen"},
    {"Rollo",      "Rollo",        " öffnen",       "",         "",              "",  "",      "Rollo öffnen"},
    {"Rollo",      "Rollo",        " fahren auf",   "",         "\"halb\"",      "",  "",      "Rollo fahren auf \"halb\""},
    {"Rollo",      "Rollo",        " gleich wie ",  "",         "Markise",       "",  "",      "Rollo gleich wie  Markise"},
    {"Anzeige",    "Anzeige",      "",              "",         "",              "",  "a\nb",  "Anzeige setzen auf \"a\x07" "b\""},
    {"Dimmer",     "Dimmer",       "",              "",         "Stufe5",        "10", "",     "Dimmer setzen auf Stufe5 Geschwindigkeit 10"},
    {"Dimmer",     "Dimmer",       "",              "",         "runterdimmen",  "",  "",      "Dimmer setzen auf runterdimmen"},
    {"Dimmer",     "Dimmer",       "",              "",         "stoppdimmen",   "",  "",      "Dimmer setzen auf stoppdimmen"},
    {"Dimmer",     "Dimmer",       "",              "",         "Dimmer Bad",    "",  "",      "Dimmer setzen auf Dimmer_Bad"},
    {"Heizung",    "Heizung",      "",              "",         "21,5",          "",  "",      "Heizung setzen auf 21,5"},
    {"Heizung",    "Heizung",      "",              "",         "Heizung2",      "",  "",      "Heizung setzen auf Heizung2"},
    {"Heizung",    "Heizung.Modus", "",             "",         "Automatik",     "",  "",      "Heizung.Modus setzen auf Automatik"},
    {"Heizung",    "Heizung.Modus", "",             "",         "Heizung2.Modus", "", "",      "Heizung.Modus setzen auf Heizung2.Modus"},
    {"Aussen",     "Aussen",       "",              "",         "12,5",          "",  "",      "Aussen setzen auf 12,5"},
    {"Aussen",     "Aussen",       "",              "",         "Innen",         "",  "",      "Aussen setzen auf Innen"},
    {"Melder",     "Melder",       "",              "",         "Meldung 2",     "",  "",      "Melder setzen auf 2"},
};
// clang-format on

TEST_F(ObjActionTest, EveryKindBuildsACompilingStatementThatReopensUnchanged) {
    // Each case is built, compiled, then reopened from its own statement and confirmed, so Setup's
    // parsing and OK's building must agree in both directions.
    for (const ActionCase& c : kCases) {
        SCOPED_TRACE(c.statement);
        TObjActionF d;
        drive(d, c);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // ASSERT stops the whole test here, since every check below needs the right statement.
        ASSERT_EQ(d.Statement, QString::fromUtf8(c.statement));
        EXPECT_TRUE(ProjectIsChanged());
        // compileStatement returns 0 when the project compiler accepts the line.
        EXPECT_EQ(compileStatement(d.Statement), 0);

        // A fresh dialog given the stored statement must show the same action, duration, value,
        // speed and memo text the first one was driven with.
        TObjActionF again;
        again.Setup(obj("Flur"), obj(c.target), d.Statement, QString::fromUtf8(c.name));
        if (*c.action) EXPECT_EQ(again.AktionCB->currentText(), QString::fromUtf8(c.action));
        if (*c.duration) EXPECT_EQ(again.DauerEdt->Text(), QString::fromLatin1(c.duration));
        if (*c.value)
            EXPECT_EQ((again.Panel2->isVisibleTo(&again) ? again.NewZValCB : again.NewValCB)
                          ->currentText(),
                      QString::fromUtf8(c.value));
        if (*c.speed) EXPECT_EQ(again.GeschwCB->currentText(), QString::fromLatin1(c.speed));
        if (*c.memo) EXPECT_EQ(again.Memo->toPlainText(), QString::fromUtf8(c.memo));
        again.OKBtn->click();
        // Confirming the reopened dialog unchanged has to give the identical text, e.g. "Lampe
        // gleich wie  Licht_Flur" with its double blank.
        EXPECT_EQ(again.Statement, d.Statement);
    }
}

// A statement that a file written under the other number format holds, reopened and confirmed
// untouched: the same value, taken as the compiler takes it, and no refusal.
TEST_F(ObjActionTest, AValueWrittenWithTheOtherDecimalSeparatorReopensAsTheSameNumber) {
    // Each row pairs a statement written with one separator with the value box text and the
    // statement OK gives under the program's separator: under ',' "Heizung setzen auf 21.5" shows
    // "21,5" and becomes "Heizung setzen auf 21,5", while "Aussen setzen auf 12.5" keeps its
    // point.
    struct Case {
        QChar separator;  // of the program's number format
        const char* name;
        const char* stored;
        const char* shown;
        const char* statement;
    };
    const Case cases[] = {
        {u',', "Heizung", "Heizung setzen auf 21.5", "21,5", "Heizung setzen auf 21,5"},
        {u',', "Aussen", "Aussen setzen auf 12.5", "12.5", "Aussen setzen auf 12.5"},
        {u'.', "Heizung", "Heizung setzen auf 21,5", "21,5", "Heizung setzen auf 21,5"},
        {u'.', "Aussen", "Aussen setzen auf -3,25", "-3,25", "Aussen setzen auf -3,25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Reset per case so that boxes from an earlier case cannot pass or fail this one.
        TestPort().Reset();
        // The separator is set before Setup, which fills the value box while opening.
        FmtSettings.DecimalSeparator = c.separator;
        TObjActionF d;
        d.Setup(obj("Flur"), obj(c.name), QString::fromUtf8(c.stored), QString::fromUtf8(c.name));
        EXPECT_EQ(d.NewZValCB->currentText(), QString::fromUtf8(c.shown));
        d.OKBtn->click();
        // The box texts joined with '/' are printed on failure to show which refusal came.
        EXPECT_TRUE(TestPort().BoxTexts().isEmpty()) << TestPort().BoxTexts().join(u'/').toStdString();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.Statement, QString::fromUtf8(c.statement));
        EXPECT_EQ(compileStatement(d.Statement), 0);
    }
    // The global format is restored for later tests; the loop holds only EXPECTs, so this line is
    // always reached.
    ResetFmtSettings();
}

TEST_F(ObjActionTest, MissingValuesAreRefusedAndNoStatementIsTaken) {
    // A dimmer, a sensor or an alarm dialer without a value: the error, and the dialog stays.
    for (const char* target : {"Dimmer", "Aussen", "Melder"}) {
        TestPort().Reset();
        TObjActionF d;
        // The finished signal counts closes of the dialog; zero means it stayed open after OK.
        QSignalSpy finished(&d, &QDialog::finished);
        d.Setup(obj("Flur"), obj(target), QString(), QString::fromLatin1(target));
        d.OKBtn->click();
        // Each of the three targets needs a value, and with none OK shows only the kBadNumber box
        // and sets Incomplete.
        EXPECT_EQ(TestPort().BoxTexts(), QStringList{kBadNumber}) << target;
        EXPECT_TRUE(d.Incomplete);
        EXPECT_TRUE(d.Statement.isEmpty());
        EXPECT_EQ(finished.count(), 0);
    }
    // A typed sensor value that is no number would not compile.
    TObjActionF typed;
    typed.Setup(obj("Flur"), obj("Aussen"), QString(), QStringLiteral("Aussen"));
    // A quote inside a typed sensor value would end the statement's text early, so OK leaves
    // Statement empty.
    typed.NewZValCB->setEditText(QStringLiteral("warm\" und"));
    typed.OKBtn->click();
    EXPECT_TRUE(typed.Statement.isEmpty());

    // " gleich wie " without the other object: the question; No keeps the dialog open, Yes
    // closes it without a statement.
    for (int answer : {IdNo, IdYes}) {
        TestPort().Reset();
        // AnswerBox replaces the user's reply to the question box for this dialog's run.
        TestPort().AnswerBox = [answer](const TBoxRequest&) { return answer; };
        TObjActionF d;
        QSignalSpy finished(&d, &QDialog::finished);
        d.Setup(obj("Flur"), obj("Lampe"), QString(), QStringLiteral("Lampe"));
        choose(d.AktionCB, QStringLiteral(" gleich wie "));
        d.OKBtn->click();
        EXPECT_EQ(TestPort().BoxTexts(), QStringList{kIncompleteQuestion});
        // No keeps the dialog open (no finished signal); Yes closes it once.
        EXPECT_EQ(finished.count(), answer == IdYes ? 1 : 0);
        // Only for Yes is the result checked, as Rejected: the dialog closes without taking a
        // statement.
        EXPECT_TRUE(answer == IdNo || d.result() == QDialog::Rejected);
    }
}

TEST_F(ObjActionTest, TextLinesAndDurationsThatWouldBreakTheLine) {
    // Quotes and control characters in text lines become blanks.
    TObjActionF text;
    text.Setup(obj("Flur"), obj("Anzeige"), QString(), QStringLiteral("Anzeige"));
    // Each of the two quotes and the tab becomes one blank, so "sag \"hallo\"\tdu" turns into "sag
    // hallo  du" with two blanks on each side of hallo.
    text.Memo->setPlainText(QStringLiteral("sag \"hallo\"\tdu"));
    text.OKBtn->click();
    EXPECT_EQ(text.Statement, QStringLiteral("Anzeige setzen auf \"sag  hallo  du\""));
    EXPECT_EQ(compileStatement(text.Statement), 0);

    // A note mark would cut the line at compile time, and a character without a Windows-1252
    // byte would be stored as "?": both refused where they are typed, the dialog stays open.
    for (const QString& line :
         {QStringLiteral("Rabatt /&/ heute"), QString::fromUtf8("Kreis \u25CB")}) {
        // Reset per line so that each refused line must show exactly one kBadCharacter box of its
        // own.
        TestPort().Reset();
        TObjActionF refused;
        QSignalSpy closed(&refused, &QDialog::finished);
        refused.Setup(obj("Flur"), obj("Anzeige"), QString(), QStringLiteral("Anzeige"));
        refused.Memo->setPlainText(line);
        refused.OKBtn->click();
        EXPECT_EQ(TestPort().BoxTexts(), QStringList{kBadCharacter}) << line.toStdString();
        EXPECT_TRUE(refused.Statement.isEmpty());
        EXPECT_EQ(closed.count(), 0);
    }
    // Clears the last refusal so that only the duration's box is counted below.
    TestPort().Reset();

    // A half-typed duration would read as a longer one.
    TObjActionF half;
    QSignalSpy finished(&half, &QDialog::finished);
    half.Setup(obj("Flur"), obj("Lampe"), QString(), QStringLiteral("Lampe"));
    choose(half.AktionCB, QStringLiteral(" einschalten"));
    // Only the minutes field holds a digit; OK refuses the clock with kBadTime instead of reading
    // it as a duration, and the dialog stays open.
    half.DauerEdt->SetText(QStringLiteral("  :5 :  "));
    half.OKBtn->click();
    EXPECT_EQ(TestPort().BoxTexts(), QStringList{kBadTime});
    EXPECT_EQ(finished.count(), 0);
}

// DurationPhrase turns whole seconds under a minute and whole minutes under an hour into words,
// keeps any other clock as it is, and gives nothing for an empty or zero clock.
TEST(ObjActionText, DurationPhrases) {
    struct Case {
        const char* clock;
        const char* phrase;
    };
    const Case cases[] = {{"00:00:05", "für 5 Sekunden"},
                          {"00:10:00", "für 10 Minuten"},
                          {"01:30:00", "für 01:30:00"},
                          {"00:05:30", "für 00:05:30"},
                          {"  :  :  ", ""},
                          {"00:00:00", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(DurationPhrase(QString::fromLatin1(c.clock)), QString::fromUtf8(c.phrase));
        // Only a non-empty phrase is mapped back: both "  :  :  " and "00:00:00" give the empty
        // phrase, so no single clock could come back from it.
        if (*c.phrase) {
            EXPECT_EQ(ClockOfDurationPhrase(QString::fromUtf8(c.phrase)),
                      QString::fromLatin1(c.clock));
        }
    }
}

}  // namespace
