// What the macro machine sees of its run: the symbols and objects, the clock of the current step,
// the run-wide flags it reads or sets, the ports it calls and the send loop it asks; and the port
// through which its statements reach their handlers. The run's owner fills them in; the machine
// holds no more of the run than these.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "model/DateTime.h"
#include "model/Items.h"
#include "model/StrList.h"

class TChangeNotifier;
class TCommConF;
class TDebugHook;
class TEngineServices;
class THistorySink;
class TMailServices;
class TMacroExit;
class TSendFace;
class TSymbolTable;
struct TMacroExec;

// Runs the handler of a statement that the interpreter hands on, with what the handlers work on.
class TStatementPort {
public:
    virtual ~TStatementPort() = default;
    // The handler in the statement's slot, or the note that it has none yet.
    virtual void RunStatement(uint8_t code, TMacroExec& exec) = 0;
};

// The ports are read through references to the run's own pointers: a test may put another port
// in place while the machine lives.
struct TMacroRun {
    TSymbolTable& Symbols;
    const TStrList<PPSObj>& RunObjectList;
    // The clock of the current 5-second step.
    const int16_t& StepSecond;
    const QString& StepTimeText;
    const TDateTime& StepTime;
    // The receive side's error statistics, as system values read them.
    const int32_t& ObjErrorCount;
    const int32_t& LastErrorObjIdx;
    bool& EndRequested;
    const bool& DebugMode;
    const bool& HistoryOpen;
    THistorySink* const& History;
    TChangeNotifier* const& Notifier;
    TDebugHook* const& Debugger;
    TEngineServices* const& Services;
    TMailServices* const& Mail;
    // SENDEHDWWERT: whether a device has an address, asked of the send loop in place, and the
    // transport.
    TSendFace& Send;
    TCommConF* const& Comm;
    // Told when the outermost macro has been left.
    TMacroExit& Exit;

    // The object of an index of RunObjectList, or null.
    TPSObj* RunObject(int objIndex) const {
        // One bounds test: every change of an object's value comes here, and the list's checked
        // access would test the index twice more.
        if (static_cast<unsigned>(objIndex) >= static_cast<unsigned>(RunObjectList.Count()))
            return nullptr;
        return RunObjectList.begin()[objIndex].item.Get();
    }
    // The same for the setters, which change the object's run fields only: the object index,
    // which watches names and numbers, is not told that the object was reached.
    TPSObj* RunObjectForValue(int objIndex) const {
        if (static_cast<unsigned>(objIndex) >= static_cast<unsigned>(RunObjectList.Count()))
            return nullptr;
        return RunObjectList.begin()[objIndex].item.Peek();
    }
    // The transport the run talks through: `Comm`, else the program's one, else null.
    TCommConF* Transport() const;
};
