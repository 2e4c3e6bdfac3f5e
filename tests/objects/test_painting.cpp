// Object painting: gradient stops, textures, fills, and the cached shadow,
// reflection and edging images.

#include "ObjTestSupport.h"
#include "support/TestPaths.h"
#include "support/TestData.h"

#include "objects/ImageEllipse.h"
#include "objects/ImageRectangle.h"
#include "base/Numbers.h"
#include "objects/ObjectPainting.h"
#include "tables/KrDataTable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// ---------------------------------------------------------------- stops

TEST(GradientStops, ExactEndsGiveExactlyTheListedStops) {
    // BuildGradientStops reads three slash-separated lists in parallel (colours as decimal TColor,
    // opacities in percent, positions 0 to 1) and fills c and p. 65535 is TColor 0x00FFFF, red FF
    // and green FF, so the middle stop becomes ARGB 0xFFFFFF00.
    std::vector<TColor32> c;
    std::vector<float> p;
    BuildGradientStops("26367/65535/26367", "100/100/100", "0/0.5/1", 255, c, p);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0], 0xFFFF6600u); // TColor 0x0066FF: red FF, green 66
    EXPECT_EQ(c[1], 0xFFFFFF00u);
    EXPECT_EQ(c[2], 0xFFFF6600u);
    // Positions that already start at 0 and end at 1 add no extra stops, unlike the next case.
    EXPECT_EQ(p, (std::vector<float>{0.0f, 0.5f, 1.0f}));
}

TEST(GradientStops, InnerEndsAreRepeatedAtZeroAndOne) {
    std::vector<TColor32> c;
    std::vector<float> p;
    // 255 is TColor red and 16711680 (0xFF0000) is TColor blue; the second stop has 50 percent
    // opacity.
    BuildGradientStops("255/16711680", "100/50", "0.2/0.8", 255, c, p);
    ASSERT_EQ(c.size(), 4u);
    // The first position 0.2 is above 0 and the last 0.8 is below 1, so each end colour is copied
    // out to the nearest end, giving four stops instead of two.
    EXPECT_EQ(p, (std::vector<float>{0.0f, 0.2f, 0.8f, 1.0f}));
    EXPECT_EQ(c[0], 0xFFFF0000u);
    EXPECT_EQ(c[1], 0xFFFF0000u);
    // 50 percent: Round(127.5) = 128 (half to even).
    EXPECT_EQ(c[2], 0x800000FFu);
    EXPECT_EQ(c[3], c[2]);
}

TEST(GradientStops, OpacityWordsAndDamagedLists) {
    struct Case {
        const char *colors, *opacities, *positions;
        int opacity;
        std::vector<TColor32> wantColors;
        std::vector<float> wantPositions;
    };
    // Each row pins the output for one kind of input; the expected lists also show that spread or
    // clamped ends can produce a repeated stop at the same position.
    const Case cases[] = {
        // The object's opacity scales each stop: Round(100 * 2.55 * 128 / 255) = 128.
        {"0/16777215", "100/100", "0/1", 128, {0x80000000u, 0x80FFFFFFu}, {0.0f, 1.0f}},
        // ForeColor and BackColor are 0 for objects.
        {"ForeColor/BackColor", "100/0", "0/1", 255, {0xFF000000u, 0x00000000u}, {0.0f, 1.0f}},
        // Fewer opacities and positions than colours: full opacity, even spread.
        {"255/65280/16711680", "100", "0", 255, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu},
         {0.0f, 0.5f, 1.0f, 1.0f}},
        // Unreadable items: a black stop, full opacity, spread position.
        {"x/255", "y/100", "0/z", 255, {0xFF000000u, 0xFFFF0000u, 0xFFFF0000u}, {0.0f, 1.0f, 1.0f}},
        // Out-of-range opacities and positions are clamped.
        {"255/255", "300/-5", "-1/7", 255, {0xFFFF0000u, 0xFFFF0000u, 0x00FF0000u, 0x00FF0000u},
         {0.0f, 0.0f, 1.0f, 1.0f}},
        {"", "100", "0", 255, {}, {}},
    };
    // Fresh vectors per case, so a stop left over from an earlier case cannot hide a failure; the
    // colour text names the failing row.
    for (const Case& k : cases) {
        std::vector<TColor32> c;
        std::vector<float> p;
        // An empty colour list gives no stops at all, whatever the other lists hold (last row).
        BuildGradientStops(k.colors, k.opacities, k.positions, k.opacity, c, p);
        EXPECT_EQ(c, k.wantColors) << k.colors;
        EXPECT_EQ(p, k.wantPositions) << k.colors;
    }
}

// ---------------------------------------------------------------- helpers

TEST(PaintHelpers, HatchIndexSkipsTheUnusedStyles) {
    // Indexes 0 to 9 map to themselves; from 10 on, the result is 8 higher, so 10 gives 18 and 44
    // gives 52.
    EXPECT_EQ(HatchStyleOf(0), 0);
    EXPECT_EQ(HatchStyleOf(9), 9);
    EXPECT_EQ(HatchStyleOf(10), 18);
    EXPECT_EQ(HatchStyleOf(44), 52);
}

