/*
 * Draws a text object, either plain or inside a callout balloon, and edits the balloon's style
 * points. Each point is kept in two forms: as ratios of the box (FPointsRateX/Y) and as an
 * absolute, unrotated point (FPoints). CalcPoints rebuilds the points from the ratios after the
 * box changes, and AdjustShape turns a handle drag back into ratios. The handles go through three
 * stages: CalcControlPoints turns the points by FAngle, DrawControlPoint builds the hit rectangles
 * from them, and PtInControl reads those rectangles. Click records where a drag starts. Draw
 * paints the frame through the draw cache and then the text, whose glyph outlines are cached under
 * a key.
 */
#include "objects/ImageText.h"

#include "base/Numbers.h"
#include "objects/ObjectPainting.h"
#include "objects/TextLayout.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace varnoti {

TImgText::TImgText(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap, TShapeType AType)
    : TImgShape(AOwner, ShapeId, ABitmap) {
    // Any type other than shCallout becomes shText.
    FShapeType = AType == shCallout ? shCallout : shText;
    SetControlMode(3);
    FMinSize = 10;
}

// ---------------------------------------------------------------- style points

void TImgText::ResizePoints(int Count) {
    // A negative Count is treated as 0. Resizing keeps existing ratios and gives new ones 0, while
    // FStyleCtrRect is emptied completely.
    const size_t n = static_cast<size_t>(std::max(0, Count));
    FPointsCount = static_cast<int>(n);
    FPointsRateX.resize(n, 0.0f);
    FPointsRateY.resize(n, 0.0f);
    FPoints.resize(n);
    FStylePointsA.resize(n);
    FStyleCtrPoints.resize(n);
    FStyleCtrRect.assign(n, QRect());
}

void TImgText::SetPointRatios(const std::vector<float>& RX, const std::vector<float>& RY) {
    // The shorter vector decides the count: with 4 X ratios and 3 Y ratios, 3 points are kept.
    ResizePoints(static_cast<int>(std::min(RX.size(), RY.size())));
    for (size_t i = 0; i < FPointsRateX.size(); ++i) {
        FPointsRateX[i] = RX[i];
        FPointsRateY[i] = RY[i];
    }
    CalcPoints(true);
}

void TImgText::InitPoints(bool IsDrawStyle) {
    FDrawStyle = IsDrawStyle;
    if (!IsCallout()) {
        ResizePoints(0);
        return;
    }
    const std::vector<TRatioPoint> r = CalloutInitialRatios(FStyleId, IsDrawStyle);
    ResizePoints(static_cast<int>(r.size()));
    for (size_t i = 0; i < r.size(); ++i) {
        FPointsRateX[i] = r[i].RX;
        FPointsRateY[i] = r[i].RY;
    }
    // Sets the starting zone for styles 1 and 9. PlacePointerPoints compares it with the tip's
    // zone to decide whether to reset the base ratios.
    if (FStyleId == 1) FPointsZone = 5;
    else if (FStyleId == 9) FPointsZone = 6;
    else FPointsZone = 0;
    CalcPoints(true);
}

