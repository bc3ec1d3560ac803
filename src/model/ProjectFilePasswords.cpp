// The password lines of a project file as the reader takes them: by place in the block after the
// views or by key, joined, split and lost lines included, never lowering the protection nor
// showing a password. The writer's side is writePasswords (ProjectFileWriter.cpp).
#include <algorithm>
#include <optional>
#include <utility>

#include "model/Password.h"
#include "model/ProjectFileKeys.h"
#include "model/ProjectFileReader.h"
#include "model/Settings.h"

namespace ProjectFileDetail {
namespace {

// The writer puts the password lines in a fixed order (see passwordKey). A line's place in that
// block names its slot and kind, so a line whose key one damaged byte changed ("@XTPX=",
// "@XTPB=" in slot A's place, "#XTPA=") is still read where it belongs: the protection that can
// be read stays, and the next save does not lose it.

// The password line that `line` begins with, by its exact key; -1 for any other line.
int passwordIndexOf(QByteArrayView line) {
    if (line.size() < 6 || !line.startsWith("@XT") || line[5] != '=') return -1;
    const int slot = line[4] - 'A';
    if (slot < 0 || slot >= kPasswordSlots) return -1;
    if (line[3] == 'P') return 2 * slot;
    if (line[3] == 'C') return 2 * slot + 1;
    return -1;
}

// A damaged line end leaves a byte in front of the next line ("\v@XTCA=255" after a line feed
// that became 0x0B): the line behind it is whole.
int strayLeadIndexOf(QByteArrayView line) {
    if (line.size() < 7 || line.startsWith('@')) return -1;
    return passwordIndexOf(line.sliced(1));
}

// The password line a stored line stands for by its key, a stray byte before it allowed.
int keyedIndexOf(QByteArrayView line) {
    const int index = passwordIndexOf(line);
    return index >= 0 ? index : strayLeadIndexOf(line);
}

// Whether `line` begins with `key` but for at most one byte.
bool nearlyStartsWith(QByteArrayView line, QByteArrayView key) {
    if (line.size() < key.size()) return false;
    int differ = 0;
    for (qsizetype i = 0; i < key.size(); ++i) differ += line[i] != key[i];
    return differ <= 1;
}

// Where the value of a line that stands for `key` begins: the key with one byte changed, without
// its "@" (a damaged byte that became a line end split it off), or behind a stray byte. Nothing
// for a line that does not stand for the key.
std::optional<qsizetype> valueStart(QByteArrayView line, QByteArrayView key) {
    if (nearlyStartsWith(line, key)) return key.size();
    if (!line.startsWith('@') && line.startsWith(key.sliced(1))) return key.size() - 1;
    if (line.size() > key.size() && !line.startsWith('@') && line.sliced(1).startsWith(key))
        return key.size() + 1;
    return std::nullopt;
}

bool resemblesPasswordLine(QByteArrayView line) {
    if (line.startsWith("@XT")) return true;
    for (int i = 0; i < kPasswordLines; ++i)
        if (valueStart(line, passwordKey(i))) return true;
    return false;
}

// The start of a password line that a line end split within its key ("@X", "@XTP", "@XTPA"): its
// rest stands on the next line.
bool passwordKeyHead(QByteArrayView line) {
    if (line.size() < 2 || line.size() >= 6) return false;
    for (int i = 0; i < kPasswordLines; ++i)
        if (QByteArrayView(passwordKey(i)).startsWith(line)) return true;
    return false;
}

// Where the value of a password line begins, its key perhaps damaged.
qsizetype guessedValueStart(QByteArrayView line) {
    if (passwordIndexOf(line) >= 0) return 6;
    if (strayLeadIndexOf(line) >= 0) return 7;
    const qsizetype eq = line.indexOf('=');
    if (eq >= 0 && eq <= 6) return eq + 1;
    return std::min<qsizetype>(line.size(), 6);
}

// Where a password line whose line end was lost holds the next password line; -1 for none. A
// mask holds digits only; a password at most 10 characters, so in a longer value the next line
// starts at a key within the first 10 characters (a password may itself hold "@XTCA="): the last
// that is this password's own mask line, the line the writer puts after it ("x@XTCC=96@XTPD=Dd"
// is "x" and its mask, which holds the next password), or else the last, or else the first.
qsizetype heldPasswordLineAt(QByteArrayView line, qsizetype valueAt, bool mask) {
    if (!mask && line.size() - valueAt <= kPasswordLength) return -1;
    const int own = keyedIndexOf(line);
    qsizetype first = -1;
    qsizetype lastWithin = -1;
    qsizetype ownMaskWithin = -1;
    for (qsizetype at = line.indexOf("@XT", valueAt); at >= 0; at = line.indexOf("@XT", at + 1)) {
        const int index = passwordIndexOf(line.sliced(at));
        if (index < 0) continue;
        if (mask) return at;
        if (first < 0) first = at;
        if (at - valueAt > kPasswordLength) continue;
        lastWithin = at;
        if (own >= 0 && index == own + 1) ownMaskWithin = at;
    }
    return ownMaskWithin >= 0 ? ownMaskWithin : lastWithin >= 0 ? lastWithin : first;
}

// Where a password line whose value is no longer than a password holds a password line's key
// ("@XTPC=x@XTCC=96", "@XTPB=@XTCB=16"); -1 for none. A lost line end leaves that as well as a
// user who chose such a password: the line after it tells (settleShortJoins). Two keys never fit.
qsizetype keyInShortPassword(QByteArrayView line, qsizetype valueAt) {
    if (line.size() - valueAt > kPasswordLength) return -1;
    for (qsizetype at = line.indexOf("@XT", valueAt); at >= 0; at = line.indexOf("@XT", at + 1))
        if (passwordIndexOf(line.sliced(at)) >= 0) return at;
    return -1;
}

// The tags the writer puts after the password lines, and the others a file may hold there: a
// line so begun is never the rest of a password line.
bool startsKnownTag(QByteArrayView line) {
    for (const char* tag :
         {"@Object", "@ContObj", "@Init", "@Module", "@ModNext", "@Device", "@Plan", "@UsrBMPDefs",
          "@AnwSimStr", "@MakroTimes", "@Debug", "@DebVars", "@ExtTransList", "@C", "@E"})
        if (line.startsWith(tag)) return true;
    return false;
}

// Where a mask line whose line end was lost holds the tag line after the password block
// ("@XTCD=-1@Object=Heizung"); -1 for none.
qsizetype heldTagAt(QByteArrayView line, qsizetype valueAt) {
    const qsizetype at = line.indexOf('@', valueAt);
    if (at <= valueAt || !startsKnownTag(line.sliced(at))) return -1;
    for (const char c : line.sliced(valueAt, at - valueAt))
        if (!(c >= '0' && c <= '9') && c != '-') return -1;
    return at;
}

// Where the view section may hold the first password line after its own text: behind the colour
// of a view line, or behind "@InitSt" when there are no views.
qsizetype heldByViewsAt(QByteArrayView whole) {
    qsizetype from = -1;
    if (whole.startsWith("@Init")) {
        from = 5;
    } else if (whole.size() > 1 && whole.sliced(1).startsWith("View=")) {
        const qsizetype first = whole.indexOf(';');
        const qsizetype second = first < 0 ? -1 : whole.indexOf(';', first + 1);
        if (second < 0) return -1;
        from = second + 1;
    } else {
        return -1;
    }
    for (qsizetype at = whole.indexOf("@XT", from); at >= 0; at = whole.indexOf("@XT", at + 1))
        if (passwordIndexOf(whole.sliced(at)) >= 0) return at;
    return -1;
}

bool allDigits(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool holdsControlBytes(QByteArrayView bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32; });
}

// A password line as the messages show it: its key, never the password. The key ends at its "=";
// a line without one near its start shows only "@XT".
QString shownPasswordLine(QByteArrayView line) {
    const qsizetype eq = line.indexOf('=');
    const qsizetype shown = eq >= 0 && eq <= 6
                                ? eq + 1
                                : std::min<qsizetype>(line.size(), line.startsWith('@') ? 3 : 0);
    QString key;
    for (const char c : line.first(shown))
        if (static_cast<unsigned char>(c) >= 32) key += QChar::fromLatin1(c);
    return key + u'…';
}

// A line a password line held, by its key: a password line's as above, a tag's up to its "=".
QString shownHeldLine(QByteArrayView line) {
    if (!line.startsWith("@XT") && startsKnownTag(line)) {
        const qsizetype eq = line.indexOf('=');
        return QString::fromLatin1(eq < 0 ? line : line.first(eq + 1)) + u'…';
    }
    return shownPasswordLine(line);
}

constexpr char kPasswordUnreadable[] = "Zeile %1 (%2) ist unlesbar und wurde übersprungen.";
constexpr char kPasswordJoined[] =
    "Zeile %1 enthielt auch die nächste Zeile (%2); beide wurden gelesen.";
}  // namespace

