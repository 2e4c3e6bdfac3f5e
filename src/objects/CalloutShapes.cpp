/*
 * Holds the ratio tables and rules for the callout styles and builds their outlines. Points are
 * stored as ratios of a box's width and height, and values beyond 0..1 lie outside the box.
 * CalloutPointCount and CalloutInitialRatios give each style's control points, ClampCalloutRatios
 * keeps them within per-style limits, and PointerZone picks the sector a pointer tip lies in.
 * CalloutPath, TextFramePath and CurvedArrowPoints turn a box B and absolute points P into
 * outlines, and CalloutTextRect gives the part of the box meant for text. Unknown style numbers
 * fall to each switch's default: one point, or a plain rectangle.
 */
#include "objects/CalloutShapes.h"

#include "base/Numbers.h"
#include "objects/ShapeGeometry.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace varnoti {

// ---------------------------------------------------------------- tables

const TCloudLobe kCloud2[Cloud2Count] = {
    {0.22f, 0.22f, 0.18f, 0.05f, 0.45f, 0.0f},  {0.45f, 0.15f, 0.5f, -0.05f, 0.7f, 0.0f},
    {0.72f, 0.18f, 0.8f, 0.15f, 0.96f, 0.2f},   {0.85f, 0.35f, 0.96f, 0.4f, 1.05f, 0.5f},
    {0.92f, 0.6f, 0.98f, 0.75f, 0.95f, 0.9f},   {0.76f, 0.85f, 0.75f, 0.95f, 0.65f, 1.02f},
    {0.53f, 0.88f, 0.5f, 0.95f, 0.4f, 1.06f},   {0.3f, 0.85f, 0.23f, 0.89f, 0.13f, 0.9f},
    {0.15f, 0.72f, 0.05f, 0.75f, -0.05f, 0.5f}, {0.08f, 0.45f, 0.0f, 0.33f, 0.15f, 0.12f},
    {0.22f, 0.22f, 0, 0, 0, 0},
};

// As in kCloud2, an entry's RX and RY mark where a lobe starts, and R1..R4 are the two control
// points of the cubic to the next entry's start. AddCloud draws N - 1 lobes, so the last entry
// repeats the first start and its control values are never read. Some values go slightly below 0
// or above 1, so lobes bulge past the box.
const TCloudLobe kCloud4[Cloud4Count] = {
    {0.13f, 0.2f, 0.13f, 0.1f, 0.255f, 0.05f},    {0.35f, 0.1f, 0.42f, 0.0f, 0.56f, -0.03f},
    {0.625f, 0.12f, 0.72f, 0.03f, 0.89f, 0.1f},   {0.865f, 0.24f, 0.97f, 0.24f, 1.03f, 0.35f},
    {0.95f, 0.42f, 1.03f, 0.52f, 0.97f, 0.65f},   {0.85f, 0.64f, 0.86f, 0.76f, 0.78f, 0.865f},
    {0.62f, 0.78f, 0.55f, 0.9f, 0.42f, 0.97f},    {0.28f, 1.0f, 0.33f, 0.97f, 0.5f, 0.88f},
    {0.37f, 0.77f, 0.27f, 0.8f, 0.12f, 0.77f},    {0.13f, 0.65f, 0.03f, 0.63f, -0.03f, 0.53f},
    {0.04f, 0.42f, 0.02f, 0.38f, -0.03f, 0.25f},  {0.13f, 0.2f, 0, 0, 0, 0},
};

// Vertices of the polygon as box ratios. CalloutPath draws style 3 from this table alone and
// ignores P.
const TRatioPoint kExplosion[ExplosionCount] = {
    {0.05f, 0.07f}, {0.4f, 0.3f},   {0.42f, 0.12f}, {0.5f, 0.25f}, {0.7f, 0.0f},   {0.75f, 0.25f},
    {0.95f, 0.28f}, {0.78f, 0.42f}, {1.0f, 0.48f},  {0.8f, 0.53f}, {0.9f, 0.7f},   {0.77f, 0.72f},
    {0.85f, 0.85f}, {0.65f, 0.75f}, {0.6f, 0.85f},  {0.49f, 0.76f}, {0.28f, 1.0f}, {0.35f, 0.68f},
    {0.17f, 0.69f}, {0.21f, 0.56f}, {0.0f, 0.51f},  {0.12f, 0.45f}, {0.06f, 0.35f}, {0.2f, 0.33f},
};