TEST(PaintHelpers, RadialEllipseGrowsUntilTheCornerIsInside) {
    // 100 x 100 box: inflated three times (e = 2, 1.39, 1.02, then 0.78).
    const QRectF r = RadialGradientRect(QRect(0, 0, 100, 100), QPointF(50, 50));
    // The result stays centred on the given point: -30 + 160 / 2 = 50.
    EXPECT_EQ(r, QRectF(-30, -30, 160, 160));
    // A flat box does not divide by zero.
    const QRectF f = RadialGradientRect(QRect(10, 10, 0, 40), QPointF(10, 30));
    // Only a positive width is checked; the exact size for a zero-width box is not pinned.
    EXPECT_GT(f.width(), 0);
}

TEST(Textures, LoadedOnceMissingOrBadFilesGiveMinusOne) {
    VARNOTI_REQUIRE_SHARED_TESTDATA(QStringLiteral("pngsuite/basn2c08.png"));
    VARNOTI_REQUIRE_SHARED_TESTDATA(QStringLiteral("README.md"));
    const QString png = (varnoti::test::TestDataDir() + QStringLiteral("/pngsuite/basn2c08.png"));
    // Counts are taken relative to the table size before, so entries added elsewhere in the run do
    // not matter.
    const int before = TextureTable().ItemCount();
    const int i = TextureIndex(png);
    ASSERT_GE(i, 0);
    // A second lookup of the same path returns the cached index and adds no row.
    EXPECT_EQ(TextureIndex(png), i);
    EXPECT_EQ(TextureTable().ItemCount(), before + 1);
    ASSERT_NE(TextureBitmap(i), nullptr);
    EXPECT_EQ(TextureBitmap(i)->Width(), 32);
    // Indexes below zero or past the table give no bitmap.
    EXPECT_EQ(TextureBitmap(-1), nullptr);
    EXPECT_EQ(TextureBitmap(1 << 20), nullptr);
    EXPECT_EQ(TextureIndex(QStringLiteral("/no/such/file.png")), -1);
    EXPECT_EQ(TextureIndex(QString()), -1);
    // A file that exists but is not an image fails like a missing one, and none of the failures
    // adds a row (checked next).
    EXPECT_EQ(TextureIndex((varnoti::test::TestDataDir() + QStringLiteral("/README.md"))), -1);
    EXPECT_EQ(TextureTable().ItemCount(), before + 1);
}

// ---------------------------------------------------------------- outline

// An outline of width 0 is drawn one pixel wide, like width 1; only the
// outline flag switches it off.
TEST(Outline, WidthZeroDrawsOnePixelWide) {
    // Drawn is the expected answer at every probe; the two side columns must stay white in all
    // cases.
    struct Case {
        const char* Name;
        int Width;
        bool Outline;
        bool Drawn; // the box's left column at mid height is blue
    };
    const Case cases[] = {
        {"zero", 0, true, true},
        {"one", 1, true, true},
        {"zero without outline", 0, false, false},
    };
    // The outline colour TColor 0x00FF0000 has its blue byte high, so it paints ARGB 0xFF0000FF.
    constexpr TColor32 kBlue32 = 0xFF0000FFu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestHost host(120, 80);
        auto s = std::make_unique<TImgRectangle>(&host, 1);
        s->SetCreating(false);
        // Fill is off, so the inside stays white and the probes next to the edge can only see the
        // outline.
        PlainLook(*s, 0x000000FF, 0x00FF0000, c.Width, c.Outline, false);
        PlaceBox(*s, RectOfSides(20, 20, 80, 60));
        s->Draw();
        const TBitmap32& b = host.FBitmap;
        // Left column, top row and right column; 79 is the last column inside a box whose right
        // side is 80.
        EXPECT_EQ(b.Pixel(20, 40) == kBlue32, c.Drawn);
        EXPECT_EQ(b.Pixel(50, 20) == kBlue32, c.Drawn);
        EXPECT_EQ(b.Pixel(79, 40) == kBlue32, c.Drawn);
        // One pixel wide: the columns beside it stay white.
        EXPECT_EQ(b.Pixel(21, 40), clWhite32);
        // The column just outside the box must stay clear as well, so the one-pixel line is not
        // centred on the edge.
        EXPECT_EQ(b.Pixel(19, 40), clWhite32);
    }
    // The smooth ellipse as well: its outline crosses the middle row near
    // the box's left side, and the inside stays empty.
    TTestHost host(120, 80);
    // The ellipse is smoothed, so its edge is checked by counting strongly blue pixels rather than
    // by exact colours.
    TImgEllipse e(&host, 1);
    e.SetCreating(false);
    PlainLook(e, 0x000000FF, 0x00FF0000, 0, true, false);
    PlaceBox(e, RectOfSides(20, 20, 80, 60));
    e.Draw();
    int blueish = 0;
    // Blue above 200 with red under 160 accepts edge pixels partly blended with white.
    for (int x = 18; x <= 23; ++x) blueish += BlueComponent(host.FBitmap.Pixel(x, 40)) > 200 && RedComponent(host.FBitmap.Pixel(x, 40)) < 160;
    EXPECT_GE(blueish, 1);
    // Column 26 is already inside the ellipse at mid height, so a thin outline leaves it white.
    EXPECT_EQ(host.FBitmap.Pixel(26, 40), clWhite32);
    EXPECT_EQ(host.FBitmap.Pixel(50, 40), clWhite32);
}

