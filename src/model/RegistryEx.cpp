// The settings store: the user's settings file read through QSettings, case-insensitive section
// and value names, and the file written back whole, owner-only, in the library's own form.
#include "model/RegistryEx.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "model/Convert.h"
#include "model/MsgLog.h"
#include "model/WholeFile.h"

namespace {
// A settings file that others can read is narrowed at once: it holds the mail passwords.
void narrowToOwner(const QString& fileName) {
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st {};
    if (::stat(path.constData(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(path.constData(), st.st_mode & 0700);
}

// Names in the file: letters, digits, "_", "-" and "." as they are, "/" as "\\", every other
// character as "%" and its hexadecimal code ("%U" and four digits beyond Latin-1).
void appendName(QByteArray& out, const QString& name) {
    for (QChar ch : name) {
        const char16_t c = ch.unicode();
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
            c == u'_' || c == u'-' || c == u'.') {
            out += static_cast<char>(c);
        } else if (c == u'/') {
            out += '\\';
        } else if (c <= 0xFF) {
            out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        } else {
            out += "%U" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
        }
    }
}

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Characters the library's reader would not give back from their UTF-8 bytes: it drops a
// zero-width no-break space (a byte order mark) that opens a run of plain characters, and a
// half of a surrogate pair has no UTF-8 form at all.
bool needsHexEscape(char16_t c, bool pairedSurrogate) {
    if (c < 0x20 || c == 0x7F || c == 0xFEFF) return true;
    return QChar::isSurrogate(c) && !pairedSurrogate;
}

// A text in the file: always in quotes, so that ",", ";", "=" and blanks at either end stay
// text, and an empty text too: the writer makes no line with "[" before an unquoted value, so
// such a line is a damaged section line. Quote and backslash escaped, control characters and
// those the reader would drop as escapes (a hexadecimal escape takes every hexadecimal digit
// after it, so a digit that follows one is escaped too), everything else in UTF-8. A text that
// begins with "@" gets a second one, which the reader drops.
void appendText(QByteArray& out, const QString& text) {
    static constexpr std::pair<char16_t, char> kNamed[] = {
        {u'\a', 'a'}, {u'\b', 'b'}, {u'\f', 'f'}, {u'\n', 'n'},  {u'\r', 'r'},
        {u'\t', 't'}, {u'\v', 'v'}, {u'"', '"'},  {u'\\', '\\'},
    };
    out += '"';
    if (text.startsWith(u'@')) out += '@';
    bool afterHex = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                        [c](const auto& row) { return row.first == c; });
        if (named != std::end(kNamed)) {
            out += '\\';
            out += named->second;
            afterHex = false;
            continue;
        }
        const bool paired = QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                            QChar::isLowSurrogate(text.at(i + 1).unicode());
        if (needsHexEscape(c, paired) || (afterHex && isHexDigit(c))) {
            out += "\\x" + QByteArray::number(c, 16);
            afterHex = true;
        } else {
            const qsizetype n = paired ? 2 : 1;
            out += text.mid(i, n).toUtf8();
            i += n - 1;
            afterHex = false;
        }
    }
    out += '"';
}

// Whether the settings library reads a line of the file for what it is, and for nothing more.
// The library's reader goes on past a line end while a quote is open (a quote counts anywhere,
// before the "=" and in a section line too) and after a backslash that ends a line, so such a
// line would take the lines after it along. An unquoted carriage return or ";" ends a part of
// the line for the library; every part must be blank, a comment, a "[section]" or
// "name=value".
bool readableLine(QByteArrayView line) {
    if (line.indexOf('\0') >= 0) return false;
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
    };
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && isSpace(line[i])) ++i;
        if (i >= n) return true;
        if (line[i] == ';') {  // a comment, up to the next line end of either kind
            while (i < n && line[i] != '\r') ++i;
            continue;
        }
        const qsizetype start = i;
        qsizetype eq = -1;
        bool quoted = false;
        for (; i < n; ++i) {
            const char c = line[i];
            if (c == '\\') {
                // A backslash before the line end (or before a carriage return that ends the
                // line) joins the next line to this one.
                if (i + 1 >= n || (line[i + 1] == '\r' && i + 2 >= n)) return false;
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (quoted) {
                continue;
            } else if (c == '=') {
                if (eq < 0) eq = i;
            } else if (c == '\r' || c == ';') {
                break;
            }
        }
        if (quoted) return false;
        const QByteArrayView part = line.sliced(start, i - start).trimmed();
        if (part.startsWith('[')) {
            if (!part.endsWith(']')) return false;
        } else if (!part.startsWith('#') && eq <= start) {
            return false;
        }
    }
}

