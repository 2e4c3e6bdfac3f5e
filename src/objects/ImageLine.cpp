/*
 * Draws and edits a line or arrow defined by four points. P0 is the start and P3 the end, and P1
 * and P2 serve as Bezier controls, the bend or the connector's elbows, depending on the style
 * group. Painting widens the centre path from StrokePath with the pen, unites it with the head
 * polygons and dot ellipses, and fills the result with one brush. For editing, PtInControl stores
 * a handle index in FCurrentCtrIndex, Click records that handle's point in FStartX/FStartY, and
 * AdjustShape moves it by the pointer offset from there. MoveShape and OffsetShape shift the
 * points together with the cached Bezier samples, whose cache is keyed by FPathKey. The row
 * functions at the end read and write the four points and the arrow type.
 */
#include "objects/ImageLine.h"

#include "base/Numbers.h"
#include "objects/ObjectPainting.h"
#include "tables/RowCells.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace varnoti {

namespace {
// Widths beyond this come only from damaged rows; heads and dots of such
// widths would only cost memory.
constexpr int kMaxWidth = 2000;

// Returns the point at distance D from P in direction A, where A is in radians.
QPointF Along(const QPointF& P, double A, double D) { return QPointF(P.x() + D * std::cos(A), P.y() + D * std::sin(A)); }

// The triangle (A, Tip, B) of length S and base half-width S / 2, its back
// towards direction A from the tip.
void Triangle(const QPointF& P, double A, double S, QPointF& PA, QPointF& PB) {
    // The two back corners sit S along direction A from P, offset by S/2 to each side. For
    // example, P=(0,0), A=0 and S=10 give PA=(10,5) and PB=(10,-5).
    const double c = std::cos(A), s = std::sin(A), h = S / 2.0;
    PA = QPointF(P.x() + S * c - h * s, P.y() + S * s + h * c);
    PB = QPointF(P.x() + S * c + h * s, P.y() + S * s - h * c);
}

// Half-open test: the right and bottom sides count as outside.
bool InBox(const QRect& R, int X, int Y) {
    return X >= RectLeft(R) && X < RectRight(R) && Y >= RectTop(R) && Y < RectBottom(R);
}

// Union of boxes given by their sides (empty boxes count with their sides).
QRect UnionSides(std::initializer_list<QRect> L) {
    // The extreme starting values let the first box set all four sides. Every call in this file
    // passes two or three boxes.
    int l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    for (const QRect& q : L) {
        l = std::min(l, RectLeft(q));
        t = std::min(t, RectTop(q));
        r = std::max(r, RectRight(q));
        b = std::max(b, RectBottom(q));
    }
    return RectOfSides(l, t, r, b);
}
} // namespace

TImgLine::TImgLine(TImageShapeHost* AOwner, int ShapeId, TShapeType AType, TBitmap32* ABitmap)
    : TImgShape(AOwner, ShapeId, ABitmap) {
    // Any requested type other than shArrow becomes a plain line.
    FShapeType = AType == shArrow ? shArrow : shLine;
    SetControlMode(2);
}

// The clamp keeps style ids in 0..14, so the group is 0..4. For example, style 7 falls in group 2
// (lgBent).
int TImgLine::Group() const { return Div(std::clamp(FStyleId, 0, LineStyleCount - 1), 3); }

int TImgLine::PenWidth() const { return std::clamp(FOutWidth, 1, kMaxWidth); }

TLineEnd TImgLine::StartEnd() const {
    // k is the style's position within its group (0, 1 or 2).
    const int k = Mod(std::clamp(FStyleId, 0, LineStyleCount - 1), 3);
    // Plain lines and mid-arrow styles carry only dots: one at the start for k of 1 or 2. Other
    // arrow styles give the start nothing, a dot or a head for k of 0, 1 or 2. Example: arrow
    // style 4 (Bezier, k=1) has a start dot.
    if (FShapeType != shArrow || Group() == lgMidArrow) return k >= 1 ? leDot : leNone;
    return k == 0 ? leNone : k == 1 ? leDot : leHead;
}

