/*
 * Applies 28 blend modes to 32-bit pixels. The formulas of modes 1..20 are evaluated once into
 * byte tables indexed by foreground and base channel value, together with three per-channel custom
 * tables that start as identity. A CombineT instantiation per mode does the alpha-weighted mix;
 * its addresses fill kCombines for BlendModeCombine. BlendLayer runs the mode's CombineT over rows
 * in parallel. BlendColorLayer, whose foreground is constant, turns the per-channel modes into
 * three 256-entry result tables. Hue, Saturation and Lightness mix whole pixels through HSL and so
 * cannot use the tables.
 */
#include "effects/BlendModes.h"

#include "base/Numbers.h"
#include "effects/Parallel.h"
#include "effects/PixelOps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace varnoti {

namespace {

// X of the channel modes 1..20; b and f are 0..255. Divisions truncate toward
// zero; every numerator here is non-negative, so '/' is the Div of the rules.
int ChannelX(int mode, int f, int b) {
    // The divisor is 256, not 255. For example, Multiply gives 255 * 255 / 256 = 254, and Screen
    // of 0 and 0 gives 255 - 254 = 1.
    switch (mode) {
    case bmMultiply: return b * f / 256;
    case bmScreen: return 255 - (255 - b) * (255 - f) / 256;
    case bmOverlay: return b < 128 ? b * f / 128 : 255 - (255 - b) * (255 - f) / 128;
    // The f == 255 test (and the similar tests in Color Dodge, Color Burn, Glow, Heat and Freeze)
    // avoids dividing by zero.
    case bmReflect: return f == 255 ? 255 : std::min(255, b * b / (255 - f));
    case bmSoftLight: {
        const int m = (b * f) >> 8;
        const int s = 255 - (255 - b) * (255 - f) / 256;
        // Multiply m and Screen s are blended by the base value: b = 0 gives m, and higher b moves
        // the result toward s.
        return m + (((s - m) * b) >> 8);
    }
    case bmBrightLight: return Round(std::sqrt(static_cast<double>(f * b)));
    case bmHardLight: return f < 128 ? b * f / 128 : 255 - (255 - f) * (255 - b) / 128;
    case bmColorDodge: return f == 255 ? 255 : std::min(255, b * 256 / (255 - f));
    case bmColorBurn: return f == 0 ? 0 : std::max(0, 255 - (255 - b) * 256 / f);
    case bmLighten: return std::max(f, b);
    case bmDarken: return std::min(f, b);
    case bmAdditive: return std::min(255, f + b);
    case bmSubtractive: return std::max(0, f + b - 256);
    case bmAverage: return (f + b) >> 1;
    case bmDifference: return std::abs(b - f);
    // For example, f = b = 255 gives 510 - 508 = 2.
    case bmExclusion: return b + f - b * f / 128;
    case bmNegation: return 255 - std::abs(255 - b - f);
    case bmGlow: return b == 255 ? 255 : std::min(255, f * f / (255 - b));
    case bmHeat: return b == 0 ? 0 : 255 - std::min(255, (255 - f) * (255 - f) / b);
    case bmFreeze: return f == 0 ? 0 : 255 - std::min(255, (255 - b) * (255 - b) / f);
    default: return f;
    }
}

// The channel tables, built once: X for every (mode, f, b), and the custom map.
struct TBlendTables {
    // Index [mode][f * 256 + b]; modes 0..20 (mode 0 holds f).
    std::array<std::array<uint8_t, 65536>, 21> X;
    // There are three tables, one each for red, green and blue, filled with f (identity) by the
    // constructor. Together with X, this is 1,572,864 bytes on the heap.
    std::array<std::array<uint8_t, 65536>, 3> Custom;
    TBlendTables() {
        for (int m = 0; m <= 20; ++m)
            for (int f = 0; f < 256; ++f)
                for (int b = 0; b < 256; ++b)
                    X[m][f * 256 + b] = static_cast<uint8_t>(std::clamp(m == 0 ? f : ChannelX(m, f, b), 0, 255));
        for (auto& t : Custom)
            for (int f = 0; f < 256; ++f)
                for (int b = 0; b < 256; ++b) t[f * 256 + b] = static_cast<uint8_t>(f);
    }
};

const TBlendTables& Tables() {
    // A function-local static is initialised exactly once, even when threads call this at the same
    // time.
    static const std::unique_ptr<TBlendTables> t = std::make_unique<TBlendTables>();
    return *t;
}

// Built before main so that no effect pays for it on first use.
[[maybe_unused]] const TBlendTables& gTablesAtStart = Tables();

// Full master alpha and full pixel alpha give (255 * 255) >> 8 = 254, not 256.
inline uint32_t EffectiveAlpha(TColor32 F, uint32_t M) { return (std::min<uint32_t>(M, 255) * (F >> 24)) >> 8; }

// The shift applies to negative differences as well. For example, b = 200, x = 0 and c = 128 give
// 200 - 100 = 100.
inline int Mix(int b, int x, int c) { return std::clamp(b + (((x - b) * c) >> 8), 0, 255); }

// B's alpha is kept; only the colour channels change.
inline TColor32 Pack(TColor32 B, int r, int g, int bl) {
    return (B & 0xFF000000u) | (static_cast<TColor32>(r) << 16) | (static_cast<TColor32>(g) << 8) |
           static_cast<TColor32>(bl);
}

template <int Mode> inline void CombineT(TColor32 F, TColor32& B, uint32_t M) {
    const int c = static_cast<int>(EffectiveAlpha(F, M));
    if (c == 0) return;
    const int fr = (F >> 16) & 0xFF, fg = (F >> 8) & 0xFF, fb = F & 0xFF;
    const int br = (B >> 16) & 0xFF, bg = (B >> 8) & 0xFF, bb = B & 0xFF;
    int xr, xg, xb;
    if constexpr (Mode == bmNormal) {
        // With F equal to B, every X equals the base, so the mix would return B unchanged;
        // returning early gives the same result.
        if (F == B) return;
        xr = fr, xg = fg, xb = fb;
    } else if constexpr (Mode <= bmFreeze) {
        const uint8_t* t = Tables().X[Mode].data();
        xr = t[fr * 256 + br], xg = t[fg * 256 + bg], xb = t[fb * 256 + bb];
    } else if constexpr (Mode == bmRed) {
        xr = fr, xg = bg, xb = bb;
    } else if constexpr (Mode == bmGreen) {
        xr = br, xg = fg, xb = bb;
    } else if constexpr (Mode == bmBlue) {
        xr = br, xg = bg, xb = fb;
    } else if constexpr (Mode == bmCustomBlendMap) {
        const auto& t = Tables().Custom;
        xr = t[0][fr * 256 + br], xg = t[1][fg * 256 + bg], xb = t[2][fb * 256 + bb];
    } else {
        double fh, fs, fl, bh, bs, bl;
        pix::RgbToHsl(F, fh, fs, fl);
        pix::RgbToHsl(B, bh, bs, bl);
        TColor32 x;
        if constexpr (Mode == bmHue) x = pix::HslToRgb(fh, bs, bl, 255);
        else if constexpr (Mode == bmSaturation) x = pix::HslToRgb(bh, fs, bl, 255);
        else x = pix::HslToRgb(bh, bs, fl, 255);
        xr = (x >> 16) & 0xFF, xg = (x >> 8) & 0xFF, xb = x & 0xFF;
    }
    B = Pack(B, Mix(br, xr, c), Mix(bg, xg, c), Mix(bb, xb, c));
}

// Gives each mode an addressable function with the TBlendCombine signature, so kCombines can hold
// it.
template <int Mode> void CombineFn(TColor32 F, TColor32& B, uint32_t M) { CombineT<Mode>(F, B, M); }

template <int... I> constexpr std::array<TBlendCombine, sizeof...(I)> MakeCombines(std::integer_sequence<int, I...>) {
    return {&CombineFn<I>...};
}
// kCombines[i] is CombineFn<i> for every i from 0 to 27, built at compile time.
constexpr auto kCombines = MakeCombines(std::make_integer_sequence<int, BlendModeCount>{});

template <int Mode> void LayerRows(TBitmap32& dst, const TBitmap32& src, uint32_t M, int w, int h) {
    ParallelFor(h, w * 8, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const TColor32* s = src.ScanLine(y);
            TColor32* d = dst.ScanLine(y);
            for (int x = 0; x < w; ++x) CombineT<Mode>(s[x], d[x], M);
        }
    });
}

