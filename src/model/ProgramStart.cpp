// Program start commands: the three forms a command text takes, split into program, arguments and
// working folder, and the form a chosen path is written in so that it starts as chosen.
#include "model/ProgramStart.h"

#include <QDir>
#include <QProcess>
#include <algorithm>

#include "model/Paths.h"

namespace {
constexpr QChar kComma = u',';
constexpr QChar kQuote = u'"';

// "/bin/sh" keeps "/" as its folder; a bare "licht.sh" gives no folder, so no working folder is
// set.
QString folderOf(const QString& program) {
    const qsizetype slash = program.lastIndexOf(u'/');
    if (slash < 0) return {};
    return slash == 0 ? QStringLiteral("/") : program.left(slash);
}

// Relative paths are the current folder's, as they were written; a bare program name stays bare
// and is looked up on the search path.
QString fromCurrentFolder(const QString& path) {
    return QDir::isRelativePath(path) ? QDir::current().absoluteFilePath(path) : path;
}

// Drops the leading comma. Parameters after the third comma are joined again with commas:
// ",/opt/x,run.sh,-a,b" gives folder "/opt/x", program "/opt/x/run.sh" and arguments split from
// "-a,b". The file is joined to the folder only when it is relative and a folder is named.
TProgramStart splitCommaForm(const QString& text) {
    TProgramStart start;
    const QStringList parts = text.mid(1).split(kComma);
    start.Folder = NormalizeStoredPath(parts.value(0).trimmed());
    const QString file = NormalizeStoredPath(parts.value(1).trimmed());
    start.Program = file.isEmpty() || QDir::isAbsolutePath(file) || start.Folder.isEmpty()
                        ? file
                        : JoinPath(start.Folder, file);
    start.Arguments = QProcess::splitCommand(parts.mid(2).join(kComma).trimmed());
    return start;
}
}  // namespace

TProgramStart SplitStartCommand(const QString& text) {
    TProgramStart start;
    // The comma form is tested before trimming, so a leading blank makes the text the plain form.
    if (text.startsWith(kComma)) {
        start = splitCommaForm(text);
    } else {
        const QString trimmed = text.trimmed();
        qsizetype rest = -1;
        if (trimmed.startsWith(kQuote)) {
            const qsizetype close = trimmed.indexOf(kQuote, 1);
            if (close < 0) return {};
            // The quoted program is taken as written, without NormalizeStoredPath.
            start.Program = trimmed.mid(1, close - 1);
            rest = close + 1;
        } else {
            const qsizetype blank = trimmed.indexOf(u' ');
            start.Program = NormalizeStoredPath(blank < 0 ? trimmed : trimmed.left(blank));
            if (blank >= 0) rest = blank + 1;
        }
        if (rest >= 0) start.Arguments = QProcess::splitCommand(trimmed.mid(rest).trimmed());
        start.Folder = folderOf(start.Program);
    }
    if (start.Program.isEmpty()) return {};
    if (!start.Folder.isEmpty()) start.Folder = fromCurrentFolder(start.Folder);
    // A program without "/" stays bare and is looked up on the search path.
    if (start.Program.contains(u'/')) start.Program = fromCurrentFolder(start.Program);
    return start;
}

QString ProgramStartText(const QString& path) {
    // Plain only when normalising changes nothing and no leading comma or quote and no blank would
    // change how it reads. "/usr/bin/foo" stays plain, while "C:\x.exe" is quoted.
    const bool plain = path.isEmpty() || (NormalizeStoredPath(path) == path &&
                                          !path.startsWith(kComma) && !path.startsWith(kQuote) &&
                                          std::none_of(path.begin(), path.end(),
                                                       [](QChar c) { return c.isSpace(); }));
    return plain ? path : kQuote + path + kQuote;
}

QString ProgramStartPath(const QString& text) {
    // Exactly two quotes, at both ends, make the quoted form.
    if (text.size() >= 2 && text.startsWith(kQuote) && text.endsWith(kQuote) &&
        text.count(kQuote) == 2)
        return text.mid(1, text.size() - 2);
    const QStringList parts = text.split(kComma);
    // The comma form needs exactly three parts, the first empty and the file given; "a,b" comes
    // back unchanged.
    if (parts.size() == 3 && parts[0].isEmpty() && !parts[2].isEmpty())
        return JoinPath(parts[1], parts[2]);
    return text;
}
