/*
 * Tests of the engine's value writers and readers. Each test sets flags on the fixture's objects,
 * calls prepare to compile the project, then writes through SetVarValue or SetVarString or runs a
 * macro. It checks the result through the run flags, the run queue, the stored values and the
 * lists the counting sinks collect. The fixture's project holds one macro with two declared and
 * two system variables, a temperature number, a level object whose states come only from its type
 * text, and an object of type 20.
 */
#include <QThread>

#include "EngineFixture.h"

namespace {

// One object serves as both history sink and change notifier. Each list records the argument of
// its call, in call order.
struct CountingSinks : THistorySink, TChangeNotifier {
    QList<int> history, variables, objects;
    void WriteHistoryRecord(int obj) override { history << obj; }
    void NoteVariableChange(int s) override { variables << s; }
    void NoteObjectChange(int obj) override { objects << obj; }
};

class ValuesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        macro = add("Steuerung");
        macro->VarDef << Var("z", "Zahl", "0") << Var("t", "Zeichen", "");
        // The second field is the change mode that FlagsDecideSendingQueueingAndMarks relies on:
        // MELDE has mode 2 and MARK has mode 1.
        macro->OSysVars = "Melde,2,*1;Mark,1,*1;";
        temp = add("Temperatur", "TempSensor", 'Z');
        stufe = add("Stufe", "Stufe", 'U');  // no states: MaxState from OTypInfo
        // Four states numbered 0 to 3, which StateValuesAreNormalised reads back as MaxState 3.
        stufe->OTypInfo = "Stufe;1Z:0;1V:0;2Z:1;2V:1;3Z:2;3V:2;4Z:3;4V:3";
        rollo = add("Rollo", "Licht", 'U');
        // For object type 20, a value of -10 is a stop request rather than a state.
        rollo->ObjTypO = 20;
    }
    // The sinks are hooked up only after compile, and the history is opened so that history
    // records are written. Flags such as Hist or ExeRec must be set before this call.
    void prepare() {
        compile();
        engine->History = &sinks;
        engine->Notifier = &sinks;
        engine->HistoryOpen = true;
    }
    TPSObj *macro, *temp, *stufe, *rollo;
    CountingSinks sinks;
};

TEST_F(ValuesTest, UnchangedValueDoesNothingAndChangeKeepsTheOldOne) {
    temp->Hist = true;
    temp->ExeRec = true;
    prepare();
    const int s = temp->Run.OwnSym;
    // Writing the value already held (0) is no change: no history record, notification, queue
    // entry or Changed flag follows.
    engine->Macros->SetVarValue(s, 0, 0.0, kQueueAndSend);
    EXPECT_TRUE(sinks.history.isEmpty());
    EXPECT_TRUE(sinks.objects.isEmpty());
    EXPECT_TRUE(engine->Macros->RunQueue.empty());
    EXPECT_EQ(temp->Run.Changed, 0);

    // The change from 0 to 21.5 keeps the prior value in OldValue. Hist gives one history record,
    // and ExeRec puts the object on the run queue.
    EXPECT_EQ(engine->Macros->SetVarValue(s, 21, 21.5, kQueueAndSend), VarKind::Real);
    const auto* v = SymbolTable.As<TVarReal>(s);
    EXPECT_EQ(v->Value, 21.5);
    EXPECT_EQ(v->OldValue, 0.0);
    EXPECT_EQ(temp->Run.Changed, 1);
    EXPECT_EQ(temp->Run.Switched, 1);
    EXPECT_EQ(temp->Run.SendReq, 1);
    EXPECT_EQ(sinks.history, QList<int>{temp->Run.ObjIndex});
    EXPECT_EQ(sinks.objects, QList<int>{temp->Run.ObjIndex});
    EXPECT_EQ(engine->Macros->RunQueue, std::vector<int16_t>{temp->Run.ObjIndex});
    // The text form uses a decimal comma.
    EXPECT_EQ(text("TEMPERATUR.TEMPERATUR"), "21,5");
}

