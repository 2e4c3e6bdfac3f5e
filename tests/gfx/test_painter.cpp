/*
 * Exercises the 32-bit painter and the hatch tables it uses: solid, hatch, texture and gradient
 * fills, dashed and widened pens, text outlines, and degenerate targets. Each test wraps a
 * TPainter32 around a TBitmap32, draws, and then reads pixels back, either exactly or within a
 * channel tolerance from ChannelDiff. Where exact shapes are compared, antialiasing is switched
 * off so that pixel centres alone decide coverage, and rows are turned into '#'/'.' strings by Row
 * or Pattern so that a failure prints the whole shape.
 */
#include "gfx/Blend.h"
#include "gfx/Hatch.h"
#include "gfx/Painter.h"
#include "support_pixels.h"

#include <gtest/gtest.h>

#include <set>

using namespace varnoti;
using varnoti::testing::ChannelDiff;
using varnoti::testing::Pattern;

namespace {
// Colours are written as 0xAARRGGBB; the Red/Green/Blue/AlphaComponent checks below read them in
// that order.
constexpr TColor32 kWhite = 0xFFFFFFFFu;
constexpr TColor32 kBlack = 0xFF000000u;
constexpr TColor32 kRed = 0xFFFF0000u;
constexpr TColor32 kBlue = 0xFF0000FFu;

// One row of the bitmap as '#' (equal to c) and '.' (anything else).
std::string Row(const TBitmap32& b, int y, TColor32 c, int count) {
    std::string s;
    // The match is exact, so any blended edge pixel of an antialiased shape prints as '.', not
    // '#'.
    for (int x = 0; x < count; ++x) s += b.Pixel(x, y) == c ? '#' : '.';
    return s;
}
} // namespace

// ---------------------------------------------------------------- fills

TEST(Painter, FilledRectangleInteriorIsExactlyTheBrushColour) {
    TBitmap32 b(20, 20, kWhite);
    TPainter32 p(b);
    p.SetAntialias(true);
    p.FillRect(QRectF(2.3, 2.7, 12.4, 10.1), TBrush32::Solid(0xFF123456u));
    // The rectangle spans x 2.3 to 14.7 and y 2.7 to 12.8, so pixels 4..13 by 4..11 lie wholly
    // inside with some margin. Pixel (2,6) spans x 2 to 3 and is only 70 % covered, so it must be
    // a blend.
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 14; ++x) ASSERT_EQ(b.Pixel(x, y), 0xFF123456u) << x << "," << y;
    // Antialiased edge: a partly covered pixel lies between the two colours.
    const TColor32 edge = b.Pixel(2, 6);
    EXPECT_NE(edge, kWhite);
    EXPECT_NE(edge, 0xFF123456u);
    EXPECT_EQ(b.Pixel(0, 0), kWhite);
    EXPECT_EQ(b.Pixel(16, 6), kWhite);
}

TEST(Painter, TranslucentFillsMergeWithoutPremultiplicationLoss) {
    // 50 % red over white: red 255, green and blue 255 * 127 / 255 = 127.
    TBitmap32 w(6, 6, kWhite);
    TPainter32(w).FillRect(QRectF(0, 0, 6, 6), TBrush32::Solid(0x80FF0000u));
    // Straight (non-premultiplied) source-over: green and blue become 255 * (255 - 128) / 255 =
    // 127, and red stays 255.
    EXPECT_EQ(w.Pixel(3, 3), 0xFFFF7F7Fu);
    // A faint colour on a transparent bitmap keeps its exact channels.
    TBitmap32 t(6, 6, 0);
    TPainter32(t).FillRect(QRectF(0, 0, 6, 6), TBrush32::Solid(0x10123456u));
    // With destination alpha 0 the result is simply the source, so even low-alpha channels come
    // back unrounded.
    EXPECT_EQ(t.Pixel(3, 3), 0x10123456u);
    // Merge onto a half transparent destination.
    TBitmap32 h(4, 4, 0x800000FFu);
    // Worked numbers: out alpha = 128 + 128 * 127 / 255 ≈ 192 (0xC0); red = 255 * 128 / 192 ≈ 170
    // (0xAA); blue = 255 * (128 * 127 / 255) / 192 ≈ 85 (0x55).
    TPainter32(h).FillRect(QRectF(0, 0, 4, 4), TBrush32::Solid(0x80FF0000u));
    EXPECT_EQ(h.Pixel(1, 1), 0xC0AA0055u);
}

