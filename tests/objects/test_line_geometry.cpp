// Lines and arrows: arrowheads, dots, inner points, connector bends, Shift
// snapping, Bezier samples, boxes, handles and hit tests.

#include "LineTestSupport.h"

#include "objects/ImageLine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace varnoti;
using namespace varnoti::test;

namespace {

void ExpectPoly(const QPolygonF& P, std::initializer_list<QPointF> Want) {
    ASSERT_EQ(P.size(), static_cast<qsizetype>(Want.size()));
    int i = 0;
    for (const QPointF& w : Want) {
        EXPECT_NEAR(P[i].x(), w.x(), 1e-9) << "point " << i;
        EXPECT_NEAR(P[i].y(), w.y(), 1e-9) << "point " << i;
        ++i;
    }
}

// A head's length (tip to the back corners, along the shaft) and its width
// (between the back corners), for a head pointing right with its tip at x = 100.
void HeadSize(const QPolygonF& P, double& Length, double& Width) {
    Length = 100.0 - P[0].x();
    Width = std::abs(P[2].y() - P[0].y());
}

} // namespace

TEST(LineHeads, TrianglePointsForAStraightArrow) {
    // Width 2: a head 10 long and 10 wide with its tip on the end point.
    ExpectPoly(TImgLine::ArrowHead({0, 0}, {100, 0}, 0, 2), {{90, -5}, {100, 0}, {90, 5}});
    // Pointing down: the same shape turned.
    ExpectPoly(TImgLine::ArrowHead({0, 0}, {0, 100}, 0, 2), {{5, 90}, {0, 100}, {-5, 90}});
}

TEST(LineHeads, NotchedAndChevronPoints) {
    ExpectPoly(TImgLine::ArrowHead({0, 0}, {100, 0}, 1, 2), {{88, -6}, {100, 0}, {88, 6}, {94, 0}});
    // Chevron: the back edges run parallel to the inner triangle Q = (96, 0),
    // a' = (90, -3), b' = (90, 3); the feet of A and B on them close it.
    ExpectPoly(TImgLine::ArrowHead({0, 0}, {100, 0}, 2, 2),
               {{88, -6}, {100, 0}, {88, 6}, {87.2, 4.4}, {96, 0}, {87.2, -4.4}});
}

struct THeadCase {
    int Type, W;
    double Length, Width;
};

class LineHeadSizes : public ::testing::TestWithParam<THeadCase> {};