TLineEnd TImgLine::FinishEnd() const {
    const int k = Mod(std::clamp(FStyleId, 0, LineStyleCount - 1), 3);
    // Plain lines and mid-arrow styles put a dot at the finish only for k=2. Every other arrow
    // style ends in a head.
    if (FShapeType != shArrow || Group() == lgMidArrow) return k == 2 ? leDot : leNone;
    return leHead;
}

// Only lgMidArrow arrows have a middle head. StartEnd and FinishEnd never return leHead for that
// group, so the middle head is their only head.
bool TImgLine::MidHead() const { return FShapeType == shArrow && Group() == lgMidArrow; }

QPointF TImgLine::StartTail() const {
    // The tail is the next path point after P0, which fixes the start head's direction: P1 for the
    // curve and the connector, P2 for the bent line, and P3 for straight lines.
    switch (Group()) {
    case lgBezier:
    case lgConnector: return QPointF(FPoints[1]);
    case lgBent: return QPointF(FPoints[2]);
    default: return QPointF(FPoints[3]);
    }
}

QPointF TImgLine::EndTail() const {
    // The end head's direction comes from the last path point before P3: P2, or P0 for straight
    // lines.
    switch (Group()) {
    case lgBezier:
    case lgBent:
    case lgConnector: return QPointF(FPoints[2]);
    default: return QPointF(FPoints[0]);
    }
}

QPointF TImgLine::MidTip() const {
    const int w = std::clamp(FOutWidth, 0, kMaxWidth);
    const double len = PointDistance(QPointF(FPoints[0]), QPointF(FPoints[3]));
    // The tip is placed so that a head of length s0 roughly straddles the middle, and never before
    // P0. With w=3 and len=100: s0=12, d=Round(50-6)=44, so the tip lies 44 px from P0 toward P3.
    const int s0 = std::max(4 * w, 9);
    const int d = std::max(0, Round(len / 2.0 - s0 / 2.0));
    return PointToward(QPointF(FPoints[0]), QPointF(FPoints[3]), d);
}

QPolygonF TImgLine::ArrowHead(const QPointF& Tail, const QPointF& Tip, int Type, int W) {
    // a is the direction from the tip back to the tail, so each head's base lies behind the tip.
    W = std::clamp(W, 0, kMaxWidth);
    const double a = std::atan2(Tail.y() - Tip.y(), Tail.x() - Tip.x());
    QPolygonF out;
    QPointF A, B;
    // Types 1 and 2 use heads of length max(6W,10); any other type gets a plain triangle of length
    // max(5W,9). HeadPolygons clamps the type to 0..2 before calling.
    if (Type == 1 || Type == 2) {
        const double s = std::max(6 * W, 10);
        Triangle(Tip, a, s, A, B);
        if (Type == 1) {
            // Type 1 adds a notch on the axis at half the head length behind the tip. For W=2:
            // s=12, notch 6 px behind the tip.
            out << A << Tip << B << Along(Tip, a, Round(s / 2.0));
        } else {
            // Type 2 roots a half-size triangle at Q, 2W behind the tip (rounded to whole pixels).
            // The outline runs A, Tip, B, then through the perpendicular feet FB and FA with Q
            // between them.
            const QPointF q0 = Along(Tip, a, 2.0 * W);
            const QPointF Q(Round(q0.x()), Round(q0.y()));
            QPointF a2, b2;
            Triangle(Q, a, s / 2.0, a2, b2);
            const QPointF FB = PerpendicularFoot(Q, b2, B);
            const QPointF FA = PerpendicularFoot(Q, a2, A);
            out << A << Tip << B << FB << Q << FA;
        }
    } else {
        const double s = std::max(5 * W, 9);
        Triangle(Tip, a, s, A, B);
        out << A << Tip << B;
    }
    return out;
}

QRectF TImgLine::DotRect(const QPoint& P, int W) {
    W = std::clamp(W, 0, kMaxWidth);
    int d, l, t;
    // Odd widths get a diameter of 3W+1 (6 for W=1) and shift one pixel further left and up.
    // Example: W=3 gives d=10 and l=P.x-6.
    if (W % 2 == 1) {
        d = 3 * W >= 5 ? 3 * W + 1 : 6;
        l = P.x() - d / 2 - 1;
        t = P.y() - d / 2 - 1;
    } else {
        // Even widths (and 0) get max(3W,7). W=2 gives 7 and W=4 gives 12, with l=P.x-6.
        d = std::max(3 * W, 7);
        l = P.x() - d / 2;
        t = P.y() - d / 2;
    }
    return QRectF(l, t, d, d);
}

