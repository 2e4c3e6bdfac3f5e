/*
 * Reference versions of the blur, soften, denoise, sharpen and pixelate filters, the colour
 * adjustments, the blend modes, colour balance and the HSL conversions, each working in place on a
 * TBitmap32 one pixel at a time. The window filters Soften, Denoise and Sharpen read from a copy
 * taken before any write, so a result never depends on the visiting order; ExpBlur instead runs
 * its rows and then its columns over the bitmap it is changing. The per-pixel adjustments go
 * through EachPixel, blending runs BlendLayer to BlendPixel to BlendX, and ColorBalance uses
 * BalanceChannel and this file's RGBToHSL and HSLToRGB.
 */
#include "support_reference.h"

#include "base/Numbers.h"
#include "effects/BlendModes.h"
#include "effects/ColorBalance.h"
#include "effects/Filters.h"
#include "effects/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace varnoti::ref {

namespace {

// Channel readers for the 0xAARRGGBB layout; Argb passes its values to Color32 in the order r, g,
// b, a.
int A(TColor32 c) { return (c >> 24) & 0xFF; }
int R(TColor32 c) { return (c >> 16) & 0xFF; }
int G(TColor32 c) { return (c >> 8) & 0xFF; }
int B(TColor32 c) { return c & 0xFF; }
TColor32 Argb(int a, int r, int g, int b) {
    return Color32(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a));
}
int Clamp(int v) { return std::clamp(v, 0, 255); }

void ExpLine(TBitmap32& bmp, int n, int alpha, TColor32& (*at)(TBitmap32&, int, int), int line) {
    int64_t acc[4];
    const TColor32 first = at(bmp, line, 0);
    for (int c = 0; c < 4; ++c) acc[c] = ((first >> (8 * c)) & 0xFF) * 128;
    auto visit = [&](int i) {
        TColor32& px = at(bmp, line, i);
        TColor32 out = 0;
        for (int c = 0; c < 4; ++c) {
            const int64_t v = (px >> (8 * c)) & 0xFF;
            acc[c] = acc[c] + (((v * 128 - acc[c]) * alpha) >> 16);
            out |= static_cast<TColor32>(Div64(acc[c], 128)) << (8 * c);
        }
        px = out;
    };
    for (int i = 1; i < n; ++i) visit(i);
    for (int i = n - 2; i >= 0; --i) visit(i);
}

// Accessors that let ExpLine walk a row (RowAt) or a column (ColAt) with the same code.
TColor32& RowAt(TBitmap32& b, int line, int i) { return b.ScanLine(line)[i]; }
TColor32& ColAt(TBitmap32& b, int line, int i) { return b.ScanLine(i)[line]; }

// Means over the clipped window, alpha > 0 pixels only.
void WindowMean(const TBitmap32& src, int x, int y, int radius, int& mr, int& mg, int& mb) {
    // Callers only ask for windows centred on a pixel with alpha above zero, and that pixel lies
    // inside its own clipped window, so n is at least 1.
    int64_t sr = 0, sg = 0, sb = 0, n = 0;
    for (int yy = std::max(0, y - radius); yy <= std::min(src.Height() - 1, y + radius); ++yy)
        for (int xx = std::max(0, x - radius); xx <= std::min(src.Width() - 1, x + radius); ++xx) {
            const TColor32 c = src.Pixel(xx, yy);
            if (A(c) == 0) continue;
            sr += R(c), sg += G(c), sb += B(c), ++n;
        }
    mr = static_cast<int>(Div64(sr, n));
    mg = static_cast<int>(Div64(sg, n));
    mb = static_cast<int>(Div64(sb, n));
}

template <class Fn> void EachPixel(TBitmap32& bmp, Fn fn) {
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) bmp.SetPixel(x, y, fn(bmp.Pixel(x, y)));
}

} // namespace

