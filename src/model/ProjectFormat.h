// The byte-level form of the project file: header, line key, the two scrambling transforms of
// the current and the old version, and the splitting of a file into lines.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QIODevice;

namespace ProjectFormat {

// The byte order mark an editor may put before a file's first line.
inline constexpr QByteArrayView kUtf8Mark = "\xEF\xBB\xBF";
// The text of a line an editor saved behind that mark, where it is valid UTF-8; nothing where it
// is not (the editor kept a Windows-1252 file's bytes).
std::optional<QString> EditedUtf8Line(QByteArrayView line);

// The current header tag and the two old ones that are still read.
inline constexpr char kHeaderTag[] = "@V=TLK20";
inline constexpr char kOldTags[2][7] = {"TLK110", "ZBK110"};

struct Header {
    bool scrambled = false;  // the first line did not start with "@"
    int version = 20;        // 20 current, 110 old
    unsigned char key = 0;   // line key of a current file; 0 changes nothing
    bool endsInP = false;    // old files: a header ending in "P" keeps "InputExec" as it is
    // A byte order mark stood before a plain header: an editor saved the file, most likely as
    // UTF-8, so a line that is valid UTF-8 is read as such (the program writes Windows-1252).
    bool utf8 = false;
};

// A fresh line key for one save: a byte with its highest bit set.
unsigned char DrawLineKey();
// The written header: "." + tag + filler + key character + filler (no line end).
QByteArray BuildHeader(unsigned char key);
// The first line as read; a byte order mark before it is skipped.
Header ParseHeader(const QByteArray& firstLine);

// XOR with the key, except where the character or its image would be a control character; its
// own inverse, so the same call scrambles and unscrambles.
void ScrambleLine(QByteArray& line, unsigned char key);
void ScrambleBytes(char* data, qsizetype size, unsigned char key);
// The same from `from` into `to` (which may be `from`).
void ScrambleBytes(const char* from, char* to, qsizetype size, unsigned char key);
// Undoes the scrambling of the header's version in place.
void UnscrambleProjectLine(QByteArray& line, const Header& header);
// The same from the line as read into `out`, in one pass over its bytes.
void UnscrambleProjectLine(QByteArrayView raw, QByteArray& out, const Header& header);
// The same into `room`, which only grows: a load reads a million lines through it without a call
// to size it for each. The line is the view returned, valid up to the next call.
QByteArrayView UnscrambleProjectLineInto(QByteArrayView raw, QByteArray& room,
                                         const Header& header);
// The decoded password of an old-version "@XTP" value.
QByteArray UnscrambleOldPassword(const QByteArray& stored);
// The inverse of UnscrambleOldPassword and of the old line shift; old files are only read, but
// tests build such files with these.
QByteArray ScrambleOldPassword(const QByteArray& plain);
void ScrambleOldLine(QByteArray& line);

// Splits file bytes at CR LF, LF or a lone CR; a final line end yields no empty last line.
QList<QByteArray> SplitLines(const QByteArray& bytes);
// The same as views into `bytes`, which must outlive them.
QList<QByteArrayView> SplitLineViews(const QByteArray& bytes);
// The same lines one after another, without a list of them: a large project has a million.
class TLineCursor {
public:
    explicit TLineCursor(QByteArrayView bytes) : bytes_(bytes) {}
    // The next line, false after the last.
    bool Next(QByteArrayView& line);

private:
    QByteArrayView bytes_;
    qsizetype pos_ = 0;
};

// The same lines read from a device chunk by chunk, so that a large file is never held whole
// (fresh memory for all of it costs more than reading it). A line stays valid until the next
// call. A read error ends the lines as the end of the file would.
class TDeviceLines {
public:
    explicit TDeviceLines(QIODevice& device, qsizetype chunkSize = 256 * 1024);
    bool Next(QByteArrayView& line);

private:
    bool readMore();

    QIODevice& device_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    qsizetype end_ = 0;
    bool atEnd_ = false;
};

}  // namespace ProjectFormat
