// Thermostat traffic: telegrams to the room controllers go out within the central unit's
// transmit-time credit or wait in a queue per interface; confirmations, refusals and reports come
// back; the 33-s timer drives the queue, gives up after 90 minutes and supervises time-outs.
#include "engine/TQWTraffic.h"

#include <QMutexLocker>
#include <algorithm>

#include "engine/EngineGlobals.h"
#include "engine/EngineHooks.h"
#include "engine/History.h"
#include "engine/MacroPump.h"
#include "engine/RunTick.h"
#include "engine/Transfer.h"
#include "engine/ValueSink.h"
#include "link/AddressLearning.h"
#include "link/CommCon.h"
#include "link/LinkGlobals.h"
#include "link/LinkTexts.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/SimpleClient.h"
#include "model/StartupDefs.h"
#include "model/TimeSlots.h"
#include "model/UserPort.h"

namespace {
// First payload byte of a report from a room controller; DecodeTQWMessage then reads the code from
// byte 1 and the value from byte 3.
constexpr uint8_t kReport = 160;
// First payload byte of a confirmation; byte 1 and byte 2 then repeat the first code/value pair of
// the confirmed telegram, and byte 3 carries the unit's remaining credit.
constexpr uint8_t kConfirmation = 131;
constexpr int kCreditReserve = 5;  // a telegram needs its length + 5 of credit
// Credit that ResetThermostatTraffic gives every interface at the run start, marked valid so that
// sending can begin before any credit reply arrives.
constexpr int kStartCredit = 100;
// When the queue of an interface is empty, the timer asks for credit only while the credit is
// below this value.
constexpr int kTrafficCreditValidFrom = 8;
// SendTQWTelegram repeats a credit query only while the credit is unknown and the last query is
// more than this many whole seconds old.
constexpr int kCreditRequestSeconds = 240;
// Timer4Timer acts at most once per pass that is more than this many whole seconds after its last
// action.
constexpr int kTimerActSeconds = 30;
// Sent telegrams of an interface are dropped when nothing has been sent or confirmed on it for
// more than this many whole minutes.
constexpr int kGiveUpMinutes = 90;
constexpr int kStatusRequestMinutes = 30;
// A room controller with fewer counted mode and comfort/lowering reports than this is asked for
// its status again by the timer.
constexpr int kMinReports = 3;
constexpr int kMessageListLimit = 300;
// The trim loop runs for k from 0 to 200 and deletes only while the count exceeds k, so it removes
// at most 201 lines. From 301 lines it removes 151, because the count and k meet halfway.
constexpr int kMessageTrimSteps = 200;
// ConfirmTQWTelegram reads at most this many code/value pairs from a confirmed telegram.
constexpr int kPairsPerTelegram = 4;

// Codes of the thermostat data pairs.
constexpr uint8_t kCodeValve = 0;
// Codes 20 to 47 address the 28 week slots at index code − 20, four per day in
// ApplyTQWWeekProgram.
constexpr uint8_t kCodeWeekFirst = 20;
constexpr uint8_t kCodeWeekLast = 47;
constexpr uint8_t kCodeMode = 62;
constexpr uint8_t kCodeAbsent1 = 63;
constexpr uint8_t kCodeAbsent2 = 64;
constexpr uint8_t kCodeSetTemp = 65;
constexpr uint8_t kCodeTempLow = 66;
constexpr uint8_t kCodeTempHigh = 67;
constexpr uint8_t kCodeWindow = 68;
constexpr uint8_t kCodeStatus1 = 101;
constexpr uint8_t kCodeStatus2 = 102;
constexpr uint8_t kCodeRequest = 125;
constexpr uint8_t kCodeComfort = 130;
constexpr uint8_t kCodeLowering = 132;
constexpr uint8_t kCodeWindowTemp = 138;
// Value paired with both status codes in kStatusRequest.
constexpr uint8_t kStatusAll = 255;
// Value sent with code 102 to ask for the setpoint when a mode-0 report arrives before the week
// program is complete.
constexpr uint8_t kSetTempRequest = 8;
// Value of a code-125 report that makes DecodeTQWMessage answer with a status request.
constexpr uint8_t kControllerAsks = 100;

// Two pairs, (101, 255) and (102, 255), sent as one status request telegram.
const uint8_t kStatusRequest[] = {kCodeStatus1, kStatusAll, kCodeStatus2, kStatusAll};

// The local interface 0 is addressed as target 0, and LAN unit n is addressed as kTargetLanRadio +
// n.
int unitTargetOf(int iface) {
    return iface == 0 ? 0 : kTargetLanRadio + iface;
}

// A LAN interface counts as connected if any non-null client in WLIFList has that index and is
// connected.
bool lanUnitConnected(int iface) {
    for (int i = 0; i < WLIFList.Count(); ++i) {
        const TSimpleClient* c = WLIFList.Objects(i).get();
        if (c && c->Index == iface && c->Connected) return true;
    }
    return false;
}

// Temperatures travel in half-degree steps, so 21.5 °C becomes 43. Only the low byte of the
// rounded value is kept.
uint8_t twice(double degrees) {
    return static_cast<uint8_t>(RoundToInt32(degrees * 2) & 0xFF);
}

// Entries of the same address setting the same codes: the later one makes the earlier useless.
bool sameCodes(const TQWPendingEntry& a, const TQWPendingEntry& b) {
    // Only the codes at even positions are compared, not the values. For example, {65,40} and
    // {65,42} to the same address match, so the newer setpoint replaces the older one.
    if (!SameDeviceAddress(a.Adr, b.Adr) || a.Len != b.Len) return false;
    for (int i = 0; i < a.Len; i += 2)
        if (a.Data[i] != b.Data[i]) return false;
    return true;
}

// The " 1" tag marks a full pending queue in the log, while ThermostatSent logs a full sent table
// with " 2->".
void reportQueueFull(TEngineServices& services) {
    MessageBeep(kBeepHand);
    services.ShowStatusText(LinkText::TqwBufferFull);
    LogEvent(LinkText::TqwBufferFull + QStringLiteral(" 1"));
}

TQWPendingEntry pendingEntry(const TDeviceAddress& adr, std::span<const uint8_t> data) {
    TQWPendingEntry e;
    e.Adr = adr;
    // Data longer than kTQWPendingBytes is cut to that length; SendsAtOnce clips the length the
    // same way for its credit check.
    e.Len = static_cast<uint8_t>(std::min<size_t>(data.size(), kTQWPendingBytes));
    std::copy_n(data.begin(), e.Len, e.Data.begin());
    return e;
}

// Formats an address for the log as type/byte0/byte1.
QString addressText(const TDeviceAddress& a) {
    return QStringLiteral("%1/%2/%3").arg(a.Type).arg(a.Bytes[0]).arg(a.Bytes[1]);
}

// True only when every week slot is Confirmed; any slot in another state makes it false.
bool allWeekConfirmed(const TTQWData& rec) {
    return std::all_of(rec.WeekSlots.begin(), rec.WeekSlots.end(),
                       [](const TTQWWeekEntry& e) { return e.State == TQWState::Confirmed; });
}
}  // namespace