void ExpBlur(TBitmap32& bmp, int radius) {
    if (radius <= 0) return;
    // The weight grows as the radius shrinks: radius 1 gives (1 - e^-1.15) * 65536, about 44 785,
    // so each step covers roughly two thirds of the gap.
    const int alpha = Round((1 - std::exp(-2.3 / (radius + 1.0))) * 65536);
    for (int y = 0; y < bmp.Height(); ++y) ExpLine(bmp, bmp.Width(), alpha, RowAt, y);
    for (int x = 0; x < bmp.Width(); ++x) ExpLine(bmp, bmp.Height(), alpha, ColAt, x);
}

void Soften(TBitmap32& bmp, int radius) {
    // Pictures narrower or shorter than 3 pixels are left as they are.
    if (bmp.Width() < 3 || bmp.Height() < 3) return;
    const TBitmap32 src = bmp;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            const TColor32 c = src.Pixel(x, y);
            if (A(c) == 0) continue;
            int mr, mg, mb;
            WindowMean(src, x, y, radius, mr, mg, mb);
            // Each channel moves a third of the way towards the window mean: R 90 with mean 120
            // becomes 90 + Div(30, 3) = 100.
            bmp.SetPixel(x, y,
                         Argb(A(c), Clamp(R(c) + Div(mr - R(c), 3)), Clamp(G(c) + Div(mg - G(c), 3)),
                              Clamp(B(c) + Div(mb - B(c), 3))));
        }
}

void Denoise(TBitmap32& bmp, int radius, int threshold) {
    const TBitmap32 src = bmp;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            const TColor32 c = src.Pixel(x, y);
            if (A(c) == 0) continue;
            int mr, mg, mb;
            WindowMean(src, x, y, std::max(radius, 0), mr, mg, mb);
            // The pixel takes the mean colour when any one channel lies within the threshold of
            // its mean; pixels with alpha zero are skipped.
            if (std::abs(mr - R(c)) <= threshold || std::abs(mg - G(c)) <= threshold ||
                std::abs(mb - B(c)) <= threshold)
                bmp.SetPixel(x, y, Argb(A(c), mr, mg, mb));
        }
}

void Sharpen(TBitmap32& bmp, int variant) {
    // Both kernels sum to 16 (28 minus 12), so with the division by 16 a flat area keeps its
    // value; odd variants weight the corners more than the edges.
    static const int even[3][3] = {{-1, -2, -1}, {-2, 28, -2}, {-1, -2, -1}};
    static const int odd[3][3] = {{-2, -1, -2}, {-1, 28, -1}, {-2, -1, -2}};
    const auto& k = (variant % 2 == 0) ? even : odd;
    const TBitmap32 src = bmp;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            const TColor32 centre = src.Pixel(x, y);
            TColor32 out = 0;
            for (int c = 0; c < 4; ++c) {
                int s = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        const bool outside = xx < 0 || yy < 0 || xx >= bmp.Width() || yy >= bmp.Height();
                        // Neighbours outside the picture count as the centre pixel, so borders are
                        // sharpened as though the centre value extended past the edge.
                        const TColor32 p = outside ? centre : src.Pixel(xx, yy);
                        s += k[dy + 1][dx + 1] * static_cast<int>((p >> (8 * c)) & 0xFF);
                    }
                // All four bytes are filtered, so alpha is sharpened too.
                out |= static_cast<TColor32>(Clamp(Div(s, 16))) << (8 * c);
            }
            bmp.SetPixel(x, y, out);
        }
}

