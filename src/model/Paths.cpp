// Stored-path normalisation ("\" and drive letters) and file lookup without regard to letter
// case, as users' projects written on Windows expect.
#include "model/Paths.h"

#include <QDir>
#include <QFileInfo>

QString NormalizeStoredPath(const QString& stored) {
    QString p = stored;
    p.replace(u'\\', u'/');
    // Only an ASCII letter before ":" counts as a drive, so "d:x" reads "x" while a non-ASCII
    // letter before ":" stays.
    if (p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter() && p.at(0).unicode() < 128)
        p.remove(0, 2);
    return p;
}

QString StoredFileName(const QString& stored) {
    qsizetype cut = std::max(stored.lastIndexOf(u'/'), stored.lastIndexOf(u'\\'));
    // Without any separator, "C:a.bmp" cuts after the colon and gives "a.bmp"; plain text without
    // a colon is returned whole.
    if (cut < 0 && stored.size() >= 2 && stored.at(1) == u':') cut = 1;
    return stored.mid(cut + 1);
}

bool HasDirectoryPart(const QString& stored) {
    return StoredFileName(stored) != stored;
}

QString JoinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return name;
    if (folder.endsWith(u'/')) return folder + name;
    return folder + u'/' + name;
}

QString FindFileNoCase(const QString& folder, const QString& name) {
    // Only one folder entry is matched, so a name with "/" or an empty name is refused.
    if (name.isEmpty() || name.contains(u'/')) return {};
    const QString dir = folder.isEmpty() ? QStringLiteral(".") : folder;
    const QString exact = JoinPath(dir, name);
    // The exact name is tried first to avoid listing the folder. Otherwise, when several entries
    // differ only in case, the first one entryList returns wins.
    if (QFileInfo::exists(exact)) return exact;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return JoinPath(dir, e);
    return {};
}

// Example: "Bilder\LAMPE.BMP" with base "/home/u/proj" matches "bilder" and then "lampe.bmp" in
// turn. Any part with no match empties the result.
QString ResolveStoredPath(const QString& stored, const QString& baseFolder) {
    const QString path = NormalizeStoredPath(stored);
    if (path.isEmpty()) return {};
    QString current;
    if (path.startsWith(u'/'))
        current =
            path.startsWith(QStringLiteral("//")) ? QStringLiteral("//") : QStringLiteral("/");
    else
        current = baseFolder;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // "." and ".." are joined as they stand, without a lookup.
        if (part == u"." || part == u"..") {
            current = JoinPath(current, part);
            continue;
        }
        QString next = FindFileNoCase(current, part);
        if (next.isEmpty()) return {};
        current = next;
    }
    return QFileInfo::exists(current) ? current : QString();
}
