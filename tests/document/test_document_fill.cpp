// The fill tool's work on the document: the reached region takes the fill
// colour, the colour rule decides where it stops, and each fill is one undo
// step that keeps only the region's bounding rectangle.

#include "UndoTestSupport.h"

#include "document/UndoRedo.h"

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

constexpr TColor32 kWhite = 0xFFFFFFFFu;
constexpr TColor32 kBlack = 0xFF000000u;
constexpr TColor kRed = 0x0000FF;       // TColor: blue-green-red
constexpr TColor32 kRed32 = 0xFFFF0000u; // as a pixel

// A white 40 x 30 picture with a closed black frame around (10, 8)-(24, 20):
// a click inside fills the inside only.
class TFillDoc : public TUndoDoc {
public:
    TFillDoc() : TUndoDoc(40, 30) {
        for (int x = 10; x <= 24; ++x) {
            Doc.FSrcBmp.SetPixel(x, 8, kBlack);
            Doc.FSrcBmp.SetPixel(x, 20, kBlack);
        }
        for (int y = 8; y <= 20; ++y) {
            Doc.FSrcBmp.SetPixel(10, y, kBlack);
            Doc.FSrcBmp.SetPixel(24, y, kBlack);
        }
        Doc.FSrcBmpChanged = true;
        Doc.SetChanged(true);
        Doc.SaveUndo();
    }
    const TUndoState& State(int I) const { return *UndoStateOf(*Undo.Items(I)); }
};

bool Inside(int x, int y) { return x > 10 && x < 24 && y > 8 && y < 20; }

TEST(DocumentFill, ClickInsideAFrameFillsOnlyTheInside) {
    TFillDoc d;
    const TBitmap32 before = d.Doc.FSrcBmp;
    const int states = d.Doc.UndoCount();
    d.Doc.Fill(15, 12, kRed);
    EXPECT_EQ(d.Doc.FFillSrcColor, kWhite);
    EXPECT_EQ(d.Doc.FFillColor, kRed32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(d.Doc.FSrcBmp.Pixel(x, y), Inside(x, y) ? kRed32 : before.Pixel(x, y)) << x << "," << y;

    // One undo step holding the inside's bounding rectangle only.
    ASSERT_EQ(d.Doc.UndoCount(), states + 1);
    const TUndoState& st = d.State(states);
    EXPECT_FALSE(st.SrcBmp);
    ASSERT_EQ(st.Patches.size(), 1u);
    EXPECT_EQ(st.Patches[0].R, QRect(QPoint(11, 9), QPoint(23, 19)));
    EXPECT_FALSE(d.Doc.Changed() && d.Doc.Modified()); // nothing left for the release's SaveUndo

    d.Doc.Undo();
    EXPECT_EQ(d.Doc.FSrcBmp, before);
    d.Doc.Redo();
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(15, 12), kRed32);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(23, 19), kRed32);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(5, 5), kWhite);
}

TEST(DocumentFill, ClickOutsideTheFrameGoesAroundItButNotIn) {
    TFillDoc d;
    d.Doc.Fill(0, 0, kRed);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(39, 29), kRed32);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(9, 12), kRed32);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(10, 12), kBlack);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(15, 12), kWhite);
    EXPECT_EQ(d.State(d.Doc.UndoCount() - 1).Patches.at(0).R, QRect(0, 0, 40, 30));
}

// The colour rule: with tolerance 0 every bit counts, alpha included;
// otherwise each channel difference and each difference of two channel
// differences must stay within the tolerance, and alpha does not count.
struct TRuleCase {
    TColor32 Seed, Neighbour;
    int Tolerance;
    bool Taken;
};

class DocumentFillRule : public ::testing::TestWithParam<TRuleCase> {};

TEST_P(DocumentFillRule, NeighbourIsTakenOnlyUnderTheRule) {
    const TRuleCase c = GetParam();
    TUndoDoc d(6, 1);
    for (int x = 0; x < 6; ++x) d.Doc.FSrcBmp.SetPixel(x, 0, x < 3 ? c.Seed : c.Neighbour);
    d.Doc.FFillTolerance = c.Tolerance;
    d.Doc.Fill(0, 0, kRed);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(d.Doc.FSrcBmp.Pixel(x, 0), x < 3 || c.Taken ? kRed32 : c.Neighbour) << x;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentFillRule,
    ::testing::Values(TRuleCase{0xFF646464u, 0xFE646464u, 0, false}, // alpha only, exact rule
                      TRuleCase{0xFF646464u, 0x10646464u, 1, true},  // alpha ignored above 0
                      TRuleCase{0xFF646464u, 0xFF656464u, 0, false},
                      TRuleCase{0xFF646464u, 0xFF787878u, 20, true},  // all channels +20: grey stays grey
                      TRuleCase{0xFF646464u, 0xFF797878u, 20, false}, // red +21
                      TRuleCase{0xFF646464u, 0xFF785064u, 25, false}, // each within 25, red - green 40
                      TRuleCase{0xFF646464u, 0xFF785064u, 40, true},
                      TRuleCase{0xFF000000u, 0xFFFFFFFFu, 255, true}));

TEST(DocumentFill, FillWithTheRegionsOwnColourEndsAndLeavesNoUndoStep) {
    TUndoDoc d(50, 40);
    d.PaintBackground(QRect(0, 0, 50, 40), kRed32);
    d.Doc.SaveUndo();
    const int states = d.Doc.UndoCount();
    d.Doc.Fill(25, 20, kRed);
    EXPECT_EQ(d.Doc.FSrcBmp, TBitmap32(50, 40, kRed32));
    EXPECT_EQ(d.Doc.UndoCount(), states);
}

TEST(DocumentFill, SeedOutsideThePictureChangesNothing) {
    for (const QPoint p : {QPoint(-1, 5), QPoint(5, -1), QPoint(40, 5), QPoint(5, 30), QPoint(-100000, -100000)}) {
        TFillDoc d;
        const TBitmap32 before = d.Doc.FSrcBmp;
        const int states = d.Doc.UndoCount();
        d.Doc.Fill(p.x(), p.y(), kRed);
        EXPECT_EQ(d.Doc.FSrcBmp, before) << p.x() << "," << p.y();
        EXPECT_EQ(d.Doc.UndoCount(), states);
    }
}

// A 4-connected fill: a diagonal gap does not let the colour through.
TEST(DocumentFill, DiagonalNeighboursAreNotConnected) {
    TUndoDoc d(3, 3);
    d.PaintBackground(QRect(0, 0, 3, 3), kBlack);
    d.PaintBackground(QRect(0, 0, 1, 1), kWhite);
    d.PaintBackground(QRect(1, 1, 1, 1), kWhite);
    d.Doc.SaveUndo();
    d.Doc.Fill(0, 0, kRed);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(0, 0), kRed32);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(1, 1), kWhite);
}

} // namespace
