// The selection object on its own: the ellipse raster, regions by style,
// adding and subtracting, the stored region text, node reduction, the edge
// smoother's worked values, the outline and the marching ants.

#include "ObjTestSupport.h"

#include "objects/ImageSelection.h"

#include <gtest/gtest.h>

#include <QRegion>

#include <string>

namespace varnoti::test {
namespace {

// A host that can expand selections and records the ants' repaints.
class TSelHost : public TTestHost, public TSelectionHost {
public:
    using TTestHost::TTestHost;
    bool SelectionExpanding() const override { return Expanding; }
    bool MakeBitmapOfSelection(QRect&) override { return false; }
    void TempBmpZ_To_SrcBmp(const QRect&) override {}
    void StampSelectionBitmap(const TBitmap32&, const QPoint&) override {}
    void RepaintControlArea(const QRect& Area) override { Repaints.push_back(Area); }
    bool LeftButtonDown() const override { return true; }
    bool Expanding = false;
    std::vector<QRect> Repaints;
};

// Rows of '#' (selected) and '.' of a region inside a W x H box at the origin.
std::vector<std::string> Picture(const TRegion& R, int W, int H) {
    std::vector<std::string> rows(size_t(H), std::string(size_t(W), '.'));
    for (const QRect& q : R.ToQRegion())
        for (int y = q.top(); y <= q.bottom(); ++y)
            for (int x = q.left(); x <= q.right(); ++x)
                if (x >= 0 && y >= 0 && x < W && y < H) rows[size_t(y)][size_t(x)] = '#';
    return rows;
}

struct TEllipseCase {
    int W, H;
    std::vector<std::string> Rows;
};

TEST(SelectionEllipse, RasterOfOddAndEvenSizes) {
    const std::vector<TEllipseCase> cases = {
        {1, 1, {"#"}},
        {2, 2, {"##", "##"}},
        {3, 3, {".#.", "###", ".#."}},
        {4, 4, {".##.", "####", "####", ".##."}},
        {5, 5, {".###.", "#####", "#####", "#####", ".###."}},
        {3, 1, {"###"}},
    };
    for (const TEllipseCase& c : cases) {
        const TRegion r = RegionFromRowRuns(EllipseRasterRuns(c.W, c.H));
        EXPECT_EQ(Picture(r, c.W, c.H), c.Rows) << c.W << "x" << c.H;
    }
    EXPECT_TRUE(EllipseRasterRuns(0, 5).empty());
}

TEST(SelectionEllipse, LargeRasterIsSymmetricAndInsideItsBox) {
    for (const auto& [w, h] : {std::pair{40, 25}, {41, 26}, {17, 17}}) {
        const TRegion r = RegionFromRowRuns(EllipseRasterRuns(w, h));
        EXPECT_EQ(r.BoundingRect(), QRect(0, 0, w, h)) << w << "x" << h;
        EXPECT_EQ(r.FlippedHorz(w), r) << w << "x" << h;
        EXPECT_EQ(r.FlippedVert(h), r) << w << "x" << h;
        EXPECT_FALSE(r.Contains(0, 0));
    }
}

TEST(SelectionRegion, RowRunsGiveTheSameRegionAsUnions) {
    const std::vector<QRect> runs = {{1, 0, 3, 1}, {6, 0, 2, 1}, {1, 1, 3, 1}, {6, 1, 2, 1}, {0, 2, 9, 1}, {4, 4, 1, 1}};
    QRegion expect;
    for (const QRect& q : runs) expect += q;
    const TRegion r = RegionFromRowRuns(runs);
    // Same pixels (Qt's equality compares the rectangle lists).
    EXPECT_TRUE(r.ToQRegion().xored(expect).isEmpty());
    // Equal rows one below the other share one band.
    EXPECT_EQ(r.RectCount(), 4);
    EXPECT_EQ(r.Area(), 3 + 2 + 3 + 2 + 9 + 1);
}

TEST(SelectionRegion, StringOfOneRectangleAndBack) {
    const TRegion one(QRect(QPoint(10, 20), QPoint(109, 69)));
    EXPECT_EQ(RegionString(one), QStringLiteral("10.20.110.70"));
    TRegion back;
    ASSERT_TRUE(ParseRegionString(QStringLiteral("10.20.110.70"), back));
    EXPECT_EQ(back, one);
    const TRegion two = one.United(TRegion(QRect(0, 100, 5, 5)));
    ASSERT_TRUE(ParseRegionString(RegionString(two), back));
    EXPECT_EQ(back, two);
}

TEST(SelectionRegion, UntrustedStringsAreBoundedOrRefused) {
    TRegion r;
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "a.b.c.d", "1..3.4", "1.2.3.99999999999", "1.2.3.4.",
                            "0.0.0.0", "5.5.5.9"})
        EXPECT_FALSE(ParseRegionString(QString::fromLatin1(bad), r)) << bad;
    // Reversed corners are put in order; overlapping rectangles unite.
    ASSERT_TRUE(ParseRegionString(QStringLiteral("20.30.10.10"), r));
    EXPECT_EQ(r.BoundingRect(), QRect(10, 10, 10, 20));
    ASSERT_TRUE(ParseRegionString(QStringLiteral("0.0.10.10.5.5.15.15"), r));
    EXPECT_EQ(r.Area(), 100 + 100 - 25);
    ASSERT_TRUE(ParseRegionString(QStringLiteral("-5.-5.-1.-1"), r));
    EXPECT_EQ(r.Area(), 16);
    // More rectangles than a selection may hold: refused before parsing.
    const QString tooMany(qsizetype(MaxRegionRects) * 4 + 3, u'.');
    EXPECT_FALSE(ParseRegionString(tooMany, r));
}

