// Text frames and callout balloons: the shape tables, pointer zones, style
// points as they are placed, dragged and clamped, stored points, hit tests.

#include "ObjTestSupport.h"

#include "base/Numbers.h"
#include "objects/CalloutShapes.h"
#include "objects/ImageText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Shared box for most tests: left 100, top 80, 200 wide and 100 high, so its centre is (200, 130)
// and left + width and top + height are 300 and 180, the values the expected points below use.
const QRect kBox(100, 80, 200, 100);

// Sets the box before InitPoints because the style's initial ratios are turned into image points
// against it: style 1's tip ratio (0.55, 1.3) becomes (100 + 110, 80 + 130) = (210, 210) on kBox.
std::unique_ptr<TImgText> Callout(TTestHost& host, int style, QRect box = kBox) {
    auto t = std::make_unique<TImgText>(&host, 1, nullptr, shCallout);
    PlainLook(*t, 0x00FFFF, 0x0000FF, 2);
    t->SetStyleId(style);
    t->SetSRect(box);
    t->CalcCenterPoint();
    t->InitPoints(false);
    t->SetCreating(false);
    return t;
}

// Grabs style point k by its handle and drags it by (dx, dy), as the
// document does: hit, click, adjust, place.
void DragStylePoint(TImgText& t, int k, int dx, int dy) {
    t.Select();
    // The handle rectangles are read right after DrawControlPoint is called with no bitmap; the
    // hit test below relies on them being filled by then.
    t.CalcControlPoints();
    t.DrawControlPoint(nullptr);
    const QRect r = t.StyleCtrRects().at(static_cast<size_t>(k));
    const QPoint c(r.x() + r.width() / 2, r.y() + r.height() / 2);
    ASSERT_TRUE(t.PtInControl(c.x(), c.y()));
    // Style point k answers to control index 9 + k, so the first style point is index 9 and the
    // tip of a pointer style is 10.
    ASSERT_EQ(t.CurrentCtrIndex(), 9 + k);
    t.Click();
    // The drag starts at the stored point rather than the handle centre, so the point is asked to
    // move by exactly (dx, dy) before zone and clamp rules act on it.
    const QPoint a = t.StylePointsA().at(static_cast<size_t>(k));
    t.AdjustShape(a.x(), a.y(), a.x() + dx, a.y() + dy);
    // The tests read Points() only after this recalculation, so they see the positions left after
    // zone changes and clamping.
    t.CalcPoints(false);
}

// Centre of the pointer triangle (P0, P1, P2).
QPointF Centroid(const std::vector<QPoint>& P) {
    // Sums are divided by 3.0, so the centre keeps its fraction: style 1's start points (270,
    // 180), (210, 210), (230, 180) give (236.67, 190), a point inside the pointer.
    return QPointF((P[0].x() + P[1].x() + P[2].x()) / 3.0, (P[0].y() + P[1].y() + P[2].y()) / 3.0);
}

} // namespace

// ---- Tables

TEST(CalloutTables, CloudAndExplosionTablesHoldTheirValues) {
    // These are the point counts that styles 2, 3 and 4 report in PointCountsAndInitialRatios.
    EXPECT_EQ(Cloud2Count, 11);
    EXPECT_EQ(Cloud4Count, 12);
    EXPECT_EQ(ExplosionCount, 24);
    const TCloudLobe& c2 = kCloud2[1];
    EXPECT_FLOAT_EQ(c2.RX, 0.45f);
    EXPECT_FLOAT_EQ(c2.R2, -0.05f);
    EXPECT_FLOAT_EQ(c2.R3, 0.7f);
    EXPECT_FLOAT_EQ(kCloud2[8].R3, -0.05f);
    EXPECT_FLOAT_EQ(kCloud2[6].R4, 1.06f);
    // The last point repeats the first.
    EXPECT_FLOAT_EQ(kCloud2[10].RX, kCloud2[0].RX);
    EXPECT_FLOAT_EQ(kCloud2[10].RY, kCloud2[0].RY);
    EXPECT_FLOAT_EQ(kCloud4[11].RX, kCloud4[0].RX);
    EXPECT_FLOAT_EQ(kCloud4[11].RY, kCloud4[0].RY);
    EXPECT_FLOAT_EQ(kCloud4[3].RX, 0.865f);
    EXPECT_FLOAT_EQ(kCloud4[2].R3, 0.89f);
    EXPECT_FLOAT_EQ(kCloud4[10].R4, 0.25f);
    EXPECT_FLOAT_EQ(kExplosion[4].RX, 0.7f);
    EXPECT_FLOAT_EQ(kExplosion[4].RY, 0.0f);
    EXPECT_FLOAT_EQ(kExplosion[16].RX, 0.28f);
    EXPECT_FLOAT_EQ(kExplosion[16].RY, 1.0f);
    EXPECT_FLOAT_EQ(kExplosion[23].RX, 0.2f);
    EXPECT_FLOAT_EQ(kExplosion[23].RY, 0.33f);
}

