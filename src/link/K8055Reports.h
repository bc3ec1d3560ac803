// The HID reports of the K8055 experiment board: what the board's driver library writes and
// reads on USB. Bytes in, bytes out; the library (drivers/K8055d.cpp) moves them with hidapi.
#pragma once

#include <array>
#include <cstdint>
#include <span>

constexpr uint16_t kK8055Vendor = 0x10CF;
// Board address 0 to 3 (the jumpers SK5 and SK6) is added to the product id.
constexpr uint16_t kK8055ProductBase = 0x5500;
constexpr int kK8055ReportBytes = 8;
constexpr uint8_t kK8055CmdSetOutputs = 5;

uint16_t K8055ProductId(int address);
// Digital outputs and both analog outputs in one report: 05, digital, analog 1, analog 2, 0 ...
std::array<uint8_t, kK8055ReportBytes> K8055OutputReport(uint8_t digital, uint8_t analog1,
                                                         uint8_t analog2);
// The five digital inputs of an input report as bits 0 to 4 (inputs 1 to 5). The board reports
// them in byte 0 as bit 4 input 1, bit 5 input 2, bit 0 input 3, bit 6 input 4, bit 7 input 5.
uint8_t K8055DigitalInputs(std::span<const uint8_t, kK8055ReportBytes> report);
// The analog inputs of an input report: bytes 2 and 3.
std::array<uint8_t, 2> K8055AnalogInputs(std::span<const uint8_t, kK8055ReportBytes> report);
