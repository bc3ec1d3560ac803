// The view layer's one reset: its shared windows closed and freed and the main window forgotten.
// This unit includes what it resets; no unit of the view includes it.
#pragma once

// The one reset of the view: the shared windows closed and freed, as before the start, and the
// main window forgotten (it belongs to the shell).
void ResetViewGlobals();
