// Time tables, macro times and the presence simulation through a simulated day: the clock steps
// a quarter second per tick, and what switched when is read from the objects' values.
#include "RunFixture.h"
#include "engine/TxBuild.h"
#include "model/Convert.h"
#include "model/StartupDefs.h"

namespace {

// Fixture for the time-table tests: each test starts with one object "Lampe" of kind 'U'. A test
// sets up its tables, calls start(), then reads with changesBetween what switched across chosen
// windows, since the clock moves only when a test drives it.
class TimeTables : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        lampe = add("Lampe", "Licht", 'U');
        lampe->HdwTyp = 1;
    }
    static TDateTime on(int day, int h, int m, int s) {
        // Day 1 is a Friday, so day 2 is a Saturday and day 4 a Monday. The 10 ms past the second
        // means the 250 ms ticks from here land at .260, .510 and so on, never on a whole second.
        return EncodeDate(2024, 3, day) + EncodeTime(h, m, s, 10);  // 2024-03-01 is a Friday
    }
    // Ticks every 250 ms from `from` to `to`; each change of the watched value as
    // "day hh:nn:ss value".
    QStringList changesBetween(TDateTime from, TDateTime to, const QString& var = "LAMPE.LAMPE") {
        // Jumps straight to `from`, converting the day difference to milliseconds. No Timer2Timer
        // runs during the jump, so anything due in the skipped time is never processed; the
        // missed-window test relies on this.
        clock->Advance((from - clock->now()) * kMSecsPerDay);
        QStringList out;
        // The value before the first tick is the baseline, so a value already set before `from` is
        // not reported as a change.
        QString last = text(var);
        // The loop ends at the first tick at or after `to`. Each tick advances 250 ms and then
        // runs Timer2Timer once.
        while (clock->now() < to) {
            clock->Advance(250);
            engine->Tick->Timer2Timer();
            const QString now = text(var);
            // Only differences from the previous tick are reported, so a switch and its switch
            // back within one tick would not show.
            if (now == last) continue;
            int y, mo, d;
            DecodeDate(clock->now(), y, mo, d);
            // A change of Lampe to "an" at seven on day 1 gives "1 07:00:00 an". Tests split these
            // strings with section(' ').
            out << QString("%1 %2 %3").arg(d).arg(TimeToStr(clock->now())).arg(now);
            last = now;
        }
        return out;
    }
    TPSObj* lampe = nullptr;
};

// The entry has a value, days, a time and a duration. The 10-minute duration gives the "aus" at
// 07:10 on the Friday (day 1) and the Monday (day 4).
TEST_F(TimeTables, ObjectTimerSwitchesOnWorkdaysAndBackAfterItsDuration) {
    lampe->TimT = QStringList{"an;Montag-Freitag;07:00:00;00:10:00"};
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_EQ(changesBetween(on(1, 6, 59, 0), on(1, 7, 12, 0)),
              QStringList({"1 07:00:00 an", "1 07:10:00 aus"}));
    EXPECT_EQ(changesBetween(on(2, 6, 59, 0), on(2, 7, 12, 0)), QStringList());  // Saturday
    EXPECT_EQ(changesBetween(on(4, 6, 59, 0), on(4, 7, 12, 0)),
              QStringList({"4 07:00:00 an", "4 07:10:00 aus"}));
}

