// A running project against the serial converter simulator on a real pseudo-terminal pair: a
// sender telegram from the simulator starts the sender's macro, which switches an actor whose
// frame reaches the simulator byte for byte; a thermostat setting waits for credit, goes out after
// the simulator's credit reply and is confirmed.
#include <QTimer>

#include "ConverterRunFixture.h"

namespace {

using EndToEnd = ConverterRun;

TEST_F(EndToEnd, SenderTelegramSwitchesAnActor) {
    TPSObj* taster = bound("Taster", "Licht", 'U', 401, {0x12, 0x34, 0x56, 0}, 2);
    taster->ExeRec = true;
    taster->Pgm = QStringList{"-Lampe einschalten"};
    bound("Lampe", "Licht", 'U', 201, {0x0A, 0x0B, 0x0C, 0}, 1);
    startRun();
    ASSERT_TRUE(waitFor("cmd 150"));  // the run's start command reached the converter

    tell(sendLine(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17})));
    ASSERT_TRUE(waitFor("sent"));
    QByteArray actor = hex("81 09 04 00 02 01 01 0A 0B 0C 11");
    SealFrame(actor);
    EXPECT_TRUE(tickUntil(rxLine(actor))) << seen.join('\n').toStdString();
    EXPECT_EQ(engine->Macros->GetVarInt(taster->Run.OwnSym), 1);
    EXPECT_EQ(ReceiveStats.Count, 1);
    EXPECT_EQ(SendStats.Count, 1);
}

// Two senders on one address each run their macro for the one telegram: the first switches its
// actor through a declared state, the second directly; both actor frames reach the converter.
TEST_F(EndToEnd, OneTelegramRunsEveryObjectOfItsAddress) {
    TPSObj* first = bound("Taster", "Licht", 'U', 401, {0x12, 0x34, 0x56, 0}, 2);
    first->ExeRec = true;
    first->VarDef << Var("z", "Licht", "aus");
    first->Pgm = QStringList{"-z:=an", "-Lampe:=z"};
    TPSObj* second = bound("Zweittaster", "Licht", 'U', 401, {0x12, 0x34, 0x56, 0}, 2);
    second->ExeRec = true;
    second->Pgm = QStringList{"-Leuchte einschalten"};
    bound("Lampe", "Licht", 'U', 201, {0x0A, 0x0B, 0x0C, 0}, 1);
    bound("Leuchte", "Licht", 'U', 201, {0x0A, 0x0B, 0x0D, 0}, 1);
    startRun();
    ASSERT_TRUE(waitFor("cmd 150"));

    tell(sendLine(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17})));
    ASSERT_TRUE(waitFor("sent"));
    QByteArray lampe = hex("81 09 04 00 02 01 01 0A 0B 0C 11");
    QByteArray leuchte = hex("81 09 04 00 02 01 01 0A 0B 0D 11");
    SealFrame(lampe);
    SealFrame(leuchte);
    EXPECT_TRUE(tickUntil(rxLine(lampe))) << seen.join('\n').toStdString();
    EXPECT_TRUE(tickUntil(rxLine(leuchte))) << seen.join('\n').toStdString();
    EXPECT_EQ(engine->Macros->GetVarInt(first->Run.OwnSym), 1);
    EXPECT_EQ(engine->Macros->GetVarInt(second->Run.OwnSym), 1);
    EXPECT_EQ(ReceiveStats.Count, 2);  // counted for each object it reached
    EXPECT_EQ(ReceiveDropped, 0);
}

