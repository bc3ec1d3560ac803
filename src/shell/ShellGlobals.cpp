// The shell's program-wide texts and flags, with their start values.
#include "shell/ShellGlobals.h"

QString ErrorModuleText = QStringLiteral("Definitions");
QString ErrorObjectText;
QString ErrorDetailText;
bool TabKeyPressed = false;

void ResetShellGlobals() {
    ErrorModuleText = QStringLiteral("Definitions");
    ErrorObjectText.clear();
    ErrorDetailText.clear();
    TabKeyPressed = false;
}
