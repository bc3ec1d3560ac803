// The binding to the PHP host library that runs the PHP blocks of macros: loaded by absolute path
// from the program folder at the start of a run that has scripts, released at its end.
#pragma once

#include <QString>
#include <QStringList>

#include "engine/MacroServices.h"

// The host's file name in the program folder.
inline const QString kPhpLibraryName = QStringLiteral("libphp4App.so");

// 1 when the library was found and loaded and all seven functions resolved; -1 when the file is
// missing from `ProgramDir`, cannot be loaded, or lacks one of the functions (then nothing of it
// stays loaded).
int LoadPhpLibrary();
// Releases the library; 0.
int FreePhpLibrary();
bool PhpLibraryLoaded();

// Runs one script through the loaded library: a request is opened, each shared PHP variable
// registered with the value "0" in double quotes, the source executed, the shared variables read
// back when it ran, its output fetched, and the request closed in every case. `limitMs` is the
// real time the script may take at most; the host ends it after its own limit (2 s) in any case,
// and is told a shorter one when it knows how (its function "SetTimeLimit", beyond the seven).
// Throws std::runtime_error when no library is loaded.
TPhpOutcome ExecutePhpScript(const QString& source, const QStringList& shared, int limitMs);