TEST_P(LineHeadSizes, LengthAndWidth) {
    const THeadCase c = GetParam();
    double len = 0, wid = 0;
    HeadSize(TImgLine::ArrowHead({0, 0}, {100, 0}, c.Type, c.W), len, wid);
    EXPECT_NEAR(len, c.Length, 1e-9);
    EXPECT_NEAR(wid, c.Width, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, LineHeadSizes,
                         ::testing::Values(THeadCase{0, 1, 9, 9}, THeadCase{0, 2, 10, 10}, THeadCase{0, 3, 15, 15},
                                           THeadCase{0, 5, 25, 25}, THeadCase{1, 1, 10, 10}, THeadCase{1, 2, 12, 12},
                                           THeadCase{1, 4, 24, 24}, THeadCase{2, 1, 10, 10}, THeadCase{2, 3, 18, 18},
                                           // A damaged type draws the triangle.
                                           THeadCase{7, 2, 10, 10}));

TEST(LineHeads, ShaftStopsTwoWidthsShortOfTheTip) {
    TTestHost h;
    auto l = MakeLine(h, shArrow, 0, {0, 0}, {100, 0}, 2);
    const QPainterPath p = l->StrokePath();
    ASSERT_EQ(p.elementCount(), 2);
    EXPECT_EQ(QPointF(p.elementAt(0)), QPointF(0, 0));
    EXPECT_EQ(QPointF(p.elementAt(1)), QPointF(96, 0));
    // Heads at both ends shorten both ends; a plain line keeps its ends.
    l->SetStyleId(2);
    const QPainterPath both = l->StrokePath();
    EXPECT_EQ(QPointF(both.elementAt(0)), QPointF(4, 0));
    EXPECT_EQ(QPointF(both.elementAt(1)), QPointF(96, 0));
    auto plain = MakeLine(h, shLine, 2, {0, 0}, {100, 0}, 2);
    EXPECT_EQ(QPointF(plain->StrokePath().elementAt(1)), QPointF(100, 0));
}

TEST(LineHeads, EndsByStyleAndKind) {
    TTestHost h;
    struct {
        TShapeType Type;
        int Style;
        TLineEnd Start, Finish;
        bool Mid;
    } cases[] = {
        {shLine, 0, leNone, leNone, false},  {shLine, 1, leDot, leNone, false},    {shLine, 2, leDot, leDot, false},
        {shLine, 10, leDot, leNone, false},  {shArrow, 0, leNone, leHead, false},  {shArrow, 1, leDot, leHead, false},
        {shArrow, 2, leHead, leHead, false}, {shArrow, 5, leHead, leHead, false},  {shArrow, 12, leNone, leNone, true},
        {shArrow, 13, leDot, leNone, true},  {shArrow, 14, leDot, leDot, true},
    };
    for (const auto& c : cases) {
        auto l = MakeLine(h, c.Type, c.Style, {0, 0}, {100, 0});
        EXPECT_EQ(l->StartEnd(), c.Start) << c.Type << "/" << c.Style;
        EXPECT_EQ(l->FinishEnd(), c.Finish) << c.Type << "/" << c.Style;
        EXPECT_EQ(l->MidHead(), c.Mid) << c.Type << "/" << c.Style;
        EXPECT_EQ(l->HeadPolygons().size(),
                  size_t(c.Start == leHead) + size_t(c.Finish == leHead) + size_t(c.Mid)) << c.Style;
        EXPECT_EQ(l->DotRects().size(), size_t(c.Start == leDot) + size_t(c.Finish == leDot)) << c.Style;
    }
}

TEST(LineHeads, HeadsFollowTheNeighbouringPathPoint) {
    TTestHost h;
    // Bent line: the end head points along P2-P3, so from P2 = (50, 0)... the
    // bend is moved up to (100, -50) so the end head comes down vertically.
    auto l = MakeLine(h, shArrow, 8, {0, 0}, {100, 0});
    l->SetPoint(2, QPoint(100, -50));
    const auto heads = l->HeadPolygons();
    ASSERT_EQ(heads.size(), 2u);
    ExpectPoly(heads[1], {{105, -10}, {100, 0}, {95, -10}});
    // The start head points along P2-P0.
    const QPolygonF start = TImgLine::ArrowHead({100, -50}, {0, 0}, 0, 2);
    ExpectPoly(heads[0], {start[0], start[1], start[2]});
}

TEST(LineHeads, MidArrowTipSitsBeforeTheMiddle) {
    TTestHost h;
    // Length 100, w 2: s0 = 9, tip Round(50 - 4.5) = 46 from P3 toward P0.
    auto l = MakeLine(h, shArrow, 12, {0, 0}, {100, 0}, 2);
    const auto heads = l->HeadPolygons();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0][1], QPointF(54, 0));
    EXPECT_LT(heads[0][0].x(), 54); // pointing toward P3
    // The whole line is stroked.
    EXPECT_EQ(QPointF(l->StrokePath().elementAt(1)), QPointF(100, 0));
    // A very short line keeps the tip on the end point.
    auto s = MakeLine(h, shArrow, 12, {0, 0}, {6, 0}, 2);
    EXPECT_EQ(s->HeadPolygons()[0][1], QPointF(6, 0));
}

TEST(LineDots, SizesAndPlacesByWidth) {
    struct {
        int W;
        double Diameter, Left;
    } cases[] = {{0, 7, 47}, {1, 6, 46}, {2, 7, 47}, {3, 10, 44}, {4, 12, 44}, {5, 16, 41}, {6, 18, 41}};
    for (const auto& c : cases) {
        const QRectF r = TImgLine::DotRect(QPoint(50, 50), c.W);
        EXPECT_EQ(r.width(), c.Diameter) << c.W;
        EXPECT_EQ(r.height(), c.Diameter) << c.W;
        EXPECT_EQ(r.left(), c.Left) << c.W;
        EXPECT_EQ(r.top(), c.Left) << c.W;
    }
}

