// The error trap behind QApplication::notify, the text of its report and the error-log file in
// the data folder.
#include "shell/ErrorTrap.h"

#include <QFile>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "model/Convert.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/Paths.h"
#include "model/Settings.h"
#include "model/Text1252.h"

namespace {
TExceptionHandler exceptionHandler;
constexpr int kLogLines = 5;
}  // namespace

QString BuildErrorReport(const QString& className, const QString& message) {
    QString report = QStringLiteral("Laufzeitfehler in Modul ") + ErrorModuleText;
    if (!ErrorObjectText.isEmpty())
        report += QStringLiteral(" bei Objekt ") + ErrorObjectText + QStringLiteral(" - ") +
                  ErrorDetailText;
    else
        report += u' ';
    report += QStringLiteral("\r\n Klasse:") + className + QStringLiteral("->");
    report += QStringLiteral("\r\n") + message;
    return report;
}

QString ReportClassName(const QObject* receiver) {
    if (!receiver) return {};
    if (qobject_cast<const QTimer*>(receiver)) return QStringLiteral("TTimer");
    return QString::fromLatin1(receiver->metaObject()->className());
}

QString ErrorLogFileName(TDateTime now) {
    QString stamp = DateToStr(now) + u' ' + TimeToStr(now);
    // A date with "/" would name a folder, and a file that cannot be made is never reported.
    for (QChar& c : stamp)
        if (c == u'/' || c == u'\\' || c == u':') c = u'_';
    return QStringLiteral("MsgError_") + stamp + QStringLiteral(".log");
}

bool WriteErrorLogFile(const QString& report, TDateTime now) {
    QFile file(JoinPath(DataDir, ErrorLogFileName(now)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QStringList lines = MessageLines();
    QByteArray bytes;
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - kLogLines); i < lines.size(); ++i)
        bytes += ToAnsi(lines.at(i)) + "\r\n";
    bytes += ToAnsi(DateTimeToStr(now) + QStringLiteral(" >") + report) + "\r\n";
    const bool ok = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // A log cut short by a full disk says less than none: it goes.
    if (!ok) file.remove();
    return ok;
}

void SetExceptionHandler(TExceptionHandler handler) {
    exceptionHandler = std::move(handler);
}

void HandleTrappedException(const TTrappedException& trapped) {
    if (exceptionHandler) {
        exceptionHandler(trapped);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(BuildErrorReport(trapped.className, trapped.message)));
}

bool TrapExceptions(QObject* receiver, const std::function<void()>& body) {
    QString message;
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unbekannte Ausnahme");
    }
    // The handler may open windows and run a run again: it runs outside the catch block.
    HandleTrappedException({receiver, ReportClassName(receiver), message});
    return false;
}

bool TArventApplication::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    TrapExceptions(receiver, [&] { result = QApplication::notify(receiver, event); });
    return result;
}