TEST(Painter, WithoutAntialiasingPixelCentresDecide) {
    TBitmap32 b(8, 6, kWhite);
    TPainter32 p(b);
    p.SetAntialias(false);
    // The pixel centres inside x 2..6 and y 1..4 are columns 2–5 and rows 1–3; Pattern joins the
    // rows with '|'.
    p.FillRect(QRectF(2, 1, 4, 3), TBrush32::Solid(kRed));
    EXPECT_EQ(Pattern(b, kWhite, kRed), "........|..####..|..####..|..####..|........|........");
    // A transform moves the shape; the clip limits it.
    TBitmap32 c(8, 4, kWhite);
    TPainter32 q(c);
    q.SetAntialias(false);
    q.SetTransform(QTransform::fromTranslate(3, 1));
    // After the translation the rectangle covers x 3..7 and y 1..4. The clip (device coordinates
    // 0..5 by 0..2) leaves only columns 3–4 of row 1.
    q.SetClip(TRegion(QRect(0, 0, 5, 2)));
    q.FillRect(QRectF(0, 0, 4, 3), TBrush32::Solid(kRed));
    EXPECT_EQ(Pattern(c, kWhite, kRed), "........|...##...|........|........");
}

// ---------------------------------------------------------------- pens

TEST(Painter, DashStylesPutGapsAtKnownPositions) {
    struct Case {
        TDashStyle style;
        double width;
        const char* row;
    } cases[] = {
        {dsSolid, 1, "########################"},
        {dsDash, 1, "###.###.###.###.###.###."},
        {dsDot, 1, "#.#.#.#.#.#.#.#.#.#.#.#."},
        {dsDashDot, 1, "###.#.###.#.###.#.###.#."},
        {dsDashDotDot, 1, "###.#.#.###.#.#.###.#.#."},
        {dsDash, 2, "######..######..######.."},
    };
    // In the expected rows, dash lengths are measured in pen widths: dsDash is 3 on and 1 off at
    // width 1, and 6 on and 2 off at width 2. Row 0 must stay untouched in every case.
    for (const auto& c : cases) {
        TBitmap32 b(24, 6, kWhite);
        TPainter32 p(b);
        p.SetAntialias(false);
        // A horizontal line through row 3 (and row 2 for width 2).
        const double y = c.width == 1 ? 3.5 : 3.0;
        p.DrawLine(QPointF(0, y), QPointF(24, y), TPen32(kBlack, c.width, c.style));
        EXPECT_EQ(Row(b, 3, kBlack, 24), c.row) << c.style << " w" << c.width;
        EXPECT_EQ(Row(b, 0, kBlack, 24), std::string(24, '.'));
    }
    // A custom pattern: 2 on, 3 off.
    TBitmap32 b(10, 4, kWhite);
    TPainter32 p(b);
    p.SetAntialias(false);
    TPen32 pen(kBlack, 1, dsCustom);
    pen.DashPattern = {2, 3};
    // Over 10 pixels the custom 2-on/3-off pattern repeats exactly twice. The next line reuses the
    // same painter on row 2.
    p.DrawLine(QPointF(0, 1.5), QPointF(10, 1.5), pen);
    EXPECT_EQ(Row(b, 1, kBlack, 10), "##...##...");
    // Invalid custom entries fall back to a solid line.
    pen.DashPattern = {2, -1};
    p.DrawLine(QPointF(0, 2.5), QPointF(10, 2.5), pen);
    EXPECT_EQ(Row(b, 2, kBlack, 10), "##########");
}

