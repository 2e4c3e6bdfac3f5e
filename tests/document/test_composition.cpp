// Composition of documents into the view's bitmap, and DrawTo for export.

#include "DocTestSupport.h"

#include "gfx/Blend.h"

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Fills a w by h bitmap from a linear congruential sequence, one step per pixel in row order. A
// seed always gives the same picture, and the full 32-bit values give varied alpha, translucent
// pixels included.
TBitmap32 Noise(int w, int h, uint32_t seed) {
    TBitmap32 b(w, h);
    uint32_t v = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            v = v * 1664525u + 1013904223u;
            b.SetPixel(x, y, v);
        }
    return b;
}

// The source holds only the address of pic, so each test declares pic before the fixture built
// from it.
TImageDrawSource PictureSource(const TBitmap32& pic) {
    TImageDrawSource s;
    s.FromClipboard = true;
    s.B = &pic;
    return s;
}

TEST(Composition, BlankOpaqueCanvasIsCopied) {
    // BlankSource takes 0x00C08040 and every composed pixel reads 0xFF4080C0: red and blue trade
    // places and alpha becomes 255.
    TDocFixture f(BlankSource(12, 9, 0x00C08040));
    f.Doc.Draw();
    const TBitmap32& b = f.View.Bitmap();
    ASSERT_EQ(b.Width(), 12);
    ASSERT_EQ(b.Height(), 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(b.Pixel(x, y), 0xFF4080C0u);
    EXPECT_EQ(f.View.LastDirty(), QRect(0, 0, 12, 9));
    EXPECT_GE(f.View.LayerRepaints(), 1);
    EXPECT_EQ(b.DrawMode(), dmBlend);
}

TEST(Composition, PictureIsCopiedWithItsAlpha) {
    // Opaque drawing: translucent pixels of the picture are kept, not
    // blended onto the transparent-white ground.
    const TBitmap32 pic = Noise(31, 17, 7);
    TDocFixture f(PictureSource(pic));
    f.Doc.Draw();
    // Equality covers all four channels, so any blending of the Noise pixels whose alpha is below
    // 255 would show up.
    EXPECT_EQ(f.View.Bitmap(), pic);
}

TEST(Composition, ViewLargerThanBackgroundKeepsTransparentWhite) {
    const TBitmap32 pic = Noise(5, 4, 3);
    TDocFixture f(PictureSource(pic));
    // Only the top-left 5 by 4 block comes from the picture; the rest of the 8 by 6 bitmap must
    // stay 0x00FFFFFF, the transparent-white ground.
    f.View.Bitmap().SetSize(8, 6); // e.g. a canvas resize in progress
    f.Doc.Draw();
    const TBitmap32& b = f.View.Bitmap();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(b.Pixel(x, y), (x < 5 && y < 4) ? pic.Pixel(x, y) : 0x00FFFFFFu) << x << "," << y;
}

TEST(Composition, WatermarkIsBlendedOverTheBackground) {
    TDocFixture f(BlankSource(6, 6, 0x00336699));
    TImageDraw& d = f.Doc;
    d.FWMEnabled = true;
    // Half-transparent red (alpha 0x80) must equal BlendReg over the background, while the opaque
    // green at (4,1) replaces it outright. The background 0x00336699 reads back as 0xFF996633, the
    // same channel swap as above.
    d.WatermarkLayer().SetPixel(2, 3, 0x80FF0000u);
    d.WatermarkLayer().SetPixel(4, 1, 0xFF00FF00u);
    d.Draw();
    const TColor32 bg = 0xFF996633u;
    const TBitmap32& b = f.View.Bitmap();
    EXPECT_EQ(b.Pixel(2, 3), BlendReg(0x80FF0000u, bg));
    EXPECT_EQ(b.Pixel(4, 1), 0xFF00FF00u);
    EXPECT_EQ(b.Pixel(0, 0), bg); // transparent-white parts change nothing
    // Disabled: the layer is not shown.
    d.FWMEnabled = false;
    // Redrawing with the layer off brings back the plain background at (2,3), so Draw starts again
    // from the background instead of the previous result.
    d.Draw();
    EXPECT_EQ(b.Pixel(2, 3), bg);
}

TEST(Composition, ObjectsInTableOrderHiddenAndCropSkipped) {
    TDocFixture f(BlankSource(20, 10, clWhite));
    TImageDraw& d = f.Doc;
    d.AddShapeRow(std::make_unique<TTestShape>(&d, 1, shRectangle, QRect(0, 0, 10, 10), 0xFFFF0000u));
    d.AddShapeRow(std::make_unique<TTestShape>(&d, 2, shEllipse, QRect(5, 0, 10, 10), 0xFF0000FFu));
    // The hidden row spans the top two rows across the full width; (12,0) reading blue rather than
    // green shows it was skipped.
    auto hidden = std::make_unique<TTestShape>(&d, 3, shRectangle, QRect(0, 0, 20, 2), 0xFF00FF00u);
    hidden->SetHided(true);
    d.AddShapeRow(std::move(hidden));
    d.AddShapeRow(std::make_unique<TTestCrop>(&d, 4, QRect(15, 0, 5, 10), TBitmap32(), 1));
    d.Draw();
    const TBitmap32& b = f.View.Bitmap();
    EXPECT_EQ(b.Pixel(2, 5), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(7, 5), 0xFF0000FFu); // the later row lies on top
    EXPECT_EQ(b.Pixel(12, 0), 0xFF0000FFu);
    EXPECT_EQ(b.Pixel(17, 5), 0xFFFFFFFFu); // crop frames are not composed
}

TEST(Composition, SelectionsArePaintedInTheComposition) {
    TDocFixture f(BlankSource(10, 10, clWhite));
    // The selection covers 2..4 on both axes, so (3,3) lies inside it.
    f.Doc.AddShapeRow(std::make_unique<TTestSelection>(&f.Doc, 1, QRect(2, 2, 3, 3), false));
    f.Doc.Draw();
    EXPECT_EQ(f.View.Bitmap().Pixel(3, 3), 0xFF00FFFFu);
}

TEST(Composition, CachedEffectImagesPaintUnderTheObjectUnlessBusy) {
    TDocFixture f(BlankSource(10, 10));
    TImageDraw& d = f.Doc;
    QStringList log;
    auto s = std::make_unique<TTestShape>(&d, 1, shRectangle, QRect(1, 1, 3, 3), 0xFF000000u, &log);
    TTestShape* p = s.get();
    d.AddShapeRow(std::move(s));
    // With both marks set, one Draw must build the edging bitmap and the shadow, then draw the
    // shadow reflection, the reflection and the shadow, with Draw last, and afterwards clear both
    // marks.
    p->SetChanged2(true);
    p->SetRotated2(true);
    d.Draw();
    EXPECT_EQ(log, (QStringList{"1:BuildEdgingBitmap", "1:BuildShadow", "1:DrawShadowReflection", "1:DrawReflection",
                                "1:DrawShadow", "1:Draw"}));
    EXPECT_FALSE(p->Changed2());
    EXPECT_FALSE(p->Rotated2());

    // The first pass has creating on and adjusting off, the second the reverse; either state alone
    // must skip every cache step.
    for (bool creating : {true, false}) {
        log.clear();
        p->SetCreating(creating);
        p->SetAdjusting(!creating);
        p->SetChanged2(true);
        p->SetRotated2(true);
        d.Draw();
        EXPECT_EQ(log, QStringList{"1:Draw"});
        // Marks stay so the caches are rebuilt after the drag.
        EXPECT_TRUE(p->Changed2());
        EXPECT_TRUE(p->Rotated2());
    }
}

TEST(Composition, CropFrameStyleZeroDimsOnlyOutsideTheFrame) {
    // Style 0 paints the dark bitmap over everything outside the frame (x 3..7, y 2..5) and keeps
    // the picture inside; style 1 leaves every pixel of the picture as it was.
    for (int style : {0, 1}) {
        const TBitmap32 pic = Noise(12, 8, 11);
        TBitmap32 dark(12, 8, 0xFF101010u);
        TDocFixture f(PictureSource(pic));
        const QRect frame(3, 2, 5, 4);
        f.Doc.AddShapeRow(std::make_unique<TTestCrop>(&f.Doc, 1, frame, dark, style));
        f.Doc.Draw();
        const TBitmap32& b = f.View.Bitmap();
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 12; ++x) {
                const bool inside = frame.contains(x, y);
                const TColor32 expect = (style == 0 && !inside) ? 0xFF101010u : pic.Pixel(x, y);
                ASSERT_EQ(b.Pixel(x, y), expect) << "style " << style << " at " << x << "," << y;
            }
        }
    }
}

