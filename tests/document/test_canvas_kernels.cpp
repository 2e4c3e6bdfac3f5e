// The fast pixel moves behind the canvas operations give the same bytes as
// the plain routines they replace: halving as StretchBitmap, quarter turns as
// TBitmap32's, the cut as CopyPixels and the canvas as a filled picture with
// the old one copied over it. Sizes cover odd, single-pixel and large
// (several bands, vector and leftover columns) pictures with every alpha.

#include "DocTestSupport.h"

#include "document/CanvasOps.h"
#include "document/EditJournal.h"
#include "effects/CanvasKernels.h"
#include "effects/Filters.h"
#include "gfx/Transforms.h"

#include <gtest/gtest.h>

#include <random>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Every channel random (alpha 0 and 255 included); a seed per size.
TBitmap32 Noise(int W, int H, uint32_t Seed) {
    TBitmap32 b(W, H);
    std::mt19937 gen(Seed);
    for (int i = 0; i < W * H; ++i)
        b.Bits()[i] = static_cast<TColor32>(gen());
    return b;
}

std::string SizeText(const TBitmap32& B) {
    return std::to_string(B.Width()) + "x" + std::to_string(B.Height());
}

// The canvas as it was made before: filled whole, then the picture copied
// over it row by row where it lands on the canvas.
TBitmap32 ReferenceCanvas(const TBitmap32& Src, QSize Size, QPoint At, TColor32 Fill) {
    TBitmap32 out(Size.width(), Size.height(), Fill);
    const QRect r = QRect(At, QSize(Src.Width(), Src.Height())).intersected(out.BoundsRect());
    if (r.isEmpty()) return out;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::copy_n(Src.ScanLine(y - At.y()) + (r.x() - At.x()), r.width(), out.ScanLine(y) + r.x());
    return out;
}

const QSize kSizes[] = {{1, 1},   {2, 2},   {1, 7},   {9, 1},   {3, 5},   {4, 4},     {7, 6},    {10, 14},
                        {17, 33}, {64, 64}, {65, 63}, {130, 2}, {2, 130}, {261, 199}, {640, 402}};

TEST(CanvasKernels, HalvingEqualsTheGeneralResampler) {
    for (const QSize s : kSizes) {
        // Even sides: the picture itself is halved; odd ones are trimmed to
        // the even size first, as only exact halvings take this path.
        const int w = s.width() & ~1, h = s.height() & ~1;
        if (w < 2 || h < 2) continue;
        const TBitmap32 src = Noise(w, h, static_cast<uint32_t>(w * 1000 + h));
        ASSERT_TRUE(IsExactHalf(src, w / 2, h / 2));
        TBitmap32 want;
        StretchBitmap(src, want, w / 2, h / 2);
        const TBitmap32 got = HalvedBox(src);
        ASSERT_EQ(SizeText(got), SizeText(want));
        for (int i = 0; i < got.Width() * got.Height(); ++i)
            ASSERT_EQ(got.Bits()[i], want.Bits()[i]) << SizeText(src) << " pixel " << i;
    }
}

// A block's channel sum decides the rounding: quarters below and above a
// half, and halves going to the even neighbour.
TEST(CanvasKernels, HalvingRoundsHalvesToEven) {
    const struct {
        uint8_t V[4];
        uint8_t Want;
    } cases[] = {
        {{0, 0, 0, 2}, 0},           {{0, 0, 1, 1}, 0},           {{1, 1, 2, 2}, 2},
        {{2, 2, 3, 3}, 2},           {{0, 0, 0, 3}, 1},           {{0, 0, 0, 1}, 0},
        {{255, 255, 255, 253}, 254}, {{255, 255, 255, 254}, 255}, {{255, 0, 0, 0}, 64},
        {{255, 255, 0, 0}, 128},     {{7, 7, 7, 7}, 7},
    };
    for (const auto& c : cases) {
        // The same values in every channel, alpha included.
        auto grey = [](uint8_t v) { return TColor32(v) * 0x01010101u; };
        TBitmap32 src(2, 2);
        src.SetPixel(0, 0, grey(c.V[0]));
        src.SetPixel(1, 0, grey(c.V[1]));
        src.SetPixel(0, 1, grey(c.V[2]));
        src.SetPixel(1, 1, grey(c.V[3]));
        const TBitmap32 got = HalvedBox(src);
        ASSERT_EQ(SizeText(got), "1x1");
        EXPECT_EQ(got.Pixel(0, 0), grey(c.Want))
            << int(c.V[0]) << "," << int(c.V[1]) << "," << int(c.V[2]) << "," << int(c.V[3]);
        TBitmap32 ref;
        StretchBitmap(src, ref, 1, 1);
        EXPECT_EQ(got, ref);
    }
}

