// The causes the system gives for a failed file or device call, in the program's language.
#pragma once

#include <QString>

// The German text of an errno value ("Dateisystem ist nur lesbar" for EROFS); a cause without a
// text of its own is named by its number and the system's text.
QString SystemErrorText(int error);
// A message for the user and, on a line of its own, the German cause of `error` ("Ursache: Keine
// Berechtigung"); the message alone when `error` is 0.
QString WithCause(const QString& message, int error);
// What the user is told when a file could not be saved, the cause on a line below: the name is
// blamed ("Fehlerhafter Verzeichnis- oder Dateiname") only where the cause lies in the name or its
// folder; any other cause (no permission, a full disk, a read-only file system) is told as a
// failed save of that file.
QString SaveFailedText(const QString& path, int error);