// ---------------------------------------------------------------- fills

class Fills : public ::testing::Test {
protected:
    // Each TEST_F gets a new fixture, so every test starts from a fresh 200 by 120 host.
    TTestHost host{200, 120};
    // Builds a filled rectangle with no outline, a red-to-blue two-stop gradient and the given
    // fill kind; the tests use 0 linear, 1 and 2 path and radial, 4 hatch, 5 texture.
    std::unique_ptr<TImgRectangle> Box(int fillMode) {
        auto s = std::make_unique<TImgRectangle>(&host, 1);
        s->SetCreating(false);
        PlainLook(*s, 0x000000FF, 0x00000000, 1, false, true);
        s->SetGradientMode(0);
        s->SetGradientFillMode(fillMode);
        s->SetGradientColor(QStringLiteral("255/16711680")); // red to blue
        s->SetGradientOpacity(QStringLiteral("100/100"));
        s->SetGradientPosition(QStringLiteral("0/1"));
        PlaceBox(*s, RectOfSides(20, 20, 180, 100));
        return s;
    }
};

TEST_F(Fills, LinearByAngle) {
    auto s = Box(0);
    s->Draw();
    const TBitmap32& b = host.FBitmap;
    // The probes sit one or two pixels in from the box's sides; the middle pixel should be an even
    // mix of red and blue, with a tolerance of 8 per channel.
    EXPECT_LE(ChannelDiff(b.Pixel(21, 60), 0xFFFF0000u), 8);
    EXPECT_LE(ChannelDiff(b.Pixel(178, 60), 0xFF0000FFu), 8);
    EXPECT_LE(ChannelDiff(b.Pixel(100, 60), 0xFF800080u), 8);
    // At 90 degrees the gradient runs downward.
    host.FBitmap.Clear(clWhite32);
    s->SetGradientLinearAngle(90);
    // Raising the change flag makes the next Draw rebuild the object's image, so the new angle
    // shows; the caching test below shows a look change needs it.
    s->SetChanged2(true);
    s->Draw();
    EXPECT_LE(ChannelDiff(b.Pixel(100, 21), 0xFFFF0000u), 12);
    EXPECT_LE(ChannelDiff(b.Pixel(100, 98), 0xFF0000FFu), 12);
}

TEST_F(Fills, PathAndRadialRunFromOutlineToCentre) {
    // Modes 1 and 2 share the expectations: first stop at the outline, last stop at the centre.
    for (int mode : {1, 2}) {
        host.FBitmap.Clear(clWhite32);
        auto s = Box(mode);
        s->Draw();
        const TBitmap32& b = host.FBitmap;
        // Tolerance 20 allows for the gradient not reaching the last stop exactly at the centre
        // pixel.
        EXPECT_LE(ChannelDiff(b.Pixel(100, 60), 0xFF0000FFu), 20) << mode; // centre: last stop
        EXPECT_GT(RedComponent(b.Pixel(22, 60)), 120) << mode;            // near the edge: first stop
    }
}

TEST_F(Fills, HatchUsesItsTwoOpaqueColours) {
    // Hatch colours are TColor values: 0x00000000 is black and 0x0000FFFF is red plus green, which
    // paints as ARGB 0xFFFFFF00.
    auto s = Box(4);
    s->SetGradientHatchMode(4); // cross
    s->SetGradientHatchForeColor(0x00000000);
    s->SetGradientHatchBackColor(0x0000FFFF);
    s->SetOpacity(60); // hatch colours stay opaque
    s->Draw();
    // The probe area, 140 by 60 = 8400 pixels, lies inside the box, so every pixel must be exactly
    // one of the two hatch colours with no blend.
    int fore = 0, back = 0, other = 0;
    for (int y = 30; y < 90; ++y)
        for (int x = 30; x < 170; ++x) {
            const TColor32 c = host.FBitmap.Pixel(x, y);
            if (c == 0xFF000000u) ++fore;
            else if (c == 0xFFFFFF00u) ++back;
            else ++other;
        }
    EXPECT_GT(fore, 500);
    EXPECT_GT(back, 2000);
    EXPECT_EQ(other, 0);
}