TEST(CalloutTables, ZoneDefaultsOfBothPointerStyles) {
    struct TRow1 { int Zone; float X0, Y0, X2, Y2; float R0, R2; };
    // Each row gives a zone's two base points, as (RX, RY) ratios of the box for style 1 and as
    // one ratio each for style 9. A ratio of 0 or 1 puts a point on a side: zones 1 and 2 on the
    // top, 3 and 4 on the right, 5 and 6 on the bottom, 7 and 8 on the left, with P0 before P2
    // going clockwise.
    const TRow1 rows[] = {
        {1, 0.15f, 0, 0.35f, 0, 0.23f, 0.33f},  {2, 0.65f, 0, 0.85f, 0, 0.67f, 0.77f},
        {3, 1, 0.15f, 1, 0.35f, 0.85f, 0.95f},  {4, 1, 0.65f, 1, 0.85f, 0.95f, 0.85f},
        {5, 0.85f, 1, 0.65f, 1, 0.77f, 0.67f},  {6, 0.35f, 1, 0.15f, 1, 0.33f, 0.23f},
        {7, 0, 0.85f, 0, 0.65f, 0.15f, 0.05f},  {8, 0, 0.35f, 0, 0.15f, 0.05f, 0.15f},
    };
    for (const TRow1& r : rows) {
        SCOPED_TRACE(r.Zone);
        const auto& a = kStyle1ZoneBase[r.Zone];
        EXPECT_FLOAT_EQ(a.P0.RX, r.X0);
        EXPECT_FLOAT_EQ(a.P0.RY, r.Y0);
        EXPECT_FLOAT_EQ(a.P2.RX, r.X2);
        EXPECT_FLOAT_EQ(a.P2.RY, r.Y2);
        EXPECT_FLOAT_EQ(kStyle9ZoneBase[r.Zone].P0, r.R0);
        EXPECT_FLOAT_EQ(kStyle9ZoneBase[r.Zone].P2, r.R2);
    }
}

TEST(CalloutTables, ClampRulesPerStyleAndPoint) {
    struct TCase { int Style, K; float X, Y; float WantX, WantY; };
    // Style 0 keeps its point within 0..1 in both axes, so (-0.5, 1.7) becomes (0, 1); style 8
    // leaves any value as given; the other rows depend on the style, the point and, for some, a
    // neighbour.
    const TCase cases[] = {
        {0, 0, -0.5f, 1.7f, 0.0f, 1.0f},
        {0, 0, 0.4f, 0.3f, 0.4f, 0.3f},
        {5, 0, 0.05f, 0.3f, 0.1f, 0.3f},   // not left of P2 (RX 0.1)
        {5, 0, 1.2f, 0.3f, 0.95f, 0.3f},
        {5, 1, 0.3f, 0.8f, 0.0f, 0.5f},
        {5, 1, 0.3f, -0.2f, 0.0f, 0.0f},
        {5, 2, 0.9f, 0.1f, 0.75f, 0.5f},   // not right of P0 (RX 0.75)
        {6, 0, 0.2f, 0.4f, 0.5f, 0.0f},
        {6, 1, 0.95f, 0.2f, 0.85f, 0.5f},
        {6, 1, 0.6f, 0.9f, 0.6f, 0.7f},
        {7, 0, 0.8f, 0.4f, 0.5f, 0.0f},
        {7, 1, 0.05f, 0.6f, 0.15f, 0.6f},
        {10, 0, 0.3f, 0.7f, 0.5f, 0.5f},
        {10, 0, 0.99f, -0.1f, 0.95f, 0.0f},
        {8, 0, 3.0f, -2.0f, 3.0f, -2.0f},  // the thought bubble moves freely
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.Style << " point " << c.K);
        // Points other than K keep these values: P0 (0.75, 0.25), P1 (0, 0.13), P2 (0.1, 0.5).
        // Rules that look at a neighbour see them, so style 5's P0 at RX 0.05 is pushed up to P2's
        // 0.1.
        std::vector<float> rx = {0.75f, 0.0f, 0.1f}, ry = {0.25f, 0.13f, 0.5f};
        rx[static_cast<size_t>(c.K)] = c.X;
        ry[static_cast<size_t>(c.K)] = c.Y;
        ClampCalloutRatios(c.Style, c.K, rx, ry);
        EXPECT_FLOAT_EQ(rx[static_cast<size_t>(c.K)], c.WantX);
        EXPECT_FLOAT_EQ(ry[static_cast<size_t>(c.K)], c.WantY);
    }
}