TEST(Painter, PenWidthCapsAndJoins) {
    QPainterPath line(QPointF(10, 10));
    line.lineTo(QPointF(30, 10));
    TPen32 pen(kBlack, 4);
    // A width-4 pen reaches 2 units to either side of the line at y = 10, hence top 8 and bottom
    // 12.
    QRectF r = WidenPath(line, pen).boundingRect();
    EXPECT_NEAR(r.top(), 8, 1e-6);
    EXPECT_NEAR(r.bottom(), 12, 1e-6);
    EXPECT_NEAR(r.left(), 10, 1e-6);  // flat cap
    pen.LineCap = lcSquare;
    r = WidenPath(line, pen).boundingRect();
    // A square cap extends the line by half the width, so the left edge moves from 10 to 8.
    EXPECT_NEAR(r.left(), 8, 1e-6);
    pen.LineCap = lcRound;
    r = WidenPath(line, pen).boundingRect();
    // A round cap is a curve approximation, so its extreme point is only checked to 0.05.
    EXPECT_NEAR(r.right(), 32, 0.05);
    // A right-angle corner: miter reaches the corner square, bevel cuts it.
    QPainterPath corner(QPointF(0, 20));
    corner.lineTo(QPointF(20, 20));
    corner.lineTo(QPointF(20, 0));
    TPen32 m(kBlack, 4);
    m.LineJoin = ljMiter;
    // The outer edges of the corner meet at (22,22), inside the miter. The bevel cuts along x + y
    // = 42, and 21.8 + 21.8 = 43.6 lies beyond that cut.
    EXPECT_TRUE(WidenPath(corner, m).contains(QPointF(21.8, 21.8)));
    m.LineJoin = ljBevel;
    EXPECT_FALSE(WidenPath(corner, m).contains(QPointF(21.8, 21.8)));
    // A zero or invalid width strokes one pixel.
    EXPECT_NEAR(WidenPath(line, TPen32(kBlack, 0)).boundingRect().height(), 1, 1e-6);
    EXPECT_NEAR(WidenPath(line, TPen32(kBlack, std::numeric_limits<double>::quiet_NaN())).boundingRect().height(), 1,
                1e-6);
}

TEST(Painter, StrokeColourAndOpacity) {
    TBitmap32 b(20, 10, kWhite);
    TPainter32 p(b);
    p.DrawLine(QPointF(0, 5), QPointF(20, 5), TPen32(0x80000000u, 4));
    // Fully covered pixels of a 50 % black stroke over white: 255 * 127 / 255 = 127.
    EXPECT_EQ(b.Pixel(10, 4), 0xFF7F7F7Fu);
    // Default antialiasing is left on. The width-4 line at y = 5 covers y 3 to 7, so rows 3 and 4
    // are fully covered and row 1 stays white.
    EXPECT_EQ(b.Pixel(10, 3), 0xFF7F7F7Fu);
    EXPECT_EQ(b.Pixel(10, 1), kWhite);
}

// ---------------------------------------------------------------- hatch