// Entry 0 is all zero. Each of entries 1..8 lies on one box edge, two per edge, in the order
// CalloutPath's pointer uses: 1-2 top, 3-4 right, 5-6 bottom, 7-8 left.
const TZoneBase1 kStyle1ZoneBase[9] = {
    {{0, 0}, {0, 0}},
    {{0.15f, 0.0f}, {0.35f, 0.0f}}, {{0.65f, 0.0f}, {0.85f, 0.0f}},
    {{1.0f, 0.15f}, {1.0f, 0.35f}}, {{1.0f, 0.65f}, {1.0f, 0.85f}},
    {{0.85f, 1.0f}, {0.65f, 1.0f}}, {{0.35f, 1.0f}, {0.15f, 1.0f}},
    {{0.0f, 0.85f}, {0.0f, 0.65f}}, {{0.0f, 0.35f}, {0.0f, 0.15f}},
};

// Entry 0 is zero, so the zone numbers 1..8 can index the table directly.
const TZoneBase9 kStyle9ZoneBase[9] = {
    {0, 0},           {0.23f, 0.33f}, {0.67f, 0.77f}, {0.85f, 0.95f}, {0.95f, 0.85f},
    {0.77f, 0.67f},   {0.33f, 0.23f}, {0.15f, 0.05f}, {0.05f, 0.15f},
};

// Read by ClampCalloutRatios in table order. Only styles 0, 5, 6, 7 and 10 have rules; the ratios
// of other styles pass through unclamped.
const std::vector<TClampRule> kCalloutClampRules = {
    {0, 0, 'x', 0.0f, 1.0f, -1, -1},   {0, 0, 'y', 0.0f, 1.0f, -1, -1},
    {5, 0, 'x', 0.0f, 0.95f, 2, -1},   {5, 1, 'x', 0.0f, 0.0f, -1, -1},  {5, 1, 'y', 0.0f, 0.5f, -1, -1},
    {5, 2, 'x', 0.0f, 0.0f, -1, 0},    {5, 2, 'y', 0.5f, 0.5f, -1, -1},
    {6, 0, 'x', 0.5f, 1.0f, -1, -1},   {6, 0, 'y', 0.0f, 0.0f, -1, -1},
    {6, 1, 'x', 0.5f, 0.85f, -1, -1},  {6, 1, 'y', 0.5f, 0.7f, -1, -1},
    {7, 0, 'x', 0.0f, 0.5f, -1, -1},   {7, 0, 'y', 0.0f, 0.0f, -1, -1},
    {7, 1, 'x', 0.15f, 0.5f, -1, -1},  {7, 1, 'y', 0.5f, 0.7f, -1, -1},
    {10, 0, 'x', 0.5f, 0.95f, -1, -1}, {10, 0, 'y', 0.0f, 0.5f, -1, -1},
};

// Applies every rule for this style and point K to RX or RY. A LoRef or HiRef of 0 or more
// replaces that bound with another point's current ratio on the same axis, which keeps one point
// on one side of another. A reference or K beyond the vector is ignored.
void ClampCalloutRatios(int Style, int K, std::vector<float>& RX, std::vector<float>& RY) {
    for (const TClampRule& r : kCalloutClampRules) {
        if (r.Style != Style || r.Point != K) continue;
        std::vector<float>& v = r.Axis == 'x' ? RX : RY;
        const size_t k = static_cast<size_t>(K);
        if (k >= v.size()) continue;
        float lo = r.Lo, hi = r.Hi;
        if (r.LoRef >= 0 && static_cast<size_t>(r.LoRef) < v.size()) lo = v[static_cast<size_t>(r.LoRef)];
        if (r.HiRef >= 0 && static_cast<size_t>(r.HiRef) < v.size()) hi = v[static_cast<size_t>(r.HiRef)];
        // Non-finite values, +infinity included, are reset to lo instead of being clamped toward
        // hi.
        if (!std::isfinite(v[k])) v[k] = lo;
        // If lo ends up above hi, the result is lo: lo = 0.7, hi = 0.5 and v = 0.6 give min 0.5,
        // then max 0.7.
        v[k] = std::max(lo, std::min(v[k], hi));
    }
}

