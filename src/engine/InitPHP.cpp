// The PHP host binding: the library handle and its seven functions, resolved by name, and the
// request protocol the SCRIPT statement follows.
#include "engine/InitPHP.h"

#include <dlfcn.h>

#include <algorithm>

#include <QFileInfo>
#include <stdexcept>

#include "model/Paths.h"
#include "model/Settings.h"

namespace {
using InitRequestFn = int (*)();
using DoneRequestFn = void (*)(int);
using RegisterVariableFn = int (*)(int, const char*, const char*);
using ExecutePhpFn = int (*)(int, const char*);
using ExecuteCodeFn = int (*)(int, const char*);
using GetResultTextFn = int (*)(int, char*, int);
using GetVariableFn = int (*)(int, const char*, char*, int);
using SetTimeLimitFn = int (*)(int, int);

// The loaded library's handle and its resolved entry points. All are null while nothing is loaded,
// and FreePhpLibrary returns the record to that state by assigning an empty one.
struct TPhpLibrary {
    void* handle = nullptr;
    InitRequestFn InitRequest = nullptr;
    DoneRequestFn DoneRequest = nullptr;
    RegisterVariableFn RegisterVariable = nullptr;
    ExecutePhpFn ExecutePHP = nullptr;
    ExecuteCodeFn ExecuteCode = nullptr;
    GetResultTextFn GetResultText = nullptr;
    GetVariableFn GetVariable = nullptr;
    // Not one of the seven: a host without it keeps its own limit.
    SetTimeLimitFn SetTimeLimit = nullptr;
};
// The program holds one library at a time, and every function in this file reads and writes this
// one record.
TPhpLibrary php;

template <typename Fn>
bool resolve(Fn& target, const char* name) {
    // dlsym gives null for a name the library does not export, so false means that function is
    // missing.
    target = reinterpret_cast<Fn>(dlsym(php.handle, name));
    return target != nullptr;
}

// A text the host gives in two steps: its length first, then the text into a buffer of that
// length; the closing zero it counts is dropped.
template <typename Call>
QString fetchText(Call call) {
    // A call with a null buffer and size 0 gives the length including the closing zero. For
    // "hello" it gives 6: a 6-byte buffer is filled and chopped to 5. A length of 1 holds only the
    // zero and yields an empty text.
    const int length = call(nullptr, 0);
    if (length <= 1) return {};
    QByteArray buffer(length, '\0');
    call(buffer.data(), length);
    buffer.chop(1);
    // qstrnlen stops at an earlier zero when the host wrote fewer bytes than it announced.
    return QString::fromUtf8(buffer.constData(), qstrnlen(buffer.constData(), buffer.size()));
}
}  // namespace

int LoadPhpLibrary() {
    // A second load first releases the library of an earlier load, so its handle is not left open.
    FreePhpLibrary();
    const QString path = JoinPath(ProgramDir, kPhpLibraryName);
    if (!QFileInfo(path).isFile()) return -1;
    // RTLD_NOW resolves every symbol the library needs at load time, so an unresolvable dependency
    // fails here and not at the first call. RTLD_LOCAL keeps its symbols from serving libraries
    // loaded later.
    php.handle =
        dlopen(QFileInfo(path).absoluteFilePath().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!php.handle) return -1;
    const bool complete =
        resolve(php.InitRequest, "InitRequest") && resolve(php.DoneRequest, "DoneRequest") &&
        resolve(php.RegisterVariable, "RegisterVariable") &&
        resolve(php.ExecutePHP, "ExecutePHP") && resolve(php.ExecuteCode, "ExecuteCode") &&
        resolve(php.GetResultText, "GetResultText") && resolve(php.GetVariable, "GetVariable");
    // Missing any of the seven unloads the library again, so PhpLibraryLoaded is true only with
    // all seven resolved.
    if (!complete) {
        FreePhpLibrary();
        return -1;
    }
    // The result is ignored: a null SetTimeLimit only means ExecutePhpScript skips that call.
    resolve(php.SetTimeLimit, "SetTimeLimit");
    return 1;
}

int FreePhpLibrary() {
    if (php.handle) dlclose(php.handle);
    php = {};
    return 0;
}

bool PhpLibraryLoaded() {
    return php.handle != nullptr;
}

TPhpOutcome ExecutePhpScript(const QString& source, const QStringList& shared, int limitMs) {
    if (!PhpLibraryLoaded())
        throw std::runtime_error("PHP-Schnittstelle " + kPhpLibraryName.toStdString() +
                                 " nicht geladen");
    // A request number of 0 or below is a failure. The guard below is not yet made, so DoneRequest
    // is not called for it.
    const int request = php.InitRequest();
    if (request <= 0) throw std::runtime_error("PHP konnte nicht gestartet werden");
    // The guard calls DoneRequest when the function is left, by return or by an exception thrown
    // while the script runs or its values are read.
    struct Close {
        int request;
        ~Close() { php.DoneRequest(request); }
    } close{request};
    for (const QString& name : shared)
        php.RegisterVariable(request, name.toUtf8().constData(), "\"0\"");
    // A negative limit is passed as 0.
    if (php.SetTimeLimit) php.SetTimeLimit(request, std::max(limitMs, 0));
    TPhpOutcome outcome;
    outcome.Result = php.ExecuteCode(request, source.toUtf8().constData());
    // Values holds one text per name, in the order of `shared`, only for a positive result;
    // otherwise it stays empty.
    if (outcome.Result > 0) {
        for (const QString& name : shared) {
            const QByteArray key = name.toUtf8();
            outcome.Values << fetchText([&](char* buffer, int size) {
                return php.GetVariable(request, key.constData(), buffer, size);
            });
        }
    }
    // The output is fetched whatever the result, so a script that failed still reports what it
    // printed.
    outcome.Output =
        fetchText([&](char* buffer, int size) { return php.GetResultText(request, buffer, size); });
    return outcome;
}
