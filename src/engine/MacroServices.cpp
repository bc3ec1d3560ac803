// The services of macro statements that need no window: program starts (a detached process with
// an argument list, no shell), wave sounds and PHP scripts. The others log one line and fail
// until the layer that owns their windows installs its own.
#include "engine/MacroServices.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "engine/AudioPlayer.h"
#include "engine/InitPHP.h"
#include "engine/MediaStream.h"
#include "engine/StatementErrors.h"
#include "model/MsgLog.h"

namespace {
void LogMissing(const QString& service, const QString& what) {
    LogStatementError(service, service + QStringLiteral(" nicht verfügbar: ") + what);
}
}  // namespace

bool TMacroServices::Speak(const QString& text) {
    LogMissing(QStringLiteral("Sprachausgabe"), text);
    return false;
}

bool TMacroServices::PlayerCommand(TPlayerCommand command, const QString& text, int32_t value) {
    LogMissing(QStringLiteral("Audio-Player"),
               QStringLiteral("Befehl %1 %2")
                   .arg(QString::number(static_cast<int>(command)),
                        text.isEmpty() ? QString::number(value) : text));
    return false;
}

bool TMacroServices::PlayWave(const QString& path) {
    TMediaStream* sound = SoundFilePlayer();
    if (!sound) return false;
    // One sound at a time, as the classic asynchronous call: a new sound replaces one still
    // playing.
    sound->stop();
    sound->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    sound->play();
    return true;
}

TPhpOutcome TMacroServices::RunPhp(const QString& source, const QStringList& shared, int limitMs) {
    return ExecutePhpScript(source, shared, limitMs);
}

bool TMacroServices::StartProgram(const QString& program, const QStringList& arguments,
                                  const QString& folder) {
    // A path names one file: when it is not there, nothing is started.
    if (program.contains(u'/') && !QFileInfo(program).isFile()) return false;
    return QProcess::startDetached(program, arguments, folder);
}

TMacroServices* DefaultMacroServices() {
    static TMacroServices services;
    return &services;
}
