// The decode of a received telegram on its own, without a run: from the frame's bytes and what
// the object is to the value and the effects the dispatcher is asked to carry out.
#include <gtest/gtest.h>

#include "TransferFixture.h"
#include "engine/RxDecode.h"
#include "model/DeviceModels.h"

namespace {

// Source address of every radioFrame built here; kwdFrame frames do not take it.
constexpr std::array<uint8_t, 3> kAdr{0x12, 0x34, 0x56};

// Only type, kind, sensorKind and typ are set here; tests set maxState, stateCount, current or
// translations on the result afterwards.
TDecodeTarget target(int32_t type, char kind, int sensorKind = 0, const char* typ = "Zahl") {
    return TDecodeTarget{.type = type, .kind = kind, .sensorKind = sensorKind, .typ = typ};
}

// What each device code asks for beside its value.
TEST(RxDecode, EffectsByDeviceCode) {
    // An empty optional means the decode must report no such effect; value, ack, rain and
    // weakBattery are compared as optionals, so absent differs from zero or false.
    struct Row {
        const char* what;
        TDecodeTarget o;
        QByteArray frame;
        bool status;
        std::optional<int32_t> value;
        bool clearsError;
        std::optional<std::array<uint8_t, 2>> ack;
        std::optional<int> rain;
        bool thermostatMessage, thermostatRefused;
        std::optional<bool> weakBattery;
    };
    // P0 0x41 has bit 6 set: sensor kind 1 gets the acknowledgement {137, 1}, while kind 2 gets
    // neither value nor acknowledgement. The rain counter is (P6 div 16)*256 + (P5 and 15)*16 +
    // (P5 div 16): P5 0x21, P6 0x10 gives 256 + 16 + 2 = 0x112. The 0x40 in the sensor-line family
    // byte is the battery bit. The breaker's 4 becomes value 1.
    const Row rows[] = {
        {"channel command asking for an acknowledgement",
         target(DeviceCode::AckedChannelsB, 'Z', 1),
         radioFrame(2, 0x41, kAdr, {7}),
         false,
         7,
         false,
         std::array<uint8_t, 2>{137, 1},
         {},
         false,
         false,
         {}},
        {"channel command of another channel",
         target(DeviceCode::AckedChannelsB, 'Z', 2),
         radioFrame(2, 0x41, kAdr, {7}),
         false,
         {},
         false,
         {},
         {},
         false,
         false,
         {}},
        {"a channel status answer clears the error even without a value",
         target(DeviceCode::AckedChannelsA, 'U'),
         radioFrame(2, 0xC0, kAdr, {1}),
         true,
         {},
         true,
         {},
         {},
         false,
         false,
         {}},
        {"rain amount feeds the counter and sets nothing",
         target(DeviceCode::WeatherSensor, 'Z', 0, "Regenmenge"),
         radioFrame(2, 0, kAdr, {0, 0, 0, 0, 0x21, 0x10}),
         false,
         {},
         false,
         {},
         0x112,
         false,
         false,
         {}},
        {"a thermostat report goes to the thermostat traffic",
         target(DeviceCode::RoomController, 'Z'),
         radioFrame(9, 160, kAdr, {1, 2, 3, 4}),
         false,
         {},
         false,
         {},
         {},
         true,
         false,
         false},
        {"a refused thermostat telegram",
         target(DeviceCode::RoomController, 'Z'),
         radioFrame(9, 196, kAdr, {}),
         true,
         {},
         false,
         {},
         {},
         false,
         true,
         false},
        {"a sensor-line reading with the battery bit",
         target(DeviceCode::WaterSensor, 'Z'),
         kwdFrame(0x40 | 35, {160, 5}),
         false,
         5,
         true,
         {},
         {},
         false,
         false,
         true},
        {"the fill-level meter's battery bit is in P1",
         target(DeviceCode::FillLevelMeter, 'Z'),
         radioFrame(2, 0, kAdr, {0x40, 9}),
         false,
         9,
         false,
         {},
         {},
         false,
         false,
         true},
        {"a sender clears the error",
         target(450, 'Z'),
         radioFrame(1, 160, kAdr, {12}),
         false,
         12,
         true,
         {},
         {},
         false,
         false,
         {}},
        {"the breaker's reading leaves the error mark",
         target(DeviceCode::ResidualCurrentBreaker, 'U'),
         kwdFrame(39, {160, 4}),
         false,
         1,
         false,
         {},
         {},
         false,
         false,
         false},
    };
    // Every row must decode without a drop; each failure message names the row's description.
    for (const Row& r : rows) {
        const TDecodeResult d = DecodeTelegram(parsed(r.frame), r.o, r.status);
        EXPECT_TRUE(d.drop.isEmpty()) << r.what << ": " << d.drop.toStdString();
        EXPECT_EQ(d.value, r.value) << r.what;
        EXPECT_EQ(d.clearsError, r.clearsError) << r.what;
        EXPECT_EQ(d.acknowledge, r.ack) << r.what;
        EXPECT_EQ(d.rainReading, r.rain) << r.what;
        EXPECT_EQ(d.thermostatMessage, r.thermostatMessage) << r.what;
        EXPECT_EQ(d.thermostatRefused, r.thermostatRefused) << r.what;
        EXPECT_EQ(d.weakBattery, r.weakBattery) << r.what;
    }
}

// A dropped telegram names why and carries no value; a contact is still a contact.
TEST(RxDecode, DropsNameTheirReason) {
    // With maxState 1, a received 2 lies beyond the target's states and is dropped as "Wert 2".
    TDecodeTarget states = target(DeviceCode::ByteReading, 'U');
    states.maxState = 1;
    struct Row {
        TDecodeTarget o;
        QByteArray frame;
        const char* drop;
    };
    // A single data byte is too short for the signed channels. A digit nibble above 9, 0x1A and
    // 0x0B here, is dropped as "Ziffern".
    const Row rows[] = {
        {target(DeviceCode::SignedChannels, 'Z', 1), radioFrame(2, 1, kAdr, {5}), "Länge 2"},
        {target(DeviceCode::TemperatureSensor, 'Z'), kwdFrame(34, {160, 0, 0x1A, 0x02}), "Ziffern"},
        {target(DeviceCode::WeatherSensor, 'Z', 0, "Windsensor"),
         radioFrame(2, 0, kAdr, {0, 0, 0x0B, 0x21}), "Ziffern"},
        {states, radioFrame(2, 0, kAdr, {2}), "Wert 2"},
    };
    for (const Row& r : rows) {
        const TDecodeResult d = DecodeTelegram(parsed(r.frame), r.o, false);
        EXPECT_EQ(d.drop, QString::fromUtf8(r.drop));
        EXPECT_FALSE(d.value) << r.drop;
    }
    // The battery bit in the family byte is still reported though the reading is dropped for its
    // length.
    const TDecodeResult shortSensor =
        DecodeTelegram(parsed(kwdFrame(0x40 | 34, {160, 0})), target(552, 'Z'), false);
    EXPECT_EQ(shortSensor.drop, "Länge 2");
    EXPECT_EQ(shortSensor.weakBattery, true);
}

// A two-state sender toggles from the value it is given, and the translation list maps bytes.
TEST(RxDecode, ValuesReadFromTheTarget) {
    // The sender's command 18 toggles: from current 0 it gives 1, from 1 it gives 0.
    TDecodeTarget sender = target(401, 'U');
    sender.stateCount = 2;
    for (int current : {0, 1}) {
        sender.current = current;
        EXPECT_EQ(DecodeTelegram(parsed(radioFrame(1, 160, kAdr, {18})), sender, false).value,
                  1 - current);
    }
    // A LevelStatus status answer of 26 picks index 2, the nearest entry "30". A ByteReading needs
    // an exact match: 20 gives index 1, and 21 gives -1.
    const QStringList list{"10", "20", "30"};
    TDecodeTarget level = target(DeviceCode::LevelStatus, 'Z');
    level.translations = &list;
    EXPECT_EQ(DecodeTelegram(parsed(radioFrame(2, 0xC0, kAdr, {26})), level, true).value, 2);
    TDecodeTarget byte = target(DeviceCode::ByteReading, 'Z');
    byte.translations = &list;
    EXPECT_EQ(DecodeTelegram(parsed(radioFrame(2, 0, kAdr, {20})), byte, false).value, 1);
    EXPECT_EQ(DecodeTelegram(parsed(radioFrame(2, 0, kAdr, {21})), byte, false).value, -1);
}

}  // namespace