// Texture fills are tiled from the box's top-left corner (20, 20), not from the bitmap origin.
TEST_F(Fills, TextureIsAnchoredAtTheBoxAndMissingTextureFillsNothing) {
    VARNOTI_REQUIRE_SHARED_TESTDATA(QStringLiteral("pngsuite/basn2c08.png"));
    const QString png = (varnoti::test::TestDataDir() + QStringLiteral("/pngsuite/basn2c08.png"));
    auto s = Box(5);
    s->SetGradientTextureFileName(png);
    s->Draw();
    const TBitmap32* tex = TextureBitmap(TextureIndex(png));
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(host.FBitmap.Pixel(20, 20), tex->Pixel(0, 0));
    EXPECT_EQ(host.FBitmap.Pixel(25, 27), tex->Pixel(5, 7));
    // The texture is 32 wide, so x 55 is 35 into the box and wraps to texture column 3.
    EXPECT_EQ(host.FBitmap.Pixel(20 + 32 + 3, 20 + 4), tex->Pixel(3, 4)); // tiled
    host.FBitmap.Clear(clWhite32);
    // A path that cannot load gives index -1, and the box is left unfilled rather than filled with
    // a default.
    auto m = Box(5);
    m->SetGradientTextureFileName(QStringLiteral("/no/such/texture.png"));
    m->Draw();
    EXPECT_EQ(host.FBitmap.Pixel(100, 60), clWhite32);
}

// ---------------------------------------------------------------- effect images

class Effects : public ::testing::Test {
protected:
    TTestHost host{300, 240};
    // Red filled rectangle; an outline is turned on only for a positive width.
    std::unique_ptr<TImgRectangle> Box(QRect box, int outWidth = 0) {
        auto s = std::make_unique<TImgRectangle>(&host, 1);
        s->SetCreating(false);
        PlainLook(*s, 0x000000FF, 0x00000000, outWidth, outWidth > 0, true);
        PlaceBox(*s, box);
        return s;
    }
    // Sets every shadow number at once and a grey colour whose bytes read the same as TColor and
    // ARGB (0xFF404040 when painted).
    void Shadow(TImgShape& s, int angle, int distance, int blur, int zoom = 0) {
        s.SetShadowMode(0);
        s.SetShadowAngle(angle);
        s.SetShadowDistance(distance);
        s.SetShadowBlurSize(blur);
        s.SetShadowZoomValue(zoom);
        s.SetShadowColor(0x00404040);
        s.SetShadowOpacity(255);
    }
    // Reflection without blur and at full opacity; height is passed through as given.
    void Reflect(TImgShape& s, int distance, int height) {
        s.SetReflectMode(0);
        s.SetReflectDistance(distance);
        s.SetReflectBlurSize(0);
        s.SetReflectOpacity(255);
        s.SetReflectHeight(height);
    }
    // Both images are built first, then painted back to front: shadow reflection, reflection,
    // shadow, and the object last so it covers the shadow under it.
    void Compose(TImgShape& s) {
        s.BuildEdgingBitmap();
        s.BuildShadow();
        s.DrawShadowReflection(&host.FBitmap);
        s.DrawReflection(&host.FBitmap);
        s.DrawShadow(&host.FBitmap);
        s.Draw(&host.FBitmap);
    }
};

// With no effects set up, composing creates none of the four cached images.
TEST_F(Effects, OffEffectsCreateNoImages) {
    auto s = Box(RectOfSides(50, 50, 100, 100));
    Compose(*s);
    EXPECT_EQ(s->ShadowBmp(), nullptr);
    EXPECT_EQ(s->ReflectBmp(), nullptr);
    EXPECT_EQ(s->ShadowReflectBmp(), nullptr);
    EXPECT_EQ(s->GradientEdgingBmp(), nullptr);
    Shadow(*s, 0, 5, 0);
    Compose(*s);
    EXPECT_NE(s->ShadowBmp(), nullptr);
    // A shadow alone builds its own image but no reflected copy.
    EXPECT_EQ(s->ShadowReflectBmp(), nullptr); // needs a reflection too
}

// Box 100..160 by 100..140 with a shadow 10 to the right.
TEST_F(Effects, ShadowOffsetColourAndPlace) {
    auto s = Box(RectOfSides(100, 100, 160, 140));
    Shadow(*s, 0, 10, 0); // 10 pixels to the right
    Compose(*s);
    EXPECT_EQ(s->ShadowOffsetAngleLeft(), 10);
    EXPECT_EQ(s->ShadowOffsetAngleTop(), 0);
    EXPECT_EQ(s->ShadowExtendLength(), 9);
    // The image origin is the box corner plus the offset, minus the margin of 9 on each side:
    // (101, 91).
    EXPECT_EQ(s->ShadowOrigin(), QPoint(100 + 10 - 9, 100 - 9));
    const TBitmap32& b = host.FBitmap;
    // The shifted shadow spans columns 110 to 169, so 165 and 169 are shadow, 170 is past it.
    EXPECT_EQ(b.Pixel(165, 120), 0xFF404040u); // shadow beyond the right edge
    EXPECT_EQ(b.Pixel(169, 120), 0xFF404040u);
    EXPECT_EQ(b.Pixel(170, 120), clWhite32);
    EXPECT_EQ(b.Pixel(130, 120), 0xFFFF0000u); // the object on top
    EXPECT_EQ(b.Pixel(105, 141), clWhite32);   // nothing below
    // Leftward and upward offsets are pulled one pixel toward the object.
    auto l = Box(RectOfSides(100, 100, 160, 140));
    Shadow(*l, 180, 10, 0);
    l->BuildShadow();
    // Angle 180 and distance 10 gives -9, not -10; angle 270 and distance 7 gives -6.
    EXPECT_EQ(l->ShadowOffsetAngleLeft(), -9);
    auto u = Box(RectOfSides(100, 100, 160, 140));
    Shadow(*u, 270, 7, 0);
    u->BuildShadow();
    EXPECT_EQ(u->ShadowOffsetAngleTop(), -6);
}

