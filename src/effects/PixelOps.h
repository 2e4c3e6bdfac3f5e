#pragma once
// Per-pixel building blocks shared by the filters and the fused chains that
// run several of them in one pass (colour adjustment, old photo, vignette).
// Everything here is inline so that a pixel loop pays no call per pixel; each
// routine gives exactly the bytes of the stand-alone filter it stands for.

#include "base/FastRound.h"
#include "gfx/Bitmap32.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnoti::pix {

using TLut = std::array<uint8_t, 256>;

inline int Clamp255(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, 255)); }

inline TColor32 ApplyLut(TColor32 c, const TLut& t) {
    return (c & 0xFF000000u) | (TColor32(t[(c >> 16) & 0xFF]) << 16) | (TColor32(t[(c >> 8) & 0xFF]) << 8) |
           TColor32(t[c & 0xFF]);
}

// One table per channel: red, green, blue.
inline TColor32 ApplyLut3(TColor32 c, const std::array<TLut, 3>& t) {
    return (c & 0xFF000000u) | (TColor32(t[0][(c >> 16) & 0xFF]) << 16) | (TColor32(t[1][(c >> 8) & 0xFF]) << 8) |
           TColor32(t[2][c & 0xFF]);
}

// ---- channel tables of the adjustments

// Adds amount to every channel, clamped.
inline TLut BrightnessLut(int amount) {
    TLut t;
    for (int c = 0; c < 256; ++c) t[c] = static_cast<uint8_t>(Clamp255(int64_t(c) + amount));
    return t;
}

// Pushes values away from (amount > 0) or toward 127.5 by amount * |127 - c| / 255.
inline TLut ContrastLut(int amount) {
    TLut t;
    for (int c = 0; c < 256; ++c) {
        const int64_t d = int64_t(amount) * std::abs(127 - c) / 255;
        t[c] = static_cast<uint8_t>(Clamp255(c >= 128 ? c + d : c - d));
    }
    return t;
}

// Toward white (amount > 0) or black by amount percent; b = Round(amount * 2.55).
inline TLut LightnessLut(int b) {
    TLut t;
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<uint8_t>(
            Clamp255(b <= 0 ? c + int64_t(b) * c / 255 : c + int64_t(b) * (255 - c) / 255));
    return t;
}

// ---- hue and saturation

// Exact truncating division by d in 1..510 for 0 <= n < 2^32 / 510 through a
// multiply: with R = ceil(2^32 / d) the error n * (R - 2^32 / d) / 2^32 stays
// below 1/d, the smallest distance of a non-integer n / d from the next integer.
struct TReciprocals {
    uint64_t R[511];
    constexpr TReciprocals() : R() {
        for (uint64_t d = 1; d <= 510; ++d) R[d] = ((uint64_t(1) << 32) + d - 1) / d;
    }
};
inline constexpr TReciprocals kRecip{};

inline int DivSmall(int n, int d) {
    const uint64_t q = (static_cast<uint64_t>(n < 0 ? -n : n) * kRecip.R[d]) >> 32;
    return n < 0 ? -static_cast<int>(q) : static_cast<int>(q);
}

// The hue argument as the pixel routine takes it: whole turns dropped, a
// multiple of 360 other than 0 kept as 360 (it still rebuilds the channels).
inline int NormalizeHue(int hue) {
    if (hue == 0) return 0;
    hue %= 360;
    return hue == 0 ? 360 : hue;
}

// Exact truncating division of n (|n| < 2^32 / 510) by d in 1..510, without
// a branch on the sign.
inline int DivSmallSigned(int n, int d) {
    const int sign = n >> 31; // 0 or -1
    const int q = static_cast<int>((static_cast<uint64_t>(static_cast<uint32_t>((n ^ sign) - sign)) * kRecip.R[d]) >> 32);
    return (q ^ sign) - sign;
}

// Where the three values go for each hue sector (0..6; 6 is H = 360, laid out
// like sector 0): indices into {largest, middle, smallest} for R, G and B.
inline constexpr uint8_t kSectorOrder[7][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0},
                                               {1, 2, 0}, {0, 2, 1}, {0, 1, 2}};

