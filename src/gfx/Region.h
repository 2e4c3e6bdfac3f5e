#pragma once
// A set of whole pixels, stored as rectangles (our stand-in for a GDI
// region). Used for selections and capture areas. Values are cheap to copy.

#include <QPolygon>
#include <QRect>
#include <QRegion>

#include <vector>

namespace varnoti {

enum TRegionCombine { rcAnd = 1, rcOr = 2, rcXor = 3, rcDiff = 4, rcCopy = 5 };
enum TPolyFillMode { pfAlternate = 1, pfWinding = 2 };

class TRegion {
public:
    TRegion() = default;
    explicit TRegion(const QRect& r) : FRegion(r.normalized()) {}
    explicit TRegion(const QRegion& r) : FRegion(r) {}

    // Rectangle from (x1, y1) inclusive to (x2, y2) exclusive; corners in any order.
    static TRegion FromRect(int x1, int y1, int x2, int y2);
    // The union of rectangles (empty ones are skipped).
    static TRegion FromRects(const std::vector<QRect>& rects);
    // Pixels whose centres lie inside the polygon under the fill rule.
    static TRegion FromPolygon(const QPolygon& points, TPolyFillMode mode = pfAlternate);
    // The ellipse inscribed in the rectangle.
    static TRegion FromEllipse(const QRect& r);
    // A rectangle with rounded corners of the given ellipse size.
    static TRegion FromRoundRect(const QRect& r, int ellipseW, int ellipseH);

    bool IsEmpty() const { return FRegion.isEmpty(); }
    QRect BoundingRect() const { return FRegion.boundingRect(); }
    bool Contains(int x, int y) const { return FRegion.contains(QPoint(x, y)); }
    bool Contains(const QPoint& p) const { return FRegion.contains(p); }
    // True when any pixel of r is in the region.
    bool Intersects(const QRect& r) const { return FRegion.intersects(r); }
    // The rectangles, top band first and left to right within a band; bands
    // never overlap and touching rectangles of one band are joined.
    std::vector<QRect> Rects() const;
    int RectCount() const { return FRegion.rectCount(); }
    // Number of pixels in the region.
    long long Area() const;

    TRegion United(const TRegion& o) const { return TRegion(FRegion.united(o.FRegion)); }
    TRegion Intersected(const TRegion& o) const { return TRegion(FRegion.intersected(o.FRegion)); }
    TRegion Xored(const TRegion& o) const { return TRegion(FRegion.xored(o.FRegion)); }
    TRegion Subtracted(const TRegion& o) const { return TRegion(FRegion.subtracted(o.FRegion)); }
    // this := this op o (rcCopy: this := o).
    void Combine(const TRegion& o, TRegionCombine op);
    static TRegion Combined(const TRegion& a, const TRegion& b, TRegionCombine op);

    void Offset(int dx, int dy) { FRegion.translate(dx, dy); }
    TRegion Translated(int dx, int dy) const { return TRegion(FRegion.translated(dx, dy)); }
    // Every rectangle's edges multiplied by scale and rounded (halves to even).
    TRegion Scaled(double scale) const;
    // Mirrored top to bottom: pixel row y goes to pivot2 - 1 - y (pivot2 =
    // top + bottom of the mirror box flips the region within that box).
    TRegion FlippedVert(int pivot2) const;
    // Mirrored left to right: x' = pivot2 - 1 - x.
    TRegion FlippedHorz(int pivot2) const;

    const QRegion& ToQRegion() const { return FRegion; }
    bool operator==(const TRegion& o) const { return FRegion == o.FRegion; }
    bool operator!=(const TRegion& o) const { return !(*this == o); }

private:
    QRegion FRegion;
};

} // namespace varnoti
