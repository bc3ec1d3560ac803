// The macro machine: the run's values and variables with the central setter, conditions,
// assignments and expressions, the interpreter with its call stack, and the run queue with the
// action buffer. `TIntRun` owns one; statement handlers reach it through their run.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Bytecode.h"
#include "engine/Decoded.h"
#include "engine/Symbols.h"
#include "engine/ValueSink.h"
#include "model/DateTime.h"
#include "model/Items.h"

class TIntRun;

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

// One entry of the action buffer.
struct TActionEntry {
    uint16_t Type = 0;
    uint16_t ObjIndex = 0;
};

class TMacroMachine : public TValueSink {
public:
    explicit TMacroMachine(TIntRun& run);
    TMacroMachine(const TMacroMachine&) = delete;
    TMacroMachine& operator=(const TMacroMachine&) = delete;

    bool MacroRunning = false;
    TDateTime MacroStartTime = 0;
    PPSObj CurrentMacroObj;  // nil: no macro executes
    std::array<PPSObj, kCallStackSize> CallStack{};
    int16_t CallDepth = 0;
    int32_t RunErrorCode = 0;
    bool AbortMacro = false;
    bool TraceActive = false;
    QStringList TraceList;
    // One byte per symbol plus a final byte that says that any symbol changed.
    std::vector<uint8_t> VarChangeMarks;
    // The run queue: object indexes waiting to run, each at most once.
    std::vector<int16_t> RunQueue;
    std::vector<TActionEntry> ActionBuffer;
    // The last text shown in the status bar (read by tests too).
    QString StatusText;
    // Whether window messages are processed between statements (always during a run; the
    // benchmark measures both ways).
    bool ProcessEventsBetweenStatements = true;
    // Macros run in their pre-decoded form; off, the byte interpreter runs them, which is the
    // reference the decoded form is tested against (also set off by the environment variable
    // ARVENT_BYTE_INTERPRETER).
    bool UseDecodedCode = true;

    // Sizes the change marks for the current symbol table and clears the macro state; the run
    // start calls it after compiling.
    void PrepareRunState();
    // The run queue and the action buffer empty, as a run start and end leave them.
    void ResetMacroState();