void TImgText::PlacePointerPoints() {
    const int l = Left(), t = Top(), w = Width(), h = Height();
    auto place = [&](size_t i) {
        // Turns ratios into positions: with a box left of 100 and a width of 200, a ratio of 0.25
        // gives an x of 150.
        FPoints[i] = QPoint(l + Round(w * double(FPointsRateX[i])), t + Round(h * double(FPointsRateY[i])));
    };
    // The tip (point 1) is placed first because the zone, and so the base points, depend on it.
    place(1);
    const float tx = FPointsRateX[1], ty = FPointsRateY[1];
    int zone;
    // For style 1, a tip whose ratios lie within 0..1 is inside the box and counts as zone 0
    // without a zone lookup.
    if (FStyleId == 1 && tx >= 0 && tx <= 1 && ty >= 0 && ty <= 1) zone = 0;
    else zone = PointerZone(QPointF(FPoints[1]), FRect);
    // Base ratios are reset only when the zone changes, so base points the user has dragged stay
    // put while the tip stays in the same zone.
    if (zone != FPointsZone) {
        FPointsZone = zone;
        const size_t z = static_cast<size_t>(zone);
        if (zone > 0 && FStyleId == 1) {
            FPointsRateX[0] = kStyle1ZoneBase[z].P0.RX;
            FPointsRateY[0] = kStyle1ZoneBase[z].P0.RY;
            FPointsRateX[2] = kStyle1ZoneBase[z].P2.RX;
            FPointsRateY[2] = kStyle1ZoneBase[z].P2.RY;
        } else if (zone > 0) {
            FPointsRateX[0] = kStyle9ZoneBase[z].P0;
            FPointsRateX[2] = kStyle9ZoneBase[z].P2;
        }
    }
    place(0);
    place(2);
    if (FStyleId == 1) {
        // Base points stay clear of the rounded corners.
        const int b = Div(CalloutCorner(w, h), 2) + 1;
        // Zones 1, 2, 5 and 6 clamp x; the other zones clamp y; zone 0 is not clamped at all.
        const bool across = zone == 1 || zone == 2 || zone == 5 || zone == 6;
        for (size_t i : {size_t(0), size_t(2)}) {
            if (zone == 0) break;
            if (across) FPoints[i].setX(l + std::max(b, std::min(FPoints[i].x() - l, w - b)));
            else FPoints[i].setY(t + std::max(b, std::min(FPoints[i].y() - t, h - b)));
        }
    } else {
        // The base sits on the ellipse, a little inside it.
        const bool upper = zone == 1 || zone == 2 || zone == 3 || zone == 8;
        for (size_t i : {size_t(0), size_t(2)}) {
            const double e = EllipseHalfHeight(w, h, (FPoints[i].x() - l) - w / 2.0);
            // The Y comes from the ellipse's half height at the point's offset from the centre.
            // Upper zones sit 2 pixels below the top of the ellipse, the others 2 pixels above its
            // bottom: with h=100 and e=30, the upper y is 50-30+2=22.
            const int y = upper ? Trunc(Div(h, 2) - e) + 2 : Trunc(Div(h, 2) + e) - 2;
            FPoints[i].setY(t + y);
        }
    }
}

void TImgText::CalcPoints(bool IsForceCalc) {
    if (!IsCallout()) return;
    // Styles 2 and 4 keep their points unchanged.
    if (FStyleId == 2 || FStyleId == 4) return;
    // Repairs any mismatch between the vectors' sizes before they are indexed.
    if (static_cast<int>(FPoints.size()) != FPointsCount || FPointsRateX.size() != FPoints.size())
        ResizePoints(FPointsCount);
    if (FStyleId == 11) {
        CalcAutoPoints(IsForceCalc);
        return;
    }
    // Pointer placement needs at least three points; with fewer, the plain ratio mapping below is
    // used.
    if ((FStyleId == 1 || FStyleId == 9) && FPoints.size() >= 3) {
        PlacePointerPoints();
        return;
    }
    for (size_t i = 0; i < FPoints.size(); ++i)
        FPoints[i] = QPoint(Left() + Round(Width() * double(FPointsRateX[i])),
                            Top() + Round(Height() * double(FPointsRateY[i])));
}

void TImgText::CalcAutoPoints(bool IsForceCalc) {
    const int n = FPointsCount;
    // A star needs at least two points.
    if (n < 2) return;
    const QPointF c(Left() + Width() / 2.0, Top() + Height() / 2.0);
    const double R = std::min(Width() / 2.0, Height() / 2.0);
    double s = 330, r;
    // Control index 10 is style handle 1 (9+1). Only while it is being dragged do the angle and
    // inner radius follow FPoints[1].
    const bool dragging = FCurrentCtrIndex == 10 && !FCreating && !IsForceCalc;
    if (!dragging) {
        // When not dragging, the star starts at 330 degrees. For a 100x60 box, R is 30 and a
        // forced recalculation gives an inner radius of Round(21.6)=22.
        r = Round(R * (IsForceCalc ? 0.72 : 0.82));
    } else {
        // One step is subtracted so that point 1, at angle s+360/n, keeps the dragged point's
        // angle.
        s = PointAngle(FPoints[1].x(), FPoints[1].y(), c.x(), c.y()) - 360.0 / n;
        r = PointDistance(c, QPointF(FPoints[1]));
    }
    for (int i = 0; i < n; ++i)
        FPoints[static_cast<size_t>(i)] = PolarPoint(c, 360.0 / n * i + s, (i % 2) ? r : R);
}

