// The audio player's files and scales: the ID3v1 tag reader, the playlist file format and the
// bar positions, apart from the window that uses them; and the sound-file statement's player.
#include "engine/AudioPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include "engine/MediaStream.h"
#include "model/DateTime.h"
#include "model/Text1252.h"
#include "model/WholeFile.h"

namespace {
constexpr qsizetype kTagSize = 128;

// The field is cut at its first zero byte, so zero padding after the text is dropped, and the rest
// is decoded with `FromAnsi`.
QString tagField(QByteArrayView tag, qsizetype offset, qsizetype size) {
    QByteArrayView field = tag.sliced(offset, size);
    const qsizetype zero = field.indexOf('\0');
    if (zero >= 0) field = field.first(zero);
    return FromAnsi(field);
}
}  // namespace

// Only the last 128 bytes of `tail` are looked at. The 30-byte fields at offsets 3 and 33 and the
// 4-byte field at 93 fill the tag.
std::optional<TId3Tag> ParseId3v1(QByteArrayView tail) {
    if (tail.size() < kTagSize) return std::nullopt;
    const QByteArrayView tag = tail.last(kTagSize);
    if (!tag.startsWith("TAG")) return std::nullopt;
    return TId3Tag{tagField(tag, 3, 30), tagField(tag, 33, 30), tagField(tag, 93, 4)};
}

std::optional<TId3Tag> ReadId3v1(const QString& path) {
    QFile file(path);
    // Files shorter than a tag, or a failed seek, give no tag. A short read is rejected by
    // `ParseId3v1`.
    if (!file.open(QIODevice::ReadOnly) || file.size() < kTagSize) return std::nullopt;
    if (!file.seek(file.size() - kTagSize)) return std::nullopt;
    return ParseId3v1(file.read(kTagSize));
}

namespace {

quint32 le32(QByteArrayView b, qsizetype at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
           quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
}
quint32 be32(QByteArrayView b, qsizetype at) {
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 |
           quint32(quint8(b[at + 2])) << 8 | quint32(quint8(b[at + 3]));
}

// Walks the RIFF chunks from byte 12, past "RIFF", the size and "WAVE". Each chunk has an 8-byte
// head of id and little-endian size, and odd sizes carry one pad byte. The byte rate sits at
// offset 8 of the "fmt " payload. Example: 352800 data bytes at 176400 bytes per second give 2000
// ms. A "data" chunk met before any "fmt " gives 0.
qint64 waveLengthMs(QByteArrayView b, qint64 fileSize) {
    quint32 byteRate = 0;
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArrayView id = b.sliced(at, 4);
        const quint32 size = le32(b, at + 4);
        if (id == "fmt " && at + 20 <= b.size()) byteRate = le32(b, at + 16);
        if (id == "data") {
            if (byteRate == 0 || fileSize <= at + 8) return 0;
            // A data chunk longer than the file counts only what is there.
            const qint64 data = std::min<qint64>(size, fileSize - at - 8);
            return data * 1000 / byteRate;
        }
        at += 8 + qint64(size) + (size & 1);
    }
    return 0;
}

struct TMpegFrame {
    int BitRate = 0;  // bits per second
    int SampleRate = 0;
    int Samples = 0;   // per frame
    int SideInfo = 0;  // bytes between the header and a Xing header
};

