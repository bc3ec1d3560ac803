// The radio address of a device and its text forms: the decimal number, the RZ64 code of three
// groups of four digits 1 to 4, the two-pair form with a dash and the four-digit thermostat code.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The routing key of a telegram. `Type` is the interface or target: 4 radio through the local
// central unit, 201 the local central unit, 71 a K8055 board, 1000 + n radio through LAN unit n,
// 3000 + n LAN unit n. `Count` is the number of bytes in use (0 for an empty address).
struct TDeviceAddress {
    int32_t Type = 0;
    int32_t Count = 0;
    std::array<uint8_t, 4> Bytes{};
};

// Same `Type` and the same four bytes; `Count` does not take part.
bool SameDeviceAddress(const TDeviceAddress& a, const TDeviceAddress& b);
// The bytes are n, 0, 0, 0 (n taken as an 8-bit value).
bool DeviceAddressIs(const TDeviceAddress& address, int n);

// The address forms ("kind") that the device families use.
enum DeviceAddressKind : int {
    kAddrDecimal = 2,     // "4660": high and low byte of a number 4..65535
    kAddrRz64 = 3,        // "111122223333" or "11112222-3333": one byte per group of four
    kAddrDashed = 5,      // "0102-3": two two-digit numbers, "-", a number
    kAddrThermostat = 6,  // "0305": two two-digit numbers
};

// The address of a text, with `type` as its interface. A blank text gives Type 4, Count 0.
// A text that cannot be read gives no result, so that the caller's record stays as it was, and
// `refusal` receives the text of the error box that the calling dialog shows
// ("Adresse muss zwischen 4 und 65535 liegen" ...).
std::optional<TDeviceAddress> ParseDeviceAddress(int kind, int type, const QString& text,
                                                 QString* refusal = nullptr);
// The display text of an address; an unknown kind gives the empty text.
QString FormatDeviceAddress(int kind, const TDeviceAddress& address);
// '1111 2222-3333' -> '111122223333'; shorter texts and texts of exactly 12 digits unchanged.
QString CompactAddressText(const QString& text);
// '111122223333' -> '1111 2222-3333'; any text that is not exactly 12 characters unchanged.
QString GroupAddressText(const QString& text);
