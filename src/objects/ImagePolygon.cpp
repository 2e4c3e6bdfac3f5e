#include "objects/ImagePolygon.h"

#include "base/Numbers.h"
#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace varnoti {

namespace {
constexpr int kMaxWidth = 2000;
constexpr int kFirstAllocation = 2;

// The generated figures of the shape list. The triangle, pentagon,
// heptagon and the three-, four-, five- and eight-pointed stars stand on
// their base with a vertex straight up (270 degrees): the heptagon starts
// at -90 and the five-pointed star at -18 (from 36 and 18 they came out
// turned aside and upside down).
constexpr TPolygonFigure kFigures[] = {
    {8, 3, 30, 0},       // triangle
    {9, 4, 45, 0},       // square
    {2, 5, -18, 0},      // pentagon
    {3, 6, 0, 0},        // hexagon
    {10, 7, -90, 0},     // heptagon
    {11, 8, 45, 0},      // octagon
    {12, 6, 30, 0.25},   // three-pointed star
    {6, 8, 0, 0.4},      // four-pointed star
    {4, 10, -18, 0.4},   // five-pointed star
    {7, 12, 0, 0.4},     // six-pointed star
    {13, 14, 0, 0.4},    // seven-pointed star
    {14, 16, 0, 0.4},    // eight-pointed star
};

bool Finite(const QPointF& P) { return std::isfinite(P.x()) && std::isfinite(P.y()); }
} // namespace

const TPolygonFigure* PolygonFigure(int StyleId) {
    for (const TPolygonFigure& f : kFigures)
        if (f.StyleId == StyleId) return &f;
    return nullptr;
}

TImgPolygon::TImgPolygon(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap) : TImgShape(AOwner, ShapeId, ABitmap) {
    FShapeType = shPolygon;
    SetControlMode(2);
    ClearPoints();
}

// ---------------------------------------------------------------- vertex list

void TImgPolygon::ClearPoints() {
    FPointsAllocatedCount = kFirstAllocation;
    FPoints.assign(static_cast<size_t>(FPointsAllocatedCount), QPoint());
    FPointsCount = 0;
    FPointIndex = -1;
    FPointAddToIndex = -1;
}

void TImgPolygon::AddNewPoint(int X, int Y) {
    if (FPointsCount >= MaxPolygonPoints) return;
    if (FPointsCount > 0 && FPoints[size_t(FPointsCount - 1)] == QPoint(X, Y)) return;
    if (FPointsCount >= FPointsAllocatedCount) {
        FPointsAllocatedCount = std::max(kFirstAllocation, FPointsAllocatedCount * 2);
        FPoints.resize(static_cast<size_t>(FPointsAllocatedCount));
    }
    FPoints[size_t(FPointsCount++)] = QPoint(X, Y);
}

void TImgPolygon::SetPointList(const std::vector<QPoint>& P) {
    ClearPoints();
    const size_t n = std::min(P.size(), size_t(MaxPolygonPoints));
    FPointsAllocatedCount = std::max<int>(kFirstAllocation, static_cast<int>(n));
    FPoints.assign(static_cast<size_t>(FPointsAllocatedCount), QPoint());
    std::copy(P.begin(), P.begin() + static_cast<std::ptrdiff_t>(n), FPoints.begin());
    FPointsCount = static_cast<int>(n);
}

void TImgPolygon::AddNodePoint(int X, int Y) {
    if (FPointsCount >= MaxPolygonPoints) return;
    const int after = std::clamp(FPointAddToIndex, -1, FPointsCount - 1);
    if (FPointsCount >= FPointsAllocatedCount) {
        FPointsAllocatedCount = std::max(kFirstAllocation, FPointsAllocatedCount * 2);
        FPoints.resize(static_cast<size_t>(FPointsAllocatedCount));
    }
    const auto at = FPoints.begin() + (after + 1);
    std::move_backward(at, FPoints.begin() + FPointsCount, FPoints.begin() + FPointsCount + 1);
    *at = QPoint(X, Y);
    ++FPointsCount;
    SetPointIndex(after + 1);
    CalcRect();
    FChanged2 = true;
}

bool TImgPolygon::DeleteNodePoint() {
    if (FPointIndex < 0 || FPointIndex >= FPointsCount) {
        SetPointIndex(-1);
        return false;
    }
    std::move(FPoints.begin() + FPointIndex + 1, FPoints.begin() + FPointsCount, FPoints.begin() + FPointIndex);
    --FPointsCount;
    SetPointIndex(-1);
    CalcRect();
    CalcCenterPoint();
    FChanged2 = true;
    return true;
}