TEST_F(Effects, ShadowOpacityFollowsTheObjectOpacity) {
    auto s = Box(RectOfSides(100, 100, 160, 140));
    Shadow(*s, 0, 0, 0);
    s->SetShadowOpacity(200);
    s->SetOpacity(128);
    s->BuildShadow();
    // The master alpha combines both opacities instead of changing the image pixels.
    EXPECT_EQ(s->ShadowBmp()->MasterAlpha(), 100); // Round(200 * 128 / 255) = Round(100.39)
}

TEST_F(Effects, CentredShadowWidenedOnlyByTheBlur) {
    auto s = Box(RectOfSides(100, 100, 160, 140), 2);
    Shadow(*s, 45, 0, 3);
    s->BuildShadow();
    // Distance 0 adds no offset; the margin of 13 combines the outline width, the blur of 3 and
    // the base margin of 9.
    EXPECT_EQ(s->ShadowExtendLength(), 1 + 3 + 9);
    // 60 + 26 wide and 40 + 26 high, so pixel (43, 33) is the image centre.
    EXPECT_EQ(s->ShadowBmp()->Width(), 60 + 2 * 13);
    EXPECT_EQ(s->ShadowBmp()->Height(), 40 + 2 * 13);
    EXPECT_EQ(s->ShadowOrigin(), QPoint(100 - 13, 100 - 13));
    // The silhouette sits in the middle of the image: opaque inside, clear at the rim.
    // (The in-place smoothing truncates, so a solid area settles a little below 255.)
    EXPECT_GE(AlphaComponent(s->ShadowBmp()->Pixel(43, 33)), 250);
    EXPECT_EQ(AlphaComponent(s->ShadowBmp()->Pixel(1, 1)), 0);
    EXPECT_EQ(s->ShadowBmp()->Pixel(43, 33) & 0xFFFFFFu, 0x404040u);
}

TEST_F(Effects, ZoomMarginIsEvenAndWidensTheShadow) {
    // The zoom margin is a share of the working width, which includes the margin of 9 on each
    // side.
    auto s = Box(RectOfSides(100, 100, 182, 150)); // work 82 + 2 * 9 = 100 wide
    Shadow(*s, 0, 0, 0, 10);
    s->BuildShadow();
    // Round(100 * 10 / 200) = 5, odd, so 4.
    EXPECT_EQ(s->ShadowOffsetZoomLeft(), 4);
    // Width 100 + 2 * 4 = 108, the even margin added on both sides.
    EXPECT_EQ(s->ShadowBmp()->Width(), 108);
    // Height 50 + 18 = 68: Round(3.4) = 3, odd, so 2.
    EXPECT_EQ(s->ShadowOffsetZoomTop(), 2);
    // 68 + 2 * 2 = 72.
    EXPECT_EQ(s->ShadowBmp()->Height(), 72);
}

TEST_F(Effects, ReflectionMirrorsBelowAndFades) {
    auto s = Box(RectOfSides(100, 50, 180, 90));
    s->SetFillColor(0x000000FF);
    Reflect(*s, 0, 0);
    Compose(*s);
    const TBitmap32& b = host.FBitmap;
    // The reflection image starts at the box's bottom edge, moved left and up by the margin of 9.
    EXPECT_EQ(s->ReflectOrigin(), QPoint(100 - 9, 90 - 9));
    EXPECT_EQ(b.Pixel(140, 95), 0xFFFF0000u);  // unfaded mirror right under the object
    // With distance 0 the mirror fills rows 90 to 129, the box's 40 rows flipped, and row 131 is
    // clear.
    EXPECT_EQ(b.Pixel(140, 129), 0xFFFF0000u); // its whole height
    EXPECT_EQ(b.Pixel(140, 131), clWhite32);
    // Full fade: alpha falls row by row to nothing.
    auto f = Box(RectOfSides(100, 50, 180, 90));
    Reflect(*f, 4, 100);
    // DrawReflection alone builds the reflection image.
    f->DrawReflection(&host.FBitmap);
    const TBitmap32& r = *f->ReflectBmp();
    // Row 9 is the first row below the margin.
    const int top = AlphaComponent(r.Pixel(40, 9));
    const int mid = AlphaComponent(r.Pixel(40, 30));
    EXPECT_GT(top, mid);
    EXPECT_GT(mid, 0);
    // n = 58 rows: row 30 keeps 255 - Round(30 * 255 / 58) = 123.
    EXPECT_EQ(mid, 123);
    EXPECT_EQ(AlphaComponent(r.Pixel(40, r.Height() - 1)), 0);
}

