// The receive dispatch: each telegram taken from the transport during a run becomes object
// values, queued macros, "IOLog.txt" lines, unit-reply handling, battery and failure reports.
#include "engine/RxDispatch.h"

#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "engine/EngineGlobals.h"
#include "engine/IRCodes.h"
#include "engine/IntRunEngine.h"
#include "engine/Transfer.h"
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
constexpr uint8_t kSensorCommand = 160;
constexpr uint8_t kThermostatRefused = 196;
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

// A decoded value: the integer and, for temperatures, humidity and wind, the real value.
struct TDecoded {
    int32_t intValue = 0;
    double realValue = 0;
    bool real = false;
};
TDecoded integerValue(int32_t v) {
    return {v, static_cast<double>(v), false};
}
TDecoded realValue(double r) {
    return {1, r, true};  // a real value sets the integer 1 beside it
}

bool hasTranslation(const TPSObj& obj) {
    return obj.ExtTrans && !obj.ExtTransList.isEmpty();
}
// The position of the text of a received number in the translation list, or -1.
int translationIndex(const TPSObj& obj, int number) {
    const QString text = QString::number(number);
    for (int i = 0; i < obj.ExtTransList.size(); ++i)
        if (obj.ExtTransList[i].trimmed() == text) return i;
    return -1;
}
// The position (from 0) of the entry whose number is nearest; 0 when all are 254 or more away.
int nearestTranslation(const TPSObj& obj, int number) {
    int best = 0, bestDistance = 254;
    for (int i = 0; i < obj.ExtTransList.size(); ++i) {
        const int d = std::abs(StrToIntZero(obj.ExtTransList[i].trimmed()) - number);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}
int bitOf(uint8_t byte, int sensorKind) {
    return (byte >> (sensorKind - 1)) & 1;
}
// A bit mapped through the translation list (position from 1) when the object has one.
int32_t bitThroughList(const TPSObj& obj, int bit) {
    return hasTranslation(obj) ? translationIndex(obj, bit) + 1 : bit;
}

// Decimal digits carried in half bytes: a half byte above 9 cannot come from a sensor.
bool decimalDigits(std::initializer_list<int> digits) {
    return std::all_of(digits.begin(), digits.end(), [](int d) { return d <= 9; });
}
// The digits each reading of the sensor line and the weather sensor is made of.
bool sensorDigitsValid(const TReceivedTelegram& t, bool humidity) {
    const auto& P = t.Payload;
    if (humidity) return decimalDigits({P[4] & 15, P[4] / 16, P[3] / 16});
    return decimalDigits({P[3] & 15, P[2] / 16, P[2] & 15});
}
bool weatherDigitsValid(const TReceivedTelegram& t, const QString& typ) {
    const auto& P = t.Payload;
    if (typ == u"TempSensor") return decimalDigits({P[2] / 16, P[1] & 15, P[1] / 16});
    if (typ == u"Feuchtesensor") return decimalDigits({P[3] / 16, P[2] & 15});
    if (typ == u"Windsensor") return decimalDigits({P[4] & 15, P[4] / 16, P[3] & 15});
    return true;
}

// Temperature of the sensor line: BCD digits in P2 and P3, sign in bit 7 of P1.
double sensorTemperature(const TReceivedTelegram& t) {
    const auto& P = t.Payload;
    const double v = ((P[3] & 15) * 100 + (P[2] / 16) * 10 + (P[2] & 15)) / 10.0;
    return (P[1] & 0x80) ? -v : v;
}
double sensorHumidity(const TReceivedTelegram& t) {
    const auto& P = t.Payload;
    return ((P[4] & 15) * 10 + (P[4] / 16) * 100 + (P[3] / 16)) / 10.0;
}
int rainCounterOf(const TReceivedTelegram& t) {
    const auto& P = t.Payload;
    return (P[6] / 16) * 256 + (P[5] & 15) * 16 + (P[5] / 16);
}

// The project file keeps only a module's first address byte: its address is one byte long when
// it says so, or when every device of the module has a one-byte address.
bool OneByteModuleAddress(const TPSModul& mod) {
    if (mod.MAdr.Count != 0) return mod.MAdr.Count == 1;
    if (mod.Devices.isEmpty()) return false;
    return std::all_of(mod.Devices.begin(), mod.Devices.end(),
                       [](const PDevice& d) { return d.Get() && d->DAdr.Count == 1; });
}

// The payload bytes a decode reads (P0 counts as 1): a shorter telegram is refused rather than
// decoded from the zeros behind it.
int neededPayload(const TPSObj& obj, int32_t type, bool status) {
    if (status) {
        if (IsRoomController(type)) return 1;  // a refusal is its answer code alone
        if (type == 8 || (type == 26 && obj.OArt == kArtStates))
            return obj.HdwTyp == 1 || type == 8 ? 2 : 3;
        return 2;
    }
    if (type == 9 || type == 21 || type == 26 || type == DeviceCode::FillLevelMeter) return 3;
    if (type == DeviceCode::TempHumiditySensor) return obj.SensorKind == 1 ? 4 : 5;
    if (type == DeviceCode::TemperatureSensor) return 4;
    if (IsRoomController(type)) return 4;  // a code, a byte and a value
    if (IsWeatherSensor(type)) {
        if (obj.Typ == u"TempSensor") return 3;
        if (obj.Typ == u"Feuchtesensor") return 4;
        if (obj.Typ == u"Windsensor") return 5;
        return 7;
    }
    return 2;
}
}  // namespace

