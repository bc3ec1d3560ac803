// Program-wide state of the application shell: the Tab-key flag of the cell editors, the moment
// the program started, and the shell's shared windows (the forms are declared in their own units).
// The texts that name where an error arose are the model's (model/Globals.h). The shell's reset
// is shell/ShellReset.h.
#pragma once

#include <QString>

#include "model/DateTime.h"

class TMainF;
class TEinstellF;
class TEingabeF;
class TNoBreakMessF;
class TCancelF;
class TUsPrtDlgF;
class TEMailCfgF;

// The program's title: the title text of the string table, or "Vesmaro Arvent" without one. It
// captions the main window and every message box that has no caption of its own.
QString ProgramTitle();

// Set by a key press of Tab; cleared by the next other key or a mouse press.
extern bool TabKeyPressed;
// When the main window was created; the start-up waits and the operating hours count from it.
extern TDateTime ProgramStartTime;

// The shell's windows, made only by CreateProgramWindows and owned there; these names point at
// them while they live.
extern TMainF* MainF;
extern TEinstellF* EinstellF;
extern TEingabeF* EingabeF;
extern TNoBreakMessF* NoBreakMessF;
extern TCancelF* CancelF;
// The program's one instance, made with the other long-lived windows (printing opens its own).
extern TUsPrtDlgF* UsPrtDlgF;
// The program's one mail window, created at start with the mail service; null before.
extern TEMailCfgF* EMailCfgF;
