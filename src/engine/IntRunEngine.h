// The run form's macro engine without its window: object values and variables with the central
// setter, conditions, assignments and expressions, and the interpreter with its call stack.
// `TIntRunF` (view/Intrun.h) owns one and gives it the window services; tests drive it directly.
#pragma once

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/Bytecode.h"
#include "engine/Decoded.h"
#include "engine/EngineHooks.h"
#include "engine/MacroServices.h"
#include "engine/MailServices.h"
#include "engine/RunPorts.h"
#include "engine/Symbols.h"
#include "link/Frames.h"
#include "model/DateTime.h"
#include "model/Items.h"
#include "model/StrList.h"

// The two flags of the central setter. `queue`: the change may start macros; `send`: the change
// is to reach the device. One named type, so that no caller can swap two bare booleans.
struct TSetFlags {
    bool queue = false;
    bool send = false;
};
inline constexpr TSetFlags kQueueAndSend{.queue = true, .send = true};
inline constexpr TSetFlags kNoQueueNoSend{.queue = false, .send = false};

// Value kinds returned by `GetVarValue`.
namespace VarKind {
constexpr int State = 1;
constexpr int Integer = 2;
constexpr int Real = 3;
constexpr int Text = 4;  // also a thermostat pseudo value
constexpr int Time = 6;
constexpr int System = 9;
constexpr int NoSymbol = -1;
constexpr int NoValue = -2;
}  // namespace VarKind

// Result codes of an assignment.
namespace AssignError {
constexpr int ExpressionMissing = -12;
constexpr int NoValidSource = -13;
constexpr int TargetBeyondTable = -99;
}  // namespace AssignError

// A condition operand as `LoadOperand` delivers it.
struct TOperand {
    char kind = ' ';  // 'I' integer, 'R' real, 'T' time, 'S' text, 'U' state, ' ' nothing
    int32_t intValue = 0;
    double realValue = 0;
    TDateTime timeValue = 0;
    QString text;
    QString typeName;
};

// One execution of one macro (`TIntRunF.ExecMacroCode`): statement handlers read their operands
// from `code` at `pos` (the statement's code byte) and leave `pos` on or after their last
// operand byte.
struct TMacroExec {
    TPSObj* obj = nullptr;
    int objIndex = -1;
    TCodeReader code;
    int pos = 0;
    bool end = false;       // the macro ends (end marker, VERLASSEN, a call, WARTE)
    bool timedOut = false;  // more than 2300 ms: the macro ends after the current statement
    int64_t startMs = 0;    // `MacroClockMs` when this execution started
    int callRequest = -1;   // object index of an AUFRUFEN, or -1
    // Statements that wait on the outside world (writing a file, a script) restart the time-out
    // when they finish, so that their own duration does not count.
    void RestartTimeout();
};

// The clock of the macro time-out and of the message processing between statements: milliseconds
// of a monotonic clock, coarse (a few milliseconds) but cheap enough to read before every
// statement; no local time is involved. Tests replace it; an empty function restores it.
int64_t MacroClockMs();
void SetMacroClock(std::function<int64_t()> clock);

class TCommConF;
class TIntRun;
// The handler of a statement that kStatements (engine/Statements.h) gives to `Exec::Handler`: the
// statements that are neither flow, condition nor assignment. It may set `RunErrorCode` and, for
// WARTE-like statements, `exec.end`.
using TStatementHandler = void (*)(TIntRun& run, TMacroExec& exec);
// Fills a statement's handler slot; a null handler clears it.
void SetStatementHandler(uint8_t code, TStatementHandler handler);
TStatementHandler StatementHandlerOf(uint8_t code);
// True for the statements with a handler slot (all others the interpreter executes itself).
bool IsTableStatement(uint8_t code);
// The one-byte time code of a number of seconds: e*16+m for the first m*2^e quarter seconds that
// reach it; 0 seconds give 0, more than 15 360 s give 0xCF.
uint16_t SecondsToTimeCode(int seconds);

// The six data bytes of the clock telegram: 0x61, year - 2000, month, day, hour, minute. With the
// leap-year correction on, the years whose calendar the thermostats get wrong after February are
// sent as years with the same calendar.
std::array<uint8_t, 6> ClockTelegramData(TDateTime now, bool leapYearCorrection);
// The unit numbers of the connected LAN central units, in `WLIFList` order.
std::vector<int> ConnectedLanUnits();

