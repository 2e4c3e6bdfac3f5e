// The liquify engine: brush profile, stamps, the smoothed push and
// re-rendering only the touched rectangle.

#include "objects/ImageWarping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace varnoti;

namespace {

// A picture whose colours change in both directions (no two neighbours
// alike), so any displacement shows.
TBitmap32 Pattern(int W, int H) {
    TBitmap32 b(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            b.SetPixel(x, y, 0xFF000000u | (uint32_t((x * 37 + y * 11) & 255) << 16) |
                                 (uint32_t((x * 5 + y * 53) & 255) << 8) | uint32_t((x * y) & 255));
    return b;
}

int MaxChannelDiff(TColor32 a, TColor32 b) {
    int m = 0;
    for (int s = 0; s < 32; s += 8) m = std::max(m, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
    return m;
}

// One stroke: press at the first point, then moves through the rest.
void Stroke(TImgWarping& W, TShiftState Shift, std::initializer_list<QPoint> Points) {
    bool first = true;
    for (QPoint p : Points) {
        if (first) W.MouseDown(Shift, p.x(), p.y());
        W.MouseMove(Shift, p.x(), p.y());
        first = false;
    }
}

} // namespace

TEST(GenericBrush, WeightFollowsTheProfile) {
    TGenericBrush b;
    b.SetPressure(0.5f);
    b.SetFeather(0.12f);
    struct Case {
        float X, Y;
        double Expected;
    };
    // (1 - r) * min(1, (1 - r) / 0.12) * pressure.
    const Case cases[] = {
        {0, 0, 0.5}, {0.5f, 0, 0.25}, {0, -0.5f, 0.25}, {0.6f, 0.8f, 0.0}, {0.95f, 0, 0.05 * (0.05 / 0.12) * 0.5},
        {1.5f, 0, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(b.Weight(c.X, c.Y), c.Expected, 1e-5) << c.X << "," << c.Y;
}

TEST(GenericBrush, SettersLimitTheirValues) {
    TGenericBrush b;
    EXPECT_FLOAT_EQ(b.Pressure(), 1.0f);
    b.SetPressure(2.0f);
    EXPECT_FLOAT_EQ(b.Pressure(), 1.0f);
    b.SetPressure(-1.0f);
    EXPECT_FLOAT_EQ(b.Pressure(), 0.0f);
    b.SetPinch(3.0f);
    EXPECT_FLOAT_EQ(b.Pinch(), 1.0f);
    b.SetPinch(-3.0f);
    EXPECT_FLOAT_EQ(b.Pinch(), -1.0f);
    b.SetFeather(std::nanf(""));
    EXPECT_FLOAT_EQ(b.Feather(), 0.0f);
    // Pinch -1 keeps only the very centre; pinch 1 the whole disc.
    b.SetPressure(1.0f);
    EXPECT_FLOAT_EQ(b.Weight(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(b.Weight(0.5f, 0), 0.0f);
    b.SetPinch(1.0f);
    EXPECT_FLOAT_EQ(b.Weight(0.5f, 0), 1.0f);
}

TEST(Warping, PressureZeroLeavesThePictureUntouched) {
    for (TBrushTool tool : {btWarp, btZoom, btTwirl, btFlower}) {
        const TBitmap32 pic = Pattern(60, 50);
        TBitmap32 dst = pic;
        TImgWarping w(pic, tool, dst);
        w.UpdateBrush(30, 0);
        Stroke(w, ssLeft, {{20, 20}, {30, 22}, {40, 30}, {40, 30}});
        EXPECT_FALSE(w.DstRect().isEmpty()) << tool;
        EXPECT_TRUE(dst == pic) << "tool " << tool;
    }
}

TEST(Warping, ButtonsOtherThanLeftAndRightDoNothing) {
    const TBitmap32 pic = Pattern(40, 40);
    TBitmap32 dst = pic;
    TImgWarping w(pic, btTwirl, dst);
    w.UpdateBrush(20, 100);
    Stroke(w, ssMiddle, {{20, 20}, {22, 20}});
    Stroke(w, ssShift | ssCtrl, {{20, 20}, {22, 20}});
    EXPECT_TRUE(dst == pic);
    EXPECT_TRUE(w.SampleClipRect.isEmpty());
}

TEST(Warping, TwirlTurnsEqualAmountsBothWays) {
    // Mirror-symmetric about the row line between rows 19 and 20: the right
    // button must give the left button's result mirrored.
    TBitmap32 pic(41, 40);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 41; ++x) {
            const TColor32 c = 0xFF000000u | uint32_t((x * 29 + y * 7) & 255) << 16 | uint32_t((x * 3 + y * 41) & 255);
            pic.SetPixel(x, y, c);
            pic.SetPixel(x, 39 - y, c);
        }
    TBitmap32 left = pic, right = pic;
    TImgWarping wl(pic, btTwirl, left), wr(pic, btTwirl, right);
    wl.UpdateBrush(20, 100);
    wr.UpdateBrush(20, 100);
    for (int i = 0; i < 3; ++i) {
        Stroke(wl, ssLeft, {{20, 20}});
        Stroke(wr, ssRight, {{20, 20}});
    }
    EXPECT_FALSE(left == pic);
    int worst = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 41; ++x) worst = std::max(worst, MaxChannelDiff(left.Pixel(x, y), right.Pixel(x, 39 - y)));
    // Sampling rounds toward minus infinity, so mirrored positions may
    // differ by a rounding step.
    EXPECT_LE(worst, 3);
    // And the two are really different turns.
    int differ = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 41; ++x) differ += MaxChannelDiff(left.Pixel(x, y), right.Pixel(x, y)) > 8;
    EXPECT_GT(differ, 20);
}

TEST(Warping, RepeatedZoomKeepsMagnifying) {
    const TBitmap32 pic = Pattern(60, 60);
    TBitmap32 dst = pic;
    TImgWarping w(pic, btZoom, dst);
    w.UpdateBrush(40, 100);
    auto spread = [&] {
        // Length of the displacement a little off the centre.
        const QPointF v = w.Remapper.FloatVector(38, 30);
        return std::hypot(v.x(), v.y());
    };
    Stroke(w, ssLeft, {{30, 30}});
    const double one = spread();
    const TBitmap32 afterOne = dst;
    w.MouseMove(ssLeft, 30, 30);
    const double two = spread();
    EXPECT_GT(one, 0.1);
    EXPECT_GT(two, one * 1.5);
    EXPECT_FALSE(dst == afterOne);
    // The left button magnifies: the field points toward the centre.
    EXPECT_LT(w.Remapper.FloatVector(38, 30).x(), 0);
}

TEST(Warping, WarpPushIsSmoothedOverEvents) {
    const TBitmap32 pic = Pattern(100, 60);
    TBitmap32 dst = pic;
    TImgWarping w(pic, btWarp, dst);
    w.UpdateBrush(20, 100);
    w.MouseDown(ssLeft, 30, 30);
    w.MouseMove(ssLeft, 40, 30);
    // Half of the travel of 10 pixels (to the left of the brush: the field
    // points back to where the pixels came from).
    EXPECT_EQ(w.LastDelta.X, -5 * 65536);
    EXPECT_EQ(w.LastDelta.Y, 0);
    w.MouseMove(ssLeft, 40, 30);
    EXPECT_EQ(w.LastDelta.X, -5 * 32768);
    w.MouseMove(ssLeft, 36, 26);
    // (4 * 65536 - 163840) / 2 and (4 * 65536) / 2: negative sums are
    // never shifted.
    EXPECT_EQ(w.LastDelta.X, (4 * 65536 - 163840) / 2);
    EXPECT_EQ(w.LastDelta.Y, 2 * 65536);
    // The push moved the picture's content to the right under the brush.
    EXPECT_FALSE(dst == pic);
}

TEST(Warping, RendersOnlyTheTouchedRectangle) {
    const TBitmap32 pic = Pattern(80, 60);
    TBitmap32 dst(80, 60, 0xFF00FF00u); // a marker colour the engine never renders
    TImgWarping w(pic, btTwirl, dst);
    w.UpdateBrush(16, 100);
    Stroke(w, ssLeft, {{20, 20}, {30, 25}});
    const QRect last(30 - 8, 25 - 8, 16, 16);
    EXPECT_EQ(w.DstRect(), last);
    EXPECT_EQ(w.SampleClipRect, QRect(12, 12, 16, 16).united(last));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            if (!w.SampleClipRect.contains(x, y)) {
                ASSERT_EQ(dst.Pixel(x, y), 0xFF00FF00u) << x << "," << y;
            }
    EXPECT_NE(dst.Pixel(30, 25), 0xFF00FF00u);
}

TEST(Warping, StrokesOutsideTinyPicturesAndEmptyBrushesAreSafe) {
    struct Case {
        int W, H, Size;
        QPoint At;
    };
    const Case cases[] = {
        {1, 1, 20, {0, 0}},      {1, 1, 20, {500, -500}}, {50, 40, 0, {20, 20}}, {50, 40, 30, {-200, 20}},
        {50, 40, 30, {20, 5000}}, {50, 40, 5000, {20, 20}}, {50, 40, 1, {49, 39}},
    };
    for (TBrushTool tool : {btWarp, btZoom, btTwirl, btFlower})
        for (const Case& c : cases) {
            const TBitmap32 pic = Pattern(c.W, c.H);
            TBitmap32 dst = pic;
            TImgWarping w(pic, tool, dst);
            w.UpdateBrush(c.Size, 100);
            Stroke(w, ssLeft, {c.At, c.At + QPoint(3, 2), c.At + QPoint(-7, 4)});
            EXPECT_LE(w.BrushSize(), TImgWarping::MaxBrushSize);
            const bool outside = !QRect(c.At - QPoint(c.Size, c.Size), QSize(3 * c.Size, 3 * c.Size)).intersects(pic.BoundsRect());
            if (c.Size == 0 || outside) {
                EXPECT_TRUE(dst == pic) << tool << " " << c.W << " " << c.Size;
            }
            if (outside) {
                EXPECT_TRUE(w.DstRect().isEmpty());
            }
        }
}
