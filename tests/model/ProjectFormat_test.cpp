/*
 * Tests for the project-file line format and for whole-file writes. Header lines are built with a
 * freshly drawn key and parsed back into a scramble flag, a version and that key. The per-line
 * transforms are checked for every key and byte, and the old-version transforms are checked as
 * round trips. Unscrambling into reused room must match the in-place transform. Line splitting is
 * checked on whole buffers and on chunked device reads. WholeFile writes must replace content,
 * copy it, apply owner-only permissions and fail cleanly.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "TestSupport.h"
#include "model/ProjectFormat.h"
#include "model/WholeFile.h"

using namespace ProjectFormat;

TEST(ProjectFormat, HeaderCarriesKeyAndReadsBack) {
    // The key is drawn afresh each time, so 200 rounds cover many keys; each must be at least 0x80
    // and survive a build-and-parse round trip.
    for (int i = 0; i < 200; ++i) {
        const unsigned char key = DrawLineKey();
        EXPECT_GE(key, 0x80);
        const QByteArray h = BuildHeader(key);
        EXPECT_TRUE(h.startsWith(".@V=TLK20"));
        EXPECT_EQ(h.size(), 12);
        // Every byte of the header, including the one carrying the key, must be 32 or above, so
        // the header line holds no control character.
        for (char c : h) EXPECT_GE(static_cast<unsigned char>(c), 32);
        const Header parsed = ParseHeader(h);
        EXPECT_TRUE(parsed.scrambled);
        EXPECT_EQ(parsed.version, 20);
        EXPECT_EQ(parsed.key, key);
    }
}

TEST(ProjectFormat, HeaderKinds) {
    struct Case {
        const char* line;
        bool scrambled;
        int version;
        bool endsInP;
    };
    // The last two rows show that an unrecognised or empty line is read as a scrambled version-20
    // header rather than rejected.
    const Case cases[] = {
        {"@V=TLK20", false, 20, false},      {".@V=TLK20", true, 20, false},
        {"@V=TLK110", false, 110, false},    {"#V=ZBK110P", true, 110, true},
        {"something else", true, 20, false}, {"", true, 20, false},
    };
    for (const Case& c : cases) {
        const Header h = ParseHeader(c.line);
        EXPECT_EQ(h.scrambled, c.scrambled) << c.line;
        EXPECT_EQ(h.version, c.version) << c.line;
        EXPECT_EQ(h.endsInP, c.endsInP) << c.line;
    }
    // An unknown header reads with a key that changes nothing.
    QByteArray line = " OBez=Licht";
    // Although such a header reports scrambled, the key it yields must leave the line unchanged.
    UnscrambleProjectLine(line, ParseHeader("whatever"));
    EXPECT_EQ(line, " OBez=Licht");
}

TEST(ProjectFormat, LineTransformIsItsOwnInverseAndKeepsControlCharacters) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // For each key from 0x80 to 0xFF and all 256 byte values, a byte below 32 stays below 32 and
    // any other byte stays 32 or above, so line ends keep their place. Applying the transform
    // twice must restore the input.
    for (int key = 0x80; key < 0x100; ++key) {
        QByteArray line = all;
        ScrambleLine(line, static_cast<unsigned char>(key));
        for (int b = 0; b < 256; ++b) {
            const bool wasControl = b < 32;
            const bool isControl = static_cast<unsigned char>(line.at(b)) < 32;
            ASSERT_EQ(wasControl, isControl) << key << " " << b;
        }
        ScrambleLine(line, static_cast<unsigned char>(key));
        ASSERT_EQ(line, all) << key;
    }
}

TEST(ProjectFormat, OldVersionTransforms) {
    // The cases include the empty password and bytes above 0x7F, all of which must round-trip
    // unchanged.
    const QByteArray passwords[] = {"", "a", "Geheim12", "\xe4\xf6\xfc\xdf!"};
    for (const QByteArray& p : passwords)
        EXPECT_EQ(UnscrambleOldPassword(ScrambleOldPassword(p)), p);
    // The password is stored reversed and chained: a change of one byte changes the rest.
    EXPECT_NE(ScrambleOldPassword("ab"), ScrambleOldPassword("ba"));

    QByteArray line = " OBez=Wohnzimmer";
    ScrambleOldLine(line);
    EXPECT_NE(line, " OBez=Wohnzimmer");
    // A version-110 header must make UnscrambleProjectLine undo ScrambleOldLine.
    UnscrambleProjectLine(line, ParseHeader(".@V=TLK110"));
    EXPECT_EQ(line, " OBez=Wohnzimmer");
}

// A load unscrambles each line into room kept from line to line, a word at a time with the last
// bytes taken as one more word: every length, shorter and longer lines after each other, and each
// kind of header must give the bytes the in-place transform gives.
TEST(ProjectFormat, LinesUnscrambledIntoKeptRoomEqualTheInPlaceTransform) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const QByteArray headers[] = {BuildHeader(0xA5), BuildHeader(0xFF), ".@V=TLK110", "@V=TLK20"};
    for (const QByteArray& headerLine : headers) {
        const Header header = ParseHeader(headerLine);
        QByteArray room;
        // Lengths around 8 and 16 give full words plus leftover bytes, and a short length after a
        // long one reuses room grown earlier.
        for (const int length : {0, 1, 7, 8, 9, 15, 16, 17, 31, 3, 64, 250, 5, 0, 12}) {
            // The start moves by 37 so each length is tried at several offsets, and the bound
            // keeps the slice inside the 256 bytes: length 250 runs only from 0, since 37 plus 250
            // is past 256.
            for (int from = 0; from + length <= all.size(); from += 37) {
                const QByteArray raw = all.mid(from, length);
                QByteArray expected = raw;
                UnscrambleProjectLine(expected, header);
                const QByteArrayView got = UnscrambleProjectLineInto(raw, room, header);
                ASSERT_EQ(got, expected) << headerLine.constData() << " " << length << " " << from;
            }
        }
    }
}

TEST(ProjectFormat, SplitLinesAtEveryLineEnd) {
    // CR LF counts as one line end, while a lone CR or LF each end a line. A final line end adds
    // no empty line, but two ends in a row do.
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (QList<QByteArray>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (QList<QByteArray>{"a", "", "b"}));
    EXPECT_TRUE(SplitLines("").isEmpty());
}

// Read chunk by chunk, a file gives the same lines as whole: a CR LF split between two chunks
// is one line end, a line longer than a chunk stays whole.
TEST(ProjectFormat, LinesReadInChunksEqualTheLinesOfTheWholeFile) {
    const auto whole = [](const QByteArray& bytes) {
        QList<QByteArray> lines;
        TLineCursor cursor(bytes);
        for (QByteArrayView line; cursor.Next(line);) lines.append(line.toByteArray());
        return lines;
    };
    const auto inChunks = [](const QByteArray& bytes, qsizetype chunk) {
        QByteArray copy = bytes;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        QList<QByteArray> lines;
        // Chunks of 1 to 3 bytes force a CR LF to straddle two reads; 64 holds most inputs in a
        // single read.
        TDeviceLines reader(device, chunk);
        for (QByteArrayView line; reader.Next(line);) lines.append(line.toByteArray());
        return lines;
    };
    QList<QByteArray> inputs = {"",
                                "\r",
                                "\n",
                                "\r\n",
                                "a",
                                "ab\r",
                                "a\r\nb",
                                "a\rb\nc\r\n",
                                "\r\r\n\n",
                                "long line without an end",
                                "x\r\n\r\ny\r"};
    // The fixed seed makes failures repeat; the 2000 inputs of up to 39 bytes are drawn only from
    // a, b, CR and LF.
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i) {
        QByteArray bytes;
        const int length = random.bounded(40);
        for (int k = 0; k < length; ++k) bytes += "ab\r\n"[random.bounded(4)];
        inputs << bytes;
    }
    for (const QByteArray& bytes : inputs)
        for (qsizetype chunk : {1, 2, 3, 5, 64})
            ASSERT_EQ(inChunks(bytes, chunk), whole(bytes))
                << "chunk " << chunk << ": " << bytes.toPercentEncoding().constData();
}

TEST(WholeFile, ReplacesWholeAndCopies) {
    const QString dir = TestRoot() + "/wholefile";
    QDir().mkpath(dir);
    const QString path = dir + "/a.txt";
    ASSERT_TRUE(WriteWholeFile(path, "first"));
    // The second write must replace the first, and owner-only mode must clear the group and other
    // read bits checked below.
    ASSERT_TRUE(WriteWholeFile(path, "second", FileMode::OwnerOnly));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "second");
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    ASSERT_TRUE(CopyWholeFile(path, dir + "/b.txt"));
    QFile b(dir + "/b.txt");
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), "second");
    // A folder that does not exist fails without leaving anything behind.
    EXPECT_FALSE(WriteWholeFile(dir + "/missing/c.txt", "x"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 2);
}