// Recomposing a rectangle gives there what a full composition gives, and
// leaves every pixel outside it as it was (translucent objects reaching
// beyond the rectangle are not blended twice).
TEST(Composition, DirtyRectangleMatchesFullCompositionAndNothingElse) {
    const TBitmap32 pic = Noise(40, 30, 5);
    TDocFixture f(PictureSource(pic));
    TImageDraw& d = f.Doc;
    // The 0x80-alpha rectangle and the watermark pixel at (12,12) both reach into the dirty
    // rectangle (x 10..16, y 8..16), so the partial draw must blend them exactly as the full one
    // does.
    d.AddShapeRow(std::make_unique<TTestShape>(&d, 1, shRectangle, QRect(5, 5, 30, 20), 0x80FF8000u));
    d.FWMEnabled = true;
    d.WatermarkLayer().SetPixel(12, 12, 0x40FFFFFFu);
    d.Draw();
    const TBitmap32 before = f.View.Bitmap();

    // Change background everywhere, recompose only a part.
    d.FSrcBmp = Noise(40, 30, 99);
    const QRect dirty(10, 8, 7, 9);
    d.Draw(dirty);
    const TBitmap32 partial = f.View.Bitmap();
    EXPECT_EQ(f.View.LastDirty(), dirty);
    d.Draw();
    const TBitmap32& full = f.View.Bitmap();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(partial.Pixel(x, y), dirty.contains(x, y) ? full.Pixel(x, y) : before.Pixel(x, y))
                << x << "," << y;
}

