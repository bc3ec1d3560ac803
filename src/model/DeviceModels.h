// The device type codes (a device's `DID`, a module's `MID`, an object's `ModType` and a telegram's
// kind) and the device families, each named once, with the questions every layer asks of them.
#pragma once

#include <cstdint>
#include <limits>

// One name per device type code. The catalogue (model/Catalogue.cpp) gives the models behind them.
namespace DeviceCode {
// The channel units below 200 have no catalogue row; they are known by how they report.
inline constexpr int32_t AckedChannelsA = 2;  // channel readings; a command may ask for an ack
inline constexpr int32_t AckedChannelsB = 3;
inline constexpr int32_t AckedChannelsC = 4;   // numbers go out in the first extension byte
inline constexpr int32_t ByteReading = 7;      // one byte, through the translation list
inline constexpr int32_t LevelStatus = 8;      // its status answer is a level
inline constexpr int32_t WordChannels = 9;     // 16-bit readings by channel; texts of 35 characters
inline constexpr int32_t ByteNumber = 20;      // numbers go out in the first extension byte
inline constexpr int32_t SignedChannels = 21;  // signed 16-bit readings by channel
inline constexpr int32_t SignedChannelStates = 26;  // ... whose status answer carries states
// code                                   model
inline constexpr int32_t SwitchSocket = 201;  // switching socket: data 1 goes out as 0x11
inline constexpr int32_t FlushSwitch = 202;
inline constexpr int32_t SurfaceSwitch = 204;
inline constexpr int32_t SurfaceSwitch4 = 205;  // four channels
inline constexpr int32_t DinRailSwitch = 207;
inline constexpr int32_t SoundRecorder = 217;
inline constexpr int32_t SignalGenerator = 218;
inline constexpr int32_t LedPlugLight = 219;
inline constexpr int32_t StandardReceiver = 239;
inline constexpr int32_t AwningShutterControl = 251;  // awning and shutter control
inline constexpr int32_t ShutterControl = 252;
inline constexpr int32_t RoomController = 301;  // thermostat with its data record
inline constexpr int32_t RemoteControl = 401;
inline constexpr int32_t FlushSenderA = 409;  // flush-mounted senders
inline constexpr int32_t FlushSenderB = 410;
inline constexpr int32_t PhoneRemoteControl = 419;
inline constexpr int32_t DoorWindowSender = 420;  // door and window contact on the radio line
inline constexpr int32_t ProximitySensor = 437;
inline constexpr int32_t DoorbellButton = 438;
inline constexpr int32_t StandardSender = 439;
inline constexpr int32_t TempHumiditySensor = 551;
inline constexpr int32_t TemperatureSensor = 552;
inline constexpr int32_t WaterSensor = 553;
inline constexpr int32_t SmokeDetector = 554;
inline constexpr int32_t DoorWindowContact = 555;
inline constexpr int32_t ContactSensor = 556;  // a contact reporting like the door contact
inline constexpr int32_t GasSensor = 557;
inline constexpr int32_t ResidualCurrentBreaker = 565;  // residual-current disconnector
inline constexpr int32_t WeatherSensor = 707;           // weather station with its data record
inline constexpr int32_t AlarmDialer = 711;
inline constexpr int32_t FillLevelMeter = 801;
inline constexpr int32_t UsbBoard = 1071;       // K8055 board
inline constexpr int32_t DataSensorA = 2005;    // sensors that carry two data words
inline constexpr int32_t SlowShutterA = 2017;   // shutter actors of the long movement
inline constexpr int32_t TimedShutterA = 2018;  // shutter actors with a movement timer
inline constexpr int32_t SlowShutterB = 2025;   // also kept as number type 92 in history
inline constexpr int32_t TimedShutterB = 2027;
inline constexpr int32_t DataSensorB = 2051;
inline constexpr int32_t SlowShutterC = 2402;
}  // namespace DeviceCode

// Families (`MSysT` of a module, the catalogue's family column).
namespace DeviceFamily {
inline constexpr int16_t Rz64 = 1;
inline constexpr int16_t Kwd = 2;
inline constexpr int16_t Tqw = 3;
inline constexpr int16_t Weather = 39;
inline constexpr int16_t Dialer = 50;
inline constexpr int16_t K8055 = 71;
inline constexpr int16_t Lvm7 = 801;
inline constexpr int16_t Infrared = 30001;   // served by the infrared unit, not by radio
inline constexpr int16_t Appliance = 31000;  // home appliances
}  // namespace DeviceFamily

