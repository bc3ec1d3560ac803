// The statement handlers in their slots: objects and values, dimming, views and the display, the
// value store, text files, program starts, sounds, and the calls of the mail, dial-up, speech,
// audio and PHP services. Each reads its operands at fixed places behind its code byte (the
// statement table's layout) through the bounds-checked reader; bad operands give the statement's
// error code or nothing.
#include "engine/Handlers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <bitset>

#include "engine/EngineGlobals.h"
#include "engine/EngineHooks.h"
#include "engine/IRCodes.h"
#include "engine/MacroServices.h"
#include "engine/MailServices.h"
#include "engine/RunPorts.h"
#include "engine/RunTick.h"
#include "engine/StatementErrors.h"
#include "engine/Statements.h"
#include "engine/Symbols.h"
#include "engine/Tokens.h"
#include "engine/ValueStore.h"
#include "engine/macro/MacroMachine.h"
#include "link/LinkGlobals.h"
#include "model/Colors.h"
#include "model/Convert.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/Paths.h"
#include "model/Settings.h"
#include "model/Text1252.h"
#include "model/ProjectEdits.h"

namespace {
using HandlerRun = TRunStatements::Run;

// Operand places behind the code byte at `pos`, by layout: "(" at +1, the first operand's index
// at +3, the second's at +7, the third's at +11 (each behind its "%" or "&"); the "(" of a
// dimming statement's speed at +6; the operand of a player statement at +4, behind its sub-code.
constexpr int kFirst = 3;
// Each operand takes four bytes. OperandAt reads the mark one byte before the index, so the second
// operand's mark sits at +6 and its two-byte index at +7; the third's are at +10 and +11.
constexpr int kSecond = 7;
constexpr int kThird = 11;
// The speed operand follows its own "(": execDim looks for "(" at +6 and reads the speed
// variable's index at +8, behind its "&" at +7.
constexpr int kSpeedParen = 6;
// The sub-code takes +1, so a player statement's variable has its "&" at +3 and its index at +4.
constexpr int kPlayerArg = 4;

// Run-time error codes of the handlers.
constexpr int kNoVariable = -2011;
// TextOperand gives kNoVariable when there is no variable operand or its index is outside the
// symbol table. It gives kNotText when the variable exists but holds no text.
constexpr int kNotText = -2013;
// Each object statement has its own code, set through ObjectOrError when its first operand is no
// object of the run.
constexpr int kVisibleBadObject = -2211;
constexpr int kNoSendBadObject = -2212;
constexpr int kActivateBadObject = -2213;
constexpr int kInputLockBadObject = -2215;
constexpr int kDoneBadObject = -2223;

// The top step of a dimmer. Dim drives a dimmer to 16 going up and to 0 going down, and StopDimmer
// keeps its computed step within 0 to 16.
constexpr int kDimTop = 16;
// The values a moving shutter holds while it travels. StopDimmer tells the direction by comparing
// the value with kShutterUp.
constexpr int kShutterUp = 252;
constexpr int kShutterDown = 253;
// The values execDimmen writes for the macro object's states 1 and 3/5.
constexpr int kDimmerFull = 100;
constexpr int kDimmerKeep = 254;

// Gives the 16-bit index only when the byte before it is the expected mark and the bounds-checked
// reader can read both bytes; otherwise nothing. For example, kFirst with '%' checks pos+2 and
// reads pos+3.
std::optional<int> OperandAt(const TMacroExec& exec, int offset, char mark) {
    if (!exec.code.Is(exec.pos + offset - 1, mark)) return std::nullopt;
    const auto v = exec.code.U16(exec.pos + offset);
    if (!v) return std::nullopt;
    return *v;
}
// Variable operands are marked '&', object operands '%'.
std::optional<int> SymAt(const TMacroExec& exec, int offset) {
    return OperandAt(exec, offset, '&');
}

// The object of an object operand, or null (a bad index, or no operand).
TPSObj* ObjectAt(const HandlerRun& run, const TMacroExec& exec, int offset = kFirst) {
    const auto index = OperandAt(exec, offset, '%');
    return index ? run.RunObject(*index) : nullptr;
}
// Gives -1 when there is no object operand. Callers use it only after ObjectAt succeeded, so the
// index they pass on names an object of the run.
int ObjectIndexAt(const TMacroExec& exec, int offset = kFirst) {
    return OperandAt(exec, offset, '%').value_or(-1);
}
// The object operand or the statement's error code when it is no object of the run.
TPSObj* ObjectOrError(const HandlerRun& run, const TMacroExec& exec, int errorCode) {
    // The error code is set only on failure; a found object leaves RunErrorCode as it was.
    TPSObj* obj = ObjectAt(run, exec);
    if (!obj) run.Macros->RunErrorCode = errorCode;
    return obj;
}

// Takes the integer the variable store gives for the symbol and drops the real result, so a real
// variable counts as whatever integer GetVarValue fills in.
int32_t IntOf(const HandlerRun& run, int sym) {
    double r = 0;
    int32_t i = 0;
    run.Macros->GetVarValue(sym, r, i);
    return i;
}

// The text of a text-variable operand of the text statements; the error codes otherwise.
std::optional<QString> TextOperand(const HandlerRun& run, const TMacroExec& exec,
                                   int offset = kFirst) {
    // Sets one of two error codes before giving up. An out-of-range index is refused before the
    // type test, so the test only sees existing symbols.
    const auto sym = SymAt(exec, offset);
    if (!sym || !run.Symbols.InRange(*sym)) {
        run.Macros->RunErrorCode = kNoVariable;
        return std::nullopt;
    }
    if (!run.Symbols.As<TVarStr>(*sym)) {
        run.Macros->RunErrorCode = kNotText;
        return std::nullopt;
    }
    return run.Macros->GetVarText(*sym);
}
// The text of an operand that must be a text variable; nothing silently otherwise.
std::optional<QString> QuietText(const HandlerRun& run, const TMacroExec& exec,
                                 int offset = kFirst) {
    // Unlike TextOperand it sets no error code: the statement is simply skipped when the operand
    // is missing or not a text variable.
    const auto sym = SymAt(exec, offset);
    if (!sym || !run.Symbols.As<TVarStr>(*sym)) return std::nullopt;
    return run.Macros->GetVarText(*sym);
}

// Writes the object's own variable with the same number as real and as integer. kQueueAndSend asks
// for the usual change handling and sending.
void SetNumber(const HandlerRun& run, const TPSObj& obj, int32_t value) {
    run.Macros->SetVarValue(obj.Run.OwnSym, value, value, kQueueAndSend);
}

// Objects and values
// ------------------------------------------------------------------------------

void execNoSend(const HandlerRun& run, TMacroExec& exec) {
    // Drops a send already requested and marks the object as changed without sending, so the new
    // value stays local.
    if (TPSObj* o = ObjectOrError(run, exec, kNoSendBadObject)) {
        o->Run.SendReq = 0;
        o->Run.ChangedNoSend = 1;
    }
}

// Only an integer variable is taken. The slat position is narrowed to 16 bits and flagged for
// sending through TqwSendReq.
void execLamellen(const HandlerRun& run, TMacroExec& exec) {
    TPSObj* o = ObjectAt(run, exec);
    const auto sym = SymAt(exec, kSecond);
    if (!o || !sym || !run.Symbols.As<TVarInt>(*sym)) return;
    o->Run.LamPos = static_cast<int16_t>(IntOf(run, *sym));
    o->Run.TqwSendReq = 1;
}

// Steuern, Photo and Filme run through this empty handler. Having a handler keeps RunStatement
// from logging them as not yet carried out.
void execNothing(const HandlerRun&, TMacroExec&) {}

// Stamps the variable with the current time. A statement without a variable operand does nothing.
void execStartUhr(const HandlerRun& run, TMacroExec& exec) {
    if (const auto sym = SymAt(exec, kFirst)) run.Macros->SetVarTimeStamp(*sym, Now());
}

// Serves both Sichtbar (1) and Unsichtbar (0), told apart by the code byte. The redraw flag and
// the view update show the change at once.
void execVisible(const HandlerRun& run, TMacroExec& exec) {
    TPSObj* o = ObjectOrError(run, exec, kVisibleBadObject);
    if (!o) return;
    o->Run.RunVisi = exec.code.Byte(exec.pos) == Stmt::Sichtbar ? 1 : 0;
    o->Run.RedrawReq = 1;
    run.Tick->UpdateObjectDisplay(ObjectIndexAt(exec));
}

// Aktivieren sets RunActiv to 1, Deaktivieren to 0. Both share this handler.
void execActivate(const HandlerRun& run, TMacroExec& exec) {
    if (TPSObj* o = ObjectOrError(run, exec, kActivateBadObject))
        o->Run.RunActiv = exec.code.Byte(exec.pos) == Stmt::Aktivieren ? 1 : 0;
}

// EingabeSperren passes lock level 2 and EingabeFreigeben 0 to SetInputLock.
void execInputLock(const HandlerRun& run, TMacroExec& exec) {
    if (TPSObj* o = ObjectOrError(run, exec, kInputLockBadObject))
        SetInputLock(*o, exec.code.Byte(exec.pos) == Stmt::EingabeSperren ? 2 : 0);
}

// Both coordinate variables must be there, or nothing moves. Their integer values are narrowed to
// 16 bits before the redraw request.
void execSetPosition(const HandlerRun& run, TMacroExec& exec) {
    TPSObj* o = ObjectAt(run, exec);
    const auto x = SymAt(exec, kSecond), y = SymAt(exec, kThird);
    if (!o || !x || !y) return;
    o->Run.PosX = static_cast<int16_t>(IntOf(run, *x));
    o->Run.PosY = static_cast<int16_t>(IntOf(run, *y));
    o->Run.RedrawReq = 1;
}

// Writes both coordinates back as numbers with change handling, so watchers of the variables see
// them like any other change.
void execGetPosition(const HandlerRun& run, TMacroExec& exec) {
    TPSObj* o = ObjectAt(run, exec);
    const auto x = SymAt(exec, kSecond), y = SymAt(exec, kThird);
    if (!o || !x || !y) return;
    run.Macros->SetVarValue(*x, o->Run.PosX, o->Run.PosX, kQueueAndSend);
    run.Macros->SetVarValue(*y, o->Run.PosY, o->Run.PosY, kQueueAndSend);
}

// The variable's text must equal a colour name of kBarColors exactly (case counts). The matching
// row's index becomes the colour; an unknown name leaves the bar as it was.
void execBarColor(const HandlerRun& run, TMacroExec& exec) {
    TPSObj* o = ObjectAt(run, exec);
    const auto sym = SymAt(exec, kSecond);
    if (!o || !sym) return;
    const QString name = run.Macros->GetVarText(*sym);
    for (size_t i = 0; i < std::size(kBarColors); ++i) {
        if (name != QString::fromUtf8(kBarColors[i].name)) continue;
        o->Run.BarColor = static_cast<int16_t>(i);
        run.View->BarColorChanged(ObjectIndexAt(exec));
        return;
    }
}

// Clears the object's switched flag.
void execDone(const HandlerRun& run, TMacroExec& exec) {
    if (TPSObj* o = ObjectOrError(run, exec, kDoneBadObject)) o->Run.Switched = 0;
}

// Queues the object's own run rather than running it inside this statement.
void execStart(const HandlerRun& run, TMacroExec& exec) {
    if (ObjectAt(run, exec)) run.Macros->QueueObjectRun(ObjectIndexAt(exec));
}

// A status query is only pushed while an interface was found; without one the statement does
// nothing.
void execQuery(const HandlerRun& run, TMacroExec& exec) {
    if (ESInfo.InterfaceFound && ObjectAt(run, exec))
        run.Macros->PushAction(kActionStatusQuery, static_cast<uint16_t>(ObjectIndexAt(exec)));
}

// Makes the object the run's error macro. Like the query, this happens only with an interface.
void execErrorMacro(const HandlerRun& run, TMacroExec& exec) {
    if (ESInfo.InterfaceFound && ObjectAt(run, exec)) run.ErrorMacroIdx = ObjectIndexAt(exec);
}

// Only requests sending while the run's link is in use; otherwise nothing is flagged.
void execSendValue(const HandlerRun& run, TMacroExec& exec) {
    if (!RunLinkInUse()) return;
    if (TPSObj* o = ObjectAt(run, exec)) o->Run.SendReq = 1;
}

// An object whose own symbol is out of range is left alone entirely.
void execOldValue(const HandlerRun& run, TMacroExec& exec) {
    TPSObj* o = ObjectAt(run, exec);
    if (!o || !run.Symbols.InRange(o->Run.OwnSym)) return;
    // Written directly: the old value comes back without the setter's change handling.
    std::visit(
        [](auto& v) {
            using V = std::decay_t<decltype(v)>;
            // Numbers take back OldValue and user-state objects OldState. Any other kind keeps its
            // value, yet is still flagged below.
            if constexpr (std::is_same_v<V, TVarInt> || std::is_same_v<V, TVarReal>)
                v.Value = v.OldValue;
            else if constexpr (std::is_same_v<V, TVarUser>)
                v.State = v.OldState;
        },
        run.Symbols.Objects(o->Run.OwnSym));
    // Flagged as switched and changed so the engine treats the restored value as a fresh change.
    o->Run.Switched = 1;
    o->Run.Changed = 1;
    if (RunLinkInUse()) o->Run.SendReq = 1;
}

// Hands over the object index and the variable's symbol index, not its value; SendRawValue reads
// the value itself.
void execSendRaw(const HandlerRun& run, TMacroExec& exec) {
    const auto sym = SymAt(exec, kSecond);
    if (!ESInfo.InterfaceFound || !ObjectAt(run, exec) || !sym) return;
    run.Macros->SendRawValue(static_cast<uint16_t>(ObjectIndexAt(exec)),
                             static_cast<uint16_t>(*sym));
}

// Dimming
// --------------------------------------------------------------------------------------------

int32_t PreviousValue(const HandlerRun& run, int sym) {
    if (!run.Symbols.InRange(sym)) return 0;
    return std::visit(
        [](const auto& v) -> int32_t {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, TVarInt>) return v.OldValue;
            if constexpr (std::is_same_v<V, TVarReal>) return RoundToInt32(v.OldValue);
            if constexpr (std::is_same_v<V, TVarUser>) return v.OldState;
            return 0;
        },
        run.Symbols.Objects(sym));
}

