// The decode of received telegrams: one rule per decoder of the device models (a command and a
// status part), the payload each needs, the digit checks, and the value range of state variables.
#include "engine/RxDecode.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "model/Convert.h"
#include "model/DeviceModels.h"
#include "model/EnumRows.h"
#include "model/Items.h"
#include "model/ListHelpers.h"

namespace {
// P0 of a sensor's reading: the sender, sensor, reading, contact and breaker rules ignore a
// command telegram with any other P0.
constexpr uint8_t kSensorCommand = 160;
// A status answer whose P0 is this code marks the unit's refusal; its bits 7 and 6 are set, so it
// reaches the status rule.
constexpr uint8_t kThermostatRefused = 196;
// First byte of the two-byte reply commandAckedChannels asks to send back; the second is the low
// byte of the object's sensorKind.
constexpr uint8_t kAcknowledge = 137;

using TRule = void (*)(const TReceivedTelegram&, const TDecodeTarget&, TDecodeResult&);

// The real value equals the integer, so a real variable stored from realValue gets the same
// number.
void setInteger(TDecodeResult& r, int32_t v) {
    r.value = v;
    r.realValue = v;
    r.real = false;
}
// The integer is always 1 here, and DecodeTelegram's range check skips real results, so a real
// reading is never dropped for its state.
void setReal(TDecodeResult& r, double v) {
    r.value = 1;
    r.realValue = v;
    r.real = true;
}

// The position of the text of a received number in the translation list, or -1.
int translationIndex(const QStringList& list, int number) {
    // Entries are compared trimmed, as decimal text, and the first match wins: list {" 0", "5",
    // "10"} with number 5 gives 1.
    const QString text = QString::number(number);
    for (int i = 0; i < list.size(); ++i)
        if (list[i].trimmed() == text) return i;
    return -1;
}
// The position (from 0) of the entry whose number is nearest; 0 when all are 254 or more away.
int nearestTranslation(const QStringList& list, int number) {
    // Only an entry closer than 254 can win, and strict < keeps the earliest of equal distances:
    // list {"0", "50", "100"} with 60 gives distances 60, 10, 40 and so position 1.
    int best = 0, bestDistance = 254;
    for (int i = 0; i < list.size(); ++i) {
        const int d = std::abs(StrToIntZero(list[i].trimmed()) - number);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}
// sensorKind counts from 1: kind 1 reads bit 0, kind 3 reads bit 2; the callers pass it only when
// it is not 0.
int bitOf(uint8_t byte, int sensorKind) {
    return (byte >> (sensorKind - 1)) & 1;
}
// A bit mapped through the translation list (position from 1) when the object has one.
int32_t bitThroughList(const TDecodeTarget& o, int bit) {
    // A bit found at position i gives i + 1; a bit missing from the list gives 0.
    return o.translations ? translationIndex(*o.translations, bit) + 1 : bit;
}
// P1 as it stands, or its position (from 0, -1 when absent) in the translation list.
int32_t byteThroughList(const TDecodeTarget& o, uint8_t byte) {
    // Unlike bitThroughList there is no + 1: a byte missing from the list gives -1, which the
    // range check in DecodeTelegram drops when the object has a highest state.
    return o.translations ? translationIndex(*o.translations, byte) : byte;
}

// Decimal digits carried in half bytes: a half byte above 9 cannot come from a sensor.
bool decimalDigits(std::initializer_list<int> digits) {
    // A half byte runs 0 to 15; each must be 0 to 9 to pass.
    return std::all_of(digits.begin(), digits.end(), [](int d) { return d <= 9; });
}

// Temperature of the sensor line: BCD digits in P2 and P3, sign in bit 7 of P1.
double sensorTemperature(const TReceivedTelegram& t) {
    const auto& P = t.Payload;
    // Only the low half of P3 is read. Example: P1 = 0x80, P2 = 0x34, P3 = 0x02 gives (200 + 30 +
    // 4) / 10 = 23.4, negated by bit 7 to -23.4.
    const double v = ((P[3] & 15) * 100 + (P[2] / 16) * 10 + (P[2] & 15)) / 10.0;
    return (P[1] & 0x80) ? -v : v;
}
double sensorHumidity(const TReceivedTelegram& t) {
    const auto& P = t.Payload;
    // Example: P4 = 0x06, P3 = 0x50 gives (60 + 0 + 5) / 10 = 6.5.
    return ((P[4] & 15) * 10 + (P[4] / 16) * 100 + (P[3] / 16)) / 10.0;
}
int rainCounterOf(const TReceivedTelegram& t) {
    const auto& P = t.Payload;
    // The halves of P5 are swapped: P5 = 0x21, P6 = 0x30 gives 3 * 256 + 1 * 16 + 2 = 786.
    return (P[6] / 16) * 256 + (P[5] & 15) * 16 + (P[5] / 16);
}

// Status answers ------------------------------------------------------------------------------

void statusNumber(const TReceivedTelegram& t, const TDecodeTarget& o, TDecodeResult& r) {
    const auto& P = t.Payload;
    // A Length above 5 reads P1 and P2 as a low-first word (P1 = 0x10, P2 = 0x01 gives 272);
    // objects of another kind get no value.
    if (o.kind == kArtNumber) setInteger(r, t.Length > 5 ? P[1] + 256 * P[2] : P[1]);
}
// With a translation list the value is the position from 1, or 0 for a byte missing from the list;
// without one or a sensorKind no value is set, yet the error mark is still cleared.
void statusAckedChannels(const TReceivedTelegram& t, const TDecodeTarget& o, TDecodeResult& r) {
    r.clearsError = true;  // the answer alone proves the unit is there
    if (o.translations)
        setInteger(r, translationIndex(*o.translations, t.Payload[1]) + 1);
    else if (o.sensorKind != 0)
        setInteger(r, bitOf(t.Payload[1], o.sensorKind));
}
void statusLevel(const TReceivedTelegram& t, const TDecodeTarget& o, TDecodeResult& r) {
    const uint8_t p1 = t.Payload[1];
    // The nearest entry's position counts from 0, unlike the exact match of the acked channels.
    setInteger(r, o.translations ? nearestTranslation(*o.translations, p1) : p1);
}
void statusSignedChannels(const TReceivedTelegram& t, const TDecodeTarget& o, TDecodeResult& r) {
    // Objects that are not state variables decode as plain numbers; a state variable without
    // sensorKind gets no value and so does not clear its error mark.
    if (o.kind != kArtStates) return statusNumber(t, o, r);
    if (o.sensorKind != 0) setInteger(r, bitThroughList(o, bitOf(t.Payload[1], o.sensorKind)));
    r.clearsError = r.value.has_value();
}
void statusSignedChannelStates(const TReceivedTelegram& t, const TDecodeTarget& o,
                               TDecodeResult& r) {
    if (o.kind != kArtStates) return statusNumber(t, o, r);
    // hdwTyp 1 reads a level from P1, hdwTyp 0 a bit from P2, any other gives no value;
    // neededPayload asks for 2 or 3 bytes to match.
    if (o.hdwTyp == 1)
        statusLevel(t, o, r);
    else if (o.hdwTyp == 0)
        setInteger(r, o.sensorKind == 0 ? 0 : bitThroughList(o, bitOf(t.Payload[2], o.sensorKind)));
    r.clearsError = r.value.has_value();
}
void statusNone(const TReceivedTelegram&, const TDecodeTarget&, TDecodeResult&) {}
void statusThermostat(const TReceivedTelegram& t, const TDecodeTarget&, TDecodeResult& r) {
    // Only the refusal flag is set; the answer carries no value.
    r.thermostatRefused = t.Payload[0] == kThermostatRefused;
}

// Command telegrams ---------------------------------------------------------------------------

void commandNone(const TReceivedTelegram&, const TDecodeTarget&, TDecodeResult&) {}
void commandAckedChannels(const TReceivedTelegram& t, const TDecodeTarget& o, TDecodeResult& r) {
    const auto& P = t.Payload;
    // The low six bits of P0 select the channel and bit 6 asks for an acknowledgement: P0 = 0x43
    // with sensorKind 3 takes P1 and sends back {137, 3}.
    if ((P[0] & 63) != o.sensorKind) return;
    setInteger(r, byteThroughList(o, P[1]));
    if (P[0] & 0x40) r.acknowledge = {kAcknowledge, static_cast<uint8_t>(o.sensorKind & 0xFF)};
}
void commandByte(const TReceivedTelegram& t, const TDecodeTarget& o, TDecodeResult& r) {
    setInteger(r, byteThroughList(o, t.Payload[1]));
}
void commandWord(const TReceivedTelegram& t, const TDecodeTarget& o, TDecodeResult& r) {
    const auto& P = t.Payload;
    // P0 must name the object's channel; the value is a low-first word of P1 and P2.
    if (o.sensorKind == P[0]) setInteger(r, P[1] + 256 * P[2]);
    r.clearsError = r.value.has_value();
}
void commandSignedWord(const TReceivedTelegram& t, const TDecodeTarget& o, TDecodeResult& r) {
    const auto& P = t.Payload;
    if (o.sensorKind == P[0]) {
        // Bit 7 of P2 is the sign, not part of the number: P1 = 0x10, P2 = 0x81 gives 16 + 256 =
        // 272, returned as -272.
        const int v = P[1] + 256 * (P[2] & 127);
        setInteger(r, (P[2] & 0x80) ? -v : v);
    }
    r.clearsError = r.value.has_value();
}
void commandSender(const TReceivedTelegram& t, const TDecodeTarget& o, TDecodeResult& r) {
    const auto& P = t.Payload;
    if (P[0] != kSensorCommand) return;
    int32_t v = P[1];
    if (o.kind == kArtStates) {
        // Two-state objects map the sender codes: 17, 19, 25, 26, 30 and 31 switch on, 18 and 21
        // toggle from the current value (filled in only for remote senders), 20 switches off;
        // other codes pass unchanged and may fail the range check.
        if (o.stateCount == 2) {
            if (v == 17 || v == 19 || v == 25 || v == 26 || v == 30 || v == 31)
                v = 1;
            else if (v == 18 || v == 21)
                v = 1 - o.current;
            else if (v == 20)
                v = 0;
        } else if (v == 17) {
            v = 1;
        }
    }
    setInteger(r, v);
    r.clearsError = true;
}
// The sensor line's temperature and humidity: digits that cannot be decimal drop the telegram.
void sensorReading(const TReceivedTelegram& t, bool humidity, TDecodeResult& r) {
    const auto& P = t.Payload;
    // The digits checked are exactly those the matching reading then combines.
    const bool valid = humidity ? decimalDigits({P[4] & 15, P[4] / 16, P[3] / 16})
                                : decimalDigits({P[3] & 15, P[2] / 16, P[2] & 15});
    if (!valid) {
        r.drop = QStringLiteral("Ziffern");
        return;
    }
    setReal(r, humidity ? sensorHumidity(t) : sensorTemperature(t));
    r.clearsError = true;
}
void commandTempHumidity(const TReceivedTelegram& t, const TDecodeTarget& o, TDecodeResult& r) {
    // sensorKind 1 reads the temperature, any other the humidity, matching the 4 or 5 bytes
    // neededPayload asks for.
    if (t.Payload[0] == kSensorCommand) sensorReading(t, o.sensorKind != 1, r);
}
void commandTemperature(const TReceivedTelegram& t, const TDecodeTarget&, TDecodeResult& r) {
    if (t.Payload[0] == kSensorCommand) sensorReading(t, false, r);
}
void commandReading(const TReceivedTelegram& t, const TDecodeTarget&, TDecodeResult& r) {
    if (t.Payload[0] != kSensorCommand) return;
    setInteger(r, t.Payload[1]);
    r.clearsError = true;
}
void commandContact(const TReceivedTelegram& t, const TDecodeTarget&, TDecodeResult& r) {
    if (t.Payload[0] != kSensorCommand) return;
    // Either of the two low bits of P1 reports the contact as 1.
    setInteger(r, (t.Payload[1] & 3) != 0 ? 1 : 0);
    r.clearsError = true;
}
void commandBreaker(const TReceivedTelegram& t, const TDecodeTarget&, TDecodeResult& r) {
    // Only P1 = 4 gives 1; the dispatcher sets a 0 but runs no macro for it.
    if (t.Payload[0] == kSensorCommand) setInteger(r, t.Payload[1] == 4 ? 1 : 0);
}
void commandWeather(const TReceivedTelegram& t, const TDecodeTarget& o, TDecodeResult& r) {
    const auto& P = t.Payload;
    bool valid = true;
    // The type name selects the channel, and each channel checks only its own digits; other names
    // skip the check.
    if (o.typ == u"TempSensor") valid = decimalDigits({P[2] / 16, P[1] & 15, P[1] / 16});
    if (o.typ == u"Feuchtesensor") valid = decimalDigits({P[3] / 16, P[2] & 15});
    if (o.typ == u"Windsensor") valid = decimalDigits({P[4] & 15, P[4] / 16, P[3] & 15});
    if (!valid) {
        r.drop = QStringLiteral("Ziffern");
        return;
    }
    const int rain = rainCounterOf(t);
    if (o.typ == u"TempSensor") {
        // Example: P1 = 0x53, P2 = 0x20 gives 20 + 3 + 0.5 = 23.5, negated when bit 3 of P0 is
        // set.
        const double v = (P[2] / 16) * 10 + (P[1] & 15) + (P[1] / 16) / 10.0;
        setReal(r, (P[0] & 0x08) ? -v : v);
    } else if (o.typ == u"Feuchtesensor") {
        setReal(r, (P[3] / 16) * 10 + (P[2] & 15));
    } else if (o.typ == u"Windsensor") {
        // The low half of P4 holds the tens, its high half the units and the low half of P3 the
        // tenths; bit 2 of P0 adds 100.
        setReal(r, (P[4] & 15) * 10 + (P[4] / 16) + (P[3] & 15) / 10.0 + ((P[0] & 0x04) ? 100 : 0));
    } else if (o.typ == u"Regenmenge") {
        r.rainReading = rain;  // the counter only: no value
    } else {
        // Rain is bit 1 of P0 or a counter moved from the record's last reading; without a last
        // reading only the bit counts.
        setInteger(r, (P[0] & 0x02) || (o.rainLast && rain != *o.rainLast) ? 1 : 0);
    }
}
void commandThermostat(const TReceivedTelegram&, const TDecodeTarget&, TDecodeResult& r) {
    r.thermostatMessage = true;
}
void commandFillLevel(const TReceivedTelegram& t, const TDecodeTarget&, TDecodeResult& r) {
    // The level is in P2; P1 carries the battery bit that DecodeTelegram reads.
    setInteger(r, t.Payload[2]);
}
void commandBoard(const TReceivedTelegram& t, const TDecodeTarget&, TDecodeResult& r) {
    setInteger(r, t.Payload[1]);
}

struct TDecodeRule {
    TDecoder decoder;
    TRule command, status;
};

// clang-format off
//   decoder                          command               status
constexpr TDecodeRule kDecodeRules[] = {
    {TDecoder::None,                  commandNone,          statusNumber},
    {TDecoder::AckedChannels,         commandAckedChannels, statusAckedChannels},
    {TDecoder::ByteReading,           commandByte,          statusNumber},
    {TDecoder::LevelStatus,           commandNone,          statusLevel},
    {TDecoder::WordChannels,          commandWord,          statusNone},
    {TDecoder::SignedChannels,        commandSignedWord,    statusSignedChannels},
    {TDecoder::SignedChannelStates,   commandSignedWord,    statusSignedChannelStates},
    {TDecoder::Thermostat,            commandThermostat,    statusThermostat},
    {TDecoder::Sender,                commandSender,        statusNumber},
    {TDecoder::TempHumidity,          commandTempHumidity,  statusNumber},
    {TDecoder::Temperature,           commandTemperature,   statusNumber},
    {TDecoder::Reading,               commandReading,       statusNumber},
    {TDecoder::Contact,               commandContact,       statusNumber},
    {TDecoder::Breaker,               commandBreaker,       statusNumber},
    {TDecoder::Weather,               commandWeather,       statusNumber},
    {TDecoder::FillLevel,             commandFillLevel,     statusNumber},
    {TDecoder::Board,                 commandBoard,         statusNumber},
};
// clang-format on

static_assert(OneRowPerEnumerator(kDecodeRules, &TDecodeRule::decoder),
              "one decode rule per decoder, in the enumerators' order");

namespace C = DeviceCode;

// The rule is found by the decoder enumerator's value, which the static_assert ties to the row
// order.
const TDecodeRule& ruleOf(int32_t type) {
    return kDecodeRules[static_cast<size_t>(DeviceModelOf(type).decoder)];
}

// The payload bytes a decode reads (P0 counts as 1): a shorter telegram is refused rather than
// decoded from the zeros behind it.
int neededPayload(const TDecodeTarget& o, bool status) {
    const int32_t type = o.type;
    if (status) {
        if (IsRoomController(type)) return 1;  // a refusal is its answer code alone
        if (type == C::LevelStatus || (type == C::SignedChannelStates && o.kind == kArtStates))
            return o.hdwTyp == 1 || type == C::LevelStatus ? 2 : 3;
        return 2;
    }
    if (type == C::WordChannels || type == C::SignedChannels || type == C::SignedChannelStates ||
        type == C::FillLevelMeter)
        return 3;
    if (type == C::TempHumiditySensor) return o.sensorKind == 1 ? 4 : 5;
    if (type == C::TemperatureSensor) return 4;
    if (IsRoomController(type)) return 4;  // a code, a byte and a value
    if (IsWeatherSensor(type)) {
        if (o.typ == u"TempSensor") return 3;
        if (o.typ == u"Feuchtesensor") return 4;
        if (o.typ == u"Windsensor") return 5;
        // Rain amount and the rain flag read the counter in P5 and P6, so 7 bytes.
        return 7;
    }
    return 2;
}
}  // namespace

TDecodeResult DecodeTelegram(const TReceivedTelegram& t, const TDecodeTarget& o,
                             bool statusAnswer) {
    TDecodeResult r;
    // Every telegram of the sensor line and the fill-level meter is a sign of life, whatever it
    // carries, with the battery bit in the family code or in P1.
    if (IsRoomController(o.type) || IsKwdSensor(o.type))
        r.weakBattery = (t.FamilyCode & 0x40) != 0;
    else if (o.type == C::FillLevelMeter)
        r.weakBattery = (t.Payload[1] & 0x40) != 0;

    // The battery report is set before this check, so even a telegram too short to decode still
    // reports the battery.
    if (t.PayloadLen < neededPayload(o, statusAnswer)) {
        r.drop = QStringLiteral("Länge %1").arg(t.PayloadLen);
        return r;
    }
    const TDecodeRule& rule = ruleOf(o.type);
    (statusAnswer ? rule.status : rule.command)(t, o, r);

    // A state outside the object's type cannot come from its device.
    if (r.value && !r.real && o.maxState && (*r.value < 0 || *r.value > *o.maxState)) {
        r.drop = QStringLiteral("Wert %1").arg(*r.value);
        r.value.reset();
    }
    return r;
}
