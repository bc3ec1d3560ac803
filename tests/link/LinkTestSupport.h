// Helpers of the transport tests: frames written as hex text, a clock that the pauses move on, a
// fake USB chip and a recorder of the thermostat telegrams the transport reports sent.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "link/CommCon.h"
#include "link/FtdiPort.h"
#include "link/LinkClock.h"
#include "model/DateTime.h"

// "81 05 C9" -> bytes.
inline QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
inline std::string hexOf(QByteArrayView bytes) {
    return bytes.toByteArray().toHex(' ').toUpper().toStdString();
}
// A frame with its checksum filled in: "81 05 C9 ?? 05 01 07" style text with any checksum.
inline QByteArray sealed(const char* text) {
    QByteArray f = hex(text);
    unsigned sum = 0;
    for (int i = 4; i < f.size(); ++i) sum += static_cast<uint8_t>(f[i]);
    f[3] = static_cast<char>(sum & 0xFF);
    return f;
}

// Good telegram k of block b as a unit sends it: 13 bytes with its checksum in place (never 0)
// and a 0x81 among its data, so that a stray's end can fall on a byte that looks like a start
// byte; its source address is 11-b-k. Its bytes are chosen so that no stray of the tests' blocks
// passes a checksum by chance (a frame whose sum holds is a frame to every reader).
inline QByteArray KeyFrame(int block, int k) {
    QByteArray f = hex("81 0B 04 00 01 01 05 00 11 00 00 81 01");
    f[9] = static_cast<char>(block);
    f[10] = static_cast<char>(k);
    unsigned sum = 0;
    for (int i = 4; i < f.size(); ++i) sum += static_cast<uint8_t>(f[i]);
    if ((sum & 0xFF) == 0) {
        f[12] = static_cast<char>(f[12] + 1);
        ++sum;
    }
    f[3] = static_cast<char>(sum & 0xFF);
    return f;
}

// The faces of a stray start byte before good frames, which it takes as its body: its length
// byte alone (type and checksum come from the frames); a header claiming an unchecked radio frame;
// and that header with a byte after it that makes the stray's bytes sum to 0.
enum class StrayForm { LengthOnly, Unchecked, ZeroSum };
constexpr StrayForm kStrayForms[] = {StrayForm::LengthOnly, StrayForm::Unchecked,
                                     StrayForm::ZeroSum};
// The stray of length byte L before `behind`; empty where its header would be a whole frame of
// its own, taking nothing of the frames behind it (no reader can tell that from a unit's frame).
inline QByteArray StrayBefore(StrayForm form, int L, const QByteArray& behind) {
    QByteArray stray = hex("81");
    stray += static_cast<char>(L);
    if (form == StrayForm::LengthOnly) return stray;
    stray += hex("04 00");
    if (form == StrayForm::Unchecked) return L + 2 > stray.size() ? stray : QByteArray();
    if (L + 2 <= stray.size() + 1) return {};
    unsigned sum = 0;
    for (int i = 0; i < L - 3 && i < behind.size(); ++i) sum += static_cast<uint8_t>(behind[i]);
    stray += static_cast<char>((256 - (sum & 0xFF)) & 0xFF);
    return stray;
}

// The thermostat telegrams the transport reported sent, with their interface.
struct TRecordingThermostatSink : TThermostatSentSink {
    std::vector<std::pair<int, TQWLastSentRec>> sent;
    void ThermostatSent(int iface, const TQWLastSentRec& s) override {
        sent.emplace_back(iface, s);
    }
};

// A fixed clock that every blocking pause of the transport moves on by its length, so that
// spacings and time-outs are measured without waiting.
class TSteppedClock {
public:
    explicit TSteppedClock(TDateTime start = EncodeDate(2024, 3, 1) + EncodeTime(12, 0, 0))
        : now_(start) {
        SetFixedNow(now_);
        SetLinkSleeper([this](int ms) {
            slept += ms;
            Advance(ms);
        });
    }
    ~TSteppedClock() {
        SetLinkSleeper({});
        ResetClock();
    }
    void Advance(double ms) {
        now_ += ms / kMSecsPerDay;
        SetFixedNow(now_);
    }
    TDateTime now() const { return now_; }
    int slept = 0;

private:
    TDateTime now_;
};

// The USB chip without hardware: a device list, the bytes written, bytes to be read, the modem
// status and failures to inject. Read is called from the transport's reader thread.
class TFakeFtdiPort : public TFtdiPort {
public:
    std::vector<QString> devices{QStringLiteral("ZBK ZVK 620 PC")};
    uint32_t modem = kModemCts;
    int failOpen = kFtOk, failSetup = kFtOk, failModem = kFtOk, failRead = kFtOk;
    int failWrite = kFtOk;
    int writeLimit = -1;  // bytes accepted per write; -1 all
    QByteArray written;
    int opened = -1;
    int openCalls = 0, purges = 0, resets = 0;

    void Feed(const QByteArray& bytes) {
        std::lock_guard l(m_);
        for (char c : bytes) in_.push_back(static_cast<uint8_t>(c));
        cv_.notify_all();
    }
    QByteArray Written() {
        std::lock_guard l(m_);
        return written;
    }
    void ClearWritten() {
        std::lock_guard l(m_);
        written.clear();
    }

    int DeviceCount(int& count) override {
        count = static_cast<int>(devices.size());
        return kFtOk;
    }
    int DeviceDescription(int index, QString& d) override {
        if (index < 0 || index >= static_cast<int>(devices.size())) return kFtDeviceNotFound;
        d = devices[index];
        return kFtOk;
    }
    int Open(const QString& d, int preferred) override {
        ++openCalls;
        if (failOpen != kFtOk) return failOpen;
        int chosen = -1;
        for (int i = 0; i < static_cast<int>(devices.size()); ++i)
            if (devices[i] == d && (chosen < 0 || i == preferred)) chosen = i;
        if (chosen < 0) return kFtDeviceNotFound;
        opened = chosen;
        return kFtOk;
    }
    int Close() override {
        opened = -1;
        return kFtOk;
    }
    int Reset() override {
        ++resets;
        return kFtOk;
    }
    int PurgeRx() override {
        std::lock_guard l(m_);
        ++purges;
        in_.clear();
        return kFtOk;
    }
    int PurgeTx() override { return kFtOk; }
    int SetBaudRate(int) override { return failSetup; }
    int SetDataCharacteristics(int, int, int) override { return kFtOk; }
    int SetFlowControl(int, uint8_t, uint8_t) override { return kFtOk; }
    int GetModemStatus(uint32_t& s) override {
        if (failModem != kFtOk) return failModem;
        s = modem;
        return kFtOk;
    }
    int Read(uint8_t* buffer, int max, int timeoutMs, int& got) override {
        std::unique_lock l(m_);
        got = 0;
        if (failRead != kFtOk) return failRead;
        cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), [this] { return !in_.empty(); });
        while (got < max && !in_.empty()) {
            buffer[got++] = in_.front();
            in_.pop_front();
        }
        return kFtOk;
    }
    int Write(const uint8_t* buffer, int count, int& w) override {
        std::lock_guard l(m_);
        w = 0;
        if (failWrite != kFtOk) return failWrite;
        w = writeLimit >= 0 ? std::min(count, writeLimit) : count;
        written.append(reinterpret_cast<const char*>(buffer), w);
        return kFtOk;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<uint8_t> in_;
};
