// Module creation: a catalogue row becomes a module record with one object and one device per
// channel, named uniquely, addressed, and given the defaults of its type code.
#include "modules/ModuleCreation.h"
#include "modules/ModuleTexts.h"

#include <QHash>
#include <bitset>

#include "model/Catalogue.h"
#include "model/CatalogueText.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/ModuleEdit.h"
#include "model/NameKinds.h"
#include "model/ObjTypes.h"
#include "model/ProjectEdits.h"
#include "model/RainCounters.h"
#include "model/Settings.h"
#include "model/TimeSlots.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"
#include "view/ExtInpEdt.h"
#include "view/Pictures.h"

using namespace CatalogueText;

namespace {

// Shown when `CreateModuleObject` hands back an object that is not alive; the channel, weather and
// single-object paths all stop there and report failure.
constexpr char kObjectRefused[] = "Fehler bei Objekterstellung";
// `reportNoRadioAddress` fills %1 and %2 with the first and last of the `kHouseCodesTried` house
// codes, counted from the current `EinstData.STDHC`.
constexpr char kNoRadioAddress[] =
    "Keine freie Funkadresse mehr: die Hauscodes %1 bis %2 sind voll belegt. Das Modul wurde "
    "nicht angelegt. Bitte stellen Sie im Fenster \"Schnittstelle\" einen anderen "
    "Standard-Hauscode ein.";

// Counted from the standard house code: with four, the codes h, h+1, h+2 and h+3 are tried,
// wrapping past 0xFFFF because the sum is cast to uint16_t.
constexpr int kHouseCodesTried = 4;
// Third address bytes start at 1, so 0 is never picked either; `smallestFreeByte` answers -1 when
// all of 1 to 254 are taken.
constexpr int kFirstRadioByte = 1;
constexpr int kLastRadioByte = 254;  // 255 is never given out

// Device defaults by address kind ---------------------------------------------------------------

enum class AddrInit { Unchanged, Cleared, CountOnly };
// One row of device defaults, picked in `InitDeviceForType` by indexing `kDeviceInit` with the
// model's address kind.
struct DeviceInitDef {
    TAddressKind kind;
    uint8_t art, adrT, form;
    AddrInit addr;
    int32_t count;
};
// clang-format off
// address kind                   DArt DAdrT DForm  address                 Count
constexpr DeviceInitDef kDeviceInit[] = {
    {TAddressKind::None,          0,   0,    0,    AddrInit::Unchanged,    0},
    {TAddressKind::RadioActor,    1,   3,    3,    AddrInit::Cleared,      3},
    {TAddressKind::Thermostat,    3,   5,    4,    AddrInit::Cleared,      2},
    {TAddressKind::RadioSender,   2,   3,    1,    AddrInit::Cleared,      3},
    {TAddressKind::KwdMeasuring,  2,   2,    2,    AddrInit::Cleared,      2},
    {TAddressKind::KwdAlarm,      2,   2,    3,    AddrInit::Cleared,      2},
    {TAddressKind::KwdBreaker,    1,   2,    1,    AddrInit::Cleared,      2},
    {TAddressKind::WeatherSensor, 2,   98,   57,   AddrInit::CountOnly,    1},
    {TAddressKind::AlarmDialer,   1,   99,   57,   AddrInit::CountOnly,    1},
};
// clang-format on
constexpr bool deviceInitInOrder() {
    // Row i must carry enumerator i, so that indexing by the kind reaches that kind's own row.
    for (size_t i = 0; i < std::size(kDeviceInit); ++i)
        if (static_cast<size_t>(kDeviceInit[i].kind) != i) return false;
    return std::size(kDeviceInit) == static_cast<size_t>(TAddressKind::Count);
}
// Adding an address kind without a matching row, or rows out of order, fails the build instead of
// giving devices another kind's defaults.
static_assert(deviceInitInOrder(),
              "one device default per address kind, in the enumerators' order");

// Channel objects by object template -------------------------------------------------------------

// The values that differ by more than a column: set after the columns of the row.
using ChannelExtra = void (*)(TPSObj& obj, TDevice& device, int channel, int channels);

// Like every extra step, runs after the row's columns are copied, so anything set here wins over
// them.
void shutterExtra(TPSObj& o, TDevice&, int, int) {
    o.OBSInpRG = 1;
}

// Gives dimmers the range 0 to 16.
void dimmerExtra(TPSObj& o, TDevice&, int, int) {
    o.RGBoxI = 2;
    o.GgeFrom = 0;
    o.GgeTo = 16;
}

// Each room controller device gets its own freshly reset record, so channels of one module never
// share state.
void roomControllerExtra(TPSObj& o, TDevice& d, int, int) {
    o.ExeRec = true;
    o.StartVal = QStringLiteral("-99");
    auto record = std::make_shared<TTQWData>();
    ResetTQWData(*record);
    d.Data = record;
}

// Senders and sensors run their macro on every report and take input on the run view.
void reportingExtra(TPSObj& o, TDevice&, int, int) {
    // Used as is by several templates and as the first step of `remoteKeysExtra`.
    o.ExeRec = true;
    o.InputExec = true;
}

// Remotes and key senders assign their keys to the objects they switch.
void remoteKeysExtra(TPSObj& o, TDevice& d, int channel, int channels) {
    // Everything a reporting sender gets, plus `SndZuw`.
    reportingExtra(o, d, channel, channels);
    o.SndZuw = true;
}

// Key senders pair their keys: only the first half of the channels is a key of its own.
void pairedKeysExtra(TPSObj& o, TDevice& d, int channel, int channels) {
    // Worked example: with 4 channels, 4 / 2 = 2, so channels 1 and 2 are marked used and 3 and 4
    // are not; with 5 channels it is still channels 1 and 2.
    remoteKeysExtra(o, d, channel, channels);
    o.Used = channel <= channels / 2;
}

// The climate row leaves `Typ` at 0, so this step chooses it: channel 2 becomes the humidity
// sensor (kind 2) and every other channel a temperature sensor (kind 1). `OTypInfo` is copied from
// `Typ` only after this step, so it follows this choice.
void climateExtra(TPSObj& o, TDevice&, int channel, int) {
    o.Typ = LoadStr(channel == 2 ? T_Feuchtesensor : T_TempSensor);
    o.SensorKind = static_cast<int16_t>(channel == 2 ? 2 : 1);
    o.ExeRec = true;
    o.InputExec = true;
    o.StartVal = QStringLiteral("-99999999,0");
    o.GgeFrom = 0;
    o.GgeTo = 100;
    o.RGBoxI = 1;
}

// Only sets input execution; `Typ` and `OTypInfo` come from the row, which gives them different
// strings.
void residualCurrentExtra(TPSObj& o, TDevice&, int, int) {
    o.InputExec = true;
}

// The columns copied onto each channel's object and device in `CreateChannelObjects`; `adrT` and
// `form` override whatever `InitDeviceForType` set on the device.
struct ChannelDef {
    TObjectTemplate object;
    char art;
    int16_t hdwTyp, objTypO;
    uint16_t edtPg;
    int typ;      // string id of `Typ`; 0 when the extra step chooses it
    int typInfo;  // string id `OTypInfo` starts with; 0: the same as `Typ`
    uint8_t adrT, form;
    bool radio;  // the device takes the next free radio address
    ChannelExtra extra;
};
// clang-format off
// object template                    OArt HdwTyp ObjTypO OEdtPg Typ                  OTypInfo    DAdrT DForm radio  extra
constexpr ChannelDef kChannels[] = {
    {TObjectTemplate::None,             0,   0,     0,      0,     0,                   0,          0,    0,    false, nullptr},
    {TObjectTemplate::SwitchActor,      'U', 1,     1,      1,     T_EAGeraet,          0,          3,    3,    true,  nullptr},
    {TObjectTemplate::Dimmer,           'Z', 1,     51,     1,     T_Dimmer,            0,          3,    3,    true,  &dimmerExtra},
    {TObjectTemplate::Shutter,          'U', 1,     20,     1,     T_Rolllade,          0,          3,    3,    true,  &shutterExtra},
    {TObjectTemplate::RoomController,   'Z', 1,     52,     1,     T_TQW25kRaumregler,  0,          6,    2,    false, &roomControllerExtra},
    {TObjectTemplate::Sender,           'U', 2,     1,      2,     T_EAGeraet,          0,          3,    3,    false, &reportingExtra},
    {TObjectTemplate::RemoteKeys,       'U', 2,     1,      2,     T_EAGeraet,          0,          3,    3,    false, &remoteKeysExtra},
    {TObjectTemplate::PairedKeys,       'U', 2,     1,      2,     T_Schalter,          0,          3,    3,    false, &pairedKeysExtra},
    {TObjectTemplate::DoorWindowSender, 'U', 2,     1,      2,     T_TuerFenster,       0,          3,    3,    false, &reportingExtra},
    {TObjectTemplate::ButtonSender,     'U', 2,     1,      2,     T_Taster,            0,          3,    3,    false, &reportingExtra},
    {TObjectTemplate::Climate,          'Z', 2,     53,     3,     0,                   0,          2,    2,    false, &climateExtra},
    {TObjectTemplate::Alarm,            'U', 2,     4,      4,     T_ASensor,           0,          2,    1,    false, &reportingExtra},
    {TObjectTemplate::DoorWindowAlarm,  'U', 2,     4,      4,     T_TuerFenster,       0,          2,    1,    false, &reportingExtra},
    {TObjectTemplate::ResidualCurrent,  'U', 1,     9,      5,     T_ASchalter,         T_EAGeraet, 2,    1,    false, &residualCurrentExtra},
};
// clang-format on
constexpr bool channelsInOrder() {
    // Same layout check as for the device defaults: row i belongs to template i, and every
    // template has a row.
    for (size_t i = 0; i < std::size(kChannels); ++i)
        if (static_cast<size_t>(kChannels[i].object) != i) return false;
    return std::size(kChannels) == static_cast<size_t>(TObjectTemplate::Count);
}
// Keeps `channelDef`'s plain indexing matched to the template it names.
static_assert(channelsInOrder(), "one channel row per object template, in the enumerators' order");

// The channel row of a type code; null when its objects keep the defaults of a new object.
const ChannelDef* channelDef(int32_t code) {
    // The template comes from the device model of the type code; the None row exists only to keep
    // the indices aligned and is never returned.
    const TObjectTemplate object = DeviceModelOf(code).object;
    return object == TObjectTemplate::None ? nullptr : &kChannels[static_cast<size_t>(object)];
}

// The weather sensor's objects ------------------------------------------------------------------

struct WeatherObjectDef {
    // Appended to the module's unique base name, which gives each of the eight objects its name.
    const char* suffix;
    const char* bez;  // display name; null: the one made from the object name
    char art;
    int16_t objTypO;
    int typ;
    int32_t ggeFrom, ggeTo;
    int16_t hdwTyp;
    uint16_t edtPg;
    int16_t dTyp;
    bool exeRec;
    const char* startVal;
};
// clang-format off
// suffix            display name                   OArt ObjTypO Typ            from  to   Hdw Pg DTyp ExeRec start
constexpr WeatherObjectDef kWeatherObjects[] = {
    {"_Temp",         "Temperatur MTX90",            'Z', 53,  T_TempSensor,    -20,  50,  2,  6, 101, true,  "-99999999"},
    {"_Feuchte",      "Luftfeuchtigkeit MTX90",      'Z', 53,  T_Feuchtesensor,   0,  99,  2,  9, 102, true,  "-99999999"},
    {"_Wind",         "Windgeschwindigkeit MTX90",   'Z', 103, T_Windsensor,      0, 120,  2,  9, 103, true,  "-99999999"},
    {"_Regen",        nullptr,                       'U', 4,   T_EAGeraet,        0, 100,  2,  9, 707, true,  "0"},
    {"_RegenLTag",    "Regen letzter Tag",           'Z', 104, T_Regenmenge,      0, 500,  2,  9, 104, false, "-99999999"},
    {"_RegenLStunde", "Regen letzte Stunde",         'Z', 104, T_Regenmenge,      0, 100,  0,  9, 105, false, "-99999999"},
    {"_RegenATag",    "Regen aktueller Tag",         'Z', 104, T_Regenmenge,      0, 500,  0,  9, 106, false, "-99999999"},
    {"_RegenAStunde", "Regen aktuelle Stunde",       'Z', 104, T_Regenmenge,      0, 100,  0,  9, 107, false, "-99999999"},
};
// clang-format on
constexpr int kRainSensorObject = 3;  // "_Regen": the rain sensor's picture, shares the record
// The three rows after this one are, in order, last hour, current day and current hour;
// `CreateWeatherObjects` fills the rain record by these offsets, so the rows must keep this order.
constexpr int kRainDayObject = 4;     // "_RegenLTag": the counter's device
// The type code whose default pictures the rain sensor object receives, in place of the weather
// sensor's own.
constexpr int32_t kRainSensorPictureCode = DeviceCode::RainSensor;
// Stored in the rain-day device's `Data0`.
constexpr int32_t kRainPerCountDefault = 295;  // millilitres per counter step

// Shared steps -----------------------------------------------------------------------------------

bool moduleNameTaken(const QString& name) {
    // A channel's object and its device carry the same name (see `setUpDevice`), so a name counts
    // as taken if either list already holds it.
    return ObjectNameTaken(name) || DeviceList.IndexOf(name) >= 0;
}

// The device a new channel object came with, given the defaults of its type code.
PDevice setUpDevice(const PPSObj& object, int32_t typeCode) {
    // The device is the one the object was created with: naming it after the object and applying
    // the type defaults changes that same device, not a copy.
    PDevice device = object->DevHandle;
    device->DBez = object->ObjName;
    InitDeviceForType(typeCode, *device);
    return device;
}

// The default pictures of a type code: the picture info, the type info of its type, and the
// size of the first picture on every placement the object has.
void applyDefaultPictures(TPSObj& o, int32_t typeCode) {
    // An empty picture info means the type has no default picture, and `OTypInfo` and the
    // placement sizes stay as they were.
    DefaultPictureInfo(typeCode, o.OZustInfo);
    if (o.OZustInfo.isEmpty()) return;
    o.OTypInfo = GetTypeInfo(GetField(1, o.OZustInfo));
    SizePlacementsToPicture(o.Plan, GetKeyValue("1B:", o.OZustInfo));
}

// Example: house code 0x1234 and byte 7 give the bytes {0x12, 0x34, 7, 0}, with type 4 and count
// 3.
TDeviceAddress radioAddress(uint16_t houseCode, int byte) {
    TDeviceAddress a;
    a.Type = 4;
    a.Count = 3;
    a.Bytes = {static_cast<uint8_t>(houseCode >> 8), static_cast<uint8_t>(houseCode & 0xFF),
               static_cast<uint8_t>(byte), 0};
    return a;
}

using RadioBytes = std::bitset<256>;

// The third address bytes that the devices of `DeviceList` use under a house code.
RadioBytes usedRadioBytes(uint16_t houseCode) {
    // Scans every device, whatever its address type, and marks the third byte of each one whose
    // first two bytes match the house code.
    RadioBytes used;
    const uint8_t hi = static_cast<uint8_t>(houseCode >> 8);
    const uint8_t lo = static_cast<uint8_t>(houseCode & 0xFF);
    for (const auto& row : DeviceList)
        if (const TDevice* d = row.item.Get();
            d && d->DAdr.Bytes[0] == hi && d->DAdr.Bytes[1] == lo)
            used.set(d->DAdr.Bytes[2]);
    return used;
}

// Lowest first, so gaps left by deleted devices are filled before higher bytes.
int smallestFreeByte(const RadioBytes& used) {
    for (int b = kFirstRadioByte; b <= kLastRadioByte; ++b)
        if (!used.test(b)) return b;
    return -1;
}

// A house code and a free third byte under it.
struct RadioPick {
    uint16_t houseCode;
    int byte;
};
// The pick from `houseCode` on, trying at most four house codes; `usedOf` gives the bytes taken.
std::optional<RadioPick> pickRadioAddress(uint16_t houseCode,
                                          const std::function<RadioBytes(uint16_t)>& usedOf) {
    // The first house code with a free byte wins, so later codes are used only once the earlier
    // ones are full.
    for (int tried = 0; tried < kHouseCodesTried; ++tried) {
        const auto h = static_cast<uint16_t>(houseCode + tried);
        const int byte = smallestFreeByte(usedOf(h));
        if (byte > 0) return RadioPick{h, byte};
    }
    return std::nullopt;
}

// Reads `STDHC` at the time of the report; `NextFreeRadioAddress` may already have moved it
// forward for earlier channels of the same module.
void reportNoRadioAddress() {
    const uint16_t h = EinstData.STDHC;
    ShowErrorBox(
        QString::fromUtf8(kNoRadioAddress)
            .arg(HouseCodeText(h), HouseCodeText(static_cast<uint16_t>(h + kHouseCodesTried - 1))));
}

// Drops a module that is not in `ModuleList` yet with its devices and objects.
}  // namespace