QPainterPath TImgLine::StrokePath() const {
    // Ends carrying a head are pulled back by HeadGap (2w) along their tail line. The widened
    // stroke then stops under the head instead of running out to the tip.
    const double gap = HeadGap(std::clamp(FOutWidth, 0, kMaxWidth));
    QPointF first(FPoints[0]), last(FPoints[3]);
    if (StartEnd() == leHead) first = PointToward(StartTail(), QPointF(FPoints[0]), gap);
    if (FinishEnd() == leHead) last = PointToward(EndTail(), QPointF(FPoints[3]), gap);
    QPainterPath path;
    path.moveTo(first);
    // Bezier uses P1 and P2 as controls, the bent line passes through P2, and the connector passes
    // through both. Straight and mid-arrow styles run directly to the end.
    switch (Group()) {
    case lgBezier: path.cubicTo(QPointF(FPoints[1]), QPointF(FPoints[2]), last); break;
    case lgBent:
        path.lineTo(QPointF(FPoints[2]));
        path.lineTo(last);
        break;
    case lgConnector:
        path.lineTo(QPointF(FPoints[1]));
        path.lineTo(QPointF(FPoints[2]));
        path.lineTo(last);
        break;
    default: path.lineTo(last); break;
    }
    return path;
}

std::vector<QPolygonF> TImgLine::HeadPolygons() const {
    std::vector<QPolygonF> out;
    // A head type out of range is clamped rather than rejected.
    const int type = std::clamp(FArrowType, 0, ArrowTypeCount - 1);
    if (MidHead()) {
        out.push_back(ArrowHead(QPointF(FPoints[0]), MidTip(), type, FOutWidth));
        return out;
    }
    if (StartEnd() == leHead) out.push_back(ArrowHead(StartTail(), QPointF(FPoints[0]), type, FOutWidth));
    if (FinishEnd() == leHead) out.push_back(ArrowHead(EndTail(), QPointF(FPoints[3]), type, FOutWidth));
    return out;
}

std::vector<QRectF> TImgLine::DotRects() const {
    std::vector<QRectF> out;
    if (StartEnd() == leDot) out.push_back(DotRect(FPoints[0], FOutWidth));
    if (FinishEnd() == leDot) out.push_back(DotRect(FPoints[3], FOutWidth));
    return out;
}

QPainterPath TImgLine::FigurePath() const {
    // Only the outline of the widened pen is used, so the pen colour does not matter. The dash
    // style is clamped to 0..4, and dashes become separate pieces of the figure.
    const TPen32 pen(0xFF000000u, PenWidth(), static_cast<TDashStyle>(std::clamp(FPenStyle, 0, 4)));
    QPainterPath stroke = WidenPath(StrokePath(), pen);
    stroke.setFillRule(Qt::WindingFill);
    const std::vector<QPolygonF> heads = HeadPolygons();
    const std::vector<QRectF> dots = DotRects();
    // Without heads or dots the boolean union is skipped entirely.
    if (heads.empty() && dots.empty()) return stroke;
    QPainterPath extra;
    extra.setFillRule(Qt::WindingFill);
    for (const QPolygonF& h : heads) {
        extra.addPolygon(h);
        extra.closeSubpath();
    }
    for (const QRectF& d : dots) extra.addEllipse(d);
    // Heads overlap the stroke's end; a union keeps every pixel painted
    // once whatever the outlines' orientation.
    QPainterPath fig = stroke.united(extra);
    fig.setFillRule(Qt::WindingFill);
    return fig;
}

bool TImgLine::PaintSmooth() const {
    // Style 9 (the plain connector) and style 0 lines that are exactly horizontal or vertical are
    // painted aliased, which keeps their axis-aligned edges sharp. Arrows are smooth whenever
    // antialiasing is on.
    if (!FAntialias) return false;
    if (FShapeType == shLine) {
        if (FStyleId == 9) return false;
        if (FStyleId == 0 && (FPoints[0].x() == FPoints[3].x() || FPoints[0].y() == FPoints[3].y())) return false;
    }
    return true;
}

