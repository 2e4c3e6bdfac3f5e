// Support routines: resizing, alpha transfers between bitmaps, frame shading
// and texture tiling.

#include "effects/BlendModes.h"
#include "effects/Filters.h"
#include "effects/Parallel.h"

#include "base/Numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace varnoti {

namespace {

// Sizes beyond this many pixels are refused by StretchBitmap (a damaged file
// or a slip of the user must not ask for gigabytes).
constexpr int64_t kMaxStretchPixels = int64_t(1) << 28;

// One source pixel feeding a destination pixel. The weights of one destination coordinate add up
// to 1: when shrinking each covered source fraction is divided by the scale, and when growing the
// two linear weights are 1 - f and f.
struct TTap {
    int Index;
    double Weight;
};

// Source taps of every destination coordinate along one axis: the covered
// source span averaged when shrinking, linear between the two nearest source
// centres when growing (equal sizes copy).
std::vector<std::vector<TTap>> AxisTaps(int src, int dst) {
    // The caller must pass dst > 0, because the scale divides by it. Shrinking 4 to 2 (scale 2):
    // destination 0 covers [0, 2), giving taps {0, 0.5} and {1, 0.5}. Growing 2 to 4 (scale 0.5):
    // destination 1 samples at 0.25, giving {0, 0.75} and {1, 0.25}. Destination 0 samples at
    // -0.25, which is clamped to 0, giving the single tap {0, 1}.
    std::vector<std::vector<TTap>> taps(static_cast<size_t>(dst));
    const double scale = static_cast<double>(src) / dst;
    for (int d = 0; d < dst; ++d) {
        auto& t = taps[static_cast<size_t>(d)];
        if (dst < src) {
            const double a = d * scale, b = (d + 1) * scale;
            // The span's end b is fractional, so the last source pixel can be covered only in
            // part. Rounding can leave a zero-width sliver, which the hi > lo test drops.
            for (int i = static_cast<int>(std::floor(a)); i < src && i < b; ++i) {
                const double lo = std::max(a, static_cast<double>(i)), hi = std::min(b, i + 1.0);
                if (hi > lo) t.push_back({i, (hi - lo) / scale});
            }
        } else {
            // Each destination centre is mapped back to source coordinates. Clamping keeps the
            // edge pixels from reaching outside the source, so they repeat the border value.
            const double s = std::clamp((d + 0.5) * scale - 0.5, 0.0, static_cast<double>(src - 1));
            const int i0 = static_cast<int>(std::floor(s));
            const double f = s - i0;
            t.push_back({i0, 1 - f});
            if (f > 0 && i0 + 1 < src) t.push_back({i0 + 1, f});
        }
    }
    return taps;
}

// Byte i of a colour, counted from the lowest. DrawShadedBorder reads red as 2, green as 1 and
// blue as 0, and byte 3 is the alpha.
inline int Chan(TColor32 c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }

} // namespace

// The scaling is done in two passes: each output row first sums its vertical taps into a
// full-width row of doubles, then applies the horizontal taps to that row. Every channel, alpha
// included, is weighted the same way.
void StretchBitmap(const TBitmap32& source, TBitmap32& dest, int width, int height) {
    // A zero, negative or oversized target leaves dest with size 0 by 0 instead of failing.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxStretchPixels) {
        dest.SetSize(0, 0);
        return;
    }
    if (source.Empty()) {
        dest.SetSize(width, height);
        return;
    }
    if (source.Width() == width && source.Height() == height) {
        // Copying a bitmap onto itself would be wasted work, so an equal-size call on the same
        // object returns at once.
        if (&dest != &source) {
            dest.SetSize(width, height);
            std::copy(source.Bits(), source.Bits() + int64_t(width) * height, dest.Bits());
        }
        return;
    }
    const int sw = source.Width();
    const auto tx = AxisTaps(sw, width);
    const auto ty = AxisTaps(source.Height(), height);
    TBitmap32 out(width, height);
    // Each worker allocates its own accumulation row, so the parallel strips share only read-only
    // data.
    ParallelFor(height, int64_t(sw) * 8, [&](int y0, int y1) {
        std::vector<double> row(static_cast<size_t>(sw) * 4);
        for (int y = y0; y < y1; ++y) {
            std::fill(row.begin(), row.end(), 0.0);
            for (const TTap& v : ty[static_cast<size_t>(y)]) {
                const TColor32* s = source.ScanLine(v.Index);
                for (int x = 0; x < sw; ++x)
                    for (int c = 0; c < 4; ++c) row[size_t(x) * 4 + c] += v.Weight * Chan(s[x], c);
            }
            TColor32* o = out.ScanLine(y);
            for (int x = 0; x < width; ++x) {
                double acc[4] = {0, 0, 0, 0};
                for (const TTap& u : tx[static_cast<size_t>(x)])
                    for (int c = 0; c < 4; ++c) acc[c] += u.Weight * row[size_t(u.Index) * 4 + c];
                TColor32 px = 0;
                // The channels are packed back at the byte positions Chan read them from. Rounding
                // and clamping keep each one within 0..255.
                for (int c = 0; c < 4; ++c) px |= static_cast<TColor32>(std::clamp(Round(acc[c]), 0, 255)) << (8 * c);
                o[x] = px;
            }
        }
    });
    // The result is built in a separate bitmap and moved in at the end, so dest may be the same
    // object as source.
    dest = std::move(out);
}

