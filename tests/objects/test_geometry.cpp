// The free geometry functions every object relies on.

#include "objects/ShapeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace varnoti;

// Each case is an offset from the centre (5, 7), and the expected angle grows from +X toward +Y,
// so on screen, where Y points down, it turns clockwise through 0 to 360. A point on the centre
// itself gives 90, as if it lay on +Y.
TEST(Geometry, PointAngleQuadrantsAndVerticals) {
    struct Case { double x, y; float want; };
    const Case cases[] = {
        {10, 0, 0.0f},     {10, 10, 45.0f},  {0, 10, 90.0f},   {-10, 10, 135.0f}, {-10, 0, 180.0f},
        {-10, -10, 225.0f}, {0, -10, 270.0f}, {10, -10, 315.0f}, {0, 0, 90.0f}, // same point: Y >= CY
    };
    // PointAngle takes the point first and the centre second, and the loop checks that only their
    // difference counts.
    for (const Case& c : cases) EXPECT_NEAR(PointAngle(c.x + 5, c.y + 7, 5, 7), c.want, 1e-4) << c.x << "," << c.y;
}

// RotatePoint takes the centre, the point and degrees, and returns a rounded integer point.
TEST(Geometry, RotatePointTurnsCounterClockwiseOnScreenAndRounds) {
    const QPointF c(100, 100);
    EXPECT_EQ(RotatePoint(c, QPoint(110, 100), 0), QPoint(110, 100));
    // A positive angle lowers Y here, the opposite of PointAngle's direction: (x, y) relative to
    // the centre becomes (y, -x) at 90 degrees.
    EXPECT_EQ(RotatePoint(c, QPoint(110, 100), 90), QPoint(100, 90));   // right -> up
    EXPECT_EQ(RotatePoint(c, QPoint(110, 100), -90), QPoint(100, 110)); // right -> down
    EXPECT_EQ(RotatePoint(c, QPoint(110, 100), 180), QPoint(90, 100));
    // 45 degrees: (107.07, 92.93) rounds to (107, 93).
    EXPECT_EQ(RotatePoint(c, QPoint(110, 100), 45), QPoint(107, 93));
    // Turning back undoes the turn for points far enough from the centre.
    const QPoint p(173, 41);
    // Each call rounds to whole pixels, and the test expects this point to come back exactly after
    // a turn of 33 and then -33 degrees.
    EXPECT_EQ(RotatePoint(c, RotatePoint(c, p, 33), -33), p);
}

TEST(Geometry, PolarPointRoundsHalvesToEven) {
    // The radius is rounded half to even, so 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(PolarPoint(QPoint(0, 0), 0, 2.5), QPoint(2, 0));
    EXPECT_EQ(PolarPoint(QPoint(0, 0), 0, 3.5), QPoint(4, 0));
    // At 90 degrees PolarPoint moves along +Y, down on screen, and the x of 1.5 from the QPointF
    // origin rounds to the even 2.
    EXPECT_EQ(PolarPoint(QPointF(1.5, 0), 90, 10), QPoint(2, 10));
}

// The handle picks which edges move: 1 top-left, 2 top-right, 3 bottom-right, 5 top, 6 bottom, 7
// left, 8 right. A moved edge that has crossed or come closer than the minimum to its fixed
// opposite edge is set to that edge minus or plus the minimum. For example, handle 1 pulls left
// 150 and top 60 back to 99 and 49.
TEST(Geometry, EnsureMinSizeKeepsTheMovedEdgesApart) {
    struct Case { int handle; QRect in; QRect want; };
    // Boxes as sides (left, top, right, bottom).
    const Case cases[] = {
        {1, RectOfSides(150, 60, 100, 50), RectOfSides(99, 49, 100, 50)},
        {3, RectOfSides(0, 0, -20, -30), RectOfSides(0, 0, 1, 1)},
        {7, RectOfSides(300, 0, 100, 50), RectOfSides(99, 0, 100, 50)},
        {8, RectOfSides(0, 0, -5, 50), RectOfSides(0, 0, 1, 50)},
        {5, RectOfSides(0, 80, 100, 50), RectOfSides(0, 49, 100, 50)},
        {6, RectOfSides(0, 10, 100, 0), RectOfSides(0, 10, 100, 11)},
        {2, RectOfSides(0, 0, 100, 50), RectOfSides(0, 0, 100, 50)}, // already fine
    };
    for (const Case& c : cases) {
        QRect r = c.in;
        EnsureMinSize(r, c.handle, 1);
        EXPECT_EQ(r, c.want) << "handle " << c.handle;
    }
    // With a minimum of 10, handle 3 pushes right and bottom to 0 + 10.
    QRect r = RectOfSides(0, 0, 3, 3);
    EnsureMinSize(r, 3, 10);
    EXPECT_EQ(r, RectOfSides(0, 0, 10, 10));
}