// The thermostat record of a room controller that has none: what readers see.
TTQWData ResetTQWRecord();

// Sun-time kinds of `SunTimes`.
constexpr int kSunKindRise = 1;
constexpr int kSunKindSet = 2;

// The longest text a variable holds. Macros can double a text in a loop; longer results are cut
// here (with one log line), so that no macro can exhaust the memory of the program.
constexpr qsizetype kMaxTextLength = 1 << 20;

constexpr int kCallStackSize = 5;
constexpr int kMacroTimeoutMs = 2300;
constexpr int kRunQueueLimit = 501;
constexpr int kActionLimit = 1001;
// Action type: status query of an object's device (ABFRAGE).
constexpr uint16_t kActionStatusQuery = 11;
constexpr int kTickIntervalMs = 30;
constexpr int kPacingIntervalMs = 33000;

// One entry of the action buffer.
struct TActionEntry {
    uint16_t Type = 0;
    uint16_t ObjIndex = 0;
};

// Results of a run start.
constexpr int16_t kStartRunning = -1;
constexpr int16_t kStartNoObjects = 30001;
// Filled by a run start whose compilation failed.
struct TCompileErrorRecord {
    int16_t Kind = 0;  // 3: compile error
    int16_t Code = 0;  // the compiler's negative code
    int16_t Line = 0;  // index of the failing line in the object's program lines
    int16_t Pos = 0;
};
constexpr int16_t kErrorKindCompile = 3;

class TIntRun {
public:
    explicit TIntRun(TSymbolTable& symbols);
    virtual ~TIntRun();
    TIntRun(const TIntRun&) = delete;
    TIntRun& operator=(const TIntRun&) = delete;

    TSymbolTable& Symbols;

    // Engine state of a run ------------------------------------------------------------------
    TStrList<PPSObj> RunObjectList;  // the run's copy of ObjectList; positions are object indexes
    bool MacroRunning = false;
    TDateTime MacroStartTime = 0;
    PPSObj CurrentMacroObj;  // nil: no macro executes
    std::array<PPSObj, kCallStackSize> CallStack{};
    int16_t CallDepth = 0;
    int32_t RunErrorCode = 0;
    bool AbortMacro = false;
    bool EndRequested = false;
    bool DebugMode = false;
    bool TraceActive = false;
    QStringList TraceList;
    bool HistoryOpen = false;
    // One byte per symbol plus a final byte that says that any symbol changed.
    std::vector<uint8_t> VarChangeMarks;
    // The clock of the current 5-second step.
    int16_t StepSecond = 99;
    QString StepTimeText = QStringLiteral("99:99:99");
    TDateTime StepTime = 0;
    // Error statistics of the receive side: objects in error and the last one (-1 none).
    int32_t ObjErrorCount = 0;
    int32_t LastErrorObjIdx = -1;
    // The run queue: object indexes waiting to run, each at most once.
    std::vector<int16_t> RunQueue;
    // The last texts shown in the status bar and the message window (read by tests too).
    QString StatusText;

    // The run engine: tick, trigger levels, the 5-second step, the action buffer ----------------
    bool Paused = false;
    bool TickBusy = false;
    int16_t ScanLevel = 0;
    int16_t PendingLevel = 1;
    int16_t TickCounter = 0;
    int32_t StepSecondL = 99;
    int32_t LastSecond = -1;
    int32_t LastMinute = 0;
    int32_t LastHour = 0;
    int32_t LastDay = 0;
    // Year - 2000, month and day of the run's current date.
    std::array<uint8_t, 3> RunDate{};
    TDateTime RunStartTime = 0;
    TDateTime PacingTime = 0;
    TDateTime NextFetch = -1;
    TDateTime StatusTextTime = 0;
    bool FetchRequested = false;
    bool SendPending = false;
    bool SilentSet = false;
    bool DebugHints = false;
    QStringList ChangedNames;
    std::vector<TActionEntry> ActionBuffer;
    bool IOLogOpen = false;
    // Timer2 drives the tick (30 ms), Timer4 the thermostat pacing (33 s); both only during a run.
    std::unique_ptr<QTimer> Timer2;
    std::unique_ptr<QTimer> Timer4;

