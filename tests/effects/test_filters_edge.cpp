/*
 * Pins the edge and alpha-shaping filters to exact pixel values: each test fills a TBitmap32 with
 * one colour, runs one filter and reads back alpha or red at chosen points, with the arithmetic
 * behind each expected number written beside it. The cone, vignette and glow tests also check how
 * the computed alpha is combined with the pixel's own, and that the colour channels are left
 * alone. The FadeEdges and BevelEdges tests check how the requested width is clamped. The
 * TearEdges tests check the cleared, halved and untouched profile from each torn side, and that
 * narrow bitmaps with any depth finish holding only those values.
 */
#include "support_reference.h"

#include "effects/Filters.h"
#include "effects/Parallel.h"

#include <gtest/gtest.h>

using namespace varnoti;

namespace {
// Reads the top byte, which these tests treat as alpha; Red below reads bits 16 to 23.
int Alpha(const TBitmap32& b, int x, int y) { return static_cast<int>(b.Pixel(x, y) >> 24); }
int Red(const TBitmap32& b, int x, int y) { return static_cast<int>((b.Pixel(x, y) >> 16) & 0xFF); }
} // namespace

TEST(ApplyConeAlpha, PinnedAndPlacedByTheDabRectangle) {
    // c = 5.5, centre (5.5, 5.5); alpha = round(peak / c * (c - f)).
    struct TCase {
        QRect Dab;
        int W, Peak, X, Y, Want;
    };
    // W is the side of the bitmap, which stands for the part of Dab it covers. Worked case: at
    // (5,5), f = sqrt(0.5² + 0.5²) = 0.707, so alpha = round(255 / 5.5 * 4.793) = 222. With peak
    // 1000 the same point gives 871, which clamps to 255. At (1,5), f = sqrt(4.5² + 0.5²) = 4.528,
    // giving 1000 / 5.5 * 0.972 = 176.7, so 177.
    const TCase cases[] = {
        {QRect(0, 0, 11, 11), 11, 255, 5, 5, 222},  // f = 0.707
        {QRect(0, 0, 11, 11), 11, 255, 4, 5, 182},  // f = 1.581
        {QRect(0, 0, 11, 11), 11, 255, 1, 5, 45},   // f = 4.528
        {QRect(0, 0, 11, 11), 11, 255, 0, 5, 0},    // f = 5.52 > c
        {QRect(0, 0, 11, 11), 11, 255, 0, 0, 0},
        {QRect(20, 20, 11, 11), 11, 255, 5, 5, 222}, // the bitmap is the dab's part
        {QRect(-3, -3, 11, 11), 8, 255, 2, 2, 222},  // clipped dab: pixel (x, y) stands at (x, y)
        {QRect(0, 0, 11, 11), 11, 1000, 5, 5, 255},  // flat top
        {QRect(0, 0, 11, 11), 11, 1000, 1, 5, 177},
    };
    for (const TCase& c : cases) {
        TBitmap32 b(c.W, c.W, 0xFF102030u);
        ApplyConeAlpha(b, c.Dab, c.Peak);
        EXPECT_EQ(Alpha(b, c.X, c.Y), c.Want) << c.X << "," << c.Y << " peak " << c.Peak;
        // Only alpha may change; RGB must come back as 0x102030.
        EXPECT_EQ(b.Pixel(c.X, c.Y) & 0xFFFFFF, 0x102030u);
    }
    // Opaque pixels with alpha 100 (0x64) except one with alpha 0. The cone's 222 at the centre is
    // capped at 100, and the alpha-0 pixel stays 0.
    TBitmap32 b(11, 11, 0x64102030u);
    b.SetPixel(4, 5, 0x00102030u);
    ApplyConeAlpha(b, QRect(0, 0, 11, 11), 255);
    EXPECT_EQ(Alpha(b, 5, 5), 100); // min with the pixel's own alpha
    EXPECT_EQ(Alpha(b, 4, 5), 0);
}

