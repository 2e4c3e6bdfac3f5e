/*
 * Checks the fixed bitmaps a TControlGlyphs hands out by reference. These are square glyphs with a
 * one-pixel black border round a flat fill, round and diamond glyphs with transparent corners and
 * a dark rim, two arrow glyphs where one is the other transposed, and an 8 by 8 two-colour hatch
 * from BrushBitmap. Each test builds its own TControlGlyphs, and the parameterised suites pair
 * each enum value with its expected size and fill.
 */
#include "document/ControlGlyphs.h"

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// One row per square glyph: the enum value, the expected edge length in pixels and the exact fill.
struct SquareCase {
    TCtrGlyph glyph;
    int size;
    TColor32 fill;
};

class SquareGlyphs : public ::testing::TestWithParam<SquareCase> {};

TEST_P(SquareGlyphs, SizeFillAndOneBlackBorder) {
    const TControlGlyphs glyphs;
    const SquareCase c = GetParam();
    const TBitmap32& b = glyphs.Glyph(c.glyph);
    ASSERT_EQ(b.Width(), c.size);
    ASSERT_EQ(b.Height(), c.size);
    for (int y = 0; y < c.size; ++y) {
        for (int x = 0; x < c.size; ++x) {
            // The border is the outermost one-pixel ring, and every pixel inside must equal the
            // fill exactly, so the squares carry no anti-aliasing.
            const bool border = x == 0 || y == 0 || x == c.size - 1 || y == c.size - 1;
            EXPECT_EQ(b.Pixel(x, y), border ? clBlack32 : c.fill) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, SquareGlyphs,
                         ::testing::Values(SquareCase{TCtrGlyph::Y, 7, 0xFFFFFF00u},
                                           SquareCase{TCtrGlyph::G, 7, 0xFF00FF00u},
                                           SquareCase{TCtrGlyph::B, 7, 0xFF87CEEBu},
                                           SquareCase{TCtrGlyph::W, 6, 0xFFFFFFFFu}));

struct RoundCase {
    TCtrGlyph glyph;
    int size;
    TColor32 fill;
};

class RoundGlyphs : public ::testing::TestWithParam<RoundCase> {};

// Discs and the diamond: the fill in the middle, a dark rim on the axes,
// transparent corners, and a shape symmetric up to the rasteriser's small
// anti-aliasing differences.
TEST_P(RoundGlyphs, FillRimTransparentCornersSymmetry) {
    const TControlGlyphs glyphs;
    const RoundCase c = GetParam();
    const TBitmap32& b = glyphs.Glyph(c.glyph);
    ASSERT_EQ(b.Width(), c.size);
    ASSERT_EQ(b.Height(), c.size);
    // m is the centre pixel: 3 for size 7, 4 for size 9.
    const int m = c.size / 2;
    EXPECT_EQ(b.Pixel(m, m), c.fill);
    EXPECT_EQ(AlphaComponent(b.Pixel(0, 0)), 0);
    EXPECT_EQ(AlphaComponent(b.Pixel(c.size - 1, 0)), 0);
    EXPECT_EQ(AlphaComponent(b.Pixel(0, c.size - 1)), 0);
    EXPECT_EQ(AlphaComponent(b.Pixel(c.size - 1, c.size - 1)), 0);
    // The rim crosses each axis at the edge: mostly opaque and dark.
    for (auto [x, y] : {std::pair{m, 0}, std::pair{0, m}, std::pair{m, c.size - 1}, std::pair{c.size - 1, m}}) {
        const TColor32 p = b.Pixel(x, y);
        EXPECT_GE(AlphaComponent(p), 128) << x << "," << y;
        EXPECT_LE(RedComponent(p) + GreenComponent(p) + BlueComponent(p), 3 * 110) << x << "," << y;
    }
    for (int y = 0; y < c.size; ++y) {
        for (int x = 0; x < c.size; ++x) {
            // Alpha may differ by up to 8 from the pixel mirrored across the vertical axis and
            // from the one mirrored across the horizontal axis.
            EXPECT_NEAR(AlphaComponent(b.Pixel(x, y)), AlphaComponent(b.Pixel(c.size - 1 - x, y)), 8);
            EXPECT_NEAR(AlphaComponent(b.Pixel(x, y)), AlphaComponent(b.Pixel(x, c.size - 1 - y)), 8);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, RoundGlyphs,
                         ::testing::Values(RoundCase{TCtrGlyph::W2, 7, 0xFFFFFFFFu},
                                           RoundCase{TCtrGlyph::Y2, 7, 0xFFFFFF00u},
                                           RoundCase{TCtrGlyph::G2, 7, 0xFF00FF00u},
                                           RoundCase{TCtrGlyph::Y3, 9, 0xFFFFFF00u}));

TEST(ControlGlyphs, DiamondCornersTouchEdgeMidpointsOnly) {
    const TControlGlyphs glyphs;
    const TBitmap32& d = glyphs.Glyph(TCtrGlyph::Y3);
    // Off the diamond (near the corners of the square) nothing is painted,
    // unlike a disc of the same size.
    EXPECT_EQ(AlphaComponent(d.Pixel(1, 1)), 0);
    EXPECT_EQ(AlphaComponent(d.Pixel(7, 7)), 0);
    EXPECT_GT(AlphaComponent(d.Pixel(4, 0)), 0);
    EXPECT_GT(AlphaComponent(d.Pixel(8, 4)), 0);
}

TEST(ControlGlyphs, ArrowsAreBlueOnTransparentAndTurnedCopies) {
    const TControlGlyphs glyphs;
    const TBitmap32& h = glyphs.Glyph(TCtrGlyph::AH);
    const TBitmap32& v = glyphs.Glyph(TCtrGlyph::AV);
    ASSERT_EQ(h.Width(), 15);
    ASSERT_EQ(h.Height(), 7);
    ASSERT_EQ(v.Width(), 7);
    ASSERT_EQ(v.Height(), 15);
    int painted = 0;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 15; ++x) {
            const TColor32 p = h.Pixel(x, y);
            EXPECT_TRUE(p == 0xFF0000FFu || AlphaComponent(p) == 0) << x << "," << y;
            painted += p == 0xFF0000FFu;
            // Every pixel is exact blue or fully transparent, and the 7 by 15 glyph read at (y, x)
            // matches the 15 by 7 one at (x, y), a transpose.
            EXPECT_EQ(v.Pixel(y, x), p) << x << "," << y;
        }
    }
    // The shaft runs the whole length through the middle row; the heads are
    // wide at the tips' inner side and the middle stays thin.
    for (int x = 0; x < 15; ++x) EXPECT_EQ(h.Pixel(x, 3), 0xFF0000FFu);
    // (3,0) and (11,6) lie on the top and bottom rows near either end, while (7,2), in the middle
    // column just above the shaft, stays empty.
    EXPECT_EQ(h.Pixel(3, 0), 0xFF0000FFu);
    EXPECT_EQ(h.Pixel(11, 6), 0xFF0000FFu);
    EXPECT_EQ(AlphaComponent(h.Pixel(7, 2)), 0);
    EXPECT_EQ(AlphaComponent(h.Pixel(0, 0)), 0);
    // More than 15 painted pixels means the heads add pixels beyond the 15-pixel shaft.
    EXPECT_GT(painted, 15);
}

TEST(ControlGlyphs, HatchIsEightByEightBlackWhiteDiagonal) {
    const TControlGlyphs glyphs;
    const TBitmap32& h = glyphs.BrushBitmap();
    ASSERT_EQ(h.Width(), 8);
    ASSERT_EQ(h.Height(), 8);
    int black = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const TColor32 p = h.Pixel(x, y);
            ASSERT_TRUE(p == clBlack32 || p == clWhite32);
            black += p == clBlack32;
            // Constant along the anti-diagonal: a diagonal hatch.
            EXPECT_EQ(p, h.Pixel((x + 1) % 8, (y + 7) % 8));
        }
    }
    EXPECT_EQ(black, 32);
}

} // namespace
