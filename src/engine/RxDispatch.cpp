// The receive dispatch: each telegram taken from the transport during a run becomes object
// values, queued macros, "IOLog.txt" lines, unit-reply handling, battery and failure reports.
#include "engine/RxDispatch.h"

#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "engine/EngineGlobals.h"
#include "engine/EngineHooks.h"
#include "engine/IRCodes.h"
#include "engine/RunPorts.h"
#include "engine/RxDecode.h"
#include "engine/Symbols.h"
#include "engine/Transfer.h"
#include "engine/macro/MacroMachine.h"
#include "link/CommCon.h"
#include "link/IRTrans.h"
#include "link/LinkGlobals.h"
#include "model/Convert.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/RainCounters.h"
#include "model/Settings.h"
#include "model/Text1252.h"
#include "model/UserPort.h"

namespace {
constexpr uint8_t kReplyCredit = 133;
constexpr uint8_t kReplyTimeAccount = 135;
constexpr uint8_t kValueTelegram = 255;
constexpr uint8_t kModuleFailure = 254;
constexpr int kCreditValidFrom = 8;
constexpr int kAccountResetMinutes = 20;
constexpr int kAccountOverflowBelow = 3;
constexpr int32_t kZeitKontoFull = 700;
constexpr int kNameRoom = 64;
// Telegrams handled per poll: one is the rule, but a burst from many senders would overflow the
// receive buffers between two polls, so a poll goes on while telegrams keep arriving.
constexpr int kPollBurst = 64;
// Unknown sources remembered per run for the log (each is logged once).
constexpr size_t kDroppedSourcesLogged = 64;

constexpr int kSilentMinutes = 90;
constexpr int kFillLevelSilentMinutes = 130;

const QString kOverflowText = QStringLiteral("Zeitkontoüberlauf - zu viele Sendungen");

// The project file keeps only a module's first address byte: its address is one byte long when
// it says so, or when every device of the module has a one-byte address.
bool OneByteModuleAddress(const TPSModul& mod) {
    if (mod.MAdr.Count != 0) return mod.MAdr.Count == 1;
    if (mod.Devices.isEmpty()) return false;
    return std::all_of(mod.Devices.begin(), mod.Devices.end(),
                       [](const PDevice& d) { return d.Get() && d->DAdr.Count == 1; });
}

}  // namespace

TReceiveDispatch::TReceiveDispatch(const Run& run) : run_(run) {}

// Polling ----------------------------------------------------------------------------------------

void TReceiveDispatch::PollInput() {
    if (IRTransLink && IRTransLink->ReceiveWaiting())
        ProcessIRInput(run_.RunObjectList, *run_.Macros, run_.IRHeldOff);
    for (int i = 0; i < kPollBurst; ++i)
        if (!ReceiveTelegrams()) break;
}

bool TReceiveDispatch::ReceiveTelegrams() {
    TCommConF* comm = run_.Transport();
    if (!comm) return false;
    ErrorObjectText = QStringLiteral("Receiving");
    TReceivedTelegram t;
    const int result = comm->ReceiveTelegram(t);
    if (result < 0) {
        comm->ClearDataReady();
        ErrorObjectText.clear();
        return false;
    }
    // A telegram of the family an address learning waits for is the learning's alone.
    if (result > 0 && !comm->Learning().Offer(t)) DispatchTelegram(t);
    ErrorObjectText.clear();
    return true;
}

// One telegram ------------------------------------------------------------------------------------

void TReceiveDispatch::dropTelegram(const TReceivedTelegram& t, const QString& why) {
    ++ReceiveDropped;
    for (const TDeviceAddress& a : droppedSources_)
        if (SameDeviceAddress(a, t.Source)) return;
    if (droppedSources_.size() >= kDroppedSourcesLogged) return;
    droppedSources_.push_back(t.Source);
    const auto& a = t.Source.Bytes;
    LogEvent(QStringLiteral(" Telegramm verworfen (%1): %2/%3-%4-%5")
                 .arg(why, QString::number(t.Source.Type), QString::number(a[0]),
                      QString::number(a[1]), QString::number(a[2])));
}

