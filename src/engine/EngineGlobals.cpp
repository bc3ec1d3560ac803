// Definitions of the macro engine's program-wide state and its reset.
// The compiler fills these at every run start; the engine reads them during the run.
#include "engine/EngineGlobals.h"

#include "engine/IntRunEngine.h"

TSymbolTable SymbolTable;
TStrings ScriptList;
std::vector<int16_t> TriggerOrder;
QString UnknownIdentifier;
std::bitset<256> UnhandledStatementsLogged;

int ZeitKontoIdx = -1;
int BatteryWarningIdx = -1;
int TimeoutIdx = -1;
int MailEmpfangIdx = -1;

std::array<bool, kTQWInterfaces> TimeAccountValid{};
std::array<TDateTime, kTQWInterfaces> TQWCreditRequestTime{};

std::vector<TObjTimerEntry> ObjectTimerTable;
std::vector<TPresenceEntry> PresenceTable;
std::vector<TMacroTimeEntry> MacroTimeTable;

void FreeRunTables() {
    ObjectTimerTable.clear();
    PresenceTable.clear();
    MacroTimeTable.clear();
}

void ResetEngineGlobals() {
    SymbolTable.Clear();
    ScriptList.Clear();
    TriggerOrder.clear();
    UnknownIdentifier.clear();
    UnhandledStatementsLogged.reset();
    ZeitKontoIdx = BatteryWarningIdx = TimeoutIdx = MailEmpfangIdx = -1;
    TimeAccountValid.fill(false);
    TQWCreditRequestTime.fill(0);
    FreeRunTables();
    SetMacroClock({});
}