// Sending -----------------------------------------------------------------------------------------

TThermostatTraffic::TThermostatTraffic(const Run& run) : run_(run) {}

// Unhooks the sink only if the booked transport still exists and still points here, so a sink set
// by another owner is left alone.
TThermostatTraffic::~TThermostatTraffic() {
    if (booked_ && booked_->ThermostatSink() == this) booked_->SetThermostatSink(nullptr);
}

void TThermostatTraffic::BookSendsOf(TCommConF* comm) {
    // Nothing changes when this transport is already booked here, or when no transport was booked
    // and none is given.
    if (comm == booked_ && (!comm || comm->ThermostatSink() == this)) return;
    // The previous transport stops reporting here before the new one is hooked.
    if (booked_ && booked_->ThermostatSink() == this) booked_->SetThermostatSink(nullptr);
    booked_ = comm;
    if (comm) comm->SetThermostatSink(this);
}

void TThermostatTraffic::ThermostatSent(int iface, const TQWLastSentRec& sent) {
    if (!ValidTQWInterface(iface)) return;
    // A full sent table (kTQWSlots entries) warns and records nothing. The credit is left
    // uncharged and the last-sent record keeps the older telegram.
    if (sent_.Count[iface] > kTQWSlots - 1) {
        LogEvent(LinkText::TqwBufferFull + QStringLiteral(" 2->") + QString::number(iface));
        MessageBeep(kBeepHand);
        return;
    }
    // A hand-over restarts the 90-minute give-up clock of the interface.
    lastSendTime_[iface] = sent.SentAt;
    AppendTQWQueueEntry(sent_, iface, sent.Adr,
                        std::span<const uint8_t>(sent.DataBytes.data(), sent.DataLen), sent.SentAt);
    // RequeueRefusedTQW requeues this record if the room controller refuses the telegram.
    lastSent_[iface] = sent;
    // Credit is charged here and not in SendTQWTelegram, at the data length plus 3. For example, a
    // telegram with 4 data bytes costs 7.
    credit_[iface] -= sent.DataLen + 3;
}