TEST(SelectionRegion, CornerPixelsPerRectangle) {
    EXPECT_EQ(RegionCornerPixels(TRegion(QRect(2, 3, 1, 1))), (std::vector<QPoint>{{2, 3}}));
    EXPECT_EQ(RegionCornerPixels(TRegion(QRect(2, 3, 4, 1))), (std::vector<QPoint>{{2, 3}, {5, 3}}));
    EXPECT_EQ(RegionCornerPixels(TRegion(QRect(2, 3, 1, 3))), (std::vector<QPoint>{{2, 3}, {2, 5}}));
    EXPECT_EQ(RegionCornerPixels(TRegion(QRect(2, 3, 4, 3))), (std::vector<QPoint>{{2, 3}, {2, 5}, {5, 3}, {5, 5}}));
}

TEST(SelectionRegion, OutlineOfARectangleAndOfSteps) {
    std::vector<TLineSeg> h, v;
    RegionOutline(TRegion(QRect(2, 3, 4, 2)), h, v);
    EXPECT_EQ(v, (std::vector<TLineSeg>{{2, 3, 2, 4}, {5, 3, 5, 4}}));
    EXPECT_EQ(h, (std::vector<TLineSeg>{{2, 3, 5, 3}, {2, 4, 5, 4}}));
    // A wide band above a narrow one: the wide band's bottom row is outline
    // only where the narrow band does not continue it.
    RegionOutline(TRegion(QRect(0, 0, 10, 2)).United(TRegion(QRect(3, 2, 4, 2))), h, v);
    EXPECT_EQ(h, (std::vector<TLineSeg>{{0, 0, 9, 0}, {0, 1, 2, 1}, {7, 1, 9, 1}, {3, 3, 6, 3}}));
    EXPECT_EQ(v.size(), 4u);
}

class SelectionObject : public ::testing::Test {
protected:
    TSelHost Host{100, 80};
    TImgSelection Sel{&Host, 1};

    void Rect(const QRect& R) {
        Sel.SetStyleId(selStyleRect);
        Sel.SetSRect(R);
        ASSERT_TRUE(Sel.CreateRegion(false));
        Sel.SetCreating(false);
    }
};

TEST_F(SelectionObject, RectangleOfWidthZeroIsNotCreated) {
    Sel.SetStyleId(selStyleRect);
    Sel.SetSRect(QRect(10, 10, 0, 20));
    EXPECT_FALSE(Sel.CreateRegion(false));
    EXPECT_TRUE(Sel.Region().IsEmpty());
}

