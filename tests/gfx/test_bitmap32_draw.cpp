/*
 * Checks TBitmap32's drawing routines on small bitmaps: block transfers in the opaque, blend,
 * custom and transparent draw modes, rectangle fills and frames, plain, antialiased, stippled and
 * inverting lines, quarter turns and flips, text output, and the row combiner against the
 * per-pixel blend formulas. Clipping is probed with rects and line ends up to the int limits, and
 * with empty and one-pixel bitmaps. Most expectations are hand-traced pixel values, or row strings
 * from Pattern with rows split by '|' and '#' where kFg is expected.
 */
#include "gfx/Bitmap32.h"
#include "gfx/Blend.h"
#include "support_pixels.h"

#include <gtest/gtest.h>

#include <climits>

using namespace varnoti;
using varnoti::testing::Numbered;
using varnoti::testing::Pattern;

namespace {
// Both colours are fully opaque, so the translucent fill and frame variants must match the opaque
// ones when kFg is drawn over kBg.
constexpr TColor32 kBg = 0xFF000000u;
constexpr TColor32 kFg = 0xFFFF0000u;
} // namespace

// ---------------------------------------------------------------- Draw modes

TEST(Bitmap32Draw, OpaqueCopiesTheSourceRectAndClips) {
    TBitmap32 src = Numbered(4, 3);
    TBitmap32 dst(5, 5, kBg);
    // The 3 x 3 window at source (1, 0) is placed with its top-left at (3, -1) in a 5 x 5 target,
    // so its right column and top row fall outside.
    dst.Draw(3, -1, QRect(1, 0, 3, 3), src);
    // Source (1..3, 0..2) lands at (3..5, -1..1): only x 3,4 and y 0,1 fit.
    EXPECT_EQ(dst.Pixel(3, 0), src.Pixel(1, 1));
    EXPECT_EQ(dst.Pixel(4, 0), src.Pixel(2, 1));
    EXPECT_EQ(dst.Pixel(3, 1), src.Pixel(1, 2));
    EXPECT_EQ(dst.Pixel(4, 1), src.Pixel(2, 2));
    // Just outside the written block: x 2 lies left of the placement and y 2 is below the last
    // kept row.
    EXPECT_EQ(dst.Pixel(2, 0), kBg);
    EXPECT_EQ(dst.Pixel(3, 2), kBg);
    // A source rect reaching outside the source is clipped, keeping positions.
    TBitmap32 d2(4, 4, kBg);
    // The window spans source -1..1; only 0..1 exists, and it still lands one pixel in from the
    // origin, so (0, 0) gets nothing and column 3 lies past the 3-wide window.
    d2.Draw(0, 0, QRect(-1, -1, 3, 3), src);
    EXPECT_EQ(d2.Pixel(0, 0), kBg);
    EXPECT_EQ(d2.Pixel(1, 1), src.Pixel(0, 0));
    EXPECT_EQ(d2.Pixel(2, 2), src.Pixel(1, 1));
    EXPECT_EQ(d2.Pixel(3, 3), kBg);
}

TEST(Bitmap32Draw, BlendModeWithMasterAlphaAndMerge) {
    // Each case draws a 2 x 2 half-transparent red source at (1, 1). Alpha 0x80 over opaque blue
    // gives red 128 and blue 127; master 128 cuts the weight to Div255(128 * 128) = 64, so red 64
    // and blue 191; merging onto a fully transparent pixel returns the source as it is; master 0
    // leaves the target alone.
    struct Case {
        TCombineMode cm;
        uint8_t master;
        TColor32 dst, expect;
    } cases[] = {
        {cmBlend, 255, 0xFF0000FFu, 0xFF80007Fu},
        {cmBlend, 128, 0xFF0000FFu, 0xFF4000BFu},
        {cmMerge, 255, 0x800000FFu, 0xC0AA0055u},
        {cmMerge, 255, 0x00000000u, 0x80FF0000u},
        {cmBlend, 0, 0xFF0000FFu, 0xFF0000FFu},
    };
    for (const auto& c : cases) {
        TBitmap32 src(2, 2, 0x80FF0000u);
        src.SetDrawMode(dmBlend);
        src.SetCombineMode(c.cm);
        src.SetMasterAlpha(c.master);
        TBitmap32 dst(3, 3, c.dst);
        src.DrawTo(dst, 1, 1);
        // (0, 0) lies outside the drawn square and keeps the target colour.
        EXPECT_EQ(dst.Pixel(0, 0), c.dst);
        EXPECT_EQ(dst.Pixel(1, 1), c.expect) << int(c.cm) << " " << int(c.master);
        EXPECT_EQ(dst.Pixel(2, 2), c.expect);
    }
}