int TImgText::GetMaxLengthOfOutPoint() const {
    if (!IsCallout()) return 0;
    const QPointF c(Left() + Width() / 2.0, Top() + Height() / 2.0);
    // The longer of the two sides running from the tip to the base points.
    if ((FStyleId == 1 || FStyleId == 9) && FPoints.size() >= 3)
        return std::max(Round(PointDistance(QPointF(FPoints[1]), QPointF(FPoints[0]))),
                        Round(PointDistance(QPointF(FPoints[1]), QPointF(FPoints[2]))));
    // For style 8, the distance from the first point to the box centre.
    if (FStyleId == 8 && !FPoints.empty()) return Round(PointDistance(QPointF(FPoints[0]), c));
    return 0;
}

int TImgText::EffectExtraLength() const {
    if (!IsCallout() || (FStyleId != 1 && FStyleId != 8 && FStyleId != 9)) return 0;
    return GetMaxLengthOfOutPoint();
}

QRect TImgText::PaintedBounds() const {
    QRect area = TImgShape::PaintedBounds();
    QRectF body = FramePath().boundingRect();
    const QPainterPath g = GlyphPath();
    if (!g.isEmpty()) body |= g.boundingRect();
    // With no valid frame or glyph bounds, the base area is returned as it is.
    if (!body.isValid()) return area;
    // Outline and stroke widths with their mitred joins (limit 10 half
    // widths: sharp corners of explosions, stars and glyphs), smoothing.
    const double m = 5.0 * std::clamp(FOutWidth, 0, 10000) + 5.0 * std::clamp(FFontStrokeWidth, 0, 10000) + 4;
    body.adjust(-m, -m, m, m);
    QTransform t;
    if (FAngle != 0) {
        t.translate(FCenterPoint.x(), FCenterPoint.y());
        // The rotation is -FAngle about FCenterPoint, and mapRect returns the bounding box of the
        // turned rectangle.
        t.rotate(-FAngle);
        t.translate(-FCenterPoint.x(), -FCenterPoint.y());
    }
    const QRectF r = t.mapRect(body);
    // Far beyond any picture: a damaged row; the base area then stands.
    if (!std::isfinite(r.left()) || std::abs(r.left()) > 1e9 || std::abs(r.right()) > 1e9 ||
        std::abs(r.top()) > 1e9 || std::abs(r.bottom()) > 1e9)
        return area;
    // The one-pixel growth covers the antialiased edge pixels.
    return area | r.toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRect TImgText::ControlBounds() const {
    QRect area = TImgShape::ControlBounds();
    if (!FSelected) return area;
    for (size_t i = 0; i < FStyleCtrRect.size(); ++i)
        if (!FStyleCtrRect[i].isEmpty()) area |= FStyleCtrRect[i].adjusted(-2, -2, 2, 2);
    return area;
}

QString TImgText::GetPoints() const {
    if (!IsCallout() || CalloutPointsFixed(FStyleId)) return QString();
    QStringList items;
    for (const QPoint& p : FPoints) items << QString::number(p.x());
    for (const QPoint& p : FPoints) items << QString::number(p.y());
    return items.join(u'.');
}

bool TImgText::SetPoints(const QString& S) {
    if (!IsCallout()) {
        ResizePoints(0);
        return true;
    }
    if (CalloutPointsFixed(FStyleId)) {
        InitPoints(false);
        return true;
    }
    // An empty text gives no items and is rejected below because n is 0.
    const QStringList items = S.isEmpty() ? QStringList() : S.split(u'.');
    const int n = static_cast<int>(items.size() / 2);
    const bool countOk = items.size() % 2 == 0 &&
                         (n == CalloutPointCount(FStyleId, false) || n == CalloutPointCount(FStyleId, true));
    if (!countOk || n == 0) return false;
    std::vector<int> v(static_cast<size_t>(2 * n));
    // Every value is parsed before any state changes, so a bad text leaves the points as they
    // were.
    for (int i = 0; i < 2 * n; ++i) {
        bool ok = false;
        const qlonglong x = items.at(i).trimmed().toLongLong(&ok);
        // Points far beyond any picture come from damaged rows.
        if (!ok || x < -(1 << 24) || x > (1 << 24)) return false;
        v[static_cast<size_t>(i)] = static_cast<int>(x);
    }
    ResizePoints(n);
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        // The first n values are the x coordinates and the next n are the y coordinates.
        FPoints[k] = QPoint(v[k], v[static_cast<size_t>(n + i)]);
    }
    const int w = Width(), h = Height();
    for (size_t k = 0; k < FPoints.size(); ++k) {
        // A flat box keeps the point on its edge rather than dividing by 0.
        FPointsRateX[k] = w != 0 ? static_cast<float>(FPoints[k].x() - Left()) / static_cast<float>(w) : 0.0f;
        FPointsRateY[k] = h != 0 ? static_cast<float>(FPoints[k].y() - Top()) / static_cast<float>(h) : 0.0f;
    }
    return true;
}

