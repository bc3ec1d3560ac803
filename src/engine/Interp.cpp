// The interpreter: one macro's statements stepped through with the time-out, window messages and
// the debugger hook between them; the call stack of AUFRUFEN; the statements' handler slots.
#include <QCoreApplication>
#include <chrono>
#include <cmath>

#include "engine/EngineGlobals.h"
#include "engine/Handlers.h"
#include "engine/IntRunEngine.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/UserPort.h"

namespace {
// Passed as the display time of the call-error message box that RunMacro shows for a stack
// overflow or a repeated call.
constexpr int kCallErrorTicks = 50;
// The time-out is checked on statements 0, 8, 16 and so on of one ExecMacroCode run, because
// `statements++ % 8 == 0` holds only there.
constexpr unsigned kClockEvery = 8;
constexpr auto kEventInterval = std::chrono::milliseconds(1);

// One slot per statement byte code, 256 in all. Dispatch calls a slot only for statements whose
// definition says Exec::Handler, and an empty slot falls back to NotYetHandled.
std::array<TStatementHandler, 256> handlers = StatementHandlerTable();

// Logs once per statement code that its handler is not there yet.
void NotYetHandled(TIntRun&, TMacroExec& exec) {
    // A position past the end reads as code 0, so such a call still logs at most one line.
    const uint8_t code = exec.code.Byte(exec.pos).value_or(0);
    // Each code is logged only once while its bit in UnhandledStatementsLogged stays set.
    if (UnhandledStatementsLogged.test(code)) return;
    UnhandledStatementsLogged.set(code);
    const StatementDef* def = FindStatement(code);
    LogEvent(QStringLiteral("Anweisung %1 wird noch nicht ausgeführt")
                 .arg(def ? QString::fromLatin1(def->name) : QString::number(code)));
}

// `error` is -CallDepth, so it is 3 or 4, matching the two numbers explained in the text.
QString CallErrorText(int error, const QString& firstMacro) {
    return QStringLiteral(
               "Fehler %1 beim Aufruf eines Makros als Unterprogramm.\r3=Stacküberlauf, "
               "4=Endlosschleifenaufruf\rMakro %2 und die aufgerufenen Makros wurden abgebrochen")
        .arg(error)
        .arg(firstMacro);
}
}  // namespace

// True only for statements that Dispatch sends to the handler slots. Unknown codes give false.
bool IsTableStatement(uint8_t code) {
    const StatementDef* def = FindStatement(code);
    return def && def->exec == Exec::Handler;
}

// A null handler makes Dispatch fall back to NotYetHandled for that code.
void SetStatementHandler(uint8_t code, TStatementHandler handler) {
    handlers[code] = handler;
}

TStatementHandler StatementHandlerOf(uint8_t code) {
    return handlers[code];
}

// Interpreter
// --------------------------------------------------------------------------------------

