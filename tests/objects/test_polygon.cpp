// The polygon object: vertex generation of the regular figures and stars,
// the vertex drag rules, the diamond's edge handles, hit tests of closed
// and open figures, the vertex list and its text form.

#include "ObjTestSupport.h"

#include "base/Numbers.h"
#include "objects/ImagePolygon.h"
#include "objects/ObjectCells.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnoti {
namespace {

using test::PlainLook;
using test::TTestHost;

// A polygon of the style drawn from (L, T) to (R, B) the way the document
// does it: created, dragged, finished.
std::unique_ptr<TImgPolygon> DrawnFigure(TTestHost& Host, int Style, int L, int T, int R, int B) {
    // The calls follow the document's own drawing sequence. CalcCenterPoint runs before CalcPoints
    // so the vertices are laid out around the dragged box's centre. After PolygonFinished,
    // CalcRect makes the box the vertices' bounds. SetCreating(false) comes last, so later
    // selection, drags and hit tests meet a finished figure.
    auto p = std::make_unique<TImgPolygon>(&Host, 1);
    // As in the rectangle tests' Make, the arguments are fill colour, outline colour, pen width 2,
    // a flag, and false for the filled flag, so the figure is outlined only.
    PlainLook(*p, 0xFFFFFF, 0, 2, true, false);
    p->SetStyleId(Style);
    PolygonDragged(*p, &Host, L, T, R, B);
    p->CalcCenterPoint();
    p->CalcPoints(false);
    PolygonFinished(*p, &Host);
    p->CalcRect();
    p->CalcCenterPoint();
    p->SetCreating(false);
    return p;
}

// Vertices are whole pixels and the centre is fractional, so callers compare this distance with a
// tolerance rather than exactly.
double Dist(const QPointF& A, const QPoint& B) { return std::hypot(B.x() - A.x(), B.y() - A.y()); }

// Grabs vertex K (as a press on its handle would) and drags it by (DX, DY).
void DragVertex(TImgPolygon& P, int K, int DX, int DY) {
    // Handles exist only after a selected figure computes its control points. The two asserts
    // check that a press on vertex K lands on handle K before any drag is made.
    P.Select();
    P.CalcControlPoints();
    const QPoint v = P.Point(K);
    ASSERT_TRUE(P.PtInControl(v.x(), v.y()));
    ASSERT_EQ(P.CurrentCtrIndex(), K);
    // Click starts the drag, as in the rectangle tests where it fixes StartX. AdjustShape then
    // gets the press position and the pointer position moved by (DX, DY).
    P.Click();
    P.AdjustShape(v.x(), v.y(), v.x() + DX, v.y() + DY);
    // The centre and the vertices are computed again from the adjusted shape, so that Point(i)
    // shows the drag's result.
    P.CalcCenterPoint();
    P.CalcPoints(false);
}

TEST(PolygonFigures, VertexCountsAndStartAnglesFollowTheShapeList) {
    // Each case gives the style, its vertex count, the angle of vertex 0 in degrees, and whether
    // odd vertices use the inner radius. With y growing downward, growing angles turn clockwise on
    // screen, so -90 is straight up.
    const struct {
        int Style, Count;
        double Start;
        bool Star;
    } cases[] = {
        {8, 3, 30, false},  {9, 4, 45, false},  {2, 5, -18, false}, {3, 6, 0, false},
        {10, 7, -90, false}, {11, 8, 45, false}, {12, 6, 30, true},  {6, 8, 0, true},
        {4, 10, -18, true},  {7, 12, 0, true},   {13, 14, 0, true},  {14, 16, 0, true},
    };
    TTestHost host(600, 600);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Style);
        // The drag spans 100..299 inclusive, 200 pixels, so R = 100 and the centre is (200, 200).
        auto p = DrawnFigure(host, c.Style, 100, 100, 299, 299); // 200 x 200 box: R = 100
        ASSERT_EQ(p->PointsCount(), c.Count);
        const QPointF centre = p->CenterPoint();
        EXPECT_EQ(centre, QPointF(200, 200));
        // The inner radius of a star is its inner factor times R: 25 for style 12 and 40 for the
        // other stars.
        const double inner = c.Style == 12 ? 25 : 40;
        for (int i = 0; i < c.Count; ++i) {
            const double r = c.Star && i % 2 ? inner : 100;
            // For example, style 8 with i = 1 gives 120 + 30 = 150 degrees: x = 200 - 86.6, about
            // 113, and y = 200 + 50 = 250.
            const double a = (360.0 / c.Count * i + c.Start) * M_PI / 180.0;
            const QPoint want(Round(200 + std::cos(a) * r), Round(200 + std::sin(a) * r));
            // One pixel of slack in each coordinate allows for the figure rounding its vertices
            // differently from Round here.
            EXPECT_LE(std::abs(p->Point(i).x() - want.x()), 1) << i;
            EXPECT_LE(std::abs(p->Point(i).y() - want.y()), 1) << i;
            // Rounding each coordinate by up to half a pixel can move the distance by about 0.71,
            // which is why the tolerance is 0.75.
            EXPECT_NEAR(Dist(centre, p->Point(i)), r, 0.75) << i;
        }
    }
}

