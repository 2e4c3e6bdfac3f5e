// The gradient fill's pixels: the parameter t of each shape at the ends,
// the middle and beyond, the colour table, blending over what is there,
// lifted pixels, and input that does not fit.

#include "effects/GradientPaint.h"
#include "gfx/Blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace varnoti;

namespace {

// Alpha is the top byte, then red, green and blue, as the alpha interpolation below shows:
// 0xFF000000 fading to 0x00000000 gives 0x80000000 at the middle.
constexpr TColor32 kRed = 0xFFFF0000u;
constexpr TColor32 kGreen = 0xFF00FF00u;
constexpr TColor32 kBlue = 0xFF0000FFu;
constexpr TColor32 kBlack = 0xFF000000u;
constexpr TColor32 kWhite = 0xFFFFFFFFu;

const std::vector<TColor32> kRgb = {kRed, kGreen, kBlue};
const std::vector<float> kRgbPos = {0.0f, 0.5f, 1.0f};

// Records a failure if Build refuses the stops but still returns the table, so the test goes on to
// its pixel checks.
TGradientLut Lut(const std::vector<TColor32>& C, const std::vector<float>& P) {
    TGradientLut l;
    EXPECT_TRUE(l.Build(C, P));
    return l;
}

// Gives the colour straight from the stops with no table, the reference that painted pixels are
// compared against.
TColor32 At(double T) { return TGradientLut::ColorAt(kRgb, kRgbPos, T); }

TEST(GradientColours, InterpolationOfTheStops) {
    EXPECT_EQ(At(0.0), kRed);
    EXPECT_EQ(At(0.5), kGreen);
    EXPECT_EQ(At(1.0), kBlue);
    // Halves round to even: 127.5 -> 128.
    EXPECT_EQ(At(0.25), 0xFF808000u);
    EXPECT_EQ(At(0.75), 0xFF008080u);
    EXPECT_EQ(At(-2.0), kRed);
    EXPECT_EQ(At(7.0), kBlue);
    EXPECT_EQ(TGradientLut::ColorAt({kBlack, kWhite}, {0.0f, 1.0f}, 0.5), 0xFF808080u);
    // Alpha is interpolated like the colour channels.
    EXPECT_EQ(TGradientLut::ColorAt({0xFF000000u, 0x00000000u}, {0.0f, 1.0f}, 0.5), 0x80000000u);
    // A hard edge: at its place the colour after it.
    EXPECT_EQ(TGradientLut::ColorAt({kRed, kRed, kBlue, kBlue}, {0.0f, 0.5f, 0.5f, 1.0f}, 0.49), kRed);
    // Two stops share 0.5: at 0.49 the colour is still in the red-to-red span, and exactly at 0.5
    // the later stop's blue wins.
    EXPECT_EQ(TGradientLut::ColorAt({kRed, kRed, kBlue, kBlue}, {0.0f, 0.5f, 0.5f, 1.0f}, 0.5), kBlue);
}

// ---------------------------------------------------------------- shapes

struct ShapeCase {
    const char* Name;
    int Mode;
    QPoint P;
    double T; // the parameter the formula gives at P
};

std::ostream& operator<<(std::ostream& Os, const ShapeCase& C) { return Os << C.Name; }

// S = (10, 10), E = (30, 10): d = 20.
const QPoint kS(10, 10), kE(30, 10);

class GradientShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(GradientShape, PixelTakesTheColourAtTheFormulasParameter) {
    const ShapeCase& c = GetParam();
    // 45 x 25 holds every case point up to (44, 24); the stops are opaque, so each painted pixel
    // is exactly a table colour.
    TBitmap32 b(45, 25, kWhite);
    PaintGradient(b, b.BoundsRect(), kS, kE, c.Mode, Lut(kRgb, kRgbPos));
    EXPECT_EQ(b.Pixel(c.P.x(), c.P.y()), At(c.T)) << std::hex << b.Pixel(c.P.x(), c.P.y());
}

// Expected parameters with d = 20, by the formulas checked in full below: linear (15, 24) counts
// only the 5 pixels along the line, 5 / 20 = 0.25; radial (22, 19) has offsets 12 and 9, distance
// 15, so 0.75; reflected (0, 2) mirrors 10 pixels behind the start to 0.5; diamond (15, 15) adds 5
// along and 5 across, 0.5, and (35, 20) adds 25 and 10, held at 1.
INSTANTIATE_TEST_SUITE_P(
    Points, GradientShape,
    ::testing::Values(
        ShapeCase{"linear_start", GradientLinear, {10, 10}, 0.0},
        ShapeCase{"linear_end", GradientLinear, {30, 10}, 1.0},
        ShapeCase{"linear_middle", GradientLinear, {20, 10}, 0.5},
        ShapeCase{"linear_quarter_off_the_line", GradientLinear, {15, 24}, 0.25},
        ShapeCase{"linear_before_the_start_keeps_the_first_colour", GradientLinear, {0, 3}, 0.0},
        ShapeCase{"linear_beyond_the_end_keeps_the_last_colour", GradientLinear, {44, 20}, 1.0},
        ShapeCase{"radial_centre", GradientRadial, {10, 10}, 0.0},
        ShapeCase{"radial_end", GradientRadial, {30, 10}, 1.0},
        ShapeCase{"radial_middle_upwards", GradientRadial, {10, 0}, 0.5},
        ShapeCase{"radial_3_4_5", GradientRadial, {22, 19}, 0.75},
        ShapeCase{"radial_behind_the_centre", GradientRadial, {0, 10}, 0.5},
        ShapeCase{"radial_beyond_the_end", GradientRadial, {44, 24}, 1.0},
        ShapeCase{"reflected_start", GradientReflected, {10, 17}, 0.0},
        ShapeCase{"reflected_end", GradientReflected, {30, 10}, 1.0},
        ShapeCase{"reflected_middle", GradientReflected, {20, 10}, 0.5},
        ShapeCase{"reflected_mirrored_behind_the_start", GradientReflected, {0, 2}, 0.5},
        ShapeCase{"reflected_beyond_the_end", GradientReflected, {40, 10}, 1.0},
        ShapeCase{"diamond_centre", GradientDiamond, {10, 10}, 0.0},
        ShapeCase{"diamond_end", GradientDiamond, {30, 10}, 1.0},
        ShapeCase{"diamond_along", GradientDiamond, {15, 10}, 0.25},
        ShapeCase{"diamond_across", GradientDiamond, {10, 20}, 0.5},
        ShapeCase{"diamond_diagonal", GradientDiamond, {15, 15}, 0.5},
        ShapeCase{"diamond_corner_beyond", GradientDiamond, {35, 20}, 1.0}),
    [](const ::testing::TestParamInfo<ShapeCase>& I) { return std::string(I.param.Name); });

// Every pixel of a painted bitmap is the table colour of its own parameter,
// and that parameter is the formula's within half a table step.
TEST(GradientPaint, EveryPixelFollowsTheFormula) {
    // Slanted ends make dx = 48 and dy = -32 both nonzero, so d2 = 3328 and both terms below
    // depend on x and y.
    const QPoint s(23, 41), e(71, 9);
    const double dx = e.x() - s.x(), dy = e.y() - s.y(), d2 = dx * dx + dy * dy;
    const TGradientLut lut = Lut({kRed, 0xFF123456u, kGreen, kBlue}, {0.0f, 0.2f, 0.7f, 1.0f});
    for (int mode : {GradientLinear, GradientRadial, GradientReflected, GradientDiamond}) {
        TBitmap32 b(97, 61, kWhite);
        PaintGradient(b, b.BoundsRect(), s, e, mode, lut);
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                const double px = x - s.x(), py = y - s.y();
                // a is the dot product with the direction from s to e and c the cross product, so
                // a / d2 and c / d2 are the distances along and across the line in units of its
                // length.
                const double a = px * dx + py * dy, c = py * dx - px * dy;
                double t = 0;
                switch (mode) {
                case GradientLinear: t = a / d2; break;
                case GradientRadial: t = std::sqrt((px * px + py * py) / d2); break;
                case GradientReflected: t = std::fabs(a) / d2; break;
                default: t = (std::fabs(a) + std::fabs(c)) / d2; break;
                }
                // Points before the start or past the end keep the end colours, so the reference
                // parameter is held to 0..1.
                t = std::clamp(t, 0.0, 1.0);
                const int k = GradientLutIndex(QPoint(x, y), s, e, mode);
                // The painted index must be t * GradientLutSize rounded: within half a slot, plus
                // 1e-6 for floating-point error.
                ASSERT_LE(std::fabs(k - t * GradientLutSize), 0.5 + 1e-6) << mode << " " << x << "," << y;
                // All four stops are opaque, so over white the pixel must be exactly the table
                // entry at that index.
                ASSERT_EQ(b.Pixel(x, y), lut.At(k)) << mode << " " << x << "," << y;
            }
    }
}

