// Frames: margins and openings of every family, the preview cycle on a
// document (objects follow the margins once, cancel puts everything back,
// apply is one undo step with an action record), replay on a lent bitmap and
// refused sizes.

#include "UndoTestSupport.h"

#include "document/Frames.h"
#include "effects/MediaCatalog.h"
#include "tables/RowCells.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Checks the frame makers on small synthetic pictures, then the TFrames preview cycle on a
// document that has undo. The makers fill a TFrameResult: Bmp is the framed picture, and Left and
// Top are where the original now sits. The document tests call FrameBegin, then one or more
// FrameDo previews, then FrameEnd with true to apply or false to cancel. They compare the visible
// state with TUndoDoc::Shown, the undo count and the action table FActionDT. Bands builds the band
// table that the pattern maker reads.
constexpr TColor32 kRed = 0xFFFF0000u;
constexpr TColor kBlueC = 0xFF0000;  // TColor (BGR) of pure blue
constexpr TColor kGreenC = 0x00FF00;
constexpr TColor kRedC = 0x0000FF;
// TColor32 values are 0xAARRGGBB, so a TColor argument such as kBlueC is expected to come back as
// a kBlue pixel.
constexpr TColor32 kBlue = 0xFF0000FFu;
constexpr TColor32 kGreen = 0xFF00FF00u;

TBitmap32 Solid(int W, int H, TColor32 C) { return TBitmap32(W, H, C); }

// A picture whose every pixel differs, so a shifted copy shows.
TBitmap32 Varied(int W, int H) {
    TBitmap32 b(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) b.SetPixel(x, y, 0xFF000000u | uint32_t((x * 7) << 16 | (y * 11) << 8 | (x + y)));
    return b;
}

// ---------------------------------------------------------------- pad margins

struct TPadCase {
    // Mode and V1 to V3 are passed to MakePadFrame; L, T, R and B are the margins it is expected
    // to add.
    int Mode, V1, V2, V3;
    int L, T, R, B;
};

class PadMargins : public ::testing::TestWithParam<TPadCase> {};

TEST_P(PadMargins, SizeAndPlaceFollowTheMode) {
    const TPadCase c = GetParam();
    const TBitmap32 s = Varied(40, 30);
    TFrameResult r;
    ASSERT_TRUE(MakePadFrame(s, c.Mode, c.V1, kBlueC, c.V2, kGreenC, c.V3, kRedC, r));
    EXPECT_EQ(r.Bmp.Width(), 40 + c.L + c.R);
    EXPECT_EQ(r.Bmp.Height(), 30 + c.T + c.B);
    EXPECT_EQ(r.Left, c.L);
    EXPECT_EQ(r.Top, c.T);
    // The middle of the picture shows through every opening.
    EXPECT_EQ(r.Bmp.Pixel(c.L + 20, c.T + 15), s.Pixel(20, 15));
}

// Worked cases: mode 2 with 4, 5 and 1 adds their sum, 10, on every side. Mode 3 with 1, 10 and 20
// adds 11, so Value3 adds no width. Mode 5 with 5 and 50 puts 50 only at the bottom. Mode 6 with
// 15, 5 and 50 gives a top of 15, sides of 5 and a bottom of 50.
INSTANTIATE_TEST_SUITE_P(Frames, PadMargins,
                         ::testing::Values(TPadCase{1, 10, 0, 0, 10, 10, 10, 10}, TPadCase{2, 4, 5, 1, 10, 10, 10, 10},
                                           TPadCase{3, 1, 10, 20, 11, 11, 11, 11}, TPadCase{4, 1, 10, 15, 11, 11, 11, 11},
                                           TPadCase{5, 5, 50, 0, 5, 5, 5, 50}, TPadCase{6, 15, 5, 50, 5, 15, 5, 50},
                                           TPadCase{7, 1, 0, 0, 1, 1, 1, 1}, TPadCase{8, 1, 0, 0, 1, 1, 1, 1},
                                           TPadCase{9, 1, 20, 50, 21, 21, 21, 21},
                                           TPadCase{10, 1, 20, 50, 21, 21, 21, 21}));