void TImgLine::Draw(TBitmap32* ToBitmap) {
    // The edging passes have nothing to paint: a line never shows the band.
    if (FDrawMode2 != 0) return;
    TBitmap32& target = TargetOf(ToBitmap);
    const uint8_t alpha = static_cast<uint8_t>(std::clamp(FOpacity, 0, 255));
    // While FAdjusting is set, a linear gradient is painted as the plain colour. A negative
    // gradient mode always means a plain colour.
    const bool solid = FGradientMode < 0 || (FGradientFillMode == 0 && FAdjusting);
    TBrush32 brush;
    if (solid) {
        brush = TBrush32::Solid(Color32(FColor, alpha));
    } else if (FGradientFillMode == 0) {
        UpdateGradientStops();
        if (FGradientStops.empty()) return;
        // The gradient box is the shape's box grown by three pen widths on each side, because
        // heads and dots reach beyond FRect.
        const int m = 3 * std::clamp(FOutWidth, 0, kMaxWidth);
        brush = TBrush32::LinearGradient(QRectF(FRect.adjusted(-m, -m, m, m)), FGradientLinearAngle, FGradientStops,
                                         FGradientGammaCorrected);
    } else if (FGradientFillMode == 4) {
        brush = TBrush32::Hatch(HatchStyleOf(FGradientHatchMode), Color32(FGradientHatchForeColor),
                                Color32(FGradientHatchBackColor));
    } else if (FGradientFillMode == 5) {
        // A missing texture name or a lookup that yields no bitmap leaves the line unpainted.
        const int idx = FGradientTextureFileName.isEmpty() ? -1 : TextureIndex(FGradientTextureFileName);
        const TBitmap32* tex = TextureBitmap(idx);
        if (!tex) return;
        brush = TBrush32::Texture(*tex);
        // Anchoring the texture at the shape's top-left keeps the pattern fixed to the line when
        // it moves.
        brush.TranslateTransform(Left(), Top());
    } else {
        return; // path, radial and edging fills do not apply to lines
    }
    const bool smooth = PaintSmooth();
    TPainter32 p(target);
    // Lines never turn: only the half-pixel shift of smooth painting.
    p.SetTransform(smooth ? QTransform::fromTranslate(0.5, 0.5) : QTransform());
    p.SetAntialias(smooth);
    p.FillPath(FigurePath(), brush);
}

QRect TImgLine::HandleRect(int K) const {
    const int g = Group();
    // Handles 1 and 4 (the ends) always show. Handle 2 shows for Bezier and connector, and handle
    // 3 for Bezier and bent.
    bool shown = K == 1 || K == 4;
    if (K == 2) shown = g == lgBezier || g == lgConnector;
    if (K == 3) shown = g == lgBezier || g == lgBent;
    if (!shown) return QRect();
    // The half-size comes from the parent's handle glyph, or 7/2 without a parent. Each rect spans
    // from c-s to c+s.
    const int s = (FParent ? FParent->CtrGlyph(TCtrGlyph::Y).Width() : 7) / 2;
    QPoint c = FCtrPoints[static_cast<size_t>(K)];
    // The connector's handle 2 sits midway along the middle segment between P1 and P2. The
    // segment's orientation decides which coordinate is halved.
    if (K == 2 && g == lgConnector) {
        const QPoint a = FCtrPoints[2], b = FCtrPoints[3];
        c = a.x() == b.x() ? QPoint(a.x(), a.y() + Div(b.y() - a.y(), 2)) : QPoint(a.x() + Div(b.x() - a.x(), 2), a.y());
    }
    return RectOfSides(c.x() - s, c.y() - s, c.x() + s, c.y() + s);
}

void TImgLine::CalcControlPoints() {
    // Slot 0 stays unused: slots 1..4 correspond to P0..P3. FCtrPoints holds view coordinates,
    // while FPointsA keeps the image points.
    for (size_t k = 1; k <= 4; ++k) {
        FPointsA[k] = FPoints[k - 1];
        FCtrPoints[k] = ViewPoint(FPoints[k - 1]);
    }
}

