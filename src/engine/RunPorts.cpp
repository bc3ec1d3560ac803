// The defaults of the run's window ports: a compile without window, a view that shows nothing and
// a shell whose end of execution is the engine's own.
#include "engine/RunPorts.h"

#include "engine/Compile.h"

TCompileOutcome CompileProjectMacros() {
    TMacroCompiler compiler;
    compiler.CompileMacros(1);
    return {compiler.ErrorCode, compiler.ErrorObject, compiler.ErrorLine, compiler.ErrorPos};
}

void TRunShellPort::EndExecution(TRunCommands& run) {
    run.QueryEndExecution();
}

TRunViewPort* DefaultRunView() {
    static TRunViewPort none;
    return &none;
}

TRunShellPort* DefaultRunShell() {
    static TRunShellPort none;
    return &none;
}