TEST_F(EndToEnd, ThermostatSettingWaitsForCreditAndIsConfirmed) {
    TPSObj* tqw = bound("Heizung", "TQW25k-Raumregler", 'Z', 301, {0x12, 0x34, 0, 0}, 3);
    startRun();
    const TTQWData* rec = tqw->DevHandle->TQWData();
    // The converter reports too little credit: the setting waits.
    tell(sendLine(unitReply({133, 0, 5})));
    ASSERT_TRUE(waitFor("sent"));
    for (int i = 0; i < 20 && engine->Thermostats->CreditValid(0); ++i) {
        engine->Tick->Timer2Timer();
        QThread::msleep(20);
    }
    ASSERT_FALSE(engine->Thermostats->CreditValid(0));
    engine->Macros->SetVarValue(tqw->Run.OwnSym, 0, 21.5, kQueueAndSend);
    engine->Tick->Timer2Timer();
    ASSERT_EQ(engine->Thermostats->Pending(0).size(), 1u);

    // Credit arrives; the 33-s timer sends the setting.
    tell(sendLine(unitReply({133, 0, 40})));
    ASSERT_TRUE(waitFor("sent"));
    for (int i = 0; i < 50 && !engine->Thermostats->CreditValid(0); ++i) {
        engine->Tick->Timer2Timer();
        QThread::msleep(20);
    }
    ASSERT_TRUE(engine->Thermostats->CreditValid(0));
    engine->Thermostats->ForgetTimerAction();
    engine->Thermostats->Timer4Timer();
    const uint8_t setTemp[] = {65, 43};
    const QByteArray frame = BuildTelegramFrame(tqw->DevHandle->DAdr, 301, 6, setTemp);
    ASSERT_TRUE(waitFor(rxLine(frame))) << seen.join('\n').toStdString();
    EXPECT_EQ(rec->SetTempState, 2);
    ASSERT_GE(engine->Thermostats->Sent().Count[0], 1);

    // The room controller's confirmation frees the slot and reports new credit.
    const int before = engine->Thermostats->Sent().Count[0];
    tell(sendLine(radioFrame(9, 131, {0x12, 0x34, 0}, {65, 43, 30}, 0x83)));
    ASSERT_TRUE(waitFor("sent"));
    for (int i = 0; i < 50 && engine->Thermostats->Sent().Count[0] == before; ++i) {
        engine->Tick->Timer2Timer();
        QThread::msleep(20);
    }
    EXPECT_EQ(engine->Thermostats->Sent().Count[0], before - 1);
    EXPECT_EQ(rec->SetTempState, 1);
    EXPECT_EQ(engine->Thermostats->Credit(0), 2 + 30 + 1);
}

// Each run end closes the converter's port; each run start probes the stored port again, so every
// run of a session talks to the converter. When the probe finds nothing, the run starts without an
// interface and says so rather than showing one that is not there.
TEST_F(EndToEnd, EveryRunStartProbesTheConverterAgain) {
    TPSObj* taster = bound("Taster", "Licht", 'U', 401, {0x12, 0x34, 0x56, 0}, 2);
    taster->ExeRec = true;
    taster->Pgm = QStringList{"-Lampe einschalten"};
    bound("Lampe", "Licht", 'U', 201, {0x0A, 0x0B, 0x0C, 0}, 1);
    ESInfo.COMNAM = QFileInfo(dir.filePath("program")).canonicalFilePath();  // the pty
    ESInfo.CONTID = kConverterKindTavX4;
    QByteArray actor = hex("81 09 04 00 02 01 01 0A 0B 0C 11");
    SealFrame(actor);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        seen.clear();
        startRun();
        EXPECT_TRUE(ComActive);
        EXPECT_TRUE(ESInfo.InterfaceFound);
        ASSERT_TRUE(waitFor("cmd 150")) << seen.join('\n').toStdString();
        tell(sendLine(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17})));
        ASSERT_TRUE(waitFor("sent"));
        EXPECT_TRUE(tickUntil(rxLine(actor))) << seen.join('\n').toStdString();
        EXPECT_EQ(engine->Macros->GetVarInt(taster->Run.OwnSym), 1);
        engine->Control->StopExecution();
        EXPECT_FALSE(ComActive);
    }
    EXPECT_EQ(MessageLines().filter("nicht gefunden").size(), 0);

    EndByPid(sim);  // the line is there, the converter does not answer
    startRun();
    EXPECT_FALSE(ComActive);
    EXPECT_FALSE(ESInfo.InterfaceFound);
    EXPECT_EQ(MessageLines().filter("nicht gefunden: Ausführung ohne Schnittstelle").size(), 1);
}

// A start that fails on a macro that does not compile leaves the converter's port as it found it:
// closed, like every run end leaves it, so that another program may use the line. The next start
// that compiles probes it again.
TEST_F(EndToEnd, StartFailingToCompileClosesThePortItOpened) {
    TPSObj* taster = bound("Taster", "Licht", 'U', 401, {0x12, 0x34, 0x56, 0}, 2);
    taster->Pgm = QStringList{"-Foo:=1"};
    bound("Lampe", "Licht", 'U', 201, {0x0A, 0x0B, 0x0C, 0}, 1);
    ESInfo.COMNAM = QFileInfo(dir.filePath("program")).canonicalFilePath();
    ESInfo.CONTID = kConverterKindTavX4;
    comm->CloseCom();
    engine = std::make_unique<TIntRun>(SymbolTable);
    engine->Services = &services;
    engine->AttachTransport(comm.get());
    TCompileErrorRecord error;
    ASSERT_EQ(engine->Control->StartExecution(error), taster->Run.ObjIndex);
    EXPECT_EQ(error.Kind, kErrorKindCompile);
    EXPECT_FALSE(ComActive);
    EXPECT_FALSE(ComIsOpen());

    taster->Pgm = QStringList{"-Lampe einschalten"};
    startRun();
    EXPECT_TRUE(ComActive);
    EXPECT_TRUE(waitFor("cmd 150"));
}