bool ProjectReader::passwordLine(QByteArray& whole, int lineNo) {
    if (passwordRest(whole, lineNo)) return true;
    if (passwordBlockOpen_) {
        // Before the block come "@InitSt" and the views; the last of them may hold the first
        // password line, when the line end between them was lost.
        if (passwordBlock_.isEmpty() && checksStarts()) {
            if (const qsizetype at = heldByViewsAt(whole); at > 0) {
                const QByteArray held = whole.sliced(at);
                whole.truncate(at);
                passwordNotes_ << QString::fromUtf8(kPasswordJoined)
                                      .arg(QString::number(lineNo), shownPasswordLine(held));
                gatherPassword(held, lineNo, true);
                return false;
            }
        }
        // A block of eight, or any other tag, ends it.
        if (passwordBlock_.size() < kPasswordLines &&
            (resemblesPasswordLine(whole) || (checksStarts() && passwordKeyHead(whole)))) {
            whole = gatherPassword(whole, lineNo, true);
            return whole.isEmpty();
        }
        if (passwordBlock_.size() < kPasswordLines &&
            (!whole.startsWith('@') || whole.startsWith("@Init")))
            return false;
        passwordBlockOpen_ = false;
        readPasswordBlock();
    }
    if (!whole.startsWith("@XT")) return false;
    whole = gatherPassword(whole, lineNo, false);
    return whole.isEmpty();
}

