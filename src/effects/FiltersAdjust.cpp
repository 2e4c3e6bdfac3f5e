// Colour tests and per-pixel colour adjustments. Integer divisions in the pixel
// loops use '/' where the divisor can never be 0: it truncates toward zero
// exactly like Div, without a call per channel.

#include "effects/BlendModes.h"
#include "effects/Filters.h"
#include "effects/Parallel.h"

#include "base/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace varnoti {

namespace {

using TLut = std::array<uint8_t, 256>;

inline int Clamp255(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, 255)); }

inline TColor32 ApplyLut(TColor32 c, const TLut& t) {
    return (c & 0xFF000000u) | (TColor32(t[(c >> 16) & 0xFF]) << 16) | (TColor32(t[(c >> 8) & 0xFF]) << 8) |
           TColor32(t[c & 0xFF]);
}

// Runs a channel table over the picture; skipAlpha0 leaves alpha-0 pixels alone.
void RunLut(TBitmap32& bmp, const TLut& t, bool skipAlpha0) {
    const int w = bmp.Width();
    ParallelFor(bmp.Height(), w, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            TColor32* p = bmp.ScanLine(y);
            if (skipAlpha0) {
                for (int x = 0; x < w; ++x)
                    if (p[x] >> 24) p[x] = ApplyLut(p[x], t);
            } else {
                for (int x = 0; x < w; ++x) p[x] = ApplyLut(p[x], t);
            }
        }
    });
}

template <class Fn> void ForEachPixel(TBitmap32& bmp, int64_t cost, Fn fn) {
    const int w = bmp.Width();
    ParallelFor(bmp.Height(), w * cost, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            TColor32* p = bmp.ScanLine(y);
            for (int x = 0; x < w; ++x) p[x] = fn(p[x]);
        }
    });
}

// Exact truncating division by d in 1..510 for 0 <= n < 2^32 / 510 through a
// multiply: with R = ceil(2^32 / d) the error n * (R - 2^32 / d) / 2^32 stays
// below 1/d, the smallest distance of a non-integer n / d from the next integer.
struct TReciprocals {
    uint64_t R[511];
    TReciprocals() {
        R[0] = 0;
        for (uint64_t d = 1; d <= 510; ++d) R[d] = ((uint64_t(1) << 32) + d - 1) / d;
    }
};
const TReciprocals kRecip;

inline int DivSmall(int n, int d) {
    const uint64_t q = (static_cast<uint64_t>(n < 0 ? -n : n) * kRecip.R[d]) >> 32;
    return n < 0 ? -static_cast<int>(q) : static_cast<int>(q);
}

inline TColor32 HueSaturationPixel(TColor32 p, int hue, int sat) {
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx == mn) return p;
    const int L = (mx + mn) / 2;
    int S = (mx + mn <= 255) ? DivSmall((mx - mn) * 255, mx + mn) : DivSmall((mx - mn) * 255, 510 - mx - mn);
    if (hue != 0) {
        const int d = mx - mn;
        int H = hue;
        if (r == mx) H += DivSmall((g - b) * 60, d);
        else if (g == mx) H += DivSmall((b - r) * 60, d) + 120;
        else H += DivSmall((r - g) * 60, d) + 240;
        // Into 0..360; 360 itself stays and is arranged like sector 0.
        if (H < 0) H = (H % 360 + 360) % 360;
        if (H > 360) H = (H - 1) % 360 + 1;
        const int sector = H / 60;
        const int v = (sector & 1) ? 60 - H % 60 : H % 60;
        int m = (v * 255 + 30) / 60;
        m = m - (m - 128) * (255 - S) / 255;
        if (L >= 129) {
            const int e = (L - 128) * (255 - m);
            m += (e + 64 >= 0 ? e + 64 : e + 191) >> 7;
        } else if (L < 128) {
            const int e = (L - 128) * m;
            m += (e < 0 ? e + 127 : e) >> 7;
        }
        m = std::clamp(m, 0, 255);
        switch (sector) {
        case 1: r = m, g = mx, b = mn; break;
        case 2: r = mn, g = mx, b = m; break;
        case 3: r = mn, g = m, b = mx; break;
        case 4: r = m, g = mn, b = mx; break;
        case 5: r = mx, g = mn, b = m; break;
        default: r = mx, g = m, b = mn; break; // sectors 0 and 6 (H = 360)
        }
    }
    if (sat != 0) {
        int64_t s = sat;
        if (s > 0) {
            if (s + S < 255) S = static_cast<int>(255 - s);
            s = DivSmall(65025, S) - 255;
        }
        r = Clamp255(r + s * (r - L) / 255);
        g = Clamp255(g + s * (g - L) / 255);
        b = Clamp255(b + s * (b - L) / 255);
    }
    return (p & 0xFF000000u) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}

} // namespace