TEST(GradientPaint, TranslucentStopsBlendOverThePicture) {
    TBitmap32 b(20, 3, kBlue);
    b.SetPixel(19, 1, 0x00000000u); // a clear pixel takes the colour as it is
    const TColor32 half = 0x80FF0000u;
    PaintGradient(b, b.BoundsRect(), {0, 0}, {10, 0}, GradientLinear, Lut({half, half}, {0.0f, 1.0f}));
    // Both stops are the same half-alpha red, so the place along the line does not matter; the
    // opaque blue pixel gets MergeReg of that colour over it.
    EXPECT_EQ(b.Pixel(3, 0), MergeReg(half, kBlue));
    EXPECT_EQ(b.Pixel(3, 0) >> 24, 255u);
    EXPECT_EQ(b.Pixel(19, 1), half);
}

// Every alpha of the stops over opaque and translucent pixels: the result
// is the merge of the table colour over the pixel.
TEST(GradientPaint, BlendingMatchesTheMergeForEveryAlpha) {
    // Alpha climbs from a clear first stop to an opaque last one; the line is GradientLutSize
    // pixels long, so column x sits at t = x / GradientLutSize and uses table entry x, which the
    // check below relies on.
    const TGradientLut lut = Lut({0x00FF8040u, 0xFF10E0A0u}, {0.0f, 1.0f});
    TBitmap32 b(GradientLutSize + 1, 3);
    for (int x = 0; x < b.Width(); ++x) {
        // Row 0 is opaque with colours scattered by multiplying x by a large constant, row 1 has
        // alpha x % 255 so translucent and clear pixels are covered, and row 2 is opaque white.
        b.SetPixel(x, 0, 0xFF000000u | uint32_t(x * 2654435761u >> 8));
        b.SetPixel(x, 1, (uint32_t(x % 255) << 24) | uint32_t(x * 40503u));
        b.SetPixel(x, 2, 0xFFFFFFFFu);
    }
    const TBitmap32 before = b;
    PaintGradient(b, b.BoundsRect(), {0, 0}, {GradientLutSize, 0}, GradientLinear, lut);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < b.Width(); ++x)
            ASSERT_EQ(b.Pixel(x, y), MergeReg(lut.At(x), before.Pixel(x, y))) << x << "," << y;
}

