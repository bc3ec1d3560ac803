// The causes the system gives for a failed file or device call, in the program's language.
#pragma once

#include <QString>

// The German text of an errno value ("Dateisystem ist nur lesbar" for EROFS); a cause without a
// text of its own is named by its number and the system's text.
QString SystemErrorText(int error);