template <int... I>
void LayerDispatch(int mode, TBitmap32& dst, const TBitmap32& src, uint32_t M, int w, int h,
                   std::integer_sequence<int, I...>) {
    ((mode == I ? LayerRows<I>(dst, src, M, w, h) : void()), ...);
}

// One colour cannot be tabulated per channel here, because each result channel depends on all
// three base channels.
template <int Mode> void ColorLayerHsl(TBitmap32& dst, TColor32 F, uint32_t M) {
    const int w = dst.Width();
    ParallelFor(dst.Height(), w * 40, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            TColor32* d = dst.ScanLine(y);
            for (int x = 0; x < w; ++x) CombineT<Mode>(F, d[x], M);
        }
    });
}

} // namespace

const QStringList& BlendModeNames() {
    static const QStringList names = {
        "Normal", "Multiply", "Screen", "Overlay", "Reflect", "Soft Light", "Bright Light",
        "Hard Light", "Color Dodge", "Color Burn", "Lighten", "Darken", "Additive", "Subtractive",
        "Average", "Difference", "Exclusion", "Negation", "Glow", "Heat", "Freeze", "Red", "Green",
        "Blue", "Hue", "Saturation", "Lightness", "Custom BlendMap"};
    return names;
}

TBlendCombine BlendModeCombine(int index) {
    if (index < 0 || index >= BlendModeCount) return nullptr;
    return kCombines[static_cast<size_t>(index)];
}

