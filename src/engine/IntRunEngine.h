// The run form's macro engine without its window: object values and variables with the central
// setter, conditions, assignments and expressions, and the interpreter with its call stack.
// `TIntRunF` (view/Intrun.h) owns one and gives it the window services; tests drive it directly.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/Bytecode.h"
#include "engine/EngineHooks.h"
#include "engine/Symbols.h"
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
    TDateTime startTime = 0;
    int callRequest = -1;  // object index of an AUFRUFEN, or -1
};

class TIntRun;
// A statement handler of the statement table (the statements that are neither flow, condition
// nor assignment). It may set `RunErrorCode` and, for WARTE-like statements, `exec.end`.
using TStatementHandler = void (*)(TIntRun& run, TMacroExec& exec);
// Fills one row of the statement table; a null handler clears it.
void SetStatementHandler(uint8_t code, TStatementHandler handler);
TStatementHandler StatementHandlerOf(uint8_t code);
// The codes of the statement table (all others are handled by the interpreter itself).
bool IsTableStatement(uint8_t code);
// The position of the last operand byte of a statement at `pos` (its code byte) by its layout;
// `pos` itself for a statement without operands or one that is not in the table.
int LastOperandByte(const TCodeReader& code, int pos);
// The one-byte time code of a number of seconds: e*16+m for the first m*2^e quarter seconds that
// reach it; 0 seconds give 0, more than 15 360 s give 0xCF.
uint16_t SecondsToTimeCode(int seconds);

// The thermostat record of a room controller that has none: what readers see.
TTQWData ResetTQWRecord();

// Sun-time kinds of `SunTimes`.
constexpr int kSunKindRise = 1;
constexpr int kSunKindSet = 2;

constexpr int kCallStackSize = 5;
constexpr int kMacroTimeoutMs = 2300;
constexpr int kRunQueueLimit = 501;

class TIntRun {
public:
    explicit TIntRun(TSymbolTable& symbols);
    virtual ~TIntRun() = default;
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

    // Hooks; never null (defaults do nothing).
    THistorySink* History;
    TChangeNotifier* Notifier;
    TDebugHook* Debugger;
    TEngineServices* Services;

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
    int SetVarString(int sym, const QString& text);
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
    void LoadOperand(const TCodeReader& code, int pos, TOperand& out);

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
    void ExecMacroCode(TPSObj& obj, int& callRequest);
    // Moves `exec.pos` to the next statement's code byte; false (and `exec.end`) at the end.
    static bool NextStatement(TMacroExec& exec);

    // The minimal run-queue entry points (the queue's owner may replace the draining).
    void QueueObjectRun(int objIndex);
    void EnqueueRun(int16_t objIndex);
    void ProcessRunQueue();

    // Whether window messages are processed between statements (always during a run; the
    // benchmark measures both ways).
    bool ProcessEventsBetweenStatements = true;

private:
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
    // The assignment itself; `ExecAssignment` then steps over what it left unread.
    int AssignStatement(const TCodeReader& code, int& pos, uint8_t statementCode);
    int AssignFromOperand(int target, const TCodeReader& code, int& pos);
    int AssignThermostatMode(int target, const TVarSpz& spz, int source);
    // A real or thermostat-value target set from a number or a text read as a number.
    void AssignNumberFrom(int target, int source);
    TDateTime FunctionTime(int sym, int arg, bool& replaces);
    void Dispatch(TMacroExec& exec);
    bool DebugStep(TMacroExec& exec);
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
