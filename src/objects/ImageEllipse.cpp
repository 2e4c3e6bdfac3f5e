/*
 * Builds, paints and hit-tests an ellipse, open arc, chord or pie; the last three are bounded by
 * two style points stored as ratios of the box. CalcPoints places each point on the outline from
 * its ratios, AdjustShape rewrites the ratios when a style point is dragged, and BuildPath turns
 * the points' angles around FCenterPoint into a Qt arc. Draw refreshes the flattened hit outlines
 * when the shape changed and paints through the cache; PtInShape tests against those outlines,
 * building them on demand. MoveShape and OffsetShape translate the outlines so they follow the
 * shape without being rebuilt.
 */
#include "objects/ImageEllipse.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace varnoti {

namespace {
constexpr double kPi = 3.14159265358979323846;

// The parametric angle (degrees, clockwise on screen) of the point of a
// w x h ellipse that lies in direction Angle from its centre.
double ParamAngle(double Angle, double W, double H) {
    const double a = Angle * kPi / 180.0;
    // A degenerate box returns the direction angle unchanged.
    if (W <= 0 || H <= 0) return Angle;
    // Dividing sine and cosine by the half-axes maps the direction onto the circle the ellipse is
    // stretched from: Angle 45 on W 200, H 100 gives atan2(0.0141, 0.0071), about 63.4 degrees.
    double t = std::atan2(std::sin(a) / (H / 2), std::cos(a) / (W / 2)) * 180.0 / kPi;
    // Results are kept in 0..360.
    if (t < 0) t += 360.0;
    return t;
}

// Each polygon that contains the point flips the result, matching the odd-even fill rule the paths
// use, so holes count as outside.
bool InsidePolygons(const std::vector<QPolygonF>& Polys, const QPointF& P) {
    bool in = false;
    for (const QPolygonF& poly : Polys)
        if (PtInPolygon(P, poly.constData(), static_cast<int>(poly.size()))) in = !in;
    return in;
}
} // namespace

TImgEllipse::TImgEllipse(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap)
    : TImgStylePointShape(AOwner, ShapeId, ABitmap) {
    FShapeType = shEllipse;
    SetControlMode(3);
}

void TImgEllipse::InitPoints(bool) {
    // Styles 1..3 start both points at 85% of the width with RY below 0.5, so both lie on the
    // upper half of the outline.
    if (FStyleId >= 1 && FStyleId <= 3) SetPointRatios({0.85f, 0.35f}, {0.85f, 0.03f});
    else SetPointRatios({}, {});
}

void TImgEllipse::CalcPoints(bool) {
    // The ratio arrays are resized when the point count changed.
    if (static_cast<int>(FPointsRX.size()) != FPointsCount) ResizeStyleArrays(FPointsCount);
    const int w = Width(), h = Height();
    for (size_t i = 0; i < FPoints.size(); ++i) {
        const int x = Round(w * double(FPointsRX[i]));
        // RY only picks the half: 0.5 or more places the point on the lower half (y grows
        // downward), less on the upper, so every point lands on the outline at column x.
        const double hh = EllipseHalfHeight(w, h, x - w / 2.0);
        const int y = FPointsRY[i] >= 0.5f ? Trunc(h / 2 + hh) : Trunc(h / 2 - hh);
        FPoints[i] = QPoint(Left() + x, Top() + y);
    }
}

void TImgEllipse::AdjustShape(int X1, int Y1, int X2, int Y2) {
    TImgShape::AdjustShape(X1, Y1, X2, Y2);
    SquareLock();
    // Control indices from 9 upward address style points; lower ones are the box handles handled
    // by the base class.
    const int k = FCurrentCtrIndex - 9;
    if (k >= 0 && k < static_cast<int>(FPoints.size()) && Width() > 0 && Height() > 0) {
        const QPoint q = DraggedStylePoint(X1, Y1, X2, Y2);
        const size_t i = static_cast<size_t>(k);
        FPointsRX[i] = static_cast<float>(q.x() - Left()) / static_cast<float>(Width());
        FPointsRY[i] = static_cast<float>(q.y() - Top()) / static_cast<float>(Height());
        ClampSingle(FPointsRX[i], 1.0f, 0.0f);
        ClampSingle(FPointsRY[i], 1.0f, 0.0f);
    }
    // Recomputed so a dragged point snaps back onto the outline at its new column.
    CalcPoints(true);
}

void TImgEllipse::ArcAngles(double& Start, double& Sweep) const {
    Start = 0;
    Sweep = 0;
    if (FPoints.size() < 2) return;
    const double a0 = PointAngle(FPoints[0].x(), FPoints[0].y(), FCenterPoint.x(), FCenterPoint.y());
    const double a1 = PointAngle(FPoints[1].x(), FPoints[1].y(), FCenterPoint.x(), FCenterPoint.y());
    Start = a0;
    // Sweep runs clockwise from point 0 to point 1 and wraps past 360: a0 300, a1 30 gives 90;
    // equal angles give 0.
    Sweep = a0 <= a1 ? a1 - a0 : 360.0 - (a0 - a1);
}

