// libK8055d.so: the driver library of the K8055 boards over hidapi, with the six entries the
// program binds (OpenDevice, CloseDevice, WriteAllDigital, OutputAnalogChannel, ReadAllAnalog,
// ReadAllDigital). The last board opened is the current one, as the entries name no board.
#include <hidapi.h>

#include <array>
#include <cstdint>
#include <mutex>

#include "link/K8055Reports.h"

namespace {
struct Board {
    hid_device* dev = nullptr;
    uint8_t digital = 0, analog1 = 0, analog2 = 0;
    std::array<uint8_t, kK8055ReportBytes> lastInput{};
};
std::mutex lock;
std::array<Board, 4> boards;
int current = -1;
bool initialised = false;

void writeOutputs(Board& b) {
    const auto report = K8055OutputReport(b.digital, b.analog1, b.analog2);
    unsigned char buf[kK8055ReportBytes + 1] = {0};  // report id 0 first
    for (int i = 0; i < kK8055ReportBytes; ++i) buf[i + 1] = report[i];
    hid_write(b.dev, buf, sizeof buf);
}

// The newest input report: the board sends them continuously, older ones are skipped.
void readInputs(Board& b) {
    unsigned char buf[kK8055ReportBytes];
    int n = hid_read_timeout(b.dev, buf, sizeof buf, 50);
    while (n == kK8055ReportBytes) {
        for (int i = 0; i < kK8055ReportBytes; ++i) b.lastInput[i] = buf[i];
        n = hid_read_timeout(b.dev, buf, sizeof buf, 0);
    }
}

Board* currentBoard() {
    return current >= 0 && boards[current].dev ? &boards[current] : nullptr;
}
}  // namespace

extern "C" {

long OpenDevice(long address) {
    std::lock_guard l(lock);
    if (address < 0 || address > 3) return -1;
    if (!initialised) {
        if (hid_init() != 0) return -1;
        initialised = true;
    }
    Board& b = boards[address];
    if (!b.dev) b.dev = hid_open(kK8055Vendor, K8055ProductId(address), nullptr);
    if (!b.dev) return -1;
    current = static_cast<int>(address);
    return address;
}

void CloseDevice() {
    std::lock_guard l(lock);
    for (Board& b : boards) {
        if (b.dev) hid_close(b.dev);
        b = Board{};
    }
    current = -1;
}

void WriteAllDigital(long data) {
    std::lock_guard l(lock);
    if (Board* b = currentBoard()) {
        b->digital = static_cast<uint8_t>(data);
        writeOutputs(*b);
    }
}

void OutputAnalogChannel(long channel, long data) {
    std::lock_guard l(lock);
    Board* b = currentBoard();
    if (!b || channel < 1 || channel > 2) return;
    (channel == 1 ? b->analog1 : b->analog2) = static_cast<uint8_t>(data);
    writeOutputs(*b);
}

void ReadAllAnalog(long* data1, long* data2) {
    std::lock_guard l(lock);
    Board* b = currentBoard();
    if (!b) return;
    readInputs(*b);
    const auto a = K8055AnalogInputs(b->lastInput);
    if (data1) *data1 = a[0];
    if (data2) *data2 = a[1];
}

long ReadAllDigital() {
    std::lock_guard l(lock);
    Board* b = currentBoard();
    if (!b) return 0;
    readInputs(*b);
    return K8055DigitalInputs(b->lastInput);
}
}