void TThermostatTraffic::SetCredit(int iface, int32_t credit) {
    if (ValidTQWInterface(iface)) credit_[iface] = credit;
}

void TThermostatTraffic::SetCreditValid(int iface, bool valid) {
    if (ValidTQWInterface(iface)) creditValid_[iface] = valid;
}

// The time stamp feeds the 240-s throttle on credit queries in SendTQWTelegram.
void TThermostatTraffic::NoteCreditRequest(int iface) {
    if (ValidTQWInterface(iface)) creditAsked_[iface] = Now();
}

bool TThermostatTraffic::hasCredit(int iface, int len) const {
    // Unknown credit never suffices, and known credit must cover the length plus the reserve. For
    // example, 4 data bytes need a credit of at least 9.
    return creditValid_[iface] && credit_[iface] >= len + kCreditReserve;
}

// Puts an entry on the interface's queue. A new entry replaces an older one with the same codes;
// a refused (older) one gives way to a newer one already waiting.
void TThermostatTraffic::queuePending(int iface, const TQWPendingEntry& e, bool older) {
    // The queue is taken from its end, so appending puts an entry first in line for the timer.
    auto& q = pending_[iface];
    const auto same = std::find_if(q.begin(), q.end(),
                                   [&e](const TQWPendingEntry& x) { return sameCodes(x, e); });
    if (same != q.end()) {
        // A refused telegram is not requeued while a newer entry with the same codes waits,
        // because that entry carries the newer values.
        if (older) return;
        // The older entry is removed before the limit check, so replacing an entry succeeds even
        // on a full queue.
        q.erase(same);
    }
    if (static_cast<int>(q.size()) >= kTQWPendingLimit) {
        reportQueueFull(*run_.Services);
        return;
    }
    q.push_back(e);
}

bool TThermostatTraffic::SendsAtOnce(const TDeviceAddress& adr, int dataLen) const {
    const std::optional<int> i = InterfaceOfType(adr.Type);
    // Follows the drop rules of SendTQWTelegram: an unknown interface, a local line with neither
    // USB nor COM active, or an unconnected LAN unit never sends at once.
    if (!i || (*i == 0 && !UsbActive && !ComActive) || (*i > 0 && !lanUnitConnected(*i)))
        return false;
    return run_.Transport() && hasCredit(*i, std::min(dataLen, kTQWPendingBytes));
}

void TThermostatTraffic::SendTQWTelegram(const TDeviceAddress& adr, std::span<const uint8_t> data) {
    const std::optional<int> found = InterfaceOfType(adr.Type);
    // A type that maps to no interface is logged and dropped, not queued.
    if (!found) {
        LogEvent(QStringLiteral(" Keine Schnittstelle für Zieladresse %1").arg(adr.Type));
        return;
    }
    const int i = *found;
    TCommConF* comm = run_.Transport();
    if (i == 0 && !UsbActive && !ComActive) {
        // A setting for a lost line is dropped like every other telegram for it: logged.
        if (comm) comm->DropForLostLine();
        return;
    }
    // Telegrams for an unconnected LAN unit are dropped without a log entry and are not queued.
    if (i > 0 && !lanUnitConnected(i)) return;
    const TQWPendingEntry entry = pendingEntry(adr, data);
    const TDateTime now = Now();
    if (comm && hasCredit(i, entry.Len)) {
        // The give-up clock restarts before the write, whatever the transport answers.
        lastSendTime_[i] = now;
        // The length passed is the data length plus 4. No credit is charged here; ThermostatSent
        // charges it.
        const int result =
            comm->SendTelegram(adr, DeviceCode::RoomController, entry.Len + 4,
                               std::span<const uint8_t>(entry.Data.data(), entry.Len));
        if (result <= 0) {
            // Nothing went out: the telegram waits as a refused one would.
            MessageBeep(kBeepDefault);
            queuePending(i, entry, false);
        }
        return;
    }
    // Without a transport or enough credit the telegram waits for the timer.
    queuePending(i, entry, false);
    // Credit is queried only when it is unknown, the last query is more than 240 s old and a
    // transport exists; the time is stamped only when the query is sent.
    if (!creditValid_[i] && WholeSecondsBetween(creditAsked_[i], now) > kCreditRequestSeconds &&
        comm) {
        comm->SendCommand(unitTargetOf(i), kCmdCreditQuery);
        creditAsked_[i] = now;
    }
}