void TImgLine::DrawControlPoint(TBitmap32* ToBitmap) {
    // All rects are cleared first, so a deselected line keeps no stale handle areas. The rects are
    // filled even when there is no bitmap to paint on.
    FCtrRect.fill(QRect());
    if (!FSelected) return;
    TBitmap32* to = ToBitmap ? ToBitmap : FBitmap;
    for (int k = 1; k <= 4; ++k) {
        FCtrRect[static_cast<size_t>(k)] = HandleRect(k);
        if (to) PaintGlyph(*to, FCtrRect[static_cast<size_t>(k)], TCtrGlyph::Y);
    }
}

bool TImgLine::PtInControl(int X, int Y) {
    FCurrentCtrIndex = -1;
    if (!FSelected) return false;
    // HandleRect reads FCtrPoints, so they are refreshed before hit-testing.
    CalcControlPoints();
    const bool connector = Group() == lgConnector;
    // The connector skips handle 3 because its handle 2 drags the whole middle segment. Handles
    // are tried in order and the first hit wins.
    static const int kConnector[] = {1, 2, 4};
    static const int kOthers[] = {1, 2, 3, 4};
    const int* order = connector ? kConnector : kOthers;
    const int n = connector ? 3 : 4;
    for (int i = 0; i < n; ++i) {
        const int k = order[i];
        const QRect r = HandleRect(k);
        if (r.isNull() || !InBox(r, X, Y)) continue;
        FCurrentCtrIndex = k;
        // A vertical middle segment (equal x) moves sideways, so it gets crSizeWE; a horizontal
        // one gets crSizeNS.
        if (connector && k == 2) FCurrentCursor = FPoints[1].x() == FPoints[2].x() ? crSizeWE : crSizeNS;
        else FCurrentCursor = crHandPoint;
        return true;
    }
    return false;
}

bool TImgLine::PtInShape(int X, int Y) {
    // The tolerance is half the pen width plus one. For example, width 6 gives t=4.
    const double t = Div(std::clamp(FOutWidth, 0, kMaxWidth), 2) + 1;
    const QPointF p(X, Y);
    const QPointF p0(FPoints[0]), p1(FPoints[1]), p2(FPoints[2]), p3(FPoints[3]);
    const int g = Group();
    const bool axis = FPoints[0].x() == FPoints[3].x() || FPoints[0].y() == FPoints[3].y();
    bool hit = false;
    // Axis-aligned lines are checked against their segments without the box test, because their
    // box can be zero pixels thick.
    if (g == lgConnector && axis) {
        // Its box may be empty; the middle segment may still stick out.
        hit = DistanceToSegment(p0, p1, p) <= t || DistanceToSegment(p1, p2, p) <= t ||
              DistanceToSegment(p2, p3, p) <= t;
    } else if ((g == lgStraight || g == lgMidArrow) && axis) {
        hit = DistanceToSegment(p0, p3, p) <= t;
    } else if (InBox(FRect, X, Y) || Width() <= 1 || Height() <= 1) {
        // A box one pixel thin says nothing about the stroke's width.
        switch (g) {
        case lgBezier:
            // The curve is tested against its cached samples, not the exact curve.
            CalcBezierPoints();
            for (const QPoint& q : FPathPoints)
                if (PointDistance(QPointF(q), p) <= t) {
                    hit = true;
                    break;
                }
            break;
        case lgBent: hit = DistanceToSegment(p0, p2, p) <= t || DistanceToSegment(p2, p3, p) <= t; break;
        case lgConnector:
            hit = DistanceToSegment(p0, p1, p) <= t || DistanceToSegment(p1, p2, p) <= t ||
                  DistanceToSegment(p2, p3, p) <= t;
            break;
        default: hit = DistanceToSegment(p0, p3, p) <= t; break;
        }
    }
    if (hit) {
        FCurrentCursor = crSizeAll;
        FCurrentCtrIndex = -1;
    }
    return hit;
}

void TImgLine::Click() {
    TImgShape::Click();
    const int k = FCurrentCtrIndex;
    // The chosen handle's point becomes the origin to which AdjustShape adds the pointer offset.
    if (k >= 1 && k <= 4) {
        FStartX = FPoints[static_cast<size_t>(k - 1)].x();
        FStartY = FPoints[static_cast<size_t>(k - 1)].y();
    }
}

