// The message log and its file, shared by the GUI thread and the LAN connection threads under one
// lock, and the jumps into the help file.
#include "model/MsgLog.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "model/Convert.h"
#include "model/DateTime.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/Text1252.h"
#include "model/UserPort.h"
#include "model/WholeFile.h"

TStrings MessageList;
QMutex MessageListLock;
QString HelpFile;

namespace {
const QString kMsgFileName = QStringLiteral("Msgfile.txt");

// Guarded by MessageListLock.
std::unique_ptr<QFile> msgFile;
bool msgFileFailed = false;

// Called with the lock held. Stops all further writing after the first failure, so a full disk
// neither throws into a LAN thread nor floods the list.
void writeToFile(const QString& text) {
    if (msgFileFailed) return;
    if (!msgFile) {
        auto f = std::make_unique<QFile>(JoinPath(DataDir, kMsgFileName));
        if (f->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            msgFile = std::move(f);
    }
    bool ok = msgFile != nullptr;
    if (ok) {
        ok = AppendWholeLine(*msgFile, ToAnsi(text) + "\r\n");
    }
    if (!ok) {
        msgFileFailed = true;
        MessageList.Add(QStringLiteral("Fehler beim Schreiben der Datei ") + kMsgFileName);
    }
}
}  // namespace

void LogMessage(const QString& text) {
    QMutexLocker lock(&MessageListLock);
    MessageList.Add(text);
    // A macro that fails at every tick for months must not fill the memory: the list keeps its
    // newest lines, dropping the oldest in a batch so that a line costs no shift of the rest.
    if (MessageList.Count() > kMessageListBound)
        MessageList.DeleteRange(0, MessageList.Count() - kMessageListBound + kMessageListDropBatch);
    if (EinstData.WRITEMSGFILE) writeToFile(text);
}

QString LogTimeStamp() {
    return DateTimeToStr(Now());
}

void LogEvent(const QString& text) {
    LogMessage(LogTimeStamp() + QStringLiteral(" >") + text);
}

QStringList MessageLines() {
    QMutexLocker lock(&MessageListLock);
    return MessageList.Keys();
}

void ClearMessages() {
    QMutexLocker lock(&MessageListLock);
    MessageList.Clear();
}

void CloseMsgFile() {
    QMutexLocker lock(&MessageListLock);
    if (!msgFile) return;
    msgFile->flush();
    msgFile->close();
    msgFile.reset();
}

bool MsgFileIsOpen() {
    QMutexLocker lock(&MessageListLock);
    return msgFile != nullptr;
}

void ResetMessageLog() {
    QMutexLocker lock(&MessageListLock);
    MessageList.Clear();
    msgFile.reset();
    msgFileFailed = false;
    HelpFile.clear();
}

// ----- Help -----

bool SetupHelpFile() {
    HelpFile = ProgramDir + BaseName + QStringLiteral(".chm");
    return QFileInfo::exists(HelpFile);
}

QUrl HelpUrl(const QString& jump) {
    QUrl url = QUrl::fromLocalFile(HelpFile);
    url.setFragment(jump);
    return url;
}

bool HelpJump(const QString& jump) {
    if (HelpFile.isEmpty()) SetupHelpFile();
    if (!QFileInfo::exists(HelpFile)) return false;
    OpenHelpAddress(HelpUrl(jump));
    return true;
}

void ShowHelpTopic(const QString& topic) {
    if (!HelpJump(QStringLiteral("html/") + topic))
        ShowInfoBox(QStringLiteral("Hilfe-Datei nicht gefunden"));
}
