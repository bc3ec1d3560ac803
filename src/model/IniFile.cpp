// Reading and key removal of plain Windows INI files, the form of the first-run seed file. The
// lines are kept as stored so that removing one key leaves every other byte of the file alone.
#include "model/IniFile.h"

#include <QFile>

#include "model/RegistryEx.h"
#include "model/Text1252.h"
#include "model/WholeFile.h"

namespace {
bool readOnlyFiles = false;

// The name of a section line as an INI file has it: "[name]", perhaps with a comment after it;
// the name of printable ASCII without brackets, "=", quotes or ";". Nothing for any other line.
std::optional<QString> sectionName(const QString& text) {
    const qsizetype close = text.indexOf(u']');
    if (!text.startsWith(u'[') || close < 0) return std::nullopt;
    const QString after = text.mid(close + 1).trimmed();
    if (!after.isEmpty() && !after.startsWith(u';')) return std::nullopt;
    const QString name = text.mid(1, close - 1).trimmed();
    for (QChar c : name)
        if (c.unicode() < 32 || c.unicode() > 126 || QStringView(u"[]=\";").contains(c))
            return std::nullopt;
    if (name.isEmpty()) return std::nullopt;
    return name;
}

// Whether a line that is no good section line holds a damaged one (a byte changed, put in or
// taken out, its own line end too): its brackets stand where a key line has none, before any
// "=" or with no key before it. Values may hold brackets, so they do not count.
bool holdsDamagedSection(const QString& text) {
    if (text.startsWith(u';')) {
        // A comment may hold brackets in its text; it is a section line only with its ";" put
        // before the "[" or in its place.
        const QString rest = text.mid(1).trimmed();
        return rest.startsWith(u'[') || (rest.contains(u']') && !rest.contains(u'['));
    }
    const qsizetype eq = text.indexOf(u'=');
    if (eq <= 0) return text.contains(u'[') || text.contains(u']');
    return text.startsWith(u'[');
}

QString unquote(const QString& v) {
    if (v.size() >= 2) {
        const QChar first = v.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && v.back() == first)
            return v.mid(1, v.size() - 2);
    }
    return v;
}
}  // namespace

bool TIniFile::Load(const QString& fileName, const QStringList& sections,
                    const char* (*sectionOf)(QStringView key)) {
    fileName_ = fileName;
    lines_.clear();
    unreadLines_.clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = f.readAll();
    lineEnd_ =
        data.contains("\r\n") || !data.contains('\n') ? QByteArray("\r\n") : QByteArray("\n");

    QString section;
    QList<LineKind> kinds;
    QStringList shown;  // each line as it is reported when passed over
    for (QByteArray raw : data.split('\n')) {
        if (raw.endsWith('\r')) raw.chop(1);
        Line line{raw, QString(), QString(), QString(), false};
        // An editor may put a byte order mark before the first line.
        const bool marked = lines_.isEmpty() && raw.startsWith("\xEF\xBB\xBF");
        const QString text = FromAnsi(marked ? raw.mid(3) : raw).trimmed();
        const std::optional<QString> name = sectionName(text);
        LineKind kind = LineKind::Other;
        if (name && (sections.isEmpty() || sections.contains(*name, Qt::CaseInsensitive))) {
            section = *name;
            kind = LineKind::GoodSection;
        } else if (name || holdsDamagedSection(text)) {
            kind = LineKind::DamagedSection;
        } else if (!text.isEmpty() && !text.startsWith(QLatin1Char(';'))) {
            const int eq = text.indexOf(QLatin1Char('='));
            if (eq > 0) {
                line.key = text.left(eq).trimmed();
                line.value = unquote(text.mid(eq + 1).trimmed());
            }
            kind = eq > 0 ? LineKind::Key : LineKind::NoKey;
        }
        line.section = section;
        lines_.append(line);
        kinds.append(kind);
        shown.append((line.key.isEmpty() ? text : line.key + u'=').left(80));
    }
    // A final line end leaves one empty field behind; it is not a line of the file.
    if (!lines_.isEmpty() && lines_.back().raw.isEmpty() && data.endsWith('\n')) {
        lines_.removeLast();
        kinds.removeLast();
    }
    markLostKeys(kinds, sectionOf);
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (kinds[i] == LineKind::DamagedSection || lines_[i].lost)
            unreadLines_ << QStringLiteral("%1: %2").arg(QString::number(i + 1), shown[i]);
    return true;
}

