#include "effects/ColorBalance.h"

#include "effects/BlendModes.h"
#include "effects/Parallel.h"
#include "effects/PixelOps.h"

#include "base/Numbers.h"

#include <algorithm>

namespace varnoti {

namespace {

// The classic transfer curves. Shadows and highlights share one curve,
// mirrored: it weighs dark values for shadows and light values for highlights,
// whichever way the slider moves. Midtones use a parabola that is 0 at both
// ends and 0.667 in the middle.
struct TTransferCurves {
    std::array<double, 256> ShadowsAdd, ShadowsSub, MidtonesAdd, MidtonesSub, HighlightsAdd, HighlightsSub;
    TTransferCurves() {
        for (int i = 0; i < 256; ++i) {
            const double low = 1.075 - 1.0 / (i / 16.0 + 1.0);
            const double q = (i - 127.0) / 127.0;
            const double mid = 0.667 * (1.0 - q * q);
            ShadowsAdd[255 - i] = low;
            ShadowsSub[255 - i] = low;
            HighlightsAdd[i] = low;
            HighlightsSub[i] = low;
            MidtonesAdd[i] = mid;
            MidtonesSub[i] = mid;
        }
    }
};

const TTransferCurves& Curves() {
    static const TTransferCurves c;
    return c;
}

// One channel's table from its three slider values. Each range adds
// value * transfer[current] and truncates toward zero (the classic integer
// form), clamping to 0..255 after every range.
std::array<uint8_t, 256> ChannelLookup(const std::array<int, 3>& v) {
    const TTransferCurves& c = Curves();
    const std::array<double, 256>* t[3] = {v[0] > 0 ? &c.ShadowsAdd : &c.ShadowsSub,
                                           v[1] > 0 ? &c.MidtonesAdd : &c.MidtonesSub,
                                           v[2] > 0 ? &c.HighlightsAdd : &c.HighlightsSub};
    std::array<uint8_t, 256> out;
    for (int i = 0; i < 256; ++i) {
        int n = i;
        for (int r = 0; r < 3; ++r) n = std::clamp(Trunc(n + v[r] * (*t[r])[n]), 0, 255);
        out[i] = static_cast<uint8_t>(n);
    }
    return out;
}

} // namespace

void TColorBalance::SetCyanRed(int v) { FCyanRed[FTransferMode] = std::clamp(v, -100, 100); }
void TColorBalance::SetMagentaGreen(int v) { FMagentaGreen[FTransferMode] = std::clamp(v, -100, 100); }
void TColorBalance::SetYellowBlue(int v) { FYellowBlue[FTransferMode] = std::clamp(v, -100, 100); }

void TColorBalance::Reset() {
    FTransferMode = tmMidtones;
    FCyanRed.fill(0);
    FMagentaGreen.fill(0);
    FYellowBlue.fill(0);
    FPreserveLuminosity = true;
}

std::array<std::array<uint8_t, 256>, 3> TColorBalance::Lookup() const {
    return {ChannelLookup(FCyanRed), ChannelLookup(FMagentaGreen), ChannelLookup(FYellowBlue)};
}

TColor32 WithLightnessOf(TColor32 changed, TColor32 original) { return pix::WithLightnessOf(changed, original); }

void TColorBalance::Execute(TBitmap32& bmp) const {
    const auto lut = Lookup();
    const bool keepL = FPreserveLuminosity;
    const int w = bmp.Width();
    ParallelFor(bmp.Height(), w * (keepL ? 40 : 3), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            TColor32* p = bmp.ScanLine(y);
            int x = 0;
#if defined(__SSE2__)
            // The lightness step two pixels at a time (the same bytes).
            for (; keepL && x + 2 <= w; x += 2) {
                const TColor32 before[2] = {p[x], p[x + 1]};
                const TColor32 balanced[2] = {pix::ApplyLut3(before[0], lut), pix::ApplyLut3(before[1], lut)};
                pix::WithLightnessOf2(balanced, before, p + x);
            }
#endif
            for (; x < w; ++x) {
                const TColor32 c = p[x];
                const TColor32 n = (c & 0xFF000000u) | (TColor32(lut[0][(c >> 16) & 0xFF]) << 16) |
                                   (TColor32(lut[1][(c >> 8) & 0xFF]) << 8) | TColor32(lut[2][c & 0xFF]);
                p[x] = keepL ? pix::WithLightnessOf(n, c) : n;
            }
        }
    });
}

} // namespace varnoti