constexpr QByteArrayView kByteOrderMark = "\xEF\xBB\xBF";

// Name characters of the writer: letters, digits, "_", "-", ".", "%" and "\\".
bool isNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '%' || c == '\\';
}

bool isStoreSection(QByteArrayView name) {
    return std::any_of(std::begin(kSettingsSections), std::end(kSettingsSections),
                       [&](const char* known) {
                           return name.compare(QByteArrayView(known), Qt::CaseInsensitive) == 0;
                       });
}

// A section line as the writer makes it, "[name]", naming a section of the store.
bool goodSectionLine(QByteArrayView t) {
    if (t.size() < 3 || !t.startsWith('[') || !t.endsWith(']')) return false;
    const QByteArrayView name = t.sliced(1, t.size() - 2);
    return std::all_of(name.begin(), name.end(), isNameByte) && isStoreSection(name);
}

// Where the quoted text that opens at `open` ends (after its closing quote); -1 when it is
// never closed.
qsizetype quotedEnd(QByteArrayView t, qsizetype open) {
    for (qsizetype i = open + 1; i < t.size(); i += t[i] == '\\' ? 2 : 1)
        if (t[i] == '"') return i + 1;
    return -1;
}

// Whether a bracket stands outside every closed quoted text (a quote never closed hides none).
bool bracketOutsideQuotes(QByteArrayView t) {
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == '[' || t[i] == ']') return true;
        if (t[i] == '"') {
            const qsizetype end = quotedEnd(t, i);
            if (end < 0) return t.sliced(i).contains('[') || t.sliced(i).contains(']');
            i = end - 1;
        }
    }
    return false;
}

// Whether what follows the text of a value line, less at most one damaged byte, is "[…]": a
// section line that lost the line end before it and joined this line. After a text without
// quotes (older versions wrote them so, "[Alarm]" among them) only a section of the store counts.
bool bracketedTail(QByteArrayView tail, bool quoted) {
    tail = tail.trimmed();
    if (!tail.isEmpty() && !tail.startsWith('[')) tail = tail.sliced(1).trimmed();
    if (tail.size() < 2 || !tail.startsWith('[') || !tail.endsWith(']')) return false;
    return quoted || isStoreSection(tail.sliced(1, tail.size() - 2));
}

// Whether a line that is no good section line holds a damaged one, whatever byte was changed,
// put in or taken out (the line end too, joining two lines). The writer makes only "[name]" and
// "name=" with an empty or quoted text, and value names hold no brackets; so the brackets of a
// section line stand where a damaged value line has none. Read on, the values below a damaged
// section line would count for the section before.
bool holdsDamagedSection(QByteArrayView t) {
    if ((t.startsWith(';') || t.startsWith('#')) && !t.contains('\r')) {
        // A comment, written by hand (the writer makes none), may hold brackets in its text; it
        // is a section line only with its mark put before the "[" or in its place.
        const QByteArrayView rest = t.sliced(1).trimmed();
        return rest.startsWith('[') || (rest.contains(']') && !rest.contains('['));
    }
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0) return bracketOutsideQuotes(t);
    const QByteArrayView name = t.first(eq);
    const QByteArrayView value = t.sliced(eq + 1).trimmed();
    if (name.startsWith('[')) {
        // "[name=", "[na=me]", "[name]=next line", "[a0 =" against a value line that gained a
        // "[": the writer quotes every text, the empty one too, and the library takes a line
        // that opens with "[" for a section whatever follows.
        return name.contains(']') || isStoreSection(name.sliced(1)) || !value.startsWith('"');
    }
    qsizetype end = 0;  // where the value's text ends; an unclosed quote ends nowhere
    if (value.startsWith('"')) end = std::max<qsizetype>(quotedEnd(value, 0), 0);
    return bracketedTail(value.sliced(end), value.startsWith('"'));
}

