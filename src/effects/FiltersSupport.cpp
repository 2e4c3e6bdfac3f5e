// Support routines: resizing, alpha transfers between bitmaps, frame shading
// and texture tiling.

#include "effects/BlendModes.h"
#include "effects/Filters.h"
#include "effects/Parallel.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace varnoti {

namespace {

// Sizes beyond this many pixels are refused by StretchBitmap (a damaged file
// or a slip of the user must not ask for gigabytes).
constexpr int64_t kMaxStretchPixels = int64_t(1) << 28;

struct TTap {
    int Index;
    double Weight;
};

// Source taps of every destination coordinate along one axis: the covered
// source span averaged when shrinking, linear between the two nearest source
// centres when growing (equal sizes copy).
std::vector<std::vector<TTap>> AxisTaps(int src, int dst) {
    std::vector<std::vector<TTap>> taps(static_cast<size_t>(dst));
    const double scale = static_cast<double>(src) / dst;
    for (int d = 0; d < dst; ++d) {
        auto& t = taps[static_cast<size_t>(d)];
        if (dst < src) {
            const double a = d * scale, b = (d + 1) * scale;
            for (int i = static_cast<int>(std::floor(a)); i < src && i < b; ++i) {
                const double lo = std::max(a, static_cast<double>(i)), hi = std::min(b, i + 1.0);
                if (hi > lo) t.push_back({i, (hi - lo) / scale});
            }
        } else {
            const double s = std::clamp((d + 0.5) * scale - 0.5, 0.0, static_cast<double>(src - 1));
            const int i0 = static_cast<int>(std::floor(s));
            const double f = s - i0;
            t.push_back({i0, 1 - f});
            if (f > 0 && i0 + 1 < src) t.push_back({i0 + 1, f});
        }
    }
    return taps;
}

inline int Chan(TColor32 c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }

} // namespace

void StretchBitmap(const TBitmap32& source, TBitmap32& dest, int width, int height) {
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxStretchPixels) {
        dest.SetSize(0, 0);
        return;
    }
    if (source.Empty()) {
        dest.SetSize(width, height);
        return;
    }
    if (source.Width() == width && source.Height() == height) {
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
                for (int c = 0; c < 4; ++c) px |= static_cast<TColor32>(std::clamp(Round(acc[c]), 0, 255)) << (8 * c);
                o[x] = px;
            }
        }
    });
    dest = std::move(out);
}

void SetRGBKeepAlpha(TBitmap32& dest, const TBitmap32& alphaSource, TColor32 color) {
    if (&dest != &alphaSource) dest.SetSize(alphaSource.Width(), alphaSource.Height());
    const TColor32 rgb = color & 0x00FFFFFFu;
    const int64_t n = int64_t(dest.Width()) * dest.Height();
    const TColor32* s = alphaSource.Bits();
    TColor32* d = dest.Bits();
    for (int64_t i = 0; i < n; ++i) d[i] = (s[i] & 0xFF000000u) | rgb;
}

void CopyAlphaInRect(TBitmap32& dest, const TBitmap32& source, const QRect& rect) {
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
            const int a = Round((s[x] >> 24) * static_cast<double>(d[x] >> 24) / 255);
            d[x] = (d[x] & 0x00FFFFFFu) | (static_cast<TColor32>(a) << 24);
        }
    }
}

void IntensityToAlphaMasked(TBitmap32& dest, const TBitmap32& mask, bool all) {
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
    n = std::min({n, bmp.Width() / 2, bmp.Height() / 2});
    if (n <= 0 || !bmp.BoundsRect().contains(bandRect.topLeft())) return;
    const TColor32 c = bmp.Pixel(bandRect.left(), bandRect.top());
    const int r = Chan(c, 2), g = Chan(c, 1), b = Chan(c, 0);
    const int l = (std::max({r, g, b}) + std::min({r, g, b})) / 2;
    const int s = l / (n + 3);
    if (s <= 0) return;
    double hh, ss, ll;
    RGBToHSL(c, hh, ss, ll);
    const int first = std::max(0, bandWidth - n);
    for (int k = 1; k <= n; ++k) {
        const int inset = first + k - 1;
        const QRect o = bandRect.adjusted(inset, inset, -inset, -inset);
        if (o.width() <= 0 || o.height() <= 0) break;
        const TColor32 ring = HSLToRGB(hh, ss, (l - s * k) / 255.0, static_cast<uint8_t>(c >> 24));
        for (int x = o.left(); x <= o.right(); ++x) {
            bmp.SetPixelS(x, o.top(), ring);
            bmp.SetPixelS(x, o.bottom(), ring);
        }
        for (int y = o.top(); y <= o.bottom(); ++y) {
            bmp.SetPixelS(o.left(), y, ring);
            bmp.SetPixelS(o.right(), y, ring);
        }
    }
}