// Hue turned by hue degrees (-359..360, from NormalizeHue) and saturation
// changed by sat; integer HSL arithmetic. Written without data-dependent
// branches (pixels of a photo pick their cases at random); every step is
// the integer formula it stands for.
inline TColor32 HueSaturationPixel(TColor32 p, int hue, int sat) {
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx == mn) return p;
    const int L = (mx + mn) / 2;
    int S = DivSmall((mx - mn) * 255, (mx + mn <= 255) ? mx + mn : 510 - mx - mn);
    if (hue != 0) {
        const int d = mx - mn;
        // The sector of the largest channel (red first, then green, blue).
        const int num = r == mx ? g - b : g == mx ? b - r : r - g;
        const int base = r == mx ? 0 : g == mx ? 120 : 240;
        int H = hue + DivSmallSigned(num * 60, d) + base; // -419..660
        // Into 0..360; 360 itself stays and is arranged like sector 0.
        H += H < 0 ? 360 : 0;
        H += H < 0 ? 360 : 0;
        H -= H > 360 ? 360 : 0;
        const int sector = H / 60, rest = H - sector * 60;
        const int v = (sector & 1) ? 60 - rest : rest;
        int m = (v * 255 + 30) / 60;
        m = m - (m - 128) * (255 - S) / 255;
        const int eUp = (L - 128) * (255 - m), eDown = (L - 128) * m;
        const int up = (eUp + 64 >= 0 ? eUp + 64 : eUp + 191) >> 7;
        const int down = (eDown < 0 ? eDown + 127 : eDown) >> 7;
        m += L >= 129 ? up : L < 128 ? down : 0;
        m = std::clamp(m, 0, 255);
        const int vals[3] = {mx, m, mn};
        const uint8_t* order = kSectorOrder[sector];
        r = vals[order[0]];
        g = vals[order[1]];
        b = vals[order[2]];
    }
    if (sat != 0) {
        // 64 bits: any sat is taken, and its products must not overflow.
        int64_t s = sat;
        if (s > 0) {
            S = s + S < 255 ? static_cast<int>(255 - s) : S;
            s = DivSmall(65025, S) - 255;
        }
        r = Clamp255(r + s * (r - L) / 255);
        g = Clamp255(g + s * (g - L) / 255);
        b = Clamp255(b + s * (b - L) / 255);
    }
    return (p & 0xFF000000u) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}

// ---- floating-point HSL (RGBToHSL and HSLToRGB of BlendModes.h)

// k / 255.0 for every channel value: the very doubles the division gives.
struct TUnitValues {
    double V[256];
    constexpr TUnitValues() : V() {
        for (int k = 0; k < 256; ++k) V[k] = k / 255.0;
    }
};
inline constexpr TUnitValues kUnit{};

inline void RgbToHsl(TColor32 c, double& h, double& s, double& l) {
    const int ri = (c >> 16) & 0xFF, gi = (c >> 8) & 0xFF, bi = c & 0xFF;
    const double r = kUnit.V[ri], g = kUnit.V[gi], b = kUnit.V[bi];
    // The table grows with the index: the largest value is the largest channel's.
    const double mx = kUnit.V[std::max({ri, gi, bi})], mn = kUnit.V[std::min({ri, gi, bi})];
    l = (mx + mn) / 2;
    if (mx == mn) {
        h = s = 0;
        return;
    }
    const double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h /= 6;
}

// The lightness of RgbToHsl alone.
inline double HslLightness(TColor32 c) {
    const int ri = (c >> 16) & 0xFF, gi = (c >> 8) & 0xFF, bi = c & 0xFF;
    return (kUnit.V[std::max({ri, gi, bi})] + kUnit.V[std::min({ri, gi, bi})]) / 2;
}

inline double HueToChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// v (finite, about 0..1) to a channel byte, rounded half to even.
inline uint32_t UnitToByte(double v) { return static_cast<uint32_t>(std::clamp(RoundFast(v * 255), 0, 255)); }

inline TColor32 HslToRgb(double h, double s, double l, uint8_t alpha) {
    if (!std::isfinite(h)) h = 0;
    if (!std::isfinite(s)) s = 0;
    if (!std::isfinite(l)) l = 0;
    h -= std::floor(h);
    s = std::clamp(s, 0.0, 1.0);
    l = std::clamp(l, 0.0, 1.0);
    double r, g, b;
    if (s == 0) {
        r = g = b = l;
    } else {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        r = HueToChannel(p, q, h + 1.0 / 3);
        g = HueToChannel(p, q, h);
        b = HueToChannel(p, q, h - 1.0 / 3);
    }
    return (static_cast<TColor32>(alpha) << 24) | (UnitToByte(r) << 16) | (UnitToByte(g) << 8) | UnitToByte(b);
}

// The colour of changed with the HSL lightness of original (alpha of changed).
inline TColor32 WithLightnessOf(TColor32 changed, TColor32 original) {
    double h, s, l;
    RgbToHsl(changed, h, s, l);
    return HslToRgb(h, s, HslLightness(original), static_cast<uint8_t>(changed >> 24));
}

