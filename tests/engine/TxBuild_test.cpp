// The building of an output object's telegram data on its own, without a run: from what the
// object holds to the bytes sent and the changes the send loop is asked to make to the object.
#include <gtest/gtest.h>

#include "engine/TxBuild.h"
#include "model/DeviceModels.h"
#include "model/Items.h"

namespace {

constexpr TDateTime kNow = 46000.5;
constexpr double kSecond = 1.0 / kSecsPerDay;
constexpr int32_t kDimmer = 221;  // the first of the dimming actors

TSendSource source(int32_t type, char kind, int32_t value) {
    TSendSource s;
    s.type = type;
    s.kind = kind;
    s.value = value;
    s.real = value;
    s.state = static_cast<int16_t>(value);
    return s;
}
TSendSource with(TSendSource s, void (*change)(TSendSource&)) {
    change(s);
    return s;
}
// The bytes that go out: the command byte and the extension bytes.
std::vector<uint8_t> sent(const TSendData& d) {
    if (d.extension < 0) return {};
    std::vector<uint8_t> bytes = d.data;
    bytes.resize(static_cast<size_t>(d.extension) + 1, 0);
    return bytes;
}

// The bytes of each kind and type, and which of them ask for a change of the object beside.
TEST(TxBuild, BytesAndChangesByTypeAndKind) {
    struct Row {
        const char* what;
        TSendSource s;
        std::vector<uint8_t> bytes;  // empty: nothing is sent
        std::optional<bool> moving = {};
        std::optional<double> untilSeconds = {};  // from now
        std::optional<int16_t> dimSpeed = {};
        bool dimming = false, dimRequestDone = false, fallsBack = false;
    };
    const Row rows[] = {
        {"a switch sends its state", source(DeviceCode::SwitchSocket, kArtStates, 1), {1}},
        {"a level of a dimmer with its speed starts the dimming now",
         with(source(kDimmer, kArtNumber, 9),
              [](TSendSource& s) {
                  s.dimRequest = true;
                  s.dimSpeed = 10;
              }),
         {0x29, 0x0A},
         {},
         0.0,
         {},
         true,
         true,
         false},
        {"a dimmer level without speed only clears the request",
         source(kDimmer, kArtNumber, 9),
         {0x09},
         {},
         {},
         {},
         false,
         true,
         false},
        {"a dimmer value from 256 goes as two bytes and keeps the request",
         with(source(kDimmer, kArtNumber, 300), [](TSendSource& s) { s.dimRequest = true; }),
         {0x2C, 0x01, 0x00}},
        {"a byte number in the first extension byte",
         source(DeviceCode::ByteNumber, kArtNumber, 0x1234),
         {0x00, 0x34, 0x00}},
        {"a unit channel high byte first",
         source(DeviceCode::WordChannels, kArtNumber, 0x1234),
         {0x12, 0x34, 0x00}},
        {"a shutter to the middle runs down for the full time first",
         with(source(DeviceCode::ShutterControl, kArtStates, 2),
              [](TSendSource& s) { s.typeInfo = "1V:B20;3V:B10"; }),
         {16},
         true,
         20.0,
         int16_t{99}},
        {"then back up for the target's time",
         with(source(DeviceCode::ShutterControl, kArtStates, 2),
              [](TSendSource& s) {
                  s.typeInfo = "1V:B20;3V:B10";
                  s.moving = true;
                  s.dimSpeed = 99;
              }),
         {0},
         true,
         10.0,
         int16_t{0}},
        {"and stops",
         with(source(DeviceCode::ShutterControl, kArtStates, 2),
              [](TSendSource& s) { s.moving = true; }),
         {0},
         false},
        {"an awning to a stop runs out with the first state's time",
         with(source(DeviceCode::AwningShutterControl, kArtStates, 2),
              [](TSendSource& s) { s.typeInfo = "1V:B30;3V:B12"; }),
         {57, 0x3F},
         true,
         30.0},
        {"and back with the stop's time",
         with(source(DeviceCode::AwningShutterControl, kArtStates, 2),
              [](TSendSource& s) {
                  s.typeInfo = "1V:B30;3V:B12";
                  s.moving = true;
              }),
         {56, 0x2C},
         false},
        {"a signal transmitter sends once and falls back",
         source(DeviceCode::SignalGenerator, kArtStates, 3),
         {3},
         {},
         {},
         {},
         false,
         false,
         true},
        {"its state 0 sends nothing", source(DeviceCode::SignalGenerator, kArtStates, 0), {}},
        {"a disconnector's state 0 sends nothing",
         source(DeviceCode::ResidualCurrentBreaker, kArtStates, 0),
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const TSendData d = BuildSendData(row.s, kNow);
        EXPECT_EQ(sent(d), row.bytes);
        EXPECT_EQ(d.moving, row.moving);
        ASSERT_EQ(d.until.has_value(), row.untilSeconds.has_value());
        if (d.until) {
            EXPECT_NEAR((*d.until - kNow) / kSecond, *row.untilSeconds, 1e-3);
        }
        EXPECT_EQ(d.dimSpeed, row.dimSpeed);
        EXPECT_EQ(d.dimming, row.dimming);
        EXPECT_EQ(d.dimRequestDone, row.dimRequestDone);
        EXPECT_EQ(d.fallsBack, row.fallsBack);
        EXPECT_FALSE(d.setTemperature.has_value());
    }
}

// A room controller's number is no telegram of the send loop: it names the set temperature in
// half degrees for the thermostat traffic.
TEST(TxBuild, RoomControllerNamesTheSetTemperature) {
    TSendSource s = source(DeviceCode::RoomController, kArtNumber, 1);
    s.real = 21.5;
    const TSendData d = BuildSendData(s, kNow);
    EXPECT_LT(d.extension, 0);
    EXPECT_EQ(d.setTemperature, (std::array<uint8_t, 2>{65, 43}));
}

// A timed switch of the four-group system sends its run time while less than 04:15:00 is left;
// elsewhere it sends its plain state.
TEST(TxBuild, TimedSwitchByTimeLeft) {
    struct Row {
        double secondsLeft;
        bool fourGroup;
        std::vector<uint8_t> bytes;
    } const rows[] = {{600, true, {57, 0x8A}}, {5 * 3600, true, {1}}, {600, false, {1}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.secondsLeft);
        TSendSource s = source(DeviceCode::SwitchSocket, kArtStates, 1);
        s.timed = true;
        s.fourGroupSystem = row.fourGroup;
        s.until = kNow + row.secondsLeft * kSecond;
        EXPECT_EQ(sent(BuildSendData(s, kNow)), row.bytes);
    }
}

// Texts: command 0 and the characters; the word-channel unit takes at most 35.
TEST(TxBuild, TextLengths) {
    TSendSource s = source(DeviceCode::WordChannels, kArtText, 0);
    s.text = QByteArray(40, 'x');
    EXPECT_EQ(BuildSendData(s, kNow).extension, 35);
    s.type = DeviceCode::SwitchSocket;
    const TSendData d = BuildSendData(s, kNow);
    EXPECT_EQ(d.extension, 40);
    EXPECT_EQ(d.data.front(), 0);
}

}  // namespace