QPainterPath TImgEllipse::BuildPath() const {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const QRectF box(Left(), Top(), Width(), Height());
    // Style 0, any other style outside 1..3, or fewer than two points paints the full ellipse.
    if (FStyleId < 1 || FStyleId > 3 || FPoints.size() < 2) {
        path.addEllipse(box);
        return path;
    }
    double start = 0, sweep = 0;
    ArcAngles(start, sweep);
    if (sweep == 0) return path; // both ends at one angle: no arc, no closing lines
    // Qt measures arcs by the parametric angle, counter-clockwise.
    const double t0 = ParamAngle(start, box.width(), box.height());
    double t1 = ParamAngle(start + sweep, box.width(), box.height());
    // The parametric sweep is forced positive; a screen sweep of 360 or more becomes a full turn.
    double ps = t1 - t0;
    while (ps <= 0) ps += 360.0;
    if (sweep >= 360.0) ps = 360.0;
    // Angles are negated because Qt counts counter-clockwise while these angles run clockwise on
    // screen.
    path.arcMoveTo(box, -t0);
    path.arcTo(box, -t0, -ps);
    // A chord (style 2) closes with a straight line back to the first point, a pie (style 3) goes
    // through the centre; style 1 stays open.
    if (FStyleId == 2) {
        path.lineTo(QPointF(FPoints[0]));
    } else if (FStyleId == 3) {
        path.lineTo(FCenterPoint);
        path.lineTo(QPointF(FPoints[0]));
    }
    return path;
}

void TImgEllipse::StoreHitOutlines(const QPainterPath& Path) {
    FPathPointsW.clear();
    // A stroke outline is kept only for an outlined figure without fill, widened with a pen of at
    // least 1 pixel and a dash style clamped to 0..4.
    if (FIsOutline && !FIsFill) {
        TPen32 pen(Color32(FColor), std::max(FOutWidth, 1), static_cast<TDashStyle>(std::clamp(FPenStyle, 0, 4)));
        const QList<QPolygonF> w = WidenPath(Path, pen).toFillPolygons();
        FPathPointsW.assign(w.begin(), w.end());
    }
    // The figure's own outline is stored in every case.
    const QList<QPolygonF> f = Path.toFillPolygons();
    FPathPoints.assign(f.begin(), f.end());
}

void TImgEllipse::Draw(TBitmap32* ToBitmap) {
    TBitmap32& target = TargetOf(ToBitmap);
    // Missing style points are recreated before painting an arc style.
    if (FPoints.size() < 2 && FStyleId >= 1 && FStyleId <= 3) InitPoints(false);
    // Hit outlines are rebuilt only when the shape changed and draw mode is 0.
    if (FChanged2 && FDrawMode2 == 0) StoreHitOutlines(BuildPath());
    DrawThroughCache(target, [&](TBitmap32& t) { PaintClosedPath(t, BuildPath(), true); });
}

bool TImgEllipse::PtInShape(int X, int Y) {
    // The test point is turned back by the shape's angle into the unrotated frame the outlines are
    // built in.
    const QPoint p = RotatePoint(FCenterPoint, QPoint(X, Y), -FAngle);
    // The box test allows half the pen width on each side.
    const int hw = FOutWidth / 2;
    if (!(p.x() >= Left() - hw && p.x() < Right() + hw && p.y() >= Top() - hw && p.y() < Bottom() + hw))
        return false;
    // Not painted yet (or never with these settings): build the outlines now.
    const bool filled = FIsFill || FGradientMode >= 0;
    // A gradient counts as a fill, so such a shape is hit anywhere inside its figure.
    if (FPathPoints.empty() || (!filled && FPathPointsW.empty() && FIsOutline)) StoreHitOutlines(BuildPath());
    // Filled shapes are tested against the figure, unfilled ones only against the widened stroke.
    const bool hit = InsidePolygons(filled ? FPathPoints : FPathPointsW, QPointF(p));
    if (hit) {
        FCurrentCursor = crSizeAll;
        FCurrentCtrIndex = -1;
    }
    return hit;
}

void TImgEllipse::MoveShape(int X1, int Y1, int X2, int Y2) {
    // The delta is taken from the last drag point, or from X1, Y1 on the first step, before the
    // base move runs.
    const int dx = X2 - (FStartX == kNoStart ? X1 : FStartX);
    const int dy = Y2 - (FStartY == kNoStart ? Y1 : FStartY);
    TImgStylePointShape::MoveShape(X1, Y1, X2, Y2);
    for (QPolygonF& poly : FPathPoints) poly.translate(dx, dy);
    for (QPolygonF& poly : FPathPointsW) poly.translate(dx, dy);
}

void TImgEllipse::OffsetShape(int DX, int DY) {
    TImgStylePointShape::OffsetShape(DX, DY);
    // The outlines are shifted instead of rebuilt.
    for (QPolygonF& poly : FPathPoints) poly.translate(DX, DY);
    for (QPolygonF& poly : FPathPointsW) poly.translate(DX, DY);
}

} // namespace varnoti
