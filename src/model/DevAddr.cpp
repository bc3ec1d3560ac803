// Reading and writing device addresses in their four text forms; a text that does not fit the
// device's form is refused with the words of the error box its dialog shows.
#include "model/DevAddr.h"

#include "model/ListHelpers.h"

namespace {
constexpr char kRangeError[] = "Adresse muss zwischen 4 und 65535 liegen";
constexpr char kRz64Error[] =
    "Adresse ungültig - Die Adresse muss im Adressformat für RZ64-Module eingegeben werden";
constexpr char kDashedError[] = "Adresse ungültig - Das Format für dieses Gerät ist 9999-99";
constexpr char kThermostatError[] = "Adresse ungültig - 4 Stellen von 0000-9999 erforderlich";

// The refusal goes to the caller, which shows it; a parser shows nothing itself.
std::nullopt_t refuse(QString* refusal, const char* message) {
    if (refusal) *refusal = QString::fromUtf8(message);
    return std::nullopt;
}

// A decimal number made of digits only; a sign, a blank or an empty part does not convert.
std::optional<int> digitsValue(const QString& part) {
    if (part.isEmpty()) return std::nullopt;
    int value = 0;
    for (QChar c : part) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<TDeviceAddress> parseDecimal(TDeviceAddress a, const QString& text,
                                           QString* refusal) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < 4 || value > 65535) return refuse(refusal, kRangeError);
    a.Count = 2;
    a.Bytes[0] = static_cast<uint8_t>(value >> 8);
    a.Bytes[1] = static_cast<uint8_t>(value);
    return a;
}

// Three groups of four digits 1 to 4, each group one byte in base 4 (digit 1 stands for 0).
// A "-" before a group is skipped, so "11112222-3333" reads like "111122223333".
std::optional<TDeviceAddress> parseRz64(TDeviceAddress a, const QString& text, QString* refusal) {
    a.Count = 3;
    QString rest = text;
    for (int group = 0; group < 3; ++group) {
        if (rest.startsWith(u'-')) rest = rest.mid(1, 4);
        if (rest.size() < 4) return refuse(refusal, kRz64Error);
        int byte = 0;
        for (int i = 0; i < 4; ++i) {
            // Only 1 to 4 are RZ64 digits; a 0 or 5 would give a byte that is another address.
            const std::optional<int> digit = digitsValue(rest.mid(i, 1));
            if (!digit || *digit < 1 || *digit > 4) return refuse(refusal, kRz64Error);
            byte = byte * 4 + (*digit - 1);
        }
        a.Bytes[group] = static_cast<uint8_t>(byte & 0xFF);
        if (group < 2) rest = rest.mid(4, 9);
    }
    return a;
}

// "0102-3": the first "-" must be the fifth character.
std::optional<TDeviceAddress> parseDashed(TDeviceAddress a, const QString& text, QString* refusal) {
    if (text.indexOf(u'-') != 4) return refuse(refusal, kDashedError);
    a.Count = 3;
    const QString parts[] = {text.mid(0, 2), text.mid(2, 2), text.mid(5, 3)};
    for (int i = 0; i < 3; ++i) {
        // Each part is one byte: "0102-999" must not become 0102-231.
        const std::optional<int> value = digitsValue(parts[i]);
        if (!value || *value > 255) return refuse(refusal, kDashedError);
        a.Bytes[i] = static_cast<uint8_t>(*value);
    }
    return a;
}

std::optional<TDeviceAddress> parseThermostat(TDeviceAddress a, const QString& text,
                                              QString* refusal) {
    a.Count = 2;
    for (int i = 0; i < 2; ++i) {
        const std::optional<int> value = digitsValue(text.mid(2 * i, 2));
        if (!value) return refuse(refusal, kThermostatError);
        a.Bytes[i] = static_cast<uint8_t>(*value);
    }
    return a;
}

QString twoDigits(uint8_t value) {
    return QString::number(value).rightJustified(2, u'0');
}
}  // namespace

bool SameDeviceAddress(const TDeviceAddress& a, const TDeviceAddress& b) {
    return a.Type == b.Type && a.Bytes == b.Bytes;
}

bool DeviceAddressIs(const TDeviceAddress& address, int n) {
    return address.Bytes == std::array<uint8_t, 4>{static_cast<uint8_t>(n), 0, 0, 0};
}

std::optional<TDeviceAddress> ParseDeviceAddress(int kind, int type, const QString& text,
                                                 QString* refusal) {
    TDeviceAddress a;
    a.Type = 4;
    const QString t = TrimRightStr(text);
    if (t.isEmpty()) return a;
    a.Type = type;
    switch (kind) {
        case kAddrDecimal:
            return parseDecimal(a, t, refusal);
        case kAddrRz64:
            return parseRz64(a, t, refusal);
        case kAddrDashed:
            return parseDashed(a, t, refusal);
        case kAddrThermostat:
            return parseThermostat(a, t, refusal);
        default:
            return a;
    }
}

QString FormatDeviceAddress(int kind, const TDeviceAddress& address) {
    const auto& b = address.Bytes;
    switch (kind) {
        case kAddrDecimal:
            return QString::number(b[0] * 256 + b[1]);
        case kAddrRz64: {
            QString out;
            for (int i = 0; i < 3; ++i)
                for (int shift = 6; shift >= 0; shift -= 2)
                    out += QChar(u'1' + ((b[i] >> shift) & 3));
            return out;
        }
        case kAddrDashed:
            return twoDigits(b[0]) + twoDigits(b[1]) + "-" + QString::number(b[2]);
        case kAddrThermostat:
            return twoDigits(b[0]) + twoDigits(b[1]);
        default:
            return QString();
    }
}

QString CompactAddressText(const QString& text) {
    if (text.size() < 12) return text;
    if (text.size() == 12 && digitsValue(text.left(6)) && digitsValue(text.mid(6))) return text;
    return text.mid(0, 4) + text.mid(5, 4) + text.mid(10, 4);
}

QString GroupAddressText(const QString& text) {
    if (text.size() != 12) return text;
    return text.mid(0, 4) + " " + text.mid(4, 4) + "-" + text.mid(8, 4);
}