TEST(GradientPaint, LiftedPixelsTakeItOnlyWhereTheyAreNotClear) {
    TBitmap32 b(6, 1, kBlue);
    b.SetPixel(2, 0, 0x00123456u);
    PaintGradient(b, b.BoundsRect(), {0, 0}, {5, 0}, GradientLinear, Lut({kRed, kRed}, {0.0f, 1.0f}), {0, 0},
                  TGradientTarget::NotClear);
    EXPECT_EQ(b.Pixel(1, 0), kRed);
    EXPECT_EQ(b.Pixel(2, 0), 0x00123456u);
    EXPECT_EQ(b.Pixel(3, 0), kRed);
}

TEST(GradientPaint, AnAreaAtAnOriginPaintsAsThePicturesPart) {
    const TGradientLut lut = Lut(kRgb, kRgbPos);
    TBitmap32 whole(60, 40, kWhite);
    PaintGradient(whole, whole.BoundsRect(), {5, 30}, {50, 4}, GradientDiamond, lut);
    // A 20 x 10 bitmap standing at (31, 17) of the picture, painted in two
    // parts of its own.
    TBitmap32 part(20, 10, kWhite);
    // The last argument places the part's pixel (0, 0) at picture point (31, 17) while the ends
    // stay in picture coordinates; the area is in the part's own coordinates, rows 0 to 3.
    PaintGradient(part, QRect(0, 0, 20, 4), {5, 30}, {50, 4}, GradientDiamond, lut, {31, 17});
    // This area reaches past the 20 x 10 bitmap; only its overlap, rows 4 to 9, counts, and with
    // the first area it covers every pixel.
    PaintGradient(part, QRect(0, 4, 25, 30), {5, 30}, {50, 4}, GradientDiamond, lut, {31, 17});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(part.Pixel(x, y), whole.Pixel(31 + x, 17 + y)) << x << "," << y;
}

