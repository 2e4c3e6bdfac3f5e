// Colour tests and per-pixel colour adjustments. Integer divisions in the pixel
// loops use '/' where the divisor can never be 0: it truncates toward zero
// exactly like Div, without a call per channel.

#include "effects/BlendModes.h"
#include "effects/NoiseRows.h"
#include "effects/Filters.h"
#include "effects/Parallel.h"
#include "effects/PixelOps.h"

#include "base/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace varnoti {

namespace {

using pix::Clamp255;
using pix::TLut;
using pix::ApplyLut;

// Runs a channel table over the picture; skipAlpha0 leaves alpha-0 pixels alone.
void RunLut(TBitmap32& bmp, const TLut& t, bool skipAlpha0) {
    // Each worker gets its own range of rows and writes only those rows, so the lambda needs no
    // locking; the table is shared read-only.
    const int w = bmp.Width();
    ParallelFor(bmp.Height(), w, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            TColor32* p = bmp.ScanLine(y);
            if (skipAlpha0) {
                // A nonzero top byte means alpha above 0, so fully transparent pixels keep their
                // colour.
                for (int x = 0; x < w; ++x)
                    if (p[x] >> 24) p[x] = ApplyLut(p[x], t);
            } else {
                for (int x = 0; x < w; ++x) p[x] = ApplyLut(p[x], t);
            }
        }
    });
}

// Unlike RunLut, fn runs on every pixel, alpha 0 included; cost scales the per-row figure handed
// to ParallelFor.
template <class Fn> void ForEachPixel(TBitmap32& bmp, int64_t cost, Fn fn) {
    const int w = bmp.Width();
    ParallelFor(bmp.Height(), w * cost, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            TColor32* p = bmp.ScanLine(y);
            for (int x = 0; x < w; ++x) p[x] = fn(p[x]);
        }
    });
}

} // namespace

TColor32 Lighten(TColor32 c, int n) {
    // Widening to 64 bits keeps an extreme n from overflowing before the clamp; red 200 with n =
    // 100 gives 300, clamped to 255.
    const int r = Clamp255(int64_t((c >> 16) & 0xFF) + n);
    const int g = Clamp255(int64_t((c >> 8) & 0xFF) + n);
    const int b = Clamp255(int64_t(c & 0xFF) + n);
    return (c & 0xFF000000u) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}

