// Whole-file writing for the project and definitions files: temp file, flush, rename; and the
// backup copy made the same way.
#include "model/WholeFile.h"

#include <QFile>
#include <QSaveFile>

bool WriteWholeFile(const QString& path, const QByteArray& bytes,
                    QFileDevice::Permissions permissions) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // Restrict the temp file before any byte is in it, so a secret never lies readable.
    if (permissions != QFileDevice::Permissions() && !out.setPermissions(permissions)) {
        out.cancelWriting();
        return false;
    }
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool CopyWholeFile(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) return false;
    return WriteWholeFile(target, bytes, in.permissions());
}