// Only a running movement is stopped. Elapsed time is from ForUntil (set when the movement
// started) to now, rounded to whole seconds.
void StopDimmer(const HandlerRun& run, TPSObj& o) {
    if (!o.Run.Dimming) return;
    o.Run.Dimming = 0;
    const double seconds = static_cast<double>(MilliSecondsBetween(o.Run.ForUntil, Now())) / 1000.0;
    const int64_t e = Round(seconds);
    // A speed of 0 is set to 1 through SetDimSpeed before DimS is used as a divisor below.
    if (o.DimS == 0) SetDimSpeed(o, 1);
    const int32_t t = IntOf(run, o.Run.OwnSym);
    int32_t prev = PreviousValue(run, o.Run.OwnSym);
    if (IsDimmer(o.ModType)) {
        // Position reached in proportion to the time run. Example: prev 4, target 16, 1 s, DimS 8
        // gives 4 + 12*4*1/8 = 10, then one step further towards the target, 11.
        int64_t n =
            Round(prev + static_cast<double>(t - prev) * 4.0 * static_cast<double>(e) / o.DimS);
        // A result outside 0 to 16 leaves the value as it is.
        if (n < 0 || n > kDimTop) return;
        // Going up to the top with no progress counted still moves one step past the previous
        // value.
        if (t == kDimTop && n <= prev)
            n = prev + 1;
        else
            n += prev < n ? 1 : -1;
        SetNumber(run, o, static_cast<int32_t>(n));
    } else if (IsShutter(o.ModType)) {
        // The travel is reckoned from the previous position held within the object's range GgeFrom
        // to GgeTo (GgeFrom alone when GgeTo is lower).
        prev = std::clamp(prev, o.GgeFrom, std::max(o.GgeFrom, o.GgeTo));
        // Percent moved in the elapsed time, less a margin of 3. Example: DimS 20, 5 s gives 25.
        // Up from 10 that is 10 + 25 - 3 = 32, then clamped to the range.
        const int64_t moved = Round(100.0 / o.DimS * static_cast<double>(e));
        int64_t p = t == kShutterUp ? prev + moved - 3 : prev - moved + 3;
        p = std::clamp<int64_t>(p, o.GgeFrom, std::max(o.GgeFrom, o.GgeTo));
        SetNumber(run, o, static_cast<int32_t>(p));
    }
}