TEST(Frames, PadBandsTakeTheirColours) {
    const TBitmap32 s = Solid(20, 10, kRed);
    TFrameResult r;
    // Mode 2: outer Value1 in Color1, then Value2 in Color2, then Value3 in Color3.
    ASSERT_TRUE(MakePadFrame(s, 2, 2, kBlueC, 3, kGreenC, 1, kRedC, r));
    // The bands are 2 + 3 + 1 = 6 wide, so the picture starts at column 6. Blue covers columns 0
    // and 1, green columns 2 to 4, and column 5 is the red band.
    EXPECT_EQ(r.Bmp.Pixel(1, 10), kBlue);
    EXPECT_EQ(r.Bmp.Pixel(2, 10), kGreen);
    EXPECT_EQ(r.Bmp.Pixel(4, 10), kGreen);
    EXPECT_EQ(r.Bmp.Pixel(5, 10), kRed); // Color3 band (red) and then the red picture
    // Mode 6: the top Value1 rows Color1, sides Color2, the bottom Value3 rows Color3.
    ASSERT_TRUE(MakePadFrame(s, 6, 4, kBlueC, 2, kGreenC, 6, kRedC, r));
    // Mode 6 with 4, 2 and 6 gives a width of 20 + 2 + 2 and a height of 10 + 4 + 6.
    EXPECT_EQ(r.Bmp.Width(), 24);
    EXPECT_EQ(r.Bmp.Height(), 20);
    EXPECT_EQ(r.Bmp.Pixel(10, 3), kBlue);
    EXPECT_EQ(r.Bmp.Pixel(0, 8), kGreen);
    EXPECT_EQ(r.Bmp.Pixel(10, 19), kRed);
    EXPECT_EQ(r.Bmp.Pixel(10, 14), kRed); // the picture
}

TEST(Frames, PadRoundedCornersOnlyWithAnAmount) {
    const TBitmap32 s = Solid(40, 30, kRed);
    TFrameResult r;
    // Value3 = 0: square corners, the picture's corner pixel shows.
    ASSERT_TRUE(MakePadFrame(s, 3, 2, kBlueC, 3, kGreenC, 0, kRedC, r));
    EXPECT_EQ(r.Bmp.Pixel(5, 5), kRed);
    EXPECT_EQ(r.Bmp.Pixel(4, 4), kGreen);
    EXPECT_EQ(r.Bmp.Pixel(1, 1), kBlue);
    // Value3 = 50: corners of 15 px across are covered by Color2 (mode 3 all
    // four, mode 9 only top-left and bottom-right).
    ASSERT_TRUE(MakePadFrame(s, 3, 2, kBlueC, 3, kGreenC, 50, kRedC, r));
    EXPECT_EQ(r.Bmp.Pixel(5, 5), kGreen);
    EXPECT_EQ(r.Bmp.Pixel(5 + 39, 5), kGreen);
    EXPECT_EQ(r.Bmp.Pixel(5 + 20, 5 + 15), kRed);
    ASSERT_TRUE(MakePadFrame(s, 9, 2, kBlueC, 3, kGreenC, 50, kRedC, r));
    EXPECT_EQ(r.Bmp.Pixel(5, 5), kGreen);
    EXPECT_EQ(r.Bmp.Pixel(5 + 38, 5), kRed); // square: the smooth outline only grazes the last column
    EXPECT_EQ(r.Bmp.Pixel(5 + 39, 5 + 29), kGreen);
}

TEST(Frames, PadOctagonCutsTheCorners) {
    const TBitmap32 s = Solid(40, 40, kRed);
    TFrameResult r;
    // c = round(40 / 2 * 50 / 100) = 10.
    ASSERT_TRUE(MakePadFrame(s, 4, 1, kBlueC, 2, kGreenC, 50, kRedC, r));
    EXPECT_EQ(r.Bmp.Pixel(3, 3), kGreen);
    EXPECT_EQ(r.Bmp.Pixel(3 + 20, 3), kRed);
    EXPECT_EQ(r.Bmp.Pixel(3 + 12, 3 + 12), kRed);
}