TEST_F(SelectionObject, RowAndColumnCrossTheImage) {
    Sel.SetStyleId(selStyleRow);
    EXPECT_FALSE(Sel.CreateRegion(false)); // no moved point yet
    Sel.SetPointMoved(QPoint(30, 12));
    ASSERT_TRUE(Sel.CreateRegion(false));
    EXPECT_EQ(Sel.Region(), TRegion(QRect(0, 12, 100, 1)));
    Sel.SetStyleId(selStyleColumn);
    ASSERT_TRUE(Sel.CreateRegion(false));
    EXPECT_EQ(Sel.Region(), TRegion(QRect(30, 0, 1, 80)));
}

TEST_F(SelectionObject, SubtractingEverythingIsRefused) {
    Rect(QRect(10, 10, 20, 20));
    const TRegion before = Sel.Region();
    EXPECT_FALSE(Sel.CombineRegion(false, selStyleRect, QRect(0, 0, 50, 50), {}, QPoint()));
    EXPECT_EQ(Sel.Region(), before);
    // A partial subtraction is done.
    EXPECT_TRUE(Sel.CombineRegion(false, selStyleRect, QRect(10, 10, 10, 20), {}, QPoint()));
    EXPECT_EQ(Sel.Region(), TRegion(QRect(20, 10, 10, 20)));
    // Adding while the host expands.
    Host.Expanding = true;
    EXPECT_TRUE(Sel.CombineRegion(false, selStyleRect, QRect(60, 60, 5, 5), {}, QPoint()));
    EXPECT_EQ(Sel.Region().Area(), 200 + 25);
    EXPECT_EQ(Sel.SRect(), QRect(20, 10, 45, 55));
}

TEST_F(SelectionObject, SelectAllAndInvert) {
    Rect(QRect(10, 10, 20, 20));
    ASSERT_TRUE(Sel.CombineRegionAuto(false, false));
    EXPECT_EQ(Sel.Region().Area(), 100 * 80 - 400);
    EXPECT_FALSE(Sel.Region().Contains(15, 15));
    ASSERT_TRUE(Sel.CombineRegionAuto(false, true));
    EXPECT_EQ(Sel.Region(), TRegion(QRect(0, 0, 100, 80)));
    // Inverting the whole picture leaves nothing: refused.
    EXPECT_FALSE(Sel.CombineRegionAuto(false, false));
}

TEST_F(SelectionObject, PolygonLassoPointsAndRegion) {
    Sel.SetStyleId(selStylePolyLasso);
    Sel.AddNewPoint(10, 10);
    Sel.AddNewPoint(10, 10);
    Sel.AddNewPoint(30, 10);
    EXPECT_EQ(Sel.PointsCount(), 2);
    Sel.AddNewPoint(99, 99);
    Sel.DeleteLastPoint();
    Sel.AddNewPoint(30, 30);
    Sel.AddNewPoint(10, 30);
    ASSERT_TRUE(Sel.CreateRegion(false));
    EXPECT_EQ(Sel.Region(), TRegion(QRect(10, 10, 20, 20)));
    Sel.DeleteLastPoint();
    Sel.DeleteLastPoint();
    Sel.DeleteLastPoint();
    Sel.DeleteLastPoint();
    EXPECT_EQ(Sel.PointsCount(), 1); // the first point always stays
}

struct TNodeCase {
    const char* Name;
    std::vector<QPoint> Points;
    std::vector<QPoint> Nodes;
};

TEST(SelectionNodes, ReductionTable) {
    const std::vector<TNodeCase> cases = {
        {"inner point that is no corner goes", {{0, 0}, {1, 0}, {20, 0}, {20, 20}, {0, 20}},
         {{0, 0}, {20, 0}, {20, 20}, {0, 20}}},
        {"closer than 3 pixels goes", {{0, 0}, {30, 0}, {31, 1}, {30, 30}, {0, 30}},
         {{0, 0}, {30, 0}, {30, 30}, {0, 30}}},
        {"near and almost straight on goes", {{0, 0}, {40, 0}, {40, 40}, {30, 40}, {24, 41}, {0, 40}},
         {{0, 0}, {40, 0}, {40, 40}, {30, 40}, {0, 40}}},
        {"near but turning stays", {{0, 0}, {40, 0}, {40, 40}, {30, 40}, {24, 43}, {0, 40}},
         {{0, 0}, {40, 0}, {40, 40}, {30, 40}, {24, 43}, {0, 40}}},
        {"last point close to the first goes", {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {2, 0}},
         {{0, 0}, {40, 0}, {40, 40}, {0, 40}}},
    };
    for (const TNodeCase& c : cases) {
        const TRegion r = TRegion::FromPolygon(QPolygon(QList<QPoint>(c.Points.begin(), c.Points.end())), pfWinding);
        EXPECT_EQ(ReduceToNodes(c.Points, r), c.Nodes) << c.Name;
    }
}

