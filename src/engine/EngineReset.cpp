// The macro engine's one reset: its program-wide state, the PHP library, the traffic records and
// the macro clock back to the start, joined to the program's reset.
#include "engine/EngineReset.h"

#include "engine/EngineGlobals.h"
#include "engine/InitPHP.h"
#include "engine/StatementErrors.h"
#include "engine/Transfer.h"
#include "engine/macro/Interp.h"
#include "model/ModelReset.h"

void ResetEngineGlobals() {
    SymbolTable.Clear();
    ScriptList.Clear();
    FreePhpLibrary();
    TriggerOrder.clear();
    UnknownIdentifier.clear();
    UnhandledStatementsLogged.reset();
    StatementErrors.Clear();
    ZeitKontoIdx = BatteryWarningIdx = TimeoutIdx = MailEmpfangIdx = -1;
    ChangeTracking = false;
    FreeRunTables();
    UseSystemPresenceRandom();
    ResetTransferGlobals();
    SetMacroClock({});
    IROutputOn = false;
}

// The layer's reset joins ResetProgramState. The layer's link options name this flag, so that
// every program linking the layer keeps this unit and its registration.
extern "C" const bool arvent_engine_state;
const bool arvent_engine_state = RegisterLayerReset(TStateLayer::Engine, &ResetEngineGlobals);
