// The program's main block: the command-line switches of the automation server, the long-lived
// objects (the run engine and the windows) in their order, and their end.
#pragma once

#include <QStringList>

#include "modules/ModulAusw.h"
#include "shell/Einstell.h"
#include "shell/Main.h"

class QTranslator;
class TAutomation;
class TIntRun;
class TMediaWindows;

// What the command line asks for: "REGSERVER" / "UNREGSERVER" (register or unregister the
// automation server, then stop), "AUTOMATION" / "EMBEDDING" (started by an automation client).
// A switch begins with "-" or "/" and is matched without regard to letter case.
enum class StartMode { Normal, Register, Unregister, Automation };
StartMode StartModeOf(const QStringList& arguments);

// The long-lived objects in the program's order: the main window first, then the run engine and the
// windows that follow its run; the transport and the message windows are tied to the main window
// and the run window. One owner holds them all; their program-wide names (`MainF`, `IntRunF`,
// `CommConF` ...) point into it while it lives.
void CreateProgramWindows();
// The program's run engine and what other programs reach of it, while CreateProgramWindows' owner
// lives; null otherwise.
TIntRun* ProgramEngine();
TAutomation* ProgramAutomation();
// The speech window and the audio player of the program, while CreateProgramWindows' owner lives;
// null otherwise.
TMediaWindows* ProgramMedia();
// Every window made by CreateProgramWindows freed in reverse order of creation, the main window
// last, and their names cleared.
void FreeProgramWindows();

// Qt's own German texts (file dialogs, standard buttons, the library's messages), whatever the
// machine's language, since the program speaks German throughout. The translator installed, owned
// by the application; null when the translations are not installed.
QTranslator* InstallGermanQtTexts();

// The program's own windows behind the ports of the main window, the settings window and the
// module selection: each entry reaches its window while that window exists, and does nothing
// otherwise. CreateProgramWindows installs them, FreeProgramWindows takes them away.
class TProgramWindows : public TMainWindowPort,
                        public TEinstellWindowPort,
                        public TModuleSelectionPort {
public:
    // The main window's.
    QWidget* SettingsWindow() override;
    void ShowSettings() override;
    void SunDisplayBoxes(bool rise, bool set) override;
    void LoadMailData() override;
    void ShowInterfaceWindow() override;
    void ShowRunInfo() override;
    void CloseRunInfo() override;
    void RefreshInterfaceDialog() override;
    void OpenPresenceEditor() override;
    void CloseAudioPlayer() override;
    bool StartLanServer() override;
    // The settings window's.
    QString NewObject(QWidget* owner) override;
    void TypeDefinitions(QWidget* owner) override;
    bool ShowReferences(QWidget* owner, const QString& caption, const QString& objectName) override;
    void EditView(QWidget* owner, const QString& viewName) override;
    void ShowMailConfig() override;
    // The module selection's.
    void FillObjectList() override;
    void RefreshRunView() override;
    void RepaintRunView() override;
};
// Installs `windows` for all three ports (null: the program's own again).
void InstallProgramWindows(TProgramWindows* windows);
