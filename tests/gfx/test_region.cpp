/*
 * Tests a region type that holds a set of pixels, built from rectangles, polygons, ellipses and
 * rounded rectangles, combined by set operations and moved by scaling, offsetting and flipping.
 * Most checks draw the region with Map and compare the string, then check area, bounding rectangle
 * or point membership.
 */
#include "gfx/Region.h"

#include <gtest/gtest.h>

#include <climits>

using namespace varnoti;

namespace {
// The region as a character map over w x h pixels.
std::string Map(const TRegion& r, int w, int h) {
    // Rows are joined by '|', with '#' for a pixel inside and '.' for one outside; a 2x2 block at
    // (1,0) over 4x3 reads ".##.|.##.|....".
    std::string s;
    for (int y = 0; y < h; ++y) {
        if (y) s += '|';
        for (int x = 0; x < w; ++x) s += r.Contains(x, y) ? '#' : '.';
    }
    return s;
}
} // namespace

TEST(Region, RectanglesAndTheirCornersInAnyOrder) {
    // Corners come in reverse order and are sorted: x 1..3 and y 0..2 give QRect(1, 0, 2, 2).
    const TRegion a = TRegion::FromRect(3, 2, 1, 0);
    EXPECT_EQ(Map(a, 4, 3), ".##.|.##.|....");
    EXPECT_EQ(a.BoundingRect(), QRect(1, 0, 2, 2));
    EXPECT_EQ(a.Area(), 4);
    // Equal x corners give zero width, so the region is empty.
    EXPECT_TRUE(TRegion::FromRect(1, 1, 1, 5).IsEmpty());
    EXPECT_TRUE(TRegion::FromRect(INT_MIN, 0, INT_MAX, 1).IsEmpty());  // too wide to hold: empty, no overflow
    EXPECT_TRUE(TRegion().IsEmpty());
}

TEST(Region, CombineOperations) {
    const TRegion a = TRegion::FromRect(0, 0, 3, 3);
    const TRegion b = TRegion::FromRect(2, 1, 5, 2);
    // a is the 3x3 block at the origin and b is x 2..4 of row 1. Worked areas: Or 9 + 3 - 1 = 11,
    // And the shared pixel 1, Xor 11 - 1 = 10, Diff 9 - 1 = 8, Copy b alone 3.
    struct Case {
        TRegionCombine op;
        const char* map;
        long long area;
    } cases[] = {
        {rcOr, "###..|#####|###..", 11},
        {rcAnd, ".....|..#..|.....", 1},
        {rcXor, "###..|##.##|###..", 10},
        {rcDiff, "###..|##...|###..", 8},
        {rcCopy, ".....|..###|.....", 3},
    };
    for (const auto& c : cases) {
        TRegion r = a;
        r.Combine(b, c.op);
        EXPECT_EQ(Map(r, 5, 3), c.map) << c.op;
        EXPECT_EQ(r.Area(), c.area) << c.op;
        // The static form must give the same region as Combine in place.
        EXPECT_EQ(TRegion::Combined(a, b, c.op), r);
    }
}

TEST(Region, RectsComeInBandsTopToBottomLeftToRight) {
    // The null QRect adds nothing, and the list order does not matter.
    TRegion r = TRegion::FromRects({QRect(4, 0, 2, 1), QRect(0, 0, 2, 1), QRect(0, 2, 6, 1), QRect(), QRect(2, 0, 1, 1)});
    const auto rects = r.Rects();
    // Row 0: [0,3) joined from two touching rects, then [4,6); row 2 one rect.
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], QRect(0, 0, 3, 1));
    EXPECT_EQ(rects[1], QRect(4, 0, 2, 1));
    EXPECT_EQ(rects[2], QRect(0, 2, 6, 1));
    EXPECT_EQ(r.RectCount(), 3);
    EXPECT_TRUE(TRegion::FromRects({}).IsEmpty());
}

TEST(Region, PolygonUsesPixelCentresAndTheFillRule) {
    // Pixels whose centres lie inside the edges 0..4 are counted, so 4 x 4 = 16.
    const TRegion sq = TRegion::FromPolygon(QPolygon({QPoint(0, 0), QPoint(4, 0), QPoint(4, 4), QPoint(0, 4)}));
    EXPECT_EQ(sq.BoundingRect(), QRect(0, 0, 4, 4));
    EXPECT_EQ(sq.Area(), 16);
    // A triangle: right-angled at the top-left.
    const TRegion tri = TRegion::FromPolygon(QPolygon({QPoint(0, 0), QPoint(4, 0), QPoint(0, 4)}));
    EXPECT_TRUE(tri.Contains(0, 0));
    EXPECT_TRUE(tri.Contains(2, 1));  // centre (2.5, 1.5): 4.0 < 4
    // Centre (3.5, 3.5) gives 7, well past 4, so it is outside.
    EXPECT_FALSE(tri.Contains(3, 3));
    // A self-overlapping figure (two overlapping squares drawn as one path):
    // the overlap is a hole with the alternate rule, filled with winding.
    const QPolygon twice({QPoint(0, 0), QPoint(4, 0), QPoint(4, 4), QPoint(0, 4), QPoint(0, 0), QPoint(2, 2),
                          QPoint(6, 2), QPoint(6, 6), QPoint(2, 6), QPoint(2, 2)});
    const TRegion alt = TRegion::FromPolygon(twice, pfAlternate);
    const TRegion win = TRegion::FromPolygon(twice, pfWinding);
    EXPECT_FALSE(alt.Contains(3, 3));
    EXPECT_TRUE(win.Contains(3, 3));
    EXPECT_TRUE(alt.Contains(1, 1));
    EXPECT_TRUE(alt.Contains(5, 5));
    // Two points enclose no area.
    EXPECT_TRUE(TRegion::FromPolygon(QPolygon({QPoint(0, 0), QPoint(5, 5)})).IsEmpty());
}

