// Project file bytes: the header with its line key, the XOR line transform of current files and
// the shift and password transforms of version-110 files, and line splitting.
#include "model/ProjectFormat.h"

#include <QIODevice>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <algorithm>
#include <bit>
#include <cstring>

namespace ProjectFormat {
namespace {
// The key is drawn from A0..EF and stored as key + 10h, so the header's key character lies in
// B0..FF: never a control character, never a line end, never mistaken for a tag letter.
constexpr unsigned kKeyLow = 0xA0;
constexpr unsigned kKeyHigh = 0xEF;
constexpr unsigned kKeyOffset = 0x10;
// Filler characters around the key character: capital letters.
constexpr char kFillerLow = 'A';
constexpr char kFillerHigh = 'Z';
// Version 110: every byte after the header was raised by this amount.
constexpr unsigned kOldLineShift = 5;
// Version 110 passwords: each byte raised by the previous plain byte and this offset.
constexpr unsigned kOldPasswordOffset = 23;

char randomFiller() {
    return static_cast<char>(QRandomGenerator::global()->bounded(kFillerLow, kFillerHigh + 1));
}
}  // namespace

unsigned char DrawLineKey() {
    return static_cast<unsigned char>(QRandomGenerator::global()->bounded(kKeyLow, kKeyHigh + 1));
}

QByteArray BuildHeader(unsigned char key) {
    QByteArray h = QByteArray(".") + kHeaderTag;
    h += randomFiller();
    h += static_cast<char>((key + kKeyOffset) & 0xFF);
    h += randomFiller();
    return h;
}

std::optional<QString> EditedUtf8Line(QByteArrayView line) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(line);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

Header ParseHeader(const QByteArray& line) {
    Header h;
    // An editor may put a byte order mark before the header. Left there, it made a plain header
    // look scrambled, and every line was then unscrambled with a key taken from the header's end.
    const QByteArrayView firstLine = line.startsWith(kUtf8Mark)
                                         ? QByteArrayView(line).sliced(kUtf8Mark.size())
                                         : QByteArrayView(line);
    h.scrambled = !firstLine.startsWith('@');
    // A scrambled line holds bytes of every value, which no editor's UTF-8 would have kept: such
    // a file is read as the program wrote it.
    h.utf8 = firstLine.size() < line.size() && !h.scrambled;
    if (firstLine.contains(kOldTags[0]) || firstLine.contains(kOldTags[1])) {
        h.version = 110;
        h.endsInP = firstLine.endsWith('P');
    } else if (firstLine.contains(kHeaderTag + 3) && firstLine.size() >= 2) {
        const auto keyChar = static_cast<unsigned char>(firstLine.at(firstLine.size() - 2));
        h.key = static_cast<unsigned char>((keyChar - kKeyOffset) & 0xFF);
    }
    return h;
}

void ScrambleLine(QByteArray& line, unsigned char key) {
    ScrambleBytes(line.data(), line.size(), key);
}

void ScrambleBytes(char* p, qsizetype n, unsigned char key) {
    ScrambleBytes(p, p, n, key);
}

void ScrambleBytes(const char* from, char* to, qsizetype n, unsigned char key) {
    // A byte becomes its image (XOR with the key) when it and its image are both at least 32.
    // Sixteen bytes at a time where the compiler has vectors, then eight at a time in a word, where
    // a byte is at least 32 when one of its top three bits is set.
    using Bytes16 = unsigned char __attribute__((vector_size(16)));
    const Bytes16 keyBytes = Bytes16{} + key;
    const auto block = [&](qsizetype at) {
        Bytes16 v;
        memcpy(&v, from + at, 16);
        const auto both = (v >= 32) & ((v ^ keyBytes) >= 32);
        v ^= keyBytes & std::bit_cast<Bytes16>(both);
        memcpy(to + at, &v, 16);
    };
    constexpr quint64 kTop = 0x8080808080808080ull;
    const auto atLeast32 = [](quint64 v) {
        const quint64 u = v & 0xE0E0E0E0E0E0E0E0ull;
        return (u | ((u & 0x7F7F7F7F7F7F7F7Full) + 0x6060606060606060ull)) & kTop;
    };
    const quint64 keys = 0x0101010101010101ull * key;
    const auto word = [&](qsizetype at) {
        quint64 w;
        memcpy(&w, from + at, 8);
        const quint64 both = atLeast32(w) & atLeast32(w ^ keys);
        w ^= keys & ((both >> 7) * 0xFF);
        memcpy(to + at, &w, 8);
    };
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) block(i);
    // Into other memory, the last bytes are taken as one more block or word that ends with the
    // line: the bytes it shares with the one before come out the same from the same source.
    if (from != to && i < n) {
        if (n >= 16) return block(n - 16);
        if (n >= 8) {
            word(0);
            return word(n - 8);
        }
    }
    for (; i + 8 <= n; i += 8) word(i);
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(from[i]);
        const auto x = static_cast<unsigned char>(c ^ key);
        to[i] = static_cast<char>(c >= 32 && x >= 32 ? x : c);
    }
}

void UnscrambleProjectLine(QByteArray& line, const Header& header) {
    if (!header.scrambled) return;
    if (header.version == 110) {
        for (char& c : line)
            c = static_cast<char>((static_cast<unsigned char>(c) - kOldLineShift) & 0xFF);
        return;
    }
    ScrambleLine(line, header.key);
}

