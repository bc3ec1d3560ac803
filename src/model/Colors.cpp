// Conversion between the stored colour integers ($00BBGGRR and system colours) and QColor.
// System colours are looked up in the application palette so that views follow the desktop.
#include "model/Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {
constexpr uint32_t kSystemBit = 0x80000000u;

// index  role in our palette            fallback $RRGGBB when no application runs
struct SystemColor {
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    QRgb fallback;
};
constexpr SystemColor kSystemColors[] = {
    {0, QPalette::Active, QPalette::Mid, 0xC8C8C8},                 // scroll bar
    {1, QPalette::Active, QPalette::Dark, 0x000000},                // desktop
    {2, QPalette::Active, QPalette::Highlight, 0x99B4D1},           // active caption
    {3, QPalette::Inactive, QPalette::Highlight, 0xBFCDDB},         // inactive caption
    {4, QPalette::Active, QPalette::Window, 0xF0F0F0},              // menu
    {5, QPalette::Active, QPalette::Base, 0xFFFFFF},                // window
    {6, QPalette::Active, QPalette::Shadow, 0x646464},              // window frame
    {7, QPalette::Active, QPalette::WindowText, 0x000000},          // menu text
    {8, QPalette::Active, QPalette::Text, 0x000000},                // window text
    {9, QPalette::Active, QPalette::HighlightedText, 0x000000},     // caption text
    {10, QPalette::Active, QPalette::Mid, 0xB4B4B4},                // active border
    {11, QPalette::Inactive, QPalette::Mid, 0xF4F7FC},              // inactive border
    {12, QPalette::Active, QPalette::Dark, 0xABABAB},               // application workspace
    {13, QPalette::Active, QPalette::Highlight, 0x3399FF},          // highlight
    {14, QPalette::Active, QPalette::HighlightedText, 0xFFFFFF},    // highlighted text
    {15, QPalette::Active, QPalette::Button, 0xF0F0F0},             // button face
    {16, QPalette::Active, QPalette::Dark, 0xA0A0A0},               // button shadow
    {17, QPalette::Disabled, QPalette::Text, 0x6D6D6D},             // grey text
    {18, QPalette::Active, QPalette::ButtonText, 0x000000},         // button text
    {19, QPalette::Inactive, QPalette::HighlightedText, 0x434E54},  // inactive caption text
    {20, QPalette::Active, QPalette::Light, 0xFFFFFF},              // button highlight
    {21, QPalette::Active, QPalette::Shadow, 0x696969},             // 3-D dark shadow
    {22, QPalette::Active, QPalette::Midlight, 0xE3E3E3},           // 3-D light
    {23, QPalette::Active, QPalette::ToolTipText, 0x000000},        // info text
    {24, QPalette::Active, QPalette::ToolTipBase, 0xFFFFE1},        // info background
    {25, QPalette::Active, QPalette::Window, 0xF0F0F0},             // (unused index)
    {26, QPalette::Active, QPalette::Link, 0x0066CC},               // hot light
    {27, QPalette::Active, QPalette::Highlight, 0xB9D1EA},          // gradient active caption
    {28, QPalette::Inactive, QPalette::Highlight, 0xD7E4F2},        // gradient inactive caption
    {29, QPalette::Active, QPalette::Highlight, 0x3399FF},          // menu highlight
    {30, QPalette::Active, QPalette::Window, 0xF0F0F0},             // menu bar
};
}  // namespace

bool IsSystemColor(int32_t bgr) {
    return (static_cast<uint32_t>(bgr) & kSystemBit) != 0;
}

QColor ColorFromBGR(int32_t bgr) {
    const auto v = static_cast<uint32_t>(bgr);
    if (IsSystemColor(bgr)) {
        const uint32_t index = v & 0xFFu;
        for (const SystemColor& s : kSystemColors) {
            if (static_cast<uint32_t>(s.index) != index) continue;
            if (qGuiApp) return QGuiApplication::palette().color(s.group, s.role);
            return QColor::fromRgb(s.fallback);
        }
        return QColor(Qt::black);
    }
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

int32_t BGRFromColor(const QColor& color) {
    QColor c = color.toRgb();
    return static_cast<int32_t>(static_cast<uint32_t>(c.red()) |
                                (static_cast<uint32_t>(c.green()) << 8) |
                                (static_cast<uint32_t>(c.blue()) << 16));
}