void TImgLine::AdjustShape(int X1, int Y1, int X2, int Y2) {
    const int k = FCurrentCtrIndex;
    if (k < 1 || k > 4) return;
    const QPoint np(FStartX + X2 - X1, FStartY + Y2 - Y1);
    const int g = Group();
    // Dragging the connector's handle 2 sets the same coordinate on both P1 and P2. This keeps the
    // middle segment axis-aligned: a vertical one moves in x, a horizontal one in y.
    if (g == lgConnector && k == 2) {
        if (FPoints[1].x() == FPoints[2].x()) {
            FPoints[1].setX(np.x());
            FPoints[2].setX(np.x());
        } else {
            FPoints[1].setY(np.y());
            FPoints[2].setY(np.y());
        }
        return;
    }
    QPoint& moved = FPoints[static_cast<size_t>(k - 1)];
    moved = np;
    // With Shift held, an end of a straight, bent or mid-arrow line snaps to horizontal or
    // vertical against a reference point. The reference is the opposite end for straight lines and
    // P2 otherwise.
    if (FParent && FParent->PressSht() && (k == 1 || k == 4) && (g == lgStraight || g == lgBent || g == lgMidArrow)) {
        const QPoint ref = g == lgStraight ? FPoints[k == 1 ? 3 : 0] : FPoints[2];
        // The smaller offset is zeroed. Example: moved=(10,3) and ref=(0,0) give |3|<|10|, so y
        // becomes 0 and the segment is horizontal.
        if (std::abs(moved.y() - ref.y()) < std::abs(moved.x() - ref.x())) moved.setY(ref.y());
        else moved.setX(ref.x());
    }
}

void TImgLine::MoveShape(int X1, int Y1, int X2, int Y2) {
    // kNoStart marks the first call of a drag, which starts from the press point.
    if (FStartX == kNoStart) FStartX = X1;
    if (FStartY == kNoStart) FStartY = Y1;
    // The offset is measured from the previous call. Resetting FStart afterwards makes each call
    // apply only the new movement.
    const QPoint d(X2 - FStartX, Y2 - FStartY);
    TImgShape::MoveShape(X1, Y1, X2, Y2);
    for (QPoint& p : FPoints) p += d;
    // The samples and their key move together, so the Bezier cache still matches FPoints and is
    // not rebuilt.
    for (QPoint& p : FPathPoints) p += d;
    for (QPoint& p : FPathKey) p += d;
    FStartX = X2;
    FStartY = Y2;
}

void TImgLine::OffsetShape(int DX, int DY) {
    TImgShape::OffsetShape(DX, DY);
    const QPoint d(DX, DY);
    for (QPoint& p : FPoints) p += d;
    for (QPoint& p : FPathPoints) p += d;
    for (QPoint& p : FPathKey) p += d;
}

void TImgLine::CalcPoints(bool IsForceCalc) {
    const int g = Group();
    // Unless the line is being created or a recalculation is forced, Bezier and bent lines keep
    // their user-placed inner points. A connector keeps them while handle 2 or 3 is being dragged.
    if (!FCreating && !IsForceCalc) {
        if (g == lgBezier || g == lgBent) return;
        if (g == lgConnector && (FCurrentCtrIndex == 2 || FCurrentCtrIndex == 3)) return;
    }
    const QPoint p0 = FPoints[0], p3 = FPoints[3];
    if (g == lgConnector) {
        const int dx = p3.x() - p0.x(), dy = p3.y() - p0.y();
        // The middle segment crosses the longer axis. For p0=(0,0) and p3=(100,40): P1=(50,0) and
        // P2=(50,40).
        if (std::abs(dy) < std::abs(dx)) {
            FPoints[1] = QPoint(p0.x() + Div(dx, 2), p0.y());
            FPoints[2] = QPoint(p0.x() + Div(dx, 2), p3.y());
        } else {
            FPoints[1] = QPoint(p0.x(), p0.y() + Div(dy, 2));
            FPoints[2] = QPoint(p3.x(), p0.y() + Div(dy, 2));
        }
        return;
    }
    // Other groups place P1 and P2 on the P0–P3 chord at a quarter of its length; the bent line's
    // P2 goes at half.
    const int d = Round(PointDistance(QPointF(p0), QPointF(p3)));
    const QPointF a = PointToward(QPointF(p3), QPointF(p0), Div(d, 4));
    const QPointF b = PointToward(QPointF(p0), QPointF(p3), g == lgBent ? Div(d, 2) : Div(d, 4));
    FPoints[1] = QPoint(Round(a.x()), Round(a.y()));
    FPoints[2] = QPoint(Round(b.x()), Round(b.y()));
}