TEST(CanvasKernels, HalvingNeedsTwoPixelsASide) {
    EXPECT_TRUE(HalvedBox(Noise(1, 8, 1)).Empty());
    EXPECT_TRUE(HalvedBox(Noise(8, 1, 2)).Empty());
    EXPECT_TRUE(HalvedBox(TBitmap32()).Empty());
    const TBitmap32 src = Noise(6, 4, 3);
    EXPECT_FALSE(IsExactHalf(src, 3, 3));
    EXPECT_FALSE(IsExactHalf(src, 2, 2));
    EXPECT_FALSE(IsExactHalf(src, 0, 0));
    EXPECT_FALSE(IsExactHalf(Noise(7, 4, 4), 3, 2));
}

TEST(CanvasKernels, QuarterTurnsEqualTheBitmapTurns) {
    for (const QSize s : kSizes) {
        const TBitmap32 src =
            Noise(s.width(), s.height(), static_cast<uint32_t>(s.width() * 7919 + s.height()));
        TBitmap32 right, left;
        src.Rotate90(right);
        src.Rotate270(left);
        EXPECT_EQ(QuarterTurned(src, true), right) << SizeText(src) << " clockwise";
        EXPECT_EQ(QuarterTurned(src, false), left) << SizeText(src) << " counter-clockwise";
        EXPECT_EQ(SizeText(QuarterTurned(src, true)),
                  std::to_string(s.height()) + "x" + std::to_string(s.width()));
    }
    EXPECT_TRUE(QuarterTurned(TBitmap32(), true).Empty());
}

