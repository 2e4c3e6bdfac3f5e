// The highlight box and the picture object.

#include "ObjTestSupport.h"

#include "objects/ImageHLRect.h"
#include "objects/ImageSmall.h"

#include <gtest/gtest.h>

#include <memory>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Each colour channel of dst is multiplied toward src, weighted by the master alpha, while dst's
// alpha is copied unchanged. In the cases a master of 255 gives a weight of 254, 128 gives 127 and
// 0 gives none.
TEST(Highlight, MultiplyKeepsTheDestinationAlpha) {
    struct Case { TColor32 src, dst; uint32_t master; TColor32 want; };
    const Case cases[] = {
        // Yellow over white: 255 * 255 div 256 = 254 for the yellow channels;
        // blue: 255 + ((0 - 255) * 254 >> 8) = 255 - 254 = 1 (the shift floors).
        {0xFFFFFF00u, 0xFFFFFFFFu, 255, 0xFFFEFE01u},
        {0xFFFFFF00u, 0xFF000000u, 255, 0xFF000000u}, // black stays black
        {0xFFFFFF00u, 0x80FFFFFFu, 255, 0x80FEFE01u}, // alpha of the picture kept
        {0xFFFFFF00u, 0xFFFFFFFFu, 0, 0xFFFFFFFFu},   // master alpha 0: no weight
        // w = 127: red 200 + ((100 - 200) * 127 >> 8) = 150, green 100 - 25 = 75,
        // blue 50 - 13 = 37.
        {0xFF808080u, 0xFFC86432u, 128, 0xFF964B25u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HighlightCombine(c.src, c.dst, c.master), c.want) << std::hex << c.src << " " << c.dst;
}

TEST(Highlight, PaintsOnlyItsBoxAndIgnoresRotation) {
    TTestHost host(100, 60);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 60; ++y) host.FBitmap.SetPixel(x, y, x < 50 ? clWhite32 : clBlack32);
    TImgHLRect h(&host, 4);
    h.SetCreating(false);
    PlainLook(h, TColor(0x0000FFFF), clBlack, 0);
    // The 30-degree angle is set and then ignored when painting.
    h.SetAngle(30);
    PlaceBox(h, RectOfSides(20, 10, 80, 40));
    h.Draw();
    const TBitmap32& b = host.FBitmap;
    EXPECT_EQ(b.Pixel(30, 20), 0xFFFEFE01u);
    EXPECT_EQ(b.Pixel(70, 20), clBlack32);
    EXPECT_EQ(b.Pixel(19, 20), clWhite32);
    // Right and bottom sides are exclusive, so row 40 stays untouched.
    EXPECT_EQ(b.Pixel(30, 40), clWhite32);
    EXPECT_EQ(b.Pixel(20, 10), 0xFFFEFE01u); // the axis-aligned box, corner included
    EXPECT_TRUE(h.PtInShape(20, 10));
    EXPECT_FALSE(h.PtInShape(80, 20));
    // The body hit leaves the move cursor.
    EXPECT_EQ(h.CurrentCursor(), crSizeAll);
}

TEST(Highlight, MovesIncrementallyAndHasNoLock) {
    TTestHost host;
    host.FShift = true;
    TImgHLRect h(&host, 4);
    h.SetCreating(false);
    PlaceBox(h, RectOfSides(20, 10, 80, 40));
    h.Select();
    h.CalcControlPoints();
    h.SetCurrentCtrIndex(-1);
    h.Click();
    h.MoveShape(0, 0, 5, 5);
    // Each call moves by its own step, (5, 5) then (5, 0), so the total is +10, +5, and the last X
    // is kept as the start for a further call.
    h.MoveShape(0, 0, 10, 5);
    EXPECT_EQ(h.SRect(), RectOfSides(30, 15, 90, 45));
    EXPECT_EQ(h.StartX(), 10);
    h.CalcControlPoints();
    h.SetCurrentCtrIndex(3);
    h.Click();
    h.AdjustShape(0, 0, 40, 0); // Shift held: still free
    // Handle 3 moves right from 90 by 40 to 130, and height stays 30 because the highlight ignores
    // Shift.
    EXPECT_EQ(h.SRect(), RectOfSides(30, 15, 130, 45));
}

TEST(Highlight, EmptyBoxPaintsNothing) {
    TTestHost host(40, 40);
    TImgHLRect h(&host, 1);
    PlainLook(h, TColor(0), clBlack, 0);
    // A zero width, and below a box with right and bottom before left and top, paint nothing.
    PlaceBox(h, RectOfSides(10, 10, 10, 30));
    h.Draw();
    PlaceBox(h, RectOfSides(30, 30, 10, 10));
    h.Draw();
    EXPECT_EQ(host.FBitmap.Pixel(10, 20), clWhite32);
}

// The picture fixture neither selects nor computes handles. Every object gets a one-colour 20 by
// 10 source, so any pixel covered by the picture shows that colour.
class Picture : public ::testing::Test {
protected:
    TTestHost host;
    std::unique_ptr<TImgSmall> Make(QRect box, float angle, TColor32 colour = 0xFF2080C0u) {
        auto s = std::make_unique<TImgSmall>(&host, 2);
        s->SetCreating(false);
        PlainLook(*s, clWhite, clBlack, 0);
        s->SetSrcBmp(TBitmap32(20, 10, colour));
        s->SetAngle(angle);
        PlaceBox(*s, box);
        return s;
    }
};

