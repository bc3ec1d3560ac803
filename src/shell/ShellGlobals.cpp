// The shell's program-wide flags and shared windows, with their one reset.
#include "shell/ShellGlobals.h"

#include "model/Globals.h"
#include "shell/Cancel.h"
#include "shell/Eingabe.h"
#include "shell/Einstell.h"
#include "shell/Main.h"
#include "shell/NoBreakMess.h"
#include "shell/ProgramMain.h"

bool TabKeyPressed = false;
TDateTime ProgramStartTime = 0;

QString ProgramTitle() {
    return TitleText.isEmpty() ? QStringLiteral("Vesmaro Arvent") : TitleText;
}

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
