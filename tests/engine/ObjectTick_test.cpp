// The object tick: reply waits, movements, timed switches, shutter phases and the automatic reset
// expire at their times, and changes become send requests for the send loop.
#include "RunFixture.h"

namespace {

// Each case runs against a started run that holds the lamp "Lampe" (hardware type 1) and the macro
// "Schalter", whose one statement switches the lamp on for ten seconds; time moves only when the
// fixture's clock is advanced.
class ObjectTick : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        lampe = add("Lampe", "Licht", 'U');
        lampe->HdwTyp = 1;
        schalter = add("Schalter", "Makro", ' ', {"Lampe einschalten f\xC3\xBCr 10 Sekunden"});
        // A fatal failure here makes gtest skip the test body, so no case ticks an engine whose
        // run did not start.
        ASSERT_EQ(start(), kStartRunning);
    }
    // The clock moves before the tick, so the tick sees the time as already passed; calls add up,
    // e.g. 9990 then 20 is 10010 ms after the switch.
    void objectTickAfter(double ms) {
        clock->Advance(ms);
        engine->Tick->ObjectTick();
    }
    QString lampText() { return text("LAMPE.LAMPE"); }
    TPSObj* lampe = nullptr;
    TPSObj* schalter = nullptr;
};

TEST_F(ObjectTick, UnansweredQueryMarksTheObjectAfterThreeWholeSeconds) {
    struct Case {
        double ms;
        bool overdue;
    };
    // Each pass stamps LastContact anew and resets the flags, so the passes do not depend on each
    // other: 2999 ms leaves the query pending, 3000 ms clears it and sets CError.
    for (const Case c : {Case{2000, false}, Case{2999, false}, Case{3000, true}}) {
        lampe->Run.QueryPending = 1;
        lampe->Run.CError = 0;
        lampe->Run.LastContact = clock->now();
        objectTickAfter(c.ms);
        EXPECT_EQ(lampe->Run.CError, c.overdue ? 1 : 0) << c.ms;
        EXPECT_EQ(lampe->Run.QueryPending, c.overdue ? 0 : 1) << c.ms;
    }
}

TEST_F(ObjectTick, MovementsEndAfterTheirTypesTime) {
    struct Case {
        int32_t modType;
        double seconds;
        bool moving;
    };
    // The seconds since the start are rounded (halves to even), not cut.
    const Case cases[] = {
        {2017, 200, true},    {2017, 250, true},   {2017, 251, false},   {2025, 251, false},
        {2402, 240, true},    {251, 18, true},     {251, 19, false},     {0, 19, false},
        {251, 18.4, true},    {251, 18.5, true},   {251, 18.6, false},   {2017, 250.6, false},
    };
    for (const Case& c : cases) {
        lampe->ModType = c.modType;
        lampe->Run.Dimming = 1;
        // ForUntil holds the movement's start in days, so the seconds are divided by kSecsPerDay.
        // For example, type 251 at 18.5 s rounds to 18 and still moves, while at 18.6 s it rounds
        // to 19 and stops.
        lampe->Run.ForUntil = clock->now() - c.seconds / kSecsPerDay;
        engine->Tick->ObjectTick();
        EXPECT_EQ(lampe->Run.Dimming, c.moving ? 1 : 0) << c.modType << " " << c.seconds;
    }
}

TEST_F(ObjectTick, TimedSwitchFallsBackWithASendUnlessTheValueChangedMeanwhile) {
    engine->Macros->QueueObjectRun(schalter->Run.ObjIndex);
    engine->Macros->ProcessRunQueue();
    ASSERT_EQ(lampText(), "an");
    objectTickAfter(9990);
    EXPECT_EQ(lampText(), "an");
    // Cleared so that only a send from the fall-back at 10010 ms can satisfy the check below.
    rec().send->sendRequests.clear();
    objectTickAfter(20);
    EXPECT_EQ(lampText(), "aus");
    EXPECT_EQ(lampe->Run.ForActive, 0);
    EXPECT_TRUE(rec().send->sendRequests.contains(lampe->ObjName));

    // A change in between cancels the switch-back.
    engine->Macros->QueueObjectRun(schalter->Run.ObjIndex);
    engine->Macros->ProcessRunQueue();
    objectTickAfter(5000);
    // Switching off and on again counts as a change during the ten seconds, so at 11000 ms after
    // the second start the lamp stays "an".
    engine->Macros->SetVarValue(lampe->Run.OwnSym, 0, 0, kQueueAndSend);
    engine->Macros->SetVarValue(lampe->Run.OwnSym, 1, 1, kQueueAndSend);
    objectTickAfter(6000);
    EXPECT_EQ(lampText(), "an");
}