void TImgText::UpgradePoints() {
    if (!IsCallout() || CalloutPointsFixed(FStyleId)) return;
    const int w = Width(), h = Height();
    for (size_t k = 0; k < FPoints.size(); ++k) {
        // Each point is shifted by the box's top-left and its ratios are recomputed; a second call
        // would shift the points again.
        FPoints[k] += QPoint(Left(), Top());
        FPointsRateX[k] = w != 0 ? static_cast<float>(FPoints[k].x() - Left()) / static_cast<float>(w) : 0.0f;
        FPointsRateY[k] = h != 0 ? static_cast<float>(FPoints[k].y() - Top()) / static_cast<float>(h) : 0.0f;
    }
}

// ---------------------------------------------------------------- handles

bool TImgText::HasStyleHandle(size_t I) const {
    // Styles 2, 3 and 4 have no style handles, and style 11 has only point 1, the point the star's
    // angle and radius follow.
    if (!IsCallout() || FStyleId == 2 || FStyleId == 3 || FStyleId == 4) return false;
    if (FStyleId == 11) return I == 1;
    return true;
}

void TImgText::CalcControlPoints() {
    TImgShape::CalcControlPoints();
    if (!FSelected) return;
    const QPointF c(Left() + Width() / 2.0, Top() + Height() / 2.0);
    for (size_t i = 0; i < FPoints.size(); ++i) {
        if (!HasStyleHandle(i)) continue;
        // Each point is turned about the box centre by FAngle, then mapped to view coordinates for
        // the handle rectangles.
        FStylePointsA[i] = RotatePoint(c, FPoints[i], FAngle);
        FStyleCtrPoints[i] = ViewPoint(FStylePointsA[i]);
    }
}

void TImgText::DrawControlPoint(TBitmap32* ToBitmap) {
    TImgShape::DrawControlPoint(ToBitmap);
    if (!FSelected) return;
    TBitmap32* to = ToBitmap ? ToBitmap : FBitmap;
    for (size_t i = 0; i < FStyleCtrPoints.size(); ++i) {
        if (!HasStyleHandle(i)) {
            // Points without a handle get an empty rectangle, which PtInControl and ControlBounds
            // skip.
            FStyleCtrRect[i] = QRect();
            continue;
        }
        const QPoint p = FStyleCtrPoints[i];
        FStyleCtrRect[i] = RectOfSides(p.x() - 4, p.y() - 4, p.x() + 4, p.y() + 4);
        if (to) PaintGlyph(*to, FStyleCtrRect[i], TCtrGlyph::Y3);
    }
}

bool TImgText::PtInControl(int X, int Y) {
    if (FSelected && IsCallout()) {
        // Style handles are tested before the base handles, and their control index is 9 plus the
        // point's index.
        const int i = StyleHandleAt(FStyleCtrRect, X, Y, [this](size_t k) { return HasStyleHandle(k); });
        if (i >= 0) {
            FCurrentCtrIndex = 9 + i;
            FCurrentCursor = crHandPoint;
            return true;
        }
    }
    return TImgShape::PtInControl(X, Y);
}

void TImgText::Click() {
    TImgShape::Click();
    const int k = FCurrentCtrIndex - 9;
    if (k >= 0 && k < static_cast<int>(FStylePointsA.size())) {
        // The drag starts from the turned position, so the mouse delta adds in the same rotated
        // space.
        FStartX = FStylePointsA[static_cast<size_t>(k)].x();
        FStartY = FStylePointsA[static_cast<size_t>(k)].y();
    }
}