TEST(GradientPaint, NothingForNoLengthNoShapeOrNoStops) {
    const TBitmap32 before(8, 8, kWhite);
    TBitmap32 b = before;
    // Equal ends give a zero-length line, d2 = 0, and nothing is painted.
    PaintGradient(b, b.BoundsRect(), {3, 3}, {3, 3}, GradientLinear, Lut(kRgb, kRgbPos));
    EXPECT_EQ(b, before);
    PaintGradient(b, b.BoundsRect(), {0, 0}, {7, 7}, 2, Lut(kRgb, kRgbPos));
    PaintGradient(b, b.BoundsRect(), {0, 0}, {7, 7}, 5, Lut(kRgb, kRgbPos));
    PaintGradient(b, b.BoundsRect(), {0, 0}, {7, 7}, -1, Lut(kRgb, kRgbPos));
    EXPECT_EQ(b, before);
    PaintGradient(b, b.BoundsRect(), {0, 0}, {7, 7}, GradientLinear, TGradientLut());
    // An area wholly outside the 8 x 8 bitmap paints nothing either.
    PaintGradient(b, QRect(20, 20, 5, 5), {0, 0}, {7, 7}, GradientLinear, Lut(kRgb, kRgbPos));
    EXPECT_EQ(b, before);
    EXPECT_FALSE(GradientModePaints(2));
}

TEST(GradientPaint, OnePixelPicture) {
    for (int mode : {GradientLinear, GradientRadial, GradientReflected, GradientDiamond}) {
        TBitmap32 b(1, 1, kWhite);
        // The pixel lies on the start, so every shape gives t = 0 and the first colour.
        PaintGradient(b, b.BoundsRect(), {0, 0}, {1, 0}, mode, Lut(kRgb, kRgbPos));
        EXPECT_EQ(b.Pixel(0, 0), kRed) << mode;
        // Now it lies on the end 4 pixels away, so along, distance, mirrored and diamond all give
        // 4 / 4 = 1, the last colour.
        PaintGradient(b, b.BoundsRect(), {-4, 0}, {0, 0}, mode, Lut(kRgb, kRgbPos));
        EXPECT_EQ(b.Pixel(0, 0), kBlue) << mode;
    }
}

TEST(GradientPaint, FarEndsStayInTheTable) {
    TBitmap32 b(16, 16, kWhite);
    // The ends are 4,000,000,000 pixels apart in x, beyond the range of a 32-bit int; the radial
    // and diamond calls must only stay in the table.
    PaintGradient(b, b.BoundsRect(), {-2000000000, 5}, {2000000000, -7}, GradientRadial, Lut(kRgb, kRgbPos));
    PaintGradient(b, b.BoundsRect(), {-2000000000, 5}, {2000000000, -7}, GradientDiamond, Lut(kRgb, kRgbPos));
    // Half-way between ends four billion pixels apart: the middle colour.
    PaintGradient(b, b.BoundsRect(), {-2000000000, 0}, {2000000000, 0}, GradientLinear, Lut(kRgb, kRgbPos));
    // Pixel (0, 0) is 2,000,000,000 along a line of 4,000,000,000, so t = 0.5 and the green stop.
    EXPECT_EQ(b.Pixel(0, 0), kGreen);
}

TEST(GradientTable, StopsThatDoNotFitAreMended) {
    TGradientLut l;
    EXPECT_FALSE(l.Build({}, {}));
    EXPECT_TRUE(l.Empty());
    EXPECT_FALSE(l.Build({kRed}, {std::numeric_limits<float>::quiet_NaN()}));
    // Lists of different lengths: the stops both give.
    ASSERT_TRUE(l.Build({kRed, kBlue, kGreen}, {0.0f, 1.0f}));
    EXPECT_EQ(l.At(0), kRed);
    EXPECT_EQ(l.At(GradientLutSize), kBlue);
    // Unsorted and outside 0..1: held and ordered.
    ASSERT_TRUE(l.Build({kBlue, kRed, kGreen}, {1.0f, -3.0f, 0.5f}));
    // -3 is held to 0 and the stops are sorted, giving red, green and blue at 0, 0.5 and 1.
    EXPECT_EQ(l.At(0), kRed);
    EXPECT_EQ(l.At(GradientLutSize / 2), kGreen);
    EXPECT_EQ(l.At(GradientLutSize), kBlue);
    // Opaque holds because every stop has alpha 0xFF; the half-alpha single stop below makes it
    // false.
    EXPECT_TRUE(l.Opaque());
    // One stop: one colour everywhere.
    ASSERT_TRUE(l.Build({0x80FFFFFFu}, {0.3f}));
    EXPECT_EQ(l.At(0), 0x80FFFFFFu);
    EXPECT_EQ(l.At(GradientLutSize), 0x80FFFFFFu);
    EXPECT_FALSE(l.Opaque());
}

} // namespace
