// The editing layer's program-wide values: the object editor's last page, the free-text editor's
// place and the send warning of this run.
#include "editing/EditingGlobals.h"

uint16_t LastObjDefPage = 0;
TEditorBounds EditorBounds;
bool SendWarningShown = false;
