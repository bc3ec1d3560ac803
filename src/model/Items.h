// The project items: objects, modules, devices and their placements, views and definition texts,
// the room-controller record a thermostat device carries, and the routines that create and free
// them. Every item lives in a handle cell; items refer to one another only through handles.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

#include "model/DateTime.h"
#include "model/DevAddr.h"
#include "model/Handle.h"
#include "model/WorkLists.h"

class TPSObj;
class TPSModul;
class TDevice;
// The shared rain-counter record of a weather sensor; defined with the counter files.
struct RainCounters;

using PPSObj = THandle<TPSObj>;

// The names and numbers of the objects are indexed for CreateObject (see Items.cpp): any way to
// an object may rename or renumber it, so the index looks again at each object reached since.
void NoteObjectReached(const PPSObj& object);
template <>
struct THandleWatch<TPSObj> {
    static constexpr bool kWatched = true;
    static void Reached(const PPSObj& object) { NoteObjectReached(object); }
};
using PPSModul = THandle<TPSModul>;
using PDevice = THandle<TDevice>;

// One placement of an object on a view. Only the view name and the editor rectangle are stored;
// a placement without a view name is not written.
struct TPlan {
    QString View;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t RunLeft = 0;  // run-view position after position statements
    int32_t RunTop = 0;
};

// One entry of a room controller's week program: a 10-minute slot of the day (144 = none) and
// its state (0 no value yet, 1 confirmed, 3 sent from the dialog).
struct TTQWWeekEntry {
    int16_t Slot = 0;
    int16_t State = 0;
};

// The states of a room controller's settings and week-program entries.
namespace TQWState {
constexpr uint8_t NoValue = 0;    // nothing reported yet
constexpr uint8_t Confirmed = 1;  // confirmed by the controller
constexpr uint8_t Sent = 2;       // sent, not yet confirmed
constexpr uint8_t Changed = 3;    // changed here and to be sent
}  // namespace TQWState

// Bits of a room controller's status byte (`WindowState`, code 68).
constexpr uint8_t kTQWWindowBit = 0x20;  // the window is open
constexpr uint8_t kTQWAlarmBit = 0x02;   // temperature alarm

// The room-controller data record of a thermostat device (`DeviceCode::RoomController`), its
// settings in the `TQWState` states. A new record is all zero.
struct TTQWData {
    float SetTemp = 0;       // degrees
    float ComfortTemp = 0;   // code 130
    float LoweringTemp = 0;  // code 132, also the temperature of the absence modes
    float WindowTemp = 0;    // code 138
    float ActualTemp = 0;    // measured; -999 when none has been reported
    int16_t Mode = 0;        // -1 not reported, 0 automatic, 1 manual, 2 and above absence
    int16_t ValvePos = 0;    // percent; -1 not reported
    uint8_t ComfortState = 0;
    uint8_t LoweringState = 0;
    uint8_t WindowTempState = 0;
    uint8_t SetTempState = 0;
    uint8_t ModeState = 0;
    uint8_t ActualTempLow = 0;  // the last code-66 value, waiting for its high byte
    uint8_t AbsentEnd1 = 0;     // code 63
    uint8_t AbsentEnd2 = 0;     // code 64
    uint8_t WindowState = 0;    // code 68
    // Codes 20 to 47: Monday to Sunday, start and end of period 1, start and end of period 2.
    std::array<TTQWWeekEntry, 28> WeekSlots{};
    bool AllConfirmed = false;     // all 28 week-program entries are in state 1
    bool StatusRequested = false;  // a status request is outstanding
    TDateTime LastRequest = 0;     // time of the last status request
    TDateTime LastReport = 0;      // time of the last report
    int16_t ReportCount = 0;       // mode and temperature reports received
};

// A definition text with its kind: 1 built-in, 2 user-defined (only those are saved).
struct TStrObj {
    QString Text;
    uint8_t Kind = 0;
};

// One view of the project.
struct TViewInfo {
    QString Name;
    QString Picture;               // background picture file
    bool PictureInBmpDir = false;  // the picture was given without a directory
    uint8_t Kind = 0;              // 8 and 9 the run's frame views, other values user views
    int32_t Color = 0xFFFFFF;      // background colour, Windows BGR
};

// The kinds of `OArt`.
constexpr char kArtMacro = ' ';
constexpr char kArtStates = 'U';
constexpr char kArtText = 'S';
constexpr char kArtNumber = 'Z';
constexpr char kArtButton = 'B';

