// What the receive side asks of the macro machine: a received value stored in a symbol, a text
// stored, a symbol's current number read, and a macro queued to run.
#pragma once

#include <QString>
#include <cstdint>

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