// Each s by s block, clipped at the right and bottom edges, gets the mean colour of its pixels
// whose alpha is above zero, while every pixel keeps its own alpha. s is the loop step and is
// expected to be at least 1.
void Pixelate(TBitmap32& bmp, int s, bool transparent, TColor32 canvas) {
    if (bmp.Width() == 1 && bmp.Height() == 1) return;
    for (int y0 = 0; y0 < bmp.Height(); y0 += s)
        for (int x0 = 0; x0 < bmp.Width(); x0 += s) {
            int64_t sr = 0, sg = 0, sb = 0, n = 0;
            for (int y = y0; y < std::min(bmp.Height(), y0 + s); ++y)
                for (int x = x0; x < std::min(bmp.Width(), x0 + s); ++x) {
                    TColor32 c = bmp.Pixel(x, y);
                    if (A(c) == 0) continue;
                    // Partly transparent pixels are first merged over white when transparent is
                    // set, or over the canvas colour otherwise, before they count towards the
                    // mean.
                    if (A(c) < 255) c = MergeOver(c, transparent ? 0x00FFFFFFu : canvas);
                    sr += R(c), sg += G(c), sb += B(c), ++n;
                }
            // A block with only transparent pixels is left unchanged.
            if (n == 0) continue;
            for (int y = y0; y < std::min(bmp.Height(), y0 + s); ++y)
                for (int x = x0; x < std::min(bmp.Width(), x0 + s); ++x)
                    bmp.SetPixel(x, y,
                                 Argb(A(bmp.Pixel(x, y)), int(Div64(sr, n)), int(Div64(sg, n)), int(Div64(sb, n))));
        }
}

void AdjustLightness(TBitmap32& bmp, int amount) {
    // amount is a percentage mapped to -255..255: at 100 every channel becomes c + (255 - c) =
    // 255, at -100 it becomes c - c = 0.
    const int b = Round(amount * 255 / 100.0);
    auto ch = [b](int c) { return Clamp(b <= 0 ? c + Div(b * c, 255) : c + Div(b * (255 - c), 255)); };
    EachPixel(bmp, [&](TColor32 p) { return A(p) == 0 ? p : Argb(A(p), ch(R(p)), ch(G(p)), ch(B(p))); });
}

void AdjustBrightness(TBitmap32& bmp, int amount) {
    // Brightness adds the same offset to all three channels, and pixels with alpha zero are
    // changed too.
    EachPixel(bmp, [&](TColor32 p) { return Argb(A(p), Clamp(R(p) + amount), Clamp(G(p) + amount), Clamp(B(p) + amount)); });
}

void AdjustContrast(TBitmap32& bmp, int a) {
    auto ch = [a](int c) {
        // A channel moves away from 127 by a/255 of its distance, or towards it when a is
        // negative: with a = 255, 200 gives 200 + 73 = 273, clamped to 255.
        const int d = Div(a * std::abs(127 - c), 255);
        return Clamp(c >= 128 ? c + d : c - d);
    };
    EachPixel(bmp, [&](TColor32 p) { return Argb(A(p), ch(R(p)), ch(G(p)), ch(B(p))); });
}

void AdjustSaturation(TBitmap32& bmp, int a) {
    // k is 255 at amount 0 and 0 at amount -100; t[j] is j scaled by k/256.
    const int k = Round(2.55 * (a + 100));
    int t[256];
    for (int j = 0; j < 256; ++j) t[j] = (k * j) >> 8;
    EachPixel(bmp, [&](TColor32 p) {
        // Mod keeps the grey value inside the 256-entry table.
        const int grey = Mod(Div(R(p), 3) + Div(G(p), 3) + Div(B(p), 3), 256);
        // Each channel becomes grey + t[channel] - t[grey], so its distance from grey is scaled by
        // k/256; at amount -100 every channel equals grey.
        const int base = grey - t[grey];
        return Argb(A(p), Clamp(base + t[R(p)]), Clamp(base + t[G(p)]), Clamp(base + t[B(p)]));
    });
}