// Trigger classes of `ACode`.
constexpr uint8_t kACodeEveryTick = 1;
constexpr uint8_t kACodeEvery5s = 2;
constexpr uint8_t kACodeEveryMinute = 4;
constexpr uint8_t kACodeEveryHour = 8;
constexpr uint8_t kACodeDayChange = 16;
constexpr uint8_t kACodeEventsOnly = 254;
constexpr uint8_t kACodeStartStop = 255;

// A flag of run work. Raising it puts its object on the work list of the pass that takes it
// (model/WorkLists.h): whoever sets it, a setter, a handler, a window or a test, the pass finds
// the object without walking the others. It reads as the byte it is.
// Only its field makes one, and only `TPSObjRun` makes the field: a flag standing anywhere else
// would take the bytes before it for an object index and list a stranger.
template <class Field, TWorkList List>
class TWorkFlag {
public:
    TWorkFlag& operator=(const TWorkFlag& other) { return *this = other.value_; }
    TWorkFlag& operator=(int value);
    operator uint8_t() const { return value_; }

private:
    friend Field;
    TWorkFlag() = default;
    TWorkFlag(const TWorkFlag&) = default;
    // Out of the way of the writes that keep the flag set, which are most of them: a counter's
    // path stays short and keeps its registers.
    [[gnu::cold, gnu::noinline]] void listObject() const;

    uint8_t value_ = 0;
};

// Each flag of run work is the one member of a base of `TPSObjRun`, which is how a write reaches
// the object index of the record it belongs to.
#define ARVENT_WORK_FLAG(Name, List)                              \
    class T##Name##Flag {                                         \
    public:                                                       \
        TWorkFlag<T##Name##Flag, TWorkList::List> Name;           \
                                                                  \
    private:                                                      \
        friend struct TPSObjRun;                                  \
        T##Name##Flag() = default;                                \
        T##Name##Flag(const T##Name##Flag&) = default;            \
        T##Name##Flag& operator=(const T##Name##Flag&) = default; \
    };
ARVENT_WORK_FLAG(SendReq, SendPass)
ARVENT_WORK_FLAG(TqwSendReq, SendPass)
ARVENT_WORK_FLAG(RedrawReq, ObjectTick)
ARVENT_WORK_FLAG(Changed, ObjectTick)
ARVENT_WORK_FLAG(QueryPending, ObjectTick)
ARVENT_WORK_FLAG(Waiting, ObjectTick)
ARVENT_WORK_FLAG(ForActive, ObjectTick)
ARVENT_WORK_FLAG(MoveTimer, ObjectTick)
ARVENT_WORK_FLAG(Dimming, ObjectTick)
ARVENT_WORK_FLAG(AutoResetReq, ObjectTick)
#undef ARVENT_WORK_FLAG

// The run-time fields of a project object, set when a run is prepared and while it lasts; never
// stored in the project file, and no edit of the project changes them. The flags of run work are
// its bases: SendReq and TqwSendReq for the send pass; RedrawReq, Changed, QueryPending, Waiting,
// ForActive, MoveTimer, Dimming and AutoResetReq for the object tick.
struct TPSObjRun : TSendReqFlag,
                   TTqwSendReqFlag,
                   TRedrawReqFlag,
                   TChangedFlag,
                   TQueryPendingFlag,
                   TWaitingFlag,
                   TForActiveFlag,
                   TMoveTimerFlag,
                   TDimmingFlag,
                   TAutoResetReqFlag {
    uint8_t RunActiv = 0;
    uint8_t RunVisi = 0;
    uint8_t Switched = 0;
    uint8_t CError = 0;
    uint8_t ChangedNoSend = 0;
    int16_t PosX = 0;
    int16_t PosY = 0;
    int16_t BarColor = 0;
    int16_t OwnSym = -1;
    int16_t HashSym = -1;
    int16_t CtSym = -1;
    int16_t ScriptOutSym = -1;
    int16_t StopReq = 0;
    int16_t LamPos = 0;
    TDateTime LastContact = 0;
    int32_t ResumePos = 0;
    TDateTime WaitUntil = 0;
    TDateTime ForUntil = 0;
    int16_t ForValue = 0;
    uint8_t Resume = 0;
    uint8_t DimReq = 0;
    // Set by a module-failure report of the object's central unit; cleared when the object is
    // sent again. `HdwError` counts in OBJFEHLANZ.
    uint8_t HdwError = 0;
    uint8_t NotResponding = 0;
    // Set by the compiler at every run start.
    int16_t ObjIndex = -1;
    int16_t StateCount = 0;
    uint16_t ExchangeId = 0;
    int16_t TimeTableSym = -1;
    uint16_t CodeStart = 0;  // always 0: code offsets count from the start of `Code`
    uint16_t CodeLen = 0;    // valid bytes of `Code`
};