TEST(LinePoints, ConnectorBendsAtTheMiddleOfTheLongerSide) {
    TTestHost h;
    struct {
        QPoint A, B, P1, P2;
    } cases[] = {
        {{0, 0}, {100, 40}, {50, 0}, {50, 40}},   {{0, 0}, {40, 100}, {0, 50}, {40, 50}},
        {{100, 0}, {0, 40}, {50, 0}, {50, 40}},   {{0, 0}, {-41, 10}, {-20, 0}, {-20, 10}},
        {{0, 0}, {30, 30}, {0, 15}, {30, 15}},    {{10, 10}, {10, 10}, {10, 10}, {10, 10}},
    };
    for (const auto& c : cases) {
        auto l = MakeLine(h, shLine, 9, c.A, c.B);
        EXPECT_EQ(l->Point(1), c.P1) << c.B.x() << "," << c.B.y();
        EXPECT_EQ(l->Point(2), c.P2) << c.B.x() << "," << c.B.y();
    }
}

TEST(LinePoints, InnerPointsAQuarterFromEachEndOrTheMiddle) {
    TTestHost h;
    auto s = MakeLine(h, shLine, 0, {0, 0}, {100, 0});
    EXPECT_EQ(s->Point(1), QPoint(25, 0));
    EXPECT_EQ(s->Point(2), QPoint(75, 0));
    auto b = MakeLine(h, shArrow, 7, {0, 0}, {100, 0});
    EXPECT_EQ(b->Point(1), QPoint(25, 0));
    EXPECT_EQ(b->Point(2), QPoint(50, 0));
    // d = Round(sqrt(30^2 + 40^2)) = 50, a quarter is 12.
    auto d = MakeLine(h, shLine, 3, {0, 0}, {30, 40});
    EXPECT_EQ(d->Point(1), QPoint(7, 10));   // (7.2, 9.6)
    EXPECT_EQ(d->Point(2), QPoint(23, 30));  // (22.8, 30.4)
}

TEST(LinePoints, UserPlacedInnerPointsStayUnlessForced) {
    TTestHost h;
    auto l = MakeLine(h, shLine, 4, {0, 0}, {100, 0});
    l->SetPoint(1, QPoint(10, 80));
    l->SetPoint(3, QPoint(120, 0));
    l->CalcPoints(false);
    EXPECT_EQ(l->Point(1), QPoint(10, 80));
    l->CalcPoints(true);
    EXPECT_EQ(l->Point(1), QPoint(30, 0));
    // Straight and mid-arrow styles always recompute.
    auto s = MakeLine(h, shArrow, 13, {0, 0}, {100, 0});
    s->SetPoint(3, QPoint(200, 0));
    s->CalcPoints(false);
    EXPECT_EQ(s->Point(2), QPoint(150, 0));
    // A connector keeps its middle segment while handle 2 is dragged.
    auto c = MakeLine(h, shLine, 10, {0, 0}, {100, 40});
    c->SetPoint(1, QPoint(70, 0));
    c->SetPoint(2, QPoint(70, 40));
    c->SetCurrentCtrIndex(2);
    c->CalcPoints(false);
    EXPECT_EQ(c->Point(1), QPoint(70, 0));
    c->SetCurrentCtrIndex(4);
    c->CalcPoints(false);
    EXPECT_EQ(c->Point(1), QPoint(50, 0));
}

struct TSnapCase {
    int Style;
    int Handle;
    QPoint Target, Want;
};

class LineShiftSnap : public ::testing::TestWithParam<TSnapCase> {};