TEST(Region, EllipseAndRoundRect) {
    const TRegion e = TRegion::FromEllipse(QRect(0, 0, 10, 6));
    EXPECT_EQ(e.BoundingRect(), QRect(0, 0, 10, 6));
    EXPECT_TRUE(e.Contains(5, 3));
    EXPECT_FALSE(e.Contains(0, 0));
    EXPECT_FALSE(e.Contains(9, 5));
    // Row 0 (centre y 0.5): half width 5 * sqrt(1 - (2.5/3)^2) = 2.76, so
    // centres 2.5 .. 7.5 are inside: pixels 2..7.
    EXPECT_EQ(Map(e, 10, 1), "..######..");
    // The area depends only on the size, not on where the rectangle sits.
    EXPECT_EQ(e.Area(), TRegion::FromEllipse(QRect(20, 30, 10, 6)).Area());
    // Symmetric left-right and top-bottom.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            ASSERT_EQ(e.Contains(x, y), e.Contains(9 - x, y)) << x << "," << y;
            ASSERT_EQ(e.Contains(x, y), e.Contains(x, 5 - y)) << x << "," << y;
        }
    const TRegion rr = TRegion::FromRoundRect(QRect(0, 0, 10, 10), 6, 6);
    EXPECT_EQ(rr.BoundingRect(), QRect(0, 0, 10, 10));
    // With 6 x 6 corner rounding, the corner pixel lies outside the arc.
    EXPECT_FALSE(rr.Contains(0, 0));
    EXPECT_TRUE(rr.Contains(5, 0));
    EXPECT_TRUE(rr.Contains(0, 5));
    EXPECT_TRUE(rr.Contains(3, 3));
    // Zero rounding gives exactly the plain rectangle.
    EXPECT_EQ(TRegion::FromRoundRect(QRect(0, 0, 4, 4), 0, 0), TRegion(QRect(0, 0, 4, 4)));
    EXPECT_TRUE(TRegion::FromEllipse(QRect(0, 0, 0, 5)).IsEmpty());
}

TEST(Region, ScaleOffsetAndFlip) {
    TRegion r = TRegion::FromRects({QRect(1, 1, 2, 1), QRect(0, 3, 1, 1)});
    const TRegion s = r.Scaled(2);
    EXPECT_EQ(s, TRegion::FromRects({QRect(2, 2, 4, 2), QRect(0, 6, 2, 2)}));
    // 0.5: (1,1)-(3,2) -> (Round(0.5), Round(0.5))-(Round(1.5), 1) = (0,0)-(2,1);
    // (0,3)-(1,4) -> (0,2)-(0,2): nothing left.
    EXPECT_EQ(r.Scaled(0.5), TRegion(QRect(0, 0, 2, 1)));
    EXPECT_TRUE(r.Scaled(0).IsEmpty());
    // A zero or NaN factor leaves nothing.
    EXPECT_TRUE(r.Scaled(std::numeric_limits<double>::quiet_NaN()).IsEmpty());
    // Shifting by (10, -1) moves the block at (1,1) to (11,0).
    r.Offset(10, -1);
    EXPECT_TRUE(r.Contains(11, 0));
    EXPECT_FALSE(r.Contains(1, 1));
    // Flip within rows 0..3 (pivot 0 + 4): row 0 -> 3, row 2 -> 1.
    const TRegion f = TRegion::FromRect(0, 0, 2, 1).United(TRegion::FromRect(0, 2, 1, 3)).FlippedVert(4);
    EXPECT_EQ(Map(f, 2, 4), "..|#.|..|##");
    // Column x maps to pivot - 1 - x, so column 0 becomes column 2.
    const TRegion h = TRegion::FromRect(0, 0, 1, 1).FlippedHorz(3);
    EXPECT_EQ(Map(h, 3, 1), "..#");
    EXPECT_TRUE(r.Intersects(QRect(10, 0, 5, 5)));
    // After the shift every pixel has x of at least 10, so this rectangle misses them all.
    EXPECT_FALSE(r.Intersects(QRect(0, 0, 5, 5)));
}