    // Hooks; never null (defaults do nothing).
    THistorySink* History;
    TChangeNotifier* Notifier;
    TDebugHook* Debugger;
    TEngineServices* Services;
    TRunViewPort* View = DefaultRunView();
    TRunShellPort* Shell = DefaultRunShell();
    // Mail, dial-up, speech, audio, PHP, program starts and sounds of the macro statements.
    TMacroServices* Macro = DefaultMacroServices();
    // Mail and dial-up (SENDEMAIL, HOLEMAIL, the dial-up statements and condition, the mail jobs).
    TMailServices* Mail = DefaultMailServices();
    // The macro that the receive dispatch queues when a device reports an error (FEHLERBEHANDLUNG);
    // -1 none. Cleared at every run start.
    int32_t ErrorMacroIdx = -1;
    // The transport; null: the program's one (`CommConF`), which may be absent too.
    TCommConF* Comm = nullptr;

    // Sizes the change marks for the current symbol table and clears the macro state; the run
    // start calls it after compiling.
    void PrepareRunState();
    // The object of an index of RunObjectList, or null.
    TPSObj* RunObject(int objIndex) const;

    // Values and variables ---------------------------------------------------------------------
    int SetVarValue(int sym, int32_t intValue, double realValue, TSetFlags flags);
    int GetVarValue(int sym, double& realValue, int32_t& intValue);
    int16_t GetVarInt(int sym);
    QString GetVarText(int sym);
    // Stores a text (cut to `kMaxTextLength`) and marks the object changed; 0, or -1 for a symbol
    // that is no text. Restoring a stored value passes no flags, so that it is neither sent nor
    // starts macros.
    int SetVarString(int sym, const QString& text, TSetFlags flags = kQueueAndSend);
    int SetVarTimeStamp(int sym, TDateTime value);
    TDateTime GetVarAsTime(int sym);
    TDateTime SunriseOfVar(int sym);
    TDateTime SunsetOfVar(int sym);
    void MarkObjectChanged(int objIndex, TSetFlags flags);
    TDateTime RandomTime(TDateTime span);

    // Conditions --------------------------------------------------------------------------------
    // `pos` is the WENN code byte; the result is where execution continues.
    int EvalCondition(const TCodeReader& code, int pos);
    // 1 true, 0 false. ZWISCHEN reads its third operand at `current` and advances it.
    int CompareOperands(const TCodeReader& code, int pos1, int pos2, int& current, uint8_t op);
    // `timeText`: a time operand's text is made too (only "=#" compares it).
    void LoadOperand(const TCodeReader& code, int pos, TOperand& out, bool timeText = true);

    // Assignments and expressions -------------------------------------------------------------
    // `pos` is the statement's code byte; on return it is the first byte not read.
    int ExecAssignment(const TCodeReader& code, int& pos, uint8_t statementCode);
    // From the expression token 0xEF; 0, or -12 beyond 16 nesting levels.
    int EvalArithmetic(const TCodeReader& code, int& pos, double& result);
    void EvalStringExpr(const TCodeReader& code, int& pos, QString& text);
    TDateTime EvalTimeExpr(const TCodeReader& code, int& pos);
    TDateTime EvalTimeOperand(const TCodeReader& code, int& pos);

    // Interpreter ---------------------------------------------------------------------------------
    void RunMacro(const PPSObj& obj);
    // False when the time ran out: the whole chain of calls ends.
    bool ExecMacroCode(TPSObj& obj, int& callRequest);
    // Moves `exec.pos` to the next statement's code byte; false (and `exec.end`) at the end.
    static bool NextStatement(TMacroExec& exec);

    // Run queue and action buffer --------------------------------------------------------------
    // Queues the object's macro; an index outside RunObjectList is ignored.
    void QueueObjectRun(int objIndex);
    void EnqueueRun(int16_t objIndex);
    // Runs every waiting macro once, in the order of arrival; nothing while a macro runs.
    void ProcessRunQueue();
    void PushAction(uint16_t type, uint16_t objIndex);
    void ProcessActions();
    // SENDEHDWWERT: the symbol's 16-bit value as a raw telegram to the object's device.
    void SendRawValue(uint16_t objIndex, uint16_t sym);

