// Program-wide state of the project model: the lists that hold the project's items, the flags of
// the project and the run, and the character sets of the macro language. Their reset, with the
// rest of the model's, is model/ModelReset.h.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "model/Items.h"
#include "model/LineTable.h"
#include "model/StrList.h"

// A LAN central unit of `WLIFList`; defined with the LAN server.
class TSimpleClient;
// The records behind the program-wide values below, each defined with the unit that owns it.
struct TEinstData;
struct TMailData;
struct TESInfo;
struct TExeWin;
struct TAstroData;
struct TSpeechData;
struct TModuleRec;
struct TZustInfoRec;
struct TFormatSettings;
struct RainCounters;
class QMutex;

// A built-in object-type descriptor: "name;group;1:text>code;2:text>code...".
using TTypStrRec = QString;
// The sizes of the catalogue tables.
inline constexpr int kModuleRows = 46;
inline constexpr int kBaseTypeCount = 14;
inline constexpr int kPictureRows = 39;
inline constexpr int kBSHModuleRows = 5;
inline constexpr int kBSHTypeSlots = 7;     // three used
inline constexpr int kBSHPictureSlots = 6;  // three used
inline constexpr int kStatementPhraseCount = 58;
inline constexpr int kBuiltinPictureCount = 89;
// The thermostat send records: per interface and per position.
constexpr int kTQWInterfaces = 17;  // 0 the local central unit, n the LAN central unit n
constexpr int kTQWSlots = 21;       // positions 0 to 20

using TStrObjList = TStrList<std::shared_ptr<TStrObj>>;

// Items ------------------------------------------------------------------------------------------
extern TStrList<PPSObj> ObjectList;    // key: object name (`ObjName` after re-keying)
extern TStrList<PDevice> DeviceList;   // key: `DNam`
extern TStrList<PPSModul> ModuleList;  // key: `MName`
extern TStrObjList PictureDefList;     // key: field 2 of the " PicDef=" text
extern TStrObjList BaseTypeList;       // key: type name; the built-in descriptors
extern TStrObjList TypDefList;         // key: type name; type-info strings
extern TStrObjList TypDefBList;        // key: type name; picture-info strings
extern TStrList<std::shared_ptr<TViewInfo>> ViewList;      // key: view name
extern TStrList<std::shared_ptr<TSimpleClient>> WLIFList;  // key: LAN unit key
// Plain lines.
extern TStrings DayNameList;    // day choices
extern TStrings AnwSimList;     // presence-simulation rows (field 4 the object name)
extern TStrings MakroTimeList;  // macro-time rows (field 3 the object name)
extern TLineTable LineTable;    // compiled-line entries
extern TStrings DebVarList;     // watched variable names
// The settings window's traced objects (the project's "@Debug" entries); the window shows and
// edits this list.
extern QStringList DebugEntries;
// `MessageList` and its lock belong to the message log.

// Project and run state -------------------------------------------------------------------------
extern bool ExecRunning;     // a run is active
extern bool ExecStopped;     // the run is stopped or paused
extern uint32_t UserRights;  // active protection mask
// Set when the user confirms ending a run; freeing a module then keeps its macro times.
extern bool RunEndConfirmed;
extern PPSObj AnwSimObject;  // the presence-simulation object
// Set by the Abbruch button of the cancel window, cleared when it is shown; the serial-converter
// probe stops when it is set.
extern bool AbortFlag;
extern QString ProjectFile;
extern QString ProjectName;

// The working part, the object or phase, and a further detail, for the error trap's report
// ("Laufzeitfehler in Modul " + ErrorModuleText ...). Kept up to date by the shell ("Definitions",
// "Administration"), the compiler ("Compiler") and the engine ("Exec-Engine").
extern QString ErrorModuleText;
extern QString ErrorObjectText;
extern QString ErrorDetailText;

// The settings in effect and the folders (model/Settings.cpp).
extern TEinstData EinstData;
extern TMailData MailData;
extern TESInfo ESInfo;
extern TExeWin ExeWin;
extern TAstroData AstroData;
extern TSpeechData SpeechData;
// The chosen USB device (section "INTERFACES"): its index in the device list (-1 none) and its
// description.
extern int16_t USBIndex;
extern QString USBDevNam;
// The K8055 input poll tick in tenths of a second (section "ZVKSPEC").
extern int16_t K8055TIC;
// The operating-hours counter ("RTG"); the shell adds the hours of this run before saving.
extern int32_t OperatingHours;
// Folders in effect. Each ends with "/", so that `ProgramDir + "SPG"` names a folder in it;
// join further names with JoinPath, which takes either form.
extern QString ProgramDir;   // the folder of the executable
extern QString ProgramPath;  // the executable itself
extern QString DataDir;      // projects and data files; default UserDataFolder() + "SPG"
extern QString BmpDir;       // pictures; default UserDataFolder() + "BMP"