void SetRGBKeepAlpha(TBitmap32& dest, const TBitmap32& alphaSource, TColor32 color) {
    // When dest is alphaSource, it keeps its size and only its colour bytes are replaced.
    if (&dest != &alphaSource) dest.SetSize(alphaSource.Width(), alphaSource.Height());
    const TColor32 rgb = color & 0x00FFFFFFu;
    const int64_t n = int64_t(dest.Width()) * dest.Height();
    const TColor32* s = alphaSource.Bits();
    TColor32* d = dest.Bits();
    for (int64_t i = 0; i < n; ++i) d[i] = (s[i] & 0xFF000000u) | rgb;
}

void CopyAlphaInRect(TBitmap32& dest, const TBitmap32& source, const QRect& rect) {
    // Both bitmaps are addressed with the same coordinates. A reversed rect is normalized and then
    // limited to the area both bitmaps cover.
    const QRect r = rect.normalized() & dest.BoundsRect() & source.BoundsRect();
    if (r.isEmpty()) return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const TColor32* s = source.ScanLine(y);
        TColor32* d = dest.ScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) d[x] = (d[x] & 0x00FFFFFFu) | (s[x] & 0xFF000000u);
    }
}

void MultiplyAlphaInRect(TBitmap32& dest, const TBitmap32& source, const QRect& rect) {
    const QRect r = rect.normalized() & dest.BoundsRect() & source.BoundsRect();
    if (r.isEmpty()) return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const TColor32* s = source.ScanLine(y);
        TColor32* d = dest.ScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            // The two alphas are multiplied and scaled back to 0..255, for example 128 * 128 / 255
            // = 64.25, which rounds to 64.
            const int a = Round((s[x] >> 24) * static_cast<double>(d[x] >> 24) / 255);
            d[x] = (d[x] & 0x00FFFFFFu) | (static_cast<TColor32>(a) << 24);
        }
    }
}

void IntensityToAlphaMasked(TBitmap32& dest, const TBitmap32& mask, bool all) {
    // Only the overlap of the two sizes is processed. With all false, fully transparent pixels of
    // dest stay transparent and only the others take the mask's intensity as alpha.
    const int w = std::min(dest.Width(), mask.Width()), h = std::min(dest.Height(), mask.Height());
    for (int y = 0; y < h; ++y) {
        const TColor32* m = mask.ScanLine(y);
        TColor32* d = dest.ScanLine(y);
        for (int x = 0; x < w; ++x)
            if (all || (d[x] >> 24) != 0)
                d[x] = (d[x] & 0x00FFFFFFu) | (static_cast<TColor32>(Intensity(m[x])) << 24);
    }
}

