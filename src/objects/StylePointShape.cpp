/*
 * Keeps up to two style points in step with the shape's box, each point held as ratios of the box,
 * as an unrotated image point, as that point turned by FAngle about the box centre, and as a view
 * handle with a hit rectangle. Drawing builds the rectangles that PtInControl tests, Click records
 * where a drag on handle 9 + i starts, and moves shift the points along with the box. GetPoints
 * and SetPoints carry the points as row text.
 */
#include "objects/StylePointShape.h"

#include "base/Numbers.h"
#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

#include <QStringList>

namespace varnoti {

// All per-point arrays share one length, so an index names the same point in each. Entries below
// Count keep their values, and the hit rectangles are emptied until the next draw.
void TImgStylePointShape::ResizeStyleArrays(int Count) {
    const size_t n = static_cast<size_t>(Count);
    FPointsCount = Count;
    FPointsRX.resize(n, 0.0f);
    FPointsRY.resize(n, 0.0f);
    FPoints.resize(n);
    FStylePointsA.resize(n);
    FStyleCtrPoints.resize(n);
    FStyleCtrRects.assign(n, QRect());
}

void TImgStylePointShape::SetPointRatios(const std::vector<float>& RX, const std::vector<float>& RY) {
    // Takes as many points as the shorter list holds: three X ratios and two Y ratios give two
    // points.
    ResizeStyleArrays(static_cast<int>(std::min(RX.size(), RY.size())));
    for (size_t i = 0; i < FPointsRX.size(); ++i) {
        FPointsRX[i] = RX[i];
        FPointsRY[i] = RY[i];
    }
    CalcPoints(true);
    StylePointsChanged();
}

void TImgStylePointShape::CalcControlPoints() {
    TImgShape::CalcControlPoints();
    if (!FSelected) return;
    const QPointF c(Left() + Width() / 2.0, Top() + Height() / 2.0);
    for (size_t i = 0; i < FPoints.size(); ++i) {
        FStylePointsA[i] = RotatePoint(c, FPoints[i], FAngle);
        FStyleCtrPoints[i] = ViewPoint(FStylePointsA[i]);
    }
}

void TImgStylePointShape::DrawControlPoint(TBitmap32* ToBitmap) {
    TImgShape::DrawControlPoint(ToBitmap);
    if (!FSelected) return;
    TBitmap32* to = ToBitmap ? ToBitmap : FBitmap;
    // The half-size comes from the parent's Y3 glyph, or 9 / 2 = 4 without a parent. The
    // rectangles are rebuilt even when there is no bitmap, so hit tests still find the handles.
    const int s = (FParent ? FParent->CtrGlyph(TCtrGlyph::Y3).Width() : 9) / 2;
    for (size_t i = 0; i < FStyleCtrPoints.size(); ++i) {
        const QPoint p = FStyleCtrPoints[i];
        FStyleCtrRects[i] = RectOfSides(p.x() - s, p.y() - s, p.x() + s, p.y() + s);
        if (to) PaintGlyph(*to, FStyleCtrRects[i], TCtrGlyph::Y3);
    }
}

bool TImgStylePointShape::PtInControl(int X, int Y) {
    if (FSelected) {
        // Style handles are tested before the base handles, so a handle that overlaps a base
        // handle wins. Handle i becomes index 9 + i, which Click and DraggedStylePoint read back.
        if (const int i = StyleHandleAt(FStyleCtrRects, X, Y, [](size_t) { return true; }); i >= 0) {
            FCurrentCtrIndex = 9 + i;
            FCurrentCursor = crHandPoint;
            return true;
        }
    }
    return TImgShape::PtInControl(X, Y);
}

void TImgStylePointShape::Click() {
    TImgShape::Click();
    const int k = FCurrentCtrIndex - 9;
    if (k >= 0 && k < static_cast<int>(FStylePointsA.size())) {
        FStartX = FStylePointsA[static_cast<size_t>(k)].x();
        FStartY = FStylePointsA[static_cast<size_t>(k)].y();
    }
}

void TImgStylePointShape::MoveShape(int X1, int Y1, int X2, int Y2) {
    // The delta is taken before the base move, from the last recorded position. Start 100 and X2
    // 105 give 5, and the next call measures from 105.
    const int dx = X2 - (FStartX == kNoStart ? X1 : FStartX);
    const int dy = Y2 - (FStartY == kNoStart ? Y1 : FStartY);
    TImgShape::MoveShape(X1, Y1, X2, Y2);
    for (QPoint& p : FPoints) p += QPoint(dx, dy);
    for (QPoint& p : FStylePointsA) p += QPoint(dx, dy);
    FStartX = X2;
    FStartY = Y2;
}

void TImgStylePointShape::OffsetShape(int DX, int DY) {
    TImgShape::OffsetShape(DX, DY);
    for (QPoint& p : FPoints) p += QPoint(DX, DY);
    for (QPoint& p : FStylePointsA) p += QPoint(DX, DY);
}

void TImgStylePointShape::SquareLock() {
    if (!FParent || !FParent->PressSht() || FCurrentCtrIndex < 1 || FCurrentCtrIndex > 4) return;
    int l = Left(), t = Top(), r = Right(), b = Bottom();
    const int w = r - l, h = b - t;
    // The shorter side grows to the length of the longer one by moving the dragged corner's side.
    // Handle 3 on a 40 × 20 box sets b = t + 40.
    switch (FCurrentCtrIndex) {
    case 1: if (h < w) t = b - w; else l = r - h; break;
    case 2: if (h < w) t = b - w; else r = l + h; break;
    case 3: if (h < w) b = t + w; else r = l + h; break;
    case 4: if (h < w) b = t + w; else l = r - h; break;
    default: break;
    }
    FRect = RectOfSides(l, t, r, b);
}

QPoint TImgStylePointShape::DraggedStylePoint(int X1, int Y1, int X2, int Y2) {
    // Expects the current index to name a style point. The turned point follows the cursor from
    // the drag start, then is turned back by -FAngle into the box frame.
    const size_t k = static_cast<size_t>(FCurrentCtrIndex - 9);
    const QPoint p(FStartX + X2 - X1, FStartY + Y2 - Y1);
    FStylePointsA[k] = p;
    const QPointF c(Left() + Width() / 2.0, Top() + Height() / 2.0);
    return RotatePoint(c, p, -FAngle);
}

QString TImgStylePointShape::GetPoints() const {
    QStringList items;
    for (const QPoint& p : FPoints) items << QString::number(p.x());
    for (const QPoint& p : FPoints) items << QString::number(p.y());
    return items.join(u'.');
}

bool TImgStylePointShape::SetPoints(const QString& S) {
    const QStringList items = S.isEmpty() ? QStringList() : S.split(u'.');
    // Everything is checked before anything changes. Empty text clears the points; an odd count,
    // more than four items or a non-integer item fails.
    if (items.size() % 2 != 0 || items.size() > 4) return false;
    const int n = static_cast<int>(items.size() / 2);
    std::vector<int> v(static_cast<size_t>(2 * n));
    for (int i = 0; i < 2 * n; ++i) {
        bool ok = false;
        v[static_cast<size_t>(i)] = items.at(i).trimmed().toInt(&ok);
        if (!ok) return false;
    }
    ResizeStyleArrays(n);
    // Ratios come from the current box: Left 10, Width 20 and x 15 give 0.25.
    const int w = Width(), h = Height();
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        FPoints[k] = QPoint(v[k], v[static_cast<size_t>(n + i)]);
        // A flat box keeps the point on its edge rather than dividing by 0.
        FPointsRX[k] = w != 0 ? static_cast<float>(FPoints[k].x() - Left()) / static_cast<float>(w) : 0.0f;
        FPointsRY[k] = h != 0 ? static_cast<float>(FPoints[k].y() - Top()) / static_cast<float>(h) : 0.0f;
    }
    StylePointsChanged();
    return true;
}

// ---------------------------------------------------------------- row cells and steps

// An object of another class that claims the type (a stand-in) is left alone.
void WriteStylePointCells(const TImgShape& Shape, TRow& Row) {
    if (const auto* sp = dynamic_cast<const TImgStylePointShape*>(&Shape))
        SetRowText(Row, ObjCell::RectanglePoints, sp->GetPoints());
}

bool ReadStylePointCells(const TRow& Row, TImgShape& Shape) {
    auto* sp = dynamic_cast<TImgStylePointShape*>(&Shape);
    // False both for a shape of another class and for text that SetPoints rejects; in either case
    // the points stay as they were.
    return sp && sp->SetPoints(RowText(Row, ObjCell::RectanglePoints));
}

void StylePointShapeCreated(TImgShape& Shape, const TRow&, bool, const TImageShapeHost*) { Shape.InitPoints(false); }

} // namespace varnoti
