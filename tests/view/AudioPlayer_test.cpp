// The audio player on Qt Multimedia with real files made by sox: playing to the end, playlists
// moving on and wrapping round, the ID3 title panel, the volume scale, damaged and missing files,
// a 10,000-entry playlist, and the player statements of a macro through the run window's services.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

#include "ScriptedUserPort.h"
#include "ViewTestReset.h"
#include "engine/AudioPlayer.h"
#include "engine/Symbols.h"
#include "model/WholeFile.h"
#include "view/AudioPlayer.h"
#include "view/MediaServices.h"
#include "view/MediaWindows.h"
#include "view/ViewGlobals.h"
#include "view/ViewReset.h"

namespace {

// An ID3v1 block: "TAG", title, artist, album, year, comment, genre.
QByteArray id3(const QByteArray& title, const QByteArray& artist, const QByteArray& year) {
    QByteArray tag("TAG");
    tag += title.leftJustified(30, '\0', true) + artist.leftJustified(30, '\0', true);
    tag += QByteArray(30, '\0') + year.leftJustified(4, '\0', true) + QByteArray(30, '\0');
    tag += char(12);
    return tag;
}

TEST(AudioFiles, Id3TagsAndTheirLimits) {
    const auto tag = ParseId3v1(QByteArray(500, 'x') + id3("Hey Jude", "Beatles", "1968"));
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->Title, "Hey Jude");
    EXPECT_EQ(tag->Artist, "Beatles");
    EXPECT_EQ(tag->Year, "1968");
    // Fields filled to their end have no closing zero; 1252 letters are read as such.
    const auto full = ParseId3v1(id3(QByteArray(30, 'T'),
                                     "Gr\xFC\xDF"
                                     "e",
                                     "20245"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Title, QString(30, 'T'));
    EXPECT_EQ(full->Artist, "Grüße");
    EXPECT_EQ(full->Year, "2024");
    EXPECT_FALSE(ParseId3v1(QByteArray(128, 'x')));
    EXPECT_FALSE(ParseId3v1(id3("a", "b", "c").left(127)));
}

TEST(AudioFiles, VolumeAndPositionScales) {
    const struct { int volume, bar; } volumes[] = {{1000, 20}, {125, 2}, {0, 0}, {49, 0}, {50, 1}};
    for (const auto& v : volumes) EXPECT_EQ(VolumeBarPosition(v.volume), v.bar) << v.volume;
    EXPECT_EQ(TrackBarPosition(0, 500), 0);  // no length yet: no division by zero
    EXPECT_EQ(TrackBarPosition(2000, 1000), 50);
    EXPECT_EQ(TrackBarPosition(3000, 3000), 100);
}

class AudioPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        files = new QTemporaryDir;
        const QDir dir(files->path());
        // Three short titles, an MP3 with and one without its tag, and two damaged files.
        for (const char* name : {"eins.wav", "zwei.wav", "drei.wav"})
            sox({"-n", "-r", "22050", "-c", "1", dir.filePath(name), "synth", "0.4", "sine",
                 "440"});
        sox({"-n", "-r", "22050", "-c", "1", dir.filePath("ohne.mp3"), "synth", "0.4", "sine",
             "330"});
        // A long MP3 stream without a Xing header: the back end does not always know its length.
        sox({"-n", "-r", "22050", "-c", "1", dir.filePath("lang.mp3"), "synth", "20", "sine",
             "330"});
        QFile::copy(dir.filePath("ohne.mp3"), dir.filePath("mit.mp3"));
        QFile tagged(dir.filePath("mit.mp3"));
        tagged.open(QIODevice::Append);
        tagged.write(id3("Morgenlied", "Amsel", "2023"));
        tagged.close();
        QFile bad(dir.filePath("kaputt.mp3"));
        bad.open(QIODevice::WriteOnly);
        QByteArray noise(6000, '\0');
        for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919) % 251);
        bad.write(noise);
        bad.close();
        QFile truncated(dir.filePath("halb.wav"));
        truncated.open(QIODevice::WriteOnly);
        truncated.write("RIFF\x10\0\0\0WAVEfmt ");
        truncated.close();
    }
    static void TearDownTestSuite() {
        delete files;
        files = nullptr;
    }
    static void sox(const QStringList& args) {
        QProcess p;
        p.start("sox", args);
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    static QString file(const char* name) { return QDir(files->path()).filePath(name); }

    void SetUp() override {
        ResetForViewTest();
        ResetViewGlobals();
        TestPort().AnswerBox = [this](const TBoxRequest& r) {
            boxes << r.text;
            return IdYes;
        };
    }
    void TearDown() override {
        media.ClosePlayer();
        ResetViewGlobals();
        TestPort().Reset();
    }
    // Waits until the condition holds, at most `ms`.
    static bool waitFor(const std::function<bool()>& done, int ms = 8000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QTest::qWait(20);
        return done();
    }
    TMediaWindows media;
    TAudioPlayerF& player() { return *media.Player(); }
    void fillList(const QStringList& names) {
        QStringList paths;
        for (const QString& n : names) paths << file(n.toLatin1().constData());
        QTemporaryDir dir;
        const QString list = dir.filePath("liste.cpl");
        ASSERT_TRUE(WritePlaylistFile(list, paths));
        player().OpenPlaylist(list);
    }

    static QTemporaryDir* files;
    QStringList boxes;
};
QTemporaryDir* AudioPlayerTest::files = nullptr;