TEST(Bitmap32Draw, CustomCombineGetsSourceDestinationAndMaster) {
    TBitmap32 src(2, 1, 0x01020304u);
    src.SetDrawMode(dmCustom);
    src.SetMasterAlpha(77);
    uint32_t seenM = 0;
    int calls = 0;
    // The callback gets the source pixel, the target by reference and the master alpha; XOR turns
    // 0x01020304 over 0x10101010 into 0x11121314.
    src.SetOnPixelCombine([&](TColor32 F, TColor32& B, uint32_t M) {
        B = F ^ B;
        seenM = M;
        ++calls;
    });
    TBitmap32 dst(3, 1, 0x10101010u);
    dst.Draw(1, 0, src);
    // The 2-pixel source at x 1 of a 3-pixel row fits whole, so the callback runs exactly twice.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seenM, 77u);
    EXPECT_EQ(dst.Pixel(0, 0), 0x10101010u);
    EXPECT_EQ(dst.Pixel(1, 0), 0x11121314u);
    // Without a callback dmCustom changes nothing.
    TBitmap32 s2(1, 1, 0xFFFFFFFFu);
    s2.SetDrawMode(dmCustom);
    TBitmap32 d2(1, 1, 5);
    d2.Draw(0, 0, s2);
    EXPECT_EQ(d2.Pixel(0, 0), 5u);
}

TEST(Bitmap32Draw, TransparentModeSkipsTheOuterColor) {
    TBitmap32 src(3, 1, 0xFF00FF00u);
    src.SetPixel(1, 0, 0xFFFF00FFu);
    // Source pixels equal to the outer colour are skipped, so only x 0 and x 2 are copied.
    src.SetOuterColor(0xFFFF00FFu);
    src.SetDrawMode(dmTransparent);
    TBitmap32 dst(3, 1, kBg);
    dst.Draw(0, 0, src);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(dst.Pixel(1, 0), kBg);
    EXPECT_EQ(dst.Pixel(2, 0), 0xFF00FF00u);
}

TEST(Bitmap32Draw, DrawingOntoItselfUsesTheOldPixels) {
    TBitmap32 b = Numbered(4, 1);
    const TBitmap32 old = b;
    b.Draw(1, 0, b);  // shift right by one
    // A left-to-right copy inside one buffer would push old pixel 0 into every later pixel; the
    // expectations equal drawing from a snapshot.
    EXPECT_EQ(b.Pixel(0, 0), old.Pixel(0, 0));
    EXPECT_EQ(b.Pixel(1, 0), old.Pixel(0, 0));
    EXPECT_EQ(b.Pixel(2, 0), old.Pixel(1, 0));
    EXPECT_EQ(b.Pixel(3, 0), old.Pixel(2, 0));
}

TEST(Bitmap32Draw, FarAwayPositionsAndEmptyBitmapsDrawNothing) {
    TBitmap32 src(3, 3, kFg);
    TBitmap32 dst(4, 4, kBg);
    // Near the int limits adding the width 3 would pass INT_MAX; (-3, 0) ends at x -1 and (4, 4)
    // starts past the last pixel, so none of these draw.
    for (QPoint p : {QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, 0), QPoint(0, INT_MAX), QPoint(-3, 0), QPoint(4, 4)})
        dst.Draw(p.x(), p.y(), src);
    // Source windows wholly outside the 3 x 3 source, one far past it and one starting at INT_MIN,
    // draw nothing either.
    dst.Draw(0, 0, QRect(1000000000, 1000000000, 10, 10), src);
    dst.Draw(0, 0, QRect(INT_MIN, INT_MIN, 2, 2), src);
    EXPECT_EQ(Pattern(dst, kBg, kFg), "....|....|....|....");
    TBitmap32 empty;
    dst.Draw(0, 0, empty);
    empty.Draw(0, 0, src);
    EXPECT_TRUE(empty.Empty());
}