// The ranges of codes that share a trait, as one table; the predicates below read it.
enum class DeviceTrait : uint8_t {
    Dimmer,           // dimming actors
    DimmingCommand,   // numbers go out as a dimming level
    DimmerDisplay,    // the actor dialog offers how the dimmer's object shows
    Shutter,          // macro statements drive it up and down
    MovementTimer,    // a new state cancels its running movement
    RemoteSender,     // hand-held and wall senders
    MultiKeySender,   // senders of several keys, one object per key
    TwilightToPhone,  // twilight, rain, temperature and telephone senders: their own send mode
    KwdSensor,        // the sensors reporting on the KWD line
    WatchedSensor,    // KWD sensors reported when silent too long
    ChangeReport,     // KWD sensors that report changes only
    DataWords,        // modules whose devices keep data words in the project file
    DataWordsBoth,    // ... both data words
    ChannelUnit,      // the units below 200: numbers go out high byte first
    StateExtension,   // a state goes out in the extension byte, behind command 0
    Uncounted,        // boards and the 2000 series: not in the receive statistics
};

struct TDeviceTraitRange {
    DeviceTrait trait;
    int32_t from, to;
};

inline constexpr int32_t kLowestDeviceCode = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kHighestDeviceCode = std::numeric_limits<int32_t>::max();

// clang-format off
//  trait                            from   to
inline constexpr TDeviceTraitRange kDeviceTraits[] = {
    {DeviceTrait::Dimmer,            221,   224},
    {DeviceTrait::DimmingCommand,    221,   230},
    {DeviceTrait::DimmerDisplay,     221,   229},
    {DeviceTrait::Shutter,           DeviceCode::SlowShutterA,  DeviceCode::SlowShutterA},
    {DeviceTrait::Shutter,           DeviceCode::SlowShutterB,  DeviceCode::SlowShutterB},
    {DeviceTrait::Shutter,           DeviceCode::SlowShutterC,  DeviceCode::SlowShutterC},
    {DeviceTrait::MovementTimer,     DeviceCode::ShutterControl, DeviceCode::ShutterControl},
    {DeviceTrait::MovementTimer,     DeviceCode::TimedShutterA, DeviceCode::TimedShutterA},
    {DeviceTrait::MovementTimer,     DeviceCode::TimedShutterB, DeviceCode::TimedShutterB},
    {DeviceTrait::RemoteSender,      401,   499},
    {DeviceTrait::MultiKeySender,    402,   410},
    {DeviceTrait::TwilightToPhone,   411,   419},
    {DeviceTrait::KwdSensor,         501,   599},
    {DeviceTrait::WatchedSensor,     551,   599},
    {DeviceTrait::ChangeReport,      553,   557},
    {DeviceTrait::DataWords,         DeviceCode::ResidualCurrentBreaker, DeviceCode::ResidualCurrentBreaker},
    {DeviceTrait::DataWords,         DeviceCode::WeatherSensor, DeviceCode::WeatherSensor},
    {DeviceTrait::DataWords,         DeviceCode::DataSensorA, DeviceCode::DataSensorA},
    {DeviceTrait::DataWords,         DeviceCode::DataSensorB, DeviceCode::DataSensorB},
    {DeviceTrait::DataWordsBoth,     DeviceCode::DataSensorA, DeviceCode::DataSensorA},
    {DeviceTrait::DataWordsBoth,     DeviceCode::DataSensorB, DeviceCode::DataSensorB},
    {DeviceTrait::ChannelUnit,       kLowestDeviceCode, 199},
    {DeviceTrait::StateExtension,    kLowestDeviceCode, 29},
    {DeviceTrait::Uncounted,         1000,  kHighestDeviceCode},
};
// clang-format on

constexpr bool HasDeviceTrait(int32_t code, DeviceTrait trait) {
    for (const TDeviceTraitRange& r : kDeviceTraits)
        if (r.trait == trait && code >= r.from && code <= r.to) return true;
    return false;
}

constexpr bool IsRoomController(int32_t code) {
    return code == DeviceCode::RoomController;
}
constexpr bool IsWeatherSensor(int32_t code) {
    return code == DeviceCode::WeatherSensor;
}
constexpr bool IsDimmer(int32_t code) {
    return HasDeviceTrait(code, DeviceTrait::Dimmer);
}
// Shutter actors driven up and down by the macro statements, with the long movement time.
constexpr bool IsShutter(int32_t code) {
    return HasDeviceTrait(code, DeviceTrait::Shutter);
}
// Shutters whose movement timer a new state cancels.
constexpr bool IsShutterDevice(int32_t code) {
    return HasDeviceTrait(code, DeviceTrait::MovementTimer);
}
constexpr bool IsRemoteSender(int32_t code) {
    return HasDeviceTrait(code, DeviceTrait::RemoteSender);
}
constexpr bool IsKwdSensor(int32_t code) {
    return HasDeviceTrait(code, DeviceTrait::KwdSensor);
}
// Served elsewhere than by the radio send loop.
constexpr bool IsNonRadioFamily(int16_t family) {
    return family == DeviceFamily::Appliance || family == DeviceFamily::Infrared;
}
