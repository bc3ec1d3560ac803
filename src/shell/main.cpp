// Program entry: the application object, the main window and the message loop.
#include <QApplication>

#include "model/StartupDefs.h"
#include "shell/Main.h"

int main(int argc, char** argv) {
    // The program-wide data comes first: the forms read it when they are created.
    InitProgramData();
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vesmaro Arvent"));
    TMainF mainWindow;
    MainF = &mainWindow;
    mainWindow.show();
    int rc = app.exec();
    MainF = nullptr;
    return rc;
}
