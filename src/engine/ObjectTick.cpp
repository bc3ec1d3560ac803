// The object tick: every tick, the timers of every object of the run expire (reply wait,
// movement, WARTE, timed switch, shutter phase), changes become send requests and redraws, and the
// send loop takes what must go out.
#include "engine/IntRunEngine.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/Settings.h"
#include "model/UserPort.h"

namespace {
// A status query counts as unanswered after this many whole seconds without contact.
constexpr int64_t kReplyTimeoutSeconds = 2;
// A moving dimmer or shutter counts as stopped after this many seconds; the slow types take
// longer.
constexpr int64_t kMoveSeconds = 18;
constexpr int64_t kSlowMoveSeconds = 250;
constexpr int64_t kAutoResetSeconds = 2;

// Plain macros and unused objects have nothing to show.
bool HasDisplay(const TPSObj& obj) {
    return obj.Used && obj.OArt != kArtMacro && obj.Typ != QLatin1String("Makro");
}
}  // namespace

void TIntRun::ObjectTick() {
    ErrorObjectText = QStringLiteral("Showing");
    const TDateTime now = Now();
    const int count = RunObjectList.Count();
    for (int i = 0; i < count; ++i) {
        TPSObj* obj = RunObjectList.Objects(i).Get();
        if (!obj) continue;
        // 1. A status query without reply.
        if (obj->QueryPending &&
            WholeSecondsBetween(obj->LastContact, now) > kReplyTimeoutSeconds) {
            obj->CError = 1;
            obj->QueryPending = 0;
            obj->RedrawReq = 1;
        }
        // 2. A movement that must have ended by now.
        if (obj->Dimming) {
            const int64_t limit = IsShutter(obj->ModType) ? kSlowMoveSeconds : kMoveSeconds;
            // The seconds since the start, rounded rather than cut: 18.6 s count as 19.
            const int64_t ms = Round((now - obj->ForUntil) * kMSecsPerDay);
            if (Round(static_cast<double>(ms) / 1000.0) > limit) obj->Dimming = 0;
        }
        // 3. WARTE is over: the macro continues behind it at the next drain of the run queue.
        if (obj->Waiting && now > obj->WaitUntil) {
            obj->Waiting = 0;
            obj->Resume = 1;
            QueueObjectRun(i);
        }
        // 4. A timed switch falls back; a shutter phase ends.
        if ((obj->ForActive || obj->MoveTimer) && now > obj->ForUntil) {
            if (obj->ForActive) {
                obj->ForActive = 0;
                SetVarValue(obj->OwnSym, obj->ForValue, obj->ForValue, kQueueAndSend);
            } else {
                // The change becomes a send request below, and the send loop sends the next
                // phase; MoveTimer stays set until the send loop has handled it.
                obj->Changed = 1;
            }
        }
        // 5. The display, and for a changed output the send request.
        UpdateObjectDisplay(i);
    }
    ErrorObjectText.clear();
    if (ESInfo.InterfaceFound) SendPendingTelegrams();
}

void TIntRun::UpdateObjectDisplay(int objIndex) {
    TPSObj* obj = RunObject(objIndex);
    if (!obj) return;
    // Most objects need nothing on most ticks: the flags are looked at before the type.
    const bool redraw = obj->Changed || obj->RedrawReq;
    if (!redraw && !(obj->AutoVisu && obj->AutoResetReq)) return;
    if (!HasDisplay(*obj)) return;
    if (redraw) {
        if (obj->Changed) {
            obj->LastContact = Now();
            if (obj->Beep) MessageBeep(kBeepExclamation);
            if (obj->ChangedNoSend)
                obj->SendReq = 0;
            else if (obj->HdwTyp == 1 || obj->HdwTyp == 3)
                obj->SendReq = 1;
        } else {
            obj->SendReq = 0;
        }
        View->RedrawObject(objIndex);
        obj->RedrawReq = 0;
        obj->Changed = 0;
        obj->ChangedNoSend = 0;
    }
    if (obj->AutoVisu && obj->AutoResetReq &&
        WholeSecondsBetween(obj->LastContact, Now()) >= kAutoResetSeconds) {
        SetVarValue(obj->OwnSym, 0, 0.0, kNoQueueNoSend);
        obj->AutoResetReq = 0;
    }
}