TColor32 Lighten(TColor32 c, int n) {
    const int r = Clamp255(int64_t((c >> 16) & 0xFF) + n);
    const int g = Clamp255(int64_t((c >> 8) & 0xFF) + n);
    const int b = Clamp255(int64_t(c & 0xFF) + n);
    return (c & 0xFF000000u) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}

TColor32 MergeOver(TColor32 F, TColor32 B) {
    const uint32_t fa = F >> 24;
    if (fa == 255) return F;
    if (fa == 0) return B;
    const uint32_t ba = B >> 24;
    if (ba == 0) return F;
    // Result alpha 1 - (1 - fa)(1 - ba); colours weighted by their share of it,
    // rounded to nearest.
    const uint32_t wf = fa * 255;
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
        double q = G < 2 ? std::sqrt(double(B)) : std::sqrt(double(B) / G);
        q = std::clamp(q, 0.5, 1.5);
        const double f = q * R / std::max(G + B, 1);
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
    SetRGBKeepAlpha(layer, bmp, color);
    const int m = std::clamp(Round(percent / 100 * 255), 0, 255);
    BlendLayer(bmp, layer, bmSoftLight, static_cast<uint32_t>(m));
}

void AdjustLightness(TBitmap32& bmp, int amount) {
    const int b = Round(double(amount) * 255 / 100);
    TLut t;
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<uint8_t>(
            Clamp255(b <= 0 ? c + int64_t(b) * c / 255 : c + int64_t(b) * (255 - c) / 255));
    RunLut(bmp, t, true);
}

void AdjustBrightness(TBitmap32& bmp, int amount) {
    TLut t;
    for (int c = 0; c < 256; ++c) t[c] = static_cast<uint8_t>(Clamp255(int64_t(c) + amount));
    RunLut(bmp, t, false);
}

void AdjustContrast(TBitmap32& bmp, int amount) {
    TLut t;
    for (int c = 0; c < 256; ++c) {
        const int64_t d = int64_t(amount) * std::abs(127 - c) / 255;
        t[c] = static_cast<uint8_t>(Clamp255(c >= 128 ? c + d : c - d));
    }
    RunLut(bmp, t, false);
}

void AdjustSaturation(TBitmap32& bmp, int amount) {
    // The slider's range; beyond it the table would leave 0..510.
    amount = std::clamp(amount, -100, 100);
    const int k = Round(2.55 * (amount + 100));
    std::array<int, 256> t;
    for (int j = 0; j < 256; ++j) t[j] = (k * j) >> 8;
    ForEachPixel(bmp, 4, [&t](TColor32 p) -> TColor32 {
        const int R = (p >> 16) & 0xFF, G = (p >> 8) & 0xFF, B = p & 0xFF;
        const int grey = (R / 3 + G / 3 + B / 3) & 0xFF;
        const int base = grey - t[grey];
        return (p & 0xFF000000u) | (TColor32(std::clamp(base + t[R], 0, 255)) << 16) |
               (TColor32(std::clamp(base + t[G], 0, 255)) << 8) | TColor32(std::clamp(base + t[B], 0, 255));
    });
}

void AdjustHueSaturation(TBitmap32& bmp, int hue, int saturation) {
    if (hue == 0 && saturation == 0) return;
    // Whole turns change nothing; this also keeps the sum below away from overflow.
    if (hue != 0) {
        hue %= 360;
        if (hue == 0) hue = 360;
    }
    ForEachPixel(bmp, 12, [hue, saturation](TColor32 p) { return HueSaturationPixel(p, hue, saturation); });
}

void AddNoise(TBitmap32& bmp, int range, bool monochrome) {
    if (range <= 0) return; // random(0) - 0 div 2 is always 0
    const int half = range / 2;
    ForEachPixel(bmp, 10, [range, half, monochrome](TColor32 p) -> TColor32 {
        if ((p >> 24) == 0) return p;
        int nr, ng, nb;
        if (monochrome) {
            nr = ng = nb = FilterRandom(range) - half;
        } else {
            nr = FilterRandom(range) - half;
            ng = FilterRandom(range) - half;
            nb = FilterRandom(range) - half;
        }
        const int r = std::clamp(int((p >> 16) & 0xFF) + nr, 0, 255);
        const int g = std::clamp(int((p >> 8) & 0xFF) + ng, 0, 255);
        const int b = std::clamp(int(p & 0xFF) + nb, 0, 255);
        return (p & 0xFF000000u) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
    });
}

void Greyscale(TBitmap32& bmp) {
    ForEachPixel(bmp, 2, [](TColor32 p) -> TColor32 {
        const TColor32 i = static_cast<TColor32>(Intensity(p));
        return (p & 0xFF000000u) | (i << 16) | (i << 8) | i;
    });
}

void Invert(TBitmap32& bmp) {
    ForEachPixel(bmp, 1, [](TColor32 p) -> TColor32 { return p ^ 0x00FFFFFFu; });
}

void IntensityToAlpha(TBitmap32& dest, const TBitmap32& mask) { IntensityToAlphaMasked(dest, mask, true); }

} // namespace varnoti