// Copies the catalogue row's names, picture tag, type code, family and channel count. The row is
// not range-checked here; `AddCatalogModule` checks it before calling. Weather sensors keep the
// `MMod` that `CreateModule` gave them, and remote senders are filed under Rz64 whatever family
// the row names.
PPSModul CreateModuleRecord(int row, const QString& name) {
    const TModuleRec& rec = ModuleTable.at(static_cast<size_t>(row));
    PPSModul module = CreateModule();
    TPSModul& m = *module;
    m.MName = name;
    m.MDesc = rec.DisplayName;
    m.MTyp = rec.ModelName;
    m.MResNam = rec.PicTag;
    m.MTabIdx = static_cast<int16_t>(row);
    m.MID = rec.TypeCode;
    m.MSysT = rec.Family;
    m.MAnzDev = rec.Channels;
    if (HasDeviceTrait(m.MID, DeviceTrait::TwilightToPhone))
        m.MMod = 2;
    else if (!IsWeatherSensor(m.MID))
        m.MMod = 1;
    if (IsRemoteSender(m.MID)) m.MSysT = DeviceFamily::Rz64;
    return module;
}

// Every device gets its type code in `DID` and `DTyp`; kinds other than None also get their row.
// Example: a thermostat gets DArt 3, DAdrT 5, DForm 4, and a cleared address with type 4 and count
// 2. CountOnly keeps the address bytes and only sets the count.
void InitDeviceForType(int32_t typeCode, TDevice& device) {
    device.DID = typeCode;
    device.DTyp = static_cast<int16_t>(typeCode);
    const TAddressKind kind = DeviceModelOf(typeCode).address;
    if (kind == TAddressKind::None) return;
    const DeviceInitDef& def = kDeviceInit[static_cast<size_t>(kind)];
    device.DArt = def.art;
    device.DAdrT = def.adrT;
    device.DForm = def.form;
    if (def.addr == AddrInit::Cleared) {
        device.DAdr = TDeviceAddress();
        device.DAdr.Type = 4;
    }
    if (def.addr != AddrInit::Unchanged) device.DAdr.Count = def.count;
}

