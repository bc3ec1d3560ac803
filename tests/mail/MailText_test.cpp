// The mail texts without a connection: queue entries, fetched messages in their encodings, the
// acceptance rules, the command lines, POP3 listings and the schedule of the automatic fetch.
#include <gtest/gtest.h>

#include "MailSubjects.h"
#include "engine/MailText.h"
#include "model/Settings.h"

namespace {

TEST(MailText, QueueEntriesLoseControlCharactersAndShortAddresses) {
    struct Case {
        QString entry;
        bool kept;
        QString recipient, subject;
        QStringList lines;
    };
    // Code 7 is the ASCII BEL character; it is built as a QChar so it can be joined into the entry
    // strings below.
    const QChar bel(7);
    const Case cases[] = {
        {"ziel@example.org,Hallo" + QString(bel) + "Zeile 1" + bel + "Zeile 2",
         true,
         "ziel@example.org",
         "Hallo",
         {"Zeile 1", "Zeile 2"}},
        {"ziel@example.org,Alarm\r\nBcc: x@y.de", true, "ziel@example.org", "AlarmBcc: x@y.de", {}},
        {"zi\nel@example.org,Betreff\t", true, "ziel@example.org", "Betreff", {}},
        {"a@b.d,kurz", true, "a@b.d", "kurz", {}},  // the "," is the sixth character
        {"a@b.,kurz", false, "", "", {}},
        // An address alone is a mail without subject and text.
        {"ziel@example.org", true, "ziel@example.org", "", {}},
        {"a@b.", false, "", "", {}},
    };
    for (const Case& c : cases) {
        const auto mail = ParseQueuedMail(c.entry);
        // A wrong keep-or-refuse verdict stops the whole test, and the entry is printed to show
        // which case failed.
        ASSERT_EQ(mail.has_value(), c.kept) << c.entry.toStdString();
        // A refused entry has no fields to compare.
        if (!mail) continue;
        EXPECT_EQ(mail->Recipient, c.recipient);
        EXPECT_EQ(mail->Subject, c.subject);
        EXPECT_EQ(mail->Lines, c.lines);
    }
}

// A subject of any length goes out in header lines a server takes (at most 78 characters) and
// reads back as the very text; a short plain one stays as it is.
TEST(MailText, LongSubjectsAreFoldedAndReadBackWhole) {
    // Twelve characters repeated 120 times and trimmed give 1439 characters with a blank every
    // twelfth place, so the subject can only be folded at those blanks.
    const QString words = QString("Keller nass ").repeated(120).trimmed();
    // Twenty-three characters times 60, trimmed, give 1379 characters with umlauts, which cannot
    // stand raw in a 7-bit header.
    const QString german = QString("Grüße aus dem Kühlraum ").repeated(60).trimmed();
    // Covers the empty subject, a short plain one, a 1200-character word with no blank at all,
    // umlauts, a character outside the BMP (two UTF-16 units per flame) and a 90-character word
    // between short words.
    const QStringList subjects = {
        "",
        "Alarm",
        words,
        QString(1200, u'x'),
        german,
        QString::fromUtf8("Wärme 🔥 ").repeated(150).trimmed(),
        "kurz " + QString(90, u'y') + " danach",
    };
    // A fixed date keeps the built message the same on every run.
    const QDateTime date(QDate(2026, 12, 13), QTime(8, 0));
    for (const QString& subject : subjects) {
        const QByteArray message = BuildMailMessage("haus@example.org", subject, {"Text"}, date);
        // The head ends at the first empty line; only head lines are held to the length limit, and
        // the body is checked by the round trip below.
        const QByteArray head = message.left(message.indexOf("\r\n\r\n"));
        // Splitting at LF leaves the CR on each line, so 79 bytes allows 78 characters plus the
        // CR.
        for (const QByteArray& line : head.split('\n'))
            EXPECT_LE(line.size(), 79) << subject.left(20).toStdString() << ": " << line.data();
        // Parsing must undo the folding and encoding exactly; even the empty subject has to come
        // back empty.
        const TMailMessage back = ParseMailMessage(message);
        EXPECT_EQ(back.Subject, subject) << subject.left(20).toStdString();
        EXPECT_EQ(back.Lines, QStringList{"Text"});
    }
    // A short ASCII subject must go out unencoded and unfolded, as one header line between CRLFs.
    EXPECT_TRUE(BuildMailMessage("a@b.de", "Alarm", {}, date).contains("\r\nSubject: Alarm\r\n"));
}

// A subject selects what a fetched mail runs: it comes back with every blank, at its ends and
// at every fold point; body lines come back as written; the sender is found for the check.
TEST(MailText, SubjectsBodyLinesAndSenderComeBackAsWritten) {
    const QDateTime date(QDate(2026, 12, 13), QTime(8, 0));
    // Body lines with a leading dot, a line of two dots, an empty line, leading and trailing
    // blanks, and a 150-character line ("Wort " times 30) must all come back unchanged.
    const QStringList lines = {" Starte: Lampe, Dimmer1 ",   "..", ". Punkt", "Ende  ", "",
                               QString("Wort ").repeated(30)};
    for (const QString& subject : BlankSubjects()) {
        // The umlaut in the sender's display name also has to be encoded for the 7-bit check
        // below.
        const QByteArray message =
            BuildMailMessage("Haus Müller <haus@example.org>", subject, lines, date);
        const QByteArray head = message.left(message.indexOf("\r\n\r\n"));
        for (const QByteArray& line : head.split('\n'))
            EXPECT_LE(line.size(), 79) << subject.toStdString() << ": " << line.data();
        // Every byte of head and body must be below 128. ASSERT stops at the first bad byte
        // instead of reporting one failure per byte.
        for (const char c : message) ASSERT_LT(static_cast<uint8_t>(c), 128);
        const TMailMessage back = ParseMailMessage(message);
        EXPECT_EQ(back.Subject, subject);
        EXPECT_EQ(back.Lines, lines) << subject.toStdString();
        // Only the address inside the angle brackets counts as the sender; the display name is
        // dropped.
        EXPECT_EQ(back.From, "haus@example.org");
    }
    // Folded by another mail program: the line breaks go, every blank stays.
    TMailMessage m = ParseMailMessage(
        "From: chef@example.org (Chef im Haus)\r\nSubject: Licht\r\n  an \r\n\r\nText\r\n");
    // Unfolding removes only the CRLF. "Licht" plus the continuation "  an " gives two blanks
    // between the words, and the trailing blank stays.
    EXPECT_EQ(m.Subject, "Licht  an ");
    // The parenthesised comment after the address is not part of the sender.
    EXPECT_EQ(m.From, "chef@example.org");
    // The quoted name and the bracketed address lie on two folded lines, and the subject holds raw
    // UTF-8 bytes, not an encoded word.
    m = ParseMailMessage("From: \"Chef\"\r\n <chef@example.org>\r\nSubject: T\xC3\xBCr\r\n\r\n");
    EXPECT_EQ(m.Subject, "Tür");
    EXPECT_EQ(m.From, "chef@example.org");
}

TEST(MailText, FetchedMessagesAreDecoded) {
    const QByteArray quoted =
        "From: \"Chef\" <Chef@Example.org>\r\n"
        "Subject: =?ISO-8859-1?Q?T=FCr_auf?= =?UTF-8?B?IGpldHp0?=\r\n"
        "Content-Type: text/plain; charset=ISO-8859-1\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "Starte: Lampe, T=FCr=\r\n"
        "licht\r\n"
        "Gru=DF\r\n";
    TMailMessage m = ParseMailMessage(quoted);
    // The address keeps its letter case as written.
    EXPECT_EQ(m.From, "Chef@Example.org");
    // Two encoded words in different charsets and encodings are joined into one subject.
    EXPECT_EQ(m.Subject, "Tür auf jetzt");
    EXPECT_EQ(m.Lines, QStringList({"Starte: Lampe, Türlicht", "Gruß"}));

    // The boundary parameter stands on a folded continuation of Content-Type. The HTML part comes
    // first, but only the text/plain part, base64 with LF line ends, gives the lines.
    const QByteArray multipart =
        "From: chef@example.org\r\n"
        "Subject: Befehl\r\n"
        "Content-Type: multipart/alternative;\r\n boundary=\"grenze\"\r\n"
        "\r\n"
        "--grenze\r\n"
        "Content-Type: text/html\r\n\r\n<p>nicht das</p>\r\n"
        "--grenze\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" +
        QString("Heizung an\nÜberall").toUtf8().toBase64() +
        "\r\n"
        "--grenze--\r\n";
    m = ParseMailMessage(multipart);
    EXPECT_EQ(m.Subject, "Befehl");
    EXPECT_EQ(m.Lines, QStringList({"Heizung an", "Überall"}));

    // Damaged messages give what can be read, never more.
    EXPECT_TRUE(ParseMailMessage("").Lines.isEmpty());
    // A multipart head without a boundary and a body that ends after the first delimiter still
    // give the subject, but no lines.
    m = ParseMailMessage("Subject: x\r\nContent-Type: multipart/mixed\r\n\r\n--a\r\n");
    EXPECT_EQ(m.Subject, "x");
    EXPECT_TRUE(m.Lines.isEmpty());
}

// Subjects and senders as other mail programs write them: encoded words in either encoding and
// case, folded between encoded words with a blank or a tab, next to plain words, raw 8-bit
// bytes; senders with comments (which may hold brackets) and encoded names.
TEST(MailText, HeadersOfOtherMailProgramsAreRead) {
    struct Case {
        QByteArray from, subject;
        QString address, text;
    };
    // Charset and encoding letters may be lower case. A fold between encoded words, with a blank
    // or a tab, adds nothing, while a blank beside a plain word stays. Raw bytes that are not
    // valid UTF-8 are read as Windows-1252, where 0x80 is the euro sign. In senders, comments
    // (even nested ones, or ones holding brackets) and quoted names holding brackets never supply
    // the address.
    const Case cases[] = {
        {"chef@example.org", "=?iso-8859-1?q?T=FCr_auf?=", "chef@example.org", "Tür auf"},
        {"chef@example.org", "=?UTF-8?B?VMO8cg==?=\r\n =?UTF-8?Q?_auf?=", "chef@example.org",
         "Tür auf"},
        {"chef@example.org", "=?UTF-8?B?VMO8cg==?=\r\n\t=?UTF-8?Q?_auf?=", "chef@example.org",
         "Tür auf"},
        {"chef@example.org", "=?UTF-8?Q?T=C3=BCr?= auf", "chef@example.org", "Tür auf"},
        {"chef@example.org", "Licht =?UTF-8?Q?=E2=82=AC?=", "chef@example.org", "Licht €"},
        {"chef@example.org", "T\xC3\xBCr auf \xE2\x82\xAC", "chef@example.org", "Tür auf €"},
        {"chef@example.org", "T\xFCr auf \x80", "chef@example.org", "Tür auf €"},
        {"chef@example.org (Chef)", "x", "chef@example.org", "x"},
        {"chef@example.org (Chef <alt@example.org>)", "x", "chef@example.org", "x"},
        {"=?UTF-8?Q?M=C3=BCller?= <m@example.org>", "x", "m@example.org", "x"},
        {"\"M\xC3\xBCller, Hans\" <m@example.org> (Haus)", "x", "m@example.org", "x"},
        {"\"Haus (Keller) <k@example.org>\" <m@example.org>", "x", "m@example.org", "x"},
        {"m@example.org (Chef (alt) <a@b.de>)", "x", "m@example.org", "x"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels every failure inside this iteration with the case's sender and
        // subject.
        SCOPED_TRACE(c.from.toStdString() + " / " + c.subject.toStdString());
        // Each case is wrapped into a minimal message with a one-line body.
        const TMailMessage m =
            ParseMailMessage("From: " + c.from + "\r\nSubject: " + c.subject + "\r\n\r\nText\r\n");
        EXPECT_EQ(m.From, c.address);
        EXPECT_EQ(m.Subject, c.text);
    }
}

TEST(MailText, AcceptanceNeedsTheSubjectAndTheSender) {
    struct Case {
        QString subject, from, subOK, sndAdrOK;
        bool accepted;
    };
    // Subjects must match exactly, letter case included. An empty third argument admits any
    // sender, while a given one is compared without regard to case. An empty or blank subject is
    // refused even when it equals the second argument.
    const Case cases[] = {
        {"Befehl", "chef@example.org", "Befehl", "", true},
        {"Befehl", "CHEF@example.org", "Befehl", "chef@example.org", true},
        {"Befehl", "fremd@example.org", "Befehl", "chef@example.org", false},
        {"befehl", "chef@example.org", "Befehl", "", false},
        {"", "chef@example.org", "", "", false},
        {"  ", "chef@example.org", "  ", "", false},
    };
    for (const Case& c : cases) {
        TMailMessage m;
        m.Subject = c.subject;
        m.From = c.from;
        EXPECT_EQ(MailAcceptable(m, c.subOK, c.sndAdrOK), c.accepted)
            << c.subject.toStdString() << " / " << c.from.toStdString();
    }
}

TEST(MailText, StartLinesNameTheirObjects) {
    struct Case {
        QString line;
        std::optional<QStringList> names;
    };
    const QString longName(40, u'x');
    // The keyword may stand anywhere in the line in any case, and names may be separated by comma
    // or semicolon. An empty name ends the list ("a,,b" gives only "a"), and names are cut to 32
    // characters. "Starte:" alone gives an empty list, while nullopt means the line is no start
    // line.
    const Case cases[] = {
        {"Starte: Lampe, Dimmer1", QStringList{"Lampe", "Dimmer1"}},
        {"bitte STARTE:Lampe;Rollo", QStringList{"Lampe", "Rollo"}},
        {"Starte: a,,b", QStringList{"a"}},
        {"Starte:" + longName, QStringList{QString(32, u'x')}},
        {"Starte:", QStringList{}},
        {"Start: Lampe", std::nullopt},
        {"Lampe", std::nullopt},
        {"Heizung: an", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(MailStartNames(c.line), c.names) << c.line.toStdString();
}

TEST(MailText, Pop3ListingsAreReadOrRefused) {
    // Each listing line is a message number and a size; the sizes come back in order as qint64.
    EXPECT_EQ(ParsePop3List("1 120\r\n2 10485760\r\n"), (QList<qint64>{120, 10485760}));
    // An empty listing is an empty list, not a refusal.
    EXPECT_EQ(ParsePop3List(""), QList<qint64>{});
    // The listing is refused when it has no numbers, skips a message number (1 then 3), has a
    // negative size, or has a line without a size.
    for (const QByteArray& bad : {QByteArray("this is no listing"), QByteArray("1 12\r\n3 4\r\n"),
                                 QByteArray("1 -5"), QByteArray("1")})
        EXPECT_FALSE(ParsePop3List(bad).has_value()) << bad.toStdString();
}

TEST(MailText, TheScheduleFetchesEveryIntervalWithinItsWindow) {
    TMailData md;
    // Weekday 2 falls in this mask and weekday 1 does not, as the two checks at the end show.
    md.Days = 2 | 4;  // Monday and Tuesday
    md.Interv = 15;
    md.StZt = EncodeTime(8, 0, 0);
    md.EndZt = EncodeTime(10, 0, 0);
    // `next` is carried from one call to the next, starting at -1. MailPollStep is expected to
    // return true exactly once per due fetch time, first at 08:00:00 and then every 15 minutes.
    const auto fetchesOn = [&](int weekday) {
        QStringList due;
        TDateTime next = -1;
        // The seconds run from 28740 (07:59:00) to 39600 (11:00:00) in steps of 5, so every whole
        // quarter hour is hit exactly and a late or duplicate fetch would show.
        for (int s = 7 * 3600 + 59 * 60; s <= 11 * 3600; s += 5) {
            const TDateTime t = EncodeTime(s / 3600, s / 60 % 60, s % 60);
            if (MailPollStep(md, weekday, t, next))
                due << QTime::fromMSecsSinceStartOfDay(s * 1000).toString("hh:mm:ss");
        }
        return due;
    };
    EXPECT_EQ(fetchesOn(2),
              QStringList({"08:00:00", "08:15:00", "08:30:00", "08:45:00", "09:00:00", "09:15:00",
                           "09:30:00", "09:45:00", "10:00:00", "10:15:00"}));
    EXPECT_TRUE(fetchesOn(1).isEmpty());  // Sunday is not among the days
}

}  // namespace
