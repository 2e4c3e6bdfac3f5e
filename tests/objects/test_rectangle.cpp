// The rectangle object: its twelve figures, style points, hit tests and
// the pixels it paints.

#include "ObjTestSupport.h"

#include "objects/ImageRectangle.h"

#include <gtest/gtest.h>

#include <memory>

using namespace varnoti;
using namespace varnoti::test;

namespace {

constexpr TColor kRed = 0x000000FF;   // TColor is BGR
constexpr TColor kBlue = 0x00FF0000;
constexpr TColor32 kRed32 = 0xFFFF0000u;
constexpr TColor32 kBlue32 = 0xFF0000FFu;

class Rect : public ::testing::Test {
protected:
    TTestHost host;
    std::unique_ptr<TImgRectangle> Make(int style, QRect box, bool filled = true, int outWidth = 1, float angle = 0) {
        auto s = std::make_unique<TImgRectangle>(&host, 1);
        s->SetCreating(false);
        PlainLook(*s, kRed, kBlue, outWidth, true, filled);
        s->SetStyleId(style);
        s->SetAngle(angle);
        PlaceBox(*s, box);
        s->InitPoints(false);
        return s;
    }
    void Select(TImgRectangle& s) {
        s.Select();
        s.CalcControlPoints();
        s.DrawControlPoint(&host.FBitmap);
    }
};

TEST_F(Rect, PlainBoxFillsAndOutlinesExactlyItsPixels) {
    auto s = Make(0, RectOfSides(20, 20, 80, 60));
    s->Draw();
    const TBitmap32& b = host.FBitmap;
    EXPECT_EQ(b.Pixel(50, 40), kRed32);
    EXPECT_EQ(b.Pixel(20, 40), kBlue32); // left column
    EXPECT_EQ(b.Pixel(79, 40), kBlue32); // last column inside the box
    EXPECT_EQ(b.Pixel(50, 20), kBlue32);
    EXPECT_EQ(b.Pixel(50, 59), kBlue32);
    EXPECT_EQ(b.Pixel(21, 40), kRed32);
    EXPECT_EQ(b.Pixel(80, 40), clWhite32); // right side is exclusive
    EXPECT_EQ(b.Pixel(19, 40), clWhite32);
    EXPECT_EQ(b.Pixel(50, 60), clWhite32);
}

TEST_F(Rect, OpacityBlendsFillAndOutline) {
    auto s = Make(0, RectOfSides(20, 20, 80, 60), true, 3);
    s->SetOpacity(128);
    s->Draw();
    const TColor32 inside = host.FBitmap.Pixel(50, 40);
    EXPECT_LE(ChannelDiff(inside, 0xFFFF7F7Fu), 2);
    EXPECT_EQ(AlphaComponent(inside), 255);
}

TEST_F(Rect, UnfilledBoxLeavesTheInsideAndDashesTheOutline) {
    auto s = Make(0, RectOfSides(20, 20, 120, 60), false, 2);
    s->SetPenStyle(1); // dash: 3 widths on, 1 off
    s->Draw();
    const TBitmap32& b = host.FBitmap;
    EXPECT_EQ(b.Pixel(60, 40), clWhite32);
    int blue = 0, white = 0;
    for (int x = 22; x < 118; ++x) {
        const TColor32 c = b.Pixel(x, 20);
        blue += ChannelDiff(c, kBlue32) < 40;
        white += c == clWhite32;
    }
    EXPECT_GT(blue, 40);  // mostly dashes
    EXPECT_GT(white, 10); // with gaps
}

TEST_F(Rect, UnfilledPlainBoxHitNearItsEdgeOnly) {
    // FOutWidth 4: the box widened by 2 to (98, 98, 202, 202); an edge of it
    // within 5 of the point hits (the right and bottom sides are exclusive).
    auto s = Make(0, RectOfSides(100, 100, 200, 200), false, 4);
    struct Case { int x, y; bool hit; };
    const Case cases[] = {
        {103, 150, true},  {104, 150, false}, {150, 103, true},  {150, 104, false},
        {197, 150, true},  {196, 150, false}, {150, 150, false}, {98, 150, true},
        {97, 150, false},  {201, 150, true},  {202, 150, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s->PtInShape(c.x, c.y), c.hit) << c.x << "," << c.y;
        if (c.hit) {
            EXPECT_EQ(s->CurrentCursor(), crSizeAll);
            EXPECT_EQ(s->CurrentCtrIndex(), -1);
        }
    }
    s->SetIsFill(true);
    EXPECT_TRUE(s->PtInShape(150, 150));
    s->SetIsFill(false);
    s->SetGradientMode(0); // a gradient counts as a fill
    EXPECT_TRUE(s->PtInShape(150, 150));
}

TEST_F(Rect, EllipseInBoxHitBetweenPointEightAndOnePointTwo) {
    auto s = Make(2, RectOfSides(100, 100, 300, 200), false, 2);
    // Centre (200, 150), half sizes 100 x 50.
    struct Case { int x, y; bool hit; };
    const Case cases[] = {
        {200, 150, false}, // e = 0
        {300, 150, true},  // e = 1
        {293, 150, true},  // e = 0.865
        {285, 150, false}, // e = 0.72
        {200, 101, true},  // e = 0.96
        {200, 124, false}, // e = 0.27
        {290, 195, false}, // e = 0.81 + 0.81: outside
    };
    for (const Case& c : cases) EXPECT_EQ(s->PtInShape(c.x, c.y), c.hit) << c.x << "," << c.y;
    s->SetIsFill(true);
    EXPECT_TRUE(s->PtInShape(200, 150));
}

TEST_F(Rect, RoundedCornersHitByTheirArcs) {
    // 200 x 100 box, style 1 with radius 20 (P0 at 0.1 of 200).
    auto s = Make(1, RectOfSides(100, 100, 300, 200), true, 2);
    s->Draw();
    EXPECT_EQ(s->R(), 40);
    EXPECT_FALSE(s->PtInShape(101, 101)); // the cut-away corner
    EXPECT_TRUE(s->PtInShape(110, 110));
    EXPECT_TRUE(s->PtInShape(150, 150));
    auto u = Make(1, RectOfSides(100, 100, 300, 200), false, 2);
    EXPECT_FALSE(u->PtInShape(110, 110));  // inside the arc of an unfilled box
    EXPECT_TRUE(u->PtInShape(106, 106));   // on the arc: d = 19.8 from (120, 120)
    EXPECT_TRUE(u->PtInShape(101, 150));   // straight edge
    EXPECT_FALSE(u->PtInShape(150, 150));
    // Painted: the corner pixel stays white, the arc is blue.
    const TBitmap32& b = host.FBitmap;
    EXPECT_EQ(b.Pixel(101, 101), clWhite32);
    EXPECT_EQ(b.Pixel(200, 150), kRed32);
}

TEST_F(Rect, PolygonStylesHitInsideTheirOutline) {
    auto s = Make(8, RectOfSides(100, 100, 300, 200), true); // lean right, P0.x = 130
    s->Draw();
    ASSERT_EQ(s->CheckPointsCount(), 4);
    EXPECT_FALSE(s->PtInShape(102, 102)); // cut-away top-left
    EXPECT_TRUE(s->PtInShape(200, 150));
    EXPECT_FALSE(s->PtInShape(297, 197)); // cut-away bottom-right
    auto u = Make(3, RectOfSides(100, 100, 300, 200), false, 2); // octagon, unfilled
    EXPECT_FALSE(u->PtInShape(200, 150));
    EXPECT_TRUE(u->PtInShape(200, 100)); // top edge
    EXPECT_FALSE(u->PtInShape(101, 101)); // the cut corner
    const TBitmap32& b = host.FBitmap;
    EXPECT_EQ(b.Pixel(102, 102), clWhite32);
    EXPECT_EQ(b.Pixel(200, 150), kRed32);
}

TEST_F(Rect, StylePointsStartAtTheirRatios) {
    struct Case { int style; int count; float rx0, ry0, rx1, ry1; };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},          {1, 1, 0.1f, 0, 0, 0},       {2, 0, 0, 0, 0, 0},
        {3, 2, 0, 0.12f, 0.12f, 0},  {4, 2, 0.12f, 0, 0, 1},      {5, 2, 0.12f, 0, 1, 0},
        {6, 2, 0.18f, 0, 0, 1},      {7, 2, 0.18f, 0, 1, 0},      {8, 1, 0.15f, 0, 0, 0},
        {9, 1, 0.15f, 1, 0, 0},      {10, 1, 0.15f, 0, 0, 0},     {11, 1, 0.15f, 1, 0, 0},
    };
    for (const Case& c : cases) {
        auto s = Make(c.style, RectOfSides(0, 0, 200, 100));
        ASSERT_EQ(s->PointsCount(), c.count) << c.style;
        if (c.count > 0) {
            EXPECT_FLOAT_EQ(s->PointsRX()[0], c.rx0) << c.style;
            EXPECT_FLOAT_EQ(s->PointsRY()[0], c.ry0) << c.style;
        }
        if (c.count > 1) {
            EXPECT_FLOAT_EQ(s->PointsRX()[1], c.rx1) << c.style;
            EXPECT_FLOAT_EQ(s->PointsRY()[1], c.ry1) << c.style;
        }
    }
    auto d = Make(1, RectOfSides(0, 0, 200, 100));
    d->InitPoints(true);
    EXPECT_FLOAT_EQ(d->PointsRX()[0], 0.16f);
    // x = left + Round(width * RX): 10 + Round(200 * 0.16) = 42.
    PlaceBox(*d, RectOfSides(10, 20, 210, 120));
    EXPECT_EQ(d->Points()[0], QPoint(42, 20));
}