// A number in a time table is set at its time whichever decimal separator the file holds it
// with, as the time table's grid shows it.
TEST_F(TimeTables, ANumberIsSetAtItsTimeWhicheverDecimalSeparatorTheFileHolds) {
    // Restores the format settings when the test leaves, including when an ASSERT returns early.
    struct FormatBack {
        ~FormatBack() { ResetFmtSettings(); }
    } back;
    TPSObj* wert = add("Wert", "Zahl", 'Z');
    wert->StartVal = QStringLiteral("0,0");
    int day = 0;
    // Two separators times two stored forms make four runs, on days 1 to 4. The expected text uses
    // the current separator: with ',' it is "1 07:00:00 21,5".
    for (const QChar separator : {QChar(u','), QChar(u'.')}) {
        SCOPED_TRACE(char(separator.unicode()));
        FmtSettings.DecimalSeparator = separator;
        for (const char* stored : {"21.5;Täglich;07:00:00;", "21,5;Täglich;07:00:00;"}) {
            SCOPED_TRACE(stored);
            wert->TimT = QStringList{QString::fromUtf8(stored)};
            ASSERT_EQ(start(), kStartRunning);
            ++day;  // a new day for each run: the clock only goes forward
            EXPECT_EQ(changesBetween(on(day, 6, 59, 0), on(day, 7, 1, 0), "WERT.WERT"),
                      QStringList{QString::number(day) + QStringLiteral(" 07:00:00 21") +
                                  separator + u'5'});
            // Stops the run so that the next start() begins a fresh one.
            engine->Control->StopExecution();
        }
    }
}

TEST_F(TimeTables, ZeittabelleSwitchTurnsTheTableOff) {
    lampe->TimT = QStringList{"an;Täglich;08:00:00;"};
    // Zeittabelle starts at "aus", so the 08:00 entry does nothing on day 1. Setting it to 1 lets
    // day 2 switch.
    lampe->VarDef << Var("Zeittabelle", "Schalter", "aus");
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_EQ(changesBetween(on(1, 7, 59, 0), on(1, 8, 1, 0)), QStringList());
    engine->Macros->SetVarValue(sym("LAMPE.ZEITTABELLE"), 1, 1, kNoQueueNoSend);
    EXPECT_EQ(changesBetween(on(2, 7, 59, 0), on(2, 8, 1, 0)), QStringList({"2 08:00:00 an"}));
}

TEST_F(TimeTables, TimesOffTheFiveSecondStepsNeverComeAndSunTimesOnlyOnThem) {
    // 07:30:02 lies off the five-second steps and never fires. Lampe is set to 1 first so that the
    // sunset "aus" can show as a change.
    lampe->TimT = QStringList{"an;Täglich;07:30:02;", "aus;Täglich;Sonnenuntergang;"};
    services.sunset = EncodeTime(18, 12, 3);
    ASSERT_EQ(start(), kStartRunning);
    EXPECT_EQ(changesBetween(on(1, 7, 29, 0), on(1, 7, 31, 0)), QStringList());
    engine->Macros->SetVarValue(lampe->Run.OwnSym, 1, 1, kNoQueueNoSend);
    // A sunset of 18:12:03 is off the steps, so nothing happens. At 18:12:00 on the next day it
    // switches.
    EXPECT_EQ(changesBetween(on(1, 18, 11, 0), on(1, 18, 14, 0)), QStringList());
    services.sunset = EncodeTime(18, 12, 0);
    EXPECT_EQ(changesBetween(on(2, 18, 11, 0), on(2, 18, 14, 0)), QStringList({"2 18:12:00 aus"}));
}

TEST_F(TimeTables, MacroTimesQueueTheirMacrosAtSunrise) {
    macro("Morgen", "m", kACodeEventsOnly);
    macro("Abend", "a", kACodeEventsOnly);
    MakroTimeList.Add("Täglich;Sonnenaufgang;Morgen");
    MakroTimeList.Add("Samstag;21:00:00;Abend");
    services.sunrise = EncodeTime(6, 45, 0);
    ASSERT_EQ(start(), kStartRunning);
    // On Friday only the sunrise entry applies, giving "m". Saturday's 21:00 adds "a". Day 2's
    // sunrise is never ticked through, so no second "m" appears.
    changesBetween(on(1, 6, 44, 0), on(1, 6, 46, 0));
    changesBetween(on(1, 20, 59, 0), on(1, 21, 1, 0));
    EXPECT_EQ(trace(), "m");
    changesBetween(on(2, 20, 59, 0), on(2, 21, 1, 0));
    EXPECT_EQ(trace(), "ma");
}

