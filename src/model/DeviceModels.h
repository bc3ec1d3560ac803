// The device type codes (a device's `DID`, a module's `MID`, an object's `ModType` and a telegram's
// kind) and everything the layers know of them, as one table of device models: one row per code
// or range, whose columns name how each layer serves the code.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <span>

// One name per device type code.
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
inline constexpr int32_t DimmingSocket = 221;
inline constexpr int32_t FlushDimmer = 222;
inline constexpr int32_t Dimmer = 223;
inline constexpr int32_t DinRailDimmer = 224;
inline constexpr int32_t StandardReceiver = 239;
inline constexpr int32_t AwningShutterControl = 251;  // awning and shutter control
inline constexpr int32_t ShutterControl = 252;
inline constexpr int32_t RoomController = 301;   // thermostat with its data record
inline constexpr int32_t ThermostatPlain = 302;  // thermostat telegrams without the record flag
inline constexpr int32_t RemoteControl = 401;
inline constexpr int32_t WallSender4 = 402;
inline constexpr int32_t Remote8 = 403;
inline constexpr int32_t Remote20 = 404;
inline constexpr int32_t Remote4 = 405;
inline constexpr int32_t Remote16 = 406;
inline constexpr int32_t TouchPanel6 = 407;
inline constexpr int32_t FlushSenderA = 409;  // flush-mounted senders
inline constexpr int32_t FlushSenderB = 410;
inline constexpr int32_t TwilightSensor = 411;
inline constexpr int32_t RainSensor = 412;
inline constexpr int32_t TemperatureSender = 413;
inline constexpr int32_t MotionDetector = 414;
inline constexpr int32_t PhoneRemoteControl = 419;
inline constexpr int32_t DoorWindowSender = 420;  // door and window contact on the radio line
inline constexpr int32_t MasterSlaveSensor = 421;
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
inline constexpr int32_t InfraredDevice = 30001;  // a device of the infrared unit
inline constexpr int32_t AirConditioner = 31001;  // the home appliances
inline constexpr int32_t Cooker = 31002;
inline constexpr int32_t Dishwasher = 31003;
inline constexpr int32_t Dryer = 31004;
inline constexpr int32_t Freezer = 31005;
}  // namespace DeviceCode

