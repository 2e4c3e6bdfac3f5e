/*
 * Turns a selection style and its input points into a pixel region and merges new areas into it by
 * union or subtraction. It keeps derived data in step: outline segments for the marching ants,
 * alias points for edge smoothing, node points for the node lasso and a floating bitmap of lifted
 * pixels. After the region changes, CalcRegionRects must run so the ants match it, and CalcRect
 * must run when the box matters; Translate instead shifts all of these together. Lifted pixels
 * float at the region's bounding box minus FSelBitmapOX/OY and return to the image through
 * FlattenBitmap, which every combine runs first. The free functions at the end copy the selection
 * to and from table row cells as dot-separated integer texts.
 */
#include "objects/ImageSelection.h"

#include "objects/DeviceOverlay.h"

#include "base/Numbers.h"
#include "objects/ObjectCells.h"
#include "objects/ShapeGeometry.h"
#include "tables/RowCells.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPolygon>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <unordered_set>

namespace varnoti {

namespace {

// Puts x into the upper 32 bits and y into the lower ones before hashing the combined value.
struct PointHash {
    size_t operator()(const QPoint& p) const noexcept {
        return std::hash<long long>()((static_cast<long long>(p.x()) << 32) ^ static_cast<unsigned>(p.y()));
    }
};
using TPointSet = std::unordered_set<QPoint, PointHash>;

// Offset of pixel j's centre from the centre of a box of Size pixels, as the
// ellipse raster measures it.
double RasterOffset(int Size, int j) {
    // For an even size the offsets are evenly spaced: Size 4 gives 1.5, 0.5, -0.5 and -1.5. For an
    // odd size the end pixels sit at a - 0.5, the middle pixel at 0 and the rest are spread by a /
    // n: Size 5 gives 2, 0.75, 0, -0.75 and -2.
    const double a = Size / 2.0;
    const int n = Size / 2;
    if (Size % 2 == 0) return a - j - 0.5;
    if (j == 0) return a - 0.5;
    if (j == n) return 0.0;
    if (j == Size - 1) return 0.5 - a;
    if (j < n) return a - j * (a / n) - 0.5;
    return (a / n) * (n - j) + 0.5;
}

double RasterTolerance(int W, int k) {
    // Amount taken off the ellipse half height at column k. The end columns of an odd width lose
    // 0.15, those of an even width lose 0.1 and the next columns in lose 0.02; inner columns keep
    // the full height.
    if (W % 2 == 1) return (k == 0 || k == W - 1) ? 0.15 : 0.0;
    if (k == 0 || k == W - 1) return 0.1;
    if (k == 1 || k == W - 2) return 0.02;
    return 0.0;
}

} // namespace

// ---------------------------------------------------------------- helpers

std::vector<QRect> EllipseRasterRuns(int W, int H) {
    std::vector<QRect> runs;
    // Sizes below one give no runs.
    if (W < 1 || H < 1) return runs;
    std::vector<double> gx(static_cast<size_t>(W)), half(static_cast<size_t>(W));
    for (int k = 0; k < W; ++k) {
        // gx is the column's offset from the centre with its sign flipped, and half is the height
        // EllipseHalfHeight gives there, minus the column's tolerance.
        gx[size_t(k)] = -RasterOffset(W, k);
        half[size_t(k)] = EllipseHalfHeight(W, H, gx[size_t(k)]) - RasterTolerance(W, k);
    }
    for (int j = 0; j < H; ++j) {
        const double gy = std::abs(RasterOffset(H, j));
        int start = -1;
        // A pixel is inside when its column's trimmed half height reaches the row's distance from
        // the centre. Scanning to k == W, one past the last column, closes a run that touches the
        // right edge. Runs come out row by row in x order, and rows with no inside pixel add
        // nothing.
        for (int k = 0; k <= W; ++k) {
            const bool in = k < W && half[size_t(k)] >= gy;
            if (in && start < 0) start = k;
            if (!in && start >= 0) {
                runs.emplace_back(start, j, k - start, 1);
                start = -1;
            }
        }
    }
    return runs;
}

TRegion RegionFromRowRuns(const std::vector<QRect>& Runs) {
    // Rows with identical runs one below the other share one band.
    std::vector<QRect> out;
    out.reserve(Runs.size());
    size_t bandStart = 0; // first rectangle of the last band in out
    size_t i = 0;
    // Runs must arrive grouped by row and in x order within a row, as EllipseRasterRuns and the
    // wand path produce them. Rows 0 and 1 that each hold one run at x 2 with width 5 become one
    // rectangle at 2, 0 sized 5 by 2.
    while (i < Runs.size()) {
        const int y = Runs[i].y();
        size_t e = i;
        while (e < Runs.size() && Runs[e].y() == y) ++e;
        // Same runs as the band above, touching it: grow that band.
        bool merge = false;
        // A row merges only when it has as many runs as the last band, lies directly below it and
        // every run matches in x and width.
        if (!out.empty() && out.size() - bandStart == e - i && out[bandStart].y() + out[bandStart].height() == y) {
            merge = true;
            for (size_t k = 0; k < e - i && merge; ++k)
                merge = out[bandStart + k].x() == Runs[i + k].x() && out[bandStart + k].width() == Runs[i + k].width();
        }
        if (merge) {
            for (size_t k = bandStart; k < out.size(); ++k) out[k].setHeight(out[k].height() + 1);
        } else {
            bandStart = out.size();
            for (size_t k = i; k < e; ++k) out.push_back(Runs[k]);
        }
        i = e;
    }
    QRegion r;
    if (!out.empty()) r.setRects(out.data(), static_cast<int>(out.size()));
    return TRegion(r);
}

std::vector<QPoint> RegionCornerPixels(const TRegion& R) {
    std::vector<QPoint> out;
    for (const QRect& q : R.ToQRegion()) {
        // r and b are one past the right and bottom pixels, so the pixels listed are the
        // rectangle's outermost ones. A one-pixel-high run gives its two end pixels, a
        // one-pixel-wide rectangle its top and bottom pixels, and a single pixel appears once.
        // Pixels shared by neighbouring rectangles can be listed more than once.
        const int l = q.left(), t = q.top(), r = l + q.width(), b = t + q.height();
        if (q.height() == 1) {
            out.emplace_back(l, t);
            if (q.width() > 1) out.emplace_back(r - 1, t);
        } else {
            out.emplace_back(l, t);
            out.emplace_back(l, b - 1);
            if (q.width() > 1) {
                out.emplace_back(r - 1, t);
                out.emplace_back(r - 1, b - 1);
            }
        }
    }
    return out;
}

namespace {

// Parts of [l, r) not covered by the sorted spans of a band, as segments on row y.
void UncoveredParts(int l, int r, int y, const std::vector<std::pair<int, int>>& Spans, std::vector<TLineSeg>& Out) {
    // The search finds the first span that ends after l. Each span then either lies before x and
    // is skipped, or leaves a gap from x to its start that becomes an inclusive segment. Example:
    // l 0 and r 10 with spans [2,4) and [6,8) give 0..1, 4..5 and 8..9.
    int x = l;
    auto it = std::lower_bound(Spans.begin(), Spans.end(), std::pair<int, int>(l, INT32_MIN),
                               [](const auto& a, const auto& b) { return a.second <= b.first; });
    for (; it != Spans.end() && it->first < r && x < r; ++it) {
        if (it->second <= x) continue;
        if (it->first > x) Out.push_back({x, y, std::min(it->first, r) - 1, y});
        x = std::max(x, it->second);
    }
    if (x < r) Out.push_back({x, y, r - 1, y});
}

} // namespace

void RegionOutline(const TRegion& R, std::vector<TLineSeg>& Horz, std::vector<TLineSeg>& Vert) {
    Horz.clear();
    Vert.clear();
    // Bands: consecutive rectangles of equal top.
    struct Band {
        int top, bottom;
        std::vector<std::pair<int, int>> spans;
    };
    std::vector<Band> bands;
    for (const QRect& q : R.ToQRegion()) {
        // A QRegion lists its rectangles band by band in x order, so each band's spans come out
        // sorted, as UncoveredParts needs.
        if (bands.empty() || bands.back().top != q.top()) bands.push_back({q.top(), q.top() + q.height(), {}});
        bands.back().spans.emplace_back(q.left(), q.left() + q.width());
    }
    static const std::vector<std::pair<int, int>> kNone;
    for (size_t b = 0; b < bands.size(); ++b) {
        const Band& band = bands[b];
        // Only a band that touches this one counts as its neighbour; otherwise the whole top or
        // bottom edge of each span is outline.
        const auto& above = (b > 0 && bands[b - 1].bottom == band.top) ? bands[b - 1].spans : kNone;
        const auto& below = (b + 1 < bands.size() && bands[b + 1].top == band.bottom) ? bands[b + 1].spans : kNone;
        for (const auto& [l, r] : band.spans) {
            // Segments run along the region's own edge pixels and are inclusive at both ends.
            // Vertical ones cover each span's left and right pixel columns for the band's full
            // height. Horizontal ones cover the parts of the top and bottom rows that the
            // adjoining band leaves open.
            Vert.push_back({l, band.top, l, band.bottom - 1});
            Vert.push_back({r - 1, band.top, r - 1, band.bottom - 1});
            UncoveredParts(l, r, band.top, above, Horz);
            UncoveredParts(l, r, band.bottom - 1, below, Horz);
        }
    }
}

QString RegionString(const TRegion& R) {
    // Each rectangle becomes left, top, right and bottom, the last two exclusive, all joined by
    // dots: a 4 by 5 rectangle at 2, 3 gives 2.3.6.8.
    QString s;
    s.reserve(R.RectCount() * 24);
    bool first = true;
    for (const QRect& q : R.ToQRegion()) {
        for (int v : {q.left(), q.top(), q.left() + q.width(), q.top() + q.height()}) {
            if (!first) s += u'.';
            first = false;
            s += QString::number(v);
        }
    }
    return s;
}

bool ParseRegionString(const QString& S, TRegion& Out) {
    Out = TRegion();
    // An empty text gives an empty region and false.
    if (S.isEmpty()) return false;
    // Counted before splitting, so a huge text allocates nothing more.
    const qsizetype dots = S.count(u'.');
    // The value count, dots plus one, must be a multiple of four, and the rectangle count must be
    // within MaxRegionRects.
    if ((dots + 1) % 4 != 0 || (dots + 1) / 4 > MaxRegionRects) return false;
    std::vector<QRect> rects;
    rects.reserve(static_cast<size_t>((dots + 1) / 4));
    int v[4];
    int n = 0;
    qsizetype pos = 0;
    // Looping while pos <= size also reads the field after the last dot. An empty field, such as
    // one after a trailing dot, fails toInt and rejects the whole text.
    while (pos <= S.size()) {
        qsizetype end = S.indexOf(u'.', pos);
        if (end < 0) end = S.size();
        bool ok = false;
        const int x = QStringView(S).mid(pos, end - pos).toInt(&ok);
        if (!ok || x < -MaxCoordinate || x > MaxCoordinate) return false;
        v[n++] = x;
        if (n == 4) {
            // Sides are reordered so either corner may come first. Rectangles with no area are
            // dropped, and the text fails only if none remain.
            const int l = std::min(v[0], v[2]), r = std::max(v[0], v[2]);
            const int t = std::min(v[1], v[3]), b = std::max(v[1], v[3]);
            if (r > l && b > t) rects.push_back(RectOfSides(l, t, r, b));
            n = 0;
        }
        pos = end + 1;
    }
    if (rects.empty()) return false;
    Out = TRegion::FromRects(rects);
    return !Out.IsEmpty();
}

std::vector<QPoint> ReduceToNodes(const std::vector<QPoint>& Points, const TRegion& Region) {
    TPointSet corners;
    // Points inside the region that are not its corner pixels are discarded, so only outside
    // points and corners can become nodes.
    for (const QPoint& p : RegionCornerPixels(Region)) corners.insert(p);
    std::vector<QPoint> pts;
    for (const QPoint& p : Points)
        if (!Region.Contains(p) || corners.count(p)) pts.push_back(p);
    if (pts.size() < 2) return pts;
    auto angle = [](const QPoint& a, const QPoint& b) { return std::atan2(double(b.y() - a.y()), double(b.x() - a.x())); };
    auto angleDiff = [](double a, double b) {
        // Differences past 180 degrees wrap around, so directions of 350 and 10 degrees count as
        // 20 apart.
        double d = std::abs(a - b) * 180.0 / M_PI;
        if (d > 180.0) d = 360.0 - d;
        return d;
    };
    // Whether P is dropped against Anchor, with Next the point after it.
    auto dropped = [&](const QPoint& Anchor, const QPoint& P, const QPoint& Next) {
        // A point closer than 3 to the last kept node is dropped. So is one closer than 10 whose
        // direction from that node is within 10 degrees of the direction to the next point.
        // Example: node 0,0, P 5,0 and next 20,1 give distance 5 and directions of 0 and about 2.9
        // degrees, so P is dropped.
        const double d = PointDistance(QPointF(Anchor), QPointF(P));
        if (d < 3.0) return true;
        if (d < 10.0 && angleDiff(angle(Anchor, P), angle(Anchor, Next)) < 10.0) return true;
        return false;
    };
    // The first point is always kept; the loop stops before the last point, which is judged
    // separately.
    std::vector<QPoint> nodes{pts.front()};
    for (size_t i = 1; i + 1 < pts.size(); ++i)
        if (!dropped(nodes.back(), pts[i], pts[i + 1])) nodes.push_back(pts[i]);
    // The last point against the first, closing the ring.
    const QPoint& last = pts.back();
    const QPoint& first = pts.front();
    const double d = PointDistance(QPointF(last), QPointF(first));
    // The last point's distance is measured to the first point, while its direction is taken from
    // the last kept node.
    const bool dropLast =
        d < 3.0 || (d < 10.0 && angleDiff(angle(nodes.back(), last), angle(nodes.back(), first)) < 10.0);
    if (!dropLast) nodes.push_back(last);
    return nodes;
}

// ---------------------------------------------------------------- smoothing

namespace {

inline uint8_t AlphaOf(TColor32 c) { return static_cast<uint8_t>(c >> 24); }

} // namespace

// Softens stair steps of the selection at the given inner-corner pixels by trading alpha between Z
// and F, which must be the same size: where Z's alpha ramps down, F's ramps up by the same amount.
// All changes go into the copies AZ, AF, CZ and CF and are written back in one pass, so every
// corner reads the unchanged bitmaps.
void SmoothSelectionEdges(TBitmap32& Z, TBitmap32& F, const std::vector<QPoint>& Points) {
    const int W = Z.Width(), H = Z.Height();
    if (W <= 0 || H <= 0 || F.Width() != W || F.Height() != H) return;
    const size_t N = size_t(W) * size_t(H);
    std::vector<uint8_t> AZ(N), AF(N);
    // A colour override of 0 means the pixel keeps its own colour at write-back.
    std::vector<TColor32> CZ(N, 0), CF(N, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            AZ[size_t(y) * W + x] = AlphaOf(Z.Pixel(x, y));
            AF[size_t(y) * W + x] = AlphaOf(F.Pixel(x, y));
        }
    auto idx = [W](int x, int y) { return size_t(y) * size_t(W) + size_t(x); };
    auto inside = [W, H](int x, int y) { return x >= 0 && y >= 0 && x < W && y < H; };
    auto alphaAt = [&](const TBitmap32& B, int x, int y) { return inside(x, y) ? AlphaOf(B.Pixel(x, y)) : 0; };
    // Four-bit mask of non-transparent neighbours: 1 left, 2 above, 4 right, 8 below. Anything off
    // the bitmap counts as transparent.
    auto code = [&](const TBitmap32& B, int x, int y) {
        return (alphaAt(B, x - 1, y) ? 1 : 0) | (alphaAt(B, x, y - 1) ? 2 : 0) | (alphaAt(B, x + 1, y) ? 4 : 0) |
               (alphaAt(B, x, y + 1) ? 8 : 0);
    };
    // The mask bit for a unit step, so dirBit(0, -1) is 2 and dirBit(1, 0) is 4.
    auto dirBit = [](int dx, int dy) { return dx < 0 ? 1 : dy < 0 ? 2 : dx > 0 ? 4 : 8; };

    for (const QPoint& p : Points) {
        const int x = p.x(), y = p.y();
        // Only a transparent pixel of Z whose non-transparent neighbours are exactly one
        // horizontal and one vertical (masks 3, 6, 9 or 12) is treated as an inner corner.
        if (!inside(x, y) || AZ[idx(x, y)] > 0) continue;
        const int c = code(Z, x, y);
        if (c != 3 && c != 6 && c != 9 && c != 12) continue;
        const int hs = (c == 3 || c == 9) ? -1 : 1; // horizontal outside side
        const int vs = (c == 3 || c == 6) ? -1 : 1; // vertical outside side
        const TColor32 Co = F.Pixel(x, y);
        const TColor32 Ch = Z.Pixel(x + hs, y);
        const TColor32 Cv = Z.Pixel(x, y + vs);
        const int vOut = dirBit(0, vs), hOut = dirBit(hs, 0);
        // Inner horizontal run, moving away from the horizontal outside side.
        std::vector<QPoint> Hrun{p};
        // The run follows transparent pixels that touch Z only on the vertical outside side, or on
        // that side and on the pixel ahead, where the next step stops.
        for (int xx = x - hs; inside(xx, y); xx -= hs) {
            const int cc = code(Z, xx, y);
            if (alphaAt(Z, xx, y) != 0 || (cc != vOut && cc != (vOut | dirBit(-hs, 0)))) break;
            Hrun.emplace_back(xx, y);
        }
        // j and k count the inner run lengths, the corner pixel included.
        int j = static_cast<int>(Hrun.size());
        // Inner vertical run, moving away from the vertical outside side.
        std::vector<QPoint> Vrun{p};
        for (int yy = y - vs; inside(x, yy); yy -= vs) {
            const int cc = code(Z, x, yy);
            if (alphaAt(Z, x, yy) != 0 || (cc != hOut && cc != (hOut | dirBit(0, -vs)))) break;
            Vrun.emplace_back(x, yy);
        }
        int k = static_cast<int>(Vrun.size());
        // Outer runs, on the outside beyond the corner.
        const int vIn = dirBit(0, -vs), hIn = dirBit(-hs, 0);
        std::vector<QPoint> Hout;
        // Outer runs go the other way, over non-transparent pixels of Z whose F neighbours lie
        // only on the inner side. Each is capped at a quarter of the matching inner run plus one:
        // an inner run of 8 allows 3.
        for (int xx = x + hs; inside(xx, y) && static_cast<int>(Hout.size()) < j / 4 + 1; xx += hs) {
            const int cf = code(F, xx, y);
            if (alphaAt(Z, xx, y) == 0 || (cf != vIn && cf != (vIn | hIn))) break;
            Hout.emplace_back(xx, y);
        }
        std::vector<QPoint> Vout;
        for (int yy = y + vs; inside(x, yy) && static_cast<int>(Vout.size()) < k / 4 + 1; yy += vs) {
            const int cf = code(F, x, yy);
            if (alphaAt(Z, x, yy) == 0 || (cf != hIn && cf != (hIn | vIn))) break;
            Vout.emplace_back(x, yy);
        }
        const int l = static_cast<int>(Hout.size()), m = static_cast<int>(Vout.size());
        // A corner with a run longer than one pixel on one side only gets a single ramp. When both
        // runs are longer than one, or both are exactly one, both ramps are drawn.
        const bool horzOnly = j > 1 && k == 1;
        const bool vertOnly = j == 1 && k > 1;

        auto ramp = [&](int len, int outer, const std::vector<QPoint>& inner, const std::vector<QPoint>& outerRun,
                        TColor32 Cout, int endBit, int otherLen) {
            const QPoint& lastInner = inner.back();
            // A one-pixel run is treated as two. A run of 2 or 3 is lengthened to 4 when the other
            // run is one pixel and its last pixel's only non-transparent neighbour is on the
            // outside side.
            if (len == 1) len = 2;
            else if ((len == 2 || len == 3) && otherLen == 1 && code(Z, lastInner.x(), lastInner.y()) == endBit) len = 4;
            // Z's alpha steps down by 275 / (P + 1), first across the outer pixels starting with
            // the farthest, then across half the inner run. Example: len 4 and one outer pixel
            // give P 3 and a step of 68. The outer pixel gets alpha 187 and the two inner pixels
            // 119 and 51, with F taking 255 minus each.
            const int P = len / 2 + outer;
            const int s = 275 / (P + 1);
            int v = 255;
            // Outer pixels take F's colour at the corner; inner pixels take Z's colour from the
            // matching outside neighbour.
            for (int i = outer - 1; i >= 0; --i) {
                v -= s;
                const size_t q = idx(outerRun[size_t(i)].x(), outerRun[size_t(i)].y());
                AZ[q] = static_cast<uint8_t>(std::clamp(v, 0, 255));
                AF[q] = static_cast<uint8_t>(255 - std::clamp(v, 0, 255));
                CF[q] = Co;
            }
            const int n = std::min(len / 2, static_cast<int>(inner.size()));
            for (int i = 0; i < n; ++i) {
                v = std::max(0, v - s);
                const size_t q = idx(inner[size_t(i)].x(), inner[size_t(i)].y());
                AZ[q] = static_cast<uint8_t>(v);
                AF[q] = static_cast<uint8_t>(255 - v);
                CZ[q] = Cout;
            }
        };
        if (!vertOnly) ramp(j, l, Hrun, Hout, Ch, vOut, k);
        if (!horzOnly) ramp(k, m, Vrun, Vout, Cv, hOut, j);
    }
    for (int y = 0; y < H; ++y) {
        TColor32* zr = Z.ScanLine(y);
        TColor32* fr = F.ScanLine(y);
        for (int x = 0; x < W; ++x) {
            const size_t q = idx(x, y);
            // Pixels no ramp touched keep their alpha, since AZ and AF were filled from the
            // bitmaps; colours change only where an override was set.
            const TColor32 cz = CZ[q] ? CZ[q] : zr[x];
            zr[x] = (cz & 0x00FFFFFFu) | (TColor32(AZ[q]) << 24);
            const TColor32 cf = CF[q] ? CF[q] : fr[x];
            fr[x] = (cf & 0x00FFFFFFu) | (TColor32(AF[q]) << 24);
        }
    }
    // Spikes: a transparent pixel with three non-transparent neighbours.
    for (const QPoint& p : Points) {
        const int x = p.x(), y = p.y();
        // This pass reads Z after write-back, so spikes left by the ramps are caught too.
        if (!inside(x, y) || AlphaOf(Z.Pixel(x, y)) != 0) continue;
        const int c = code(Z, x, y);
        if (c != 7 && c != 11 && c != 13 && c != 14) continue;
        int minA = 255, r = 0, g = 0, b = 0;
        const QPoint nb[4] = {{x - 1, y}, {x, y - 1}, {x + 1, y}, {x, y + 1}};
        for (int i = 0; i < 4; ++i) {
            if (!(c & (1 << i))) continue;
            const TColor32 n = Z.Pixel(nb[i].x(), nb[i].y());
            minA = std::min<int>(minA, AlphaOf(n));
            r += (n >> 16) & 0xFF;
            g += (n >> 8) & 0xFF;
            b += n & 0xFF;
        }
        // The filled pixel gets half the smallest neighbour alpha and the mean colour of the three
        // neighbours.
        Z.SetPixel(x, y, (TColor32(minA / 2) << 24) | (TColor32(r / 3) << 16) | (TColor32(g / 3) << 8) | TColor32(b / 3));
    }
}

// ---------------------------------------------------------------- object

TImgSelection::TImgSelection(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap)
    : TImgShape(AOwner, ShapeId, ABitmap) {
    FShapeType = shSelection;
    FControlMode = 2;
    FPoints.reserve(2);
    FTimerAnt = std::make_unique<QTimer>();
    // The ants timer is only set up here; DrawControlPoint starts it once there is a region and an
    // application.
    FTimerAnt->setInterval(AntsInterval);
    QObject::connect(FTimerAnt.get(), &QTimer::timeout, [this] { AntTick(); });
}

TImgSelection::~TImgSelection() = default;

// Null when the parent is not a TSelectionHost; callers skip host work in that case.
TSelectionHost* TImgSelection::Host() const { return dynamic_cast<TSelectionHost*>(FParent); }

// Values are held to 0..200, so a row cell with a larger number loads as 200.
void TImgSelection::SetFeatherAmount(int v) { FFeatherAmount = std::clamp(v, 0, 200); }

void TImgSelection::AddNewPoint(int X, int Y) {
    // A repeat of the last point adds nothing, so a pointer at rest does not stack duplicates.
    if (!FPoints.empty() && FPoints.back() == QPoint(X, Y)) return;
    FPoints.emplace_back(X, Y);
}

void TImgSelection::DeleteLastPoint() {
    // The first point is never removed.
    if (FPoints.size() > 1) FPoints.pop_back();
}

TRegion TImgSelection::BuildStyleRegion(int StyleId, const QRect& ARect, const std::vector<QPoint>& APoints,
                                        const QPoint& PMoved) const {
    // The rectangle is normalised, so a drag in any direction gives the same region.
    const QRect r = ARect.normalized();
    const QSize img = FParent ? FParent->ImageSize() : QSize();
    switch (StyleId) {
    case selStyleRect: return TRegion(r);
    case selStyleEllipse: {
        if (r.width() < 1 || r.height() < 1) return TRegion();
        // Runs are computed at the origin and then moved onto the rectangle.
        std::vector<QRect> runs = EllipseRasterRuns(r.width(), r.height());
        for (QRect& q : runs) q.translate(r.left(), r.top());
        return RegionFromRowRuns(runs);
    }
    case selStylePolyLasso:
    case selStyleLasso:
    case selStyleNodeLasso:
    case selStyleWand: {
        if (StyleId == selStyleWand) {
            // With no points, the wand returns FPendingArea as it stands.
            if (APoints.empty()) return FPendingArea;
            // Wand points arrive row by row in increasing x.
            std::vector<QRect> runs;
            for (const QPoint& p : APoints) {
                // Horizontally adjacent points of one row join into one run: 3,1, 4,1, 5,1 and 8,1
                // give a run of width 3 at x 3 and one of width 1 at x 8.
                if (!runs.empty() && runs.back().y() == p.y() && runs.back().x() + runs.back().width() == p.x())
                    runs.back().setWidth(runs.back().width() + 1);
                else runs.emplace_back(p.x(), p.y(), 1, 1);
            }
            return RegionFromRowRuns(runs);
        }
        // Lassos need three points to enclose anything; the polygon is filled with the winding
        // rule.
        if (APoints.size() < 3) return TRegion();
        return TRegion::FromPolygon(QPolygon(QList<QPoint>(APoints.begin(), APoints.end())), pfWinding);
    }
    case selStyleRow:
        // Row and column selections span the whole image through the moved point. With no moved
        // point or no image they are empty.
        if (PMoved.x() == kNoPointMoved || img.width() <= 0) return TRegion();
        return TRegion(QRect(0, PMoved.y(), img.width(), 1));
    case selStyleColumn:
        if (PMoved.x() == kNoPointMoved || img.height() <= 0) return TRegion();
        return TRegion(QRect(PMoved.x(), 0, 1, img.height()));
    default: return TRegion();
    }
}

// FRect is left alone here; callers that need the box run CalcRect afterwards.
void TImgSelection::SetRegion(const TRegion& R) {
    FRegion = R;
    CalcRegionRects();
    FDataChanged = true;
}

void TImgSelection::UpdateAliasPoints(bool IsAntialiasing, bool Union, const TRegion& NewArea) {
    // Without union or antialiasing nothing is added: points now outside the region are simply
    // dropped.
    if (!Union && !IsAntialiasing) {
        std::erase_if(FAliasPoints, [this](const QPoint& p) { return !FRegion.Contains(p); });
        return;
    }
    if (IsAntialiasing) {
        if (Union) {
            // Union adds the new area's corner pixels.
            const auto c = RegionCornerPixels(NewArea);
            FAliasPoints.insert(FAliasPoints.end(), c.begin(), c.end());
        } else {
            // Subtraction adds, for each corner pixel of the cut area, those of its four
            // neighbours that lie outside it, along the new edge of what remains.
            for (const QPoint& p : RegionCornerPixels(NewArea))
                for (const QPoint& n : {QPoint(p.x() - 1, p.y()), QPoint(p.x() + 1, p.y()), QPoint(p.x(), p.y() - 1),
                                        QPoint(p.x(), p.y() + 1)})
                    if (!NewArea.Contains(n)) FAliasPoints.push_back(n);
        }
    }
    // Points survive only if they are corner pixels of the final region, and each is kept once, in
    // the order RegionCornerPixels lists them.
    TPointSet listed(FAliasPoints.begin(), FAliasPoints.end());
    std::vector<QPoint> out;
    for (const QPoint& p : RegionCornerPixels(FRegion))
        if (listed.erase(p)) out.push_back(p);
    FAliasPoints = std::move(out);
}

bool TImgSelection::CreateRegion(bool IsAntialiasing) {
    // Node lasso points are thinned into nodes, and the region is rebuilt from the node polygon;
    // fewer than three nodes leave it empty. This style gets no alias points here; AntiAliasing
    // adds them later when FNodeAntialiasing is set.
    TRegion r = BuildStyleRegion(FStyleId, FRect, FPoints, FPointMoved);
    if (FStyleId == selStyleNodeLasso && !r.IsEmpty()) {
        FNodePoints = ReduceToNodes(FPoints, r);
        r = FNodePoints.size() >= 3
                ? TRegion::FromPolygon(QPolygon(QList<QPoint>(FNodePoints.begin(), FNodePoints.end())), pfWinding)
                : TRegion();
        FNodeAntialiasing = IsAntialiasing;
    }
    // An empty result clears the region and reports failure.
    if (r.IsEmpty() || r.BoundingRect().width() == 0) {
        FRegion = TRegion();
        return false;
    }
    FRegion = r;
    FAliasPoints.clear();
    if (FStyleId != selStyleNodeLasso) UpdateAliasPoints(IsAntialiasing, true, r);
    CalcRegionRects();
    FDataChanged = true;
    return true;
}

bool TImgSelection::CombineRegion(bool IsAntialiasing, int RegionStyleId, const QRect& ARect,
                                  const std::vector<QPoint>& APoints, const QPoint& PMoved) {
    return CombineArea(IsAntialiasing, BuildStyleRegion(RegionStyleId, ARect, APoints, PMoved));
}

bool TImgSelection::CombineArea(bool IsAntialiasing, const TRegion& area) {
    // Whether the area is added or cut follows the host's SelectionExpanding flag; with no parent
    // it is cut.
    const bool Union = FParent && FParent->SelectionExpanding();
    // Floating pixels are stamped back and released before anything else, even when the area turns
    // out empty.
    FlattenBitmap(true);
    if (area.IsEmpty()) return false;
    if (Union) {
        FRegion = FRegion.United(area);
    } else {
        const TRegion rest = FRegion.Subtracted(area);
        // Subtracting everything is refused: the selection stays as it was.
        if (rest.IsEmpty()) return false;
        FRegion = rest;
    }
    UpdateAliasPoints(IsAntialiasing, Union, area);
    CalcRegionRects();
    CalcRect();
    FDataChanged = true;
    return true;
}

bool TImgSelection::CombineRegionAuto(bool IsAntialiasing, bool bAll) {
    FlattenBitmap(true);
    FAliasPoints.clear();
    const QSize img = FParent ? FParent->ImageSize() : QSize();
    // bAll selects the whole image; otherwise the selection is inverted within it. An empty
    // result, as when everything was already selected, fails and leaves the region as it was.
    const TRegion whole(QRect(QPoint(0, 0), img));
    const TRegion r = bAll ? whole : whole.Subtracted(FRegion);
    if (r.IsEmpty()) return false;
    FRegion = r;
    FNodePoints.clear();
    if (!bAll && IsAntialiasing) UpdateAliasPoints(true, true, r);
    // The node lasso no longer describes the region, so the style falls back to a rectangle.
    if (FStyleId == selStyleNodeLasso) FStyleId = selStyleRect;
    CalcRegionRects();
    CalcRect();
    FDataChanged = true;
    return true;
}

bool TImgSelection::CreateRegionFromRects(bool IsAntialiasing, const std::vector<QRect>& Rects) {
    const TRegion r = TRegion::FromRects(Rects);
    if (r.IsEmpty()) return false;
    FRegion = r;
    FAliasPoints.clear();
    FNodePoints.clear();
    if (FStyleId == selStyleNodeLasso) FStyleId = selStyleRect;
    UpdateAliasPoints(IsAntialiasing, true, r);
    CalcRegionRects();
    CalcRect();
    FDataChanged = true;
    return true;
}

void TImgSelection::RebuildFromNodes() {
    // With fewer than three nodes or an empty polygon the old region stays, though the outline and
    // box are still recomputed.
    if (FNodePoints.size() >= 3) {
        const TRegion r =
            TRegion::FromPolygon(QPolygon(QList<QPoint>(FNodePoints.begin(), FNodePoints.end())), pfWinding);
        if (!r.IsEmpty()) FRegion = r;
    }
    CalcRegionRects();
    CalcRect();
    FDataChanged = true;
}

void TImgSelection::AddNodePoint(int X, int Y) {
    // Needs at least two nodes. The new node goes after the start of the nearest edge, the closing
    // edge from last to first included: with nodes A, B and C and the point nearest C to A, it is
    // appended after C.
    if (FNodePoints.size() < 2) return;
    const QPointF p(X, Y);
    size_t best = 0;
    double bestD = -1;
    for (size_t i = 0; i < FNodePoints.size(); ++i) {
        const QPointF a(FNodePoints[i]), b(FNodePoints[(i + 1) % FNodePoints.size()]);
        const double d = DistanceToSegment(a, b, p);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    FNodePoints.insert(FNodePoints.begin() + static_cast<long>(best) + 1, QPoint(X, Y));
    RebuildFromNodes();
}

void TImgSelection::CalcRegionRects() {
    // The outline is built at the view scale, and the scale is stored so Translate can move the
    // segments without rebuilding them.
    const float s = FParent ? FParent->Scale() : 1.0f;
    FOutlineScale = s;
    if (s == 1.0f) RegionOutline(FRegion, FHorzLines, FVertLines);
    else RegionOutline(FRegion.Scaled(s), FHorzLines, FVertLines);
}

void TImgSelection::CalcRect() {
    const QRect b = FRegion.BoundingRect();
    // An empty region keeps the previous rectangle.
    if (!b.isEmpty()) FRect = b;
    CalcCenterPoint();
}

// ---------------------------------------------------------------- pixels

std::unique_ptr<TBitmap32> TImgSelection::GetSelectionBitmap(QRect& DestRect) {
    DestRect = QRect();
    TSelectionHost* host = Host();
    if (!host || !FParent) return nullptr;
    const QRect img(QPoint(0, 0), FParent->ImageSize());
    const QRect box = FRegion.BoundingRect().intersected(img);
    if (box.isEmpty()) return nullptr;
    // A region that reaches past the image is clipped to it first, so only image pixels are
    // lifted.
    if (!FRegion.BoundingRect().intersected(img).contains(FRegion.BoundingRect()))
        FRegion = FRegion.Intersected(TRegion(img));
    // Lifting needs the host's MakeBitmapOfSelection to succeed and FTempBmpF to hold pixels
    // afterwards.
    if (!host->MakeBitmapOfSelection(DestRect) || FTempBmpF.Empty()) return nullptr;
    auto out = std::make_unique<TBitmap32>();
    // With feathering, the whole temporary bitmap is kept, and the offsets record where the
    // region's box sits inside it, so Draw puts it back at DestRect. Example: box left 50 and
    // DestRect left 40 give OX 10 and a draw at x 40. Without feathering, the bitmap is cropped to
    // the box and the offsets are 0.
    if (FFeatherAmount > 0) {
        *out = FTempBmpF;
        FSelBitmapOX = box.left() - DestRect.left();
        FSelBitmapOY = box.top() - DestRect.top();
    } else {
        out->SetSize(box.width(), box.height());
        out->Clear(0);
        out->SetDrawMode(dmOpaque);
        out->Draw(0, 0, box.translated(-DestRect.topLeft()), FTempBmpF);
        FSelBitmapOX = 0;
        FSelBitmapOY = 0;
    }
    // The lifted pixels blend over the picture when drawn.
    out->SetDrawMode(dmBlend);
    out->SetCombineMode(cmMerge);
    return out;
}

bool TImgSelection::LiftPixels(bool Copy) {
    // Pixels that already float are kept as they are.
    if (FSelBitmap) return true;
    QRect dest;
    std::unique_ptr<TBitmap32> b = GetSelectionBitmap(dest);
    if (!b) return false;
    // Cut first: the area left behind is recomposed before the pixels float.
    if (!Copy)
        if (TSelectionHost* host = Host()) host->TempBmpZ_To_SrcBmp(dest);
    FSelBitmap = std::move(b);
    CalcRegionRects();
    FBitmapChanged = true;
    CalcRect();
    return true;
}

// Takes ownership; a non-null bitmap gets the same blend settings as lifted pixels.
void TImgSelection::SetSelBitmap(std::unique_ptr<TBitmap32> B, int OX, int OY) {
    FSelBitmap = std::move(B);
    if (FSelBitmap) {
        FSelBitmap->SetDrawMode(dmBlend);
        FSelBitmap->SetCombineMode(cmMerge);
    }
    FSelBitmapOX = OX;
    FSelBitmapOY = OY;
    FBitmapChanged = true;
}

bool TImgSelection::FlattenBitmap(bool bFree) {
    if (!FSelBitmap) return false;
    // Stamped where Draw shows it, at the box's corner minus the offsets. With bFree false the
    // pixels stay floating, which leaves a copy behind in the image.
    const QRect box = FRegion.BoundingRect();
    if (TSelectionHost* host = Host())
        host->StampSelectionBitmap(*FSelBitmap, QPoint(box.left() - FSelBitmapOX, box.top() - FSelBitmapOY));
    if (bFree) {
        FSelBitmap.reset();
        FBitmapChanged = true;
    }
    return true;
}

void TImgSelection::AntiAliasing(int DX, int DY) {
    // For the node lasso with antialiasing, the region's corner pixels are added to the alias
    // points, skipping those already listed, since CreateRegion gives this style none.
    if (FStyleId == selStyleNodeLasso && FNodeAntialiasing) {
        TPointSet listed(FAliasPoints.begin(), FAliasPoints.end());
        for (const QPoint& p : RegionCornerPixels(FRegion))
            if (listed.insert(p).second) FAliasPoints.push_back(p);
    }
    std::vector<QPoint> work;
    work.reserve(FAliasPoints.size());
    for (const QPoint& p : FAliasPoints) {
        // Points move into the temporary bitmaps' coordinates by DX and DY. Those outside
        // FTempBmpZ are skipped for this pass but stay in FAliasPoints.
        const QPoint q(p.x() - DX, p.y() - DY);
        if (q.x() >= 0 && q.y() >= 0 && q.x() < FTempBmpZ.Width() && q.y() < FTempBmpZ.Height()) work.push_back(q);
    }
    SmoothSelectionEdges(FTempBmpZ, FTempBmpF, work);
}

// ---------------------------------------------------------------- moving

void TImgSelection::Translate(int DX, int DY) {
    if (DX == 0 && DY == 0) return;
    FRegion.Offset(DX, DY);
    for (QPoint& p : FAliasPoints) p += QPoint(DX, DY);
    for (QPoint& p : FNodePoints) p += QPoint(DX, DY);
    // Outline segments are in view scale, so they move by the scaled offset: at scale 2 a move of
    // 3 shifts them by 6.
    const int vx = Round(DX * static_cast<double>(FOutlineScale)), vy = Round(DY * static_cast<double>(FOutlineScale));
    for (TLineSeg& s : FHorzLines) s = {s.x1 + vx, s.y1 + vy, s.x2 + vx, s.y2 + vy};
    for (TLineSeg& s : FVertLines) s = {s.x1 + vx, s.y1 + vy, s.x2 + vx, s.y2 + vy};
    FRect.translate(DX, DY);
    FCenterPoint += QPointF(DX, DY);
    FDataChanged = true;
}

void TImgSelection::MoveShape(int X1, int Y1, int X2, int Y2) {
    // kNoStart marks a drag with no start yet, so the first call starts from X1, Y1. Each later
    // call moves by the change since the previous call.
    if (FStartX == kNoStart) FStartX = X1;
    if (FStartY == kNoStart) FStartY = Y1;
    // The first move of a drag lifts the pixels, copying them when Alt is held; if they already
    // float, Alt stamps a copy and keeps them floating. FCopiedOnMoving stops this from repeating
    // until the next Click.
    if (FUseMoveSelection && !FCopiedOnMoving) {
        FCopiedOnMoving = true;
        const bool alt = FParent && FParent->PressAlt();
        if (!FSelBitmap) LiftPixels(alt);
        else if (alt) FlattenBitmap(false);
    }
    Translate(X2 - FStartX, Y2 - FStartY);
    FStartX = X2;
    FStartY = Y2;
}

void TImgSelection::MoveShapeOver(int, int) {}

void TImgSelection::OffsetShape(int DX, int DY) {
    if (FUseMoveSelection && !FCopiedOnMoving) {
        FCopiedOnMoving = true;
        const bool alt = FParent && FParent->PressAlt();
        if (!FSelBitmap) LiftPixels(alt);
        else if (alt) FlattenBitmap(false);
    }
    Translate(DX, DY);
}

void TImgSelection::Click() {
    TImgShape::Click();
    FCopiedOnMoving = false;
    // For a node handle (indexes start at 1), the drag start is set to that node, so AdjustShape's
    // first step puts the node under the pointer.
    if (FCurrentCtrIndex >= 1 && size_t(FCurrentCtrIndex - 1) < FNodePoints.size()) {
        FStartX = FNodePoints[size_t(FCurrentCtrIndex - 1)].x();
        FStartY = FNodePoints[size_t(FCurrentCtrIndex - 1)].y();
    }
}

void TImgSelection::AdjustShape(int X1, int Y1, int X2, int Y2) {
    const int i = FCurrentCtrIndex - 1;
    // Only node handles can be adjusted; other indexes do nothing.
    if (i < 0 || size_t(i) >= FNodePoints.size()) return;
    if (FStartX == kNoStart) FStartX = X1;
    if (FStartY == kNoStart) FStartY = Y1;
    FNodePoints[size_t(i)] += QPoint(X2 - FStartX, Y2 - FStartY);
    FStartX = X2;
    FStartY = Y2;
    RebuildFromNodes();
}

bool TImgSelection::PtInControl(int X, int Y) {
    // Handles exist only for the node lasso without floating pixels, and are taken from FCtrRects
    // as the last DrawNodes call left them.
    if (FStyleId != selStyleNodeLasso || FSelBitmap) return false;
    for (size_t i = 0; i < FCtrRects.size(); ++i)
        if (FCtrRects[i].contains(X, Y)) {
            FCurrentCursor = crHandPoint;
            FCurrentCtrIndex = static_cast<int>(i) + 1;
            return true;
        }
    return false;
}

bool TImgSelection::PtInShape(int X, int Y) {
    if (!FRegion.Contains(X, Y)) return false;
    FCurrentCursor = crSizeAll;
    FCurrentCtrIndex = -1;
    return true;
}

// ---------------------------------------------------------------- painting

void TImgSelection::Draw(TBitmap32* ToBitmap) {
    if (!FSelBitmap) return;
    TBitmap32& target = TargetOf(ToBitmap);
    const QRect box = FRegion.BoundingRect();
    // Placed at the box's corner minus the offsets, the same place FlattenBitmap stamps it.
    target.Draw(box.left() - FSelBitmapOX, box.top() - FSelBitmapOY, *FSelBitmap);
}

QRect TImgSelection::PaintedBounds() const {
    if (!FSelBitmap) return QRect();
    const QRect box = FRegion.BoundingRect();
    return QRect(box.left() - FSelBitmapOX, box.top() - FSelBitmapOY, FSelBitmap->Width(), FSelBitmap->Height());
}

QRect TImgSelection::AntsBounds() const {
    if (FHorzLines.empty() && FVertLines.empty()) return QRect();
    // Both ends of every segment count, and the result is moved by the view offset.
    int l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    for (const auto* v : {&FHorzLines, &FVertLines})
        for (const TLineSeg& s : *v) {
            l = std::min({l, s.x1, s.x2});
            r = std::max({r, s.x1, s.x2});
            t = std::min({t, s.y1, s.y2});
            b = std::max({b, s.y1, s.y2});
        }
    const int ox = FParent ? FParent->OffsetHorz() : 0, oy = FParent ? FParent->OffsetVert() : 0;
    return QRect(QPoint(l + ox, t + oy), QPoint(r + ox, b + oy));
}

QRect TImgSelection::ControlBounds() const {
    QRect r = AntsBounds();
    for (const QRect& c : FCtrRects) r = r.united(c);
    // Widened by one pixel on each side so the repainted area covers the handle frames.
    return r.adjusted(-1, -1, 1, 1);
}

bool TImgSelection::AntsRunning() const { return FTimerAnt && FTimerAnt->isActive(); }

void TImgSelection::AntTick() {
    if (FParent && FParent->Busing()) return;
    // While the parent is busy the ants stand still. Otherwise the phase cycles 0 to 7, matching
    // the pattern's 8-pixel period, and only the ants' area is repainted.
    FTimerAntIndex = FTimerAntIndex >= 7 ? 0 : FTimerAntIndex + 1;
    if (TSelectionHost* host = Host()) {
        const QRect a = AntsBounds();
        if (!a.isEmpty()) host->RepaintControlArea(a);
    }
}

void TImgSelection::DrawAnts(TBitmap32& Layer) {
    const TBitmap32* pat = FParent ? &FParent->AntsPattern() : nullptr;
    const int ox = FParent ? FParent->OffsetHorz() : 0, oy = FParent ? FParent->OffsetVert() : 0;
    const int W = Layer.Width(), H = Layer.Height();
    auto patPixel = [&](int x, int y) -> TColor32 {
        // The pattern tiles every 8 pixels and moves down one row per tick. Without an 8 by 8
        // pattern, the fallback alternates black and white in diagonal bands 4 wide: px 1, py 2
        // gives black and px 2, py 3 white.
        const int px = ((x % 8) + 8) % 8, py = ((y - FTimerAntIndex) % 8 + 8) % 8;
        if (pat && pat->Width() >= 8 && pat->Height() >= 8) return pat->Pixel(px, py) | 0xFF000000u;
        return ((px + py) / 4) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    };
    if (TDeviceOverlay* device = DeviceOverlayOf(Layer)) {
        // One device pixel wide, the pattern kept in view pixels: each
        // segment's view pixels become the device pixels they cover, along
        // the first device row (column) of its view row (column).
        TBitmap32& d = device->Layer();
        const int dw = d.Width(), dh = d.Height();
        for (const TLineSeg& s : FHorzLines) {
            const int y = s.y1, dy = device->ToDevice(y + oy);
            if (dy < 0 || dy >= dh) continue;
            const int x1 = std::max(device->ToDevice(s.x1 + ox), 0);
            // Ending at the device pixel before the next view pixel covers every device pixel of
            // the last view pixel; both ends are clipped to the device layer.
            const int x2 = std::min(device->ToDevice(s.x2 + ox + 1) - 1, dw - 1);
            TColor32* row = d.ScanLine(dy);
            for (int x = x1; x <= x2; ++x) row[x] = patPixel(device->ToView(x) - ox, y);
        }
        for (const TLineSeg& s : FVertLines) {
            const int x = s.x1, dx = device->ToDevice(x + ox);
            if (dx < 0 || dx >= dw) continue;
            const int y1 = std::max(device->ToDevice(s.y1 + oy), 0);
            const int y2 = std::min(device->ToDevice(s.y2 + oy + 1) - 1, dh - 1);
            for (int y = y1; y <= y2; ++y) d.ScanLine(y)[dx] = patPixel(x, device->ToView(y) - oy);
        }
        return;
    }
    for (const TLineSeg& s : FHorzLines) {
        const int y = s.y1, vy = y + oy;
        if (vy < 0 || vy >= H) continue;
        // Segments are clipped to the layer after the view offset is added.
        const int x1 = std::max(s.x1, -ox), x2 = std::min(s.x2, W - 1 - ox);
        TColor32* row = Layer.ScanLine(vy);
        for (int x = x1; x <= x2; ++x) row[x + ox] = patPixel(x, y);
    }
    for (const TLineSeg& s : FVertLines) {
        const int x = s.x1, vx = x + ox;
        if (vx < 0 || vx >= W) continue;
        const int y1 = std::max(s.y1, -oy), y2 = std::min(s.y2, H - 1 - oy);
        for (int y = y1; y <= y2; ++y) Layer.ScanLine(y + oy)[vx] = patPixel(x, y);
    }
}

void TImgSelection::DrawNodes(TBitmap32& Layer) {
    // The handle list is rebuilt on every draw and left empty when no handles are shown.
    FCtrRects.clear();
    if (FStyleId != selStyleNodeLasso || FSelBitmap || (FParent && FParent->Busing())) return;
    // A white square with a black outline; at device resolution when the
    // view offers it.
    TDeviceOverlay* device = DeviceOverlayOf(Layer);
    for (const QPoint& n : FNodePoints) {
        const QPoint v = ViewPoint(n);
        // Each handle is a 6 by 6 square around the node's view point; the same rectangle serves
        // PtInControl.
        const QRect r(v.x() - 3, v.y() - 3, 6, 6);
        FCtrRects.push_back(r);
        if (device) {
            device->PaintGlyph(r, TCtrGlyph::W);
            continue;
        }
        Layer.FillRectS(r, 0xFFFFFFFFu);
        Layer.FrameRectS(r, 0xFF000000u);
    }
}

void TImgSelection::DrawRubberBand(TBitmap32& Layer) {
    const QRect box = FRect.normalized();
    const int n = static_cast<int>(FPoints.size());
    bool show = false;
    switch (FStyleId) {
    // A rectangle band shows once it has area, an ellipse from 3 by 3, and a polygon lasso from
    // three points, or from one point plus the pointer; the wand never shows one.
    case selStyleRect: show = box.width() != 0 && box.height() != 0; break;
    case selStyleEllipse: show = box.width() >= 3 && box.height() >= 3; break;
    case selStylePolyLasso: show = n >= 3 || (n >= 1 && FPointMoved.x() != kNoPointMoved); break;
    case selStyleWand: show = false; break;
    default: show = FPointMoved.x() != kNoPointMoved; break;
    }
    if (!show) return;
    const QPoint tl = ViewPoint(box.topLeft());
    const QPoint br = ViewPoint(QPoint(box.left() + box.width(), box.top() + box.height()));
    // vr is the band's inclusive view rectangle, used to place the size label.
    const QRect vr(tl, QPoint(br.x() - 1, br.y() - 1));
    {
        // One target pixel wide: a device pixel where the view offers them.
        TMarkPainter m(Layer);
        QPainter& p = m.Painter();
        p.setBrush(Qt::NoBrush);
        // Dashes of black on white stay visible over any picture; they keep
        // their length in view pixels.
        const double dash = m.Length(4);
        // Each shape is drawn twice: solid white first, then black dashes on top.
        auto stroke = [&](const std::function<void()>& Draw) {
            p.setPen(QPen(QColor(255, 255, 255), 1.0));
            Draw();
            QPen pen(QColor(0, 0, 0), 1.0, Qt::CustomDashLine);
            pen.setDashPattern({dash, dash});
            p.setPen(pen);
            Draw();
        };
        // The band's box in target pixels, as drawRect and drawEllipse take
        // it (the pen inside the right and bottom edge).
        const QRect tr = m.Rect(QRect(tl, br));
        const QRect band(tr.topLeft(), QSize(tr.width() - 1, tr.height() - 1));
        std::vector<QPoint> pts;
        for (const QPoint& q : FPoints) pts.push_back(m.At(ViewPoint(q)));
        switch (FStyleId) {
        case selStyleRect: stroke([&] { p.drawRect(band); }); break;
        case selStyleEllipse: stroke([&] { p.drawEllipse(band); }); break;
        case selStyleLasso:
        case selStyleNodeLasso:
        case selStylePolyLasso:
            // The moved point is appended so the line follows the pointer to where it is now.
            if (FPointMoved.x() != kNoPointMoved) pts.push_back(m.At(ViewPoint(FPointMoved)));
            stroke([&] { p.drawPolyline(pts.data(), static_cast<int>(pts.size())); });
            break;
        case selStyleRow: {
            const QPoint a = m.At(ViewPoint(QPoint(0, FPointMoved.y())));
            const QPoint b = m.At(ViewPoint(QPoint(FParent ? FParent->ImageSize().width() : 0, FPointMoved.y())));
            stroke([&] { p.drawLine(a, b); });
            break;
        }
        case selStyleColumn: {
            const QPoint a = m.At(ViewPoint(QPoint(FPointMoved.x(), 0)));
            const QPoint b = m.At(ViewPoint(QPoint(FPointMoved.x(), FParent ? FParent->ImageSize().height() : 0)));
            stroke([&] { p.drawLine(a, b); });
            break;
        }
        default: break;
        }
    }
    if (FStyleId == selStyleRect || FStyleId == selStyleEllipse) {
        // The size label above the band (below it near the top edge).
        const QString text = QStringLiteral("%1 \u00D7 %2").arg(box.width()).arg(box.height());
        TFont32 font;
        font.Size = 9;
        font.Color = 0xFF000000u;
        Layer.SetFont(font);
        const int tw = Layer.TextWidth(text);
        // The label sits 17 pixels above the band, or 4 pixels inside it when the band's top is
        // within 20 pixels of the layer's top.
        const int y = vr.top() <= 20 ? vr.top() + 4 : vr.top() - 17;
        Layer.FillRectS(vr.left() + 5, y, vr.left() + 10 + tw, y + 14, 0xFFFFFFFFu);
        Layer.Textout(vr.left() + 8, y, text);
    }
}

void TImgSelection::DrawControlPoint(TBitmap32* ToBitmap) {
    if (!ToBitmap) return;
    // While the selection is being created, only the rubber band is drawn; handles and ants come
    // once it exists.
    if (FCreating) {
        DrawRubberBand(*ToBitmap);
        return;
    }
    DrawNodes(*ToBitmap);
    DrawAnts(*ToBitmap);
    // Timers need the event loop of an application.
    if (FTimerAnt && !FTimerAnt->isActive() && !FRegion.IsEmpty() && QCoreApplication::instance()) FTimerAnt->start();
}

// ---------------------------------------------------------------- rows

namespace {

QString PointsText(const std::vector<QPoint>& P) {
    QString s;
    s.reserve(static_cast<qsizetype>(P.size()) * 10);
    for (size_t i = 0; i < P.size(); ++i) {
        // Points become x.y pairs joined by dots, so 1,2 and 3,4 give 1.2.3.4.
        if (i) s += u'.';
        s += QString::number(P[i].x());
        s += u'.';
        s += QString::number(P[i].y());
    }
    return s;
}

// Pairs of integers within the coordinate limit; false for anything else.
bool ParsePoints(const QString& S, std::vector<QPoint>& Out, size_t MaxCount) {
    Out.clear();
    // An empty text is a valid empty list.
    if (S.isEmpty()) return true;
    const qsizetype dots = S.count(u'.');
    // Counts are checked before parsing: an odd value count or more than MaxCount points fails,
    // and any bad value clears the output.
    if ((dots + 1) % 2 != 0 || size_t((dots + 1) / 2) > MaxCount) return false;
    Out.reserve(size_t((dots + 1) / 2));
    qsizetype pos = 0;
    int v[2], n = 0;
    while (pos <= S.size()) {
        qsizetype end = S.indexOf(u'.', pos);
        if (end < 0) end = S.size();
        bool ok = false;
        const int x = QStringView(S).mid(pos, end - pos).toInt(&ok);
        if (!ok || x < -MaxCoordinate || x > MaxCoordinate) {
            Out.clear();
            return false;
        }
        v[n++] = x;
        if (n == 2) {
            Out.emplace_back(v[0], v[1]);
            n = 0;
        }
        pos = end + 1;
    }
    return true;
}

} // namespace

void WriteSelectionCells(const TImgShape& Shape, TRow& Row) {
    const auto* s = dynamic_cast<const TImgSelection*>(&Shape);
    if (!s) return;
    while (Row.ItemCount() <= SelCell::FeatherAmount) Row.AddItem(QString());
    SetRowText(Row, SelCell::Region, s->GetRegionString());
    // Flags are written as -1 for true and 0 for false.
    SetRowText(Row, SelCell::Lifted, s->SelBitmapExists() ? QStringLiteral("-1") : QStringLiteral("0"));
    SetRowText(Row, SelCell::AliasPoints, PointsText(s->AliasPoints()));
    SetRowText(Row, SelCell::NodePoints, PointsText(s->NodePoints()));
    SetRowText(Row, SelCell::NodeAntialiasing, s->NodeAntialiasing() ? QStringLiteral("-1") : QStringLiteral("0"));
    SetRowInt(Row, SelCell::SelBitmapOX, s->SelBitmapOX());
    SetRowInt(Row, SelCell::SelBitmapOY, s->SelBitmapOY());
    SetRowInt(Row, SelCell::FeatherAmount, s->FeatherAmount());
}

bool ReadSelectionCells(const TRow& Row, TImgShape& Shape) {
    auto* s = dynamic_cast<TImgSelection*>(&Shape);
    if (!s) return false;
    s->SetCreating(false);
    TRegion r;
    // A region text that does not parse leaves the shape's region unchanged, and r then holds no
    // rectangles.
    if (ParseRegionString(RowText(Row, SelCell::Region), r)) s->SetRegion(r);
    std::vector<QPoint> pts;
    // An edge list never holds more points than four per rectangle.
    const size_t maxPts = size_t(std::max(r.RectCount(), 1)) * 8;
    if (ParsePoints(RowText(Row, SelCell::AliasPoints), pts, maxPts)) s->SetAliasPoints(pts);
    // A list that fails to parse is not applied, so the shape keeps its previous points.
    if (ParsePoints(RowText(Row, SelCell::NodePoints), pts, 1'000'000)) s->SetNodePoints(pts);
    s->SetNodeAntialiasing(RowInt(Row, SelCell::NodeAntialiasing) != 0);
    s->SetFeatherAmount(RowInt(Row, SelCell::FeatherAmount));
    s->CalcRect();
    // A freshly loaded selection does not report changed pixels.
    s->SetBitmapChanged(false);
    return true;
}

void SelectionDragged(TImgShape& Shape, const TImageShapeHost* Host, int X1, int Y1, int X2, int Y2) {
    auto* s = dynamic_cast<TImgSelection*>(&Shape);
    if (!s) return;
    const int st = s->StyleId();
    if (st == selStyleRect || st == selStyleEllipse) {
        // Rectangle and ellipse selections take the box spanned by the press point and the current
        // point.
        s->SetSRect(RectOfSides(std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)));
        return;
    }
    if (st == selStyleRow || st == selStyleColumn) {
        s->SetPointMoved(QPoint(X2, Y2));
        return;
    }
    QPoint p(X2, Y2);
    const auto* host = Host ? dynamic_cast<const TSelectionHost*>(Host) : nullptr;
    // Without a selection host, the button counts as down.
    const bool down = host ? host->LeftButtonDown() : true;
    // With Shift held, polygon lasso segments and node lasso moves with the button up snap to
    // horizontal or vertical from X1, Y1, following the larger movement: 10,10 to 13,30 gives
    // 10,30.
    if (Host && Host->PressSht() && (st == selStylePolyLasso || (st == selStyleNodeLasso && !down)) &&
        !s->Points().empty()) {
        p = std::abs(X2 - X1) < std::abs(Y2 - Y1) ? QPoint(X1, Y2) : QPoint(X2, Y1);
    }
    s->SetPointMoved(p);
    // Freehand lassos, and the node lasso while the button is down, record every position.
    if (st == selStyleLasso || (st == selStyleNodeLasso && down)) s->AddNewPoint(p.x(), p.y());
    if (!s->Points().empty()) {
        // The rubber-band box grows to cover all points and the current position.
        QRect b = PointsBounds(s->Points().data(), static_cast<int>(s->Points().size()));
        s->SetSRect(b.united(QRect(p, QSize(1, 1))));
    }
}

} // namespace varnoti
