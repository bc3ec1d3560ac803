// The send loop: on every tick, each changed output object of the run becomes its telegram, by
// kind and hardware type, with the send statistics, "Sendefehler" and the "->" lines of the log.
#include "engine/SendLoop.h"

#include <algorithm>
#include <cmath>

#include "engine/IRCodes.h"
#include "engine/IntRunEngine.h"
#include "engine/Transfer.h"
#include "link/CommCon.h"
#include "link/LinkGlobals.h"
#include "model/Convert.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/Text1252.h"
#include "model/UserPort.h"

namespace {
constexpr int kNameRoom = 64;
constexpr int kWordChannelsTextRoom = 35;
constexpr int16_t kSystemRZ64 = 1;
constexpr uint8_t kCmdTimed = 57;  // 25 or 32: a switching command with a run time
constexpr uint8_t kCmdAwningBack = 56;
constexpr uint8_t kCmdShutterDown = 16;
constexpr uint8_t kCmdShutterUp = 0;
constexpr int16_t kShutterFirstPhase = 99;
constexpr int kTimedPlainSeconds = 4 * 3600 + 15 * 60;  // from 04:15:00 left the plain state goes
constexpr uint8_t kCodeSetTemp = 65;

// The run time of a state: the number behind the first character of its value text ("B30").
int stateRunSeconds(const TPSObj& obj, int state) {
    const QString text = GetKeyValue(QString::number(state) + QStringLiteral("V:"), obj.OTypInfo);
    return std::max(0, StrToIntZero(text.mid(1)));
}
uint8_t runTimeCode(const TPSObj& obj, int state) {
    return static_cast<uint8_t>(SecondsToTimeCode(stateRunSeconds(obj, state)));
}
TDateTime runTimeEnd(const TPSObj& obj, int state, TDateTime now) {
    return now + static_cast<double>(stateRunSeconds(obj, state)) / kSecsPerDay;
}
// The time code of what is left until `until`: whole seconds plus one.
uint8_t timeCodeUntil(TDateTime until, TDateTime now) {
    const int64_t s = std::max<int64_t>(0, WholeSecondsBetween(now, until)) + 1;
    return static_cast<uint8_t>(SecondsToTimeCode(static_cast<int>(std::min<int64_t>(s, 1 << 20))));
}
// A translation-list entry read as a number (0 when the state has no entry).
uint8_t translatedState(const TPSObj& obj, int f) {
    if (f < 0 || f >= obj.ExtTransList.size()) return 0;
    return static_cast<uint8_t>(StrToIntZero(obj.ExtTransList[f].trimmed()) & 0xFF);
}
bool hasTranslation(const TPSObj& obj) {
    return obj.ExtTrans && !obj.ExtTransList.isEmpty();
}
uint8_t lo(int32_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}
}  // namespace

TSendLoop::TSendLoop(TIntRun& run) : run_(run) {}

bool TSendLoop::DeviceAddressed(const TDevice& dev) {
    const TDeviceAddress& a = dev.DAdr;
    const bool radio = a.Type == kTargetRadio || (a.Type > kTargetLanRadio && a.Type < 2000);
    // Every byte 0 is what a new device holds; only the four-group code can mean it.
    if (!radio || dev.DAdrT == kAddrRz64 || a.Bytes != std::array<uint8_t, 4>{}) return true;
    if (!unaddressedLogged_.contains(dev.DNam)) {
        unaddressedLogged_.insert(dev.DNam);
        LogEvent(
            QStringLiteral("Gerät %1 hat keine Adresse: es wird nichts gesendet").arg(dev.DNam));
    }
    return false;
}

void TSendLoop::ResetSendState() {
    unaddressedLogged_.clear();
}

