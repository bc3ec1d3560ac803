// A stand-in for the K8055 driver library: the six entries the program binds, on boards that
// live in memory, plus entries through which a test sets inputs and reads what was written.
#include <cstdint>

namespace {
struct Board {
    long digitalOut = 0, analogOut[2] = {0, 0};
    long digitalIn = 0, analogIn[2] = {0, 0};
    long writes = 0;
};
Board boards[4];
int present = 0xF;  // bit a: a board answers at address a
int current = -1;
long opens = 0;
}  // namespace

extern "C" {
long OpenDevice(long a) {
    ++opens;
    if (a < 0 || a > 3 || !(present & (1 << a))) return -1;
    current = static_cast<int>(a);
    return a;
}
void CloseDevice() {
    current = -1;
}
void WriteAllDigital(long d) {
    if (current < 0) return;
    boards[current].digitalOut = d;
    ++boards[current].writes;
}
void OutputAnalogChannel(long ch, long v) {
    if (current < 0 || ch < 1 || ch > 2) return;
    boards[current].analogOut[ch - 1] = v;
    ++boards[current].writes;
}
void ReadAllAnalog(long* a1, long* a2) {
    if (current < 0) return;
    *a1 = boards[current].analogIn[0];
    *a2 = boards[current].analogIn[1];
}
long ReadAllDigital() {
    return current < 0 ? 0 : boards[current].digitalIn;
}

// The test's side.
void StubReset(int presentMask) {
    for (Board& b : boards) b = Board{};
    present = presentMask;
    current = -1;
    opens = 0;
}
void StubSetInputs(int a, long digital, long analog1, long analog2) {
    boards[a].digitalIn = digital;
    boards[a].analogIn[0] = analog1;
    boards[a].analogIn[1] = analog2;
}
long StubDigitalOut(int a) {
    return boards[a].digitalOut;
}
long StubAnalogOut(int a, int ch) {
    return boards[a].analogOut[ch - 1];
}
long StubWrites(int a) {
    return boards[a].writes;
}
}