TEST(PolygonFigures, PentagonInAHundredBoxHasRadiusFiftyAndApexUp) {
    TTestHost host;
    // Pentagon style 2: the box spans 0..99, so R = 50 and the centre is (50, 50).
    auto p = DrawnFigure(host, 2, 0, 0, 99, 99); // the drag covers 100 x 100 pixels
    ASSERT_EQ(p->PointsCount(), 5);
    const QPointF c = p->CenterPoint();
    EXPECT_EQ(c, QPointF(50, 50));
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(Dist(c, p->Point(i)), 50, 0.75) << i;
    // Vertex 4 lies at 4 * 72 - 18 = 270 degrees, which is straight up: (50, 50 - 50).
    EXPECT_EQ(p->Point(4), QPoint(50, 0)) << "the fifth vertex lies straight above the centre";
    // The box is the vertices' bounds, the centre stays the figure's.
    EXPECT_EQ(p->Top(), 0);
    // The lowest vertices lie at 54 and 126 degrees: y = 50 + 50 * sin 54, about 90. The bounds
    // therefore end above the dragged box's bottom, while the centre stays at the middle of the
    // drag.
    EXPECT_GT(p->Bottom(), 80);
    EXPECT_LT(p->Bottom(), 100);
    EXPECT_EQ(p->CenterPoint(), QPointF(50, 50));
}

TEST(PolygonFigures, UprightFiguresHaveAnOuterVertexStraightUpAndStandLevel) {
    TTestHost host(600, 600);
    for (int style : {8, 2, 10, 12, 6, 4, 14}) {
        SCOPED_TRACE(style);
        auto p = DrawnFigure(host, style, 100, 100, 299, 299);
        // A positive inner factor marks a star. Its odd vertices lie on the inner circle, so the
        // upward vertex must have an even index.
        const bool star = PolygonFigure(style)->InnerFactor > 0;
        int up = -1;
        for (int i = 0; i < p->PointsCount(); ++i)
            if (p->Point(i) == QPoint(200, 100)) up = i;
        ASSERT_GE(up, 0) << "a vertex 100 pixels straight above the centre";
        if (star) {
            EXPECT_EQ(up % 2, 0) << "an outer vertex";
        }
        // Mirror images about the vertical through the centre.
        for (int i = 0; i < p->PointsCount(); ++i) {
            // The mirror of x about the vertical x = 200 is 400 - x. Only x gets one pixel of
            // slack, because mirrored pairs share the same sine and so the same rounded y.
            const QPoint m(400 - p->Point(i).x(), p->Point(i).y());
            bool found = false;
            for (int j = 0; j < p->PointsCount() && !found; ++j)
                found = std::abs(p->Point(j).x() - m.x()) <= 1 && p->Point(j).y() == m.y();
            EXPECT_TRUE(found) << i;
        }
    }
}

TEST(PolygonFigures, DiamondTakesTheEdgeMiddles) {
    TTestHost host;
    // The drag 10,20..49,79 yields the box 10,20..50,80, so the middles are x 30 and y 50. The
    // vertices run left, top, right, bottom.
    auto p = DrawnFigure(host, 1, 10, 20, 49, 79); // box 10,20 .. 50,80
    EXPECT_EQ(p->Points(), (std::vector<QPoint>{{10, 50}, {30, 20}, {50, 50}, {30, 80}}));
    EXPECT_EQ(p->SRect(), RectOfSides(10, 20, 50, 80));
}

