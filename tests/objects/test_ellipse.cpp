// The ellipse object: ellipse, arc, chord and pie; its style points and
// hit tests.

#include "ObjTestSupport.h"

#include "objects/ImageEllipse.h"

#include <gtest/gtest.h>

#include <memory>

using namespace varnoti;
using namespace varnoti::test;

namespace {

constexpr TColor kRed = 0x000000FF;
constexpr TColor kBlue = 0x00FF0000;
constexpr TColor32 kRed32 = 0xFFFF0000u;

class Ellipse : public ::testing::Test {
protected:
    TTestHost host;
    std::unique_ptr<TImgEllipse> Make(int style, QRect box, bool filled = true, int outWidth = 2, float angle = 0) {
        auto s = std::make_unique<TImgEllipse>(&host, 1);
        s->SetCreating(false);
        PlainLook(*s, kRed, kBlue, outWidth, true, filled);
        s->SetStyleId(style);
        s->SetAngle(angle);
        PlaceBox(*s, box);
        s->InitPoints(false);
        return s;
    }
    int ChangedPixels(const TBitmap32& before) const {
        int n = 0;
        for (int y = 0; y < before.Height(); ++y)
            for (int x = 0; x < before.Width(); ++x) n += before.Pixel(x, y) != host.FBitmap.Pixel(x, y);
        return n;
    }
};

TEST_F(Ellipse, StylePointsLieOnTheEllipse) {
    auto s = Make(1, RectOfSides(10, 20, 110, 70)); // 100 x 50
    ASSERT_EQ(s->PointsCount(), 2);
    // P0 (0.85, 0.85): x 85, y Trunc(25 + sqrt(1 - 0.49) * 25) = 42, lower half.
    EXPECT_EQ(s->Points()[0], QPoint(95, 62));
    // P1 (0.35, 0.03): x 35, y Trunc(25 - sqrt(1 - 0.09) * 25) = 1, upper half.
    EXPECT_EQ(s->Points()[1], QPoint(45, 21));
    EXPECT_EQ(s->GetPoints(), QStringLiteral("95.45.62.21"));
    EXPECT_EQ(Make(0, RectOfSides(0, 0, 10, 10))->PointsCount(), 0);
}

TEST_F(Ellipse, ArcSweepsClockwiseFromTheFirstPoint) {
    auto s = Make(3, RectOfSides(100, 100, 300, 300));
    double start = 0, sweep = 0;
    s->ArcAngles(start, sweep);
    // Both points lie on the circle: P0 lower right, P1 near the top.
    EXPECT_GT(start, 0);
    EXPECT_LT(start, 90);
    EXPECT_GT(start + sweep, 180);
    EXPECT_LT(start + sweep, 360);
    s->Draw();
    const TBitmap32& b = host.FBitmap;
    EXPECT_EQ(b.Pixel(200, 280), kRed32); // bottom: inside the pie
    EXPECT_EQ(b.Pixel(120, 200), kRed32); // left
    EXPECT_EQ(b.Pixel(280, 200), clWhite32); // right: outside the swept part
}

TEST_F(Ellipse, PieReachesTheCentreChordDoesNot) {
    // Points at the right (0 degrees) and the bottom (90 degrees): a quarter.
    for (int style : {2, 3}) {
        host.FBitmap.Clear(clWhite32);
        auto s = Make(style, RectOfSides(100, 100, 300, 300), true, 1);
        s->SetPointRatios({1.0f, 0.5f}, {0.5f, 1.0f});
        s->Draw();
        const TBitmap32& b = host.FBitmap;
        EXPECT_EQ(b.Pixel(265, 265) == kRed32, true) << style;      // between chord and arc
        EXPECT_EQ(b.Pixel(215, 215) == kRed32, style == 3) << style; // only the pie reaches the centre
        EXPECT_EQ(b.Pixel(150, 150), clWhite32) << style;
    }
}

TEST_F(Ellipse, CoincidentPointsDrawNothing) {
    for (int style : {1, 2, 3}) {
        host.FBitmap.Clear(clWhite32);
        const TBitmap32 before = host.FBitmap;
        auto s = Make(style, RectOfSides(100, 100, 300, 200));
        s->SetPointRatios({0.9f, 0.9f}, {0.8f, 0.8f});
        s->Draw();
        EXPECT_EQ(ChangedPixels(before), 0) << style;
    }
}

TEST_F(Ellipse, FilledAndOutlineHitTests) {
    auto f = Make(0, RectOfSides(100, 100, 300, 200));
    f->Draw();
    EXPECT_TRUE(f->PtInShape(200, 150));
    EXPECT_EQ(f->CurrentCursor(), crSizeAll);
    EXPECT_FALSE(f->PtInShape(103, 103)); // box corner outside the ellipse
    EXPECT_FALSE(f->PtInShape(400, 150));
    auto u = Make(0, RectOfSides(100, 100, 300, 200), false, 6);
    u->Draw();
    EXPECT_FALSE(u->PtInShape(200, 150)); // hollow
    EXPECT_TRUE(u->PtInShape(200, 100));  // on the pen
    EXPECT_TRUE(u->PtInShape(101, 150));
    // A rotated ellipse: turned upright about its centre.
    auto r = Make(0, RectOfSides(100, 125, 200, 175), true, 2, 90);
    EXPECT_TRUE(r->PtInShape(150, 105));
    EXPECT_FALSE(r->PtInShape(105, 150));
}

TEST_F(Ellipse, HitOutlinesMoveWithTheObject) {
    auto s = Make(0, RectOfSides(100, 100, 200, 200));
    s->Draw();
    s->SetCurrentCtrIndex(-1);
    s->Click();
    s->MoveShape(0, 0, 50, 0);
    EXPECT_EQ(s->SRect(), RectOfSides(150, 100, 250, 200));
    EXPECT_TRUE(s->PtInShape(240, 150));
    EXPECT_FALSE(s->PtInShape(110, 150));
    s->OffsetShape(0, 100);
    EXPECT_TRUE(s->PtInShape(240, 250));
    EXPECT_EQ(s->Points().size(), 0u);
}

TEST_F(Ellipse, DraggedPointIsClampedToTheBox) {
    auto s = Make(1, RectOfSides(100, 100, 300, 200));
    s->Select();
    s->CalcControlPoints();
    s->DrawControlPoint(&host.FBitmap);
    const QRect r = s->StyleCtrRects()[1];
    ASSERT_TRUE(s->PtInControl(r.x() + 2, r.y() + 2));
    EXPECT_EQ(s->CurrentCtrIndex(), 10);
    s->Click();
    s->AdjustShape(0, 0, -1000, -1000);
    EXPECT_FLOAT_EQ(s->PointsRX()[1], 0.0f);
    EXPECT_FLOAT_EQ(s->PointsRY()[1], 0.0f);
    s->AdjustShape(0, 0, 1000, 1000);
    EXPECT_FLOAT_EQ(s->PointsRX()[1], 1.0f);
    EXPECT_FLOAT_EQ(s->PointsRY()[1], 1.0f);
    // The point moved with the style point: lower half at the right end.
    EXPECT_EQ(s->Points()[1], QPoint(300, 150));
}

TEST_F(Ellipse, ShiftCornerDragMakesACircle) {
    host.FShift = true;
    auto s = Make(0, RectOfSides(100, 100, 300, 150));
    s->Select();
    s->CalcControlPoints();
    s->SetCurrentCtrIndex(3);
    s->Click();
    s->AdjustShape(0, 0, 0, 0);
    EXPECT_EQ(s->SRect(), RectOfSides(100, 100, 300, 300));
}

TEST_F(Ellipse, FlatBoxesAreHarmless) {
    for (int style = 0; style < EllipseStyleCount; ++style) {
        auto s = Make(style, RectOfSides(50, 50, 50, 80));
        s->Draw();
        EXPECT_FALSE(s->PtInShape(50, 60));
        s->SetCurrentCtrIndex(9);
        s->Click();
        s->AdjustShape(0, 0, 3, 3);
    }
}

} // namespace