// For every style the count equals the size of the vector CalloutInitialRatios returns. The
// default gives one point to styles 0, 8 and 10 and to unknown numbers.
int CalloutPointCount(int Style, bool IsDrawStyle) {
    switch (Style) {
    case 1: case 5: case 9: return 3;
    case 2: return Cloud2Count;
    case 3: return ExplosionCount;
    case 4: return Cloud4Count;
    case 6: case 7: return 2;
    case 11: return IsDrawStyle ? 40 : 80;
    default: return 1;
    }
}

// Ratios above 1 (1.3, 1.4, 1.6) put pointer tips below the box. Cloud styles take only each
// lobe's start point, and style 11 starts with every point at ratio (0, 0).
std::vector<TRatioPoint> CalloutInitialRatios(int Style, bool IsDrawStyle) {
    switch (Style) {
    case 0: return {{0.22f, 0.2f}};
    case 1: return {{IsDrawStyle ? 0.8f : 0.85f, 1.0f}, {0.55f, 1.3f}, {IsDrawStyle ? 0.6f : 0.65f, 1.0f}};
    case 2: {
        std::vector<TRatioPoint> v;
        for (const TCloudLobe& l : kCloud2) v.push_back({l.RX, l.RY});
        return v;
    }
    case 3: return std::vector<TRatioPoint>(std::begin(kExplosion), std::end(kExplosion));
    case 4: {
        std::vector<TRatioPoint> v;
        for (const TCloudLobe& l : kCloud4) v.push_back({l.RX, l.RY});
        return v;
    }
    case 5: return {{0.75f, 0.25f}, {0.0f, 0.13f}, {0.1f, 0.5f}};
    case 6: return {{0.75f, 0.0f}, {0.7f, 0.58f}};
    case 7: return {{0.25f, 0.0f}, {0.3f, 0.58f}};
    case 8: return {{0.2f, 1.6f}};
    // The base points' heights follow the ellipse when they are placed.
    case 9: return {{IsDrawStyle ? 0.4f : 0.33f, 1.0f}, {0.0f, 1.4f}, {0.23f, 1.0f}};
    case 10: return {{0.75f, 0.25f}};
    case 11: return std::vector<TRatioPoint>(static_cast<size_t>(CalloutPointCount(11, IsDrawStyle)), {0, 0});
    default: return {{0.0f, 0.0f}};
    }
}

// Cloud outlines come from the tables alone; CalloutPath never reads P for styles 2 and 4.
bool CalloutPointsFixed(int Style) { return Style == 2 || Style == 4; }

// Compares w, the tip's angle about the box centre, with k, the angle of the bottom-right corner.
// The thresholds k, 90, 180 - k, 180, 180 + k, 270 and 360 - k split the circle into eight
// sectors, bordered alternately by corner diagonals and axes, numbered 4 to 8 and then 1 to 3.
int PointerZone(const QPointF& Tip, const QRect& Box) {
    const QPointF c(Box.x() + Box.width() / 2.0, Box.y() + Box.height() / 2.0);
    const double w = PointAngle(Tip.x(), Tip.y(), c.x(), c.y());
    const double k = PointAngle(RectRight(Box), RectBottom(Box), c.x(), c.y());
    if (w < k) return 4;
    if (w < 90) return 5;
    if (w < 180 - k) return 6;
    if (w < 180) return 7;
    if (w < 180 + k) return 8;
    if (w < 270) return 1;
    if (w < 360 - k) return 2;
    return 3;
}

// A box 100 wide and 40 high gives Round(140 * 0.15) = 21, which is below both sides;
// CalloutCorner gives 14. The min with W and H bounds the corner in thin boxes.
int TextFrameCorner(int W, int H) { return std::min({Round((W + H) * 0.15), W, H}); }
int CalloutCorner(int W, int H) { return std::min({Round((W + H) * 0.1), W, H}); }

// ---------------------------------------------------------------- paths

