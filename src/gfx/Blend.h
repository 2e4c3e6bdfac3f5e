#pragma once
// Pixel arithmetic on non-premultiplied 0xAARRGGBB values. Every drawing
// operation of the program blends through these functions, so their rounding
// is the rounding of the whole program:
//
//   Div255(t)  = t / 255 rounded to nearest, for 0 <= t <= 255 * 255 (and a bit
//                beyond), computed as (t + 128 + ((t + 128) >> 8)) >> 8. Since
//                255 is odd, t / 255 is never exactly half-way, so there is no
//                tie rule to choose.
//   MulDiv255(x, a) = Div255(x * a): a value scaled by an alpha.
//
// BlendReg (source over an opaque destination):
//   colour = Div255(F * a + B * (255 - a))     a = alpha of F
//   alpha  = Ba + Div255(a * (255 - Ba))       (opaque stays opaque)
// BlendRegEx: the same with a = Div255(Fa * M), M the master alpha.
// MergeReg (source over a translucent destination, Porter-Duff "over"):
//   D      = Fa * 255 + Ba * (255 - Fa)        (result alpha times 255, exact)
//   alpha  = Div255(D)
//   colour = (Fc * Fa * 255 + Bc * Ba * (255 - Fa)) / D, rounded half up
//   Fa = 255 gives F, Fa = 0 gives B, D = 0 gives B.
// MergeRegEx: the same with Fa = Div255(Fa * M).
// CombineReg(X, Y, W): all four channels Div255(X * W + Y * (255 - W)).

#include "base/Colors.h"

#include <cstdint>