TEST_F(Rect, DraggedRoundingStopsAtHalfTheShorterSide) {
    auto s = Make(1, RectOfSides(100, 100, 300, 200)); // 200 x 100
    Select(*s);
    const QRect r = s->StyleCtrRects()[0];
    EXPECT_EQ(r.width(), 8); // the 9 x 9 diamond: s = 4
    ASSERT_TRUE(s->PtInControl(r.x() + 4, r.y() + 4));
    EXPECT_EQ(s->CurrentCtrIndex(), 9);
    EXPECT_EQ(s->CurrentCursor(), crHandPoint);
    s->Click();
    EXPECT_EQ(s->StartX(), 120);
    s->AdjustShape(0, 0, 130, 0); // far past the middle of the top edge
    EXPECT_FLOAT_EQ(s->PointsRX()[0], 0.25f); // (100 div 2) / 200
    s->Draw();
    // The outlined figure is painted in the box shrunk by one pixel (199 x 99),
    // so the corner size is limited to 99 there.
    EXPECT_EQ(s->R(), 99);
}

TEST_F(Rect, OctagonPointsSlideAlongTheirEdgesUpToTheMiddle) {
    auto s = Make(3, RectOfSides(100, 100, 300, 200));
    Select(*s);
    s->SetCurrentCtrIndex(9);
    s->Click();
    s->AdjustShape(0, 0, 50, 500); // point 0 along the left edge, far down
    EXPECT_FLOAT_EQ(s->PointsRY()[0], 0.5f);
    EXPECT_FLOAT_EQ(s->PointsRX()[0], 0.0f);
    s->SetCurrentCtrIndex(10);
    s->Click();
    s->AdjustShape(0, 0, -500, 0);
    EXPECT_FLOAT_EQ(s->PointsRX()[1], 0.0f);
}

