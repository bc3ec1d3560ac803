// A run of a small project driven through the clock seam: the engine starts, ticks and ends as the
// main window would make it, every tick 30 ms of a stepped clock later, and a trace object records
// which macro ran in which tick. The neighbours of the tick (receive poll, send loop, thermostat
// credit) are recorded instead of being done.
#pragma once

#include <QTemporaryDir>

#include "EngineFixture.h"
#include "engine/RunPorts.h"
#include "link/LinkGlobals.h"
#include "link/LinkReset.h"
#include "link/LinkTestSupport.h"
#include "model/Settings.h"

// The neighbours of the tick, recorded instead of done: each replaces its component of the engine.
struct RecordingReceive : TReceiveDispatch {
    using TReceiveDispatch::TReceiveDispatch;
    int polls = 0;
    void PollInput() override { ++polls; }
};

struct RecordingSend : TSendLoop {
    using TSendLoop::TSendLoop;
    int sendPasses = 0;
    // The objects marked for sending whenever the send loop was called; "!" after a name when
    // the run had already stopped.
    QStringList sendRequests;
    void SendPendingTelegrams() override {
        ++sendPasses;
        for (int i = 0; i < run_.RunObjectList.Count(); ++i) {
            const TPSObj* o = run_.RunObjectList.Objects(i).Get();
            if (o && o->Run.SendReq) sendRequests << o->ObjName + (ExecRunning ? "" : "!");
        }
    }
};

struct RecordingThermostats : TThermostatTraffic {
    using TThermostatTraffic::TThermostatTraffic;
    bool thermostatWaiting = false;
    QStringList statusRequests;
    bool ThermostatDataWaiting() override { return thermostatWaiting; }
    void RequestTQWStatus(const PPSObj& obj) override { statusRequests << obj->ObjName; }
};

// The three recording neighbours put in place of the engine's own.
struct RecordingNeighbours {
    RecordingReceive* receive = nullptr;
    RecordingSend* send = nullptr;
    RecordingThermostats* thermostats = nullptr;
};
inline RecordingNeighbours InstallRecordingNeighbours(TIntRun& run) {
    auto receive = std::make_unique<RecordingReceive>(run.ReceiveParts());
    auto send = std::make_unique<RecordingSend>(run.SendParts());
    auto thermostats = std::make_unique<RecordingThermostats>(run.ThermostatParts());
    RecordingNeighbours n{receive.get(), send.get(), thermostats.get()};
    run.Receive = std::move(receive);
    run.Send = std::move(send);
    run.Thermostats = std::move(thermostats);
    return n;
}

// The status panel of the run window, as the 5-second step reads and clears it.
struct StatusPanelView : TRunViewPort {
    QString text;
    QString StatusPanelText() override { return text; }
    void ClearStatusPanel() override { text.clear(); }
};

class RunTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetSettings();
        ResetLinkGlobals();
        ClearMessages();
        ESInfo.InterfaceFound = true;
        startAt(EncodeDate(2024, 3, 1) + EncodeTime(12, 0, 1));
        add("Spur", "Zeichen", 'S');
        engine = std::make_unique<TIntRun>(SymbolTable);
        neighbours = InstallRecordingNeighbours(*engine);
        engine->Services = &services;
    }
    void TearDown() override {
        if (ExecRunning) engine->Control->StopExecution();
        engine.reset();
        clock.reset();
        EngineTest::TearDown();
    }

    void startAt(TDateTime when) {
        clock.reset();
        clock = std::make_unique<TSteppedClock>(when);
    }
    const RecordingNeighbours& rec() const { return neighbours; }

    // A macro object that appends its letter to the trace, with its trigger class.
    TPSObj* macro(const QString& name, const char* letter, uint8_t acode, int16_t permTicks = 0) {
        TPSObj* o = add(name, "Makro", ' ', {mark(letter)});
        o->ACode = acode;
        o->PermTicks = permTicks;
        return o;
    }
    static QString mark(const char* m) { return QString("Spur:=Spur+\"%1\"").arg(m); }
    QString trace() { return text("SPUR.SPUR"); }

    int16_t start() {
        TCompileErrorRecord error;
        return engine->Control->StartExecution(error);
    }
    // The tick 30 ms later; the letters of the macros that ran in it.
    QString tick() {
        const QString before = trace();
        clock->Advance(30);
        engine->Tick->Timer2Timer();
        return trace().mid(before.size());
    }
    // Ticks until the clock has passed `when`.
    void tickPast(TDateTime when) {
        while (clock->now() <= when) tick();
    }
    static TDateTime at(int h, int m, int s, int ms = 0) {
        return EncodeDate(2024, 3, 1) + EncodeTime(h, m, s, ms);
    }

    std::unique_ptr<TSteppedClock> clock;
    RecordingNeighbours neighbours;
};
