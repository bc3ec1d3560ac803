// The macro services that live in windows: speech through the speech window and the player
// statements through the audio player window. The run window installs them into its engine.
#pragma once

#include "engine/MacroServices.h"

class TMediaServices : public TMacroServices {
public:
    bool Speak(const QString& text) override;
    bool PlayerPresent() override;
    bool PlayerCommand(TPlayerCommand command, const QString& text, int32_t value) override;
};

// PLAYER.LAENGE, PLAYER.POSITION and PLAYER.LAUT of the player window; false without one.
bool AudioPlayerValue(int sysValue, int32_t& value);
