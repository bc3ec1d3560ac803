// The run queue and the action buffer: each object waits once, drains run each macro once, full
// queues refuse with their log lines; and SENDEHDWWERT's raw telegram.
#include "RunFixture.h"
#include "link/CommCon.h"
#include "link/FTDI_Interf.h"

namespace {

using RunQueue = RunTest;

// False on an empty log, so a check never reads the last line of an empty list.
bool lastLogEndsWith(const QString& text) {
    const QStringList lines = MessageLines();
    return !lines.isEmpty() && lines.last().endsWith(text);
}

TEST_F(RunQueue, EachObjectWaitsOnceAndADrainRunsEachMacroOnce) {
    TPSObj* a = add("A", "Makro", ' ', {mark("a")});
    TPSObj* b = add("B", "Makro", ' ', {mark("b")});
    // A macro that changes its own value queues itself again: once per drain, not endlessly.
    TPSObj* self = add("Selbst", "Zahl", 'Z', {mark("s"), "Selbst:=Selbst+1"});
    self->ExeRec = true;
    ASSERT_EQ(start(), kStartRunning);

    for (int i = 0; i < 3; ++i) {
        engine->Macros->QueueObjectRun(b->Run.ObjIndex);
        engine->Macros->QueueObjectRun(a->Run.ObjIndex);
    }
    // Index -1 and the index one past the last object are dropped, so the queue holds only B, A
    // and Selbst, in first-queued order.
    engine->Macros->QueueObjectRun(-1);
    engine->Macros->QueueObjectRun(engine->RunObjectList.Count());
    engine->Macros->QueueObjectRun(self->Run.ObjIndex);
    EXPECT_EQ(engine->Macros->RunQueue.size(), 3u);
    engine->Macros->ProcessRunQueue();
    // B ran before A because B was queued first. Selbst's own change queued it again during the
    // drain, and that entry waits for the next drain instead of running now.
    EXPECT_EQ(trace(), "bas");
    EXPECT_EQ(engine->Macros->RunQueue, std::vector<int16_t>{self->Run.ObjIndex});
    engine->Macros->ProcessRunQueue();
    EXPECT_EQ(trace(), "bass");
    // Each of the two runs added 1, so the value reads "2".
    EXPECT_EQ(text("SELBST.SELBST"), "2");
}

TEST_F(RunQueue, FullQueuesRefuseWithTheirLogLines) {
    for (int i = 0; i < 1002; ++i) add(QString("N%1").arg(i), "Zahl", 'Z');
    ASSERT_EQ(start(), kStartRunning);
    const int first = obj("N0")->Run.ObjIndex;

    // The run queue takes 501 objects, N0 to N500. Accepting the last of them logs nothing.
    for (int i = 0; i < 501; ++i) engine->Macros->QueueObjectRun(first + i);
    EXPECT_EQ(engine->Macros->RunQueue.size(), 501u);
    EXPECT_FALSE(lastLogEndsWith("N500"));
    // The 502nd entry is refused, the size stays 501, and the log names the refused object.
    engine->Macros->QueueObjectRun(first + 501);
    EXPECT_EQ(engine->Macros->RunQueue.size(), 501u);
    EXPECT_TRUE(lastLogEndsWith(" > Overflow Run Queue Object: N501"));

    // The action buffer holds 1001 entries. The refused entry's log line gives both its type and
    // its object.
    for (int i = 0; i < 1001; ++i)
        engine->Macros->PushAction(kActionStatusQuery, uint16_t(first + i));
    EXPECT_EQ(engine->Macros->ActionBuffer.size(), 1001u);
    engine->Macros->PushAction(12, uint16_t(first + 1001));
    EXPECT_EQ(engine->Macros->ActionBuffer.size(), 1001u);
    EXPECT_TRUE(lastLogEndsWith(" > Overflow Actionbuffer Typ 12 Object N1001"));

    // No transport operation answers a status query: the entries go without effect, and the run
    // says so once.
    ClearMessages();
    engine->Macros->ProcessActions();
    engine->Macros->PushAction(kActionStatusQuery, uint16_t(first));
    // The second drain, after a fresh push, adds no second message, and no query stays pending on
    // N0.
    engine->Macros->ProcessActions();
    EXPECT_TRUE(engine->Macros->ActionBuffer.empty());
    EXPECT_EQ(MessageLines().size(), 1);
    EXPECT_EQ(obj("N0")->Run.QueryPending, 0);
}

TEST_F(RunQueue, SendRawValueSendsOneOrTwoBytes) {
    ResetFtdiInterf();
    auto fake = std::make_unique<TFakeFtdiPort>();
    TFakeFtdiPort* port = fake.get();
    SetFtdiPort(std::move(fake));
    auto comm = std::make_unique<TCommConF>();
    USBDevNam = QStringLiteral("ZBK ZVK 620 PC");
    ASSERT_TRUE(comm->OpenUsb());
    engine->AttachTransport(comm.get());

    TPSObj* target = add("Geraet", "Zahl", 'Z');
    add("Wert", "Zahl", 'Z');
    ASSERT_EQ(start(), kStartRunning);
    target->ModType = 250;
    target->RunAdr.Type = 4;
    target->RunAdr.Count = 3;
    target->RunAdr.Bytes = {0x12, 0x34, 0x56};
    struct Case {
        int value;
        const char* frame;
    };
    // The two-byte case has a length byte of 0A instead of 09 and carries one more byte. The value
    // -1 goes out as the single byte FF.
    const Case cases[] = {
        {300, "81 0A 04 00 02 01 01 12 34 56 21 2C"},
        {42, "81 09 04 00 02 01 01 12 34 56 2A"},
        {-1, "81 09 04 00 02 01 01 12 34 56 FF"},
    };
    for (const Case& c : cases) {
        port->ClearWritten();
        engine->Macros->SetVarValue(sym("WERT.WERT"), c.value, c.value, kNoQueueNoSend);
        engine->Macros->SendRawValue(uint16_t(target->Run.ObjIndex), uint16_t(sym("WERT.WERT")));
        EXPECT_EQ(hexOf(port->Written()), hexOf(sealed(c.frame))) << c.value;
    }
    // The run is stopped while the transport is still attached. Only then is the transport
    // detached, the connection destroyed and the fake port removed.
    engine->Control->StopExecution();
    engine->Comm = nullptr;
    comm.reset();
    SetFtdiPort(nullptr);
}

}  // namespace