TEST_F(SelectionObject, NodeLassoBuildsFromNodesAndTakesNewNodes) {
    Sel.SetStyleId(selStyleNodeLasso);
    for (int x = 0; x <= 40; x += 1) Sel.AddNewPoint(10 + x, 10);
    for (int y = 0; y <= 40; y += 1) Sel.AddNewPoint(50, 10 + y);
    Sel.AddNewPoint(10, 50);
    ASSERT_TRUE(Sel.CreateRegion(true));
    EXPECT_TRUE(Sel.NodeAntialiasing());
    EXPECT_LT(Sel.NodeCount(), 20);
    const TRegion before = Sel.Region();
    // A node on the lower edge, pulled down, grows the region there.
    const int n = Sel.NodeCount();
    Sel.AddNodePoint(30, 70);
    EXPECT_EQ(Sel.NodeCount(), n + 1);
    EXPECT_TRUE(Sel.Region().Contains(30, 60));
    EXPECT_FALSE(before.Contains(30, 60));
}

TEST_F(SelectionObject, RowStoresRegionPointsAndFeather) {
    Rect(QRect(5, 6, 7, 8));
    Sel.SetFeatherAmount(4);
    TRow row;
    WriteSelectionCells(Sel, row);
    TImgSelection back(&Host, 2);
    ASSERT_TRUE(ReadSelectionCells(row, back));
    EXPECT_EQ(back.Region(), Sel.Region());
    EXPECT_EQ(back.FeatherAmount(), 4);
    EXPECT_EQ(back.SRect(), QRect(5, 6, 7, 8));
    // A damaged region cell leaves the object without a region.
    TRow bad;
    WriteSelectionCells(Sel, bad);
    bad.Items(SelCell::Region)->SetText(QStringLiteral("1.2.x.4"));
    bad.Items(SelCell::AliasPoints)->SetText(QStringLiteral("1.2.3"));
    TImgSelection broken(&Host, 3);
    ASSERT_TRUE(ReadSelectionCells(bad, broken));
    EXPECT_TRUE(broken.Region().IsEmpty());
    EXPECT_EQ(broken.AliasPointsCount(), 0);
}

TEST_F(SelectionObject, AntsFollowThePatternAndRepaintOnlyTheirBox) {
    Host.FOffX = 7;
    Host.FOffY = 5;
    // A two-colour pattern: row y of the pattern is dark when y < 4.
    Host.FGlyphs[0] = TBitmap32(8, 8, 0xFFFFFFFFu);
    Host.FGlyphs[0].FillRect(0, 0, 8, 4, 0xFF000000u);
    Rect(QRect(10, 20, 30, 10));
    TBitmap32 layer(200, 150, 0);
    Sel.DrawControlPoint(&layer);
    // Left column x = 10 -> view 17; pattern row (y - index) mod 8.
    // Picture row 20 takes pattern row 4 (light), row 24 pattern row 0 (dark).
    EXPECT_EQ(layer.Pixel(17, 25), 0xFFFFFFFFu);
    EXPECT_EQ(layer.Pixel(17, 29), 0xFF000000u);
    EXPECT_EQ(layer.Pixel(46, 25), 0xFFFFFFFFu); // right column x 39
    EXPECT_EQ(layer.Pixel(20, 30), 0u); // inside: untouched
    Sel.AntTick();
    EXPECT_EQ(Sel.AntIndex(), 1);
    ASSERT_EQ(Host.Repaints.size(), 1u);
    EXPECT_EQ(Host.Repaints[0], QRect(17, 25, 30, 10));
    for (int i = 0; i < 7; ++i) Sel.AntTick();
    EXPECT_EQ(Sel.AntIndex(), 0);
}

