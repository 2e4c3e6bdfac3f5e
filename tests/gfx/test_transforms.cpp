#include "gfx/Bitmap32.h"
#include "gfx/Resamplers.h"
#include "gfx/Transforms.h"
#include "support_pixels.h"

#include <gtest/gtest.h>

#include <limits>

using namespace varnoti;
using varnoti::testing::ChannelDiff;
using varnoti::testing::Numbered;

// ---------------------------------------------------------------- stretching

TEST(Resample, NearestDuplicatesAndPicksExactPixels) {
    const TBitmap32 src = Numbered(2, 2);
    const TBitmap32 up = Resampled(src, 4, 6, rkNearest);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(up.Pixel(x, y), src.Pixel(x / 2, y / 3)) << x << "," << y;
    // Reducing 4 -> 2 takes the pixel under each destination centre (1 and 3).
    const TBitmap32 s4 = Numbered(4, 1);
    const TBitmap32 down = Resampled(s4, 2, 1, rkNearest);
    EXPECT_EQ(down.Pixel(0, 0), s4.Pixel(1, 0));
    EXPECT_EQ(down.Pixel(1, 0), s4.Pixel(3, 0));
}

TEST(Resample, DraftAveragesBoxesWeightedByAlpha) {
    TBitmap32 src(4, 2);
    // Left box: grey levels 0, 100, 200, 100 -> 100.
    src.SetPixel(0, 0, 0xFF000000u);
    src.SetPixel(1, 0, 0xFF646464u);
    src.SetPixel(0, 1, 0xFFC8C8C8u);
    src.SetPixel(1, 1, 0xFF646464u);
    // Right box: two opaque red, two transparent green -> alpha 127.5 -> 128, colour pure red.
    src.SetPixel(2, 0, 0xFFFF0000u);
    src.SetPixel(3, 0, 0x0000FF00u);
    src.SetPixel(2, 1, 0x0000FF00u);
    src.SetPixel(3, 1, 0xFFFF0000u);
    const TBitmap32 d = Resampled(src, 2, 1, rkDraft);
    EXPECT_EQ(d.Pixel(0, 0), 0xFF646464u);
    EXPECT_EQ(d.Pixel(1, 0), 0x80FF0000u);
    // All transparent gives 0.
    TBitmap32 t(2, 2, 0x00FFFFFFu);
    EXPECT_EQ(Resampled(t, 1, 1, rkDraft).Pixel(0, 0), 0u);
}

TEST(Resample, LinearInterpolatesAtDestinationCentres) {
    TBitmap32 src(2, 1);
    src.SetPixel(0, 0, 0xFF000000u);
    src.SetPixel(1, 0, 0xFFFFFFFFu);
    // Destination centres map to source x = -0.25, 0.25, 0.75, 1.25: the
    // edges clamp, the middle ones are 63.75 -> 64 and 191.25 -> 191.
    for (TResamplerKind k : {rkLinear, rkDraft}) {
        const TBitmap32 d = Resampled(src, 4, 1, k);
        EXPECT_EQ(d.Pixel(0, 0), 0xFF000000u);
        EXPECT_EQ(d.Pixel(1, 0), 0xFF404040u);
        EXPECT_EQ(d.Pixel(2, 0), 0xFFBFBFBFu);
        EXPECT_EQ(d.Pixel(3, 0), 0xFFFFFFFFu);
    }
    // Transparent neighbours do not darken the colour.
    TBitmap32 t(2, 1);
    t.SetPixel(0, 0, 0xFFFF0000u);
    t.SetPixel(1, 0, 0x00000000u);
    const TBitmap32 d = Resampled(t, 4, 1, rkLinear);
    EXPECT_EQ(d.Pixel(1, 0) & 0x00FFFFFFu, 0x00FF0000u);
    EXPECT_EQ(d.Pixel(1, 0) >> 24, 191u);  // 255 * 0.75 = 191.25
}