void TImgPolygon::SetPointIndex(int V) {
    if (V == FPointIndex) return;
    FPointIndex = V;
    if (!FCreating && !FLoading && FParent) FParent->ShapeStateChanged();
}

void TImgPolygon::SetPointMoved(const QPoint& P) {
    FPointMoved = P;
    FHasPointMoved = true;
}

QString TImgPolygon::GetPoints() const {
    QStringList parts;
    parts.reserve(2 * FPointsCount);
    for (int i = 0; i < FPointsCount; ++i) parts << QString::number(FPoints[size_t(i)].x());
    for (int i = 0; i < FPointsCount; ++i) parts << QString::number(FPoints[size_t(i)].y());
    return parts.join(u'.');
}

bool TImgPolygon::SetPoints(const QString& S) {
    if (S.isEmpty()) return false;
    // Refuse an overlong text before splitting it: each vertex takes at
    // least four characters ("x.y." pairs).
    if (S.size() > qsizetype(MaxPolygonPoints) * 2 * 12) return false;
    const QStringList parts = S.split(u'.');
    if (parts.size() % 2 != 0 || parts.size() / 2 > MaxPolygonPoints) return false;
    const int n = static_cast<int>(parts.size() / 2);
    std::vector<QPoint> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        bool okx = false, oky = false;
        const int x = parts[i].toInt(&okx);
        const int y = parts[i + n].toInt(&oky);
        if (!okx || !oky || std::abs(x) > MaxCoordinate || std::abs(y) > MaxCoordinate) return false;
        pts[size_t(i)] = QPoint(x, y);
    }
    SetPointList(pts);
    return true;
}

// ---------------------------------------------------------------- geometry

QRect TImgPolygon::VertexBounds() const { return PointsBounds(FPoints.data(), FPointsCount); }

void TImgPolygon::CalcRect() {
    if (FStyleId == 1 || FPointsCount == 0) return; // the diamond keeps the box the user sizes
    FRect = VertexBounds();
}

void TImgPolygon::CalcCenterPoint() {
    // A generated figure keeps its centre while a vertex is dragged.
    if (FCreating || IsPointByPointPolygon(FStyleId) || FStyleId == 1 || !PolygonFigure(FStyleId) ||
        !Finite(FCenterPoint))
        TImgShape::CalcCenterPoint();
}

void TImgPolygon::InitPoints(bool) {}

void TImgPolygon::Generate(double R, double r, double S) {
    const TPolygonFigure* f = PolygonFigure(FStyleId);
    if (!f) return;
    if (!Finite(FCenterPoint)) TImgShape::CalcCenterPoint();
    std::vector<QPoint> v(static_cast<size_t>(f->Count));
    const bool star = f->InnerFactor > 0;
    for (int i = 0; i < f->Count; ++i)
        v[size_t(i)] = PolarPoint(FCenterPoint, 360.0 / f->Count * i + S, star && (i % 2) ? r : R);
    SetPointList(v);
}

void TImgPolygon::CalcPoints(bool IsForceCalc) {
    if (IsPointByPointPolygon(FStyleId)) return;
    if (FStyleId == 1) {
        const int cx = Round(FCenterPoint.x()), cy = Round(FCenterPoint.y());
        SetPointList({QPoint(Left(), cy), QPoint(cx, Top()), QPoint(Right(), cy), QPoint(cx, Bottom())});
        return;
    }
    const TPolygonFigure* f = PolygonFigure(FStyleId);
    if (!f) return;
    const bool star = f->InnerFactor > 0;
    if (FCreating || IsForceCalc) {
        const int R = Div(Right() + Bottom() - Left() - Top(), 4);
        Generate(R, Round(R * f->InnerFactor), f->StartAngle);
        FAdjustPending = false;
        return;
    }
    if (!FAdjustPending) return;
    FAdjustPending = false;
    const QPointF c = FCenterPoint;
    const QPointF a(FPointAdjusted);
    double s = PointAngle(a.x(), a.y(), c.x(), c.y());
    double R = PointDistance(c, a), r = R;
    if (star) {
        const int k = FCurrentCtrIndex;
        const QPointF v0 = FPointsCount > 0 ? QPointF(FPoints[0]) : a;
        const QPointF v1 = FPointsCount > 1 ? QPointF(FPoints[1]) : a;
        if (k % 2 != 0) {
            r = PointDistance(c, a);
            R = PointDistance(c, v0);
            s -= 360.0 / f->Count;
        } else {
            R = PointDistance(c, a);
            r = PointDistance(c, v1);
        }
    }
    Generate(R, r, s);
    // The box follows at once, so that what is painted stays inside it.
    FRect = VertexBounds();
}

