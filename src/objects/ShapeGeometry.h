#pragma once
// Geometry shared by every object kind: angles on screen (y down), turning
// points about a centre, distances and point-in-polygon tests. Handle
// positions and hit tests depend on the exact rounding used here.

#include <QPoint>
#include <QPointF>
#include <QRect>

#include <vector>

namespace varnoti {

using TArrayOfPoint = std::vector<QPoint>;
using TArrayOfFloatPoint = std::vector<QPointF>;

// Box sides: QRect keeps right()/bottom() inclusive, our boxes keep them
// exclusive, so these read and build boxes by their four sides.
inline int RectLeft(const QRect& r) { return r.x(); }
inline int RectTop(const QRect& r) { return r.y(); }
inline int RectRight(const QRect& r) { return r.x() + r.width(); }
inline int RectBottom(const QRect& r) { return r.y() + r.height(); }
inline QRect RectOfSides(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

// Index of the first style-point handle box holding (X, Y), or -1. Empty
// boxes, and those whose index Usable refuses, are passed over.
template <class TUsable>
int StyleHandleAt(const std::vector<QRect>& Rects, int X, int Y, TUsable&& Usable) {
    for (size_t i = 0; i < Rects.size(); ++i) {
        const QRect& r = Rects[i];
        if (r.isEmpty() || !Usable(i)) continue;
        if (X >= RectLeft(r) && X < RectRight(r) && Y >= RectTop(r) && Y < RectBottom(r)) return static_cast<int>(i);
    }
    return -1;
}

// Direction of (X, Y) seen from (CX, CY) in degrees 0..360, growing
// clockwise on screen.
float PointAngle(double X, double Y, double CX, double CY);

// P turned by Angle degrees (counter-clockwise on screen) about C, rounded.
QPoint RotatePoint(const QPointF& C, const QPoint& P, double Angle);
QPointF RotatePointF(const QPointF& C, const QPointF& P, double Angle);

QPoint PolarPoint(const QPoint& P, double Angle, double Dist);
QPoint PolarPoint(const QPointF& P, double Angle, double Dist);

// Keeps the edges a handle moves at least MinSize from the opposite edge.
void EnsureMinSize(QRect& R, int Handle, int MinSize);

// Smallest box holding the points (no +1); an empty list gives the
// sentinel box (MaxInt, MaxInt, -MaxInt, -MaxInt).
QRect PointsBounds(const TArrayOfPoint& Points);
QRect PointsBounds(const QPoint* Points, int Count);

QRect RectFromPoints(int X1, int Y1, int X2, int Y2);
QRect NormalizeRect(const QRect& R);

// Even-odd crossing test.
bool PtInPolygon(const QPoint& P, const QPoint* Points, int Count);
bool PtInPolygon(const QPointF& P, const QPointF* Points, int Count);

double PointDistance(const QPointF& A, const QPointF& B);
QPointF PerpendicularFoot(const QPointF& A, const QPointF& B, const QPointF& P);
double DistanceToSegment(const QPointF& A, const QPointF& B, const QPointF& P);
QPointF PointToward(const QPointF& P1, const QPointF& P2, double Dist);
QPointF ExtendSegment(const QPointF& A, const QPointF& B, double Dist);
// Half the height of the W x H ellipse at horizontal distance X from its
// centre; 0 outside it or for an empty ellipse.
double EllipseHalfHeight(int W, int H, double X);

// Windows MulDiv: A * B / C rounded to nearest (halves away from zero);
// -1 when C is 0.
int MulDiv(int A, int B, int C);

} // namespace varnoti