TReceiveDispatch::TReceiveDispatch(TIntRun& run) : run_(run) {}

// Polling ----------------------------------------------------------------------------------------

void TReceiveDispatch::PollInput() {
    if (IRTransLink && IRTransLink->ReceiveWaiting()) ProcessIRInput(run_);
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
    if (result > 0) DispatchTelegram(t);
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
                 .arg(why)
                 .arg(t.Source.Type)
                 .arg(a[0])
                 .arg(a[1])
                 .arg(a[2]));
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
        for (int i = 0; i < run_.RunObjectList.Count(); ++i) {
            TPSObj* obj = run_.RunObjectList.Objects(i).Get();
            if (!obj || obj->ExchangeId != id) continue;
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
                run_.Macros->SetVarString(obj->OwnSym, FromAnsi(bytes));
            } else if (obj->OArt == kArtStates) {
                if (t.PayloadLen < 3) {
                    dropTelegram(t, QStringLiteral("Länge"));
                    return;
                }
                const auto* v = run_.Symbols.As<TVarUser>(obj->OwnSym);
                if (v && P[2] > v->MaxState) {
                    dropTelegram(t, QStringLiteral("Wert %1").arg(P[2]));
                    return;
                }
                run_.Macros->SetVarValue(obj->OwnSym, P[2], P[2], kNoQueueNoSend);
            } else if (obj->OArt == kArtNumber) {
                if (t.PayloadLen < 4) {
                    dropTelegram(t, QStringLiteral("Länge"));
                    return;
                }
                const int16_t v = static_cast<int16_t>(P[2] | (P[3] << 8));
                run_.Macros->SetVarValue(obj->OwnSym, v, v, kNoQueueNoSend);
            }
            obj->ChangedNoSend = 1;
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

    // 8. A status answer or a command telegram, for every object bound to the source.
    const bool statusAnswer = (P0 & 0xC0) == 0xC0;
    bool matched = false;
    for (int i = 0; i < run_.RunObjectList.Count(); ++i) {
        const TPSObj* obj = run_.RunObjectList.Objects(i).Get();
        if (!obj || obj->Extern != 1) continue;
        if (!SameDeviceAddress(obj->RunAdr2, t.Source) && !SameDeviceAddress(obj->RunAdr, t.Source))
            continue;
        matched = true;
        dispatchToObject(i, t, statusAnswer);
    }
    if (!matched) dropTelegram(t, QStringLiteral("unbekannte Adresse"));
}

// Unit replies --------------------------------------------------------------------------------