// Families (`MSysT` of a module, the catalogue's family column).
namespace DeviceFamily {
inline constexpr int16_t None = 0;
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

// How a telegram of the code (as its kind) is framed; the link builds each.
enum class TFrameBuild : uint8_t {
    None,          // no frame: nothing goes out
    Unit,          // a request to a central unit
    Radio,         // a radio command to an actor
    SwitchSocket,  // ... whose data 1 goes out as 0x11
    Breaker,       // ... with a two-byte address, the first data byte in the third one's place
    Thermostat,    // a thermostat telegram
    AlarmDialer,   // the alarm dialer's fixed body
    Count
};

// How a received telegram gives the bound object its value; the engine decodes each.
enum class TDecoder : uint8_t {
    None,                 // no value from a command; a status answer as a number
    AckedChannels,        // a channel reading that may ask for an acknowledgement
    ByteReading,          // one byte, through the translation list
    LevelStatus,          // the status answer is a level
    WordChannels,         // 16-bit readings by channel
    SignedChannels,       // signed 16-bit readings by channel
    SignedChannelStates,  // ... whose status answer carries states
    Thermostat,           // a room controller's report or confirmation
    Sender,               // a sender's key code
    TempHumidity,         // the sensor line's temperature or humidity by value selector
    Temperature,          // the sensor line's temperature
    Reading,              // the sensor line's reading byte
    Contact,              // the sensor line's contact bits
    Breaker,              // the residual-current disconnector's state
    Weather,              // the weather station's record by channel
    FillLevel,            // the fill-level reading
    Board,                // a K8055 board's input
    Count
};

// The dialog that edits a module of the code; the modules layer opens each.
enum class TDeviceDialog : uint8_t {
    None,
    Actor,            // TBinAktorF
    Sender,           // TBinSensorF
    AnalogSensor,     // TAnalogSensorF
    AlarmSensor,      // TBin2SensorF
    ResidualCurrent,  // TKWDFITF
    WeatherSensor,    // TMTX90ModulF
    K8055,            // TK8055F
    Infrared,         // TIRModulF
    Count
};

// What a new module's channel object starts as; the module creation fills each.
enum class TObjectTemplate : uint8_t {
    None,              // the object keeps the defaults of a new object
    SwitchActor,       // a switched actor
    Dimmer,            // a dimming actor
    Shutter,           // a shutter or awning actor
    RoomController,    // a thermostat with its data record
    Sender,            // a sender channel
    RemoteKeys,        // ... of a remote that assigns its keys
    PairedKeys,        // ... of a key sender whose keys come in pairs
    DoorWindowSender,  // ... of a door and window contact
    ButtonSender,      // ... of a push button
    Climate,           // a temperature or humidity channel of the sensor line
    Alarm,             // an alarm sensor of the sensor line
    DoorWindowAlarm,   // ... that is a door and window contact
    ResidualCurrent,   // the residual-current disconnector
    Count
};

// A new device's kind, address form and default address; the module creation sets each.
enum class TAddressKind : uint8_t {
    None,           // the device keeps what it has
    RadioActor,     // a radio actor: three address bytes
    Thermostat,     // a thermostat: two address bytes
    RadioSender,    // a radio sender: three address bytes
    KwdMeasuring,   // a measuring sensor of the sensor line
    KwdAlarm,       // an alarm sensor of the sensor line
    KwdBreaker,     // the residual-current disconnector
    WeatherSensor,  // the weather station's slot
    AlarmDialer,    // the alarm dialer
    Count
};

// The picture info a new module's object starts with; the object types fill each.
enum class TDefaultPicture : uint8_t {
    ByTypeCode,    // the picture row that names the code, if one does
    StandardLamp,  // "Stehlampe klein"
    Light,         // the first row of the type "Licht"
    Shutter,       // "Rolllade klein"
    DeviceSwitch,  // "Geräteschalter"
    LightSwitch,   // "Lichtschalter klein"
    Twilight,      // "Dämmerungssensor"
    Rain,          // "Regensensor"
    Thermometer,   // "Thermosensor"
    Motion,        // "Bewegungsmelder klein"
    DoorWindow,    // "Tür/Fenster"
    Button,        // "Taster"
    WaterAlarm,    // "Wassermelder"
    SmokeAlarm,    // "Rauchmelder"
    NoPicture,     // a group no row carries: the pictures come out empty
    Unchanged,     // the object keeps the picture info it has
    Count
};

// The questions asked of codes beside the columns above.
enum class DeviceTrait : uint8_t {
    Dimmer,           // dimming actors
    DimmingCommand,   // numbers go out as a dimming level
    DimmerDisplay,    // the actor dialog offers how the dimmer's object shows
    Shutter,          // macro statements drive it up and down
    MovementTimer,    // a new state cancels its running movement
    RemoteSender,     // hand-held and wall senders
    MultiKeySender,   // senders of several keys, one object per key
    TwilightToPhone,  // twilight, rain, temperature and telephone senders: their own send mode
    LearnsSender,     // the address learning takes a sender telegram for it
    ChannelRows,      // the sender dialog lists its channels, not its keys
    NumberedRows,     // the sender dialog numbers its rows
    KwdSensor,        // the sensors reporting on the KWD line
    WatchedSensor,    // KWD sensors reported when silent too long
    ChangeReport,     // KWD sensors that report changes only
    KwdAddress,       // the printout shows the module's address as a sensor-line number
    DataWords,        // modules whose devices keep data words in the project file
    DataWordsBoth,    // ... both data words
    ChannelUnit,      // the units below 200: numbers go out high byte first
    StateExtension,   // a state goes out in the extension byte, behind command 0
    Uncounted,        // boards and the 2000 series: not in the receive statistics
    NumberHistory,    // number objects keep a number type of their own in history files
    MenuSensor,       // a sensor object of it is offered by the menu editor's object list
    OpenRange,        // a range row for the codes in it that have no row of their own
};

using TDeviceTraits = uint32_t;
constexpr TDeviceTraits TraitBit(DeviceTrait t) {
    return TDeviceTraits{1} << static_cast<unsigned>(t);
}
constexpr TDeviceTraits Traits(std::initializer_list<DeviceTrait> traits) {
    TDeviceTraits bits = 0;
    for (DeviceTrait t : traits) bits |= TraitBit(t);
    return bits;
}
static_assert(static_cast<unsigned>(DeviceTrait::OpenRange) < 32, "traits are bits of 32");

// One device model, or a range of codes served alike.
struct TDeviceModel {
    int32_t from, to;
    int16_t family;
    TFrameBuild frame;
    TDecoder decoder;
    TDeviceDialog dialog;
    TObjectTemplate object;
    TAddressKind address;
    TDefaultPicture picture;
    TDeviceTraits traits;
    const char* name;
};

inline constexpr int32_t kLowestDeviceCode = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kHighestDeviceCode = std::numeric_limits<int32_t>::max();

namespace DeviceModelColumns {
namespace C = DeviceCode;
namespace Fam = DeviceFamily;
using F = TFrameBuild;
using D = TDecoder;
using G = TDeviceDialog;
using O = TObjectTemplate;
using A = TAddressKind;
using P = TDefaultPicture;
using T = DeviceTrait;
constexpr int32_t kLow = kLowestDeviceCode;
constexpr int32_t kHigh = kHighestDeviceCode;

// Rows of the codes 1 to 29, 1 to 199 and 1 to 499 share these.
constexpr TDeviceTraits kUnits = Traits({T::ChannelUnit, T::StateExtension, T::MenuSensor});
constexpr TDeviceTraits kHighUnits = Traits({T::ChannelUnit, T::MenuSensor});
constexpr TDeviceTraits kMenu = Traits({T::MenuSensor});
constexpr TDeviceTraits kDimmers =
    Traits({T::Dimmer, T::DimmingCommand, T::DimmerDisplay, T::MenuSensor});
constexpr TDeviceTraits kSenders = Traits({T::RemoteSender, T::LearnsSender, T::MenuSensor});
constexpr TDeviceTraits kKeyPairs = kSenders | TraitBit(T::MultiKeySender);
constexpr TDeviceTraits kOwnMode = kSenders | Traits({T::TwilightToPhone, T::ChannelRows});
constexpr TDeviceTraits kKwdLine = Traits({T::KwdSensor, T::WatchedSensor, T::KwdAddress});
constexpr TDeviceTraits kKwdAlarms = kKwdLine | TraitBit(T::ChangeReport);
constexpr TDeviceTraits kHigh2000 = Traits({T::Uncounted, T::NumberHistory});
constexpr TDeviceTraits kOpen = TraitBit(T::OpenRange);

// A row names its columns in this order; a code without a row reads as all "None".
// clang-format off
//    from     to      family     frame            decoder                 dialog              object                address           picture          traits                                                   name
inline constexpr TDeviceModel kDeviceModels[] = {
    {kLow,     -1,     Fam::None, F::None,         D::None,                G::None,            O::None,              A::None,          P::ByTypeCode,   Traits({T::ChannelUnit, T::StateExtension}),             "below the channel units"},
    {0,        0,      Fam::None, F::Unit,         D::None,                G::None,            O::None,              A::None,          P::ByTypeCode,   Traits({T::ChannelUnit, T::StateExtension}),             "unit request"},
    {1,        29,     Fam::None, F::Unit,         D::None,                G::None,            O::None,              A::None,          P::ByTypeCode,   kOpen | kUnits,                                          "channel units"},
    {C::AckedChannelsA, C::AckedChannelsC, Fam::None, F::Unit, D::AckedChannels, G::None,      O::None,              A::None,          P::ByTypeCode,   kUnits,                                                  "acknowledging channel units"},
    {C::ByteReading, C::ByteReading, Fam::None, F::Unit, D::ByteReading,   G::None,            O::None,              A::None,          P::ByTypeCode,   kUnits,                                                  "byte reading unit"},
    {C::LevelStatus, C::LevelStatus, Fam::None, F::Unit, D::LevelStatus,   G::None,            O::None,              A::None,          P::ByTypeCode,   kUnits,                                                  "level unit"},
    {C::WordChannels, C::WordChannels, Fam::None, F::Unit, D::WordChannels, G::None,           O::None,              A::None,          P::ByTypeCode,   kUnits,                                                  "word channel unit"},
    {C::SignedChannels, C::SignedChannels, Fam::None, F::Unit, D::SignedChannels, G::None,     O::None,              A::None,          P::ByTypeCode,   kUnits,                                                  "signed channel unit"},
    {C::SignedChannelStates, C::SignedChannelStates, Fam::None, F::Unit, D::SignedChannelStates, G::None, O::None,   A::None,          P::ByTypeCode,   kUnits,                                                  "signed channel unit with states"},
    {30,       30,     Fam::None, F::Unit,         D::None,                G::None,            O::None,              A::None,          P::ByTypeCode,   kHighUnits,                                              "channel unit"},
    {31,       199,    Fam::None, F::None,         D::None,                G::None,            O::None,              A::None,          P::ByTypeCode,   kOpen | kHighUnits,                                      "channel units"},
    {102,      102,    Fam::None, F::Unit,         D::None,                G::None,            O::None,              A::None,          P::ByTypeCode,   kHighUnits,                                              "unit request"},
    {200,      200,    Fam::None, F::Radio,        D::None,                G::None,            O::None,              A::RadioActor,    P::ByTypeCode,   kMenu,                                                   "actor without a dialog"},
    {201,      299,    Fam::None, F::Radio,        D::None,                G::Actor,           O::SwitchActor,       A::RadioActor,    P::ByTypeCode,   kOpen | kMenu,                                           "radio actors"},
    {C::SwitchSocket, C::SwitchSocket, Fam::Rz64, F::SwitchSocket, D::None, G::Actor,          O::SwitchActor,       A::RadioActor,    P::StandardLamp, kMenu,                                                   "switching socket"},
    {C::FlushSwitch, C::FlushSwitch, Fam::Rz64, F::Radio, D::None,         G::Actor,           O::SwitchActor,       A::RadioActor,    P::Light,        kMenu,                                                   "flush-mounted switch"},
    {C::SurfaceSwitch, C::SurfaceSwitch, Fam::Rz64, F::Radio, D::None,     G::Actor,           O::SwitchActor,       A::RadioActor,    P::Light,        kMenu,                                                   "surface switch"},
    {C::SurfaceSwitch4, C::SurfaceSwitch4, Fam::Rz64, F::Radio, D::None,   G::Actor,           O::SwitchActor,       A::RadioActor,    P::Light,        kMenu,                                                   "four-way surface switch"},
    {C::DinRailSwitch, C::DinRailSwitch, Fam::Rz64, F::Radio, D::None,     G::Actor,           O::SwitchActor,       A::RadioActor,    P::Light,        kMenu,                                                   "DIN-rail switch"},
    {C::SoundRecorder, C::SoundRecorder, Fam::Rz64, F::Radio, D::None,     G::Actor,           O::SwitchActor,       A::RadioActor,    P::Light,        kMenu,                                                   "sound recorder"},
    {C::SignalGenerator, C::SignalGenerator, Fam::Rz64, F::Radio, D::None, G::Actor,           O::SwitchActor,       A::RadioActor,    P::Light,        kMenu,                                                   "signal generator"},
    {C::LedPlugLight, C::LedPlugLight, Fam::Rz64, F::Radio, D::None,       G::Actor,           O::SwitchActor,       A::RadioActor,    P::Light,        kMenu,                                                   "LED plug light"},
    {220,      220,    Fam::None, F::Radio,        D::None,                G::Actor,           O::SwitchActor,       A::RadioActor,    P::Unchanged,    kMenu,                                                   "actor beside the dimmers"},
    {C::DimmingSocket, C::DimmingSocket, Fam::Rz64, F::Radio, D::None,     G::Actor,           O::Dimmer,            A::RadioActor,    P::Unchanged,    kDimmers,                                                "dimming socket"},
    {C::FlushDimmer, C::FlushDimmer, Fam::Rz64, F::Radio, D::None,         G::Actor,           O::Dimmer,            A::RadioActor,    P::Unchanged,    kDimmers,                                                "flush-mounted dimmer"},
    {C::Dimmer, C::Dimmer, Fam::Rz64, F::Radio,        D::None,            G::Actor,           O::Dimmer,            A::RadioActor,    P::Unchanged,    kDimmers,                                                "dimmer"},
    {C::DinRailDimmer, C::DinRailDimmer, Fam::Rz64, F::Radio, D::None,     G::Actor,           O::Dimmer,            A::RadioActor,    P::Unchanged,    kDimmers,                                                "DIN-rail dimmer"},
    {225,      229,    Fam::None, F::Radio,        D::None,                G::Actor,           O::Dimmer,            A::RadioActor,    P::Unchanged,    Traits({T::DimmingCommand, T::DimmerDisplay, T::MenuSensor}), "dimmers without a catalogue row"},
    {230,      230,    Fam::None, F::Radio,        D::None,                G::Actor,           O::SwitchActor,       A::RadioActor,    P::Unchanged,    Traits({T::DimmingCommand, T::MenuSensor}),              "dimming actor"},
    {C::StandardReceiver, C::StandardReceiver, Fam::Rz64, F::Radio, D::None, G::Actor,         O::SwitchActor,       A::RadioActor,    P::Light,        kMenu,                                                   "standard receiver"},
    {C::AwningShutterControl, C::AwningShutterControl, Fam::Rz64, F::Radio, D::None, G::Actor, O::Shutter,           A::RadioActor,    P::Shutter,      kMenu,                                                   "awning and shutter control"},
    {C::ShutterControl, C::ShutterControl, Fam::Rz64, F::Radio, D::None,   G::Actor,           O::Shutter,           A::RadioActor,    P::Shutter,      Traits({T::MovementTimer, T::MenuSensor}),               "shutter control"},
    {300,      300,    Fam::None, F::Radio,        D::None,                G::Actor,           O::SwitchActor,       A::None,          P::ByTypeCode,   kMenu,                                                   "last radio actor"},
    {C::RoomController, C::RoomController, Fam::Tqw, F::Thermostat, D::Thermostat, G::Actor,   O::RoomController,    A::Thermostat,    P::ByTypeCode,   kMenu,                                                   "room controller"},
    {C::ThermostatPlain, C::ThermostatPlain, Fam::None, F::Thermostat, D::None, G::None,       O::None,              A::None,          P::ByTypeCode,   kMenu,                                                   "thermostat telegram"},
    {303,      309,    Fam::None, F::None,         D::None,                G::None,            O::None,              A::None,          P::ByTypeCode,   kMenu,                                                   "no model"},
    {310,      310,    Fam::None, F::None,         D::None,                G::None,            O::None,              A::Thermostat,    P::ByTypeCode,   kMenu,                                                   "thermostat without a catalogue row"},
    {311,      399,    Fam::None, F::None,         D::None,                G::None,            O::None,              A::None,          P::ByTypeCode,   kMenu,                                                   "no model"},
    {400,      400,    Fam::None, F::None,         D::None,                G::None,            O::None,              A::RadioSender,   P::ByTypeCode,   kMenu,                                                   "sender without a decode"},
    {401,      439,    Fam::None, F::None,         D::Sender,              G::Sender,          O::Sender,            A::RadioSender,   P::ByTypeCode,   kOpen | kSenders,                                        "radio senders"},
    {C::RemoteControl, C::RemoteControl, Fam::Rz64, F::None, D::Sender,    G::Sender,          O::RemoteKeys,        A::RadioSender,   P::DeviceSwitch, kSenders | TraitBit(T::NumberedRows),                    "three-key remote"},
    {C::WallSender4, C::WallSender4, Fam::Rz64, F::None, D::Sender,        G::Sender,          O::PairedKeys,        A::RadioSender,   P::LightSwitch,  kKeyPairs,                                               "four-key wall sender"},
    {C::Remote8, C::Remote8, Fam::Rz64, F::None,   D::Sender,              G::Sender,          O::PairedKeys,        A::RadioSender,   P::DeviceSwitch, kKeyPairs,                                               "remote of eight keys"},
    {C::Remote20, C::Remote20, Fam::Rz64, F::None, D::Sender,              G::Sender,          O::PairedKeys,        A::RadioSender,   P::DeviceSwitch, kKeyPairs,                                               "remote of twenty keys"},
    {C::Remote4, C::Remote4, Fam::Rz64, F::None,   D::Sender,              G::Sender,          O::PairedKeys,        A::RadioSender,   P::DeviceSwitch, kKeyPairs,                                               "remote of four keys"},
    {C::Remote16, C::Remote16, Fam::Rz64, F::None, D::Sender,              G::Sender,          O::PairedKeys,        A::RadioSender,   P::DeviceSwitch, kKeyPairs,                                               "remote of sixteen keys"},
    {C::TouchPanel6, C::TouchPanel6, Fam::Rz64, F::None, D::Sender,        G::Sender,          O::PairedKeys,        A::RadioSender,   P::DeviceSwitch, kKeyPairs,                                               "touch panel of six keys"},
    {408,      408,    Fam::None, F::None,         D::Sender,              G::Sender,          O::PairedKeys,        A::RadioSender,   P::ByTypeCode,   kKeyPairs,                                               "key sender without a catalogue row"},
    {C::FlushSenderA, C::FlushSenderA, Fam::Rz64, F::None, D::Sender,      G::Sender,          O::PairedKeys,        A::RadioSender,   P::DeviceSwitch, kKeyPairs | TraitBit(T::NumberedRows),                   "flush-mounted sender"},
    {C::FlushSenderB, C::FlushSenderB, Fam::Rz64, F::None, D::Sender,      G::Sender,          O::PairedKeys,        A::RadioSender,   P::DeviceSwitch, kKeyPairs | TraitBit(T::NumberedRows),                   "flush-mounted sender"},
    {C::TwilightSensor, C::TwilightSensor, Fam::Rz64, F::None, D::Sender,  G::Sender,          O::Sender,            A::RadioSender,   P::Twilight,     kOwnMode,                                                "twilight sensor"},
    {C::RainSensor, C::RainSensor, Fam::Rz64, F::None, D::Sender,          G::Sender,          O::Sender,            A::RadioSender,   P::Rain,         kOwnMode,                                                "rain sensor"},
    {C::TemperatureSender, C::TemperatureSender, Fam::Rz64, F::None, D::Sender, G::Sender,     O::Sender,            A::RadioSender,   P::Thermometer,  kOwnMode,                                                "temperature sender"},
    {C::MotionDetector, C::MotionDetector, Fam::Rz64, F::None, D::Sender,  G::Sender,          O::Sender,            A::RadioSender,   P::Motion,       kOwnMode,                                                "motion detector"},
    {415,      418,    Fam::None, F::None,         D::Sender,              G::Sender,          O::Sender,            A::RadioSender,   P::ByTypeCode,   kOwnMode,                                                "sensing senders without a catalogue row"},
    {C::PhoneRemoteControl, C::PhoneRemoteControl, Fam::Rz64, F::None, D::Sender, G::Sender,   O::Sender,            A::RadioSender,   P::DeviceSwitch, kOwnMode,                                                "telephone remote control"},
    {C::DoorWindowSender, C::DoorWindowSender, Fam::Rz64, F::None, D::Sender, G::Sender,       O::DoorWindowSender,  A::RadioSender,   P::DoorWindow,   kSenders | Traits({T::ChannelRows, T::NumberedRows}),    "door and window contact"},
    {C::MasterSlaveSensor, C::MasterSlaveSensor, Fam::Rz64, F::None, D::Sender, G::Sender,     O::Sender,            A::RadioSender,   P::ByTypeCode,   kSenders | Traits({T::ChannelRows, T::NumberedRows}),    "master-slave sensor"},
    {C::ProximitySensor, C::ProximitySensor, Fam::Rz64, F::None, D::Sender, G::Sender,         O::ButtonSender,      A::RadioSender,   P::Button,       kSenders | Traits({T::ChannelRows, T::NumberedRows}),    "proximity sensor"},
    {C::DoorbellButton, C::DoorbellButton, Fam::Rz64, F::None, D::Sender,  G::Sender,          O::Sender,            A::RadioSender,   P::Button,       kSenders | TraitBit(T::NumberedRows),                    "doorbell button"},
    {C::StandardSender, C::StandardSender, Fam::Rz64, F::None, D::Sender,  G::Sender,          O::Sender,            A::RadioSender,   P::DeviceSwitch, kSenders | TraitBit(T::NumberedRows),                    "standard sender"},
    {440,      498,    Fam::None, F::None,         D::Sender,              G::None,            O::Sender,            A::RadioSender,   P::ByTypeCode,   kSenders,                                                "senders without a dialog"},
    {499,      499,    Fam::None, F::None,         D::Sender,              G::None,            O::Sender,            A::RadioSender,   P::ByTypeCode,   Traits({T::RemoteSender, T::MenuSensor}),                "last sender"},
    {501,      549,    Fam::None, F::None,         D::None,                G::None,            O::None,              A::None,          P::ByTypeCode,   Traits({T::KwdSensor}),                                  "sensor line"},
    {550,      550,    Fam::None, F::None,         D::None,                G::None,            O::None,              A::None,          P::ByTypeCode,   Traits({T::KwdSensor, T::KwdAddress}),                   "sensor line"},
    {551,      599,    Fam::None, F::None,         D::None,                G::None,            O::None,              A::None,          P::ByTypeCode,   kOpen | kKwdLine,                                        "watched sensors"},
    {C::TempHumiditySensor, C::TempHumiditySensor, Fam::Kwd, F::None, D::TempHumidity, G::AnalogSensor, O::Climate,  A::KwdMeasuring,  P::ByTypeCode,   kKwdLine,                                                "temperature and humidity sensor"},
    {C::TemperatureSensor, C::TemperatureSensor, Fam::Kwd, F::None, D::Temperature, G::AnalogSensor, O::Climate,     A::KwdMeasuring,  P::ByTypeCode,   kKwdLine,                                                "temperature sensor"},
    {C::WaterSensor, C::WaterSensor, Fam::Kwd, F::None, D::Reading,        G::AlarmSensor,     O::Alarm,             A::KwdAlarm,      P::WaterAlarm,   kKwdAlarms,                                              "water sensor"},
    {C::SmokeDetector, C::SmokeDetector, Fam::Kwd, F::None, D::Contact,    G::AlarmSensor,     O::Alarm,             A::KwdAlarm,      P::SmokeAlarm,   kKwdAlarms,                                              "smoke detector"},
    {C::DoorWindowContact, C::DoorWindowContact, Fam::Kwd, F::None, D::Contact, G::AlarmSensor, O::DoorWindowAlarm,  A::KwdAlarm,      P::DoorWindow,   kKwdAlarms,                                              "door and window contact"},
    {C::ContactSensor, C::ContactSensor, Fam::None, F::None, D::Contact,   G::AlarmSensor,     O::Alarm,             A::KwdAlarm,      P::ByTypeCode,   kKwdAlarms,                                              "contact sensor"},
    {C::GasSensor, C::GasSensor, Fam::Kwd, F::None, D::Reading,            G::AlarmSensor,     O::Alarm,             A::KwdAlarm,      P::NoPicture,    kKwdAlarms,                                              "gas sensor"},
    {558,      560,    Fam::None, F::None,         D::None,                G::None,            O::Alarm,             A::None,          P::ByTypeCode,   kKwdLine,                                                "alarm sensors without a dialog"},
    {C::ResidualCurrentBreaker, C::ResidualCurrentBreaker, Fam::Kwd, F::Breaker, D::Breaker, G::ResidualCurrent, O::ResidualCurrent, A::KwdBreaker, P::ByTypeCode, kKwdLine | TraitBit(T::DataWords),        "residual-current disconnector"},
    {C::WeatherSensor, C::WeatherSensor, Fam::Weather, F::None, D::Weather, G::WeatherSensor,  O::None,              A::WeatherSensor, P::ByTypeCode,   Traits({T::DataWords}),                                  "weather station"},
    {C::AlarmDialer, C::AlarmDialer, Fam::Dialer, F::AlarmDialer, D::None, G::Actor,           O::None,              A::AlarmDialer,   P::ByTypeCode,   0,                                                       "alarm dialer"},
    {C::FillLevelMeter, C::FillLevelMeter, Fam::Lvm7, F::None, D::FillLevel, G::AnalogSensor,  O::None,              A::None,          P::ByTypeCode,   0,                                                       "fill-level sensor"},
    {900,      900,    Fam::None, F::Unit,         D::None,                G::None,            O::None,              A::None,          P::ByTypeCode,   0,                                                       "unit request"},
    {1000,     1000,   Fam::None, F::None,         D::None,                G::None,            O::None,              A::None,          P::ByTypeCode,   Traits({T::Uncounted}),                                  "first uncounted code"},
    {1001,     kHigh,  Fam::None, F::None,         D::None,                G::None,            O::None,              A::None,          P::ByTypeCode,   kOpen | kHigh2000,                                       "boards, the 2000 series and beyond"},
    {C::UsbBoard, C::UsbBoard, Fam::K8055, F::None, D::Board,              G::K8055,           O::None,              A::None,          P::ByTypeCode,   kHigh2000,                                               "K8055 board"},
    {C::DataSensorA, C::DataSensorA, Fam::None, F::None, D::None,          G::None,            O::None,              A::None,          P::ByTypeCode,   kHigh2000 | Traits({T::DataWords, T::DataWordsBoth}),    "sensor of two data words"},
    {C::SlowShutterA, C::SlowShutterA, Fam::None, F::None, D::None,        G::None,            O::None,              A::None,          P::ByTypeCode,   kHigh2000 | TraitBit(T::Shutter),                        "shutter of the long movement"},
    {C::TimedShutterA, C::TimedShutterA, Fam::None, F::None, D::None,      G::None,            O::None,              A::None,          P::ByTypeCode,   kHigh2000 | TraitBit(T::MovementTimer),                  "shutter with a movement timer"},
    {C::SlowShutterB, C::SlowShutterB, Fam::None, F::None, D::None,        G::None,            O::None,              A::None,          P::ByTypeCode,   kHigh2000 | TraitBit(T::Shutter),                        "shutter of the long movement"},
    {C::TimedShutterB, C::TimedShutterB, Fam::None, F::None, D::None,      G::None,            O::None,              A::None,          P::ByTypeCode,   kHigh2000 | TraitBit(T::MovementTimer),                  "shutter with a movement timer"},
    {C::DataSensorB, C::DataSensorB, Fam::None, F::None, D::None,          G::None,            O::None,              A::None,          P::ByTypeCode,   kHigh2000 | Traits({T::DataWords, T::DataWordsBoth}),    "sensor of two data words"},
    {C::SlowShutterC, C::SlowShutterC, Fam::None, F::None, D::None,        G::None,            O::None,              A::None,          P::ByTypeCode,   kHigh2000 | TraitBit(T::Shutter),                        "shutter of the long movement"},
    {C::InfraredDevice, C::InfraredDevice, Fam::Infrared, F::None, D::None, G::Infrared,       O::None,              A::None,          P::ByTypeCode,   kHigh2000,                                               "infrared device"},
    {C::AirConditioner, C::AirConditioner, Fam::Appliance, F::None, D::None, G::None,          O::None,              A::None,          P::ByTypeCode,   kHigh2000,                                               "air conditioner"},
    {C::Cooker, C::Cooker, Fam::Appliance, F::None, D::None,               G::None,            O::None,              A::None,          P::ByTypeCode,   kHigh2000,                                               "cooker"},
    {C::Dishwasher, C::Dishwasher, Fam::Appliance, F::None, D::None,       G::None,            O::None,              A::None,          P::ByTypeCode,   kHigh2000,                                               "dishwasher"},
    {C::Dryer, C::Dryer, Fam::Appliance, F::None, D::None,                 G::None,            O::None,              A::None,          P::ByTypeCode,   kHigh2000,                                               "dryer"},
    {C::Freezer, C::Freezer, Fam::Appliance, F::None, D::None,             G::None,            O::None,              A::None,          P::ByTypeCode,   kHigh2000,                                               "freezer"},
};
// clang-format on

constexpr bool IsOpenRange(const TDeviceModel& m) {
    return (m.traits & kOpen) != 0;
}
// Two rows may share codes only when one is an open range that holds the other, a row of its own,
// wholly; open ranges never share codes with each other.
constexpr bool RowsOverlapOnlyInOpenRanges(std::span<const TDeviceModel> rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].from > rows[i].to) return false;
        for (size_t j = i + 1; j < rows.size(); ++j) {
            const TDeviceModel& a = rows[i];
            const TDeviceModel& b = rows[j];
            if (a.to < b.from || b.to < a.from) continue;
            if (IsOpenRange(a) == IsOpenRange(b)) return false;
            const TDeviceModel& open = IsOpenRange(a) ? a : b;
            const TDeviceModel& own = IsOpenRange(a) ? b : a;
            if (own.from < open.from || own.to > open.to) return false;
        }
    }
    return true;
}
static_assert(RowsOverlapOnlyInOpenRanges(kDeviceModels), "rows overlap only in open ranges");