// Up (true) or down, with the speed variable's value (0 without one).
void Dim(const HandlerRun& run, TPSObj& o, bool up, int32_t speed) {
    if (IsDimmer(o.ModType)) {
        const int32_t v = IntOf(run, o.Run.OwnSym);
        const int32_t end = up ? kDimTop : 0;
        // A second command towards the end a dimmer is already dimming to stops it where it is.
        if (v == end && o.Run.Dimming) {
            StopDimmer(run, o);
            return;
        }
        // Dimming up an idle dimmer already at the top does nothing. Dimming down at 0 still sends
        // the request again.
        if (up && v == end) return;
        SetNumber(run, o, end);
        o.Run.DimReq = 1;
        // The speed variable's value becomes the dim speed as (speed - 1) * 4; for example, speed
        // 3 gives 8.
        SetDimSpeed(o, static_cast<int16_t>((speed - 1) * 4));
    } else if (IsShutter(o.ModType)) {
        // ForUntil marks the movement's start; StopDimmer measures the travel from it, and only a
        // set Dimming flag lets it stop.
        o.Run.ForUntil = Now();
        SetNumber(run, o, up ? kShutterUp : kShutterDown);
        o.Run.Dimming = 1;
    }
}

// RaufDimmen dims up and RunterDimmen down. The speed is optional and counts as 0 without its "("
// operand.
void execDim(const HandlerRun& run, TMacroExec& exec) {
    TPSObj* o = ObjectAt(run, exec);
    if (!o) return;
    const bool withSpeed = exec.code.Is(exec.pos + kSpeedParen, '(');
    const auto speedSym = withSpeed ? SymAt(exec, kSpeedParen + 2) : std::nullopt;
    const int32_t speed = speedSym ? IntOf(run, *speedSym) : 0;
    Dim(run, *o, exec.code.Byte(exec.pos) == Stmt::RaufDimmen, speed);
}