TEST(PolygonDrag, RegularPolygonFollowsTheDraggedVertexAroundItsCentre) {
    TTestHost host(600, 600);
    // Hexagon style 3 starts at 0 degrees, so vertex 0 lies R to the right of the centre.
    auto p = DrawnFigure(host, 3, 100, 100, 299, 299); // hexagon, R 100, vertex 0 at (300, 200)
    ASSERT_EQ(p->Point(0), QPoint(300, 200));
    // Dragging vertex 0 to (300, 250) makes every vertex move to radius hypot(100, 50), about
    // 111.8, and turns the figure about the fixed centre.
    DragVertex(*p, 0, 0, 50); // to (300, 250): R = sqrt(100^2 + 50^2), turned by atan(0.5)
    const double R = std::hypot(100, 50);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(Dist(QPointF(200, 200), p->Point(i)), R, 0.75) << i;
    EXPECT_EQ(p->Point(0), QPoint(300, 250));
    EXPECT_EQ(p->CenterPoint(), QPointF(200, 200)) << "the centre stays";
    // Unlike a free polygon, a generated figure does not mark the dragged vertex as selected.
    EXPECT_EQ(p->PointIndex(), -1) << "generated figures have no selected vertex";
}

TEST(PolygonDrag, StarOuterVertexScalesOuterRadiusAndKeepsInner) {
    TTestHost host(600, 600);
    // Style 4 has ten vertices starting at -18 degrees. The even indices are outer, at 100, and
    // the odd ones are inner, at 40.
    auto p = DrawnFigure(host, 4, 100, 100, 299, 299); // five-pointed star, R 100, r 40
    const QPointF c(200, 200);
    // Vertex 2 (outer) dragged straight outward by 50%.
    const QPoint v2 = p->Point(2);
    // The target point is the centre plus 1.5 times the offset of vertex 2, so the pointer sits
    // about 150 from the centre in vertex 2's direction.
    const QPoint to(Round(c.x() + (v2.x() - c.x()) * 1.5), Round(c.y() + (v2.y() - c.y()) * 1.5));
    DragVertex(*p, 2, to.x() - v2.x(), to.y() - v2.y());
    // Both the vertex and the pointer are rounded, so the outer radius gets 1.5 of slack.
    for (int i = 0; i < 10; i += 2) EXPECT_NEAR(Dist(c, p->Point(i)), 150, 1.5) << "outer " << i;
    for (int i = 1; i < 10; i += 2) EXPECT_NEAR(Dist(c, p->Point(i)), 40, 1.0) << "inner " << i;
    // The figure is laid out again from the pointer's direction, so the dragged outer vertex
    // becomes index 0.
    EXPECT_EQ(p->Point(0), to) << "the pointer's direction becomes vertex 0";
    EXPECT_EQ(p->CenterPoint(), c);
}

TEST(PolygonDrag, StarInnerVertexChangesOnlyInnerRadiusAndTurnsTowardThePointer) {
    TTestHost host(600, 600);
    auto p = DrawnFigure(host, 4, 100, 100, 299, 299);
    const QPointF c(200, 200);
    // The pointer sits at 270 degrees and 60 from the centre. The inner radius becomes 60 while
    // the outer one stays 100.
    const QPoint to(200, 140); // straight up, 60 from the centre
    const QPoint v3 = p->Point(3);
    DragVertex(*p, 3, to.x() - v3.x(), to.y() - v3.y());
    for (int i = 0; i < 10; i += 2) EXPECT_NEAR(Dist(c, p->Point(i)), 100, 1.0) << "outer " << i;
    for (int i = 1; i < 10; i += 2) EXPECT_NEAR(Dist(c, p->Point(i)), 60, 1.0) << "inner " << i;
    EXPECT_EQ(p->Point(1), to) << "an inner vertex lies in the pointer's direction";
    // Vertex 0 sits half a step (36 degrees) before it: 270 - 36 = 234 degrees.
    const double a = 234 * M_PI / 180;
    // cos 234 is about -0.588 and sin 234 about -0.809, which puts vertex 0 near (141, 119).
    EXPECT_EQ(p->Point(0), QPoint(Round(200 + std::cos(a) * 100), Round(200 + std::sin(a) * 100)));
}