inline constexpr TDeviceModel kNoDeviceModel{
    0, 0, Fam::None, F::None, D::None, G::None, O::None, A::None, P::ByTypeCode, 0, "no model"};
inline constexpr size_t kDeviceModelCount = std::size(kDeviceModels);

// The row of a code by the obvious walk: the first row of its own that holds the code, else the
// open range that does. The lookup below is held equal to it.
constexpr int DeviceModelRowByWalk(int64_t code) {
    int open = -1;
    for (size_t i = 0; i < kDeviceModelCount; ++i) {
        const TDeviceModel& m = kDeviceModels[i];
        if (code < m.from || code > m.to) continue;
        if (!IsOpenRange(m)) return static_cast<int>(i);
        open = static_cast<int>(i);
    }
    return open;
}

// The code axis cut where any row starts or ends, each segment with its row (-1: none), so that a
// lookup is a binary search: the device questions are asked for every telegram and statement.
struct TCodeSegment {
    int64_t from;
    int row;
};
inline constexpr size_t kSegmentRoom = 2 * kDeviceModelCount + 1;
constexpr std::array<TCodeSegment, kSegmentRoom> BuildCodeSegments() {
    std::array<int64_t, kSegmentRoom> cuts{};
    size_t n = 0;
    cuts[n++] = kLow;
    for (const TDeviceModel& m : kDeviceModels) {
        cuts[n++] = m.from;
        cuts[n++] = int64_t{m.to} + 1;
    }
    std::sort(cuts.begin(), cuts.begin() + n);
    n = static_cast<size_t>(std::unique(cuts.begin(), cuts.begin() + n) - cuts.begin());
    std::array<TCodeSegment, kSegmentRoom> segments{};
    for (size_t i = 0; i < kSegmentRoom; ++i)
        segments[i] = i < n ? TCodeSegment{cuts[i], DeviceModelRowByWalk(cuts[i])}
                            : TCodeSegment{std::numeric_limits<int64_t>::max(), -1};
    return segments;
}
inline constexpr std::array<TCodeSegment, kSegmentRoom> kCodeSegments = BuildCodeSegments();
}  // namespace DeviceModelColumns

using DeviceModelColumns::kDeviceModels;

// The model of a code: its row of its own, the open range that holds it, or the all-"None" row.
constexpr const TDeviceModel& DeviceModelOf(int32_t code) {
    using namespace DeviceModelColumns;
    // The last segment that starts at or before the code.
    size_t lo = 0, hi = kSegmentRoom;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (kCodeSegments[mid].from <= code)
            lo = mid;
        else
            hi = mid;
    }
    const int row = kCodeSegments[lo].row;
    return row < 0 ? kNoDeviceModel : kDeviceModels[row];
}

constexpr bool HasDeviceTrait(int32_t code, DeviceTrait trait) {
    return (DeviceModelOf(code).traits & TraitBit(trait)) != 0;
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