void TImgText::AdjustShape(int X1, int Y1, int X2, int Y2) {
    TImgShape::AdjustShape(X1, Y1, X2, Y2);
    const int k = FCurrentCtrIndex - 9;
    // If this is not a style-handle drag, or the box is flat, the points are simply recomputed
    // from their ratios.
    if (!IsCallout() || k < 0 || k >= static_cast<int>(FPoints.size()) || Width() <= 0 || Height() <= 0 ||
        !HasStyleHandle(static_cast<size_t>(k))) {
        CalcPoints(false);
        return;
    }
    const size_t i = static_cast<size_t>(k);
    const QPoint pa(FStartX + X2 - X1, FStartY + Y2 - Y1);
    FStylePointsA[i] = pa;
    const QPointF c(Left() + Width() / 2.0, Top() + Height() / 2.0);
    // The dragged point is turned back by -FAngle and made a ratio: with a box left of 100, a
    // width of 200 and q.x=150, fx is 0.25.
    const QPoint q = RotatePoint(c, pa, -FAngle);
    const float fx = static_cast<float>(q.x() - Left()) / static_cast<float>(Width());
    const float fy = static_cast<float>(q.y() - Top()) / static_cast<float>(Height());
    auto& RX = FPointsRateX;
    auto& RY = FPointsRateY;
    switch (FStyleId) {
    case 1:
    case 9:
        if (k == 1) {
            RX[1] = fx;
            RY[1] = fy;
        } else {
            // o is the other base point: 2 when point 0 is dragged, 0 when point 2 is.
            const size_t o = 2 - i;
            // A style 1 base point whose X ratio lies outside 0..1 moves along Y; otherwise it
            // moves along X.
            const bool side = FStyleId == 1 && (RX[i] <= 0 || RX[i] >= 1);
            float& v = side ? RY[i] : RX[i];
            const float vo = side ? RY[o] : RX[o];
            v = side ? fy : fx;
            const float lo = FStyleId == 1 ? kStyle1BaseMin : kStyle9BaseMin;
            const float hi = FStyleId == 1 ? kStyle1BaseMax : kStyle9BaseMax;
            // The dragged base point stays on its side of the other one, at least kPointerBaseGap
            // away from it and within lo..hi.
            if (v >= vo) v = std::max(vo + kPointerBaseGap, std::min(v, hi));
            else v = std::max(lo, std::min(v, vo - kPointerBaseGap));
        }
        break;
    case 11:
        // A drag is taken only inside the circle of radius min(w,h)/2. CalcAutoPoints then derives
        // the star's angle and inner radius from FPoints[1].
        if (k == 1 && PointDistance(QPointF(q), c) < std::min(Width() / 2.0, Height() / 2.0)) FPoints[1] = q;
        break;
    default:
        RX[i] = fx;
        RY[i] = fy;
        ClampCalloutRatios(FStyleId, k, RX, RY);
        break;
    }
    CalcPoints(false);
}

void TImgText::MoveShape(int X1, int Y1, int X2, int Y2) {
    // kNoStart means there is no earlier drag point, so the delta is measured from X1 and Y1.
    const int dx = X2 - (FStartX == kNoStart ? X1 : FStartX);
    const int dy = Y2 - (FStartY == kNoStart ? Y1 : FStartY);
    TImgShape::MoveShape(X1, Y1, X2, Y2);
    for (QPoint& p : FPoints) p += QPoint(dx, dy);
    for (QPoint& p : FStylePointsA) p += QPoint(dx, dy);
    FStartX = X2;
    FStartY = Y2;
}

void TImgText::OffsetShape(int DX, int DY) {
    TImgShape::OffsetShape(DX, DY);
    for (QPoint& p : FPoints) p += QPoint(DX, DY);
    for (QPoint& p : FStylePointsA) p += QPoint(DX, DY);
}

// ---------------------------------------------------------------- hit test

bool TImgText::PtInShape(int X, int Y) {
    // The mouse point is turned back into the unrotated frame before the box test.
    const QPoint p = RotatePoint(FCenterPoint, QPoint(X, Y), -FAngle);
    bool hit = p.x() >= Left() && p.x() < Right() && p.y() >= Top() && p.y() < Bottom();
    // For styles 1 and 9, the pointer triangle also counts as a hit.
    if (!hit && IsCallout() && (FStyleId == 1 || FStyleId == 9) && FPoints.size() >= 3) {
        const QPoint tri[3] = {FPoints[0], FPoints[1], FPoints[2]};
        hit = PtInPolygon(p, tri, 3);
    }
    if (hit) {
        FCurrentCursor = crSizeAll;
        FCurrentCtrIndex = -1;
    }
    return hit;
}

// ---------------------------------------------------------------- painting