TEST(CalloutTables, PointCountsAndInitialRatios) {
    // Counts for styles 0 to 11; the star, style 11, has 80 points, and 40 when the second
    // argument is true.
    const int counts[12] = {1, 3, 11, 24, 12, 3, 2, 2, 1, 3, 1, 80};
    for (int s = 0; s < 12; ++s) EXPECT_EQ(CalloutPointCount(s, false), counts[s]) << s;
    EXPECT_EQ(CalloutPointCount(11, true), 40);
    auto r1 = CalloutInitialRatios(1, false);
    ASSERT_EQ(r1.size(), 3u);
    EXPECT_FLOAT_EQ(r1[0].RX, 0.85f);
    EXPECT_FLOAT_EQ(r1[1].RX, 0.55f);
    EXPECT_FLOAT_EQ(r1[1].RY, 1.3f);
    EXPECT_FLOAT_EQ(r1[2].RX, 0.65f);
    auto r1d = CalloutInitialRatios(1, true);
    EXPECT_FLOAT_EQ(r1d[0].RX, 0.8f);
    EXPECT_FLOAT_EQ(r1d[2].RX, 0.6f);
    EXPECT_FLOAT_EQ(CalloutInitialRatios(9, true)[0].RX, 0.4f);
    EXPECT_FLOAT_EQ(CalloutInitialRatios(9, false)[0].RX, 0.33f);
    EXPECT_FLOAT_EQ(CalloutInitialRatios(8, false)[0].RY, 1.6f);
    EXPECT_FLOAT_EQ(CalloutInitialRatios(0, false)[0].RX, 0.22f);
    EXPECT_FLOAT_EQ(CalloutInitialRatios(5, false)[1].RY, 0.13f);
    EXPECT_FLOAT_EQ(CalloutInitialRatios(7, false)[1].RX, 0.3f);
    // Styles 2 and 4 are fixed, while style 3 with its 24 table points is not.
    EXPECT_TRUE(CalloutPointsFixed(2));
    EXPECT_TRUE(CalloutPointsFixed(4));
    EXPECT_FALSE(CalloutPointsFixed(3));
}

// ---- Zones

TEST(CalloutZones, EachSideOfTheBox) {
    // Box 200 x 100 about (200, 130): the corner angle is about 26.57.
    struct TCase { QPointF Tip; int Zone; };
    // On the right, (400, 160) lies below the centre line y = 130 and gives zone 4, while (400,
    // 100) above it gives 3; on the top and bottom the split is at x = 200, so (140, 300) is zone
    // 6 and (260, 300) is zone 5.
    const TCase cases[] = {
        {{400, 160}, 4}, {{260, 300}, 5}, {{140, 300}, 6}, {{0, 160}, 7},
        {{0, 100}, 8},   {{140, 0}, 1},   {{260, 0}, 2},   {{400, 100}, 3},
    };
    for (const TCase& c : cases) EXPECT_EQ(PointerZone(c.Tip, kBox), c.Zone) << c.Tip.x() << "," << c.Tip.y();
}