// A run started by hand while the interface dialog probes another port (there a converter that
// does not answer): the probe yields, and the run probes its stored converter and holds that
// port, which the failed probe must not close under it.
TEST_F(EndToEnd, ARunStartedDuringAProbeHoldsItsOwnPort) {
    bound("Lampe", "Licht", 'U', 201, {0x0A, 0x0B, 0x0C, 0}, 1);
    ESInfo.COMNAM = port;
    ESInfo.CONTID = kConverterKindTavX4;
    comm->CloseCom();
    QTemporaryDir otherDir;
    QProcess otherSocat, otherSim;
    const QString other = StartConverterPeer(otherSocat, otherSim, otherDir.path());
    struct Peer {
        QProcess &socat, &sim;
        ~Peer() {
            EndByPid(sim);
            EndByPid(socat);
        }
    } otherPeer{otherSocat, otherSim};
    ASSERT_FALSE(other.isEmpty());
    ASSERT_TRUE(otherSim.waitForReadyRead(5000));
    otherSim.write("silent 1\n");
    otherSim.waitForBytesWritten(1000);

    bool started = false;
    QTimer::singleShot(0, [&] {
        startRun();
        started = true;
    });
    EXPECT_FALSE(comm->ProbeSerialConverter(other, true));
    ASSERT_TRUE(started);
    EXPECT_TRUE(ExecRunning);
    EXPECT_TRUE(ComActive);
    EXPECT_TRUE(ESInfo.InterfaceFound);
    EXPECT_EQ(ESInfo.COMNAM, port);
    EXPECT_TRUE(waitFor("cmd 150")) << seen.join('\n').toStdString();
}

// A run started while a probe waits on the run's own stored port, and one started and ended at
// once there: the probe yields, the run holds the port while it lasts, and its end leaves the
// port closed, not to the probe.
TEST_F(EndToEnd, ARunDuringAProbeOfItsOwnPortHoldsItUntilItsEnd) {
    bound("Lampe", "Licht", 'U', 201, {0x0A, 0x0B, 0x0C, 0}, 1);
    ESInfo.COMNAM = port;
    ESInfo.CONTID = kConverterKindTavX4;
    for (const bool endedAtOnce : {false, true}) {
        SCOPED_TRACE(endedAtOnce ? "ended at once" : "running");
        comm->CloseCom();
        tell("silent 0");
        bool started = false;
        QTimer::singleShot(0, [&] {
            startRun();
            started = true;
            if (endedAtOnce) engine->Control->StopExecution();
        });
        EXPECT_FALSE(comm->ProbeSerialConverter(port, true));
        ASSERT_TRUE(started);
        EXPECT_EQ(ExecRunning, !endedAtOnce);
        EXPECT_EQ(ComActive, !endedAtOnce);
        EXPECT_TRUE(waitFor("cmd 150")) << seen.join('\n').toStdString();
        if (!endedAtOnce) engine->Control->StopExecution();
        EXPECT_FALSE(ComActive);
        EXPECT_FALSE(ComIsOpen());
    }
}

// A line lost during a run: what is sent to it in the same run, a switched actor or a room
// controller's setting, is dropped with one log line, not held unseen until the next run.
struct LostLineCase {
    const char* name;
    const char* type;
    char kind;
    int32_t did;
    int16_t hdwTyp;
    double value;
};

class LostLine : public ConverterRun, public ::testing::WithParamInterface<LostLineCase> {};

TEST_P(LostLine, SendsInTheSameRunAreDroppedAndLogged) {
    const LostLineCase& c = GetParam();
    TPSObj* o = bound(c.name, c.type, c.kind, c.did, {0x0A, 0x0B, 0x0C, 0}, c.hdwTyp);
    startRun();
    ASSERT_TRUE(waitFor("cmd 150"));
    EndByPid(sim);
    EndByPid(socat);
    for (int i = 0; i < 100 && ComActive; ++i) {
        engine->Tick->Timer2Timer();
        QThread::msleep(10);
    }
    ASSERT_FALSE(ComActive);
    ASSERT_EQ(MessageLines().filter("unterbrochen").size(), 1);
    TestPort().Beeps.clear();
    for (int n = 1; n <= 3; ++n) {
        engine->Macros->SetVarValue(o->Run.OwnSym, n % 2, c.value + n, kQueueAndSend);
        engine->Tick->Timer2Timer();
        EXPECT_EQ(o->Run.SendReq, 0);
    }
    EXPECT_EQ(MessageLines().filter("Telegramme an sie werden verworfen").size(), 1);
    EXPECT_TRUE(TestPort().Beeps.isEmpty());  // dropped, not failed
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, LostLine,
                         ::testing::Values(LostLineCase{"Lampe", "Licht", 'U', 201, 1, 0},
                                           LostLineCase{"Heizung", "TQW25k-Raumregler", 'Z', 301, 3,
                                                        20.5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