namespace {
void AddPolygon(QPainterPath& Path, const std::vector<QPoint>& P) {
    QPolygonF poly;
    for (const QPoint& p : P) poly << QPointF(p);
    Path.addPolygon(poly);
    Path.closeSubpath();
}

QPointF BoxPoint(const QRect& B, double RX, double RY) {
    return QPointF(B.x() + B.width() * RX, B.y() + B.height() * RY);
}

// Reads T[0] before the loop, so N must be at least 1.
void AddCloud(QPainterPath& Path, const QRect& B, const TCloudLobe* T, int N) {
    Path.moveTo(BoxPoint(B, T[0].RX, T[0].RY));
    for (int i = 0; i + 1 < N; ++i)
        Path.cubicTo(BoxPoint(B, T[i].R1, T[i].R2), BoxPoint(B, T[i].R3, T[i].R4),
                     BoxPoint(B, T[i + 1].RX, T[i + 1].RY));
    Path.closeSubpath();
}

// Missing points fall back to the box's top-left, so a short P cannot be indexed out of range.
QPoint At(const std::vector<QPoint>& P, size_t i, const QRect& B) {
    return i < P.size() ? P[i] : QPoint(B.x(), B.y());
}
} // namespace

// Style 3 joins the four edge midpoints, style 4 cuts each corner W/5 across and H/4 down, and
// style 5 has points at mid-height on the left and right. Other styles give no points.
std::vector<QPoint> TextFramePolygon(int Style, const QRect& B) {
    const int X = B.x(), Y = B.y(), W = B.width(), H = B.height();
    switch (Style) {
    case 3:
        return {QPoint(X, Y + Div(H, 2)), QPoint(X + Div(W, 2), Y), QPoint(X + W, Y + Div(H, 2)),
                QPoint(X + Div(W, 2), Y + H)};
    case 4:
        return {QPoint(X, Y + Div(H, 4)),         QPoint(X + Div(W, 5), Y),
                QPoint(X + W - Div(W, 5), Y),     QPoint(X + W, Y + Div(H, 4)),
                QPoint(X + W, Y + H - Div(H, 4)), QPoint(X + W - Div(W, 5), Y + H),
                QPoint(X + Div(W, 5), Y + H),     QPoint(X, Y + H - Div(H, 4))};
    case 5:
        return {QPoint(X, Y + Div(H, 2)),     QPoint(X + Div(W, 5), Y),         QPoint(X + W - Div(W, 5), Y),
                QPoint(X + W, Y + Div(H, 2)), QPoint(X + W - Div(W, 5), Y + H), QPoint(X + Div(W, 5), Y + H)};
    default: return {};
    }
}

QPainterPath TextFramePath(int Style, const QRect& B) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    switch (Style) {
    case 1: {
        // Qt takes the radius, half the corner size, so the corner arc spans f pixels. A box small
        // enough to make f zero gets square corners.
        const double f = TextFrameCorner(B.width(), B.height());
        if (f <= 0) path.addRect(QRectF(B));
        else path.addRoundedRect(QRectF(B), f / 2, f / 2);
        break;
    }
    case 2: path.addEllipse(QRectF(B)); break;
    case 3: case 4: case 5: AddPolygon(path, TextFramePolygon(Style, B)); break;
    default: path.addRect(QRectF(B)); break;
    }
    return path;
}

// Returns ten points. Points 0..4 are joined by straight lines, points 5..8 are the cubic control
// points CalloutPath uses, and point 9 is P0. Point 4 sits q1.y - P1.y below the box bottom, the
// same step P1 takes to q1. Style 7 mirrors the constants about the box (a = 1.2 against -0.2, c =
// 0.9 against 0.1).
std::vector<QPoint> CurvedArrowPoints(int Style, const QRect& B, const QPoint& P0, const QPoint& P1) {
    const int X = B.x(), Y = B.y(), W = B.width(), H = B.height();
    const bool left = Style == 7;
    const double a = left ? 1.2 : -0.2, b = left ? 1.25 : -0.25, c = left ? 0.9 : 0.1, d = left ? 0.6 : 0.4;
    const QPoint q1(P1.x(), Y + Round(0.45 * H));
    return {P1,
            q1,
            QPoint(left ? X : X + W, Y + Round(0.725 * H)),
            QPoint(P1.x(), Y + H),
            QPoint(P1.x(), Y + H + q1.y() - P1.y()),
            QPoint(X + Round(a * W), Y + Round(0.85 * H)),
            QPoint(X + Round(b * W), Y + Round(0.05 * H)),
            QPoint(X + Round(c * W), Y + Round(0.25 * H)),
            QPoint(X + Round(d * W), Y + Round(0.55 * H)),
            P0};
}