void TImgPolygon::OffsetShape(int DX, int DY) {
    TImgShape::OffsetShape(DX, DY);
    for (int i = 0; i < FPointsCount; ++i) FPoints[size_t(i)] += QPoint(DX, DY);
    FPointMoved += QPoint(DX, DY);
    FPointAdjusted += QPoint(DX, DY);
}

void TImgPolygon::MoveShape(int X1, int Y1, int X2, int Y2) {
    if (FStartX == kNoStart) FStartX = X1;
    if (FStartY == kNoStart) FStartY = Y1;
    const QPoint d(X2 - FStartX, Y2 - FStartY);
    TImgShape::MoveShape(X1, Y1, X2, Y2);
    for (int i = 0; i < FPointsCount; ++i) FPoints[size_t(i)] += d;
    FPointMoved += d;
    FPointAdjusted += d;
    FStartX = X2;
    FStartY = Y2;
}

// ---------------------------------------------------------------- handles

void TImgPolygon::CalcControlPoints() {
    FVertexCtrPoints.clear();
    FCtrRects.clear();
    if (!FSelected) return;
    constexpr int s = 3; // half the handle glyph
    FVertexCtrPoints.resize(size_t(FPointsCount));
    FCtrRects.resize(size_t(FPointsCount));
    for (int i = 0; i < FPointsCount; ++i) {
        const QPoint p = ViewPoint(FPoints[size_t(i)]);
        FVertexCtrPoints[size_t(i)] = p;
        FCtrRects[size_t(i)] = RectOfSides(p.x() - s, p.y() - s, p.x() + s, p.y() + s);
    }
}

void TImgPolygon::DrawControlPoint(TBitmap32* ToBitmap) {
    if (!FSelected) return;
    CalcControlPoints();
    TBitmap32* to = ToBitmap ? ToBitmap : FBitmap;
    if (!to) return;
    const bool free = IsPointByPointPolygon(FStyleId);
    for (int i = 0; i < FPointsCount; ++i) {
        const QRect& r = FCtrRects[size_t(i)];
        // Handles far outside the layer are not painted.
        if (RectRight(r) + 8 < 0 || RectBottom(r) + 8 < 0 || r.x() > to->Width() || r.y() > to->Height()) continue;
        PaintGlyph(*to, r, free && i == FPointIndex ? TCtrGlyph::G : TCtrGlyph::Y);
    }
}

bool TImgPolygon::PtInControl(int X, int Y) {
    FCurrentCtrIndex = -1;
    if (!FSelected) return false;
    if (FCtrRects.size() != size_t(FPointsCount)) CalcControlPoints();
    for (int i = 0; i < static_cast<int>(FCtrRects.size()); ++i) {
        const QRect& r = FCtrRects[size_t(i)];
        if (X >= RectLeft(r) && X < RectRight(r) && Y >= RectTop(r) && Y < RectBottom(r)) {
            FCurrentCtrIndex = i;
            if (FStyleId == 1) FCurrentCursor = (i == 0 || i == 2) ? crSizeWE : crSizeNS;
            else FCurrentCursor = crHandPoint;
            return true;
        }
    }
    return false;
}

QRect TImgPolygon::ControlBounds() const {
    if (!FSelected) return QRect();
    QRect area;
    for (const QRect& r : FCtrRects) area |= r.adjusted(-2, -2, 2, 2);
    return area;
}

void TImgPolygon::Click() {
    TImgShape::Click();
    const int k = FCurrentCtrIndex;
    if (k < 0 || k >= FPointsCount) return;
    if (FStyleId == 1) {
        FStartX = k == 0 ? Left() : k == 2 ? Right() : 0;
        FStartY = k == 1 ? Top() : k == 3 ? Bottom() : 0;
    } else {
        FStartX = FPoints[size_t(k)].x();
        FStartY = FPoints[size_t(k)].y();
    }
    SetPointIndex(IsPointByPointPolygon(FStyleId) ? k : -1);
}