TEST(Hatch, PatternBitsOfTheBasicStyles) {
    for (int i = 0; i < 8; ++i) {
        // HatchBit takes style, x, y, as the grid test below confirms. Horizontal hatch sets row
        // 0, vertical sets column 0, and the diagonals run along x == y and x == 7 - y.
        EXPECT_TRUE(HatchBit(hsHorizontal, i, 0));
        EXPECT_FALSE(HatchBit(hsHorizontal, i, 1));
        EXPECT_TRUE(HatchBit(hsVertical, 0, i));
        EXPECT_FALSE(HatchBit(hsVertical, 1, i));
        EXPECT_TRUE(HatchBit(hsForwardDiagonal, i, i));
        EXPECT_TRUE(HatchBit(hsBackwardDiagonal, 7 - i, i));
        EXPECT_TRUE(HatchBit(hsCross, i, 0) && HatchBit(hsCross, 0, i));
        EXPECT_TRUE(HatchBit(hsDiagonalCross, i, i) && HatchBit(hsDiagonalCross, 7 - i, i));
    }
    // The pattern repeats every 8 pixels, also for negative coordinates.
    EXPECT_EQ(HatchBit(hsForwardDiagonal, 9, 1), true);
    // -7 wraps to 1 modulo 8, so this reads bit (1,1) of the forward diagonal; (1,2) lies off it.
    EXPECT_EQ(HatchBit(hsForwardDiagonal, -7, 1), true);
    EXPECT_EQ(HatchBit(hsForwardDiagonal, -7, 2), false);
    // Out-of-range styles give the first style.
    EXPECT_EQ(HatchPattern(-1), HatchPattern(0));
    EXPECT_EQ(HatchPattern(53), HatchPattern(0));
}

TEST(Hatch, AllStylesDifferAndPercentagesGrow) {
    std::set<std::array<uint8_t, 8>> seen;
    // The set rejects a duplicate pattern, so insert returning false would mean two styles share
    // the same 8 x 8 bits.
    for (int s = 0; s < HatchStyleCount; ++s) EXPECT_TRUE(seen.insert(HatchPattern(s)).second) << s;
    auto count = [](int s) {
        int n = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) n += HatchBit(s, x, y);
        return n;
    };
    const int pct[] = {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90};
    // The twelve percentage styles must be consecutive from hsPercent05. The tolerance of 3.2
    // points is just over two of the 64 bits, and each style must set strictly more bits than the
    // one before.
    for (int i = 0; i < 12; ++i) {
        const int n = count(hsPercent05 + i);
        EXPECT_NEAR(n * 100.0 / 64, pct[i], 3.2) << pct[i];
        if (i) {
            EXPECT_GT(n, count(hsPercent05 + i - 1));
        }
    }
    EXPECT_EQ(count(hsPercent50), 32);
    EXPECT_EQ(count(hsSmallCheckerBoard), 32);
    EXPECT_EQ(count(hsLargeCheckerBoard), 32);
    // Large checkerboard squares are 4 pixels wide: (3,3) lies in the set square and (4,3) in the
    // next one.
    EXPECT_TRUE(HatchBit(hsLargeCheckerBoard, 3, 3));
    EXPECT_FALSE(HatchBit(hsLargeCheckerBoard, 4, 3));
}

TEST(Painter, HatchBrushFollowsThePixelGrid) {
    TBitmap32 b(16, 16, 0);
    TPainter32 p(b);
    p.SetAntialias(false);
    // With antialiasing off, every pixel takes the fore or back colour from HatchBit at its own
    // bitmap coordinates, so the pattern is anchored to the bitmap origin.
    p.FillRect(QRectF(0, 0, 16, 16), TBrush32::Hatch(hsCross, kBlack, kWhite));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(b.Pixel(x, y), HatchBit(hsCross, x, y) ? kBlack : kWhite);
    // Shifted by the brush translation.
    TBitmap32 s(16, 16, 0);
    TBrush32 hb = TBrush32::Hatch(hsHorizontal, kBlack, 0x00000000u);
    // Translating by 3 moves the horizontal line from row 0 to row 3, and the 8-pixel repeat puts
    // it again on row 11.
    hb.TranslateTransform(0, 3);
    TPainter32 ps(s);
    ps.SetAntialias(false);
    ps.FillRect(QRectF(0, 0, 16, 16), hb);
    EXPECT_EQ(s.Pixel(5, 3), kBlack);
    EXPECT_EQ(s.Pixel(5, 11), kBlack);
    EXPECT_EQ(s.Pixel(5, 0), 0u);  // transparent back colour leaves the pixel
    // HatchTile gives the pattern as a QImage with foreground and background colours. Column 1 is
    // background and keeps its 0x80 alpha.
    const QImage tile = HatchTile(hsVertical, kRed, 0x80FFFFFFu);
    EXPECT_EQ(tile.pixel(0, 5), kRed);
    EXPECT_EQ(tile.pixelColor(1, 5).alpha(), 0x80);
}