template <class Field, TWorkList List>
TWorkFlag<Field, List>& TWorkFlag<Field, List>::operator=(int value) {
    static_assert(std::is_standard_layout_v<Field> && sizeof(Field) == sizeof(TWorkFlag));
    // A flag that was set already listed its object when it was raised, and a pass lets go of an
    // object only when none of its flags asks for the pass any more (or when the pass cannot serve
    // it until an edit, which lists the object again): a write that keeps the flag set, as every
    // change of a waiting counter does, has no list work to do.
    const bool raised = value_ == 0 && static_cast<uint8_t>(value) != 0;
    value_ = static_cast<uint8_t>(value);
    if (raised) listObject();
    return *this;
}

template <class Field, TWorkList List>
void TWorkFlag<Field, List>::listObject() const {
    // The flag is the first and only member of its field: they share their address.
    const Field& field = *reinterpret_cast<const Field*>(this);
    MarkRunWork(List, static_cast<const TPSObjRun&>(field).ObjIndex);
}

// The project object: a device channel, sensor, value holder, text, button or macro.
// Stored fields carry the project-file key of the same name unless noted.
class TPSObj {
public:
    PPSObj Handle;         // own handle
    PPSObj MainObjHandle;  // main object, resolved after loading from `OMainObj`
    QString ObjName;       // code name ("@Object="), blanks as "_"
    QString OBez;          // display name
    QString Typ = QStringLiteral("Makro");
    QString StartVal;
    QString SpCtrl;    // action-menu text when `SpezSt` is set
    QString OMainObj;  // main object's name as read from the file
    char OArt = kArtMacro;
    int16_t HdwTyp = 0;      // 0 none, 1 actor, 2 sensor, 3 input and output
    int16_t ObjTypO = 0;     // object type code; -1 unset
    int16_t PermTicks = 10;  // interval of a permanent macro in engine ticks
    int16_t Bestg = 0;
    uint16_t ObjIDNr = 0;  // selection number for telephone or terminal-switch control
    uint16_t OrdNo = 0;    // link key to the device's `DOrdNo`
    uint16_t ObjNr = 0;    // running object number
    bool Used = true;      // stored inverted as "unused"
    bool Activ = true;
    bool Visi = true;
    bool InputExec = false;
    bool AutoSize = true;
    bool Beep = false;
    bool ExeRec = false;
    bool SpezSt = false;
    bool ExtTrans = false;
    bool Stretch = false;
    bool SndZuw = false;
    bool Hist = false;
    bool StatQ = false;
    int16_t SensorKind = 0;  // set when a run binds the object: 1 TempSensor, 2 Feuchtesensor
    TDeviceAddress RunAdr;   // run-time copies of the bound device's address
    TDeviceAddress RunAdr2;
    int32_t ModType = 0;  // `DID` of the bound device during a run
    uint8_t ACode = kACodeEventsOnly;
    int32_t GgeFrom = 0;
    int32_t GgeTo = 100;
    int16_t GgeCol = 2;
    int16_t RGBoxI = 0;    // 0 number window, 1 bar, 2 slider
    int16_t WRTBoxI = 1;   // value in a bar: 0 none, 1 value, 2 percent
    int16_t OBSInpRG = 0;  // run-view input: 0 toggle, 1 value menu, 2 none
    int16_t NoPicMode = 2;
    int16_t GgeDirRB = 0;
    int16_t PanelCh = 0;
    int16_t PanelRo = 0;
    QList<TPlan> Plan;
    PDevice DevHandle;  // the bound device
    QString OTypInfo;
    QString OZustInfo;
    QString OSysVars;
    QStringList Pgm;                  // macro program lines
    QStringList VarDef;               // variable definitions
    std::optional<QStringList> TimT;  // time table; absent until a line arrives
    QStringList Noti;
    QStringList ExtTransList;
    uint8_t InternObj = 0;  // 1 presence simulation, 2 clock and sun displays
    uint16_t OEdtPg = 0;
    uint16_t PnlViewIdx = 1;  // 0 text frame, 1 object frame
    QByteArray Code;          // compiled macro code
    int16_t DimS = 0;
    bool AutoVisu = false;
    int32_t Extern = 0;  // 1 while bound to a device for a run

    TPSObjRun Run;  // what a run holds in the object: never stored
};

// A hardware module: one physical device chosen from the module catalogue.
class TPSModul {
public:
    PPSModul Handle;
    QString MName;    // key of `ModuleList`
    QString MDesc;    // display name of the catalogue row (not stored)
    QString MTyp;     // model name
    QString MResNam;  // picture tag
    QString SerNo;
    int16_t MTabIdx = 0;  // catalogue row
    int16_t MSysT = 0;    // family code
    int16_t MAnzDev = 0;  // number of devices
    int32_t MID = 0;      // module type code
    QString MIDSTR;
    int16_t MMod = 0;
    TDeviceAddress MAdr;     // only the first byte is stored ("MAdr1")
    QList<PDevice> Devices;  // in channel order
    int32_t ZInfo = 0;
};