void execStopDimmer(const HandlerRun& run, TMacroExec& exec) {
    if (TPSObj* o = ObjectAt(run, exec)) StopDimmer(run, *o);
}

// Dims the target by the state of the running macro's own object. Nothing happens without a
// running macro or when that object is no user-state object.
void execDimmen(const HandlerRun& run, TMacroExec& exec) {
    TPSObj* o = ObjectAt(run, exec);
    const TPSObj* self = run.Macros->CurrentMacroObj.Get();
    if (!o || !self) return;
    // The macro's own object says how to dim by its state; other kinds say nothing.
    const auto* own = run.Symbols.As<TVarUser>(self->Run.OwnSym);
    if (!own) return;
    // State 0 switches off and 1 to full (100). States 2 and 4 dim up and down, 3 and 5 write 254,
    // and any other state does nothing.
    switch (own->State) {
        case 0:
            SetNumber(run, *o, 0);
            break;
        case 1:
            SetNumber(run, *o, kDimmerFull);
            break;
        case 2:
            Dim(run, *o, true, 0);
            break;
        case 4:
            Dim(run, *o, false, 0);
            break;
        case 3:
        case 5:
            SetNumber(run, *o, kDimmerKeep);
            break;
        default:
            break;
    }
}

// Views, the display, input and sounds
// -------------------------------------------------------------------------

void execView(const HandlerRun& run, TMacroExec& exec) {
    // The view named by the text variable is shown. A missing or non-text operand is skipped
    // silently.
    if (const auto name = QuietText(run, exec)) run.View->ShowView(*name, true);
}

void execDisplay(const HandlerRun& run, TMacroExec& exec) {
    const auto sym = SymAt(exec, kFirst);
    if (!sym) return;
    // Value 0 hides the run window and 1 shows it, with a run-state notice. Values 2 and 3 go to
    // the full-screen handling, and any other value is ignored.
    switch (IntOf(run, *sym)) {
        case 0:
        case 1:
            run.View->ShowRunWindow(IntOf(run, *sym) == 1);
            run.RunState.Notify(TRunChange::WindowShown);
            break;
        case 2:
        case 3:
            // The run window follows its saved full-screen state.
            ExeWin.FULL = IntOf(run, *sym) == 3;
            // FULL is set before the toggle so the toggle reads the requested state: 3 for full
            // screen, 2 for normal.
            run.View->ToggleFullScreen();
            break;
        default:
            break;
    }
}

// Asks the user for a value with the prompt text and stores it in the target variable. Both
// operands are needed.
void execInput(const HandlerRun& run, TMacroExec& exec) {
    const auto prompt = QuietText(run, exec);
    const auto target = SymAt(exec, kSecond);
    if (prompt && target) run.View->InputVar(*prompt, *target);
}

void execPlay(const HandlerRun& run, TMacroExec& exec) {
    const auto sym = SymAt(exec, kFirst);
    if (!sym) return;
    // The stored path is trimmed and normalized. Only an existing file ending in ".wav" (any case)
    // is played; anything else is ignored without a log line.
    const QString path = NormalizeStoredPath(run.Macros->GetVarText(*sym).trimmed());
    if (!QFileInfo::exists(path) || QFileInfo(path).suffix().toUpper() != QLatin1String("WAV"))
        return;
    run.Macro->PlayWave(path);
}

