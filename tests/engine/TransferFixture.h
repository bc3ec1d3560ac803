// A run's exchange between telegrams and objects without the tick: objects bound to devices of
// given type codes and addresses, compiled as a run start compiles them, the real transport on a
// fake USB chip, and frames written out in full so that a test reads as the bytes on the air.
#pragma once

#include <QTemporaryDir>

#include "EngineFixture.h"
#include "engine/SendLoop.h"
#include "engine/Transfer.h"
#include "link/CommCon.h"
#include "link/FTDI_Interf.h"
#include "link/LinkGlobals.h"
#include "link/LinkReset.h"
#include "link/LinkTestSupport.h"
#include "model/Settings.h"
#include "model/TQWQueue.h"
#include "model/TimeSlots.h"
#include "model/UserPort.h"

// A radio frame as a central unit delivers it: 81 L 04 S, kind byte, family, P0, routing byte,
// the source address (two bytes for a thermostat; else three and a byte the decode skips), then
// P1, P2 ...
inline QByteArray radioFrame(uint8_t family, uint8_t p0, std::array<uint8_t, 3> adr,
                             std::initializer_list<int> data, uint8_t kind = 0x01,
                             uint8_t routing = 1) {
    QByteArray f;
    for (int b : {0x81, 0, 0x04, 0, int(kind), int(family), int(p0), int(routing)})
        f.append(static_cast<char>(b));
    const int addrBytes = (family & 0x1F) == 9 ? 2 : 3;
    for (int i = 0; i < addrBytes; ++i) f.append(static_cast<char>(adr[i]));
    if (addrBytes == 3) f.append('\0');
    for (int b : data) f.append(static_cast<char>(b));
    f[1] = static_cast<char>(f.size() - 2);
    SealFrame(f);
    return f;
}
// A telegram of the sensor line (families 33 to 39): kind byte 0x40, the payload P0, P1 ... from
// frame byte 8 on; the sensors share one source address.
inline QByteArray kwdFrame(uint8_t family, std::initializer_list<int> payload) {
    QByteArray f;
    for (int b : {0x81, 0, 0x04, 0, 0x40, int(family), 0, 1}) f.append(static_cast<char>(b));
    for (int b : payload) f.append(static_cast<char>(b));
    f[1] = static_cast<char>(f.size() - 2);
    SealFrame(f);
    return f;
}
// A reply of the local central unit: 81 L C9 S, routing byte, source byte, P0, P1, P2 ...
inline QByteArray unitReply(std::initializer_list<int> payload) {
    QByteArray f;
    for (int b : {0x81, 0, 0xC9, 0, 1, 1}) f.append(static_cast<char>(b));
    for (int b : payload) f.append(static_cast<char>(b));
    f[1] = static_cast<char>(f.size() - 2);
    SealFrame(f);
    return f;
}
inline TReceivedTelegram parsed(const QByteArray& frame) {
    return ParseFrame(0, QByteArrayView(frame).sliced(2));
}

// Records the history records and the status texts.
struct RecordingHistory : THistorySink {
    QList<int> records;
    QList<std::pair<int, int>> thermostatRecords;  // object, record type
    void WriteHistoryRecord(int objIndex) override { records << objIndex; }
    void WriteThermostatRecord(int objIndex, int recordType) override {
        thermostatRecords.append({objIndex, recordType});
    }
};

class TransferTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetSettings();
        ResetLinkGlobals();
        ResetFtdiInterf();
        ClearMessages();
        clock = std::make_unique<TSteppedClock>(EncodeDate(2024, 3, 4) + EncodeTime(12, 0, 0));
        DataDir = dir.path();
    }
    void TearDown() override {
        if (engine) engine->Control->CloseIOLog();
        engine.reset();
        comm.reset();
        SetFtdiPort(nullptr);
        ResetLinkGlobals();
        clock.reset();
        EngineTest::TearDown();
    }

    // An object bound to a device of the type code at a radio address of the local unit.
    TPSObj* bound(const QString& name, const QString& type, char kind, int32_t did,
                  std::array<uint8_t, 4> adr, int16_t hdwTyp = 2, int16_t system = 1) {
        TPSObj* o = add(name, type, kind);
        o->HdwTyp = hdwTyp;
        if (type == u"Licht") o->OTypInfo = QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1");
        PDevice d = CreateDevice();
        d->DID = did;
        d->DArt = hdwTyp & 1;
        d->DAdr.Type = kTargetRadio;
        d->DAdr.Count = 3;
        d->DAdr.Bytes = adr;
        if (did == 301) {
            d->DAdr.Count = 2;
            d->Data = std::make_shared<TTQWData>(ResetTQWRecord());
        }
        PPSModul m = CreateModule();
        m->MSysT = system;
        d->ModHandle = m;
        o->DevHandle = d;
        return o;
    }
    // The transport on a fake USB chip; the engine sends through it.
    void openUsb() {
        auto p = std::make_unique<TFakeFtdiPort>();
        port = p.get();
        SetFtdiPort(std::move(p));
        comm = std::make_unique<TCommConF>();
        USBDevNam = QStringLiteral("ZBK ZVK 620 PC");
        ASSERT_TRUE(comm->OpenUsb());
        port->ClearWritten();
        engine->AttachTransport(comm.get());
        ESInfo.PortOpen = true;
    }
    // A pass of the send loop and the passes that follow it at the radio spacing, the clock
    // moved on by each wait as the spacing's timer would find it.
    void sendPasses() {
        engine->Send->SendPendingTelegrams();
        while (engine->Send->WaitingForSpacing()) {
            clock->Advance(comm->RadioSpacingLeftMs());
            engine->Send->SendPendingTelegrams();
        }
    }
    void compileRun() {
        compile();
        engine->History = &history;
        engine->Receive->ResetTransferState();
    }
    void rx(const QByteArray& frame) { engine->Receive->DispatchTelegram(parsed(frame)); }
    // A reading of a device at `adr`: a sensor-line telegram for families 33 and up (their
    // sensors share one source address), else a radio frame from the address's first three bytes.
    void rxReading(uint8_t family, uint8_t p0, std::array<uint8_t, 4> adr,
                   std::initializer_list<int> data) {
        if (family >= 33) {
            QByteArray f = kwdFrame(family, {p0});
            for (int b : data) f.append(static_cast<char>(b));
            f[1] = static_cast<char>(f.size() - 2);
            SealFrame(f);
            rx(f);
        } else {
            rx(radioFrame(family, p0, {adr[0], adr[1], adr[2]}, data));
        }
    }
    int index(const QString& name) const { return ObjectList.IndexOf(name); }
    bool queued(const QString& name) const {
        const auto& q = engine->Macros->RunQueue;
        return std::find(q.begin(), q.end(), index(name)) != q.end();
    }
    double real(const QString& name) {
        double r = 0;
        int32_t i = 0;
        engine->Macros->GetVarValue(obj(name)->Run.OwnSym, r, i);
        return r;
    }
    int value(const QString& name) { return engine->Macros->GetVarInt(obj(name)->Run.OwnSym); }
    QStringList ioLogLines() {
        engine->Control->CloseIOLog();
        QFile f(dir.filePath("IOLog.txt"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
        for (QString& l : lines) l = l.section(';', 1);  // without the time stamp
        return lines;
    }
    static int countLines(const QString& part) {
        int n = 0;
        for (const QString& l : MessageLines()) n += l.contains(part) ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    std::unique_ptr<TSteppedClock> clock;
    TFakeFtdiPort* port = nullptr;
    std::unique_ptr<TCommConF> comm;
    RecordingHistory history;
};
