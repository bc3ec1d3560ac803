// The send loop: on every tick, each changed output object of the run becomes its telegram, by
// kind and hardware type, with the send statistics, "Sendefehler" and the "->" lines of the log.
#include "engine/SendLoop.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineHooks.h"
#include "engine/IRCodes.h"
#include "engine/MacroPump.h"
#include "engine/RunPorts.h"
#include "engine/Transfer.h"
#include "engine/TxBuild.h"
#include "engine/ValueSink.h"
#include "link/CommCon.h"
#include "link/Frames.h"
#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "model/Convert.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/Text1252.h"
#include "model/UserPort.h"
#include "model/WorkLists.h"
#include "model/ProjectEdits.h"

namespace {
constexpr int kSentNameRoom = 64;
constexpr int kSetTemperatureBytes = 2;
}  // namespace

// The send decision ------------------------------------------------------------------------------

void SettleSendRequest(TPSObj& obj) {
    // Only a value that came from the device withdraws a request: a redraw without a change (a
    // visibility, a position, a view switch) must not swallow SENDEWERT or a resent assignment.
    if (obj.Run.ChangedNoSend)
        obj.Run.SendReq = 0;
    else if (obj.Run.Changed && (obj.HdwTyp == 1 || obj.HdwTyp == 3))
        obj.Run.SendReq = 1;
}

bool SendsOutput(const TPSObj& obj, const TDevice* dev, bool infraredOnly) {
    if (!dev || !obj.Used || !obj.Run.RunActiv) return false;
    if (obj.OArt != kArtStates && obj.OArt != kArtText && obj.OArt != kArtNumber) return false;
    if ((obj.HdwTyp & 1) == 0) return false;
    const TPSModul* mod = dev->ModHandle.Get();
    return !infraredOnly || (mod && mod->MSysT == DeviceFamily::Infrared);
}

bool WaitsForSendPass(const TPSObj& obj) {
    if (!obj.Run.SendReq && !obj.Run.TqwSendReq) return false;
    // What a run cannot change: an object that is no output keeps its request unsent. Activity
    // and the infrared-only run can change, so those objects wait.
    if (!obj.DevHandle.Get() || !obj.Used) return false;
    if (obj.OArt != kArtStates && obj.OArt != kArtText && obj.OArt != kArtNumber) return false;
    return (obj.HdwTyp & 1) != 0;
}

// The loop ---------------------------------------------------------------------------------------

TSendLoop::TSendLoop(const Run& run) : run_(run) {
    spacingTimer_.setSingleShot(true);
    spacingTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&spacingTimer_, &QTimer::timeout, [this] { spacedPass(); });
}

TSendLoop::~TSendLoop() = default;

bool TSendLoop::holdForSpacing(TCommConF& comm, const TPSObj& obj) {
    const int left = comm.SpacingLeftFor(obj.RunAdr, obj.ModType);
    if (left <= 0) return false;
    // The pass ends here; the next one starts when the spacing has passed, not a tick later.
    spacingTimer_.start(left);
    return true;
}

bool TSendLoop::thermostatWrites(const TPSObj& obj) const {
    // A room controller's telegram without credit is queued, which needs no spacing; its
    // shortest one (a set temperature) stands for all.
    return run_.Thermostats->SendsAtOnce(obj.RunAdr, kSetTemperatureBytes);
}

void TSendLoop::spacedPass() {
    // A pass the tick would not make (paused, ended, or inside the tick's own work) is left to
    // the next tick.
    if (!ExecRunning || run_.Paused || run_.Tick->TickBusy() ||
        !MayRun(TRunWork::SpacedSend, run_.Macros->MacroRuns()))
        return;
    if (!RunLinkInUse()) return;
    SendPendingTelegrams();
}

bool TSendLoop::DeviceAddressed(const TDevice& dev) {
    const TDeviceAddress& a = dev.DAdr;
    // Every byte 0 is what a new device holds; only the four-group code can mean it.
    if (!IsRadioType(a.Type) || dev.DAdrT == kAddrRz64 || a.Bytes != std::array<uint8_t, 4>{})
        return true;
    if (!unaddressedLogged_.contains(dev.DNam)) {
        unaddressedLogged_.insert(dev.DNam);
        LogEvent(
            QStringLiteral("Gerät %1 hat keine Adresse: es wird nichts gesendet").arg(dev.DNam));
    }
    return false;
}