bool TIntRun::NextStatement(TMacroExec& exec) {
    // Moves byte by byte to the next statement token and leaves `pos` on the code byte after it. A
    // missing code byte, VERLASSEN or the end of the code sets `end`.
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

void TIntRun::RunMacro(const PPSObj& handle) {
    TPSObj* start = handle.Get();
    if (!start) return;
    // A macro never runs nested: the request goes into the run queue instead.
    if (MacroRunning) {
        // Requested from the message processing of a running macro: it runs after that one.
        int index = start->ObjIndex;
        // ObjIndex is trusted only if that slot still holds this very object; otherwise the list
        // is searched.
        if (!RunObjectList.InRange(index) || !(RunObjectList.Objects(index) == handle))
            index = RunObjectList.IndexOfObject(handle);
        QueueObjectRun(index);
        return;
    }
    if (!start->Used || start->Pgm.isEmpty()) return;

    MacroRunning = true;
    MacroStartTime = Now();
    ErrorObjectText = start->ObjName;
    // The guard clears the running flag and the current object on every return path below.
    struct Clear {
        TIntRun& run;
        ~Clear() {
            run.MacroRunning = false;
            run.CurrentMacroObj = PPSObj();
        }
    } clear{*this};

    PPSObj current = handle;
    // CallDepth is both the index of the frame now running and the outcome: -1 is a normal finish,
    // -3 a stack overflow, -4 a repeated call.
    CallDepth = 0;
    int callRequest = -1;
    while (CallDepth >= 0) {
        TPSObj* obj = current.Get();
        if (!obj) break;
        ExecMacroCode(*obj, callRequest);
        // No call was requested, so this frame is finished. Example: A calls B; Dispatch stored A
        // in CallStack[0] and depth went 0 to 1; when B ends, depth returns to 0 and A is resumed
        // with Resume=1.
        if (callRequest < 0) {
            --CallDepth;
            if (CallDepth >= 0) {
                current = CallStack[static_cast<size_t>(CallDepth)];
                if (TPSObj* caller = current.Get()) caller->Resume = 1;
            }
            continue;
        }
        ++CallDepth;
        // The stack has kCallStackSize entries, so a depth past the last index cannot hold another
        // caller.
        if (CallDepth > kCallStackSize - 1) {
            CallDepth = -3;  // stack overflow
            break;
        }
        const PPSObj called = RunObjectList.Objects(callRequest);
        // Only callers already on the chain are compared, the calling macro included, so a macro
        // that calls itself also gives -4.
        for (int i = 0; i < CallDepth; ++i) {
            if (CallStack[static_cast<size_t>(i)] == called) {
                CallDepth = -4;  // the macro is already on the chain
                break;
            }
        }
        if (CallDepth < 0) break;
        current = called;
        // A called macro always starts from its first byte, even if it was left mid-way earlier.
        if (TPSObj* next = current.Get()) next->Resume = 0;
    }
    // Only the error outcomes (-3 and -4) get a box; a normal finish leaves -1.
    if (CallDepth < -1) {
        const TPSObj* first = CallStack[0].Get();
        Services->ShowMessage(CallErrorText(-CallDepth, first ? first->ObjName : QString()),
                              kCallErrorTicks);
    }
}

void TIntRun::ExecMacroCode(TPSObj& obj, int& callRequest) {
    callRequest = -1;
    CurrentMacroObj = obj.Handle;
    // Limiting to the buffer size keeps the reader inside Code even if CodeLen is larger.
    const int codeLen = std::min<int>(obj.CodeLen, static_cast<int>(obj.Code.size()));
    if (obj.ACode == 0 || codeLen == 0) {
        CurrentMacroObj = PPSObj();
        return;
    }
    if (DebugMode) Debugger->LoadSource(obj);

    TMacroExec exec{.obj = &obj,
                    .objIndex = obj.ObjIndex,
                    .code = TCodeReader(obj.Code, codeLen),
                    .pos = obj.Resume ? obj.ResumePos : 0};
    // Cleared here so that a later run of the same object starts from the beginning unless it is
    // resumed again.
    obj.Resume = 0;
    obj.Waiting = 0;
    exec.startTime = Now();

    const bool pumpEvents = ProcessEventsBetweenStatements && QCoreApplication::instance();
    // Reading the clock and asking the window system for messages cost more than a statement;
    // the clock is read every few statements and messages are fetched at most once a
    // millisecond, which keeps both far below anything a user or a device could notice.
    auto lastPump = std::chrono::steady_clock::time_point{};
    unsigned statements = 0;
    bool found = NextStatement(exec);
    while (found && !exec.end && !exec.timedOut) {
        // The time-out is not checked in debug mode, where stepping takes as long as the user
        // needs.
        if (!DebugMode && statements++ % kClockEvery == 0 &&
            MilliSecondsBetween(exec.startTime, Now()) > kMacroTimeoutMs)
            TimeOut(exec);
        if (pumpEvents) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastPump >= kEventInterval) {
                QCoreApplication::processEvents();
                lastPump = now;
            }
        }
        // An abort leaves `callRequest` at -1 and skips the error report, so RunMacro unwinds the
        // whole chain.
        if (AbortMacro) {
            CurrentMacroObj = PPSObj();
            return;
        }
        if (DebugMode && !DebugStep(exec)) return;
        Dispatch(exec);
        if (exec.end) break;
        found = NextStatement(exec);
    }
    // Set only after a normal end, so a Call statement hands its target to RunMacro.
    callRequest = exec.callRequest;
    // After Cancel in an earlier box the chain is being left: no second box for the same error.
    if (RunErrorCode != 0 && !AbortMacro) ReportRunError(obj);
    CurrentMacroObj = PPSObj();
}

void TIntRun::TimeOut(TMacroExec& exec) {
    exec.timedOut = true;
    StatusText = QStringLiteral("Zeitüberschreitung bei Makro ") + exec.obj->ObjName;
    Services->ShowStatusText(StatusText);
    LogEvent(StatusText);
    Services->Beep(kBeepHand);
}

