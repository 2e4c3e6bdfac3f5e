#pragma once
// Small helpers for pixel tests.
#include "gfx/Bitmap32.h"

#include <QString>

#include <string>

namespace varnoti::testing {

// The bitmap as rows of characters: '.' for pixels equal to bg, '#' for
// pixels equal to fg, '?' for anything else. Rows are joined with '|'.
inline std::string Pattern(const TBitmap32& b, TColor32 bg, TColor32 fg) {
    std::string s;
    for (int y = 0; y < b.Height(); ++y) {
        if (y) s += '|';
        for (int x = 0; x < b.Width(); ++x) {
            const TColor32 c = b.Pixel(x, y);
            s += c == bg ? '.' : (c == fg ? '#' : '?');
        }
    }
    return s;
}

// A bitmap whose pixels are all different: 0xFF000000 | (y << 8) | x.
inline TBitmap32 Numbered(int w, int h) {
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, 0xFF000000u | (uint32_t(y) << 8) | uint32_t(x));
    return b;
}

inline int ChannelDiff(TColor32 a, TColor32 b) {
    int m = 0;
    for (int s = 0; s < 32; s += 8) {
        const int d = int((a >> s) & 0xFF) - int((b >> s) & 0xFF);
        m = std::max(m, d < 0 ? -d : d);
    }
    return m;
}

} // namespace varnoti::testing