TColor32 MergeOver(TColor32 F, TColor32 B) {
    const uint32_t fa = F >> 24;
    // Shortcuts: an opaque F hides B, a transparent F leaves B, and a transparent B leaves F as it
    // is.
    if (fa == 255) return F;
    if (fa == 0) return B;
    const uint32_t ba = B >> 24;
    if (ba == 0) return F;
    // Result alpha 1 - (1 - fa)(1 - ba); colours weighted by their share of it,
    // rounded to nearest.
    const uint32_t wf = fa * 255;
    // Example: fa 128 over white-free opaque black (ba 255) gives wf 32640, wb 32385, sum 65025,
    // result alpha 255, and a red of 255 in F blends to 128.
    const uint32_t wb = ba * (255 - fa);
    const uint32_t sum = wf + wb; // = 255 * result alpha
    auto ch = [&](int shift) {
        const uint32_t f = (F >> shift) & 0xFF, b = (B >> shift) & 0xFF;
        return (f * wf + b * wb + sum / 2) / sum;
    };
    const uint32_t ra = (sum + 127) / 255;
    return (ra << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

bool ColorWithinTolerance(TColor32 C, TColor32 S, int T) {
    // With T = 0 even alpha must match; otherwise alpha is ignored. The pairwise tests also bound
    // the spread, so shifting all three channels by 10 passes at T = 10, but red +10 with green
    // -10 fails.
    if (T == 0) return C == S;
    const int dR = int((C >> 16) & 0xFF) - int((S >> 16) & 0xFF);
    const int dG = int((C >> 8) & 0xFF) - int((S >> 8) & 0xFF);
    const int dB = int(C & 0xFF) - int(S & 0xFF);
    return std::abs(dR) <= T && std::abs(dG) <= T && std::abs(dB) <= T && std::abs(dR - dG) <= T &&
           std::abs(dR - dB) <= T && std::abs(dG - dB) <= T;
}

void RemoveRedEye(TBitmap32& bmp) {
    ForEachPixel(bmp, 20, [](TColor32 p) -> TColor32 {
        const int R = (p >> 16) & 0xFF, G = (p >> 8) & 0xFF, B = p & 0xFF;
        // G below 2 uses sqrt(B) to avoid dividing by 0 or a tiny G; the denominator below is at
        // least 1 for the same reason.
        double q = G < 2 ? std::sqrt(double(B)) : std::sqrt(double(B) / G);
        q = std::clamp(q, 0.5, 1.5);
        const double f = q * R / std::max(G + B, 1);
        // Grey (100,100,100) gives q 1 and f 0.5, so it stays unchanged; pure red (255,0,0) gives
        // f 127.5, g 0 and turns black.
        if (f <= 0.7) return p;
        const double g = std::max(0.0, 1.775 - (0.75 * f + 0.25));
        const double g2 = g * g;
        const int nr = Clamp255(Round(R * g2));
        const int nb = Clamp255(Round(B * (1 - (1 - g2) / 2)));
        const int ng = Clamp255(Round(G * (1 - (1 - g2) / 4)));
        return (p & 0xFF000000u) | (TColor32(nr) << 16) | (TColor32(ng) << 8) | TColor32(nb);
    });
}

void SoftLightColor(TBitmap32& bmp, TColor32 color, double percent) {
    if (bmp.Empty()) return;
    TBitmap32 layer;
    // The layer carries bmp's alpha with the given colour in R, G and B; percent maps to the blend
    // master, so 40 gives 102 and 100 gives 255.
    SetRGBKeepAlpha(layer, bmp, color);
    const int m = std::clamp(Round(percent / 100 * 255), 0, 255);
    BlendLayer(bmp, layer, bmSoftLight, static_cast<uint32_t>(m));
}

void AdjustLightness(TBitmap32& bmp, int amount) {
    // The percentage is scaled to the table's range, 100 giving 255 and 20 giving 51.
    RunLut(bmp, pix::LightnessLut(Round(double(amount) * 255 / 100)), true);
}

void AdjustBrightness(TBitmap32& bmp, int amount) {
    // skipAlpha0 is false, so transparent pixels are adjusted as well.
    RunLut(bmp, pix::BrightnessLut(amount), false);
}

void AdjustContrast(TBitmap32& bmp, int amount) {
    RunLut(bmp, pix::ContrastLut(amount), false);
}

void AdjustSaturation(TBitmap32& bmp, int amount) {
    // The slider's range; beyond it the table would leave 0..510.
    amount = std::clamp(amount, -100, 100);
    // k runs from 0 at -100, where every channel becomes the grey, through 255 at 0, to 510 at
    // 100.
    const int k = Round(2.55 * (amount + 100));
    std::array<int, 256> t;
    for (int j = 0; j < 256; ++j) t[j] = (k * j) >> 8;
    ForEachPixel(bmp, 4, [&t](TColor32 p) -> TColor32 {
        const int R = (p >> 16) & 0xFF, G = (p >> 8) & 0xFF, B = p & 0xFF;
        // Sum of truncated thirds: (100,50,10) gives 33 + 16 + 3 = 52.
        const int grey = (R / 3 + G / 3 + B / 3) & 0xFF;
        const int base = grey - t[grey];
        return (p & 0xFF000000u) | (TColor32(std::clamp(base + t[R], 0, 255)) << 16) |
               (TColor32(std::clamp(base + t[G], 0, 255)) << 8) | TColor32(std::clamp(base + t[B], 0, 255));
    });
}

void AdjustHueSaturation(TBitmap32& bmp, int hue, int saturation) {
    if (hue == 0 && saturation == 0) return;
    // Whole turns change nothing; this also keeps the sum away from overflow.
    hue = pix::NormalizeHue(hue);
    ForEachPixel(bmp, 12, [hue, saturation](TColor32 p) { return pix::HueSaturationPixel(p, hue, saturation); });
}

void AddNoise(TBitmap32& bmp, int range, bool monochrome) {
    if (range <= 0 || bmp.Empty()) return; // random(0) - 0 div 2 is always 0
    const TNoiseRows noise(range);
    const int w = bmp.Width();
    // Monochrome takes one noise number per pixel, colour takes four.
    const int perPixel = monochrome ? 1 : 4;
    TColor32* const bits = bmp.Bits(); // unshared once, before the threads
    ParallelFor(bmp.Height(), w * 3, [&](int y0, int y1) {
        // Each worker owns its buffer, so the threads never share it.
        std::vector<int16_t> numbers(static_cast<size_t>(w) * perPixel + 8);
        for (int y = y0; y < y1; ++y) {
            noise.Row(y, w * perPixel, numbers.data());
            // Row y starts y * w pixels after bits, which assumes rows are contiguous with stride
            // w.
            AddNoiseToRow(bits + static_cast<size_t>(y) * static_cast<size_t>(w), w, numbers.data(), monochrome);
        }
    });
}

void Greyscale(TBitmap32& bmp) {
    ForEachPixel(bmp, 2, [](TColor32 p) -> TColor32 {
        // The weights sum to 256, so white stays 255.
        const TColor32 i = static_cast<TColor32>(Intensity(p));
        return (p & 0xFF000000u) | (i << 16) | (i << 8) | i;
    });
}

void Invert(TBitmap32& bmp) {
    // XOR flips each R, G and B bit, giving 255 - value, and leaves the alpha byte untouched, even
    // for alpha-0 pixels.
    ForEachPixel(bmp, 1, [](TColor32 p) -> TColor32 { return p ^ 0x00FFFFFFu; });
}

void IntensityToAlpha(TBitmap32& dest, const TBitmap32& mask) { IntensityToAlphaMasked(dest, mask, true); }

} // namespace varnoti
