/*
 * Builds and hit-tests a box shape whose outline depends on FStyleId: plain and rounded boxes, an
 * ellipse, chamfered octagons, parallelograms and trapezoids. Style points are stored as ratios of
 * the box (InitPoints, AdjustShape, ClampRatios) and turned into image points by CalcPoints.
 * BuildPath reads those points and returns the path; it also refreshes FR, FR2 and FCheckPoints.
 * Draw paints that path, and PtInShape rebuilds it before testing, so the corner sizes and polygon
 * it consults match the current box.
 */
#include "objects/ImageRectangle.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace varnoti {

namespace {
// Number of style points each style needs. BuildPath reinitialises the points when fewer are
// stored, so styles 0 and 2 and unknown ids need none.
int StylePointCount(int Style) {
    switch (Style) {
    case 1: case 8: case 9: case 10: case 11: return 1;
    case 3: case 4: case 5: case 6: case 7: return 2;
    default: return 0;
    }
}

// Adds a box with each corner rounded by a quarter arc in a d x d square
// (top-left, top-right, bottom-right, bottom-left); a size of 0 is a sharp
// corner.
void AddRoundedBox(QPainterPath& P, double l, double t, double r, double b, double dTL, double dTR, double dBR,
                   double dBL) {
    // Arc angles go clockwise on screen: Qt's angles turn the other way.
    if (dTL > 0) {
        // The subpath starts where the top-left arc begins on the left edge, so no stray line is
        // drawn from the box corner to the arc.
        P.arcMoveTo(QRectF(l, t, dTL, dTL), -180);
        P.arcTo(QRectF(l, t, dTL, dTL), -180, -90);
    } else {
        P.moveTo(l, t);
    }
    if (dTR > 0) P.arcTo(QRectF(r - dTR, t, dTR, dTR), -270, -90);
    else P.lineTo(r, t);
    if (dBR > 0) P.arcTo(QRectF(r - dBR, b - dBR, dBR, dBR), 0, -90);
    else P.lineTo(r, b);
    if (dBL > 0) P.arcTo(QRectF(l, b - dBL, dBL, dBL), -90, -90);
    else P.lineTo(l, b);
    P.closeSubpath();
}
} // namespace

TImgRectangle::TImgRectangle(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap)
    : TImgStylePointShape(AOwner, ShapeId, ABitmap) {
    FShapeType = shRectangle;
    SetControlMode(3);
}

void TImgRectangle::StylePointsChanged() {
    // Slots for polygon vertices: 8 for the chamfered styles 3 to 5, 4 for the four-sided styles 8
    // to 11, none otherwise. BuildPath overwrites them with the real vertices.
    const int n = (FStyleId >= 3 && FStyleId <= 5) ? 8 : (FStyleId >= 8 && FStyleId <= 11) ? 4 : 0;
    FCheckPointsCount = n;
    FCheckPoints.assign(static_cast<size_t>(n), QPoint());
}

void TImgRectangle::InitPoints(bool IsDrawStyle) {
    std::vector<float> rx, ry;
    switch (FStyleId) {
    // Ratios are fractions of the width (rx) or height (ry), measured from the box's left or top.
    // With a width of 100 and rx 0.1, style 1's point sits 10 pixels in, and BuildPath doubles
    // that into a 20-pixel corner square.
    case 1: rx = {IsDrawStyle ? 0.16f : 0.1f}; ry = {0.0f}; break;
    // Style 3's first point rides the left edge and its second the top edge. Styles 4 and 6 put
    // their second point at the bottom-left; styles 5 and 7 put it at the top-right.
    case 3: rx = {0.0f, 0.12f}; ry = {0.12f, 0.0f}; break;
    case 4: rx = {0.12f, 0.0f}; ry = {0.0f, 1.0f}; break;
    case 5: rx = {0.12f, 1.0f}; ry = {0.0f, 0.0f}; break;
    case 6: rx = {0.18f, 0.0f}; ry = {0.0f, 1.0f}; break;
    case 7: rx = {0.18f, 1.0f}; ry = {0.0f, 0.0f}; break;
    case 8: case 10: rx = {0.15f}; ry = {0.0f}; break;
    case 9: case 11: rx = {0.15f}; ry = {1.0f}; break;
    default: break;
    }
    SetPointRatios(rx, ry);
}