void TThermostatTraffic::SendTQWTelegram(const PPSObj& handle, const QByteArray& data) {
    const TPSObj* obj = handle.Get();
    const TDevice* dev = obj ? obj->DevHandle.Get() : nullptr;
    // Only an addressed room controller is sent to, and the QByteArray is handed on unchanged as
    // raw bytes.
    if (!dev || !IsRoomController(dev->DID) || !run_.Send->DeviceAddressed(*dev)) return;
    SendTQWTelegram(dev->DAdr,
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.constData()),
                                             static_cast<size_t>(data.size())));
}

void TThermostatTraffic::SendTQWPending(TPSObj& obj) {
    ErrorObjectText = QStringLiteral("TQW-Senden");
    // The send request is cleared before building, and each call sends at most one part, in the
    // order mode, then comfort, then lowering. The other changed parts wait for a later request.
    obj.Run.TqwSendReq = 0;
    const TDevice* dev = obj.DevHandle.Get();
    if (const TTQWData* rec = dev ? dev->TQWData() : nullptr) {
        if (rec->ModeState == TQWState::Changed)
            BuildTQWData(obj, 2);
        else if (rec->ComfortState == TQWState::Changed)
            BuildTQWData(obj, 3);
        else if (rec->LoweringState == TQWState::Changed)
            BuildTQWData(obj, 4);
    }
    // Restores the general error context after the thermostat-specific one.
    ErrorObjectText = QStringLiteral("Sending");
}

void TThermostatTraffic::BuildTQWData(TPSObj& obj, int part) {
    TDevice* dev = obj.DevHandle.Get();
    TTQWData* rec = dev ? dev->TQWData() : nullptr;
    if (!rec || !run_.Send->DeviceAddressed(*dev)) return;
    std::vector<uint8_t> d;
    switch (part) {
        case 2:
            // The mode pair always comes first; ConfirmTQWTelegram and the sent table match
            // telegrams by this first pair.
            d = {kCodeMode, static_cast<uint8_t>(rec->Mode)};
            // Modes above 1 also carry both absent-end values and the lowering temperature as
            // setpoint. The object's variable is set to that temperature without queueing or
            // sending.
            if (rec->Mode > 1) {
                d.insert(d.end(), {kCodeAbsent1, rec->AbsentEnd1, kCodeAbsent2, rec->AbsentEnd2,
                                   kCodeSetTemp, twice(rec->LoweringTemp)});
                run_.Macros->SetVarValue(obj.Run.OwnSym, 0, rec->LoweringTemp, kNoQueueNoSend);
                rec->ModeState = TQWState::Sent;
                rec->SetTempState = TQWState::Sent;
            } else {
                rec->ModeState = TQWState::Sent;
                // In mode 0 or 1 the setpoint pair is added only when a send request is pending.
                // For example, mode 1 with a variable value of 20.5 gives {62,1,65,41}.
                if (obj.Run.SendReq) {
                    double r = 0;
                    int32_t v = 0;
                    run_.Macros->GetVarValue(obj.Run.OwnSym, r, v);
                    d.insert(d.end(), {kCodeSetTemp, twice(r)});
                    rec->SetTempState = TQWState::Sent;
                    obj.Run.SendReq = 0;
                }
            }
            break;
        // Comfort also takes the lowering pair when that is changed too, so one telegram carries
        // both values.
        case 3:
            rec->ComfortState = TQWState::Sent;
            d = {kCodeComfort, twice(rec->ComfortTemp)};
            if (rec->LoweringState == TQWState::Changed) {
                d.insert(d.end(), {kCodeLowering, twice(rec->LoweringTemp)});
                rec->LoweringState = TQWState::Sent;
            }
            break;
        case 4:
            d = {kCodeLowering, twice(rec->LoweringTemp)};
            rec->LoweringState = TQWState::Sent;
            break;
        // An unknown part sends nothing and changes no state.
        default:
            return;
    }
    // The states above are already marked Sent whether this telegram goes out, waits in the queue
    // or is dropped.
    SendTQWTelegram(dev->DAdr, d);
}

void TThermostatTraffic::RequestTQWStatus(const PPSObj& handle) {
    const TPSObj* obj = handle.Get();
    const TDevice* dev = obj ? obj->DevHandle.Get() : nullptr;
    if (!dev || !IsRoomController(dev->DID) || !run_.Send->DeviceAddressed(*dev)) return;
    // LastRequest and StatusRequested are set even when the telegram only waits or is dropped.
    // LastRequest paces the timer's 30-minute re-ask, and StatusRequested holds back the week
    // program on the next mode report.
    SendTQWTelegram(dev->DAdr, kStatusRequest);
    if (TTQWData* rec = dev->TQWData()) {
        rec->LastRequest = Now();
        rec->StatusRequested = true;
    }
}

// Receiving ---------------------------------------------------------------------------------------

