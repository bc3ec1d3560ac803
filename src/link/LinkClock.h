// Waiting in the transport: short blocking pauses, deadlines measured in day fractions through
// the program's clock, and reply waits that keep the event loop running.
#pragma once

#include <QElapsedTimer>
#include <functional>

#include "model/DateTime.h"

// A deadline of `days` from now. It passes when the program's clock has moved on by that span,
// or when as much real time has passed: a test that speeds the clock up waits less, and a clock
// that stands still can never hold a wait open for ever.
class TLinkDeadline {
public:
    explicit TLinkDeadline(double days);
    bool Passed() const;
    // Starts the span again (a wait whose time-out restarts on progress).
    void Restart();
    // Real milliseconds left, at least 0 (for the waits of the port calls).
    int RemainingMs() const;

private:
    double days_;
    TDateTime start_;
    QElapsedTimer real_;
};

// A blocking pause of the calling thread that processes no events (the radio spacing, the short
// pauses of the port handshakes). Tests replace it, for instance to move a fixed clock on.
void LinkSleep(int ms);
void SetLinkSleeper(std::function<void(int ms)> sleeper);

// Runs a local event loop until `done` answers true or `days` have passed; timers, received data
// and user input are handled meanwhile. True when `done` answered true.
bool WaitProcessingEvents(const std::function<bool()>& done, double days);
// Handles the events that are waiting, without blocking.
void ProcessPendingEvents();