// A notifier hears of changes only while it watches; a declared state switched by a macro is
// heard as any other change.
TEST_F(ValuesTest, ChangesReachTheNotifierWhileItWatches) {
    struct Watcher : TChangeNotifier {
        using TChangeNotifier::TChangeNotifier;
        QList<int> variables, objects;
        void NoteVariableChange(int s) override { variables << s; }
        void NoteObjectChange(int obj) override { objects << obj; }
    };
    macro->VarDef << Var("s", "Licht", "aus");
    macro->Pgm = QStringList{"-s:=an", "-s:=aus", "-z:=z+1", "-Temperatur:=Temperatur+1"};
    prepare();
    bool watching = false;
    // The watcher hears calls only while the bool it points to is true.
    Watcher watcher(&watching);
    engine->Notifier = &watcher;
    run("Steuerung");
    // Nothing is heard, although the macro did run, as the counter z shows.
    EXPECT_TRUE(watcher.variables.isEmpty());
    EXPECT_TRUE(watcher.objects.isEmpty());
    EXPECT_EQ(text("STEUERUNG.Z"), "1");
    watching = true;
    run("Steuerung");
    const int s = sym("STEUERUNG.S");
    // Both assignments to s are heard, then z and the temperature. Only the temperature's object
    // reports an object change.
    EXPECT_EQ(watcher.variables, QList<int>({s, s, sym("STEUERUNG.Z"), temp->Run.OwnSym}));
    EXPECT_EQ(watcher.objects, QList<int>{temp->Run.ObjIndex});
    // After an and then aus, OldState holds 1, the state before the last switch.
    EXPECT_EQ(SymbolTable.As<TVarUser>(s)->OldState, 1);
    EXPECT_EQ(text("TEMPERATUR.TEMPERATUR"), "2,0");
}

TEST_F(ValuesTest, StateValuesAreNormalised) {
    prepare();
    EXPECT_EQ(SymbolTable.As<TVarUser>(stufe->Run.OwnSym)->MaxState, 3);
    struct Case {
        int32_t value;
        int32_t state;
    };
    // With MaxState 3: 2 and 3 stay, 7 becomes 0, -1 and -9 become 3, and -11 is stored unchanged.
    const Case cases[] = {{2, 2}, {7, 0}, {-1, 3}, {-9, 3}, {-11, -11}, {3, 3}};
    for (const Case& c : cases) {
        engine->Macros->SetVarValue(stufe->Run.OwnSym, c.value, c.value, kQueueAndSend);
        EXPECT_EQ(SymbolTable.As<TVarUser>(stufe->Run.OwnSym)->State, c.state) << c.value;
    }
    // -10 on an object of type number 20 is a stop request, not a state.
    engine->Macros->SetVarValue(rollo->Run.OwnSym, 1, 1, kQueueAndSend);
    // Changed is cleared so the stop request can be seen to leave it at 0.
    rollo->Run.Changed = 0;
    engine->Macros->SetVarValue(rollo->Run.OwnSym, -10, -10, kQueueAndSend);
    EXPECT_EQ(rollo->Run.StopReq, 1);
    EXPECT_EQ(SymbolTable.As<TVarUser>(rollo->Run.OwnSym)->State, 1);
    EXPECT_EQ(rollo->Run.Changed, 0);
}

TEST_F(ValuesTest, FlagsDecideSendingQueueingAndMarks) {
    macro->HdwTyp = 0;
    temp->ExeRec = true;
    temp->HdwTyp = 2;  // a sensor: its own changes do not start its macro
    rollo->ExeRec = true;
    // With temp as its main object, a change to rollo also marks temp changed.
    rollo->MainObjHandle = temp->Handle;
    prepare();

    // Without queue or send, rollo gets ChangedNoSend instead of SendReq and is not queued, even
    // with ExeRec.
    engine->Macros->SetVarValue(rollo->Run.OwnSym, 1, 1, kNoQueueNoSend);
    EXPECT_EQ(rollo->Run.SendReq, 0);
    EXPECT_EQ(rollo->Run.ChangedNoSend, 1);
    EXPECT_EQ(temp->Run.Changed, 1);  // the main object of a changed sub-object
    EXPECT_TRUE(engine->Macros->RunQueue.empty());
    engine->Macros->SetVarValue(rollo->Run.OwnSym, 0, 0, {.queue = true, .send = false});
    EXPECT_EQ(engine->Macros->RunQueue, std::vector<int16_t>{rollo->Run.ObjIndex});

    engine->Macros->RunQueue.clear();
    engine->Macros->SetVarValue(temp->Run.OwnSym, 5, 5.0, kQueueAndSend);
    // HdwTyp 2 keeps temp off the queue despite ExeRec.
    EXPECT_TRUE(engine->Macros->RunQueue.empty());

    // Change mode 2 queues the declaring macro; mode 1 only marks the variable.
    const int melde = sym("STEUERUNG.MELDE"), mark = sym("STEUERUNG.MARK");
    engine->Macros->SetVarValue(mark, 1, 1, kQueueAndSend);
    EXPECT_TRUE(engine->Macros->RunQueue.empty());
    EXPECT_EQ(engine->Macros->VarChangeMarks[mark], 1);
    // Besides the variable's own slot, the last slot of VarChangeMarks is set too.
    EXPECT_EQ(engine->Macros->VarChangeMarks.back(), 1);
    engine->Macros->SetVarValue(melde, 1, 1, kQueueAndSend);
    EXPECT_EQ(engine->Macros->RunQueue, std::vector<int16_t>{macro->Run.ObjIndex});
    EXPECT_EQ(sinks.variables.mid(sinks.variables.size() - 2), (QList<int>{mark, melde}));
}