void UnscrambleProjectLine(QByteArrayView raw, QByteArray& out, const Header& header) {
    out.resize(raw.size());
    if (raw.isEmpty()) return;
    if (header.scrambled && header.version != 110) {
        ScrambleBytes(raw.data(), out.data(), raw.size(), header.key);
        return;
    }
    memcpy(out.data(), raw.data(), raw.size());
    UnscrambleProjectLine(out, header);
}

QByteArrayView UnscrambleProjectLineInto(QByteArrayView raw, QByteArray& room,
                                         const Header& header) {
    const qsizetype n = raw.size();
    if (room.size() < n) room.resize(std::max(n, 2 * room.size()));
    char* to = room.data();
    if (header.scrambled && header.version != 110) {
        ScrambleBytes(raw.data(), to, n, header.key);
    } else if (header.scrambled) {
        for (qsizetype i = 0; i < n; ++i)
            to[i] = static_cast<char>((static_cast<unsigned char>(raw[i]) - kOldLineShift) & 0xFF);
    } else if (n > 0) {
        memcpy(to, raw.data(), static_cast<size_t>(n));
    }
    return QByteArrayView(to, n);
}

void ScrambleOldLine(QByteArray& line) {
    for (char& c : line)
        c = static_cast<char>((static_cast<unsigned char>(c) + kOldLineShift) & 0xFF);
}

QByteArray UnscrambleOldPassword(const QByteArray& stored) {
    QByteArray plain;
    plain.reserve(stored.size());
    unsigned prev = 0;
    for (char c : stored) {
        prev = (static_cast<unsigned char>(c) - prev - kOldPasswordOffset) & 0xFF;
        plain += static_cast<char>(prev);
    }
    std::reverse(plain.begin(), plain.end());
    return plain;
}

QByteArray ScrambleOldPassword(const QByteArray& plain) {
    QByteArray reversed = plain;
    std::reverse(reversed.begin(), reversed.end());
    QByteArray stored;
    unsigned prev = 0;
    for (char c : reversed) {
        const auto d = static_cast<unsigned char>(c);
        stored += static_cast<char>((d + prev + kOldPasswordOffset) & 0xFF);
        prev = d;
    }
    return stored;
}

QList<QByteArray> SplitLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    for (QByteArrayView v : SplitLineViews(bytes)) lines.append(v.toByteArray());
    return lines;
}

QList<QByteArrayView> SplitLineViews(const QByteArray& bytes) {
    QList<QByteArrayView> lines;
    TLineCursor cursor(bytes);
    for (QByteArrayView line; cursor.Next(line);) lines.append(line);
    return lines;
}

// A line ends at CR LF, a lone CR or a lone LF; text after the last end is a line too.
bool TLineCursor::Next(QByteArrayView& line) {
    const qsizetype n = bytes_.size();
    if (pos_ >= n) return false;
    // The first LF, then the first CR before it: whichever comes first ends the line.
    const char* start = bytes_.data() + pos_;
    const qsizetype rest = n - pos_;
    const auto* lf = static_cast<const char*>(memchr(start, '\n', rest));
    const qsizetype lfAt = lf ? lf - start : rest;
    const auto* cr = static_cast<const char*>(memchr(start, '\r', lfAt));
    if (!cr && !lf) {
        line = bytes_.sliced(pos_);
        pos_ = n;
        return true;
    }
    qsizetype i = pos_ + (cr ? cr - start : lfAt);
    line = bytes_.sliced(pos_, i - pos_);
    if (cr && i + 1 < n && bytes_[i + 1] == '\n') ++i;
    pos_ = i + 1;
    return true;
}

TDeviceLines::TDeviceLines(QIODevice& device, qsizetype chunkSize)
    : device_(device), buffer_(std::max<qsizetype>(chunkSize, 1), Qt::Uninitialized) {}

bool TDeviceLines::Next(QByteArrayView& line) {
    for (;;) {
        const char* start = buffer_.constData() + pos_;
        const qsizetype rest = end_ - pos_;
        const auto* lf = static_cast<const char*>(memchr(start, '\n', rest));
        const qsizetype lfAt = lf ? lf - start : rest;
        const auto* cr = static_cast<const char*>(memchr(start, '\r', lfAt));
        // A CR as the last byte read may be the first half of a CR LF: the next chunk decides.
        if (cr && (cr - start + 1 < rest || atEnd_)) {
            const qsizetype at = cr - start;
            line = QByteArrayView(start, at);
            pos_ += at + 1;
            if (at + 1 < rest && start[at + 1] == '\n') ++pos_;
            return true;
        }
        if (!cr && lf) {
            line = QByteArrayView(start, lfAt);
            pos_ += lfAt + 1;
            return true;
        }
        if (atEnd_) {
            if (rest == 0) return false;
            line = QByteArrayView(start, rest);
            pos_ = end_;
            return true;
        }
        if (!readMore()) atEnd_ = true;
    }
}

// Moves the unfinished line to the front, makes room for more (a line longer than the buffer
// doubles it) and reads; false at the end of the device or on a read error.
bool TDeviceLines::readMore() {
    const qsizetype rest = end_ - pos_;
    if (pos_ > 0 && rest > 0) memmove(buffer_.data(), buffer_.constData() + pos_, rest);
    pos_ = 0;
    end_ = rest;
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    const qint64 got = device_.read(buffer_.data() + end_, buffer_.size() - end_);
    if (got <= 0) return false;
    end_ += got;
    return true;
}

}  // namespace ProjectFormat
