// Program-wide state of the view layer: the main window as this layer sees it, and the layer's
// shared windows (the forms are declared in their own units). Its reset is view/ViewReset.h.
#pragma once

class QWidget;
class TShowMesF;
class TMsgListF;
class TIntRunF;
class THdwInterfF;
class TShowInfoF;

// The program's main window (`MainF`) as the windows of this layer see it: set by the shell when
// it creates the window, null before and after.
extern QWidget* MainWindow;

// The program's two message windows: the message and the list "Meldungen", made at start by the
// program's owner of long-lived windows and opened from the main window, which they stay above.
extern TShowMesF* ShowMesF;
extern TMsgListF* MsgListF;
// The one run form of the program (created with the other forms at program start).
extern TIntRunF* IntRunF;
// The interface window and the run information, made with the program's long-lived windows.
extern THdwInterfF* HdwInterfF;
extern TShowInfoF* ShowInfoF;
