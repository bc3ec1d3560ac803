// Receive-side cost: a 1 MB stream of mixed frames with 10% noise, read in chunks as the USB
// reader delivers them, cut by the reassembly buffer and decoded by the frame parser; the same
// frames as LAN entries.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QRandomGenerator>

#include "link/Frames.h"
#include "link/RxBuffers.h"

namespace {

// 1 << 20 is 1,048,576 bytes.
constexpr int kStreamBytes = 1 << 20;

// One frame is the start byte, a length byte equal to the body size, the body, and whatever
// SealFrame adds; the first kind has an 11-byte body, so its length byte is 11.
QByteArray frame(QRandomGenerator& rng) {
    // A mix of what a house sends: switch and sensor telegrams, thermostat reports, KWD
    // sensors and unit replies.
    static const char* const kinds[] = {
        "04 00 01 01 05 01 11 22 33 00 07",          "04 00 83 09 20 01 03 05 07 09 0A 0B",
        "04 00 40 23 10 01 41 42 43 44 45",          "C9 00 01 02 1F 04 39 00 00 2A 00 77",
        "04 00 01 49 20 01 03 05 07 09 0A 0B 0C 0D", "04 00 01 01 05 01 A5 CE AA 00 E7 01",
    };
    QByteArray body = QByteArray::fromHex(QByteArray(kinds[rng.bounded(6)]).replace(' ', ""));
    // A random last body byte makes frames of the same kind differ from one another.
    body[body.size() - 1] = char(rng.bounded(256));
    QByteArray f;
    f.append(char(kFrameStart));
    f.append(char(body.size()));
    f += body;
    SealFrame(f);
    return f;
}

const QByteArray& mixedStream() {
    // Built once per process with the fixed seed 42, so every benchmark and iteration reads the
    // same bytes.
    static const QByteArray stream = [] {
        QRandomGenerator rng(42);
        QByteArray s;
        s.reserve(kStreamBytes + 64);
        while (s.size() < kStreamBytes) {
            // About one step in ten adds noise of 8 to 19 bytes, because bounded(8, 20) excludes
            // 20.
            if (rng.bounded(10) == 0) {
                // Noise: as many bytes as a frame, any values (start bytes included).
                for (int i = rng.bounded(8, 20); i > 0; --i) s.append(char(rng.bounded(256)));
            } else {
                s += frame(rng);
            }
        }
        // Cuts the overshoot of the last step, which can end the stream partway through a frame,
        // so that exactly kStreamBytes remain.
        s.truncate(kStreamBytes);
        return s;
    }();
    return stream;
}

void BM_UsbStreamCutAndParse(benchmark::State& state) {
    const QByteArray& stream = mixedStream();
    const int chunk = static_cast<int>(state.range(0));
    int64_t frames = 0, bad = 0;
    for (auto _ : state) {
        TUsbRxBuffer buf;
        std::array<uint8_t, 256> out{};
        TCutReport report;
        for (int pos = 0; pos < stream.size();) {
            const int n = std::min<int>(chunk, stream.size() - pos);
            // pos moves on by what Append returns, so any part of the chunk that Append does not
            // take is offered again on the next pass.
            pos += buf.Append(std::span(reinterpret_cast<const uint8_t*>(stream.data()) + pos, n));
            // Every frame Cut can produce is taken before the next chunk is appended; the loop
            // stops when Cut returns a negative length.
            for (int L; (L = buf.Cut(out, report)) >= 0;) {
                const TReceivedTelegram t =
                    ParseFrame(0, QByteArrayView(reinterpret_cast<const char*>(out.data()), L));
                benchmark::DoNotOptimize(t);
                ++frames;
                bad += t.Result < 0;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    // Totals divided by the iterations give the frames and failed parses for one pass over the
    // stream.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
    state.counters["bad"] = benchmark::Counter(static_cast<double>(bad) / state.iterations());
}
BENCHMARK(BM_UsbStreamCutAndParse)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_LanEntriesTakeAndParse(benchmark::State& state) {
    QRandomGenerator rng(7);
    std::vector<QByteArray> bodies;
    int64_t bytes = 0;
    while (bytes < kStreamBytes) {
        // mid(2) drops the start and length bytes; adding 2 back makes the byte count comparable
        // with the USB benchmark.
        bodies.push_back(frame(rng).mid(2));
        bytes += bodies.back().size() + 2;
    }
    for (auto _ : state) {
        TLanRxBuffer lan;
        std::array<uint8_t, 256> out{};
        TCutReport report;
        bool beep = false;
        int src = 0;
        for (size_t i = 0; i < bodies.size(); ++i) {
            // Sources cycle from 1001 to 1016, and each entry is taken right after it is appended,
            // so Take sets the src that ParseFrame receives.
            lan.AppendFrame(1001 + static_cast<int>(i % 16), bodies[i]);
            const int L = lan.Take(out, src, report, beep);
            benchmark::DoNotOptimize(
                ParseFrame(src, QByteArrayView(reinterpret_cast<const char*>(out.data()), L)));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LanEntriesTakeAndParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