TEST(ApplyVignetteAlpha, ZeroAtTheCentreAndAmountAtTheCorners) {
    // The centre is (5,3). D is its distance to corner (0,0), sqrt(25 + 9) = 5.831, so (0,0) gets
    // the full amount. Pixel (9,5) lies at sqrt(20) = 4.472 and gets 255 * 4.472 / 5.831 = 195.6,
    // so 196.
    TBitmap32 b(10, 6, 0xFFFFFFFFu);
    TBitmap32 half = b;
    ApplyVignetteAlpha(b, 100);
    EXPECT_EQ(Alpha(b, 0, 0), 255);
    EXPECT_EQ(Alpha(b, 5, 3), 0);
    EXPECT_EQ(Alpha(b, 9, 5), 196); // 255 / D * sqrt(20)
    ApplyVignetteAlpha(half, 50);
    EXPECT_EQ(Alpha(half, 0, 0), 128); // 127.5 to even
    // Pixels with alpha 0x50: the corner does not rise above 0x50, and an alpha-0 pixel stays 0.
    TBitmap32 t(10, 6, 0x50FFFFFFu);
    t.SetPixel(1, 1, 0x00FFFFFFu);
    ApplyVignetteAlpha(t, 100);
    EXPECT_EQ(Alpha(t, 0, 0), 0x50);
    EXPECT_EQ(Alpha(t, 1, 1), 0);
}

TEST(ApplyGlowAlpha, BandFromBorderInward) {
    // g = 255, t = round(20 * 0.95) = 19, s = 255 / 19: m(1) = 13, m(18) = 242.
    TBitmap32 b(40, 40, 0xFF00FF00u);
    // Alpha falls from g at the border to 0 at depth t and beyond. Column 1 gets 255 - 13 = 242,
    // column 18 gets 255 - 242 = 13, and column 21 is 18 in from the right border, so it also gets
    // 13. The opaque centre becomes 0, so inside the band the glow replaces the pixel's alpha
    // instead of capping it.
    ApplyGlowAlpha(b, 100, 100);
    EXPECT_EQ(Alpha(b, 0, 20), 255);
    EXPECT_EQ(Alpha(b, 1, 20), 242);
    EXPECT_EQ(Alpha(b, 1, 1), 254); // corners are hit twice: 13 * 13 / 255 -> 1
    EXPECT_EQ(Alpha(b, 18, 20), 13);
    EXPECT_EQ(Alpha(b, 21, 20), 13);
    EXPECT_EQ(Alpha(b, 20, 20), 0);
    EXPECT_EQ(Alpha(b, 19, 20), 0);
    EXPECT_EQ(b.Pixel(20, 20) & 0xFFFFFF, 0x00FF00u);
    // Half range, half intensity: g = round(0.5 * 255 * 0.5) = 64 at the border.
    TBitmap32 c(40, 40, 0xFF00FF00u);
    ApplyGlowAlpha(c, 50, 50);
    EXPECT_EQ(Alpha(c, 0, 20), 64);
    EXPECT_EQ(Alpha(c, 20, 20), 0);
}

TEST(ApplyGlowAlpha, ThinBandLeavesAlpha) {
    // With t = 1 there is no band, so the whole bitmap, including its opaque centre, is unchanged.
    TBitmap32 b(3, 3, 0xFF00FF00u); // t = round(1.425) = 1
    ApplyGlowAlpha(b, 100, 100);
    EXPECT_TRUE(b == TBitmap32(3, 3, 0xFF00FF00u));
}