#if defined(__SSE2__)
// WithLightnessOf for two pixels at once, in the two lanes of SSE2 doubles:
// the operations of RgbToHsl and HslToRgb in their order, lane by lane,
// with their branches turned into selections, so each lane gives exactly
// the bytes of WithLightnessOf(Changed[k], Original[k]).
inline void WithLightnessOf2(const TColor32 Changed[2], const TColor32 Original[2], TColor32 Out[2]) {
    alignas(16) double hi[2], lo[2], ea[2], eb[2], off[2], lightOrig[2];
    for (int k = 0; k < 2; ++k) {
        const TColor32 c = Changed[k];
        const int ri = (c >> 16) & 0xFF, gi = (c >> 8) & 0xFF, bi = c & 0xFF;
        const int mx = std::max({ri, gi, bi}), mn = std::min({ri, gi, bi});
        hi[k] = kUnit.V[mx];
        lo[k] = kUnit.V[mn];
        // The hue's sector: red largest first, then green, then blue.
        if (ri == mx) {
            ea[k] = kUnit.V[gi];
            eb[k] = kUnit.V[bi];
            off[k] = gi < bi ? 6 : 0;
        } else if (gi == mx) {
            ea[k] = kUnit.V[bi];
            eb[k] = kUnit.V[ri];
            off[k] = 2;
        } else {
            ea[k] = kUnit.V[ri];
            eb[k] = kUnit.V[gi];
            off[k] = 4;
        }
        const TColor32 o = Original[k];
        const int ro = (o >> 16) & 0xFF, go = (o >> 8) & 0xFF, bo = o & 0xFF;
        // Halving is exact either way: a multiply instead of a division.
        lightOrig[k] = (kUnit.V[std::max({ro, go, bo})] + kUnit.V[std::min({ro, go, bo})]) * 0.5;
    }
    const auto sel = [](__m128d m, __m128d a, __m128d b) { // m ? a : b
        return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b));
    };
    const __m128d one = _mm_set1_pd(1.0), two = _mm_set1_pd(2.0), half = _mm_set1_pd(0.5);
    const __m128d mx = _mm_load_pd(hi), mn = _mm_load_pd(lo);
    const __m128d d = _mm_sub_pd(mx, mn);
    // l > 0.5 with l = (mx + mn) / 2 is mx + mn > 1 (halving is exact).
    const __m128d sum = _mm_add_pd(mx, mn);
    const __m128d s = _mm_div_pd(d, sel(_mm_cmpgt_pd(sum, one), _mm_sub_pd(_mm_sub_pd(two, mx), mn), sum));
    const __m128d h = _mm_div_pd(
        _mm_add_pd(_mm_div_pd(_mm_sub_pd(_mm_load_pd(ea), _mm_load_pd(eb)), d), _mm_load_pd(off)),
        _mm_set1_pd(6.0));
    const __m128d L = _mm_load_pd(lightOrig);
    const __m128d q = sel(_mm_cmplt_pd(L, half), _mm_mul_pd(L, _mm_add_pd(one, s)),
                          _mm_sub_pd(_mm_add_pd(L, s), _mm_mul_pd(L, s)));
    const __m128d p = _mm_sub_pd(_mm_mul_pd(two, L), q);
    const __m128d qp = _mm_sub_pd(q, p);
    const __m128d qp6 = _mm_mul_pd(qp, _mm_set1_pd(6.0));
    const __m128d zero = _mm_setzero_pd();
    const __m128d sixth = _mm_set1_pd(1.0 / 6), twoThirds = _mm_set1_pd(2.0 / 3);
    const auto channel = [&](__m128d t) {
        t = sel(_mm_cmplt_pd(t, zero), _mm_add_pd(t, one), t);
        t = sel(_mm_cmpgt_pd(t, one), _mm_sub_pd(t, one), t);
        const __m128d rise = _mm_add_pd(p, _mm_mul_pd(qp6, t));
        const __m128d fall = _mm_add_pd(p, _mm_mul_pd(_mm_mul_pd(qp, _mm_sub_pd(twoThirds, t)), _mm_set1_pd(6.0)));
        return sel(_mm_cmplt_pd(t, sixth), rise, sel(_mm_cmplt_pd(t, half), q, sel(_mm_cmplt_pd(t, twoThirds), fall, p)));
    };
    // A grey pixel (no hue, no saturation) takes the lightness alone.
    const __m128d grey = _mm_cmpeq_pd(d, zero);
    const __m128d third = _mm_set1_pd(1.0 / 3);
    const __m128d rv = sel(grey, L, channel(_mm_add_pd(h, third)));
    const __m128d gv = sel(grey, L, channel(h));
    const __m128d bv = sel(grey, L, channel(_mm_sub_pd(h, third)));
    // UnitToByte: RoundFast(v * 255), clamped.
    const __m128d k255 = _mm_set1_pd(255.0), shift = _mm_set1_pd(6755399441055744.0);
    const auto bytes = [&](__m128d v) {
        const __m128d r = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(v, k255), shift), shift);
        return _mm_min_pd(_mm_max_pd(r, zero), k255);
    };
    alignas(16) int32_t rb[4], gb[4], bb[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(rb), _mm_cvttpd_epi32(bytes(rv)));
    _mm_store_si128(reinterpret_cast<__m128i*>(gb), _mm_cvttpd_epi32(bytes(gv)));
    _mm_store_si128(reinterpret_cast<__m128i*>(bb), _mm_cvttpd_epi32(bytes(bv)));
    for (int k = 0; k < 2; ++k)
        Out[k] = (Changed[k] & 0xFF000000u) | (TColor32(rb[k]) << 16) | (TColor32(gb[k]) << 8) | TColor32(bb[k]);
}
#endif

} // namespace varnoti::pix