TEST(Frames, PadCircleSpansTheLongerSide) {
    // Mode 7 with Value2 = 0: a circle of diameter 60 centred on a 60 x 40 picture.
    const TBitmap32 s = Solid(60, 40, kRed);
    TFrameResult r;
    // The margin is Value1 = 2, so the circle's centre is at (32, 22) with radius 30.
    ASSERT_TRUE(MakePadFrame(s, 7, 2, kBlueC, 0, kGreenC, 0, kRedC, r));
    EXPECT_EQ(r.Bmp.Pixel(2 + 1, 2 + 20), kRed);          // 29 px from the centre
    EXPECT_EQ(r.Bmp.Pixel(2 + 30, 2), kRed);              // top middle, 20 px away
    EXPECT_EQ(r.Bmp.Pixel(2, 2), kGreen);                 // the picture's corner, 36 px away
    EXPECT_EQ(r.Bmp.Pixel(0, 22), kBlue);                 // the margin stays Color1
    // Value2 = 50 halves the circle.
    ASSERT_TRUE(MakePadFrame(s, 7, 2, kBlueC, 50, kGreenC, 0, kRedC, r));
    EXPECT_EQ(r.Bmp.Pixel(2 + 30, 2 + 1), kGreen);
    EXPECT_EQ(r.Bmp.Pixel(2 + 30, 2 + 20), kRed);
}

TEST(Frames, ModesOutsideTheTablesLeaveThePictureAlone) {
    const TBitmap32 s = Varied(12, 9);
    // Out-of-range modes still return true, with the input unchanged and no offset.
    for (int mode : {0, 11, -3, 999}) {
        TFrameResult r;
        ASSERT_TRUE(MakePadFrame(s, mode, 5, kBlueC, 5, kGreenC, 5, kRedC, r));
        EXPECT_EQ(r.Bmp, s);
        EXPECT_EQ(r.Left, 0);
    }
    for (int mode : {0, 17, -1}) {
        TFrameResult r;
        ASSERT_TRUE(MakeBandFrame(s, mode, 5, kBlueC, 50, nullptr, clWhite32, false, r));
        EXPECT_EQ(r.Bmp, s);
    }
}

// ---------------------------------------------------------------- band

TEST(Frames, BandHalfInTheMarginHalfOverThePicture) {
    // Value1 = 20, Value2 = 0: the pen of width 20 is centred on the picture's edge.
    const TBitmap32 s = Solid(60, 40, kRed);
    TFrameResult r;
    // A width of 20 gives a margin of 20 on every side, so 60 x 40 grows to 100 x 80. The pen
    // covers columns 10 to 29: columns 0 to 9 stay transparent, and the inner half covers picture
    // columns 20 to 29.
    ASSERT_TRUE(MakeBandFrame(s, 1, 20, kBlueC, 0, nullptr, clWhite32, false, r));
    ASSERT_EQ(r.Bmp.Width(), 100);
    ASSERT_EQ(r.Bmp.Height(), 80);
    EXPECT_EQ(r.Left, 20);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(AlphaComponent(r.Bmp.Pixel(x, 40)), 0) << x;
    for (int x = 10; x < 30; ++x) EXPECT_EQ(r.Bmp.Pixel(x, 40), kBlue) << x;
    EXPECT_EQ(r.Bmp.Pixel(30, 40), kRed);
    EXPECT_EQ(AlphaComponent(r.Bmp.Pixel(50, 5)), 0);
    EXPECT_EQ(r.Bmp.Pixel(50, 12), kBlue);
    EXPECT_EQ(r.Bmp.Pixel(50, 30), kRed);
}

TEST(Frames, BandOfNoWidthOutlinesInTheCanvasColour) {
    const TBitmap32 s = Solid(20, 20, kRed);
    TFrameResult r;
    // With no width the size is unchanged, and only a thin outline takes some of the canvas
    // colour.
    ASSERT_TRUE(MakeBandFrame(s, 1, 0, kBlueC, 0, nullptr, kGreen, false, r));
    ASSERT_EQ(r.Bmp.Width(), 20);
    const TColor32 edge = r.Bmp.Pixel(0, 10);
    EXPECT_NE(edge, kRed);
    EXPECT_GT(GreenComponent(edge), 0);
    EXPECT_EQ(r.Bmp.Pixel(10, 10), kRed);
    // On a transparent canvas nothing is drawn.
    ASSERT_TRUE(MakeBandFrame(s, 1, 0, kBlueC, 0, nullptr, clWhite32, true, r));
    EXPECT_EQ(r.Bmp, s);
}