TEST(PolygonDrag, DiamondHandlesMoveTheirBoxEdges) {
    // Handles 0 and 2 are the left and right middles. They move only their side, with a west-east
    // cursor, and ignore DY. Handles 1 and 3 move the top or bottom and ignore DX.
    const struct {
        int Handle, DX, DY;
        QRect Want;
        TCursor Cursor;
    } cases[] = {
        {0, -10, 7, RectOfSides(0, 20, 50, 80), crSizeWE},  {1, 3, -5, RectOfSides(10, 15, 50, 80), crSizeNS},
        {2, 20, 0, RectOfSides(10, 20, 70, 80), crSizeWE},  {3, 0, 10, RectOfSides(10, 20, 50, 90), crSizeNS},
        {0, 100, 0, RectOfSides(49, 20, 50, 80), crSizeWE}, // stops at the minimum size
    };
    TTestHost host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Handle);
        auto p = DrawnFigure(host, 1, 10, 20, 49, 79);
        p->Select();
        p->CalcControlPoints();
        const QPoint v = p->Point(c.Handle);
        ASSERT_TRUE(p->PtInControl(v.x(), v.y()));
        EXPECT_EQ(p->CurrentCursor(), c.Cursor);
        p->Click();
        p->AdjustShape(v.x(), v.y(), v.x() + c.DX, v.y() + c.DY);
        p->CalcCenterPoint();
        p->CalcPoints(false);
        EXPECT_EQ(p->SRect(), c.Want);
        const QPointF m = p->CenterPoint();
        // After the vertices are recomputed, the top and right vertices sit at the middles of the
        // new box's edges.
        EXPECT_EQ(p->Point(1), QPoint(Round(m.x()), p->Top()));
        EXPECT_EQ(p->Point(2), QPoint(p->Right(), Round(m.y())));
    }
}

TEST(PolygonDrag, FreeVertexMovesAloneAndIsSelected) {
    TTestHost host;
    TImgPolygon p(&host, 1);
    p.SetStyleId(0);
    // Style 0 takes its vertices as given rather than generating them from a box.
    p.SetPointList({{10, 10}, {60, 10}, {60, 60}});
    p.CalcRect();
    p.CalcCenterPoint();
    p.SetCreating(false);
    // Vertex 1 moves from (60, 10) to (80, 5). No other vertex moves, and the figure is not laid
    // out again around a centre.
    DragVertex(p, 1, 20, -5);
    EXPECT_EQ(p.Points(), (std::vector<QPoint>{{10, 10}, {80, 5}, {60, 60}}));
    EXPECT_EQ(p.PointIndex(), 1);
    // The new bounds are left 10 from (10, 10), top 5 from the moved vertex, right 80, and bottom
    // 60.
    EXPECT_EQ(p.SRect(), RectOfSides(5 + 5, 5, 80, 60)) << "the box follows the vertex";
}