TEST(CalloutZones, TipInsideHidesThePointerAndBelowLeftUsesZone6) {
    TTestHost host;
    auto t = Callout(host, 1);
    // The start tip (210, 210) is below the box and right of x = 200, hence zone 5.
    EXPECT_EQ(t->PointsZone(), 5);
    // Initial tip (0.55, 1.3) below the box.
    EXPECT_EQ(t->Points()[1], QPoint(100 + 110, 80 + 130));
    // The tip moves to (210, 110), inside the box, and zone 0 is reported.
    DragStylePoint(*t, 1, 0, -100); // into the box
    EXPECT_EQ(t->PointsZone(), 0);
    DragStylePoint(*t, 1, -150, 150); // below-left
    EXPECT_EQ(t->PointsZone(), 6);
    // Base points jump to zone 6's defaults (0.35, 1) and (0.15, 1); the
    // corner keeps them at least b = 30 div 2 + 1 = 16 from the ends.
    EXPECT_EQ(t->Points()[0], QPoint(100 + 70, 180));
    EXPECT_EQ(t->Points()[2], QPoint(100 + 30, 180));
}

TEST(CalloutZones, TipMovedToTheRightSideMovesTheBaseThere) {
    TTestHost host;
    auto t = Callout(host, 1);
    const QPoint tip = t->Points()[1];
    // Drags by the difference so the tip lands exactly at (400, 160), right of the box and below
    // its middle.
    DragStylePoint(*t, 1, 400 - tip.x(), 160 - tip.y());
    ASSERT_EQ(t->PointsZone(), 4);
    EXPECT_EQ(t->Points()[0], QPoint(300, 80 + 65));
    // 0.85 * 100 = 85 is kept clear of the corner: at most H - b = 84.
    EXPECT_EQ(t->Points()[2], QPoint(300, 80 + 84));
    DragStylePoint(*t, 1, 0, -60);
    ASSERT_EQ(t->PointsZone(), 3);
    EXPECT_EQ(t->Points()[0], QPoint(300, 80 + 16)); // 0.15 * 100 = 15 kept at b = 16
    EXPECT_EQ(t->Points()[2], QPoint(300, 80 + 35));
}

TEST(CalloutZones, EllipseBalloonBaseSitsOnTheEllipse) {
    TTestHost host;
    auto t = Callout(host, 9);
    EXPECT_EQ(t->PointsZone(), 6);
    // Tip (0, 1.4) is below-left: zone 6 as stored, base RX 0.33 and 0.23.
    for (size_t i : {size_t(0), size_t(2)}) {
        const QPoint p = t->Points()[i];
        // x is measured from the ellipse centre at 200, and e is the ellipse's half-height there
        // for half-axes 100 and 50. For P0 at x 166: x = -34, e ≈ 47.02, Trunc(97.02) - 2 = 95, so
        // y is 175.
        const double x = (p.x() - 100) - 100.0;
        const double e = 50.0 * std::sqrt(1 - (x / 100) * (x / 100));
        EXPECT_EQ(p.y(), 80 + Trunc(50 + e) - 2) << i;
    }
    // Zone 6's style 9 ratios 0.33 and 0.23 of the width 200 give 66 and 46.
    EXPECT_EQ(t->Points()[0].x(), 100 + 66);
    EXPECT_EQ(t->Points()[2].x(), 100 + 46);
    // Up to the left of the top-left corner: zone 1.
    DragStylePoint(*t, 1, 0, -170);
    EXPECT_EQ(t->PointsZone(), 1);
    EXPECT_EQ(t->Points()[0].x(), 100 + 46);
    EXPECT_LT(t->Points()[0].y(), 80 + 50);
    // Left of the box, just above the middle: zone 8 moves the base to the
    // left end of the upper half.
    DragStylePoint(*t, 1, 0, 50);
    EXPECT_EQ(t->PointsZone(), 8);
    EXPECT_LT(t->Points()[0].y(), 80 + 50);
    // Zone 8's style 9 ratio 0.05 of the width 200 gives x 110.
    EXPECT_EQ(t->Points()[0].x(), 100 + 10);
}