TEST(Frames, BandCircleSpansTheShorterSide) {
    const TBitmap32 s = Solid(60, 40, kRed);
    TFrameResult r;
    // The diameter is 40, the shorter side, centred at (30, 20), so the radius is 20.
    ASSERT_TRUE(MakeBandFrame(s, 3, 0, kBlueC, 0, nullptr, clWhite32, true, r));
    EXPECT_EQ(r.Bmp.Pixel(30, 20), kRed);
    EXPECT_EQ(r.Bmp.Pixel(11, 20), kRed);                  // 19 px from the centre
    EXPECT_EQ(AlphaComponent(r.Bmp.Pixel(8, 20)), 0);      // 22 px
    EXPECT_EQ(AlphaComponent(r.Bmp.Pixel(1, 1)), 0);
}

TEST(Frames, EveryBandShapeKeepsTheCentreAndClearsTheCorner) {
    const TBitmap32 s = Solid(80, 60, kRed);
    // A width of 4 makes every shape 88 x 68 and puts the picture's centre at (44, 34).
    for (int mode = 1; mode <= 16; ++mode) {
        TFrameResult r;
        ASSERT_TRUE(MakeBandFrame(s, mode, 4, kBlueC, 30, nullptr, clWhite32, true, r)) << mode;
        EXPECT_EQ(r.Bmp.Width(), 88) << mode;
        EXPECT_EQ(r.Bmp.Pixel(44, 34), kRed) << "mode " << mode;
        // Only the plain rounded family keeps the margin's very corner out of
        // the opening as well: every shape leaves (0, 0) transparent.
        EXPECT_EQ(AlphaComponent(r.Bmp.Pixel(0, 0)), 0) << mode;
        // BandFrameOpening gives the opening's outline. An empty result for mode 17 matches the
        // band maker leaving the picture alone for modes outside 1 to 16.
        EXPECT_FALSE(BandFrameOpening(mode, 88, 68, 4, 30).isEmpty()) << mode;
    }
    EXPECT_TRUE(BandFrameOpening(17, 88, 68, 4, 30).isEmpty());
}

TEST(Frames, BandTextureFillsTheBandInsteadOfTheColour) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tex.png"));
    TBitmap32 tex(4, 4, kGreen);
    ASSERT_TRUE(tex.ToImage().save(file));
    ASSERT_TRUE(FrameTextureUsable(file));
    EXPECT_FALSE(FrameTextureUsable(dir.filePath(QStringLiteral("missing.png"))));
    const TBitmap32 s = Solid(30, 30, kRed);
    TFrameResult r;
    ASSERT_TRUE(MakeBandFrame(s, 1, 10, kBlueC, 0, FrameTexture(file).get(), clWhite32, false, r));
    EXPECT_EQ(r.Bmp.Pixel(10, 25), kGreen);
    EXPECT_EQ(r.Bmp.Pixel(25, 25), kRed);
}

// ---------------------------------------------------------------- pattern

std::unique_ptr<TDataTable> Bands(std::initializer_list<std::tuple<bool, bool, TColor, int>> Rows) {
    // Each tuple is enabled, solid, colour and width. The width goes on every side from Top to
    // Bottom. The row starts as empty cells so every BandCell column can be set.
    auto t = std::make_unique<TDataTable>();
    for (const auto& [enabled, solid, color, width] : Rows) {
        TRow* r = t->AddItem(QStringLiteral(",,,,,,,,,,,,,,,,,,,"));
        SetRowBool(*r, BandCell::Enabled, enabled);
        SetRowBool(*r, BandCell::Solid, solid);
        SetRowInt(*r, BandCell::Color, color);
        for (int c = BandCell::Top; c <= BandCell::Bottom; ++c) SetRowInt(*r, c, width);
    }
    return t;
}