// Needs the 11 sync bits. Rejects version code 1, layer code 0, bitrate indices 0 and 15, and
// sample-rate index 3.
std::optional<TMpegFrame> mpegFrameAt(QByteArrayView b, qsizetype at) {
    if (at + 4 > b.size() || quint8(b[at]) != 0xFF || (quint8(b[at + 1]) & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (quint8(b[at + 1]) >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (quint8(b[at + 1]) >> 1) & 3;    // 1: III, 2: II, 3: I
    const int rateIndex = quint8(b[at + 2]) >> 4;
    const int sampleIndex = (quint8(b[at + 2]) >> 2) & 3;
    if (version == 1 || layer == 0 || rateIndex == 0 || rateIndex == 15 || sampleIndex == 3)
        return std::nullopt;
    static constexpr int kRates[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // 1, I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // 1, II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // 1, III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // 2, I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // 2, II and III
    };
    static constexpr int kSampleRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const bool mono = (quint8(b[at + 3]) >> 6) == 3;
    TMpegFrame f;
    f.BitRate = kRates[table][rateIndex] * 1000;
    // Halved for MPEG-2 and quartered for MPEG-2.5. Example: index 0 in MPEG-2 gives 22050.
    f.SampleRate = kSampleRates[sampleIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    f.Samples = layer == 3 ? 384 : (layer == 2 || mpeg1) ? 1152 : 576;
    f.SideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return f;
}

}  // namespace

// A negative `fileSize` takes the buffer's size as the file's size.
qint64 AudioLengthMs(QByteArrayView b, qint64 fileSize) {
    if (b.size() >= 12 && b.first(4) == "RIFF" && b.sliced(8, 4) == "WAVE")
        return waveLengthMs(b, fileSize < 0 ? b.size() : fileSize);
    qsizetype start = 0;
    if (b.size() >= 10 && b.first(3) == "ID3") {
        // The ID3v2 size keeps 7 bits per byte, and flag 0x10 adds a 10-byte footer. Example: size
        // bytes 00 00 02 01 give 257, so the search starts at 267.
        const qint64 size = (quint8(b[6]) & 0x7F) << 21 | (quint8(b[7]) & 0x7F) << 14 |
                            (quint8(b[8]) & 0x7F) << 7 | (quint8(b[9]) & 0x7F);
        start = 10 + size + ((quint8(b[5]) & 0x10) ? 10 : 0);
    }
    qsizetype end = b.size();
    // A trailing ID3v1 tag is not counted as audio.
    if (end - start >= kTagSize && b.sliced(end - kTagSize, 3) == "TAG") end -= kTagSize;
    // The first frame is where a header is followed by another at its frame length, or ends the
    // bytes; junk before it is skipped.
    constexpr qsizetype kSearch = 64 * 1024;
    for (qsizetype at = start; at + 4 <= end && at < start + kSearch; ++at) {
        const auto f = mpegFrameAt(b, at);
        if (!f) continue;
        const int padding = (quint8(b[at + 2]) >> 1) & 1;
        // Example: MPEG-1 layer III at 128 kbit/s and 44100 Hz without padding gives 144 * 128000
        // / 44100 = 417 bytes.
        const qsizetype frameBytes =
            f->Samples == 384 ? (12 * f->BitRate / f->SampleRate + padding) * 4
                              : qsizetype(f->Samples) / 8 * f->BitRate / f->SampleRate + padding;
        // A header is accepted when the next frame would run past the end, even though no second
        // header is checked.
        if (frameBytes < 4 || (at + frameBytes + 4 <= end && !mpegFrameAt(b, at + frameBytes)))
            continue;
        // Xing/Info headers follow the side info, while VBRI is only looked for 36 bytes in. For
        // Xing, flag bit 0 must be set for the frame count to be there. Example: 1000 frames of
        // 1152 samples at 44100 Hz give 26122 ms.
        for (const qsizetype tag : {at + 4 + f->SideInfo, at + 36}) {
            if (tag + 16 > end) continue;
            const QByteArrayView id = b.sliced(tag, 4);
            quint32 frames = 0;
            if ((id == "Xing" || id == "Info") && (be32(b, tag + 4) & 1)) frames = be32(b, tag + 8);
            if (id == "VBRI" && tag == at + 36) frames = be32(b, tag + 14);
            if (frames > 0) return qint64(frames) * f->Samples * 1000 / f->SampleRate;
        }
        // Without a frame count, the bitrate of the first frame stands for the whole file.
        // Example: 1000000 bytes at 128000 bit/s give 62500 ms.
        return qint64(end - at) * 8 * 1000 / f->BitRate;
    }
    return 0;
}

qint64 AudioFileLengthMs(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    // A WAV file's length is in its chunk heads; its samples need not be read.
    constexpr qint64 kHead = 64 * 1024;
    // Only RIFF files get by with the head and the true file size. Every other file is read in
    // full.
    const QByteArray head = file.read(kHead);
    if (head.startsWith("RIFF")) return AudioLengthMs(head, file.size());
    return AudioLengthMs(head + file.readAll());
}

std::optional<QStringList> ReadPlaylistFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Decoded as a whole: a list of thousands of titles is read in one pass.
    QStringList paths;
    // The text is split at LF, a trailing CR is dropped and empty lines are skipped, so lists with
    // both CRLF and LF line ends are read.
    for (const QString& line : FromAnsi(file.readAll()).split(u'\n')) {
        const QString entry = line.endsWith(u'\r') ? line.chopped(1) : line;
        if (!entry.isEmpty()) paths << entry;
    }
    return paths;
}

bool WritePlaylistFile(const QString& path, const QStringList& paths) {
    QString text;
    // Every path, the last one included, ends with CRLF before the text is encoded with `ToAnsi`.
    for (const QString& p : paths) text += p + QStringLiteral("\r\n");
    return WriteWholeFile(path, ToAnsi(text));
}

// Gives a rounded percentage. Example: 50000 ms of 200000 gives 25. A length of zero or less gives
// 0.
int TrackBarPosition(qint64 lengthMs, qint64 positionMs) {
    if (lengthMs <= 0) return 0;
    return static_cast<int>(Round(100.0 / lengthMs * positionMs));
}

// One stream is shared, with the application object as its parent. Before an application object
// exists the result is null. If the stream has been deleted, `QPointer` turns null and the next
// call makes a new one.
TMediaStream* SoundFilePlayer() {
    static QPointer<TMediaStream> sound;
    if (!sound && QCoreApplication::instance())
        sound = new TMediaStream(QCoreApplication::instance());
    return sound;
}
