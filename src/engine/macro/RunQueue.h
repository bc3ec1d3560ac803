// The run-queue part of the macro machine: the macros waiting to run (requested by telegrams,
// changes, clicks, time tables, WARTE, STARTE and automation), the action buffer of work that
// waits for the transport, and SENDEHDWWERT.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/macro/Interp.h"

constexpr int kRunQueueLimit = 501;
constexpr int kActionLimit = 1001;
// Action type: status query of an object's device (ABFRAGE).
constexpr uint16_t kActionStatusQuery = 11;

// One entry of the action buffer.
struct TActionEntry {
    uint16_t Type = 0;
    uint16_t ObjIndex = 0;
};

class TMacroRunQueue : public TMacroInterp {
public:
    // The run queue: object indexes waiting to run, each at most once.
    std::vector<int16_t> RunQueue;
    std::vector<TActionEntry> ActionBuffer;

    // The run queue and the action buffer empty, as a run start and end leave them.
    void ResetMacroState();
    // Queues the object's macro; an index outside the run's objects is ignored.
    void QueueObjectRun(int objIndex);
    void EnqueueRun(int16_t objIndex);
    // Runs every waiting macro once, in the order of arrival; nothing while a macro runs.
    void ProcessRunQueue();
    void PushAction(uint16_t type, uint16_t objIndex);
    void ProcessActions();
    // SENDEHDWWERT: the symbol's 16-bit value as a raw telegram to the object's device.
    void SendRawValue(uint16_t objIndex, uint16_t sym);

protected:
    using TMacroInterp::TMacroInterp;
    ~TMacroRunQueue() = default;

private:
    std::vector<int16_t> drainSpare_;
    bool statusQueryLogged_ = false;
};