// Stores a password line, or the lines it holds when line ends were lost; gives back what of it is
// not a password line (the tag after the block), for the reader.
QByteArray ProjectReader::gatherPassword(QByteArray line, int lineNo, bool inBlock) {
    QList<StoredPasswordLine>& lines = inBlock ? passwordBlock_ : passwordLater_;
    QByteArray rest;
    for (;;) {
        qsizetype held = -1;
        qsizetype keyInValue = -1;
        if (checksStarts()) {
            const qsizetype valueAt = guessedValueStart(line);
            const bool mask = valueAt >= 3 && line[valueAt - 3] == 'C';
            held = heldPasswordLineAt(line, valueAt, mask);
            if (held < 0 && !mask) keyInValue = keyInShortPassword(line, valueAt);
            if (held < 0 && mask) {
                if (const qsizetype tag = heldTagAt(line, valueAt); tag > 0) {
                    rest = line.sliced(tag);
                    line.truncate(tag);
                }
            }
        }
        const QByteArray next = held > 0 ? line.sliced(held) : QByteArray();
        if (held > 0) line.truncate(held);
        if (passwordIndexOf(line) >= 0) passwordKeyed_ = true;
        lines.append({lineNo, line, 0, std::max<qsizetype>(keyInValue, 0), passwordRaw_.size()});
        passwordRaw_ << line;
        if (held <= 0) break;
        passwordNotes_ << QString::fromUtf8(kPasswordJoined)
                              .arg(QString::number(lineNo), shownPasswordLine(next));
        line = next;
    }
    lastInBlock_ = inBlock;
    afterPassword_ = rest.isEmpty() && checksStarts();
    if (!rest.isEmpty()) {
        passwordNotes_
            << QString::fromUtf8(kPasswordJoined).arg(QString::number(lineNo), shownHeldLine(rest));
        // The tag ends the block as its own line would have.
        if (inBlock && passwordBlockOpen_) {
            passwordBlockOpen_ = false;
            readPasswordBlock();
        }
    }
    return rest;
}

