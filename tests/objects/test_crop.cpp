// The crop frame: its label, its handles (middle ones only in free mode on
// sides longer than 20 pixels), both looks and the dimmed background copy.

#include "ObjTestSupport.h"

#include "objects/ImageCrop.h"

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Puts a selected crop frame on a 200 by 150 host and draws its handles onto a mid-grey Layer, so
// tests can check both the handle rectangles and the pixels; the default rate of -1 is free mode.
struct TCropFixture {
    TTestHost Host{200, 150};
    TImgCrop Crop{&Host, 1};
    TBitmap32 Layer{200, 150, 0xFF808080u};
    // The crop rate is set on the host before the handles are computed, and the handles are
    // computed after Select and before they are drawn.
    explicit TCropFixture(QRect Box, float Rate = -1.0f, int Style = 0) {
        Host.FCropRate = Rate;
        Crop.SetSRect(Box);
        Crop.SetStyleId(Style);
        Crop.SetCreating(false);
        Crop.CalcCenterPoint();
        Crop.Select();
        Crop.CalcControlPoints();
        Crop.DrawControlPoint(&Layer);
    }
};

TEST(CropFrame, LabelTexts) {
    const struct {
        int W, H, Index;
        const char* Text;
    } cases[] = {
        {120, 80, -1, "120 \u00D7 80"},  {120, 80, 0, "120 \u00D7 80   W:H"}, {16, 9, 8, "16 \u00D7 9   16:9"},
        {5, 4, 9, "5 \u00D7 4   16:10"}, {5, 4, 1, "5 \u00D7 4   1:1"},       {5, 4, 10, "5 \u00D7 4"},
        {5, 4, -2, "5 \u00D7 4"},
    };
    // Index -1 gives the size alone, and indices 0, 8, 9 and 1 add their ratio after three spaces;
    // the out-of-range indices 10 and -2 fall back to the size alone, and the separator is the
    // multiplication sign U+00D7.
    for (const auto& c : cases) EXPECT_EQ(CropLabelText(c.W, c.H, c.Index), QString::fromUtf8(c.Text)) << c.Index;
}

TEST(CropFrame, MiddleHandlesOnlyOnSidesLongerThanTwenty) {
    const struct {
        int W, H;
        float Rate;
        bool TopBottom, LeftRight;
    } cases[] = {
        {20, 20, -1, false, false}, {21, 20, -1, true, false}, {20, 21, -1, false, true},
        {21, 21, -1, true, true},   {100, 80, 1.5f, false, false}, {100, 80, 0, false, false},
    };
    // Index 0 is empty, 1 to 4 are the 6 by 6 corners, 5 and 6 are the top and bottom middles, and
    // 7 and 8 are the left and right middles; a fixed rate of 1.5 or 0 removes the middles even on
    // a 100 by 80 box.
    for (const auto& c : cases) {
        TCropFixture f(QRect(40, 50, c.W, c.H), c.Rate);
        const auto& r = f.Crop.CtrRect();
        EXPECT_EQ(!r[5].isEmpty(), c.TopBottom) << c.W << "x" << c.H << " rate " << c.Rate;
        EXPECT_EQ(!r[6].isEmpty(), c.TopBottom) << c.W << "x" << c.H;
        EXPECT_EQ(!r[7].isEmpty(), c.LeftRight) << c.W << "x" << c.H;
        EXPECT_EQ(!r[8].isEmpty(), c.LeftRight) << c.W << "x" << c.H;
        EXPECT_TRUE(r[0].isEmpty());
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(r[i].size(), QSize(6, 6)) << i;
    }
}

TEST(CropFrame, HandleRectanglesSitOutsideTheFrame) {
    TCropFixture f(QRect(40, 50, 21, 31));
    const auto& r = f.Crop.CtrRect();
    // Corners sit 6 pixels outside the frame: the left one at 40 - 6 = 34 and the top one at 50 -
    // 6 = 44, while the right and bottom ones start at 40 + 21 = 61 and 50 + 31 = 81.
    EXPECT_EQ(r[1], QRect(34, 44, 6, 6));
    EXPECT_EQ(r[2], QRect(61, 44, 6, 6));
    EXPECT_EQ(r[3], QRect(61, 81, 6, 6));
    EXPECT_EQ(r[4], QRect(34, 81, 6, 6));
    EXPECT_EQ(r[5], QRect(40 + 7, 44, 6, 6)); // (21 - 6) div 2
    EXPECT_EQ(r[6], QRect(47, 81, 6, 6));
    EXPECT_EQ(r[7], QRect(34, 50 + 12, 6, 6)); // (31 - 6) div 2
    EXPECT_EQ(r[8], QRect(61, 62, 6, 6));
    // The handles are hit where they are drawn.
    EXPECT_TRUE(f.Crop.PtInControl(49, 46));
    // The point (49, 46) falls inside r[5], which covers x 47 to 52 and y 44 to 49.
    EXPECT_EQ(f.Crop.CurrentCtrIndex(), 5);
    EXPECT_FALSE(f.Crop.PtInControl(45, 60));
    // Style 0: white handles framed in black.
    EXPECT_EQ(f.Layer.Pixel(36, 46), 0xFFFFFFFFu);
    EXPECT_EQ(f.Layer.Pixel(34, 44), 0xFF000000u);
}