void TReceiveDispatch::handleUnitReply(const TReceivedTelegram& t) {
    const int type = t.Routing.Type;
    const std::optional<int> iface = InterfaceOfType(type);
    if (!iface) {
        LogEvent(QStringLiteral(" Antwort einer unbekannten Zentrale %1 verworfen").arg(type));
        return;
    }
    const int unitTarget = type > kTargetLanUnit ? type - 2000 : 0;
    const auto& P = t.Payload;
    // Both replies carry their value in P2: a reply cut before it says nothing.
    if ((P[0] == kReplyCredit || P[0] == kReplyTimeAccount) && t.PayloadLen < 3) {
        dropTelegram(t, QStringLiteral("Länge %1").arg(t.PayloadLen));
        return;
    }
    TPSObj* konto = run_.RunObject(ZeitKontoIdx);
    if (P[0] == kReplyCredit) {
        TimeAccount[*iface] = P[2];
        TimeAccountValid[*iface] = P[2] >= kCreditValidFrom;
    } else if (P[0] == kReplyTimeAccount) {
        const TDateTime now = Now();
        if (WholeMinutesBetween(TimeAccountResetTime, now) > kAccountResetMinutes ||
            EinstData.TIMEAC) {
            if (TCommConF* comm = run_.Transport()) comm->SendCommand(unitTarget, kCmdAccountReset);
            TimeAccountResetTime = now;
            if (konto) {
                run_.Macros->SetVarValue(konto->OwnSym, kZeitKontoFull, kZeitKontoFull,
                                         kNoQueueNoSend);
                konto->RedrawReq = 1;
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
            run_.Macros->SetVarValue(konto->OwnSym, P[2], P[2], kNoQueueNoSend);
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
        TPSObj* obj = run_.RunObjectList.Objects(i).Get();
        if (!obj) continue;
        const TDeviceAddress &a = obj->RunAdr, &b = obj->RunAdr2;
        if (a.Type != t.Routing.Type && b.Type != t.Routing.Type) continue;
        bool hit = false;
        if (b.Count == 1)
            hit = P1 == a.Bytes[0] || P1 == b.Bytes[0];
        else if (b.Count == 2)
            hit = (P1 == a.Bytes[0] && P2 == a.Bytes[1]) || (P1 == b.Bytes[0] && P2 == b.Bytes[1]);
        if (!hit) continue;
        obj->NotResponding = 1;
        if ((P2 & 0x3F) == 0) {
            if (!obj->HdwError) ++run_.ObjErrorCount;
            obj->HdwError = 1;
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
            run_.Macros->SetVarString(warn->OwnSym, obj.ObjName);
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
    const auto& P = t.Payload;
    const TDateTime now = Now();

    // 1. Statistics and the beginning of the input-log line.
    if (type < 1000) {
        ++ReceiveStats.Count;
        ReceiveStats.Last = now;
        ReceiveStats.LastName = obj.ObjName.left(kNameRoom);
        run_.Shell->UpdateRunInfo();
    }
    const bool logLine = EinstData.IOLOG && run_.IOLogOpen;
    QString& line = rxLogLine_;
    rxLogActive_ = logLine;
    line.clear();
    if (logLine) line = LogTimeStamp() + u';' + obj.ObjName + QStringLiteral(";<-");

    // 2. and 3. Contact, time-out and battery.
    const bool sensorLine = IsRoomController(type) || IsKwdSensor(type);
    if ((sensorLine || type == DeviceCode::FillLevelMeter) && dev) {
        obj.LastContact = now;
        dev->DTimeout = false;
        const bool weak = sensorLine ? (t.FamilyCode & 0x40) != 0 : (P[1] & 0x40) != 0;
        if (weak)
            raiseBatteryWarning(obj, *dev);
        else
            dev->DBattery = false;
    }

    // 4. The value.
    std::optional<TDecoded> value;
    bool clearsError = false;
    bool digitsValid = true;
    if (!statusAnswer && P[0] == kSensorCommand &&
        (type == DeviceCode::TempHumiditySensor || type == DeviceCode::TemperatureSensor))
        digitsValid =
            sensorDigitsValid(t, type == DeviceCode::TempHumiditySensor && obj.SensorKind != 1);
    if (!statusAnswer && IsWeatherSensor(type)) digitsValid = weatherDigitsValid(t, obj.Typ);
    if (t.PayloadLen < neededPayload(obj, type, statusAnswer)) {
        dropTelegram(t, QStringLiteral("Länge %1").arg(t.PayloadLen));
    } else if (!digitsValid) {
        dropTelegram(t, QStringLiteral("Ziffern"));
    } else if (statusAnswer) {
        if (type >= 2 && type <= 4) {
            obj.CError = 0;
            if (hasTranslation(obj))
                value = integerValue(translationIndex(obj, P[1]) + 1);
            else if (obj.SensorKind != 0)
                value = integerValue(bitOf(P[1], obj.SensorKind));
        } else if (type == 21 && obj.OArt == kArtStates) {
            clearsError = true;
            if (obj.SensorKind != 0)
                value = integerValue(bitThroughList(obj, bitOf(P[1], obj.SensorKind)));
        } else if (type == 8 || (type == 26 && obj.OArt == kArtStates)) {
            clearsError = type == 26;
            if (obj.HdwTyp == 1 || type == 8)
                value = integerValue(hasTranslation(obj) ? nearestTranslation(obj, P[1]) : P[1]);
            else if (obj.HdwTyp == 0)
                value = integerValue(
                    obj.SensorKind == 0 ? 0 : bitThroughList(obj, bitOf(P[2], obj.SensorKind)));
        } else if (type == 9) {
        } else if (IsRoomController(type)) {
            if (P[0] == kThermostatRefused && dev)
                run_.Thermostats->RequeueRefusedTQW(objIndex,
                                                    InterfaceOfType(t.Source.Type).value_or(-1));
        } else if (obj.OArt == kArtNumber) {
            value = integerValue(t.Length > 5 ? P[1] + 256 * P[2] : P[1]);
        }
    } else {
        switch (type) {
            case 2:
            case 3:
            case 4:
                if ((P[0] & 63) == obj.SensorKind) {
                    value = integerValue(hasTranslation(obj) ? translationIndex(obj, P[1]) : P[1]);
                    if (P[0] & 0x40) {
                        const uint8_t ack[] = {137, static_cast<uint8_t>(obj.SensorKind & 0xFF)};
                        if (TCommConF* comm = run_.Transport())
                            comm->SendTelegram(t.Source, type, 6, ack);
                    }
                }
                break;
            case 7:
                value = integerValue(hasTranslation(obj) ? translationIndex(obj, P[1]) : P[1]);
                break;
            case 9:
                if (obj.SensorKind == P[0]) value = integerValue(P[1] + 256 * P[2]);
                clearsError = true;
                break;
            case 21:
            case 26:
                if (obj.SensorKind == P[0]) {
                    const int v = P[1] + 256 * (P[2] & 127);
                    value = integerValue((P[2] & 0x80) ? -v : v);
                }
                clearsError = true;
                break;
            case DeviceCode::TempHumiditySensor:
                if (P[0] == kSensorCommand)
                    value =
                        realValue(obj.SensorKind == 1 ? sensorTemperature(t) : sensorHumidity(t));
                clearsError = true;
                break;
            case DeviceCode::TemperatureSensor:
                if (P[0] == kSensorCommand) value = realValue(sensorTemperature(t));
                clearsError = true;
                break;
            case DeviceCode::WaterSensor:
            case DeviceCode::GasSensor:
                if (P[0] == kSensorCommand) value = integerValue(P[1]);
                clearsError = true;
                break;
            case DeviceCode::SmokeDetector:
            case DeviceCode::DoorWindowContact:
            case DeviceCode::ContactSensor:
                if (P[0] == kSensorCommand) value = integerValue((P[1] & 3) != 0 ? 1 : 0);
                clearsError = true;
                break;
            case DeviceCode::ResidualCurrentBreaker:
                if (P[0] == kSensorCommand) value = integerValue(P[1] == 4 ? 1 : 0);
                break;
            case DeviceCode::WeatherSensor: {
                const int rain = rainCounterOf(t);
                if (obj.Typ == u"TempSensor") {
                    const double v = (P[2] / 16) * 10 + (P[1] & 15) + (P[1] / 16) / 10.0;
                    value = realValue((P[0] & 0x08) ? -v : v);
                } else if (obj.Typ == u"Feuchtesensor") {
                    value = realValue((P[3] / 16) * 10 + (P[2] & 15));
                } else if (obj.Typ == u"Windsensor") {
                    value = realValue((P[4] & 15) * 10 + (P[4] / 16) + (P[3] & 15) / 10.0 +
                                      ((P[0] & 0x04) ? 100 : 0));
                } else if (obj.Typ == u"Regenmenge") {
                    // Radio senders repeat their telegrams: only a changed reading counts, so
                    // that a repeat cannot confirm a held-back reading.
                    if (dev && rain != dev->RainReading) {
                        dev->RainReading = rain;
                        if (RainCounters* rec = dev->RainData()) AccumulateCounter(*rec, rain);
                    }
                } else {
                    const RainCounters* rec = dev ? dev->RainData() : nullptr;
                    value = integerValue((P[0] & 0x02) || (rec && rain != rec->Last) ? 1 : 0);
                }
                break;
            }
            case DeviceCode::RoomController:
                run_.Thermostats->DecodeTQWMessage(objIndex, t);
                break;
            case DeviceCode::FillLevelMeter:
                value = integerValue(P[2]);
                break;
            case DeviceCode::UsbBoard:
                value = integerValue(P[1]);
                break;
            default:
                if (IsRemoteSender(type)) {
                    clearsError = true;
                    if (P[0] != kSensorCommand) break;
                    int32_t v = P[1];
                    if (obj.OArt == kArtStates) {
                        if (obj.StateCount == 2) {
                            if (v == 17 || v == 19 || v == 25 || v == 26 || v == 30 || v == 31)
                                v = 1;
                            else if (v == 18 || v == 21)
                                v = 1 - run_.Macros->GetVarInt(obj.OwnSym);
                            else if (v == 20)
                                v = 0;
                        } else if (v == 17) {
                            v = 1;
                        }
                    }
                    value = integerValue(v);
                }
                break;
        }
    }
    if (value && clearsError) obj.CError = 0;

    // A state outside the object's type cannot come from its device.
    if (value && !value->real) {
        if (const auto* v = run_.Symbols.As<TVarUser>(obj.OwnSym);
            v && (value->intValue < 0 || value->intValue > v->MaxState)) {
            dropTelegram(t, QStringLiteral("Wert %1").arg(value->intValue));
            value.reset();
        }
    }

    // 5. The value is set; the log line gets its text.
    if (value) {
        if (logLine) {
            const bool realVar = run_.Symbols.As<TVarReal>(obj.OwnSym) != nullptr;
            line += (!statusAnswer && realVar
                         ? FloatToStrF(value->realValue, TFloatFormat::Fixed, 15, 1)
                         : QString::number(value->intValue)) +
                    u' ';
        }
        if (statusAnswer) {
            if (value->intValue != run_.Macros->GetVarInt(obj.OwnSym)) {
                run_.Macros->SetVarValue(obj.OwnSym, value->intValue, value->realValue,
                                         {.send = true});
                obj.SendReq = 0;
                obj.ChangedNoSend = 1;
            }
        } else {
            run_.Macros->SetVarValue(obj.OwnSym, value->intValue, value->realValue, kNoQueueNoSend);
            const bool rcdOff = type == DeviceCode::ResidualCurrentBreaker && value->intValue == 0;
            const bool changeOnly = HasDeviceTrait(type, DeviceTrait::ChangeReport);
            if (obj.ExeRec && !rcdOff && (!changeOnly || obj.Changed))
                run_.Macros->QueueObjectRun(objIndex);
        }
    }

    // 6.
    if (logLine) run_.Control->WriteIOLog(line);
    rxLogActive_ = false;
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
        TPSObj* obj = run_.RunObjectList.Objects(i).Get();
        TDevice* dev = obj ? obj->DevHandle.Get() : nullptr;
        if (!dev || !obj->Used || obj->HdwTyp <= 1 || dev->DTimeout) continue;
        const int32_t type = obj->ModType;
        const int64_t silent = WholeMinutesBetween(obj->LastContact, now);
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
            run_.Macros->SetVarString(timeout->OwnSym, obj->ObjName);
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
    TimeAccountResetTime = Now();
    droppedSources_.clear();
}
