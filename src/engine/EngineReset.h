// The macro engine's one reset: its program-wide state back to the start. This unit includes what
// it resets; no unit of the engine includes it.
#pragma once

// The one reset of the engine: the symbol table, the PHP blocks and library, the trigger order,
// the special objects, the run tables, the presence random source, the telegram traffic records,
// the macro clock and the infrared switch back to their start state. Installed statement handlers
// are code, not state, and stay; caches of the constant string table stay too.
void ResetEngineGlobals();
