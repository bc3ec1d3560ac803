// The view layer's program-wide names: the main window and the shared windows while they live.
#include "view/ViewGlobals.h"

QWidget* MainWindow = nullptr;
TShowMesF* ShowMesF = nullptr;
TMsgListF* MsgListF = nullptr;
TIntRunF* IntRunF = nullptr;
THdwInterfF* HdwInterfF = nullptr;
TShowInfoF* ShowInfoF = nullptr;
