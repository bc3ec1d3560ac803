// The transport's program-wide state and its reset.
#include "link/LinkGlobals.h"

#include "link/FTDI_Interf.h"
#include "model/Globals.h"
#include "model/ModelReset.h"

bool UsbActive = false;
bool ComActive = false;
TDateTime LastRadioTime = 0;
uint8_t EepromKeyByte = 0;
TReplyRecord UnitReply;

void ResetLinkGlobals() {
    UsbActive = false;
    ComActive = false;
    LastRadioTime = Now();
    EepromKeyByte = 0;
    UnitReply = TReplyRecord{};
    ResetFtdiInterf();
}

// The layer's reset joins ResetProgramState. The layer's link options name this flag, so that
// every program linking the layer keeps this unit and its registration.
extern "C" const bool arvent_link_state;
const bool arvent_link_state = RegisterLayerReset(TStateLayer::Link, &ResetLinkGlobals);
