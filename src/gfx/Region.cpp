/*
 * Builds and transforms TRegion values, which wrap a QRegion. Shapes come from rectangles,
 * polygons, ellipses and rounded rectangles. Ellipses are rasterised here one row span at a time,
 * while rectangles and polygons go straight to QRegion. Set operations delegate to QRegion, and
 * scaling and mirroring rebuild the region rectangle by rectangle.
 */
#include "gfx/Region.h"

#include "base/Numbers.h"

#include <cmath>

namespace varnoti {

// The corners are sorted, so either diagonal works, and a zero width or height gives the empty
// region.
TRegion TRegion::FromRect(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return TRegion();
    // 64-bit widths: corners far apart must not overflow.
    const long long w = static_cast<long long>(x2) - x1, h = static_cast<long long>(y2) - y1;
    // A span wider than an int can hold cannot be a QRegion rectangle, so it yields the empty
    // region.
    if (w > INT32_MAX || h > INT32_MAX) return TRegion();
    return TRegion(QRegion(x1, y1, static_cast<int>(w), static_cast<int>(h)));
}

TRegion TRegion::FromRects(const std::vector<QRect>& rects) {
    // Pairwise unions (a merge tree) stay fast for thousands of rectangles.
    std::vector<QRegion> parts;
    parts.reserve(rects.size());
    for (const QRect& q : rects)
        if (!q.isEmpty()) parts.emplace_back(q);
    if (parts.empty()) return TRegion();
    // Each round halves the list by uniting neighbours and carries over an odd last part. For
    // example, 5 parts become 3, then 2, then 1, so each union joins regions of similar size.
    while (parts.size() > 1) {
        std::vector<QRegion> next;
        next.reserve((parts.size() + 1) / 2);
        for (size_t i = 0; i + 1 < parts.size(); i += 2) next.push_back(parts[i].united(parts[i + 1]));
        if (parts.size() % 2) next.push_back(parts.back());
        parts.swap(next);
    }
    return TRegion(parts.front());
}

TRegion TRegion::FromPolygon(const QPolygon& points, TPolyFillMode mode) {
    // Fewer than three points enclose no area.
    if (points.size() < 3) return TRegion();
    return TRegion(QRegion(points, mode == pfWinding ? Qt::WindingFill : Qt::OddEvenFill));
}

namespace {

// Pixels whose centres lie inside the ellipse inscribed in n, one span per
// row; symmetric left-right and top-bottom by construction.
QRegion EllipseRegion(const QRect& n) {
    QRegion res;
    if (n.isEmpty()) return res;
    // Example with n = (0,0,4,4): a = b = 2 and the centre is (2,2). Row 0 has dy = -0.75 and hw ≈
    // 1.32, so x1 = 1 and x2 = 2, two pixels. Row 1 has hw ≈ 1.94 and spans x 0 to 3.
    const double a = n.width() / 2.0, b = n.height() / 2.0;
    const double cx = n.left() + a, cy = n.top() + b;
    std::vector<QRect> rows;
    for (int y = 0; y < n.height(); ++y) {
        const double dy = (n.top() + y + 0.5 - cy) / b;
        const double q = 1.0 - dy * dy;
        if (q < 0) continue;
        const double hw = a * std::sqrt(q);
        // Centres x + 0.5 within [cx - hw, cx + hw].
        const int x1 = static_cast<int>(std::ceil(cx - hw - 0.5));
        const int x2 = static_cast<int>(std::floor(cx + hw - 0.5));
        // A row whose span holds no pixel centre adds no rectangle.
        if (x2 >= x1) rows.emplace_back(x1, n.top() + y, x2 - x1 + 1, 1);
    }
    // Rows arrive top to bottom, one rectangle each: already banded.
    if (!rows.empty()) res.setRects(rows.data(), static_cast<int>(rows.size()));
    return res;
}

} // namespace

TRegion TRegion::FromEllipse(const QRect& r) {
    const QRect n = r.normalized();
    if (n.isEmpty()) return TRegion();
    return TRegion(EllipseRegion(n));
}

TRegion TRegion::FromRoundRect(const QRect& r, int ellipseW, int ellipseH) {
    const QRect n = r.normalized();
    if (n.isEmpty()) return TRegion();
    // Corner sizes are limited to the rectangle. Below 2 pixels the corners cannot round, so the
    // plain rectangle is returned.
    const int ew = std::clamp(ellipseW, 0, n.width()), eh = std::clamp(ellipseH, 0, n.height());
    if (ew < 2 || eh < 2) return TRegion(n);
    // Middle cross plus four corner ellipses.
    QRegion res(n.adjusted(ew / 2, 0, -(ew / 2), 0));
    res += n.adjusted(0, eh / 2, 0, -(eh / 2));
    res += EllipseRegion(QRect(n.left(), n.top(), ew, eh));
    res += EllipseRegion(QRect(n.right() + 1 - ew, n.top(), ew, eh));
    res += EllipseRegion(QRect(n.left(), n.bottom() + 1 - eh, ew, eh));
    res += EllipseRegion(QRect(n.right() + 1 - ew, n.bottom() + 1 - eh, ew, eh));
    return TRegion(res.intersected(n));
}

std::vector<QRect> TRegion::Rects() const { return std::vector<QRect>(FRegion.begin(), FRegion.end()); }

long long TRegion::Area() const {
    long long a = 0;
    // A QRegion's rectangles never overlap, so summing their areas counts each pixel once; the
    // 64-bit products avoid overflow.
    for (const QRect& r : FRegion) a += static_cast<long long>(r.width()) * r.height();
    return a;
}

void TRegion::Combine(const TRegion& o, TRegionCombine op) { *this = Combined(*this, o, op); }

TRegion TRegion::Combined(const TRegion& a, const TRegion& b, TRegionCombine op) {
    switch (op) {
    case rcAnd: return a.Intersected(b);
    case rcOr: return a.United(b);
    case rcXor: return a.Xored(b);
    case rcDiff: return a.Subtracted(b);
    // rcCopy returns b whatever a holds.
    case rcCopy: return b;
    }
    // Values outside the enum return a unchanged.
    return a;
}

TRegion TRegion::Scaled(double scale) const {
    // A non-finite, zero or negative scale gives the empty region.
    if (!std::isfinite(scale) || scale <= 0) return TRegion();
    QRegion res;
    for (const QRect& r : FRegion) {
        // Both edges of each rectangle are scaled and rounded independently, so rectangles that
        // touched still touch. For example, scale 0.3 maps left 1, width 1 to edges 0 and 1.
        const int x1 = Round(r.left() * scale), y1 = Round(r.top() * scale);
        const int x2 = Round((r.left() + static_cast<double>(r.width())) * scale);
        const int y2 = Round((r.top() + static_cast<double>(r.height())) * scale);
        // Rectangles that collapse are dropped. For example, left 2, width 1 at scale 0.1 has
        // edges 0.2 and 0.3, which both round to 0.
        if (x2 > x1 && y2 > y1) res += QRect(x1, y1, x2 - x1, y2 - y1);
    }
    return TRegion(res);
}

TRegion TRegion::FlippedVert(int pivot2) const {
    QRegion res;
    // The new top is pivot2 minus the old exclusive bottom; for example, pivot2 = 10 moves rows
    // 2-4 to rows 5-7.
    for (const QRect& r : FRegion) res += QRect(r.left(), pivot2 - (r.top() + r.height()), r.width(), r.height());
    return TRegion(res);
}

TRegion TRegion::FlippedHorz(int pivot2) const {
    QRegion res;
    // Same mapping across columns: the new left is pivot2 minus the old exclusive right edge.
    for (const QRect& r : FRegion) res += QRect(pivot2 - (r.left() + r.width()), r.top(), r.width(), r.height());
    return TRegion(res);
}

} // namespace varnoti
