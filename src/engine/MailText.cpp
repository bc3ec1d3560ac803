// The mail texts: queue entries, outgoing messages with their headers, fetched messages with
// their encodings, acceptance, command lines, POP3 list answers and the fetch schedule.
#include "engine/MailText.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include "model/ListHelpers.h"
#include "model/Settings.h"

namespace {
constexpr QChar kBel(7);
constexpr int kMaxNameLength = 32;
constexpr int kLineLimit = 76;  // of a quoted-printable line
constexpr int kHeaderLineLimit = 78;
// Bytes of text in one encoded word: its line stays within 78 characters.
constexpr int kEncodedWordBytes = 42;

// Whether a header text can go out as it is and come back the very same: printable ASCII, no
// blank at either end (a reader drops the one after the colon, and a server may drop those at a
// line end), no two blanks together (each fold point is a single blank, which unfolding keeps),
// and nothing a reader would take for an encoded word.
bool TravelsPlain(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126) return false;
    return !text.startsWith(u' ') && !text.endsWith(u' ') && !text.contains(QLatin1String("  ")) &&
           !text.contains(QLatin1String("=?"));
}

// A header field folded as mail asks: no line longer than 78 characters, so that no server
// refuses it (the hard limit is 998). A plain text folds before a single blank, which the reader
// keeps when it unfolds; any other text, or one with a word too long for a line, becomes encoded
// words (RFC 2047) of whole characters, one per line, which carry every blank inside them.
// Either way a reader unfolds it to the very text.
QByteArray FoldedHeader(const QByteArray& name, const QString& text) {
    QByteArray out = name + ": ";
    if (TravelsPlain(text)) {
        qsizetype lineStart = 0;
        bool fits = true;
        const QList<QByteArray> words = text.toLatin1().split(' ');
        for (qsizetype i = 0; i < words.size() && fits; ++i) {
            const QByteArray word = i == 0 ? words[i] : ' ' + words[i];
            if (out.size() - lineStart + word.size() > kHeaderLineLimit && i > 0) {
                out += "\r\n";
                lineStart = out.size();
            }
            out += word;
            fits = out.size() - lineStart <= kHeaderLineLimit;
        }
        if (fits) return out;
        out = name + ": ";
    }
    const QList<uint> characters = text.toUcs4();
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty()) return;
        if (!out.endsWith(": ")) out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (uint c : characters) {
        const QByteArray bytes =
            QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1).toUtf8();
        if (chunk.size() + bytes.size() > kEncodedWordBytes) flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QByteArray EncodeQuotedPrintableLine(const QByteArray& line) {
    QByteArray out;
    int width = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto c = static_cast<uint8_t>(line[i]);
        const bool last = i == line.size() - 1;
        QByteArray chunk;
        if ((c >= 33 && c <= 126 && c != '=') || (c == ' ' && !last))
            chunk = QByteArray(1, static_cast<char>(c));
        else
            chunk = "=" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        if (width + chunk.size() > kLineLimit - 1) {
            out += "=\r\n";
            width = 0;
        }
        out += chunk;
        width += static_cast<int>(chunk.size());
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

QByteArray DecodeQuotedPrintable(const QByteArray& in, bool underscoreIsBlank) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '_' && underscoreIsBlank) {
            out += ' ';
        } else if (c == '=' && i + 2 < in.size() && HexValue(in[i + 1]) >= 0 &&
                   HexValue(in[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2]));
            i += 2;
        } else if (c == '=' && i + 1 < in.size() && (in[i + 1] == '\r' || in[i + 1] == '\n')) {
            // A soft line break.
            i += in[i + 1] == '\r' && i + 2 < in.size() && in[i + 2] == '\n' ? 2 : 1;
        } else {
            out += c;
        }
    }
    return out;
}

QString DecodeCharset(const QByteArray& bytes, const QByteArray& charset) {
    const QByteArray name = charset.trimmed().toLower();
    if (name.isEmpty() || name == "us-ascii" || name == "windows-1252" || name == "iso-8859-1" ||
        name == "latin1")
        return QStringDecoder("windows-1252").decode(bytes);
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid()) return QStringDecoder("windows-1252").decode(bytes);
    return decoder.decode(bytes);
}

// Raw header bytes: UTF-8 when they are (mail programs that send 8-bit headers use it),
// otherwise Windows-1252.
QString DecodeRawHeader(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QStringDecoder("windows-1252").decode(bytes) : text;
}

// Header text with its encoded words decoded; blanks between two encoded words go.
QString DecodeHeaderText(const QByteArray& raw) {
    static const QRegularExpression word(
        QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?=(\\s+(?==\\?))?"));
    const QString text = QString::fromLatin1(raw);
    QString out;
    qsizetype from = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += DecodeRawHeader(raw.mid(from, m.capturedStart() - from));
        const QByteArray payload = m.captured(3).toLatin1();
        const bool base64 = m.captured(2).compare(QLatin1String("B"), Qt::CaseInsensitive) == 0;
        const QByteArray bytes =
            base64 ? QByteArray::fromBase64(payload) : DecodeQuotedPrintable(payload, true);
        out += DecodeCharset(bytes, m.captured(1).toLatin1());
        from = m.capturedEnd();
    }
    out += DecodeRawHeader(raw.mid(from));
    return out;
}

