// The handlers of the statements that the interpreter hands on (the `Exec::Handler` rows of the
// statement table), and the pure parts of their work that tests reach without a run.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

#include "engine/ObjValues.h"
#include "engine/RunFaces.h"
#include "engine/macro/MacroRun.h"
#include "model/ProgramStart.h"

class TEngineServices;
class TMacroMachine;
class TMacroServices;
class TMailServices;
class TRunNotifier;
class TRunTick;
class TRunViewPort;
class TSymbolTable;

// The statements the macro machine hands on, run by the handler in their slot with the parts of
// the run they work on; a statement without a handler is logged once.
class TRunStatements final : public TStatementPort {
public:
    // The machine and the tick are read through the owner's cells, as the machine is made with
    // its statements and the tick after it; the ports through the owner's pointers, which a test
    // may replace.
    struct Run {
        TStrList<PPSObj>& RunObjectList;
        TSymbolTable& Symbols;
        const std::unique_ptr<TMacroMachine>& Macros;
        const std::unique_ptr<TRunTick>& Tick;
        TPlaceholderText& Placeholders;
        TRunViewPort* const& View;
        TRunNotifier& RunState;
        TMacroServices* const& Macro;
        TMailServices* const& Mail;
        TEngineServices* const& Services;
        bool& SilentSet;
        // The macro that a device's error report queues (FEHLERBEHANDLUNG).
        int32_t& ErrorMacroIdx;
        TPSObj* RunObject(int objIndex) const { return RunObjectAt(RunObjectList, objIndex); }
        // The values as texts (the value store, SCRIPT).
        TRunValues Values() const;
    };
    explicit TRunStatements(const Run& run) : run_(run) {}
    void RunStatement(uint8_t code, TMacroExec& exec) override;

private:
    const Run run_;
};

// The handler of a statement that kStatements (engine/Statements.h) gives to `Exec::Handler`: the
// statements that are neither flow, condition nor assignment. It may set `RunErrorCode` and, for
// WARTE-like statements, `exec.end`.
using TStatementHandler = void (*)(const TRunStatements::Run& run, TMacroExec& exec);
// Every handler in its statement code's slot; the slots start with this table.
std::array<TStatementHandler, 256> StatementHandlerTable();
// Fills a statement's handler slot; a null handler clears it.
void SetStatementHandler(uint8_t code, TStatementHandler handler);
TStatementHandler StatementHandlerOf(uint8_t code);

// The file SCHREIBEDATEI writes: a bare name lies in the data folder, a relative path below it,
// an absolute path where it says. Empty (refused) for a name with a ".." part or no name.
QString MacroFilePath(const QString& name);

// A PHP value as the script source carries it in double quotes: "\", """ and "$" escaped, so
// that no value becomes code.
QString PhpQuoted(const QString& value);
// A script's output shown as one line: "<br>" and "<p>" become CR LF, every other tag goes.
QString StripHtml(const QString& text);