// Below a damaged section line the keys belong to no section we can name: read on, they would
// count for the section before. They are passed over up to the next good one. A section line
// lost without a trace (deleted, or its brackets gone) shows in the keys' names when each name
// belongs to one section: keys of another section below a section line, with none of its own
// after them, stand where the lost line left them. A single key of another section among the
// section's own is a damaged key and goes alone.
void TIniFile::markLostKeys(const QList<LineKind>& kinds, const char* (*sectionOf)(QStringView)) {
    const qsizetype n = lines_.size();
    const auto owner = [&](qsizetype i) -> const char* {
        return sectionOf && kinds[i] == LineKind::Key ? sectionOf(lines_[i].key) : nullptr;
    };
    const auto foreign = [&](qsizetype i) {
        const char* o = owner(i);
        return o && lines_[i].section.compare(QLatin1StringView(o), Qt::CaseInsensitive) != 0;
    };
    QList<bool> ownAfter(n), otherAfter(n);
    bool own = false, other = false;
    for (qsizetype i = n - 1; i >= 0; --i) {
        ownAfter[i] = own;
        otherAfter[i] = other;
        if (kinds[i] == LineKind::GoodSection || kinds[i] == LineKind::DamagedSection)
            own = other = false;
        else if (owner(i))
            (foreign(i) ? other : own) = true;
    }
    bool sectionLost = false;
    for (qsizetype i = 0; i < n; ++i) {
        switch (kinds[i]) {
            case LineKind::GoodSection:
                sectionLost = false;
                break;
            case LineKind::DamagedSection:
                sectionLost = true;
                break;
            case LineKind::Other:
                break;
            case LineKind::Key:
            case LineKind::NoKey: {
                const bool alien = foreign(i);
                if ((alien || kinds[i] == LineKind::NoKey) && !ownAfter[i] &&
                    (alien || otherAfter[i]))
                    sectionLost = true;
                lines_[i].lost = sectionLost || alien;
                break;
            }
        }
    }
}

const TIniFile::Line* TIniFile::find(const QString& section, const QString& key) const {
    for (const Line& l : lines_)
        if (!l.key.isEmpty() && !l.lost && l.section.compare(section, Qt::CaseInsensitive) == 0 &&
            l.key.compare(key, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

bool TIniFile::KeyExists(const QString& section, const QString& key) const {
    return find(section, key) != nullptr;
}

std::optional<QString> TIniFile::Value(const QString& section, const QString& key) const {
    if (const Line* l = find(section, key)) return l->value;
    return std::nullopt;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    return Value(section, key).value_or(def);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    const std::optional<QString> v = Value(section, key);
    if (!v) return def;
    return ParseStoredInteger(*v).value_or(def);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::DeleteKey(const QString& section, const QString& key) {
    QList<Line> kept;
    for (const Line& l : lines_) {
        const bool match = !l.key.isEmpty() && !l.lost &&
                           l.section.compare(section, Qt::CaseInsensitive) == 0 &&
                           l.key.compare(key, Qt::CaseInsensitive) == 0;
        if (!match) kept.append(l);
    }
    if (kept.size() == lines_.size()) return true;
    if (readOnlyFiles) return false;

    QByteArray out;
    for (const Line& l : kept) out += l.raw + lineEnd_;
    if (!WriteWholeFile(fileName_, out)) return false;
    lines_ = kept;
    return true;
}

void TIniFile::SimulateReadOnlyFiles(bool on) {
    readOnlyFiles = on;
}