// Draws an open path of two lines: from the left edge at P0's height to P0, then up to the top
// edge. These follow the corner that style 0's outline cuts off.
QPainterPath CalloutFoldPath(const QRect& B, const QPoint& P0) {
    QPainterPath p;
    p.moveTo(B.x(), P0.y());
    p.lineTo(P0.x(), P0.y());
    p.lineTo(P0.x(), B.y());
    return p;
}

QPainterPath CalloutPath(int Style, const QRect& B, const std::vector<QPoint>& P, int Zone) {
    const int X = B.x(), Y = B.y(), W = B.width(), H = B.height();
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const QPoint p0 = At(P, 0, B), p1 = At(P, 1, B), p2 = At(P, 2, B);
    switch (Style) {
    case 0:
        // The first two points replace the top-left corner with a diagonal from (X, p0.y) to
        // (p0.x, Y).
        AddPolygon(path, {QPoint(X, p0.y()), QPoint(p0.x(), Y), QPoint(X + W, Y), QPoint(X + W, Y + H),
                          QPoint(X, Y + H)});
        break;
    case 1: {
        // Walks the outline clockwise from the top-left corner. pointer inserts p0, p1 and p2 on
        // the edge whose zone pair matches Zone: 1-2 top, 3-4 right, 5-6 bottom, 7-8 left. Any
        // other Zone draws no pointer.
        const double a = CalloutCorner(W, H);
        auto pointer = [&](int z1, int z2) {
            if (Zone != z1 && Zone != z2) return;
            path.lineTo(p0);
            path.lineTo(p1);
            path.lineTo(p2);
        };
        // Arc angles go clockwise on screen: Qt's angles turn the other way.
        if (a > 0) {
            path.arcMoveTo(QRectF(X, Y, a, a), -180);
            path.arcTo(QRectF(X, Y, a, a), -180, -90);
        } else {
            path.moveTo(X, Y);
        }
        pointer(1, 2);
        if (a > 0) path.arcTo(QRectF(X + W - a, Y, a, a), -270, -90);
        else path.lineTo(X + W, Y);
        pointer(3, 4);
        if (a > 0) path.arcTo(QRectF(X + W - a, Y + H - a, a, a), 0, -90);
        else path.lineTo(X + W, Y + H);
        pointer(5, 6);
        if (a > 0) path.arcTo(QRectF(X, Y + H - a, a, a), -90, -90);
        else path.lineTo(X, Y + H);
        pointer(7, 8);
        path.closeSubpath();
        break;
    }
    case 2: AddCloud(path, B, kCloud2, Cloud2Count); break;
    case 3: {
        std::vector<QPoint> pts;
        for (const TRatioPoint& r : kExplosion)
            pts.push_back(QPoint(X + Round(W * double(r.RX)), Y + Round(H * double(r.RY))));
        AddPolygon(path, pts);
        break;
    }
    case 4: AddCloud(path, B, kCloud4, Cloud4Count); break;
    case 5:
        // The lower points mirror p0.y and p1.y about mid-height: Y + H + Y - p0.y equals 2Y + H -
        // p0.y.
        AddPolygon(path, {p0, QPoint(p0.x(), Y), QPoint(X + W, Y + Div(H, 2)), QPoint(p0.x(), Y + H),
                          QPoint(p0.x(), Y + H + Y - p0.y()), QPoint(X, Y + H + Y - p1.y()), p2, p1});
        break;
    case 6:
    case 7: {
        const std::vector<QPoint> q = CurvedArrowPoints(Style, B, p0, p1);
        path.moveTo(q[0]);
        path.lineTo(q[1]);
        path.lineTo(q[2]);
        path.lineTo(q[3]);
        path.lineTo(q[4]);
        // q[5] and q[6] bend the curve from q[4] to P0, and q[7] and q[8] bend the one from P0
        // back to P1.
        path.cubicTo(q[5], q[6], q[9]);
        path.cubicTo(q[7], q[8], q[0]);
        path.closeSubpath();
        break;
    }
    case 8: {
        // Three separate bubbles; they are joined with the winding rule so
        // that a bubble dragged over the balloon does not punch a hole.
        path.setFillRule(Qt::WindingFill);
        path.addEllipse(QRectF(B));
        const QPointF c(X + W / 2.0, Y + H / 2.0);
        const double d = PointDistance(QPointF(p0), c);
        // The middle bubble sits a third of the way from p0 to the centre and is a third of the
        // box size; the smallest bubble, a sixth of the box size, is centred on p0. When p0 is at
        // the centre (d = 0), both are centred on it.
        const QPointF m = d > 0 ? PointToward(QPointF(p0), c, Round(d / 3)) : QPointF(p0);
        const double w3 = Div(W, 3), h3 = Div(H, 3), w6 = Div(W, 6), h6 = Div(H, 6);
        path.addEllipse(QRectF(m.x() - w3 / 2, m.y() - h3 / 2, w3, h3));
        path.addEllipse(QRectF(p0.x() - w6 / 2, p0.y() - h6 / 2, w6, h6));
        break;
    }
    case 9: {
        QPainterPath e;
        e.addEllipse(QRectF(B));
        QPainterPath t;
        t.moveTo(p0);
        t.lineTo(p1);
        t.lineTo(p2);
        t.closeSubpath();
        // united merges the ellipse and the pointer into one outline, so the even-odd rule leaves
        // no hole where they overlap.
        path = e.united(t);
        path.setFillRule(Qt::OddEvenFill);
        break;
    }
    case 10: {
        // xr and yb mirror p0 across the box horizontally and vertically, so all four arrow ends
        // share p0's offsets.
        const int xr = X + W + X - p0.x();
        const int yb = Y + H + Y - p0.y();
        AddPolygon(path, {p0, QPoint(p0.x(), Y), QPoint(X + W, Y + Div(H, 2)), QPoint(p0.x(), Y + H),
                          QPoint(p0.x(), yb), QPoint(xr, yb), QPoint(xr, Y + H), QPoint(X, Y + Div(H, 2)),
                          QPoint(xr, Y), QPoint(xr, p0.y())});
        break;
    }
    case 11:
        // Fewer than three points enclose no area, so the bare box is drawn instead.
        if (P.size() >= 3) AddPolygon(path, P);
        else path.addRect(QRectF(B));
        break;
    default: path.addRect(QRectF(B)); break;
    }
    return path;
}

