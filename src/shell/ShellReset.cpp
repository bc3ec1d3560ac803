// The shell's one reset: the program's long-lived objects freed by their owner and the flags
// cleared, joined to the program's reset.
#include "shell/ShellReset.h"

#include "model/ModelReset.h"
#include "shell/ProgramMain.h"
#include "shell/ShellGlobals.h"

void ResetShellGlobals() {
    FreeProgramWindows();
    TabKeyPressed = false;
    ProgramStartTime = 0;
    MainF = nullptr;
}

// The layer's reset joins ResetProgramState. The layer's link options name this flag, so that
// every program linking the layer keeps this unit and its registration.
extern "C" const bool arvent_shell_state;
const bool arvent_shell_state = RegisterLayerReset(TStateLayer::Shell, &ResetShellGlobals);