// Blanks become underscores before the check. Worked example: if "Lampe" and "Lampe001" are taken,
// the loop tries "Lampe0002", then "Lampe0003", and so on; the first retry has three digits, the
// later ones four.
void MakeUniqueObjectName(QString& name) {
    name = BlanksToUnderscores(name);
    if (!moduleNameTaken(name)) return;
    const QString stem = name;
    name = stem + QStringLiteral("001");
    for (int n = 2; moduleNameTaken(name); ++n)
        name = stem + QStringLiteral("%1").arg(n, 4, 10, QChar(u'0'));
}

// Moves `STDHC` to the house code it picked, so the next channel starts searching there;
// `AddCatalogModule` restores it when creation fails.
std::optional<TDeviceAddress> NextFreeRadioAddress() {
    const auto pick = pickRadioAddress(EinstData.STDHC, &usedRadioBytes);
    if (!pick) return std::nullopt;
    EinstData.STDHC = pick->houseCode;
    return radioAddress(pick->houseCode, pick->byte);
}

// A dry run that changes neither `STDHC` nor any device. The bytes of each house code are read
// once into `taken`, and each pick is marked there. Example: if only byte 254 is free under the
// standard code and `count` is 2, the first pick takes it, and the second moves on to the next
// code.
bool RadioAddressesLeft(int count) {
    // The picks of the channels before count as used, as they would once their devices exist.
    QHash<uint16_t, RadioBytes> taken;
    const auto usedOf = [&taken](uint16_t h) {
        auto it = taken.find(h);
        if (it == taken.end()) it = taken.insert(h, usedRadioBytes(h));
        return *it;
    };
    uint16_t houseCode = EinstData.STDHC;
    for (int i = 0; i < count; ++i) {
        const auto pick = pickRadioAddress(houseCode, usedOf);
        if (!pick) return false;
        houseCode = pick->houseCode;
        taken[houseCode].set(pick->byte);
    }
    return true;
}