void TImgRectangle::CalcPoints(bool) {
    // The ratio arrays are resized first when their length disagrees with FPointsCount, so the
    // indexing below stays within them. Example: Left 10, Width 200 and rx 0.12 give x = 10 + 24 =
    // 34.
    if (static_cast<int>(FPointsRX.size()) != FPointsCount) ResizeStyleArrays(FPointsCount);
    for (size_t i = 0; i < FPoints.size(); ++i)
        FPoints[i] = QPoint(Left() + Round(Width() * double(FPointsRX[i])),
                            Top() + Round(Height() * double(FPointsRY[i])));
}

void TImgRectangle::ClampRatios() {
    const int w = Width(), h = Height();
    if (w <= 0 || FPointsRX.empty()) return;
    // Styles whose points set corner or chamfer sizes keep them within half the shorter side. b is
    // that half as a fraction of the width, with integer halving first: w 200 and h 81 give 40 /
    // 200 = 0.2, so the point stays within 40 pixels of its edge.
    if (FStyleId == 1 || (FStyleId >= 4 && FStyleId <= 7)) {
        const float b = static_cast<float>(std::min(w, h) / 2) / static_cast<float>(w);
        ClampSingle(FPointsRX[0], b, 0.0f);
        if (FPointsRX.size() > 1) {
            // A second point measured from the left (styles 4 and 6) gets the same bounds as the
            // first. One measured from the right (styles 5 and 7) is held between 1 - b and 1.
            if (FStyleId == 4 || FStyleId == 6) ClampSingle(FPointsRX[1], b, 0.0f);
            else if (FStyleId == 5 || FStyleId == 7) ClampSingle(FPointsRX[1], 1.0f, 1.0f - b);
        }
    }
}

void TImgRectangle::AdjustShape(int X1, int Y1, int X2, int Y2) {
    TImgShape::AdjustShape(X1, Y1, X2, Y2);
    SquareLock();
    // Control indexes from 9 up are the style points. Any other index only changes the box, after
    // which the ratios are re-clamped to it below.
    const int k = FCurrentCtrIndex - 9;
    if (k >= 0 && k < static_cast<int>(FPoints.size()) && Width() > 0 && Height() > 0) {
        const QPoint q = DraggedStylePoint(X1, Y1, X2, Y2);
        const size_t i = static_cast<size_t>(k);
        // The dragged point is stored as fractions of the box, so it keeps its relative place when
        // the box is resized.
        const float fx = static_cast<float>(q.x() - Left()) / static_cast<float>(Width());
        const float fy = static_cast<float>(q.y() - Top()) / static_cast<float>(Height());
        // Style 3 slides its left-edge point vertically and its top-edge point horizontally, each
        // within the first half of its side. Other styles move only horizontally; the four-sided
        // styles stay within the box.
        if (FStyleId == 3) {
            if (k == 0) {
                FPointsRY[0] = fy;
                ClampSingle(FPointsRY[0], 0.5f, 0.0f);
            } else {
                FPointsRX[1] = fx;
                ClampSingle(FPointsRX[1], 0.5f, 0.0f);
            }
        } else {
            FPointsRX[i] = fx;
            if (FStyleId >= 8 && FStyleId <= 11) ClampSingle(FPointsRX[i], 1.0f, 0.0f);
        }
    }
    // Runs on every drag, so resizing the box also pulls existing points back into range;
    // CalcPoints then moves the image points to match.
    ClampRatios();
    CalcPoints(true);
}