TEST_F(AudioPlayerTest, PlaysAWaveAndAnMp3ToTheEnd) {
    for (const char* name : {"eins.wav", "ohne.mp3"}) {
        ASSERT_TRUE(player().PlayFile(file(name))) << name;
        EXPECT_TRUE(player().FileOpen());
        EXPECT_TRUE(player().Timer1->isActive());
        // Without a playlist the end of the title closes the file and disables the player.
        EXPECT_TRUE(waitFor([&] { return !player().FileOpen(); })) << name;
        EXPECT_FALSE(player().MediaPlayer->isEnabled()) << name;
        EXPECT_EQ(player().GetLength(), 0);
        EXPECT_EQ(player().GetPosition(), 0);
    }
}

TEST_F(AudioPlayerTest, TitlePanelOnlyForTaggedMp3) {
    const struct {
        const char* name;
        bool shown;
    } cases[] = {{"mit.mp3", true}, {"ohne.mp3", false}, {"eins.wav", false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(player().PlayFile(file(c.name))) << c.name;
        EXPECT_EQ(!player().TitlePnl->isHidden(), c.shown) << c.name;
    }
    player().PlayFile(file("mit.mp3"));
    EXPECT_EQ(player().Title->text(), "Morgenlied");
    EXPECT_EQ(player().Artist->text(), "Amsel");
    EXPECT_EQ(player().Year->text(), "2023");
}

TEST_F(AudioPlayerTest, MissingAndDamagedFilesDoNotPlay) {
    EXPECT_FALSE(player().PlayFile(file("fehlt.wav")));
    EXPECT_EQ(TestPort().Beeps, QList<unsigned>({kBeepHand}));
    for (const char* name : {"kaputt.mp3", "halb.wav"}) {
        EXPECT_FALSE(player().PlayFile(file(name))) << name;
        EXPECT_FALSE(player().FileOpen()) << name;
    }
    // The player still plays a good file afterwards.
    EXPECT_TRUE(player().PlayFile(file("eins.wav")));
}

// A title wider than the play list that is not its last entry is reached by the scroll bar
// across and drawn as a plain list of the same entries in the same place draws it: entries that
// share one size take the size of the last one and cut the wider title off.
TEST_F(AudioPlayerTest, AWideTitleBeforeShorterOnesIsNotCutOff) {
    const QString wide = QString("Abendlied vom Wald und vom Wasser ").leftJustified(70, u'W');
    QFile::copy(file("eins.wav"), file(qPrintable(wide + ".wav")));
    fillList({wide + ".wav", "eins.wav", "zwei.wav"});
    player().show();
    QTest::mouseClick(player().ShowListBtn, Qt::LeftButton);
    QListWidget* list = player().PlayList;
    ASSERT_EQ(list->count(), 3);
    ASSERT_TRUE(list->isVisible());
    QApplication::processEvents();
    QListWidget plain(list->parentWidget());
    for (int i = 0; i < list->count(); ++i) plain.addItem(list->item(i)->text());
    plain.setGeometry(list->geometry());
    plain.show();
    for (QListWidget* l : {list, &plain}) {
        l->setFocusPolicy(Qt::NoFocus);
        l->setCurrentRow(0);
    }
    QApplication::processEvents();
    EXPECT_GT(plain.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), plain.horizontalScrollBar()->maximum());
    EXPECT_TRUE(list->grab().toImage() == plain.grab().toImage());
}