// ---- The smoother's worked values.

constexpr TColor32 kOut = 0xFF2040A0u; // the picture outside
constexpr TColor32 kIn = 0xFFC08010u;  // the selected pixels

// Work bitmaps for a region inside a W x H area, as the document fills them.
void FillWork(const TRegion& R, int W, int H, TBitmap32& Z, TBitmap32& F) {
    Z = TBitmap32(W, H, kOut);
    F = TBitmap32(W, H, 0x00FFFFFFu);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (R.Contains(x, y)) {
                Z.SetPixel(x, y, 0x00FFFFFFu);
                F.SetPixel(x, y, kIn);
            }
}

int A(TColor32 c) { return static_cast<int>(c >> 24); }

TEST(SelectionSmoothing, TopLeftCornerOfARunOfEight) {
    // Row 1 from x 1 to 8 with a wider row below; the pixel (0, 0) keeps the
    // corner from having outer pixels.
    const TRegion r = TRegion(QRect(1, 1, 8, 1)).United(TRegion(QRect(0, 2, 10, 1))).United(TRegion(QRect(0, 0, 1, 1)));
    TBitmap32 Z, F;
    FillWork(r, 12, 5, Z, F);
    SmoothSelectionEdges(Z, F, {QPoint(1, 1)});
    const int sel[8] = {55, 110, 165, 220, 255, 255, 255, 255};
    const int rest[8] = {200, 145, 90, 35, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(A(F.Pixel(1 + i, 1)), sel[i]) << i;
        EXPECT_EQ(A(Z.Pixel(1 + i, 1)), rest[i]) << i;
    }
    // What stays behind shows the outside colour; the selected keep theirs.
    EXPECT_EQ(Z.Pixel(1, 1) & 0xFFFFFFu, kOut & 0xFFFFFFu);
    EXPECT_EQ(F.Pixel(1, 1) & 0xFFFFFFu, kIn & 0xFFFFFFu);
    EXPECT_EQ(A(F.Pixel(0, 1)), 0); // no outer pixel was touched
}

TEST(SelectionSmoothing, CornerWithOnePixelRuns) {
    // A 4 x 4 block without (1, 0) and (0, 1): the corner (1, 1) has runs
    // of one pixel each way and no outer pixels.
    const TRegion r = TRegion(QRect(0, 0, 4, 4)).Subtracted(TRegion(QRect(1, 0, 1, 1))).Subtracted(TRegion(QRect(0, 1, 1, 1)));
    TBitmap32 Z, F;
    FillWork(r, 6, 6, Z, F);
    SmoothSelectionEdges(Z, F, {QPoint(1, 1)});
    EXPECT_EQ(A(F.Pixel(1, 1)), 137);
    EXPECT_EQ(A(Z.Pixel(1, 1)), 118);
}

TEST(SelectionSmoothing, OnePixelSelectionIsUnchanged) {
    const TRegion r(QRect(2, 2, 1, 1));
    TBitmap32 Z, F;
    FillWork(r, 5, 5, Z, F);
    const TBitmap32 z0 = Z, f0 = F;
    SmoothSelectionEdges(Z, F, {QPoint(2, 2)});
    EXPECT_EQ(Z, z0);
    EXPECT_EQ(F, f0);
}

TEST(SelectionSmoothing, AlphasStayComplementary) {
    // A lasso-like staircase: every touched pixel's two alphas add to 255.
    std::vector<QRect> runs;
    for (int y = 2; y < 30; ++y) runs.emplace_back(2 + y / 3, y, 30 - y / 2, 1);
    const TRegion r = RegionFromRowRuns(runs);
    TBitmap32 Z, F;
    FillWork(r, 40, 34, Z, F);
    SmoothSelectionEdges(Z, F, RegionCornerPixels(r));
    int touched = 0;
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 40; ++x) {
            const int z = A(Z.Pixel(x, y)), f = A(F.Pixel(x, y));
            if (z != 0 && z != 255) ++touched;
            // Spikes take half their neighbours' alpha and need not add up.
            if (z + f != 255) {
                EXPECT_TRUE(r.Contains(x, y)) << x << "," << y;
            }
        }
    EXPECT_GT(touched, 10);
}

} // namespace
} // namespace varnoti::test