// A password line holding a key in its short value was two lines joined only when that key names
// the line the writer puts right after it, its own mask, and the file's next line is not that
// line: a password the user chose as "x@XTCC=96" in slot C is followed by its own mask line, one
// chosen as "@XTPB=" in slot A names no mask, while "@XTPC=x" joined with its mask is followed by
// the next slot's line, or by none. Split, the two lines are read as the writer wrote them, and
// the join is told.
void ProjectReader::settleShortJoins(QList<StoredPasswordLine>& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        StoredPasswordLine& line = lines[i];
        const qsizetype at = line.keyInValueAt;
        if (at <= 0) continue;
        line.keyInValueAt = 0;
        QByteArray held = line.bytes.sliced(at);
        const int own = keyedIndexOf(line.bytes);
        const int heldIndex = passwordIndexOf(held);
        // The line the held one would be; a line whose own key is damaged names none.
        const int expected = own >= 0 ? own + 1 : heldIndex;
        const int next = i + 1 < lines.size() ? keyedIndexOf(lines[i + 1].bytes) : -1;
        if (heldIndex != expected || next == expected) continue;
        line.bytes.truncate(at);
        const qsizetype rawAt = line.rawAt;
        // The rest a line end split off belongs to the held line, which ended the joined one.
        const int restAt = std::exchange(line.restAt, 0);
        const int lineNo = line.lineNo;
        for (QList<StoredPasswordLine>* list : {&passwordBlock_, &passwordLater_})
            for (StoredPasswordLine& other : *list)
                if (other.rawAt > rawAt) ++other.rawAt;
        passwordRaw_[rawAt] = lines[i].bytes;
        passwordRaw_.insert(rawAt + 1, held);
        passwordNotes_ << QString::fromUtf8(kPasswordJoined)
                              .arg(QString::number(lineNo), shownPasswordLine(held));
        lines.insert(i + 1, {lineNo, std::move(held), restAt, 0, rawAt + 1});
        ++i;
    }
}

// The rest of a password line that a line end split: it is never read as a line of its own, nor
// shown, as it holds the password's end. True when `whole` is one.
bool ProjectReader::passwordRest(QByteArrayView whole, int lineNo) {
    constexpr char kPasswordRestRead[] =
        "Zeile %1 (%2) ist geteilt; sie wurde mit ihrem Rest aus Zeile %3 gelesen.";
    if (emptyAfterPassword_ > 0) {
        // An empty line, then a line without its first character: the empty line was that
        // character turned into a line end. Else it ended the password line before its end.
        const int empty = emptyAfterPassword_;
        emptyAfterPassword_ = 0;
        if (whole.isEmpty() || whole.startsWith('@') || whole.startsWith(' ')) {
            QList<StoredPasswordLine>& lines = lastInBlock_ ? passwordBlock_ : passwordLater_;
            if (!lines.isEmpty() && lines.back().restAt == 0) lines.back().restAt = empty;
        }
    }
    if (!afterPassword_) return false;
    afterPassword_ = false;
    QList<StoredPasswordLine>& lines = lastInBlock_ ? passwordBlock_ : passwordLater_;
    if (lines.isEmpty()) return false;
    StoredPasswordLine& last = lines.back();
    if (whole.isEmpty()) {
        emptyAfterPassword_ = lineNo;
        passwordRaw_ << QByteArray();
        return true;
    }
    if (resemblesPasswordLine(whole) || startsKnownTag(whole) || whole.size() > kPasswordLength + 6)
        return false;
    const bool keyHead = last.bytes.size() < 6;
    const qsizetype valueAt = guessedValueStart(last.bytes);
    const bool mask = !keyHead && valueAt >= 3 && last.bytes[valueAt - 3] == 'C';
    // A mask's rest is the rest of its number; anything else after it is a line of its own.
    if (mask && !allDigits(whole)) return false;
    passwordRaw_ << whole.toByteArray();
    last.restAt = lineNo;
    // Split within its key, the line lost no byte when its two parts give the key again: its
    // value stands whole on the second.
    if (keyHead && passwordIndexOf(last.bytes + whole.toByteArray()) >= 0) {
        last.bytes += whole;
        passwordKeyed_ = true;
        passwordNotes_ << QString::fromUtf8(kPasswordRestRead)
                              .arg(QString::number(last.lineNo), shownPasswordLine(last.bytes),
                                   QString::number(lineNo));
        last.restAt = -lineNo;  // read whole
    }
    return true;
}