void TThermostatTraffic::DecodeTQWMessage(int objIndex, const TReceivedTelegram& t) {
    TPSObj* obj = run_.RunObject(objIndex);
    TDevice* dev = obj ? obj->DevHandle.Get() : nullptr;
    TTQWData* rec = dev ? dev->TQWData() : nullptr;
    // Objects without a room-controller record are ignored, so obj is non-null from here on.
    if (!rec) return;
    const auto& P = t.Payload;
    ErrorObjectText = QStringLiteral("TQW-Receive Obj:") + obj->ObjName;
    // A log line is the text followed by the name in parentheses when a name is given.
    auto log = [this](const QString& text, const QString& name = QString()) {
        run_.Receive->WriteIOLogText(text + u' ' +
                                     (name.isEmpty() ? QString() : u'(' + name + u')'));
    };
    auto oneDecimal = [](double v) { return FloatToStrF(v, TFloatFormat::Fixed, 15, 1); };
    // Only objects with an ExeRec get a macro run queued; a window report queues one regardless.
    auto queueOnReceipt = [&] {
        if (obj->ExeRec) run_.Macros->QueueObjectRun(objIndex);
    };
    // The measured temperature and the window live in the room-controller record, not in the
    // object's value: their records carry the record type that says which one it is.
    auto history = [&](int recordType) {
        if (EinstData.HIST && obj->Hist && run_.HistoryOpen)
            run_.History->WriteThermostatRecord(objIndex, recordType);
    };

    if (P[0] == kReport) {
        obj->Run.CError = 0;
        const uint8_t code = P[1], value = P[3];
        if (code == kCodeValve) {
            // When bit 3 of byte 2 is set, the valve position stays as it was. Otherwise the low
            // three bits choose: 1 is open (100), 2 is closed (0), and 6 scales the value, so 128
            // gives 50.
            if ((P[2] & 0x08) == 0) {
                switch (P[2] & 7) {
                    case 1:
                        rec->ValvePos = 100;
                        break;
                    case 2:
                        rec->ValvePos = 0;
                        break;
                    case 6:
                        rec->ValvePos = static_cast<int16_t>(RoundToInt32(value / 255.0 * 100));
                        break;
                    default:
                        break;
                }
            }
            queueOnReceipt();
            log(QString::number(rec->ValvePos), QStringLiteral("ADJUST"));
        } else if (code >= kCodeWeekFirst && code <= kCodeWeekLast) {
            TTQWWeekEntry& e = rec->WeekSlots[code - kCodeWeekFirst];
            e.Slot = value;
            e.State = TQWState::Confirmed;
            // Once AllConfirmed is true it is never recomputed here.
            if (!rec->AllConfirmed) rec->AllConfirmed = allWeekConfirmed(*rec);
            log(QStringLiteral("TIMETABLE"));
        } else if (code == kCodeMode) {
            rec->Mode = value;
            ++rec->ReportCount;
            log(QString::number(value), QStringLiteral("MODE"));
            // A mode-0 report that does not answer our own status request either applies the week
            // program, when all slots are known, or asks for the setpoint with {102, 8}.
            if (rec->Mode == 0) {
                if (!rec->AllConfirmed) rec->AllConfirmed = allWeekConfirmed(*rec);
                if (!rec->StatusRequested) {
                    if (rec->AllConfirmed) {
                        ApplyTQWWeekProgram(objIndex, *rec);
                    } else {
                        rec->SetTempState = TQWState::NoValue;
                        const uint8_t ask[] = {kCodeStatus2, kSetTempRequest};
                        SendTQWTelegram(dev->DAdr, ask);
                    }
                }
            }
            // The mode report ends a pending status request.
            rec->ModeState = TQWState::Confirmed;
            rec->StatusRequested = false;
            obj->Run.RedrawReq = 1;
            queueOnReceipt();
        } else if (code == kCodeAbsent1 || code == kCodeAbsent2) {
            (code == kCodeAbsent1 ? rec->AbsentEnd1 : rec->AbsentEnd2) = value;
            log(QString::number(value), QStringLiteral("ABSENT"));
        } else if (code == kCodeSetTemp) {
            // The value is in half degrees, so 43 gives 21.5.
            rec->SetTemp = value / 2.0f;
            run_.Macros->SetVarValue(obj->Run.OwnSym, 0, rec->SetTemp, kNoQueueNoSend);
            rec->SetTempState = TQWState::Confirmed;  // after the setter, which marks it sent
            obj->Run.ChangedNoSend = 1;
            queueOnReceipt();
            log(oneDecimal(rec->SetTemp), QStringLiteral("SETPOINT"));
        } else if (code == kCodeTempLow) {
            // Only stored: the low byte has to arrive before the high one to be combined into the
            // temperature.
            rec->ActualTempLow = value;
        } else if (code == kCodeTempHigh) {
            // The temperature is in tenths of a degree over two bytes. For example, a low byte of
            // 4 and a high byte of 1 give 260/10 = 26.0.
            rec->ActualTemp = (rec->ActualTempLow + 256 * value) / 10.0f;
            obj->Run.RedrawReq = 1;
            queueOnReceipt();
            log(oneDecimal(rec->ActualTemp), QStringLiteral("CURRTEMP"));
            history(kHistoryTemperature);
        } else if (code == kCodeWindow) {
            rec->WindowState = value;
            obj->Run.RedrawReq = 1;
            run_.Macros->QueueObjectRun(objIndex);
            log(QString::number(value), QStringLiteral("WINDOW"));
            history(kHistoryWindow);
        } else if (code == kCodeRequest) {
            log(QStringLiteral("REQUEST"));
            // This answers with a plain telegram rather than RequestTQWStatus, so LastRequest and
            // StatusRequested are left unchanged.
            if (value == kControllerAsks) SendTQWTelegram(dev->DAdr, kStatusRequest);
        } else if (code == kCodeComfort || code == kCodeLowering) {
            const bool comfort = code == kCodeComfort;
            (comfort ? rec->ComfortTemp : rec->LoweringTemp) = value / 2.0f;
            (comfort ? rec->ComfortState : rec->LoweringState) = TQWState::Confirmed;
            obj->Run.RedrawReq = 1;
            // Comfort and lowering reports count toward the three reports the timer waits for, as
            // mode reports do.
            ++rec->ReportCount;
            log(oneDecimal(value / 2.0),
                comfort ? QStringLiteral("HIGHTEMP") : QStringLiteral("LOWTEMP"));
        } else if (code == kCodeWindowTemp) {
            rec->WindowTemp = value / 2.0f;
            rec->WindowTempState = TQWState::Confirmed;
            log(oneDecimal(rec->WindowTemp), QStringLiteral("WINTEMP"));
        }
        // Every report stamps LastReport, including reports with codes that are not handled.
        rec->LastReport = Now();
    } else if (P[0] == kConfirmation) {
        if (const std::optional<int> i = InterfaceOfType(t.Source.Type)) {
            // A confirmation restarts the give-up clock even if it matches no sent telegram.
            lastSendTime_[*i] = Now();
            if (sent_.Count[*i] > 0) ConfirmTQWTelegram(t.Source, P[1], P[2], P[3]);
        } else {
            LogEvent(QStringLiteral(" Bestätigung einer unbekannten Zentrale %1 verworfen")
                         .arg(t.Source.Type));
        }
    }
    ErrorObjectText = QStringLiteral("Receiving");
}

