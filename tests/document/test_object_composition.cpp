// Real objects composed by the document: shadows, reflections and edging
// painted under each object in table order, and the handles on the
// control layer.

#include "DocTestSupport.h"
#include "SettledShape.h"

#include "objects/ImageEllipse.h"
#include "objects/ImageHLRect.h"
#include "objects/ImageRectangle.h"
#include "objects/ImageSmall.h"

#include <gtest/gtest.h>

#include <memory>

using namespace varnoti;
using namespace varnoti::test;

namespace {

TEST(ObjectComposition, ShadowReflectionAndObjectsInTableOrder) {
    TDocFixture f(BlankSource(200, 150, clWhite), QSize(200, 150));
    TImageDraw& d = f.Doc;
    auto rect = Settled<TImgRectangle>(d, 1, QRect(20, 20, 60, 40), 0x000000FF); // red
    rect->SetShadowMode(0);
    rect->SetShadowAngle(0);
    rect->SetShadowDistance(8);
    rect->SetShadowColor(0x00404040);
    rect->SetShadowOpacity(255);
    rect->SetReflectMode(0);
    rect->SetReflectOpacity(255);
    rect->SetReflectHeight(0);
    TImgRectangle* r = rect.get();
    d.AddShapeRow(std::move(rect));
    // A blue ellipse overlapping the rectangle's right part, added later: on top.
    d.AddShapeRow(Settled<TImgEllipse>(d, 2, QRect(60, 20, 40, 40), 0x00FF0000));
    d.Draw();
    const TBitmap32& b = f.View.Bitmap();
    EXPECT_EQ(b.Pixel(40, 40), 0xFFFF0000u); // the rectangle
    EXPECT_EQ(b.Pixel(84, 40), 0xFF0000FFu); // the ellipse over the rectangle's shadow
    // The shadow shows where the ellipse's curve leaves the corner free.
    EXPECT_EQ(b.Pixel(87, 20), 0xFF404040u);
    EXPECT_EQ(b.Pixel(40, 65), 0xFFFF0000u); // reflection under the rectangle
    EXPECT_EQ(b.Pixel(150, 100), 0xFFFFFFFFu);
    // The document cleared the change flags after a settled paint.
    EXPECT_FALSE(r->Changed2());
    // Cached images survive a redraw that changes nothing.
    const TBitmap32* shadow = r->ShadowBmp();
    d.Draw();
    EXPECT_EQ(r->ShadowBmp(), shadow);
    EXPECT_EQ(b.Pixel(87, 20), 0xFF404040u);
}

TEST(ObjectComposition, EffectsWaitWhileAnObjectIsAdjusted) {
    TDocFixture f(BlankSource(200, 150, clWhite), QSize(200, 150));
    TImageDraw& d = f.Doc;
    auto rect = Settled<TImgRectangle>(d, 1, QRect(20, 20, 60, 40), 0x000000FF);
    rect->SetShadowMode(0);
    rect->SetShadowDistance(8);
    rect->SetShadowColor(0x00404040);
    rect->SetShadowOpacity(255);
    rect->SetAdjusting(true);
    TImgRectangle* r = rect.get();
    d.AddShapeRow(std::move(rect));
    d.Draw();
    EXPECT_EQ(r->ShadowBmp(), nullptr);
    EXPECT_EQ(f.View.Bitmap().Pixel(84, 40), 0xFFFFFFFFu);
    EXPECT_TRUE(r->Changed2());
    r->SetAdjusting(false);
    d.Draw();
    EXPECT_EQ(f.View.Bitmap().Pixel(84, 40), 0xFF404040u);
}

TEST(ObjectComposition, HighlightAndPictureOverTheBackground) {
    TDocFixture f(BlankSource(200, 150, clWhite), QSize(200, 150));
    TImageDraw& d = f.Doc;
    auto pic = Settled<TImgSmall>(d, 1, QRect(10, 10, 40, 40), clWhite);
    pic->SetSrcBmp(TBitmap32(4, 4, 0xFF000000u));
    d.AddShapeRow(std::move(pic));
    d.AddShapeRow(Settled<TImgHLRect>(d, 2, QRect(30, 10, 60, 20), 0x0000FFFF)); // yellow
    d.Draw();
    const TBitmap32& b = f.View.Bitmap();
    EXPECT_EQ(b.Pixel(20, 40), 0xFF000000u); // picture
    EXPECT_EQ(b.Pixel(40, 15), 0xFF000000u); // highlight over black stays black
    EXPECT_EQ(b.Pixel(70, 15), 0xFFFEFE01u); // over white it shows its colour
}

} // namespace