// Rows outside the catalogue and models whose channels take no radio address pass without a check;
// only a real shortage shows the error.
bool CheckRadioAddressesFor(int row) {
    if (row < 0 || row >= kModuleRows) return true;
    const TModuleRec& rec = ModuleTable.at(static_cast<size_t>(row));
    const ChannelDef* def = channelDef(rec.TypeCode);
    if (!def || !def->radio || RadioAddressesLeft(rec.Channels)) return true;
    reportNoRadioAddress();
    return false;
}

// Formats a radio address with byte 0 in the Rz64 form, keeps its first eight characters, and puts
// a blank after the fourth.
QString HouseCodeText(uint16_t houseCode) {
    const QString digits = FormatDeviceAddress(kAddrRz64, radioAddress(houseCode, 0)).left(8);
    return digits.left(4) + u' ' + digits.mid(4);
}

// Two slots, and slot 1 is offered before slot 0. A slot is free again once the rain record it
// held no longer exists.
std::optional<int> FreeWeatherSlot() {
    if (RainRecords[1].expired()) return 1;
    if (RainRecords[0].expired()) return 0;
    return std::nullopt;
}

// Each channel gets a unique name, a radio address first when the row asks for one, then its
// object and device. Example: module "Keller" with 3 channels yields "Keller1" to "Keller3"; a
// single channel keeps "Keller". Returns false at the first channel that gets no address or whose
// object is refused.
bool CreateChannelObjects(const PPSModul& module) {
    TPSModul& m = *module;
    const int32_t code = m.MID;
    const ChannelDef* def = channelDef(code);
    for (int channel = 1; channel <= m.MAnzDev; ++channel) {
        QString name;
        if (code == DeviceCode::TempHumiditySensor)
            name = channel == 1 ? QStringLiteral("KWDW41Temp1") : QStringLiteral("KWDW41Feuchte2");
        else
            name = m.MAnzDev > 1 ? m.MName + QString::number(channel) : m.MName;
        MakeUniqueObjectName(name);

        std::optional<TDeviceAddress> address;
        // `address` is assigned only for radio rows; for all others it stays empty and the device
        // keeps the address set by `InitDeviceForType`.
        if (def && def->radio && !(address = NextFreeRadioAddress())) {
            reportNoRadioAddress();
            return false;
        }
        const PPSObj object = CreateModuleObject(m, name);
        if (!object.Alive()) {
            ShowErrorBox(QString::fromUtf8(kObjectRefused));
            return false;
        }
        TPSObj& o = *object;
        // The device's type defaults are applied here, before the row's columns, so `adrT` and
        // `form` below replace the defaults for the same fields.
        TDevice& d = *setUpDevice(object, code);
        if (def) {
            o.OArt = def->art;
            o.HdwTyp = def->hdwTyp;
            o.ObjTypO = def->objTypO;
            o.OEdtPg = def->edtPg;
            if (def->typ) o.Typ = LoadStr(def->typ);
            d.DAdrT = def->adrT;
            d.DForm = def->form;
            if (address) d.DAdr = *address;
            // The extra step runs before `OTypInfo` is set, so a `Typ` chosen by the extra step
            // (climate) also becomes the type info.
            if (def->extra) def->extra(o, d, channel, m.MAnzDev);
            o.OTypInfo = def->typInfo ? LoadStr(def->typInfo) : o.Typ;
        }
        // Runs after the row, so a type with a default picture replaces `OTypInfo` with the
        // picture's type info.
        applyDefaultPictures(o, code);
    }
    return true;
}