TEST(CropFrame, TheViewScaleMovesHandlesAndLabel) {
    TTestHost host(200, 150);
    host.FScale = 2.0f;
    host.FOffX = 10;
    host.FCropRate = -1;
    TImgCrop crop(&host, 1);
    crop.SetSRect(QRect(10, 20, 15, 12)); // 30 x 24 on screen: all middle handles
    crop.SetCreating(false);
    crop.Select();
    crop.CalcControlPoints();
    TBitmap32 layer(200, 150);
    crop.DrawControlPoint(&layer);
    // Box coordinates are scaled and then offset: left 10 * 2 + 10 = 30 and top 20 * 2 = 40, each
    // minus 6, give 24 and 34.
    EXPECT_EQ(crop.CtrRect()[1], QRect(24, 34, 6, 6));
    EXPECT_FALSE(crop.CtrRect()[5].isEmpty());
    EXPECT_FALSE(crop.CtrRect()[7].isEmpty());
}

TEST(CropFrame, LabelAboveOrInsideTheFrame) {
    const struct {
        int Top, LabelTop;
    } cases[] = {{20, 24}, {21, 4}, {0, 4}, {60, 43}};
    // The label goes 17 pixels above the frame when that leaves at least 4 pixels (21 gives 4, 60
    // gives 43); otherwise it goes 4 pixels inside (20 gives 24, 0 gives 4). Its left edge is 30 +
    // 5 = 35.
    for (const auto& c : cases) {
        TCropFixture f(QRect(30, c.Top, 50, 40));
        const QRect l = f.Crop.LabelRect();
        EXPECT_EQ(l.top(), c.LabelTop) << c.Top;
        EXPECT_EQ(l.left(), 35) << c.Top;
        EXPECT_EQ(l.height(), 14);
        EXPECT_GT(l.width(), 5 + 30) << "the text's width";
        EXPECT_EQ(f.Layer.Pixel(l.left(), l.top()), 0xFFFFFFFFu);
    }
    // A zero-width box has no label rectangle at all.
    TCropFixture empty(QRect(30, 30, 0, 40));
    EXPECT_TRUE(empty.Crop.LabelRect().isNull());
}

TEST(CropFrame, DashedLookOfStyleOne) {
    // Style 1 dashes the edge in runs of 3 starting at the frame's left: x 40 to 42 are black, 43
    // to 45 white, and 46 starts the next black run.
    TCropFixture f(QRect(40, 60, 50, 40), -1, 1);
    // Three black, three white along the top edge.
    EXPECT_EQ(f.Layer.Pixel(40, 60), 0xFF000000u);
    EXPECT_EQ(f.Layer.Pixel(42, 60), 0xFF000000u);
    EXPECT_EQ(f.Layer.Pixel(43, 60), 0xFFFFFFFFu);
    EXPECT_EQ(f.Layer.Pixel(45, 60), 0xFFFFFFFFu);
    EXPECT_EQ(f.Layer.Pixel(46, 60), 0xFF000000u);
    // Black handles.
    EXPECT_EQ(f.Layer.Pixel(36, 56), 0xFF000000u);
    EXPECT_EQ(f.Layer.Pixel(34, 54), 0xFF000000u);
    // Inside untouched.
    EXPECT_EQ(f.Layer.Pixel(60, 80), 0xFF808080u);
}

TEST(CropFrame, StylePreviewFillsPaleYellow) {
    TTestHost host(60, 40);
    TImgCrop crop(&host, 1);
    crop.SetSRect(QRect(10, 10, 30, 20));
    TBitmap32 tile(60, 40, 0xFF000000u);
    // Without Select, Draw fills the box pale yellow; (41, 31) lies just past the bottom-right
    // corner at (40, 30), inside a white corner handle.
    crop.Draw(&tile);
    EXPECT_EQ(tile.Pixel(20, 20), 0xFFFFFFB4u);
    EXPECT_EQ(tile.Pixel(5, 20), 0xFF000000u);
    EXPECT_EQ(tile.Pixel(41, 31), 0xFFFFFFFFu); // a corner handle
}

TEST(CropFrame, DimmedBackgroundHalvesColoursAndFollowsTheBackground) {
    TTestHost host(4, 3);
    host.FBitmap.Clear(0x80FF8040u);
    TImgCrop crop(&host, 1);
    const TBitmap32& dim = crop.AdjustSrcBmp();
    ASSERT_EQ(dim.Width(), 4);
    // The colour channels are halved with truncation (0xFF gives 0x7F) while alpha stays at 0x80,
    // and the copy is rebuilt from the host's current background, so a new 6 by 2 picture gives
    // width 6 and 0x02 halves to 0x01.
    EXPECT_EQ(dim.Pixel(1, 1), 0x807F4020u);
    host.FBitmap = TBitmap32(6, 2, 0xFF020202u);
    EXPECT_EQ(crop.AdjustSrcBmp().Width(), 6);
    EXPECT_EQ(crop.AdjustSrcBmp().Pixel(5, 1), 0xFF010101u);
}

} // namespace