QPainterPath TImgText::FramePath() const {
    if (!IsCallout()) return TextFramePath(FStyleId, FRect);
    return CalloutPath(FStyleId, FRect, FPoints, FPointsZone);
}

QRectF TImgText::TextRect() const {
    if (!IsCallout()) return QRectF(FRect);
    return CalloutTextRect(FStyleId, FRect, FPoints);
}

QPainterPath TImgText::GlyphPath() const {
    // An empty text gives an empty path, so no text is painted and no glyph bounds are added.
    if (FText.isEmpty()) return QPainterPath();
    const QRectF r = TextRect();
    TTextFormat32 f;
    f.Family = FFontName;
    f.Size = std::clamp(FFontSize, 1, 2000);
    f.Style = (FFontBold ? 1 : 0) | (FFontItalic ? 2 : 0) | (FFontUnderline ? 4 : 0);
    f.Alignment = static_cast<TStringAlignment>(std::clamp(FAlignment, 0, 2));
    f.LineAlignment = static_cast<TStringAlignment>(std::clamp(FLayout, 0, 2));
    f.Vertical = FDirectionVertical;
    // The key holds every input to the layout, including the rectangle's size but not its
    // position. The glyphs are laid out at the origin and translated, so moving the box reuses
    // them.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|")
                            .arg(f.Family)
                            .arg(f.Size)
                            .arg(f.Style)
                            .arg(int(f.Alignment))
                            .arg(int(f.LineAlignment))
                            .arg(f.Vertical ? 1 : 0)
                            .arg(r.width())
                            .arg(r.height()) +
                        FText;
    if (key != FGlyphKey) {
        FGlyphs = LayoutTextPath(FText, f, QRectF(0, 0, r.width(), r.height()));
        FGlyphKey = key;
    }
    return FGlyphs.translated(r.topLeft());
}

bool TImgText::FitsDrawCache() const {
    // The drawing must stay within 2 pixels of the box to use the cached layer.
    const QRectF box = QRectF(FRect).adjusted(-2, -2, 2, 2);
    if (!box.contains(FramePath().boundingRect())) return false;
    const QPainterPath g = GlyphPath();
    return g.isEmpty() || box.contains(g.boundingRect());
}

void TImgText::PaintText(TBitmap32& Target) {
    if (FTextHidden) return;
    const QPainterPath glyphs = GlyphPath();
    if (glyphs.isEmpty()) return;
    TPainter32 p(Target);
    p.SetTransform(PaintTransform(true));
    p.SetAntialias(true);
    const bool framed = FIsOutline || FIsFill;
    // Text in a framed or filled object is painted fully opaque; otherwise it takes the object's
    // opacity.
    const uint8_t alpha = framed ? 255 : static_cast<uint8_t>(std::clamp(FOpacity, 0, 255));
    const TBrush32 brush = TBrush32::Solid(Color32(FFontColor, alpha));
    const bool asPath = FFontStroke || FFontStrokeEmpty || FTextGradientMode >= 0;
    if (!asPath) {
        p.FillPath(glyphs, brush);
        return;
    }
    // With no text gradient, or with a hollow stroke, the glyphs are filled only when FFontStroke
    // is set; a hollow stroke alone gives only the outline.
    if (FTextGradientMode < 0 || FFontStrokeEmpty) {
        if (FFontStroke) p.FillPath(glyphs, brush);
    } else if (FTextGradientFillMode != 5) {
        // The gradient stops are rebuilt when FChanged2 is set or no stops exist yet.
        if (FChanged2 || FTextGradientStops.empty())
            FTextGradientStops = BuildGradientStops(FTextGradientColor, FTextGradientOpacity, FTextGradientPosition,
                                                    alpha, 0, 0);
        const QRectF bounds = glyphs.boundingRect();
        if (!FTextGradientStops.empty()) {
            if (FTextGradientFillMode == 0) {
                p.FillPath(glyphs, TBrush32::LinearGradient(bounds, FTextGradientLinearAngle, FTextGradientStops,
                                                            FTextGradientGammaCorrected));
            } else if (FTextGradientFillMode == 2) {
                const QRectF r = RadialGradientRect(bounds.toAlignedRect(), bounds.center());
                p.FillPath(glyphs, TBrush32::RadialGradient(r, FTextGradientStops, FTextGradientGammaCorrected));
            }
        }
    } else if (!FTextGradientTextureFileName.isEmpty()) {
        if (const TBitmap32* tex = TextureBitmap(TextureIndex(FTextGradientTextureFileName))) {
            const QRectF bounds = glyphs.boundingRect();
            TBrush32 b = TBrush32::Texture(*tex);
            b.TranslateTransform(bounds.x(), bounds.y());
            p.FillPath(glyphs, b);
        }
    }
    if (FFontStroke || FFontStrokeEmpty) {
        const TColor32 c = Color32(FFontStrokeColor, alpha);
        // The stroke is always at least 1 pixel wide.
        p.DrawPath(glyphs, TPen32(c, std::max(1, FFontStrokeWidth)));
    }
}