void DrawShadedBorder(TBitmap32& bmp, const QRect& bandRect, int bandWidth, int n) {
    // The ring count is limited to half the smaller side of the picture.
    n = std::min({n, bmp.Width() / 2, bmp.Height() / 2});
    if (n <= 0 || !bmp.BoundsRect().contains(bandRect.topLeft())) return;
    const TColor32 c = bmp.Pixel(bandRect.left(), bandRect.top());
    const int r = Chan(c, 2), g = Chan(c, 1), b = Chan(c, 0);
    const int l = (std::max({r, g, b}) + std::min({r, g, b})) / 2;
    // Each ring is darker than the last by s. For lightness 200 and n = 5, s = 25 and the rings
    // get 175, 150, 125, 100 and 75. Pictures darker than n + 3 get no border at all.
    const int s = l / (n + 3);
    if (s <= 0) return;
    double hh, ss, ll;
    RGBToHSL(c, hh, ss, ll);
    // The rings fill the innermost n pixels of the band. The 64-bit arithmetic keeps huge band
    // rectangles from overflowing.
    const int64_t first = std::max<int64_t>(0, int64_t(bandWidth) - n);
    for (int k = 1; k <= n; ++k) {
        const int64_t inset = first + k - 1;
        const int64_t x1 = bandRect.left() + inset, y1 = bandRect.top() + inset;
        const int64_t x2 = bandRect.right() - inset, y2 = bandRect.bottom() - inset;
        // Once the inset rectangle turns inside out, no further rings fit.
        if (x1 > x2 || y1 > y2) break;
        // The ring keeps the sampled colour's hue, saturation and alpha, and only its lightness
        // changes.
        const TColor32 ring = HSLToRGB(hh, ss, (l - s * k) / 255.0, static_cast<uint8_t>(c >> 24));
        // The outline, clipped to the picture (the band rectangle may reach far out).
        const int w = bmp.Width(), h = bmp.Height();
        auto hline = [&](int64_t y) {
            if (y < 0 || y >= h) return;
            for (int64_t x = std::max<int64_t>(x1, 0); x <= std::min<int64_t>(x2, w - 1); ++x)
                bmp.SetPixel(static_cast<int>(x), static_cast<int>(y), ring);
        };
        auto vline = [&](int64_t x) {
            if (x < 0 || x >= w) return;
            for (int64_t y = std::max<int64_t>(y1, 0); y <= std::min<int64_t>(y2, h - 1); ++y)
                bmp.SetPixel(static_cast<int>(x), static_cast<int>(y), ring);
        };
        hline(y1);
        hline(y2);
        vline(x1);
        vline(x2);
    }
}

namespace {

// The picture turned clockwise by quarter turns.
TBitmap32 Turned(const TBitmap32& p, int quarters) {
    // The mask reduces any count to 0..3, and a negative count such as -1 becomes 3.
    quarters &= 3;
    if (quarters == 0) return p;
    const int w = p.Width(), h = p.Height();
    TBitmap32 o(quarters == 2 ? w : h, quarters == 2 ? h : w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColor32 c = p.Pixel(x, y);
            // A clockwise quarter turn sends (x, y) to (h - 1 - y, x), so the top-left pixel lands
            // top-right.
            if (quarters == 1) o.SetPixel(h - 1 - y, x, c);
            else if (quarters == 2) o.SetPixel(w - 1 - x, h - 1 - y, c);
            else o.SetPixel(y, w - 1 - x, c);
        }
    return o;
}

// Merges picture onto bmp at (left, top), only where keep(x, y) in picture
// coordinates says so and inside clip.
template <class Keep> void Put(const TBitmap32& pic, TBitmap32& bmp, int left, int top, const QRect& clip, Keep keep) {
    // The tile rectangle is intersected with clip in 64 bits, because left plus the width can
    // exceed int. The keep test receives picture coordinates.
    const int64_t l = std::max<int64_t>(left, clip.left()), t = std::max<int64_t>(top, clip.top());
    const int64_t rr = std::min<int64_t>(int64_t(left) + pic.Width() - 1, clip.right());
    const int64_t bb = std::min<int64_t>(int64_t(top) + pic.Height() - 1, clip.bottom());
    if (l > rr || t > bb) return;
    const QRect r(QPoint(static_cast<int>(l), static_cast<int>(t)), QPoint(static_cast<int>(rr), static_cast<int>(bb)));
    for (int y = r.top(); y <= r.bottom(); ++y) {
        TColor32* d = bmp.ScanLine(y);
        const TColor32* s = pic.ScanLine(y - top);
        for (int x = r.left(); x <= r.right(); ++x)
            if (keep(x - left, y - top)) d[x] = MergeOver(s[x - left], d[x]);
    }
}

} // namespace

namespace {

// Positions p = start + k * step (k >= 0, step != 0) up to `last` (inclusive,
// in the stepping direction) whose span [p, p + size) meets [lo, hi]. Far-away
// rectangles skip straight to the visible part, so huge ones cost nothing.
template <class Fn> void Steps(int64_t start, int64_t step, int64_t last, int64_t size, int64_t lo, int64_t hi, Fn fn) {
    if (step > 0) {
        int64_t k = 0;
        // This skips straight to the first tile that reaches lo. With start 0, size and step 10
        // and lo 35: k = (35 - 9 + 9) / 10 = 3, so p = 30, whose span 30..39 meets 35.
        if (start + size - 1 < lo) k = (lo - (start + size - 1) + step - 1) / step;
        for (int64_t p = start + k * step; p <= last && p <= hi; p += step) fn(static_cast<int>(p));
    } else {
        const int64_t s = -step;
        int64_t k = 0;
        // With start 100, step -10 and hi 75: k = (100 - 75 + 9) / 10 = 3, so p = 70, whose span
        // 70..79 holds 75.
        if (start > hi) k = (start - hi + s - 1) / s;
        for (int64_t p = start - k * s; p >= last && p + size - 1 >= lo; p -= s) fn(static_cast<int>(p));
    }
}

} // namespace