void execBeep(const HandlerRun& run, TMacroExec& exec) {
    // The variable's integer picks the beep kind; a negative one wraps around in the unsigned
    // cast.
    if (const auto sym = SymAt(exec, kFirst))
        run.Services->Beep(static_cast<unsigned>(IntOf(run, *sym)));
}

// Value store and text files
// ---------------------------------------------------------------------------

void execSave(const HandlerRun& run, TMacroExec& exec) {
    // Sichern saves (mode 1) and Laden restores (mode 2) the values named by the text variable.
    if (const auto names = QuietText(run, exec))
        SaveRestoreValues(run.Values(), exec.code.Byte(exec.pos) == Stmt::Sichern ? 1 : 2, *names);
}

// Appends one line ending in CR LF to the file, with the placeholders expanded and the text
// converted by ToAnsi.
void execWriteFile(const HandlerRun& run, TMacroExec& exec) {
    const auto name = QuietText(run, exec);
    const auto line = QuietText(run, exec, kSecond);
    if (!name || !line) return;
    const QString path = MacroFilePath(*name);
    // An empty name, a folder name or any ".." part is refused by MacroFilePath and logged instead
    // of written.
    if (path.isEmpty()) {
        LogStatementError(u"Dateiname",
                          QStringLiteral("SCHREIBEDATEI: Dateiname abgewiesen: ") + *name);
        return;
    }
    // A pipe or a device named as the file would hold the program at its opening until someone
    // reads it: only a file is written.
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        LogStatementError(QStringLiteral("keine Datei ") + path,
                          QStringLiteral("SCHREIBEDATEI: %1 ist keine Datei").arg(path));
        return;
    }
    const QString text = run.Placeholders.ExpandPlaceholders(*line);
    QFile file(path);
    // A file that cannot be opened is skipped without a log line.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(ToAnsi(text) + "\r\n");
    // The line has already been written. Characters without a Windows-1252 code went out as "?",
    // and the log tells which text that was.
    if (!IsAnsiText(text))
        LogStatementError(QStringLiteral("Zeichen ") + path,
                          QStringLiteral("SCHREIBEDATEI: Datei %1: Zeichen ohne Windows-1252-Code "
                                         "als \"?\" geschrieben: %2")
                              .arg(path, text));
}

// Services
// -------------------------------------------------------------------------------------------

void execSendMail(const HandlerRun& run, TMacroExec& exec) {
    const auto text = TextOperand(run, exec);
    if (!text || text->isEmpty()) return;
    QString mail = *text;
    // Each "<<" in the text becomes character 7 before the mail is queued. The send is then
    // requested from the run tick rather than done here.
    mail.replace(QLatin1String("<<"), QString(QChar(7)));
    run.Mail->QueueMail(mail);
    run.Tick->RequestMailSend();
}

// The fetch is left to the run tick, which starts it in its own time.
void execFetchMail(const HandlerRun& run, TMacroExec&) {
    run.Tick->RequestMailFetch();
}

// SplitStartCommand gives the program, its arguments and its folder. A blank command is dropped
// quietly, but a non-blank one that yields no program is logged.
void execStartWin(const HandlerRun& run, TMacroExec& exec) {
    const auto text = TextOperand(run, exec);
    if (!text) return;
    const TProgramStart start = SplitStartCommand(*text);
    if (start.Program.isEmpty()) {
        if (!text->trimmed().isEmpty())
            LogStatementError(u"abgewiesen",
                              QStringLiteral("STARTWIN: Befehl abgewiesen: ") + *text);
        return;
    }
    // Exactly this program or none: never a shorter part of its path.
    if (!run.Macro->StartProgram(start.Program, start.Arguments, start.Folder))
        LogStatementError(QStringLiteral("nicht gestartet ") + start.Program,
                          QStringLiteral("STARTWIN: Programm \"%1\" nicht gestartet (nicht "
                                         "vorhanden oder nicht ausführbar)")
                              .arg(start.Program));
}

// The text variable names the dial-up entry, and the mail service dials it.
void execDialUp(const HandlerRun& run, TMacroExec& exec) {
    if (const auto entry = TextOperand(run, exec)) run.Mail->StartDialUp(*entry);
}

// Logged before hanging up, while DialUpEntryName still names the connected entry.
void execHangUp(const HandlerRun& run, TMacroExec&) {
    LogEvent(QStringLiteral("Verbindung zu %1 getrennt").arg(run.Mail->DialUpEntryName()));
    run.Mail->HangUpDialUp();
}

// The operand is checked, and its errors set, even when speech output is off in the settings. Only
// then is the setting consulted.
void execSpeak(const HandlerRun& run, TMacroExec& exec) {
    const auto text = TextOperand(run, exec);
    if (!text || !EinstData.SPEECHOUT) return;
    if (!run.Macro->Speak(*text))
        LogStatementError(
            u"Sprachausgabe",
            QStringLiteral("Fehler bei der Initialisierung der Sprachausgabe\r"
                           "überprüfen Sie ob die nötigen Dateien in Ihrem Betriebssystem "
                           "installiert sind"));
}