TEST(Resample, SameSizeIsExactAndLinearMixIsRounded) {
    const TBitmap32 src = Numbered(5, 4);
    for (TResamplerKind k : {rkNearest, rkDraft, rkLinear}) EXPECT_EQ(Resampled(src, 5, 4, k), src);
    // Equal weights of 0 and 255 give 127.5 -> 128 (half up in the fixed point).
    EXPECT_EQ(SampleLinear4(0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 128, 0), 0xFF808080u);
    EXPECT_EQ(SampleLinear4(0u, 0u, 0u, 0u, 100, 100), 0u);
}

TEST(Resample, StretchedDrawHonoursDrawModeAndClipping) {
    TBitmap32 src(1, 1, 0x80FF0000u);
    src.SetDrawMode(dmBlend);
    src.SetResampler(rkNearest);
    TBitmap32 dst(4, 4, 0xFF0000FFu);
    dst.Draw(QRect(-2, -2, 4, 4), src.BoundsRect(), src);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF80007Fu);
    EXPECT_EQ(dst.Pixel(1, 1), 0xFF80007Fu);
    EXPECT_EQ(dst.Pixel(2, 2), 0xFF0000FFu);
    // With a clip rectangle only its pixels change.
    TBitmap32 d2(4, 4, 0xFF0000FFu);
    StretchTransfer(d2, d2.BoundsRect(), QRect(1, 1, 1, 1), src, src.BoundsRect(), rkNearest, dmOpaque, cmBlend);
    EXPECT_EQ(d2.Pixel(1, 1), 0x80FF0000u);
    EXPECT_EQ(d2.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(d2.Pixel(2, 1), 0xFF0000FFu);
    // A source rect half outside the source: the scale is kept and only the
    // matching half of the destination changes.
    TBitmap32 d4(4, 2, 0xFF0000FFu);
    StretchTransfer(d4, d4.BoundsRect(), QRect(), src, QRect(-1, 0, 2, 1), rkNearest, dmOpaque, cmBlend);
    EXPECT_EQ(d4.Pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(d4.Pixel(2, 0), 0x80FF0000u);
    EXPECT_EQ(d4.Pixel(3, 1), 0x80FF0000u);
    // Degenerate sizes never crash and write nothing.
    TBitmap32 d3(2, 2, 7);
    d3.Draw(QRect(0, 0, 0, 5), src.BoundsRect(), src);
    d3.Draw(QRect(0, 0, 2, 2), QRect(5, 5, 3, 3), src);
    EXPECT_EQ(d3.Pixel(0, 0), 7u);
    EXPECT_TRUE(Resampled(src, 0, 3, rkLinear).Empty());
    EXPECT_TRUE(Resampled(TBitmap32(), 3, 3, rkLinear) == TBitmap32(3, 3));
}

TEST(Resample, LargeReductionStaysInRange) {
    TBitmap32 src(37, 23, 0xFF336699u);
    for (TResamplerKind k : {rkNearest, rkDraft, rkLinear}) {
        const TBitmap32 d = Resampled(src, 5, 3, k);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) ASSERT_EQ(d.Pixel(x, y), 0xFF336699u);
        const TBitmap32 u = Resampled(src, 1, 1, k);
        EXPECT_EQ(u.Pixel(0, 0), 0xFF336699u);
    }
}

// ---------------------------------------------------------------- transforms

namespace {
TAffineTransformation RotateAboutCentre(const TBitmap32& b, double angle) {
    TAffineTransformation t;
    t.SrcRect = QRectF(b.BoundsRect());
    t.Translate(-b.Width() / 2.0, -b.Height() / 2.0);
    t.Rotate(angle);
    // After a quarter turn width and height swap.
    t.Translate(b.Height() / 2.0, b.Width() / 2.0);
    return t;
}
} // namespace

