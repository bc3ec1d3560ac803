// The settings window's rules without a window: view names, folders, place data and its files,
// the listing of objects and macros.
#include "model/Einstell.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include "model/Astro1.h"
#include "model/Convert.h"
#include "model/DeviceModels.h"
#include "model/Items.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/NameKey.h"
#include "model/NameKinds.h"
#include "model/Settings.h"

TViewNameCheck CheckViewName(const QString& typed, const QStringList& names, int self) {
    TViewNameCheck r;
    const QString cut = TrimTrailingBlanks(typed);
    // Only this test trims leading blanks. The name keeps them, and the step below turns them into
    // "_" like every other blank.
    if (cut.trimmed().isEmpty()) {
        r.error = kNoViewName;
        return r;
    }
    // The project file keeps views in ";" lists and quoted fields: these two would split them.
    if (cut.contains(u';') || cut.contains(u'"')) {
        r.error = kViewNameBadChar;
        return r;
    }
    QString name = cut;
    name.replace(u' ', u'_');
    // The comparison is made on the stored form and ignores letter case, so "A B" collides with an
    // existing "a_b". Skipping `self` lets a view keep its own name, even in another case.
    for (int i = 0; i < names.size(); ++i)
        if (i != self && names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            r.error = kViewExists;
            return r;
        }
    r.name = name;
    return r;
}

namespace {
// Backslashes become "/" so typed Windows paths compare with stored ones. A folder that exists is
// resolved to its canonical path; one that does not is only made absolute and cleaned. Trailing
// "/" are cut, but the root "/" stays because of the size check.
QString comparableFolder(const QString& folder) {
    QString f = folder;
    f.replace(u'\\', u'/');
    const QFileInfo info(f);
    QString c = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    while (c.size() > 1 && c.endsWith(u'/')) c.chop(1);
    return c;
}
}  // namespace

bool SameFolder(const QString& a, const QString& b) {
    // A blank folder is never the same as anything, not even another blank one.
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty()) return false;
    return comparableFolder(a) == comparableFolder(b);
}

QString ViewPicturePath(const QString& picture, bool inBmpDir, const QString& typedBmpDir) {
    if (picture.isEmpty()) return QString();
    if (!inBmpDir) return picture;
    QString dir = typedBmpDir;
    // A separator is added only when neither "/" nor "\" ends the folder. An empty folder leaves
    // the picture name as it is: "bmp" and "a.png" give "bmp/a.png", and "" and "a.png" give
    // "a.png".
    if (!dir.isEmpty() && !dir.endsWith(u'/') && !dir.endsWith(u'\\')) dir += u'/';
    return dir + picture;
}

QString PlaceItem(const QString& line) {
    const int semi = line.indexOf(u';');
    const QString name = semi < 0 ? line : line.left(semi);
    // The rest keeps its leading ";" so that the numbers stay fields 2 and 3. "Berlin;13.4;52.5"
    // gives "Berlin", 62 blanks, then ";13.4;52.5". A line without ";" has an empty rest.
    const QString rest = semi < 0 ? QString() : line.mid(semi).left(32);
    return name + QString(62, u' ') + rest;
}

std::optional<std::pair<double, double>> PlaceCoordinates(const QString& item) {
    double lon = 0;
    double lat = 0;
    if (!TryStrToFloatEitherSep(GetField(2, item).trimmed(), lon)) return std::nullopt;
    if (!TryStrToFloatEitherSep(GetField(3, item).trimmed(), lat)) return std::nullopt;
    if (!ValidSunPlace(lon, lat)) return std::nullopt;
    return std::make_pair(lon, lat);
}

namespace {
// The files logged, each with its content: a file changed meanwhile is logged again.
QSet<std::pair<QString, size_t>> loggedPlaceFiles;
}  // namespace

void LogRefusedPlaceLines(const QString& file, const QStringList& lines) {
    // The key pairs the file with a hash of its lines. Reading an unchanged file again returns
    // here, while changed content makes a new key and is checked again.
    const std::pair<QString, size_t> seen{file, qHash(lines)};
    if (loggedPlaceFiles.contains(seen)) return;
    int refused = 0;
    int first = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (PlaceCoordinates(PlaceItem(lines.at(i)))) continue;
        if (first < 0) first = i;
        ++refused;
    }
    // Recorded even when nothing was refused, so a clean file is not scanned again.
    loggedPlaceFiles.insert(seen);
    if (refused == 0) return;
    // `first + 1` turns the index into a line number counted from 1. The quoted line is cut to 80
    // characters.
    LogEvent(QStringLiteral("Ortsdatei %1: %2 Zeile(n) ohne gültige Koordinaten werden nicht "
                            "übernommen, die erste ist Zeile %3: %4")
                 .arg(file, QString::number(refused), QString::number(first + 1),
                      lines.at(first).left(80)));
}

