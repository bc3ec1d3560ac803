// The shell's one reset: its flags cleared and its windows closed and freed. This unit includes
// what it resets; no unit of the shell includes it.
#pragma once

// The one reset of the shell: the flags cleared and the program's long-lived objects
// (CreateProgramWindows) freed by their owner, as before the start. A main window made elsewhere
// is only forgotten.
void ResetShellGlobals();
