// The main window: caption and status line; menus, toolbar and the start-up sequence grow here.
#include "shell/Main.h"

#include <QStatusBar>

TMainF* MainF = nullptr;

TMainF::TMainF(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainF"));
    setWindowTitle(QStringLiteral("Vesmaro Arvent"));
    statusBar()->showMessage(QStringLiteral("Bitte warten"));
    resize(800, 600);
}
