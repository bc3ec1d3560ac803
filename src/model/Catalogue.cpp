// The built-in tables of device models, object types, picture symbols, home appliances and
// language words, and the lookups of catalogue rows by type code.
#include "model/Catalogue.h"

#include "model/CatalogueText.h"
#include "model/DeviceModels.h"
#include "resources/StringTable.h"

using namespace CatalogueText;

// Built by BuildModuleCatalog with one row for each row of kModules, in the same order, so the
// index from FindModuleRow also indexes this table once it is built. Before that, and after
// ResetCatalogue, every row is default-constructed.
std::array<TModuleRec, kModuleRows> ModuleTable;
// One text per base type, built by describeType. For T_Licht it reads
// "<Licht>;1;1:<Aus>>B0;2:<An>>B1", where each <...> is the string-table text that LoadStr
// returned when the table was built.
std::array<TTypStrRec, kBaseTypeCount> TypStrTable;
// Picture rows made by pictureRow from kPictureRowDefs, index for index. The string-table texts in
// them are fixed when BuildModuleCatalog runs.
std::array<TZustInfoRec, kPictureRows> ZustInfoTable;
// Filled by BuildBSHModuleDefs from kBSHModules. Unlike ModuleTable, every row gets a channel
// count of 1 and the class name of its definition.
std::array<TModuleRec, kBSHModuleRows> BSHModuleTable;
// Only the first slots, one per entry of kBSHTypes, get a text. BuildBSHModuleDefs clears the
// whole array first, so any slots after them stay empty.
std::array<QString, kBSHTypeSlots> BSHTypeInfoTable;
// Filled like BSHTypeInfoTable: cleared first, then one row per entry of kBSHPictureRowDefs, from
// slot 0 on.
std::array<TZustInfoRec, kBSHPictureSlots> BSHZustInfoTable;
// Index 0 is Sunday and index 6 is Saturday, the order of kWeekdays. A 1-based weekday with Sunday
// as 1, as DayOfWeek gives in Astro1.cpp, maps here by subtracting one.
std::array<QString, 7> WeekdayNames;
// Entry i is the word of kPhrases[i] followed by its fixed tail, so the indices in the kPhrases
// comments are the indices here.
std::array<QString, kStatementPhraseCount> StatementPhrases;
// Each entry is "description;resource", with the two halves joined by a semicolon in
// InitStatementWords.
std::array<QString, kBuiltinPictureCount> BuiltinPictureList;

