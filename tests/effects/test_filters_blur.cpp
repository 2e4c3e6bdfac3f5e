#include "support_reference.h"

#include "effects/Filters.h"

#include <gtest/gtest.h>

using namespace varnoti;

namespace {
TColor32 Grey(int v, int a = 255) { return Color32(uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(a)); }
// A picture from rows of grey values (alpha 255 unless given per pixel as a).
TBitmap32 FromRows(std::initializer_list<std::initializer_list<int>> rows) {
    TBitmap32 b(static_cast<int>(rows.begin()->size()), static_cast<int>(rows.size()));
    int y = 0;
    for (const auto& r : rows) {
        int x = 0;
        for (int v : r) b.SetPixel(x++, y, Grey(v));
        ++y;
    }
    return b;
}
} // namespace

TEST(ExpBlur, RadiusZeroOrBelowChangesNothing) {
    for (int r : {0, -1, -1000}) {
        TBitmap32 b = ref::RandomBitmap(13, 7, 2);
        const TBitmap32 before = b;
        ExpBlur(b, r);
        EXPECT_TRUE(b == before) << r;
    }
}

TEST(ExpBlur, TwoPixelsPinned) {
    // radius 3: alpha = round((1 - exp(-2.3 / 4)) * 65536) = 28659.
    // Forward: acc = 32640 * 28659 shr 16 = 14273 -> 111; back: 14273 - 6242 = 8031 -> 62.
    TBitmap32 b(2, 1);
    b.SetPixel(0, 0, 0xFF000000u);
    b.SetPixel(1, 0, 0xFFFFFFFFu);
    ExpBlur(b, 3);
    EXPECT_EQ(b.Pixel(0, 0), Grey(62));
    EXPECT_EQ(b.Pixel(1, 0), Grey(111));
    // The same down a column.
    TBitmap32 c(1, 2);
    c.SetPixel(0, 0, 0xFF000000u);
    c.SetPixel(0, 1, 0xFFFFFFFFu);
    ExpBlur(c, 3);
    EXPECT_EQ(c.Pixel(0, 0), Grey(62));
    EXPECT_EQ(c.Pixel(0, 1), Grey(111));
}

TEST(ExpBlur, BlursAlphaAndKeepsAnEvenPicture) {
    TBitmap32 even(40, 30, 0x80336699u);
    ExpBlur(even, 10);
    EXPECT_TRUE(even == TBitmap32(40, 30, 0x80336699u));
    TBitmap32 b(9, 1, 0xFFFFFFFFu);
    b.SetPixel(4, 0, 0x00FFFFFFu);
    ExpBlur(b, 2);
    EXPECT_GT(b.Pixel(4, 0) >> 24, 0u);
    EXPECT_LT(b.Pixel(3, 0) >> 24, 255u);
}

TEST(Soften, PinnedWindowMeansSkippingTransparent) {
    TBitmap32 b = FromRows({{0, 0, 0}, {0, 255, 0}, {0, 0, 0}});
    b.SetPixel(2, 2, 0x00FFFFFFu); // not counted and not changed
    Soften(b, 1);
    // centre: 8 counted, mean 31: 255 + (31 - 255) div 3 = 181
    EXPECT_EQ(b.Pixel(1, 1), Grey(181));
    // corner (0,0): 4 counted, mean 63 -> 21
    EXPECT_EQ(b.Pixel(0, 0), Grey(21));
    // edge (1,0): 6 counted, mean 42 -> 14
    EXPECT_EQ(b.Pixel(1, 0), Grey(14));
    // edge (1,2): 5 counted (the transparent one left out), mean 51 -> 17
    EXPECT_EQ(b.Pixel(1, 2), Grey(17));
    EXPECT_EQ(b.Pixel(2, 2), 0x00FFFFFFu);
}

TEST(Soften, NarrowPicturesUnchanged) {
    for (auto [w, h] : {std::pair{2, 9}, {9, 2}, {1, 1}, {0, 0}}) {
        TBitmap32 b = ref::RandomBitmap(w, h, 3);
        const TBitmap32 before = b;
        Soften(b, 2);
        EXPECT_TRUE(b == before) << w << "x" << h;
    }
}

TEST(Denoise, KeepsAPixelFarFromTheMeanInEveryChannel) {
    TBitmap32 b = FromRows({{0, 100, 0}});
    Denoise(b, 1, 10);
    EXPECT_EQ(b.Pixel(1, 0), Grey(100)); // mean 33: all three differ by 67
    EXPECT_EQ(b.Pixel(0, 0), Grey(0));   // mean 50
}