    // Values and variables ---------------------------------------------------------------------
    int SetVarValue(int sym, int32_t intValue, double realValue, TSetFlags flags) override;
    int GetVarValue(int sym, double& realValue, int32_t& intValue);
    int16_t GetVarInt(int sym) override;
    QString GetVarText(int sym);
    // Stores a text (cut to `kMaxTextLength`) and marks the object changed; 0, or -1 for a symbol
    // that is no text. Restoring a stored value passes no flags, so that it is neither sent nor
    // starts macros.
    int SetVarString(int sym, const QString& text, TSetFlags flags = kQueueAndSend) override;
    int SetVarTimeStamp(int sym, TDateTime value);
    TDateTime GetVarAsTime(int sym);
    TDateTime SunriseOfVar(int sym);
    TDateTime SunsetOfVar(int sym);
    void MarkObjectChanged(int objIndex, TSetFlags flags);
    TDateTime RandomTime(TDateTime span);
    // The thermostat record of the object's device, or null.
    const TTQWData* ThermostatRecord(int objIndex) const;
    TTQWData* ThermostatRecord(int objIndex);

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
    // Queues the object's macro; an index outside the run's objects is ignored.
    void QueueObjectRun(int objIndex) override;
    void EnqueueRun(int16_t objIndex);
    // Runs every waiting macro once, in the order of arrival; nothing while a macro runs.
    void ProcessRunQueue();
    void PushAction(uint16_t type, uint16_t objIndex);
    void ProcessActions();
    // SENDEHDWWERT: the symbol's 16-bit value as a raw telegram to the object's device.
    void SendRawValue(uint16_t objIndex, uint16_t sym);

private:
    TIntRun& run_;
    bool SystemValue(int sym, double& realValue, int32_t& intValue);
    QString SystemText(int sym);
    TDateTime SystemTime(int sym);
    void ReadPseudo(const TVarSpz& v, double& realValue, int32_t& intValue, QString* text);
    int SetPseudo(const TVarSpz& v, int32_t intValue, double realValue);
    // A changed number or state: the notifier (when it watches) and the change marks.
    void NoteVarChange(int sym, uint8_t notify, TSetFlags flags);
    bool SendOnAssignment(int objIdx, TSetFlags flags);
    // The setter's integer branch, for a caller that holds the variable already.
    void SetIntVar(int sym, TVarInt& v, int32_t value, TSetFlags flags);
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
    // `decoded`: the statement is one of the decoded loop's, which takes nanoseconds.
    bool BeforeStatement(TMacroExec& exec, bool decoded);
    // The decoded forms; false when a symbol is not (or no longer) what the decoder saw, and the
    // statement's byte executor must run instead.
    bool DecodedCondition(const TDecodedMacro& decoded, const TDecodedInstr& in, bool& result);
    bool DecodedAssignExpr(const TDecodedMacro& decoded, const TDecodedInstr& in);
    // An integer sum into an integer variable (`DecodedForm::IntSum`); false when a symbol is no
    // longer an integer, and the general arithmetic must run.
    bool DecodedIntSum(const TDecodedMacro& decoded, const TDecodedInstr& in);
    // The arithmetic of a decoded expression: the same steps of `TArithLevel` as the byte
    // evaluator's, on one level held in registers or on the level stack.
    double FlatExpr(const TDecodedToken* t, uint32_t count);
    double NestedExpr(const TDecodedToken* t, const TDecodedToken* end);
    // An operand of the arithmetic; false when the symbol gives no value.
    bool ArithOperand(uint16_t sym, double& value);
    bool DecodedCompare(const TDecodedMacro& decoded, const TDecodedToken* t, bool& result);
    // A time operand of a lone comparison; false when the symbol is no longer a time.
    bool TimeOperand(const TDecodedMacro& decoded, const TDecodedToken& token, TDateTime& out);
    bool DecodedAssignCopy(const TDecodedInstr& in);
    bool DecodedAssignConst(const TDecodedMacro& decoded, const TDecodedInstr& in);
    bool DecodedAssignText(const TDecodedMacro& decoded, const TDecodedInstr& in);
    // The decoded form of an object's code, made at its first run and kept while it matches.
    const TDecodedMacro* DecodedOf(const TPSObj& obj, int codeLen);
    std::vector<std::unique_ptr<const TDecodedMacro>> decoded_;  // by object index
    // Forms dropped by a run started from the message processing of a running macro, which
    // still reads its own; freed when the macro ends.
    std::vector<std::unique_ptr<const TDecodedMacro>> retired_;
    // AUFRUFEN of the object `called`: the execution ends, and its macro resumes at `resumePos`
    // when the called one has run.
    void RequestCall(TMacroExec& exec, int called, int resumePos);
    std::array<TArithLevel, kMaxArithLevels> arith_;  // scratch of the expressions
    bool pumpEvents_ = false;
    int64_t lastPumpMs_ = 0;
    // Change stamps. While a decoded assignment runs, `changeClockMs_` is the macro clock's
    // reading taken before it (-1 otherwise): the coarse clocks move together at the timer
    // tick, so every change made while that reading stays the same gets the stamp that the first
    // one took, and the wall clock is read once per tick instead of once per change.
    int64_t changeClockMs_ = -1;
    int64_t stampClockMs_ = -1;
    TDateTime stamp_ = 0;
    int64_t statementMs_ = 0;  // the macro clock before the current statement
    // Decoded statements that still run on the last reading of the macro clock: reading it costs
    // about as much as such a statement, so the decoded loop reads it before every
    // (kClockSkips + 1)th one, the byte executor before each statement.
    static constexpr int kClockSkips = 15;
    int clockSkips_ = 0;
    TDateTime ChangeStamp();
    // The 2300-ms limit holds for a macro and all it calls: a caller resumed after its call keeps
    // the start of the chain, so a loop over a call cannot run for ever.
    int64_t chainStartMs_ = 0;
    QString chainFirstName_;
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
    std::vector<int16_t> drainSpare_;
    bool statusQueryLogged_ = false;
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