// ---------------------------------------------------------------- fills

TEST(Bitmap32Fill, FillRectClipsEveryKindOfRect) {
    // The second corner is excluded: (1, 1, 3, 2) fills x 1..2 on row 1 only. Reversed corners are
    // put in order, a zero width fills nothing, and corners outside or at the int limits clip to
    // the 4 x 4 bitmap.
    struct Case {
        int x1, y1, x2, y2;
        const char* expect;
    } cases[] = {
        {1, 1, 3, 2, "....|.##.|....|...."},
        {-5, -5, 2, 2, "##..|##..|....|...."},
        {2, 2, 100, 100, "....|....|..##|..##"},
        {3, 3, 1, 1, "....|.##.|.##.|...."},  // corners given the other way round
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, "####|####|####|####"},
        {5, 0, 9, 4, "....|....|....|...."},
        {0, 0, 0, 4, "....|....|....|...."},
    };
    for (const auto& c : cases) {
        TBitmap32 b(4, 4, kBg);
        b.FillRect(c.x1, c.y1, c.x2, c.y2, kFg);
        EXPECT_EQ(Pattern(b, kBg, kFg), c.expect) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
        TBitmap32 t(4, 4, kBg);
        t.FillRectTS(c.x1, c.y1, c.x2, c.y2, kFg);  // opaque colour: blending equals copying
        // Whole bitmaps are compared, so both fills must agree on every pixel.
        EXPECT_EQ(t, b);
    }
}

TEST(Bitmap32Fill, FillRectTBlendsWithTheCombineMode) {
    TBitmap32 b(2, 1, 0xFF0000FFu);
    // (0, 0)-(1, 1) covers x 0 only: half red over opaque blue gives red 128, blue 127, while x 1
    // stays blue.
    b.FillRectT(0, 0, 1, 1, 0x80FF0000u);
    EXPECT_EQ(b.Pixel(0, 0), 0xFF80007Fu);
    EXPECT_EQ(b.Pixel(1, 0), 0xFF0000FFu);
    TBitmap32 m(1, 1, 0x800000FFu);
    // The combine mode comes from the bitmap being filled; merging half red onto half-transparent
    // blue gives alpha 0xC0 and colour AA/00/55.
    m.SetCombineMode(cmMerge);
    m.FillRectTS(QRect(0, 0, 1, 1), 0x80FF0000u);
    EXPECT_EQ(m.Pixel(0, 0), 0xC0AA0055u);
    // A fully transparent colour changes nothing.
    m.FillRectT(0, 0, 1, 1, 0x00FFFFFFu);
    EXPECT_EQ(m.Pixel(0, 0), 0xC0AA0055u);
}