TEST(Composition, DirtyRectangleIsClippedToThePicture) {
    TDocFixture f(BlankSource(10, 10, clBlack));
    f.Doc.Draw();
    f.Doc.FSrcBmp.Clear(0xFFFFFFFFu);
    // The rectangle spans x 8..27 and y -5..2; cut to the 10 by 10 picture it becomes x 8..9, y
    // 0..2, which is QRect(8, 0, 2, 3). The black pixels at (7,2) and (9,3) sit just outside it.
    f.Doc.Draw(QRect(8, -5, 20, 8)); // reaches beyond two sides
    EXPECT_EQ(f.View.LastDirty(), QRect(8, 0, 2, 3));
    EXPECT_EQ(f.View.Bitmap().Pixel(9, 2), 0xFFFFFFFFu);
    EXPECT_EQ(f.View.Bitmap().Pixel(7, 2), 0xFF000000u);
    EXPECT_EQ(f.View.Bitmap().Pixel(9, 3), 0xFF000000u);
    // An unchanged BitmapChanges after a rectangle wholly outside the picture shows the view
    // bitmap was not touched.
    const int changes = f.View.BitmapChanges();
    f.Doc.Draw(QRect(50, 50, 3, 3)); // entirely outside: nothing composed
    EXPECT_EQ(f.View.BitmapChanges(), changes);
}

// mode is passed to DrawTo; rect and small say whether the rectangle row and the small-picture row
// must appear in the export.
struct DrawToCase {
    int mode;
    bool rect, small;
};

class DrawToModes : public ::testing::TestWithParam<DrawToCase> {};

TEST_P(DrawToModes, PaintsTheModesObjectsAndNeverHiddenCropOrSelection) {
    const DrawToCase c = GetParam();
    TDocFixture f(BlankSource(50, 10));
    TImageDraw& d = f.Doc;
    // Five 10-pixel columns, left to right: rectangle, small picture, hidden small picture, crop
    // and selection, each probed at its centre on row 5.
    d.AddShapeRow(std::make_unique<TTestShape>(&d, 1, shRectangle, QRect(0, 0, 10, 10), 0xFFFF0000u));
    d.AddShapeRow(std::make_unique<TTestShape>(&d, 2, shSmall, QRect(10, 0, 10, 10), 0xFF00FF00u));
    auto hidden = std::make_unique<TTestShape>(&d, 3, shSmall, QRect(20, 0, 10, 10), 0xFF0000FFu);
    hidden->SetHided(true);
    d.AddShapeRow(std::move(hidden));
    d.AddShapeRow(std::make_unique<TTestCrop>(&d, 4, QRect(30, 0, 10, 10), TBitmap32(50, 10, 0xFF000000u), 0));
    d.AddShapeRow(std::make_unique<TTestSelection>(&d, 5, QRect(40, 0, 10, 10), true));
    TBitmap32 out(50, 10, 0x00FFFFFFu);
    d.DrawTo(out, c.mode);
    EXPECT_EQ(out.Pixel(5, 5), c.rect ? 0xFFFF0000u : 0x00FFFFFFu);
    EXPECT_EQ(out.Pixel(15, 5), c.small ? 0xFF00FF00u : 0x00FFFFFFu);
    EXPECT_EQ(out.Pixel(25, 5), 0x00FFFFFFu);
    EXPECT_EQ(out.Pixel(35, 5), 0x00FFFFFFu);
    EXPECT_EQ(out.Pixel(45, 5), 0x00FFFFFFu);
    // Export leaves the composed picture alone.
    EXPECT_EQ(f.View.Bitmap().Pixel(5, 5), 0x00000000u);
}

// Mode 0 exports both object kinds, mode 1 only the small picture, mode 2 only the rectangle.
INSTANTIATE_TEST_SUITE_P(All, DrawToModes,
                         ::testing::Values(DrawToCase{0, true, true}, DrawToCase{1, false, true},
                                           DrawToCase{2, true, false}));

} // namespace
