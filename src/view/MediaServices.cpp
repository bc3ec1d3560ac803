// Speech and the audio player for the macro statements: each command reaches the one speech or
// player window, made on demand where the statement may make it.
#include "view/MediaServices.h"

#include "engine/Symbols.h"
#include "model/Paths.h"
#include "view/AudioPlayer.h"
#include "view/MediaWindows.h"
#include "view/SpeechDef.h"
#include "view/ViewGlobals.h"

namespace {
// The commands to an open player that are one method of its window each.
struct TPlayerAction {
    // Commands that need only an open player and call one parameterless method; PlayerCommand runs
    // the entry that matches.
    TPlayerCommand command;
    void (TAudioPlayerF::*run)();
};
constexpr TPlayerAction kPlayerActions[] = {
    {TPlayerCommand::Play, &TAudioPlayerF::Play},
    {TPlayerCommand::Stop, &TAudioPlayerF::Stop},
    {TPlayerCommand::Pause, &TAudioPlayerF::Pause},
    {TPlayerCommand::ClosePlaylist, &TAudioPlayerF::ClosePlaylist},
    {TPlayerCommand::StartPlaylist, &TAudioPlayerF::StartPlaylist},
    {TPlayerCommand::StopPlaylist, &TAudioPlayerF::StopPlaylist},
    {TPlayerCommand::NextTitle, &TAudioPlayerF::NextTitle},
    {TPlayerCommand::PreviousTitle, &TAudioPlayerF::PreviousTitle},
};
}  // namespace

bool TMediaServices::Speak(const QString& text) {
    // No attached windows, or a speech window that cannot be made, gives false; the window is made
    // on demand as a child of MainWindow.
    TSpeechDefF* speech = windows_ ? windows_->Speech(MainWindow) : nullptr;
    if (!speech) return false;
    speech->Speak(text);
    return true;
}

bool TMediaServices::PlayerPresent() {
    return windows_ && windows_->PlayerIfOpen();
}

bool TMediaServices::PlayerCommand(TPlayerCommand command, const QString& text, int32_t value) {
    if (!windows_) return false;
    // The text is trimmed and normalised as a stored path for each command; only PlayFile and
    // OpenPlaylist use it.
    const QString path = NormalizeStoredPath(text.trimmed());
    // These four commands may make the player window through Player(); all others need one already
    // open and return false without it.
    switch (command) {
        case TPlayerCommand::PlayFile:
            return windows_->Player()->PlayFile(path);
        case TPlayerCommand::Show:
            windows_->Player()->show();
            return true;
        case TPlayerCommand::SetVolume:
            windows_->Player()->SetVolume(value);
            return true;
        case TPlayerCommand::OpenPlaylist:
            windows_->Player()->OpenPlaylist(path);
            return true;
        default:
            break;
    }
    TAudioPlayerF* player = windows_->PlayerIfOpen();
    if (!player) return false;
    // A command matching no table entry and no case below still returns true when a player is
    // open.
    for (const auto& action : kPlayerActions)
        if (action.command == command) (player->*action.run)();
    switch (command) {
        case TPlayerCommand::ClosePlayer:
            // The player's own ClosePlayer runs first, then windows_ frees it; player is not used
            // after that.
            player->ClosePlayer();
            windows_->ClosePlayer();
            break;
        case TPlayerCommand::Hide:
            // Hide only closes the window; unlike ClosePlayer, windows_ keeps its pointer.
            player->close();
            break;
        case TPlayerCommand::SetPosition:
            // Moving to a position also starts playing from there.
            player->SetPosition(value);
            player->Play();
            break;
        case TPlayerCommand::PlayIndex:
            player->PlayIndex(value);
            break;
        default:
            break;
    }
    return true;
}

// value is written only when true is returned.
bool TMediaServices::PlayerValue(int sysValue, int32_t& value) const {
    const TAudioPlayerF* player = windows_ ? windows_->PlayerIfOpen() : nullptr;
    if (!player) return false;
    switch (sysValue) {
        case SysVal::PlayerLaenge:
            value = player->GetLength();
            return true;
        case SysVal::PlayerPosition:
            value = player->GetPosition();
            return true;
        case SysVal::PlayerLaut:
            value = player->GetVolume();
            return true;
        default:
            return false;
    }
}