// ---------------------------------------------------------------- texture

TEST(Painter, TextureBrushTilesFromItsOrigin) {
    TBitmap32 tile(2, 2);
    tile.SetPixel(0, 0, 0xFF000001u);
    tile.SetPixel(1, 0, 0xFF000002u);
    tile.SetPixel(0, 1, 0xFF000003u);
    tile.SetPixel(1, 1, 0xFF000004u);
    TBitmap32 b(6, 5, 0);
    TPainter32 p(b);
    p.SetAntialias(false);
    TBrush32 br = TBrush32::Texture(tile);
    p.FillRect(QRectF(0, 0, 6, 5), br);
    // Pixel (x,y) takes tile pixel (x % 2, y % 2), so the tile starts at the bitmap origin.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(b.Pixel(x, y), tile.Pixel(x % 2, y % 2));
    // After a shift of 1 in x, pixel x takes tile column (x - 1) mod 2. So (1,0) gets tile (0,0)
    // and (0,1) gets tile (1,1). The opaque second fill replaces the first.
    br.TranslateTransform(1, 0);
    p.FillRect(QRectF(0, 0, 6, 5), br);
    EXPECT_EQ(b.Pixel(1, 0), tile.Pixel(0, 0));
    EXPECT_EQ(b.Pixel(0, 1), tile.Pixel(1, 1));
    // An empty texture fills nothing.
    TBitmap32 e(2, 2, 7);
    // The bitmap is pre-filled with 7, so any write at all would show.
    TPainter32(e).FillRect(QRectF(0, 0, 2, 2), TBrush32::Texture(TBitmap32()));
    EXPECT_EQ(e.Pixel(0, 0), 7u);
}

// ---------------------------------------------------------------- gradients

TEST(Painter, LinearGradientEndpointsAndMidpoint) {
    TBitmap32 b(256, 4, 0);
    TPainter32 p(b);
    const QRectF r(0, 0, 256, 4);
    // Angle 0 runs left to right across the rectangle. The middle mixes red and blue to about 128
    // each.
    p.FillRect(r, TBrush32::LinearGradient(r, 0, {{0, kRed}, {1, kBlue}}));
    EXPECT_LE(ChannelDiff(b.Pixel(0, 2), kRed), 2);
    EXPECT_LE(ChannelDiff(b.Pixel(255, 2), kBlue), 2);
    EXPECT_LE(ChannelDiff(b.Pixel(128, 2), 0xFF800080u), 2);
    // Monotonic along the direction.
    for (int x = 1; x < 256; ++x) ASSERT_LE(RedComponent(b.Pixel(x, 1)), RedComponent(b.Pixel(x - 1, 1)));
    // 90 degrees: top to bottom.
    TBitmap32 v(4, 100, 0);
    TPainter32 pv(v);
    pv.FillRect(QRectF(0, 0, 4, 100), TBrush32::LinearGradient(QRectF(0, 0, 4, 100), 90, {{0, kBlack}, {1, kWhite}}));
    EXPECT_LE(ChannelDiff(v.Pixel(2, 0), kBlack), 3);
    EXPECT_LE(ChannelDiff(v.Pixel(2, 99), kWhite), 3);
    EXPECT_LE(ChannelDiff(v.Pixel(2, 50), 0xFF808080u), 3);
    // Gamma correction mixes in linear light: the middle of red-blue is brighter.
    TBitmap32 g(256, 1, 0);
    TPainter32(g).FillRect(QRectF(0, 0, 256, 1), TBrush32::LinearGradient(QRectF(0, 0, 256, 1), 0,
                                                                            {{0, kRed}, {1, kBlue}}, true));
    // With gamma correction the midpoint is mixed in linear light: 255 * 0.5^(1/2.2) ≈ 186 in each
    // end channel, instead of about 128.
    EXPECT_NEAR(RedComponent(g.Pixel(128, 0)), 186, 4);  // 255 * 0.5^(1/2.2)
    EXPECT_NEAR(BlueComponent(g.Pixel(128, 0)), 186, 4);
}