void TSendLoop::ResetSendState() {
    unaddressedLogged_.clear();
    spacingTimer_.stop();
}

void TSendLoop::SendWaitingFrames() {
    if (!spacingTimer_.isActive()) return;
    // Each waiting frame needs one spacing; a telegram received meanwhile may restart one, so
    // twice as much, and never longer than that.
    int waiting = 0;
    for (int i = run_.SendPassWork.NextFrom(0); i >= 0; i = run_.SendPassWork.NextFrom(i + 1)) {
        const TPSObj* obj = run_.RunObject(i);
        if (obj && (obj->Run.SendReq || obj->Run.TqwSendReq) &&
            SendsOutput(*obj, obj->DevHandle.Get(), false))
            ++waiting;
    }
    const TLinkDeadline deadline(2 * RadioSpacingDays() * (waiting + 1));
    while (spacingTimer_.isActive() && !deadline.Passed()) {
        const int left = spacingTimer_.remainingTime();
        spacingTimer_.stop();
        WaitKeepingEvents(left);
        if (!RunLinkInUse()) break;
        // Made by now if a wake-up refreshed the run meanwhile; this pass then finds nothing.
        SendPendingTelegrams();
    }
    spacingTimer_.stop();
}

void TSendLoop::SendPendingTelegrams() {
    TCommConF* comm = run_.Transport();
    if (!comm) return;
    // A line lost during the run closed its port; what is meant for it is dropped (and logged)
    // below rather than held unseen until the next run.
    if (!ESInfo.PortOpen && comm->LostInterface().isEmpty()) return;
    // This pass stands for one waiting for the spacing; it waits again where it must.
    spacingTimer_.stop();
    ErrorObjectText = QStringLiteral("Sending");
    bool busy = false;
    // A run whose infrared transceivers are its only link serves them alone; the rest waits.
    const bool infraredOnly = IROutputOn && !ESInfo.InterfaceFound;
    std::vector<uint8_t> data;
    data.reserve(64);
    // The objects that wait, in the order of the object list (see `TRunTick::ObjectTick`). An
    // object leaves the list when it no longer waits, after its visit, whichever way that ends.
    struct Visit {
        TIndexSet& list;
        const int index;
        const TPSObj* obj;
        ~Visit() {
            if (!obj || !WaitsForSendPass(*obj)) list.Unmark(index);
        }
    };
    for (int i = run_.SendPassWork.NextFrom(0); i >= 0; i = run_.SendPassWork.NextFrom(i + 1)) {
        TPSObj* obj = run_.RunObject(i);
        const Visit visit{run_.SendPassWork, i, obj};
        TDevice* dev = obj ? obj->DevHandle.Get() : nullptr;
        // 1. Output objects only.
        if (!obj || !SendsOutput(*obj, dev, infraredOnly)) continue;
        const TPSModul* mod = dev->ModHandle.Get();
        const int16_t system = mod ? mod->MSysT : 0;
        // 2. A radio frame never waits out the spacing here: the objects from this one on keep
        // their requests for the next pass, which keeps their order.
        if (obj->Run.TqwSendReq && IsRoomController(obj->ModType)) {
            if (thermostatWrites(*obj) && holdForSpacing(*comm, *obj)) break;
            run_.Thermostats->SendTQWPending(*obj);
        }
        // 3. Objects with a send request only; a device that does not send drops it.
        if (!obj->Run.SendReq) continue;
        if ((dev->DArt & 1) == 0) {
            obj->Run.SendReq = 0;
            continue;
        }
        // Once the local unit said it is busy, its other objects wait for the next tick.
        if (busy && obj->RunAdr.Type == kTargetRadio) continue;
        const bool framed = !IsNonRadioFamily(system) && obj->ModType != 0;
        if (framed && (!IsRoomController(obj->ModType) || thermostatWrites(*obj)) &&
            holdForSpacing(*comm, *obj))
            break;
        // 4. The object counts as heard from; its hardware error ends.
        obj->Run.LastContact = Now();
        if (obj->Run.HdwError && run_.ObjErrorCount > 0) --run_.ObjErrorCount;
        obj->Run.HdwError = 0;
        obj->Run.NotResponding = 0;
        // 5. and 6. Appliances and infrared devices are served elsewhere; type 0 sends nothing.
        if (system == DeviceFamily::Infrared) SendIRCommand(*run_.Macros, *obj);
        if (framed && DeviceAddressed(*dev)) {
            // 7. One-shot objects fall back while their telegram is built: the log shows what
            // was sent.
            const bool logLine = EinstData.IOLOG && run_.Control->IOLogOpen();
            const QString sentText = logLine ? run_.Macros->GetVarText(obj->Run.OwnSym) : QString();
            const int E = buildSendData(*obj, *dev, data);
            // 8. The telegram goes out; its result is counted, logged or told.
            if (E >= 0) {
                const int result = comm->SendTelegram(obj->RunAdr, obj->ModType, E + 5, data);
                if (result > 0) {
                    ++SendStats.Count;
                    SendStats.Last = Now();
                    SendStats.LastName = obj->ObjName.left(kSentNameRoom);
                    run_.RunState.Notify(TRunChange::Figures);
                    if (logLine)
                        run_.Control->WriteIOLog(LogTimeStamp() + u';' + obj->ObjName +
                                                 QStringLiteral(";->") + sentText);
                } else if (result == -1 && obj->RunAdr.Type == kTargetRadio &&
                           !comm->LostInterface().isEmpty()) {
                    // Dropped for the lost line, which the transport has logged.
                } else {
                    if ((obj->OArt == kArtStates || obj->OArt == kArtNumber) &&
                        obj->RunAdr.Type == kTargetRadio && !comm->ClearToSend()) {
                        busy = true;
                        continue;  // 9. it stays pending
                    }
                    MessageBeep(kBeepHand);
                    run_.Services->ShowStatusText(QStringLiteral("Sendefehler"));
                }
            }
        }
        // 9. The send request is done.
        obj->Run.SendReq = 0;
    }
    ErrorObjectText.clear();
}