// A line of the file as the check sees it.
struct CheckedLine {
    bool blank = false;
    bool goodSection = false;     // "[name]" of a section of the store
    bool damagedSection = false;  // holds a damaged section line for sure
    bool readable = true;         // read by the library for what it is
    QByteArrayView section;       // the name of a good section line
    const char* owner = nullptr;  // the section of the store its value name belongs to
};

CheckedLine checkLine(QByteArrayView text) {
    CheckedLine c;
    const QByteArrayView t = text.trimmed();
    c.blank = t.isEmpty();
    c.readable = readableLine(text);
    c.goodSection = goodSectionLine(t) && c.readable;
    if (c.goodSection) {
        c.section = t.sliced(1, t.size() - 2);
        return c;
    }
    c.damagedSection = !c.blank && holdsDamagedSection(t);
    if (const qsizetype eq = t.indexOf('='); c.readable && eq > 0)
        c.owner = SettingsSectionOf(QString::fromLatin1(t.first(eq).trimmed()));
    return c;
}

bool sameSection(const char* owner, QByteArrayView section) {
    return section.compare(QByteArrayView(owner), Qt::CaseInsensitive) == 0;
}

// Which lines of the file the library may read. Passed over: a line it would not read for what
// it is, and a section line damaged in any way with the values under it up to the next good
// section line, because those belong to no section we can name. A section line can be lost
// without a trace of it (deleted, its brackets gone, replaced by a line like a value's); the
// names tell then: each name belongs to one section, so values of another one below a section
// line, with none of its own after them, stand where a lost section line left them. A single
// name of another section among the section's own is a damaged value line and goes alone.
std::vector<bool> keptLines(const QList<QByteArray>& lines) {
    const auto n = static_cast<size_t>(lines.size());
    std::vector<CheckedLine> checked(n);
    std::vector<QByteArrayView> sectionOf(n);  // of the last good section line; empty before one
    QByteArrayView section;
    for (size_t i = 0; i < n; ++i) {
        QByteArrayView text = lines[static_cast<qsizetype>(i)];
        // An editor may put a byte order mark before the first line; the library skips it.
        if (i == 0 && text.startsWith(kByteOrderMark)) text = text.sliced(kByteOrderMark.size());
        checked[i] = checkLine(text);
        if (checked[i].goodSection) section = checked[i].section;
        sectionOf[i] = section;
    }
    // Whether a name of the line's own section, or of another, follows it before the next
    // section line, good or damaged.
    std::vector<bool> ownAfter(n), otherAfter(n);
    bool own = false, other = false;
    for (size_t i = n; i-- > 0;) {
        ownAfter[i] = own;
        otherAfter[i] = other;
        const CheckedLine& c = checked[i];
        if (c.goodSection || c.damagedSection) {
            own = other = false;
        } else if (c.owner) {
            (sameSection(c.owner, sectionOf[i]) ? own : other) = true;
        }
    }
    std::vector<bool> kept(n, true);
    bool sectionLost = false;
    for (size_t i = 0; i < n; ++i) {
        const CheckedLine& c = checked[i];
        if (c.goodSection) {
            sectionLost = false;
        } else if (c.damagedSection) {
            sectionLost = true;
            kept[i] = false;
        } else if (!c.blank) {
            const bool foreign = c.owner && !sameSection(c.owner, sectionOf[i]);
            if ((foreign || !c.readable) && !ownAfter[i] && (foreign || otherAfter[i]))
                sectionLost = true;
            // Comments too: the library reads a "#" line as a value, so one with an open quote
            // or a closing backslash would take the lines after it along.
            kept[i] = !sectionLost && c.readable && !foreign;
        }
    }
    return kept;
}

