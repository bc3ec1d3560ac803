// The view layer's program-wide windows and their reset.
#include "view/ViewGlobals.h"

QWidget* MainWindow = nullptr;

void ResetViewGlobals() {
    MainWindow = nullptr;
}