void ResetPlaceLog() {
    // After this, every place file is checked and logged again at its next reading.
    loggedPlaceFiles.clear();
}

QString PlaceNameOf(const QString& item) {
    return GetField(1, item).trimmed().left(64);
}

bool ValidCountryCode(const QString& code) {
    // Only ASCII letters count: "DE" and "AUT" pass, while "D1" and "Ö" fail.
    if (code.size() < 2 || code.size() > 3) return false;
    for (QChar c : code)
        if (!(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z')) return false;
    return true;
}

QString UserPlaceFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!dir.endsWith(u'/')) dir += u'/';
    return dir;
}

QString PlaceFilePath() {
    // When both copies exist, the per-user one wins.
    for (const QString& dir : {UserPlaceFolder(), ProgramDir}) {
        const QString path = dir + kPlaceFileName;
        if (QFileInfo::exists(path)) return path;
    }
    return QString();
}

bool ListedAsObject(const TPSObj& obj, bool hideUnused) {
    // Without `hideUnused`, an unused object is hidden only when its device is a multi-key sender.
    if (hideUnused) return obj.Used;
    const bool multiKeySender = HasDeviceTrait(obj.ModType, DeviceTrait::MultiKeySender);
    return obj.Used || !multiKeySender;
}

bool ListedAsMacro(const TPSObj& obj) {
    if (obj.InternObj != 0 || !obj.Used) return false;
    return !obj.Pgm.isEmpty() || obj.OArt == kArtButton || obj.OArt == kArtMacro || obj.OArt == 'M';
}

TObjectNameCheck CheckObjectRename(const QString& typed, const QString& kind, const TPSObj* self) {
    TObjectNameCheck r;
    const QString cut = TrimTrailingBlanks(typed).trimmed();
    if (cut.isEmpty()) {
        r.error = NoNameText(kind);
        return r;
    }
    const auto plainLetter = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    };
    // The first character must be an ASCII letter. Digits and blanks are taken only after it.
    // `isDigit` alone would also accept digits of other scripts, hence the check below 128. "Licht
    // 2" gives "Licht_2", and "2Licht" is refused.
    for (int i = 0; i < cut.size(); ++i) {
        const QChar c = cut.at(i);
        const bool taken =
            plainLetter(c) || (i > 0 && (c.isDigit() && c.unicode() < 128)) || (i > 0 && c == u' ');
        if (!taken) {
            r.error = InvalidNameCharText(kind);
            return r;
        }
    }
    const QString name = BlanksToUnderscores(cut);
    const bool own = self && SameName(self->ObjName, name);
    if (!own && ObjectNameTaken(name)) {
        // The refusal shows the name as typed, with blanks, not in its code form.
        r.error = QStringLiteral("Es gibt schon ein Objekt mit diesem Namen: ") + cut;
        return r;
    }
    r.name = name;
    return r;
}

QString NewMacroCodeName(const QString& typed) {
    QString name = typed.trimmed();
    // The whole trimmed text must match, so "init" gives "*INIT" but "INIT X" gives "INIT_X".
    if (name.compare(QStringLiteral("INIT"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("*INIT");
    else if (name.compare(QStringLiteral("END"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("*END");
    return BlanksToUnderscores(name);
}

QString StoredFolder(const QString& typed) {
    QString f = typed.trimmed();
    f.replace(u'\\', u'/');
    // A lone "/" is stored as empty, like a blank entry. "C:\Daten" becomes "C:/Daten/".
    if (f.isEmpty() || f == QStringLiteral("/")) return QString();
    if (!f.endsWith(u'/')) f += u'/';
    return f;
}

bool FolderWritable(const QString& folder) {
    if (folder.isEmpty()) return true;
    QString path = folder;
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    const QFileInfo info(path);
    if (!info.exists()) return true;  // not checked: it may be made later
    // An existing file that is not a folder counts as not writable.
    return info.isDir() && info.isWritable();
}