void TThermostatTraffic::ConfirmTQWTelegram(const TDeviceAddress& adr, uint8_t code, uint8_t value,
                                            uint8_t credit) {
    const std::optional<int> found = InterfaceOfType(adr.Type);
    if (!found) return;
    const int i = *found;
    int pos = -1;
    // The first sent entry with the same address and the same first code/value pair is matched.
    for (int k = 0; k < sent_.Count[i]; ++k) {
        const TQWSentEntry& e = sent_.Table[i][k];
        if (SameDeviceAddress(e.Adr, adr) && e.DataBytes[0] == code && e.DataBytes[1] == value) {
            pos = k;
            break;
        }
    }
    // An unmatched confirmation changes nothing and is not logged.
    if (pos < 0) return;
    // Copied, because the entry is deleted at the end and the log still reads it.
    const TQWSentEntry slot = sent_.Table[i][pos];
    for (int k = 0; k < run_.RunObjectList.Count(); ++k) {
        TPSObj* obj = run_.RunObject(k);
        // Only the first run object with this address is looked at; the loop ends there even if
        // that object is no room controller.
        if (!obj || !SameDeviceAddress(obj->RunAdr, adr)) continue;
        TDevice* dev = obj->DevHandle.Get();
        TTQWData* rec = dev ? dev->TQWData() : nullptr;
        if (IsRoomController(obj->ModType) && rec) {
            // The unit's remaining credit plus this telegram's length plus 1 becomes the new
            // credit. For example, a credit of 20 after 4 data bytes gives 25.
            credit_[i] = slot.DataLen + credit + 1;
            creditValid_[i] = true;
            // Every code in the telegram is confirmed, up to four pairs, and a code of 0 ends the
            // scan.
            for (int p = 0; p < kPairsPerTelegram && 2 * p < slot.DataLen; ++p) {
                const uint8_t c = slot.DataBytes[2 * p];
                if (c == 0) break;
                if (c >= kCodeWeekFirst && c <= kCodeWeekLast)
                    rec->WeekSlots[c - kCodeWeekFirst].State = TQWState::Confirmed;
                else if (c == kCodeMode)
                    rec->ModeState = TQWState::Confirmed;
                else if (c == kCodeSetTemp)
                    rec->SetTempState = TQWState::Confirmed;
                else if (c == kCodeComfort)
                    rec->ComfortState = TQWState::Confirmed;
                else if (c == kCodeLowering)
                    rec->LoweringState = TQWState::Confirmed;
                else if (c == kCodeWindowTemp)
                    rec->WindowTempState = TQWState::Confirmed;
            }
            obj->Run.RedrawReq = 1;
        }
        break;
    }
    if (ConfirmLog)
        LogEvent(QStringLiteral(" Confirmation TQW-Message:") + addressText(adr) +
                 QStringLiteral("/%1/%2/BI:%3/%4")
                     .arg(slot.DataBytes[0])
                     .arg(slot.DataBytes[1])
                     .arg(credit_[i])
                     .arg(sent_.Count[i]));
    DeleteTQWQueueEntry(sent_, i, pos);
}