void TReceiveDispatch::DispatchTelegram(const TReceivedTelegram& t) {
    const int type = t.Routing.Type;
    const uint8_t P0 = t.Payload[0];
    // 3. Replies of a central unit.
    if (type == kTargetLocalUnit || type > kTargetLanUnit) {
        handleUnitReply(t);
        return;
    }
    // 4. Every other telegram.
    LastTelegramTime = Now();

    // 5. A value for the object with this exchange id.
    if (P0 == kValueTelegram) {
        const uint16_t id = static_cast<uint16_t>(t.Routing.Bytes[0] | (t.Routing.Bytes[1] << 8));
        if (TPSObj* obj = run_.RunObject(
                index_.ExchangeObject(run_.RunObjectList, run_.Symbols.Generation(), id))) {
            const auto& P = t.Payload;
            if (obj->OArt == kArtText) {
                // Start and length come from the air: only what the telegram carries is read.
                // An empty text is a text; announced characters of which none came are not.
                const int start = 2, length = P[1];
                if (start > t.PayloadLen || (length > 0 && start >= t.PayloadLen)) {
                    dropTelegram(t, QStringLiteral("Textlänge"));
                    return;
                }
                const int n = std::min(length, t.PayloadLen - start);
                const QByteArray bytes(reinterpret_cast<const char*>(P.data()) + start, n);
                run_.Macros->SetVarString(obj->Run.OwnSym, FromAnsi(bytes), kQueueAndSend);
            } else if (obj->OArt == kArtStates) {
                if (t.PayloadLen < 3) {
                    dropTelegram(t, QStringLiteral("Länge"));
                    return;
                }
                const auto* v = run_.Symbols.As<TVarUser>(obj->Run.OwnSym);
                if (v && P[2] > v->MaxState) {
                    dropTelegram(t, QStringLiteral("Wert %1").arg(P[2]));
                    return;
                }
                run_.Macros->SetVarValue(obj->Run.OwnSym, P[2], P[2], kNoQueueNoSend);
            } else if (obj->OArt == kArtNumber) {
                if (t.PayloadLen < 4) {
                    dropTelegram(t, QStringLiteral("Länge"));
                    return;
                }
                const int16_t v = static_cast<int16_t>(P[2] | (P[3] << 8));
                run_.Macros->SetVarValue(obj->Run.OwnSym, v, v, kNoQueueNoSend);
            }
            obj->Run.ChangedNoSend = 1;
            return;
        }
        dropTelegram(t, QStringLiteral("Kennung %1").arg(id));
        return;
    }

    // 6. Only telegrams routed to us go on.
    if (t.Routing.Bytes[0] != 1) return;

    // 7. A module failure; one cut before its second byte would read as an error report.
    if (P0 == kModuleFailure) {
        if (t.PayloadLen < 3)
            dropTelegram(t, QStringLiteral("Länge %1").arg(t.PayloadLen));
        else
            handleModuleFailure(t);
        return;
    }

    // 8. A status answer or a command telegram, for every object bound to the source, in list
    // order.
    const bool statusAnswer = (P0 & 0xC0) == 0xC0;
    std::vector<int> hits;
    index_.ObjectsAtAddress(run_.RunObjectList, run_.Symbols.Generation(), t.Source, hits);
    if (hits.empty()) {
        dropTelegram(t, QStringLiteral("unbekannte Adresse"));
        return;
    }
    for (size_t k = 0; k < hits.size(); ++k) {
        const int i = hits[k];
        const TPSObj* obj = run_.RunObject(i);
        if (!obj || !BoundToAddress(*obj, t.Source)) continue;
        dispatchToObject(i, t, statusAnswer);
        if (indexCurrent()) continue;
        // The list changed under the dispatch: the objects after this one as they are now.
        for (int j = i + 1; j < run_.RunObjectList.Count(); ++j)
            if (const TPSObj* o = run_.RunObject(j); o && BoundToAddress(*o, t.Source))
                dispatchToObject(j, t, statusAnswer);
        return;
    }
}

bool TReceiveDispatch::indexCurrent() const {
    return index_.Current(run_.RunObjectList, run_.Symbols.Generation());
}

