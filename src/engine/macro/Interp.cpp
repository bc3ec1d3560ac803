// The interpreter: one macro's statements stepped through with the time-out, window messages and
// the debugger hook between them; the call stack of AUFRUFEN; which statements are handed on.
#include "engine/macro/Interp.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <utility>

#include "engine/Debug.h"
#include "engine/EngineGlobals.h"
#include "engine/EngineHooks.h"
#include "engine/MacroPump.h"
#include "engine/MailServices.h"
#include "engine/RunFaces.h"
#include "engine/macro/MacroMachine.h"
#include "engine/macro/ValueChange.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/NameKey.h"
#include "model/UserPort.h"

namespace {
constexpr int kCallErrorTicks = 50;
std::function<int64_t()> macroClockOverride;

QString CallErrorText(int error, const QString& firstMacro) {
    return QStringLiteral(
               "Fehler %1 beim Aufruf eines Makros als Unterprogramm.\r3=Stacküberlauf, "
               "4=Endlosschleifenaufruf\rMakro %2 und die aufgerufenen Makros wurden abgebrochen")
        .arg(QString::number(error), firstMacro);
}
}  // namespace

namespace {
// Read before every statement, so kept where the interpreter's loop can inline it.
inline int64_t ClockMs() {
    if (macroClockOverride) [[unlikely]]
        return macroClockOverride();
    // The coarse clock is read from the kernel's shared page without a system call: a few
    // nanoseconds, at the resolution of the scheduler tick.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// RoundToInt32 without its calls for what integer arithmetic mostly gives: a whole number in
// range is itself in every rounding mode; anything else takes the full rounding.
inline int32_t RoundedInt(double v) {
    if (v > -2147483649.0 && v < 2147483648.0) {
        const auto i = static_cast<int32_t>(v);
        if (i == v) return i;
    }
    return RoundToInt32(v);
}
}  // namespace

int64_t MacroClockMs() {
    return ClockMs();
}

void SetMacroClock(std::function<int64_t()> clock) {
    macroClockOverride = std::move(clock);
}

void TMacroExec::LeaveOutSince(int64_t beganMs) {
    const int64_t moved = startMs + std::max<int64_t>(MacroClockMs() - beganMs, 0);
    startMs = std::max(startMs, std::min(moved, leftOutLimitMs));
}

int64_t TMacroExec::MsBeforeTimeOut() const {
    if (timeOutOff) return -1;
    return std::max<int64_t>(leftOutLimitMs + kMacroTimeoutMs - MacroClockMs(), 0);
}

// Interpreter
// --------------------------------------------------------------------------------------

bool TMacroInterp::NextStatement(TMacroExec& exec) {
    while (exec.pos < exec.code.Length()) {
        const uint8_t b = *exec.code.Byte(exec.pos);
        if (b == static_cast<uint8_t>(Tok::Statement)) {
            ++exec.pos;
            const auto code = exec.code.Byte(exec.pos);
            if (!code || *code == Stmt::Verlassen) break;
            return true;
        }
        // A SONST token never stands at a statement start in checked code; it ends the macro
        // rather than being found again and again.
        if (b == static_cast<uint8_t>(Tok::Sonst)) break;
        ++exec.pos;
    }
    exec.end = true;
    return false;
}

void TMacroInterp::RunMacro(const PPSObj& handle) {
    RunChain(handle);
    if (executingMacros_ == 0) run_.Exit.MacroLeft();
}

void TMacroInterp::RunChain(const PPSObj& handle) {
    TPSObj* start = handle.Get();
    if (!start) return;
    if (MacroRunning) {
        // Requested from the message processing of a running macro: it runs after that one.
        int index = start->Run.ObjIndex;
        if (!run_.RunObjectList.InRange(index) ||
            !(std::as_const(run_.RunObjectList).Objects(index) == handle))
            index = run_.RunObjectList.IndexOfObject(handle);
        Machine().QueueObjectRun(index);
        return;
    }
    if (!start->Used || start->Pgm.isEmpty()) return;

    MacroRunning = true;
    ++executingMacros_;
    MacroStartTime = Now();
    ErrorObjectText = start->ObjName;
    chainStartMs_ = MacroClockMs();
    chainLeftOutLimitMs_ = chainStartMs_ + kMacroTimeoutMs;
    chainFirstName_ = start->ObjName;
    clockSkips_ = 0;           // a chain starts with a reading of the clock
    stampClockMs_ = kNoStamp;  // and with a stamp of its own
    struct Clear {
        TMacroInterp& machine;
        ~Clear() {
            machine.MacroRunning = false;
            machine.CurrentMacroObj = PPSObj();
            if (--machine.executingMacros_ == 0) machine.retired_.clear();
        }
    } clear{*this};

    PPSObj current = handle;
    CallDepth = 0;
    int callRequest = -1;
    while (CallDepth >= 0) {
        TPSObj* obj = current.Get();
        if (!obj) break;
        if (!ExecMacroCode(*obj, callRequest)) break;  // out of time: the callers end too
        if (callRequest < 0) {
            --CallDepth;
            if (CallDepth >= 0) {
                current = CallStack[static_cast<size_t>(CallDepth)];
                if (TPSObj* caller = current.Get()) caller->Run.Resume = 1;
            }
            continue;
        }
        ++CallDepth;
        if (CallDepth > kCallStackSize - 1) {
            CallDepth = -3;  // stack overflow
            break;
        }
        const PPSObj called = std::as_const(run_.RunObjectList).Objects(callRequest);
        for (int i = 0; i < CallDepth; ++i) {
            if (CallStack[static_cast<size_t>(i)] == called) {
                CallDepth = -4;  // the macro is already on the chain
                break;
            }
        }
        if (CallDepth < 0) break;
        current = called;
        if (TPSObj* next = current.Get()) next->Run.Resume = 0;
    }
    if (CallDepth < -1) {
        const TPSObj* first = CallStack[0].Get();
        run_.Services->ShowMessage(CallErrorText(-CallDepth, first ? first->ObjName : QString()),
                                   kCallErrorTicks);
    }
}

bool TMacroInterp::ExecMacroCode(TPSObj& obj, int& callRequest) {
    callRequest = -1;
    CurrentMacroObj = obj.Handle;
    const int codeLen = std::min<int>(obj.Run.CodeLen, static_cast<int>(obj.Code.size()));
    if (obj.ACode == 0 || codeLen == 0) {
        CurrentMacroObj = PPSObj();
        return true;
    }
    if (run_.DebugMode) run_.Debugger->LoadSource(obj);

    TMacroExec exec{.obj = &obj,
                    .objIndex = obj.Run.ObjIndex,
                    .codeHeld = obj.Code,
                    .code = TCodeReader(obj.Code, codeLen),
                    .pos = obj.Run.Resume ? obj.Run.ResumePos : 0};
    obj.Run.Resume = 0;
    obj.Run.Waiting = 0;
    exec.startMs = chainStartMs_;
    exec.leftOutLimitMs = chainLeftOutLimitMs_;
    exec.timeOutOff = run_.DebugMode;
    // The time-out is tested before every statement; asking the window system for messages costs
    // more than a statement, so they are fetched when the clock has moved on (every few
    // milliseconds), far below anything a user or a device could notice. The last fetch counts
    // across macros: a macro's start or its resumption after a call forces none, or a run of
    // many short macros would spend most of its time asking for messages.
    pumpEvents_ = ProcessEventsBetweenStatements && QCoreApplication::instance();
    // Kept to the macro's end should the message processing start a new run meanwhile.
    const TDecodedMacro* decoded =
        UseDecodedCode && !run_.DebugMode ? DecodedOf(obj, codeLen) : nullptr;
    const bool finished = decoded ? RunDecoded(exec, *decoded) : RunBytes(exec);
    chainStartMs_ = exec.startMs;  // SCHREIBEDATEI and SCRIPT may have moved it on
    if (!finished) return true;
    if (!exec.timedOut) callRequest = exec.callRequest;
    // After Cancel in an earlier box the chain is being left: no second box for the same error.
    // The decoded loop may have gone on into called macros and back: the one it ended in counts.
    if (RunErrorCode != 0 && !AbortMacro) ReportRunError(*exec.obj);
    CurrentMacroObj = PPSObj();
    return !exec.timedOut;
}

// Inlined into both loops: what is rare (the time-out, a new millisecond, an abort, the debugger)
// is one predicted branch each.
inline bool TMacroInterp::BeforeStatement(TMacroExec& exec, bool decoded) {
    // The time-out and the window messages go by the clock: they are looked at when it is read.
    // A test's macro clock is read before every statement, as it may count the readings.
    if (clockSkips_ > 0) {
        --clockSkips_;
    } else {
        changeClockMs_ = -1;  // the window messages below may change objects at any later time
        const int64_t nowMs = ClockMs();
        statementMs_ = nowMs;
        clockSkips_ = decoded && !macroClockOverride ? kClockSkips : 0;
        if (nowMs - exec.startMs > kMacroTimeoutMs && !run_.DebugMode) [[unlikely]]
            TimeOut(exec);
        if (pumpEvents_ && nowMs != lastPumpMs_) [[unlikely]] {
            PumpMacroEvents();
            lastPumpMs_ = nowMs;
            stampClockMs_ = kNoStamp;  // the messages may have replaced the clock
        }
        // The decoded assignments wait for nothing: the changes they make up to the next reading
        // are made at this one. A test's macro clock need not move with the wall clock: its
        // readings keep no stamp.
        if (decoded && !macroClockOverride) changeClockMs_ = nowMs;
    }
    if (AbortMacro) [[unlikely]] {
        CurrentMacroObj = PPSObj();
        return false;
    }
    if (run_.DebugMode) [[unlikely]] {
        const int64_t changeClockMs = changeClockMs_;
        changeClockMs_ = -1;  // the debugger's window processes messages
        if (!DebugStep(exec)) return false;
        changeClockMs_ = changeClockMs;
    }
    return true;
}

bool TMacroInterp::RunBytes(TMacroExec& exec) {
    clockSkips_ = 0;
    bool found = NextStatement(exec);
    while (found && !exec.end && !exec.timedOut) {
        if (!BeforeStatement(exec, false)) return false;
        Dispatch(exec);
        if (exec.end) break;
        found = NextStatement(exec);
    }
    return true;
}

// The switch over the decoded operations has a `default` that cannot be reached, so that its jump
// table goes without a range test; a default also silences the warning for an operation without
// a case, which would then run into it. An operation added later must get its case here: the
// build fails until it has one.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch-enum"
bool TMacroInterp::RunDecoded(TMacroExec& exec, const TDecodedMacro& first) {
    // The form of the macro executing now: a call and a caller's resumption change it.
    const TDecodedMacro* decoded = &first;
    // The skipped clock readings count on across the macros of one chain: a call and the
    // caller's resumption wait for nothing, so they are statements like any other.
    int32_t ip = decoded->NextFrom(exec.pos);
    // The clock's last reading holds for the changes until the next one (see BeforeStatement).
    if (!macroClockOverride) changeClockMs_ = statementMs_;
    struct StampsEnd {  // also when a statement throws
        int64_t& clockMs;
        ~StampsEnd() { clockMs = -1; }
    } stampsEnd{changeClockMs_};
    for (;;) {
        while (ip >= 0 && !exec.timedOut) {
            const TDecodedInstr& in = decoded->instrs[static_cast<size_t>(ip)];
            exec.pos = in.pos;
            if (!BeforeStatement(exec, true)) return false;
            // A run started anew from the message processing has other symbols: from then on
            // every statement takes its byte executor (the scan stays, it depends on the code
            // only).
            const DecodedOp op =
                decoded->symbolGeneration == run_.Symbols.Generation() ? in.op : DecodedOp::Bytes;
            switch (op) {
                case DecodedOp::Jump:
                    ip = in.next;
                    continue;
                case DecodedOp::Condition: {
                    bool result = false;
                    if (!DecodedCondition(*decoded, in, result)) break;
                    ip = result ? in.next : in.alt;
                    continue;
                }
                case DecodedOp::AssignIntSum:
                    if (DecodedIntSum(*decoded, in)) {
                        RunErrorCode = 0;
                        ip = in.next;
                        continue;
                    }
                    [[fallthrough]];  // a symbol is no longer an integer
                case DecodedOp::AssignExpr:
                    if (!DecodedAssignExpr(*decoded, in)) break;
                    RunErrorCode = 0;
                    ip = in.next;
                    continue;
                case DecodedOp::AssignCopy:
                    if (!DecodedAssignCopy(in)) break;
                    RunErrorCode = 0;
                    ip = in.next;
                    continue;
                case DecodedOp::AssignConst:
                    if (!DecodedAssignConst(*decoded, in)) break;
                    RunErrorCode = 0;
                    ip = in.next;
                    continue;
                case DecodedOp::AssignText:
                    if (!DecodedAssignText(*decoded, in)) break;
                    RunErrorCode = 0;
                    ip = in.next;
                    continue;
                case DecodedOp::Call:
                    if (!run_.RunObjectList.InRange(in.source)) break;
                    RequestCall(exec, in.source, in.pos + kCallResumeOffset);
                    if (!EnterCalled(exec, decoded)) return true;
                    ip = decoded->NextFrom(exec.pos);
                    continue;
                case DecodedOp::Bytes:
                    break;
                default:
                    // The decoder writes only the operations above (see the pragma before the
                    // loop): the jump table needs no range test of its own.
                    __builtin_unreachable();
            }
            changeClockMs_ = -1;       // a statement's own executor may wait for the user or a file
            stampClockMs_ = kNoStamp;  // and may replace the clock meanwhile
            clockSkips_ = 0;           // and the clock is read again after it
            Dispatch(exec);
            if (exec.end) break;
            ip = decoded->NextFrom(exec.pos);
        }
        if (!ResumeCaller(exec, decoded)) return true;
        ip = decoded->NextFrom(exec.pos);
    }
}
#pragma GCC diagnostic pop

// Entering a called macro and resuming its caller are done here as the chain's loop (RunMacro
// and ExecMacroCode) does them, step for step: the call stack, the depth, the resume and wait
// flags, the macro executing and the start of the time-out. They spare a call its two returns
// through that loop, which cost more than the statements of a short macro. What is rare (an
// error to report, the stack full, a macro already on the chain, the time run out, the
// debugger, a macro without code or without a decoded form) goes back to that loop, which
// knows its way.
bool TMacroInterp::RunsDecodedDirectly(const TPSObj& obj) const {
    return UseDecodedCode && !run_.DebugMode && obj.Run.ObjIndex >= 0 && obj.ACode != 0 &&
           std::min<int>(obj.Run.CodeLen, static_cast<int>(obj.Code.size())) != 0;
}

const TDecodedMacro* TMacroInterp::EnterDecoded(TMacroExec& exec, TPSObj& obj, int pos) {
    CurrentMacroObj = obj.Handle;
    const int codeLen = std::min<int>(obj.Run.CodeLen, static_cast<int>(obj.Code.size()));
    // The form holds the same bytes as the object's code and lives until the outermost macro of
    // the chain has ended: reading through it needs no hold of the code, whose two atomic counts
    // would cost a call more than its statements.
    const TDecodedMacro* decoded = DecodedOf(obj, codeLen);
    exec.obj = &obj;
    exec.objIndex = obj.Run.ObjIndex;
    exec.code = TCodeReader(decoded->code, codeLen);
    exec.pos = pos;
    exec.end = false;
    exec.timedOut = false;
    exec.startMs = chainStartMs_;
    exec.leftOutLimitMs = chainLeftOutLimitMs_;
    exec.callRequest = -1;
    obj.Run.Resume = 0;
    obj.Run.Waiting = 0;
    pumpEvents_ = ProcessEventsBetweenStatements && QCoreApplication::instance();
    return decoded;
}

bool TMacroInterp::EnterCalled(TMacroExec& exec, const TDecodedMacro*& decoded) {
    if (exec.timedOut || RunErrorCode != 0 || CallDepth + 1 > kCallStackSize - 1) return false;
    const PPSObj& called = std::as_const(run_.RunObjectList).Objects(exec.callRequest);
    for (int i = 0; i <= CallDepth; ++i)
        if (CallStack[static_cast<size_t>(i)] == called) return false;
    TPSObj* next = called.Get();
    if (!next || !RunsDecodedDirectly(*next)) return false;
    chainStartMs_ = exec.startMs;
    ++CallDepth;
    decoded = EnterDecoded(exec, *next, 0);
    return true;
}

bool TMacroInterp::ResumeCaller(TMacroExec& exec, const TDecodedMacro*& decoded) {
    if (exec.callRequest >= 0 || exec.timedOut || RunErrorCode != 0 || CallDepth < 1) return false;
    TPSObj* caller = CallStack[static_cast<size_t>(CallDepth - 1)].Get();
    if (!caller || !RunsDecodedDirectly(*caller)) return false;
    chainStartMs_ = exec.startMs;
    --CallDepth;
    decoded = EnterDecoded(exec, *caller, caller->Run.ResumePos);
    return true;
}

namespace {
// The first run of an object's code, or its code or symbols changed: a new form in its slot. Kept
// out of the lookup, which every call of a macro makes.
[[gnu::noinline]] const TDecodedMacro* DecodeIntoSlot(
    std::vector<std::unique_ptr<const TDecodedMacro>>& forms, size_t at, const TPSObj& obj,
    int codeLen, const TSymbolTable& symbols) {
    if (forms.size() <= at) forms.resize(at + 1);
    // The form replaced is no longer read: an execution reads its form only while it runs, and
    // executions never nest.
    forms[at] = std::make_unique<const TDecodedMacro>(DecodeMacro(obj.Code, codeLen, symbols));
    return forms[at].get();
}
}  // namespace

inline const TDecodedMacro* TMacroInterp::DecodedOf(const TPSObj& obj, int codeLen) {
    if (obj.Run.ObjIndex < 0) return nullptr;
    const auto at = static_cast<size_t>(obj.Run.ObjIndex);
    if (at < decoded_.size())
        if (const TDecodedMacro* form = decoded_[at].get();
            form && form->Matches(obj.Code, codeLen, run_.Symbols))
            return form;
    return DecodeIntoSlot(decoded_, at, obj, codeLen, run_.Symbols);
}

void TMacroInterp::RequestCall(TMacroExec& exec, int called, int resumePos) {
    exec.callRequest = called;
    if (CallDepth >= 0 && CallDepth < kCallStackSize)
        CallStack[static_cast<size_t>(CallDepth)] = exec.obj->Handle;
    exec.obj->Run.ResumePos = resumePos;
    exec.end = true;
}

namespace {
// The operands of a single comparison read directly when they are numbers or states; false for a
// time, which the general loop compares.
inline bool IntegerOperand(const TVariable* var, int32_t& out) {
    if (const auto* v = std::get_if<TVarInt>(var))
        out = v->Value;
    else if (const auto* u = std::get_if<TVarUser>(var))
        out = u->State;
    else if (const auto* x = std::get_if<TVarReal>(var))
        out = RoundedInt(x->Value);
    else
        return false;
    return true;
}
inline bool RealOperand(const TVariable* var, double& out) {
    if (const auto* v = std::get_if<TVarInt>(var))
        out = v->Value;
    else if (const auto* x = std::get_if<TVarReal>(var))
        out = x->Value;
    else if (const auto* u = std::get_if<TVarUser>(var))
        out = u->State;
    else
        return false;
    return true;
}
}  // namespace

inline bool TMacroInterp::TimeOperand(const TDecodedMacro& decoded, const TDecodedToken& token,
                                      TDateTime& out) {
    if (token.cls == TDecodedToken::kConstTime) {
        out = decoded.times[token.sym];
        return true;
    }
    switch (token.sym) {
        case SysVal::Uhrzeit:
        case SysVal::Uhrzeit5:
            out = run_.StepTime;
            return true;
        case SysVal::Zeit:
            out = Now();
            return true;
        case SysVal::Datum:
            out = Date();
            return true;
        default:
            if (token.sym >= kFirstSystemValue) return false;
            break;
    }
    const TVariable* var = run_.Symbols.Find(token.sym);
    if (!var || var->index() != token.cls) return false;
    const auto* v = std::get_if<TVarTime>(var);
    if (!v) return false;
    out = v->Value;
    return true;
}

inline bool TMacroInterp::DecodedCompare(const TDecodedMacro& decoded, const TDecodedToken* t,
                                         bool& result) {
    const uint8_t op = t[1].kind;
    const TermCompare how = t[2].compare;
    if (how == TermCompare::Time || how == TermCompare::TimeDate) {
        TDateTime x, y;
        if (!TimeOperand(decoded, t[0], x) || !TimeOperand(decoded, t[2], y)) return false;
        if (op != '=')
            result = CompareOrdered(x, y, op);
        else if (how == TermCompare::TimeDate)
            result = Trunc(x) == Trunc(y);
        else  // the same time of day to the whole millisecond
            result = MilliSecondsOfDay(x) == MilliSecondsOfDay(y);
        return true;
    }
    const TVariable* a = run_.Symbols.Find(t[0].sym);
    const TVariable* b = run_.Symbols.Find(t[2].sym);
    if (!a || !b || a->index() != t[0].cls || b->index() != t[2].cls) return false;
    switch (how) {
        case TermCompare::Integer: {
            int32_t x, y;
            if (!IntegerOperand(a, x) || !IntegerOperand(b, y)) return false;
            result = CompareOrdered(x, y, op);
            return true;
        }
        case TermCompare::Real: {
            double x, y;
            if (!RealOperand(a, x) || !RealOperand(b, y)) return false;
            result = CompareOrdered(x, y, op);
            return true;
        }
        case TermCompare::Text: {
            const auto* x = std::get_if<TVarStr>(a);
            const auto* y = std::get_if<TVarStr>(b);
            if (!x || !y) return false;
            result = CompareOrdered(CompareText(x->Value, y->Value), 0, op);
            return true;
        }
        default:
            return false;
    }
}

bool TMacroInterp::DecodedCondition(const TDecodedMacro& decoded, const TDecodedInstr& in,
                                    bool& result) {
    if (in.form == DecodedForm::Compare &&
        DecodedCompare(decoded, decoded.tokens.data() + in.first, result))
        return true;
    // The same left-to-right combination as the byte scan, over numbers, states and times.
    result = true;
    bool nicht = false;
    uint8_t connective = 0;
    bool saved = true;
    int count = 0;
    uint8_t op = 0;
    // An operand as the condition loads it: its integer (a real rounded), its real and its time;
    // what an operand does not carry is 0.
    struct Loaded {
        int32_t i = 0;
        double r = 0;
        TDateTime t = 0;
    };
    auto load = [this, &decoded](const TDecodedToken& token, Loaded& out) {
        out = Loaded();
        const uint16_t sym = token.sym;
        if (token.cls == TDecodedToken::kConstTime) {
            out.t = decoded.times[sym];
            return true;
        }
        if (sym >= kFirstSystemValue) {
            if (sym == SysVal::Zeit)
                out.t = Now();
            else if (sym == SysVal::Datum)
                out.t = Date();
            else if (sym == SysVal::Uhrzeit || sym == SysVal::Uhrzeit5)
                out.t = run_.StepTime;
            else
                return false;
            return true;
        }
        const TVariable* var = run_.Symbols.Find(sym);
        if (!var || var->index() != token.cls) return false;
        if (const auto* v = std::get_if<TVarInt>(var)) {
            out.i = v->Value;
            out.r = v->Value;
        } else if (const auto* u = std::get_if<TVarUser>(var)) {
            out.i = u->State;
            out.r = u->State;
        } else if (const auto* x = std::get_if<TVarReal>(var)) {
            out.i = RoundToInt32(x->Value);
            out.r = x->Value;
        } else if (const auto* tv = std::get_if<TVarTime>(var)) {
            out.t = tv->Value;
        } else {
            return false;
        }
        return true;
    };
    Loaded a, b, c;
    const TDecodedToken* t = decoded.tokens.data() + in.first;
    for (const TDecodedToken* end = t + in.count; t != end; ++t) {
        switch (t->kind) {
            case '&': {
                if (++count == 1) {
                    if (!load(*t, a)) return false;
                    continue;
                }
                count = 0;
                if (!load(*t, b)) return false;
                const bool between = op == static_cast<uint8_t>(Tok::Zwischen);
                if (between && !load(*++t, c)) return false;  // the upper bound
                bool term = false;
                switch (t->compare) {
                    case TermCompare::Integer:
                        term =
                            between ? CompareBetween(a.i, b.i, c.i) : CompareOrdered(a.i, b.i, op);
                        break;
                    case TermCompare::Real:
                        term =
                            between ? CompareBetween(a.r, b.r, c.r) : CompareOrdered(a.r, b.r, op);
                        break;
                    case TermCompare::Time:
                    case TermCompare::TimeDate:
                        if (between)
                            term = CompareBetween(a.t, b.t, c.t);
                        else if (op != '=')
                            term = CompareOrdered(a.t, b.t, op);
                        else if (t->compare == TermCompare::TimeDate)
                            term = Trunc(a.t) == Trunc(b.t);
                        else  // the same time of day to the whole millisecond
                            term = MilliSecondsOfDay(a.t) == MilliSecondsOfDay(b.t);
                        break;
                    case TermCompare::False:
                        break;
                    case TermCompare::Text:  // decoded for a lone comparison only
                        return false;
                }
                if (nicht) {
                    term = !term;
                    nicht = false;
                }
                result = JoinTerm(connective, term, saved);
                continue;
            }
            case static_cast<uint8_t>(Tok::Nicht):
                nicht = true;
                continue;
            case static_cast<uint8_t>(Tok::Oder):
                saved = result;
                connective = t->kind;
                if (result) return true;
                continue;
            case static_cast<uint8_t>(Tok::Und):
                saved = result;
                connective = t->kind;
                continue;
            default:
                op = t->kind;
        }
    }
    return true;
}

inline bool TMacroInterp::ArithOperand(uint16_t sym, double& value) {
    if (const TVariable* var = run_.Symbols.Find(sym)) {
        if (const auto* v = std::get_if<TVarInt>(var)) {
            value = v->Value;
            return true;
        }
        if (const auto* real = std::get_if<TVarReal>(var)) {
            value = real->Value;
            return true;
        }
    }
    double r = 0;
    int32_t i = 0;
    if (GetVarValue(sym, r, i) <= 0) return false;
    value = r;
    return true;
}

inline double TMacroInterp::FlatExpr(const TDecodedToken* t, uint32_t count) {
    TArithLevel lv;
    lv.Reset();
    double value;
    if (ArithOperand(t->sym, value)) lv.Put(value);
    for (const TDecodedToken *end = t + count, *op = t + 1; op != end; op += 2) {
        if (op->kind == '*' || op->kind == '/') {
            lv.ApplyMul();
            lv.mulOp = static_cast<char>(op->kind);
        } else {
            lv.AddTerm();
            lv.addOp = static_cast<char>(op->kind);
        }
        if (ArithOperand(op[1].sym, value)) lv.Put(value);
    }
    lv.AddTerm();
    return lv.sum;
}

double TMacroInterp::NestedExpr(const TDecodedToken* t, const TDecodedToken* end) {
    int depth = 0;
    arith_[0].Reset();
    for (; t != end; ++t) {
        if (t->kind == '&') {
            double value;
            if (ArithOperand(t->sym, value)) arith_[static_cast<size_t>(depth)].Put(value);
        } else if (t->kind == '(') {
            arith_[static_cast<size_t>(++depth)].Reset();  // the decoder refused deeper nesting
        } else {
            ApplyArithToken(arith_.data(), depth, t->kind);
        }
    }
    // Levels left open are dropped.
    TArithLevel& outer = arith_[0];
    outer.AddTerm();
    return outer.sum;
}

// The loop checked the generation of the symbols before the statement: the decoder found every
// symbol of the sum in the table, so they are read without a bounds test.
[[gnu::always_inline]] inline bool TMacroInterp::DecodedIntSum(const TDecodedMacro& decoded,
                                                               const TDecodedInstr& in) {
    TSymbolTable& symbols = run_.Symbols;
    auto* v = std::get_if<TVarInt>(&symbols.Known(in.target));
    if (!v) return false;
    int32_t value;
    if (in.form == DecodedForm::IntPair) {
        const auto* x = std::get_if<TVarInt>(&symbols.Known(in.operand));
        const auto* y = std::get_if<TVarInt>(&symbols.Known(in.source));
        if (!x || !y) return false;
        // As the rounding of the double result: a whole number beyond 32 bits gives 0. Two 32-bit
        // operands leave that range exactly when the 32-bit operation overflows.
        const bool overflowed = in.value < 0 ? __builtin_sub_overflow(x->Value, y->Value, &value)
                                             : __builtin_add_overflow(x->Value, y->Value, &value);
        if (overflowed) [[unlikely]]
            value = static_cast<int32_t>(OverflowedToZero());  // a branch, not a conditional move
    } else {
        int64_t sum = 0;
        const TDecodedToken* t = decoded.tokens.data() + in.first;
        const bool parens = t[0].kind == '(';
        const TDecodedToken* const end = t + in.count - (parens ? 1 : 0);
        if (parens) ++t;
        char op = '+';
        for (; t != end; ++t) {
            if (t->kind != '&') {
                op = static_cast<char>(t->kind);
                continue;
            }
            const auto* x = std::get_if<TVarInt>(&symbols.Known(t->sym));
            if (!x) return false;  // no longer an integer: the arithmetic reads it as it is now
            sum = op == '+' ? sum + x->Value : sum - x->Value;
        }
        // As the rounding of the double result: a whole number beyond 32 bits gives 0.
        value = sum < INT32_MIN || sum > INT32_MAX ? 0 : static_cast<int32_t>(sum);
    }
    if (v->ObjIdx < 0 && v->Value == value) return true;  // the setter would do nothing
    SetIntVar(in.target, *v, value, kQueueAndSend);
    return true;
}

bool TMacroInterp::DecodedAssignExpr(const TDecodedMacro& decoded, const TDecodedInstr& in) {
    const TDecodedToken* t = decoded.tokens.data() + in.first;
    const bool parens = t[0].kind == '(';
    // A target that is no longer a number or a state (never within a run) takes the byte path.
    const TVariable* target = run_.Symbols.Find(in.target);
    if (!target ||
        !(std::holds_alternative<TVarInt>(*target) || std::holds_alternative<TVarReal>(*target) ||
          std::holds_alternative<TVarUser>(*target)))
        return false;
    double r;
    switch (in.form) {
        case DecodedForm::Flat:
            r = FlatExpr(t, in.count);
            break;
        case DecodedForm::FlatInParens:
        case DecodedForm::IntSum:
        case DecodedForm::IntPair:
            if (!parens) {
                r = FlatExpr(t, in.count);
                break;
            }
            // The closing parenthesis puts the inner sum as the outer level's only term, which
            // the end adds to that level's empty sum.
            r = 0.0 + FlatExpr(t + 1, in.count - 2);
            break;
        default:
            r = NestedExpr(t, t + in.count);
            break;
    }
    const int32_t rounded = RoundedInt(r);
    // A real target keeps the real value: the class it has now counts, not the one decoded.
    double realValue = rounded;
    if (TVariable* var = run_.Symbols.Find(in.target)) {
        if (auto* v = std::get_if<TVarInt>(var)) {
            // A declared variable that keeps its value: the setter would do nothing.
            if (v->ObjIdx >= 0 || v->Value != rounded)
                SetIntVar(in.target, *v, rounded, kQueueAndSend);
            return true;
        }
        if (const auto* v = std::get_if<TVarReal>(var)) {
            if (v->ObjIdx < 0 && v->Value == r) return true;
            realValue = r;
        }
    }
    SetVarValue(in.target, rounded, realValue, kQueueAndSend);
    return true;
}

bool TMacroInterp::DecodedAssignCopy(const TDecodedInstr& in) {
    // Decoded for an integer or state target: one of another class now takes the byte path. The
    // decoder found both symbols in the table of the generation the loop checked.
    TVariable& target = run_.Symbols.Known(in.target);
    if (!(std::holds_alternative<TVarInt>(target) || std::holds_alternative<TVarUser>(target)))
        return false;
    const TVariable& src = run_.Symbols.Known(in.source);
    int32_t value;
    if (const auto* n = std::get_if<TVarInt>(&src))
        value = n->Value;
    else if (const auto* u = std::get_if<TVarUser>(&src))
        value = u->State;
    else
        return false;
    if (auto* v = std::get_if<TVarInt>(&target); v && v->ObjIdx < 0 && v->Value == value)
        return true;
    SetVarValue(in.target, value, value, kQueueAndSend);
    return true;
}

inline bool TMacroInterp::DecodedAssignConst(const TDecodedMacro& decoded,
                                             const TDecodedInstr& in) {
    // A target the decoder found in the table of the generation the loop checked.
    TVariable* target = &run_.Symbols.Known(in.target);
    const int32_t value = in.value;
    if (auto* state = std::get_if<TVarUser>(target)) {
        if (in.source != TDecodedInstr::kNoTypeName &&
            (state->ObjIdx >= 0 || state->TypeName != decoded.typeNames[in.source]))
            return false;
        // A declared variable and a state it has: stored as the setter would, without the
        // setter's search for the kind of variable and its bounds.
        if (state->ObjIdx < 0 && value >= 0 && value <= state->MaxState) {
            if (value != state->State) {
                state->OldState = state->State;
                state->State = value;
                NoteVarChange(in.target, state->Notify, kQueueAndSend);
            }
            return true;
        }
    } else if (auto* n = std::get_if<TVarInt>(target)) {
        if (in.source != TDecodedInstr::kNoTypeName) return false;
        if (n->ObjIdx < 0 && n->Value == value) return true;
    } else if (!std::holds_alternative<TVarReal>(*target) ||
               in.source != TDecodedInstr::kNoTypeName) {
        return false;
    }
    SetVarValue(in.target, value, value, kQueueAndSend);
    return true;
}

bool TMacroInterp::DecodedAssignText(const TDecodedMacro& decoded, const TDecodedInstr& in) {
    auto* target = run_.Symbols.As<TVarStr>(in.target);
    if (!target) return false;
    const TDecodedToken* const begin = decoded.tokens.data() + in.first;
    const TDecodedToken* const end = begin + in.count;
    qsizetype total = 0;
    for (const TDecodedToken* t = begin; t != end; ++t) {
        const auto* part = run_.Symbols.As<TVarStr>(t->sym);
        if (!part) return false;
        total += part->Value.size();
    }
    if (total > kMaxTextLength) return false;  // the byte executor cuts it and says so
    // The parts spelling the stored text again (which then holds no bell, the one character a
    // store replaces) change nothing: no new text is made.
    const QString& stored = target->Value;
    if (stored.size() == total) {
        qsizetype at = 0;
        bool same = true;
        for (const TDecodedToken* t = begin; same && t != end; ++t) {
            const QString& part = run_.Symbols.As<TVarStr>(t->sym)->Value;
            same = QStringView(stored).sliced(at, part.size()) == QStringView(part);
            at += part.size();
        }
        if (same && !stored.contains(QChar(7))) return true;
    }
    QString text;
    text.reserve(total);
    for (const TDecodedToken* t = begin; t != end; ++t)
        text += run_.Symbols.As<TVarStr>(t->sym)->Value;
    text.replace(QChar(7), QChar(13));
    if (text != target->Value) {
        target->Value = std::move(text);
        MarkObjectChanged(target->ObjIdx, kQueueAndSend);
    }
    return true;
}

void TMacroInterp::TimeOut(TMacroExec& exec) {
    exec.timedOut = true;
    // Named after the macro that was started: the time ran out for it and all it called.
    ReportTimeOut(chainFirstName_);
}

void TMacroInterp::ReportTimeOut(const QString& macroName) {
    StatusText = QStringLiteral("Zeitüberschreitung bei Makro ") + macroName;
    run_.Services->ShowStatusText(StatusText);
    LogEvent(StatusText);
    run_.Services->Beep(kBeepHand);
}

void TMacroInterp::Dispatch(TMacroExec& exec) {
    const uint8_t code = exec.code.Byte(exec.pos).value_or(0);
    const StatementDef* def = FindStatement(code);
    if (!def) return;  // no effect; the scan continues
    switch (def->exec) {
        case Exec::Condition:
            exec.pos = EvalCondition(exec.code, exec.pos);
            return;
        case Exec::Assignment:
            RunErrorCode = ExecAssignment(exec.code, exec.pos, code);
            return;
        case Exec::Jump: {
            const auto target = exec.code.U16(exec.pos + 1);
            exec.pos = target ? *target : exec.code.Length();
            return;
        }
        case Exec::Nothing:
            ++exec.pos;
            return;
        case Exec::Leave:
            exec.end = true;
            return;
        case Exec::EndRun:
            run_.EndRequested = true;
            ++exec.pos;
            return;
        case Exec::Abort:
            AbortMacro = true;
            run_.EndRequested = true;
            ++exec.pos;
            return;
        case Exec::Call: {
            const auto called = exec.code.U16(exec.pos + 3);
            if (!exec.code.Is(exec.pos + 2, '%') || !called ||
                !run_.RunObjectList.InRange(*called)) {
                exec.pos = LastOperandByte(exec.code, exec.pos);
                return;
            }
            RequestCall(exec, *called, exec.pos + kCallResumeOffset);
            return;
        }
        case Exec::Wait: {
            const auto sym = exec.code.U16(exec.pos + 3);
            exec.obj->Run.WaitUntil = Now() + (sym ? GetVarAsTime(*sym) : 0);
            exec.obj->Run.Waiting = 1;
            exec.obj->Run.ResumePos = exec.pos + 6;
            exec.end = true;
            return;
        }
        case Exec::Handler:
            break;
    }
    const int last = LastOperandByte(exec.code, exec.pos);
    statements_->RunStatement(code, exec);
    exec.pos = std::max(exec.pos, last);
}

bool TMacroInterp::DebugStep(TMacroExec& exec) {
    auto sourceLine = [&] { return SourceLineOf(exec.objIndex, exec.pos); };
    bool show = false;
    int line = -1;
    if (TraceActive) {
        // A traced entry names its object in either form (a blank for "_").
        show = TraceList.isEmpty() || std::ranges::any_of(TraceList, [&exec](const QString& entry) {
                   return SameName(entry, exec.obj->ObjName);
               });
        if (show) line = sourceLine();
    } else {
        line = sourceLine();
        if (line >= 0 && line < exec.obj->Pgm.size() && exec.obj->Pgm[line].startsWith(u'>')) {
            TraceActive = true;
            show = true;
        }
    }
    if (!show) return true;
    TDebugHook::Choice choice = run_.Debugger->ShowStatement(*exec.obj, line);
    while (choice.toggleLine >= 0) {
        ToggleBreakpoint(exec.obj->Pgm, choice.toggleLine);
        run_.Debugger->LoadSource(*exec.obj);
        choice = run_.Debugger->ShowStatement(*exec.obj, line);
    }
    TraceActive = choice.continueTrace;
    if (choice.stop) {
        run_.EndRequested = true;
        CurrentMacroObj = PPSObj();
        return false;
    }
    return true;
}

int TMacroInterp::SourceLineOf(int objIndex, int pos) {
    if (debugRowsParsedFrom_ != LineTable.Count()) {
        debugRows_.clear();
        debugRowsOfObj_.clear();
        for (int i = 0; i < LineTable.Count(); ++i) {
            const auto row = ParseLineRow(LineTable.Strings(i));
            if (!row) continue;
            const int at = static_cast<int>(debugRows_.size());
            debugRows_.push_back(*row);
            if (row->object < 0) continue;
            const auto o = static_cast<size_t>(row->object);
            if (debugRowsOfObj_.size() <= o) debugRowsOfObj_.resize(o + 1, RowRange{-1, -1});
            RowRange& range = debugRowsOfObj_[o];
            if (range.begin < 0) range.begin = at;  // the object's first row
            range.end = at + 1;
        }
        debugRowsParsedFrom_ = LineTable.Count();
    }
    if (objIndex < 0 || static_cast<size_t>(objIndex) >= debugRowsOfObj_.size()) return -1;
    const RowRange range = debugRowsOfObj_[static_cast<size_t>(objIndex)];
    if (range.begin < 0) return -1;
    // From the object's first row, the first whose code offset is not below the position; the
    // rows of one object come in offset order.
    const auto first = debugRows_.begin() + range.begin, last = debugRows_.begin() + range.end;
    const auto found = std::lower_bound(first, last, pos,
                                        [](const TLineRow& row, int p) { return row.offset1 < p; });
    return found == last ? -1 : found->line;
}

void TMacroInterp::ReportRunError(const TPSObj& obj) {
    const QString program = QStringLiteral("Programm ") + obj.ObjName;
    QString detail;
    switch (RunErrorCode) {
        case -2111:
            detail = QStringLiteral("2111 - No object\r");
            break;
        case -2013:
            detail = QStringLiteral("2013 - wrong type of variable\r");
            break;
        case -2012:
            detail = QStringLiteral("2012 - wrong type of variable\r");
            break;
        case -2011:
            detail = QStringLiteral("2011 - No variable\r");
            break;
        default:
            break;
    }
    if (!detail.isEmpty()) detail += program;
    QString text = QStringLiteral("Runtime-Error\r") + detail + QStringLiteral("\r") + program;
    text.replace(u'\r', u'\n');
    const int answer =
        AskUser(text, QStringLiteral("Runtime-Error"), BoxButtons::OkCancel, BoxIcon::Error);
    if (answer == IdCancel) {
        AbortMacro = true;
        run_.EndRequested = true;
    } else {
        RunErrorCode = 0;
    }
}