TEST(Denoise, ReplacesWhenOneChannelIsClose) {
    TBitmap32 b(3, 1);
    b.SetPixel(0, 0, Color32(30, 0, 0));
    b.SetPixel(1, 0, Color32(30, 100, 100, 77));
    b.SetPixel(2, 0, Color32(30, 0, 0));
    Denoise(b, 1, 10);
    EXPECT_EQ(b.Pixel(1, 0), Color32(30, 33, 33, 77)); // alpha kept
    EXPECT_EQ(b.Pixel(0, 0), Color32(30, 50, 50));
    EXPECT_EQ(b.Pixel(2, 0), Color32(30, 50, 50));
}

TEST(SmoothBitmap, InPlaceRowOrder) {
    // Every channel, alpha included, equal to the grey value.
    TBitmap32 b(4, 3);
    b.SetPixel(3, 1, 0xC8C8C8C8u);
    b.SetPixel(1, 2, 0x64646464u);
    SmoothBitmap(b, 1);
    // (1,1): (0 + 100 + 0 + 0) shr 2 = 25; (2,1): left is the new 25: (0 + 0 + 25 + 200) shr 2 = 56.
    EXPECT_EQ(b.Pixel(1, 1), 0x19191919u);
    EXPECT_EQ(b.Pixel(2, 1), 0x38383838u);
    EXPECT_EQ(b.Pixel(3, 1), 0xC8C8C8C8u); // border untouched
    TBitmap32 c = b;
    SmoothBitmap(c, 0);
    SmoothBitmap(c, -3);
    EXPECT_TRUE(c == b);
}

TEST(Sharpen, PinnedCentreAndOutsideNeighbours) {
    TBitmap32 b(3, 3, 0xFF000000u);
    b.SetPixel(1, 1, Grey(100));
    TBitmap32 odd = b;
    Sharpen(b, 0);
    EXPECT_EQ(b.Pixel(1, 1), Grey(175)); // 28 * 100 / 16
    EXPECT_EQ(b.Pixel(1, 0), Grey(0));   // -200 clamps
    // One row: up, down and every diagonal are outside and use the centre.
    TBitmap32 row = FromRows({{100, 0}});
    TBitmap32 rowOdd = row;
    Sharpen(row, 0);
    // 2800 - 2 * (100 + 0 + 100 + 100) - 4 * 100 = 1800 -> 112
    EXPECT_EQ(row.Pixel(0, 0), Grey(112));
    EXPECT_EQ(row.Pixel(1, 0), Grey(0));
    Sharpen(rowOdd, 1);
    // 2800 - (100 + 0 + 100 + 100) - 2 * 4 * 100 = 1700 -> 106
    EXPECT_EQ(rowOdd.Pixel(0, 0), Grey(106));
    Sharpen(odd, 1);
    EXPECT_EQ(odd.Pixel(1, 1), Grey(175));
}

TEST(Pixelate, LastNarrowBlockIsAveragedToo) {
    TBitmap32 b(10, 3, Grey(10));
    b.SetPixel(9, 0, Grey(0));
    b.SetPixel(9, 1, Grey(30));
    b.SetPixel(9, 2, Grey(90));
    b.SetPixel(8, 1, Grey(200));
    Pixelate(b, 3, false, 0xFF000000u);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(b.Pixel(9, y), Grey(40)) << y;
        EXPECT_EQ(b.Pixel(8, y), Grey((200 + 8 * 10) / 9)) << y;
        EXPECT_EQ(b.Pixel(0, y), Grey(10)) << y;
    }
}

TEST(Pixelate, TransparencyRules) {
    // Block of 2: an opaque 100, a half-transparent 0 over the canvas colour
    // white, a transparent pixel that is not counted but takes the colour.
    TBitmap32 b(3, 1);
    b.SetPixel(0, 0, Grey(100));
    b.SetPixel(1, 0, Grey(0, 128));
    b.SetPixel(2, 0, Grey(0, 0));
    TBitmap32 t = b;
    Pixelate(b, 3, false, 0xFFFFFFFFu);
    // 0 (alpha 128) over white: 255 * 127 / 255 = 127; mean (100 + 127) div 2 = 113.
    EXPECT_EQ(b.Pixel(0, 0), Grey(113));
    EXPECT_EQ(b.Pixel(1, 0), Grey(113, 128));
    EXPECT_EQ(b.Pixel(2, 0), Grey(113, 0));
    // Over the transparent canvas the pixel keeps its own colour: (100 + 0) div 2.
    Pixelate(t, 3, true, 0xFFFFFFFFu);
    EXPECT_EQ(t.Pixel(0, 0), Grey(50));
    // One pixel: nothing.
    TBitmap32 one(1, 1, Grey(0, 10));
    Pixelate(one, 5, false, 0xFFFFFFFFu);
    EXPECT_EQ(one.Pixel(0, 0), Grey(0, 10));
}
