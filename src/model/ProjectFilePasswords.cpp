// The password lines of a project file as the reader takes them: the block of eight lines after
// the views read by place, so that a line whose key one damaged byte changed still reaches its
// slot, or else line by line by key; a damaged line is told as a note. The writer's side is
// writePasswords (ProjectFileWriter.cpp); the other lines are read in ProjectFileReader.cpp.
#include <algorithm>
#include <optional>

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

// The place in the block that a well-formed password line names; -1 for any other line.
int passwordIndexOf(QByteArrayView line) {
    for (int i = 0; i < kPasswordLines; ++i)
        if (line.startsWith(passwordKey(i))) return i;
    return -1;
}

// Whether `line` begins with `key` but for at most one byte.
bool nearlyStartsWith(QByteArrayView line, QByteArrayView key) {
    if (line.size() < key.size()) return false;
    int differ = 0;
    for (qsizetype i = 0; i < key.size(); ++i) differ += line[i] != key[i];
    return differ <= 1;
}

// Where the value of a line that stands for `key` begins: the key with one byte changed, or
// without its "@" (a damaged byte that became a line end split it off). Nothing for a line that
// does not stand for the key.
std::optional<qsizetype> valueStart(QByteArrayView line, QByteArrayView key) {
    if (nearlyStartsWith(line, key)) return key.size();
    if (!line.startsWith('@') && line.startsWith(key.sliced(1))) return key.size() - 1;
    return std::nullopt;
}

bool resemblesPasswordLine(QByteArrayView line) {
    if (line.startsWith("@XT")) return true;
    for (int i = 0; i < kPasswordLines; ++i)
        if (valueStart(line, passwordKey(i))) return true;
    return false;
}

// A password line as the messages show it: its key, never the password.
QString shownPasswordLine(QByteArrayView line) {
    return decodeLine(line.first(std::min<qsizetype>(line.size(), 6))) + u'…';
}

constexpr char kPasswordRead[] = "Zeile %1 (%2) wurde als %3 von „%4“ gelesen.";
constexpr char kPasswordWord[] = "Kennwort";
constexpr char kMaskWord[] = "Sperre";
constexpr char kMaskUnreadable[] =
    "Zeile %1 (%2): die Sperre von „%3“ ist unlesbar; sie sperrt nun alles.";
constexpr char kPasswordUnreadable[] = "Zeile %1 (%2) ist unlesbar und wurde übersprungen.";

}  // namespace

bool ProjectReader::passwordLine(QByteArrayView whole, int lineNo) {
    if (passwordBlockOpen_) {
        // Before the block come "@InitSt" and the views; a block of eight, or any other tag,
        // ends it.
        if (passwordBlock_.size() < kPasswordLines && resemblesPasswordLine(whole)) {
            passwordBlock_.append({lineNo, whole.toByteArray()});
            return true;
        }
        if (passwordBlock_.size() < kPasswordLines &&
            (!whole.startsWith('@') || whole.startsWith("@Init")))
            return false;
        finishPasswords();
    }
    if (!whole.startsWith("@XT")) return false;
    readPasswordByKey({lineNo, whole.toByteArray()});
    return true;
}

void ProjectReader::finishPasswords() {
    if (!passwordBlockOpen_) return;
    passwordBlockOpen_ = false;
    readPasswordBlock();
}

// The block as the writer writes it, eight lines of which at most one is not where its key says
// (damaged), is read by place. Any other block (lines lost or doubled, a file of the old version,
// one written by hand) is read line by line by each line's own key.
void ProjectReader::readPasswordBlock() {
    int misplaced = 0;
    for (int i = 0; i < passwordBlock_.size(); ++i)
        misplaced += passwordIndexOf(passwordBlock_[i].bytes) != i;
    if (checksStarts() && passwordBlock_.size() == kPasswordLines && misplaced <= 1) {
        for (int i = 0; i < kPasswordLines; ++i) {
            const StoredPasswordLine& line = passwordBlock_[i];
            if (const auto at = valueStart(line.bytes, passwordKey(i)))
                readPasswordValue(line, i, *at, passwordIndexOf(line.bytes) != i);
            else
                passwordNotes_ << QString::fromUtf8(kPasswordUnreadable)
                                      .arg(QString::number(line.lineNo),
                                           shownPasswordLine(line.bytes));
        }
    } else {
        for (const StoredPasswordLine& line : std::as_const(passwordBlock_))
            readPasswordByKey(line);
    }
    passwordBlock_.clear();
}

void ProjectReader::readPasswordByKey(const StoredPasswordLine& line) {
    const int index = passwordIndexOf(line.bytes);
    if (index >= 0) return readPasswordValue(line, index, 6, false);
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

// The value of password line `index` (slot index / 2, a mask when odd) from `valueAt` on; a mask
// that cannot be read counts as set, so that a damaged line never opens what was locked.
void ProjectReader::readPasswordValue(const StoredPasswordLine& line, int index, qsizetype valueAt,
                                      bool damaged) {
    const int slot = index / 2;
    QByteArrayView value = QByteArrayView(line.bytes).sliced(std::min(valueAt, line.bytes.size()));
    const QString shown = shownPasswordLine(line.bytes);
    if (index % 2 == 0) {
        QString text = decodeLine(value.first(std::min<qsizetype>(value.size(), 255)));
        if (header_.version == 110)
            text = FromAnsi(ProjectFormat::UnscrambleOldPassword(ToAnsi(text)));
        EinstData.UserPassword[slot] = text.left(kPasswordLength);
    } else {
        while (!value.isEmpty() && static_cast<unsigned char>(value.back()) <= 32) value.chop(1);
        int mask = 0;
        if (!TryStrToInt(decodeLine(value), mask)) {
            EinstData.UserMask[slot] = static_cast<int32_t>(Rights::Everything);
            passwordNotes_ << QString::fromUtf8(kMaskUnreadable)
                                  .arg(QString::number(line.lineNo), shown, PasswordSlotName(slot));
            return;
        }
        EinstData.UserMask[slot] = mask;
    }
    if (damaged)
        passwordNotes_ << QString::fromUtf8(kPasswordRead)
                              .arg(QString::number(line.lineNo), shown,
                                   QString::fromUtf8(index % 2 ? kMaskWord : kPasswordWord),
                                   PasswordSlotName(slot));
}

}  // namespace ProjectFileDetail
