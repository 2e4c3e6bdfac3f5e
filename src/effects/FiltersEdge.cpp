// Alpha shaping and edge effects: cone dabs, vignette, glow, faded, bevelled
// and torn edges.

#include "effects/Filters.h"
#include "effects/EffectLayers.h"
#include "effects/Parallel.h"

#include "base/Numbers.h"

#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace varnoti {

namespace {

inline TColor32 WithAlpha(TColor32 c, int a) { return (c & 0x00FFFFFFu) | (static_cast<TColor32>(a) << 24); }
inline int AlphaOf(TColor32 c) { return static_cast<int>(c >> 24); }

// alpha * factor / 255, rounded half to even.
inline int MulAlpha(int alpha, int factor) { return std::clamp(Round(alpha * static_cast<double>(factor) / 255), 0, 255); }

// The torn line from one side to the other. Along is the coordinate that
// advances (y for the left/right edges), across the one drawn in 0..r-1.
// Returns the points as (across, along) pairs, closing points included.
std::vector<QPoint> TornLine(int r, int lastAlong, bool jagged) {
    std::vector<QPoint> pts;
    pts.emplace_back(-10, -10);
    int pa = FilterRandom(r), pb = 0; // previous across, along
    pts.emplace_back(pa, pb);
    // With fewer than 4 columns the plain rule (|step| <= r div 2 - 1, step
    // not 0) admits no proposal and the loop would never end: allow a step of
    // one column, and with a single column allow staying in it.
    const int limit = std::max(1, r / 2 - 1);
    const bool allowSame = r < 2;
    while (pb < lastAlong) {
        int a = 0, b = 0;
        for (int attempt = 0;; ++attempt) {
            a = FilterRandom(r);
            b = pb + FilterRandom(r + 5) + 3;
            const int da = std::abs(a - pa), db = b - pb;
            bool ok = da != 0 || allowSame;
            if (ok && !jagged) ok = da <= limit;
            if (ok && jagged) ok = da >= db - 2;
            // A bound on the draws keeps the end certain whatever the generator does.
            if (ok || attempt >= 10000) break;
        }
        if (b >= lastAlong) b = lastAlong;
        pts.emplace_back(a, b);
        pa = a, pb = b;
    }
    pts.emplace_back(-10, lastAlong + 10);
    return pts;
}

// Pixels inside the polygon (winding rule) and inside clip become 0x00FFFFFF.
void ClearInside(TBitmap32& bmp, const QPolygon& poly, const QRect& clip) {
    const QRegion region = QRegion(poly, Qt::WindingFill).intersected(clip & bmp.BoundsRect());
    for (const QRect& rc : region)
        for (int y = rc.top(); y <= rc.bottom(); ++y) {
            TColor32* p = bmp.ScanLine(y);
            for (int x = rc.left(); x <= rc.right(); ++x) p[x] = 0x00FFFFFFu;
        }
}

inline void HalveAlpha(TColor32& c) { c = WithAlpha(c, AlphaOf(c) / 2); }

} // namespace

void ApplyConeAlpha(TBitmap32& bmp, const QRect& dabRect, int peak) {
    if (bmp.Empty()) return;
    const double c = (static_cast<double>(dabRect.right()) - dabRect.left() + 1) / 2.0; // Right - Left
    const double cx = dabRect.left() + c, cy = dabRect.top() + c;
    const int ox = std::max(dabRect.left(), 0), oy = std::max(dabRect.top(), 0);
    const int w = bmp.Width();
    ParallelFor(bmp.Height(), w * 10, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            TColor32* p = bmp.ScanLine(y);
            const double dy = y + oy - cy;
            for (int x = 0; x < w; ++x) {
                const int a = AlphaOf(p[x]);
                if (a == 0) continue;
                const double dx = x + ox - cx;
                const double f = std::sqrt(dx * dx + dy * dy);
                // A dab without size leaves nothing (and must not divide by 0).
                if (f > c || c <= 0) p[x] = WithAlpha(p[x], 0);
                else p[x] = WithAlpha(p[x], std::min(a, std::clamp(Round(peak / c * (c - f)), 0, 255)));
            }
        }
    });
}

// Both shape whole pictures the way the strip-wise layers shape their rows.
void ApplyVignetteAlpha(TBitmap32& bmp, int amount) {
    VignetteAlphaRows(bmp, bmp.Width(), bmp.Height(), 0, amount);
}

void ApplyGlowAlpha(TBitmap32& bmp, int range, int intensity) {
    GlowAlphaRows(bmp, bmp.Width(), bmp.Height(), 0, range, intensity);
}

