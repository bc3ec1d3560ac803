// What the run's components ask of the macro machine: the receive side stores received values and
// texts, reads a symbol's number and queues macros (`TValueSink`); the send loop, the thermostat
// traffic, the automation back end, the value texts and the infrared codes also read values and
// texts, stamp times and ask whether a macro runs (`TValueFace`). Only run control and the run
// tick see the whole machine.
#pragma once

#include <QString>
#include <cstdint>

#include "model/DateTime.h"

// Value kinds returned by `GetVarValue`.
namespace VarKind {
constexpr int State = 1;
constexpr int Integer = 2;
constexpr int Real = 3;
constexpr int Text = 4;  // also a thermostat pseudo value
constexpr int Time = 6;
constexpr int System = 9;
constexpr int NoSymbol = -1;
constexpr int NoValue = -2;
}  // namespace VarKind

// The two flags of the central setter. `queue`: the change may start macros; `send`: the change
// is to reach the device. One named type, so that no caller can swap two bare booleans.
struct TSetFlags {
    bool queue = false;
    bool send = false;
};
inline constexpr TSetFlags kQueueAndSend{.queue = true, .send = true};
inline constexpr TSetFlags kNoQueueNoSend{.queue = false, .send = false};

class TValueSink {
public:
    virtual ~TValueSink() = default;
    // The symbol's value set from a number (integers and states) or a real; the kind of value set,
    // or -1 for a symbol that holds no value.
    virtual int SetVarValue(int sym, int32_t intValue, double realValue, TSetFlags flags) = 0;
    // Stores a text and marks its object changed; 0, or -1 for a symbol that is no text.
    virtual int SetVarString(int sym, const QString& text, TSetFlags flags = kQueueAndSend) = 0;
    virtual int16_t GetVarInt(int sym) = 0;
    // Queues the object's macro; an index outside the run's objects is ignored.
    virtual void QueueObjectRun(int objIndex) = 0;
};

class TValueFace : public TValueSink {
public:
    // The symbol's value as a real and as an integer; its `VarKind`.
    virtual int GetVarValue(int sym, double& realValue, int32_t& intValue) = 0;
    // The symbol's value as a text.
    virtual QString GetVarText(int sym) = 0;
    // Sets a time symbol's value without any change flag; -1 for a symbol outside the table.
    virtual int SetVarTimeStamp(int sym, TDateTime value) = 0;
    // A macro runs now: what may not run inside it waits (engine/MacroPump.h).
    virtual bool MacroRuns() const = 0;
};