    // Object tick -------------------------------------------------------------------------------
    // Expires the reply waits, movements, WARTE, timed switches and shutter phases of every
    // object, lets the view follow the changes and hands what must be sent to the send loop.
    void ObjectTick();
    // The change flags of one object become its send request; the view redraws its control.
    void UpdateObjectDisplay(int objIndex);

    // The 30-ms tick ----------------------------------------------------------------------------
    void Timer2Timer();
    // At most once per clock second: the clock telegram and the 5-second step.
    void SecondTick(TDateTime now);
    void TriggerScan();
    // Immediate refresh outside the timer (the USB unit's wake-up, clicks, input).
    void RefreshNow();

    // Starting, pausing and ending a run -------------------------------------------------------
    // -1 the run started or resumed; 0 ... 29999 the index of the object that did not compile
    // (`error` filled); 30001 nothing to run.
    int16_t StartExecution(TCompileErrorRecord& error);
    int16_t PrepareExecution(TCompileErrorRecord& error);
    void ResetRunState();
    void PrepareObjects();
    void StartTimers();
    void StartTick();
    void PauseExecution();
    // False when the user chose to keep the run going.
    bool QueryEndExecution();
    // True when no thermostat data wait to be sent, or the user ends anyway.
    bool ConfirmEndWithThermostatData();
    bool StopExecution();
    void StopTimers();
    // The run view's "&Einzelschritt".
    void Einzelschritt1Click();
    void OpenIOLog();
    void CloseIOLog();
    // Appends one line to "IOLog.txt" while it is open; a write error is logged.
    void WriteIOLog(const QString& line);
    // "%<name>" placeholders replaced by the values they name (at most 32 per call).
    QString ExpandPlaceholders(const QString& text);
    QString PlaceholderValue(const QString& name);

    // Work of neighbouring parts that the tick and the run start call at their places. Each does
    // nothing until the part that owns it is there.
    // The receive dispatch (RxDispatch.cpp): waiting telegrams into object values.
    virtual void PollInput();
    // The send loop (SendLoop.cpp): every changed output object into its telegram.
    virtual void SendPendingTelegrams();
    // False for a radio device whose address was never set (all bytes 0, the form of a new
    // device): it is sent nothing, which is logged once per run.
    bool DeviceAddressed(const TDevice& dev);
    // The 33-s thermostat timer (TQWTraffic.cpp): queue, credit requests, give-up, time-outs.
    virtual void Timer4Timer();
    virtual void RequestTQWStatus(const PPSObj& obj);
    // A thermostat telegram (code and value pairs) to the room controller of the object.
    virtual void SendTQWTelegram(const PPSObj& obj, const QByteArray& data);
    // Thermostat telegrams of the local interface wait for transmit credit.
    virtual bool ThermostatDataWaiting();
    // Pending thermostat queues of all 17 interfaces.
    virtual void ResetThermostatTraffic();
    // The send and receive statistics, the time-account resets and the module-failure detector.
    virtual void ResetTransferState();
    // The time tables and the presence simulation, in the 5-second step.
    virtual void CheckTimeSchedules();
    virtual void CheckMacroTimes();
    virtual void RunPresenceSimulation();
    // The mail jobs of the 5-second step (MailJobs.cpp): the schedule of the automatic fetch, the
    // command lines of accepted mails, and the send and fetch jobs handed to the mail service.
    virtual void CheckMailPolling();
    virtual void ProcessMailCommands();
    virtual void StartSendQueue();
    virtual void StartFetchMails();
    // The history files beside the project file while the setting "HIST" is on.
    virtual void OpenHistory();
    virtual void CloseHistory();
    virtual int LoadPhpLibrary() { return -1; }
    virtual void FreePhpLibrary() {}
    // The K8055 boards: opened at run start (true when at least one is configured), closed at
    // the end.
    virtual bool OpenK8055Boards() { return false; }
    virtual void CloseK8055Boards() {}

    // The value store: mode 1 saves, 2 restores the named values ("SAVEVAL.CSY"); -1 and -2 do
    // the same on the recovery file "SAVEVALI.CSY". False when the file could not be used.
    bool SaveRestoreValues(int mode, const QString& names);
    // The time code of the whole seconds from now until `until`, plus one.
    uint16_t TimeCodeUntil(TDateTime until);

