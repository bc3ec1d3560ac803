// The interpreter part of the macro machine: one macro's statements stepped through (in their
// decoded form or byte by byte) with the time-out, window messages and the debugger hook between
// them, the call stack of AUFRUFEN, and which statements are handed on.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Decoded.h"
#include "engine/macro/Assign.h"
#include "engine/macro/MacroRun.h"

// One execution of one macro (`TIntRunF.ExecMacroCode`): statement handlers read their operands
// from `code` at `pos` (the statement's code byte) and leave `pos` on or after their last
// operand byte.
struct TMacroExec {
    TPSObj* obj = nullptr;
    int objIndex = -1;
    // The object's code held while `code` reads it: a run prepared from this macro's event pump
    // compiles anew and replaces the object's code under a macro still executing. A macro entered
    // within the decoded loop reads the bytes its decoded form holds instead.
    QByteArray codeHeld;
    TCodeReader code;
    int pos = 0;
    bool end = false;       // the macro ends (end marker, VERLASSEN, a call, WARTE)
    bool timedOut = false;  // more than 2300 ms: the macro ends after the current statement
    int64_t startMs = 0;    // `MacroClockMs` when this execution started
    // How far the start may be moved on: the chain's real start plus the time-out. What is left
    // out thus stays within 2300 ms in all for the macro and everything it calls.
    int64_t leftOutLimitMs = 0;
    int callRequest = -1;     // object index of an AUFRUFEN, or -1
    bool timeOutOff = false;  // the debugger runs the macro: no time-out
    // A statement that waits on the outside world (writing a file, a script) does not count its
    // own duration: the start moves on by the time since `beganMs`, but never past
    // `leftOutLimitMs`. In a loop over such a statement nearly all the time is its duration: left
    // out without a bound, the loop would run on for minutes while the run stands still.
    void LeaveOutSince(int64_t beganMs);
    // The real time a statement that waits on the outside world may still take before the macro
    // runs out of its time: what is left of the 2300 ms after the most the start may still move
    // on. A statement that takes no longer never holds the program past the time-out; -1 while
    // the time-out is off.
    int64_t MsBeforeTimeOut() const;
};

// The clock of the macro time-out and of the message processing between statements: milliseconds
// of a monotonic clock, coarse (a few milliseconds) but cheap enough to read before every
// statement; no local time is involved. Tests replace it; an empty function restores it.
int64_t MacroClockMs();
void SetMacroClock(std::function<int64_t()> clock);

constexpr int kCallStackSize = 5;
constexpr int kMacroTimeoutMs = 2300;

class TMacroInterp : public TMacroAssign {
public:
    bool MacroRunning = false;
    TDateTime MacroStartTime = 0;
    PPSObj CurrentMacroObj;  // nil: no macro executes
    std::array<PPSObj, kCallStackSize> CallStack{};
    int16_t CallDepth = 0;
    int32_t RunErrorCode = 0;
    bool AbortMacro = false;
    bool TraceActive = false;
    QStringList TraceList;
    // The last text shown in the status bar (read by tests too).
    QString StatusText;
    // Whether window messages are processed between statements (always during a run; the
    // benchmark measures both ways).
    bool ProcessEventsBetweenStatements = true;
    // Macros run in their pre-decoded form; off, the byte interpreter runs them, which is the
    // reference the decoded form is tested against (also set off by the environment variable
    // ARVENT_BYTE_INTERPRETER).
    bool UseDecodedCode = !qEnvironmentVariableIsSet("ARVENT_BYTE_INTERPRETER");

    // Runs the macro and its calls; when the outermost macro has been left, the run is told
    // (`TMacroExit`), also when the macro was not run at all.
    void RunMacro(const PPSObj& obj);
    // A macro executes: the window messages between its statements are being handled.
    bool InMacro() const { return executingMacros_ > 0; }
    // False when the time ran out: the whole chain of calls ends.
    bool ExecMacroCode(TPSObj& obj, int& callRequest);
    // Moves `exec.pos` to the next statement's code byte; false (and `exec.end`) at the end.
    static bool NextStatement(TMacroExec& exec);
    // The time ran out for the macro `macroName`: the status text, the log line and the beep.
    void ReportTimeOut(const QString& macroName);

protected:
    using TMacroAssign::TMacroAssign;
    ~TMacroInterp() = default;
    void Dispatch(TMacroExec& exec);
    void RunChain(const PPSObj& handle);
    // The two ways through one macro; false when the execution must return at once (an abort,
    // the debugger's stop) without its error report.
    bool RunBytes(TMacroExec& exec);
    bool RunDecoded(TMacroExec& exec, const TDecodedMacro& first);
    // A call from the decoded loop and the return to the caller, made within that loop when the
    // other macro runs decoded too; false: the chain's loop makes them. `exec` and `decoded`
    // become those of the macro that executes next.
    bool EnterCalled(TMacroExec& exec, const TDecodedMacro*& decoded);
    bool ResumeCaller(TMacroExec& exec, const TDecodedMacro*& decoded);
    bool RunsDecodedDirectly(const TPSObj& obj) const;
    // What ExecMacroCode sets up for an execution of `obj` from `pos`; its decoded form.
    const TDecodedMacro* EnterDecoded(TMacroExec& exec, TPSObj& obj, int pos);
    // What happens before every statement: the time-out, the window messages, an abort and the
    // debugger hook. False: return at once.
    // `decoded`: the statement is one of the decoded loop's, which takes nanoseconds.
    bool BeforeStatement(TMacroExec& exec, bool decoded);
    // The decoded forms; false when a symbol is not (or no longer) what the decoder saw, and the
    // statement's byte executor must run instead.
    bool DecodedCondition(const TDecodedMacro& decoded, const TDecodedInstr& in, bool& result);
    bool DecodedAssignExpr(const TDecodedMacro& decoded, const TDecodedInstr& in);
    // An integer sum into an integer variable (`DecodedForm::IntSum`, `IntPair`); false when a
    // symbol is no longer an integer, and the general arithmetic must run.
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
    // Macros executing on the stack. A run started from the message processing clears
    // `MacroRunning` while the macro that processes the messages still runs: this count does not
    // follow it, so the forms are retired and freed only when the outermost macro has ended.
    int executingMacros_ = 0;
    // AUFRUFEN of the object `called`: the execution ends, and its macro resumes at `resumePos`
    // when the called one has run.
    void RequestCall(TMacroExec& exec, int called, int resumePos);
    std::array<TArithLevel, kMaxArithLevels> arith_;  // scratch of the expressions
    bool pumpEvents_ = false;
    int64_t lastPumpMs_ = 0;
    int64_t statementMs_ = 0;  // the macro clock before the current statement
    // Decoded statements that still run on the last reading of the macro clock: reading it costs
    // about as much as such a statement, so the decoded loop reads it before every
    // (kClockSkips + 1)th one, the byte executor before each statement.
    static constexpr int kClockSkips = 15;
    int clockSkips_ = 0;
    // The 2300-ms limit holds for a macro and all it calls: a caller resumed after its call keeps
    // the start of the chain, so a loop over a call cannot run for ever.
    int64_t chainStartMs_ = 0;
    int64_t chainLeftOutLimitMs_ = 0;  // see `TMacroExec::leftOutLimitMs`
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
    // The handlers of the statements the interpreter hands on.
    std::unique_ptr<TStatementPort> statements_;
};