TEST(Painter, GradientStopsInTheMiddle) {
    // Stops at 0.2 and 0.8 with the end colours repeated at 0 and 1.
    TBitmap32 b(100, 1, 0);
    TPainter32(b).FillRect(QRectF(0, 0, 100, 1),
                           TBrush32::LinearGradient(QPointF(0, 0), QPointF(100, 0),
                                                    {{0, kBlack}, {0.2, kBlack}, {0.8, kWhite}, {1, kWhite}}));
    // Pixel 10 lies before the 0.2 stop and pixel 90 after the 0.8 stop, so both take flat end
    // colours. Pixel 50 is half way between the stops.
    EXPECT_EQ(b.Pixel(10, 0), kBlack);
    EXPECT_EQ(b.Pixel(90, 0), kWhite);
    EXPECT_LE(ChannelDiff(b.Pixel(50, 0), 0xFF808080u), 3);
    // Translucent stops keep their alpha.
    TBitmap32 t(10, 1, 0);
    TPainter32(t).FillRect(QRectF(0, 0, 10, 1), TBrush32::LinearGradient(QPointF(0, 0), QPointF(10, 0),
                                                                         {{0, 0x40FF0000u}, {1, 0x40FF0000u}}));
    // Filled onto a transparent bitmap, the 0x40 alpha of the stops comes back unchanged, as in
    // the faint-colour fill above.
    EXPECT_EQ(t.Pixel(5, 0), 0x40FF0000u);
}

TEST(Painter, PathGradientRunsFromOutlineToCentre) {
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, 101, 101));
    for (int mode = 0; mode < 3; ++mode) {
        TBitmap32 b(101, 101, 0);
        TPainter32 p(b);
        // The three brushes describe the same shading in different ways: black at the outline and
        // white at the centre. As stops, 0 is the outline and 1 the centre.
        TBrush32 br = mode == 0   ? TBrush32::PathGradient(circle, kWhite, {kBlack})
                      : mode == 1 ? TBrush32::PathGradient(circle, {{0, kBlack}, {1, kWhite}})
                                  : TBrush32::RadialGradient(QRectF(0, 0, 101, 101), {{0, kBlack}, {1, kWhite}});
        p.FillPath(circle, br);
        SCOPED_TRACE(mode);
        EXPECT_LE(ChannelDiff(b.Pixel(50, 50), kWhite), 4);
        // Half way between centre (50.5) and outline (radius 50.5): about 128.
        EXPECT_NEAR(RedComponent(b.Pixel(75, 50)), 128, 8);
        EXPECT_NEAR(RedComponent(b.Pixel(50, 25)), 128, 8);
        // Near the outline: dark (and opaque where fully covered).
        EXPECT_LT(RedComponent(b.Pixel(50, 2)), 20);
        // Row 3 at x = 50 is fully inside the circle, so it must be opaque. Pixel (0,0) lies
        // outside the ellipse and stays 0.
        EXPECT_EQ(AlphaComponent(b.Pixel(50, 3)), 255);
        EXPECT_EQ(b.Pixel(0, 0), 0u);  // outside the circle
    }
    // Outline colours per point: each corner region takes its corner's colour.
    QPainterPath sq;
    sq.addPolygon(QPolygonF({QPointF(0, 0), QPointF(40, 0), QPointF(40, 40), QPointF(0, 40)}));
    sq.closeSubpath();
    TBitmap32 s(40, 40, 0);
    // Surround colours are assigned to the polygon points in order: (0,0) red, (40,0) green,
    // (40,40) blue, (0,40) white. The centre takes black.
    TPainter32(s).FillPath(sq, TBrush32::PathGradient(sq, kBlack, {kRed, 0xFF00FF00u, kBlue, kWhite}));
    EXPECT_LE(ChannelDiff(s.Pixel(1, 1), kRed), 40);
    EXPECT_LE(ChannelDiff(s.Pixel(38, 1), 0xFF00FF00u), 40);
    EXPECT_LE(ChannelDiff(s.Pixel(38, 38), kBlue), 40);
    EXPECT_LE(ChannelDiff(s.Pixel(1, 38), kWhite), 40);
    EXPECT_LE(ChannelDiff(s.Pixel(20, 20), kBlack), 8);
    // An explicit centre point moves the bright spot.
    TBrush32 off = TBrush32::PathGradient(circle, kWhite, {kBlack});
    // Moving the centre point to (30,50) puts the brightest spot there; brightness then falls off
    // towards the outline at x = 101.
    off.SetCenterPoint(QPointF(30, 50));
    TBitmap32 o(101, 101, 0);
    TPainter32(o).FillPath(circle, off);
    EXPECT_GT(RedComponent(o.Pixel(30, 50)), 245);
    EXPECT_LT(RedComponent(o.Pixel(60, 50)), RedComponent(o.Pixel(40, 50)));
}

