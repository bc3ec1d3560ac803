// The shell's one reset: the program's windows and the shared windows freed and the flags
// cleared, joined to the program's reset.
#include "shell/ShellReset.h"

#include "model/ModelReset.h"
#include "shell/Cancel.h"
#include "shell/Eingabe.h"
#include "shell/Einstell.h"
#include "shell/Main.h"
#include "shell/NoBreakMess.h"
#include "shell/ProgramMain.h"
#include "shell/ShellGlobals.h"

void ResetShellGlobals() {
    FreeProgramWindows();
    TabKeyPressed = false;
    ProgramStartTime = 0;
    delete EinstellF;
    EinstellF = nullptr;
    delete CancelF;
    CancelF = nullptr;
    delete EingabeF;
    EingabeF = nullptr;
    delete NoBreakMessF;
    NoBreakMessF = nullptr;
    MainF = nullptr;
}

// The layer's reset joins ResetProgramState. The layer's link options name this flag, so that
// every program linking the layer keeps this unit and its registration.
extern "C" const bool arvent_shell_state;
const bool arvent_shell_state = RegisterLayerReset(TStateLayer::Shell, &ResetShellGlobals);