namespace varnoti {

constexpr uint32_t Div255(uint32_t t) { return (t + 128u + ((t + 128u) >> 8)) >> 8; }
constexpr uint32_t MulDiv255(uint32_t x, uint32_t a) { return Div255(x * a); }

constexpr uint32_t Clamp255(int v) { return v < 0 ? 0u : (v > 255 ? 255u : static_cast<uint32_t>(v)); }

// Source F over the destination B with the weight a (0..255) for F's colour.
constexpr TColor32 BlendRegAlpha(TColor32 F, TColor32 B, uint32_t a) {
    const uint32_t na = 255u - a;
    const uint32_t ba = B >> 24;
    const uint32_t r = Div255(((F >> 16) & 0xFFu) * a + ((B >> 16) & 0xFFu) * na);
    const uint32_t g = Div255(((F >> 8) & 0xFFu) * a + ((B >> 8) & 0xFFu) * na);
    const uint32_t b = Div255((F & 0xFFu) * a + (B & 0xFFu) * na);
    const uint32_t ra = ba + Div255(a * (255u - ba));
    return (ra << 24) | (r << 16) | (g << 8) | b;
}

// Source over an opaque destination, weighted by the source alpha.
constexpr TColor32 BlendReg(TColor32 F, TColor32 B) { return BlendRegAlpha(F, B, F >> 24); }
// The same with the source alpha scaled by the master alpha M (0..255).
constexpr TColor32 BlendRegEx(TColor32 F, TColor32 B, uint32_t M) {
    return BlendRegAlpha(F, B, MulDiv255(F >> 24, M & 0xFFu));
}

// Source over a translucent destination with the source alpha fa (0..255).
constexpr TColor32 MergeRegAlpha(TColor32 F, TColor32 B, uint32_t fa) {
    if (fa >= 255u) return F | 0xFF000000u;
    if (fa == 0u) return B;
    const uint32_t ba = B >> 24;
    const uint32_t wb = ba * (255u - fa);  // background weight, times 255
    const uint32_t wf = fa * 255u;         // foreground weight, times 255
    const uint32_t d = wf + wb;            // result alpha times 255 (> 0 here)
    const uint32_t half = d >> 1;
    const uint32_t r = (((F >> 16) & 0xFFu) * wf + ((B >> 16) & 0xFFu) * wb + half) / d;
    const uint32_t g = (((F >> 8) & 0xFFu) * wf + ((B >> 8) & 0xFFu) * wb + half) / d;
    const uint32_t b = ((F & 0xFFu) * wf + (B & 0xFFu) * wb + half) / d;
    return (Div255(d) << 24) | (r << 16) | (g << 8) | b;
}

constexpr TColor32 MergeReg(TColor32 F, TColor32 B) { return MergeRegAlpha(F, B, F >> 24); }
constexpr TColor32 MergeRegEx(TColor32 F, TColor32 B, uint32_t M) {
    return MergeRegAlpha(F, B, MulDiv255(F >> 24, M & 0xFFu));
}

// Linear mix of all four channels: W = 255 gives X, W = 0 gives Y.
constexpr TColor32 CombineReg(TColor32 X, TColor32 Y, uint32_t W) {
    W &= 0xFFu;
    const uint32_t nw = 255u - W;
    uint32_t res = 0;
    for (int s = 0; s < 32; s += 8) {
        const uint32_t c = Div255(((X >> s) & 0xFFu) * W + ((Y >> s) & 0xFFu) * nw);
        res |= c << s;
    }
    return res;
}

// Channel-wise helpers. Each applies to all four channels, alpha included,
// unless the name says otherwise.
namespace detail {
template <typename Op>
constexpr TColor32 PerChannel(TColor32 a, TColor32 b, Op op) {
    uint32_t res = 0;
    for (int s = 0; s < 32; s += 8) res |= (op((a >> s) & 0xFFu, (b >> s) & 0xFFu) & 0xFFu) << s;
    return res;
}
} // namespace detail

constexpr TColor32 ColorAdd(TColor32 a, TColor32 b) {
    return detail::PerChannel(a, b, [](uint32_t x, uint32_t y) { return x + y > 255u ? 255u : x + y; });
}
constexpr TColor32 ColorSub(TColor32 a, TColor32 b) {
    return detail::PerChannel(a, b, [](uint32_t x, uint32_t y) { return x > y ? x - y : 0u; });
}
// x * y / 255, rounded (Div255).
constexpr TColor32 ColorModulate(TColor32 a, TColor32 b) {
    return detail::PerChannel(a, b, [](uint32_t x, uint32_t y) { return Div255(x * y); });
}
constexpr TColor32 ColorMax(TColor32 a, TColor32 b) {
    return detail::PerChannel(a, b, [](uint32_t x, uint32_t y) { return x > y ? x : y; });
}
constexpr TColor32 ColorMin(TColor32 a, TColor32 b) {
    return detail::PerChannel(a, b, [](uint32_t x, uint32_t y) { return x < y ? x : y; });
}
constexpr TColor32 ColorDifference(TColor32 a, TColor32 b) {
    return detail::PerChannel(a, b, [](uint32_t x, uint32_t y) { return x > y ? x - y : y - x; });
}
// x + y - 2xy/255 (Div255 for the product).
constexpr TColor32 ColorExclusion(TColor32 a, TColor32 b) {
    return detail::PerChannel(a, b, [](uint32_t x, uint32_t y) { return x + y - 2u * Div255(x * y); });
}
// (x + y) / 2, truncated.
constexpr TColor32 ColorAverage(TColor32 a, TColor32 b) {
    return detail::PerChannel(a, b, [](uint32_t x, uint32_t y) { return (x + y) >> 1; });
}
// 255 - (255 - x)(255 - y)/255.
constexpr TColor32 ColorScreen(TColor32 a, TColor32 b) {
    return detail::PerChannel(a, b, [](uint32_t x, uint32_t y) { return 255u - Div255((255u - x) * (255u - y)); });
}

// Colour channels scaled by a factor 0..255 (alpha kept).
constexpr TColor32 ColorScale(TColor32 c, uint32_t w) {
    return (c & 0xFF000000u) | (MulDiv255((c >> 16) & 0xFFu, w) << 16) | (MulDiv255((c >> 8) & 0xFFu, w) << 8) |
           MulDiv255(c & 0xFFu, w);
}

// Luminance 0..255 with the weights 61/256 red, 174/256 green, 21/256 blue.
constexpr uint32_t Intensity(TColor32 c) {
    return (((c >> 16) & 0xFFu) * 61u + ((c >> 8) & 0xFFu) * 174u + (c & 0xFFu) * 21u) >> 8;
}
constexpr TColor32 Gray32(uint32_t i, uint32_t a = 255) {
    return ((a & 0xFFu) << 24) | ((i & 0xFFu) << 16) | ((i & 0xFFu) << 8) | (i & 0xFFu);
}

// Premultiplication helpers for exchanging pixels with QPainter.
constexpr TColor32 Premultiply(TColor32 c) {
    const uint32_t a = c >> 24;
    if (a == 255u) return c;
    return (a << 24) | (MulDiv255((c >> 16) & 0xFFu, a) << 16) | (MulDiv255((c >> 8) & 0xFFu, a) << 8) |
           MulDiv255(c & 0xFFu, a);
}
// Inverse of Premultiply: channel * 255 / a rounded, clamped; alpha 0 gives 0.
constexpr TColor32 Unpremultiply(TColor32 c) {
    const uint32_t a = c >> 24;
    if (a == 255u) return c;
    if (a == 0u) return 0u;
    auto ch = [a](uint32_t x) {
        const uint32_t v = (x * 255u + a / 2u) / a;
        return v > 255u ? 255u : v;
    };
    return (a << 24) | (ch((c >> 16) & 0xFFu) << 16) | (ch((c >> 8) & 0xFFu) << 8) | ch(c & 0xFFu);
}

} // namespace varnoti