// One radio channel of a module, bound to exactly one object.
class TDevice {
public:
    // The data block: a room controller's record or a weather sensor's shared counter record.
    using DataBlock =
        std::variant<std::monostate, std::shared_ptr<TTQWData>, std::shared_ptr<RainCounters>>;

    uint8_t DArt = 0;
    uint8_t DAdrT = 0;
    uint8_t DForm = 0;
    QString DNam;  // key of `DeviceList`
    QString DBez;
    QString DOrt;
    QString DZInfo;
    int16_t DOrdNo = 0;  // `OrdNo` of the bound object
    PPSObj ObjHandle;
    PPSModul ModHandle;
    PDevice Handle;
    TDeviceAddress DAdr;  // stored as "DLtg", "DAdrA", "DAdr1" to "DAdr4"
    int16_t DTyp = 0;
    int32_t DID = 0;  // type code of the owning module
    bool DSndS = false;
    bool DTimeout = false;     // overdue (receive time-out supervision)
    bool DBattery = false;     // reported a weak battery
    int32_t RainReading = -1;  // weather sensor: the last rain counter received, -1 none yet
    int32_t Data0 = 0;
    int32_t Data1 = 0;
    int32_t Data2 = 0;
    DataBlock Data;

    // The data block as the record it holds, or null.
    TTQWData* TQWData() const;
    RainCounters* RainData() const;
};

// Objects --------------------------------------------------------------------------------------

// Objects are made by the model (model/ProjectMarks.h, private to it), which marks the project.
// True when `name` is taken: it is the same name (NameKey) as a key or a code name of
// `ObjectList`.
bool ObjectNameTaken(const QString& name);

// Forgets the index of object names and numbers (the model's reset).
void ResetObjectIndex();
// The defaults of a fresh object; its handle is left nil.
void InitPSObj(TPSObj& obj);
// Frees the object; removing it from the lists is the caller's task. Nil or freed: nothing.
void FreePSObj(const PPSObj& obj);

// Modules and devices ----------------------------------------------------------------------------

// A new device with all fields at their defaults and its own handle.
PDevice CreateDevice();
// A new module after `InitPSModul`, with its own handle.
PPSModul CreateModule();
void InitPSModul(TPSModul& module);
// Frees the device and its data block (a shared counter record lives on while another device
// still holds it).
void FreeDevice(const PDevice& device);
// Frees the module at a position of `ModuleList` with its devices and their objects, and removes
// their `DeviceList` and `ObjectList` rows by identity and the rows that name the objects
// (`DropRowsNaming`). The module's own row stays.
void FreeModuleAt(int index);
// `FreeModuleAt` of the module with that name and removal of its row; unknown names do nothing.
void DeleteModule(const QString& name);
// Removes every `MakroTimeList` row whose third field names the object (cut to 64 characters), in
// either form of its name.
void DeleteMakroTimesOf(const QString& name);
// Removes every `AnwSimList` row whose fourth field names the object, in either form.
void DeleteAnwSimRowsOf(const QString& name);
// The rows that name a freed object: its macro times, its presence-simulation rows and its entry
// among the traced objects, so that no saved list names an object the project no longer has.
void DropRowsNaming(const QString& name);

// Numbers
// ------------------------------------------------------------------------------------------

// The highest `ObjNr` of all objects plus 1.
uint16_t NextObjectNumber();
// The smallest number, not below the object count, that no object holds as `OrdNo`.
int NewObjectIndex();

// Small shared routines
// ----------------------------------------------------------------------------

QString BlanksToUnderscores(const QString& text);
QString UnderscoresToBlanks(const QString& text);
// The text before the first "."; the whole text when there is none.
QString StripExtension(const QString& text);
// 7 in width 2 -> "07"; a wider value is not cut.
QString IntToZeroPadded(int value, int width);
// The `DNam` of the first device bound to an object of `ObjectList` whose address equals
// `address` taken as Type 4, Count 3, other than `own`; `name` stays as passed when none.
void FindAddressOwner(const TDeviceAddress& address, const PDevice& own, QString& name);
// "frei", the called macro's name, or "ja": what a sender key's object does.
QString KeyAssignmentText(const TPSObj& obj);
// The system sound of that kind (a `MessageBeep` code), only while the setting `SOUNDBEEP` is on.
void SoundBeep(unsigned kind);