void TImgLine::CalcBezierPoints() {
    // Samples are reused while the points still match the key they were built from.
    if (FPathValid && FPathKey == FPoints && !FPathPoints.empty()) return;
    auto sample = [this](int n) {
        TArrayOfPoint out;
        out.reserve(static_cast<size_t>(n) + 1);
        const double x0 = FPoints[0].x(), y0 = FPoints[0].y(), x1 = FPoints[1].x(), y1 = FPoints[1].y();
        const double x2 = FPoints[2].x(), y2 = FPoints[2].y(), x3 = FPoints[3].x(), y3 = FPoints[3].y();
        for (int i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / n, u = 1.0 - t;
            // These are the four Bernstein weights of a cubic Bezier at t.
            const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, e = t * t * t;
            out.emplace_back(Round(a * x0 + b * x1 + c * x2 + e * x3), Round(a * y0 + b * y1 + c * y2 + e * y3));
        }
        return out;
    };
    // A first pass of 100 pieces measures the curve's box. If the box's larger side exceeds 101
    // px, the curve is resampled with one step per pixel, capped at 65536. Example: a 300×120 box
    // gives n=300, so 301 points.
    FPathPoints = sample(100);
    const QRect bb = PointsBounds(FPathPoints);
    // Long curves get one sample per pixel of their larger side (bounded:
    // coordinates from files are clamped, so this stays finite).
    const int n = std::min(std::max(RectRight(bb) - RectLeft(bb), RectBottom(bb) - RectTop(bb)), 1 << 16);
    if (n > 101) FPathPoints = sample(n);
    FPathKey = FPoints;
    FPathValid = true;
}

void TImgLine::CalcRect() {
    const QPoint p0 = FPoints[0], p2 = FPoints[2], p3 = FPoints[3];
    QRect r;
    switch (Group()) {
    case lgBezier:
        CalcBezierPoints();
        r = PointsBounds(FPathPoints);
        break;
    case lgBent:
        // The bent line's box covers both legs and the chord.
        r = UnionSides({RectFromPoints(p0.x(), p0.y(), p3.x(), p3.y()), RectFromPoints(p0.x(), p0.y(), p2.x(), p2.y()),
                        RectFromPoints(p2.x(), p2.y(), p3.x(), p3.y())});
        break;
    case lgConnector:
        // P1 shares one coordinate with P0 and the other with P2 as CalcPoints and AdjustShape
        // place it, so the P0–P2 box covers it.
        r = UnionSides({RectFromPoints(p0.x(), p0.y(), p3.x(), p3.y()), RectFromPoints(p0.x(), p0.y(), p2.x(), p2.y())});
        break;
    default: r = RectFromPoints(p0.x(), p0.y(), p3.x(), p3.y()); break;
    }
    SetSRect(r);
}

QRect TImgLine::ControlBounds() const {
    // The union covers the current handle rects and the last painted ones. Each is grown by 2 px
    // on the left and top and 3 px on the right and bottom.
    if (!FSelected) return QRect();
    // Each glyph is painted at its rect's top-left and may be a pixel wider.
    QRect area;
    for (int k = 1; k <= 4; ++k)
        if (const QRect r = HandleRect(k); !r.isNull()) area |= r.adjusted(-2, -2, 3, 3);
    for (const QRect& r : FCtrRect)
        if (!r.isEmpty()) area |= r.adjusted(-2, -2, 3, 3);
    return area;
}

int TImgLine::EffectExtraLength() const {
    const int w = std::clamp(FOutWidth, 0, kMaxWidth);
    // This is half the largest head length plus 2. Example: w=4 gives max(24,10)=24, so 12+2=14.
    return Div(std::max(6 * w, 10), 2) + 2;
}

