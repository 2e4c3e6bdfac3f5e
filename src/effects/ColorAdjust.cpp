#include "effects/ColorAdjust.h"

#include "base/Numbers.h"
#include "effects/ColorBalance.h"
#include "effects/Parallel.h"
#include "effects/PixelOps.h"

namespace varnoti {

namespace {

struct TAdjustPlan {
    bool Levels = false; // brightness and contrast: one table for both
    pix::TLut LevelsLut;
    bool HueSat = false;
    int Hue = 0, Sat = 0;
    bool Light = false; // lightness: pixels with alpha above 0 only
    pix::TLut LightLut;
    bool Balance = false;
    bool KeepL = false;
    std::array<pix::TLut, 3> BalanceLut;
};

// One pixel through the whole plan. The flags are the same for every pixel,
// so the branches cost next to nothing.
// The steps before the colour balance.
inline TColor32 AdjustBeforeBalance(TColor32 c, const TAdjustPlan& p) {
    if (p.Levels) c = pix::ApplyLut(c, p.LevelsLut);
    if (p.HueSat) c = pix::HueSaturationPixel(c, p.Hue, p.Sat);
    if (p.Light && (c >> 24)) c = pix::ApplyLut(c, p.LightLut);
    return c;
}

inline TColor32 AdjustPixel(TColor32 c, const TAdjustPlan& p) {
    c = AdjustBeforeBalance(c, p);
    if (p.Balance) {
        const TColor32 n = pix::ApplyLut3(c, p.BalanceLut);
        c = p.KeepL ? pix::WithLightnessOf(n, c) : n;
    }
    return c;
}

// One row of a plan that balances and keeps the lightness: the lightness
// step (the costly one) two pixels at a time.
void AdjustRowKeepingLightness(TColor32* Row, int W, const TAdjustPlan& p) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 2 <= W; x += 2) {
        const TColor32 before[2] = {AdjustBeforeBalance(Row[x], p), AdjustBeforeBalance(Row[x + 1], p)};
        const TColor32 balanced[2] = {pix::ApplyLut3(before[0], p.BalanceLut), pix::ApplyLut3(before[1], p.BalanceLut)};
        pix::WithLightnessOf2(balanced, before, Row + x);
    }
#endif
    for (; x < W; ++x) Row[x] = AdjustPixel(Row[x], p);
}

} // namespace

void AdjustColors(TBitmap32& bmp, const TColorAdjustment& a) {
    TAdjustPlan p;
    if (a.Brightness != 0 || a.Contrast != 0) {
        p.Levels = true;
        const pix::TLut b = pix::BrightnessLut(a.Brightness);
        const pix::TLut c = a.Contrast != 0 ? pix::ContrastLut(a.Contrast) : pix::BrightnessLut(0);
        for (int i = 0; i < 256; ++i) p.LevelsLut[i] = a.Brightness != 0 ? c[b[i]] : c[i];
    }
    if (a.Hue != 0 || a.Saturation != 0) {
        p.HueSat = true;
        p.Hue = pix::NormalizeHue(a.Hue);
        p.Sat = a.Saturation;
    }
    if (a.Lightness != 0) {
        p.Light = true;
        p.LightLut = pix::LightnessLut(Round(double(a.Lightness) * 255 / 100));
    }
    if (a.BalanceRed != 0 || a.BalanceGreen != 0 || a.BalanceBlue != 0) {
        TColorBalance balance; // midtones
        balance.SetCyanRed(a.BalanceRed);
        balance.SetMagentaGreen(a.BalanceGreen);
        balance.SetYellowBlue(a.BalanceBlue);
        balance.SetPreserveLuminosity(a.PreserveLuminosity);
        p.Balance = true;
        p.KeepL = a.PreserveLuminosity;
        const auto lut = balance.Lookup();
        for (int ch = 0; ch < 3; ++ch) std::copy(lut[ch].begin(), lut[ch].end(), p.BalanceLut[ch].begin());
    }
    if (!p.Levels && !p.HueSat && !p.Light && !p.Balance) return;
    const int w = bmp.Width();
    const int64_t cost = 2 + (p.HueSat ? 12 : 0) + (p.KeepL ? 40 : 0);
    ParallelFor(bmp.Height(), w * cost, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            TColor32* row = bmp.ScanLine(y);
            if (p.Balance && p.KeepL) {
                AdjustRowKeepingLightness(row, w, p);
                continue;
            }
            for (int x = 0; x < w; ++x) row[x] = AdjustPixel(row[x], p);
        }
    });
}

} // namespace varnoti