// Needs a free rain slot before anything is created. The unique base name is made once, and the
// eight objects are named with their suffixes in table order.
bool CreateWeatherObjects(const PPSModul& module) {
    TPSModul& m = *module;
    const std::optional<int> slot = FreeWeatherSlot();
    if (!slot) {
        ShowErrorBox(QString::fromUtf8(kTooManyWeatherSensors));
        return false;
    }
    QString base = m.MName;
    MakeUniqueObjectName(base);
    // Kept by table index so that the rain record can link its objects and devices after the loop.
    PPSObj objects[std::size(kWeatherObjects)];
    PDevice devices[std::size(kWeatherObjects)];
    for (size_t i = 0; i < std::size(kWeatherObjects); ++i) {
        const WeatherObjectDef& def = kWeatherObjects[i];
        objects[i] = CreateModuleObject(m, base + QLatin1String(def.suffix));
        if (!objects[i].Alive()) {
            ShowErrorBox(QString::fromUtf8(kObjectRefused));
            return false;
        }
        TPSObj& o = *objects[i];
        devices[i] = setUpDevice(objects[i], DeviceCode::WeatherSensor);
        TDevice& d = *devices[i];
        if (def.bez) o.OBez = QString::fromUtf8(def.bez);
        o.OArt = def.art;
        o.ObjTypO = def.objTypO;
        o.Typ = LoadStr(def.typ);
        o.OTypInfo = o.Typ;
        o.GgeFrom = def.ggeFrom;
        o.GgeTo = def.ggeTo;
        o.HdwTyp = def.hdwTyp;
        o.OEdtPg = def.edtPg;
        o.ExeRec = def.exeRec;
        o.InputExec = false;
        o.RGBoxI = 1;
        o.SensorKind = 1;
        o.StartVal = QLatin1String(def.startVal);
        d.DTyp = def.dTyp;
        d.DAdr.Type = 4;
        d.DAdr.Count = 4;
        // The last byte is the slot plus one: slot 1 gives {255, 255, 255, 2}.
        d.DAdr.Bytes = {255, 255, 255, static_cast<uint8_t>(*slot + 1)};
        if (static_cast<int>(i) == kRainSensorObject)
            applyDefaultPictures(o, kRainSensorPictureCode);
        if (static_cast<int>(i) == kRainDayObject) d.Data0 = kRainPerCountDefault;
    }
    // One record links the four counter objects; the rain sensor's device and the rain-day device
    // both hold it, and `RainRecords` keeps it under the chosen slot, so `FreeWeatherSlot` no
    // longer offers that slot.
    auto record = std::make_shared<RainCounters>();
    record->ObjDay = objects[kRainDayObject];
    record->ObjLastHour = objects[kRainDayObject + 1];
    record->ObjToday = objects[kRainDayObject + 2];
    record->ObjHour = objects[kRainDayObject + 3];
    devices[kRainSensorObject]->Data = record;
    devices[kRainDayObject]->Data = record;
    RainRecords[*slot] = record;
    return true;
}