TEST(Frames, PatternWithTheMiddleBandOffPutsTheOuterAroundTheInner) {
    const TBitmap32 s = Solid(20, 10, 0xFF808080u);
    // The disabled green band adds nothing, so the margin is 2 + 3 = 5 and the size 30 x 20. Blue,
    // the later row, lies outside red, the earlier one.
    auto dt = Bands({{true, true, kRedC, 2}, {false, true, kGreenC, 5}, {true, true, kBlueC, 3}});
    TFrameResult r;
    ASSERT_TRUE(MakePatternFrame(s, *dt, clWhite32, r));
    EXPECT_EQ(r.Bmp.Width(), 30);
    EXPECT_EQ(r.Bmp.Height(), 20);
    EXPECT_EQ(r.Left, 5);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(r.Bmp.Pixel(x, 10), kBlue) << x;
    for (int x = 3; x < 5; ++x) EXPECT_EQ(r.Bmp.Pixel(x, 10), kRed) << x;
    EXPECT_EQ(r.Bmp.Pixel(5, 10), 0xFF808080u);
}

TEST(Frames, PatternOfNoWidthLeavesThePictureAsItIs) {
    const TBitmap32 s = Varied(9, 7);
    // Enabled bands of width zero give an output equal to the input at offset (0, 0).
    auto dt = Bands({{true, true, kRedC, 0}, {true, false, kGreenC, 0}, {true, true, kBlueC, 0}});
    TFrameResult r;
    ASSERT_TRUE(MakePatternFrame(s, *dt, clWhite32, r));
    EXPECT_EQ(r.Bmp, s);
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Top, 0);
}

TEST(Frames, PatternBandTilesItsPictureAndShadesSolidBands) {
    const TBitmap32 s = Solid(20, 20, kRed);
    // The grey row comes later and lies outside, 6 wide; the pictured row is the inner 4, so the
    // total is 20 + 2 * 10 = 40.
    auto dt = Bands({{true, false, kGreenC, 4}, {true, true, 0x808080, 6}});
    TBitmap32 tile(2, 2, kGreen);
    tile.SetPixel(1, 1, kBlue);
    // A non-solid band tiles the picture set on its row instead of painting its colour.
    MediaRowData(*dt->Items(0)).Picture = tile;
    SetRowBool(*dt->Items(1), BandCell::Shaded, true);
    SetRowInt(*dt->Items(1), BandCell::Rings, 3);
    TFrameResult r;
    ASSERT_TRUE(MakePatternFrame(s, *dt, clWhite32, r));
    ASSERT_EQ(r.Bmp.Width(), 40);
    // The tile repeats from the band's top-left corner (6, 6).
    EXPECT_EQ(r.Bmp.Pixel(6, 6), kGreen);
    // (7, 7) and (9, 9) both fall on the tile's pixel (1, 1), one tile apart.
    EXPECT_EQ(r.Bmp.Pixel(7, 7), kBlue);
    EXPECT_EQ(r.Bmp.Pixel(9, 9), kBlue);
    // Rings darken toward the picture: 3 rings from (6 - 3) px inside the band.
    const TColor32 outer = r.Bmp.Pixel(0, 20), ring1 = r.Bmp.Pixel(3, 20), ring3 = r.Bmp.Pixel(5, 20);
    EXPECT_EQ(outer, 0xFF808080u);
    EXPECT_LT(RedComponent(ring1), RedComponent(outer));
    EXPECT_LT(RedComponent(ring3), RedComponent(ring1));
}

// ---------------------------------------------------------------- edge

TEST(Frames, EdgeMaskLaysTheColourWhereTheMaskIsDark) {
    const TBitmap32 s = Solid(20, 20, kRed);
    // The mask is dark only in columns 0 to 4.
    TBitmap32 mask(20, 20, clWhite32);
    mask.FillRect(0, 0, 5, 20, 0xFF000000u);
    TFrameResult r;
    ASSERT_TRUE(MakeEdgeFrame(s, mask, 100, kBlueC, r));
    EXPECT_EQ(r.Bmp.Width(), 20);
    EXPECT_EQ(r.Bmp.Pixel(1, 10), kBlue);
    EXPECT_EQ(r.Bmp.Pixel(15, 10), kRed);
    ASSERT_TRUE(MakeEdgeFrame(s, mask, 0, kBlueC, r));
    EXPECT_EQ(r.Bmp, s);
    // An amount of 50 blends the colour with the picture, so both blue and red stay above 100; 0
    // leaves the picture exactly as it was.
    ASSERT_TRUE(MakeEdgeFrame(s, mask, 50, kBlueC, r));
    EXPECT_GT(BlueComponent(r.Bmp.Pixel(1, 10)), 100);
    EXPECT_GT(RedComponent(r.Bmp.Pixel(1, 10)), 100);
}

