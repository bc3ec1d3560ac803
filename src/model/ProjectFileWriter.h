// The project file's writer: the line buffer that encodes each line to Windows-1252, scrambles it
// and hands full chunks to a sink, and the function that writes the whole project through it
// (ProjectFileWriter.cpp). What each key writes is in ProjectFileKeys.h; saving to a file is in
// ProjectFile.cpp. Nothing outside the project file's units includes this header.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <charconv>
#include <cstring>
#include <functional>
#include <string_view>

#include "model/Items.h"
#include "model/ProjectFileNotes.h"
#include "model/ProjectFormat.h"
#include "model/Text1252.h"

namespace ProjectFileDetail {

// Lines go straight into one buffer: the text encoded to Windows-1252, then the line transform
// over the bytes just appended. Given a sink, the writer hands it the buffer whenever a chunk
// is full and starts the next chunk in the same memory: a large project is never held whole.
// The buffer is sized ahead and filled through a plain pointer (a line's parts are short, and a
// QByteArray's resize or append for each of them costs more than the bytes): it grows only
// for a line longer than its slack, or, without a sink, as the file grows.
class ProjectWriter {
public:
    using Sink = std::function<bool(QByteArrayView)>;
    explicit ProjectWriter(unsigned char key, Sink sink = {}) : key_(key), sink_(std::move(sink)) {
        out_.resize(kChunk + kSlack);
    }

    void header() {
        const QByteArray head = ProjectFormat::BuildHeader(key_);
        put(head.constData(), head.size());
        put("\r\n", 2);
    }
    void line(QStringView text) {
        const qsizetype start = used_;
        append(text);
        close(start);
        if (lossy_) noteChanged(text.toString());
    }
    void line(const char* text) { line(QLatin1String(text)); }
    // A tag and its text ("@Object=" and the name), without a text made of the two.
    void line(QLatin1StringView tag, QStringView text) {
        const qsizetype start = used_;
        put(tag.data(), tag.size());
        append(text);
        close(start);
        if (lossy_) noteChanged(QString(tag).append(text));
    }
    void line(QLatin1String text) {
        const qsizetype start = used_;
        put(text.data(), text.size());
        close(start);
    }
    void key(std::string_view name, QStringView value) {
        const qsizetype start = used_;
        keyStart(name);
        append(value);
        close(start);
        if (lossy_)
            noteChanged(QString::fromLatin1(name.data(), name.size()).append(u'=').append(value));
    }
    void key(std::string_view name, qint64 value) {
        const qsizetype start = used_;
        keyStart(name);
        number(value);
        close(start);
    }
    // A placement: " view;left;top;width;height", the view name joined as text.
    void placement(const TPlan& p) {
        const qsizetype start = used_;
        *room(1) = ' ';
        append(p.View);
        for (int32_t n : {p.Left, p.Top, p.Width, p.Height}) {
            *room(1) = ';';
            number(n);
        }
        close(start);
        if (lossy_) noteChanged(p.View);
    }
    QByteArray take() {
        out_.truncate(used_);
        used_ = 0;
        return std::move(out_);
    }
    // The values written with "?" in place of characters Windows-1252 has no byte for, each as
    // "key=value" (a password line by its key only).
    const QStringList& changed() const { return changed_; }
    // Hands the sink what is left; false when the sink refused a chunk.
    bool finish() {
        flush();
        return ok_;
    }

private:
    // `n` bytes at the end of the buffer, to be filled by the caller.
    char* room(qsizetype n) {
        // Past the end the buffer's own growth applies: its room doubles, so a file held whole is
        // moved only a few times.
        if (used_ + n > out_.size()) out_.resize(used_ + n + kSlack);
        char* at = out_.data() + used_;
        used_ += n;
        return at;
    }
    void put(const char* bytes, qsizetype n) { memcpy(room(n), bytes, static_cast<size_t>(n)); }
    void keyStart(std::string_view name) {
        char* to = room(static_cast<qsizetype>(name.size()) + 2);
        to[0] = ' ';
        memcpy(to + 1, name.data(), name.size());
        to[name.size() + 1] = '=';
    }
    void number(qint64 value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        put(digits, end - digits);
    }
    // A line end inside a value would split the line and let the rest be read as a line of its
    // own, so it goes out as a blank. Characters of Latin-1 are their own byte; the rest (the
    // euro sign and its like) are encoded one by one.
    void append(QStringView text) {
        const qsizetype start = used_;
        char* to = room(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            if (u == u'\r' || u == u'\n') {
                to[i] = ' ';
            } else if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                to[i] = static_cast<char>(u);
            } else {
                used_ = start + i;
                appendEncoded(text.sliced(i));
                return;
            }
        }
    }
    // A character beyond 16 bits is one character of the text: its two halves give one "?".
    void appendEncoded(QStringView text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            if (u == u'\r' || u == u'\n') {
                *room(1) = ' ';
            } else if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                *room(1) = static_cast<char>(u);
            } else {
                const qsizetype n =
                    QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()
                        ? 2
                        : 1;
                const QString ch = text.sliced(i, n).toString();
                const QByteArray encoded = ToAnsi(ch);
                if (!IsAnsiText(ch)) lossy_ = true;
                put(encoded.constData(), encoded.size());
                i += n - 1;
            }
        }
    }
    void noteChanged(const QString& line) {
        lossy_ = false;
        changed_ << withPasswordHidden(line);
    }
    void close(qsizetype start) {
        ProjectFormat::ScrambleBytes(out_.data() + start, used_ - start, key_);
        put("\r\n", 2);
        if (sink_ && used_ >= kChunk) flush();
    }
    // After a refused chunk the rest is dropped: the file is not written at all.
    void flush() {
        if (sink_ && ok_ && used_ > 0) ok_ = sink_(QByteArrayView(out_.constData(), used_));
        if (sink_) used_ = 0;
    }

    static constexpr qsizetype kChunk = 256 * 1024;
    static constexpr qsizetype kSlack = 4096;
    unsigned char key_;
    Sink sink_;
    bool ok_ = true;
    bool lossy_ = false;  // the line being written lost a character to its encoding
    QStringList changed_;
    QByteArray out_;  // sized ahead; the bytes written so far are the first `used_`
    qsizetype used_ = 0;
};

// The header, then everything after it, "@E" last.
void writeProject(ProjectWriter& w);

}  // namespace ProjectFileDetail
