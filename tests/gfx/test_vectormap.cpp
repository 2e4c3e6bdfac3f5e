#include "gfx/VectorMap.h"
#include "support_pixels.h"

#include <gtest/gtest.h>

#include <limits>

using namespace varnoti;
using varnoti::testing::Numbered;

TEST(VectorMap, FixedPointHelpers) {
    EXPECT_EQ(ToFixed(1.0), 65536);
    EXPECT_EQ(ToFixed(-0.5), -32768);
    EXPECT_EQ(ToFixed(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(ToFixed(1e300), INT32_MAX);
    EXPECT_EQ(FixedMul(3 * FixedOne, FixedOne / 2), 3 * FixedOne / 2);
    EXPECT_EQ(FixedMul(-FixedOne, FixedOne / 4), -FixedOne / 4);
    EXPECT_EQ(FixedMul(INT32_MAX, INT32_MAX), INT32_MAX);
    EXPECT_DOUBLE_EQ(FromFixed(98304), 1.5);
}

TEST(VectorMap, CellsInterpolationAndMerge) {
    TVectorMap m(3, 2);
    m.Vector(1, 0) = {FixedOne, -FixedOne};
    EXPECT_EQ(m.VectorS(1, 0), (TFixedVector{FixedOne, -FixedOne}));
    EXPECT_EQ(m.VectorS(-1, 0), TFixedVector{});
    m.SetVectorS(5, 5, {1, 1});  // ignored
    EXPECT_EQ(m.FloatVector(1, 0), QPointF(1, -1));
    // Half way between cell 0 and cell 1 on row 0.
    EXPECT_EQ(m.FixedVectorX(FixedOne / 2, 0), (TFixedVector{FixedOne / 2, -FixedOne / 2}));
    // A quarter down toward row 1 (zero there).
    EXPECT_EQ(m.FixedVectorX(FixedOne, FixedOne / 4), (TFixedVector{3 * FixedOne / 4, -3 * FixedOne / 4}));
    // Outside: the nearest edge cell.
    EXPECT_EQ(m.FixedVectorX(FixedOne, -10 * FixedOne), (TFixedVector{FixedOne, -FixedOne}));
    EXPECT_NEAR(m.FloatVectorF(0.5, 0).x(), 0.5, 1e-9);

    TVectorMap small(2, 2);
    small.Vector(0, 0) = {7, 7};
    small.Vector(1, 1) = {9, 9};
    m.Merge(2, 1, small, small.BoundsRect());  // only (0,0) of small fits, at (2,1)
    EXPECT_EQ(m.Vector(2, 1), (TFixedVector{7, 7}));
    m.Merge(-1, -1, small, small.BoundsRect());  // (1,1) lands at (0,0)
    EXPECT_EQ(m.Vector(0, 0), (TFixedVector{9, 9}));
    m.Clear();
    EXPECT_EQ(m.Vector(2, 1), TFixedVector{});
    TVectorMap e(-2, 4);
    EXPECT_TRUE(e.Empty());
    EXPECT_EQ(e.FixedVectorX(0, 0), TFixedVector{});
}

TEST(Remap, ZeroFieldCopiesAndWholeShiftsMove) {
    const TBitmap32 src = Numbered(4, 3);
    TVectorMap m(4, 3);
    TBitmap32 dst(4, 3, 0);
    Remap(dst, src, m, dst.BoundsRect());
    EXPECT_EQ(dst, src);
    // Every cell points one pixel to the right: the last column repeats the edge.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) m.Vector(x, y) = {FixedOne, 0};
    Remap(dst, src, m, dst.BoundsRect());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.Pixel(x, y), src.Pixel(x + 1, y));
        EXPECT_EQ(dst.Pixel(3, y), src.Pixel(3, y));
    }
}

TEST(Remap, HalfPixelShiftAveragesAndClipLimits) {
    TBitmap32 src(2, 1);
    src.SetPixel(0, 0, 0xFF000000u);
    src.SetPixel(1, 0, 0xFFFFFFFFu);
    TVectorMap m(2, 1);
    m.Vector(0, 0) = {FixedOne / 2, 0};
    TBitmap32 dst(2, 1, 0x12345678u);
    Remap(dst, src, m, QRect(0, 0, 1, 1));
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF808080u);  // 127.5 rounds up
    EXPECT_EQ(dst.Pixel(1, 0), 0x12345678u);  // outside the clip
    // Huge vectors clamp to the edge instead of overflowing.
    m.Vector(0, 0) = {INT32_MAX, INT32_MIN};
    Remap(dst, src, m, dst.BoundsRect());
    EXPECT_EQ(dst.Pixel(0, 0), 0xFFFFFFFFu);
    TBitmap32 empty;
    Remap(empty, src, m, QRect(0, 0, 5, 5));
    Remap(dst, empty, m, QRect(0, 0, 5, 5));
    Remap(dst, src, TVectorMap(), QRect(0, 0, 5, 5));
    // Remapping a bitmap onto itself reads the old pixels.
    TBitmap32 self = src;
    TVectorMap shift(2, 1);
    shift.Vector(0, 0) = {FixedOne, 0};
    Remap(self, self, shift, self.BoundsRect());
    EXPECT_EQ(self.Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(self.Pixel(1, 0), 0xFFFFFFFFu);
}
