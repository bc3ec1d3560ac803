// Program-wide state of the application shell that the model, the link and the engine use: the
// texts that name where an error arose, and the Tab-key flag of the cell editors.
#pragma once

#include <QString>

// The working part, the object or phase, and a further detail, for the error trap's report
// ("Laufzeitfehler in Modul " + ErrorModuleText ...). Kept up to date by the shell ("Definitions",
// "Administration"), the compiler ("Compiler") and the engine ("Exec-Engine").
extern QString ErrorModuleText;
extern QString ErrorObjectText;
extern QString ErrorDetailText;
// Set while the message being handled is a key-down of the Tab key; cleared for every other one.
extern bool TabKeyPressed;

// Back to the values at program start.
void ResetShellGlobals();
