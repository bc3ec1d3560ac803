// The audio player's files and scales: the ID3v1 tag reader, the playlist file format and the
// bar positions, apart from the window that uses them; and the sound-file statement's player.
#include "engine/AudioPlayer.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QMediaPlayer>
#include <QPointer>
#include <QSaveFile>

#include "model/DateTime.h"
#include "model/Text1252.h"

namespace {
constexpr qsizetype kTagSize = 128;

QString tagField(QByteArrayView tag, qsizetype offset, qsizetype size) {
    QByteArrayView field = tag.sliced(offset, size);
    const qsizetype zero = field.indexOf('\0');
    if (zero >= 0) field = field.first(zero);
    return FromAnsi(field);
}
}  // namespace

std::optional<TId3Tag> ParseId3v1(QByteArrayView tail) {
    if (tail.size() < kTagSize) return std::nullopt;
    const QByteArrayView tag = tail.last(kTagSize);
    if (!tag.startsWith("TAG")) return std::nullopt;
    return TId3Tag{tagField(tag, 3, 30), tagField(tag, 33, 30), tagField(tag, 93, 4)};
}

std::optional<TId3Tag> ReadId3v1(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < kTagSize) return std::nullopt;
    if (!file.seek(file.size() - kTagSize)) return std::nullopt;
    return ParseId3v1(file.read(kTagSize));
}

std::optional<QStringList> ReadPlaylistFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Decoded as a whole: a list of thousands of titles is read in one pass.
    QStringList paths;
    for (const QString& line : FromAnsi(file.readAll()).split(u'\n')) {
        const QString entry = line.endsWith(u'\r') ? line.chopped(1) : line;
        if (!entry.isEmpty()) paths << entry;
    }
    return paths;
}

bool WritePlaylistFile(const QString& path, const QStringList& paths) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QString text;
    for (const QString& p : paths) text += p + QStringLiteral("\r\n");
    file.write(ToAnsi(text));
    return file.commit();
}

int TrackBarPosition(qint64 lengthMs, qint64 positionMs) {
    if (lengthMs <= 0) return 0;
    return static_cast<int>(Round(100.0 / lengthMs * positionMs));
}

QMediaPlayer* SoundFilePlayer() {
    static QPointer<QMediaPlayer> sound;
    if (!sound && QCoreApplication::instance()) {
        sound = new QMediaPlayer(QCoreApplication::instance());
        sound->setAudioOutput(new QAudioOutput(sound));
    }
    return sound;
}