// What a state change does beyond the value: the automatic reset, the shutter's movement timer,
// and nothing for a time or an unchanged text.
TEST_F(ValuesTest, StateChangeSideEffectsAndTextsAndTimes) {
    stufe->AutoVisu = true;
    PDevice shutter = CreateDevice();
    shutter->DID = 252;
    stufe->DevHandle = shutter;
    prepare();
    struct Case {
        int32_t value;
        uint8_t autoReset;
        uint8_t moveTimer;
    };
    // The first change, to 1, requests an automatic reset. Both changes clear the preset
    // MoveTimer. Repeating 2 is no change, so the timer keeps its 1.
    const Case cases[] = {{1, 1, 0}, {2, 0, 0}, {2, 0, 1}};  // the last one is no change
    for (const Case& c : cases) {
        stufe->Run.AutoResetReq = 0;
        // Preset to 1 so that a change can be seen to clear it.
        stufe->Run.MoveTimer = 1;
        engine->Macros->SetVarValue(stufe->Run.OwnSym, c.value, c.value, kQueueAndSend);
        EXPECT_EQ(stufe->Run.AutoResetReq, c.autoReset) << c.value;
        EXPECT_EQ(stufe->Run.MoveTimer, c.moveTimer) << c.value;
    }

    const int t = sym("STEUERUNG.T");
    // Character 7 is stored as a carriage return, and SetVarString returns 0 for a text variable.
    EXPECT_EQ(engine->Macros->SetVarString(t, QString("a") + QChar(7) + "b"), 0);
    EXPECT_EQ(engine->Macros->GetVarText(t), "a\rb");
    // A number variable refuses a text with -1.
    EXPECT_EQ(engine->Macros->SetVarString(sym("STEUERUNG.Z"), "x"), -1);
    temp->Run.Changed = 0;
    // The change-time symbol takes the real 2.5 as a time and reports Time. It does not raise
    // Changed.
    EXPECT_EQ(engine->Macros->SetVarValue(temp->Run.CtSym, 0, 2.5, kQueueAndSend), VarKind::Time);
    EXPECT_EQ(engine->Macros->GetVarAsTime(temp->Run.CtSym), 2.5);
    EXPECT_EQ(temp->Run.Changed, 0);
    // Both a value written to a text variable and an index of -1 return -1.
    EXPECT_EQ(engine->Macros->SetVarValue(t, 1, 1, kQueueAndSend), -1);
    EXPECT_EQ(engine->Macros->SetVarValue(-1, 1, 1, kQueueAndSend), -1);
}

// A change is stamped with the wall clock of its moment: a macro's changes share the reading of
// one clock tick, and a change made after the macro (a telegram, a click) reads the clock anew.
TEST_F(ValuesTest, ChangesAreStampedWithTheWallClock) {
    ResetClock();
    TPSObj* zaehler = add("Zaehler", "Zahl", 'Z');
    macro->Pgm = QStringList{"-Zaehler:=Zaehler+1", "-Zaehler:=Zaehler+1"};
    prepare();
    const auto stamp = [&] { return engine->Macros->GetVarAsTime(zaehler->Run.CtSym); };
    const TDateTime before = CoarseNow();
    run("Steuerung");
    // Both increments land in one run, giving 2.
    EXPECT_EQ(engine->Macros->GetVarInt(zaehler->Run.OwnSym), 2);
    const TDateTime stamped = stamp();
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, Now());
    TDateTime later;
    while ((later = CoarseNow()) <= stamped) QThread::usleep(100);  // the clock's next tick
    engine->Macros->SetVarValue(zaehler->Run.OwnSym, 7, 7, kQueueAndSend);
    EXPECT_GE(stamp(), later);
}

TEST_F(ValuesTest, MacroWithSndZuwSendsEveryAssignment) {
    macro->Pgm = QStringList{"-Rollo ausschalten"};
    prepare();
    run("Steuerung");
    // Without SndZuw, a macro's assignment leaves SendReq at 0.
    EXPECT_EQ(rollo->Run.SendReq, 0);
    macro->SndZuw = true;
    run("Steuerung");
    EXPECT_EQ(rollo->Run.SendReq, 1);
}

