// Definitions of the program-wide state of the exchange between telegrams and objects, and its
// reset.
#include "engine/Transfer.h"

TTransferStats ReceiveStats;
TTransferStats SendStats;
int32_t ReceiveDropped = 0;
TDateTime LastTelegramTime = 0;
TDateTime TimeAccountResetTime = 0;
TModuleFailureDetector ModuleFailure;
std::array<std::vector<TQWPendingEntry>, kTQWInterfaces> TQWPendingQueue;
bool TQWConfirmLog = false;
TDateTime TQWTimerLastAction = 0;

void ResetTransferGlobals() {
    ReceiveStats = TTransferStats{};
    SendStats = TTransferStats{};
    ReceiveDropped = 0;
    LastTelegramTime = 0;
    TimeAccountResetTime = 0;
    ModuleFailure = TModuleFailureDetector{};
    for (auto& q : TQWPendingQueue) q.clear();
    TQWConfirmLog = false;
    TQWTimerLastAction = 0;
}
