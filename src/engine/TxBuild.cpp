// The building of an output object's telegram data: texts, numbers by type, states with the
// translation list, the shutter's and awning's phases, timed switches and one-shot objects.
#include "engine/TxBuild.h"

#include <algorithm>

#include "model/Convert.h"
#include "model/DeviceModels.h"
#include "model/Items.h"
#include "model/ListHelpers.h"

namespace {
constexpr int kWordChannelsTextRoom = 35;
constexpr uint8_t kCmdTimed = 57;  // 25 or 32: a switching command with a run time
constexpr uint8_t kCmdAwningBack = 56;
constexpr uint8_t kCmdShutterDown = 16;
constexpr uint8_t kCmdShutterUp = 0;
constexpr int16_t kShutterFirstPhase = 99;
constexpr int kTimedPlainSeconds = 4 * 3600 + 15 * 60;  // from 04:15:00 left the plain state goes
constexpr uint8_t kTxCodeSetTemp = 65;

// The run time of a state: the number behind the first character of its value text ("B30").
int stateRunSeconds(const TSendSource& s, int state) {
    const QString text = GetKeyValue(QString::number(state) + QStringLiteral("V:"), s.typeInfo);
    return std::max(0, StrToIntZero(text.mid(1)));
}
uint8_t runTimeCode(const TSendSource& s, int state) {
    return static_cast<uint8_t>(SecondsToTimeCode(stateRunSeconds(s, state)));
}
TDateTime runTimeEnd(const TSendSource& s, int state, TDateTime now) {
    return now + static_cast<double>(stateRunSeconds(s, state)) / kSecsPerDay;
}
// The time code of what is left until `until`: whole seconds plus one.
uint8_t timeCodeUntil(TDateTime until, TDateTime now) {
    const int64_t s = std::max<int64_t>(0, WholeSecondsBetween(now, until)) + 1;
    return static_cast<uint8_t>(SecondsToTimeCode(static_cast<int>(std::min<int64_t>(s, 1 << 20))));
}
// A translation-list entry read as a number (0 when the state has no entry).
uint8_t translatedState(const QStringList& list, int f) {
    if (f < 0 || f >= list.size()) return 0;
    return static_cast<uint8_t>(StrToIntZero(list[f].trimmed()) & 0xFF);
}
uint8_t lo(int32_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}
TSendData sending(std::vector<uint8_t> data, int extension) {
    TSendData d;
    d.data = std::move(data);
    d.extension = extension;
    return d;
}

TSendData textData(const TSendSource& s) {
    int E = static_cast<int>(s.text.size());
    if (s.type == DeviceCode::WordChannels) E = std::min(E, kWordChannelsTextRoom);
    std::vector<uint8_t> data(1, 0);
    data.insert(data.end(), s.text.begin(), s.text.begin() + E);
    return sending(std::move(data), E);
}

// Numbers: the command byte and one extension byte carry the value; the third byte is 0.
TSendData numberData(const TSendSource& s, TDateTime now) {
    const int32_t v = s.value;
    std::vector<uint8_t> data(3, 0);
    if (s.type == DeviceCode::AckedChannelsC || s.type == DeviceCode::ByteNumber) {
        data[1] = lo(v);
    } else if (HasDeviceTrait(s.type, DeviceTrait::ChannelUnit)) {
        data[0] = lo(v / 256);
        data[1] = lo(v);
    } else if (HasDeviceTrait(s.type, DeviceTrait::DimmingCommand) && v < 256) {
        // A level below 256 goes in the command byte, with the dimming speed when one is asked.
        TSendData d = sending(std::move(data), 0);
        d.data[0] = lo(v);
        if (s.dimRequest) {
            d.data[0] = lo(v | 32);
            d.data[1] = lo(s.dimSpeed);
            d.extension = 1;
            d.dimming = true;
            d.until = now;
        }
        d.dimRequestDone = true;
        return d;
    } else if (IsRoomController(s.type)) {
        TSendData d;
        d.setTemperature = std::array<uint8_t, 2>{
            kTxCodeSetTemp, static_cast<uint8_t>(RoundToInt32(s.real * 2) & 0xFF)};
        return d;
    } else {
        data[0] = lo(v);
        data[1] = lo(v / 256);
    }
    return sending(std::move(data), 2);
}

TSendData awningData(const TSendSource& s, int f, TDateTime now) {
    TSendData d = sending({0, 0}, 1);
    if (s.moving || f == 1) {
        d.moving = false;
        d.data[0] = kCmdAwningBack;
        d.data[1] = runTimeCode(s, f == 1 ? 1 : f + 1);
    } else {
        d.data[0] = kCmdTimed;
        d.data[1] = runTimeCode(s, 1);
        if (f > 1) {
            d.moving = true;
            d.until = runTimeEnd(s, 1, now);
        }
    }
    return d;
}

// A shutter to an intermediate position runs down for the full time, then back for the target's.
TSendData shutterData(const TSendSource& s, int f, TDateTime now) {
    TSendData d = sending({0, 0}, 0);
    if (s.moving) {
        d.moving = false;
        if (f == 0) {
            d.data[0] = kCmdShutterDown;
        } else if (f >= 2 && s.dimSpeed == kShutterFirstPhase) {
            // The first run ended at the stop: the second runs back for the target's time.
            d.dimSpeed = 0;
            d.until = runTimeEnd(s, f + 1, now);
            d.moving = true;
            d.data[0] = kCmdShutterUp;
        } else {
            d.data[0] = kCmdShutterUp;
        }
    } else {
        d.moving = true;
        d.until = runTimeEnd(s, 1, now);
        d.data[0] = f == 1 ? kCmdShutterUp : kCmdShutterDown;
        if (f > 1) d.dimSpeed = kShutterFirstPhase;
    }
    return d;
}

TSendData stateData(const TSendSource& s, TDateTime now) {
    const int f = s.state;
    if (HasDeviceTrait(s.type, DeviceTrait::StateExtension))
        return sending({0, s.translations ? translatedState(*s.translations, f) : lo(f)}, 1);
    if (s.translations) return sending({translatedState(*s.translations, f), 0}, 0);
    if (s.type == DeviceCode::AwningShutterControl) return awningData(s, f, now);
    if (s.type == DeviceCode::ShutterControl) return shutterData(s, f, now);
    if (s.type == DeviceCode::ResidualCurrentBreaker) {
        if (f == 0) return {};
        return sending({14, 7, lo(s.deviceByte), 0}, 2);
    }
    if (s.timed && s.fourGroupSystem) {
        if (WholeSecondsBetween(now, s.until) >= kTimedPlainSeconds) return sending({lo(f), 0}, 0);
        return sending({kCmdTimed, timeCodeUntil(s.until, now)}, 1);
    }
    if (s.type == DeviceCode::SignalGenerator || s.type == DeviceCode::AlarmDialer) {
        if (f < 1) return {};
        TSendData d = sending({lo(f), 0}, 0);
        d.fallsBack = true;
        return d;
    }
    return sending({lo(f), 0}, 0);
}
}  // namespace

uint16_t SecondsToTimeCode(int seconds) {
    if (seconds <= 0) return 0;
    const int64_t q = 4LL * seconds;
    for (int e = 0; e <= 12; ++e)
        for (int m = 0; m <= 15; ++m)
            if ((int64_t{m} << e) >= q) return static_cast<uint16_t>(e * 16 + m);
    return 0xCF;
}

TSendData BuildSendData(const TSendSource& source, TDateTime now) {
    if (source.kind == kArtText) return textData(source);
    if (source.kind == kArtStates) return stateData(source, now);
    return numberData(source, now);
}