void AdjustHueSaturation(TBitmap32& bmp, int hue, int sat0) {
    EachPixel(bmp, [&](TColor32 p) {
        int r = R(p), g = G(p), b = B(p);
        const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
        // Greys have no hue or saturation, so they are returned unchanged.
        if (mx == mn) return p;
        const int L = Div(mx + mn, 2);
        // S is the HSL saturation on a 0..255 scale, with separate formulas below and above middle
        // lightness.
        int S = mx + mn <= 255 ? Div((mx - mn) * 255, mx + mn) : Div((mx - mn) * 255, 510 - mx - mn);
        if (hue != 0) {
            const int d = mx - mn;
            int H;
            // H is the hue in degrees from the sector of the largest channel, shifted by hue and
            // then wrapped into 0..360.
            if (r == mx) H = hue + Div((g - b) * 60, d);
            else if (g == mx) H = hue + Div((b - r) * 60, d) + 120;
            else H = hue + Div((r - g) * 60, d) + 240;
            if (H < 0) H += 360;
            if (H > 360) H -= 360;
            // s is the 60-degree sector; 360 gives sector 6, which is handled like sector 0.
            const int s = Div(H, 60);
            const int v = (s % 2 == 1) ? 60 - Mod(H, 60) : Mod(H, 60);
            // m is the middle channel: a ramp over the sector, pulled towards 128 as the
            // saturation falls, then pulled towards 255 or 0 by how far L lies from 128.
            int m = Div(v * 255 + 30, 60);
            m = m - Div((m - 128) * (255 - S), 255);
            if (L >= 129) {
                const int e = (L - 128) * (255 - m);
                m = m + ((e + 64 >= 0 ? e + 64 : e + 191) >> 7);
            } else if (L < 128) {
                const int e = (L - 128) * m;
                m = m + ((e < 0 ? e + 127 : e) >> 7);
            }
            m = Clamp(m);
            // The largest and smallest channels keep their values and only their places change
            // with the sector; m fills the remaining place.
            switch (s) {
            case 0: case 6: r = mx, g = m, b = mn; break;
            case 1: r = m, g = mx, b = mn; break;
            case 2: r = mn, g = mx, b = m; break;
            case 3: r = mn, g = m, b = mx; break;
            case 4: r = m, g = mn, b = mx; break;
            case 5: r = mx, g = mn, b = m; break;
            }
        }
        if (sat0 != 0) {
            int sat = sat0;
            // A positive amount becomes a gain of 65025 / S - 255, with S first raised to 255 -
            // sat when smaller: sat 100 and S 100 give S 155 and a gain of about 164.
            if (sat > 0) {
                if (sat + S < 255) S = 255 - sat;
                sat = Div(65025, S) - 255;
            }
            // Each channel moves away from the lightness L by sat/255 of its distance.
            r = Clamp(r + Div(sat * (r - L), 255));
            g = Clamp(g + Div(sat * (g - L), 255));
            b = Clamp(b + Div(sat * (b - L), 255));
        }
        return Argb(A(p), r, g, b);
    });
}

void Greyscale(TBitmap32& bmp) {
    EachPixel(bmp, [](TColor32 p) {
        // The weights 61, 174 and 21 sum to 256, so the shift by 8 gives a weighted mean: white
        // stays 255.
        const int i = (R(p) * 61 + G(p) * 174 + B(p) * 21) >> 8;
        return Argb(A(p), i, i, i);
    });
}

void Invert(TBitmap32& bmp) {
    EachPixel(bmp, [](TColor32 p) { return Argb(A(p), 255 - R(p), 255 - G(p), 255 - B(p)); });
}

// f is the foreground channel and b the background one. The checks on 255 and 0 in modes 4, 8, 9,
// 18, 19 and 20 avoid dividing by zero.
int BlendX(int mode, int f, int b) {
    switch (mode) {
    case 1: return Div(b * f, 256);
    case 2: return 255 - Div((255 - b) * (255 - f), 256);
    case 3: return b < 128 ? Div(b * f, 128) : 255 - Div((255 - b) * (255 - f), 128);
    case 4: return f == 255 ? 255 : std::min(255, Div(b * b, 255 - f));
    case 5: {
        const int m = (b * f) >> 8;
        const int s = 255 - Div((255 - b) * (255 - f), 256);
        return m + (((s - m) * b) >> 8);
    }
    case 6: return Round(std::sqrt(double(f) * b));
    case 7: return f < 128 ? Div(b * f, 128) : 255 - Div((255 - f) * (255 - b), 128);
    case 8: return f == 255 ? 255 : std::min(255, Div(b * 256, 255 - f));
    case 9: return f == 0 ? 0 : std::max(0, 255 - Div((255 - b) * 256, f));
    case 10: return std::max(f, b);
    case 11: return std::min(f, b);
    case 12: return std::min(255, f + b);
    case 13: return std::max(0, f + b - 256);
    case 14: return (f + b) >> 1;
    case 15: return std::abs(b - f);
    case 16: return b + f - Div(b * f, 128);
    case 17: return 255 - std::abs(255 - b - f);
    case 18: return b == 255 ? 255 : std::min(255, Div(f * f, 255 - b));
    case 19: return b == 0 ? 0 : 255 - std::min(255, Div((255 - f) * (255 - f), b));
    case 20: return f == 0 ? 0 : 255 - std::min(255, Div((255 - b) * (255 - b), f));
    default: return f;
    }
}