TEST(CanvasKernels, CutOutEqualsARowCopy) {
    const TBitmap32 src = Noise(261, 199, 5);
    const QRect rects[] = {{0, 0, 261, 199}, {0, 0, 1, 1},      {260, 198, 1, 1},
                           {13, 7, 100, 51}, {-20, -5, 40, 30}, {250, 190, 40, 40},
                           {5, 0, 1, 199},   {0, 100, 261, 1},  {30, 40, -10, -20}};
    for (const QRect& r : rects) {
        const QRect kept = r.normalized().intersected(src.BoundsRect());
        EXPECT_EQ(CutOut(src, r), CopyPixels(src, kept))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
    EXPECT_TRUE(CutOut(src, QRect(300, 0, 5, 5)).Empty());
    EXPECT_TRUE(CutOut(src, QRect()).Empty());
}

TEST(CanvasKernels, CanvasEqualsFillThenCopy) {
    const TBitmap32 src = Noise(261, 199, 6);
    const struct {
        QSize Size;
        QPoint At;
    } cases[] = {
        {{461, 399}, {100, 100}}, // margins on every side
        {{261, 199}, {0, 0}},     // the same size
        {{271, 194}, {10, -5}},   // a side added, a side cut
        {{100, 50}, {-80, -70}},  // smaller: a middle part
        {{1, 1}, {-260, -198}},   // the last pixel alone
        {{50, 40}, {60, 0}},      // the picture off to the right
        {{50, 40}, {0, -300}},    // the picture above the canvas
        {{300, 1}, {20, 0}},      // one row
        {{1, 300}, {0, 50}},      // one column, picture under the first rows
    };
    for (const TColor32 fill : {0xFFFF0000u, 0x00FFFFFFu}) {
        for (const auto& c : cases) {
            EXPECT_EQ(PlacedOnCanvas(src, c.Size, c.At, fill), ReferenceCanvas(src, c.Size, c.At, fill))
                << c.Size.width() << "x" << c.Size.height() << " at " << c.At.x() << "," << c.At.y();
        }
    }
    EXPECT_TRUE(PlacedOnCanvas(src, QSize(0, 10), QPoint(), 0).Empty());
    EXPECT_EQ(PlacedOnCanvas(TBitmap32(), QSize(3, 2), QPoint(1, 1), 0xFF00FF00u),
              TBitmap32(3, 2, 0xFF00FF00u));
}

// The document's operations take the fast paths and keep their results:
// halving and any other size as StretchBitmap, turns as the bitmap's own,
// margins as fill-then-copy.
TEST(CanvasKernels, DocumentOperationsKeepTheirResults) {
    for (const QSize s : {QSize(12, 8), QSize(13, 9), QSize(2, 2), QSize(1, 5), QSize(301, 202)}) {
        const TBitmap32 src =
            Noise(s.width(), s.height(), static_cast<uint32_t>(s.width() + 31 * s.height()));
        const std::string name = SizeText(src);
        auto doc = [&] {
            auto f = std::make_unique<TDocFixture>(BlankSource(s.width(), s.height()));
            f->Doc.FSrcBmp = src;
            f->Doc.InitBitmap();
            return f;
        };
        const int hw = std::max(s.width() / 2, 1), hh = std::max(s.height() / 2, 1);
        if (hw != s.width() || hh != s.height()) {
            auto f = doc();
            ASSERT_TRUE(ResizeImage(f->Doc, hw, hh)) << name;
            TBitmap32 want;
            StretchBitmap(src, want, hw, hh);
            EXPECT_EQ(f->Doc.FSrcBmp, want) << name << " resized";
        }
        for (const int mode : {0, 1}) {
            auto f = doc();
            Rotate(f->Doc, mode);
            TBitmap32 want;
            if (mode == 1)
                src.Rotate90(want);
            else
                src.Rotate270(want);
            EXPECT_EQ(f->Doc.FSrcBmp, want) << name << " turn " << mode;
            EXPECT_EQ(f->Doc.Width(), s.height()) << name;
        }
        {
            auto f = doc();
            ASSERT_TRUE(ExtendCanvas(f->Doc, 3, 2, -1, 4)) << name;
            const TCanvasExtension e = ExtendedCanvas(s.width(), s.height(), 3, 2, -1, 4);
            EXPECT_EQ(f->Doc.FSrcBmp, ReferenceCanvas(src, e.Size, QPoint(e.Left, e.Top), 0xFFFFFFFFu))
                << name;
        }
    }
}

// The general transform the affine kernel stands for: bilinear (draft)
// samples drawn opaquely onto transparent white.
TBitmap32 ReferenceAffine(const TBitmap32& Src, const TAffineTransformation& T, QSize Size) {
    TBitmap32 out(Size.width(), Size.height(), 0x00FFFFFFu);
    TBitmap32 s;
    s.SharePixelsOf(Src);
    s.SetResampler(rkDraft);
    s.SetDrawMode(dmOpaque);
    Transform(out, s, T);
    return out;
}

// A turn about the centre, recentred in its bounds rounded outward, as the
// rotation command builds it.
TAffineTransformation Turn(const TBitmap32& Src, double Degrees, QSize& Size) {
    const double cx = Src.Width() / 2.0, cy = Src.Height() / 2.0;
    TAffineTransformation t;
    t.SrcRect = QRectF(0, 0, Src.Width(), Src.Height());
    t.Translate(-cx, -cy);
    t.Rotate(Degrees);
    t.Translate(cx, cy);
    const QRect r = OutwardRect(t.GetTransformedBounds().left(), t.GetTransformedBounds().top(),
                                t.GetTransformedBounds().right(), t.GetTransformedBounds().bottom());
    Size = r.size();
    t.Translate(r.width() / 2.0 - cx, r.height() / 2.0 - cy);
    return t;
}

// Three kinds of picture: every alpha at random (the alpha-weighted
// samples), opaque (the one-alpha samples of photos) and one partial alpha
// with a transparent hole (both, and the edges between them).
std::vector<TBitmap32> AffinePictures(QSize S, uint32_t Seed) {
    TBitmap32 mixed = Noise(S.width(), S.height(), Seed);
    TBitmap32 opaque = Noise(S.width(), S.height(), Seed + 1);
    TBitmap32 veiled = Noise(S.width(), S.height(), Seed + 2);
    for (int i = 0; i < S.width() * S.height(); ++i) {
        opaque.Bits()[i] |= 0xFF000000u;
        veiled.Bits()[i] = (veiled.Bits()[i] & 0x00FFFFFFu) | 0x80000000u;
    }
    if (S.width() > 4 && S.height() > 4) veiled.FillRect(1, 1, 3, 3, 0);
    return {mixed, opaque, veiled};
}

TEST(CanvasKernels, AffineTurnsEqualTheGeneralTransform) {
    const double angles[] = {0, 7, -7, 33.3, 45, 90, -90, 135.5, 180, 271, 0.01, 359.99};
    for (const QSize s : kSizes) {
        const auto pictures = AffinePictures(s, static_cast<uint32_t>(s.width() * 31 + s.height()));
        for (const TBitmap32& src : pictures)
            for (const double a : angles) {
                QSize size;
                const TAffineTransformation t = Turn(src, a, size);
                TMatrix3 inv;
                ASSERT_TRUE(t.Matrix().Inverse(inv));
                const TBitmap32 got = AffineResampled(src, inv, size, 0x00FFFFFFu);
                ASSERT_EQ(got, ReferenceAffine(src, t, size))
                    << SizeText(src) << " alpha " << (src.Pixel(0, 0) >> 24) << " by " << a;
            }
    }
}

TEST(CanvasKernels, AffineShearsAndScalesEqualTheGeneralTransform) {
    struct Case {
        double Fx, Fy, Sx, Sy, Dx, Dy;
        QSize Size;
    };
    const Case cases[] = {
        {1.0, 0, 1, 1, 0, 0, {0, 0}},      // skew 100 %: the bounds w + h wide
        {-0.5, 0, 1, 1, 0.25, 0, {0, 0}}, // leftward, brought back by the caller
        {0.3, -0.2, 1, 1, 0, 0.7, {0, 0}},
        {0, 0, 1.5, 1.5, 0, 0, {0, 0}},   // enlarging
        {0, 0, 0.4, 0.7, 0.3, 0.1, {0, 0}}, // reducing, off the grid
        {0, 0, 1, 1, -3.5, 2.25, {0, 0}}, // moved partly off the result
    };
    for (const QSize s : {QSize(1, 1), QSize(3, 5), QSize(17, 33), QSize(130, 2), QSize(261, 199)}) {
        const auto pictures = AffinePictures(s, static_cast<uint32_t>(s.width() + s.height() * 17));
        for (const TBitmap32& src : pictures)
            for (const Case& c : cases) {
                TAffineTransformation t;
                t.SrcRect = QRectF(0, 0, src.Width(), src.Height());
                t.Skew(c.Fx, c.Fy);
                t.Scale(c.Sx, c.Sy);
                t.Translate(c.Dx * src.Width(), c.Dy * src.Height());
                const QRectF b = t.GetTransformedBounds();
                const QSize size(std::max(1, int(std::ceil(b.right()))), std::max(1, int(std::ceil(b.bottom()))));
                TMatrix3 inv;
                ASSERT_TRUE(t.Matrix().Inverse(inv));
                ASSERT_EQ(AffineResampled(src, inv, size, 0x00FFFFFFu), ReferenceAffine(src, t, size))
                    << SizeText(src) << " skew " << c.Fx << "," << c.Fy << " scale " << c.Sx << "," << c.Sy;
            }
    }
}

TEST(CanvasKernels, AffineKernelRefusesWhatIsNotAffine) {
    const TBitmap32 src = Noise(8, 6, 3);
    TMatrix3 projective;
    projective.M[2][0] = 0.001;
    EXPECT_TRUE(AffineResampled(src, projective, QSize(8, 6), 0).Empty());
    TMatrix3 flipped; // w below 0 turns the order of the row around
    flipped.M[2][2] = -1;
    EXPECT_TRUE(AffineResampled(src, flipped, QSize(8, 6), 0).Empty());
    TMatrix3 nan;
    nan.M[0][1] = std::nan("");
    EXPECT_TRUE(AffineResampled(src, nan, QSize(8, 6), 0).Empty());
    EXPECT_TRUE(AffineResampled(src, TMatrix3(), QSize(0, 6), 0).Empty());
    // The identity copies; a source moved away leaves only the fill.
    EXPECT_EQ(AffineResampled(src, TMatrix3(), QSize(8, 6), 0x00FFFFFFu), src);
    TMatrix3 away;
    away.M[0][2] = 100;
    EXPECT_EQ(AffineResampled(src, away, QSize(8, 6), 0x12345678u), TBitmap32(8, 6, 0x12345678u));
}

// The document's free rotation and skew give the general transform's bytes.
TEST(CanvasKernels, DocumentRotationAndSkewKeepTheirResults) {
    for (const QSize s : {QSize(13, 9), QSize(301, 202)}) {
        for (const TBitmap32& src : AffinePictures(s, 77)) {
            const std::string name = SizeText(src) + " alpha " + std::to_string(src.Pixel(0, 0) >> 24);
            TDocFixture f(BlankSource(s.width(), s.height()));
            f.Doc.FSrcBmp = src;
            f.Doc.InitBitmap();
            QSize size;
            const TAffineTransformation t = Turn(src, 7, size);
            ASSERT_TRUE(EffectDoRotate(f.Doc, 7)) << name;
            EXPECT_EQ(f.Doc.FSrcBmp, ReferenceAffine(src, t, size)) << name;

            TDocFixture g(BlankSource(s.width(), s.height()));
            g.Doc.FSrcBmp = src;
            g.Doc.InitBitmap();
            ASSERT_TRUE(EffectDoSkew(g.Doc, 40, 0)) << name;
            TAffineTransformation k;
            k.SrcRect = QRectF(0, 0, s.width(), s.height());
            k.Skew(0.4, 0);
            const QSize ks(static_cast<int>(std::ceil(s.width() + 0.4 * s.height() - 1e-6)), s.height());
            EXPECT_EQ(g.Doc.FSrcBmp, ReferenceAffine(src, k, ks)) << name;
        }
    }
}

} // namespace
