/*
 * Tests the message log. LogMessage always adds a line to the in-memory list that MessageLines
 * returns. When EinstData.WRITEMSGFILE is set, it also appends the line to Msgfile.txt in DataDir.
 * In the file each character takes one byte and each line ends in CRLF, and the file stays open
 * until CloseMsgFile. The fixture resets the model globals around each test and points DataDir at
 * a fresh temporary directory. A last test covers finding the help file and opening a topic in it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <thread>

#include "ScriptedUserPort.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"

namespace {

class MessageLog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ResetModelGlobals();
        DataDir = dir.path();  // without the trailing "/": joins must cope with both
    }
    void TearDown() override { ResetModelGlobals(); }
    // A missing file reads as an empty array, so a test can compare contents without checking
    // first that the file exists.
    QByteArray fileBytes() {
        QFile f(dir.filePath("Msgfile.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(MessageLog, OffWritesNothingToDisk) {
    LogMessage("12.05.2024 10:00:00 >Start");
    EXPECT_EQ(MessageLines(), QStringList{"12.05.2024 10:00:00 >Start"});
    // With the flag off, the file is not even created.
    EXPECT_FALSE(QFile::exists(dir.filePath("Msgfile.txt")));
    EXPECT_FALSE(MsgFileIsOpen());
}

TEST_F(MessageLog, OnAppendsFlushedAnsiLines) {
    {
        // Lines already in the file must survive: the log appends and never truncates.
        QFile old(dir.filePath("Msgfile.txt"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alte Zeile\r\n");
    }
    EinstData.WRITEMSGFILE = true;
    // The "ü" reaches the disk as the single byte 0xFC, and the line gets "\r\n".
    LogMessage("Batterie schwach: Küche");
    // On disk at once, while the file is still open.
    EXPECT_EQ(fileBytes(),
              "alte Zeile\r\nBatterie schwach: K\xFC"
              "che\r\n");
    LogMessage("zweite");
    EXPECT_TRUE(MsgFileIsOpen());
    EXPECT_EQ(fileBytes(),
              "alte Zeile\r\nBatterie schwach: K\xFC"
              "che\r\nzweite\r\n");

    // Switching off only stops writing; the lines still reach the list.
    EinstData.WRITEMSGFILE = false;
    LogMessage("dritte");
    // The file still has its three lines: the old one, "Batterie…" and "zweite". The list also has
    // three, but they are "Batterie…", "zweite" and "dritte", because the old file line never
    // enters the list.
    EXPECT_EQ(fileBytes().count('\n'), 3);
    EXPECT_EQ(MessageLines().size(), 3);
    CloseMsgFile();
    EXPECT_FALSE(MsgFileIsOpen());
}

TEST_F(MessageLog, UnwritableFileIsReportedOnceAndNeverThrows) {
    // This directory does not exist, so opening the file fails. The failure is reported as one
    // extra list line between "eins" and "zwei", and the second failed write adds no further
    // report.
    DataDir = dir.filePath("fehlt/nicht/da");
    EinstData.WRITEMSGFILE = true;
    EXPECT_NO_THROW(LogMessage("eins"));
    EXPECT_NO_THROW(LogMessage("zwei"));
    EXPECT_EQ(MessageLines(),
              (QStringList{"eins", "Fehler beim Schreiben der Datei Msgfile.txt", "zwei"}));
}

// Two threads each log 400 lines. The list must hold 800 distinct, whole lines, and the file must
// hold the same lines in the same order. So each call adds to the list and writes to the file as
// one step that the other thread cannot interleave.
TEST_F(MessageLog, TwoThreadsLogWholeLinesOnceEach) {
    EinstData.WRITEMSGFILE = true;
    constexpr int kLines = 400;
    auto writer = [](const QString& who) {
        for (int i = 0; i < kLines; ++i)
            LogMessage(QStringLiteral("%1 Zeile %2 mit etwas mehr Text").arg(who).arg(i));
    };
    std::thread lan(writer, QStringLiteral("LAN"));
    writer(QStringLiteral("GUI"));
    lan.join();

    const QStringList lines = MessageLines();
    ASSERT_EQ(lines.size(), 2 * kLines);
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), 2 * kLines);
    QList<QByteArray> fileLines = fileBytes().split('\n');
    // The file ends in "\n", so split leaves an empty last element; it is removed before counting.
    ASSERT_EQ(fileLines.takeLast(), "");
    ASSERT_EQ(fileLines.size(), 2 * kLines);
    for (int i = 0; i < fileLines.size(); ++i) {
        // CRLF endings leave a "\r" on every piece; it is chopped off before comparing with the
        // list.
        ASSERT_TRUE(fileLines[i].endsWith("\r"));
        fileLines[i].chop(1);
        EXPECT_EQ(QString::fromLatin1(fileLines[i]), lines[i]);  // same order as the list
    }
}

// A program that logs a line at every tick for months keeps only the newest lines in memory;
// the file keeps them all.
TEST_F(MessageLog, ListKeepsTheNewestLinesAndTheFileKeepsAll) {
    EinstData.WRITEMSGFILE = true;
    // With twice the bound plus 1500 lines, the list must be trimmed more than once.
    const int total = kMessageListBound * 2 + 1500;
    for (int i = 0; i < total; ++i) LogMessage(QString::number(i));
    const QStringList lines = MessageLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.size(), kMessageListBound);
    // Old lines are dropped in batches of kMessageListDropBatch, so the length ends up between
    // bound minus batch and bound.
    EXPECT_GE(lines.size(), kMessageListBound - kMessageListDropBatch);
    // The newest lines, in order and without a gap.
    for (int k = 0; k < lines.size(); ++k)
        ASSERT_EQ(lines[k], QString::number(total - lines.size() + k));
    EXPECT_EQ(fileBytes().count('\n'), total);
}

TEST(HelpTopic, JumpsIntoTheHelpFileOrSaysItIsMissing) {
    QTemporaryDir dir;
    InitSystemDefaults();
    SetProgramDir(dir.path());
    // A reference to the port's list, so addresses opened later show up in it.
    const QList<QUrl>& opened = TestPort().HelpAddresses;

    EXPECT_FALSE(SetupHelpFile());
    ShowHelpTopic("objTimeTab");
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(TestPort().Boxes.size(), 1);
    EXPECT_EQ(TestPort().Boxes[0].text, "Hilfe-Datei nicht gefunden");

    // An empty file is enough, because only its presence in the program directory counts. The
    // topic then opens as that file's local URL with the fragment "html/<topic>".
    QFile(dir.filePath("ZVK6XXPC.chm")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(SetupHelpFile());
    ShowHelpTopic("objTimeTab");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].fragment(), "html/objTimeTab");
    EXPECT_EQ(opened[0].toLocalFile(), dir.filePath("ZVK6XXPC.chm"));
}

}  // namespace