    // Whether window messages are processed between statements (always during a run; the
    // benchmark measures both ways).
    bool ProcessEventsBetweenStatements = true;
    // Macros run in their pre-decoded form; off, the byte interpreter runs them, which is the
    // reference the decoded form is tested against (also set off by the environment variable
    // ARVENT_BYTE_INTERPRETER).
    bool UseDecodedCode = true;

    // Receive dispatch, send loop and thermostat traffic ----------------------------------------
    // Takes at most one telegram from the transport and hands it to `DispatchTelegram`; true
    // when one was taken.
    bool ReceiveTelegrams();
    // One received telegram (result above 0) into object values, macros and log lines.
    void DispatchTelegram(const TReceivedTelegram& t);
    // Objects silent for too long are reported once (the 33-s timer).
    void CheckReceiveTimeouts();
    // Sends a thermostat telegram of up to 11 data bytes within the interface's credit, or
    // queues it.
    void SendTQWTelegram(const TDeviceAddress& adr, std::span<const uint8_t> data);
    void SendTQWPending(TPSObj& obj);
    // `part`: 2 the mode, 3 the comfort temperature (and lowering when that is changed too), 4
    // lowering.
    void BuildTQWData(TPSObj& obj, int part);
    // A report (160) or a confirmation (131) of a room controller.
    void DecodeTQWMessage(int objIndex, const TReceivedTelegram& t);
    void ConfirmTQWTelegram(const TDeviceAddress& adr, uint8_t code, uint8_t value, uint8_t credit);
    // The room controller refused the last telegram of its interface: it waits again.
    void RequeueRefusedTQW(int objIndex, int iface);
    void ApplyTQWWeekProgram(int objIndex, TTQWData& rec);
    // Adds a text to the input-log line of the telegram being dispatched.
    bool WriteIOLogText(const QString& text);

private:
    TCommConF* transport() const;
    // Receive dispatch (RxDispatch.cpp).
    void handleUnitReply(const TReceivedTelegram& t);
    void handleModuleFailure(const TReceivedTelegram& t);
    void handleModuleFailureReport(const TReceivedTelegram& t);
    void dispatchToObject(int objIndex, const TReceivedTelegram& t, bool statusAnswer);
    void raiseBatteryWarning(TPSObj& obj, TDevice& dev);
    void dropTelegram(const TReceivedTelegram& t, const QString& why);
    std::vector<TDeviceAddress> droppedSources_;
    // The input-log line of the telegram being dispatched (thermostat texts join it).
    QString rxLogLine_;
    bool rxLogActive_ = false;
    // Send loop (SendLoop.cpp): the data bytes of the object's telegram; the number of extension
    // bytes E, negative when nothing is to be sent.
    int buildSendData(TPSObj& obj, TDevice& dev, std::vector<uint8_t>& data);
    int buildStateData(TPSObj& obj, TDevice& dev, std::vector<uint8_t>& data);
    void SendToLocalAndLan(uint8_t command, int lanPauseBeforeMs);
    void SendClockTelegram(TDateTime now);
    void FiveSecondStep(TDateTime now, int second);
    void ExpireStatusText(TDateTime now);
    void RunNamedMacro(const QString& name);
    std::vector<int16_t> drainSpare_;
    std::unique_ptr<QFile> ioLog_;
    std::unique_ptr<THistorySink> historyFile_;
    THistorySink* historyBefore_ = nullptr;
    bool statusQueryLogged_ = false;
    bool stopping_ = false;
    QString statusTextSeen_;