void ProjectReader::finishPasswords() {
    if (passwordsRead_) return;
    passwordsRead_ = true;
    if (emptyAfterPassword_ > 0) {
        // The last line of the file was an empty one after a password line.
        QList<StoredPasswordLine>& lines = lastInBlock_ ? passwordBlock_ : passwordLater_;
        if (!lines.isEmpty() && lines.back().restAt == 0) lines.back().restAt = emptyAfterPassword_;
        emptyAfterPassword_ = 0;
    }
    if (passwordBlockOpen_) {
        passwordBlockOpen_ = false;
        readPasswordBlock();
    }
    settleShortJoins(passwordLater_);
    for (const StoredPasswordLine& line : std::as_const(passwordLater_)) readPasswordByKey(line);
    passwordLater_.clear();
    // The writer writes all eight lines or none: where a file has them, a line that is not there
    // was lost, and what it held cannot be read.
    if (checksStarts() && passwordKeyed_)
        for (int i = 0; i < kPasswordLines; ++i)
            if (passwordGot_[i] == PasswordGot::Nothing) passwordUnreadable(nullptr, i);
    bool anyUnreadable = false;
    for (int i = 0; i < kPasswordLines; ++i) {
        if (passwordGot_[i] != PasswordGot::Unreadable) continue;
        anyUnreadable = true;
        const int slot = i / 2;
        if (i % 2)
            EinstData.UserMask[slot] = static_cast<int32_t>(Rights::Everything);
        else
            EinstData.UserPassword[slot] = slot == 0 ? kUnreadablePassword : QString();
    }
    // A master password that cannot be read still protects: its mask, in effect at start-up,
    // locks everything.
    if (passwordGot_[0] == PasswordGot::Unreadable)
        EinstData.UserMask[0] = static_cast<int32_t>(Rights::Everything);
    if (anyUnreadable) {
        EinstData.UserPasswordLines = passwordRaw_;
        EinstData.UserPasswordLinesGave = SavedPasswordValues();
    }
}

// The block as the writer writes it, eight lines of which at most one is not where its key says
// (damaged), is read by place. Any other block (lines lost or doubled, a file of the old version,
// one written by hand) is read line by line by each line's own key.
void ProjectReader::readPasswordBlock() {
    settleShortJoins(passwordBlock_);
    int misplaced = 0;
    for (int i = 0; i < passwordBlock_.size(); ++i)
        misplaced += passwordIndexOf(passwordBlock_[i].bytes) != i;
    if (checksStarts() && passwordBlock_.size() == kPasswordLines && misplaced <= 1) {
        for (int i = 0; i < kPasswordLines; ++i) {
            const StoredPasswordLine& line = passwordBlock_[i];
            if (const auto at = valueStart(line.bytes, passwordKey(i))) {
                readPasswordValue(line, i, *at, passwordIndexOf(line.bytes) != i);
            } else {
                passwordNotes_ << QString::fromUtf8(kPasswordUnreadable)
                                      .arg(QString::number(line.lineNo),
                                           shownPasswordLine(line.bytes));
                passwordGot_[i] = PasswordGot::Unreadable;
            }
        }
    } else {
        for (const StoredPasswordLine& line : std::as_const(passwordBlock_))
            readPasswordByKey(line);
    }
    passwordBlock_.clear();
}

void ProjectReader::readPasswordByKey(const StoredPasswordLine& line) {
    if (const int index = passwordIndexOf(line.bytes); index >= 0)
        return readPasswordValue(line, index, 6, false);
    if (checksStarts())
        if (const int index = strayLeadIndexOf(line.bytes); index >= 0)
            return readPasswordValue(line, index, 7, true);
    // Files of the old version take any other "@XT" line with a slot's letter as its mask.
    const QByteArrayView bytes(line.bytes);
    const qsizetype eq = bytes.indexOf('=');
    if (header_.version == 110 && bytes.startsWith("@XT") && bytes.size() > 4 && eq >= 0) {
        const int slot = static_cast<unsigned char>(bytes[4]) - 'A';
        const bool isPassword = bytes[3] == 'P';
        if (slot >= 0 && slot < kPasswordSlots)
            return readPasswordValue(line, 2 * slot + (isPassword ? 0 : 1), eq + 1, false);
    }
    passwordNotes_ << QString::fromUtf8(kPasswordUnreadable)
                          .arg(QString::number(line.lineNo), shownPasswordLine(line.bytes));
}

