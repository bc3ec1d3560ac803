/*
 * Tests how choosing a catalogue row turns into a module, where AddCatalogModule builds one device
 * and one object per channel from ModuleTable plus per-row defaults, and gives actor channels
 * radio addresses from the default house code EinstData.STDHC. All tests read and change the same
 * project lists (ObjectList, DeviceList, ModuleList), and loops over cases call ClearProject so
 * that one case does not see another's objects or addresses. Name rules are checked directly
 * through MakeUniqueObjectName and ProposeModuleName, and again through module creation. Failure
 * cases check that nothing is left behind, the project is not marked changed, and the expected
 * message boxes appear. Weather sensors also claim one of the two RainRecords slots, which saving,
 * loading and deleting must keep consistent.
 */
#include <QDir>
#include <QTemporaryDir>

#include "ModuleFixture.h"
#include "model/ListHelpers.h"
#include "model/ProjectEdits.h"
#include "model/ProjectMaint.h"
#include "model/ProjectMarks.h"
#include "model/RainCounters.h"
#include "modules/ModuleCreation.h"

namespace {

class ModuleCreationTest : public ModuleFixture {};

// What one catalogue row becomes, channel by channel.
struct RowCase {
    // Index into ModuleTable; the test reads the module's name, model, description, picture tag,
    // type code and channel count from that record rather than from this table.
    int row;
    const char* names;  // the objects, in channel order
    char art;
    int hdwTyp, objTypO;
    const char* typ;  // of channel 1, like the next column
    int edtPg;
    const char* infoType;  // the type the object's type info describes: its picture's type
    // Whether the object gets state pictures: checked as OZustInfo being non-empty.
    bool pictures;
    int dArt, dAdrT, dForm, addrCount;
    // True for actors that draw a radio address from the default house code; false rows must keep
    // all four address bytes zero.
    bool radio;
    // Expected MMod and MSysT of the module itself, not of its channels.
    int mMod, mSysT;
    const char* used;  // per channel: "1" marked used, "0" not
};

// clang-format off
// row names                          OArt Hdw ObjTypO Typ                  Pg info type           pics  DArt AdrT Form Cnt radio MMod SysT used
const RowCase kRows[] = {
    {0,  "Probe",                     'U', 1,  1,  "EAGeraet",            1, "Licht",              true,  1, 3, 3, 3, true,  1, 1,  "1"},
    {1,  "Probe",                     'Z', 1,  51, "Dimmer",              1, "Dimmer",             false, 1, 3, 3, 3, true,  1, 1,  "1"},
    {29, "Probe",                     'U', 1,  20, "Rolllade",            1, "Rolllade",           true,  1, 3, 3, 3, true,  1, 1,  "1"},
    {9,  "Probe1,Probe2,Probe3,Probe4,Probe5,Probe6,Probe7,Probe8",
                                      'U', 1,  1,  "EAGeraet",            1, "Licht",              true,  1, 3, 3, 3, true,  1, 1,  "11111111"},
    {11, "Probe1,Probe2,Probe3,Probe4",
                                      'U', 2,  1,  "Schalter",            2, "Schalter",           true,  2, 3, 3, 3, false, 1, 1,  "1100"},
    {24, "Probe1,Probe2",             'U', 2,  1,  "EAGeraet",            2, "SSensor",            true,  2, 3, 3, 3, false, 2, 1,  "11"},
    {22, "Probe1,Probe2",             'U', 2,  1,  "TuerFenster",         2, "TuerFenster",        true,  2, 3, 3, 3, false, 1, 1,  "11"},
    {20, "Probe1,Probe2",             'U', 2,  1,  "Taster",              2, "Taster",             true,  2, 3, 3, 3, false, 1, 1,  "11"},
    {23, "Probe",                     'U', 2,  1,  "EAGeraet",            2, "EAGeraet",           false, 2, 3, 3, 3, false, 1, 1,  "1"},
    {34, "KWDW41Temp1,KWDW41Feuchte2",'Z', 2,  53, "TempSensor",          3, "TempSensor",         false, 2, 2, 2, 2, false, 1, 2,  "11"},
    {35, "Probe",                     'Z', 2,  53, "TempSensor",          3, "TempSensor",         false, 2, 2, 2, 2, false, 1, 2,  "1"},
    {36, "Probe",                     'U', 2,  4,  "ASensor",             4, "ASensor",            true,  2, 2, 1, 2, false, 1, 2,  "1"},
    {37, "Probe",                     'U', 2,  4,  "TuerFenster",         4, "TuerFenster",        true,  2, 2, 1, 2, false, 1, 2,  "1"},
    {40, "Probe",                     'U', 1,  9,  "ASchalter",           5, "EAGeraet",           false, 1, 2, 1, 2, false, 1, 2,  "1"},
    {41, "Probe",                     'Z', 1,  52, "TQW25k-Raumregler",   1, "TQW25k-Raumregler",  false, 3, 6, 2, 2, false, 1, 3,  "1"},
};
// clang-format on

TEST_F(ModuleCreationTest, CatalogueRowsBecomeModulesWithTheirTypeDefaults) {
    // Each row runs on an empty project with the same default house code, so every radio channel
    // starts from byte 1 and the first object gets order number 1.
    for (const RowCase& c : kRows) {
        SCOPED_TRACE(c.row);
        ClearProject();
        EinstData.STDHC = kHouseCode;
        const TModuleRec& rec = ModuleTable[c.row];
        // The module is always called "Probe"; single-channel rows reuse that name for their
        // object, while multi-channel rows number their channels Probe1, Probe2 and so on.
        const PPSModul module = AddCatalogModule(c.row, "Probe");
        ASSERT_TRUE(module.Alive());
        const TPSModul& m = *module;
        EXPECT_EQ(m.MName, "Probe");
        EXPECT_EQ(m.MTyp, rec.ModelName);
        EXPECT_EQ(m.MDesc, rec.DisplayName);
        EXPECT_EQ(m.MResNam, rec.PicTag);
        EXPECT_EQ(m.MTabIdx, c.row);
        EXPECT_EQ(m.MID, rec.TypeCode);
        EXPECT_EQ(m.MAnzDev, rec.Channels);
        EXPECT_EQ(m.MMod, c.mMod);
        EXPECT_EQ(m.MSysT, c.mSysT);
        // The module is found in ModuleList at index 0, since the project was cleared just before.
        EXPECT_EQ(ModuleList.IndexOfObject(module), 0);
        EXPECT_TRUE(ProjectIsChanged());

        // Splitting the row's names gives the expected key order of both ObjectList and
        // DeviceList, so channels are stored in channel order.
        const QStringList names = QString(c.names).split(',');
        ASSERT_EQ(m.Devices.size(), names.size());
        EXPECT_EQ(ObjectList.Keys(), names);
        EXPECT_EQ(DeviceList.Keys(), names);
        QSet<int> addressBytes;
        for (int i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString());
            const TDevice& d = *m.Devices[i];
            const TPSObj& o = *d.ObjHandle;
            EXPECT_EQ(o.ObjName, names[i]);
            // Object and device point at each other, and the device points back at the module;
            // expectNoDanglingHandles later checks that no handle points at anything removed.
            EXPECT_TRUE(o.DevHandle == m.Devices[i]);
            EXPECT_TRUE(d.ModHandle == module);
            EXPECT_EQ(o.OArt, c.art);
            EXPECT_EQ(o.HdwTyp, c.hdwTyp);
            EXPECT_EQ(o.ObjTypO, c.objTypO);
            if (i == 0) {
                EXPECT_EQ(o.Typ, c.typ);
                // For most rows the type info names the object's own type, but row 40 describes
                // EAGeraet while its type is ASchalter.
                EXPECT_EQ(GetField(1, o.OTypInfo), c.infoType);
            }
            EXPECT_EQ(o.OEdtPg, c.edtPg);
            EXPECT_EQ(o.OZustInfo.isEmpty(), !c.pictures);
            // used holds one character per channel; row 11's "1100" marks only its first two key
            // channels as used.
            EXPECT_EQ(o.Used, c.used[i] == '1');
            EXPECT_EQ(o.ACode, kACodeEventsOnly);
            EXPECT_EQ(o.OrdNo, i + 1);  // the free index once the object itself is counted
            EXPECT_EQ(d.DOrdNo, o.OrdNo);
            EXPECT_EQ(d.DNam, o.ObjName);
            EXPECT_EQ(d.DBez, o.ObjName);
            EXPECT_EQ(d.DID, rec.TypeCode);
            EXPECT_EQ(d.DTyp, rec.TypeCode);
            EXPECT_EQ(d.DArt, c.dArt);
            EXPECT_EQ(d.DAdrT, c.dAdrT);
            EXPECT_EQ(d.DForm, c.dForm);
            // Every device, radio or not, gets an address of type 4 whose byte count comes from
            // the row: 3 for radio actors, 2 for most others.
            EXPECT_EQ(d.DAdr.Type, 4);
            EXPECT_EQ(d.DAdr.Count, c.addrCount);
            if (c.radio) {
                // The first two bytes are the default house code's bytes; the third counts up per
                // channel from the smallest free value.
                EXPECT_EQ(d.DAdr.Bytes[0], 0x12);
                EXPECT_EQ(d.DAdr.Bytes[1], 0x34);
                EXPECT_EQ(d.DAdr.Bytes[2], i + 1);  // the smallest free bytes, in channel order
                addressBytes.insert(d.DAdr.Bytes[2]);
            } else {
                EXPECT_EQ(d.DAdr.Bytes, (std::array<uint8_t, 4>{0, 0, 0, 0}));
            }
        }
        // On an empty project the eight channels of row 9 must get eight different third bytes, 1
        // to 8.
        if (c.radio) {
            EXPECT_EQ(addressBytes.size(), names.size());
        }
        expectNoDanglingHandles();
    }
}

