// Whole-file writing for every file the program keeps: temp file, checked writes, flush to the
// disk, checked close, rename; a backup as a second name of the old file or a copy.
#include "model/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>

#include "model/MsgLog.h"
#include "model/SystemErrorText.h"

namespace {
std::function<int(WriteStep, const QString&)> faultSeam;
// The errno of the last whole-file write of this thread that failed; like errno itself it is
// per thread, so that a writer on a worker thread never explains a failure of the GUI thread.
thread_local int lastWriteError = 0;

constexpr qsizetype kCopyChunk = 256 * 1024;

// A step's name in the log, in the order of WriteStep.
constexpr const char* kStepNames[] = {"Anlegen",   "Schreiben",  "Sichern",
                                      "Schließen", "Umbenennen", "Verknüpfen"};
static_assert(std::size(kStepNames) == static_cast<size_t>(WriteStep::Link) + 1);

const char* stepName(WriteStep step) {
    return kStepNames[static_cast<size_t>(step)];
}

// The error a step has: the seam's, when it gives one, else what the system call returned.
class StepRunner {
public:
    explicit StepRunner(const QString& path) : path_(path) {}
    // Runs `call` (which returns false and sets errno on failure) unless the seam fails it.
    template <class Call>
    bool run(WriteStep step, Call&& call) {
        if (faultSeam) {
            if (const int injected = faultSeam(step, path_)) return fail(step, injected);
        }
        if (call()) return true;
        return fail(step, errno);
    }

private:
    bool fail(WriteStep step, int error) {
        lastWriteError = error;
        LogEvent(QStringLiteral("Datei %1 nicht geschrieben (%2): %3")
                     .arg(path_, QString::fromUtf8(stepName(step)), SystemErrorText(error)));
        return false;
    }
    QString path_;
};

// The file a path names: a symbolic link is followed, so that the linked file is replaced and
// the link stays.
QString resolvedTarget(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty()) return target;
    }
    return path;
}

constexpr int kStaleTempSeconds = 60;
constexpr int kTempSuffixMax = 5;  // 24 random bits in base 36

// The temp files of `target` that a killed write left behind: its name between "." and "." and
// a short base-36 suffix, untouched for a minute (a write of this moment is never taken).
// A backup's temp name is a second name of the old file and carries that file's time, however
// old: while the file has other names too, the temp is as old as the last change of its names,
// so that a backup another instance of the program is making at this moment keeps its temp.
void removeStaleTemps(const QString& target) {
    const QFileInfo info(target);
    const QString prefix = QStringLiteral(".") + info.fileName() + u'.';
    const QDir dir = info.absoluteDir();
    const qint64 limit = QDateTime::currentSecsSinceEpoch() - kStaleTempSeconds;
    const QStringList names =
        dir.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString suffix = name.mid(prefix.size());
        if (suffix.isEmpty() || suffix.size() > kTempSuffixMax) continue;
        if (!std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
                return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
            }))
            continue;
        const QString temp = dir.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(temp).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const qint64 touched = st.st_nlink > 1 ? std::max(st.st_mtime, st.st_ctime) : st.st_mtime;
        if (touched > limit) continue;
        QFile::remove(temp);
    }
}

// Makes a new entry under a temp name beside `target` through `make` (true, or false with errno
// set), trying other names while the one drawn exists; false with errno set when none is made.
template <class Make>
bool makeTemp(const QString& target, QByteArray& tempName, Make&& make) {
    const QFileInfo info(target);
    const QString base = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = QFile::encodeName(
            base + QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 36));
        if (make(tempName.constData())) return true;
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// Creates a new, empty temp file beside `target`; -1 with errno set when none can be made.
int createTemp(const QString& target, mode_t mode, QByteArray& tempName) {
    int fd = -1;
    makeTemp(target, tempName, [&](const char* name) {
        fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        return fd >= 0;
    });
    return fd;
}

bool writeAll(StepRunner& steps, int fd, QByteArrayView bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    do {
        ssize_t written = 0;
        const bool ok = steps.run(WriteStep::Write, [&] {
            do {
                written = ::write(fd, p, static_cast<size_t>(left));
            } while (written < 0 && errno == EINTR);
            // A write that takes nothing although bytes are left would never end the loop.
            if (written == 0 && left > 0) errno = ENOSPC;
            return written > 0 || left == 0;
        });
        if (!ok) return false;
        p += written;
        left -= written;
    } while (left > 0);
    return true;
}

// The folder's entry of the renamed file reaches the disk too; a folder that cannot be synced
// (some file systems refuse) leaves the file written all the same.
void syncFolder(const QString& target) {
    const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}
}  // namespace

TWholeFileWriter::TWholeFileWriter(const QString& path, FileMode mode)
    : path_(path), target_(resolvedTarget(path)), mode_(mode) {
    lastWriteError = 0;
}

TWholeFileWriter::~TWholeFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!tempName_.isEmpty()) ::unlink(tempName_.constData());
}

bool TWholeFileWriter::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempName_.isEmpty()) ::unlink(tempName_.constData());
    tempName_.clear();
    failed_ = true;
    return false;
}

bool TWholeFileWriter::Prepare(const QByteArray& bytes) {
    return Open() && Append(bytes) && Finish();
}