TEST_F(ObjectTick, ShutterPhaseEndBecomesASendRequest) {
    lampe->Run.MoveTimer = 1;
    lampe->Run.ForUntil = clock->now() + 1000 / kMSecsPerDay;
    lampe->Run.SendReq = 0;
    // At exactly 1000 ms the phase has not ended; one more millisecond sets the send request.
    objectTickAfter(1000);
    EXPECT_EQ(lampe->Run.SendReq, 0);
    objectTickAfter(1);
    EXPECT_EQ(lampe->Run.SendReq, 1);
    EXPECT_EQ(lampe->Run.MoveTimer, 1);  // the send loop ends the phase
}

// What a tick makes of an object's change flags: the send loop picks up `SendReq`.
TEST_F(ObjectTick, ChangeFlagsBecomeTheSendRequest) {
    struct Case {
        const char* what;
        int16_t hdwTyp;
        uint8_t changed, noSend, redraw, sendBefore;
        uint8_t sendAfter;
    };
    const Case cases[] = {
        {"actor changed", 1, 1, 0, 0, 0, 1},
        {"input and output changed", 3, 1, 0, 0, 0, 1},
        {"value from the hardware", 1, 1, 1, 0, 1, 0},
        {"sensor changed keeps its request", 2, 1, 0, 0, 1, 1},
        {"redraw only keeps a pending send", 1, 0, 0, 1, 1, 1},
        {"nothing to do", 1, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        lampe->HdwTyp = c.hdwTyp;
        lampe->Run.Changed = c.changed;
        lampe->Run.ChangedNoSend = c.noSend;
        lampe->Run.RedrawReq = c.redraw;
        lampe->Run.SendReq = c.sendBefore;
        // Every case expects all three flags cleared. An actor's change sets SendReq, and a value
        // from the hardware (ChangedNoSend) clears it. In every other case SendReq keeps what it
        // held.
        engine->Tick->UpdateObjectDisplay(lampe->Run.ObjIndex);
        EXPECT_EQ(lampe->Run.SendReq, c.sendAfter) << c.what;
        EXPECT_EQ(lampe->Run.Changed + lampe->Run.ChangedNoSend + lampe->Run.RedrawReq, 0)
            << c.what;
    }
    // A plain macro has no display: its flags stay.
    schalter->Run.Changed = 1;
    // Unlike the lamp above, the macro's Changed survives the call.
    engine->Tick->UpdateObjectDisplay(schalter->Run.ObjIndex);
    EXPECT_EQ(schalter->Run.Changed, 1);
}

TEST_F(ObjectTick, AutomaticResetTwoSecondsAfterTheLastChange) {
    lampe->AutoVisu = true;
    lampe->Beep = true;
    // Set with kQueueAndSend, so the tick after it sees the change and starts the two seconds.
    engine->Macros->SetVarValue(lampe->Run.OwnSym, 1, 1, kQueueAndSend);
    engine->Tick->ObjectTick();
    EXPECT_EQ(TestPort().Beeps, QList<unsigned>{48});
    // The reset is due 2000 ms after the change: 1990 ms leaves "an", and 10 ms more switches it
    // to "aus".
    objectTickAfter(1990);
    EXPECT_EQ(lampText(), "an");
    objectTickAfter(10);
    EXPECT_EQ(lampText(), "aus");
    // The reset is not sent: the next tick leaves no send request.
    engine->Tick->ObjectTick();
    EXPECT_EQ(lampe->Run.SendReq, 0);
    EXPECT_EQ(lampe->Run.AutoResetReq, 0);
}

}  // namespace
