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

// Stored colours the windows draw with.
inline constexpr int32_t kBlack = 0x000000;
inline constexpr int32_t kWhite = 0xFFFFFF;
inline constexpr int32_t kRed = 0x0000FF;
inline constexpr int32_t kBlue = 0xFF0000;
inline constexpr int32_t kLime = 0x00FF00;
inline constexpr int32_t kYellow = 0x00FFFF;
inline constexpr int32_t kAqua = 0xFFFF00;
inline constexpr int32_t kGrey = 0x808080;

// The twelve colours of bars on the run view, by index: their names as BALKENFARBE and the colour
// list spell them, and their stored colours.
struct TBarColor {
    const char* name;  // UTF-8
    int32_t bgr;
};
// clang-format off
inline constexpr TBarColor kBarColors[] = {
    {"Weiß", 0xFFFFFF},      // 0 white
    {"Schwarz", 0x000000},   // 1 black
    {"Blau", 0xFF0000},      // 2 blue
    {"Rot", 0x0000FF},       // 3 red
    {"Gelb", 0x00FFFF},      // 4 yellow
    {"Grün", 0x008000},      // 5 green
    {"Hellgrau", 0xC0C0C0},  // 6 light grey
    {"Grau", 0x808080},      // 7 grey
    {"Silber", 0xC0C0C0},    // 8 silver
    {"Hellblau", 0xFFFF00},  // 9 aqua
    {"Hellgrün", 0x00FF00},  // 10 lime
    {"Pink", 0xFF00FF},      // 11 fuchsia
};
// clang-format on