// The shadow is 10 to the right, so its reflection reaches 10 columns past the object's
// reflection.
TEST_F(Effects, ShadowReflectionLiesUnderTheShadowReflectedDown) {
    auto s = Box(RectOfSides(100, 50, 180, 90));
    Shadow(*s, 0, 10, 0);
    Reflect(*s, 0, 0);
    s->SetReflectOpacity(128);
    Compose(*s);
    ASSERT_NE(s->ShadowReflectBmp(), nullptr);
    // The reflection opacity of 128 becomes the master alpha of the reflected shadow.
    EXPECT_EQ(s->ShadowReflectBmp()->MasterAlpha(), 128);
    EXPECT_EQ(s->ShadowReflectOrigin(), QPoint(100 + 10 - 9, 90 - 9));
    // Right of the reflection of the object, the reflected shadow shows.
    const TColor32 c = host.FBitmap.Pixel(185, 100);
    EXPECT_NE(c, clWhite32);
    EXPECT_LT(RedComponent(c), 255);
}

TEST_F(Effects, CachedImagesRebuildOnlyAfterAChange) {
    auto s = Box(RectOfSides(100, 100, 160, 140));
    Shadow(*s, 0, 10, 0);
    s->BuildShadow();
    // With the change flag lowered, a new shadow colour is ignored and the cached grey image
    // stays.
    s->SetChanged2(false);
    s->SetShadowColor(0x00FFFFFF);
    s->BuildShadow();
    EXPECT_EQ(s->ShadowBmp()->Pixel(30, 20) & 0xFFFFFFu, 0x404040u);
    // The rotation flag alone is enough to force a rebuild, which picks up the white colour.
    s->SetRotated2(true);
    s->BuildShadow();
    EXPECT_EQ(s->ShadowBmp()->Pixel(30, 20) & 0xFFFFFFu, 0xFFFFFFu);
}

// Fill mode 3 builds an edging band of width 10 inside a 1-pixel outline.
TEST_F(Effects, EdgingBandFadesInwardFromTheOutline) {
    auto s = Box(RectOfSides(100, 60, 200, 160), 1);
    s->SetGradientMode(0);
    s->SetGradientFillMode(3);
    s->SetGradientEdgingWidth(10);
    s->SetColor(0x00FF0000); // blue band
    s->BuildEdgingBitmap();
    ASSERT_NE(s->GradientEdgingBmp(), nullptr);
    const TBitmap32& e = *s->GradientEdgingBmp();
    EXPECT_EQ(s->GradientEdgingExtendLength(), 1);
    // The band image is painted at half strength through its master alpha, not by halving each
    // pixel.
    EXPECT_EQ(e.MasterAlpha(), 127);
    // Image x = box x + 1. The outline is the box's first column.
    EXPECT_EQ(AlphaComponent(e.Pixel(1, 50)), 255);
    // Alpha falls by 255 / 10 = 25.5 per pixel, so 5 pixels in it is 255 - 128 = 127, and 10 in it
    // is 0.
    EXPECT_EQ(AlphaComponent(e.Pixel(6, 50)), 255 - Round(5 * 25.5));
    EXPECT_EQ(AlphaComponent(e.Pixel(11, 50)), 0);
    EXPECT_EQ(AlphaComponent(e.Pixel(50, 50)), 0);
    EXPECT_EQ(AlphaComponent(e.Pixel(0, 50)), 0);
    // The band colour is TColor 0x00FF0000, stored as blue.
    EXPECT_EQ(e.Pixel(6, 50) & 0xFFFFFFu, 0x0000FFu);
    // Painting puts the band under the outline, over the fill.
    s->Draw();
    const TColor32 inside = host.FBitmap.Pixel(103, 110);
    EXPECT_GT(BlueComponent(inside), 50);
    EXPECT_LT(RedComponent(inside), 255);
    // The band is only 10 wide, so the box's middle keeps the plain red fill.
    EXPECT_EQ(host.FBitmap.Pixel(150, 110), 0xFFFF0000u);
}

// A rectangle that can also paint straight into a target, without its
// cached image.
class TDirectRect : public TImgRectangle {
public:
    using TImgRectangle::TImgRectangle;
    // Paints the object's path straight into the target, smoothed only when antialiasing is on and
    // the shape has a style above 0 or a turn.
    void DrawDirect(TBitmap32& T) { PaintClosedPath(T, BuildPath(), FAntialias && (FStyleId > 0 || FAngle != 0)); }
};