TEST(CalloutZones, BaseDragKeepsTheGapAndTheLimits) {
    TTestHost host;
    auto t = Callout(host, 1); // zone 5: P0 RX 0.85, P2 RX 0.65
    // Onto P2: the gap of 0.05 is kept on the side it came from.
    DragStylePoint(*t, 0, -40, 0);
    EXPECT_FLOAT_EQ(t->PointsRateX()[0], 0.7f);
    // Past P2 to the far left: the lower range ends at 0.13.
    DragStylePoint(*t, 0, -200, 0);
    EXPECT_FLOAT_EQ(t->PointsRateX()[0], 0.13f);
    // Back past P2 to the far right: the upper range ends at 0.87.
    DragStylePoint(*t, 0, 300, 0);
    EXPECT_FLOAT_EQ(t->PointsRateX()[0], 0.87f);
    auto e = Callout(host, 9);
    // Style 9's base point is clamped to 0.05..0.95 of the width, not to style 1's 0.13..0.87.
    DragStylePoint(*e, 2, -300, 0);
    EXPECT_FLOAT_EQ(e->PointsRateX()[2], 0.05f);
    DragStylePoint(*e, 2, 300, 0);
    EXPECT_FLOAT_EQ(e->PointsRateX()[2], 0.95f);
}

// ---- Frames and balloons

TEST(TextFrames, PolygonCornersUseIntegerDivisions) {
    const QRect b(10, 20, 101, 53);
    // Diamond vertices come from integer halves: 101 / 2 = 50 and 53 / 2 = 26 put them at x 60 and
    // y 46, and the far sides are 10 + 101 = 111 and 20 + 53 = 73.
    EXPECT_EQ(TextFramePolygon(3, b),
              (std::vector<QPoint>{{10, 46}, {60, 20}, {111, 46}, {60, 73}}));
    EXPECT_EQ(TextFramePolygon(4, b), (std::vector<QPoint>{{10, 33}, {30, 20}, {91, 20}, {111, 33}, {111, 60},
                                                          {91, 73}, {30, 73}, {10, 60}}));
    EXPECT_EQ(TextFramePolygon(5, b),
              (std::vector<QPoint>{{10, 46}, {30, 20}, {91, 20}, {111, 46}, {91, 73}, {30, 73}}));
    EXPECT_TRUE(TextFramePolygon(0, b).empty());
    EXPECT_EQ(TextFrameCorner(101, 53), 23); // Round(154 * 0.15) = Round(23.1)
    // 210 * 0.15 would round to 32, but the result here is 10, the width.
    EXPECT_EQ(TextFrameCorner(10, 200), 10);
    // This 30 is the value the zone tests use for their margin b = 30 div 2 + 1 = 16.
    EXPECT_EQ(CalloutCorner(200, 100), 30);
}

TEST(TextFrames, EveryFrameStyleCoversItsCentreAndLeavesCornersOpenAsDrawn) {
    struct TCase { int Style; bool CornerInside; };
    // Only style 0 covers (101, 81), one pixel inside the top-left corner; in every other frame
    // style that corner lies outside the path.
    const TCase cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {5, false}};
    for (const TCase& c : cases) {
        const QPainterPath p = TextFramePath(c.Style, kBox);
        EXPECT_TRUE(p.contains(QPointF(200, 130))) << c.Style;
        EXPECT_EQ(p.contains(QPointF(101, 81)), c.CornerInside) << c.Style;
        // However the corners are shaped, each outline still spans exactly the box.
        EXPECT_EQ(p.boundingRect().toAlignedRect(), kBox) << c.Style;
    }
}

TEST(CalloutShapesPaths, BalloonsCoverTheirPointersAndCentres) {
    TTestHost host;
    for (int s = 0; s < CalloutStyleCount; ++s) {
        SCOPED_TRACE(s);
        auto t = Callout(host, s);
        const QPainterPath p = t->FramePath();
        EXPECT_FALSE(p.isEmpty());
        if (s != 6 && s != 7) {
            EXPECT_TRUE(p.contains(QPointF(200, 130)));
        }
    }
    // Style 1: the tip is inside the outline, the box's corner is cut.
    auto r = Callout(host, 1);
    const QPainterPath p1 = r->FramePath();
    EXPECT_TRUE(p1.contains(Centroid(r->Points())));
    EXPECT_FALSE(p1.contains(QPointF(101, 81)));
    // Style 8: the smallest bubble sits at P0, the middle one a third of
    // the way to the centre.
    auto b = Callout(host, 8);
    const QPoint p0 = b->Points()[0];
    // Style 8's start ratios RX 0.2 and RY 1.6 place P0 at (100 + 40, 80 + 160), well below the
    // box; 12 pixels above it is outside the smallest bubble.
    EXPECT_EQ(p0, QPoint(140, 240));
    EXPECT_TRUE(b->FramePath().contains(QPointF(p0)));
    EXPECT_FALSE(b->FramePath().contains(QPointF(p0.x(), p0.y() - 12)));
    // Style 9: the triangle joins the ellipse into one figure.
    auto e = Callout(host, 9);
    EXPECT_TRUE(e->FramePath().contains(Centroid(e->Points())));
    EXPECT_FALSE(QPainterPath(e->FramePath()).contains(QPointF(e->Points()[1]) + QPointF(-20, 0)));
    // Star: 80 points alternating between outer and inner radius.
    auto star = Callout(host, 11);
    ASSERT_EQ(star->Points().size(), 80u);
    const QPointF c(200, 130);
    EXPECT_NEAR(PointDistance(c, QPointF(star->Points()[0])), 50, 1);
    EXPECT_NEAR(PointDistance(c, QPointF(star->Points()[1])), 36, 1); // Round(50 * 0.72) while forced
}