TEST(Geometry, BoundsAndRectsFromPoints) {
    const TArrayOfPoint pts{{5, 9}, {-3, 4}, {10, -2}};
    // PointsBounds gives the smallest and largest coordinates as the sides, with no extra pixel on
    // the right or bottom.
    const QRect b = PointsBounds(pts);
    EXPECT_EQ(RectLeft(b), -3);
    EXPECT_EQ(RectTop(b), -2);
    EXPECT_EQ(RectRight(b), 10);
    EXPECT_EQ(RectBottom(b), 9);
    // RectFromPoints orders the two corners and adds one to the far sides, so (10, 20) and (4, 2)
    // give right 11 and bottom 21, while NormalizeRect only swaps the sides.
    EXPECT_EQ(RectFromPoints(10, 20, 4, 2), RectOfSides(4, 2, 11, 21));
    EXPECT_EQ(NormalizeRect(RectOfSides(10, 20, 4, 2)), RectOfSides(4, 2, 10, 20));
}

TEST(Geometry, MulDivRoundsHalvesAwayFromZero) {
    // 5 / 2 = 2.5 rounds to 3 and -2.5 to -3, and 21 / 4 = 5.25 rounds down to 5.
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(7, 3, 4), 5);
    // A zero divisor returns -1 instead of failing.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    // The product 10^10 does not fit in 32 bits, so it must be computed wider before the division.
    EXPECT_EQ(MulDiv(100000, 100000, 100000), 100000); // no 32-bit overflow
}

TEST(Geometry, PtInPolygonEvenOdd) {
    const QPoint tri[3] = {{0, 0}, {100, 0}, {0, 100}};
    EXPECT_TRUE(PtInPolygon(QPoint(10, 10), tri, 3));
    EXPECT_FALSE(PtInPolygon(QPoint(60, 60), tri, 3));
    EXPECT_FALSE(PtInPolygon(QPoint(-1, 5), tri, 3));
    // A bow tie: the crossing rule counts the two lobes in, the middle line out.
    const QPointF bow[4] = {{0, 0}, {100, 100}, {100, 0}, {0, 100}};
    EXPECT_TRUE(PtInPolygon(QPointF(10, 50), bow, 4));
    EXPECT_TRUE(PtInPolygon(QPointF(90, 50), bow, 4));
    // (50, 10) lies above the crossing at (50, 50), between the two diagonals, so a ray from it
    // crosses an even number of edges.
    EXPECT_FALSE(PtInPolygon(QPointF(50, 10), bow, 4));
    // A count of zero vertices is never inside.
    EXPECT_FALSE(PtInPolygon(QPoint(1, 1), tri, 0));
}

TEST(Geometry, FootAndDistanceToSegment) {
    EXPECT_EQ(PerpendicularFoot({0, 0}, {0, 10}, {5, 3}), QPointF(0, 3));
    EXPECT_EQ(PerpendicularFoot({0, 0}, {10, 0}, {5, 3}), QPointF(5, 0));
    // (10, 0) projects onto the line y = x at its midpoint (5, 5).
    const QPointF f = PerpendicularFoot({0, 0}, {10, 10}, {10, 0});
    EXPECT_NEAR(f.x(), 5, 1e-9);
    EXPECT_NEAR(f.y(), 5, 1e-9);
    EXPECT_NEAR(DistanceToSegment({0, 0}, {10, 0}, {5, 3}), 3.0, 1e-9);
    // Past B the distance is measured to B: sqrt(3 * 3 + 4 * 4) = 5.
    EXPECT_NEAR(DistanceToSegment({0, 0}, {10, 0}, {13, 4}), 5.0, 1e-9); // beyond B: distance to B
    // Before A the distance is to A: sqrt(9 + 16) = 5.
    EXPECT_NEAR(DistanceToSegment({0, 0}, {10, 10}, {-3, -4}), 5.0, 1e-9);
}

TEST(Geometry, TowardAndBeyond) {
    // The result lies the given distance from B back toward A, so 4 gives x = 10 - 4 = 6.
    EXPECT_EQ(PointToward({0, 0}, {10, 0}, 4), QPointF(6, 0));
    // A distance longer than the segment (12 > 10) stops at A.
    EXPECT_EQ(PointToward({0, 0}, {10, 0}, 12), QPointF(0, 0));
    // A zero-length segment returns the point itself, and ExtendSegment does the same below.
    EXPECT_EQ(PointToward({3, 3}, {3, 3}, 1), QPointF(3, 3));
    // ExtendSegment goes past B along A to B: 10 + 5 = 15.
    EXPECT_EQ(ExtendSegment({0, 0}, {0, 10}, 5), QPointF(0, 15));
    EXPECT_EQ(ExtendSegment({2, 2}, {2, 2}, 5), QPointF(2, 2));
}

// The width and height are the full sizes, so the semi-axes are 50 and 25, and the offset is
// measured from the centre.
TEST(Geometry, EllipseHalfHeight) {
    EXPECT_NEAR(EllipseHalfHeight(100, 50, 0), 25.0, 1e-9);
    // At x = 30, 30 / 50 = 0.6 gives sqrt(1 - 0.36) * 25 = 20.
    EXPECT_NEAR(EllipseHalfHeight(100, 50, 30), std::sqrt(1 - 0.36) * 25, 1e-9);
    EXPECT_NEAR(EllipseHalfHeight(100, 50, 50), 0.0, 1e-9);
    // An offset past the edge is clamped to 0, so no square root of a negative is taken.
    EXPECT_EQ(EllipseHalfHeight(100, 50, 60), 0.0); // outside: no NaN
    EXPECT_EQ(EllipseHalfHeight(0, 50, 0), 0.0);
}