class Presence : public TimeTables {
protected:
    void SetUp() override {
        TimeTables::SetUp();
        // A fixed seed makes the random switch times repeat; the same-seed test depends on it.
        SeedPresenceRandom(4711);
    }
    void presenceOn(bool on) {
        // The simulation is turned on or off through its object's own value.
        engine->Macros->SetVarValue(AnwSimObject->Run.OwnSym, on, on, kNoQueueNoSend);
    }
};

TEST_F(Presence, SwitchesOnceInItsWindowForItsDurationAndBack) {
    AnwSimList.Add("Täglich;18:00:00;22:00:00;Lampe; einschalten;00:30:00;01:00:00");
    EnsureAnwSimObject();
    ASSERT_EQ(start(), kStartRunning);
    presenceOn(true);
    for (int day = 1; day <= 3; ++day) {
        const QStringList changes = changesBetween(on(day, 17, 0, 0), on(day, 23, 30, 0));
        // Each of the three days gives exactly one switch on and one back. The switch on lies
        // inside the window, and its length is 30 to 60 whole minutes.
        ASSERT_EQ(changes.size(), 2) << day << changes.join(", ").toStdString();
        const TDateTime switchedOn = StrToTime(changes[0].section(' ', 1, 1));
        const TDateTime switchedOff = StrToTime(changes[1].section(' ', 1, 1));
        EXPECT_EQ(changes[0].section(' ', 2), "an");
        EXPECT_EQ(changes[1].section(' ', 2), "aus");
        EXPECT_GE(switchedOn, EncodeTime(18, 0, 0));
        EXPECT_LE(switchedOn, EncodeTime(21, 59, 59));
        const int64_t minutes = WholeMinutesBetween(switchedOn, switchedOff);
        EXPECT_GE(minutes, 30) << day;
        EXPECT_LE(minutes, 60) << day;
    }
    // With the simulation off nothing happens.
    presenceOn(false);
    EXPECT_EQ(changesBetween(on(4, 17, 0, 0), on(4, 23, 30, 0)), QStringList());
}

TEST_F(Presence, SwitchesBackToTheValueItHadAndOnlyOnItsDays) {
    AnwSimList.Add("Samstag;10:00:00;10:00:30;Lampe; ausschalten;00:01:00;");
    EnsureAnwSimObject();
    ASSERT_EQ(start(), kStartRunning);
    presenceOn(true);
    // Lampe is 1 before the Saturday window, so the action shows as "aus" and the switch back
    // restores "an". Friday (day 1) stays quiet.
    engine->Macros->SetVarValue(lampe->Run.OwnSym, 1, 1, kNoQueueNoSend);
    EXPECT_EQ(changesBetween(on(1, 9, 59, 0), on(1, 10, 5, 0)), QStringList());
    const QStringList changes = changesBetween(on(2, 9, 59, 0), on(2, 10, 5, 0));
    ASSERT_EQ(changes.size(), 2) << changes.join(", ").toStdString();
    EXPECT_EQ(changes[0].section(' ', 2), "aus");
    EXPECT_EQ(changes[1].section(' ', 2), "an");
    // A minimum without a maximum: between one minute and one minute and one second.
    const int64_t seconds = WholeSecondsBetween(StrToTime(changes[0].section(' ', 1, 1)),
                                                StrToTime(changes[1].section(' ', 1, 1)));
    // With the one-minute minimum and 250 ms ticks, the measured gap is 60 to 62 whole seconds.
    EXPECT_GE(seconds, 60);
    EXPECT_LE(seconds, 62);
}

