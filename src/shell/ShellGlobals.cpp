// The shell's program-wide flags, the names of its shared windows and the program's title.
#include "shell/ShellGlobals.h"

#include "model/Globals.h"

bool TabKeyPressed = false;
TDateTime ProgramStartTime = 0;
TMainF* MainF = nullptr;
TEinstellF* EinstellF = nullptr;
TEingabeF* EingabeF = nullptr;
TNoBreakMessF* NoBreakMessF = nullptr;
TCancelF* CancelF = nullptr;
TUsPrtDlgF* UsPrtDlgF = nullptr;
TEMailCfgF* EMailCfgF = nullptr;

QString ProgramTitle() {
    return TitleText.isEmpty() ? QStringLiteral("Vesmaro Arvent") : TitleText;
}
