// The program's one beeper: every control that signals a refused input or an error sound goes
// through MessageBeep, so tests can count the beeps instead of listening for them.
#pragma once

#include <functional>

// Sound kinds as the controls name them (the classic message-beep codes).
constexpr unsigned kBeepDefault = 0;
constexpr unsigned kBeepHand = 16;  // the error sound of refused input

void MessageBeep(unsigned kind);

// Tests: every beep goes to the observer instead of the speaker; an empty function restores
// the real beep.
void SetBeeper(std::function<void(unsigned kind)> beeper);