// The value of password line `index` (slot index / 2, a mask when odd) from `valueAt` on. A value
// that cannot be read whole (cut by a line end, a byte no password or number holds, a password
// longer than the writer writes) is unreadable: it locks, see finishPasswords.
void ProjectReader::readPasswordValue(const StoredPasswordLine& line, int index, qsizetype valueAt,
                                      bool damaged) {
    constexpr char kPasswordRead[] = "Zeile %1 (%2) wurde als %3 von „%4“ gelesen.";
    constexpr char kPasswordWord[] = "Kennwort";
    constexpr char kMaskWord[] = "Sperre";
    const int slot = index / 2;
    QByteArrayView value = QByteArrayView(line.bytes).sliced(std::min(valueAt, line.bytes.size()));
    if (line.restAt > 0) return passwordUnreadable(&line, index);
    if (index % 2 == 0) {
        if (checksStarts() && (holdsControlBytes(value) || value.size() > kPasswordLength))
            return passwordUnreadable(&line, index);
        QString text = decodeLine(value.first(std::min<qsizetype>(value.size(), 255)));
        if (header_.version == 110)
            text = FromAnsi(ProjectFormat::UnscrambleOldPassword(ToAnsi(text)));
        EinstData.UserPassword[slot] = text.left(kPasswordLength);
    } else {
        // Old files may end a line with a control byte; this version writes none.
        const int trailing = checksStarts() ? 32 : 33;
        while (!value.isEmpty() && static_cast<unsigned char>(value.back()) < trailing)
            value.chop(1);
        int mask = 0;
        if (!TryStrToInt(decodeLine(value), mask) || (checksStarts() && holdsControlBytes(value)))
            return passwordUnreadable(&line, index);
        EinstData.UserMask[slot] = mask;
    }
    passwordGot_[index] = PasswordGot::Value;
    if (damaged)
        passwordNotes_ << QString::fromUtf8(kPasswordRead)
                              .arg(QString::number(line.lineNo), shownPasswordLine(line.bytes),
                                   QString::fromUtf8(index % 2 ? kMaskWord : kPasswordWord),
                                   PasswordSlotName(slot));
}

// Password line `index` cannot be read whole (`line`) or is not there (nullptr): told by its key,
// with what it now means.
void ProjectReader::passwordUnreadable(const StoredPasswordLine* line, int index) {
    // What an unreadable line costs, behind the line that names it.
    constexpr char kLineNamed[] = "Zeile %1 (%2)";
    constexpr char kLineSplit[] = "Zeile %1 (%2) ist geteilt, ihr Rest steht in Zeile %3";
    constexpr char kLineMissing[] = "Die Zeile %1 fehlt";
    constexpr char kMaskLocks[] = ": die Sperre von „%1“ ist unlesbar; sie sperrt nun alles.";
    constexpr char kMasterLocks[] =
        ": das Kennwort von „%1“ ist unlesbar; der Kennwortschutz bleibt und sperrt nun alles.";
    constexpr char kSlotOpensNothing[] =
        ": das Kennwort von „%1“ ist unlesbar; es öffnet nun nichts mehr.";
    passwordGot_[index] = PasswordGot::Unreadable;
    const int slot = index / 2;
    QString text;
    if (!line)
        text = QString::fromUtf8(kLineMissing)
                   .arg(shownPasswordLine(QByteArrayView(passwordKey(index))));
    else if (line->restAt > 0)
        text = QString::fromUtf8(kLineSplit)
                   .arg(QString::number(line->lineNo), shownPasswordLine(line->bytes),
                        QString::number(line->restAt));
    else
        text = QString::fromUtf8(kLineNamed)
                   .arg(QString::number(line->lineNo), shownPasswordLine(line->bytes));
    const char* cost = index % 2 ? kMaskLocks : slot == 0 ? kMasterLocks : kSlotOpensNothing;
    passwordNotes_ << text + QString::fromUtf8(cost).arg(PasswordSlotName(slot));
}

}  // namespace ProjectFileDetail