TEST_F(Rect, SlantPointClampedToTheBox) {
    auto s = Make(8, RectOfSides(100, 100, 300, 200));
    Select(*s);
    s->SetCurrentCtrIndex(9);
    s->Click();
    s->AdjustShape(0, 0, 1000, 0);
    EXPECT_FLOAT_EQ(s->PointsRX()[0], 1.0f);
    s->AdjustShape(0, 0, -1000, 0);
    EXPECT_FLOAT_EQ(s->PointsRX()[0], 0.0f);
}

TEST_F(Rect, ShiftCornerDragMakesASquareWithTheOppositeCornerFixed) {
    struct Case { int handle; QRect want; };
    // 200 x 50 box at (100, 100); each corner dragged by (0, 0) with Shift.
    const Case cases[] = {
        {3, RectOfSides(100, 100, 300, 300)},
        {1, RectOfSides(100, -50, 300, 150)},
        {2, RectOfSides(100, -50, 300, 150)},
        {4, RectOfSides(100, 100, 300, 300)},
    };
    host.FShift = true;
    for (const Case& c : cases) {
        auto s = Make(0, RectOfSides(100, 100, 300, 150));
        Select(*s);
        s->SetCurrentCtrIndex(c.handle);
        s->Click();
        s->AdjustShape(0, 0, 0, 0);
        EXPECT_EQ(s->SRect(), c.want) << c.handle;
    }
    // A tall box grows sideways.
    auto t = Make(0, RectOfSides(100, 100, 150, 300));
    Select(*t);
    t->SetCurrentCtrIndex(3);
    t->Click();
    t->AdjustShape(0, 0, 0, 0);
    EXPECT_EQ(t->SRect(), RectOfSides(100, 100, 300, 300));
}