TEST(Transform, QuarterTurnMatchesTheExactRotations) {
    const TBitmap32 src = Numbered(5, 3);
    for (TResamplerKind k : {rkNearest, rkDraft, rkLinear}) {
        TBitmap32 s = src;
        s.SetResampler(k);
        // Positive angles turn counter-clockwise on screen: that is Rotate270.
        TBitmap32 ccw(3, 5, 0);
        Transform(ccw, s, RotateAboutCentre(s, 90));
        TBitmap32 expect;
        src.Rotate270(expect);
        EXPECT_EQ(ccw, expect) << int(k);
        TBitmap32 cw(3, 5, 0);
        Transform(cw, s, RotateAboutCentre(s, -90));
        src.Rotate90(expect);
        EXPECT_EQ(cw, expect) << int(k);
    }
}

TEST(Transform, WholePixelTranslationIsExactAndEdgesStayUntouched) {
    const TBitmap32 src = Numbered(3, 3);
    for (TResamplerKind k : {rkNearest, rkLinear}) {
        TBitmap32 s = src;
        s.SetResampler(k);
        TAffineTransformation t;
        t.Translate(2, 1);
        TBitmap32 dst(6, 5, 0x12345678u);
        Transform(dst, s, t);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool inside = x >= 2 && x < 5 && y >= 1 && y < 4;
                ASSERT_EQ(dst.Pixel(x, y), inside ? src.Pixel(x - 2, y - 1) : 0x12345678u) << x << "," << y;
            }
    }
}

TEST(Transform, BlendModeAndHalfPixelShiftsBlend) {
    TBitmap32 src(2, 2, 0xFFFFFFFFu);
    src.SetResampler(rkLinear);
    TAffineTransformation t;
    t.Translate(0.5, 0);
    TBitmap32 dst(4, 2, 0x00000000u);
    Transform(dst, src, t);
    // Pixel 0's centre (0.5) maps to source 0.0: inside, half of its sample
    // is outside the source -> alpha 128 (255 * 0.5 rounded), colour white.
    EXPECT_EQ(dst.Pixel(0, 0), 0x80FFFFFFu);
    EXPECT_EQ(dst.Pixel(1, 0), 0xFFFFFFFFu);
    // Pixel 2's centre maps to 2.0, outside the source: untouched.
    EXPECT_EQ(dst.Pixel(2, 0), 0u);
    // The source's draw mode applies.
    TBitmap32 half(2, 2, 0x80FF0000u);
    half.SetDrawMode(dmBlend);
    TBitmap32 blue(2, 2, 0xFF0000FFu);
    TAffineTransformation id;
    Transform(blue, half, id);
    EXPECT_EQ(blue.Pixel(1, 1), 0xFF80007Fu);
}

TEST(Transform, ReverseTransformInvertsForHitTests) {
    TAffineTransformation t;
    t.Translate(-10, -5);
    t.Rotate(30);
    t.Scale(2, 0.5);
    t.Skew(0.25, -0.1);
    t.Translate(7, 3);
    for (QPointF p : {QPointF(0, 0), QPointF(12.5, -3.25), QPointF(100, 40)}) {
        const QPointF q = t.Transform(p);
        QPointF back;
        ASSERT_TRUE(t.ReverseTransform(q, back));
        EXPECT_NEAR(back.x(), p.x(), 1e-9);
        EXPECT_NEAR(back.y(), p.y(), 1e-9);
    }
    // Rotation direction: (1, 0) turned by +90 goes up (y negative).
    TAffineTransformation r;
    r.Rotate(90);
    EXPECT_NEAR(r.Transform(QPointF(1, 0)).y(), -1.0, 1e-12);
    // Skew as written: x' = x + fx y, y' = fy x + y.
    TAffineTransformation s;
    s.Skew(0.5, 0.25);
    EXPECT_EQ(s.Transform(QPointF(4, 2)), QPointF(5, 3));
    // A singular matrix has no inverse and transforms nothing.
    TAffineTransformation z;
    z.Scale(0, 1);
    QPointF out;
    EXPECT_FALSE(z.ReverseTransform(QPointF(1, 1), out));
    TBitmap32 src(2, 2, 0xFFFFFFFFu), dst(2, 2, 0);
    Transform(dst, src, z);
    EXPECT_EQ(dst.Pixel(0, 0), 0u);
}