// A line as the user is shown it: a password's value left out, long lines cut.
QString shownLine(QByteArrayView line) {
    QString text = QString::fromUtf8(line.trimmed()).left(80);
    const qsizetype eq = text.indexOf(u'=');
    if (eq > 0 && text.left(eq).contains(QLatin1String("passw"), Qt::CaseInsensitive))
        text = text.left(eq + 1) + QStringLiteral("…");
    return text;
}
}  // namespace

TRegistryEx::TRegistryEx() {
    const QSettings userStore(QSettings::NativeFormat, QSettings::UserScope,
                              QStringLiteral("Talverk"), QStringLiteral("Vesmaro"));
    fileName_ = userStore.fileName();
    narrowToOwner(fileName_);
    // The file is checked line by line first; when a line cannot be read, the library reads a
    // copy without those lines (owner-only, as it holds the passwords).
    QByteArray bytes;
    if (QFile f(fileName_); f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    const std::vector<bool> kept = keptLines(lines);
    QByteArray keptBytes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (kept[static_cast<size_t>(i)])
            keptBytes += lines[i] + '\n';
        else
            unreadLines_ << QStringLiteral("%1: %2").arg(QString::number(i + 1),
                                                         shownLine(lines[i]));
    }
    QTemporaryDir cleanDir;
    std::unique_ptr<QSettings> cleaned;
    if (!unreadLines_.isEmpty() && cleanDir.isValid()) {
        const QString cleanName = cleanDir.filePath(QStringLiteral("settings.conf"));
        // A scratch copy, read once and removed with its folder: it needs no trip to the disk.
        QFile clean(cleanName);
        if (clean.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
            clean.write(keptBytes) == keptBytes.size() && clean.flush()) {
            clean.close();
            cleaned = std::make_unique<QSettings>(cleanName, QSettings::IniFormat);
        }
    }
    const QSettings& store = cleaned ? *cleaned : userStore;
    // A file that exists but cannot be read would be replaced by only the values written now.
    readable_ = userStore.status() != QSettings::AccessError;
    for (const QString& key : store.allKeys()) {
        const qsizetype slash = key.indexOf(u'/');
        const QVariant v = store.value(key);
        // A hand-edited file may hold a text with commas, which the library reads as a list.
        const QString text = v.typeId() == QMetaType::QStringList
                                 ? v.toStringList().join(QLatin1Char(','))
                                 : v.toString();
        values_.append(slash < 0 ? Value{QString(), key, text}
                                 : Value{key.left(slash), key.mid(slash + 1), text});
    }
}

TRegistryEx::~TRegistryEx() {
    // A write that failed has been reported; the same failure is not tried and told again.
    if (!failed_) Flush();
}

QString TRegistryEx::storedSection(const QString& section) const {
    for (const Value& v : values_)
        if (!v.section.isEmpty() && v.section.compare(section, Qt::CaseInsensitive) == 0)
            return v.section;
    return QString();
}

bool TRegistryEx::KeyExists(const QString& section) const {
    return !storedSection(section).isEmpty();
}

bool TRegistryEx::OpenKey(const QString& section, bool canCreate) {
    CloseKey();
    QString stored = storedSection(section);
    if (stored.isEmpty()) {
        if (!canCreate) return false;
        stored = section;
    }
    section_ = stored;
    open_ = true;
    return true;
}

void TRegistryEx::CloseKey() {
    section_.clear();
    open_ = false;
}