// Grows Rect by 10 on every side until Point lies inside the inscribed ellipse. Rect (0, 0, 100,
// 100) with Point (120, 50) gives 70/50, then 70/60, then 70/70 = 1, so it is inside after two
// steps. An empty rect grows until both half-axes are positive, and a non-finite point returns
// Rect unchanged.
QRectF GrowEllipseToCover(const QRectF& Rect, const QPointF& Point) {
    QRectF r = Rect;
    if (!std::isfinite(Point.x()) || !std::isfinite(Point.y())) return r;
    // Bounded: a point a million pixels away is a damaged record.
    for (int step = 0; step < 100000; ++step) {
        const double w = r.width() / 2, h = r.height() / 2;
        if (w > 0 && h > 0) {
            const double dx = (Point.x() - r.center().x()) / w, dy = (Point.y() - r.center().y()) / h;
            if (dx * dx + dy * dy <= 1) break;
        }
        r.adjust(-10, -10, 10, 10);
    }
    return r;
}

// Styles without a case use the whole box.
QRectF CalloutTextRect(int Style, const QRect& B, const std::vector<QPoint>& P) {
    const double X = B.x(), Y = B.y(), W = B.width(), H = B.height();
    switch (Style) {
    case 0: {
        // Below the fold. A fold point on the left or top edge folds
        // nothing (the note is a plain box) and leaves the whole box; a fold
        // pulled further down than a third of the height leaves the lower two
        // thirds, so the text does not run out of the note.
        double py = P.empty() ? Y : P[0].y();
        if (P.empty() || P[0].x() <= B.x() || py <= Y) py = Y;
        // B (0, 0, 100, 90) with P0 (30, 50): py = 50 is limited to Y + Div(90, 3) = 30, giving
        // (0, 30, 100, 60).
        py = std::min(py, Y + Div(B.height(), 3));
        return QRectF(X, py, W, H + Y - py);
    }
    case 4: return QRectF(X, Y, W, 0.92 * H);
    // Style 6 keeps the right three quarters and style 7 the left three quarters, both below 0.45
    // of the height, the height at which CurvedArrowPoints places q1.
    case 6: return QRectF(X + 0.25 * W, Y + 0.45 * H, 0.75 * W, 0.55 * H);
    case 7: return QRectF(X, Y + 0.45 * H, 0.75 * W, 0.55 * H);
    default: return QRectF(B);
    }
}

} // namespace varnoti