// ---------------------------------------------------------------- sizes

TEST(Frames, HugeMarginsAreRefused) {
    const TBitmap32 s = Varied(3, 2);
    TFrameResult r;
    // 3 + 2 * 40000 exceeds the 65,535 limit on a side.
    EXPECT_FALSE(MakePadFrame(s, 1, 40000, kBlueC, 0, 0, 0, 0, r)); // a side over 65,535
    EXPECT_FALSE(MakePadFrame(s, 5, 10000, kBlueC, 10000, 0, 0, 0, r)); // 20003 x 20002 pixels
    EXPECT_FALSE(MakeBandFrame(s, 1, 50000, kBlueC, 0, nullptr, clWhite32, false, r));
    auto dt = Bands({{true, true, kRedC, 30000}});
    EXPECT_FALSE(MakePatternFrame(s, *dt, clWhite32, r));
    // For a 1 x 1 original the limit falls exactly at 5000 x 6000 = 30,000,000 pixels.
    EXPECT_TRUE(FrameSizeAllowed(5000, 6000, 1, 1));
    EXPECT_FALSE(FrameSizeAllowed(5001, 6000, 1, 1));
    EXPECT_TRUE(FrameSizeAllowed(8000, 8000, 8000, 8000)); // no larger than it was
    EXPECT_FALSE(FrameSizeAllowed(65536, 1, 1, 1));
}

// ---------------------------------------------------------------- the cycle on a document

class FrameDoc : public ::testing::Test {
protected:
    // Box is a rectangle object. Its position shows whether objects follow the frame's margins.
    TUndoDoc U{40, 30};
    TImageDraw& D = U.Doc;
    TImgShape* Box = nullptr;

    // SaveUndo records the starting state, so each test measures undo counts against it.
    void SetUp() override {
        D.FSrcBmp = Varied(40, 30);
        D.FSrcBmpChanged = true;
        Box = U.Add(shRectangle, QRect(10, 12, 8, 6));
        D.InitBitmap();
        D.SetChanged(true);
        D.SaveUndo();
    }
};

TEST_F(FrameDoc, RepeatedPreviewsMoveObjectsOnceAndCancelPutsAllBack) {
    const TShown before = U.Shown();
    const int undo = D.UndoCount();
    TFrames f(D);
    f.FFrameType = 0;
    f.FFrameMode = 1;
    f.FrameBegin();
    // Three previews of 5, 8 and 8 move the box by 8 only, from (10, 12) to (18, 20). Each preview
    // replaces the one before instead of stacking on it: the width is 40 + 2 * 8 = 56.
    ASSERT_TRUE(f.FrameDo0(5, kBlueC, 0, 0, 0, 0, false));
    ASSERT_TRUE(f.FrameDo0(8, kBlueC, 0, 0, 0, 0, false));
    ASSERT_TRUE(f.FrameDo0(8, kBlueC, 0, 0, 0, 0, false));
    EXPECT_EQ(Box->SRect().topLeft(), QPoint(18, 20));
    EXPECT_EQ(D.FSrcBmp.Width(), 56);
    EXPECT_EQ(D.Width(), 56);
    EXPECT_EQ(D.FSrcBmp.Pixel(8, 8), Varied(40, 30).Pixel(0, 0));
    // Cancelling restores the visible state and adds no undo step and no action record.
    f.FrameEnd(false);
    EXPECT_EQ(U.Shown(), before);
    EXPECT_EQ(D.UndoCount(), undo);
    EXPECT_EQ(D.FActionDT->ItemCount(), 0);
}