TEST(Bitmap32Fill, FrameRectDrawsTheOutlineInsideTheRect) {
    // The outline sits on the rect's own border pixels: a 1 x 1 rect is one pixel, a two-row rect
    // is all outline, a rect past the top-left keeps only x 2 and y 2, and a one-column rect is a
    // vertical line.
    struct Case {
        QRect r;
        const char* expect;
    } cases[] = {
        {QRect(1, 1, 4, 3), "......|.####.|.#..#.|.####.|......"},
        {QRect(1, 1, 1, 1), "......|.#....|......|......|......"},
        {QRect(0, 1, 6, 2), "......|######|######|......|......"},
        {QRect(-2, -2, 5, 5), "..#...|..#...|###...|......|......"},
        {QRect(2, 0, 1, 5), "..#...|..#...|..#...|..#...|..#..."},
    };
    for (const auto& c : cases) {
        TBitmap32 b(6, 5, kBg);
        b.FrameRectS(c.r, kFg);
        EXPECT_EQ(Pattern(b, kBg, kFg), c.expect);
        TBitmap32 t(6, 5, kBg);
        t.FrameRectTS(c.r, kFg);
        EXPECT_EQ(t, b);
    }
    // The translucent frame blends every pixel exactly once (corners too).
    TBitmap32 b(4, 4, 0xFF0000FFu);
    // The frame is the bitmap's whole border; a corner blended twice would differ from the single
    // blend 0xFF80007F that every border pixel must show.
    b.FrameRectTS(0, 0, 4, 4, 0x80FF0000u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.Pixel(i, 0), 0xFF80007Fu);
        EXPECT_EQ(b.Pixel(0, i), 0xFF80007Fu);
        EXPECT_EQ(b.Pixel(3, i), 0xFF80007Fu);
        EXPECT_EQ(b.Pixel(i, 3), 0xFF80007Fu);
    }
    EXPECT_EQ(b.Pixel(1, 1), 0xFF0000FFu);
}

// ---------------------------------------------------------------- lines

TEST(Bitmap32Lines, HorizontalAndVerticalIncludeBothEnds) {
    TBitmap32 b(5, 4, kBg);
    // Arguments are x1, y, x2, both ends drawn in either order. The vertical line from y -10 to 1
    // clips to rows 0..1, and -100..100 clips to the full row.
    b.HorzLineS(3, 1, 1, kFg);
    b.VertLineS(4, -10, 1, kFg);
    b.HorzLineS(-100, 3, 100, kFg);
    b.VertLineS(7, 0, 3, kFg);   // outside
    b.HorzLineS(0, -1, 4, kFg);  // outside
    EXPECT_EQ(Pattern(b, kBg, kFg), "....#|.####|.....|#####");
}

TEST(Bitmap32Lines, BresenhamPixelsAndTheLastPointFlag) {
    TBitmap32 b(5, 3, kBg);
    // x 2 is exactly on row 1; x 3 is at y 1.5, which rounds up to row 2.
    b.LineS(0, 0, 4, 2, kFg);
    // Exact y at x = 1 is 0.5, rounded up; the end point is left out.
    EXPECT_EQ(Pattern(b, kBg, kFg), "#....|.##..|...#.");
    b.LineS(0, 0, 4, 2, kFg, true);
    EXPECT_EQ(b.Pixel(4, 2), kFg);
    TBitmap32 v(3, 4, kBg);
    // With the last point on, y 3 up to -5 clips to rows 0..3 of column 2, and a zero-length line
    // still sets its one pixel.
    v.LineS(2, 3, 2, -5, kFg, true);
    v.LineS(0, 0, 0, 0, kFg, true);  // a single point
    EXPECT_EQ(Pattern(v, kBg, kFg), "#.#|..#|..#|..#");
    // A line from far away clips without walking billions of pixels.
    TBitmap32 f(3, 3, kBg);
    f.LineTS(-2000000000, 1, 2000000000, 1, kFg, true);
    EXPECT_EQ(Pattern(f, kBg, kFg), "...|###|...");
    // End points at the corners of the int range: the diagonal through the bitmap.
    TBitmap32 g(3, 3, kBg);
    // Each axis spans 2^32 - 1, more than an int holds, yet the slope is 1, so only the diagonal
    // is drawn.
    g.LineS(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kFg, true);
    EXPECT_EQ(Pattern(g, kBg, kFg), "#..|.#.|..#");
    g.SetStipple({kFg});
    // A one-entry stipple is a solid kFg line; the float line at y 0 across ±1e300 fills the top
    // row and leaves the diagonal.
    g.LineFSP(-1e300, 0, 1e300, 0, true);
    EXPECT_EQ(Pattern(g, kBg, kFg), "###|.#.|..#");
}

