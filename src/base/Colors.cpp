#include "base/Colors.h"

#include <array>
#include <cstddef>

namespace varnoti {

namespace {

// A fixed light desktop scheme, so that pictures and stored colours do not
// depend on whichever theme the machine runs.
constexpr std::array<uint32_t, 31> kSystemColors = {
    0xC8C8C8, // 0 scroll bar
    0x000000, // 1 desktop background
    0x99B4D1, // 2 active caption
    0xBFCDDB, // 3 inactive caption
    0xF0F0F0, // 4 menu
    0xFFFFFF, // 5 window
    0x646464, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0x000000, // 9 caption text
    0xB4B4B4, // 10 active border
    0xF4F7FC, // 11 inactive border
    0xABABAB, // 12 application workspace
    0x0078D7, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xF0F0F0, // 15 button face
    0xA0A0A0, // 16 button shadow
    0x6D6D6D, // 17 grey text
    0x000000, // 18 button text
    0x000000, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x696969, // 21 3D dark shadow
    0xE3E3E3, // 22 3D light
    0x000000, // 23 tooltip text
    0xFFFFE1, // 24 tooltip background
    0x000000, // 25 unused
    0x0066CC, // 26 hot-tracked item
    0xB9D1EA, // 27 gradient of the active caption
    0xD7E4F2, // 28 gradient of the inactive caption
    0x3399FF, // 29 menu highlight
    0xF0F0F0, // 30 menu bar
};

constexpr uint32_t SwapRB(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

} // namespace

uint32_t SystemColorRGB(int index) {
    if (index < 0 || index >= static_cast<int>(kSystemColors.size())) return 0;
    return kSystemColors[static_cast<std::size_t>(index)];
}

TColor ColorToRGB(TColor color) {
    if (color < 0) return static_cast<TColor>(SwapRB(SystemColorRGB(color & 0xFF)));
    return color;
}

TColor32 Color32(TColor color) {
    const uint32_t bgr = static_cast<uint32_t>(ColorToRGB(color)) & 0xFFFFFFu;
    return 0xFF000000u | SwapRB(bgr);
}

TColor32 Color32(TColor color, uint8_t alpha) { return SetAlpha(Color32(color), alpha); }

TColor WinColor(TColor32 color) { return static_cast<TColor>(SwapRB(color & 0xFFFFFFu)); }

} // namespace varnoti