TEST_F(Rect, PointsTextRoundTrip) {
    auto s = Make(4, RectOfSides(0, 0, 200, 100));
    EXPECT_EQ(s->GetPoints(), QStringLiteral("24.0.0.100")); // x0, x1, y0, y1
    auto t = Make(4, RectOfSides(0, 0, 200, 100));
    ASSERT_TRUE(t->SetPoints(QStringLiteral("40.20.0.100")));
    EXPECT_FLOAT_EQ(t->PointsRX()[0], 0.2f);
    EXPECT_FLOAT_EQ(t->PointsRX()[1], 0.1f);
    EXPECT_FLOAT_EQ(t->PointsRY()[1], 1.0f);
    EXPECT_EQ(t->GetPoints(), QStringLiteral("40.20.0.100"));
    EXPECT_EQ(Make(0, RectOfSides(0, 0, 9, 9))->GetPoints(), QString());
    // Damaged texts change nothing.
    for (const char* bad : {"1.2.3", "a.b", "1.2.3.4.5.6", "1..2.3"}) {
        EXPECT_FALSE(t->SetPoints(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(t->GetPoints(), QStringLiteral("40.20.0.100"));
    }
}

TEST_F(Rect, FlatAndEmptyBoxesNeitherCrashNorPaintOutside) {
    const QRect boxes[] = {RectOfSides(50, 50, 50, 90), RectOfSides(50, 50, 90, 50), RectOfSides(50, 50, 50, 50),
                           RectOfSides(90, 90, 50, 50)};
    for (int style = 0; style < RectangleStyleCount; ++style) {
        for (const QRect& box : boxes) {
            auto s = Make(style, box, true, 3);
            Select(*s);
            s->SetCurrentCtrIndex(s->PointsCount() > 0 ? 9 : 3);
            s->Click();
            s->AdjustShape(0, 0, 5, 5);
            s->Draw();
            s->PtInShape(50, 50);
            s->SetPoints(QStringLiteral("1.2"));
        }
    }
    // Nothing reached the far corner of the picture.
    EXPECT_EQ(host.FBitmap.Pixel(300, 250), clWhite32);
}

TEST_F(Rect, RotatedBoxIsHitInItsTurnedBody) {
    auto s = Make(0, RectOfSides(100, 125, 200, 175), true, 1, 90); // 100 x 50 turned upright
    EXPECT_TRUE(s->PtInShape(150, 105));  // above the unturned box, inside the turned one
    EXPECT_FALSE(s->PtInShape(110, 150)); // inside the unturned box only
    s->Draw();
    EXPECT_EQ(host.FBitmap.Pixel(150, 105), kRed32);
    EXPECT_EQ(host.FBitmap.Pixel(110, 150), clWhite32);
    EXPECT_EQ(s->RotateRect(), RectOfSides(125, 100, 175, 200));
}

} // namespace
