// The texts of the mail service without any connection: a queued mail taken apart, the message
// that goes out, a fetched message taken apart, the acceptance rules, the mail command lines and
// the schedule of the automatic fetch.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "model/DateTime.h"

struct TMailData;

// One entry of the send queue: recipient, ",", subject, then each body line after a BEL.
struct TQueuedMail {
    QString Recipient;
    QString Subject;
    QStringList Lines;
};
// Nullopt for an entry whose first "," is not beyond the fifth character (no usable address).
// Recipient and subject lose CR, LF and every other character below 32, so that macro text can
// add no header line.
std::optional<TQueuedMail> ParseQueuedMail(const QString& entry);
QString WithoutControlCharacters(const QString& text);

// The message as it goes to the server: sender, Date with the real UTC offset, subject (encoded
// when it is not plain ASCII), a text body in UTF-8, quoted-printable. The recipient is only in
// the envelope (a blind copy), never in a header.
QByteArray BuildMailMessage(const QString& sender, const QString& subject, const QStringList& lines,
                            const QDateTime& date);
// "Sun, 13 Dec 2026 08:05:00 +0100": English names whatever the locale, as mail expects.
QByteArray MailDateHeader(const QDateTime& date);

// A fetched message: the sender's address, the subject and the lines of its text.
struct TMailMessage {
    QString From;  // the address alone, without a display name
    QString Subject;
    QStringList Lines;
};
// Headers unfolded and their encoded words decoded; the text part of a multipart message;
// quoted-printable and base64 bodies decoded. Never fails: what cannot be read stays empty.
TMailMessage ParseMailMessage(const QByteArray& raw);

// The acceptance rules: the subject equals `SubOK` exactly and `SubOK` is not blank; when
// `SndAdrOK` is set, the sender equals it without regard to case.
bool MailAcceptable(const TMailMessage& mail, const QString& subOK, const QString& sndAdrOK);

// A command line "…Starte: name, name" of an accepted mail: the code names it starts (fields
// trimmed, cut to 32 characters, up to the first empty one). Nullopt for any other line.
std::optional<QStringList> MailStartNames(const QString& line);

// The sizes of the messages in a POP3 LIST answer, by message number from 1; nullopt when a line
// is not "number size" or the numbers are not 1, 2, 3 …
std::optional<QList<qint64>> ParsePop3List(const QByteArray& body);

// One step of the automatic fetch at time of day `t` on weekday `weekday` (1 Sunday … 7
// Saturday). `nextFetch` is updated; true when a fetch is due now.
bool MailPollStep(const TMailData& md, int weekday, TDateTime t, TDateTime& nextFetch);
