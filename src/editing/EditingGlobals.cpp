// The editing layer's program-wide values and their one reset.
#include "editing/EditingGlobals.h"

uint16_t LastObjDefPage = 0;

void ResetEditingGlobals() { LastObjDefPage = 0; }
