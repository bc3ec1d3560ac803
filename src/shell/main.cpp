// Program entry: the application object, the user port, the main window and the message loop.
#include <QApplication>

#include "link/CommCon.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "shell/DesktopUserPort.h"
#include "shell/LinkUserWindows.h"
#include "shell/Main.h"
#include "view/ViewGlobals.h"

int main(int argc, char** argv) {
    // The program-wide data comes first: the forms read it when they are created.
    InitProgramData();
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vesmaro Arvent"));
    TDesktopUserPort userPort;
    InstallUserPort(&userPort);
    TLinkUserWindows linkUser;
    SetLinkUser(&linkUser);
    TMainF mainWindow;
    MainF = &mainWindow;
    MainWindow = &mainWindow;
    // The one transport; it lives as long as the main window.
    TCommConF commCon;
    mainWindow.show();
    int rc = app.exec();
    MainWindow = nullptr;
    MainF = nullptr;
    SetLinkUser(nullptr);
    InstallUserPort(nullptr);
    return rc;
}