TEST(Bitmap32Lines, AntialiasedLineSplitsCoverage) {
    TBitmap32 b(5, 3, 0xFF000000u);
    // A horizontal line on a whole row covers its pixels fully, so they take the line colour and
    // row 0 stays black.
    b.LineAS(0, 1, 4, 1, 0xFFFFFFFFu, true);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(b.Pixel(x, 1), 0xFFFFFFFFu);
    EXPECT_EQ(b.Pixel(2, 0), 0xFF000000u);
    TBitmap32 d(5, 3, 0xFF000000u);
    d.LineAS(0, 0, 4, 2, 0xFFFFFFFFu, true);
    // At x = 1 the line is at y = 0.5: coverage 127 above, 128 below.
    EXPECT_EQ(d.Pixel(1, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(d.Pixel(1, 1), 0xFF808080u);
    // At x 2 the line passes exactly through row 1, so that pixel is fully covered.
    EXPECT_EQ(d.Pixel(2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(d.Pixel(4, 2), 0xFFFFFFFFu);
    // Fractional coordinates: y = 1.25 everywhere gives 75 % / 25 %.
    TBitmap32 f(3, 3, 0xFF000000u);
    f.LineFS(0, 1.25, 2, 1.25, 0xFFFFFFFFu, true);
    EXPECT_EQ(f.Pixel(1, 1), 0xFFBFBFBFu);  // cover 191 (Round(0.75*255) = 191)
    EXPECT_EQ(f.Pixel(1, 2), 0xFF404040u);  // cover 64
    // Non-finite coordinates are ignored.
    f.LineFS(std::numeric_limits<double>::quiet_NaN(), 0, 2, 2, 0xFFFFFFFFu);
    f.LineFS(0, 0, std::numeric_limits<double>::infinity(), 2, 0xFFFFFFFFu);
    EXPECT_EQ(f.Pixel(0, 0), 0xFF000000u);
}

TEST(Bitmap32Lines, InvertingMarksFlipColoursOnceAndKeepAlpha) {
    TBitmap32 b(5, 4, 0x80102030u);
    // Inversion flips the colour bytes and keeps alpha: 0x80102030 becomes 0x80EFDFCF. Each
    // outline pixel, corners included, is flipped once, since a second flip would undo it.
    b.FrameRectInvert(QRect(0, 0, 4, 3));
    EXPECT_EQ(Pattern(b, 0x80102030u, 0x80EFDFCFu), "####.|#..#.|####.|.....");
    b.FrameRectInvert(QRect(0, 0, 4, 3));  // twice gives the original
    EXPECT_EQ(Pattern(b, 0x80102030u, 0x80EFDFCFu), ".....|.....|.....|.....");
    // The rect is clipped to x 3..4, y 2..3.
    b.InvertRect(QRect(3, 2, 10, 10));
    EXPECT_EQ(Pattern(b, 0x80102030u, 0x80EFDFCFu), ".....|.....|...##|...##");
    TBitmap32 l(4, 4, kBg);
    // Opaque black inverts to opaque white along the anti-diagonal, end point included.
    l.LineInvertS(0, 3, 3, 0, true);
    EXPECT_EQ(Pattern(l, kBg, 0xFFFFFFFFu), "...#|..#.|.#..|#...");
    // Only the alpha byte changes: black becomes 0x40000000, white 0x40FFFFFF.
    l.ResetAlpha(0x40);
    EXPECT_EQ(l.Pixel(0, 0), 0x40000000u);
    EXPECT_EQ(l.Pixel(3, 0), 0x40FFFFFFu);
}

// ---------------------------------------------------------------- stipple

TEST(Bitmap32Stipple, DashPatternPositionsCarryAcrossLines) {
    const TColor32 R = 0xFFFF0000u;
    TBitmap32 b(10, 3, kBg);
    // Three red entries, then four with alpha 0 that leave the target unchanged. With step 1 ten
    // pixels read entries 0..6, then 0..2.
    b.SetStipple({R, R, R, 0, 0, 0, 0});
    b.SetStippleStep(1);
    b.HorzLineTSP(0, 0, 9);
    EXPECT_EQ(Pattern(b, kBg, R), "###....###|..........|..........");
    // 10 pixels used: the next line starts at entry 3.
    EXPECT_DOUBLE_EQ(b.StippleCounter(), 3.0);
    // From entry 3, going left from x 9: x 9..6 use clear entries 3..6, x 5..3 red 0..2, x 2..0
    // clear 3..5.
    b.HorzLineTSP(9, 2, 0);  // right to left
    EXPECT_EQ(Pattern(b, kBg, R), "###....###|..........|...###....");
    // LineTSP without the last point: three steps.
    b.ResetStippleCounter();
    // Without the last point x 0..2 are drawn, with entries 0..2 after the reset.
    b.LineTSP(0, 1, 3, 1);
    EXPECT_EQ(Pattern(b, kBg, R), "###....###|###.......|...###....");
    EXPECT_DOUBLE_EQ(b.StippleCounter(), 3.0);
}

TEST(Bitmap32Stipple, ClippedPixelsStillAdvanceTheCounter) {
    const TColor32 R = 0xFFFF0000u;
    TBitmap32 b(2, 1, kBg);
    b.SetStipple({R, 0});
    b.HorzLineTSP(-3, 0, 3);  // steps -3..3, pixel 0 is step 3, pixel 1 step 4
    // Step 3 is entry 3 mod 2 = 1, the clear one, so pixel 0 keeps kBg.
    EXPECT_EQ(b.Pixel(0, 0), kBg);
    EXPECT_EQ(b.Pixel(1, 0), R);
    EXPECT_DOUBLE_EQ(b.StippleCounter(), 1.0);  // 7 steps mod 2
}

TEST(Bitmap32Stipple, FractionalStepMixesNeighbours) {
    TBitmap32 b(1, 1);
    b.SetStipple({0xFF000000u, 0xFFFFFFFFu});
    // A step of 0.5 mixes neighbouring entries; the counter wraps at the pattern length, so after
    // white it mixes back towards black, and with the rounded weight 128 on black white
    // contributes 127 (0x7F).
    b.SetStippleStep(0.5);
    EXPECT_EQ(b.GetStippleColor(), 0xFF000000u);
    EXPECT_EQ(b.GetStippleColor(), 0xFF808080u);  // halfway: weight Round(127.5) = 128
    EXPECT_EQ(b.GetStippleColor(), 0xFFFFFFFFu);
    EXPECT_EQ(b.GetStippleColor(), 0xFF7F7F7Fu);  // halfway back to black
    EXPECT_EQ(b.GetStippleColor(), 0xFF000000u);
    TBitmap32 e(1, 1);
    // With no pattern the colour is 0 and stipple lines leave the pixel at its starting 0.
    EXPECT_EQ(e.GetStippleColor(), 0u);  // no pattern
    e.LineFSP(0, 0, 5, 5);
    EXPECT_EQ(e.Pixel(0, 0), 0u);
}

// ---------------------------------------------------------------- flips and turns

TEST(Bitmap32Geometry, QuarterTurnsAreClockwiseAndExact) {
    const TBitmap32 src = Numbered(3, 2);  // pixel value encodes (x, y)
    TBitmap32 r90;
    // Turning into another bitmap swaps the sizes: 3 x 2 becomes 2 x 3.
    src.Rotate90(r90);
    ASSERT_EQ(r90.Width(), 2);
    ASSERT_EQ(r90.Height(), 3);
    // Clockwise: the left column (top to bottom) becomes the top row (right to left).
    EXPECT_EQ(r90.Pixel(0, 0), src.Pixel(0, 1));
    EXPECT_EQ(r90.Pixel(1, 0), src.Pixel(0, 0));
    EXPECT_EQ(r90.Pixel(1, 2), src.Pixel(2, 0));
    EXPECT_EQ(r90.Pixel(0, 2), src.Pixel(2, 1));
    TBitmap32 r270;
    src.Rotate270(r270);
    EXPECT_EQ(r270.Pixel(0, 0), src.Pixel(2, 0));
    EXPECT_EQ(r270.Pixel(1, 2), src.Pixel(0, 1));

    TBitmap32 b = src;
    // In-place turns: two equal the half turn into r180, four give back the source.
    b.Rotate90();
    EXPECT_EQ(b, r90);
    b.Rotate90();
    TBitmap32 r180;
    src.Rotate180(r180);
    EXPECT_EQ(b, r180);
    EXPECT_EQ(r180.Pixel(0, 0), src.Pixel(2, 1));
    b.Rotate90();
    EXPECT_EQ(b, r270);
    b.Rotate90();
    EXPECT_EQ(b, src);

    TBitmap32 h = src;
    // A horizontal flip mirrors x; adding a vertical flip equals the half turn.
    h.FlipHorz();
    EXPECT_EQ(h.Pixel(0, 0), src.Pixel(2, 0));
    EXPECT_EQ(h.Pixel(2, 1), src.Pixel(0, 1));
    h.FlipVert();
    EXPECT_EQ(h, r180);
    TBitmap32 v;
    src.FlipVert(v);
    EXPECT_EQ(v.Pixel(1, 0), src.Pixel(1, 1));
}

// ---------------------------------------------------------------- text

TEST(Bitmap32Text, TextoutUsesTheFontColourExactly) {
    TBitmap32 b(80, 30, 0xFFFFFFFFu);
    b.Font().Size = 14;
    b.Font().Color = 0xFF0000FFu;
    // Every pixel that left the white background must be exactly the font colour; more than 20 of
    // them show something was drawn.
    b.RenderText(2, 2, QStringLiteral("HIH"), false, 0xFF0000FFu);
    int ink = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const TColor32 c = b.Pixel(x, y);
            if (c != 0xFFFFFFFFu) {
                ++ink;
                EXPECT_EQ(c, 0xFF0000FFu);  // no antialiasing: only the font colour
            }
        }
    EXPECT_GT(ink, 20);
    EXPECT_GT(b.TextWidth(QStringLiteral("HIH")), 10);
    EXPECT_GT(b.TextHeight(QStringLiteral("HIH")), 10);

    // Translucent text over a transparent bitmap keeps its colour (no
    // premultiplication loss) and gets the text's alpha where fully covered.
    TBitmap32 t(80, 30, 0);
    t.Font().Size = 14;
    // Fully covered pixels over the transparent start must equal the text colour, alpha included.
    t.RenderText(2, 2, QStringLiteral("HIH"), false, 0x400080FFu);
    bool found = false;
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x)
            if (t.Pixel(x, y) != 0) {
                EXPECT_EQ(t.Pixel(x, y), 0x400080FFu);
                found = true;
            }
    EXPECT_TRUE(found);
}

TEST(Bitmap32Text, TextInARectangleFollowsTheAlignment) {
    // Unites every non-white pixel into one rect, empty when nothing is drawn.
    auto inkBounds = [](const TBitmap32& b) {
        QRect r;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                if (b.Pixel(x, y) != 0xFFFFFFFFu) r |= QRect(x, y, 1, 1);
        return r;
    };
    TBitmap32 left(200, 40, 0xFFFFFFFFu), right(200, 40, 0xFFFFFFFFu);
    left.Font().Size = 12;
    right.Font().Size = 12;
    left.Textout(QRect(10, 0, 180, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ab"));
    right.Textout(QRect(10, 0, 180, 40), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Ab"));
    const QRect l = inkBounds(left), r = inkBounds(right);
    ASSERT_FALSE(l.isEmpty());
    ASSERT_FALSE(r.isEmpty());
    // Left-aligned ink starts within 6 pixels of x 10; right-aligned ink ends past 180 and at most
    // at 190, near the rect's right edge 189; the vertical centre stays within 4 of row 20.
    EXPECT_LT(l.left(), 16);
    EXPECT_GT(r.right(), 180);
    EXPECT_LE(r.right(), 190);
    EXPECT_NEAR(l.center().y(), 20, 4);
    // Text never spills outside the rectangle.
    TBitmap32 clip(60, 20, 0xFFFFFFFFu);
    clip.Font().Size = 12;
    // Five W glyphs cannot fit 10 x 10; any ink must stay inside that rect.
    clip.Textout(QRect(5, 5, 10, 10), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("WWWWW"));
    const QRect c = inkBounds(clip);
    EXPECT_TRUE(c.isEmpty() || QRect(5, 5, 10, 10).contains(c));
}

// ---------------------------------------------------------------- tiny bitmaps

TEST(Bitmap32Edge, EmptyAndOnePixelBitmapsSurviveEveryOperation) {
    // Sizes 0 and 1 run every call with coordinates past the bitmap; square bitmaps keep their
    // width through quarter turns, and the 1 x 1 one must end changed from kBg.
    for (int s : {0, 1}) {
        TBitmap32 b(s, s, kBg);
        TBitmap32 other(2, 2, kFg);
        other.SetDrawMode(dmBlend);
        b.FillRect(0, 0, 5, 5, kFg);
        b.FillRectT(-1, -1, 5, 5, 0x80FFFFFFu);
        b.FrameRectS(0, 0, 1, 1, kFg);
        b.FrameRectTS(-1, -1, 3, 3, kFg);
        b.HorzLineS(0, 0, 3, kFg);
        b.VertLineTS(0, 0, 3, kFg);
        b.LineS(0, 0, 3, 3, kFg, true);
        b.LineAS(0, 0, 3, 3, kFg, true);
        b.LineFS(-0.5, -0.5, 0.5, 0.5, kFg, true);
        b.SetStipple({kFg, 0});
        b.LineFSP(0, 0, 2, 2, true);
        b.InvertRect(-1, -1, 4, 4);
        b.FrameRectInvert(QRect(0, 0, 2, 2));
        b.LineInvertS(0, 0, 1, 1, true);
        b.ResetAlpha();
        b.Draw(0, 0, other);
        b.Draw(QRect(0, 0, 3, 3), other.BoundsRect(), other);
        other.Draw(0, 0, b);
        other.Draw(QRect(0, 0, 2, 2), QRect(0, 0, 1, 1), b);
        b.FlipHorz();
        b.FlipVert();
        b.Rotate90();
        b.Rotate180();
        b.Rotate270();
        b.Textout(0, 0, QStringLiteral("x"));
        b.Textout(QRect(0, 0, 1, 1), Qt::AlignCenter, QStringLiteral("x"));
        EXPECT_EQ(b.Width(), s);
        if (s == 1) {
            EXPECT_NE(b.Pixel(0, 0), kBg);
        }
    }
}

// ---------------------------------------------------------------- row engine

TEST(Bitmap32Draw, RowBlendEqualsThePerPixelFormulaForEveryLength) {
    // The row code has a wide path for groups of pixels and a tail; both must
    // give exactly BlendRegEx / MergeRegEx.
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed repeats the same colours on every run.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (uint32_t m : {0u, 1u, 77u, 128u, 254u, 255u}) {
        // Odd lengths leave pixels beyond the last whole group, so the tail is reached.
        for (int n : {1, 3, 4, 5, 17, 64}) {
            std::vector<TColor32> src(n), dst(n);
            for (int i = 0; i < n; ++i) {
                src[i] = next();
                dst[i] = next();
                // In each run of eight target pixels the first four are opaque.
                if (i % 8 < 4) dst[i] |= 0xFF000000u;  // opaque groups take the fast merge
            }
            // The first source pixel gets alpha 0xFF for odd lengths and 0 for even ones.
            src[0] = (src[0] & 0x00FFFFFFu) | (n % 2 ? 0xFF000000u : 0u);  // alpha extremes too
            for (TCombineMode cm : {cmBlend, cmMerge}) {
                std::vector<TColor32> out = dst;
                TBitmap32::CombineRow(src.data(), out.data(), n, dmBlend, cm, m, 0, nullptr);
                for (int i = 0; i < n; ++i) {
                    // Master 0 expects the target unchanged; otherwise the expected value is the
                    // per-pixel formula for the combine mode.
                    const TColor32 expect = m == 0 ? dst[i]
                                            : cm == cmBlend ? BlendRegEx(src[i], dst[i], m)
                                                            : MergeRegEx(src[i], dst[i], m);
                    ASSERT_EQ(out[i], expect) << "m " << m << " n " << n << " i " << i << " cm " << cm;
                }
            }
        }
    }
}
