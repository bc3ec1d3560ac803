// The program's one error trap: every exception that leaves an event handler ends in
// `TArventApplication::notify`, which hands it to the main window's `AppException`; the report
// text and the error-log file "MsgError_<date> <time>.log" are built here.
#pragma once

#include <QApplication>
#include <QString>
#include <functional>

#include "model/DateTime.h"

// "Laufzeitfehler in Modul " + ErrorModuleText, then " bei Objekt " + ErrorObjectText + " - " +
// ErrorDetailText (or a single blank when no object is named), CR LF, " Klasse:" + className +
// "->", CR LF and the exception's message.
QString BuildErrorReport(const QString& className, const QString& message);
// The class a report names for the object whose event raised the exception: "TTimer" for a
// timer, the object's own class name otherwise.
QString ReportClassName(const QObject* receiver);
// "MsgError_" + short date + " " + long time + ".log", every "/", "\" and ":" made "_".
QString ErrorLogFileName(TDateTime now);
// Writes the last five lines of the message list and the line date/time + " >" + report into a
// new file of ErrorLogFileName(now) in the data folder; false when it cannot be written.
bool WriteErrorLogFile(const QString& report, TDateTime now);

// An exception that reached the event loop: the object whose event was handled, the class name
// to report and the exception's message.
struct TTrappedException {
    QObject* receiver = nullptr;
    QString className;
    QString message;
};
using TExceptionHandler = std::function<void(const TTrappedException&)>;
// The handler the trap calls (the main window installs its AppException); nullptr leaves only
// the report in the error output.
void SetExceptionHandler(TExceptionHandler handler);
// What the trap does with an exception; tests call it as notify would.
void HandleTrappedException(const TTrappedException& trapped);

// The application object of the program: nothing thrown in an event handler crosses Qt.
class TArventApplication : public QApplication {
public:
    TArventApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs a handler body under the trap's rules, for code that is called outside notify (tests and
// the program's direct calls).
bool TrapExceptions(QObject* receiver, const std::function<void()>& body);