TEST_F(Effects, CachedObjectImageMatchesDirectPaintingAndFollowsChanges) {
    // Fill -1 keeps the plain fill; the others switch the gradient on with each fill kind.
    for (int fill : {-1, 0, 1, 2, 4}) {
        TDirectRect s(&host, 1);
        s.SetCreating(false);
        PlainLook(s, 0x000080FF, 0x00000000, 3);
        s.SetStyleId(1);
        s.SetAngle(33);
        s.SetOpacity(200);
        if (fill >= 0) {
            s.SetGradientMode(0);
            s.SetGradientFillMode(fill);
            s.SetGradientColor(QStringLiteral("255/16711680"));
            s.SetGradientOpacity(QStringLiteral("100/60"));
            s.SetGradientPosition(QStringLiteral("0/1"));
            s.SetGradientHatchMode(3);
        }
        PlaceBox(s, RectOfSides(61, 43, 187, 131));
        s.InitPoints(false);
        // Three copies of one light-blue background, so blends against a non-white colour are
        // compared.
        TBitmap32 direct(300, 240, 0xFFE0F0FFu), cached = direct, again = direct;
        s.DrawDirect(direct);
        s.Draw(&cached);
        int worst = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 300; ++x) worst = std::max(worst, ChannelDiff(direct.Pixel(x, y), cached.Pixel(x, y)));
        // The cached image may differ from direct painting by at most 2 in any channel of any
        // pixel.
        EXPECT_LE(worst, 2) << "fill " << fill;
        // Settled: the redraw merges the same image.
        s.SetChanged2(false);
        s.Draw(&again);
        EXPECT_TRUE(again == cached) << "fill " << fill;
    }
    // A move or resize repaints even when nobody raised the change flag.
    auto b = Box(RectOfSides(50, 50, 100, 100));
    b->Draw();
    b->SetChanged2(false);
    // The move alone must make the next Draw paint at the new place, 150..200, even with the
    // change flag down.
    b->OffsetShape(100, 0);
    host.FBitmap.Clear(clWhite32);
    b->Draw();
    EXPECT_EQ(host.FBitmap.Pixel(175, 75), 0xFFFF0000u);
    EXPECT_EQ(host.FBitmap.Pixel(75, 75), clWhite32);
    // A look change with the flag raised shows at once.
    b->SetFillColor(0x0000FF00);
    b->SetChanged2(true);
    b->Draw();
    EXPECT_EQ(host.FBitmap.Pixel(175, 75), 0xFF00FF00u);
}

// Reaches the span helpers of cached images.
struct TSpanProbe : TImgRectangle {
    using TImgRectangle::DrawSpans;
    using TImgRectangle::RowSpans;
    using TImgRectangle::TRowSpans;
};

// Row 0 is fully transparent and gives no run; row 1 has a half-alpha pixel at 1 and 36 opaque
// pixels from 2 to 37.
TEST(CachedSpans, RunsSkipTransparencyAndMarkLongOpaqueStretches) {
    TBitmap32 b(40, 3, 0);
    for (int x = 2; x < 38; ++x) b.SetPixel(x, 1, 0xFF112233u); // 36 opaque
    b.SetPixel(1, 1, 0x80112233u);
    b.SetPixel(5, 2, 0x40FFFFFFu);
    b.SetPixel(9, 2, 0xFF000000u); // a short opaque stretch stays with the blend
    // Each run has a row, a start and an end past its last pixel, and marks whether it is all
    // opaque.
    const TSpanProbe::TRowSpans runs = TSpanProbe::RowSpans(b);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].Row, 1);
    EXPECT_EQ(runs[0].Start, 1);
    EXPECT_EQ(runs[0].End, 2);
    EXPECT_FALSE(runs[0].Opaque);
    EXPECT_EQ(runs[1].Start, 2);
    EXPECT_EQ(runs[1].End, 38);
    EXPECT_TRUE(runs[1].Opaque);
    EXPECT_EQ(runs[2].Row, 2);
    EXPECT_EQ(runs[2].Start, 5);
    // Row 2 has pixels at 5 and 9 only, yet one run covers 5 to 9 including the clear pixels
    // between them.
    EXPECT_EQ(runs[2].End, 10);
    EXPECT_FALSE(runs[2].Opaque);
    // Drawing by runs equals drawing the whole image, clipped at the target's edges too.
    b.SetDrawMode(dmBlend);
    b.SetCombineMode(cmMerge);
    // Drawn at x -4, so the left of the image falls outside the target and both paths must clip it
    // alike, at full and reduced master alpha.
    for (int master : {255, 100}) {
        b.SetMasterAlpha(static_cast<uint8_t>(master));
        TBitmap32 whole(30, 6, 0xFF808080u), byRuns = whole;
        whole.Draw(-4, 2, b);
        TSpanProbe::DrawSpans(byRuns, -4, 2, b, runs);
        EXPECT_TRUE(whole == byRuns) << master;
        // Drawing by runs must leave the image's draw mode as it found it.
        EXPECT_EQ(b.DrawMode(), dmBlend);
    }
}

// A rectangle whose painting fails once asked to.
class TFailingRect : public TImgRectangle {
public:
    using TImgRectangle::TImgRectangle;
    bool Fail = false;
    // Throws before painting when asked, so any caller that paints through Draw fails.
    void Draw(TBitmap32* ToBitmap) override {
        if (Fail) throw std::runtime_error("paint failed");
        TImgRectangle::Draw(ToBitmap);
    }
};

