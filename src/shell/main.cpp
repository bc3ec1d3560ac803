// Program entry: the program-wide data, the application object with its error trap, the
// automation switches, the user port, the long-lived windows and the message loop.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <cstdio>
#include <memory>

#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "shell/DesktopUserPort.h"
#include "shell/ErrorTrap.h"
#include "shell/Main.h"
#include "shell/ObjDataCom.h"
#include "shell/ProgramMain.h"
#include "shell/TitleFit.h"

int main(int argc, char** argv) {
    // The program-wide data comes first: the windows read it when they are created.
    InitProgramData();
    TArventApplication app(argc, argv);
    InstallGermanQtTexts();
    InitProgramPaths();
    const StartMode mode = StartModeOf(QApplication::arguments());
    switch (mode) {
        case StartMode::Register:
            return RegisterAutomationServer() ? 0 : 1;
        case StartMode::Unregister:
            return UnregisterAutomationServer() ? 0 : 1;
        case StartMode::Automation:
        case StartMode::Normal:
            break;
    }
    // Started for a client while the program already serves the name: the client is served by
    // the running program, and no second window opens.
    if (mode == StartMode::Automation) {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        if (bus && bus->isServiceRegistered(QLatin1String(kAutomationService))) return 0;
    }
    InstallTitleFit();
    TDesktopUserPort userPort;
    InstallUserPort(&userPort);
    CreateProgramWindows();
    auto automation = std::make_unique<TObjDataCom>(*ProgramAutomation());
    if (automation->Start(QDBusConnection::sessionBus()) == TObjDataCom::Outcome::NameTaken &&
        mode == StartMode::Automation) {
        // Another start took the name in the meantime: it serves the client.
        automation.reset();
        FreeProgramWindows();
        InstallUserPort(nullptr);
        return 0;
    }
    QObject::connect(MainF, &TMainF::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    MainF->show();
    const int rc = app.exec();
    automation.reset();
    FreeProgramWindows();
    InstallUserPort(nullptr);
    return rc;
}