TColor32 BlendPixel(int mode, TColor32 F, TColor32 Bp, uint32_t M) {
    // c is the foreground's alpha scaled by the master alpha M; when it comes out as zero the
    // background is returned unchanged.
    const int c = static_cast<int>((M * static_cast<uint32_t>(A(F))) >> 8);
    if (c == 0) return Bp;
    int x[3];
    const int f[3] = {R(F), G(F), B(F)};
    const int b[3] = {R(Bp), G(Bp), B(Bp)};
    if (mode == 0) {
        // Mode 0 is a plain mix by c/256, skipped when both colours are equal.
        if (F == Bp) return Bp;
        return Argb(A(Bp), (f[0] * c + b[0] * (256 - c)) >> 8, (f[1] * c + b[1] * (256 - c)) >> 8,
                    (f[2] * c + b[2] * (256 - c)) >> 8);
    }
    if (mode >= 1 && mode <= 20) {
        for (int i = 0; i < 3; ++i) x[i] = BlendX(mode, f[i], b[i]);
    } else if (mode >= 21 && mode <= 23) {
        // Modes 21 to 23 take only the red, green or blue channel from the foreground.
        for (int i = 0; i < 3; ++i) x[i] = (i == mode - 21) ? f[i] : b[i];
    } else if (mode >= 24 && mode <= 26) {
        double fh, fs, fl, bh, bs, bl;
        RGBToHSL(F, fh, fs, fl);
        RGBToHSL(Bp, bh, bs, bl);
        // Modes 24 to 26 take the hue, the saturation or the lightness from the foreground and the
        // other two from the background.
        const TColor32 X = mode == 24 ? HSLToRGB(fh, bs, bl) : mode == 25 ? HSLToRGB(bh, fs, bl) : HSLToRGB(bh, bs, fl);
        x[0] = R(X), x[1] = G(X), x[2] = B(X);
    } else {
        for (int i = 0; i < 3; ++i) x[i] = f[i]; // the custom map as filled at start
    }
    // Every mode keeps the background alpha and moves each channel towards x by c/256.
    return Argb(A(Bp), b[0] + (((x[0] - b[0]) * c) >> 8), b[1] + (((x[1] - b[1]) * c) >> 8),
                b[2] + (((x[2] - b[2]) * c) >> 8));
}

void BlendLayer(TBitmap32& dst, const TBitmap32& src, int mode, uint32_t M) {
    // Only the overlap of the two bitmaps is blended.
    for (int y = 0; y < std::min(dst.Height(), src.Height()); ++y)
        for (int x = 0; x < std::min(dst.Width(), src.Width()); ++x)
            dst.SetPixel(x, y, BlendPixel(mode, src.Pixel(x, y), dst.Pixel(x, y), M));
}

// The ranges run in turn, each on the value the previous one produced. The midtone weight is a
// parabola peaking at 0.667 at 127; the shadow and highlight weights run from 0.075 at the far end
// to about 1.016 at their own end.
int BalanceChannel(int value, const int amounts[3]) {
    int n = value;
    for (int range = 0; range < 3; ++range) {
        const int a = amounts[range];
        double t;
        if (range == 1) {
            const double q = (n - 127.0) / 127.0;
            t = 0.667 * (1 - q * q);
        } else {
            // Shadows weigh dark values, highlights light ones.
            const int i = range == 0 ? 255 - n : n;
            t = 1.075 - 1.0 / (i / 16.0 + 1.0);
        }
        n = Clamp(Trunc(n + a * t));
    }
    return n;
}

