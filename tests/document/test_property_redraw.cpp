// A colour, switch or opacity change of the selected objects recomposes
// only where those objects paint: the result equals a whole recomposition
// pixel for pixel, the recomposed area is the objects' painted area (not the
// picture), and keys that move or resize what is painted still recompose it
// all.
#include "pointer_script.h"

#include "document/ShapeList.h"

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Reads every pixel into a fresh bitmap of the same size, so a later comparison sees the view as
// it was before the call, not as it is after it.
TBitmap32 CopyOf(const TBitmap32& B) {
    TBitmap32 c(B.Width(), B.Height(), 0);
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x) c.SetPixel(x, y, B.Pixel(x, y));
    return c;
}

// Counts the positions whose pixels differ, walking A's width and height, so B must be at least as
// large as A. Zero means equal pixel for pixel.
int Differences(const TBitmap32& A, const TBitmap32& B) {
    int n = 0;
    for (int y = 0; y < A.Height(); ++y)
        for (int x = 0; x < A.Width(); ++x) n += A.Pixel(x, y) != B.Pixel(x, y);
    return n;
}

struct PropertyRedraw : ::testing::Test {
    // The picture is 360 by 280 and the view is larger, so the whole-picture rectangle expected
    // later is QRect(0, 0, 360, 280), not the view's size.
    PropertyRedraw() : F(BlankSource(360, 280, 0x00E0C0A0), QSize(420, 340)), Doc(F.Doc), View(F.View), P(F) {}
    TImgShape* S(int Id) const { return Doc.ShapeList().ShapeById(Id); }
    // Adds a shadow and a 3-pixel outline, so PaintedBounds covers more than the two corner points
    // given to Create, and the expected dirty area tests that extra reach.
    void Shadow(TImgShape& S) {
        S.SetShadowMode(0);
        S.SetShadowAngle(45);
        S.SetShadowDistance(8);
        S.SetShadowBlurSize(3);
        S.SetShadowColor(0x00303030);
        S.SetShadowOpacity(180);
        S.SetIsOutline(true);
        S.SetOutWidth(3);
        S.SetChanged2(true);
    }
    TDocFixture F;
    TImageDraw& Doc;
    TNullImageView& View;
    TPointerScript P;
};

} // namespace

TEST_F(PropertyRedraw, ColourKeysRecomposeOnlyTheSelectedObjectsArea) {
    const int a = P.Create(shRectangle, QPoint(40, 40), QPoint(119, 99), clRed);
    const int b = P.Create(shEllipse, QPoint(100, 70), QPoint(169, 129), clBlue);
    Shadow(*S(a));
    Shadow(*S(b));
    Doc.ClickShape(selOne, a);
    Doc.Draw();
    // The expected dirty rectangle is the selected object's painted area clipped to the picture.
    // The second object b overlaps a (x 100 to 119, y 70 to 99) but is not selected, so it must
    // not widen the area.
    const QRect area = S(a)->PaintedBounds().intersected(QRect(0, 0, 360, 280));
    const struct {
        const char* Key;
        int Value;
    } keys[] = {{"Color", 0x00FF00}, {"FillColor", 0xFF0000}, {"PenStyle", 2}, {"Opacity", 100},
                {"IsFill", 0},       {"IsOutline", 0},       {"IsOutline", 1}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.Key);
        const TBitmap32 before = CopyOf(View.Bitmap());
        const int changes = View.BitmapChanges();
        Doc.SetProperty(QString::fromLatin1(k.Key), k.Value, true);
        // Each key must cause exactly one recomposition, and it must cover exactly a's painted
        // area.
        EXPECT_EQ(View.BitmapChanges(), changes + 1);
        EXPECT_EQ(View.LastDirty(), area);
        EXPECT_GT(Differences(before, View.Bitmap()), 0);
        const TBitmap32 partial = CopyOf(View.Bitmap());
        // A whole recomposition after the partial one must change nothing, including where b
        // paints over or under a.
        Doc.Draw();
        EXPECT_EQ(Differences(partial, View.Bitmap()), 0);
    }
}

TEST_F(PropertyRedraw, KeysThatChangeThePaintedAreaRecomposeThePicture) {
    const int a = P.Create(shRectangle, QPoint(40, 40), QPoint(119, 99), clRed);
    Shadow(*S(a));
    Doc.ClickShape(selOne, a);
    Doc.Draw();
    for (const char* key : {"OutWidth", "ShadowMode"}) {
        SCOPED_TRACE(key);
        // OutWidth goes from 3 to 12, which widens what is painted, and ShadowMode gets -1. For
        // both, the dirty area must be the whole picture.
        Doc.SetProperty(QString::fromLatin1(key), std::string(key) == "OutWidth" ? 12 : -1, true);
        EXPECT_EQ(View.LastDirty(), QRect(0, 0, 360, 280));
    }
}

// Nothing selected: nothing on the picture changes, so nothing is drawn.
TEST_F(PropertyRedraw, NothingSelectedDrawsNothing) {
    P.Create(shRectangle, QPoint(40, 40), QPoint(119, 99), clRed);
    // With nothing selected, the Color key must not touch the bitmap: the recomposition count and
    // every pixel stay the same.
    Doc.SelectShape(selNone, -1);
    const int changes = View.BitmapChanges();
    const TBitmap32 before = CopyOf(View.Bitmap());
    Doc.SetProperty(QStringLiteral("Color"), 0x00FF00, true);
    EXPECT_EQ(View.BitmapChanges(), changes);
    EXPECT_EQ(Differences(before, View.Bitmap()), 0);
}