// ---------------------------------------------------------------- text

TEST(Painter, TextPathLayoutAndAlignment) {
    TTextFormat32 f;
    f.Family = QStringLiteral("DejaVu Sans");
    f.Size = 20;
    const QRectF box(10, 10, 200, 100);
    // Positions are checked with a few pixels of tolerance, since exact glyph metrics depend on
    // the font that resolves "DejaVu Sans".
    const QRectF nearB = TextPath(QStringLiteral("Hello"), f, box).boundingRect();
    ASSERT_FALSE(nearB.isEmpty());
    EXPECT_GE(nearB.left(), 10);
    EXPECT_LT(nearB.left(), 14);
    EXPECT_GE(nearB.top(), 10);
    EXPECT_LT(nearB.bottom(), 40);
    f.Alignment = saCenter;
    f.LineAlignment = saCenter;
    const QRectF mid = TextPath(QStringLiteral("Hello"), f, box).boundingRect();
    EXPECT_NEAR(mid.center().x(), box.center().x(), 3);
    EXPECT_NEAR(mid.center().y(), box.center().y(), 5);
    f.Alignment = saFar;
    f.LineAlignment = saFar;
    const QRectF farB = TextPath(QStringLiteral("Hello"), f, box).boundingRect();
    EXPECT_NEAR(farB.right(), box.right(), 4);
    EXPECT_LE(farB.bottom(), box.bottom());
    EXPECT_GT(farB.bottom(), box.bottom() - 12);
    // Wrapping in a narrow box gives several lines; without wrap one line.
    f = TTextFormat32();
    f.Family = QStringLiteral("DejaVu Sans");
    f.Size = 20;
    const QString words = QStringLiteral("one two three four");
    const QRectF wrapped = TextPath(words, f, QRectF(0, 0, 70, 300)).boundingRect();
    f.Wrap = false;
    const QRectF single = TextPath(words, f, QRectF(0, 0, 70, 300)).boundingRect();
    EXPECT_GT(wrapped.height(), 2.5 * single.height());
    EXPECT_GT(single.width(), 100);
    // Size scales the outline; vertical text is tall and narrow.
    f.Size = 40;
    // An empty QRectF lays the text out without a box. Doubling the size should roughly double the
    // outline width.
    EXPECT_NEAR(TextPath(QStringLiteral("Hello"), f, QRectF()).boundingRect().width(), 2 * nearB.width(), 4);
    f.Vertical = true;
    const QRectF vert = TextPath(QStringLiteral("ABCD"), f, QRectF(0, 0, 300, 300)).boundingRect();
    EXPECT_GT(vert.height(), 2 * vert.width());
    // Vertical text puts its first column at the right of the box, so the outline starts beyond x
    // = 200 of the 300-wide box.
    EXPECT_GT(vert.left(), 200);  // first column on the right
    EXPECT_TRUE(TextPath(QString(), f, box).isEmpty());
    // Underline reaches below the baseline of a word without descenders.
    TTextFormat32 u;
    u.Family = QStringLiteral("DejaVu Sans");
    u.Size = 30;
    const double plain = TextPath(QStringLiteral("HHH"), u, box).boundingRect().bottom();
    // Style 4 is checked as underline here and style 1, below, as bold.
    u.Style = 4;
    EXPECT_GT(TextPath(QStringLiteral("HHH"), u, box).boundingRect().bottom(), plain + 1);
    // Bold is wider than regular.
    TTextFormat32 bold = u;
    bold.Style = 1;
    u.Style = 0;
    EXPECT_GT(TextPath(QStringLiteral("HHH"), bold, box).boundingRect().width(),
              TextPath(QStringLiteral("HHH"), u, box).boundingRect().width());
}