void TThermostatTraffic::RequeueRefusedTQW(int objIndex, int iface) {
    if (!ValidTQWInterface(iface)) {
        LogEvent(QStringLiteral(" Ablehnung einer unbekannten Zentrale verworfen"));
        return;
    }
    // Credit is zeroed and marked unknown, so every further telegram queues until a credit reply
    // arrives.
    credit_[iface] = 0;
    creditValid_[iface] = false;
    if (TPSObj* obj = run_.RunObject(objIndex)) obj->Run.RedrawReq = 1;
    const TQWLastSentRec& last = lastSent_[iface];
    // If no telegram was recorded for the interface, there is nothing to requeue.
    if (last.Adr.Type <= 0) return;
    if (static_cast<int>(pending_[iface].size()) >= kTQWPendingLimit) {
        reportQueueFull(*run_.Services);
        return;
    }
    // Passing older = true lets a newer entry with the same codes win over the refused one.
    queuePending(
        iface,
        pendingEntry(last.Adr, std::span<const uint8_t>(last.DataBytes.data(), last.DataLen)),
        true);
    // The refused telegram leaves the sent table, so the give-up pass no longer counts it.
    for (int k = 0; k < sent_.Count[iface]; ++k) {
        const TQWSentEntry& e = sent_.Table[iface][k];
        if (SameDeviceAddress(e.Adr, last.Adr) && e.DataBytes[0] == last.DataBytes[0] &&
            e.DataBytes[1] == last.DataBytes[1]) {
            DeleteTQWQueueEntry(sent_, iface, k);
            break;
        }
    }
}

void TThermostatTraffic::ApplyTQWWeekProgram(int objIndex, TTQWData& rec) {
    // Lowering is the default; comfort applies only inside a period.
    rec.SetTemp = rec.LoweringTemp;
    const TDateTime now = Now();
    // The day comes from (DayOfWeek + 5) % 7, so a DayOfWeek of 2 gives day 0 and 1 gives day 6.
    // Each day owns four slots, a start and an end for each of two periods.
    const int monday0 = (DayOfWeek(now) + 5) % 7;
    const double time = Frac(now);
    const TPSObj* obj = run_.RunObject(objIndex);
    for (int period = 0; period < 2; ++period) {
        const TTQWWeekEntry& start = rec.WeekSlots[monday0 * 4 + period * 2];
        const TTQWWeekEntry& end = rec.WeekSlots[monday0 * 4 + period * 2 + 1];
        // The bounds are strict on both sides. The state becomes Confirmed only when comfort
        // applies; lowering leaves SetTempState as it was.
        if (time > SlotToTime(start.Slot) && time < SlotToTime(end.Slot)) {
            rec.SetTemp = rec.ComfortTemp;
            if (obj) run_.Macros->SetVarValue(obj->Run.OwnSym, 0, rec.ComfortTemp, kNoQueueNoSend);
            rec.SetTempState = TQWState::Confirmed;
        }
    }
}

// The 33-s timer
// -------------------------------------------------------------------------------------

void TThermostatTraffic::RunDeferredTimer() {
    // Repeats a pass only if one was deferred, and the pass may be deferred again.
    if (timerDeferred_) Timer4Timer();
}