TEST_F(Picture, StretchedIntoItsBox) {
    auto s = Make(RectOfSides(50, 50, 150, 100), 0);
    EXPECT_EQ(s->PictureWidth(), 20);
    s->Draw();
    // The source is stretched into a temporary bitmap of the box size, 100 by 50.
    EXPECT_EQ(s->TmpBmp().Width(), 100);
    EXPECT_EQ(s->TmpBmp().Height(), 50);
    EXPECT_EQ(s->MaxRect(), s->SRect());
    const TBitmap32& b = host.FBitmap;
    EXPECT_EQ(b.Pixel(100, 75), 0xFF2080C0u);
    EXPECT_EQ(b.Pixel(50, 50), 0xFF2080C0u);
    EXPECT_EQ(b.Pixel(149, 99), 0xFF2080C0u);
    EXPECT_EQ(b.Pixel(150, 75), clWhite32);
    // Half opacity blends over white.
    host.FBitmap.Clear(clWhite32);
    s->SetOpacity(128);
    s->SetChanged2(true);
    s->Draw();
    // A tolerance of 2 per channel covers rounding in the blend.
    EXPECT_LE(ChannelDiff(host.FBitmap.Pixel(100, 75), 0xFF8FBFDFu), 2);
}

TEST_F(Picture, UnrotatedHitAnywhereInTheBox) {
    auto s = Make(RectOfSides(50, 50, 150, 100), 0);
    EXPECT_TRUE(s->PtInShape(50, 50));
    EXPECT_TRUE(s->PtInShape(149, 99));
    EXPECT_FALSE(s->PtInShape(150, 99));
}

TEST_F(Picture, RotatedHitThroughTheInverseTransform) {
    // Turned by 45 degrees, the 100-pixel square's diagonal 100 * sqrt(2), about 141, becomes its
    // width and height.
    auto s = Make(RectOfSides(100, 100, 200, 200), 45);
    s->Draw();
    const QRect m = s->MaxRect();
    // The bounds of a 100-pixel square turned by 45 degrees: about 141 wide.
    EXPECT_NEAR(m.width(), 141, 1);
    EXPECT_NEAR(m.height(), 141, 1);
    EXPECT_TRUE(s->PtInShape(150, 150));
    // The top corner of the diamond is at y = 150 - 70.7, about 79, so y = 85 is inside.
    EXPECT_TRUE(s->PtInShape(150, 85)); // the top corner of the diamond
    EXPECT_FALSE(s->PtInShape(RectLeft(m) + 3, RectTop(m) + 3)); // bounding box corner
    // (105, 105) is 45 + 45 = 90 away from the centre along the axes, more than the 70.7
    // half-diagonal, so it lies outside the diamond.
    EXPECT_FALSE(s->PtInShape(105, 105)); // a corner of the unturned box
    EXPECT_EQ(host.FBitmap.Pixel(150, 90), 0xFF2080C0u);
    EXPECT_EQ(host.FBitmap.Pixel(105, 105), clWhite32);
    // After a move the hit follows the box, painted or not.
    s->SetCurrentCtrIndex(-1);
    s->Click();
    s->MoveShape(0, 0, 100, 0);
    // The hit test uses the moved box even before any redraw.
    EXPECT_TRUE(s->PtInShape(250, 150));
    EXPECT_FALSE(s->PtInShape(150, 150));
    const QRect moved = s->GetMaxRect();
    EXPECT_EQ(RectLeft(moved) + RectRight(moved), 500); // centred on x = 250
}

TEST_F(Picture, DrawByRectPlacesThePreparedPicture) {
    auto s = Make(RectOfSides(0, 0, 40, 20), 0, 0xFF00FF00u);
    TBitmap32 dst(100, 100, clWhite32);
    // The picture is placed at (30, 40) at the box's size of 40 by 20, covering x 30 to 69 and y
    // 40 to 59.
    s->DrawByRect(dst, 30, 40, 255);
    EXPECT_EQ(dst.Pixel(30, 40), 0xFF00FF00u);
    EXPECT_EQ(dst.Pixel(69, 59), 0xFF00FF00u);
    EXPECT_EQ(dst.Pixel(70, 59), clWhite32);
    TBitmap32 faint(100, 100, clWhite32);
    // An alpha of 0 leaves the target unchanged.
    s->DrawByRect(faint, 0, 0, 0);
    EXPECT_EQ(faint.Pixel(5, 5), clWhite32);
}

TEST_F(Picture, EmptyBoxOrPictureIsHarmless) {
    auto s = Make(RectOfSides(10, 10, 10, 40), 30);
    s->Draw();
    // A zero-width box that is rotated draws and hit-tests without fault, and hits nothing.
    EXPECT_FALSE(s->PtInShape(10, 20));
    TImgSmall none(&host, 3);
    PlainLook(none, clWhite, clBlack, 0);
    PlaceBox(none, RectOfSides(10, 10, 50, 50));
    // An object with no source bitmap draws nothing.
    none.Draw();
    EXPECT_EQ(host.FBitmap.Pixel(20, 20), clWhite32);
}

} // namespace