void TImgText::Draw(TBitmap32* ToBitmap) {
    TBitmap32& target = TargetOf(ToBitmap);
    // Plain, unrotated style-0 text is painted without antialiasing.
    const bool aa = FAntialias && !(FShapeType == shText && FStyleId == 0 && FAngle == 0);
    // Points that match neither of the style's two counts are reset to the style's own.
    if (IsCallout() && static_cast<int>(FPoints.size()) != CalloutPointCount(FStyleId, FDrawStyle) &&
        static_cast<int>(FPoints.size()) != CalloutPointCount(FStyleId, !FDrawStyle))
        InitPoints(FDrawStyle);
    const bool oldBypass = FBypassDrawCache;
    // TRestore puts the bypass flag back when the scope ends, on every path.
    if (FDrawMode2 == 0 && !FitsDrawCache()) FBypassDrawCache = true;
    struct TRestore {
        bool& Flag;
        bool Old;
        ~TRestore() { Flag = Old; }
    } restore{FBypassDrawCache, oldBypass};
    DrawThroughCache(target, [&](TBitmap32& t) {
        const QPainterPath frame = FramePath();
        // A radial fill of a balloon whose pointer leaves the box reaches
        // out to the tip: filled here, the recipe then adds the outline.
        const bool pointer = IsCallout() && (FStyleId == 1 || FStyleId == 8 || FStyleId == 9) && !FPoints.empty();
        // The tip is point 0 for style 8 and otherwise point 1, or the last point when there are
        // fewer.
        const QPoint tip = pointer ? FPoints[FStyleId == 8 ? 0 : std::min<size_t>(1, FPoints.size() - 1)] : QPoint();
        if (pointer && FDrawMode2 == 0 && FGradientMode >= 0 && FGradientFillMode == 2 && !FRect.contains(tip)) {
            UpdateGradientStops();
            if (!FGradientStops.empty()) {
                TPainter32 p(t);
                p.SetTransform(PaintTransform(aa));
                p.SetAntialias(aa);
                // The gradient's ellipse is grown until it also covers the tip outside the box.
                const QRectF r = GrowEllipseToCover(RadialGradientRect(FRect, FCenterPoint), QPointF(tip));
                p.FillPath(frame, TBrush32::RadialGradient(r, FGradientStops, FGradientGammaCorrected));
            }
            const int oldMode = FGradientMode;
            const bool oldFill = FIsFill;
            // With the gradient and fill switched off, PaintClosedPath adds only the outline.
            // TBack restores both values when the scope ends.
            FGradientMode = -1;
            FIsFill = false;
            struct TBack {
                TImgText* S;
                int Mode;
                bool Fill;
                ~TBack() {
                    S->FGradientMode = Mode;
                    S->FIsFill = Fill;
                }
            } back{this, oldMode, oldFill};
            PaintClosedPath(t, frame, aa);
        } else {
            PaintClosedPath(t, frame, aa);
        }
        // Draw modes 1 and above paint the frame only, with no fold and no text.
        if (FDrawMode2 >= 1) return;
        // The memo note's fold is drawn with the outline's pen; a pen of
        // width 0 is one pixel wide, as for the outline itself.
        if (IsCallout() && FStyleId == 0 && FIsOutline && !FPoints.empty()) {
            TPainter32 p(t);
            p.SetTransform(PaintTransform(aa));
            p.SetAntialias(aa);
            const uint8_t alpha = static_cast<uint8_t>(std::clamp(FOpacity, 0, 255));
            p.DrawPath(CalloutFoldPath(FRect, FPoints[0]),
                       TPen32(Color32(FColor, alpha), std::max(FOutWidth, 1),
                              static_cast<TDashStyle>(std::clamp(FPenStyle, 0, 4))));
        }
        PaintText(t);
    });
}

} // namespace varnoti
