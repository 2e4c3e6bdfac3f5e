// Pixel checks shared by the end-to-end helpers, on saved pictures and on
// screen grabs alike.
#pragma once

#include <cstdint>

namespace e2e {

// The ground of the pictures `e2e_check make` writes.
constexpr uint32_t kGrey = 0xFF808080u;

struct TSegmentHits {
    int Hits = 0;
    int Total = 0;
    bool All() const { return Total > 0 && Hits == Total; }
};

// Samples the middle 60 % of the segment (X1, Y1)-(X2, Y2), a drawn line's
// shaft away from its head and tail: a sample counts when some pixel within
// 3 pixels of it differs from the grey ground. PixelAt(x, y) gives the
// 0xAARRGGBB colour of a point.
template <class TPixelAt>
TSegmentHits SegmentPainted(const TPixelAt& PixelAt, int X1, int Y1, int X2, int Y2) {
    TSegmentHits r;
    for (int i = 20; i <= 80; i += 4) {
        const int x = X1 + (X2 - X1) * i / 100, y = Y1 + (Y2 - Y1) * i / 100;
        bool painted = false;
        for (int dy = -3; dy <= 3 && !painted; ++dy)
            for (int dx = -3; dx <= 3 && !painted; ++dx) painted = PixelAt(x + dx, y + dy) != kGrey;
        r.Hits += painted;
        ++r.Total;
    }
    return r;
}

} // namespace e2e