TEST_F(AudioPlayerTest, PlaylistIndexesWrapAndTheListPlaysThrough) {
    fillList({"eins.wav", "zwei.wav", "drei.wav"});
    ASSERT_EQ(player().PlayList->count(), 3);
    EXPECT_EQ(player().PlayList->item(1)->text(), "zwei.wav");
    const struct {
        const char* step;
        std::function<void()> act;
        int row;
    } steps[] = {
        {"index -1", [&] { player().PlayIndex(-1); }, 0},
        {"index 7", [&] { player().PlayIndex(7); }, 0},
        {"previous on the first", [&] { player().PreviousTitle(); }, 2},
        {"next on the last", [&] { player().NextTitle(); }, 0},
        {"next", [&] { player().NextTitle(); }, 1},
        {"index 2", [&] { player().PlayIndex(2); }, 2},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(player().PlayList->currentRow(), s.row) << s.step;
        EXPECT_TRUE(player().FileOpen()) << s.step;
    }
    // Started from the first entry, the list plays through and stops after the last.
    player().PlayIndex(0);
    EXPECT_TRUE(waitFor([&] { return player().PlayList->currentRow() == 2; }));
    EXPECT_TRUE(waitFor([&] { return !player().FileOpen(); }));
    EXPECT_EQ(player().PlayList->currentRow(), 2);
}

TEST_F(AudioPlayerTest, VolumeAndPositionOperations) {
    player().SetVolume(1000);
    EXPECT_EQ(player().VolTrackBar->value(), 20);
    player().SetVolume(125);
    EXPECT_EQ(player().VolTrackBar->value(), 2);
    EXPECT_EQ(player().GetVolume(), 125);
    player().VolTrackBar->setValue(10);
    EXPECT_EQ(player().GetVolume(), 500);
    // The length is known from the start, seeking moves the position, and seeking past the end
    // ends the title long before it would have played out.
    ASSERT_TRUE(player().PlayFile(file("lang.mp3")));
    EXPECT_EQ(player().GetLength(), 20);
    // The new position is reported at once, and the title then plays on from there.
    player().SetPosition(12);
    EXPECT_EQ(player().GetPosition(), 12);
    EXPECT_TRUE(waitFor([&] { return player().MediaPlayer->Player->position() > 12000; }));
    player().SetPosition(3600);
    EXPECT_TRUE(waitFor([&] { return !player().FileOpen(); }, 10000));
    EXPECT_EQ(player().GetLength(), 0);
}

