// Pencil strokes (polylines): recording, thinning, point and ratio texts,
// scaling with the box, boxes, hit tests and painting.

#include "ObjTestSupport.h"

#include "objects/ImageLines.h"
#include "objects/PenNib.h"

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

std::unique_ptr<TImgLines> MakeStroke(TTestHost& H, std::initializer_list<QPoint> Pts, int Style = 0, int W = 3) {
    auto s = std::make_unique<TImgLines>(&H, 1);
    PlainLook(*s, clWhite, clRed, W);
    s->SetStyleId(Style);
    for (const QPoint& p : Pts) s->AddNewPoint(p.x(), p.y());
    s->SetCreating(false);
    s->CalcRect();
    s->CalcCenterPoint();
    s->CalcPointsRatio();
    return s;
}

std::vector<QPoint> PointsOf(const TImgLines& S) {
    std::vector<QPoint> out;
    for (int i = 0; i < S.PointsCount(); ++i) out.push_back(S.Point(i));
    return out;
}

} // namespace

TEST(LinesRecording, AllocationStartsAtTenAndDoubles) {
    TImgLines s(nullptr, 0);
    EXPECT_EQ(s.PointsAllocatedCount(), 10);
    struct {
        int Added, Allocated;
    } steps[] = {{10, 10}, {11, 20}, {20, 20}, {21, 40}, {81, 160}};
    int added = 0;
    for (const auto& st : steps) {
        while (added < st.Added) {
            s.AddNewPoint(added, -added);
            ++added;
        }
        EXPECT_EQ(s.PointsCount(), st.Added);
        EXPECT_EQ(s.PointsAllocatedCount(), st.Allocated);
    }
    EXPECT_EQ(s.Point(80), QPoint(80, -80));
    s.ClearPoints();
    EXPECT_EQ(s.PointsCount(), 0);
    EXPECT_EQ(s.PointsAllocatedCount(), 10);
}

struct TThinCase {
    const char* Name;
    std::vector<QPoint> In, Out;
};

class LinesThinning : public ::testing::TestWithParam<TThinCase> {};

TEST_P(LinesThinning, KeptPoints) {
    const TThinCase& c = GetParam();
    TImgLines s(nullptr, 0);
    for (const QPoint& p : c.In) s.AddNewPoint(p.x(), p.y());
    s.VerifyPoints();
    EXPECT_EQ(PointsOf(s), c.Out);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinesThinning,
    ::testing::Values(
        TThinCase{"TwoPointsUnchanged", {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}},
        TThinCase{"CloseEndsKept", {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}}},
        // Closer than 3 to the anchor: dropped. Collinear within 10: dropped,
        // the second such drop (d > 5) flags the next point to be kept;
        // in a box lower than 31 every point 10 away is kept.
        TThinCase{"StraightRunInASmallBox",
                  {{0, 0}, {1, 0}, {2, 0}, {5, 0}, {9, 0}, {20, 0}, {21, 1}},
                  {{0, 0}, {20, 0}, {21, 1}}},
        TThinCase{"FlagKeepsTheNextPoint", {{0, 0}, {6, 0}, {8, 0}, {12, 0}}, {{0, 0}, {8, 0}, {12, 0}}},
        // A turn of 45 degrees is kept; the straight part after it is dropped.
        TThinCase{"TurnKept", {{0, 0}, {6, 0}, {6, 6}, {6, 12}}, {{0, 0}, {6, 0}, {6, 12}}},
        // Directions either side of 0 degrees (308.7 and 51.3) differ by 102.7.
        TThinCase{"TurnAcrossZeroDegrees", {{0, 0}, {4, -5}, {4, 5}, {8, 0}}, {{0, 0}, {4, -5}, {4, 5}, {8, 0}}},
        // Directions 350.5 and 4.8 differ by 14.3: within the 15-degree tolerance.
        TThinCase{"SmallTurnAcrossZeroDropped", {{0, 0}, {6, -1}, {12, 1}}, {{0, 0}, {12, 1}}},
        // A large box: points 10..19 away are tested against the 6-degree
        // tolerance (a turn of 7.1 degrees is kept, one of 2.4 is not), and
        // points 20 or more away are kept.
        TThinCase{"LargeBoxFineToleranceKeeps", {{0, 0}, {12, 0}, {24, 3}, {48, 60}}, {{0, 0}, {12, 0}, {24, 3}, {48, 60}}},
        TThinCase{"LargeBoxFineToleranceDrops", {{0, 0}, {12, 0}, {24, 1}, {48, 60}}, {{0, 0}, {24, 1}, {48, 60}}}),
    [](const ::testing::TestParamInfo<TThinCase>& I) { return std::string(I.param.Name); });