// In plain mode the picture is repeated in a grid from the rect's top-left, and tiles running past
// the rect are clipped. In corner-aware mode only a frame as thick as the picture's height is
// drawn: the top edge uses the picture as it is, and the other edges use turned copies. In the
// corners, the edges are divided along the diagonals.
void TileTexture(const TBitmap32& picture, TBitmap32& bmp, const QRect& rect, bool cornerAware) {
    const QRect R = rect.normalized();
    const QRect clip = R & bmp.BoundsRect();
    if (picture.Empty() || clip.isEmpty()) return;
    const auto all = [](int, int) { return true; };
    const int64_t L = R.left(), T = R.top(), Rt = R.right(), B = R.bottom();
    const int64_t cl = clip.left(), ct = clip.top(), cr = clip.right(), cb = clip.bottom();
    const int pw = picture.Width(), ph = picture.Height();
    if (!cornerAware) {
        Steps(T, ph, B, ph, ct, cb, [&](int y) {
            Steps(L, pw, Rt, pw, cl, cr, [&](int x) { Put(picture, bmp, x, y, clip, all); });
        });
        return;
    }
    // The band is as thick as the picture is high; vertical edges use the
    // turned picture, whose width is that thickness.
    const bool square = pw == ph;
    const TBitmap32 right = Turned(picture, 1);
    // Only a square picture is turned for the bottom and left edges. Otherwise the bottom reuses
    // the picture and the left reuses the right-hand copy.
    const TBitmap32 bottom = square ? Turned(picture, 2) : picture;
    const TBitmap32 left = square ? Turned(picture, 3) : right;
    const int t = ph;
    const int sh = left.Height(); // side tiles' length along the edge
    // The side edges between the corner squares.
    if (T + t <= B - t) {
        const QRect sides = clip & QRect(QPoint(R.left(), static_cast<int>(T + t)), QPoint(R.right(), static_cast<int>(B - t)));
        if (!sides.isEmpty()) {
            Steps(T + t, sh, B - t, sh, ct, cb, [&](int y) { Put(right, bmp, static_cast<int>(Rt - t + 1), y, sides, all); });
            // The left side is laid upward from B - t, so any partial tile falls at its top end,
            // where sides clips it.
            Steps(B - t - sh + 1, -int64_t(sh), T + t - sh + 1, sh, ct, cb,
                  [&](int y) { Put(left, bmp, R.left(), y, sides, all); });
        }
    }
    // Top edge from the left and bottom edge from the right; in the corner
    // squares they keep only the part inside the diagonals, the triangle
    // toward the outside goes to the side edges' picture below.
    Steps(L, pw, Rt, pw, cl, cr, [&](int x) {
        // Row py of a top tile is kept only where it lies at least py pixels from both outer
        // sides. This cuts the corner squares along their diagonals.
        Put(picture, bmp, x, R.top(), clip, [&](int px, int py) {
            const int64_t ax = int64_t(x) + px;
            return ax - L >= py && Rt - ax >= py;
        });
    });
    Steps(Rt - pw + 1, -int64_t(pw), L - pw + 1, pw, cl, cr, [&](int x) {
        Put(bottom, bmp, x, static_cast<int>(B - t + 1), clip, [&](int px, int py) {
            // fromOut is the row's distance from the outer bottom edge. It plays the role py has
            // for the top edge.
            const int64_t ax = int64_t(x) + px, fromOut = t - 1 - py;
            return ax - L >= fromOut && Rt - ax >= fromOut;
        });
    });
    // Each corner takes the triangle beyond its diagonal from the side picture, the part the top
    // and bottom tiles leave out: top-right, top-left, bottom-right, then bottom-left.
    Put(right, bmp, static_cast<int>(Rt - t + 1), R.top(), clip, [&](int px, int py) { return px > t - 1 - py; });
    Put(left, bmp, R.left(), R.top(), clip, [&](int px, int py) { return px < py; });
    Put(right, bmp, static_cast<int>(Rt - t + 1), static_cast<int>(B - t + 1), clip, [&](int px, int py) { return px > py; });
    Put(left, bmp, R.left(), static_cast<int>(B - t + 1), clip, [&](int px, int py) { return px < t - 1 - py; });
}

} // namespace varnoti