TEST(FadeEdges, Pinned) {
    TBitmap32 b(10, 10, 0xFFFFFFFFu);
    // Only the left and top edges fade, so the right column and bottom row keep 255. The corner
    // gets both factors multiplied.
    FadeEdges(b, 4, edgeLeft | edgeTop);
    // x = 255 / 5 = 51: columns 0..3 get 51, 102, 153, 204.
    EXPECT_EQ(Alpha(b, 0, 5), 51);
    EXPECT_EQ(Alpha(b, 1, 5), 102);
    EXPECT_EQ(Alpha(b, 3, 5), 204);
    EXPECT_EQ(Alpha(b, 4, 5), 255);
    EXPECT_EQ(Alpha(b, 9, 5), 255);
    EXPECT_EQ(Alpha(b, 0, 0), 10); // 51 * 51 / 255
    EXPECT_EQ(Alpha(b, 5, 9), 255);
}

TEST(FadeEdges, WidthLimitedToTheSmallerSide) {
    TBitmap32 b(3, 5, 0xFFFFFFFFu);
    // The width of 100 is clamped to the 3-pixel width, and each step is 255 / (3 + 1).
    FadeEdges(b, 100, edgeLeft);
    // a = 3, x = 63.75: 64, 128 (127.5 to even), 191.
    EXPECT_EQ(Alpha(b, 0, 2), 64);
    EXPECT_EQ(Alpha(b, 1, 2), 128);
    EXPECT_EQ(Alpha(b, 2, 2), 191);
    TBitmap32 z(3, 5, 0xFFFFFFFFu);
    // Width 0 leaves the bitmap unchanged whatever the edge flags.
    FadeEdges(z, 0, 15);
    EXPECT_TRUE(z == TBitmap32(3, 5, 0xFFFFFFFFu));
}

TEST(BevelEdges, LimitedToHundred) {
    TBitmap32 b(300, 300, Color32(100, 100, 100));
    // The width of 200 is limited to 100 even on a 300-pixel side. Column 0 reaches 100 + 155 =
    // 255, column 99 reaches 102, and column 100 is untouched. The top edge behaves the same down
    // the rows.
    BevelEdges(b, 200, edgeLeft | edgeTop);
    // a = 100, x = 1.55: column 0 +155, column 99 + (155 - 153) = +2.
    EXPECT_EQ(Red(b, 0, 150), 255);
    EXPECT_EQ(Red(b, 99, 150), 102);
    EXPECT_EQ(Red(b, 100, 150), 100);
    EXPECT_EQ(Red(b, 150, 0), 255);
    EXPECT_EQ(Red(b, 150, 100), 100);
}

TEST(BevelEdges, LimitedToHalfOfEachSide) {
    TBitmap32 b(6, 20, Color32(100, 100, 100));
    b.SetPixel(0, 10, Color32(100, 100, 100, 0));
    // On a 6-wide bitmap the width is clamped to half the side, a = 3, so each step is 155 / 3.
    BevelEdges(b, 50, edgeLeft);
    // a = 3, x = 51.67: +155, +103, +52, then nothing.
    EXPECT_EQ(Red(b, 0, 10), 255); // alpha-0 pixels too
    EXPECT_EQ(Red(b, 1, 10), 203);
    EXPECT_EQ(Red(b, 2, 10), 152);
    EXPECT_EQ(Red(b, 3, 10), 100);
    // Row 0 at column 1 is untouched because the bevels are mitred: column i starts only at row i.
    EXPECT_EQ(Red(b, 1, 0), 100); // column i starts at row i
    TBitmap32 r(6, 20, Color32(200, 200, 200));
    // Right and bottom edges darken by the same steps: 200 - 155 = 45, 200 - 103 = 97, 200 - 52 =
    // 148.
    BevelEdges(r, 50, edgeRight | edgeBottom);
    EXPECT_EQ(Red(r, 5, 10), 45);
    EXPECT_EQ(Red(r, 4, 10), 97);
    EXPECT_EQ(Red(r, 3, 10), 148);
    EXPECT_EQ(Red(r, 2, 10), 200);
    EXPECT_EQ(Red(r, 2, 19), 45);
    TBitmap32 thin(1, 20, Color32(100, 100, 100));
    // A 1-wide bitmap has half-width 0, so no bevel is drawn.
    BevelEdges(thin, 5, 15);
    EXPECT_TRUE(thin == TBitmap32(1, 20, Color32(100, 100, 100)));
}

