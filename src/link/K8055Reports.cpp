// The K8055 board's HID reports: the output report and the inputs of an input report.
#include "link/K8055Reports.h"

namespace {
// Input k (1 to 5) is bit kInputBits[k - 1] of report byte 0.
constexpr int kInputBits[5] = {4, 5, 0, 6, 7};
}  // namespace

uint16_t K8055ProductId(int address) {
    return static_cast<uint16_t>(kK8055ProductBase + (address & 3));
}

std::array<uint8_t, kK8055ReportBytes> K8055OutputReport(uint8_t digital, uint8_t analog1,
                                                         uint8_t analog2) {
    return {kK8055CmdSetOutputs, digital, analog1, analog2, 0, 0, 0, 0};
}

uint8_t K8055DigitalInputs(std::span<const uint8_t, kK8055ReportBytes> report) {
    uint8_t out = 0;
    for (int k = 0; k < 5; ++k)
        if (report[0] & (1u << kInputBits[k])) out |= static_cast<uint8_t>(1u << k);
    return out;
}

std::array<uint8_t, 2> K8055AnalogInputs(std::span<const uint8_t, kK8055ReportBytes> report) {
    return {report[2], report[3]};
}