TEST_F(AudioPlayerTest, LengthsReadFromTheFilesBytes) {
    const auto bytesOf = [](const char* name) {
        QFile f(file(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    // An MPEG-1 layer III frame (128 kbit/s, 44.1 kHz, stereo: 417 bytes) whose Xing header
    // counts 1000 frames, followed by a second frame header.
    QByteArray xing(417, '\0');
    xing.replace(0, 4, QByteArray::fromHex("FFFB9000"));
    xing.replace(36, 12, QByteArray("Xing") + QByteArray::fromHex("00000001000003E8"));
    xing += QByteArray::fromHex("FFFB9000") + QByteArray(413, '\0');
    // An ID3v2 tag of 356 bytes: its size written as 7-bit digits (2 * 128 + 100).
    const QByteArray id3v2 = QByteArray("ID3\x03\x00\x00", 6) + QByteArray::fromHex("00000264") +
                             QByteArray(356, '\xFF');
    QByteArray wave = bytesOf("eins.wav");
    const QByteArray tooLong = wave.left(wave.size() - 2000);
    const struct {
        const char* what;
        QByteArray bytes;
        qint64 fileSize;
        qint64 low, high;
    } cases[] = {
        {"wave", wave, -1, 400, 400},
        {"wave head of the real size", wave.left(200), wave.size(), 400, 400},
        {"wave cut short (32-bit samples at 22050 Hz)", tooLong, -1, 377, 378},
        {"raw mp3 stream", bytesOf("lang.mp3"), -1, 20000, 20150},
        {"with ID3v2 and ID3v1", id3v2 + bytesOf("lang.mp3") + bytesOf("mit.mp3").right(128), -1,
         20000, 20150},
        {"Xing frame count", xing, -1, 26122, 26122},
        {"junk", QByteArray(5000, 'j'), -1, 0, 0},
        {"nothing", {}, -1, 0, 0},
        {"wave without format", QByteArray("RIFF\0\0\0\0WAVEdata\x10\0\0\0", 20), -1, 0, 0},
    };
    for (const auto& c : cases) {
        const qint64 ms = AudioLengthMs(c.bytes, c.fileSize);
        EXPECT_GE(ms, c.low) << c.what;
        EXPECT_LE(ms, c.high) << c.what;
    }
    EXPECT_EQ(AudioFileLengthMs(file("fehlt.wav")), 0);
}

TEST_F(AudioPlayerTest, TenThousandEntriesLoadAndSave) {
    QStringList paths;
    for (int i = 0; i < 10000; ++i) paths << QString("/musik/ordner %1/titel%1.mp3").arg(i);
    QTemporaryDir dir;
    ASSERT_TRUE(WritePlaylistFile(dir.filePath("gross.cpl"), paths));
    player().OpenPlaylist(dir.filePath("gross.cpl"));
    EXPECT_EQ(player().PlaylistPaths(), paths);
    EXPECT_EQ(player().PlayList->item(9999)->text(), "titel9999.mp3");
    EXPECT_FALSE(player().PlaylistChanged);
    // Saved back through the dialog, the file holds the same lines, CR LF ended.
    TestPort().AnswerFile = [&](const TFileRequest& r) {
        EXPECT_TRUE(r.save);
        return dir.filePath("kopie.cpl");
    };
    player().SaveListBtnClick();
    QFile saved(dir.filePath("kopie.cpl"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("/musik/ordner 0/titel0.mp3\r\n/musik/ordner 1/"));
    EXPECT_EQ(bytes.count('\n'), 10000);
    // Playing from it: entries that are missing files do not play.
    player().PlayIndex(5);
    EXPECT_FALSE(player().FileOpen());
}

TEST_F(AudioPlayerTest, PlaylistFilesThatCannotBeOpenedOrWritten) {
    fillList({"eins.wav"});
    player().OpenPlaylist(file("gibtsnicht.cpl"));
    EXPECT_EQ(boxes, QStringList({"Datei " + file("gibtsnicht.cpl") + " nicht gefunden"}));
    EXPECT_EQ(player().PlayList->count(), 1);
    // A folder that does not exist: the decided error box, the list stays unsaved.
    boxes.clear();
    player().PlaylistChanged = true;
    TestPort().AnswerFile = [](const TFileRequest&) { return QString("/gibt/es/nicht/x.cpl"); };
    player().SaveListBtnClick();
    EXPECT_EQ(boxes, QStringList({"Fehlerhafter Verzeichnis- oder Dateiname: \r/gibt/es/nicht/x.cpl"
                                  "\rUrsache: Datei oder Verzeichnis nicht gefunden"}));
    EXPECT_TRUE(player().PlaylistChanged);
    // A full disk is a failed save of that file, not a wrong name.
    boxes.clear();
    QTemporaryDir full;
    const QString onFullDisk = full.filePath("voll.cpl");
    TestPort().AnswerFile = [onFullDisk](const TFileRequest&) { return onFullDisk; };
    SetWholeFileFault(
        [](WriteStep step, const QString&) { return step == WriteStep::Write ? ENOSPC : 0; });
    player().SaveListBtnClick();
    SetWholeFileFault({});
    EXPECT_EQ(boxes, QStringList({"Fehler beim Speichern der Datei: \r" + onFullDisk +
                                  "\rUrsache: Auf dem Gerät ist kein Speicherplatz mehr "
                                  "verfügbar"}));
    EXPECT_FALSE(QFileInfo::exists(onFullDisk));
    EXPECT_TRUE(player().PlaylistChanged);
    // An existing file is replaced only after Yes.
    QTemporaryDir dir;
    const QString target = dir.filePath("da.cpl");
    QFile(target).open(QIODevice::WriteOnly);
    boxes.clear();
    TestPort().AnswerFile = [&](const TFileRequest&) { return target; };
    TestPort().AnswerBox = [this](const TBoxRequest& r) {
        boxes << r.text;
        return IdNo;
    };
    player().SaveListBtnClick();
    EXPECT_EQ(boxes, QStringList({"Diese Datei existiert schon, soll sie überschrieben werden?"}));
    EXPECT_EQ(QFileInfo(target).size(), 0);
}

TEST_F(AudioPlayerTest, MovingEntriesKeepsThemSelected) {
    fillList({"eins.wav", "zwei.wav", "drei.wav"});
    player().PlayList->setCurrentRow(0);
    player().MoveUpBtnClick();  // nothing above the first
    EXPECT_EQ(player().PlayList->item(0)->text(), "eins.wav");
    player().MoveDownBtnClick();
    EXPECT_EQ(player().PlayList->item(1)->text(), "eins.wav");
    EXPECT_EQ(player().PlayList->currentRow(), 1);
    EXPECT_TRUE(player().PlaylistChanged);
    player().RemoveSonBtnClick();
    EXPECT_EQ(player().PlaylistPaths(), QStringList({file("zwei.wav"), file("drei.wav")}));
}

TEST_F(AudioPlayerTest, StatementsReachThePlayerWindow) {
    TMediaServices services;
    services.Attach(&media);
    int32_t value = -1;
    EXPECT_FALSE(services.PlayerPresent());
    EXPECT_FALSE(services.PlayerValue(SysVal::PlayerLaenge, value));
    // Statements that only act on a present player make none.
    EXPECT_FALSE(services.PlayerCommand(TPlayerCommand::Stop, {}, 0));
    EXPECT_EQ(media.PlayerIfOpen(), nullptr);
    EXPECT_TRUE(services.PlayerCommand(TPlayerCommand::SetVolume, {}, 600));
    ASSERT_TRUE(services.PlayerPresent());
    ASSERT_TRUE(services.PlayerValue(SysVal::PlayerLaut, value));
    EXPECT_EQ(value, 600);
    EXPECT_FALSE(services.PlayerCommand(TPlayerCommand::PlayFile, file("fehlt.wav"), 0));
    ASSERT_TRUE(services.PlayerCommand(TPlayerCommand::PlayFile, file("eins.wav"), 0));
    ASSERT_TRUE(waitFor([&] { return player().MediaPlayer->Player->duration() > 0; }));
    ASSERT_TRUE(services.PlayerValue(SysVal::PlayerLaenge, value));
    EXPECT_EQ(value, 0);  // 0.4 s rounds to 0 whole seconds
    EXPECT_TRUE(services.PlayerCommand(TPlayerCommand::Show, {}, 0));
    EXPECT_TRUE(media.PlayerIfOpen()->isVisible());
    EXPECT_TRUE(services.PlayerCommand(TPlayerCommand::Hide, {}, 0));
    EXPECT_FALSE(media.PlayerIfOpen()->isVisible());
    EXPECT_TRUE(services.PlayerCommand(TPlayerCommand::ClosePlayer, {}, 0));
    EXPECT_EQ(media.PlayerIfOpen(), nullptr);
    EXPECT_FALSE(services.PlayerValue(SysVal::PlayerPosition, value));
}

TEST_F(AudioPlayerTest, WindowPositionIsKept) {
    EinstData.PWTOP = 120;
    EinstData.PWLEFT = 80;
    player().show();
    EXPECT_EQ(player().pos(), QPoint(80, 120));
    player().move(200, 150);
    player().close();
    EXPECT_EQ(EinstData.PWLEFT, player().frameGeometry().left());
    EXPECT_EQ(EinstData.PWTOP, player().frameGeometry().top());
    EXPECT_NE(EinstData.PWTOP, 120);
}

}  // namespace