namespace {
// Every row (or column, from the torn side) is: k cleared pixels (0x00FFFFFF),
// then, when k < r, one pixel with its alpha halved, then untouched pixels.
void ExpectTornProfile(const TBitmap32& b, TColor32 original, int r, int edge) {
    const int w = b.Width(), h = b.Height();
    const bool vertical = edge == edgeLeft || edge == edgeRight;
    // For the left and right edges a line is a row; for the top and bottom edges it is a column.
    // length is how far a line runs inward.
    const int lines = vertical ? h : w, length = vertical ? w : h;
    int clearedTotal = 0;
    for (int i = 0; i < lines; ++i) {
        // Maps depth k from the torn side to the pixel on line i.
        auto at = [&](int k) {
            switch (edge) {
            case edgeLeft: return b.Pixel(k, i);
            case edgeRight: return b.Pixel(w - 1 - k, i);
            case edgeTop: return b.Pixel(i, k);
            default: return b.Pixel(i, h - 1 - k);
            }
        };
        int k = 0;
        while (k < r && at(k) == 0x00FFFFFFu) ++k;
        clearedTotal += k;
        if (k < r) {
            // The expected pixel keeps RGB, and original >> 25 << 24 halves alpha (0xFF becomes
            // 0x7F).
            ASSERT_EQ(at(k), (original & 0xFFFFFF) | ((original >> 25) << 24)) << "line " << i << " at " << k;
            ++k;
        }
        for (; k < length; ++k) ASSERT_EQ(at(k), original) << "line " << i << " at " << k;
    }
    // At least one pixel must have been cleared somewhere, so a tear that does nothing fails.
    EXPECT_GT(clearedTotal, 0);
}
} // namespace

TEST(TearEdges, EachEdgeCutsFromItsSideOnly) {
    const TColor32 c = 0xFF336699u;
    // Each single flag is tried with both jagged settings. The profile check also proves that
    // every pixel beyond the tear, including those on the other three sides, keeps the original
    // colour.
    for (bool jagged : {false, true})
        for (int edge : {edgeLeft, edgeTop, edgeRight, edgeBottom}) {
            TBitmap32 b(60, 45, c);
            TearEdges(b, 10, edge, jagged);
            ExpectTornProfile(b, c, 10, edge);
        }
}

TEST(TearEdges, EndsOnNarrowPicturesAndSmallDepths) {
    for (int side = 1; side <= 4; ++side)
        for (int depth : {1, 2, 3, 4, 5, 50})
            for (bool jagged : {false, true}) {
                // Sides of 1 to 4 pixels with both opposite edges torn at once, so the two tears
                // meet or overlap. Depth runs up to 50, far past the side.
                TBitmap32 a(side, 30, 0xFF336699u), b(30, side, 0xFF336699u);
                TearEdges(a, depth, edgeLeft | edgeRight, jagged);
                TearEdges(b, depth, edgeTop | edgeBottom, jagged);
                // Only cleared, halved (once from each side at most) or untouched pixels.
                for (const TBitmap32* p : {&a, &b})
                    for (int y = 0; y < p->Height(); ++y)
                        for (int x = 0; x < p->Width(); ++x) {
                            const TColor32 v = p->Pixel(x, y);
                            // 0x7F is alpha halved once and 0x3F is alpha halved twice, once from
                            // each side. Any other value, or a call that never returns, fails.
                            ASSERT_TRUE(v == 0x00FFFFFFu || v == 0xFF336699u || v == 0x7F336699u || v == 0x3F336699u)
                                << std::hex << v << " side " << std::dec << side << " depth " << depth;
                        }
            }
}
