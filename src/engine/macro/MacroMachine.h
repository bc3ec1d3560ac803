// The macro machine: the run's values and variables with the central setter (Values.h),
// conditions (Conditions.h), assignments and expressions (Assign.h), the interpreter with its call
// stack (Interp.h) and the run queue with the action buffer (RunQueue.h), each part built on the
// one before. `TIntRun` owns one and gives it the parts of the run it uses (MacroRun.h).
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "engine/ValueSink.h"
#include "engine/macro/RunQueue.h"

class TMacroMachine final : public TMacroRunQueue, public TValueFace {
public:
    TMacroMachine(const TMacroRun& run, std::unique_ptr<TStatementPort> statements);

    // Sizes the change marks for the current symbol table and clears the macro state; the run
    // start calls it after compiling.
    void PrepareRunState();

    // What the receive side calls.
    int SetVarValue(int sym, int32_t intValue, double realValue, TSetFlags flags) override {
        return TMacroValues::SetVarValue(sym, intValue, realValue, flags);
    }
    int SetVarString(int sym, const QString& text, TSetFlags flags = kQueueAndSend) override {
        return TMacroValues::SetVarString(sym, text, flags);
    }
    int16_t GetVarInt(int sym) override { return TMacroValues::GetVarInt(sym); }
    void QueueObjectRun(int objIndex) override { TMacroRunQueue::QueueObjectRun(objIndex); }
    // What the send loop, the thermostat traffic, the automation back end, the value texts and
    // the infrared codes call besides.
    int GetVarValue(int sym, double& realValue, int32_t& intValue) override {
        return TMacroValues::GetVarValue(sym, realValue, intValue);
    }
    QString GetVarText(int sym) override { return TMacroValues::GetVarText(sym); }
    int SetVarTimeStamp(int sym, TDateTime value) override {
        return TMacroValues::SetVarTimeStamp(sym, value);
    }
    bool MacroRuns() const override { return MacroRunning; }
};

inline TMacroMachine& TMacroValues::Machine() {
    return static_cast<TMacroMachine&>(*this);
}
