/*
 * Plane geometry for object boxes, handles and hit tests, in screen coordinates where y grows
 * downward and angles are in degrees. PointAngle measures a direction from a centre, and the
 * rotate and polar helpers turn that back into a point with cos and sin. The integer variants
 * round through Round. Boxes are read and built by their four sides through RectLeft..RectBottom
 * and RectOfSides, with right and bottom exclusive. The integer polygon test computes its crossing
 * x with MulDiv, so it stays in integer arithmetic.
 */
#include "objects/ShapeGeometry.h"

#include "base/Numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace varnoti {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
} // namespace

// Quadrants come from the atan of the slope and are then corrected by sign: (CX+1, CY+1) gives 45,
// (CX+1, CY-1) gives -45+360=315, (CX-1, CY+1) gives -45+180=135, and (CX-1, CY-1) gives
// 45+180=225.
float PointAngle(double X, double Y, double CX, double CY) {
    // A point straight above or below the centre would divide by zero in the slope. The centre
    // itself falls here and gives 90.
    if (X == CX) return Y >= CY ? 90.0f : 270.0f;
    const double a = std::atan((Y - CY) / (X - CX)) * kRadToDeg;
    if (X >= CX && Y >= CY) return static_cast<float>(a);
    if (X >= CX) return static_cast<float>(a + 360.0);
    return static_cast<float>(a + 180.0);
}

// Works as radius plus angle: the angle has Angle subtracted and is converted back. For C=(0,0),
// P=(10,0) and Angle 90, PointAngle is 0 and t is -90°, giving (0,-10), which is upward on screen.
// The angle passes through PointAngle's float, so results carry float precision.
QPointF RotatePointF(const QPointF& C, const QPointF& P, double Angle) {
    // Zero returns P untouched rather than the round trip through float angles, so unrotated
    // points do not drift.
    if (Angle == 0) return P;
    const double r = PointDistance(P, C);
    const double t = (static_cast<double>(PointAngle(P.x(), P.y(), C.x(), C.y())) - Angle) * kDegToRad;
    return QPointF(std::cos(t) * r + C.x(), std::sin(t) * r + C.y());
}

QPoint RotatePoint(const QPointF& C, const QPoint& P, double Angle) {
    if (Angle == 0) return P;
    const QPointF q = RotatePointF(C, QPointF(P), Angle);
    return QPoint(Round(q.x()), Round(q.y()));
}

// Angle grows clockwise on screen because y points down: from (0,0) at 90° and Dist 5 the result
// is (0,5).
QPoint PolarPoint(const QPointF& P, double Angle, double Dist) {
    const double a = Angle * kDegToRad;
    return QPoint(Round(std::cos(a) * Dist + P.x()), Round(std::sin(a) * Dist + P.y()));
}

QPoint PolarPoint(const QPoint& P, double Angle, double Dist) { return PolarPoint(QPointF(P), Angle, Dist); }

// Handles 1, 4 and 7 move the left edge; 1, 2 and 5 the top; 2, 3 and 8 the right; 3, 4 and 6 the
// bottom. Only moved edges are pushed back. For l=0, r=3, MinSize 10 and handle 7, the left edge
// becomes -7, so the width is 10.
void EnsureMinSize(QRect& R, int Handle, int MinSize) {
    int l = RectLeft(R), t = RectTop(R), r = RectRight(R), b = RectBottom(R);
    if (Handle == 1 || Handle == 4 || Handle == 7)
        if (r - MinSize < l) l = r - MinSize;
    if (Handle == 1 || Handle == 2 || Handle == 5)
        if (b - MinSize < t) t = b - MinSize;
    if (Handle == 2 || Handle == 3 || Handle == 8)
        if (l + MinSize > r) r = l + MinSize;
    if (Handle == 3 || Handle == 4 || Handle == 6)
        if (t + MinSize > b) b = t + MinSize;
    R = RectOfSides(l, t, r, b);
}

QRect PointsBounds(const QPoint* Points, int Count) {
    int l = INT_MAX, t = INT_MAX, r = -INT_MAX, b = -INT_MAX;
    for (int i = 0; i < Count; ++i) {
        l = std::min(l, Points[i].x());
        t = std::min(t, Points[i].y());
        r = std::max(r, Points[i].x());
        b = std::max(b, Points[i].y());
    }
    // The sentinel sides would overflow QRect's width: keep them as sides.
    QRect out;
    // setCoords takes an inclusive right and bottom, so r-1 makes RectRight equal the largest x.
    // Points (0,0) and (10,5) give width 10 and height 5. Count 0 or less leaves the sentinel
    // sides.
    out.setCoords(l, t, r - 1, b - 1);
    return out;
}

QRect PointsBounds(const TArrayOfPoint& Points) {
    return PointsBounds(Points.data(), static_cast<int>(Points.size()));
}

// The +1 puts both points inside the box: (5,5) and (2,8) give left 2, top 5, right 6, bottom 9, a
// 4 x 4 box.
QRect RectFromPoints(int X1, int Y1, int X2, int Y2) {
    return RectOfSides(std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2) + 1, std::max(Y1, Y2) + 1);
}

// A box with negative width or height gets its sides swapped: x 10 with width -4 has sides 10 and
// 6, which become 6 and 10.
QRect NormalizeRect(const QRect& R) {
    int l = RectLeft(R), t = RectTop(R), r = RectRight(R), b = RectBottom(R);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return RectOfSides(l, t, r, b);
}