TEST_F(FrameDoc, ApplyIsOneUndoStepWithAnActionRecord) {
    const TShown before = U.Shown();
    const int undo = D.UndoCount();
    TFrames f(D);
    f.FFrameType = 1;
    f.FFrameMode = 2;
    f.FrameBegin();
    // Only the last preview is applied: a width of 6 gives 40 + 12 = 52 and moves the box to (16,
    // 18). The record holds its values: 6, the green colour and 40.
    ASSERT_TRUE(f.FrameDo1(3, kBlueC, 20, QString()));
    ASSERT_TRUE(f.FrameDo1(6, kGreenC, 40, QString()));
    f.FrameEnd(true);
    const TShown framed = U.Shown();
    EXPECT_EQ(D.UndoCount(), undo + 1);
    EXPECT_EQ(D.FSrcBmp.Width(), 52);
    EXPECT_EQ(Box->SRect().topLeft(), QPoint(16, 18));
    ASSERT_EQ(D.FActionDT->ItemCount(), 1);
    const TRow& a = *D.FActionDT->Items(0);
    EXPECT_EQ(RowInt(a, ActionCell::Kind), ActionCell::KindFrame);
    EXPECT_EQ(RowInt(a, ActionCell::UndoIndex), D.UndoIndex());
    const std::vector<int> cells = {2, 2, 6, int(kGreenC), 40};
    // Cell 1 holds 2 for this band frame and 1 for the pad record below; cell 2 holds the mode.
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(RowInt(a, c), cells[size_t(c - 1)]) << c;
    EXPECT_EQ(RowText(a, 6), QString());

    // Undo and Redo move between the states before and after framing as a single step.
    D.Undo();
    EXPECT_EQ(U.Shown(), before);
    D.Redo();
    EXPECT_EQ(U.Shown(), framed);
}

TEST_F(FrameDoc, PadRecordCarriesEveryValue) {
    TFrames f(D);
    f.FFrameMode = 2;
    f.FrameBegin();
    ASSERT_TRUE(f.FrameDo0(2, kBlueC, 3, kGreenC, 1, kRedC, true));
    f.FrameEnd(true);
    ASSERT_EQ(D.FActionDT->ItemCount(), 1);
    const TRow& a = *D.FActionDT->Items(0);
    const std::vector<int> cells = {1, 2, 2, int(kBlueC), 3, int(kGreenC), 1, int(kRedC), -1};
    for (int c = 1; c <= 9; ++c) EXPECT_EQ(RowInt(a, c), cells[size_t(c - 1)]) << c;
}

TEST_F(FrameDoc, RecordsReplayOnALentBitmapAlone) {
    // Record one frame of each kind, then replay each on another picture.
    auto record = [&](auto&& Do) {
        TFrames f(D);
        f.FrameBegin();
        Do(f);
        f.FrameEnd(true);
    };
    record([](TFrames& f) {
        f.FFrameMode = 1;
        f.FrameDo0(4, kBlueC, 0, 0, 0, 0, false);
    });
    record([](TFrames& f) {
        f.FFrameMode = 1;
        f.FrameDo1(6, kGreenC, 0, QString());
    });
    auto dt = Bands({{true, true, kRedC, 2}});
    record([&](TFrames& f) { f.FrameDo2(*dt); });
    TBitmap32 mask(4, 4, clWhite32);
    mask.SetPixel(0, 0, 0xFF000000u);
    record([&](TFrames& f) {
        f.FFrameMaskBmp = mask;
        f.FrameDo3(100, kBlueC);
    });
    ASSERT_EQ(D.FActionDT->ItemCount(), 4);
    // The pattern and edge records carry their band table and mask on the row's Data.
    EXPECT_NE(D.FActionDT->Items(2)->Data(), nullptr);
    EXPECT_NE(D.FActionDT->Items(3)->Data(), nullptr);

    const TShown shown = U.Shown();
    const int undo = D.UndoCount();
    const QPoint boxAt = Box->SRect().topLeft();
    // Replay stacks on the 10 x 8 picture. The pad of 4 gives 18, the band of 6 gives 30 and the
    // pattern of 2 gives 34. The edge keeps the size and paints blue where the mask is dark.
    TBitmap32 t = Solid(10, 8, kRed);
    ASSERT_TRUE(ReplayFrameRecord(D, *D.FActionDT->Items(0), t));
    EXPECT_EQ(t.Width(), 18);
    EXPECT_EQ(t.Pixel(0, 0), kBlue);
    ASSERT_TRUE(ReplayFrameRecord(D, *D.FActionDT->Items(1), t));
    EXPECT_EQ(t.Width(), 30);
    ASSERT_TRUE(ReplayFrameRecord(D, *D.FActionDT->Items(2), t));
    EXPECT_EQ(t.Width(), 34);
    EXPECT_EQ(t.Pixel(0, 15), kRed);
    ASSERT_TRUE(ReplayFrameRecord(D, *D.FActionDT->Items(3), t));
    EXPECT_EQ(t.Width(), 34);
    EXPECT_EQ(t.Pixel(0, 0), kBlue);
    // The document did not change at all.
    EXPECT_EQ(U.Shown(), shown);
    EXPECT_EQ(D.UndoCount(), undo);
    EXPECT_EQ(D.FActionDT->ItemCount(), 4);
    EXPECT_EQ(Box->SRect().topLeft(), boxAt);
    // Replay leaves FCustomBmp unset once it is done.
    EXPECT_EQ(D.FCustomBmp, nullptr);
    // A record of another kind is not replayed.
    TRow effect;
    effect.Init(QStringLiteral("1,1,,,,,,,,,,,,,1"));
    // A row of another kind is refused and the bitmap is left alone.
    EXPECT_FALSE(ReplayFrameRecord(D, effect, t));
}