QPainterPath TImgRectangle::BuildPath() {
    if (static_cast<int>(FPoints.size()) < StylePointCount(FStyleId)) InitPoints(false);
    if (FCheckPointsCount != static_cast<int>(FCheckPoints.size()) ||
        FCheckPointsCount != ((FStyleId >= 3 && FStyleId <= 5) ? 8 : (FStyleId >= 8 && FStyleId <= 11) ? 4 : 0))
        StylePointsChanged();
    // For an outline, the right and bottom sides move in to the last covered pixel column and row:
    // Left 10 and Width 50 give r = 59, or 60 when filled.
    const bool shrink = FIsOutline && Width() > 1 && Height() > 1;
    const int l = Left(), t = Top();
    const int r = l + (shrink ? Width() - 1 : Width());
    const int b = t + (shrink ? Height() - 1 : Height());
    const int bw = r - l, bh = b - t;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    // Style points at the far side of the box sit one pixel beyond the
    // outline box; keeping them inside avoids spikes on the outline.
    auto inside = [&](QPoint p) { return QPoint(std::clamp(p.x(), l, r), std::clamp(p.y(), t, b)); };
    const QPoint p0 = inside(FPoints.size() > 0 ? FPoints[0] : QPoint(l, t));
    const QPoint p1 = inside(FPoints.size() > 1 ? FPoints[1] : QPoint(l, t));
    // Caps a corner size at the box's shorter side and at zero below, so a point dragged outside
    // cannot produce an oversized or negative arc.
    auto limit = [&](int d) { return std::max(0, std::min({d, bw, bh})); };
    // Polygon styles record their vertices in FCheckPoints, which PtInShape later tests against,
    // and add them to the path as one closed subpath.
    auto polygon = [&](std::initializer_list<QPoint> pts) {
        FCheckPoints.assign(pts.begin(), pts.end());
        FCheckPointsCount = static_cast<int>(FCheckPoints.size());
        QPolygonF poly;
        for (const QPoint& p : FCheckPoints) poly << QPointF(p);
        path.addPolygon(poly);
        path.closeSubpath();
    };
    // Reset so that styles without rounded corners leave no stale corner size for
    // RoundedCornerHit.
    FR = 0;
    FR2 = 0;
    switch (FStyleId) {
    case 1: {
        // The point's distance from the left edge is the corner radius, doubled into the arc
        // square's size. A point 10 pixels in gives four 20 by 20 quarter arcs; at 0 the box is
        // drawn with square corners.
        const int d = limit(2 * (p0.x() - l));
        FR = d;
        FR2 = d;
        if (d == 0) path.addRect(QRectF(l, t, bw, bh));
        else AddRoundedBox(path, l, t, r, b, d, d, d, d);
        break;
    }
    case 2:
        path.addEllipse(QRectF(l, t, bw, bh));
        break;
    // Style 6 rounds both top corners by p0 and both bottom corners by p1.
    case 6:
        FR = limit(2 * (p0.x() - l));
        FR2 = limit(2 * (p1.x() - l));
        AddRoundedBox(path, l, t, r, b, FR, FR, FR2, FR2);
        break;
    // Style 7 pairs corners diagonally. Top-left and bottom-right come from p0's distance to the
    // left edge; top-right and bottom-left come from p1's distance to the right edge.
    case 7:
        FR = limit(2 * (p0.x() - l));
        FR2 = limit(2 * (r - p1.x()));
        AddRoundedBox(path, l, t, r, b, FR, FR2, FR, FR2);
        break;
    case 3:
        // An octagon symmetric about the centre: p0 sets the cut on the left and right edges and
        // p1 the cut on the top and bottom, mirrored through l + r - x and t + b - y. With l 0, r
        // 100 and p1.x 12, the top edge runs from 12 to 88.
        polygon({p0, p1, QPoint(l + r - p1.x(), t), QPoint(r, p0.y()), QPoint(r, t + b - p0.y()),
                 QPoint(l + r - p1.x(), b), QPoint(p1.x(), b), QPoint(l, t + b - p0.y())});
        break;
    // Style 4 chamfers both top corners by p0's offset a and both bottom corners by p1's offset c.
    // Style 5 cuts the top-left and bottom-right corners by a and the other two by p1's distance
    // from the right.
    case 4: {
        const int a = p0.x() - l, c = p1.x() - l;
        polygon({QPoint(l, t + a), QPoint(p0.x(), t), QPoint(r - a, t), QPoint(r, t + a), QPoint(r, b - c),
                 QPoint(r - c, b), QPoint(p1.x(), b), QPoint(l, b - c)});
        break;
    }
    case 5: {
        const int a = p0.x() - l, c = r - p1.x();
        polygon({QPoint(l, t + a), QPoint(p0.x(), t), QPoint(p1.x(), t), QPoint(r, t + c), QPoint(r, b - a),
                 QPoint(r - a, b), QPoint(l + c, b), QPoint(l, b - c)});
        break;
    }
    // Styles 8 and 9 are parallelograms whose top edge (8) or bottom edge (9) is shifted right by
    // a. Styles 10 and 11 are trapezoids narrowed by a at each end of the top (10) or of the
    // bottom (11).
    case 8: {
        const int a = p0.x() - l;
        polygon({QPoint(l, b), QPoint(p0.x(), t), QPoint(r, t), QPoint(r - a, b)});
        break;
    }
    case 9: {
        const int a = p0.x() - l;
        polygon({QPoint(p0.x(), b), QPoint(l, t), QPoint(r - a, t), QPoint(r, b)});
        break;
    }
    case 10: {
        const int a = p0.x() - l;
        polygon({QPoint(l, b), QPoint(p0.x(), t), QPoint(r - a, t), QPoint(r, b)});
        break;
    }
    case 11: {
        const int a = p0.x() - l;
        polygon({QPoint(p0.x(), b), QPoint(l, t), QPoint(r, t), QPoint(r - a, b)});
        break;
    }
    default:
        // Style 0 and any unknown id draw the plain box.
        path.addRect(QRectF(l, t, bw, bh));
        break;
    }
    return path;
}