TEST_F(ModuleCreationTest, FamilyValuesBeyondTheColumns) {
    // A dimmer's slider, a shutter's value menu, a sender's key flags.
    EXPECT_EQ(object(AddCatalogModule(1, "Dimm")->MName).RGBoxI, 2);
    EXPECT_EQ(object("Dimm").GgeTo, 16);
    EXPECT_EQ(object(AddCatalogModule(29, "Rollo")->MName).OBSInpRG, 1);
    AddCatalogModule(11, "Wand");
    for (const char* key : {"Wand1", "Wand2", "Wand3", "Wand4"}) {
        EXPECT_TRUE(object(key).SndZuw) << key;
        EXPECT_TRUE(object(key).ExeRec && object(key).InputExec) << key;
    }
    AddCatalogModule(24, "Daemmer");  // 411: channel mode 2, not a key sender
    EXPECT_FALSE(object("Daemmer1").SndZuw);

    // Temperature and humidity: fixed names whatever the module is called, made unique again.
    AddCatalogModule(34, "Keller");
    // The climate rows use fixed object names whatever the module is called, so the second
    // module's two objects clash with the first's and get the suffix 001.
    AddCatalogModule(34, "Dachboden");
    struct Climate {
        const char* name;
        const char* typ;
        int selector;
    };
    for (const Climate& c :
         {Climate{"KWDW41Temp1", "TempSensor", 1}, Climate{"KWDW41Feuchte2", "Feuchtesensor", 2},
          Climate{"KWDW41Temp1001", "TempSensor", 1},
          Climate{"KWDW41Feuchte2001", "Feuchtesensor", 2}}) {
        const TPSObj& o = object(c.name);
        EXPECT_EQ(o.Typ, c.typ) << c.name;
        EXPECT_EQ(o.OTypInfo, c.typ) << c.name;
        // The temperature object gets selector 1 and the humidity object selector 2, even though
        // both come from the same row.
        EXPECT_EQ(o.SensorKind, c.selector) << c.name;
        EXPECT_EQ(o.StartVal, "-99999999,0") << c.name;
        EXPECT_EQ(o.RGBoxI, 1) << c.name;
    }

    // The room controller starts with nothing known and its own record.
    AddCatalogModule(41, "Heizung");
    const TPSObj& tqw = object("Heizung");
    EXPECT_EQ(tqw.StartVal, "-99");
    EXPECT_TRUE(tqw.ExeRec);
    // The room controller's device carries its own record; it must exist before its start values
    // are read.
    const TTQWData* data = tqw.DevHandle->TQWData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->ActualTemp, -999);
    EXPECT_EQ(data->Mode, -1);
    // The week plan is filled from the start, so a late slot already has its value.
    EXPECT_EQ(data->WeekSlots[27].Slot, 144);

    // The residual-current disconnector's type info is not its type.
    AddCatalogModule(40, "FI");
    EXPECT_EQ(object("FI").Typ, "ASchalter");
    EXPECT_EQ(object("FI").OTypInfo, "EAGeraet");
    // The disconnector executes its inputs, as the key senders of row 11 do.
    EXPECT_TRUE(object("FI").InputExec);
}

