// The run queue (macros requested by telegrams, changes, clicks, time tables, WARTE, STARTE and
// automation) and the action buffer (work that waits for the transport), with SENDEHDWWERT.
#include "engine/macro/RunQueue.h"

#include <algorithm>
#include <utility>

#include "engine/MacroPump.h"
#include "engine/RunFaces.h"
#include "link/CommCon.h"
#include "model/MsgLog.h"

namespace {
constexpr size_t kRunQueueStart = 64;
constexpr size_t kActionStart = 32;
constexpr size_t kGrowth = 25;
constexpr size_t kGrowWhenFree = 5;

// Both queues grow by 25 places when fewer than 5 remain, and never shrink during a run.
template <typename T>
void growIfNearlyFull(std::vector<T>& v) {
    if (v.capacity() < v.size() + kGrowWhenFree) v.reserve(v.size() + kGrowth);
}

QString codeNameOf(const TMacroRun& run, int objIndex) {
    const TPSObj* obj = run.RunObject(objIndex);
    return obj ? obj->ObjName : QString();
}
}  // namespace

void TMacroRunQueue::ResetMacroState() {
    RunQueue.clear();
    RunQueue.reserve(64);
    ActionBuffer.clear();
    ActionBuffer.reserve(32);
    statusQueryLogged_ = false;
}

void TMacroRunQueue::QueueObjectRun(int objIndex) {
    if (objIndex < 0 || objIndex >= run_.RunObjectList.Count()) return;
    EnqueueRun(static_cast<int16_t>(objIndex));
}

void TMacroRunQueue::EnqueueRun(int16_t objIndex) {
    if (static_cast<int>(RunQueue.size()) >= kRunQueueLimit) {
        LogEvent(QStringLiteral(" Overflow Run Queue Object: ") + codeNameOf(run_, objIndex));
        return;
    }
    if (std::find(RunQueue.begin(), RunQueue.end(), objIndex) != RunQueue.end()) return;
    growIfNearlyFull(RunQueue);
    RunQueue.push_back(objIndex);
}

void TMacroRunQueue::ProcessRunQueue() {
    // Entries made while a macro runs wait for the next drain: a macro never runs nested.
    if (!MayRun(TRunWork::RunQueue, MacroRunning) || RunQueue.empty()) return;
    // The waiting entries move to a private list; requests made by the macros below (a macro that
    // queues itself too) go into the emptied queue and wait for the next drain. The two arrays
    // trade places, so neither is given back to the heap during a run.
    std::vector<int16_t> waiting;
    waiting.swap(RunQueue);
    RunQueue.swap(drainSpare_);
    RunQueue.clear();
    if (RunQueue.capacity() < kRunQueueStart) RunQueue.reserve(kRunQueueStart);
    for (int16_t index : waiting) {
        if (run_.RunObjectList.InRange(index))
            RunMacro(std::as_const(run_.RunObjectList).Objects(index));
    }
    waiting.clear();
    drainSpare_.swap(waiting);
}

void TMacroRunQueue::PushAction(uint16_t type, uint16_t objIndex) {
    if (static_cast<int>(ActionBuffer.size()) >= kActionLimit) {
        LogEvent(QStringLiteral(" Overflow Actionbuffer Typ %1 Object %2")
                     .arg(QString::number(type), codeNameOf(run_, objIndex)));
        return;
    }
    growIfNearlyFull(ActionBuffer);
    ActionBuffer.push_back({type, objIndex});
}

void TMacroRunQueue::ProcessActions() {
    // No transport operation answers a status query, so a query entry could only block the
    // buffer for ever or raise a false no-answer frame: every entry is removed without effect,
    // and the first query of a run says so in the log.
    for (const TActionEntry& e : ActionBuffer) {
        if (e.Type == kActionStatusQuery && !statusQueryLogged_) {
            statusQueryLogged_ = true;
            LogEvent(QStringLiteral(" Statusabfrage nicht möglich, Objekt: ") +
                     codeNameOf(run_, e.ObjIndex));
        }
    }
    ActionBuffer.clear();
}

void TMacroRunQueue::SendRawValue(uint16_t objIndex, uint16_t sym) {
    const TPSObj* obj = run_.RunObject(objIndex);
    TCommConF* comm = run_.Transport();
    if (!obj || !comm) return;
    if (const TDevice* dev = obj->DevHandle.Get(); dev && !run_.Send.DeviceAddressed(*dev)) return;
    const int16_t v = GetVarInt(sym);
    uint8_t data[2];
    int len = 5;
    if (v <= 255) {
        data[0] = static_cast<uint8_t>(v & 0xFF);
    } else {
        data[0] = static_cast<uint8_t>(((v >> 8) & 0xFF) | 0x20);
        data[1] = static_cast<uint8_t>(v & 0xFF);
        len = 6;
    }
    comm->SendTelegram(obj->RunAdr, obj->ModType, len,
                       std::span<const uint8_t>(data, static_cast<size_t>(len - 4)));
}