TEST_F(FrameDoc, RefusedFrameKeepsThePictureAndRecordsNothing) {
    const TShown before = U.Shown();
    TFrames f(D);
    f.FFrameMode = 1;
    f.FrameBegin();
    ASSERT_TRUE(f.FrameDo0(5, kBlueC, 0, 0, 0, 0, false));
    // The refusal restores the state from before FrameBegin, so the earlier 5 px preview is gone
    // too. LastRefusal gives the reason.
    EXPECT_FALSE(f.FrameDo0(60000, kBlueC, 0, 0, 0, 0, false));
    EXPECT_FALSE(f.LastRefusal().isEmpty());
    EXPECT_EQ(U.Shown(), before);
    const int undo = D.UndoCount();
    // After a refusal, applying adds no undo step and no record.
    f.FrameEnd(true);
    EXPECT_EQ(D.UndoCount(), undo);
    EXPECT_EQ(D.FActionDT->ItemCount(), 0);
    EXPECT_EQ(U.Shown(), before);
}

TEST_F(FrameDoc, SelectedPictureObjectIsFramedInstead) {
    // A 3 x 2 picture object is selected. With FFrameSmall set, the frame goes on that object
    // instead of the background.
    TImgShape* pic = U.Add(shSmall, QRect(2, 3, 3, 2));
    U.SelectOnly(pic);
    const TBitmap32 background = D.FSrcBmp;
    TFrames f(D);
    f.FFrameSmall = true;
    f.FFrameMode = 1;
    f.FrameBegin();
    ASSERT_TRUE(f.FrameDo0(2, kBlueC, 0, 0, 0, 0, false));
    auto* small = static_cast<TImgSmall*>(pic);
    // A margin of 2 grows the object's picture to 7 x 6. Its rectangle grows from the same
    // top-left, and Box and the background stay where they were.
    EXPECT_EQ(small->SrcBmp().Width(), 7);
    EXPECT_EQ(pic->SRect(), QRect(2, 3, 7, 6));
    EXPECT_EQ(Box->SRect().topLeft(), QPoint(10, 12));
    f.FrameEnd(false);
    // Cancelling restores the object's picture and rectangle.
    EXPECT_EQ(small->SrcBmp().Width(), 3);
    EXPECT_EQ(pic->SRect(), QRect(2, 3, 3, 2));
    EXPECT_EQ(D.FSrcBmp, background);
    f.FrameBegin();
    ASSERT_TRUE(f.FrameDo0(2, kBlueC, 0, 0, 0, 0, false));
    const int undo = D.UndoCount();
    f.FrameEnd(true);
    EXPECT_EQ(D.UndoCount(), undo + 1);
    EXPECT_EQ(small->SrcBmp().Pixel(0, 0), kBlue);
    EXPECT_EQ(D.FActionDT->ItemCount(), 0); // batch replays whole pictures only
}

} // namespace
