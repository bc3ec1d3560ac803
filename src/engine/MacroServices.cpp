// The services of macro statements before their back ends are installed: each call logs one line
// and fails. Program starts are real: a detached process with an argument list, no shell.
#include "engine/MacroServices.h"

#include <QProcess>

#include "model/MsgLog.h"

namespace {
void LogMissing(const QString& service, const QString& what) {
    LogEvent(service + QStringLiteral(" nicht verfügbar: ") + what);
}
}  // namespace

bool TMacroServices::Speak(const QString& text) {
    LogMissing(QStringLiteral("Sprachausgabe"), text);
    return false;
}

bool TMacroServices::PlayerCommand(TPlayerCommand command, const QString& text, int32_t value) {
    LogMissing(QStringLiteral("Audio-Player"),
               QStringLiteral("Befehl %1 %2")
                   .arg(static_cast<int>(command))
                   .arg(text.isEmpty() ? QString::number(value) : text));
    return false;
}

bool TMacroServices::PlayWave(const QString& path) {
    LogMissing(QStringLiteral("Tonausgabe"), path);
    return false;
}

TPhpOutcome TMacroServices::RunPhp(const QString&, const QStringList&) {
    LogMissing(QStringLiteral("PHP"), QStringLiteral("Script"));
    return {};
}

bool TMacroServices::StartProgram(const QString& program, const QStringList& arguments,
                                  const QString& folder) {
    return QProcess::startDetached(program, arguments, folder);
}

TMacroServices* DefaultMacroServices() {
    static TMacroServices services;
    return &services;
}
