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

bool TIniFile::Load(const QString& fileName, const QStringList& sections) {
    fileName_ = fileName;
    lines_.clear();
    unreadLines_.clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = f.readAll();
    lineEnd_ =
        data.contains("\r\n") || !data.contains('\n') ? QByteArray("\r\n") : QByteArray("\n");

    QString section;
    // Below a damaged section line the keys belong to no section we can name: read on, they
    // would count for the section before. They are passed over up to the next good one.
    bool sectionLost = false;
    int lineNo = 0;
    const auto passOver = [&](const QString& text) {
        unreadLines_ << QStringLiteral("%1: %2").arg(lineNo).arg(text.left(80));
    };
    for (QByteArray raw : data.split('\n')) {
        ++lineNo;
        if (raw.endsWith('\r')) raw.chop(1);
        Line line{raw, QString(), QString(), QString(), false};
        // An editor may put a byte order mark before the first line.
        const bool marked = lineNo == 1 && raw.startsWith("\xEF\xBB\xBF");
        const QString text = FromAnsi(marked ? raw.mid(3) : raw).trimmed();
        const std::optional<QString> name = sectionName(text);
        if (name && (sections.isEmpty() || sections.contains(*name, Qt::CaseInsensitive))) {
            section = *name;
            sectionLost = false;
        } else if (name || holdsDamagedSection(text)) {
            sectionLost = true;
            passOver(text);
        } else if (!text.isEmpty() && !text.startsWith(QLatin1Char(';'))) {
            const int eq = text.indexOf(QLatin1Char('='));
            if (eq > 0) {
                line.key = text.left(eq).trimmed();
                line.value = unquote(text.mid(eq + 1).trimmed());
            }
            line.lost = sectionLost;
            if (sectionLost) passOver(line.key.isEmpty() ? text : line.key + u'=');
        }
        line.section = section;
        lines_.append(line);
    }
    // A final line end leaves one empty field behind; it is not a line of the file.
    if (!lines_.isEmpty() && lines_.back().raw.isEmpty() && data.endsWith('\n'))
        lines_.removeLast();
    return true;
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