// Unit replies --------------------------------------------------------------------------------

void TReceiveDispatch::handleUnitReply(const TReceivedTelegram& t) {
    const int type = t.Routing.Type;
    const std::optional<int> iface = InterfaceOfType(type);
    if (!iface) {
        LogEvent(QStringLiteral(" Antwort einer unbekannten Zentrale %1 verworfen").arg(type));
        return;
    }
    // The radio target of the unit that replied: the commands back to it go there.
    const int unitTarget = type > kTargetLanUnit ? type - kTargetLanUnit + kTargetLanRadio : 0;
    const auto& P = t.Payload;
    // Both replies carry their value in P2: a reply cut before it says nothing.
    if ((P[0] == kReplyCredit || P[0] == kReplyTimeAccount) && t.PayloadLen < 3) {
        dropTelegram(t, QStringLiteral("Länge %1").arg(t.PayloadLen));
        return;
    }
    TPSObj* konto = run_.RunObject(ZeitKontoIdx);
    if (P[0] == kReplyCredit) {
        run_.Thermostats->SetCredit(*iface, P[2]);
        run_.Thermostats->SetCreditValid(*iface, P[2] >= kCreditValidFrom);
    } else if (P[0] == kReplyTimeAccount) {
        const TDateTime now = Now();
        if (WholeMinutesBetween(run_.Thermostats->AccountResetTime(), now) > kAccountResetMinutes ||
            EinstData.TIMEAC) {
            if (TCommConF* comm = run_.Transport()) comm->SendCommand(unitTarget, kCmdAccountReset);
            run_.Thermostats->NoteAccountReset(now);
            if (konto) {
                run_.Macros->SetVarValue(konto->Run.OwnSym, kZeitKontoFull, kZeitKontoFull,
                                         kNoQueueNoSend);
                konto->Run.RedrawReq = 1;
            }
            return;
        }
        if (P[2] < kAccountOverflowBelow) {
            // One line per minute: the time stamp without its seconds.
            const QString line = LogTimeStamp().chopped(3) + QStringLiteral(" >") + kOverflowText;
            bool repeated = false;
            {
                QMutexLocker lock(&MessageListLock);
                repeated =
                    MessageList.Count() > 0 && MessageList.Strings(MessageList.Count() - 1) == line;
            }
            if (!repeated) LogMessage(line);
        }
        if (konto) {
            run_.Macros->SetVarValue(konto->Run.OwnSym, P[2], P[2], kNoQueueNoSend);
            if (konto->ExeRec) run_.Macros->QueueObjectRun(ZeitKontoIdx);
        }
    }
}

// Module failures -------------------------------------------------------------------------------

void TReceiveDispatch::handleModuleFailure(const TReceivedTelegram& t) {
    const uint8_t P1 = t.Payload[1], P2 = t.Payload[2];
    TModuleFailureDetector& d = ModuleFailure;
    if (P1 == d.First && P2 == d.Second) {
        if (d.Repeat == 1) {
            handleModuleFailureReport(t);
            d = TModuleFailureDetector{};
        } else {
            ++d.Repeat;
        }
        return;
    }
    // The second byte is kept without bit 7, so a report with bit 7 set is never a repeat.
    d.Repeat = 1;
    d.First = P1;
    d.Second = P2 & 0x7F;
}

void TReceiveDispatch::handleModuleFailureReport(const TReceivedTelegram& t) {
    const uint8_t P1 = t.Payload[1], P2 = t.Payload[2];
    run_.Macros->QueueObjectRun(run_.ErrorMacroIdx);
    for (int m = 0; m < ModuleList.Count(); ++m) {
        const TPSModul* mod = ModuleList.Objects(m).Get();
        if (mod && OneByteModuleAddress(*mod) && mod->MAdr.Bytes[0] == P1)
            run_.Services->ShowStatusText(QStringLiteral("Modul ") + mod->MName +
                                          QStringLiteral(" reagiert nicht"));
    }
    for (int i = 0; i < run_.RunObjectList.Count(); ++i) {
        TPSObj* obj = run_.RunObject(i);
        if (!obj) continue;
        const TDeviceAddress &a = obj->RunAdr, &b = obj->RunAdr2;
        if (a.Type != t.Routing.Type && b.Type != t.Routing.Type) continue;
        bool hit = false;
        if (b.Count == 1)
            hit = P1 == a.Bytes[0] || P1 == b.Bytes[0];
        else if (b.Count == 2)
            hit = (P1 == a.Bytes[0] && P2 == a.Bytes[1]) || (P1 == b.Bytes[0] && P2 == b.Bytes[1]);
        if (!hit) continue;
        obj->Run.NotResponding = 1;
        if ((P2 & 0x3F) == 0) {
            if (!obj->Run.HdwError) ++run_.ObjErrorCount;
            obj->Run.HdwError = 1;
            run_.LastErrorObjIdx = i;
        }
    }
}