// Statements that do not set `pos` themselves leave it on the code byte, and NextStatement scans
// on from there.
void TIntRun::Dispatch(TMacroExec& exec) {
    const uint8_t code = exec.code.Byte(exec.pos).value_or(0);
    const StatementDef* def = FindStatement(code);
    if (!def) return;  // no effect; the scan continues
    switch (def->exec) {
        case Exec::Condition:
            // EvalCondition returns the position where the scan goes on, which is either past the
            // condition or its branch target.
            exec.pos = EvalCondition(exec.code, exec.pos);
            return;
        case Exec::Assignment:
            // A nonzero result is reported by ReportRunError once the statement loop has ended.
            RunErrorCode = ExecAssignment(exec.code, exec.pos, code);
            return;
        case Exec::Jump: {
            // The target is an absolute offset. A missing operand jumps to the end of the code,
            // which ends the macro.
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
            EndRequested = true;
            ++exec.pos;
            return;
        case Exec::Abort:
            AbortMacro = true;
            EndRequested = true;
            ++exec.pos;
            return;
        case Exec::Call: {
            // Layout: '%' at pos+2 and the two-byte object index at pos+3, so execution resumes at
            // pos+6. For example, a call at pos 10 reads its index at 13 and resumes at 16.
            const auto called = exec.code.U16(exec.pos + 3);
            if (!exec.code.Is(exec.pos + 2, '%') || !called || !RunObjectList.InRange(*called)) {
                exec.pos = LastOperandByte(exec.code, exec.pos);
                return;
            }
            exec.callRequest = *called;
            // The caller is stored at its own depth before RunMacro raises CallDepth for the
            // called macro.
            if (CallDepth >= 0 && CallDepth < kCallStackSize)
                CallStack[static_cast<size_t>(CallDepth)] = exec.obj->Handle;
            exec.obj->ResumePos = exec.pos + 6;
            exec.end = true;
            return;
        }
        case Exec::Wait: {
            const auto sym = exec.code.U16(exec.pos + 3);
            // A missing symbol gives a wait that is already due. The macro ends here and its
            // object is marked as waiting from ResumePos.
            exec.obj->WaitUntil = Now() + (sym ? GetVarAsTime(*sym) : 0);
            exec.obj->Waiting = 1;
            exec.obj->ResumePos = exec.pos + 6;
            exec.end = true;
            return;
        }
        case Exec::Handler:
            break;
    }
    // The operand end is taken before the handler runs, and `pos` never moves back past it,
    // whatever the handler does.
    const int last = LastOperandByte(exec.code, exec.pos);
    if (TStatementHandler h = handlers[code]) {
        h(*this, exec);
    } else {
        NotYetHandled(*this, exec);
    }
    exec.pos = std::max(exec.pos, last);
}

bool TIntRun::DebugStep(TMacroExec& exec) {
    // The source line of the position: from the object's first row, the first whose code offset
    // is not below the position.
    auto sourceLine = [&]() {
        // The break assumes that rows are grouped by object in ascending order.
        for (int i = 0; i < LineTable.Count(); ++i) {
            const auto row = ParseLineRow(LineTable.Strings(i));
            if (!row || row->object < exec.objIndex) continue;
            if (row->object > exec.objIndex) break;
            if (row->offset1 >= exec.pos) return row->line;
        }
        return -1;
    };
    bool show = false;
    int line = -1;
    if (TraceActive) {
        // An empty trace list traces every macro.
        show = TraceList.isEmpty() || TraceList.contains(exec.obj->ObjName, Qt::CaseInsensitive);
        if (show) line = sourceLine();
    } else {
        line = sourceLine();
        // A source line starting with '>' turns tracing on from this statement.
        if (line >= 0 && line < exec.obj->Pgm.size() && exec.obj->Pgm[line].startsWith(u'>')) {
            TraceActive = true;
            show = true;
        }
    }
    if (!show) return true;
    const TDebugHook::Choice choice = Debugger->ShowStatement(*exec.obj, line);
    TraceActive = choice.continueTrace;
    // Stopping ends the run and makes ExecMacroCode return without reporting an error.
    if (choice.stop) {
        EndRequested = true;
        CurrentMacroObj = PPSObj();
        return false;
    }
    return true;
}

void TIntRun::ReportRunError(const TPSObj& obj) {
    const QString program = QStringLiteral("Programm ") + obj.ObjName;
    QString detail;
    switch (RunErrorCode) {
        // Only these four codes add a detail line. Any other code shows just the program name.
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
    // The text is built with '\r' separators and shown with '\n'.
    text.replace(u'\r', u'\n');
    const int answer =
        AskUser(text, QStringLiteral("Runtime-Error"), BoxButtons::OkCancel, BoxIcon::Error);
    // Cancel leaves the whole call chain. OK clears the error, and the run goes on.
    if (answer == IdCancel) {
        AbortMacro = true;
        EndRequested = true;
    } else {
        RunErrorCode = 0;
    }
}
