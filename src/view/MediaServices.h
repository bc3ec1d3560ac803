// The macro services that live in windows: speech through the speech window and the player
// statements through the audio player window. The run window installs them into its engine; the
// owner of the windows attaches them.
#pragma once

#include "engine/MacroServices.h"

class TMediaWindows;

class TMediaServices : public TMacroServices {
public:
    // The windows the statements reach (not owned); none attached: no speech and no player.
    void Attach(TMediaWindows* windows) { windows_ = windows; }
    bool Speak(const QString& text) override;
    bool PlayerPresent() override;
    bool PlayerCommand(TPlayerCommand command, const QString& text, int32_t value) override;
    // PLAYER.LAENGE, PLAYER.POSITION and PLAYER.LAUT of the player window; false without one.
    bool PlayerValue(int sysValue, int32_t& value) const;

private:
    TMediaWindows* windows_ = nullptr;
};
