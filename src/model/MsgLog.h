// The message log: `MessageList` with its lock, the copy in "Msgfile.txt", and the help topics.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "model/Globals.h"
#include "model/StrList.h"

// The most lines MessageList holds: beyond it the oldest go, a batch at a time ("Msgfile.txt"
// keeps every line).
constexpr int kMessageListBound = 10000;
constexpr int kMessageListDropBatch = 1000;

// Appends the finished line to MessageList and, while "WRITEMSGFILE" is on, to "Msgfile.txt" in
// the data folder, flushed at once. Safe from any thread; never throws: when the file cannot be
// written the line stays in the list, the list tells so once and the file is left alone.
void LogMessage(const QString& text);
// The usual line: the current date and time, " >" and the text.
void LogEvent(const QString& text);
// The date and time that begin a logged line (the default date-time format).
QString LogTimeStamp();

// Snapshots and changes of the list under its lock.
QStringList MessageLines();
void ClearMessages();

// Flushes and closes "Msgfile.txt" when it is open (at program end).
void CloseMsgFile();
bool MsgFileIsOpen();
// Forget the list, the open file, an earlier write failure and the help file.
void ResetMessageLog();

// Makes the help file the program's; false when it does not exist.
bool SetupHelpFile();
// Opens "html/" + topic of the help file with the desktop's viewer; a missing help file is
// reported with "Hilfe-Datei nicht gefunden".
void ShowHelpTopic(const QString& topic);
// Hands a jump ("html/objTimeTab") to the desktop's viewer through the user port; false when the
// help file is missing.
bool HelpJump(const QString& jump);
// The address handed to the viewer: the help file with the jump as its fragment.
QUrl HelpUrl(const QString& jump);