// For modules made of one object: `fill` receives the new object and the device it came with, and
// a refused object shows the error and makes the build step return false.
bool AddSingleObjectModule(const QString& name, const PPSModul& module, const QString& objName,
                           const std::function<void(TPSObj&, TDevice&)>& fill) {
    return AddModuleWhole(name, module, [&] {
        const PPSObj object = CreateModuleObject(*module, objName);
        if (!object.Alive()) {
            ShowErrorBox(QString::fromUtf8(kObjectRefused));
            return false;
        }
        fill(*object, *object->DevHandle);
        return true;
    });
}

// `STDHC` is saved first because `NextFreeRadioAddress` moves it for each radio channel; on
// failure it is put back, and an empty module is returned, as for a row outside the catalogue.
PPSModul AddCatalogModule(int row, const QString& name) {
    if (row < 0 || row >= kModuleRows) return {};
    const uint16_t houseCode = EinstData.STDHC;
    const PPSModul module = CreateModuleRecord(row, name);
    const bool made = AddModuleWhole(name, module, [&module] {
        return IsWeatherSensor(module->MID) ? CreateWeatherObjects(module)
                                            : CreateChannelObjects(module);
    });
    if (!made) {
        EinstData.STDHC = houseCode;
        return {};
    }
    return module;
}