// The values of the start routines (model/StartupDefs.cpp).
// Highest interface number the module dialogs offer; a central unit may report its own.
extern int16_t MaxInterfaceIdx;
// Application title, main window caption and product label.
extern QString TitleText;
// Names the companion files: BaseName + ".INI", ".GLD", ".chm".
extern QString BaseName;
extern int32_t ImplNumber;
extern int32_t VersionNumber;  // 20 is shown as 2.0
extern int32_t ReleaseNumber;
// Build configuration.
extern bool ScrambleFiles;    // project and definitions files are written scrambled
extern bool LanIndexChoice;   // module dialogs offer the interface of each module
extern bool LanActive;        // LAN central units are served
extern bool ApplianceActive;  // home-appliance parts are shown
extern bool BundleBuild;

// The catalogue tables, filled at start (model/Catalogue.cpp).
// The row number of ModuleTable is the `MTabIdx` of a module.
extern std::array<TModuleRec, kModuleRows> ModuleTable;
extern std::array<TTypStrRec, kBaseTypeCount> TypStrTable;
extern std::array<TZustInfoRec, kPictureRows> ZustInfoTable;
extern std::array<TModuleRec, kBSHModuleRows> BSHModuleTable;
extern std::array<QString, kBSHTypeSlots> BSHTypeInfoTable;  // ready type-info strings
extern std::array<TZustInfoRec, kBSHPictureSlots> BSHZustInfoTable;
// Weekday names from Sunday.
extern std::array<QString, 7> WeekdayNames;
extern std::array<QString, kStatementPhraseCount> StatementPhrases;
// "description;bitmap resource" per entry.
extern std::array<QString, kBuiltinPictureCount> BuiltinPictureList;

// The message log (model/MsgLog.cpp).
// Every logged line, oldest first. The LAN connection threads log too: whoever reads or changes
// the list holds `MessageListLock` (or uses the helpers below, which do).
extern TStrings MessageList;
extern QMutex MessageListLock;
// The program's help file, ProgramDir + base name + ".chm"; empty until SetupHelpFile.
extern QString HelpFile;

// The rain records (model/RainCounters.cpp).
// The two counted weather sensors: slot 0 for the sensor whose fourth address byte is 1, slot 1
// for 2. The devices own the records; a slot empties by itself when its module is freed.
extern std::array<std::weak_ptr<RainCounters>, 2> RainRecords;
// The last amount computed for an hour object (of either sensor); each record keeps its own
// `HourCarry` for the 7:30 step.
extern double LastHourCarry;

// The format settings of every conversion (model/Convert.cpp).
// The program's format settings; German until someone sets them otherwise.
extern TFormatSettings FmtSettings;

// Character sets ---------------------------------------------------------------------------------

// A set of 8-bit characters.
class TCharSet {
public:
    constexpr TCharSet() = default;
    constexpr explicit TCharSet(std::string_view members) {
        for (char c : members) bits_[static_cast<uint8_t>(c)] = true;
    }
    constexpr TCharSet& AddRange(char from, char to) {
        for (int c = static_cast<uint8_t>(from); c <= static_cast<uint8_t>(to); ++c)
            bits_[c] = true;
        return *this;
    }
    constexpr bool Contains(char c) const { return bits_[static_cast<uint8_t>(c)]; }
    // Characters beyond the 8-bit range are never members.
    bool Contains(QChar c) const { return c.unicode() < 256 && bits_[c.unicode()]; }

private:
    std::array<bool, 256> bits_{};
};

inline constexpr TCharSet AlphaChars = TCharSet().AddRange('A', 'Z').AddRange('a', 'z');
inline constexpr TCharSet DigitChars = TCharSet().AddRange('0', '9');
inline constexpr TCharSet IdentChars =
    TCharSet("._").AddRange('0', '9').AddRange('A', 'Z').AddRange('a', 'z');
inline constexpr TCharSet OperandPrefixChars = TCharSet("%&");
inline constexpr TCharSet NameDelimChars = TCharSet(" &()*+-./:<=>[]");

// Lifecycle
// ----------------------------------------------------------------------------------------

// Program start: the lists empty and the flags at their start values.
void InitPSALLDEF();
// Program end: frees every module with its devices and objects, every remaining object, every
// LAN unit and definition, and empties all lists. Handles of freed items read as nil afterwards.
void FreeProjectLists();