TEST_P(LineShiftSnap, MovedEndBecomesHorizontalOrVertical) {
    const TSnapCase c = GetParam();
    TTestHost h;
    h.FShift = true;
    auto l = MakeLine(h, shArrow, c.Style, {0, 0}, {50, 0});
    l->Select();
    l->CalcControlPoints();
    const QPoint grabbed = l->Point(c.Handle - 1);
    l->SetCurrentCtrIndex(c.Handle);
    l->Click();
    EXPECT_EQ(QPoint(l->StartX(), l->StartY()), grabbed);
    l->AdjustShape(grabbed.x(), grabbed.y(), c.Target.x(), c.Target.y());
    EXPECT_EQ(l->Point(c.Handle - 1), c.Want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineShiftSnap,
    ::testing::Values(
        // Straight: against the other end.
        TSnapCase{0, 4, {100, 30}, {100, 0}}, TSnapCase{0, 4, {30, 100}, {0, 100}},
        TSnapCase{2, 1, {-20, 7}, {-20, 0}}, TSnapCase{1, 4, {50, 50}, {0, 50}},
        // Bent and mid-arrow: against P2 (bent: (25, 0); mid-arrow: (38, 0)).
        TSnapCase{6, 4, {100, 30}, {100, 0}}, TSnapCase{6, 4, {40, 100}, {25, 100}},
        TSnapCase{12, 4, {60, 70}, {38, 70}},
        // Bezier and connector ends move freely.
        TSnapCase{3, 4, {100, 30}, {100, 30}}, TSnapCase{9, 4, {100, 30}, {100, 30}}));

TEST(LineShiftSnap, WithoutShiftTheEndFollowsThePointer) {
    TTestHost h;
    auto l = MakeLine(h, shLine, 0, {0, 0}, {50, 0});
    l->Select();
    l->SetCurrentCtrIndex(4);
    l->Click();
    l->AdjustShape(50, 0, 100, 30);
    EXPECT_EQ(l->Point(3), QPoint(100, 30));
}

TEST(LineConnector, HandleTwoMovesTheMiddleSegment) {
    TTestHost h;
    auto l = MakeLine(h, shLine, 9, {0, 0}, {100, 40}); // middle segment vertical at x = 50
    l->Select();
    l->CalcControlPoints();
    ASSERT_TRUE(l->PtInControl(50, 20));
    EXPECT_EQ(l->CurrentCtrIndex(), 2);
    EXPECT_EQ(l->CurrentCursor(), crSizeWE);
    l->Click();
    l->AdjustShape(50, 20, 70, 33);
    EXPECT_EQ(l->Point(1), QPoint(70, 0));
    EXPECT_EQ(l->Point(2), QPoint(70, 40));
    // Vertical-horizontal-vertical: the segment moves up and down.
    auto v = MakeLine(h, shLine, 9, {0, 0}, {40, 100});
    v->Select();
    v->CalcControlPoints();
    ASSERT_TRUE(v->PtInControl(20, 50));
    EXPECT_EQ(v->CurrentCursor(), crSizeNS);
    v->Click();
    v->AdjustShape(20, 50, 25, 60);
    EXPECT_EQ(v->Point(1), QPoint(0, 60));
    EXPECT_EQ(v->Point(2), QPoint(40, 60));
}

TEST(LineHandles, ShownByStyleGroup) {
    TTestHost h;
    struct {
        int Style;
        bool H2, H3;
    } cases[] = {{0, false, false}, {4, true, true}, {7, false, true}, {10, true, false}, {13, false, false}};
    for (const auto& c : cases) {
        auto l = MakeLine(h, shArrow, c.Style, {10, 10}, {110, 60});
        l->Select();
        l->CalcControlPoints();
        l->DrawControlPoint(&h.FBitmap);
        EXPECT_EQ(l->CtrRect()[1], QRect(7, 7, 6, 6)) << c.Style;
        EXPECT_EQ(l->CtrRect()[4], QRect(107, 57, 6, 6)) << c.Style;
        EXPECT_EQ(!l->CtrRect()[2].isNull(), c.H2) << c.Style;
        EXPECT_EQ(!l->CtrRect()[3].isNull(), c.H3) << c.Style;
        EXPECT_TRUE(l->CtrRect()[0].isNull());
        // The yellow glyph sits at the rect's top-left.
        EXPECT_EQ(h.FBitmap.Pixel(7, 7), 0xFFFFFF00u);
    }
}

TEST(LineHandles, HitTestInViewPixelsWithCursors) {
    TTestHost h;
    h.FScale = 2.0f;
    h.FOffX = 5;
    auto l = MakeLine(h, shLine, 3, {10, 10}, {110, 60});
    EXPECT_FALSE(l->PtInControl(25, 20)); // unselected objects have no handles
    l->Select();
    l->CalcControlPoints();
    EXPECT_EQ(l->CtrPoints()[1], QPoint(25, 20));
    EXPECT_TRUE(l->PtInControl(25, 20));
    EXPECT_EQ(l->CurrentCtrIndex(), 1);
    EXPECT_EQ(l->CurrentCursor(), crHandPoint);
    EXPECT_TRUE(l->PtInControl(22, 17)); // rect is x - 3 .. x + 3, right and bottom excluded
    EXPECT_FALSE(l->PtInControl(28, 20));
    EXPECT_EQ(l->CurrentCtrIndex(), -1);
    const QPoint p3 = l->CtrPoints()[3];
    EXPECT_TRUE(l->PtInControl(p3.x(), p3.y()));
    EXPECT_EQ(l->CurrentCtrIndex(), 3);
}

TEST(LineBezier, SamplesAndResampling) {
    TTestHost h;
    auto l = MakeLine(h, shLine, 3, {0, 0}, {100, 0});
    l->SetPoint(1, QPoint(0, 100));
    l->SetPoint(2, QPoint(100, 100));
    l->CalcBezierPoints();
    ASSERT_EQ(l->PathPoints().size(), 101u);
    EXPECT_EQ(l->PathPoints().front(), QPoint(0, 0));
    EXPECT_EQ(l->PathPoints()[50], QPoint(50, 75));
    EXPECT_EQ(l->PathPoints().back(), QPoint(100, 0));
    l->CalcRect();
    EXPECT_EQ(l->SRect(), RectOfSides(0, 0, 100, 75)); // point bounds, no +1
    // A curve longer than 101 pixels gets one sample per pixel of its larger side.
    l->SetPoint(2, QPoint(500, 100));
    l->SetPoint(3, QPoint(500, 0));
    l->CalcBezierPoints();
    EXPECT_EQ(l->PathPoints().size(), 501u);
    EXPECT_EQ(l->PathPoints().back(), QPoint(500, 0));
}

TEST(LineBox, ByStyleGroup) {
    TTestHost h;
    auto s = MakeLine(h, shLine, 0, {100, 40}, {0, 0});
    EXPECT_EQ(s->SRect(), RectOfSides(0, 0, 101, 41));
    auto b = MakeLine(h, shLine, 6, {0, 0}, {100, 40});
    b->SetPoint(2, QPoint(50, -30));
    b->CalcRect();
    EXPECT_EQ(b->SRect(), RectOfSides(0, -30, 101, 41));
    auto c = MakeLine(h, shLine, 9, {0, 0}, {100, 40});
    c->SetPoint(1, QPoint(130, 0));
    c->SetPoint(2, QPoint(130, 40));
    c->CalcRect();
    EXPECT_EQ(c->SRect(), RectOfSides(0, 0, 131, 41));
}

TEST(LineHitTest, DistanceFromTheStroke) {
    TTestHost h;
    // Horizontal line, width 2: hit within 2 pixels (its box is one pixel high).
    auto l = MakeLine(h, shLine, 0, {0, 50}, {100, 50}, 2);
    struct {
        int X, Y;
        bool Hit;
    } cases[] = {{50, 50, true}, {50, 52, true}, {50, 53, false}, {50, 48, true},
                 {50, 47, false}, {102, 50, true}, {103, 50, false}};
    for (const auto& c : cases) EXPECT_EQ(l->PtInShape(c.X, c.Y), c.Hit) << c.X << "," << c.Y;
    EXPECT_TRUE(l->PtInShape(50, 50));
    EXPECT_EQ(l->CurrentCursor(), crSizeAll);
    EXPECT_EQ(l->CurrentCtrIndex(), -1);
    // A diagonal line is hit only inside its box.
    auto d = MakeLine(h, shLine, 0, {0, 0}, {100, 100}, 4);
    EXPECT_TRUE(d->PtInShape(50, 52));
    EXPECT_FALSE(d->PtInShape(50, 60));
    EXPECT_FALSE(d->PtInShape(101, 101)); // beyond the box
    // Bent line: either segment.
    auto b = MakeLine(h, shLine, 6, {0, 0}, {100, 100}, 2);
    b->SetPoint(2, QPoint(100, 0));
    b->CalcRect();
    EXPECT_TRUE(b->PtInShape(60, 1));
    EXPECT_TRUE(b->PtInShape(99, 60));
    EXPECT_FALSE(b->PtInShape(50, 50));
    // Bezier: near a sample.
    auto z = MakeLine(h, shLine, 3, {0, 0}, {100, 0}, 2);
    z->SetPoint(1, QPoint(0, 100));
    z->SetPoint(2, QPoint(100, 100));
    z->CalcRect();
    EXPECT_TRUE(z->PtInShape(50, 74));
    EXPECT_FALSE(z->PtInShape(50, 40));
    // Horizontal mid-arrows and bent lines folded flat are hit beside their thin box too.
    auto m = MakeLine(h, shArrow, 13, {0, 80}, {100, 80}, 2);
    EXPECT_TRUE(m->PtInShape(50, 82));
    EXPECT_FALSE(m->PtInShape(50, 83));
    auto f = MakeLine(h, shLine, 7, {0, 90}, {100, 90}, 2);
    EXPECT_TRUE(f->PtInShape(30, 88));
    // Connector whose ends share a y: the moved middle segment still counts.
    auto c = MakeLine(h, shLine, 9, {0, 20}, {100, 20}, 2);
    c->SetPoint(1, QPoint(50, 20));
    c->SetPoint(2, QPoint(50, 60));
    EXPECT_TRUE(c->PtInShape(51, 40));
}

TEST(LineMove, PointsAndSamplesFollowIncrementally) {
    TTestHost h;
    auto l = MakeLine(h, shLine, 3, {0, 0}, {100, 0});
    l->CalcBezierPoints();
    const QPoint mid = l->PathPoints()[50];
    l->BeginMove();
    l->MoveShape(10, 10, 15, 13);
    l->MoveShape(10, 10, 20, 16);
    EXPECT_EQ(l->Point(0), QPoint(10, 6));
    EXPECT_EQ(l->Point(3), QPoint(110, 6));
    EXPECT_EQ(l->PathPoints()[50], mid + QPoint(10, 6));
    EXPECT_EQ(QPoint(l->StartX(), l->StartY()), QPoint(20, 16));
    l->OffsetShape(-10, -6);
    EXPECT_EQ(l->Point(0), QPoint(0, 0));
    EXPECT_EQ(l->SRect().topLeft(), QPoint(0, 0));
}

TEST(LineHandles, ControlBoundsCoverEveryShownHandle) {
    TTestHost h;
    auto l = MakeLine(h, shLine, 9, {0, 0}, {300, 40});
    l->SetPoint(1, QPoint(150, -100));
    l->SetPoint(2, QPoint(150, 140)); // a long middle segment: its handle is far from both corners
    l->Select();
    l->CalcControlPoints();
    const QRect area = l->ControlBounds();
    for (int k = 1; k <= 4; ++k) {
        const QRect r = l->HandleRect(k);
        if (r.isNull()) continue;
        // The glyph is 7 x 7 at the rect's top-left.
        EXPECT_TRUE(area.contains(QRect(r.topLeft(), QSize(7, 7)))) << k;
    }
    EXPECT_TRUE(area.contains(QPoint(150, 20)));
    l->UnSelect();
    EXPECT_TRUE(l->ControlBounds().isNull());
}
