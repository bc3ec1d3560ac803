// The shell's program-wide flags, with their start values.
#include "shell/ShellGlobals.h"

bool TabKeyPressed = false;

void ResetShellGlobals() {
    TabKeyPressed = false;
}
