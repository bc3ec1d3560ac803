// A running project against the serial converter simulator on a real pseudo-terminal pair: a
// sender telegram from the simulator starts the sender's macro, which switches an actor whose
// frame reaches the simulator byte for byte; a thermostat setting waits for credit, goes out after
// the simulator's credit reply and is confirmed.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "TransferFixture.h"
#include "../peers/ConverterPeer.h"
#include "link/comm32ps.h"
#include "model/Globals.h"

namespace {

class EndToEnd : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetSettings();
        ResetLinkGlobals();
        ResetTQWQueues();
        ClearMessages();
        SetLinkUser(&user);
        DataDir = dir.path();
        const QString port = StartConverterPeer(socat, sim, dir.path());
        ASSERT_FALSE(port.isEmpty());
        ASSERT_TRUE(waitFor("ready"));
        comm = std::make_unique<TCommConF>();
        ASSERT_EQ(comm->OpenCom(port), 1);
    }
    void TearDown() override {
        if (engine && ExecRunning) engine->Control->StopExecution();
        engine.reset();
        comm.reset();
        EndByPid(sim);
        EndByPid(socat);
        SetLinkUser(nullptr);
        ResetLinkGlobals();
        ResetTQWQueues();
        EngineTest::TearDown();
    }

    TPSObj* bound(const QString& name, const QString& type, char kind, int32_t did,
                  std::array<uint8_t, 4> adr, int16_t hdwTyp) {
        TPSObj* o = add(name, type, kind);
        o->HdwTyp = hdwTyp;
        if (type == u"Licht") o->OTypInfo = QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1");
        PDevice d = CreateDevice();
        d->DID = did;
        d->DArt = hdwTyp & 1;
        d->DAdr = {kTargetRadio, did == 301 ? 2 : 3, adr};
        if (did == 301) d->Data = std::make_shared<TTQWData>(ResetTQWRecord());
        PPSModul m = CreateModule();
        m->MSysT = 1;
        d->ModHandle = m;
        o->DevHandle = d;
        return o;
    }
    void startRun() {
        engine = std::make_unique<TIntRun>(SymbolTable);
        engine->Services = &services;
        engine->Comm = comm.get();
        TCompileErrorRecord error;
        ASSERT_EQ(engine->Control->StartExecution(error), kStartRunning);
        engine->Control->Timer2->stop();  // the test ticks by hand, in real time
        engine->Control->Timer4->stop();
    }
    // A command to the simulator; the lines seen so far are forgotten.
    void tell(const QString& command) {
        readLines();
        seen.clear();
        sim.write((command + "\n").toLatin1());
        sim.waitForBytesWritten(1000);
    }
    void readLines() {
        while (sim.canReadLine()) seen << QString::fromLatin1(sim.readLine()).trimmed();
    }
    bool waitFor(const QString& line, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            readLines();
            if (seen.contains(line)) return true;
            sim.waitForReadyRead(20);
        }
        return false;
    }
    // Ticks in real time until the simulator has seen the line.
    bool tickUntil(const QString& line, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            engine->Tick->Timer2Timer();
            readLines();
            if (seen.contains(line)) return true;
            sim.waitForReadyRead(30);
        }
        return false;
    }
    static QString rxLine(const QByteArray& frame) {
        return QStringLiteral("rx ") + QString::fromStdString(hexOf(frame));
    }
    static QString sendLine(const QByteArray& frame) {
        return QStringLiteral("send ") + QString::fromStdString(hexOf(frame));
    }

    QTemporaryDir dir;
    QProcess socat, sim;
    QStringList seen;
    TRecordingUser user;
    std::unique_ptr<TCommConF> comm;
};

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
    EXPECT_EQ(engine->Macros->GetVarInt(taster->OwnSym), 1);
    EXPECT_EQ(ReceiveStats.Count, 1);
    EXPECT_EQ(SendStats.Count, 1);
}

TEST_F(EndToEnd, ThermostatSettingWaitsForCreditAndIsConfirmed) {
    TPSObj* tqw = bound("Heizung", "TQW25k-Raumregler", 'Z', 301, {0x12, 0x34, 0, 0}, 3);
    startRun();
    const TTQWData* rec = tqw->DevHandle->TQWData();
    // The converter reports too little credit: the setting waits.
    tell(sendLine(unitReply({133, 0, 5})));
    ASSERT_TRUE(waitFor("sent"));
    for (int i = 0; i < 20 && TimeAccountValid[0]; ++i) {
        engine->Tick->Timer2Timer();
        QThread::msleep(20);
    }
    ASSERT_FALSE(TimeAccountValid[0]);
    engine->Macros->SetVarValue(tqw->OwnSym, 0, 21.5, kQueueAndSend);
    engine->Tick->Timer2Timer();
    ASSERT_EQ(TQWPendingQueue[0].size(), 1u);

    // Credit arrives; the 33-s timer sends the setting.
    tell(sendLine(unitReply({133, 0, 40})));
    ASSERT_TRUE(waitFor("sent"));
    for (int i = 0; i < 50 && !TimeAccountValid[0]; ++i) {
        engine->Tick->Timer2Timer();
        QThread::msleep(20);
    }
    ASSERT_TRUE(TimeAccountValid[0]);
    TQWTimerLastAction = 0;
    engine->Thermostats->Timer4Timer();
    const uint8_t setTemp[] = {65, 43};
    const QByteArray frame = BuildTelegramFrame(tqw->DevHandle->DAdr, 301, 6, setTemp);
    ASSERT_TRUE(waitFor(rxLine(frame))) << seen.join('\n').toStdString();
    EXPECT_EQ(rec->SetTempState, 2);
    ASSERT_GE(TQWSentCount[0], 1);

    // The room controller's confirmation frees the slot and reports new credit.
    const int before = TQWSentCount[0];
    tell(sendLine(radioFrame(9, 131, {0x12, 0x34, 0}, {65, 43, 30}, 0x83)));
    ASSERT_TRUE(waitFor("sent"));
    for (int i = 0; i < 50 && TQWSentCount[0] == before; ++i) {
        engine->Tick->Timer2Timer();
        QThread::msleep(20);
    }
    EXPECT_EQ(TQWSentCount[0], before - 1);
    EXPECT_EQ(rec->SetTempState, 1);
    EXPECT_EQ(TimeAccount[0], 2 + 30 + 1);
}

}  // namespace