TEST_F(ModuleCreationTest, ObjectNamesAreMadeUniqueAgainstObjectsAndDevices) {
    struct Case {
        QStringList objects;  // names already taken by objects
        QStringList devices;  // ... and by devices
        const char* expected;
    };
    // Spaces become underscores; names compare without regard to case; the first clash adds "001",
    // and after that the suffix has four digits and counts on.
    const Case cases[] = {
        {{}, {}, "Licht_Flur"},
        {{"licht flur"}, {}, "Licht_Flur001"},
        {{"Licht_Flur", "LICHT_FLUR001"}, {}, "Licht_Flur0002"},
        {{"Licht_Flur", "Licht_Flur001"}, {"licht_flur0002"}, "Licht_Flur0003"},
        {{}, {"Licht_Flur"}, "Licht_Flur001"},
    };
    for (const Case& c : cases) {
        ClearProject();
        for (const QString& n : c.objects) CreateObject(n);
        // Device keys block a name exactly as object names do, even when no object carries that
        // name.
        for (const QString& n : c.devices) DeviceList.AddObject(n, CreateDevice());
        QString name = "Licht Flur";
        MakeUniqueObjectName(name);
        EXPECT_EQ(name, c.expected) << c.objects.join(',').toStdString();
    }
    // A module takes the rule for its object.
    ClearProject();
    CreateObject("Licht_Flur");
    // Module creation applies the same rule to its object without asking: no message box appears.
    ASSERT_TRUE(AddCatalogModule(0, "Licht Flur").Alive());
    EXPECT_EQ(ObjectList.Keys(), (QStringList{"Licht_Flur", "Licht_Flur001"}));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ModuleCreationTest, ModuleNameProposals) {
    struct Case {
        QStringList modules;
        const char* proposal;
    };
    // The proposal is the bare name if free, otherwise the base followed by the smallest positive
    // number not taken; names compare without case.
    const Case cases[] = {
        {{}, "Dimmer"},
        {{"dimmer"}, "Dimmer1"},
        {{"Dimmer", "DIMMER1", "Dimmer3"}, "Dimmer2"},
        // Names that only look like proposals do not count.
        {{"Dimmer", "Dimmer01", "Dimmer1x", "Dimmer 1", "Dimmer0", "XDimmer1"}, "Dimmer1"},
        {{"Dimmer", "Dimmer1000", "Dimmer1"}, "Dimmer2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposeModuleName("Dimmer", c.modules), c.proposal)
            << c.modules.join(',').toStdString();

    QStringList all{"Dimmer"};
    // all holds Dimmer and Dimmer1 to Dimmer999: 1000 names.
    for (int i = 1; i <= 999; ++i) all << QStringLiteral("Dimmer%1").arg(i);
    // The first 999 names leave only Dimmer999 free; with all 1000 taken there is no proposal, so
    // the number stops at 999.
    EXPECT_EQ(ProposeModuleName("Dimmer", all.mid(0, 999)), "Dimmer999");
    EXPECT_EQ(ProposeModuleName("Dimmer", all), std::nullopt);
}

TEST_F(ModuleCreationTest, ActorsTakeTheSmallestFreeBytesOfTheDefaultHouseCode) {
    // Bytes 1 and 3 are taken in the default house code; byte 2 is taken only in the next one.
    bindAddress(kHouseCode, 1);
    bindAddress(kHouseCode, 3);
    bindAddress(kHouseCode + 1, 2);                    // another house code does not count
    const PPSModul m = AddCatalogModule(9, "Signal");  // eight channels
    QList<int> bytes;
    for (const PDevice& d : m->Devices) bytes << d->DAdr.Bytes[2];
    // The eight channels fill the gap at 2 and then count on from 4: 2, 4, 5, 6, 7, 8, 9, 10.
    EXPECT_EQ(bytes, (QList<int>{2, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(EinstData.STDHC, kHouseCode);
}

TEST_F(ModuleCreationTest, AFullHouseCodeMovesTheDefaultOn) {
    fillHouseCode(kHouseCode);
    // The default house code is full, and in the next one only byte 254 is free.
    fillHouseCode(kHouseCode + 1, 1);                // only byte 254 is left there
    const PPSModul m = AddCatalogModule(8, "Vier");  // four channels
    ASSERT_TRUE(m.Alive());
    QList<QList<int>> addresses;
    for (const PDevice& d : m->Devices)
        addresses << QList<int>{d->DAdr.Bytes[0], d->DAdr.Bytes[1], d->DAdr.Bytes[2]};
    // The first channel takes byte 254 of the next house code (0x12, 0x35); the other three move
    // on to the one after that (0x12, 0x36) and take bytes 1 to 3.
    EXPECT_EQ(
        addresses,
        (QList<QList<int>>{{0x12, 0x35, 254}, {0x12, 0x36, 1}, {0x12, 0x36, 2}, {0x12, 0x36, 3}}));
    EXPECT_EQ(EinstData.STDHC, kHouseCode + 2);  // kept for the next module and saved
    // HouseCodeText shows a two-byte house code in the form the message boxes use; the message
    // below names the same text for this code.
    EXPECT_EQ(HouseCodeText(0x1234), "1213 1421");
}

TEST_F(ModuleCreationTest, NoRadioAddressLeftCreatesNothing) {
    // The default and the next three house codes full: not even one channel fits.
    for (int h = 0; h < 4; ++h) fillHouseCode(static_cast<uint16_t>(kHouseCode + h));
    CreateObject("Vorher");
    MarkProjectUnchanged();
    const int devices = DeviceList.Count();
    // The check for row 0 fails and shows the message once; creating the module then shows it a
    // second time.
    EXPECT_FALSE(CheckRadioAddressesFor(0));
    EXPECT_FALSE(AddCatalogModule(0, "Lampe").Alive());
    const QString message =
        "Keine freie Funkadresse mehr: die Hauscodes 1213 1421 bis 1213 1424 sind voll belegt. "
        "Das Modul wurde nicht angelegt. Bitte stellen Sie im Fenster \"Schnittstelle\" einen "
        "anderen Standard-Hauscode ein.";
    EXPECT_EQ(boxes(), (QStringList{message, message}));
    EXPECT_EQ(ObjectList.Keys(), QStringList{"Vorher"});
    // A refused module keeps the device count, the default house code and the unchanged state as
    // they were.
    EXPECT_EQ(DeviceList.Count(), devices);
    EXPECT_TRUE(ModuleList.IsEmpty());
    EXPECT_EQ(EinstData.STDHC, kHouseCode);
    EXPECT_FALSE(ProjectIsChanged());

    // Room for the first three channels of a four-channel actor only: the whole module is
    // refused, and the three addresses it drew are free again.
    ClearProject();
    // Seven house codes are filled, the fourth only up to three free bytes; the three free bytes
    // are the only room left for the four-channel row 8.
    for (int h = 0; h < 7; ++h)
        fillHouseCode(static_cast<uint16_t>(kHouseCode + h), h == 3 ? 3 : 0);
    answerBoxes({});
    EXPECT_FALSE(CheckRadioAddressesFor(8));
    EXPECT_FALSE(AddCatalogModule(8, "Vier").Alive());
    // One box for the failed check, one for the failed creation.
    EXPECT_EQ(boxes().size(), 2);
    EXPECT_TRUE(ObjectList.IsEmpty());
    // 7 × 254 bound addresses minus the three left free: none of the three addresses drawn for the
    // refused module stays bound.
    EXPECT_EQ(DeviceList.Count(), 7 * 254 - 3);
    EXPECT_EQ(EinstData.STDHC, kHouseCode);
    EXPECT_TRUE(CheckRadioAddressesFor(0));   // one channel still fits
    // Row 11 has only sender channels, so it needs no free address and passes even here.
    EXPECT_TRUE(CheckRadioAddressesFor(11));  // senders draw no address
}

TEST_F(ModuleCreationTest, AddingTheSameModelsManyTimesKeepsNamesAndAddressesUnique) {
    // 240 rounds over these six rows give 40 modules of each row.
    const int rows[] = {0, 8, 9, 29, 1, 11};
    for (int i = 0; i < 240; ++i) {
        const int row = rows[i % std::size(rows)];
        // Each name is proposed against the modules already made, so proposals never run out here:
        // 40 per base stays below 999.
        const auto name = ProposeModuleName(ModuleTable[row].InternalName, ModuleList.Keys());
        ASSERT_TRUE(name.has_value());
        ASSERT_TRUE(AddCatalogModule(row, *name).Alive()) << i;
    }
    EXPECT_EQ(ModuleList.Count(), 240);
    EXPECT_TRUE(boxes().isEmpty());
    QSet<QString> objectNames, deviceNames;
    QSet<QList<int>> addresses;
    int actors = 0;
    for (const auto& row : ObjectList) EXPECT_FALSE(objectNames.contains(row.key.toUpper()));
    for (const auto& row : ObjectList) objectNames.insert(row.key.toUpper());
    for (const auto& row : DeviceList) {
        EXPECT_FALSE(deviceNames.contains(row.key.toUpper())) << row.key.toStdString();
        deviceNames.insert(row.key.toUpper());
        const TDevice& d = *row.item;
        // Only devices with DID from 201 to 300 are counted as actors; other devices are not
        // checked for addresses.
        if (d.DID < 201 || d.DID > 300) continue;
        ++actors;
        const QList<int> a{d.DAdr.Type, d.DAdr.Bytes[0], d.DAdr.Bytes[1], d.DAdr.Bytes[2]};
        EXPECT_FALSE(addresses.contains(a)) << row.key.toStdString();
        EXPECT_GE(d.DAdr.Bytes[2], 1);
        EXPECT_LE(d.DAdr.Bytes[2], 254);
        addresses.insert(a);
    }
    // Rows 0, 8, 9, 29 and 1 have 1, 4, 8, 1 and 1 actor channels; row 11 has none. That gives 40
    // × 15 = 600 actors.
    EXPECT_EQ(actors, 40 * (1 + 4 + 8 + 1 + 1));
    EXPECT_EQ(objectNames.size(), ObjectList.Count());
    // 254 addresses per house code: 600 channels fill the first two (508) and put the last 92 in
    // the third, which stays the default.
    EXPECT_EQ(EinstData.STDHC, kHouseCode + 2);  // 600 actor channels fill two house codes
    expectNoDanglingHandles();
}

// The weather sensor's eight objects.
struct WeatherCase {
    const char* name;
    const char* bez;
    char art;
    int objTypO;
    const char* typ;
    // from and to are checked against GgeFrom and GgeTo; dTyp is the device's own type, while
    // every device's DID is 707.
    int from, to, hdwTyp, edtPg, dTyp;
    bool exeRec;
    const char* startVal;
};
// clang-format off
const WeatherCase kWeather[] = {
    {"Wetter_Temp",         "Temperatur MTX90",          'Z', 53,  "TempSensor",    -20, 50,  2, 6, 101, true,  "-99999999"},
    {"Wetter_Feuchte",      "Luftfeuchtigkeit MTX90",    'Z', 53,  "Feuchtesensor",   0, 99,  2, 9, 102, true,  "-99999999"},
    {"Wetter_Wind",         "Windgeschwindigkeit MTX90", 'Z', 103, "Windsensor",      0, 120, 2, 9, 103, true,  "-99999999"},
    {"Wetter_Regen",        "Wetter Regen",              'U', 4,   "EAGeraet",        0, 100, 2, 9, 707, true,  "0"},
    {"Wetter_RegenLTag",    "Regen letzter Tag",         'Z', 104, "Regenmenge",      0, 500, 2, 9, 104, false, "-99999999"},
    {"Wetter_RegenLStunde", "Regen letzte Stunde",       'Z', 104, "Regenmenge",      0, 100, 0, 9, 105, false, "-99999999"},
    {"Wetter_RegenATag",    "Regen aktueller Tag",       'Z', 104, "Regenmenge",      0, 500, 0, 9, 106, false, "-99999999"},
    {"Wetter_RegenAStunde", "Regen aktuelle Stunde",     'Z', 104, "Regenmenge",      0, 100, 0, 9, 107, false, "-99999999"},
};
// clang-format on

TEST_F(ModuleCreationTest, AWeatherSensorGetsItsEightObjectsAndItsCounterRecord) {
    // The weather sensor is a module with eight channels, each with its own object; its module
    // mode is 0 and its system type 39.
    const PPSModul m = AddCatalogModule(42, "Wetter");
    ASSERT_TRUE(m.Alive());
    EXPECT_EQ(m->MMod, 0);
    EXPECT_EQ(m->MSysT, 39);
    ASSERT_EQ(m->Devices.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const WeatherCase& c = kWeather[i];
        SCOPED_TRACE(c.name);
        // The objects take fixed names: the module name followed by a suffix from the table.
        const TPSObj& o = object(c.name);
        const TDevice& d = *m->Devices[i];
        EXPECT_TRUE(d.ObjHandle == o.Handle);
        EXPECT_EQ(o.OBez, c.bez);
        EXPECT_EQ(o.OArt, c.art);
        EXPECT_EQ(o.ObjTypO, c.objTypO);
        EXPECT_EQ(o.Typ, c.typ);
        EXPECT_EQ(o.GgeFrom, c.from);
        EXPECT_EQ(o.GgeTo, c.to);
        EXPECT_EQ(o.HdwTyp, c.hdwTyp);
        EXPECT_EQ(o.OEdtPg, c.edtPg);
        EXPECT_EQ(o.ExeRec, c.exeRec);
        EXPECT_FALSE(o.InputExec);
        EXPECT_EQ(o.RGBoxI, 1);
        EXPECT_EQ(o.StartVal, c.startVal);
        EXPECT_EQ(d.DTyp, c.dTyp);
        EXPECT_EQ(d.DID, 707);
        EXPECT_EQ(d.DArt, 2);
        EXPECT_EQ(d.DAdrT, 98);
        EXPECT_EQ(d.DForm, 57);
        EXPECT_EQ(d.DAdr.Type, 4);
        EXPECT_EQ(d.DAdr.Count, 4);
        // The first weather sensor takes the second slot: its fourth byte says so.
        EXPECT_EQ(d.DAdr.Bytes, (std::array<uint8_t, 4>{255, 255, 255, 2}));
        // Only the fifth device, the last day's rain, carries a non-zero Data0.
        EXPECT_EQ(d.Data0, i == 4 ? 295 : 0);
    }
    // The rain sensor shows the rain sensor's pictures; the others keep their plain type.
    EXPECT_EQ(GetField(1, object("Wetter_Regen").OTypInfo), "SSensor");
    EXPECT_EQ(object("Wetter_Temp").OTypInfo, "TempSensor");

    // RainRecords holds two weak slots; the first weather sensor on an empty project takes slot 1,
    // matching its fourth address byte 2, and slot 0 stays empty.
    const std::shared_ptr<RainCounters> record = RainRecords[1].lock();
    ASSERT_TRUE(record);
    EXPECT_FALSE(RainRecords[0].lock());
    // Both the rain object's device and the last-day device point to the slot's record; the other
    // rain amounts are reached through the record's object handles.
    EXPECT_EQ(m->Devices[3]->RainData(), record.get());
    EXPECT_EQ(m->Devices[4]->RainData(), record.get());
    EXPECT_EQ(m->Devices[5]->RainData(), nullptr);
    EXPECT_TRUE(record->ObjDay == object("Wetter_RegenLTag").Handle);
    EXPECT_TRUE(record->ObjLastHour == object("Wetter_RegenLStunde").Handle);
    EXPECT_TRUE(record->ObjToday == object("Wetter_RegenATag").Handle);
    EXPECT_TRUE(record->ObjHour == object("Wetter_RegenAStunde").Handle);
    EXPECT_EQ(record->Last, -1);
    EXPECT_EQ(record->Pending, -1);
    EXPECT_EQ(record->Total, 0);
}

TEST_F(ModuleCreationTest, TwoWeatherSensorsTakeBothSlotsAndKeepThemThroughSaveAndLoad) {
    ASSERT_TRUE(AddCatalogModule(42, "Garten").Alive());
    ASSERT_TRUE(AddCatalogModule(42, "Dach").Alive());
    // The second sensor takes the other slot, 0, so its fourth byte is 1.
    EXPECT_EQ(object("Dach_Temp").DevHandle->DAdr.Bytes[3], 1);
    EXPECT_FALSE(AddCatalogModule(42, "Dritter").Alive());
    // A third sensor finds no free slot: it is refused with a message, and the counts of modules
    // and objects stay as they were.
    EXPECT_EQ(boxes(), QStringList{"Mehr als zwei MTX90-Wettersensoren sind nicht zulässig"});
    EXPECT_EQ(ModuleList.Count(), 2);
    EXPECT_EQ(ObjectList.Count(), 16);

    QTemporaryDir dir;
    const QString file = dir.filePath("Wetter.SPG");
    ASSERT_TRUE(SaveProject(file));
    // After reset and load, each slot must again hold the record of the same sensor: slot 1 for
    // Garten, slot 0 for Dach.
    ResetProject();
    ASSERT_TRUE(LoadProject(file));
    ASSERT_TRUE(RainRecords[1].lock() && RainRecords[0].lock());
    EXPECT_EQ(RainRecords[1].lock()->ObjDay->ObjName, "Garten_RegenLTag");
    EXPECT_EQ(RainRecords[0].lock()->ObjDay->ObjName, "Dach_RegenLTag");

    // Deleting both frees both slots; a new sensor can come again.
    DeleteModule("Garten");
    DeleteModule("Dach");
    // Deleting the modules also empties their slots, so a new weather sensor finds a free slot
    // again.
    EXPECT_FALSE(RainRecords[0].lock() || RainRecords[1].lock());
    EXPECT_TRUE(AddCatalogModule(42, "Neu").Alive());
}

TEST_F(ModuleCreationTest, AWeatherNameThatClashesCreatesNothing) {
    // One of the sensor's fixed names is already taken, so the whole module fails.
    CreateObject("Wetter_Wind");
    MarkProjectUnchanged();
    EXPECT_FALSE(AddCatalogModule(42, "Wetter").Alive());
    EXPECT_EQ(boxes(), (QStringList{"Es gibt schon ein Objekt mit diesem Namen: Wetter_Wind",
                                    "Fehler bei Objekterstellung"}));
    EXPECT_EQ(ObjectList.Keys(), QStringList{"Wetter_Wind"});
    EXPECT_TRUE(DeviceList.IsEmpty() && ModuleList.IsEmpty());
    // The failed sensor leaves no slot claimed and the project unchanged.
    EXPECT_FALSE(RainRecords[0].lock() || RainRecords[1].lock());
    EXPECT_FALSE(ProjectIsChanged());
}

TEST_F(ModuleCreationTest, ChannelNamesClashOneByOneAndFreedAddressesComeBack) {
    // Each channel's name is made unique on its own, against objects and device keys alike.
    CreateObject("Wand2");
    // A device key in capitals still blocks the channel name Wand3, because names compare without
    // case.
    DeviceList.AddObject("WAND3", CreateDevice());
    const PPSModul wand = AddCatalogModule(8, "Wand");  // four actor channels
    ASSERT_TRUE(wand.Alive());
    QStringList names;
    for (const PDevice& d : wand->Devices) names << d->DNam;
    // Only the clashing channels get a suffix; the others keep their plain numbered names.
    EXPECT_EQ(names, (QStringList{"Wand1", "Wand2001", "Wand3001", "Wand4"}));
    // A module whose name ends in a digit: its channels do not run into another module's.
    const PPSModul wand1 = AddCatalogModule(9, "Wand 1");  // eight channels
    ASSERT_TRUE(wand1.Alive());
    // The space becomes an underscore and the channel number is added behind it, so the first
    // channel is Wand_11.
    EXPECT_EQ(wand1->Devices.first()->DNam, "Wand_11");

    // The addresses of a deleted actor are given out again, smallest first.
    const PPSModul a = AddCatalogModule(0, "A");
    const PPSModul b = AddCatalogModule(0, "B");
    const int byteOfA = a->Devices[0]->DAdr.Bytes[2];
    // Wand used bytes 1 to 4 and "Wand 1" bytes 5 to 12, so A gets 13 and B gets 14.
    EXPECT_EQ(byteOfA, 13);
    EXPECT_EQ(b->Devices[0]->DAdr.Bytes[2], 14);
    DeleteModule("A");
    DeleteModule("Wand");
    const PPSModul c = AddCatalogModule(8, "C");
    QList<int> bytes;
    for (const PDevice& d : c->Devices) bytes << d->DAdr.Bytes[2];
    // Deleting A and Wand frees bytes 1 to 4 and 13; the four channels of C take 1 to 4, the
    // smallest first.
    EXPECT_EQ(bytes, (QList<int>{1, 2, 3, 4}));
    // The next single actor then takes 13, the byte A had.
    EXPECT_EQ(AddCatalogModule(0, "D")->Devices[0]->DAdr.Bytes[2], byteOfA);
    expectNoDanglingHandles();
}

}  // namespace