TEST(LinesText, PointsAreXsThenYsJoinedByDots) {
    TTestHost h;
    auto s = MakeStroke(h, {{1, 2}, {3, 4}, {-5, 6}});
    EXPECT_EQ(s->GetPoints(), QStringLiteral("1.3.-5.2.4.6"));
    TImgLines t(nullptr, 0);
    ASSERT_TRUE(t.SetPoints(s->GetPoints()));
    EXPECT_EQ(PointsOf(t), PointsOf(*s));
    for (const char* bad : {"", "1.2.3", "a.b", "1..2.3", "1.2.3.x", "99999999999.1"}) {
        EXPECT_FALSE(t.SetPoints(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(PointsOf(t), PointsOf(*s)) << bad;
    }
}

TEST(LinesText, RatiosAreXsThenYsJoinedBySlashes) {
    TTestHost h;
    auto one = MakeStroke(h, {{7, 9}});
    EXPECT_EQ(one->GetPointsRatio(), QStringLiteral("0.49/0.49"));
    // Box (0, 0, 4, 2): x 0 and 3 of 4, y 0 and 1 of 2.
    auto two = MakeStroke(h, {{0, 0}, {3, 1}});
    EXPECT_EQ(two->SRect(), RectOfSides(0, 0, 4, 2));
    EXPECT_EQ(two->GetPointsRatio(), QStringLiteral("0/0.75/0/0.5"));
    auto three = MakeStroke(h, {{0, 0}, {1, 0}, {2, 0}, {7, 3}});
    EXPECT_EQ(three->GetPointsRatio(), QStringLiteral("0/0.125/0.25/0.875/0/0/0/0.75"));
    // The shortest text that reads back as the same number.
    auto thirds = MakeStroke(h, {{0, 0}, {2, 2}});
    EXPECT_EQ(thirds->GetPointsRatio(), QStringLiteral("0/0.6666667/0/0.6666667"));
    // Read back exactly.
    auto copy = MakeStroke(h, {{0, 0}, {1, 0}, {2, 0}, {7, 3}});
    copy->SetPointsRatio(three->GetPointsRatio());
    EXPECT_EQ(copy->GetPointsRatio(), three->GetPointsRatio());
    // An empty or unfitting text computes the ratios from the box.
    for (const char* t : {"", "0.5/0.5", "x/0/0/0/0/0/0/0", "nan/0/0/0/0/0/0/0"}) {
        copy->SetPointsRatio(QStringLiteral("0.1/0.1/0.1/0.1/0.2/0.2/0.2/0.2"));
        copy->SetPointsRatio(QString::fromLatin1(t));
        EXPECT_EQ(copy->GetPointsRatio(), three->GetPointsRatio()) << t;
    }
}

TEST(LinesBox, PointsScaleWithTheBox) {
    TTestHost h;
    auto s = MakeStroke(h, {{10, 10}, {20, 30}, {30, 10}});
    EXPECT_EQ(s->SRect(), RectOfSides(10, 10, 31, 31));
    // While recording nothing moves; afterwards the points follow the box.
    s->SetSRect(RectOfSides(10, 10, 52, 52));
    s->SetCreating(true);
    s->CalcPoints(false);
    EXPECT_EQ(s->Point(2), QPoint(30, 10));
    s->SetCreating(false);
    s->CalcPoints(false);
    EXPECT_EQ(PointsOf(*s), (std::vector<QPoint>{{10, 10}, {30, 50}, {50, 10}}));
}

TEST(LinesBox, SinglePointBoxIsThePenSize) {
    TTestHost h;
    auto dot = MakeStroke(h, {{50, 40}}, 0, 5);
    EXPECT_EQ(dot->SRect(), QRect(48, 38, 5, 5));
    auto nib = MakeStroke(h, {{50, 40}}, 2, 5);
    EXPECT_EQ(nib->SRect(), RectOfSides(50, 40, 51, 41));
}

TEST(LinesHitTest, SegmentsPointsAndFlatBoxes) {
    TTestHost h;
    auto s = MakeStroke(h, {{10, 10}, {50, 10}, {50, 50}}, 0, 4); // t = 3
    EXPECT_TRUE(s->PtInShape(30, 12));
    EXPECT_EQ(s->CurrentCursor(), crSizeAll);
    EXPECT_TRUE(s->PtInShape(48, 30));
    EXPECT_FALSE(s->PtInShape(30, 30));
    EXPECT_FALSE(s->PtInShape(30, 9)); // above the box
    auto dot = MakeStroke(h, {{50, 40}}, 1, 4);
    EXPECT_TRUE(dot->PtInShape(53, 40));
    EXPECT_FALSE(dot->PtInShape(54, 40));
    auto empty = std::make_unique<TImgLines>(&h, 2);
    EXPECT_FALSE(empty->PtInShape(0, 0));
}

TEST(LinesMove, PointsFollowIncrementally) {
    TTestHost h;
    auto s = MakeStroke(h, {{10, 10}, {20, 30}});
    s->BeginMove();
    s->MoveShape(0, 0, 3, 4);
    s->MoveShape(0, 0, 5, 5);
    EXPECT_EQ(PointsOf(*s), (std::vector<QPoint>{{15, 15}, {25, 35}}));
    EXPECT_EQ(s->SRect(), RectOfSides(15, 15, 26, 36));
    s->OffsetShape(-5, -5);
    EXPECT_EQ(s->Point(0), QPoint(10, 10));
}

TEST(LinesPaint, SinglePoints) {
    TTestHost h(40, 40);
    auto px = MakeStroke(h, {{10, 10}}, 0, 1);
    px->Draw();
    EXPECT_EQ(h.FBitmap.Pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(h.FBitmap.Pixel(11, 10), clWhite32);
    EXPECT_EQ(h.FBitmap.Pixel(10, 11), clWhite32);
    auto sq = MakeStroke(h, {{20, 20}}, 1, 4); // box (18, 18, 4, 4), aliased
    sq->Draw();
    EXPECT_EQ(h.FBitmap.Pixel(18, 18), 0xFFFF0000u);
    EXPECT_EQ(h.FBitmap.Pixel(21, 21), 0xFFFF0000u);
    EXPECT_EQ(h.FBitmap.Pixel(22, 21), clWhite32);
    EXPECT_EQ(h.FBitmap.Pixel(17, 18), clWhite32);
    TTestHost h2(40, 40);
    auto nib = MakeStroke(h2, {{20, 20}}, 2, 6);
    nib->Draw();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(h2.FBitmap.Pixel(x, y), clWhite32);
}

TEST(LinesPaint, EveryPenCoversTheStrokeOnceEvenWhereItCrosses) {
    for (int style = 0; style < LinesStyleCount; ++style) {
        TTestHost h(80, 80);
        // A loop crossing itself at (40, 40).
        auto s = MakeStroke(h, {{10, 40}, {70, 40}, {70, 70}, {40, 70}, {40, 10}}, style, 6);
        s->SetOpacity(128);
        s->Draw();
        const TColor32 single = h.FBitmap.Pixel(55, 40);
        const TColor32 crossing = h.FBitmap.Pixel(40, 40);
        EXPECT_NE(single, clWhite32) << style;
        EXPECT_EQ(crossing, single) << style;
        EXPECT_EQ(h.FBitmap.Pixel(25, 25), clWhite32) << style;
        EXPECT_EQ(h.FBitmap.Pixel(55, 55), clWhite32) << style;
    }
}

TEST(LinesPaint, RoundPenHasRoundCapsSquarePenFlatOnes) {
    TTestHost h(60, 40);
    auto r = MakeStroke(h, {{10, 10}, {40, 10}}, 0, 8);
    r->Draw();
    EXPECT_NE(h.FBitmap.Pixel(7, 10), clWhite32);  // the cap reaches 4 beyond the end
    TTestHost h2(60, 40);
    auto q = MakeStroke(h2, {{10, 10}, {40, 10}}, 1, 8);
    q->Draw();
    EXPECT_EQ(h2.FBitmap.Pixel(7, 10), clWhite32);
    EXPECT_EQ(h2.FBitmap.Pixel(12, 10), 0xFFFF0000u);
}

TEST(LinesPaint, CalligraphicNibsAreSlanted) {
    // The nib of style 3 maps the pen disc by (0.5x - y, y): a horizontal
    // stroke is as thick as the pen, a vertical one sqrt(1.25) times thicker.
    auto thickness = [](bool vertical) {
        TTestHost h(80, 80);
        auto s = vertical ? MakeStroke(h, {{40, 10}, {40, 70}}, 3, 20) : MakeStroke(h, {{10, 40}, {70, 40}}, 3, 20);
        s->Draw();
        int n = 0;
        for (int i = 0; i < 80; ++i)
            if (ChannelDiff(vertical ? h.FBitmap.Pixel(i, 40) : h.FBitmap.Pixel(40, i), clWhite32) > 128) ++n;
        return n;
    };
    EXPECT_NEAR(thickness(false), 20, 1);
    EXPECT_NEAR(thickness(true), 22.4, 1.5);
}

TEST(LinesPaint, SmoothingDrawsACurveThroughThePoints) {
    TTestHost h;
    auto s = MakeStroke(h, {{10, 10}, {40, 40}, {70, 10}, {100, 40}});
    EXPECT_EQ(s->CenterLine().elementCount(), 4); // straight segments
    s->SetDebounce(true);
    const QPainterPath c = s->CenterLine();
    ASSERT_EQ(c.elementCount(), 1 + 3 * 3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(QPointF(c.elementAt(3 * i)), QPointF(s->Point(i)));
    EXPECT_TRUE(c.elementAt(1).type == QPainterPath::CurveToElement);
    // While recording the stroke stays straight.
    s->SetCreating(true);
    EXPECT_EQ(s->CenterLine().elementCount(), 4);
}

TEST(LinesPaint, PreviewShowsThePenTip) {
    TBitmap32 tile(100, 60, clWhite32);
    TImgLines s(nullptr, 0, &tile);
    PlainLook(s, clWhite, clBlue, 3);
    s.AddNewPoint(5, 5);
    s.AddNewPoint(30, 5);
    s.SetCreating(false);
    s.Draw();
    EXPECT_EQ(tile.Pixel(46, 42), 0xFF0000FFu);
    s.SetStyleId(2);
    tile.Clear(clWhite32);
    s.Draw();
    EXPECT_EQ(tile.Pixel(46, 42), clWhite32);
}

TEST(LinesNib, SweptAreaIsTheHullOfTheNibAlongEachSegment) {
    // The nib stroke against the plain definition: the union of the convex
    // hulls of the nib placed at both ends of every segment.
    const QPolygonF line({{10, 10}, {60, 30}, {30, 70}});
    for (const TNibMatrix m : {TNibMatrix{1, 1, -0.5, 0}, TNibMatrix{0.5, 0, -1, 1}}) {
        const QPainterPath swept = NibStrokePath(line, m, 12);
        const QPolygonF nib = NibOutline(m, 12);
        std::vector<QPolygonF> hulls;
        for (int i = 1; i < line.size(); ++i) hulls.push_back(ConvexHull(nib.translated(line[i - 1]) + nib.translated(line[i])));
        int inside = 0, differ = 0;
        for (double y = 0; y < 90; y += 1.0)
            for (double x = 0; x < 90; x += 1.0) {
                const QPointF p(x + 0.25, y + 0.25);
                bool want = false;
                for (const QPolygonF& h : hulls) want = want || h.containsPoint(p, Qt::OddEvenFill);
                const bool got = swept.contains(p);
                inside += want;
                // The nib outline is sampled at 32 points: allow its edge.
                if (got != want) {
                    bool nearEdge = false;
                    for (const QPointF d : {QPointF(0.6, 0), QPointF(-0.6, 0), QPointF(0, 0.6), QPointF(0, -0.6)})
                        nearEdge = nearEdge || swept.contains(p + d) != got;
                    if (!nearEdge) ++differ;
                }
            }
        EXPECT_GT(inside, 500);
        EXPECT_EQ(differ, 0);
    }
}