TEST(PolygonHit, ClosedFilledOutlinedAndOpenFigures) {
    TTestHost host;
    // A right triangle (0,0) (100,0) (100,100); its closing edge is the diagonal.
    const struct {
        int Style;
        bool Fill;
        QPoint P;
        bool Hit;
        const char* What;
    } cases[] = {
        {0, true, {80, 20}, true, "inside a filled polygon"},
        {0, true, {20, 80}, false, "outside a filled polygon"},
        {0, false, {80, 20}, false, "inside an outlined polygon, away from the edges"},
        {0, false, {100, 50}, true, "on an edge"},
        {0, false, {51, 49}, true, "on the closing edge"},
        {5, false, {51, 49}, false, "near the missing closing edge of the open polyline"},
        {5, false, {50, 1}, true, "on the open polyline's first edge"},
        {5, false, {101, 90}, true, "on its last edge"},
        {0, false, {100, 103}, false, "beyond the hit distance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TImgPolygon p(&host, 1);
        PlainLook(p, 0xFFFFFF, 0, 2, true, c.Fill);
        p.SetStyleId(c.Style);
        p.SetPointList({{0, 0}, {100, 0}, {100, 100}});
        p.CalcRect();
        EXPECT_EQ(p.PtInShape(c.P.x(), c.P.y()), c.Hit);
        if (c.Hit) {
            EXPECT_EQ(p.CurrentCursor(), crSizeAll);
        }
    }
}

TEST(PolygonHit, StraightPolylinesAreHittable) {
    TTestHost host;
    const struct {
        std::vector<QPoint> Points;
        QPoint On, Off;
    } cases[] = {
        {{{10, 50}, {90, 50}}, {50, 50}, {50, 54}},             // horizontal: box without height
        {{{40, 10}, {40, 90}}, {40, 30}, {44, 30}},             // vertical: box without width
        {{{10, 50}, {50, 50}, {90, 50}}, {90, 50}, {92, 53}},   // at the last column of the box
    };
    for (const auto& c : cases) {
        TImgPolygon p(&host, 1);
        PlainLook(p, 0xFFFFFF, 0, 2, true, false);
        p.SetStyleId(5);
        p.SetPointList(c.Points);
        p.CalcRect();
        // A box with no height or width must not make the hit test reject a point that lies on the
        // line.
        EXPECT_TRUE(p.PtInShape(c.On.x(), c.On.y())) << c.On.x() << "," << c.On.y();
        EXPECT_TRUE(p.PtInShape(c.On.x(), c.On.y() + 2)) << "within the pen's half width plus one";
        EXPECT_FALSE(p.PtInShape(c.Off.x(), c.Off.y()));
    }
}

TEST(PolygonVertices, ClickingTheSameSpotTwiceAddsOneVertex) {
    TTestHost host;
    TImgPolygon p(&host, 1);
    const struct {
        QPoint Click;
        int Count;
    } steps[] = {{{5, 5}, 1}, {{5, 5}, 1}, {{30, 5}, 2}, {{30, 5}, 2}, {{30, 40}, 3}, {{5, 5}, 4}};
    for (const auto& s : steps) {
        p.AddNewPoint(s.Click.x(), s.Click.y());
        EXPECT_EQ(p.PointsCount(), s.Count);
    }
    EXPECT_GE(p.PointsAllocatedCount(), 4);
    // x & (x - 1) is zero only for a power of two, so the capacity must be a power of two of at
    // least 4.
    EXPECT_EQ(p.PointsAllocatedCount() & (p.PointsAllocatedCount() - 1), 0) << "doubles from 2";
}

TEST(PolygonVertices, InsertionOnAnEdgeAndDeletion) {
    TTestHost host;
    const struct {
        int Style;
        QPoint Press;
        bool OnPath;
        int AfterIndex;
        std::vector<QPoint> Want;
    } cases[] = {
        {0, {50, 1}, true, 0, {{0, 0}, {50, 1}, {100, 0}, {100, 100}}},
        {0, {100, 60}, true, 1, {{0, 0}, {100, 0}, {100, 60}, {100, 100}}},
        {0, {49, 51}, true, 2, {{0, 0}, {100, 0}, {100, 100}, {49, 51}}}, // the closing edge
        {5, {49, 51}, false, -1, {}},                                     // an open polyline has none
        {0, {50, 40}, false, -1, {}},
    };
    for (const auto& c : cases) {
        // The trace key is x * 1000 + y; for example (49, 51) shows as 49051.
        SCOPED_TRACE(c.Press.x() * 1000 + c.Press.y());
        TImgPolygon p(&host, 1);
        PlainLook(p, 0xFFFFFF, 0, 2, true, false);
        p.SetStyleId(c.Style);
        p.SetPointList({{0, 0}, {100, 0}, {100, 100}});
        p.CalcRect();
        p.SetCreating(false);
        ASSERT_EQ(p.PtInPath(c.Press.x(), c.Press.y()), c.OnPath);
        // (50, 40) lies inside the unfilled triangle, away from any edge, so PtInPath refuses it,
        // just as it refuses the open polyline's absent closing edge.
        if (!c.OnPath) continue;
        // PtInPath records which edge was pressed, and AddNodePoint inserts the new vertex right
        // after that edge's first vertex.
        EXPECT_EQ(p.PointAddToIndex(), c.AfterIndex);
        p.AddNodePoint(c.Press.x(), c.Press.y());
        EXPECT_EQ(p.Points(), c.Want);
        EXPECT_EQ(p.PointIndex(), c.AfterIndex + 1) << "the new vertex is selected";
        ASSERT_TRUE(p.DeleteNodePoint());
        EXPECT_EQ(p.Points(), (std::vector<QPoint>{{0, 0}, {100, 0}, {100, 100}}));
        EXPECT_EQ(p.PointIndex(), -1);
        EXPECT_FALSE(p.DeleteNodePoint()) << "nothing selected any more";
    }
}

TEST(PolygonVertices, UnselectLeavesInsertionModeAndVertex) {
    TTestHost host;
    TImgPolygon p(&host, 1);
    p.SetPointList({{0, 0}, {100, 0}, {100, 100}});
    p.SetCreating(false);
    p.Select();
    p.SetPointAdding(true);
    p.SetPointIndex(2);
    // The host counts state changes. A rise across UnSelect shows that the host was told about the
    // cleared vertex mode.
    const int before = host.StateChanges;
    p.UnSelect();
    EXPECT_FALSE(p.PointAdding());
    EXPECT_EQ(p.PointIndex(), -1);
    EXPECT_GT(host.StateChanges, before) << "the node buttons follow";
}

TEST(PolygonVertices, PointTextRoundTripsAndRefusesDamage) {
    TTestHost host;
    TImgPolygon p(&host, 1);
    p.SetPointList({{1, 2}, {-30, 40}, {500, 6}});
    // All x values come first, then all y values, joined by dots: x 1, -30, 500 and then y 2, 40,
    // 6.
    EXPECT_EQ(p.GetPoints(), QStringLiteral("1.-30.500.2.40.6"));
    TImgPolygon q(&host, 2);
    ASSERT_TRUE(q.SetPoints(p.GetPoints()));
    EXPECT_EQ(q.Points(), p.Points());
    const QString huge = QString::number(MaxCoordinate + 1);
    // The refused texts are an empty string, an odd count of numbers, a non-number, nan, and a
    // coordinate one past MaxCoordinate.
    for (const QString& bad : {QString(), QStringLiteral("1.2.3"), QStringLiteral("1.a.3.4"),
                               QStringLiteral("nan.1.2.3"), QStringLiteral("1.") + huge + QStringLiteral(".3.4")}) {
        EXPECT_FALSE(q.SetPoints(bad)) << bad.toStdString();
        EXPECT_EQ(q.Points(), p.Points()) << "a refused text changes nothing";
    }
}

TEST(PolygonPaint, OutlineAndFillLandWhereTheFigureIs) {
    TTestHost host(200, 200);
    TImgPolygon p(&host, 1);
    PlainLook(p, 0x0000FF, 0xFF0000, 3, true, true); // red fill, blue outline (BGR)
    // With antialiasing off, the edge pixels take exact colours, which lets the checks below
    // compare whole values.
    p.SetAntialias(false);
    p.SetStyleId(0);
    p.SetPointList({{20, 20}, {180, 20}, {180, 180}, {20, 180}});
    p.CalcRect();
    p.CalcCenterPoint();
    p.SetCreating(false);
    p.Draw(nullptr);
    EXPECT_EQ(host.FBitmap.Pixel(100, 100), 0xFFFF0000u) << "fill";
    // (100, 20) lies on the top edge under the 3-pixel pen, so it takes the outline colour rather
    // than the fill.
    EXPECT_EQ(host.FBitmap.Pixel(100, 20), 0xFF0000FFu) << "outline";
    EXPECT_EQ(host.FBitmap.Pixel(5, 5), clWhite32);

    // The open polyline strokes no closing edge.
    TTestHost h2(200, 200);
    TImgPolygon o(&h2, 2);
    PlainLook(o, 0xFFFFFF, 0xFF0000, 3, true, false);
    o.SetAntialias(false);
    o.SetStyleId(5);
    o.SetPointList({{20, 20}, {180, 20}, {180, 180}, {20, 180}});
    o.CalcRect();
    o.SetCreating(false);
    o.Draw(nullptr);
    EXPECT_EQ(h2.FBitmap.Pixel(180, 100), 0xFF0000FFu);
    // The left side from (20, 180) back to (20, 20) would be the closing edge, so with no fill
    // that column stays white.
    EXPECT_EQ(h2.FBitmap.Pixel(20, 100), clWhite32) << "no edge back to the start";
}

TEST(PolygonPaint, RubberBandWhileClickedTogether) {
    TTestHost host(200, 200);
    TImgPolygon p(&host, 1);
    PlainLook(p, 0xFFFFFF, 0xFF0000, 1, true, false);
    p.SetAntialias(false);
    p.SetStyleId(0);
    p.AddNewPoint(10, 10);
    p.AddNewPoint(100, 10);
    // The pointer's position feeds the rubber band, which is drawn from the last vertex (100, 10)
    // down to (100, 150).
    p.SetPointMoved(QPoint(100, 150));
    p.Draw(nullptr);
    EXPECT_EQ(host.FBitmap.Pixel(50, 10), 0xFF0000FFu);
    EXPECT_EQ(host.FBitmap.Pixel(100, 120), 0xFF0000FFu) << "band to the pointer";
    // (55, 80) would lie inside the triangle that closing the path would form.
    EXPECT_EQ(host.FBitmap.Pixel(55, 80), clWhite32) << "not closed, not filled";
    // The painted bounds take in the pointer, so the area repainted later includes the band.
    EXPECT_TRUE(p.PaintedBounds().contains(QPoint(100, 150)));
}

TEST(PolygonPaint, DamagedFiguresPaintAndStayReachable) {
    TTestHost host(100, 100);
    const std::vector<std::vector<QPoint>> lists = {
        {}, {{50, 50}}, {{10, 10}, {90, 90}}, {{-MaxCoordinate, 5}, {MaxCoordinate, 5}, {0, MaxCoordinate}}};
    for (const auto& l : lists) {
        TImgPolygon p(&host, 1);
        PlainLook(p, 0x00FF00, 0, 4, true, true);
        p.SetShadowMode(0);
        p.SetShadowDistance(5);
        p.SetPointList(l);
        p.CalcRect();
        p.CalcCenterPoint();
        p.SetCreating(false);
        // No pixels are checked here. The shadow, drawing and handle steps only have to run to the
        // end for each damaged list.
        p.BuildShadow();
        p.DrawShadow(nullptr);
        p.Draw(nullptr);
        p.Select();
        p.CalcControlPoints();
        p.DrawControlPoint(&host.FBitmap);
        if (!l.empty()) {
            EXPECT_TRUE(p.PtInShape(l[0].x(), l[0].y())) << l.size();
        }
    }
}

TEST(PolygonRows, CellsRoundTripAndDamageFallsBack) {
    TTestHost host;
    TImgPolygon p(&host, 1);
    p.SetStyleId(0);
    p.SetPointList({{5, 6}, {70, 8}, {40, 90}});
    TRow row;
    // The row is padded to LongLength empty cells so that WritePolygonCells and SetRowText find
    // every cell they index.
    for (int i = 0; i < ObjCell::LongLength; ++i) row.AddItem(QString());
    WritePolygonCells(p, row);
    // The cell holds the same text form as GetPoints: x values, then y values.
    EXPECT_EQ(RowText(row, ObjCell::PolygonPoints), QStringLiteral("5.70.40.6.8.90"));

    const struct {
        int Style;
        QString Text;
        int Count;
    } cases[] = {
        {0, QStringLiteral("5.70.40.6.8.90"), 3},
        {0, QString(), 4},                    // the stored box's corners
        {0, QStringLiteral("1.2.x"), 4},
        {2, QStringLiteral("5.70.40.6.8.90"), 5}, // wrong count for a pentagon: regenerated
        {1, QStringLiteral("1.2"), 4},
        {0, QStringLiteral("7.9"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        TImgPolygon q(&host, 2);
        q.SetStyleId(c.Style);
        q.SetLoading(true);
        q.SetSRect(RectOfSides(10, 10, 60, 50));
        q.SetCenterPoint(QPointF(35, 30));
        SetRowText(row, ObjCell::PolygonPoints, c.Text);
        // Reading succeeds in every case; damaged text only changes where the vertices come from.
        EXPECT_TRUE(ReadPolygonCells(row, q));
        EXPECT_EQ(q.PointsCount(), c.Count);
    }
}

} // namespace
} // namespace varnoti
