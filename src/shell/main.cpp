// Program entry: the program-wide data, the application object with its error trap, the
// automation switches, the user port, the long-lived windows and the message loop.
#include <cstdio>

#include "link/LinkUser.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "shell/DesktopUserPort.h"
#include "shell/ErrorTrap.h"
#include "shell/LinkUserWindows.h"
#include "shell/Main.h"
#include "shell/ProgramMain.h"

int main(int argc, char** argv) {
    // The program-wide data comes first: the windows read it when they are created.
    InitProgramData();
    TArventApplication app(argc, argv);
    InstallGermanQtTexts();
    InitProgramPaths();
    switch (StartModeOf(QApplication::arguments())) {
        case StartMode::Register:
            return RegisterAutomationServer() ? 0 : 1;
        case StartMode::Unregister:
            return UnregisterAutomationServer() ? 0 : 1;
        case StartMode::Automation:
        case StartMode::Normal:
            break;
    }
    QApplication::setApplicationDisplayName(QStringLiteral("Vesmaro Arvent"));
    TDesktopUserPort userPort;
    InstallUserPort(&userPort);
    TLinkUserWindows linkUser;
    SetLinkUser(&linkUser);
    CreateProgramWindows();
    QObject::connect(MainF, &TMainF::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    MainF->show();
    const int rc = app.exec();
    FreeProgramWindows();
    SetLinkUser(nullptr);
    InstallUserPort(nullptr);
    return rc;
}