void TImgPolygon::AdjustShape(int X1, int Y1, int X2, int Y2) {
    const int k = FCurrentCtrIndex;
    if (k < 0 || k >= FPointsCount) return;
    const int x = FStartX + X2 - X1, y = FStartY + Y2 - Y1;
    if (FStyleId == 1) {
        int l = Left(), t = Top(), r = Right(), b = Bottom();
        // The dragged edge stops at FMinSize from the opposite one.
        switch (k) {
        case 0: l = std::min(x, r - FMinSize); break;
        case 1: t = std::min(y, b - FMinSize); break;
        case 2: r = std::max(x, l + FMinSize); break;
        default: b = std::max(y, t + FMinSize); break;
        }
        SetSRect(RectOfSides(l, t, r, b));
        return;
    }
    FPoints[size_t(k)] = QPoint(x, y);
    FPointAdjusted = QPoint(x, y);
    if (PolygonFigure(FStyleId)) FAdjustPending = true;
    else FRect = VertexBounds();
}

void TImgPolygon::UnSelect() {
    TImgShape::UnSelect();
    FPointAdding = false;
    SetPointIndex(-1);
}

// ---------------------------------------------------------------- hit tests

int TImgPolygon::HitTolerance() const { return Div(std::clamp(FOutWidth, 0, kMaxWidth), 2) + 1; }

bool TImgPolygon::PtInShape(int X, int Y) {
    if (FPointsCount == 0) return false;
    const int t = HitTolerance();
    // The box of the vertices has no extent across a straight line (and
    // leaves out the last row and column of vertices): the test box is
    // widened by the hit distance on every side, so that a horizontal or
    // vertical figure can still be hit on its outline.
    const QRect box = FRect.adjusted(-t, -t, t + 1, t + 1);
    if (!(X >= RectLeft(box) && X < RectRight(box) && Y >= RectTop(box) && Y < RectBottom(box))) return false;
    const QPoint p(X, Y);
    const QPointF pf(p);
    bool hit = false;
    const bool filled = FIsFill || FGradientMode >= 0;
    if (filled && FPointsCount >= 3) hit = PtInPolygon(p, FPoints.data(), FPointsCount);
    if (!hit) {
        if (FPointsCount == 1) hit = PointDistance(pf, QPointF(FPoints[0])) <= t;
        const int edges = IsOpen() ? FPointsCount - 1 : FPointsCount;
        for (int i = 0; i < edges && !hit; ++i) {
            const QPointF a(FPoints[size_t(i)]), b(FPoints[size_t((i + 1) % FPointsCount)]);
            hit = DistanceToSegment(a, b, pf) <= t;
        }
    }
    if (hit) {
        FCurrentCtrIndex = -1;
        FCurrentCursor = crSizeAll;
    }
    return hit;
}

