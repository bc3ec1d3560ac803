// A project run against the serial converter simulator on a real pseudo-terminal pair: objects
// bound to devices, the run started with the real transport, and the lines the simulator reports
// (frames it received, telegrams it sent) read back by the test.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "../peers/ConverterPeer.h"
#include "TransferFixture.h"
#include "link/LinkReset.h"
#include "link/comm32ps.h"
#include "model/Globals.h"

// The frame of an actor at 0A 0B `device` switched to `command` (0x11 on, 0x00 off).
inline QByteArray actorFrame(uint8_t device, uint8_t command) {
    QByteArray f = hex("81 09 04 00 02 01 01 0A 0B");
    f.append(static_cast<char>(device));
    f.append(static_cast<char>(command));
    SealFrame(f);
    return f;
}

class ConverterRun : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetSettings();
        ResetLinkGlobals();
        ClearMessages();
        DataDir = dir.path();
        port = StartConverterPeer(socat, sim, dir.path());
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
        ResetLinkGlobals();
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
        engine->AttachTransport(comm.get());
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
    QString port;  // the program's end of the pair, as a device path
    QProcess socat, sim;
    QStringList seen;
    std::unique_ptr<TCommConF> comm;
};