void TImgRectangle::Draw(TBitmap32* ToBitmap) {
    TBitmap32& target = TargetOf(ToBitmap);
    // Style ids of 0 or below are drawn without antialiasing while unrotated, where the path is an
    // axis-aligned box.
    const bool aa = FAntialias && (FStyleId > 0 || FAngle != 0);
    DrawThroughCache(target, [&](TBitmap32& t) { PaintClosedPath(t, BuildPath(), aa); });
}

bool TImgRectangle::RoundedCornerHit(const QPoint& P, bool Filled, int& Result) const {
    // FR and FR2 are arc square sizes from BuildPath, halved here into radii. The assignments
    // below follow AddRoundedBox's corner order for styles 6 and 7.
    const int h = FR / 2, h2 = FR2 / 2;
    int rTL = h, rTR = h, rBR = h, rBL = h;
    if (FStyleId == 6) { rBR = h2; rBL = h2; }
    if (FStyleId == 7) { rTR = h2; rBL = h2; }
    const int l = Left(), t = Top(), r = Right(), b = Bottom();
    struct TCorner { int x0, y0, x1, y1; double cx, cy; int rad; };
    const TCorner corners[4] = {
        {l, t, l + rTL, t + rTL, double(l + rTL), double(t + rTL), rTL},
        {r - rTR, t, r, t + rTR, double(r - rTR), double(t + rTR), rTR},
        {r - rBR, b - rBR, r, b, double(r - rBR), double(b - rBR), rBR},
        {l, b - rBL, l + rBL, b, double(l + rBL), double(b - rBL), rBL},
    };
    const int hw = FOutWidth / 2;
    // A point inside a corner's square is judged by its distance to the arc centre, where hw is
    // half FOutWidth. With radius 10 and FOutWidth 4, an outline hit needs a distance from 7 to
    // 13, and a filled hit at most 13. Returning true means the corner decided the test; false
    // lets the caller apply the straight-edge rule.
    for (const TCorner& c : corners) {
        if (c.rad <= 0) continue;
        if (P.x() >= c.x0 && P.x() < c.x1 && P.y() >= c.y0 && P.y() < c.y1) {
            const double d = PointDistance(QPointF(P), QPointF(c.cx, c.cy));
            if (Filled) Result = d <= hw + c.rad + 1;
            else Result = d >= c.rad - hw - 1 && d <= hw + c.rad + 1;
            return true;
        }
    }
    return false;
}