int TSendLoop::buildSendData(TPSObj& obj, TDevice& dev, std::vector<uint8_t>& data) {
    TSendSource source;
    source.type = obj.ModType;
    source.kind = obj.OArt;
    if (obj.OArt == kArtText) {
        source.text = ToAnsi(run_.Macros->GetVarText(obj.Run.OwnSym));
    } else {
        run_.Macros->GetVarValue(obj.Run.OwnSym, source.real, source.value);
        if (obj.OArt == kArtStates) source.state = run_.Macros->GetVarInt(obj.Run.OwnSym);
    }
    if (obj.ExtTrans && !obj.ExtTransList.isEmpty()) source.translations = &obj.ExtTransList;
    source.typeInfo = obj.OTypInfo;
    source.dimRequest = obj.Run.DimReq != 0;
    source.dimSpeed = obj.DimS;
    source.moving = obj.Run.MoveTimer != 0;
    source.timed = obj.Run.ForActive != 0;
    source.until = obj.Run.ForUntil;
    const TPSModul* mod = dev.ModHandle.Get();
    source.fourGroupSystem = mod && mod->MSysT == DeviceFamily::Rz64;
    source.deviceByte = dev.Data0;

    TSendData built = BuildSendData(source, Now());
    if (built.moving) obj.Run.MoveTimer = *built.moving ? 1 : 0;
    if (built.until) obj.Run.ForUntil = *built.until;
    if (built.dimSpeed) SetDimSpeed(obj, *built.dimSpeed);
    if (built.dimming) obj.Run.Dimming = 1;
    if (built.dimRequestDone) obj.Run.DimReq = 0;
    if (built.fallsBack) run_.Macros->SetVarValue(obj.Run.OwnSym, 0, 0, kNoQueueNoSend);
    if (built.setTemperature) run_.Thermostats->SendTQWTelegram(obj.RunAdr, *built.setTemperature);
    if (built.extension < 0) return -1;
    data = std::move(built.data);
    data.resize(static_cast<size_t>(built.extension) + 1, 0);
    return built.extension;
}
