// The once-per-run rule of statement errors in the message log, with the count of their repeats
// told at the run's end.
#include "engine/StatementErrors.h"

#include <algorithm>

#include "model/MsgLog.h"

TStatementErrors StatementErrors;

bool TStatementErrors::Log(QStringView what, const QString& text) {
    // Outside a statement (a client's call, the error trap) nothing repeats in a loop.
    if (Running.pos < 0) {
        LogEvent(text);
        return true;
    }
    const QString key =
        Running.macro + u'\x1f' + QString::number(Running.pos) + u'\x1f' + what.toString();
    auto it = seen_.find(key);
    if (it != seen_.end()) {
        ++it->repeats;
        return false;
    }
    seen_.insert(key, Seen{text, 0});
    LogEvent(text);
    return true;
}

void TStatementErrors::TellRepeats() {
    // In the order they were first seen would need a second list; by text reads as well.
    QList<const Seen*> repeated;
    for (const Seen& s : std::as_const(seen_))
        if (s.repeats > 0) repeated << &s;
    std::sort(repeated.begin(), repeated.end(),
              [](const Seen* a, const Seen* b) { return a->text < b->text; });
    for (const Seen* s : repeated)
        LogEvent(QStringLiteral("Derselbe Fehler noch %1-mal in diesem Lauf: %2")
                     .arg(QString::number(s->repeats), s->text));
    seen_.clear();
}

void TStatementErrors::Clear() {
    seen_.clear();
    Running = {};
}
