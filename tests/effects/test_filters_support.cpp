/*
 * Checks the support routines the effects build on. StretchBitmap is checked for box-averaging
 * when shrinking, linear interpolation when growing, and its handling of same-size, in-place,
 * empty and oversized requests. The tests also cover the alpha transfer helpers,
 * DrawShadedBorder's darkened rings and TileTexture's plain and corner-aware tiling. Each test
 * builds small bitmaps with known pixels and compares exact values.
 */
#include "support_reference.h"

#include "effects/Filters.h"

#include <gtest/gtest.h>

using namespace varnoti;

namespace {
TColor32 Grey(int v, int a = 255) { return Color32(uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(a)); }
int Red(TColor32 c) { return static_cast<int>((c >> 16) & 0xFF); }
} // namespace

TEST(StretchBitmap, ShrinkAveragesBoxes) {
    TBitmap32 s(4, 2);
    const int v[2][4] = {{0, 100, 10, 10}, {50, 150, 30, 50}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) s.SetPixel(x, y, Grey(v[y][x], 255 - x));
    TBitmap32 d;
    // Each output pixel averages a 2x2 box: (0 + 100 + 50 + 150) / 4 = 75 and (10 + 10 + 30 + 50)
    // / 4 = 25.
    StretchBitmap(s, d, 2, 1);
    ASSERT_EQ(d.Width(), 2);
    ASSERT_EQ(d.Height(), 1);
    EXPECT_EQ(Red(d.Pixel(0, 0)), 75);
    EXPECT_EQ(Red(d.Pixel(1, 0)), 25);
    EXPECT_EQ(d.Pixel(0, 0) >> 24, 254u); // alpha averaged too: (255 + 254) / 2 = 254.5 to even
}

TEST(StretchBitmap, GrowInterpolatesLinearly) {
    TBitmap32 s(2, 1);
    s.SetPixel(0, 0, Grey(0));
    s.SetPixel(1, 0, Grey(200));
    TBitmap32 d;
    // The end pixels keep the source values, and the inner two fall at a quarter and three
    // quarters of 0..200. A single source row makes every output row the same.
    StretchBitmap(s, d, 4, 3);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(d.Pixel(0, y), Grey(0));
        EXPECT_EQ(d.Pixel(1, y), Grey(50));
        EXPECT_EQ(d.Pixel(2, y), Grey(150));
        EXPECT_EQ(d.Pixel(3, y), Grey(200));
    }
}

TEST(StretchBitmap, EvenColourStaysAndInPlaceWorks) {
    for (auto [w, h] : {std::pair{1, 1}, {7, 3}, {50, 2}, {3, 90}}) {
        TBitmap32 s(13, 17, 0x80123456u);
        // The source is also the destination, so resizing in place must work. A uniform colour,
        // alpha included, must survive every size.
        StretchBitmap(s, s, w, h);
        EXPECT_TRUE(s == TBitmap32(w, h, 0x80123456u)) << w << "x" << h;
    }
    TBitmap32 same = ref::RandomBitmap(9, 4, 1);
    TBitmap32 d;
    StretchBitmap(same, d, 9, 4);
    EXPECT_TRUE(d == same);
}

TEST(StretchBitmap, EmptyAndInvalidSizes) {
    TBitmap32 d(3, 3, 1);
    // An empty source gives a w x h bitmap of zeros, replacing the old 3x3 contents.
    StretchBitmap(TBitmap32(), d, 4, 2);
    EXPECT_TRUE(d == TBitmap32(4, 2, 0));
    StretchBitmap(TBitmap32(2, 2, 5), d, 0, 7);
    EXPECT_TRUE(d.Empty());
    StretchBitmap(TBitmap32(2, 2, 5), d, -1, -1);
    EXPECT_TRUE(d.Empty());
    // A size of 0, a negative size, or 2^20 by 2^20 pixels each leave the destination empty
    // instead of allocating.
    StretchBitmap(TBitmap32(2, 2, 5), d, 1 << 20, 1 << 20);
    EXPECT_TRUE(d.Empty());
}

