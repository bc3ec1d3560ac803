// The transport's one reset: its program-wide values and the USB line's records back to the
// start state, joined to the program's reset.
#include "link/LinkReset.h"

#include "link/FTDI_Interf.h"
#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "model/DateTime.h"
#include "model/ModelReset.h"

void ResetLinkGlobals() {
    UsbActive = false;
    ComActive = false;
    LastRadioTime = Now();
    SetRadioSpacingDays(kRadioSpacingDays);
    EepromKeyByte = 0;
    UnitReply = TReplyRecord{};
    ResetFtdiInterf();
}

// The layer's reset joins ResetProgramState. The layer's link options name this flag, so that
// every program linking the layer keeps this unit and its registration.
extern "C" const bool arvent_link_state;
const bool arvent_link_state = RegisterLayerReset(TStateLayer::Link, &ResetLinkGlobals);
