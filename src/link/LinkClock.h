// Waiting in the transport: short blocking pauses, deadlines measured in day fractions through
// the program's clock, and reply waits that keep the event loop running.
#pragma once

#include <QElapsedTimer>
#include <cstdint>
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

// Whether a wait with the event loop running handles the user's keys and clicks too.
enum class TUserInput : uint8_t {
    Waits,    // held until the wait is over
    Handled,  // handled during the wait: the caller keeps the run from starting work meanwhile
};

// Waits `ms` while the event loop runs: timers, received data and repaints are handled; the
// user's input by default waits until afterwards (a click must not start, resume or end the run
// that is stopping). The frames that wait for the radio spacing when a run stops use it. A
// sleeper set with `SetLinkSleeper` takes its place, so that a test's fixed clock moves on
// instead.
void WaitKeepingEvents(int ms, TUserInput input = TUserInput::Waits);

// The span a radio frame keeps after the last radio telegram (`kRadioSpacingDays`). A benchmark
// of the program's own path from a received telegram to the frame it causes sets it to 0.
double RadioSpacingDays();
void SetRadioSpacingDays(double days);

// Runs a local event loop until `done` answers true or `days` have passed; timers, received data
// and user input are handled meanwhile. True when `done` answered true.
bool WaitProcessingEvents(const std::function<bool()>& done, double days);
// Handles the events that are waiting, without blocking.
void ProcessPendingEvents();