namespace {

// The picture turned clockwise by quarter turns.
TBitmap32 Turned(const TBitmap32& p, int quarters) {
    quarters &= 3;
    if (quarters == 0) return p;
    const int w = p.Width(), h = p.Height();
    TBitmap32 o(quarters == 2 ? w : h, quarters == 2 ? h : w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColor32 c = p.Pixel(x, y);
            if (quarters == 1) o.SetPixel(h - 1 - y, x, c);
            else if (quarters == 2) o.SetPixel(w - 1 - x, h - 1 - y, c);
            else o.SetPixel(y, w - 1 - x, c);
        }
    return o;
}

// Merges picture onto bmp at (left, top), only where keep(x, y) in picture
// coordinates says so and inside clip.
template <class Keep> void Put(const TBitmap32& pic, TBitmap32& bmp, int left, int top, const QRect& clip, Keep keep) {
    const QRect r = QRect(left, top, pic.Width(), pic.Height()) & clip;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        TColor32* d = bmp.ScanLine(y);
        const TColor32* s = pic.ScanLine(y - top);
        for (int x = r.left(); x <= r.right(); ++x)
            if (keep(x - left, y - top)) d[x] = MergeOver(s[x - left], d[x]);
    }
}

} // namespace

void TileTexture(const TBitmap32& picture, TBitmap32& bmp, const QRect& rect, bool cornerAware) {
    const QRect clip = rect.normalized() & bmp.BoundsRect();
    if (picture.Empty() || clip.isEmpty()) return;
    const auto all = [](int, int) { return true; };
    const QRect R = rect.normalized();
    if (!cornerAware) {
        for (int y = R.top(); y <= R.bottom(); y += picture.Height())
            for (int x = R.left(); x <= R.right(); x += picture.Width()) Put(picture, bmp, x, y, clip, all);
        return;
    }
    // The band is as thick as the picture is high; vertical edges use the
    // turned picture, whose width is that thickness.
    const bool square = picture.Width() == picture.Height();
    const TBitmap32 top = picture;
    const TBitmap32 right = Turned(picture, 1);
    const TBitmap32 bottom = square ? Turned(picture, 2) : picture;
    const TBitmap32 left = square ? Turned(picture, 3) : right;
    const int t = picture.Height();
    // Top edge from the left; the corner pieces lose the triangle beyond the
    // diagonal toward the outside, where the side edges show instead.
    for (int y = R.top() + t; y <= R.bottom() - t; y += left.Height()) {
        Put(right, bmp, R.right() - t + 1, y, clip & QRect(R.left(), R.top() + t, R.width(), R.height() - 2 * t), all);
    }
    for (int y = R.bottom() - t - left.Height() + 1; y >= R.top() + t - left.Height() + 1; y -= left.Height())
        Put(left, bmp, R.left(), y, clip & QRect(R.left(), R.top() + t, R.width(), R.height() - 2 * t), all);
    for (int x = R.left(); x <= R.right(); x += top.Width()) {
        Put(top, bmp, x, R.top(), clip, [&](int px, int py) {
            const int ax = x + px;
            return ax - R.left() >= py && R.right() - ax >= py; // keep inside both diagonals
        });
    }
    for (int x = R.right() - bottom.Width() + 1; x > R.left() - bottom.Width(); x -= bottom.Width()) {
        Put(bottom, bmp, x, R.bottom() - t + 1, clip, [&](int px, int py) {
            const int ax = x + px, fromOut = t - 1 - py;
            return ax - R.left() >= fromOut && R.right() - ax >= fromOut;
        });
    }
    // Corner squares beyond the diagonals: the side edges' turned picture.
    Put(right, bmp, R.right() - t + 1, R.top(), clip, [&](int px, int py) { return px > t - 1 - py; });
    Put(left, bmp, R.left(), R.top(), clip, [&](int px, int py) { return px < py; });
    Put(right, bmp, R.right() - t + 1, R.bottom() - t + 1, clip, [&](int px, int py) { return px > py; });
    Put(left, bmp, R.left(), R.bottom() - t + 1, clip, [&](int px, int py) { return px < t - 1 - py; });
}

} // namespace varnoti
