// The errors of macro statements in the message log. A statement that fails in a loop fails
// thousands of times a second, and a line for each would fill the message file by megabytes: the
// same error of the same statement is logged once per run, its repeats are counted, and the
// count is told in one line when the run ends.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

// The statement a handler runs for: the macro's code name and the place of the statement's code
// byte in its code. Empty while no statement runs.
struct TStatementPlace {
    QString macro;
    int pos = -1;
};

class TStatementErrors {
public:
    // Logs `text` (a line of `LogEvent`) unless the error `what` was logged for the running
    // statement in this run already; then it is only counted. Outside a statement every line is
    // logged. True when the line was logged.
    bool Log(QStringView what, const QString& text);
    // The run ends: one line for each error that came again, with how often; then all is
    // forgotten, so the next run logs each error afresh.
    void TellRepeats();
    void Clear();

    // Set by the statement dispatch around each handler.
    TStatementPlace Running;

private:
    struct Seen {
        QString text;        // the line logged first
        qint64 repeats = 0;  // the times it came again
    };
    QHash<QString, Seen> seen_;
};

// The engine's one record, emptied when a run is prepared and by the engine's reset.
extern TStatementErrors StatementErrors;

// Shorthand for the handlers and services: `StatementErrors.Log`.
inline bool LogStatementError(QStringView what, const QString& text) {
    return StatementErrors.Log(what, text);
}

// Names the running statement for as long as it lives; the one before comes back afterwards (a
// statement may run a macro's statements inside it: the debugger's window, a box).
class TStatementScope {
public:
    TStatementScope(const QString& macro, int pos) : before_(StatementErrors.Running) {
        StatementErrors.Running = {macro, pos};
    }
    ~TStatementScope() { StatementErrors.Running = std::move(before_); }
    TStatementScope(const TStatementScope&) = delete;
    TStatementScope& operator=(const TStatementScope&) = delete;

private:
    TStatementPlace before_;
};