    const TTQWData* ThermostatRecord(int objIndex) const;
    TTQWData* ThermostatRecord(int objIndex);
    bool SystemValue(int sym, double& realValue, int32_t& intValue);
    QString SystemText(int sym);
    TDateTime SystemTime(int sym);
    void ReadPseudo(const TVarSpz& v, double& realValue, int32_t& intValue, QString* text);
    int SetPseudo(const TVarSpz& v, int32_t intValue, double realValue);
    void MarkVarChange(int sym, uint8_t notify, TSetFlags flags);
    bool SendOnAssignment(int objIdx, TSetFlags flags);
    void WriteHistoryIfOpen(int objIdx);
    // Cuts a text about to be stored in `sym` to `kMaxTextLength`; one log line when a stored text
    // reaches the limit.
    void BoundText(int sym, QString& text, const QString& stored);
    // The assignment itself; `ExecAssignment` then steps over what it left unread.
    int AssignStatement(const TCodeReader& code, int& pos, uint8_t statementCode);
    int AssignFromOperand(int target, const TCodeReader& code, int& pos);
    int AssignThermostatMode(int target, const TVarSpz& spz, int source);
    // A real or thermostat-value target set from a number or a text read as a number.
    void AssignNumberFrom(int target, int source);
    TDateTime FunctionTime(int sym, int arg, bool& replaces);
    void Dispatch(TMacroExec& exec);
    // The two ways through one macro; false when the execution must return at once (an abort,
    // the debugger's stop) without its error report.
    bool RunBytes(TMacroExec& exec);
    bool RunDecoded(TMacroExec& exec, const TDecodedMacro& decoded);
    // What happens before every statement: the time-out, the window messages, an abort and the
    // debugger hook. False: return at once.
    bool BeforeStatement(TMacroExec& exec);
    // The decoded forms; false when a symbol is not (or no longer) what the decoder saw, and the
    // statement's byte executor must run instead.
    bool DecodedCondition(const TDecodedMacro& decoded, const TDecodedInstr& in, bool& result);
    bool DecodedAssignExpr(const TDecodedMacro& decoded, const TDecodedInstr& in);
    // The arithmetic of a decoded expression: the same steps of `TArithLevel` as the byte
    // evaluator's, on one level held in registers or on the level stack.
    double FlatExpr(const TDecodedToken* t, uint32_t count);
    double NestedExpr(const TDecodedToken* t, const TDecodedToken* end);
    // An operand of the arithmetic; false when the symbol gives no value.
    bool ArithOperand(uint16_t sym, double& value);
    bool DecodedCompare(const TDecodedToken* t, bool& result);
    bool DecodedAssignCopy(const TDecodedInstr& in);
    // The decoded form of an object's code, made at its first run and kept while it matches.
    std::shared_ptr<const TDecodedMacro> DecodedOf(const TPSObj& obj, int codeLen);
    std::vector<std::shared_ptr<const TDecodedMacro>> decoded_;  // by object index
    std::array<TArithLevel, kMaxArithLevels> arith_;             // scratch of the expressions
    bool pumpEvents_ = false;
    int64_t lastPumpMs_ = 0;
    // The 2300-ms limit holds for a macro and all it calls: a caller resumed after its call keeps
    // the start of the chain, so a loop over a call cannot run for ever.
    int64_t chainStartMs_ = 0;
    QString chainFirstName_;
    QSet<QString> unaddressedLogged_;  // devices without address logged in this run
    bool DebugStep(TMacroExec& exec);
    // The source line of a code position from the line table (the first row of the object whose
    // offset is not below it), or -1. The table is parsed once per run, so a step costs the same
    // at the first and at the last of sixty thousand rows.
    int SourceLineOf(int objIndex, int pos);
    struct RowRange {
        int begin = 0, end = 0;
    };
    std::vector<TLineRow> debugRows_;       // LineTable parsed; emptied when a run is prepared
    std::vector<RowRange> debugRowsOfObj_;  // by object index
    int debugRowsParsedFrom_ = -1;          // the LineTable count they were parsed from
    void ReportRunError(const TPSObj& obj);
    void TimeOut(TMacroExec& exec);
};

// Operand helpers shared by the evaluators
// ---------------------------------------------------------

// True for the system values that take an argument in parentheses.
bool IsFunctionValue(int sym);
// Bytes that an "&" operand at `pos` occupies: 8 for a function value followed by "(", else 3.
int OperandSize(const TCodeReader& code, int pos);
// A real rounded (halves to even) into a 32-bit number; 0 when the result does not fit.
int32_t RoundToInt32(double v);
// A time of day or a duration as macro texts write them: fields of any width, minutes and
// seconds of 60 and more carry into the next field. Falls back to the formatted time reader.
bool ReadTimeText(const QString& text, TDateTime& out);