// ---------------------------------------------------------------- row cells and steps

namespace {
// Row cells for P0..P3, each as an {x, y} pair.
constexpr int kPointCells[4][2] = {{ObjCell::LineP1X, ObjCell::LineP1Y},
                                   {ObjCell::LineP2X, ObjCell::LineP2Y},
                                   {ObjCell::LineP3X, ObjCell::LineP3Y},
                                   {ObjCell::LineP4X, ObjCell::LineP4Y}};

const TKindKey kLineKeys[] = {
    {"ArrowType",
     [](TImgShape& S, int V) {
         // Setting the key on a shape that is not a line does nothing.
         if (auto* l = dynamic_cast<TImgLine*>(&S)) l->SetArrowType(V);
     }},
};
} // namespace

// The hooks are reached through the shape's type; an object of another class
// that claims the type (a stand-in) is left alone.
void WriteLineCells(const TImgShape& Shape, TRow& Row) {
    const auto* lp = dynamic_cast<const TImgLine*>(&Shape);
    if (!lp) return;
    const TImgLine& l = *lp;
    for (int i = 0; i < 4; ++i) {
        // All four points are written, including the inner ones that only some groups use.
        SetRowInt(Row, kPointCells[i][0], l.Point(i).x());
        SetRowInt(Row, kPointCells[i][1], l.Point(i).y());
    }
    SetRowInt(Row, ObjCell::LineArrowType, l.ArrowType());
}

bool ReadLineCells(const TRow& Row, TImgShape& Shape) {
    auto* lp = dynamic_cast<TImgLine*>(&Shape);
    if (!lp) return false;
    TImgLine& l = *lp;
    // The arrow type is applied even if the points then fail to read.
    l.SetArrowType(RowInt(Row, ObjCell::LineArrowType));
    QPoint pts[4];
    bool ok = true;
    // Reading stops at the first missing cell. Each coordinate is clamped to ±MaxCoordinate.
    for (int i = 0; i < 4 && ok; ++i) {
        int x = 0, y = 0;
        ok = TryRowInt(Row, kPointCells[i][0], x) && TryRowInt(Row, kPointCells[i][1], y);
        pts[i] = QPoint(std::clamp(x, -MaxCoordinate, MaxCoordinate), std::clamp(y, -MaxCoordinate, MaxCoordinate));
    }
    if (!ok) {
        // Damaged points: a line across the stored box.
        l.SetPoint(0, QPoint(l.Left(), l.Top()));
        // P1 and P2 keep their old values, and CalcRect is not run on this path.
        l.SetPoint(3, QPoint(l.Right(), l.Bottom()));
        return false;
    }
    for (int i = 0; i < 4; ++i) l.SetPoint(i, pts[i]);
    // On success the box is rebuilt from the points.
    l.CalcRect();
    return true;
}

void LineCreated(TImgShape& Shape, const TRow& Row, bool, const TImageShapeHost*) {
    if (auto* l = dynamic_cast<TImgLine*>(&Shape)) l->SetArrowType(RowInt(Row, ObjCell::LineArrowType));
}

void LineDragged(TImgShape& Shape, const TImageShapeHost* Host, int X1, int Y1, int X2, int Y2) {
    // The box is set from press to pointer for any shape passed in, even when it is not a line.
    Shape.SetSRect(RectFromPoints(X1, Y1, X2, Y2));
    auto* lp = dynamic_cast<TImgLine*>(&Shape);
    if (!lp) return;
    TImgLine& l = *lp;
    l.SetPoint(0, QPoint(X1, Y1));
    QPoint end(X2, Y2);
    if (Host && Host->PressSht()) {
        // Ties count as vertical. Example: press (0,0) and pointer (5,20) give an end of (0,20).
        const bool vertical = std::abs(Y2 - Y1) >= std::abs(X2 - X1);
        end = vertical ? QPoint(X1, Y2) : QPoint(X2, Y1);
    }
    l.SetPoint(3, end);
}

std::span<const TKindKey> LineKeys() { return kLineKeys; }

} // namespace varnoti
