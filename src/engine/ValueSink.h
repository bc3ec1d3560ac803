// What the receive side sets and reads of the run's values: the macro machine's central setter,
// its text setter, its integer reader and its run queue.
#pragma once

#include <QString>
#include <cstdint>

struct TSetFlags;

class TValueSink {
public:
    virtual ~TValueSink() = default;
    virtual int SetVarValue(int sym, int32_t intValue, double realValue, TSetFlags flags) = 0;
    virtual int16_t GetVarInt(int sym) = 0;
    virtual int SetVarString(int sym, const QString& text, TSetFlags flags) = 0;
    virtual void QueueObjectRun(int objIndex) = 0;
};