TEST_F(Effects, FailedEffectPaintLeavesTheObjectWhereItWas) {
    TFailingRect s(&host, 1);
    s.SetCreating(false);
    PlainLook(s, 0x000000FF, 0, 1);
    s.SetStyleId(1);
    PlaceBox(s, RectOfSides(100, 100, 160, 140));
    s.InitPoints(false);
    Shadow(s, 0, 10, 0);
    Reflect(s, 0, 50);
    s.SetGradientMode(0);
    s.SetGradientFillMode(3);
    s.SetGradientEdgingWidth(4);
    // Place and points are saved before the failures to prove nothing moved.
    const QRect box = s.SRect();
    const QPointF centre = s.CenterPoint();
    const QString points = s.GetPoints();
    s.Fail = true;
    // Each of the three builders paints through Draw, so each throws here.
    EXPECT_THROW(s.BuildShadow(), std::runtime_error);
    EXPECT_THROW(s.DrawReflection(&host.FBitmap), std::runtime_error);
    EXPECT_THROW(s.BuildEdgingBitmap(), std::runtime_error);
    EXPECT_EQ(s.SRect(), box);
    EXPECT_EQ(s.CenterPoint(), centre);
    EXPECT_EQ(s.GetPoints(), points);
    // The temporary draw mode is back to 0 after a throw.
    EXPECT_EQ(s.DrawMode2(), 0);
    // And a successful build leaves it in place as well.
    s.Fail = false;
    // The same checks after builds that succeed.
    s.BuildShadow();
    s.BuildEdgingBitmap();
    EXPECT_EQ(s.SRect(), box);
    EXPECT_EQ(s.GetPoints(), points);
}

TEST_F(Effects, RotatedObjectsPlaceEffectsByTheirTurnedBounds) {
    // A 100 by 40 box turned 90 degrees about its centre (150, 120) spans 130..170 across and
    // 70..170 down.
    auto s = Box(RectOfSides(100, 100, 200, 140));
    s->SetAngle(90);
    Shadow(*s, 90, 6, 0);
    s->BuildShadow();
    const QRect rr = s->RotateRect();
    EXPECT_EQ(rr, RectOfSides(130, 70, 170, 170));
    // The shadow image follows the turned width of 40 plus 9 each side.
    EXPECT_EQ(s->ShadowBmp()->Width(), 40 + 18);
    // The shadow at angle 90, distance 6, moves down: origin y 70 + 6 - 9.
    EXPECT_EQ(s->ShadowOrigin(), QPoint(130 - 9, 70 + 6 - 9));
    Compose(*s);
    // The turned box ends at row 170 and its shadow reaches row 175, so 174 is grey.
    EXPECT_EQ(host.FBitmap.Pixel(150, 174), 0xFF404040u); // below the turned box
    EXPECT_EQ(host.FBitmap.Pixel(150, 120), 0xFFFF0000u);
}

// A 200000-pixel square is too big to build: the image objects exist but stay empty.
TEST_F(Effects, HugeDamagedBoxesBuildNoImages) {
    auto s = Box(RectOfSides(0, 0, 200000, 200000));
    Shadow(*s, 0, 0, 0);
    Reflect(*s, 0, 0);
    s->BuildShadow();
    s->DrawReflection(&host.FBitmap);
    s->DrawShadow(&host.FBitmap);
    EXPECT_TRUE(s->ShadowBmp()->Empty());
    EXPECT_TRUE(s->ReflectBmp()->Empty());
}

TEST_F(Effects, DamagedEffectNumbersStayBounded) {
    auto s = Box(RectOfSides(100, 100, 110, 110), 2);
    // Every shadow number at its maximum, and the reflection distance at its minimum.
    Shadow(*s, 45, INT_MAX, INT_MAX, INT_MAX);
    Reflect(*s, INT_MIN, INT_MAX);
    s->SetReflectBlurSize(INT_MAX);
    s->SetGradientMode(0);
    s->SetGradientFillMode(3);
    s->SetGradientEdgingWidth(INT_MAX);
    Compose(*s);
    // Blur passes stop at 50, the zoom at 200 percent (three times the size).
    EXPECT_EQ(s->ShadowExtendLength(), 1 + 50 + 9);
    // 10 + 2 * 60 = 130 across, times 3 for the 200 percent zoom.
    EXPECT_EQ(s->ShadowBmp()->Width(), 3 * (10 + 2 * 60));
    ASSERT_NE(s->ReflectBmp(), nullptr);
    EXPECT_EQ(s->ReflectExtendLength(), 1 + 50 + 9);
    ASSERT_NE(s->GradientEdgingBmp(), nullptr);
    // Red must still stand out from green by more than 50 under the band.
    const TColor32 c = host.FBitmap.Pixel(105, 105); // the object still paints (under its band)
    EXPECT_GT(RedComponent(c), GreenComponent(c) + 50);
}

} // namespace
