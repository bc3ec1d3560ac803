// Colours as the project files store them: the Windows integer $00BBGGRR, or a system colour
// ($80000000 + index) that follows the desktop's palette.
#pragma once

#include <QColor>
#include <cstdint>

// Red in the low byte, blue in the third; a system colour comes from the application palette.
QColor ColorFromBGR(int32_t bgr);
// The stored integer of a colour (alpha is not stored).
int32_t BGRFromColor(const QColor& color);
// True for the $80000000 + index form.
bool IsSystemColor(int32_t bgr);
