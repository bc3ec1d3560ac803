// Definitions of the macro engine's program-wide state and its presence random source.
// The compiler fills these at every run start; the engine reads them during the run.
#include "engine/EngineGlobals.h"

#include <QRandomGenerator>
#include <optional>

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

void UseSystemPresenceRandom() {
    seededPresenceRandom.reset();
}

void FreeRunTables() {
    ObjectTimerTable.clear();
    PresenceTable.clear();
    MacroTimeTable.clear();
}
