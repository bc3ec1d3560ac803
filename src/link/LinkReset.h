// The transport's one reset: its flags, reply record and USB line back to the start state. This
// unit includes what it resets; no unit of the transport includes it.
#pragma once

// The transport's program-wide values back to the start state (the objects are their owners'),
// with the USB line's records and receive queue; LastRadioTime becomes now and the radio spacing
// its own again.
void ResetLinkGlobals();