bool TImgPolygon::PtInPath(int X, int Y) {
    if (FPointsCount < 2) return false;
    const QRect box = FRect.adjusted(-10, -10, 10, 10);
    if (!(X >= RectLeft(box) && X < RectRight(box) && Y >= RectTop(box) && Y < RectBottom(box))) return false;
    const double t = Div(std::clamp(FOutWidth, 0, kMaxWidth), 2) + 3;
    const QPointF p(X, Y);
    const int edges = IsOpen() ? FPointsCount - 1 : FPointsCount;
    for (int i = 0; i < edges; ++i) {
        const QPointF a(FPoints[size_t(i)]), b(FPoints[size_t((i + 1) % FPointsCount)]);
        if (DistanceToSegment(a, b, p) <= t) {
            FPointAddToIndex = i;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- painting

QPainterPath TImgPolygon::BuildPath() const {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (FPointsCount == 0) return path;
    path.moveTo(QPointF(FPoints[0]));
    for (int i = 1; i < FPointsCount; ++i) path.lineTo(QPointF(FPoints[size_t(i)]));
    if (!IsOpen()) path.closeSubpath();
    return path;
}

void TImgPolygon::Draw(TBitmap32* ToBitmap) {
    TBitmap32& target = TargetOf(ToBitmap);
    if (FCreating && IsPointByPointPolygon(FStyleId)) {
        // While clicked together: the vertices and the rubber band to the
        // pointer, as lines of the outline pen.
        if (FDrawMode2 != 0 || FPointsCount == 0) return;
        QPolygonF line;
        for (int i = 0; i < FPointsCount; ++i) line << QPointF(FPoints[size_t(i)]);
        if (FHasPointMoved) line << QPointF(FPointMoved);
        if (line.size() < 2) return;
        TPainter32 p(target);
        p.SetAntialias(FAntialias);
        p.SetTransform(FAntialias ? QTransform::fromTranslate(0.5, 0.5) : QTransform());
        const uint8_t alpha = static_cast<uint8_t>(std::clamp(FOpacity, 0, 255));
        TPen32 pen(Color32(FColor, alpha), std::clamp(FOutWidth, 1, kMaxWidth),
                   static_cast<TDashStyle>(std::clamp(FPenStyle, 0, 4)));
        p.DrawLines(line, pen);
        return;
    }
    if (FPointsCount < 2) return;
    DrawThroughCache(target, [&](TBitmap32& t) { PaintClosedPath(t, BuildPath(), FAntialias); });
}

QRect TImgPolygon::PaintedBounds() const {
    QRect area = TImgShape::PaintedBounds();
    // The vertices and the rubber band may lie outside the box while the
    // figure is drawn or a vertex is dragged.
    if (FPointsCount > 0) {
        QRect v = VertexBounds();
        if (FHasPointMoved && FCreating) v |= QRect(FPointMoved, QSize(1, 1));
        const int m = std::clamp(FOutWidth, 0, kMaxWidth) + 4;
        area |= v.adjusted(-m, -m, m + 1, m + 1);
    }
    return area;
}

// ---------------------------------------------------------------- row cells and steps

void WritePolygonCells(const TImgShape& Shape, TRow& Row) {
    const auto* p = dynamic_cast<const TImgPolygon*>(&Shape);
    if (!p) return;
    SetRowText(Row, ObjCell::PolygonPoints, p->GetPoints());
}

bool ReadPolygonCells(const TRow& Row, TImgShape& Shape) {
    auto* pp = dynamic_cast<TImgPolygon*>(&Shape);
    if (!pp) return false;
    TImgPolygon& p = *pp;
    // The centre lies inside the figure's box (a generated figure is drawn
    // around it); one that does not comes from a damaged row.
    const QPointF c = p.CenterPoint();
    const QRect b = p.SRect();
    if (!Finite(c) || c.x() < RectLeft(b) || c.x() > RectRight(b) || c.y() < RectTop(b) || c.y() > RectBottom(b))
        p.TImgShape::CalcCenterPoint();
    const bool ok = p.SetPoints(RowText(Row, ObjCell::PolygonPoints));
    const int style = p.StyleId();
    if (const TPolygonFigure* f = PolygonFigure(style)) {
        // A generated figure needs its own vertex count (the star's drag
        // rule tells outer from inner vertices by their index).
        if (ok && p.PointsCount() == f->Count) return true;
        p.CalcPoints(true);
        return true;
    }
    if (style == 1) {
        if (!ok || p.PointsCount() != 4) p.CalcPoints(true);
        return true;
    }
    if (!ok || p.PointsCount() == 0) {
        // Nothing usable: the corners of the stored box, so that the object
        // can still be seen, hit and deleted.
        p.SetPointList({QPoint(p.Left(), p.Top()), QPoint(p.Right(), p.Top()), QPoint(p.Right(), p.Bottom()),
                        QPoint(p.Left(), p.Bottom())});
        if (b.width() == 0 && b.height() == 0) p.SetPointList({QPoint(p.Left(), p.Top())});
    }
    return true;
}

void PolygonCreated(TImgShape& Shape, const TRow&, bool, const TImageShapeHost*) {
    if (auto* p = dynamic_cast<TImgPolygon*>(&Shape)) p->ClearPoints();
}

void PolygonDragged(TImgShape& Shape, const TImageShapeHost* Host, int X1, int Y1, int X2, int Y2) {
    Shape.SetSRect(RectFromPoints(X1, Y1, X2, Y2));
    auto* p = dynamic_cast<TImgPolygon*>(&Shape);
    if (!p || !IsPointByPointPolygon(p->StyleId())) return;
    if (Host && Host->PressSht()) {
        const bool vertical = std::abs(Y2 - Y1) >= std::abs(X2 - X1);
        if (vertical) X2 = X1;
        else Y2 = Y1;
    }
    p->SetPointMoved(QPoint(X2, Y2));
}

void PolygonFinished(TImgShape& Shape, const TImageShapeHost*) {
    auto* p = dynamic_cast<TImgPolygon*>(&Shape);
    if (!p) return;
    if (IsPointByPointPolygon(p->StyleId())) return;
    // A generated figure keeps the centre it was drawn around: its box is
    // settled from the vertices, and the centre of that box is not the
    // figure's centre (a pentagon's box is lower on top than below).
    p->SetCreating(false);
}

} // namespace varnoti