int BlendChannel(int mode, int f, int b) {
    // These are the same results as ChannelX; f and b are masked to their low 8 bits before
    // indexing.
    if (mode < 1 || mode > 20) return f;
    return Tables().X[mode][(f & 0xFF) * 256 + (b & 0xFF)];
}

// The channel is clamped to 0..2, and the pointer is const, so the table cannot be changed through
// it.
const uint8_t* CustomBlendMap(int channel) { return Tables().Custom[static_cast<size_t>(std::clamp(channel, 0, 2))].data(); }

void BlendLayer(TBitmap32& dst, const TBitmap32& src, int mode, uint32_t masterAlpha) {
    if (mode < 0 || mode >= BlendModeCount) return;
    const int w = std::min(dst.Width(), src.Width());
    const int h = std::min(dst.Height(), src.Height());
    if (w <= 0 || h <= 0) return;
    if (&dst == &src) {
        // Blending a bitmap onto itself: read from a copy so rows stay independent.
        const TBitmap32 copy = src;
        BlendLayer(dst, copy, mode, masterAlpha);
        return;
    }
    LayerDispatch(mode, dst, src, masterAlpha, w, h, std::make_integer_sequence<int, BlendModeCount>{});
}

void BlendColorLayer(TBitmap32& dst, TColor32 F, int mode, uint32_t masterAlpha) {
    if (mode < 0 || mode >= BlendModeCount || dst.Empty()) return;
    // For example, a colour with alpha 0 or masterAlpha 0 returns before any work.
    const int c = static_cast<int>(EffectiveAlpha(F, masterAlpha));
    if (c == 0) return;
    switch (mode) {
    case bmHue: ColorLayerHsl<bmHue>(dst, F, masterAlpha); return;
    case bmSaturation: ColorLayerHsl<bmSaturation>(dst, F, masterAlpha); return;
    case bmLightness: ColorLayerHsl<bmLightness>(dst, F, masterAlpha); return;
    default: break;
    }
    // Every other mode works channel by channel with a fixed f and c: one
    // 256-entry result table per channel.
    std::array<std::array<uint32_t, 256>, 3> res;
    const int fc[3] = {static_cast<int>((F >> 16) & 0xFF), static_cast<int>((F >> 8) & 0xFF),
                       static_cast<int>(F & 0xFF)};
    for (int ch = 0; ch < 3; ++ch) {
        for (int b = 0; b < 256; ++b) {
            int x;
            if (mode <= bmFreeze) x = Tables().X[mode][fc[ch] * 256 + b];
            else if (mode == bmCustomBlendMap) x = Tables().Custom[ch][fc[ch] * 256 + b];
            else x = (mode - bmRed == ch) ? fc[ch] : b;
            // Each entry is the finished channel already shifted into place (red 16, green 8, blue
            // 0), so a pixel becomes three lookups ORed with B's alpha.
            res[ch][b] = static_cast<uint32_t>(Mix(b, x, c)) << (16 - 8 * ch);
        }
    }
    const int w = dst.Width();
    ParallelFor(dst.Height(), w * 4, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            TColor32* d = dst.ScanLine(y);
            for (int x = 0; x < w; ++x) {
                const TColor32 B = d[x];
                // Normal leaves a pixel equal to F alone; the table gives the same.
                d[x] = (B & 0xFF000000u) | res[0][(B >> 16) & 0xFF] | res[1][(B >> 8) & 0xFF] | res[2][B & 0xFF];
            }
        }
    });
}

void RGBToHSL(TColor32 c, double& h, double& s, double& l) { pix::RgbToHsl(c, h, s, l); }

TColor32 HSLToRGB(double h, double s, double l, uint8_t alpha) { return pix::HslToRgb(h, s, l, alpha); }

} // namespace varnoti