struct TPart {
    QList<std::pair<QByteArray, QByteArray>> headers;  // lower-case name, raw value
    QByteArray body;
    QByteArray header(const QByteArray& name) const {
        for (const auto& [n, v] : headers)
            if (n == name) return v;
        return {};
    }
};

// Headers (unfolded) and body of a message or of one part of it.
TPart SplitPart(const QByteArray& raw) {
    TPart part;
    qsizetype pos = 0;
    QByteArray current;
    // The value keeps every blank of the field but those after the colon: a blank at its end or
    // at a fold point may belong to the text (a subject that selects what a mail runs).
    const auto flush = [&] {
        const qsizetype colon = current.indexOf(':');
        if (colon > 0) {
            qsizetype start = colon + 1;
            while (start < current.size() && (current[start] == ' ' || current[start] == '\t'))
                ++start;
            part.headers.append({current.left(colon).trimmed().toLower(), current.mid(start)});
        }
        current.clear();
    };
    while (pos < raw.size()) {
        qsizetype end = raw.indexOf('\n', pos);
        if (end < 0) end = raw.size();
        QByteArray line = raw.mid(pos, end - pos);
        if (line.endsWith('\r')) line.chop(1);
        pos = end + 1;
        if (line.isEmpty()) break;
        if ((line[0] == ' ' || line[0] == '\t') && !current.isEmpty()) {
            current += line;  // unfolding takes out the line break only
        } else {
            flush();
            current = line;
        }
    }
    flush();
    part.body = pos < raw.size() ? raw.mid(pos) : QByteArray();
    return part;
}

// The value of a parameter ("charset", "boundary") of a header value.
QByteArray HeaderParameter(const QByteArray& value, const QByteArray& name) {
    for (QByteArray p : value.split(';')) {
        p = p.trimmed();
        const qsizetype eq = p.indexOf('=');
        if (eq < 0 || p.left(eq).trimmed().toLower() != name) continue;
        QByteArray v = p.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

QByteArray MediaType(const TPart& part) {
    const QByteArray type = part.header("content-type");
    return type.isEmpty() ? QByteArray("text/plain") : type.split(';').first().trimmed().toLower();
}

// The text part: the part itself, or the first text/plain part of a multipart message (depth
// bounded, so a message nested without end cannot run the stack out).
std::optional<TPart> TextPart(const TPart& part, int depth = 0) {
    const QByteArray type = MediaType(part);
    if (type == "text/plain") return part;
    if (!type.startsWith("multipart/") || depth > 8) return std::nullopt;
    const QByteArray boundary = HeaderParameter(part.header("content-type"), "boundary");
    if (boundary.isEmpty()) return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    const QList<QByteArray> lines = part.body.split('\n');
    QByteArray current;
    bool inside = false;
    for (QByteArray line : lines) {
        const QByteArray bare = line.endsWith('\r') ? line.left(line.size() - 1) : line;
        if (bare.startsWith(delimiter)) {
            if (inside) {
                if (auto found = TextPart(SplitPart(current), depth + 1)) return found;
            }
            if (bare.startsWith(delimiter + "--")) return std::nullopt;
            inside = true;
            current.clear();
            continue;
        }
        if (inside) current += line + '\n';
    }
    return std::nullopt;
}

// The address of a From field, as mail programs write it: the field without its comments in
// "()" ("chef@example.org (Chef)"; a comment may hold an address of its own, which is not the
// sender's), then the one in "<>" or what is left. Quoted names keep their brackets.
QString AddressOf(const QString& from) {
    QString bare;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < from.size(); ++i) {
        const QChar c = from.at(i);
        if (c == u'\\' && (quoted || depth > 0)) {
            if (depth == 0) bare += from.mid(i, 2);
            ++i;
            continue;
        }
        if (depth == 0 && c == u'"') quoted = !quoted;
        if (!quoted && c == u'(') ++depth;
        if (depth == 0) bare += c;
        if (!quoted && c == u')' && depth > 0) --depth;
    }
    const qsizetype open = bare.lastIndexOf(u'<');
    const qsizetype close = bare.lastIndexOf(u'>');
    if (open >= 0 && close > open) return bare.mid(open + 1, close - open - 1).trimmed();
    return bare.trimmed();
}

// The sender as a header: a name before "<address>" that is not plain ASCII goes as encoded
// words, so that no server on the way changes or refuses it; the address stays as written.
QByteArray FromHeader(const QString& sender) {
    const QString s = WithoutControlCharacters(sender).trimmed();
    const qsizetype open = s.lastIndexOf(u'<');
    const QString name = open > 0 ? s.left(open).trimmed() : QString();
    bool plain = true;
    for (QChar c : name) plain = plain && c.unicode() >= 32 && c.unicode() <= 126;
    if (name.isEmpty() || plain) return "From: " + s.toUtf8();
    return FoldedHeader("From", name) + "\r\n " + s.mid(open).toUtf8();
}
}  // namespace

