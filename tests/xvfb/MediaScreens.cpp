// The speech settings window and the audio player (with its playlist panel open) on a real
// (virtual) X display, written as pictures into the folder given as the first argument, so that
// captions, labels and buttons can be looked at.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <cstdio>

#include "model/Settings.h"
#include "view/AudioPlayer.h"
#include "view/MediaWindows.h"
#include "view/SpeechDef.h"

namespace {

int failures = 0;

void shoot(QWidget& w, const QDir& folder, const QString& name) {
    w.show();
    QTest::qWait(200);
    if (!w.grab().save(folder.filePath(name + QStringLiteral(".png")))) {
        std::fprintf(stderr, "FAILED: %s not written\n", qPrintable(name));
        ++failures;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(QStringLiteral("."));

    TMediaWindows media;
    TSpeechDefF* speech = media.Speech(nullptr);
    if (!speech) {
        std::fprintf(stderr, "FAILED: no speech window\n");
        return 1;
    }
    shoot(*speech, folder, QStringLiteral("speech-settings"));

    TAudioPlayerF* player = media.Player();
    player->Title->setText(QStringLiteral("Morgenlied"));
    player->Artist->setText(QStringLiteral("Amsel"));
    player->Year->setText(QStringLiteral("2023"));
    player->TitlePnl->show();
    shoot(*player, folder, QStringLiteral("audio-player"));
    player->ShowListBtnClick();
    for (const char* name : {"/musik/Morgenlied.mp3", "/musik/Abendlied.wav"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name).section(u'/', -1));
        item->setData(Qt::UserRole, QString::fromLatin1(name));
        player->PlayList->addItem(item);
    }
    player->PlayList->setCurrentRow(1);
    shoot(*player, folder, QStringLiteral("audio-player-playlist"));
    media.ClosePlayer();
    media.CloseSpeech();
    return failures == 0 ? 0 : 1;
}