TEST(CalloutShapesPaths, CurvedArrowPointsFollowTheirFormulas) {
    const QRect b(0, 0, 200, 100);
    const auto q = CurvedArrowPoints(6, b, QPoint(150, 0), QPoint(140, 58));
    ASSERT_EQ(q.size(), 10u);
    EXPECT_EQ(q[1], QPoint(140, 45));
    EXPECT_EQ(q[2], QPoint(200, 72)); // Round(72.5) = 72
    EXPECT_EQ(q[3], QPoint(140, 100));
    EXPECT_EQ(q[4], QPoint(140, 87));
    EXPECT_EQ(q[5], QPoint(-40, 85));
    EXPECT_EQ(q[6], QPoint(-50, 5));
    EXPECT_EQ(q[7], QPoint(20, 25));
    EXPECT_EQ(q[8], QPoint(80, 55));
    // Style 7 mirrors style 6 across x = 100, the middle of the box: with the inputs mirrored too,
    // each x becomes 200 - x, e.g. -40 becomes 240, and y stays the same.
    const auto m = CurvedArrowPoints(7, b, QPoint(50, 0), QPoint(60, 58));
    EXPECT_EQ(m[2], QPoint(0, 72));
    EXPECT_EQ(m[5], QPoint(240, 85));
    EXPECT_EQ(m[6], QPoint(250, 5));
    EXPECT_EQ(m[7], QPoint(180, 25));
    EXPECT_EQ(m[8], QPoint(120, 55));
}

TEST(CalloutShapesPaths, TextRectanglesOfTheBalloons) {
    // For style 0 the text rect's top follows P0's y: from 100 down to the box bottom at 180 gives
    // height 80.
    EXPECT_EQ(CalloutTextRect(0, kBox, {QPoint(144, 100)}), QRectF(100, 100, 200, 80));
    EXPECT_EQ(CalloutTextRect(4, kBox, {}), QRectF(100, 80, 200, 92));
    // Styles 6 and 7 keep the lower 55 rows and 150 of the 200 columns, on the right for 6 and on
    // the left for 7, matching their mirrored arrows.
    EXPECT_EQ(CalloutTextRect(6, kBox, {}), QRectF(150, 125, 150, 55));
    EXPECT_EQ(CalloutTextRect(7, kBox, {}), QRectF(100, 125, 150, 55));
    EXPECT_EQ(CalloutTextRect(3, kBox, {}), QRectF(kBox));
}

// ---- Style points

TEST(TextStylePoints, PlainTextsHaveNoneAndFixedStylesStoreNone) {
    TTestHost host;
    TImgText t(&host, 1);
    t.SetSRect(kBox);
    t.InitPoints(false);
    EXPECT_EQ(t.PointsCount(), 0);
    EXPECT_TRUE(t.GetPoints().isEmpty());
    for (int s : {2, 4}) {
        auto c = Callout(host, s);
        EXPECT_TRUE(c->GetPoints().isEmpty());
        // A fixed style accepts any points text, even a single pair, and keeps its table count: 11
        // for style 2 and 12 for style 4, the Cloud2Count and Cloud4Count values.
        EXPECT_TRUE(c->SetPoints(QStringLiteral("1.2")));
        EXPECT_EQ(c->PointsCount(), s == 2 ? 11 : 12);
    }
}