TEST(Transform, TransformedBoundsOfARotation) {
    TAffineTransformation t;
    t.SrcRect = QRectF(0, 0, 4, 2);
    t.Rotate(2, 1, 90);
    const QRectF b = t.GetTransformedBounds();
    EXPECT_NEAR(b.left(), 1, 1e-12);
    EXPECT_NEAR(b.top(), -1, 1e-12);
    EXPECT_NEAR(b.width(), 2, 1e-12);
    EXPECT_NEAR(b.height(), 4, 1e-12);
}

TEST(Transform, ProjectiveCornersMapTheSourceRect) {
    TProjectiveTransformation p;
    p.SrcRect = QRectF(0, 0, 10, 10);
    p.Corners[0] = QPointF(0, 0);
    p.Corners[1] = QPointF(20, 0);
    p.Corners[2] = QPointF(15, 10);
    p.Corners[3] = QPointF(5, 10);
    const QPointF corners[4] = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)};
    for (int i = 0; i < 4; ++i) {
        const QPointF q = p.Transform(corners[i]);
        EXPECT_NEAR(q.x(), p.Corners[i].x(), 1e-9);
        EXPECT_NEAR(q.y(), p.Corners[i].y(), 1e-9);
    }
    // Corners equal to the rectangle: the identity, pixel for pixel.
    const TBitmap32 src = Numbered(4, 3);
    TProjectiveTransformation id;
    id.SrcRect = QRectF(src.BoundsRect());
    id.Corners[0] = QPointF(0, 0);
    id.Corners[1] = QPointF(4, 0);
    id.Corners[2] = QPointF(4, 3);
    id.Corners[3] = QPointF(0, 3);
    TBitmap32 dst(4, 3, 0);
    TBitmap32 s = src;
    s.SetResampler(rkLinear);
    Transform(dst, s, id);
    EXPECT_EQ(dst, src);
    // A true perspective quad: the centre of the quad's top edge holds the
    // source's top row colour, pixels outside the quad are untouched.
    TBitmap32 solid(10, 10, 0xFF00FF00u);
    TBitmap32 out(20, 12, 0xFF000000u);
    Transform(out, solid, p);
    EXPECT_EQ(out.Pixel(10, 1), 0xFF00FF00u);
    EXPECT_EQ(out.Pixel(1, 9), 0xFF000000u);
    EXPECT_EQ(out.Pixel(19, 9), 0xFF000000u);
    EXPECT_EQ(out.Pixel(10, 11), 0xFF000000u);
    // All corners on one point: no inverse, nothing drawn.
    TProjectiveTransformation flat;
    flat.SrcRect = QRectF(0, 0, 10, 10);
    for (QPointF& c : flat.Corners) c = QPointF(5, 5);
    TBitmap32 untouched(20, 12, 0xFF000000u);
    Transform(untouched, solid, flat);
    EXPECT_EQ(untouched, TBitmap32(20, 12, 0xFF000000u));
    QPointF back;
    EXPECT_FALSE(flat.ReverseTransform(QPointF(5, 5), back));
}

TEST(Transform, TinyAndHugeInputsDoNotCrash) {
    TBitmap32 one(1, 1, 0xFFFFFFFFu), empty;
    TAffineTransformation t;
    t.Rotate(0.5, 0.5, 45);
    TBitmap32 dst(3, 3, 0);
    Transform(dst, one, t);
    Transform(empty, one, t);
    Transform(dst, empty, t);
    TAffineTransformation big;
    big.Scale(1e30, 1e30);
    Transform(dst, one, big);
    TAffineTransformation nan;
    nan.Rotate(std::numeric_limits<double>::quiet_NaN());
    Transform(dst, one, nan);
    TAffineTransformation far;
    far.Translate(-1e12, 3e12);
    Transform(dst, one, far);
    // A 1x1 picture turned about its centre still covers its own pixel.
    EXPECT_EQ(dst.Pixel(0, 0) >> 24, 255u);
    EXPECT_EQ(ChannelDiff(dst.Pixel(0, 0), 0xFFFFFFFFu), 0);
}