// The player statements by sub-code: the command, whether it creates the player when needed,
// and what its operand is.
enum class PlayerArg : uint8_t { None, Text, Number };
// One row per statement and sub-code. `creates` says whether the command may run while no player
// exists yet.
struct PlayerRow {
    uint8_t statement;
    uint8_t sub;
    TPlayerCommand command;
    bool creates;
    PlayerArg arg;
};
// clang-format off
constexpr PlayerRow kPlayerRows[] = {
    // statement     sub   command                         creates  operand
    {Stmt::Player,   0x80, TPlayerCommand::PlayFile,       true,    PlayerArg::Text},
    {Stmt::Player,   0x81, TPlayerCommand::ClosePlayer,    false,   PlayerArg::None},
    {Stmt::Player,   0x82, TPlayerCommand::Show,           true,    PlayerArg::None},
    {Stmt::Player,   0x83, TPlayerCommand::Hide,           false,   PlayerArg::None},
    {Stmt::Player,   0x84, TPlayerCommand::Play,           false,   PlayerArg::None},
    {Stmt::Player,   0x85, TPlayerCommand::Stop,           false,   PlayerArg::None},
    {Stmt::Player,   0x86, TPlayerCommand::Pause,          false,   PlayerArg::None},
    {Stmt::Player,   0x87, TPlayerCommand::SetPosition,    false,   PlayerArg::Number},
    {Stmt::Player,   0x88, TPlayerCommand::SetVolume,      true,    PlayerArg::Number},
    {Stmt::Playlist, 0x80, TPlayerCommand::PlayIndex,      false,   PlayerArg::Number},
    {Stmt::Playlist, 0x81, TPlayerCommand::OpenPlaylist,   true,    PlayerArg::Text},
    {Stmt::Playlist, 0x82, TPlayerCommand::ClosePlaylist,  false,   PlayerArg::None},
    {Stmt::Playlist, 0x83, TPlayerCommand::StartPlaylist,  false,   PlayerArg::None},
    {Stmt::Playlist, 0x84, TPlayerCommand::StopPlaylist,   false,   PlayerArg::None},
    {Stmt::Playlist, 0x85, TPlayerCommand::NextTitle,      false,   PlayerArg::None},
    {Stmt::Playlist, 0x86, TPlayerCommand::PreviousTitle,  false,   PlayerArg::None},
};
// clang-format on

void execPlayer(const HandlerRun& run, TMacroExec& exec) {
    // The code byte and the sub-code at +1 pick the row. An unknown pair does nothing.
    const auto statement = exec.code.Byte(exec.pos);
    const auto sub = exec.code.Byte(exec.pos + 1);
    for (const PlayerRow& row : kPlayerRows) {
        if (row.statement != statement || row.sub != sub) continue;
        // Commands that do not create the player are dropped while none is present.
        if (!row.creates && !run.Macro->PlayerPresent()) return;
        QString text;
        int32_t value = 0;
        if (row.arg != PlayerArg::None) {
            const auto sym = SymAt(exec, kPlayerArg);
            if (!sym) return;
            if (row.arg == PlayerArg::Text)
                text = run.Macros->GetVarText(*sym);
            else
                value = IntOf(run, *sym);
        }
        // Only a failed PlayFile is logged, naming the file. Other failures pass silently.
        const bool ok = run.Macro->PlayerCommand(row.command, text, value);
        if (!ok && row.command == TPlayerCommand::PlayFile)
            LogStatementError(
                QStringLiteral("Datei ") + text,
                QStringLiteral("Die Datei %1\rist fehlerhaft oder nicht vorhanden").arg(text));
        return;
    }
}

// PHP scripts
// ----------------------------------------------------------------------------------------

struct Binding {
    QString php;
    QString symbol;
};

// The real time a script may take at most, as the host's own limit.
constexpr int64_t kScriptRealTimeMs = 2000;

