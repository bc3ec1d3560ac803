// Definitions of the program-wide state of the exchange between telegrams and objects, and its
// reset.
#include "engine/Transfer.h"

TTransferStats ReceiveStats;
TTransferStats SendStats;
int32_t ReceiveDropped = 0;
TDateTime LastTelegramTime = 0;
TModuleFailureDetector ModuleFailure;

void ResetTransferGlobals() {
    ReceiveStats = TTransferStats{};
    SendStats = TTransferStats{};
    ReceiveDropped = 0;
    LastTelegramTime = 0;
    ModuleFailure = TModuleFailureDetector{};
}