TEST_F(Presence, AWindowUpToMidnightWorksOnEveryDay) {
    AnwSimList.Add("Täglich;23:30:00;23:59:55;Lampe; einschalten;01:00:00;");
    EnsureAnwSimObject();
    ASSERT_EQ(start(), kStartRunning);
    presenceOn(true);
    // Each window ends close to midnight, so the switch back falls on the next day: "3 00:" for
    // the second night.
    const QStringList first = changesBetween(on(1, 23, 0, 0), on(2, 2, 0, 0));
    const QStringList second = changesBetween(on(2, 23, 0, 0), on(3, 2, 0, 0));
    ASSERT_EQ(first.size(), 2) << first.join(", ").toStdString();
    ASSERT_EQ(second.size(), 2) << second.join(", ").toStdString();
    EXPECT_TRUE(first[0].startsWith("1 23:")) << first[0].toStdString();
    EXPECT_TRUE(second[0].startsWith("2 23:")) << second[0].toStdString();
    EXPECT_TRUE(second[1].startsWith("3 00:")) << second[1].toStdString();
}

TEST_F(Presence, ASwitchMissedInItsWindowIsNotMadeUpOnTheNextMorning) {
    // The machine sleeps from just after the window opened until the next morning.
    AnwSimList.Add("Täglich;18:00:00;22:00:00;Lampe; einschalten;00:30:00;01:00:00");
    EnsureAnwSimObject();
    ASSERT_EQ(start(), kStartRunning);
    presenceOn(true);
    // Ticking stops just after the window opens, with one entry armed for a later time. The jump
    // to 08:00 on day 2 skips that time, and no late switch follows.
    EXPECT_EQ(changesBetween(on(1, 17, 59, 0), on(1, 18, 0, 1)), QStringList());
    ASSERT_EQ(PresenceTable.size(), 1u);
    ASSERT_EQ(PresenceTable[0].State, 1);
    ASSERT_GT(PresenceTable[0].SwitchTime, clock->now());
    EXPECT_EQ(changesBetween(on(2, 8, 0, 0), on(2, 9, 0, 0)), QStringList());
    // That evening's window switches as usual.
    EXPECT_EQ(changesBetween(on(2, 17, 0, 0), on(2, 23, 30, 0)).size(), 2);
}

TEST_F(Presence, TheSameSeedSwitchesAtTheSameTimes) {
    AnwSimList.Add("Täglich;18:00:00;22:00:00;Lampe; einschalten;00:30:00;01:00:00");
    EnsureAnwSimObject();
    ASSERT_EQ(start(), kStartRunning);
    presenceOn(true);
    auto times = [](const QStringList& changes) {
        QStringList out;
        // Dropping the day lets runs on different days compare.
        for (const QString& c : changes) out << c.section(' ', 1);
        return out;
    };
    const QStringList first = times(changesBetween(on(1, 17, 0, 0), on(1, 23, 30, 0)));
    // Stopping and reseeding make the second run draw the same random numbers.
    engine->Control->StopExecution();
    SeedPresenceRandom(4711);
    ASSERT_EQ(start(), kStartRunning);
    presenceOn(true);
    EXPECT_EQ(times(changesBetween(on(2, 17, 0, 0), on(2, 23, 30, 0))), first);
}

TEST(TimeCodes, SecondsBecomeTheFirstCodeThatReachesThem) {
    const struct {
        int seconds;
        uint16_t code;
    } cases[] = {{0, 0x00}, {1, 0x04}, {4, 0x18}, {10, 0x2A}, {15360, 0xCF}, {20000, 0xCF}};
    for (const auto& c : cases) EXPECT_EQ(SecondsToTimeCode(c.seconds), c.code) << c.seconds;
}

TEST_F(TimeTables, TimeCodeUntilCountsWholeSecondsPlusOne) {
    ASSERT_EQ(start(), kStartRunning);
    // 3.5 s ahead counts 3 whole seconds plus one, so the code is that of 4 seconds.
    EXPECT_EQ(engine->Tick->TimeCodeUntil(clock->now() + 3.5 / kSecsPerDay), SecondsToTimeCode(4));
}

}  // namespace