// The script's first and last line in ScriptList are read big-endian at +2 and +4. Its leading "!"
// lines are the bindings and the rest is PHP code.
void RunScript(const HandlerRun& run, TMacroExec& exec, TPSObj& self) {
    const auto first = exec.code.U16BigEndian(exec.pos + 2);
    const auto last = exec.code.U16BigEndian(exec.pos + 4);
    if (!first || !last) return;
    std::vector<Binding> bindings;
    int line = *first;
    // The loop stops at the first line without "!"; `line` then points at the first code line. A
    // binding line without ";" is skipped.
    for (; line <= *last && line < ScriptList.Count(); ++line) {
        const QString& l = ScriptList.Strings(line);
        if (!l.startsWith(u'!')) break;
        const qsizetype semi = l.indexOf(u';');
        if (semi < 0) continue;
        bindings.push_back({l.mid(1, semi - 1), l.mid(semi + 1)});
    }
    QString source = QStringLiteral("<? ");
    QStringList shared;
    for (const Binding& b : bindings) {
        // A bare object name stands for its own value, "name.name". For example, "Lampe" becomes
        // "Lampe.Lampe".
        const QString name = b.symbol.contains(u'.') ? b.symbol : b.symbol + u'.' + b.symbol;
        QString value;
        int hdwTyp = 0;
        GetSubValue(run.Values(), name, value, hdwTyp);
        const int sym = run.Symbols.IndexOf(name);
        // A real variable's value reaches PHP with "." as decimal point. With a comma separator,
        // "21,5" becomes "21.5".
        if (sym >= 0 && run.Symbols.As<TVarReal>(sym) && FmtSettings.DecimalSeparator != u'.')
            value.replace(u',', u'.');
        source +=
            u'$' + b.php + QStringLiteral("=\"") + PhpQuoted(value) + QStringLiteral("\";\r\n");
        shared << b.php;
    }
    // The code lines follow the assignments, up to the last line or the end of ScriptList.
    for (; line <= *last && line < ScriptList.Count(); ++line)
        source += ScriptList.Strings(line) + QStringLiteral("\r\n");
    source += QStringLiteral(" ?>\r\n");

    // A script that sleeps or waits on the network is ended on the real clock: after the host's
    // own 2 s, and never past the time its macro has left before the time-out.
    const int64_t left = exec.MsBeforeTimeOut();
    const int limitMs =
        static_cast<int>(left < 0 ? kScriptRealTimeMs : std::min(left, kScriptRealTimeMs));
    const TPhpOutcome outcome = run.Macro->RunPhp(source, shared, limitMs);
    // Only a successful run writes values back. They are written in binding order, up to the
    // number of values the run returned.
    if (outcome.Result > 0) {
        for (size_t i = 0; i < bindings.size() && i < static_cast<size_t>(outcome.Values.size());
             ++i) {
            QString name = bindings[i].symbol;
            // An object's own value (name twice around ".") is the object itself.
            const qsizetype half = name.size() / 2;
            // A name made of two equal halves is the object itself. "Lampe.Lampe" (11 characters,
            // half 5) becomes "Lampe".
            if (half > 0 && name.left(half) == name.right(half)) name = name.left(half);
            const QString& value = outcome.Values[static_cast<qsizetype>(i)];
            // A sub-value is set by name without queuing. A plain object is found in the run's
            // list and skipped when absent.
            if (name.contains(u'.')) {
                SetObjValName(run.Values(), name, value, {.queue = false, .send = true});
                continue;
            }
            const int index = run.RunObjectList.IndexOf(name);
            const TPSObj* target = run.RunObject(index);
            if (!target) continue;
            // A plain object is queued only when it has ExeRec and bit value 2 of HdwTyp is clear.
            const bool queue = target->ExeRec && (target->HdwTyp & 2) == 0;
            // The script saw the number with "." and gives it back so; an object's own value
            // reads numbers only with the program's decimal separator.
            QString objectValue = value;
            // The reverse of the conversion above: with a comma separator, "21.5" goes back to a
            // number object as "21,5".
            if (target->OArt == kArtNumber && FmtSettings.DecimalSeparator != u'.')
                objectValue.replace(u'.', FmtSettings.DecimalSeparator);
            SetObjValIdx(run.Values(), index, objectValue, {.queue = queue, .send = true});
        }
    }
    // The script's output goes to the macro's output variable, on failure too.
    if (!outcome.Output.isEmpty()) run.Macros->SetVarString(self.Run.ScriptOutSym, outcome.Output);
    // On failure the output, with its HTML stripped, is shown in the status bar and logged.
    if (outcome.Result <= 0) {
        const QString text = QStringLiteral("Script-Error in Makro ") + self.ObjName +
                             QStringLiteral(": ") + StripHtml(outcome.Output);
        run.Services->ShowStatusText(text);
        LogStatementError(u"Script", text);
    }
}

// An exception from the script run is caught here. Status bar and log name the macro, plus the
// exception's message when it has one.
void execScript(const HandlerRun& run, TMacroExec& exec) {
    TPSObj* self = exec.obj;
    if (!self) return;
    try {
        RunScript(run, exec, *self);
    } catch (const std::exception& e) {
        QString text = QStringLiteral("Error executing PHP-Script in ") + self->ObjName;
        const QString message = QString::fromLocal8Bit(e.what());
        if (!message.isEmpty()) text += QStringLiteral(": ") + message;
        run.Services->ShowStatusText(text);
        LogStatementError(u"PHP", text);
    }
}

// The table
// ----------------------------------------------------------------------------------------------

// Whether a statement's own duration counts towards the macro's 2300 ms. Writing a file and a
// script wait on the outside world, which a macro cannot help: their time is left out, up to
// 2300 ms in all per macro run (`TMacroExec::LeaveOutSince`); every other statement counts.
enum class OwnTime : uint8_t { Counts, LeftOut };
// One statement code, its handler and whether its own duration counts.
struct HandlerRow {
    uint8_t code;
    TStatementHandler handler;
    OwnTime ownTime;
};
// clang-format off
constexpr HandlerRow kHandlers[] = {
    // code                    handler               own duration
    {Stmt::SendEmail,          &execSendMail,         OwnTime::Counts},
    {Stmt::HoleMail,           &execFetchMail,        OwnTime::Counts},
    {Stmt::Player,             &execPlayer,           OwnTime::Counts},
    {Stmt::Playlist,           &execPlayer,           OwnTime::Counts},
    {Stmt::Ansicht,            &execView,             OwnTime::Counts},
    {Stmt::Display,            &execDisplay,          OwnTime::Counts},
    {Stmt::Sichern,            &execSave,             OwnTime::Counts},
    {Stmt::Laden,              &execSave,             OwnTime::Counts},
    {Stmt::SchreibeDatei,      &execWriteFile,        OwnTime::LeftOut},
    {Stmt::Script,             &execScript,           OwnTime::LeftOut},
    {Stmt::NoSend,             &execNoSend,           OwnTime::Counts},
    {Stmt::LamellenStellen,    &execLamellen,         OwnTime::Counts},
    {Stmt::Steuern,            &execNothing,          OwnTime::Counts},
    {Stmt::RaufDimmen,         &execDim,              OwnTime::Counts},
    {Stmt::RunterDimmen,       &execDim,              OwnTime::Counts},
    {Stmt::Dimmen,             &execDimmen,           OwnTime::Counts},
    {Stmt::StartUhr,           &execStartUhr,         OwnTime::Counts},
    {Stmt::Eingabe,            &execInput,            OwnTime::Counts},
    {Stmt::Play,               &execPlay,             OwnTime::Counts},
    {Stmt::Laut,               &execBeep,             OwnTime::Counts},
    {Stmt::Sichtbar,           &execVisible,          OwnTime::Counts},
    {Stmt::Unsichtbar,         &execVisible,          OwnTime::Counts},
    {Stmt::Aktivieren,         &execActivate,         OwnTime::Counts},
    {Stmt::Deaktivieren,       &execActivate,         OwnTime::Counts},
    {Stmt::EingabeSperren,     &execInputLock,        OwnTime::Counts},
    {Stmt::EingabeFreigeben,   &execInputLock,        OwnTime::Counts},
    {Stmt::StoppDimmer,        &execStopDimmer,       OwnTime::Counts},
    {Stmt::SetzePosition,      &execSetPosition,      OwnTime::Counts},
    {Stmt::HolePosition,       &execGetPosition,      OwnTime::Counts},
    {Stmt::Balkenfarbe,        &execBarColor,         OwnTime::Counts},
    {Stmt::Erledigt,           &execDone,             OwnTime::Counts},
    {Stmt::Starte,             &execStart,            OwnTime::Counts},
    {Stmt::Abfrage,            &execQuery,            OwnTime::Counts},
    {Stmt::Fehlerbehandlung,   &execErrorMacro,       OwnTime::Counts},
    {Stmt::SendeWert,          &execSendValue,        OwnTime::Counts},
    {Stmt::SetzeAltenWert,     &execOldValue,         OwnTime::Counts},
    {Stmt::SendeHdwWert,       &execSendRaw,          OwnTime::Counts},
    {Stmt::StartWin,           &execStartWin,         OwnTime::Counts},
    {Stmt::VerbindungsAufbau,  &execDialUp,           OwnTime::Counts},
    {Stmt::VerbindungsEnde,    &execHangUp,           OwnTime::Counts},
    {Stmt::Sprachausgabe,      &execSpeak,            OwnTime::Counts},
    {Stmt::Photo,              &execNothing,          OwnTime::Counts},
    {Stmt::Filme,              &execNothing,          OwnTime::Counts},
};
// clang-format on