TEST(Painter, DrawStringUsesTheBrushColour) {
    TBitmap32 b(120, 40, kWhite);
    TPainter32 p(b);
    TTextFormat32 f;
    f.Family = QStringLiteral("DejaVu Sans");
    f.Size = 30;
    f.Style = 1;
    p.DrawString(QStringLiteral("HH"), f, QRectF(0, 0, 120, 40), TBrush32::Solid(kBlue));
    int full = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const TColor32 c = b.Pixel(x, y);
            // Bold glyph interiors must be exactly the brush colour. Edge pixels are blends of
            // white and blue, which keep blue at 255 and red equal to green.
            full += c == kBlue;
            // Every pixel lies between white and blue: blue stays 255, red == green.
            ASSERT_EQ(BlueComponent(c), 255);
            ASSERT_EQ(RedComponent(c), GreenComponent(c));
        }
    EXPECT_GT(full, 100);
}

// ---------------------------------------------------------------- tiny targets

TEST(Painter, EmptyAndOnePixelTargets) {
    for (int s : {0, 1}) {
        TBitmap32 b(s, s, kWhite);
        TPainter32 p(b);
        QPainterPath path;
        path.addEllipse(QRectF(-5, -5, 20, 20));
        // On 0 x 0 and 1 x 1 targets, none of these calls may fail or resize the bitmap. The calls
        // include out-of-range hatch style 60, empty stop lists, a zero-length gradient and an
        // empty path.
        p.FillPath(path, TBrush32::Solid(kRed));
        p.FillPath(path, TBrush32::Hatch(60, kRed, kBlue));
        p.FillPath(path, TBrush32::Texture(TBitmap32(1, 1, kRed)));
        p.FillPath(path, TBrush32::LinearGradient(QPointF(0, 0), QPointF(0, 0), {}));
        p.FillPath(path, TBrush32::PathGradient(path, {{0, kRed}}));
        p.FillPath(QPainterPath(), TBrush32::PathGradient(QPainterPath(), kRed, {}));
        p.DrawPath(path, TPen32(kBlack, 3, dsDashDot));
        p.DrawString(QStringLiteral("x"), TTextFormat32(), QRectF(0, 0, 1, 1), TBrush32::Solid(kRed));
        // A zero scale makes the transform singular, and an infinite scale makes it overflow. Both
        // must be survived without changing the bitmap size.
        p.SetTransform(QTransform::fromScale(0, 0));
        p.FillPath(path, TBrush32::LinearGradient(QPointF(0, 0), QPointF(1, 0), {{0, kRed}}));
        p.SetTransform(QTransform::fromScale(std::numeric_limits<double>::infinity(), 1));
        p.FillPath(path, TBrush32::Solid(kRed));
        EXPECT_EQ(b.Width(), s);
    }
}