int MulDiv(int A, int B, int C) {
    if (C == 0) return -1;
    // The product is formed in 64 bits, so A*B cannot overflow before the division.
    const int64_t n = int64_t(A) * int64_t(B);
    const int64_t c = C;
    // Division truncates toward zero and the remainder then decides the rounding: 7*1/2 gives q 3
    // and rem 1, and since 2*1 >= 2 q becomes 4. -7*1/2 gives -3 and rem -1, and the signs differ,
    // so the result is -4.
    int64_t q = n / c;
    const int64_t rem = n % c;
    // Round half away from zero.
    if (2 * std::llabs(rem) >= std::llabs(c)) q += ((n < 0) != (c < 0)) ? -1 : 1;
    // Quotients beyond the int range saturate, for example INT_MAX*2/1 yields INT_MAX.
    return static_cast<int>(std::clamp<int64_t>(q, INT_MIN, INT_MAX));
}

bool PtInPolygon(const QPoint& P, const QPoint* Points, int Count) {
    bool in = false;
    // j trails i, so each pass tests edge (j,i), and the first pass tests the closing edge from
    // the last point to the first. Count 0 runs no pass and gives false.
    for (int i = 0, j = Count - 1; i < Count; j = i++) {
        const QPoint& pi = Points[i];
        const QPoint& pj = Points[j];
        // An edge counts when it straddles the horizontal through P. Lower end included and upper
        // excluded, a vertex on that line is counted once. Straddling means the edge's y values
        // differ, so the MulDiv divisor is never 0. The crossing x is rounded to the nearest
        // integer.
        if ((P.y() >= pi.y()) != (P.y() >= pj.y()) &&
            P.x() - pi.x() < MulDiv(pj.x() - pi.x(), P.y() - pi.y(), pj.y() - pi.y()))
            in = !in;
    }
    return in;
}

bool PtInPolygon(const QPointF& P, const QPointF* Points, int Count) {
    bool in = false;
    for (int i = 0, j = Count - 1; i < Count; j = i++) {
        const QPointF& pi = Points[i];
        const QPointF& pj = Points[j];
        // Same crossing test as the integer version, with exact floating division; straddling
        // again keeps the divisor non-zero.
        if ((P.y() >= pi.y()) != (P.y() >= pj.y()) &&
            P.x() - pi.x() < (pj.x() - pi.x()) * (P.y() - pi.y()) / (pj.y() - pi.y()))
            in = !in;
    }
    return in;
}

// std::hypot avoids the overflow a hand-written square root of squares could hit for large
// coordinates.
double PointDistance(const QPointF& A, const QPointF& B) { return std::hypot(A.x() - B.x(), A.y() - B.y()); }

// Projects P onto the infinite line through A and B. The vertical and horizontal cases avoid an
// infinite or zero slope, and A equal to B takes the vertical branch. For A=(0,0), B=(1,1),
// P=(2,0): m is 1 and x=(2+0+0)/2=1, so the foot is (1,1).
QPointF PerpendicularFoot(const QPointF& A, const QPointF& B, const QPointF& P) {
    if (A.x() == B.x()) return QPointF(A.x(), P.y());
    if (A.y() == B.y()) return QPointF(P.x(), A.y());
    const double m = (B.y() - A.y()) / (B.x() - A.x());
    const double x = (P.x() + A.x() * m * m + m * (P.y() - A.y())) / (m * m + 1);
    return QPointF(x, A.y() + m * (x - A.x()));
}

double DistanceToSegment(const QPointF& A, const QPointF& B, const QPointF& P) {
    const QPointF f = PerpendicularFoot(A, B, P);
    // The foot lies on the line, so lying inside the segment's bounding box means lying on the
    // segment. Otherwise the nearer end is used: A=(0,0), B=(1,1), P=(3,0) gives foot (1.5,1.5),
    // outside, so the result is min(3, √5) ≈ 2.236.
    if (f.x() >= std::min(A.x(), B.x()) && f.x() <= std::max(A.x(), B.x()) && f.y() >= std::min(A.y(), B.y()) &&
        f.y() <= std::max(A.y(), B.y()))
        return PointDistance(P, f);
    return std::min(PointDistance(P, A), PointDistance(P, B));
}

// Returns the point Dist from P2 toward P1. With P1=(10,0), P2=(0,0) and Dist 4 that is (4,0). A
// zero-length segment, or a Dist reaching P1, returns P1 itself.
QPointF PointToward(const QPointF& P1, const QPointF& P2, double Dist) {
    const double len = PointDistance(P1, P2);
    if (len == 0 || Dist >= len) return P1;
    const double k = Dist / len;
    return QPointF(P2.x() + (P1.x() - P2.x()) * k, P2.y() + (P1.y() - P2.y()) * k);
}

// Continues A→B past B by Dist: A=(0,0), B=(3,4), Dist 5 gives k 1 and the point (6,8). A equal to
// B returns B, since there is no direction.
QPointF ExtendSegment(const QPointF& A, const QPointF& B, double Dist) {
    const double len = PointDistance(A, B);
    if (len == 0) return B;
    const double k = Dist / len;
    return QPointF(B.x() + (B.x() - A.x()) * k, B.y() + (B.y() - A.y()) * k);
}

// From the ellipse equation y = (H/2)·√(1 − X²/(W/2)²): W 10, H 6, X 3 gives q=1−9/25=0.64 and a
// result of 0.8·3=2.4. When |X| is at least W/2, q ≤ 0 and the result is 0.
double EllipseHalfHeight(int W, int H, double X) {
    if (W <= 0 || H <= 0) return 0.0;
    const double hw = W / 2.0;
    const double q = 1.0 - X * X / (hw * hw);
    return q > 0 ? std::sqrt(q) * (H / 2.0) : 0.0;
}

} // namespace varnoti