bool TWholeFileWriter::Open() {
    if (failed_ || !tempName_.isEmpty()) return false;
    struct stat old {};
    const bool replacing = ::stat(QFile::encodeName(target_).constData(), &old) == 0;
    StepRunner steps(path_);
    removeStaleTemps(target_);
    // Owner-only files are created so: a password is never readable, not even in the temp file;
    // a copy gets its bits from its source after the open.
    const mode_t createMode =
        mode_ == FileMode::OwnerOnly || mode_ == FileMode::LikeSource ? S_IRUSR | S_IWUSR : 0666;
    if (!steps.run(WriteStep::Create, [&] {
            fd_ = createTemp(target_, createMode, tempName_);
            return fd_ >= 0;
        })) {
        tempName_.clear();  // nothing was created under the name
        failed_ = true;
        return false;
    }
    if (mode_ == FileMode::KeepOld && replacing) {
        // Best effort: where the file cannot be given to its old owner, it stays ours.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            static_cast<void>(!::fchown(fd_, old.st_uid, old.st_gid));
        ::fchmod(fd_, old.st_mode & 07777);
    }
    return true;
}

bool TWholeFileWriter::SetPermissions(unsigned mode) {
    return fd_ >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode & 07777)) == 0;
}

bool TWholeFileWriter::Append(QByteArrayView bytes) {
    if (fd_ < 0) return false;
    StepRunner steps(path_);
    return writeAll(steps, fd_, bytes) || abandon();
}

bool TWholeFileWriter::Finish() {
    if (fd_ < 0) return false;
    StepRunner steps(path_);
    if (!steps.run(WriteStep::Sync, [&] { return ::fsync(fd_) == 0; })) return abandon();
    // The descriptor is gone after close whatever close reports; a failed close means bytes
    // that never reached the file.
    const bool closed = ::close(fd_) == 0;
    const int closeError = errno;
    fd_ = -1;
    if (!steps.run(WriteStep::Close, [&] {
            errno = closeError;
            return closed;
        }))
        return abandon();
    prepared_ = true;
    return true;
}

bool TWholeFileWriter::Commit() {
    if (!prepared_) return false;
    prepared_ = false;
    StepRunner steps(path_);
    const QByteArray tempName = std::exchange(tempName_, QByteArray());
    if (!steps.run(WriteStep::Rename, [&] {
            return ::rename(tempName.constData(), QFile::encodeName(target_).constData()) == 0;
        })) {
        ::unlink(tempName.constData());
        return false;
    }
    syncFolder(target_);
    return true;
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, FileMode mode) {
    TWholeFileWriter writer(path, mode);
    return writer.Prepare(bytes) && writer.Commit();
}

// Chunk by chunk through one buffer: a large file is never held whole.
bool CopyWholeFile(const QString& source, const QString& target, FileMode mode) {
    QFile in(source);
    lastWriteError = 0;
    errno = 0;
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        lastWriteError = errno ? errno : EIO;
        return false;
    }
    TWholeFileWriter writer(target, mode);
    if (!writer.Open()) return false;
    struct stat st {};
    if (mode == FileMode::LikeSource &&
        (::fstat(in.handle(), &st) != 0 || !writer.SetPermissions((st.st_mode & 07777) | S_IWUSR)))
        return false;
    QByteArray buffer(kCopyChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0) return false;
        if (got == 0) break;
        if (!writer.Append(QByteArrayView(buffer.constData(), got))) return false;
    }
    return writer.Finish() && writer.Commit();
}

namespace {
// Gives the file `source` names a second name `backup`, through a temp name beside it so that an
// old backup is replaced in one step; false, with nothing changed, where that cannot be done (a
// file system without such names, another file system, a source that is not a plain file or
// that has other names besides).
// A refusal is not logged: the copy that follows says what fails.
bool linkBackup(const QString& source, const QString& backup) {
    const QByteArray from = QFile::encodeName(resolvedTarget(source));
    const QString target = resolvedTarget(backup);
    struct stat st {};
    // A copy gets the owner's write bit; a second name would have the source's bits unchanged.
    if (::stat(from.constData(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))
        return false;
    // The backup may already be the file itself (a save whose last step failed leaves it so); a
    // rename between two names of one file does nothing, and would leave the temp name behind.
    struct stat old {};
    const bool already = ::stat(QFile::encodeName(target).constData(), &old) == 0 &&
                         old.st_dev == st.st_dev && old.st_ino == st.st_ino;
    // A file with a name the user gave it elsewhere can be changed through that name; the backup
    // must not change with it, so it is a copy of its own.
    if (st.st_nlink != (already ? 2 : 1)) return false;
    if (faultSeam && faultSeam(WriteStep::Link, backup)) return false;
    // The bytes are on the disk before a second name for them is (a file already synced costs
    // nothing here).
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) return false;
    if (already) return true;
    removeStaleTemps(target);
    QByteArray tempName;
    if (!makeTemp(target, tempName, [&](const char* name) {
            return ::linkat(AT_FDCWD, from.constData(), AT_FDCWD, name, 0) == 0;
        }))
        return false;
    if (::rename(tempName.constData(), QFile::encodeName(target).constData()) != 0) {
        ::unlink(tempName.constData());
        return false;
    }
    syncFolder(target);
    return true;
}
}  // namespace

bool BackupWholeFile(const QString& source, const QString& backup) {
    lastWriteError = 0;
    return linkBackup(source, backup) || CopyWholeFile(source, backup, FileMode::LikeSource);
}

bool AppendWholeLine(QFile& file, QByteArrayView line) {
    const qint64 before = file.size();
    if (file.write(line.constData(), line.size()) == line.size() && file.flush()) return true;
    file.resize(before);
    return false;
}

QString WriteErrorText(const QString& path) {
    return WithWriteCause(QStringLiteral("Fehler beim Schreiben der Datei ") + path);
}

int LastWriteError() {
    return lastWriteError;
}

QString WithWriteCause(const QString& message) {
    return WithCause(message, lastWriteError);
}

void SetWholeFileFault(std::function<int(WriteStep, const QString&)> fault) {
    faultSeam = std::move(fault);
}