// The length limit is checked first; the text check then sees the name with underscores turned
// back into blanks.
bool ModuleNameFollowsRule(const QString& name) {
    return name.size() <= kModuleNameLength &&
           CheckInputText(UnderscoresToBlanks(name), kModuleNameMode).kind == InputCheck::Accepted;
}

// Checks run in order (empty, rule, taken), and only the first failure shows its error.
bool ModuleNameAccepted(const QString& name, const std::function<bool(const QString&)>& taken) {
    if (name.isEmpty()) {
        ShowErrorBox(NoNameText(kModuleNameKind));
        return false;
    }
    if (!ModuleNameFollowsRule(name)) {
        ShowErrorBox(QString::fromUtf8(kInvalidModuleNameText));
        return false;
    }
    if (taken(name)) {
        ShowErrorBox(QString::fromUtf8(kModuleNameExists));
        return false;
    }
    return true;
}

// The name is trimmed before the checks and stored trimmed. The module the copy stands for is
// skipped, so changing only the case of its own name, as in "Keller" to "keller", is accepted; any
// other module with the same name in any case is refused.
bool StoreModuleName(TPSModul& module, const QString& newName) {
    const QString name = newName.trimmed();
    // `module` is a dialog's copy: the list holds the module it stands for.
    const PPSModul self = LiveModuleOf(module);
    const auto anotherModuleNamed = [&self](const QString& n) {
        for (const auto& row : ModuleList) {
            const TPSModul* other = row.item.Get();
            if (other && row.item != self && other->MName.compare(n, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    if (!ModuleNameAccepted(name, anotherModuleNamed)) return false;
    module.MName = name;
    return true;
}

// Proposals are the base itself (counter 0) or the base with 1 to 999 appended. Worked example:
// base "FS20" with names "FS20", "fs202" and "FS20x1" marks 0 and 2, and skips "x1" because it is
// not all digits, so "FS201" is proposed. Returns nullopt when all 1000 are used.
std::optional<QString> ProposeModuleName(const QString& base, const QStringList& names) {
    // One pass marks the counters in use, so that a project with hundreds of modules of one model
    // does not build and compare every earlier proposal again.
    constexpr int kProposals = 1000;
    std::bitset<kProposals> used;
    for (const QString& name : names) {
        if (!name.startsWith(base, Qt::CaseInsensitive)) continue;
        const QStringView counter = QStringView(name).mid(base.size());
        if (counter.isEmpty()) {
            used.set(0);
            continue;
        }
        // Counters with a leading zero or more than three digits can never equal a proposal, so
        // they mark nothing.
        if (counter.size() > 3 || counter.front() == u'0') continue;
        int n = 0;
        for (QChar c : counter) {
            // A non-digit makes the counter 0, which the check below does not mark, so names like
            // "FS20x1" do not block a proposal.
            if (c < u'0' || c > u'9') {
                n = 0;
                break;
            }
            n = n * 10 + (c.unicode() - u'0');
        }
        if (n > 0) used.set(static_cast<size_t>(n));
    }
    for (int i = 0; i < kProposals; ++i)
        if (!used.test(static_cast<size_t>(i))) return i == 0 ? base : base + QString::number(i);
    return std::nullopt;
}