void ColorBalance(TBitmap32& bmp, const int cr[3], const int mg[3], const int yb[3], bool keepL) {
    EachPixel(bmp, [&](TColor32 p) {
        const TColor32 n = Argb(A(p), BalanceChannel(R(p), cr), BalanceChannel(G(p), mg), BalanceChannel(B(p), yb));
        // With keepL the balanced colour's hue and saturation are kept and the lightness is taken
        // from the original pixel, alpha included.
        if (!keepL) return n;
        double h, s, l, h0, s0, l0;
        ref::RGBToHSL(n, h, s, l);
        ref::RGBToHSL(p, h0, s0, l0);
        return ref::HSLToRGB(h, s, l0, static_cast<uint8_t>(A(p)));
    });
}

// h is a fraction of a full turn in 0..1, and s and l are in 0..1; greys give h and s of zero.
void RGBToHSL(TColor32 c, double& h, double& s, double& l) {
    const double r = ((c >> 16) & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0, b = (c & 0xFF) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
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

namespace {
// t is the hue offset, wrapped into 0..1 and then read off a piecewise-linear ramp between p and
// q.
double HueToChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}
uint32_t ToByte(double v) { return static_cast<uint32_t>(std::clamp(Round(v * 255), 0, 255)); }
} // namespace

TColor32 HSLToRGB(double h, double s, double l, uint8_t alpha) {
    // Non-finite inputs become 0, h is wrapped into 0..1, and s and l are clamped, so any double
    // gives a colour.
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
    return (static_cast<TColor32>(alpha) << 24) | (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(b);
}

void AddNoise(TBitmap32& bmp, int range, bool monochrome) {
    if (range <= 0) return;
    // Offsets are FilterRandom(range) shifted down by half the range. Pixels with alpha zero draw
    // no numbers at all, and monochrome draws one number per pixel instead of three, so the random
    // sequence each pixel sees depends on both.
    const int half = Div(range, 2);
    EachPixel(bmp, [&](TColor32 p) {
        if (A(p) == 0) return p;
        int nr, ng, nb;
        if (monochrome) {
            nr = ng = nb = FilterRandom(range) - half;
        } else {
            nr = FilterRandom(range) - half;
            ng = FilterRandom(range) - half;
            nb = FilterRandom(range) - half;
        }
        return Argb(A(p), Clamp(R(p) + nr), Clamp(G(p) + ng), Clamp(B(p) + nb));
    });
}

// The library's own varnoti routines run here, not this file's, in the fixed order brightness,
// contrast, hue and saturation, lightness, colour balance.
void ColorAdjustChain(TBitmap32& s, int brightness, int contrast, int lightness, int saturation, int hue, int red,
                      int green, int blue, bool preserveLuminosity) {
    if (brightness != 0) varnoti::AdjustBrightness(s, brightness);
    if (contrast != 0) varnoti::AdjustContrast(s, contrast);
    if (hue != 0 || saturation != 0) varnoti::AdjustHueSaturation(s, hue, saturation);
    if (lightness != 0) varnoti::AdjustLightness(s, lightness);
    if (red != 0 || green != 0 || blue != 0) {
        TColorBalance balance; // midtones
        balance.SetCyanRed(red);
        balance.SetMagentaGreen(green);
        balance.SetYellowBlue(blue);
        balance.SetPreserveLuminosity(preserveLuminosity);
        balance.Execute(s);
    }
}

// The draws per pixel always follow the same order for a given seed, and the alpha draw happens
// only for kind 1, which can itself give 0 or 255.
TBitmap32 RandomBitmap(int w, int h, uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 7);
    TBitmap32 b(w, h);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const int k = kind(gen);
            const int a = k == 0 ? 0 : k == 1 ? byte(gen) : 255;
            const int r = byte(gen), g = byte(gen), bl = byte(gen);
            b.SetPixel(x, y, Argb(a, r, g, bl));
        }
    return b;
}

} // namespace varnoti::ref