// The slots the macro machine's statements are run from; a test may put its own handler in one.
std::array<TStatementHandler, 256> handlerSlots = StatementHandlerTable();

// Built once from kHandlers at start-up. Replacing a handler with SetStatementHandler does not
// change which codes have their time left out.
std::bitset<256> OwnTimeLeftOutCodes() {
    std::bitset<256> codes;
    for (const HandlerRow& row : kHandlers)
        if (row.ownTime == OwnTime::LeftOut) codes.set(row.code);
    return codes;
}
const std::bitset<256> ownTimeLeftOut = OwnTimeLeftOutCodes();
}  // namespace

// A null handler makes the code unhandled again, so RunStatement logs it once.
void SetStatementHandler(uint8_t code, TStatementHandler handler) {
    handlerSlots[code] = handler;
}

TStatementHandler StatementHandlerOf(uint8_t code) {
    return handlerSlots[code];
}

// The run's object list, symbols, macro machine and silent-set switch, bundled for the value-store
// functions.
TRunValues TRunStatements::Run::Values() const {
    return {RunObjectList, Symbols, Macros.get(), SilentSet};
}

// The statement scope spans the handler's call. Codes with their time left out are timed on the
// macro clock and the duration handed to LeaveOutSince.
void TRunStatements::RunStatement(uint8_t code, TMacroExec& exec) {
    if (TStatementHandler handler = StatementHandlerOf(code)) {
        // An error the handler logs is told once per run for this statement.
        const TStatementScope scope(exec.obj ? exec.obj->ObjName : QString(), exec.pos);
        if (!ownTimeLeftOut.test(code)) {
            handler(run_, exec);
            return;
        }
        const int64_t began = MacroClockMs();
        handler(run_, exec);
        exec.LeaveOutSince(began);
        return;
    }
    // An unhandled code is logged once until UnhandledStatementsLogged is reset, by name when the
    // statement table knows it and by number otherwise.
    if (UnhandledStatementsLogged.test(code)) return;
    UnhandledStatementsLogged.set(code);
    const StatementDef* def = FindStatement(code);
    LogEvent(QStringLiteral("Anweisung %1 wird noch nicht ausgeführt")
                 .arg(def ? QString::fromLatin1(def->name) : QString::number(code)));
}

// Codes without a row stay null. A code listed twice would keep its last row.
std::array<TStatementHandler, 256> StatementHandlerTable() {
    std::array<TStatementHandler, 256> table{};
    for (const HandlerRow& row : kHandlers) table[row.code] = row.handler;
    return table;
}

// Gives an empty path for a blank name, a name ending in "/" or any ".." part. An absolute path
// stays as is and a relative one is joined to DataDir: "logs/a.txt" becomes DataDir/logs/a.txt.
QString MacroFilePath(const QString& name) {
    const QString path = NormalizeStoredPath(name.trimmed());
    if (path.isEmpty() || path.endsWith(u'/')) return {};
    for (const QString& part : path.split(u'/'))
        if (part == QLatin1String("..")) return {};
    if (QDir::isAbsolutePath(path)) return path;
    return JoinPath(DataDir, path);
}

// A backslash goes before each \, " and $, so the value stays literal text inside PHP's double
// quotes. For example, a"b$c becomes a\"b\$c.
QString PhpQuoted(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == u'\\' || c == u'"' || c == u'$') out += u'\\';
        out += c;
    }
    return out;
}

// "<br>" and "<p>" become line breaks (any case) and every other tag is removed. For example,
// "Fehler<br><b>x</b>" becomes "Fehler", a line break, "x".
QString StripHtml(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("<br>"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    out.replace(QLatin1String("<p>"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    out.remove(tag);
    return out;
}