// Per object ------------------------------------------------------------------------------------

void TReceiveDispatch::raiseBatteryWarning(TPSObj& obj, TDevice& dev) {
    if (!dev.DBattery) {
        LogEvent(QStringLiteral(" Batteriewarnung ") + obj.ObjName);
        MessageBeep(kBeepHand);
        if (TPSObj* warn = run_.RunObject(BatteryWarningIdx)) {
            run_.Macros->SetVarString(warn->Run.OwnSym, obj.ObjName, kQueueAndSend);
            run_.Macros->QueueObjectRun(BatteryWarningIdx);
        }
    }
    dev.DBattery = true;
    run_.Services->ShowStatusText(QStringLiteral(" Batterie-Warnung von ") + obj.OBez);
}

void TReceiveDispatch::dispatchToObject(int objIndex, const TReceivedTelegram& t,
                                        bool statusAnswer) {
    TPSObj& obj = *run_.RunObject(objIndex);
    TDevice* dev = obj.DevHandle.Get();
    const int32_t type = obj.ModType;
    const TDateTime now = Now();

    // 1. Statistics and the beginning of the input-log line.
    if (!HasDeviceTrait(type, DeviceTrait::Uncounted)) {
        ++ReceiveStats.Count;
        ReceiveStats.Last = now;
        ReceiveStats.LastName = obj.ObjName.left(kNameRoom);
        run_.RunState.Notify(TRunChange::Figures);
    }
    const bool logLine = EinstData.IOLOG && run_.Control->IOLogOpen();
    QString& line = rxLogLine_;
    rxLogActive_ = logLine;
    line.clear();
    if (logLine) line = LogTimeStamp() + u';' + obj.ObjName + QStringLiteral(";<-");

    // 2. to 4. The decode, then what it asks for beside the value.
    const TDecodeResult r = DecodeTelegram(t, decodeTarget(obj, dev), statusAnswer);
    if (r.weakBattery && dev) {
        obj.Run.LastContact = now;
        dev->DTimeout = false;
        if (*r.weakBattery)
            raiseBatteryWarning(obj, *dev);
        else
            dev->DBattery = false;
    }
    if (r.clearsError) obj.Run.CError = 0;
    if (r.acknowledge)
        if (TCommConF* comm = run_.Transport())
            comm->SendTelegram(t.Source, type, 6, *r.acknowledge);
    if (r.thermostatRefused && dev)
        run_.Thermostats->RequeueRefusedTQW(objIndex, InterfaceOfType(t.Source.Type).value_or(-1));
    if (r.thermostatMessage) run_.Thermostats->DecodeTQWMessage(objIndex, t);
    // Radio senders repeat their telegrams: only a changed reading counts, so that a repeat
    // cannot confirm a held-back reading.
    if (r.rainReading && dev && *r.rainReading != dev->RainReading) {
        dev->RainReading = *r.rainReading;
        if (RainCounters* rec = dev->RainData()) AccumulateCounter(*rec, *r.rainReading);
    }
    if (!r.drop.isEmpty()) dropTelegram(t, r.drop);

    // 5. The value is set; the log line gets its text.
    if (r.value) {
        const int32_t value = *r.value;
        if (logLine) {
            const bool realVar = run_.Symbols.As<TVarReal>(obj.Run.OwnSym) != nullptr;
            line += (!statusAnswer && realVar ? FloatToStrF(r.realValue, TFloatFormat::Fixed, 15, 1)
                                              : QString::number(value)) +
                    u' ';
        }
        if (statusAnswer) {
            if (value != run_.Macros->GetVarInt(obj.Run.OwnSym)) {
                run_.Macros->SetVarValue(obj.Run.OwnSym, value, r.realValue, {.send = true});
                obj.Run.SendReq = 0;
                obj.Run.ChangedNoSend = 1;
            }
        } else {
            run_.Macros->SetVarValue(obj.Run.OwnSym, value, r.realValue, kNoQueueNoSend);
            const bool rcdOff = type == DeviceCode::ResidualCurrentBreaker && value == 0;
            const bool changeOnly = HasDeviceTrait(type, DeviceTrait::ChangeReport);
            if (obj.ExeRec && !rcdOff && (!changeOnly || obj.Run.Changed))
                run_.Macros->QueueObjectRun(objIndex);
        }
    }

    // 6. The received line into the input and output log.
    if (logLine) run_.Control->WriteIOLog(line);
    rxLogActive_ = false;
}

