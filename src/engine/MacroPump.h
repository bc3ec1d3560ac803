// What a run may do while one of its macros runs. A macro lets the window messages through between
// its statements (and the boxes it shows run their own message loops): every timer, wake-up and
// click of the run can fire inside it. The one list below says which of them go ahead there.
#pragma once

#include <cstddef>
#include <cstdint>

// The work a run starts on its own: from a timer, the transport's wake-up or a click.
enum class TRunWork : uint8_t {
    Tick,             // the 30-ms tick: trigger scan, clock second, object tick and send pass
    SpacedSend,       // the send pass that waited for the radio spacing
    ThermostatTimer,  // the 33-s thermostat timer
    Refresh,          // receive and object tick at once: a unit's wake-up, a click
    Send,             // the send pass of an object tick: objects, thermostats, infrared
    RunQueue,         // the drain of the macro run queue
};

// One row per kind of work, in the order of the enumerators.
struct TRunWorkRule {
    TRunWork work;
    bool duringMacro;  // may start while a macro runs
};

inline constexpr TRunWorkRule kRunWorkRules[] = {
    // The tick waits for the macro's end: its trigger scan and drain would start macros.
    {TRunWork::Tick, false},
    // The pass waiting for the spacing is left to the tick's own, after the macro.
    {TRunWork::SpacedSend, false},
    // The thermostat timer sends and asks the units: a pass due inside the macro runs at the
    // first tick after it.
    {TRunWork::ThermostatTimer, false},
    // A wake-up or a click is answered at once: receive and object tick (the view follows) run
    // inside the macro; its send pass and drain are refused by their own rows.
    {TRunWork::Refresh, true},
    // The macro may still be working on the values: an on/off pulse would send its "an", NOSEND
    // would come too late. The first tick after the macro sends each once, with its last value.
    {TRunWork::Send, false},
    // A macro never runs nested: what is queued waits for the next drain.
    {TRunWork::RunQueue, false},
};

// Whether `work` may start now; `macroRunning`: a macro of the run is running.
constexpr bool MayRun(TRunWork work, bool macroRunning) {
    return !macroRunning || kRunWorkRules[static_cast<size_t>(work)].duringMacro;
}

// Lets the window messages through between two statements of a running macro. What they start
// goes by `kRunWorkRules`.
void PumpMacroEvents();
