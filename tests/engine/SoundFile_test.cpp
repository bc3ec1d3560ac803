// The sound-file statement on the real player: a WAV file made by sox is played to its end, other
// files and missing ones are not touched.
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QProcess>
#include <QTest>

#include "HandlerFixture.h"
#include "engine/AudioPlayer.h"

namespace {

class SoundFileTest : public HandlerTest {};

TEST_F(SoundFileTest, PlayPlaysWaveFilesToTheEnd) {
    const QString wav = data.filePath("gong.wav");
    QProcess sox;
    sox.start("sox", {"-n", "-r", "22050", "-c", "1", wav, "synth", "0.3", "sine", "660"});
    ASSERT_TRUE(sox.waitForFinished(30000));
    ASSERT_EQ(sox.exitCode(), 0);
    QFile::copy(wav, data.filePath("gong.mp3"));
    QMediaPlayer* player = SoundFilePlayer();
    ASSERT_NE(player, nullptr);
    build({"PLAY(t)"});
    engine->Macro = DefaultMacroServices();
    for (const char* name : {"fehlt.wav", "gong.mp3"}) {
        player->setSource(QUrl());
        setText("t", data.filePath(name));
        runM();
        EXPECT_TRUE(player->source().isEmpty()) << name;
    }
    setText("t", wav);
    runM();
    EXPECT_EQ(player->source(), QUrl::fromLocalFile(wav));
    QElapsedTimer t;
    t.start();
    while (player->mediaStatus() != QMediaPlayer::EndOfMedia && t.elapsed() < 8000)
        QTest::qWait(20);
    EXPECT_EQ(player->mediaStatus(), QMediaPlayer::EndOfMedia);
    EXPECT_FALSE(MessageLines().join("\n").contains("nicht verfügbar"));
}

}  // namespace