QString WithoutControlCharacters(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 32) out += c;
    return out;
}

std::optional<TQueuedMail> ParseQueuedMail(const QString& entry) {
    // Without a "," the entry is an address alone: a mail without subject and text.
    const qsizetype comma = entry.indexOf(u',');
    const qsizetype end = comma < 0 ? entry.size() : comma;
    if (end < 5) return std::nullopt;
    TQueuedMail mail;
    mail.Recipient = WithoutControlCharacters(entry.left(end)).trimmed();
    if (comma < 0) return mail;
    const QStringList parts = entry.mid(comma + 1).split(kBel);
    mail.Subject = WithoutControlCharacters(parts.first());
    mail.Lines = parts.mid(1);
    return mail;
}

QByteArray MailDateHeader(const QDateTime& date) {
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = date.date();
    const QTime t = date.time();
    const int offset = date.offsetFromUtc() / 60;
    const int absOffset = offset < 0 ? -offset : offset;
    return QString::asprintf("%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", days[d.dayOfWeek() - 1],
                             d.day(), months[d.month() - 1], d.year(), t.hour(), t.minute(),
                             t.second(), offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60)
        .toLatin1();
}

QByteArray BuildMailMessage(const QString& sender, const QString& subject, const QStringList& lines,
                            const QDateTime& date) {
    QByteArray m;
    m += FromHeader(sender) + "\r\n";
    m += "Date: " + MailDateHeader(date) + "\r\n";
    m += FoldedHeader("Subject", WithoutControlCharacters(subject)) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n";
    m += "\r\n";
    for (const QString& line : lines) {
        QString bare = line;
        bare.remove(u'\r');
        for (const QString& row : bare.split(u'\n'))
            m += EncodeQuotedPrintableLine(row.toUtf8()) + "\r\n";
    }
    return m;
}

TMailMessage ParseMailMessage(const QByteArray& raw) {
    TMailMessage mail;
    const TPart top = SplitPart(raw);
    mail.From = AddressOf(DecodeHeaderText(top.header("from")));
    mail.Subject = DecodeHeaderText(top.header("subject"));
    const auto text = TextPart(top);
    if (!text) return mail;
    const QByteArray encoding = text->header("content-transfer-encoding").trimmed().toLower();
    QByteArray body = text->body;
    if (encoding == "base64")
        body = QByteArray::fromBase64(body);
    else if (encoding == "quoted-printable")
        body = DecodeQuotedPrintable(body, false);
    const QString decoded =
        DecodeCharset(body, HeaderParameter(text->header("content-type"), "charset"));
    QString unified = decoded;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    mail.Lines = unified.split(u'\n');
    while (!mail.Lines.isEmpty() && mail.Lines.last().isEmpty()) mail.Lines.removeLast();
    return mail;
}

bool MailAcceptable(const TMailMessage& mail, const QString& subOK, const QString& sndAdrOK) {
    if (subOK.trimmed().isEmpty() || mail.Subject != subOK) return false;
    if (!sndAdrOK.isEmpty() && mail.From.compare(sndAdrOK, Qt::CaseInsensitive) != 0) return false;
    return true;
}

std::optional<QStringList> MailStartNames(const QString& line) {
    const qsizetype colon = line.indexOf(u':');
    if (colon < 6) return std::nullopt;
    if (line.mid(colon - 6, 6).compare(QLatin1String("Starte"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString list = line.mid(colon + 1).replace(u',', u';');
    QStringList names;
    for (int n = 1;; ++n) {
        const QString name = GetField(n, list).trimmed().left(kMaxNameLength);
        if (name.isEmpty()) break;
        names << name;
    }
    return names;
}

std::optional<QList<qint64>> ParsePop3List(const QByteArray& body) {
    QList<qint64> sizes;
    for (QByteArray line : body.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty()) continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool numberOk = false, sizeOk = false;
        if (fields.size() < 2) return std::nullopt;
        const qint64 number = fields[0].toLongLong(&numberOk);
        const qint64 size = fields[1].toLongLong(&sizeOk);
        if (!numberOk || !sizeOk || size < 0 || number != sizes.size() + 1) return std::nullopt;
        sizes << size;
    }
    return sizes;
}

bool MailPollStep(const TMailData& md, int weekday, TDateTime t, TDateTime& nextFetch) {
    if (weekday < 1 || weekday > 7 || !((md.Days >> (weekday - 1)) & 1)) return false;
    // Times compare in whole milliseconds, so that 08:00 plus 15 minutes is due at 08:15:00.
    const auto notAfter = [](TDateTime a, TDateTime b) {
        return Round((b - a) * kMSecsPerDay) >= 0;
    };
    if (nextFetch < 0 && notAfter(md.StZt, t) && !notAfter(md.EndZt, t)) nextFetch = t;
    if (nextFetch <= -1 || !notAfter(nextFetch, t)) return false;
    nextFetch = t + md.Interv / 1440.0;
    if (!notAfter(t, md.EndZt)) nextFetch = -1;
    return true;
}