bool TImgRectangle::PtInShape(int X, int Y) {
    // The point is turned back by the shape's angle around its centre, so every test below works
    // on the unrotated box.
    const QPoint p = RotatePoint(FCenterPoint, QPoint(X, Y), -FAngle);
    const int hw = FOutWidth / 2;
    // The box is widened by half the outline width on every side; a point outside it misses for
    // every style.
    const int l = Left() - hw, t = Top() - hw, r = Right() + hw, b = Bottom() + hw;
    if (!(p.x() >= l && p.x() < r && p.y() >= t && p.y() < b)) return false;
    // A gradient (mode 0 or above) counts as a fill, so the interior is hit too.
    const bool filled = FIsFill || FGradientMode >= 0;
    // The corner sizes and the polygon follow the current box and points.
    BuildPath();
    // For an unfilled straight-sided box, a hit must lie within FOutWidth + 1 of an edge of the
    // widened box. For a filled one, being inside the widened box is enough.
    auto boxRule = [&]() {
        if (filled) return true;
        const QPointF q(p);
        const QPointF c[4] = {QPointF(l, t), QPointF(r, t), QPointF(r, b), QPointF(l, b)};
        for (int i = 0; i < 4; ++i)
            if (DistanceToSegment(c[i], c[(i + 1) % 4], q) <= FOutWidth + 1) return true;
        return false;
    };
    bool hit = false;
    switch (FStyleId) {
    case 1: case 6: case 7: {
        int res = 0;
        hit = RoundedCornerHit(p, filled, res) ? res != 0 : boxRule();
        break;
    }
    case 2: {
        // The ellipse test uses the normalised value e, which is 1 on the ellipse. Outline hits
        // need e between 0.8 and 1.2, so the centre (e = 0) hits only when filled; a zero width or
        // height never hits.
        const double w2 = Width() / 2.0, h2 = Height() / 2.0;
        if (w2 <= 0 || h2 <= 0) break;
        const double cx = Left() + w2, cy = Top() + h2;
        const double e = std::pow((p.x() - cx) / w2, 2) + std::pow((p.y() - cy) / h2, 2);
        hit = e < 1.2 && (filled || e > 0.8);
        break;
    }
    case 3: case 4: case 5: case 8: case 9: case 10: case 11: {
        // Polygons use the FCheckPoints that BuildPath just stored, and fewer than three vertices
        // never hit. Outline hits lie within half the outline width plus one of an edge, the
        // closing edge included.
        const int n = static_cast<int>(FCheckPoints.size());
        if (n < 3) break;
        if (filled) {
            hit = PtInPolygon(p, FCheckPoints.data(), n);
        } else {
            for (int i = 0; i < n && !hit; ++i)
                hit = DistanceToSegment(QPointF(FCheckPoints[static_cast<size_t>(i)]),
                                        QPointF(FCheckPoints[static_cast<size_t>((i + 1) % n)]),
                                        QPointF(p)) <= hw + 1;
        }
        break;
    }
    default:
        hit = boxRule();
        break;
    }
    if (hit) {
        // A body hit selects the move cursor and clears the control index, so the following drag
        // moves the shape rather than a handle.
        FCurrentCursor = crSizeAll;
        FCurrentCtrIndex = -1;
    }
    return hit;
}

} // namespace varnoti
