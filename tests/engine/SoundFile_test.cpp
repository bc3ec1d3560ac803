// The sound-file statement on the real player: a WAV file made by sox is played to its end, other
// files and missing ones are not touched; and the media stream under it on its own.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "HandlerFixture.h"
#include "engine/AudioPlayer.h"
#include "engine/MediaStream.h"

namespace {

class SoundFileTest : public HandlerTest {};

TEST_F(SoundFileTest, PlayPlaysWaveFilesToTheEnd) {
    const QString wav = data.filePath("gong.wav");
    QProcess sox;
    sox.start("sox", {"-n", "-r", "22050", "-c", "1", wav, "synth", "0.3", "sine", "660"});
    ASSERT_TRUE(sox.waitForFinished(30000));
    ASSERT_EQ(sox.exitCode(), 0);
    QFile::copy(wav, data.filePath("gong.mp3"));
    TMediaStream* player = SoundFilePlayer();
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
    while (player->mediaStatus() != TMediaStream::EndOfMedia && t.elapsed() < 8000)
        QTest::qWait(20);
    EXPECT_EQ(player->mediaStatus(), TMediaStream::EndOfMedia);
    EXPECT_FALSE(MessageLines().join("\n").contains("nicht verfügbar"));
}

}  // namespace

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(10);
    return done();
}

// The stream on its own: a source replaced before its reports arrive leaves none of them to the
// next one, a seek asked for while loading is made once loaded, and a seek to the end ends it.
TEST(MediaStreamTest, SourcesReplacedSeeksAndTheEnd) {
    QTemporaryDir dir;
    const QString good = dir.filePath("lang.wav");
    QProcess sox;
    sox.start("sox", {"-n", "-r", "8000", "-c", "1", good, "synth", "6", "sine", "440"});
    ASSERT_TRUE(sox.waitForFinished(30000));
    ASSERT_EQ(sox.exitCode(), 0);
    const QString damaged = dir.filePath("kaputt.mp3");
    QFile bad(damaged);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    for (int i = 0; i < 6000; ++i) bad.putChar(static_cast<char>((i * 7919) % 251));
    bad.close();

    TMediaStream stream;
    QStringList errors;
    QObject::connect(&stream, &TMediaStream::errorOccurred, [&](const QString& e) { errors << e; });
    for (const QString& first : {damaged, dir.filePath("fehlt.wav"), good}) {
        stream.setSource(QUrl::fromLocalFile(first));
        errors.clear();  // a missing file is refused at once; that is its own report
        stream.setSource(QUrl::fromLocalFile(good));
        stream.setPosition(4000);
        EXPECT_EQ(stream.position(), 4000) << first.toStdString();
        ASSERT_TRUE(waitUntil([&] { return stream.mediaStatus() != TMediaStream::LoadingMedia; }));
        EXPECT_EQ(stream.mediaStatus(), TMediaStream::LoadedMedia) << first.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
        EXPECT_TRUE(waitUntil([&] { return stream.position() >= 3900; })) << stream.position();
    }
    EXPECT_TRUE(waitUntil([&] { return stream.duration() >= 5900; })) << stream.duration();
    stream.play();
    stream.setPosition(stream.duration());
    EXPECT_TRUE(waitUntil([&] { return stream.mediaStatus() == TMediaStream::EndOfMedia; }));
    EXPECT_EQ(stream.playbackState(), TMediaStream::StoppedState);
    // A damaged file is refused with the back end's reason.
    stream.setSource(QUrl::fromLocalFile(damaged));
    EXPECT_TRUE(waitUntil([&] { return stream.mediaStatus() == TMediaStream::InvalidMedia; }));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(stream.errorString().isEmpty());
}

}  // namespace
