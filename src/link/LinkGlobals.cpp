// The transport's program-wide values that belong to no one object of it: the open interfaces,
// the radio spacing, the EEPROM key and the reply record of the unit requests.
#include "link/LinkGlobals.h"

bool UsbActive = false;
bool ComActive = false;
TDateTime LastRadioTime = 0;
uint8_t EepromKeyByte = 0;
TReplyRecord UnitReply;
