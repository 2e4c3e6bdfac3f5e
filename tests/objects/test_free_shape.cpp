// The pen-tool object: creation, appending, node edits, de Casteljau
// insertion, skewing, the stored form and damaged stored forms.

#include "ObjTestSupport.h"
#include "objects/ImageFreeShape.h"
#include "objects/ObjectCells.h"
#include "tables/KrDataTable.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Test host whose Ctrl and Shift state the test sets directly through the two public fields; both
// start released, so the shape sees plain clicks until a test flips them.
class TCtlHost : public TTestHost {
public:
    bool PressCtl() const override { return Ctl; }
    bool PressSht() const override { return Sht; }
    bool Ctl = false;
    bool Sht = false;
};

// Straight segments through the nodes (tangents on the nodes).
std::vector<TBezierSegment> Straight(const std::vector<QPoint>& Nodes, bool Closed) {
    // Each segment's control points sit on its own end nodes, so every segment is a straight line.
    std::vector<TBezierSegment> rows;
    const size_t n = Nodes.size();
    // An open path of n nodes gives n - 1 segments and a closed one gives n; for three nodes that
    // is 2 or 3, the last closed segment wrapping back to node 0 through the modulo.
    const size_t segs = Closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        TBezierSegment s;
        s.P0 = s.C1 = Nodes[i];
        s.P1 = s.C2 = Nodes[(i + 1) % n];
        rows.push_back(s);
    }
    return rows;
}

// Builds a finished shape from ready rows: creation is switched off and the box, centre and point
// ratios are computed after the rows are set, so box sizing and hit tests in later calls work from
// these rows.
std::unique_ptr<TImgFreeShape> Settled(TImageShapeHost* Host, std::vector<TBezierSegment> Rows, bool Closed) {
    auto s = std::make_unique<TImgFreeShape>(Host, 1);
    s->SetBeDT(std::move(Rows), Closed);
    s->SetCreating(false);
    s->CalcRect();
    s->CalcCenterPoint();
    s->CalcPointsRatio();
    return s;
}

// Lists each node once: the start of every row plus the end of the last row, so a closed path ends
// with its first node repeated and an empty shape gives an empty list.
std::vector<QPoint> Nodes(const TImgFreeShape& s) {
    std::vector<QPoint> out;
    for (const TBezierSegment& r : s.BeDT()) out.push_back(r.P0);
    if (!s.BeDT().empty()) out.push_back(s.BeDT().back().P1);
    return out;
}

// ---------------------------------------------------------------- creation

struct TStep {
    // Click calls AddNewPoint, Drag calls SetControlPoint on the node just added, and Close sets
    // the final-point flag before the closing click.
    enum { Click, Drag, Close } Kind;
    QPoint P;
};
struct TCreationCase {
    const char* Name;
    std::vector<TStep> Steps;
    int Segments;
    bool Closed;
    std::vector<QPoint> ExpectNodes;
};

class FreeShapeCreation : public ::testing::TestWithParam<TCreationCase> {};