void TSendLoop::SendPendingTelegrams() {
    TCommConF* comm = run_.Transport();
    if (!ESInfo.PortOpen || !comm) return;
    ErrorObjectText = QStringLiteral("Sending");
    bool busy = false;
    std::vector<uint8_t> data;
    data.reserve(64);
    for (int i = 0; i < run_.RunObjectList.Count(); ++i) {
        TPSObj* obj = run_.RunObjectList.Objects(i).Get();
        TDevice* dev = obj ? obj->DevHandle.Get() : nullptr;
        // 1. Output objects only.
        if (!dev || !obj->Used || !obj->RunActiv) continue;
        if (obj->OArt != kArtStates && obj->OArt != kArtText && obj->OArt != kArtNumber) continue;
        if ((obj->HdwTyp & 1) == 0) continue;
        // 2.
        if (obj->TqwSendReq && IsRoomController(obj->ModType))
            run_.Thermostats->SendTQWPending(*obj);
        // 3.
        if (!obj->SendReq) continue;
        if ((dev->DArt & 1) == 0) {
            obj->SendReq = 0;
            continue;
        }
        // Once the local unit said it is busy, its other objects wait for the next tick.
        if (busy && obj->RunAdr.Type == kTargetRadio) continue;
        // 4.
        obj->LastContact = Now();
        if (obj->HdwError && run_.ObjErrorCount > 0) --run_.ObjErrorCount;
        obj->HdwError = 0;
        obj->NotResponding = 0;
        // 5. and 6. Appliances and infrared devices are served elsewhere; type 0 sends nothing.
        const TPSModul* mod = dev->ModHandle.Get();
        const int16_t system = mod ? mod->MSysT : 0;
        if (system == DeviceFamily::Infrared) SendIRCommand(run_, *obj);
        if (!IsNonRadioFamily(system) && obj->ModType != 0 && DeviceAddressed(*dev)) {
            // 7. One-shot objects fall back while their telegram is built: the log shows what
            // was sent.
            const bool logLine = EinstData.IOLOG && run_.IOLogOpen;
            const QString sentText = logLine ? run_.Macros->GetVarText(obj->OwnSym) : QString();
            data.assign(1, 0);
            const int E = buildSendData(*obj, *dev, data);
            // 8.
            if (E >= 0) {
                data.resize(static_cast<size_t>(E) + 1, 0);
                const int result = comm->SendTelegram(obj->RunAdr, obj->ModType, E + 5, data);
                if (result > 0) {
                    ++SendStats.Count;
                    SendStats.Last = Now();
                    SendStats.LastName = obj->ObjName.left(kNameRoom);
                    run_.Shell->UpdateRunInfo();
                    if (logLine)
                        run_.Control->WriteIOLog(LogTimeStamp() + u';' + obj->ObjName +
                                                 QStringLiteral(";->") + sentText);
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
        // 9.
        obj->SendReq = 0;
    }
    ErrorObjectText.clear();
}

int TSendLoop::buildSendData(TPSObj& obj, TDevice& dev, std::vector<uint8_t>& data) {
    const int32_t type = obj.ModType;
    if (obj.OArt == kArtText) {
        const QByteArray text = ToAnsi(run_.Macros->GetVarText(obj.OwnSym));
        int E = static_cast<int>(text.size());
        if (type == DeviceCode::WordChannels) E = std::min(E, kWordChannelsTextRoom);
        data.assign(1, 0);
        data.insert(data.end(), text.begin(), text.begin() + E);
        return E;
    }
    double r = 0;
    int32_t v = 0;
    run_.Macros->GetVarValue(obj.OwnSym, r, v);
    if (obj.OArt == kArtStates) return buildStateData(obj, dev, data);

    // Numbers: the command byte and one extension byte carry the value; the third byte is 0.
    data.assign(3, 0);
    if (type == DeviceCode::AckedChannelsC || type == DeviceCode::ByteNumber) {
        data[1] = lo(v);
    } else if (HasDeviceTrait(type, DeviceTrait::ChannelUnit)) {
        data[0] = lo(v / 256);
        data[1] = lo(v);
    } else if (HasDeviceTrait(type, DeviceTrait::DimmingCommand)) {
        if (v < 256) {
            data[0] = lo(v);
            int E = 0;
            if (obj.DimReq) {
                data[0] = lo(v | 32);
                data[1] = lo(obj.DimS);
                E = 1;
                obj.Dimming = 1;
                obj.ForUntil = Now();
            }
            obj.DimReq = 0;
            return E;
        }
        data[0] = lo(v);
        data[1] = lo(v / 256);
    } else if (IsRoomController(type)) {
        const uint8_t pair[] = {kCodeSetTemp, static_cast<uint8_t>(RoundToInt32(r * 2) & 0xFF)};
        run_.Thermostats->SendTQWTelegram(obj.RunAdr, pair);
        return -1;
    } else {
        data[0] = lo(v);
        data[1] = lo(v / 256);
    }
    return 2;
}

int TSendLoop::buildStateData(TPSObj& obj, TDevice& dev, std::vector<uint8_t>& data) {
    const int32_t type = obj.ModType;
    const int f = run_.Macros->GetVarInt(obj.OwnSym);
    const TDateTime now = Now();
    data.assign(2, 0);
    if (HasDeviceTrait(type, DeviceTrait::StateExtension)) {
        data[1] = hasTranslation(obj) ? translatedState(obj, f) : lo(f);
        return 1;
    }
    if (hasTranslation(obj)) {
        data[0] = translatedState(obj, f);
        return 0;
    }
    if (type == DeviceCode::AwningShutterControl) {
        if (obj.MoveTimer || f == 1) {
            obj.MoveTimer = 0;
            data[0] = kCmdAwningBack;
            data[1] = runTimeCode(obj, f == 1 ? 1 : f + 1);
        } else {
            data[0] = kCmdTimed;
            data[1] = runTimeCode(obj, 1);
            if (f > 1) {
                obj.MoveTimer = 1;
                obj.ForUntil = runTimeEnd(obj, 1, now);
            }
        }
        return 1;
    }
    if (type == DeviceCode::ShutterControl) {
        if (obj.MoveTimer) {
            obj.MoveTimer = 0;
            if (f == 0) {
                data[0] = kCmdShutterDown;
            } else if (f >= 2 && obj.DimS == kShutterFirstPhase) {
                // The first run ended at the stop: the second runs back for the target's time.
                obj.DimS = 0;
                obj.ForUntil = runTimeEnd(obj, f + 1, now);
                obj.MoveTimer = 1;
                data[0] = kCmdShutterUp;
            } else {
                data[0] = kCmdShutterUp;
            }
        } else {
            obj.MoveTimer = 1;
            obj.ForUntil = runTimeEnd(obj, 1, now);
            data[0] = f == 1 ? kCmdShutterUp : kCmdShutterDown;
            if (f > 1) obj.DimS = kShutterFirstPhase;
        }
        return 0;
    }
    if (type == DeviceCode::ResidualCurrentBreaker) {
        if (f == 0) return -1;
        data.assign(4, 0);
        data[0] = 14;
        data[1] = 7;
        data[2] = lo(dev.Data0);
        return 2;
    }
    const TPSModul* mod = dev.ModHandle.Get();
    if (obj.ForActive && mod && mod->MSysT == kSystemRZ64) {
        if (WholeSecondsBetween(now, obj.ForUntil) >= kTimedPlainSeconds) {
            data[0] = lo(f);
            return 0;
        }
        data[0] = kCmdTimed;
        data[1] = timeCodeUntil(obj.ForUntil, now);
        return 1;
    }
    if (type == DeviceCode::SignalGenerator || type == DeviceCode::AlarmDialer) {
        if (f < 1) return -1;
        data[0] = lo(f);
        run_.Macros->SetVarValue(obj.OwnSym, 0, 0, kNoQueueNoSend);
        return 0;
    }
    data[0] = lo(f);
    return 0;
}