void TThermostatTraffic::Timer4Timer() {
    if (!ExecRunning) return;
    // A pass that falls inside a running macro is only marked, and RunDeferredTimer repeats it
    // later.
    if (!MayRun(TRunWork::ThermostatTimer, run_.Macros->MacroRuns())) {
        timerDeferred_ = true;
        return;
    }
    timerDeferred_ = false;
    const TDateTime now = Now();
    // A last action of 0, set by ForgetTimerAction, makes the next pass act at once.
    if (timerLastAction_ != 0 && WholeSecondsBetween(timerLastAction_, now) <= kTimerActSeconds)
        return;
    TCommConF* comm = run_.Transport();

    // 1. Every interface: the queue, the credit, the give-up and the age of sent telegrams.
    std::vector<int> interfaces{0};
    if (LanActive)
        for (int unit : ConnectedLanUnits()) interfaces.push_back(unit);
    for (int i : interfaces) {
        const int target = unitTargetOf(i);
        auto askCredit = [&] {
            if (comm) comm->SendCommand(target, kCmdCreditQuery);
            // The query time is stamped even when no transport exists.
            creditAsked_[i] = Now();
        };
        auto& q = pending_[i];
        if (!q.empty()) {
            // Only the newest entry is taken, one per interface and pass, and only when the credit
            // exceeds its length plus 1. SendTQWTelegram still makes its own credit check, so an
            // entry it cannot send goes back on the queue.
            if (credit_[i] > q.back().Len + 1) {
                const TQWPendingEntry e = q.back();
                q.pop_back();
                SendTQWTelegram(e.Adr, std::span<const uint8_t>(e.Data.data(), e.Len));
            } else {
                askCredit();
            }
        } else if (credit_[i] < kTrafficCreditValidFrom) {
            askCredit();
        }
        // After more than 90 minutes without a send or confirmation, every unconfirmed telegram is
        // logged, the unit gets the prepare command, the table is emptied and the clock restarts.
        if (WholeMinutesBetween(lastSendTime_[i], now) > kGiveUpMinutes && sent_.Count[i] > 0) {
            for (int k = 0; k < sent_.Count[i]; ++k) {
                const TQWSentEntry& e = sent_.Table[i][k];
                LogEvent(QStringLiteral(" TQW-Meldung konnte 90 Minuten nicht abgesetzt werden:") +
                         addressText(e.Adr) +
                         QStringLiteral("/%1/%2").arg(e.DataBytes[0]).arg(e.DataBytes[1]));
            }
            if (comm) comm->SendCommand(target, kCmdPrepare);
            ClearTQWQueue(sent_, i);
            lastSendTime_[i] = now;
        }
        ExpireTQWQueue(sent_, i);
    }
    // 2. The time of this pass.
    timerLastAction_ = now;

    // 3. Room controllers that have not told everything are asked again; silent objects.
    for (int k = 0; k < run_.RunObjectList.Count(); ++k) {
        const TPSObj* obj = run_.RunObject(k);
        const TDevice* dev = obj ? obj->DevHandle.Get() : nullptr;
        const TTQWData* rec = dev && IsRoomController(dev->DID) ? dev->TQWData() : nullptr;
        if (!rec) continue;
        // A status request is repeated when reports are missing or the week program is incomplete,
        // and only when the last request is more than 30 minutes old.
        if ((rec->ReportCount < kMinReports || !allWeekConfirmed(*rec)) &&
            WholeMinutesBetween(rec->LastRequest, now) > kStatusRequestMinutes)
            RequestTQWStatus(obj->Handle);
    }
    run_.Receive->CheckReceiveTimeouts();

    // 4. The message list keeps its newest lines.
    QMutexLocker lock(&MessageListLock);
    // The list is trimmed under its lock, and only once it holds more than 300 lines.
    if (MessageList.Count() > kMessageListLimit)
        for (int k = 0; k <= kMessageTrimSteps; ++k)
            if (MessageList.Count() > k) MessageList.Delete(0);
}

bool TThermostatTraffic::ThermostatDataWaiting() {
    // Only the local interface is looked at; queues of LAN units do not count.
    return !pending_[0].empty();
}

void TThermostatTraffic::ResetThermostatTraffic(TDateTime now) {
    for (int i = 0; i < kTQWInterfaces; ++i) {
        // Each interface restarts with a valid start credit. Stamping the query time with now
        // makes the 240-s throttle count from the reset.
        credit_[i] = kStartCredit;
        creditValid_[i] = true;
        creditAsked_[i] = now;
        ClearTQWQueue(sent_, i);
    }
    // The last-sent records, the send times and the timer's last action are not reset.
    for (auto& q : pending_) q.clear();
    timerDeferred_ = false;
}
