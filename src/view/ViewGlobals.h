// Program-wide state of the view layer: the main window as this layer sees it, and the layer's
// shared windows (`ShowMesF`, `MsgListF`, `IntRunF`, `SpeechDefF`, `AudioPlayerF`, declared with
// their forms), with one reset.
#pragma once

class QWidget;

// The program's main window (`MainF`) as the windows of this layer see it: set by the shell when
// it creates the window, null before and after.
extern QWidget* MainWindow;

// The one reset of the view: the shared windows closed and freed, as before the start, and the
// main window forgotten (it belongs to the shell).
void ResetViewGlobals();