TEST(AlphaTransfers, SetRGBKeepAlphaCopyAndMultiply) {
    TBitmap32 src(3, 2);
    for (int i = 0; i < 6; ++i) src.Bits()[i] = Color32(1, 2, 3, uint8_t(i * 50));
    TBitmap32 d;
    // The destination takes the source's size and alpha, with RGB from the given colour.
    SetRGBKeepAlpha(d, src, 0xFFAABBCCu);
    ASSERT_EQ(d.Width(), 3);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.Bits()[i], Color32(0xAA, 0xBB, 0xCC, uint8_t(i * 50)));

    TBitmap32 c(3, 2, 0xFF102030u);
    // The rectangle is clipped to row 0, columns 1 and 2. Those pixels take source alpha 50 (0x32)
    // and 100 (0x64), and the rest keep 0xFF.
    CopyAlphaInRect(c, src, QRect(1, 0, 5, 1)); // clipped to the bitmaps
    EXPECT_EQ(c.Pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(c.Pixel(1, 0), 0x32102030u);
    EXPECT_EQ(c.Pixel(2, 0), 0x64102030u);
    EXPECT_EQ(c.Pixel(1, 1), 0xFF102030u);

    TBitmap32 m(2, 1, 0x80102030u);
    TBitmap32 ms(2, 1);
    ms.SetPixel(0, 0, 0x80000000u);
    ms.SetPixel(1, 0, 0xFF000000u);
    MultiplyAlphaInRect(m, ms, QRect(0, 0, 2, 1));
    // Source alpha 255 leaves the 0x80 unchanged.
    EXPECT_EQ(m.Pixel(0, 0), 0x40102030u); // 128 * 128 / 255 = 64.25
    EXPECT_EQ(m.Pixel(1, 0), 0x80102030u);
}

TEST(AlphaTransfers, IntensityToAlphaMasked) {
    TBitmap32 mask(2, 1, Color32(200, 100, 50)); // intensity 119
    TBitmap32 a(2, 1, 0xFF000000u);
    a.SetPixel(1, 0, 0x00000000u);
    TBitmap32 b = a;
    // With the flag false, the alpha-0 pixel stays 0; with true it also takes the mask's 119.
    IntensityToAlphaMasked(a, mask, false);
    EXPECT_EQ(a.Pixel(0, 0) >> 24, 119u);
    EXPECT_EQ(a.Pixel(1, 0) >> 24, 0u);
    IntensityToAlphaMasked(b, mask, true);
    EXPECT_EQ(b.Pixel(1, 0) >> 24, 119u);
}

TEST(DrawShadedBorder, RingsDarkenInward) {
    const TColor32 band = Color32(200, 100, 50); // lightness 125
    TBitmap32 b(20, 20, band);
    // Ring lightness is lowered in steps of 20 per ring inward. The rings sit at insets 2, 3 and 4
    // from each side, while insets 0, 1 and 5 onward keep the band colour.
    DrawShadedBorder(b, QRect(0, 0, 20, 20), 5, 3);
    // s = 125 div 6 = 20: rings at insets 2, 3, 4 with lightness 105, 85, 65.
    auto lightness = [&](int x, int y) {
        const TColor32 c = b.Pixel(x, y);
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, bl = c & 0xFF;
        return (std::max({r, g, bl}) + std::min({r, g, bl})) / 2;
    };
    EXPECT_EQ(b.Pixel(1, 10), band);
    EXPECT_NEAR(lightness(2, 10), 105, 1);
    EXPECT_NEAR(lightness(10, 3), 85, 1);
    EXPECT_NEAR(lightness(15, 10), 65, 1);
    EXPECT_NEAR(lightness(10, 17), 105, 1);
    EXPECT_EQ(b.Pixel(5, 10), band);
    EXPECT_EQ(b.Pixel(10, 10), band);
    // Same hue: red stays the largest channel, blue the smallest.
    const TColor32 ring = b.Pixel(2, 10);
    EXPECT_GT((ring >> 16) & 0xFF, (ring >> 8) & 0xFF);
    EXPECT_GT((ring >> 8) & 0xFF, ring & 0xFF);
}

TEST(TileTexture, TilesFromTheTopLeftClipped) {
    TBitmap32 pic(3, 2);
    for (int i = 0; i < 6; ++i) pic.Bits()[i] = Color32(uint8_t(i * 40), 0, 0);
    TBitmap32 b(10, 10, 0xFF0000FFu);
    const QRect r(1, 2, 8, 5);
    TileTexture(pic, b, r, false);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Tiling starts at r's top-left (1,2), so pixel (x,y) takes pic((x-1) mod 3, (y-2) mod
            // 2). Pixels outside r stay blue.
            const TColor32 want = r.contains(x, y) ? pic.Pixel((x - 1) % 3, (y - 2) % 2) : 0xFF0000FFu;
            ASSERT_EQ(b.Pixel(x, y), want) << x << "," << y;
        }
}

TEST(TileTexture, CornerAwareCoversTheBandOnly) {
    TBitmap32 pic(4, 4, 0xFF00FF00u);
    TBitmap32 b(30, 30, 0xFF000000u);
    const QRect r(2, 3, 24, 20);
    TileTexture(pic, b, r, true);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // Only a band 4 pixels wide, here the picture's side, inside r is covered; r's
            // interior and the outside stay black.
            const bool inBand = r.contains(x, y) && !r.adjusted(4, 4, -4, -4).contains(x, y);
            ASSERT_EQ(b.Pixel(x, y), inBand ? 0xFF00FF00u : 0xFF000000u) << x << "," << y;
        }
}
