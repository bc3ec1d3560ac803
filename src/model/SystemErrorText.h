// The causes the system gives for a failed file or device call, in the program's language.
#pragma once

#include <QString>

// The German text of an errno value ("Dateisystem ist nur lesbar" for EROFS); a cause without a
// text of its own is named by its number and the system's text.
QString SystemErrorText(int error);
// A message for the user and, on a line of its own, the German cause of `error` ("Ursache: Keine
// Berechtigung"); the message alone when `error` is 0.
QString WithCause(const QString& message, int error);