void FadeEdges(TBitmap32& bmp, int width, int edges) {
    if (bmp.Empty() || width <= 0) return;
    const int w = bmp.Width(), h = bmp.Height();
    const int a = std::min({width, w, h});
    const double step = 255.0 / (a + 1);
    auto col = [&](int x, int f) {
        for (int y = 0; y < h; ++y) {
            TColor32& c = bmp.ScanLine(y)[x];
            c = WithAlpha(c, MulAlpha(AlphaOf(c), f));
        }
    };
    auto row = [&](int y, int f) {
        TColor32* p = bmp.ScanLine(y);
        for (int x = 0; x < w; ++x) p[x] = WithAlpha(p[x], MulAlpha(AlphaOf(p[x]), f));
    };
    for (int k = 1; k <= a && (edges & edgeLeft); ++k) col(k - 1, Round(step * k));
    for (int k = 1; k <= a && (edges & edgeTop); ++k) row(k - 1, Round(step * k));
    for (int k = 1; k <= a && (edges & edgeRight); ++k) col(w - k, Round(step * k));
    for (int k = 1; k <= a && (edges & edgeBottom); ++k) row(h - k, Round(step * k));
}

void BevelEdges(TBitmap32& bmp, int width, int edges) {
    if (bmp.Empty() || width <= 0) return;
    const int w = bmp.Width(), h = bmp.Height();
    const int a = std::min({width, w / 2, h / 2, 100});
    if (a <= 0) return; // a side of one pixel leaves no room for a bevel
    const double x = 155.0 / a;
    auto lighten = [&](int px, int py, int n) { bmp.ScanLine(py)[px] = Lighten(bmp.ScanLine(py)[px], n); };
    if (edges & edgeLeft)
        for (int i = 0; i < a; ++i)
            for (int y = i; y <= h - 1 - i; ++y) lighten(i, y, 155 - Round(x * i));
    if (edges & edgeTop)
        for (int d = 0; d < a; ++d)
            for (int xx = d + 1; xx <= w - d - 1; ++xx) lighten(xx, d, 155 - Round(x * d));
    if (edges & edgeRight)
        for (int e = 0; e < a; ++e)
            for (int y = e; y <= h - 1 - e; ++y) lighten(w - 1 - e, y, Round(x * e) - 155);
    if (edges & edgeBottom)
        for (int e = 0; e < a; ++e)
            for (int xx = e; xx <= w - e - 2; ++xx) lighten(xx, h - 1 - e, Round(x * e) - 155);
}

void TearEdges(TBitmap32& bmp, int depth, int edges, bool jagged) {
    if (bmp.Empty() || depth <= 0) return;
    const int w = bmp.Width(), h = bmp.Height();
    if (edges & (edgeLeft | edgeRight)) {
        const int r = std::min(w, depth);
        const std::vector<QPoint> line = TornLine(r, h - 1, jagged); // (x, y)
        if (edges & edgeLeft) {
            QPolygon poly;
            for (const QPoint& p : line) poly << p;
            ClearInside(bmp, poly, QRect(0, 0, r, h));
            for (int y = 0; y < h; ++y) {
                TColor32* p = bmp.ScanLine(y);
                for (int x = 0; x < r; ++x)
                    if (AlphaOf(p[x]) != 0) {
                        HalveAlpha(p[x]);
                        break;
                    }
            }
        }
        if (edges & edgeRight) {
            QPolygon poly;
            for (const QPoint& p : line) poly << QPoint(w - p.x() - 1, p.y());
            ClearInside(bmp, poly, QRect(w - r, 0, r, h));
            for (int y = 0; y < h; ++y) {
                TColor32* p = bmp.ScanLine(y);
                for (int x = w - 1; x >= w - r; --x)
                    if (AlphaOf(p[x]) != 0) {
                        HalveAlpha(p[x]);
                        break;
                    }
            }
        }
    }
    if (edges & (edgeTop | edgeBottom)) {
        const int r = std::min(h, depth);
        const std::vector<QPoint> line = TornLine(r, w - 1, jagged); // (y, x)
        if (edges & edgeTop) {
            QPolygon poly;
            for (const QPoint& p : line) poly << QPoint(p.y(), p.x());
            ClearInside(bmp, poly, QRect(0, 0, w, r));
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < r; ++y)
                    if (AlphaOf(bmp.ScanLine(y)[x]) != 0) {
                        HalveAlpha(bmp.ScanLine(y)[x]);
                        break;
                    }
        }
        if (edges & edgeBottom) {
            QPolygon poly;
            for (const QPoint& p : line) poly << QPoint(p.y(), h - p.x() - 1);
            ClearInside(bmp, poly, QRect(0, h - r, w, r));
            for (int x = 0; x < w; ++x)
                for (int y = h - 1; y >= h - r; --y)
                    if (AlphaOf(bmp.ScanLine(y)[x]) != 0) {
                        HalveAlpha(bmp.ScanLine(y)[x]);
                        break;
                    }
        }
    }
}

} // namespace varnoti