TEST_F(ValuesTest, TextsAndTimesOfValues) {
    SetFixedNow(EncodeDate(2005, 6, 4) + EncodeTime(13, 7, 9));  // a Saturday
    prepare();
    // The step time is 4 seconds behind the fixed clock. Sec5 and Uhrzeit5 therefore read
    // 13:07:05, while Uhrzeit reads 13:07:09.
    engine->StepTime = EncodeTime(13, 7, 5);
    engine->StepTimeText = "13:07:05";
    engine->StepSecond = 5;
    struct Case {
        int sym;
        const char* text;
    };
    const Case cases[] = {
        {SysVal::Jahr, "05"},        {SysVal::FehlerObjekt, " "},    {SysVal::Tag, "Samstag"},
        {SysVal::Sec5, "05"},        {SysVal::Uhrzeit5, "13:07:05"}, {SysVal::Uhrzeit, "13:07:09"},
        {SysVal::Datum, "04.06.05"}, {SysVal::MonatsTag, "4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine->Macros->GetVarText(c.sym), QString::fromUtf8(c.text));
    double r = -1;
    int32_t i = -7;
    // As a value, Uhrzeit gives the step time 13:07:05 in the real, not the clock's 13:07:09.
    EXPECT_EQ(engine->Macros->GetVarValue(SysVal::Uhrzeit, r, i), VarKind::System);
    EXPECT_EQ(r, EncodeTime(13, 7, 5));
    EXPECT_EQ(i, -7);  // the time values leave the integer as it was
    EXPECT_EQ(engine->Macros->GetVarValue(SysVal::Tag, r, i), VarKind::System);
    // Saturday reads as 7.
    EXPECT_EQ(r, 7);
    // Count() is one past the last index, so there is no symbol.
    EXPECT_EQ(engine->Macros->GetVarValue(SymbolTable.Count(), r, i), VarKind::NoSymbol);

    // Texts as times: a time alone on day 0, a date alone at midnight, carried fields.
    const int t = sym("STEUERUNG.T");
    struct TimeCase {
        const char* text;
        TDateTime time;
    };
    // 90 seconds carry into 0:01:30, and 06:00 is a quarter day (0.25). A text that is no time
    // reads as 0.
    const TimeCase times[] = {
        {"12:30", EncodeTime(12, 30, 0)},
        {"00:00:90", EncodeTime(0, 1, 30)},
        {"24.12.2010", EncodeDate(2010, 12, 24)},
        {"24.12.2010 06:00:00", EncodeDate(2010, 12, 24) + 0.25},
        {"Mittag", 0},
    };
    for (const TimeCase& c : times) {
        engine->Macros->SetVarString(t, c.text);
        EXPECT_NEAR(engine->Macros->GetVarAsTime(t), c.time, 1e-9) << c.text;
    }
}

TEST_F(ValuesTest, ThermostatPseudoValuesWithAndWithoutRecord) {
    TPSObj* tqw = add("Heizung", "TQW25k-Raumregler", 'Z');
    prepare();
    const int modus = sym("HEIZUNG.MODUS"), fenster = sym("HEIZUNG.FENSTER"),
              komfort = sym("HEIZUNG.KOMFORTTEMPERATUR");
    // No record: a reset record is read, and writing changes only the redraw request.
    EXPECT_EQ(engine->Macros->GetVarText(modus), "--");
    EXPECT_EQ(engine->Macros->GetVarText(sym("HEIZUNG.TEMPERATUR")), "-999,0");
    tqw->Run.RedrawReq = 0;
    // Writing the mode reports State and raises only RedrawReq, since there is no record to send.
    EXPECT_EQ(engine->Macros->SetVarValue(modus, 1, 1, kQueueAndSend), VarKind::State);
    EXPECT_EQ(tqw->Run.RedrawReq, 1);
    EXPECT_EQ(tqw->Run.TqwSendReq, 0);

    PDevice dev = CreateDevice();
    dev->Data = std::make_shared<TTQWData>();
    tqw->DevHandle = dev;
    // With WindowState 0x20, the window reads as "geöffnet" in text while its integer value is 0.
    dev->TQWData()->WindowState = 0x20;
    EXPECT_EQ(engine->Macros->GetVarText(fenster), "geöffnet");
    EXPECT_EQ(engine->Macros->GetVarInt(fenster), 0);
    // The comfort value goes into the record as 21.5 with ComfortState 3, and TqwSendReq is
    // raised.
    engine->Macros->SetVarValue(komfort, 21, 21.5, kQueueAndSend);
    EXPECT_EQ(dev->TQWData()->ComfortTemp, 21.5f);
    EXPECT_EQ(dev->TQWData()->ComfortState, 3);
    EXPECT_EQ(tqw->Run.TqwSendReq, 1);
    EXPECT_EQ(engine->Macros->GetVarText(komfort), "21,5");
}

}  // namespace
