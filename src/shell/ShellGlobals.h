// Program-wide state of the application shell: the Tab-key flag of the cell editors and the
// shell's shared windows (`MainF`, `CancelF`, `EingabeF`, `NoBreakMessF`, declared with their
// forms). The texts that name where an error arose are the model's (model/Globals.h).
#pragma once

// Set while the message being handled is a key-down of the Tab key; cleared for every other one.
extern bool TabKeyPressed;

// The one reset of the shell: the flag cleared and the shared windows closed and freed, as before
// the start. The main window belongs to main(): only the pointer to it is cleared.
void ResetShellGlobals();
