// Definitions of the macro engine's program-wide state and its reset.
// The compiler fills these at every run start; the engine reads them during the run.
#include "engine/EngineGlobals.h"
#include "engine/IRCodes.h"

#include <QRandomGenerator>
#include <optional>

#include "engine/InitPHP.h"
#include "engine/Transfer.h"
#include "engine/macro/MacroMachine.h"
#include "model/Globals.h"
#include "model/ModelReset.h"

TSymbolTable SymbolTable;
TStrings ScriptList;
std::vector<int16_t> TriggerOrder;
QString UnknownIdentifier;
std::bitset<256> UnhandledStatementsLogged;

int ZeitKontoIdx = -1;
int BatteryWarningIdx = -1;
int TimeoutIdx = -1;
int MailEmpfangIdx = -1;
bool ChangeTracking = false;

std::vector<TObjTimerEntry> ObjectTimerTable;
std::vector<TPresenceEntry> PresenceTable;
std::vector<TMacroTimeEntry> MacroTimeTable;

namespace {
std::optional<QRandomGenerator> seededPresenceRandom;
}  // namespace

uint32_t PresenceRandom(uint32_t bound) {
    if (bound == 0) return 0;
    return seededPresenceRandom ? seededPresenceRandom->bounded(bound)
                                : QRandomGenerator::global()->bounded(bound);
}

void SeedPresenceRandom(uint32_t seed) {
    seededPresenceRandom.emplace(seed);
}

void FreeRunTables() {
    ObjectTimerTable.clear();
    PresenceTable.clear();
    MacroTimeTable.clear();
}

void ResetEngineGlobals() {
    SymbolTable.Clear();
    ScriptList.Clear();
    FreePhpLibrary();
    TriggerOrder.clear();
    UnknownIdentifier.clear();
    UnhandledStatementsLogged.reset();
    ZeitKontoIdx = BatteryWarningIdx = TimeoutIdx = MailEmpfangIdx = -1;
    ChangeTracking = false;
    FreeRunTables();
    seededPresenceRandom.reset();
    ResetTransferGlobals();
    SetMacroClock({});
    IROutputOn = false;
}

// The layer's reset joins ResetProgramState. The layer's link options name this flag, so that
// every program linking the layer keeps this unit and its registration.
extern "C" const bool arvent_engine_state;
const bool arvent_engine_state = RegisterLayerReset(TStateLayer::Engine, &ResetEngineGlobals);
