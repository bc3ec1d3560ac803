// What the program's start-up alone says of the project: that none is open, or that what it
// opened or made is the project as opened. Both only unmark; the layer check lets no file but the
// start-up's own include this header or use these names.
#pragma once

// The program starts without a project file, and nothing is left to save.
void NoProjectOpen();
// What the start-up made (the last project loaded, or a new one with its defaults) is the project
// as opened: nothing is left to save.
void StartUpFinished();
