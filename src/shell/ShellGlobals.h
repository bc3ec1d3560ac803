// Program-wide state of the application shell: the Tab-key flag of the cell editors, the moment
// the program started, and the shell's shared windows (`MainF`, `CancelF`, `EingabeF`,
// `NoBreakMessF`, declared with their forms). The texts that name where an error arose are the
// model's (model/Globals.h).
#pragma once

#include "model/DateTime.h"

// Set by a key press of Tab; cleared by the next other key or a mouse press.
extern bool TabKeyPressed;
// When the main window was created; the start-up waits and the operating hours count from it.
extern TDateTime ProgramStartTime;

// The one reset of the shell: the flag cleared, the program's windows (CreateProgramWindows) and
// the shared windows closed and freed, as before the start. A main window made elsewhere is only
// forgotten.
void ResetShellGlobals();
