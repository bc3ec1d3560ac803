// The shell's program-wide flags and shared windows, with their one reset.
#include "shell/ShellGlobals.h"

#include "shell/Cancel.h"
#include "shell/Eingabe.h"
#include "shell/Main.h"
#include "shell/NoBreakMess.h"
#include "shell/ProgramMain.h"

bool TabKeyPressed = false;
TDateTime ProgramStartTime = 0;

void ResetShellGlobals() {
    FreeProgramWindows();
    TabKeyPressed = false;
    ProgramStartTime = 0;
    delete CancelF;
    CancelF = nullptr;
    delete EingabeF;
    EingabeF = nullptr;
    delete NoBreakMessF;
    NoBreakMessF = nullptr;
    MainF = nullptr;
}
