// The view layer's program-wide windows and their one reset.
#include "view/ViewGlobals.h"

#include "view/Intrun.h"
#include "view/MsgList.h"

QWidget* MainWindow = nullptr;

void ResetViewGlobals() {
    MainWindow = nullptr;
    FreeMessageForms();
    delete IntRunF;
    IntRunF = nullptr;
}
