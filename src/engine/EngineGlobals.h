// Program-wide state of the macro engine that the compiler builds at every run start: the symbol
// table, the PHP blocks, the trigger order, the special objects and the three run tables.
// `LineTable`, `AnwSimList` and `MakroTimeList` are the model's (model/Globals.h). Their reset is
// engine/EngineReset.h.
#pragma once

#include <QSet>
#include <QString>
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "engine/Symbols.h"
#include "model/DateTime.h"
#include "model/Items.h"
#include "model/StrList.h"
#include "model/TQWQueue.h"

// The records behind the telegram traffic below, defined with it (engine/Transfer.h).
struct TTransferStats;
struct TModuleFailureDetector;

extern TSymbolTable SymbolTable;
// The PHP blocks of all objects: binding lines "!" + PHP name + ";" + symbol name, then code.
extern TStrings ScriptList;
// Object indexes ordered by `ACode`, equal classes in list order, closed by -1.
extern std::vector<int16_t> TriggerOrder;
// The name that the last -11 error could not resolve (at most 64 characters).
extern QString UnknownIdentifier;
// Statement codes whose missing handler has been logged: each is logged once per program run.
extern std::bitset<256> UnhandledStatementsLogged;

// Indexes in `ObjectList` of the objects the engine looks up by name; -1 when absent.
extern int ZeitKontoIdx;       // "ZEITKONTO", the central unit's transmit-time account
extern int BatteryWarningIdx;  // "Batteriewarnung"
extern int TimeoutIdx;         // "Timeout"
extern int MailEmpfangIdx;     // "MailEmpfang"

// Whether the automation clients' change list is kept; off at program start, switched only by a
// client ("*SERVER"). It outlives runs.
extern bool ChangeTracking;

// Run tables -------------------------------------------------------------------------------------

// Day masks: Sunday 64 down to Saturday 1; 128 matches no day.
constexpr uint8_t kDayMaskNever = 128;
constexpr double kTimeSunrise = -1.0;
constexpr double kTimeSunset = -2.0;

// One valid line of an object's time table.
struct TObjTimerEntry {
    uint8_t DayMask = 0;
    TDateTime Time = 0;      // time of day, or kTimeSunrise / kTimeSunset
    TDateTime Duration = 0;  // switch-back duration, 0 for none
    PPSObj Object;
    int16_t IntValue = 0;
    float RealValue = 0;
};

// One valid line of `AnwSimList`.
struct TPresenceEntry {
    uint8_t State = 0;  // the engine's state machine
    uint8_t DayMask = 0;
    TDateTime WindowStart = 0;
    TDateTime SwitchTime = 0;  // engine's
    TDateTime EndTime = 0;     // engine's
    TDateTime WindowEnd = 0;   // engine's: the date and time the current window ends
    int32_t WindowLength = 0;  // seconds
    int32_t MinDuration = 0;   // seconds
    int32_t DurationSpread = 0;
    PPSObj Object;
    int32_t Value = 0;
    int32_t PreviousValue = 0;  // engine's
};

// One valid line of `MakroTimeList`.
struct TMacroTimeEntry {
    uint8_t DayMask = 0;
    TDateTime Time = 0;
    PPSObj Object;
};

extern std::vector<TObjTimerEntry> ObjectTimerTable;
extern std::vector<TPresenceEntry> PresenceTable;
extern std::vector<TMacroTimeEntry> MacroTimeTable;

// Telegram traffic (engine/Transfer.cpp).
extern TTransferStats ReceiveStats;
extern TTransferStats SendStats;
// Received telegrams that reached no object or were refused as impossible (counted, and logged
// once per source address and run).
extern int32_t ReceiveDropped;
// The time of the last received radio telegram (the sensor learning dialogs watch it).
extern TDateTime LastTelegramTime;
extern TModuleFailureDetector ModuleFailure;

// Infrared output (engine/IRCodes.cpp).
// The infrared-output switch of the run: on while a run with infrared objects is active.
extern bool IROutputOn;

// The random source of the presence simulation: the system's, or a seeded one that tests set.
uint32_t PresenceRandom(uint32_t bound);
void SeedPresenceRandom(uint32_t seed);
void UseSystemPresenceRandom();

// Empties the run tables (the end of a run).
void FreeRunTables();