TDecodeTarget TReceiveDispatch::decodeTarget(const TPSObj& obj, const TDevice* dev) const {
    TDecodeTarget o;
    o.type = obj.ModType;
    o.kind = obj.OArt;
    o.sensorKind = obj.SensorKind;
    o.hdwTyp = obj.HdwTyp;
    o.typ = obj.Typ;
    o.translations = obj.ExtTrans && !obj.ExtTransList.isEmpty() ? &obj.ExtTransList : nullptr;
    o.stateCount = obj.Run.StateCount;
    if (IsRemoteSender(obj.ModType)) o.current = run_.Macros->GetVarInt(obj.Run.OwnSym);
    if (const auto* v = run_.Symbols.As<TVarUser>(obj.Run.OwnSym)) o.maxState = v->MaxState;
    // Before the record's first reading there is nothing the counter could have moved from: the
    // first telegram of a run must not report rain.
    if (const RainCounters* rec = dev ? dev->RainData() : nullptr; rec && rec->Last >= 0)
        o.rainLast = rec->Last;
    return o;
}

bool TReceiveDispatch::WriteIOLogText(const QString& text) {
    if (!rxLogActive_) return true;
    rxLogLine_ += text;
    return true;
}

// Receive time-outs ------------------------------------------------------------------------------

void TReceiveDispatch::CheckReceiveTimeouts() {
    const TDateTime now = Now();
    for (int i = 0; i < run_.RunObjectList.Count(); ++i) {
        TPSObj* obj = run_.RunObject(i);
        TDevice* dev = obj ? obj->DevHandle.Get() : nullptr;
        if (!dev || !obj->Used || obj->HdwTyp <= 1 || dev->DTimeout) continue;
        const int32_t type = obj->ModType;
        const int64_t silent = WholeMinutesBetween(obj->Run.LastContact, now);
        const bool overdue =
            ((IsRoomController(type) || HasDeviceTrait(type, DeviceTrait::WatchedSensor)) &&
             silent > kSilentMinutes) ||
            (type == DeviceCode::FillLevelMeter && silent > kFillLevelSilentMinutes);
        if (!overdue) continue;
        dev->DTimeout = true;
        run_.Services->ShowStatusText(QStringLiteral(" Zeitüberschreitung bei ") + obj->OBez);
        MessageBeep(kBeepHand);
        LogEvent(QStringLiteral(" Timeout ") + obj->ObjName);
        if (TPSObj* timeout = run_.RunObject(TimeoutIdx)) {
            run_.Macros->SetVarString(timeout->Run.OwnSym, obj->ObjName, kQueueAndSend);
            run_.Macros->QueueObjectRun(TimeoutIdx);
        }
    }
}

// Run start -------------------------------------------------------------------------------------

void TReceiveDispatch::ResetTransferState() {
    ReceiveStats = TTransferStats{};
    SendStats = TTransferStats{};
    ReceiveDropped = 0;
    ModuleFailure = TModuleFailureDetector{};
    run_.Thermostats->NoteAccountReset(Now());
    droppedSources_.clear();
}
