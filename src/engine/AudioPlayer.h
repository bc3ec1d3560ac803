// The audio player's files without its window: the ID3v1 tag at the end of an MP3 file, the
// playlist files ("*.CPL"), the scales of its bars, and the player of the sound-file statement.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class TMediaStream;

// Title, artist and year of an ID3v1 tag.
struct TId3Tag {
    QString Title;
    QString Artist;
    QString Year;
};

// The tag in the last 128 bytes of `tail` (which must hold at least 128 bytes), when they begin
// with "TAG"; each text ends at its first zero byte or at the end of its field.
std::optional<TId3Tag> ParseId3v1(QByteArrayView tail);
// The tag of a file, read from its last 128 bytes; none for a file shorter than that.
std::optional<TId3Tag> ReadId3v1(const QString& path);

// The playing time of a title in milliseconds, read from its bytes: for a WAV file from its
// format and data chunks; for an MP3 file from the frame count of its Xing, Info or VBRI header,
// or else from the first frame's bit rate over the audio bytes (ID3 tags left out). 0 when the
// bytes give no length. The media back end does not always report the length of an MP3 stream
// without such a header; the player falls back on this one. `bytes` may be only the head of a
// WAV file of `fileSize` bytes; an MP3 file is passed whole.
qint64 AudioLengthMs(QByteArrayView bytes, qint64 fileSize = -1);
qint64 AudioFileLengthMs(const QString& path);

// The paths of a playlist file, one per line (Windows-1252, CR LF or LF), empty lines skipped;
// none when the file cannot be opened.
std::optional<QStringList> ReadPlaylistFile(const QString& path);
// Writes the paths one per line, ended by CR LF, whole or not at all; false when it failed.
bool WritePlaylistFile(const QString& path, const QStringList& paths);

// The volume bar (0 to 20) for a volume on the scale 0 to 1000, and back.
inline int VolumeBarPosition(int volume) {
    return volume / 50;
}
inline int VolumeOfBar(int position) {
    return position * 50;
}
// The position bar (0 to 100) for a position within a length, rounded; 0 while the length is
// not known.
int TrackBarPosition(qint64 lengthMs, qint64 positionMs);

// The player of the sound-file statement, made at first use with the application object as its
// owner; null without an application object.
TMediaStream* SoundFilePlayer();