namespace {

// Texts are string-table ids, so the catalogue follows the language of the string table;
// resource names, codes and counts are fixed.
struct ModuleDef {
    // String-table ids. BuildModuleCatalog resolves all three through LoadStr, and ModuleModelName
    // resolves model on each call.
    int model, internal, display;
    // Copied as Latin-1 into the row. Several models share a tag, such as rows 2 and 3 with
    // "U_RZ64W14", so a tag does not identify a row.
    const char* picTag;
    // The key FindModuleRow matches. It is also passed to DeviceModelOf, whose family field fills
    // the last member of the built row.
    int32_t typeCode;  // its device model gives the family
    // Copied unchanged into the built row. The rows hold counts from 1 to 20.
    int16_t channels;
    // Only row 4 sets a tail. Its built display name is LoadStr(D_Dimmer) followed by " W16";
    // every other row keeps the default "" and adds nothing.
    const char* displayTail = "";  // fixed part appended to the display name
};
namespace C = DeviceCode;

// clang-format off
//   model          internal name                 display name                     picture tag     code                       ch
constexpr ModuleDef kModules[kModuleRows] = {
    {M_RZ64W11,    I_Schaltsteckdose,            D_Schaltsteckdose,               "U_RZ64W11",    C::SwitchSocket,           1},          // 0
    {M_RZ64W12,    I_Dimmsteckdose,              D_Dimmsteckdose,                 "U_RZ64W12",    C::DimmingSocket,          1},          // 1
    {M_RZ64W13,    I_Unterputzschalter,          D_Unterputzschalter,             "U_RZ64W14",    C::FlushSwitch,            1},          // 2
    {M_RZ64W14,    I_Unterputzdimmer,            D_Unterputzdimmer,               "U_RZ64W14",    C::FlushDimmer,            1},          // 3
    {M_RZ64W15,    I_Dimmer,                     D_Dimmer,                        "U_RZ64W38",    C::Dimmer,                 1, " W16"},  // 4
    {M_RZ64W17,    I_Hutschienenschalter,        D_HutschienenSchalter,           "U_RZ64W17",    C::DinRailSwitch,          1},          // 5
    {M_RZ64W18,    I_Hutschienendimmer,          D_HutschienenDimmer,             "U_RZ64W18",    C::DinRailDimmer,          1},          // 6
    {M_RZ64W19,    I_Aufputzschalter,            D_Aufputzschalter,               "U_RZ64W19",    C::SurfaceSwitch,          1},          // 7
    {M_RZ64Q71,    I_AufputzschalterQ73,         D_Aufputzschalter4Fach,          "U_RZ64Q71",    C::SurfaceSwitch4,         4},          // 8
    {M_RZ64W20,    I_Signalgeber,                D_Signalgeber,                   "U_RZ64W20",    C::SignalGenerator,        8},          // 9
    {M_RZ64W21,    I_Soundrecorder,              D_SoundRecorder,                 "U_RZ64W21",    C::SoundRecorder,          16},         // 10
    {M_RZ64Q73,    I_WandtasterQ73,              D_4TastenAufputzWandsender,      "U_RZ64Q73",    C::WallSender4,            4},          // 11
    {M_RZ64Q77,    I_Unterputzschalter,          D_Unterputzschalter,             "U_RZ64Q77",    C::FlushSenderA,           4},          // 12
    {M_RZ64Q78,    I_Unterputzschalter,          D_Unterputzschalter,             "U_RZ64Q78",    C::FlushSenderB,           4},          // 13
    {M_RZ64Q72,    I_Fernbedienung,              D_Fernbedienung,                 "U_RZ64Q72",    C::RemoteControl,          2},          // 14
    {M_RZ64Q76,    I_FernbedienungQ76,           D_FernbedienungMit4Tasten,       "U_RZ64Q76",    C::Remote4,                4},          // 15
    {M_RZ64Q74,    I_FernbedienungQ74,           D_FernbedienungMit8Tasten,       "U_RZ64Q74",    C::Remote8,                8},          // 16
    {M_RZ64W22,    I_Fernbedienung16,            D_FernbedienungMit16Tasten,      "U_RZ64W22",    C::Remote16,               16},         // 17
    {M_RZ64Q75,    I_FernbedienungQ75,           D_FernbedienungMit20Tasten,      "U_RZ64Q75",    C::Remote20,               20},         // 18
    {M_RZ64W23,    I_Touchpanel6,                D_TouchpanelMit6Tasten,          "U_RZ64W23",    C::TouchPanel6,            6},          // 19
    {M_RZ64W24,    I_Naeherungssensor,           D_Naeherungssensor,              "U_RZ64W24",    C::ProximitySensor,        2},          // 20
    {M_RZ64W25,    I_Bewegungsmelder,            D_Bewegungsmelder,               "U_RZ64W26",    C::MotionDetector,         2},          // 21
    {M_RZ64W27,    I_TuerFensterKontakt,         D_TuerFensterKontakt,            "U_RZ64W27",    C::DoorWindowSender,       2},          // 22
    {M_RZ64W28,    I_MasterSlaveSteuerung,       D_FunkMasterSlaveSensor,         "U_RZ64W28",    C::MasterSlaveSensor,      1},          // 23
    {M_RZ64W29,    I_Daemmerungssensor,          D_Daemmerungssensor,             "U_RZ64W29",    C::TwilightSensor,         2},          // 24
    {M_RZ64W30,    I_Regensensor,                D_Regensensor,                   "U_RZ64W30",    C::RainSensor,             2},          // 25
    {M_RZ64W31,    I_Temperatursensor,           D_Temperatursensor,              "U_RZ64W31",    C::TemperatureSender,      2},          // 26
    {M_RZ64W32,    I_Telefonfernsteuerung,       D_Telefonfernsteuerung,          "U_RZ64W32",    C::PhoneRemoteControl,     10},         // 27
    {M_RZ64W33,    I_LEDSteckerleuchte,          D_LEDSteckerleuchte,             "U_RZ64W33",    C::LedPlugLight,           1},          // 28
    {M_RZ64W34,    I_MarkisenRollladensteuerung, D_MarkisenUndRollladensteuerung, "U_RZ64W34",    C::AwningShutterControl,   1},          // 29
    {M_RZ64W35,    I_Rollladensteuerung,         D_Rollladensteuerung,            "U_RZ64W36",    C::ShutterControl,         1},          // 30
    {M_RZ64W37,    I_Klingeltaster,              D_Klingeltaster,                 "U_RZ64W37",    C::DoorbellButton,         1},          // 31
    {M_RZ64Sensor, I_Standardsender,             D_StandardSender,                "U_RZ64Sensor", C::StandardSender,         1},          // 32
    {M_RZ64Aktor,  I_Schaltmodul,                D_StandardEmpfaenger,            "U_RZ64Aktor",  C::StandardReceiver,       1},          // 33
    {M_KWD7W41,    I_TemperaturFeuchteSensor,    D_TemperaturUndFeuchteSensor,    "U_KWDW41",     C::TempHumiditySensor,     2},          // 34
    {M_KWD7W42,    I_Temperatursensor,           D_Temperatursensor,              "U_KWDW42",     C::TemperatureSensor,      1},          // 35
    {M_KWD7W43,    I_Rauchmelder,                D_Rauchmelder,                   "U_KWDW43",     C::SmokeDetector,          1},          // 36
    {M_KWD7W27,    I_TuerFensterKontakt,         D_TuerFensterKontakt,            "U_KWDW41",     C::DoorWindowContact,      1},          // 37
    {M_KWD7W45,    I_Wassersensor,               D_Wassersensor,                  "U_KWDW46",     C::WaterSensor,            1},          // 38
    {M_KWD7W47,    I_Gassensor,                  D_Gassensor,                     "U_KWDGAS",     C::GasSensor,              1},          // 39
    {M_KWD7FIT,    I_FITrenner,                  D_FITrenner,                     "U_KWDFI",      C::ResidualCurrentBreaker, 1},          // 40
    {M_TQW25k,     I_Raumregler,                 D_RaumreglerTQW25k,              "U_TQW2B",      C::RoomController,         1},          // 41
    {M_MTX90,      I_MTX90,                      D_WettersensorMTX90,             "U_MTX90M",     C::WeatherSensor,          1},          // 42
    {M_QX17,       I_QX17,                       D_AlarmwaehlerQX17,              "U_QX17",       C::AlarmDialer,            1},          // 43
    {M_K8055,      I_K8055,                      D_USBBoard,                      "U_K8055",      C::UsbBoard,               17},         // 44
    {M_LVM7,       I_LVM7,                       D_LVM7,                          "U_LVM7",       C::FillLevelMeter,         17},         // 45
};
// clang-format on

struct StateDef {
    // A string-table id. The states a type leaves out of its braces are value-initialized, so
    // their text is 0, and describeType stops at the first such state.
    int text;
    // Copied after ">" in the type text. In the filler states it is null, but describeType never
    // reads it there because it stops at the zero text first.
    const char* code;
};
// One base type: its name, its group text and up to six states. describeType turns it into a
// TypStrTable row.
struct TypeDescDef {
    // String-table id of the type name. It starts the built text, before the first semicolon.
    int type;
    const char* group;  // "1" switched actors, "20/" + state count for moving types, else "2"
    // describeType numbers the states from 1, in this order. T_AufAbTaste fills all six, so for it
    // the loop ends by running out of states rather than by meeting a zero text.
    StateDef states[6];
};

// clang-format off
// type name, group, then per state: its text and the code sent for it
constexpr TypeDescDef kBaseTypes[kBaseTypeCount] = {
    {T_Licht, "1", {{S_Aus, "B0"}, {S_An, "B1"}}},
    {T_EAGeraet, "1", {{S_Aus, "B0"}, {S_An, "B1"}}},
    {T_Rolllade, "20/3", {{S_Oben, "B30"}, {S_Unten, "B30"}, {S_Halb, "B8"}}},
    {T_Rolllade2, "20/5", {{S_Oben, "B30"}, {S_Unten, "B30"}, {S_Halb, "B8"}, {S_Viertel, "B4"},
                           {S_Dreiviertel, "B12"}}},
    {T_Markise, "20/3", {{S_Oben, "B30"}, {S_Unten, "B30"}, {S_Halb, "B8"}}},
    {T_Schalter, "2", {{S_Aus, "B0"}, {S_An, "B1"}}},
    {T_Taster, "2", {{S_Aus, "B0"}, {S_An, "B1"}}},
    {T_SSensor, "2", {{S_Aus, "B0"}, {S_An, "B1"}}},
    {T_ASensor, "2", {{S_OK, "B0"}, {S_Alarm, "B1"}}},
    {T_ASchalter, "2", {{S_OK, "B0"}, {S_Alarm, "B1"}}},
    {T_TuerFenster, "2", {{S_Offen, "B0"}, {S_Geschlossen, "B1"}}},
    {T_AufAbTaste, "20/6", {{S_Aus, "B0"}, {S_An, "B1"}, {S_AufStart, "B2"}, {S_AufStop, "B3"},
                            {S_AbStart, "B4"}, {S_AbStop, "B5"}}},
    {T_Auge, "2", {{S_Offen, "B0"}, {S_Geschlossen, "B1"}}},
    {T_QX17, "2", {{S_Wartestatus, "B0"}, {S_Meldung1, "B1"}, {S_Meldung2, "B2"},
                   {S_Meldung3, "B3"}}},
};
// clang-format on

struct PictureRowDef {
    // One picture row. pictureRow turns it into a TZustInfoRec, in field order.
    int type;
    // Copied unchanged. The rows here use 1, 4, 20 and 99.
    int16_t oz;
    // Copied unchanged. Most rows carry 0.
    int16_t typeCode;
    // Copied unchanged into the record.
    uint32_t groupMask;
    // Copied as Latin-1 into the record.
    const char* picBase;
    // pictureRow turns 0 into an empty QString instead of calling LoadStr with it.
    int display;  // 0: no display name
};

// clang-format off
//    type name     OZ  code   group mask  picture base         display name
constexpr PictureRowDef kPictureRowDefs[kPictureRows] = {
    {T_Licht,       1,  0,     0x00000001, "UB_Z_LichtK_1#",    R_LampeKlein},            // 0
    {T_Licht,       1,  0,     0x00000001, "UB_Z_Licht1_g#",    R_LampeGrossStehend},     // 1
    {T_Licht,       1,  0,     0x00000001, "UB_Z_Licht2_g#",    R_LampeGrossHaengend},    // 2
    {T_Licht,       1,  0,     0x00000002, "UB_Z_GlBirne_1#",   R_Gluehbirne},            // 3
    {T_Licht,       1,  0,     0x00000002, "UB_Z_Stela_k#",     R_StehlampeKlein},        // 4
    {T_Licht,       1,  0,     0x00000002, "UB_Z_Stela1_g#",    R_StehlampeGross},        // 5
    {T_Licht,       1,  0,     0x00000002, "UB_Z_StelaH_g#",    R_StehlampeHoch},         // 6
    {T_EAGeraet,    1,  0,     0x00000004, "UB_Z_Venti_k#",     R_Ventilator},            // 7
    {T_EAGeraet,    1,  0,     0x00000004, "UB_Z_Kaffma_k#",    R_KaffeemaschineKlein},   // 8
    {T_EAGeraet,    1,  0,     0x00000004, "UB_Z_Kaffma_g#",    R_KaffeemaschineGross},   // 9
    {T_EAGeraet,    1,  0,     0x00000008, "UB_Z_Glocke_#",     R_Glocke},                // 10
    {T_EAGeraet,    1,  0,     0x00000010, "UB_Z_Heizk_k#",     R_HeizkoerperKlein},      // 11
    {T_EAGeraet,    1,  0,     0x00000010, "UB_Z_Heizk_g#",     R_HeizkoerperGross},      // 12
    {T_Rolllade,    20, 0,     0x00000020, "UB_Z_Window_k#3+",  R_RollladeKlein},         // 13
    {T_Rolllade,    20, 0,     0x00000020, "UB_Z_Window_g#3+",  R_RollladeGross},         // 14
    {T_Rolllade2,   20, 0,     0x00000020, "UB_Z_Window_k#5+",  R_Rolllade2Klein},        // 15
    {T_Rolllade2,   20, 0,     0x00000020, "UB_Z_Window_g#5+",  R_Rolllade2Gross},        // 16
    {T_Markise,     20, 0,     0x00000020, "UB_Z_Markise_k#3+", R_Markise},               // 17
    {T_Schalter,    1,  0,     0x10000001, "UB_Z_LiSch1_k#",    R_LichtschalterKlein},    // 18
    {T_Schalter,    1,  0,     0x10000001, "UB_Z_SchaEA_g#",    R_AnAusSchalter},         // 19
    {T_Schalter,    1,  0,     0x10000001, "UB_Z_LiSch1_g#",    R_LichtschalterGross},    // 20
    {T_Schalter,    1,  0,     0x10000001, "UB_Z_SchaGe_g#",    R_Geraeteschalter},       // 21
    {T_Schalter,    1,  0,     0x10000001, "UB_Z_KiSch1_g#",    R_Kippschalter},          // 22
    {T_SSensor,     4,  414,   0x10000004, "UB_Z_Bewm_k#",      R_BewegungsmelderKlein},  // 23
    {T_SSensor,     4,  0,     0x10000004, "UB_Z_Bewm_g#",      R_BewegungsmelderGross},  // 24
    {T_SSensor,     4,  0,     0x10000008, "UB_Z_DaemSen_#",    R_Daemmerungssensor},     // 25
    {T_SSensor,     4,  0,     0x10000010, "UB_Z_Regen1_#",     R_Regensensor},           // 26
    {T_SSensor,     4,  0,     0x10000020, "UB_Z_ThermoS_#",    R_Thermosensor},          // 27
    {T_ASensor,     4,  0,     0x10000040, "UB_Z_SchaGe_g#",    R_Kontakt},               // 28
    {T_ASensor,     4,  0,     0x10000080, "UB_T_Alarm_k#",     R_Alarmsensor1},          // 29
    {T_ASensor,     4,  0,     0x10000080, "UB_T_Alarm_#",      R_Alarmsensor2},          // 30
    {T_ASensor,     4,  554,   0x00000000, "UB_Z_RM_#",         R_Rauchmelder},           // 31
    {T_ASensor,     4,  0,     0x00000000, "UB_Z_WD_#",         R_Wassermelder},          // 32
    {T_ASchalter,   4,  0,     0x00000080, "UB_T_Alarm_k#",     R_Alarmaktor},            // 33
    {T_AufAbTaste,  1,  2021,  0x00000000, "UB_FBTaste#6+",     R_AufAbTaste},            // 34
    {T_TuerFenster, 1,  555,   0x10000100, "UB_TuerFenster#2+", R_TuerFenster},           // 35
    {T_EAGeraet,    4,  0,     0x00000000, "UB_Z_ThermoS_#",    R_Thermometer},           // 36
    {T_Auge,        99, 11000, 0x11000000, "UB_Z_Eye_#2+",      R_Auge},                  // 37
    {T_Taster,      1,  0,     0x10000001, "UB_Z_Taster1_#",    R_Taster},                // 38
};
// clang-format on

struct BSHModuleDef {
    // The home-appliance counterpart of ModuleDef. It has no channel count (BuildBSHModuleDefs
    // uses 1) and no display tail.
    int model, internal, display;
    const char* picTag;
    // Copied into the fifth field of the row. Only the first row has a non-empty name.
    const char* className;
    // Passed to DeviceModelOf for the row's family, as in BuildModuleCatalog.
    int32_t typeCode;
};

// clang-format off
constexpr BSHModuleDef kBSHModules[kBSHModuleRows] = {
    {M_Klimageraet,   I_Klimageraet,   D_ServeHomeKlimageraet,   "U_BSHAIRCON",  "airconditionEHS.BSH_AirConditioner", C::AirConditioner},
    {M_Herd,          I_Herd,          D_ServeHomeHerd,          "U_BSHCOOKER",  "",                                   C::Cooker},
    {M_Spuelmaschine, I_Spuelmaschine, D_ServeHomeSpuelmaschine, "U_BSHDISHW",   "",                                   C::Dishwasher},
    {M_Trockner,      I_Trockner,      D_ServeHomeTrockner,      "U_BSHDRYER",   "",                                   C::Dryer},
    {M_Kuehlschrank,  I_Kuehlschrank,  D_ServeHomeKuehlschrank,  "U_BSHFREEZER", "",                                   C::Freezer},
};
// The position of a type here is its slot in BSHTypeInfoTable.
constexpr int kBSHTypes[] = {T_Klimageraet, T_Herd, T_Spuelmaschine};
// Reuses PictureRowDef. Every display id is 0, so the built rows have empty display names.
constexpr PictureRowDef kBSHPictureRowDefs[] = {
    {T_Klimageraet,   1, 0, 0x00000000, "UB_BSHAirC_k#",       0},
    {T_Herd,          1, 0, 0x00000000, "UB_BSHCooker_k#",     0},
    {T_Spuelmaschine, 1, 0, 0x00000000, "UB_BSHDishwasher_k#", 0},
};
// clang-format on

constexpr int kWeekdays[7] = {W_Sonntag,    W_Montag,  W_Dienstag, W_Mittwoch,
                              W_Donnerstag, W_Freitag, W_Samstag};

// One statement word. InitStatementWords builds its entry as LoadStr(word) followed by tail.
struct PhraseDef {
    int word;
    // For example, row 1 gives the loaded word followed by "00:01:00" in double quotes, and rows
    // 43 and 44 end in "(".
    const char* tail;  // fixed part after the word
};

// clang-format off
constexpr PhraseDef kPhrases[kStatementPhraseCount] = {
    {P_Einschalten,       ""},              // 0
    {P_EinschaltenFuer,   "\"00:01:00\""},  // 1
    {P_Ausschalten,       ""},              // 2
    {P_Umschalten,        ""},              // 3
    {P_Schalten,          ""},              // 4
    {P_Runterfahren,      ""},              // 5
    {P_Rauffahren,        ""},              // 6
    {P_Oeffnen,           ""},              // 7
    {P_Schliessen,        ""},              // 8
    {P_Wenn,              ""},              // 9
    {P_Dann,              ""},              // 10
    {P_Sonst,             ""},              // 11
    {P_Endewenn,          ""},              // 12
    {P_Eingeschaltet,     ""},              // 13
    {P_Ausgeschaltet,     ""},              // 14
    {P_Geschlossen,       ""},              // 15
    {P_Geoeffnet,         ""},              // 16
    {P_Geschaltet,        ""},              // 17
    {P_Aktiviert,         ""},              // 18
    {P_Raufdimmen,        ""},              // 19
    {P_Runterdimmen,      ""},              // 20
    {P_Stoppdimmer,       ""},              // 21
    {P_Aktivieren,        ""},              // 22
    {P_Deaktivieren,      ""},              // 23
    {P_Schaltdauer,       ""},              // 24
    {P_Stoppzeit,         ""},              // 25
    {P_Uhrzeit,           ""},              // 26
    {P_Datum,             ""},              // 27
    {P_Tag,               ""},              // 28
    {P_Monatstag,         ""},              // 29
    {P_Jahr,              ""},              // 30
    {P_Sonnenuntergang,   ""},              // 31
    {P_Sonnenaufgang,     ""},              // 32
    {P_Aufrufen,          ""},              // 33
    {P_Holemail,          ""},              // 34
    {P_Starte,            ""},              // 35
    {P_Startuhr,          ""},              // 36
    {P_Sendemail,         ""},              // 37
    {P_Sprachausgabe,     ""},              // 38
    {P_Play,              ""},              // 39
    {P_Laut,              ""},              // 40
    {P_Balkenfarbe,       ""},              // 41
    {P_Verlassen,         ""},              // 42
    {P_STARTWIN,          "("},             // 43
    {P_ANSICHT,           "("},             // 44
    {P_Eingabe,           "\""},            // 45
    {P_Eingabefreigeben,  ""},              // 46
    {P_Eingabesperren,    ""},              // 47
    {P_Sichtbar,          ""},              // 48
    {P_Unsichtbar,        ""},              // 49
    {P_Holeposition,      ""},              // 50
    {P_Setzeposition,     ""},              // 51
    {P_Erledigt,          ""},              // 52
    {P_Sichern,           ""},              // 53
    {P_Laden,             ""},              // 54
    {P_Schreibedatei,     ""},              // 55
    {P_Verbindungsaufbau, ""},              // 56
    {P_Verbindungsende,   ""},              // 57
};
// clang-format on

struct PictureListDef {
    // One built-in picture: a string-table id for its description and a fixed resource name,
    // joined as "description;resource".
    int description;
    const char* resource;
};

// clang-format off
constexpr PictureListDef kPictureList[kBuiltinPictureCount] = {
    {L_LampeKleinHaengendAus,   "UB_Z_LichtK_1a"},   // 0
    {L_LampeKleinHaengendAn,    "UB_Z_LichtK_1e"},   // 1
    {L_LampeStehendAus,         "UB_Z_Licht1_ga"},   // 2
    {L_LampeStehendAn,          "UB_Z_Licht1_ge"},   // 3
    {L_LampeHaengendAus,        "UB_Z_Licht2_ga"},   // 4
    {L_LampeHaengendAn,         "UB_Z_Licht2_ge"},   // 5
    {L_GluehbirneAus,           "UB_Z_GlBirne_1a"},  // 6
    {L_GluehbirneAus,           "UB_Z_GlBirne_1e"},  // 7
    {L_StehlampeKleinAus,       "UB_Z_Stela_ka"},    // 8
    {L_StehlampeKleinAn,        "UB_Z_Stela_ke"},    // 9
    {L_StehlampeHochAus,        "UB_Z_StelaH_ga"},   // 10
    {L_StehlampeHochAn,         "UB_Z_StelaH_ge"},   // 11
    {L_StehlampeGrossAus,       "UB_Z_Stela1_ga"},   // 12
    {L_StehlampeGrossAn,        "UB_Z_Stela1_ge"},   // 13
    {L_VentilatorAus,           "UB_Z_Venti_ka"},    // 14
    {L_VentilatorAn,            "UB_Z_Venti_ke"},    // 15
    {L_GlockeAus,               "UB_Z_Glocke_a"},    // 16
    {L_GlockeAn,                "UB_Z_Glocke_e"},    // 17
    {L_HeizkoerperKleinAus,     "UB_Z_Heizk_ka"},    // 18
    {L_HeizkoerperKleinAn,      "UB_Z_Heizk_ke"},    // 19
    {L_HeizkoerperGrossAus,     "UB_Z_Heizk_ga"},    // 20
    {L_HeizkoerperGrossAn,      "UB_Z_Heizk_ge"},    // 21
    {L_KaffeemaschineGrossAus,  "UB_Z_Kaffma_ga"},   // 22
    {L_KaffeemaschineGrossAn,   "UB_Z_Kaffma_ge"},   // 23
    {L_KaffeemaschineKleinAus,  "UB_Z_Kaffma_ka"},   // 24
    {L_KaffeemaschineKleinAn,   "UB_Z_Kaffma_ke"},   // 25
    {L_LichtschalterGrossAus,   "UB_Z_LiSch1_ga"},   // 26
    {L_LichtschalterGrossAn,    "UB_Z_LiSch1_ge"},   // 27
    {L_LichtschalterKleinAus,   "UB_Z_LiSch1_ka"},   // 28
    {L_LichtschalterKleinAn,    "UB_Z_LiSch1_ke"},   // 29
    {L_GeraeteschalterAus,      "UB_Z_SchaEA_ga"},   // 30
    {L_GeraeteschalterAn,       "UB_Z_SchaEA_ge"},   // 31
    {L_SchalterAus,             "UB_Z_SchaGe_ga"},   // 32
    {L_SchalterAn,              "UB_Z_SchaGe_ge"},   // 33
    {L_KippschalterAus,         "UB_Z_KiSch1_ga"},   // 34
    {L_KippschalterAn,          "UB_Z_KiSch1_ge"},   // 35
    {L_BewegungsmelderKleinAus, "UB_Z_Bewm_ka"},     // 36
    {L_BewegungsmelderKleinAn,  "UB_Z_Bewm_ke"},     // 37
    {L_BewegungsmelderGrossAus, "UB_Z_Bewm_ga"},     // 38
    {L_BewegungsmelderGrossAn,  "UB_Z_Bewm_ge"},     // 39
    {L_RolloGrossOben,          "UB_Z_Window_g1"},   // 40
    {L_RolloGrossUnten,         "UB_Z_Window_g2"},   // 41
    {L_RolloGrossHalb,          "UB_Z_Window_g3"},   // 42
    {L_RolloGrossViertel,       "UB_Z_Window_g4"},   // 43
    {L_RolloGrossDreiviertel,   "UB_Z_Window_g5"},   // 44
    {L_RolloKleinOben,          "UB_Z_Window_k1"},   // 45
    {L_RolloKleinUnten,         "UB_Z_Window_k2"},   // 46
    {L_RolloKleinHalb,          "UB_Z_Window_k3"},   // 47
    {L_RolloKleinViertel,       "UB_Z_Window_k4"},   // 48
    {L_RolloKleinDreiviertel,   "UB_Z_Window_k5"},   // 49
    {L_MarkiseZu,               "UB_Z_Markise_k1"},  // 50
    {L_MarkiseHalb,             "UB_Z_Markise_k3"},  // 51
    {L_MarkiseOffen,            "UB_Z_Markise_k3"},  // 52
    {L_Sonne,                   "UB_Z_DAEMSEN_a"},   // 53
    {L_Mond,                    "UB_Z_DAEMSEN_e"},   // 54
    {L_ThermometerKalt,         "UB_Z_ThermoS_a"},   // 55
    {L_ThermometerHeiss,        "UB_Z_ThermoS_e"},   // 56
    {L_WolkeOhneRegen,          "UB_Z_Regen1_a"},    // 57
    {L_WolkeMitRegen,           "UB_Z_Regen1_e"},    // 58
    {L_SymbolRunter,            "UB_FBTaste1"},      // 59
    {L_SymbolRauf,              "UB_FBTaste2"},      // 60
    {L_SymbolRaufStart,         "UB_FBTaste3"},      // 61
    {L_SymbolRaufStop,          "UB_FBTaste4"},      // 62
    {L_SymbolRunterStart,       "UB_FBTaste5"},      // 63
    {L_SymbolRunterStop,        "UB_FBTaste6"},      // 64
    {L_FensterTuereAuf,         "UB_TuerFenster1"},  // 65
    {L_FensterTuereZu,          "UB_TuerFenster2"},  // 66
    {L_AugeOffen,               "UB_Z_Eye_1"},       // 67
    {L_AugeGeschlossen,         "UB_Z_Eye_2"},       // 68
    {L_EinAusTaste,             "UB_Z_Power"},       // 69
    {L_ObenTaste,               "UB_Z_VolUp"},       // 70
    {L_UntenTaste,              "UB_Z_VolDown"},     // 71
    {L_PlayTaste,               "UB_Z_Play"},        // 72
    {L_StoppTaste,              "UB_Z_Stop"},        // 73
    {L_PauseTaste,              "UB_Z_Pause"},       // 74
    {L_StartAufnahmeTaste,      "UB_Z_StartRec"},    // 75
    {L_VorwaertsTaste,          "UB_Z_Forw"},        // 76
    {L_RueckwaertsTaste,        "UB_Z_Backw"},       // 77
    {L_Taste0,                  "UB_Z_Taste0"},      // 78
    {L_Taste1,                  "UB_Z_Taste1"},      // 79
    {L_Taste2,                  "UB_Z_Taste2"},      // 80
    {L_Taste3,                  "UB_Z_Taste3"},      // 81
    {L_Taste4,                  "UB_Z_Taste4"},      // 82
    {L_Taste5,                  "UB_Z_Taste5"},      // 83
    {L_Taste6,                  "UB_Z_Taste6"},      // 84
    {L_Taste7,                  "UB_Z_Taste7"},      // 85
    {L_Taste8,                  "UB_Z_Taste8"},      // 86
    {L_Taste9,                  "UB_Z_Taste9"},      // 87
    {L_Taste9,                  "UB_Z_TasteStop"},   // 88
};
// clang-format on

QString describeType(const TypeDescDef& d) {
    // Starts with the loaded type name, a semicolon and the group copied verbatim, such as
    // "<Rolllade>;20/3".
    QString s = LoadStr(d.type) + ";" + QString::fromLatin1(d.group);
    // States are numbered from 1, not by their array index.
    int n = 1;
    for (const StateDef& st : d.states) {
        // A zero text marks the filler states after the ones a type defines, so they add nothing.
        if (st.text == 0) break;
        // For T_Rolllade this appends ";1:<Oben>>B30;2:<Unten>>B30;3:<Halb>>B8", giving three
        // states, which matches the "/3" of its group.
        s += QString(";%1:").arg(n++) + LoadStr(st.text) + ">" + QString::fromLatin1(st.code);
    }
    return s;
}

// Resolves the type and display ids through LoadStr at call time, so the record carries the texts
// the string table gives at that moment. The numbers and the picture base are copied unchanged.
TZustInfoRec pictureRow(const PictureRowDef& p) {
    // The type name is loaded from its id, while the three numbers after it are copied unchanged.
    return {LoadStr(p.type),
            p.oz,
            p.typeCode,
            p.groupMask,
            QString::fromLatin1(p.picBase),
            p.display ? LoadStr(p.display) : QString()};
}

}  // namespace

