// Program-wide state of the application shell: the Tab-key flag of the cell editors. The texts
// that name where an error arose are the model's (model/Globals.h): every layer keeps them.
#pragma once

// Set while the message being handled is a key-down of the Tab key; cleared for every other one.
extern bool TabKeyPressed;

// Back to the values at program start.
void ResetShellGlobals();
