// Program-wide state of the view layer: the windows of this layer that the whole program shares,
// with one reset.
#pragma once

class QWidget;

// The program's main window (`MainF`) as the windows of this layer see it: set by the shell when
// it creates the window, null before and after.
extern QWidget* MainWindow;

// Back to the start state.
void ResetViewGlobals();
