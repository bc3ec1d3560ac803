// The macro machine as a whole: its parts made for one run, and the state of all of them
// prepared for a run start.
#include "engine/macro/MacroMachine.h"

#include <utility>

#include "link/CommCon.h"

TMacroMachine::TMacroMachine(const TMacroRun& run, std::unique_ptr<TStatementPort> statements)
    : TMacroRunQueue(run) {
    statements_ = std::move(statements);
}

TCommConF* TMacroRun::Transport() const {
    return Comm ? Comm : CommConF;
}

void TMacroMachine::PrepareRunState() {
    VarChangeMarks.assign(static_cast<size_t>(run_.Symbols.Count()) + 1, 0);
    // Prepared from the message processing of a running macro, the forms are kept until that
    // macro ends: it still reads its own. A run start has cleared `MacroRunning` by now.
    const bool macroRunning = MacroRunning || executingMacros_ > 0;
    MacroRunning = false;
    CurrentMacroObj = PPSObj();
    CallStack.fill(PPSObj());
    CallDepth = 0;
    RunErrorCode = 0;
    RunQueue.clear();
    debugRowsParsedFrom_ = -1;
    if (macroRunning)
        for (auto& form : decoded_)
            if (form) retired_.push_back(std::move(form));
    decoded_.clear();
}