// While creating, no node is selected (-2); CreateOver sets -1, clears the final-point flag, and
// every row must start exactly where the previous row ends.
TEST_P(FreeShapeCreation, BuildsSegmentsSharingNodes) {
    const TCreationCase& c = GetParam();
    TTestHost host;
    TImgFreeShape s(&host, 1);
    EXPECT_EQ(s.SelectPointIndex(), -2);
    for (const TStep& st : c.Steps) {
        switch (st.Kind) {
        case TStep::Click: s.AddNewPoint(st.P.x(), st.P.y()); break;
        case TStep::Drag: s.SetControlPoint(st.P.x(), st.P.y()); break;
        case TStep::Close:
            s.SetFinalPointAdding(true);
            s.AddNewPoint(st.P.x(), st.P.y());
            break;
        }
    }
    s.CreateOver();
    EXPECT_EQ(s.BezierCount(), c.Segments);
    EXPECT_EQ(s.Closed(), c.Closed);
    EXPECT_EQ(s.SelectPointIndex(), -1);
    EXPECT_FALSE(s.FinalPointAdding());
    EXPECT_EQ(Nodes(s), c.ExpectNodes);
    for (int i = 1; i < s.BezierCount(); ++i) EXPECT_EQ(s.BeDT()[size_t(i)].P0, s.BeDT()[size_t(i - 1)].P1) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, FreeShapeCreation,
    ::testing::Values(
        TCreationCase{"ThreeClicks",
                      {{TStep::Click, {10, 10}}, {TStep::Click, {50, 10}}, {TStep::Click, {50, 50}}},
                      2,
                      false,
                      {{10, 10}, {50, 10}, {50, 50}}},
        TCreationCase{"SameSpotTwice",
                      {{TStep::Click, {10, 10}}, {TStep::Click, {10, 10}}, {TStep::Click, {40, 10}},
                       {TStep::Click, {40, 10}}},
                      1,
                      false,
                      {{10, 10}, {40, 10}}},
        TCreationCase{"ClosedOnFirstNode",
                      {{TStep::Click, {10, 10}}, {TStep::Click, {60, 10}}, {TStep::Click, {60, 60}},
                       {TStep::Close, {11, 12}}},
                      3,
                      true,
                      {{10, 10}, {60, 10}, {60, 60}, {10, 10}}},
        TCreationCase{"OneClickOnly", {{TStep::Click, {5, 5}}}, 0, false, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The mirrored tangent is the node minus the drag offset: the node is (100, 50) and the drag went
// to (120, 60), so the incoming control is (2*100-120, 2*50-60) = (80, 40).
TEST(FreeShape, ClickWithoutDragIsACornerDragMirrorsTangents) {
    TTestHost host;
    TImgFreeShape s(&host, 1);
    s.AddNewPoint(10, 10);
    s.SetControlPoint(30, 10);
    s.AddNewPoint(100, 50);
    s.SetControlPoint(120, 60); // drag out of the second node
    s.AddNewPoint(100, 150);    // a plain click
    s.CreateOver();
    ASSERT_EQ(s.BezierCount(), 2);
    const TBezierSegment& a = s.BeDT()[0];
    const TBezierSegment& b = s.BeDT()[1];
    EXPECT_EQ(a.C1, QPoint(30, 10));
    // The second node's incoming tangent is its outgoing one mirrored.
    EXPECT_EQ(a.C2, QPoint(80, 40));
    EXPECT_EQ(b.C1, QPoint(120, 60));
    // The third node was only clicked: its incoming tangent sits on it.
    EXPECT_EQ(b.C2, QPoint(100, 150));
    EXPECT_FALSE(a.Smooth); // the first node of an open path
    EXPECT_TRUE(b.Smooth);
}

// ---------------------------------------------------------------- appending

struct TAppendCase {
    const char* Name;
    bool FromEnd;
    std::vector<QPoint> Expect;
};
class FreeShapeAppend : public ::testing::TestWithParam<TAppendCase> {};

// The base runs (0, 0) to (100, 0); the added path starts one pixel off the marked end, and that
// start node is dropped so the added rows join onto the base node itself.
TEST_P(FreeShapeAppend, JoinsAtTheMarkedEnd) {
    const TAppendCase& c = GetParam();
    TTestHost host;
    auto base = Settled(&host, Straight({{0, 0}, {100, 0}}, false), false);
    // The new path was started on the marked node (a pixel off).
    const QPoint start = c.FromEnd ? QPoint(101, 1) : QPoint(-1, 1);
    auto added = Settled(&host, Straight({start, {start.x(), 50}, {start.x() + 30, 80}}, false), false);
    // Only one append flag is set per case; AppendShape must clear whichever one was set.
    if (c.FromEnd) base->SetAppendFromEndPoint(true);
    else base->SetAppendFromStartPoint(true);
    base->AppendShape(*added);
    EXPECT_EQ(Nodes(*base), c.Expect);
    EXPECT_FALSE(base->AppendFromEndPoint());
    EXPECT_FALSE(base->AppendFromStartPoint());
    for (int i = 1; i < base->BezierCount(); ++i)
        EXPECT_EQ(base->BeDT()[size_t(i)].P0, base->BeDT()[size_t(i - 1)].P1) << i;
}

INSTANTIATE_TEST_SUITE_P(Directions, FreeShapeAppend,
                         ::testing::Values(TAppendCase{"FromEnd", true, {{0, 0}, {100, 0}, {101, 50}, {131, 80}}},
                                           TAppendCase{"FromStart", false, {{29, 80}, {-1, 50}, {0, 0}, {100, 0}}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Appending at the start reverses each added row: its end node becomes its start and its two
// control points swap, so (0,0),(0,20),(-30,40),(-50,40) becomes (-50,40),(-30,40),(0,20),(0,0).
TEST(FreeShape, AppendingReversesTangentsOfTheAddedRows) {
    TTestHost host;
    auto base = Settled(&host, Straight({{0, 0}, {100, 0}}, false), false);
    TBezierSegment r;
    r.P0 = QPoint(0, 0);
    r.C1 = QPoint(0, 20);
    r.C2 = QPoint(-30, 40);
    r.P1 = QPoint(-50, 40);
    auto added = Settled(&host, {r}, false);
    base->SetAppendFromStartPoint(true);
    base->AppendShape(*added);
    ASSERT_EQ(base->BezierCount(), 2);
    const TBezierSegment& f = base->BeDT()[0];
    EXPECT_EQ(f.P0, QPoint(-50, 40));
    EXPECT_EQ(f.C1, QPoint(-30, 40));
    EXPECT_EQ(f.C2, QPoint(0, 20));
    EXPECT_EQ(f.P1, QPoint(0, 0));
}

// ---------------------------------------------------------------- node edits

struct TDeleteCase {
    const char* Name;
    std::vector<QPoint> Path;
    bool Closed;
    // Node indices count two per row: 2*i is row i's start and 2*i+1 its end, so in the three-node
    // open path 0, 2 and 3 are the first, middle and last nodes.
    int Node; // SelectPointIndex value
    std::vector<QPoint> Expect;
    bool ClosedAfter;
};
class FreeShapeDelete : public ::testing::TestWithParam<TDeleteCase> {};

// Selecting one node gives a selection count of 1; after the delete the count is 0 and the path's
// nodes and closed flag are compared.
TEST_P(FreeShapeDelete, RemovesTheSelectedNode) {
    const TDeleteCase& c = GetParam();
    TTestHost host;
    auto s = Settled(&host, Straight(c.Path, c.Closed), c.Closed);
    s->SetSelectPointIndex(c.Node);
    EXPECT_EQ(s->SelectPointCount(), 1);
    s->DeleteSelectPoints();
    EXPECT_EQ(Nodes(*s), c.Expect);
    EXPECT_EQ(s->Closed(), c.ClosedAfter);
    EXPECT_EQ(s->SelectPointCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeShapeDelete,
    ::testing::Values(
        TDeleteCase{"MiddleOfTwoSegments", {{0, 0}, {50, 0}, {50, 50}}, false, 2, {{0, 0}, {50, 50}}, false},
        TDeleteCase{"FirstOfOpen", {{0, 0}, {50, 0}, {50, 50}}, false, 0, {{50, 0}, {50, 50}}, false},
        TDeleteCase{"LastOfOpen", {{0, 0}, {50, 0}, {50, 50}}, false, 3, {{0, 0}, {50, 0}}, false},
        TDeleteCase{"FirstOfClosedOpensIt",
                    {{0, 0}, {50, 0}, {50, 50}, {0, 50}},
                    true,
                    0,
                    {{50, 0}, {50, 50}, {0, 50}, {0, 0}},
                    false},
        TDeleteCase{"InnerOfClosedStaysClosed",
                    {{0, 0}, {50, 0}, {50, 50}, {0, 50}},
                    true,
                    4,
                    {{0, 0}, {50, 0}, {0, 50}, {0, 0}},
                    true}),
    [](const auto& info) { return std::string(info.param.Name); });

// A plain selection replaces the current one and a Ctrl selection adds to it: nodes 2 and 4 make
// two, a plain pick of 0 drops back to one and marks row 0's start as selected.
TEST(FreeShape, CtrlAddsNodesToTheSelection) {
    TCtlHost host;
    auto s = Settled(&host, Straight({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, false), false);
    s->SetSelectPointIndex(2);
    host.Ctl = true;
    s->SetSelectPointIndex(4);
    EXPECT_EQ(s->SelectPointCount(), 2);
    host.Ctl = false;
    s->SetSelectPointIndex(0);
    EXPECT_EQ(s->SelectPointCount(), 1);
    EXPECT_TRUE(s->BeDT()[0].StartSel);
    s->SetSelectPointIndex(2);
    host.Ctl = true;
    s->SetSelectPointIndex(4);
    EXPECT_EQ(s->SelectPointCount(), 2);
    // Nodes 2 and 4 are (50, 0) and (50, 50), so deleting both leaves the first and last nodes.
    s->DeleteSelectPoints();
    EXPECT_EQ(Nodes(*s), (std::vector<QPoint>{{0, 0}, {0, 50}}));
}

// Breaking a closed square at (50, 50) reopens it starting at that node and running round the old
// order; the new last node and its incoming control sit at (52, 52), offset by (2, 2) from the
// broken node.
TEST(FreeShape, BreakOpensAClosedPathAtTheSelectedNode) {
    TTestHost host;
    auto s = Settled(&host, Straight({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, true), true);
    s->SetSelectPointIndex(4); // the node (50, 50)
    s->BreakNode();
    EXPECT_FALSE(s->Closed());
    EXPECT_EQ(Nodes(*s), (std::vector<QPoint>{{50, 50}, {0, 50}, {0, 0}, {50, 0}, {52, 52}}));
    EXPECT_EQ(s->BeDT().back().C2, QPoint(52, 52));
    EXPECT_EQ(s->SelectPointCount(), 0);
}

// Index 2 is row 1's start, the shared node (50, 0); SetCommonTangent and HideTangent report true
// only when they change something.
TEST(FreeShape, HideTangentAndSmoothFlags) {
    TTestHost host;
    TBezierSegment a, b;
    a.P0 = {0, 0};
    a.C1 = {10, -10};
    a.C2 = {40, -10};
    a.P1 = {50, 0};
    b.P0 = {50, 0};
    b.C1 = {60, 10};
    b.C2 = {90, 10};
    b.P1 = {100, 0};
    auto s = Settled(&host, {a, b}, false);
    s->SetSelectPointIndex(2);
    EXPECT_TRUE(s->SetCommonTangent(false));
    EXPECT_FALSE(s->SetCommonTangent(false)); // no change the second time
    EXPECT_FALSE(s->BeDT()[1].Smooth);
    EXPECT_TRUE(s->HideTangent());
    // Hiding the tangents moves both controls of the selected node onto the node itself: row 1's
    // outgoing and row 0's incoming control become (50, 0).
    EXPECT_EQ(s->BeDT()[1].C1, QPoint(50, 0));
    EXPECT_EQ(s->BeDT()[0].C2, QPoint(50, 0));
    EXPECT_EQ(s->BeDT()[0].C1, QPoint(10, -10)); // other nodes keep theirs
    EXPECT_FALSE(s->HideTangent());
    // The first node of an open path has no smooth flag to set.
    s->SetSelectPointIndex(0);
    EXPECT_FALSE(s->SetCommonTangent(true));
}

// Closing moves the last end node onto the first and shifts its incoming control by the same
// offset: (100, 50) to (0, 0) is (-100, -50), so (90, 40) goes to (-10, -10).
TEST(FreeShape, CloseShapeMovesTheLastEndOntoTheFirstNode) {
    TTestHost host;
    TBezierSegment a;
    a.P0 = {0, 0};
    a.C1 = {0, 0};
    a.C2 = {90, 40};
    a.P1 = {100, 50};
    auto s = Settled(&host, {a}, false);
    s->CloseShape();
    EXPECT_TRUE(s->Closed());
    EXPECT_EQ(s->BeDT()[0].P1, QPoint(0, 0));
    EXPECT_EQ(s->BeDT()[0].C2, QPoint(-10, -10));
}

// ---------------------------------------------------------------- splitting

TEST(FreeShape, DeCasteljauSplitAtHalf) {
    TBezierSegment s;
    s.P0 = {0, 0};
    s.C1 = {0, 100};
    s.C2 = {100, 100};
    s.P1 = {100, 0};
    TBezierSegment a, b;
    SplitBezier(s, 0.5, a, b);
    EXPECT_EQ(a.P0, QPoint(0, 0));
    EXPECT_EQ(a.C1, QPoint(0, 50));
    EXPECT_EQ(a.C2, QPoint(25, 75));
    EXPECT_EQ(a.P1, QPoint(50, 75));
    EXPECT_EQ(b.P0, QPoint(50, 75));
    EXPECT_EQ(b.C1, QPoint(75, 75));
    EXPECT_EQ(b.C2, QPoint(100, 50));
    EXPECT_EQ(b.P1, QPoint(100, 0));
}

struct TSplitCase {
    double T;
};
class FreeShapeSplit : public ::testing::TestWithParam<double> {};

// The probe is placed 2 pixels right and 1 down from the curve point at t; PtInPath must accept it
// and report a point on the curve within 4 pixels, which AddNodePoint then turns into the node
// between two halves.
TEST_P(FreeShapeSplit, InsertedNodeKeepsTheCurve) {
    TTestHost host;
    TBezierSegment seg;
    seg.P0 = {0, 0};
    seg.C1 = {30, 200};
    seg.C2 = {270, -100};
    seg.P1 = {300, 100};
    auto s = Settled(&host, {seg}, false);
    const QPointF target = BezierPointAt(seg, GetParam());
    ASSERT_TRUE(s->PtInPath(int(target.x()) + 2, int(target.y()) + 1));
    EXPECT_LE(PointDistance(QPointF(s->PointAdded()), QPointF(int(target.x()) + 2, int(target.y()) + 1)), 4.0);
    ASSERT_TRUE(s->AddNodePoint());
    ASSERT_EQ(s->BezierCount(), 2);
    EXPECT_EQ(s->BeDT()[0].P1, s->BeDT()[1].P0);
    EXPECT_EQ(s->BeDT()[0].P1, s->PointAdded());
    // Every sample of the two halves lies on the original curve (within
    // rounding of the control points).
    std::vector<QPointF> ref;
    // 2001 samples of the original curve are the reference; each of 21 samples per half must fall
    // within 2 pixels of one of them.
    for (int i = 0; i <= 2000; ++i) ref.push_back(BezierPointAt(seg, i / 2000.0));
    for (const TBezierSegment& half : s->BeDT())
        for (int i = 0; i <= 20; ++i) {
            const QPointF p = BezierPointAt(half, i / 20.0);
            double best = 1e9;
            for (const QPointF& q : ref) best = std::min(best, PointDistance(p, q));
            EXPECT_LT(best, 2.0) << GetParam() << " " << i;
        }
}

INSTANTIATE_TEST_SUITE_P(Params, FreeShapeSplit, ::testing::Values(0.2, 0.5, 0.8));

// Every accepted probe on the grid must report a curve point within 4 pixels; (100, 20) lies 10
// pixels below the top segment at y = 10 and (100, 13) only 3.
TEST(FreeShape, PtInPathNeverReportsFarPoints) {
    TTestHost host;
    auto s = Settled(&host, Straight({{10, 10}, {200, 10}, {200, 150}}, false), false);
    for (int y = 0; y <= 30; y += 3)
        for (int x = 0; x <= 220; x += 7) {
            if (!s->PtInPath(x, y)) continue;
            EXPECT_LE(PointDistance(QPointF(s->PointAdded()), QPointF(x, y)), 4.0) << x << "," << y;
        }
    EXPECT_FALSE(s->PtInPath(100, 20)); // 10 pixels off
    EXPECT_TRUE(s->PtInPath(100, 13));
}

// ---------------------------------------------------------------- dragging

TEST(FreeShape, DraggingASelectedNodeCarriesItsTangents) {
    TTestHost host;
    TBezierSegment a, b;
    a.P0 = {0, 0};
    a.C1 = {10, 0};
    a.C2 = {40, 0};
    a.P1 = {50, 0};
    b.P0 = {50, 0};
    b.C1 = {60, 0};
    b.C2 = {90, 0};
    b.P1 = {100, 0};
    auto s = Settled(&host, {a, b}, false);
    // Control points are computed and laid out before hit testing; PtInControl at the middle node
    // (50, 0) selects control index 2.
    s->Select();
    s->CalcControlPoints();
    s->DrawControlPoint(nullptr);
    ASSERT_TRUE(s->PtInControl(50, 0));
    EXPECT_EQ(s->CurrentCtrIndex(), 2);
    s->Click();
    // AdjustShape takes the press point and the current point; the offset (5, 20) moves the node
    // and both of its controls, so (60, 0) goes to (65, 20) and (40, 0) to (45, 20).
    s->AdjustShape(50, 0, 55, 20);
    EXPECT_EQ(s->BeDT()[1].P0, QPoint(55, 20));
    EXPECT_EQ(s->BeDT()[1].C1, QPoint(65, 20));
    EXPECT_EQ(s->BeDT()[0].P1, QPoint(55, 20));
    EXPECT_EQ(s->BeDT()[0].C2, QPoint(45, 20));
    EXPECT_EQ(s->BeDT()[0].C1, QPoint(10, 0));
    // Each step works from the state at the click.
    s->AdjustShape(50, 0, 50, 5);
    EXPECT_EQ(s->BeDT()[1].P0, QPoint(50, 5));
}

// The incoming control (80, 100) lies 20 pixels left of the node (100, 100); with the outgoing one
// moved to (110, 110), direction (1, 1), the incoming one goes 20 pixels the other way to about
// (85.86, 85.86), rounded to (86, 86).
TEST(FreeShape, DraggingATangentOfASmoothNodeMirrorsTheOther) {
    TCtlHost host;
    TBezierSegment a, b;
    a.P0 = {0, 0};
    a.C1 = {0, 0};
    a.C2 = {80, 100};
    a.P1 = {100, 100};
    b.P0 = {100, 100};
    b.C1 = {110, 100};
    b.C2 = {200, 100};
    b.P1 = {200, 0};
    b.Smooth = true;
    auto s = Settled(&host, {a, b}, false);
    s->Select();
    s->SetSelectPointIndex(2);
    s->CalcControlPoints();
    s->DrawControlPoint(nullptr);
    // Tangent 2 is the node's outgoing control point (110, 100).
    ASSERT_TRUE(s->PtInControl(110, 100));
    // Tangent index 2 belongs to the node at index 2, the start of row 1, whose outgoing control
    // is (110, 100).
    ASSERT_EQ(s->CurrentCtrTangIndex(), 2);
    s->Click();
    s->AdjustShape(110, 100, 110, 110); // now (110, 110)
    EXPECT_EQ(s->BeDT()[1].C1, QPoint(110, 110));
    // The incoming one turns onto the line, keeping its length of 20.
    EXPECT_EQ(s->BeDT()[0].C2, QPoint(86, 86));
    // A corner node leaves it where it was.
    auto t = Settled(&host, {a, b}, false);
    // The second shape is the same path with row 1's smooth flag cleared, so dragging the outgoing
    // control leaves the incoming one at (80, 100).
    std::vector<TBezierSegment> rows = t->BeDT();
    rows[1].Smooth = false;
    t->SetBeDT(rows, false);
    t->Select();
    t->SetSelectPointIndex(2);
    t->CalcControlPoints();
    t->DrawControlPoint(nullptr);
    ASSERT_TRUE(t->PtInControl(110, 100));
    t->Click();
    t->AdjustShape(110, 100, 110, 110);
    EXPECT_EQ(t->BeDT()[0].C2, QPoint(80, 100));
}

// Eleven nodes run from x = 0 to 1000 in steps of 100; dragging the node at (500, 100) to (510,
// 180) must repaint only around the segments from 400 to 600.
TEST(FreeShape, NodeDragStepAreaCoversTheNeighbouringSegmentsOnly) {
    TTestHost host(1200, 300);
    std::vector<QPoint> nodes;
    for (int i = 0; i <= 10; ++i) nodes.push_back(QPoint(100 * i, 100));
    auto s = Settled(&host, Straight(nodes, false), false);
    PlainLook(*s, 255, 0, 3);
    s->Select();
    ASSERT_TRUE(s->PtInControl(500, 100));
    s->Click();
    s->SetAdjusting(true);
    s->AdjustShape(500, 100, 510, 180);
    const QRect step = s->StepArea();
    ASSERT_FALSE(step.isEmpty());
    // The two segments beside the node, before and after, with the outline's reach.
    EXPECT_TRUE(step.contains(QRect(400, 100, 201, 81)));
    EXPECT_LT(step.left(), 400);
    EXPECT_GT(step.left(), 380);
    EXPECT_LT(step.right(), 620);
    // A path gradient follows the whole outline: no step area.
    s->SetGradientMode(0);
    s->SetGradientFillMode(1);
    s->AdjustShape(500, 100, 520, 190);
    // The step area is empty after this drag, so the whole shape has to be repainted.
    EXPECT_TRUE(s->StepArea().isEmpty());
}

struct TSkewCase {
    const char* Name;
    int Arrow;
    QPoint Drag;
    // Expected top-left and bottom-right nodes of the 100 x 100 square at (0, 0).
    QPoint TopLeft, BottomRight;
};
class FreeShapeSkew : public ::testing::TestWithParam<TSkewCase> {};

// The square's box is 101 by 101 because it counts both end pixels; control mode 4 with arrow
// indices 5 to 8 selects which edge the drag shears.
TEST_P(FreeShapeSkew, ShearsAboutTheCentre) {
    const TSkewCase& c = GetParam();
    TTestHost host;
    auto s = Settled(&host, Straight({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true), true);
    ASSERT_EQ(s->SRect(), QRect(0, 0, 101, 101));
    s->SetControlMode(4);
    s->Select();
    s->CalcControlPoints();
    s->DrawControlPoint(&host.FBitmap);
    s->SetCurrentCtrIndex(c.Arrow);
    s->Click();
    // The drag starts at (50, 50) and moves by the case's offset; the top-left and bottom-right
    // nodes are read from rows 0 and 2.
    s->AdjustShape(50, 50, 50 + c.Drag.x(), 50 + c.Drag.y());
    EXPECT_EQ(s->BeDT()[0].P0, c.TopLeft);
    EXPECT_EQ(s->BeDT()[2].P0, c.BottomRight);
}

// Box centre (50.5, 50.5), half sizes 50.5.
INSTANTIATE_TEST_SUITE_P(Arrows, FreeShapeSkew,
                         ::testing::Values(TSkewCase{"Top", 5, {20, 0}, {20, 0}, {80, 100}},
                                           TSkewCase{"Bottom", 6, {20, 0}, {-20, 0}, {120, 100}},
                                           TSkewCase{"Left", 7, {0, 20}, {0, 20}, {100, 80}},
                                           TSkewCase{"Right", 8, {0, 20}, {0, -20}, {100, 120}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Rotating 90 degrees about (50, 50) maps each offset (dx, dy) from the centre to (dy, -dx): (0,
// 0) is (-50, -50) and goes to (-50, 50), that is (0, 100).
TEST(FreeShape, RotateToCurrentTurnsEveryPoint) {
    TTestHost host;
    auto s = Settled(&host, Straight({{0, 0}, {100, 0}, {100, 50}}, false), false);
    s->SetCenterPoint(QPointF(50, 50));
    s->SetAngle(90);
    s->RotateToCurrent();
    // Counter-clockwise on screen: (0, 0) goes to (0, 100).
    EXPECT_EQ(s->BeDT()[0].P0, QPoint(0, 100));
    EXPECT_EQ(s->BeDT()[0].P1, QPoint(0, 0));
    EXPECT_EQ(s->BeDT()[1].P1, QPoint(50, 0));
}

// The path's box is 101 by 101; widening it to 202 keeps the height, so x doubles (100 to 200) and
// y stays, moving the nodes to (200, 0) and (200, 100).
TEST(FreeShape, BoxSizingScalesThePath) {
    TTestHost host;
    auto s = Settled(&host, Straight({{0, 0}, {100, 0}, {100, 100}}, false), false);
    s->SetControlMode(1);
    s->SetSRect(QRect(0, 0, 202, 101));
    s->CalcPoints(false);
    EXPECT_EQ(Nodes(*s), (std::vector<QPoint>{{0, 0}, {200, 0}, {200, 100}}));
}

// ---------------------------------------------------------------- stored form

TEST(FreeShape, GetPointsIsEscapedAndReadsBack) {
    TTestHost host;
    TBezierSegment a;
    a.P0 = {-5, 7};
    a.C1 = {20, 40};
    a.C2 = {30, -12};
    a.P1 = {90, 3};
    a.Smooth = false;
    auto s = Settled(&host, {a, Straight({{90, 3}, {50, 80}}, false)[0]}, false);
    s->SetSelectPointIndex(2);
    s->SetControlMode(4);
    const QString text = s->GetPoints();
    EXPECT_FALSE(text.contains(u','));
    EXPECT_FALSE(text.contains(u'|'));
    // The table text under the escapes: control mode and node first, rows of 25 cells.
    QString plain = text;
    // The stored text uses '<' in place of ',' and '>' in place of '|', so swapping them back
    // gives text the data table can read.
    plain.replace(u'<', u',').replace(u'>', u'|');
    TDataTable dt;
    dt.Init(plain);
    ASSERT_EQ(dt.ItemCount(), 2);
    EXPECT_EQ(dt.Props(0)->RawText(), QStringLiteral("4"));
    EXPECT_EQ(dt.Props(1)->RawText(), QStringLiteral("2"));
    // Table cells 0 to 7 of a row are the x and y of the start, the two controls and the end, so
    // cell 5 is the second control's y, -12.
    EXPECT_EQ(dt.Props(9)->RawText(), QStringLiteral("0"));
    EXPECT_EQ(dt.Items(0)->ItemCount(), 25);
    EXPECT_EQ(dt.Items(0)->Items(0)->RawText(), QStringLiteral("-5"));
    EXPECT_EQ(dt.Items(0)->Items(5)->RawText(), QStringLiteral("-12"));
    EXPECT_EQ(dt.Items(0)->Items(9)->RawText(), QStringLiteral("0"));
    EXPECT_EQ(dt.Items(1)->Items(12)->RawText(), QStringLiteral("-1"));
    EXPECT_TRUE(dt.Items(0)->Items(8)->RawText().isEmpty());

    // The shape is read back into a new object with a different second argument and must give the
    // same rows, control mode, selected node and, when written again, the same text.
    TImgFreeShape back(&host, 2);
    ASSERT_TRUE(back.SetPoints(text));
    EXPECT_EQ(back.BeDT(), s->BeDT());
    EXPECT_EQ(back.ControlMode(), 4);
    EXPECT_EQ(back.SelectPointIndex(), 2);
    EXPECT_EQ(back.GetPoints(), text);
}

TEST(FreeShape, RowCellsRoundTripThroughTheKind) {
    TTestHost host;
    auto s = Settled(&host, Straight({{10, 10}, {80, 10}, {80, 70}}, true), true);
    // The row gets ObjCell::LongLength empty cells first, so the writer has every cell it fills.
    TRow row;
    for (int i = 0; i < ObjCell::LongLength; ++i) row.AddItem(QString());
    WriteFreeShapeCells(*s, row);
    TImgFreeShape back(&host, 2);
    // Reading runs with the loading flag set, and the rows, closed flag and box must come back
    // unchanged.
    back.SetLoading(true);
    ASSERT_TRUE(ReadFreeShapeCells(row, back));
    EXPECT_EQ(back.BeDT(), s->BeDT());
    EXPECT_TRUE(back.Closed());
    EXPECT_EQ(back.SRect(), s->SRect());
}

// ---------------------------------------------------------------- bad input

struct TBadCase {
    const char* Name;
    QString Text;
    bool Accepted;
    int Segments;
};
class FreeShapeBadInput : public ::testing::TestWithParam<TBadCase> {};

// Whatever the text, loading must leave a shape that can be drawn, selected and hit-tested, with
// the selected index in [-2, max(1, 2*segments)) and at most 4,100,000 path samples.
TEST_P(FreeShapeBadInput, LoadsBoundedAndPaints) {
    const TBadCase& c = GetParam();
    TTestHost host(300, 200);
    TImgFreeShape s(&host, 1);
    s.SetLoading(true);
    EXPECT_EQ(s.SetPoints(c.Text), c.Accepted);
    s.SetLoading(false);
    s.SetCreating(false);
    EXPECT_EQ(s.BezierCount(), c.Segments);
    EXPECT_GE(s.SelectPointIndex(), -2);
    EXPECT_LT(s.SelectPointIndex(), std::max(1, 2 * s.BezierCount()));
    s.CalcRect();
    s.CalcCenterPoint();
    PlainLook(s, 255, 0, 3);
    s.Draw(&host.FBitmap);
    s.Select();
    s.CalcControlPoints();
    s.DrawControlPoint(&host.FBitmap);
    s.PtInShape(50, 50);
    s.PtInControl(50, 50);
    s.PtInPath(50, 50);
    EXPECT_LE(s.PathAllPoints().size(), size_t(4100000));
}

// Repeats one row n times, joined by '>', the escaped row separator.
QString Rows(int n, const QString& row) {
    QStringList parts;
    for (int i = 0; i < n; ++i) parts << row;
    return parts.join(u'>');
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FreeShapeBadInput,
    ::testing::Values(
        TBadCase{"Empty", QString(), false, 0},
        TBadCase{"NoRows", QStringLiteral("#2<-1<<<<<<<<0#"), true, 0},
        TBadCase{"OneRow", QStringLiteral("#2<-1#10<10<20<20<30<30<40<40"), true, 1},
        TBadCase{"ShortRow", QStringLiteral("#2<-1#10<10<20"), false, 0},
        TBadCase{"Letters", QStringLiteral("#2<-1#a<b<c<d<e<f<g<h"), false, 0},
        TBadCase{"NodeOutOfRange", QStringLiteral("#2<77<<<<<<<<-1#10<10<20<20<30<30<40<40"), true, 1},
        TBadCase{"HugeCoordinates",
                 QStringLiteral("#2<-1#2000000000<-2000000000<5<5<-2000000000<2000000000<100<100"), true, 1},
        TBadCase{"NaNRatios", QStringLiteral("#1<0#0<0<10<0<20<0<30<30<<-1<<<0<0<<<nan<inf<1e39<0<0<0<0<0"), true,
                 1},
        TBadCase{"NotSharingNodes", QStringLiteral("#2<-1#0<0<5<5<10<10<20<20>100<100<90<90<80<80<50<150"), true, 2},
        TBadCase{"TooManyRows", Rows(MaxFreeShapeSegments + 5, QStringLiteral("1<1<2<2<3<3<4<4")), false, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// A nan in the stored row must not reach the points: with the box doubled from 101 by 51 to 202 by
// 102, the end (100, 50) must scale to (200, 100).
TEST(FreeShape, DamagedRatiosAreRebuiltFromTheBox) {
    TTestHost host;
    TImgFreeShape s(&host, 1);
    ASSERT_TRUE(s.SetPoints(QStringLiteral("#1<-1#0<0<0<0<100<50<100<50<<-1<<<0<0<<<nan<0<0<0<0<0<0<0")));
    s.SetCreating(false);
    s.SetSRect(QRect(0, 0, 202, 102));
    s.CalcPoints(false);
    EXPECT_EQ(s.BeDT()[0].P1, QPoint(200, 100));
}

TEST(FreeShape, ManySegmentsSampleWithinBudget) {
    TTestHost host;
    std::vector<QPoint> nodes;
    // MaxFreeShapeSegments + 1 nodes give exactly MaxFreeShapeSegments segments; the multipliers
    // 997 and 463 with the moduli spread the nodes across a 5000 by 4000 area.
    for (int i = 0; i < MaxFreeShapeSegments + 1; ++i) nodes.push_back(QPoint((i * 997) % 5000, (i * 463) % 4000));
    auto s = Settled(&host, Straight(nodes, false), false);
    EXPECT_EQ(s->BezierCount(), MaxFreeShapeSegments);
    EXPECT_LE(s->PathAllPoints().size(), size_t(4100000));
}

// ---------------------------------------------------------------- painting

TEST(FreeShape, ClosedPathFillsOpenPathOnlyStrokes) {
    TTestHost host(200, 200);
    auto closed = Settled(&host, Straight({{20, 20}, {120, 20}, {120, 120}, {20, 120}}, true), true);
    PlainLook(*closed, 255 /* red */, 0, 3);
    closed->Draw(&host.FBitmap);
    // The fill colour 255 shows as 0xFFFF0000 inside the square, and the left edge at x = 20
    // carries the black outline.
    EXPECT_EQ(host.FBitmap.Pixel(70, 70), 0xFFFF0000u);
    EXPECT_EQ(host.FBitmap.Pixel(20, 70), 0xFF000000u);

    TTestHost host2(200, 200);
    auto open = Settled(&host2, Straight({{20, 20}, {120, 20}, {120, 120}, {20, 120}}, false), false);
    PlainLook(*open, 255, 0, 3);
    open->Draw(&host2.FBitmap);
    // An open path gets no fill, so its inside stays white while its right edge is still stroked.
    EXPECT_EQ(host2.FBitmap.Pixel(70, 70), clWhite32);
    EXPECT_EQ(host2.FBitmap.Pixel(120, 70), 0xFF000000u);
    EXPECT_EQ(host2.FBitmap.Pixel(20, 70), clWhite32); // no closing edge
}

// PaintedBounds is read before Draw and must contain every pixel Draw changes, including the
// dragged node at (300, 250).
TEST(FreeShape, PaintedBoundsFollowADraggedNode) {
    TTestHost host(400, 300);
    auto s = Settled(&host, Straight({{20, 20}, {120, 20}, {120, 120}}, false), false);
    PlainLook(*s, 255, 0, 5);
    s->Select();
    s->CalcControlPoints();
    s->DrawControlPoint(nullptr);
    ASSERT_TRUE(s->PtInControl(120, 120));
    s->Click();
    s->SetAdjusting(true);
    s->AdjustShape(120, 120, 300, 250);
    const QRect bounds = s->PaintedBounds();
    s->Draw(&host.FBitmap);
    for (int y = 0; y < host.FBitmap.Height(); ++y)
        for (int x = 0; x < host.FBitmap.Width(); ++x)
            if (host.FBitmap.Pixel(x, y) != clWhite32) {
                ASSERT_TRUE(bounds.contains(x, y)) << x << "," << y;
            }
    EXPECT_NE(host.FBitmap.Pixel(300, 250), clWhite32);
}

} // namespace

namespace {

// A rounded, lopsided closed path inside a Size x Size cell at Origin.
std::vector<TBezierSegment> Blob(QPoint Origin, int Size) {
    // Fractions of Size are truncated to whole pixels, so the blob lies within Size by Size from
    // Origin.
    auto at = [&](double x, double y) { return Origin + QPoint(int(x * Size), int(y * Size)); };
    const QPoint n[4] = {at(0.5, 0.12), at(0.88, 0.45), at(0.5, 0.85), at(0.14, 0.5)};
    const QPoint c[8] = {at(0.75, 0.05), at(0.95, 0.25), at(0.85, 0.7),  at(0.7, 0.9),
                         at(0.3, 0.85),  at(0.1, 0.75),  at(0.12, 0.25), at(0.3, 0.05)};
    std::vector<TBezierSegment> rows;
    // Row i takes controls 2*i and 2*i+1, and the last row ends on node 0, which closes the blob.
    for (int i = 0; i < 4; ++i) {
        TBezierSegment s;
        s.P0 = n[i];
        s.C1 = c[2 * i];
        s.C2 = c[2 * i + 1];
        s.P1 = n[(i + 1) % 4];
        rows.push_back(s);
    }
    return rows;
}

TEST(FreeShapeSheet, EveryFillPaintsInsideItsCell) {
    // Ten cells of 150 pixels, five across and two down, each hold one blob with one kind of
    // painting.
    constexpr int kCell = 150, kCols = 5, kRows = 2;
    TTestHost h(kCols * kCell, kRows * kCell);
    // A texture of the test's own, so that the sheet needs no shared pictures.
    QTemporaryDir texDir;
    ASSERT_TRUE(texDir.isValid());
    const QString tex = texDir.filePath(QStringLiteral("texture.png"));
    {
        // A 32 by 32 picture of colour ramps with an alternating blue channel, saved in the
        // temporary folder and removed with it at the end of the test.
        QImage t(32, 32, QImage::Format_RGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) t.setPixel(x, y, qRgb(x * 8, y * 8, ((x ^ y) & 1) ? 60 : 180));
        ASSERT_TRUE(t.save(tex, "PNG"));
    }
    for (int k = 0; k < kCols * kRows; ++k) {
        const QPoint o((k % kCols) * kCell, (k / kCols) * kCell);
        // Only the last cell is an open path; the others are closed blobs.
        const bool open = k == 9;
        // The blob starts 15 pixels right and 10 down inside its cell and is 110 pixels wide.
        auto s = Settled(&h, Blob(o + QPoint(15, 10), 110), !open);
        PlainLook(*s, 0x3060E0, 0x202020, 3);
        s->SetGradientColor(QStringLiteral("255/65280/16711680"));
        s->SetGradientOpacity(QStringLiteral("100/100/100"));
        s->SetGradientPosition(QStringLiteral("0/0.5/1"));
        s->SetGradientEdgingWidth(15);
        switch (k) {
        case 0: break; // solid
        case 1: s->SetGradientMode(0), s->SetGradientFillMode(0), s->SetGradientLinearAngle(30); break;
        case 2: s->SetGradientMode(0), s->SetGradientFillMode(1); break;
        case 3: s->SetGradientMode(0), s->SetGradientFillMode(2); break;
        case 4:
            s->SetGradientMode(0), s->SetGradientFillMode(4), s->SetGradientHatchMode(5);
            s->SetGradientHatchForeColor(0x0000A0), s->SetGradientHatchBackColor(0xE0FFFF);
            break;
        case 5: s->SetGradientMode(0), s->SetGradientFillMode(5), s->SetGradientTextureFileName(tex); break;
        case 6: s->SetGradientMode(0), s->SetGradientFillMode(3), s->SetFillColor(0x20A020); break;
        case 7:
            s->SetShadowMode(0), s->SetShadowAngle(45), s->SetShadowDistance(8), s->SetShadowBlurSize(4);
            s->SetShadowColor(0x404040), s->SetShadowOpacity(200);
            break;
        case 8:
            s->SetReflectMode(0), s->SetReflectDistance(2), s->SetReflectOpacity(180), s->SetReflectHeight(40);
            s->SetReflectBlurSize(1);
            // The rows are replaced by a smaller blob, so the box and centre are computed again as
            // Settled does after setting rows.
            s->SetBeDT(Blob(o + QPoint(25, 5), 80), true);
            s->CalcRect();
            s->CalcCenterPoint();
            break;
        case 9: {
            std::vector<TBezierSegment> rows = s->BeDT();
            // Dropping the last row and clearing the closed flag leaves three segments and no
            // closing edge.
            rows.pop_back(); // a gap between the last and the first node
            s->SetBeDT(rows, false);
            s->CalcRect();
            s->CalcCenterPoint();
            s->SetPenStyle(1), s->SetOutWidth(4);
            break;
        }
        }
        s->SetChanged2(true);
        // The sheet is copied before each cell is painted so only this cell's changes are counted;
        // earlier cells are already painted.
        std::vector<TColor32> before(h.FBitmap.Bits(), h.FBitmap.Bits() + size_t(h.FBitmap.Width()) * h.FBitmap.Height());
        // The edging bitmap and shadow are built first, then the shadow reflection, reflection,
        // shadow and shape are painted in that order.
        s->BuildEdgingBitmap();
        s->BuildShadow();
        s->DrawShadowReflection(&h.FBitmap);
        s->DrawReflection(&h.FBitmap);
        s->DrawShadow(&h.FBitmap);
        s->Draw(&h.FBitmap);
        const QRect painted = s->PaintedBounds();
        int inCell = 0, outside = 0;
        for (int y = 0; y < h.FBitmap.Height(); ++y)
            for (int x = 0; x < h.FBitmap.Width(); ++x) {
                if (h.FBitmap.Pixel(x, y) == before[size_t(y) * h.FBitmap.Width() + x]) continue;
                if (QRect(o, QSize(kCell, kCell)).contains(x, y)) ++inCell;
                // Every changed pixel must fall inside PaintedBounds, and enough of them must fall
                // inside the cell: over 4000 for a filled blob, over 300 for the open outline.
                if (!painted.contains(x, y)) ++outside;
            }
        EXPECT_EQ(outside, 0) << k;
        EXPECT_GT(inCell, open ? 300 : 4000) << k;
        // The probe is the blob's offset (15, 10) plus (55, 50), inside the 110 pixel blob:
        // painted when filled, white when the path is open.
        const TColor32 centre = h.FBitmap.Pixel(o.x() + 15 + 55, o.y() + 10 + 50);
        if (open) EXPECT_EQ(centre, clWhite32);
        else EXPECT_NE(centre, clWhite32) << k;
    }
    // When VARNOTI_FREESHAPE_SHEET is set, the whole sheet is saved to that file.
    if (const QByteArray path = qgetenv("VARNOTI_FREESHAPE_SHEET"); !path.isEmpty()) {
        EXPECT_TRUE(h.FBitmap.ToImage().save(QString::fromLocal8Bit(path)));
    }
}

} // namespace
