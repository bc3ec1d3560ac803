// The program's main block: the command-line switches of the automation server, the long-lived
// windows in their order, and their end.
#pragma once

#include <QStringList>

class QTranslator;

// What the command line asks for: "REGSERVER" / "UNREGSERVER" (register or unregister the
// automation server, then stop), "AUTOMATION" / "EMBEDDING" (started by an automation client).
// A switch begins with "-" or "/" and is matched without regard to letter case.
enum class StartMode { Normal, Register, Unregister, Automation };
StartMode StartModeOf(const QStringList& arguments);

// The long-lived windows in the program's order, the main window first; the transport and the
// message windows are tied to the main window and the run form.
void CreateProgramWindows();
// Every window made by CreateProgramWindows freed, the main window last.
void FreeProgramWindows();

// Qt's own German texts (file dialogs, standard buttons, the library's messages), whatever the
// machine's language, since the program speaks German throughout. The translator installed, owned
// by the application; null when the translations are not installed.
QTranslator* InstallGermanQtTexts();

// Makes the settings window and lets the main window and the module selection reach it.
void InstallSettingsWindow();