TEST(TextStylePoints, PointsTextRoundTripsAndBadTextIsRefused) {
    TTestHost host;
    auto t = Callout(host, 5);
    // The text lists all x values first, then all y values: P0 (250, 105), P1 (100, 93), P2 (120,
    // 130), which are style 5's ratios (0.75, 0.25), (0, 0.13), (0.1, 0.5) on kBox.
    EXPECT_EQ(t->GetPoints(), QStringLiteral("250.100.120.105.93.130"));
    auto u = Callout(host, 5, QRect(0, 0, 10, 10));
    ASSERT_TRUE(u->SetPoints(QStringLiteral("250.100.120.105.93.130")));
    EXPECT_EQ(u->Points()[0], QPoint(250, 105));
    // The ratio is taken against u's 10 pixel box, so 250 / 10 = 25; ratios are not limited to
    // 0..1 here.
    EXPECT_FLOAT_EQ(u->PointsRateX()[0], 25.0f);
    u->SetSRect(kBox);
    ASSERT_TRUE(u->SetPoints(t->GetPoints()));
    EXPECT_EQ(u->GetPoints(), t->GetPoints());
    // Refused: empty text, three values, non-numbers, two or eight values where style 5 needs six,
    // and a value too large for an int. After each refusal the stored points are unchanged.
    for (const char* bad : {"", "1.2.3", "a.b.c.d.e.f", "1.2", "1.2.3.4.5.6.7.8", "99999999999.1.1.1.1.1"})
        EXPECT_FALSE(t->SetPoints(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(t->GetPoints(), QStringLiteral("250.100.120.105.93.130"));
}

TEST(TextStylePoints, UpgradeAddsTheBoxCornerExceptForFixedStyles) {
    TTestHost host;
    auto t = Callout(host, 1);
    // The x values 170, 110, 130 and y values 100, 130, 100 are relative to the box. The upgrade
    // adds its top-left corner (100, 80), so P1 (110, 130) becomes (210, 210), with RY (210 - 80)
    // / 100 = 1.3.
    ASSERT_TRUE(t->SetPoints(QStringLiteral("170.110.130.100.130.100")));
    t->UpgradePoints();
    EXPECT_EQ(t->Points()[0], QPoint(270, 180));
    EXPECT_EQ(t->Points()[1], QPoint(210, 210));
    EXPECT_FLOAT_EQ(t->PointsRateY()[1], 1.3f);
    auto c = Callout(host, 2);
    const auto before = c->Points();
    c->UpgradePoints();
    EXPECT_EQ(c->Points(), before);
}

TEST(TextStylePoints, PointerLength) {
    TTestHost host;
    auto t = Callout(host, 1);
    // P1 (210, 210); P0 (270, 180) after the corner rule, P2 (230, 180).
    EXPECT_EQ(t->GetMaxLengthOfOutPoint(), Round(std::hypot(60.0, 30.0)));
    EXPECT_EQ(t->EffectExtraLength(), t->GetMaxLengthOfOutPoint());
    auto b = Callout(host, 8);
    // For the bubbles, the distance is from the centre (200, 130) to P0 at (140, 240), which gives
    // hypot(60, 110).
    EXPECT_EQ(b->GetMaxLengthOfOutPoint(), Round(std::hypot(60.0, 110.0)));
    EXPECT_EQ(Callout(host, 5)->GetMaxLengthOfOutPoint(), 0);
}

TEST(TextStylePoints, StarKeepsPointOneBeyondTheInscribedCircle) {
    TTestHost host;
    auto t = Callout(host, 11);
    t->CalcPoints(false); // r = Round(50 * 0.82) = 41
    const QPointF c(200, 130);
    EXPECT_NEAR(PointDistance(c, QPointF(t->Points()[1])), 41, 1);
    // A zero drag passes point 1 through the drag path once, so p1 is its position as that path
    // leaves it.
    DragStylePoint(*t, 1, 0, 0);
    const QPoint p1 = t->Points()[1];
    // Inward: taken; the inner radius follows.
    const QPoint in = (QPoint(200, 130) + p1) / 2;
    DragStylePoint(*t, 1, in.x() - p1.x(), in.y() - p1.y());
    EXPECT_NEAR(PointDistance(c, QPointF(t->Points()[1])), PointDistance(c, QPointF(in)), 1.5);
    const QPoint kept = t->Points()[1];
    // Beyond the circle of radius 50: point 1 stays.
    DragStylePoint(*t, 1, 80, 0);
    EXPECT_EQ(t->Points()[1], kept);
}

TEST(TextStylePoints, HandlesOnlyWhereTheStyleHasThem) {
    TTestHost host;
    for (int s = 0; s < CalloutStyleCount; ++s) {
        auto t = Callout(host, s);
        t->Select();
        t->CalcControlPoints();
        t->DrawControlPoint(&host.FBitmap);
        int shown = 0;
        for (const QRect& r : t->StyleCtrRects()) shown += r.isEmpty() ? 0 : 1;
        // Styles 2, 3 and 4 show no handles; the star shows one, the point-1 handle its drags use,
        // though it stores 80 points; every other style shows one handle per point.
        const int want = (s == 2 || s == 3 || s == 4) ? 0 : s == 11 ? 1 : CalloutPointCount(s, false);
        EXPECT_EQ(shown, want) << s;
    }
}

TEST(TextStylePoints, MovingCarriesThePoints) {
    TTestHost host;
    auto t = Callout(host, 5);
    const auto before = t->Points();
    t->OffsetShape(7, -3);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(t->Points()[i], before[i] + QPoint(7, -3));
    t->BeginMove();
    t->MoveShape(10, 10, 15, 20);
    // MoveShape from (10, 10) to (15, 20) adds (5, 10) on top of the earlier (7, -3), for a total
    // of (12, 7).
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(t->Points()[i], before[i] + QPoint(12, 7));
}

// ---- Hit test

TEST(TextHitTest, BoxAndPointerTriangle) {
    TTestHost host;
    auto t = Callout(host, 1);
    EXPECT_TRUE(t->PtInShape(150, 100));
    EXPECT_EQ(t->CurrentCursor(), crSizeAll);
    EXPECT_EQ(t->CurrentCtrIndex(), -1);
    // Inside the pointer (below the box), and beside it.
    const QPoint tip = t->Points()[1];
    const QPointF c = Centroid(t->Points());
    EXPECT_TRUE(t->PtInShape(Round(c.x()), Round(c.y())));
    EXPECT_FALSE(t->PtInShape(tip.x() - 5, tip.y() - 10));
    // (120, 200) is below the box's left part, outside both the box and the pointer triangle.
    EXPECT_FALSE(t->PtInShape(120, 200));
    // Turned by 90 degrees the hit follows the turn.
    TImgText r(&host, 2);
    r.SetSRect(QRect(0, 0, 100, 20));
    r.CalcCenterPoint();
    // Turned 90 degrees about its centre (50, 10), the 100 x 20 box covers about x 40 to 60 and y
    // -40 to 60. So (50, 50) now hits, while (95, 10), which is inside the unturned box, misses.
    r.SetAngle(90);
    EXPECT_TRUE(r.PtInShape(50, 50));
    EXPECT_FALSE(r.PtInShape(95, 10));
}

TEST(CalloutShapesPaths, RadialEllipseGrowsInTenPixelStepsToTheTip) {
    const QRectF start(100, 80, 200, 100);
    // Already inside: unchanged.
    EXPECT_EQ(GrowEllipseToCover(start, QPointF(200, 130)), start);
    const QPointF tip(210, 260);
    // The checks below require a result one step past the last ellipse that misses the tip: with
    // 10 pixels taken off every side, the tip must fall outside, and the width must have grown by
    // a multiple of 20.
    const QRectF r = GrowEllipseToCover(start, tip);
    const auto inside = [&tip](const QRectF& e) {
        // Standard ellipse test: a point is inside when (dx / a)^2 + (dy / b)^2 <= 1, with a and b
        // the half-width and half-height.
        const double dx = (tip.x() - e.center().x()) / (e.width() / 2), dy = (tip.y() - e.center().y()) / (e.height() / 2);
        return dx * dx + dy * dy <= 1;
    };
    EXPECT_TRUE(inside(r));
    EXPECT_FALSE(inside(r.adjusted(10, 10, -10, -10)));
    EXPECT_EQ(r.center(), start.center());
    EXPECT_EQ(int(r.width() - start.width()) % 20, 0);
}
