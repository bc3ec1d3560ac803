// TMediaWindows, the owner of the speech window and the audio player: each made on first use and
// freed where a run ends, a statement closes it or its owner goes.
#include "view/MediaWindows.h"

#include <exception>

#include "model/MsgLog.h"
#include "view/AudioPlayer.h"
#include "view/SpeechDef.h"
#include "view/ViewGlobals.h"

TMediaWindows::TMediaWindows() = default;

TMediaWindows::~TMediaWindows() {
    ClosePlayer();
    CloseSpeech();
}

TSpeechDefF* TMediaWindows::Speech(QWidget* parent) {
    if (speech_) return speech_.get();
    try {
        speech_ = std::make_unique<TSpeechDefF>(parent);
    } catch (const std::exception& e) {
        LogEvent(QStringLiteral("Sprachausgabe: ") + QString::fromUtf8(e.what()));
        return nullptr;
    }
    return speech_.get();
}

void TMediaWindows::CloseSpeech() {
    speech_.reset();
}

TAudioPlayerF* TMediaWindows::Player() {
    if (!player_) player_ = std::make_unique<TAudioPlayerF>(MainWindow);
    return player_.get();
}

void TMediaWindows::ClosePlayer() {
    if (!player_) return;
    if (player_->isVisible()) player_->close();
    player_.reset();
}