// Overwrites every row of TypStrTable, ModuleTable and ZustInfoTable from the constexpr
// definitions. Calling it again rebuilds every row with whatever LoadStr returns then, and leaves
// nothing from the earlier build.
void BuildModuleCatalog() {
    for (int i = 0; i < kBaseTypeCount; ++i) TypStrTable[i] = describeType(kBaseTypes[i]);
    for (int i = 0; i < kModuleRows; ++i) {
        const ModuleDef& m = kModules[i];
        // The fifth and sixth fields stay empty for built-in modules. The family comes from the
        // device model of the row's type code, so the table depends on DeviceModelOf.
        ModuleTable[i] = {LoadStr(m.model),
                          LoadStr(m.internal),
                          LoadStr(m.display) + QString::fromLatin1(m.displayTail),
                          QString::fromLatin1(m.picTag),
                          QString(),
                          QString(),
                          m.typeCode,
                          m.channels,
                          DeviceModelOf(m.typeCode).family};
    }
    // Row i comes from kPictureRowDefs[i], so the index comments on that array are the indices
    // here.
    for (int i = 0; i < kPictureRows; ++i) ZustInfoTable[i] = pictureRow(kPictureRowDefs[i]);
}

// Fills BSHModuleTable from kBSHModules, then the type texts and picture rows of the three
// appliance types, each array from slot 0.
void BuildBSHModuleDefs() {
    for (int i = 0; i < kBSHModuleRows; ++i) {
        const BSHModuleDef& m = kBSHModules[i];
        // Like a ModuleTable row, except that the channel count is fixed at 1, the class name is
        // copied and there is no display tail.
        BSHModuleTable[i] = {LoadStr(m.model),
                             LoadStr(m.internal),
                             LoadStr(m.display),
                             QString::fromLatin1(m.picTag),
                             QString::fromLatin1(m.className),
                             QString(),
                             m.typeCode,
                             1,
                             DeviceModelOf(m.typeCode).family};
    }
    // Clearing first means that slots past the last entry of kBSHTypes are empty, and that a
    // rebuild leaves no text from the earlier build.
    BSHTypeInfoTable = {};
    // Counts the slots used. It advances once per entry of kBSHTypes, so it ends at 3.
    int slot = 0;
    // These texts use "nZ:" and "nV:" pairs instead of describeType's form. For T_Klimageraet the
    // text reads "<Klimageraet>;1Z:<Aus>;1V:B0;2Z:<An>;2V:B1".
    for (int type : kBSHTypes)
        BSHTypeInfoTable[slot++] =
            LoadStr(type) + ";1Z:" + LoadStr(S_Aus) + ";1V:B0;2Z:" + LoadStr(S_An) + ";2V:B1";
    // Cleared for the same reason as BSHTypeInfoTable: empty slots past the three appliance
    // pictures, and no stale rows after a rebuild.
    BSHZustInfoTable = {};
    slot = 0;
    // The three picture rows are built by the same pictureRow as the base pictures, with display
    // names left empty because their ids are 0.
    for (const PictureRowDef& p : kBSHPictureRowDefs) BSHZustInfoTable[slot++] = pictureRow(p);
}

