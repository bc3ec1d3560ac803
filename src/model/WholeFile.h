// Files written whole or not at all: a temp file in the target's folder, renamed over the
// target only when every byte reached the disk.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

class QFile;

// The mode a written file gets.
enum class FileMode {
    KeepOld,    // the replaced file's mode and owner; a new file the user's default
    Default,    // the user's default mode, whatever the replaced file had (backup copies)
    OwnerOnly,  // readable and writable by the owner only, from the first byte on
    // Copies: the source's permission bits plus the owner's write bit, so that a private file's
    // copy stays private and a copy of a read-only file never blocks the next copy.
    LikeSource,
};

// Writes `bytes` to `path` through a temp file in the same folder: every byte written, flushed
// to the disk and the file closed without an error, then renamed over the target (a symbolic
// link is followed, so the file it points to is replaced). Any failure removes the temp file,
// leaves the old file as it was, logs the step and the system's reason, and gives false.
// Temp files of the same target left by a write that was killed (older than a minute) are
// removed when the target is next written.
bool WriteWholeFile(const QString& path, const QByteArray& bytes,
                    FileMode mode = FileMode::KeepOld);

// A whole-file write in two steps, for a file whose backup copy is made between them: Prepare
// writes the whole temp file (created, written, flushed, closed), Commit renames it over the
// target. Each false has been logged. A writer that is not committed removes its temp file.
// A large file can be prepared chunk by chunk instead: Open, Append for each chunk, Finish;
// after the first failure every later step gives false.
class TWholeFileWriter {
public:
    explicit TWholeFileWriter(const QString& path, FileMode mode = FileMode::KeepOld);
    ~TWholeFileWriter();
    TWholeFileWriter(const TWholeFileWriter&) = delete;
    TWholeFileWriter& operator=(const TWholeFileWriter&) = delete;

    bool Prepare(const QByteArray& bytes);
    bool Open();
    bool Append(QByteArrayView bytes);
    bool Finish();
    bool Commit();
    // The permission bits of the file being written (before Commit).
    bool SetPermissions(unsigned mode);

private:
    bool abandon();

    QString path_;
    QString target_;
    FileMode mode_;
    int fd_ = -1;            // the temp file while it is written
    bool failed_ = false;    // a step failed: the temp file is gone
    QByteArray tempName_;    // the temp file, empty when none
    bool prepared_ = false;  // written whole, flushed and closed: ready for Commit
};

// Appends one line to a file opened for appending (unbuffered): all of it, or nothing, the file
// cut back to its size before the line, so that the next line never runs into half of one.
bool AppendWholeLine(QFile& file, QByteArrayView line);

// Copies `source` over `target` whole (an existing target is replaced only on success).
bool CopyWholeFile(const QString& source, const QString& target, FileMode mode = FileMode::Default);

// Keeps `source` as it is now under the name `backup`, replacing an old backup only on success
// and leaving `source` as it is. Where the file system allows, the backup is a second name of the
// same file: nothing is copied, and a full disk needs no room for it. Else (another file system,
// one without second names, a source without its owner's write bit, or one with other names
// besides, through which it could change) it is a whole copy with the source's bits plus the
// owner's write bit (FileMode::LikeSource).
bool BackupWholeFile(const QString& source, const QString& backup);

// What the user is told when a file of the program could not be written, with the cause of the
// failed write just before.
QString WriteErrorText(const QString& path);

// The errno of the last whole-file write or copy of this thread that failed; 0 when the last one
// begun has not failed. Set by every failed step, the seam's errors included.
int LastWriteError();
// A message with the cause of the last failed whole-file write below it (WithCause).
QString WithWriteCause(const QString& message);

// The steps of a whole-file write.
// Link is the second name of a backup: a refused one is followed by the copy, unlogged.
enum class WriteStep { Create, Write, Sync, Close, Rename, Link };
// Tests: asked before each step (before each write call of the Write step) with the target
// path; a non-zero errno makes that step fail as if the system had returned it. An empty
// function removes the seam.
void SetWholeFileFault(std::function<int(WriteStep step, const QString& path)> fault);