qsizetype TRegistryEx::find(const QString& name) const {
    if (!open_) return -1;
    for (qsizetype i = 0; i < values_.size(); ++i) {
        const Value& v = values_.at(i);
        if (v.section == section_ && v.name.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool TRegistryEx::ValueExists(const QString& name) const {
    return find(name) >= 0;
}

std::optional<QString> TRegistryEx::ReadRaw(const QString& name) const {
    const qsizetype at = find(name);
    if (at < 0) return std::nullopt;
    return values_.at(at).text;
}

void TRegistryEx::WriteString(const QString& name, const QString& value) {
    if (!open_) return;
    // One value per name: other spellings of it go, the writer's spelling stays.
    DeleteValue(name);
    values_.append(Value{section_, name, value});
    dirty_ = true;
}

void TRegistryEx::WriteInteger(const QString& name, int value) {
    WriteString(name, QString::number(value));
}

void TRegistryEx::WriteBool(const QString& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

void TRegistryEx::DeleteValue(const QString& name) {
    for (qsizetype at = find(name); at >= 0; at = find(name)) {
        values_.remove(at);
        dirty_ = true;
    }
}

QByteArray TRegistryEx::FileText(const QList<std::pair<QString, QString>>& values) {
    // Values outside any section belong to the library's "General" section; a section of that
    // very name is written as "%General".
    QMap<QString, QList<std::pair<QString, QString>>> sections;
    for (const auto& [key, text] : values) {
        const qsizetype slash = key.indexOf(u'/');
        if (slash < 0)
            sections[QString()].append({key, text});
        else
            sections[key.left(slash)].append({key.mid(slash + 1), text});
    }
    QByteArray out;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!out.isEmpty()) out += '\n';
        out += '[';
        if (it.key().isEmpty())
            out += "General";
        else if (it.key() == u"General")
            out += "%General";
        else
            appendName(out, it.key());
        out += "]\n";
        for (const auto& [name, text] : it.value()) {
            appendName(out, name);
            out += '=';
            appendText(out, text);
            out += '\n';
        }
    }
    return out;
}

QString TRegistryEx::DamagedCopyName() const {
    return fileName_ + QStringLiteral(".beschaedigt");
}

bool TRegistryEx::Flush() {
    if (!dirty_) return true;
    failed_ = true;
    if (!readable_) {
        LogEvent(QStringLiteral("Einstellungsdatei %1 nicht lesbar, nicht überschrieben")
                     .arg(fileName_));
        return false;
    }
    // What could not be read is not lost for good: the user can still mend the old file.
    if (!unreadLines_.isEmpty() && !damagedKept_ && QFileInfo::exists(fileName_)) {
        if (!CopyWholeFile(fileName_, DamagedCopyName(), FileMode::OwnerOnly)) return false;
        damagedKept_ = true;
    }
    QList<std::pair<QString, QString>> values;
    for (const Value& v : values_)
        values.append({v.section.isEmpty() ? v.name : v.section + u'/' + v.name, v.text});
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    if (!WriteWholeFile(fileName_, FileText(values), FileMode::OwnerOnly)) return false;
    dirty_ = false;
    failed_ = false;
    return true;
}

QString TRegistryEx::FileName() const {
    return fileName_;
}

void LogBadSetting(const QString& section, const QString& name, const QString& text) {
    LogEvent(
        QStringLiteral("Ungültiger Wert der Einstellung %1\\%2: \"%3\" - Vorgabewert verwendet")
            .arg(section, name, text));
}

std::optional<int> ParseStoredInteger(const QString& text) {
    int value = 0;
    if (!TryStrToInt(text.trimmed(), value)) return std::nullopt;
    return value;
}

QString ReadStringDef(const TRegistryEx& reg, const QString& name, const QString& def) {
    return reg.ReadRaw(name).value_or(def);
}

int ReadIntegerDef(const TRegistryEx& reg, const QString& name, int def) {
    const std::optional<QString> raw = reg.ReadRaw(name);
    if (!raw) return def;
    if (std::optional<int> v = ParseStoredInteger(*raw)) return *v;
    LogBadSetting(reg.CurrentKey(), name, *raw);
    return def;
}

bool ReadBoolDef(const TRegistryEx& reg, const QString& name, bool def) {
    const std::optional<QString> raw = reg.ReadRaw(name);
    if (!raw) return def;
    if (std::optional<int> v = ParseStoredInteger(*raw)) return *v != 0;
    // Written by hand or by an older tool as a word.
    if (raw->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (raw->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    LogBadSetting(reg.CurrentKey(), name, *raw);
    return def;
}