// Fills the three text tables used for statements and pictures: weekday names, statement phrases
// and the built-in picture list. Each entry is loaded from the string table when this runs.
void InitStatementWords() {
    // Index 0 takes W_Sonntag, so the names run from Sunday to Saturday.
    for (int i = 0; i < 7; ++i) WeekdayNames[i] = LoadStr(kWeekdays[i]);
    // Each phrase is the loaded word with its fixed tail appended; most tails are empty.
    for (int i = 0; i < kStatementPhraseCount; ++i)
        StatementPhrases[i] = LoadStr(kPhrases[i].word) + QString::fromLatin1(kPhrases[i].tail);
    // Description and resource are joined by a semicolon, so a reader of an entry splits it at
    // that character.
    for (int i = 0; i < kBuiltinPictureCount; ++i)
        BuiltinPictureList[i] = LoadStr(kPictureList[i].description) + ";" +
                                QString::fromLatin1(kPictureList[i].resource);
}

// Sets all nine tables to default-constructed values. The build functions must run again before
// anything reads the tables. FindModuleRow and ModuleModelName read only kModules and the string
// table, so they keep working after a reset.
void ResetCatalogue() {
    ModuleTable = {};
    TypStrTable = {};
    ZustInfoTable = {};
    BSHModuleTable = {};
    BSHTypeInfoTable = {};
    BSHZustInfoTable = {};
    WeekdayNames = {};
    StatementPhrases = {};
    BuiltinPictureList = {};
}

// A linear search over the constexpr kModules. It does not depend on BuildModuleCatalog having
// run, and the row it finds also indexes ModuleTable.
int FindModuleRow(int32_t typeCode) {
    // Negative codes are rejected before the search and give -1 at once.
    if (typeCode < 0) return -1;
    // The first row with an equal code wins. A code that no row has gives -1.
    for (int i = 0; i < kModuleRows; ++i)
        if (kModules[i].typeCode == typeCode) return i;
    return -1;
}

// An empty QString when no row has the code. Otherwise the row's model name, loaded from the
// string table on every call rather than read from ModuleTable.
QString ModuleModelName(int32_t typeCode) {
    const int row = FindModuleRow(typeCode);
    return row < 0 ? QString() : LoadStr(kModules[row].model);
}
