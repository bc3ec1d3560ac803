// The mail and dial-up service before the real one is installed: every request logs one line
// and reports failure, never success.
#include "engine/MailServices.h"

#include "engine/StatementErrors.h"

namespace {
void LogMissingMail(const QString& service, const QString& what) {
    LogStatementError(service, service + QStringLiteral(" nicht verfügbar: ") + what);
}
}  // namespace

bool TMailServices::QueueMail(const QString& mail) {
    LogMissingMail(QStringLiteral("Mail-Dienst"), mail.section(QChar(7), 0, 0));
    return false;
}

bool TMailServices::StartDialUp(const QString& entry) {
    LogMissingMail(QStringLiteral("DFÜ-Verbindung"), entry);
    return false;
}

bool TMailServices::HangUpDialUp() {
    LogMissingMail(QStringLiteral("DFÜ-Verbindung"), QStringLiteral("Trennen"));
    return false;
}

TMailServices* DefaultMailServices() {
    static TMailServices services;
    return &services;
}
