// Renders every rectangle style, ellipse kind, fill kind, effect, the
// highlight box and the picture object into one sheet. Each tile must show
// its object; with VARNOTI_WRITE_SHEET set the sheet is written there as a
// PNG for a look by eye.

#include "ObjTestSupport.h"
#include "support/TestPaths.h"
#include "support/TestData.h"

#include "objects/ImageEllipse.h"
#include "objects/ImageHLRect.h"
#include "objects/ImageRectangle.h"
#include "objects/ImageSmall.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Each object is drawn into its tile inset by 15 pixels on every side, so its box is 90 x 90.
constexpr int kTile = 120;
constexpr int kCols = 8;

struct TTile {
    const char* Name;
    std::function<std::unique_ptr<TImgShape>(TTestHost&, QRect)> Make;
};

// Ends creation, then sets the angle, places the box and initialises the points, in this order for
// every tile.
void Settle(TImgShape& s, const QRect& box, float angle = 0) {
    s.SetCreating(false);
    s.SetAngle(angle);
    PlaceBox(s, box);
    s.InitPoints(false);
}

// A plain look with fill and pen colours and pen width 3, then the style id, then settling into
// the box.
template <class T>
std::unique_ptr<TImgShape> Styled(TTestHost& h, QRect box, int style, float angle = 0) {
    auto s = std::make_unique<T>(&h, 1);
    PlainLook(*s, TColor(0x00C08040), TColor(0x00402000), 3);
    s->SetStyleId(style);
    Settle(*s, box, angle);
    return s;
}

// A style-1 rectangle with a three-stop gradient at positions 0, 0.5 and 1. The hatch pattern 5 is
// set only for fill mode 4, the hatch tile. The texture name points at a file called
// no-such-texture.png, which the texture tile replaces.
std::unique_ptr<TImgShape> Filled(TTestHost& h, QRect box, int fillMode) {
    auto s = Styled<TImgRectangle>(h, box, 1);
    s->SetGradientMode(0);
    s->SetGradientFillMode(fillMode);
    s->SetGradientColor(QStringLiteral("255/65280/16711680"));
    s->SetGradientOpacity(QStringLiteral("100/100/100"));
    s->SetGradientPosition(QStringLiteral("0/0.5/1"));
    s->SetGradientLinearAngle(30);
    s->SetGradientHatchMode(fillMode == 4 ? 5 : 0);
    s->SetGradientHatchForeColor(TColor(0x00000080));
    s->SetGradientHatchBackColor(TColor(0x00C0FFFF));
    s->SetGradientEdgingWidth(12);
    s->SetGradientTextureFileName(varnoti::test::InSourceDir(QStringLiteral("no-such-texture.png")));
    return s;
}

std::vector<TTile> Tiles() {
    std::vector<TTile> t;
    // Indexed by style, so the list needs at least RectangleStyleCount names.
    static const char* rectNames[] = {"rect",    "rounded", "in-ellipse", "octagon",  "cut top/bottom", "cut diagonal",
                                      "round t/b", "round diag", "lean right", "lean left", "trap narrow top",
                                      "trap narrow bottom"};
    for (int st = 0; st < RectangleStyleCount; ++st)
        t.push_back({rectNames[st], [st](TTestHost& h, QRect b) { return Styled<TImgRectangle>(h, b, st); }});
    static const char* ellNames[] = {"ellipse", "arc", "chord", "pie"};
    for (int st = 0; st < EllipseStyleCount; ++st)
        t.push_back({ellNames[st], [st](TTestHost& h, QRect b) { return Styled<TImgEllipse>(h, b, st); }});
    static const char* fillNames[] = {"linear", "path", "radial", "edging", "hatch"};
    for (int m = 0; m <= 4; ++m)
        t.push_back({fillNames[m], [m](TTestHost& h, QRect b) { return Filled(h, b, m); }});
    // The texture comes from the shared test pictures; a checkout without
    // them leaves that tile out (the texture tests say they were skipped).
    if (HasSharedTestData(QStringLiteral("pngsuite/basn2c08.png")))
        t.push_back({"texture", [](TTestHost& h, QRect b) {
                         // Fill mode 5 is the texture fill, with a picture from the shared test
                         // data.
                         auto s = Filled(h, b, 5);
                         s->SetGradientTextureFileName(SharedTestData(QStringLiteral("pngsuite/basn2c08.png")));
                         return s;
                     }});
    t.push_back({"dashed outline", [](TTestHost& h, QRect b) {
                     auto s = Styled<TImgRectangle>(h, b, 0);
                     s->SetIsFill(false);
                     s->SetPenStyle(3);
                     return s;
                 }});
    t.push_back({"rotated 30", [](TTestHost& h, QRect b) {
                     // The 90 x 90 box shrinks to 70 x 60 so the box turned by 30 degrees stays
                     // near its tile.
                     return Styled<TImgRectangle>(h, b.adjusted(10, 15, -10, -15), 1, 30);
                 }});
    t.push_back({"shadow", [](TTestHost& h, QRect b) {
                     // A 60 x 60 ellipse set towards the top-left, with the shadow cast 8 pixels
                     // away at 45 degrees.
                     auto s = Styled<TImgEllipse>(h, b.adjusted(10, 10, -20, -20), 0);
                     s->SetShadowMode(0);
                     s->SetShadowAngle(45);
                     s->SetShadowDistance(8);
                     s->SetShadowBlurSize(4);
                     s->SetShadowColor(TColor(0x00404040));
                     s->SetShadowOpacity(200);
                     return s;
                 }});
    t.push_back({"reflection", [](TTestHost& h, QRect b) {
                     // A 70 x 40 box in the upper part of the tile, leaving the lower 50 pixels
                     // below it for the reflection.
                     auto s = Styled<TImgRectangle>(h, b.adjusted(10, 0, -10, -50), 1);
                     s->SetReflectMode(0);
                     s->SetReflectDistance(2);
                     s->SetReflectBlurSize(1);
                     s->SetReflectOpacity(200);
                     s->SetReflectHeight(80);
                     return s;
                 }});
    t.push_back({"highlight", [](TTestHost& h, QRect b) {
                     auto s = std::make_unique<TImgHLRect>(&h, 1);
                     PlainLook(*s, TColor(0x0000FFFF), clBlack, 0);
                     Settle(*s, b);
                     return std::unique_ptr<TImgShape>(std::move(s));
                 }});
    t.push_back({"picture", [](TTestHost& h, QRect b) {
                     auto s = std::make_unique<TImgSmall>(&h, 1);
                     PlainLook(*s, clWhite, clBlack, 0);
                     // A 40 x 30 picture: red grows with x (up to 234), green with y (up to 232),
                     // and blue stays at 160.
                     TBitmap32 pic(40, 30);
                     for (int y = 0; y < 30; ++y)
                         for (int x = 0; x < 40; ++x)
                             pic.SetPixel(x, y, Color32(uint8_t(x * 6), uint8_t(y * 8), 160));
                     s->SetSrcBmp(pic);
                     Settle(*s, b.adjusted(15, 20, -15, -20), 20);
                     return std::unique_ptr<TImgShape>(std::move(s));
                 }});
    return t;
}

TEST(StyleSheet, EveryObjectKindPaintsItsTile) {
    const auto tiles = Tiles();
    // Rounds the tile count up to whole rows; for example, 28 tiles give (28 + 7) / 8 = 4 rows.
    const int rows = (static_cast<int>(tiles.size()) + kCols - 1) / kCols;
    TTestHost host(kCols * kTile, rows * kTile);
    // The host's own bitmap is the sheet, so every object draws onto the same target.
    TBitmap32& sheet = host.FBitmap;
    // Stripes under the tiles show how the highlight and translucent parts mix.
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x)
            sheet.SetPixel(x, y, ((x / 8) % 2) ? 0xFFFFFFFFu : 0xFFE0E0E0u);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const int col = static_cast<int>(i) % kCols, row = static_cast<int>(i) / kCols;
        const QRect box(col * kTile + 15, row * kTile + 15, kTile - 30, kTile - 30);
        // A copy taken before drawing, so only this tile's changes are counted.
        TBitmap32 before = sheet;
        auto s = tiles[i].Make(host, box);
        // The edging bitmap and shadow are built first. Then shadow reflection, reflection and
        // shadow are drawn before the object itself, which ends on top.
        s->BuildEdgingBitmap();
        s->BuildShadow();
        s->DrawShadowReflection(&sheet);
        s->DrawReflection(&sheet);
        s->DrawShadow(&sheet);
        s->Draw(&sheet);
        int changed = 0;
        // Counts changed pixels only inside the 90 x 90 box; more than 200 of its 8100 must
        // change.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) changed += sheet.Pixel(x, y) != before.Pixel(x, y);
        EXPECT_GT(changed, 200) << tiles[i].Name;
    }
    // The sheet is written as a PNG only when the variable names a path.
    const QByteArray path = qgetenv("VARNOTI_WRITE_SHEET");
    if (!path.isEmpty()) {
        EXPECT_TRUE(sheet.ToImage().save(QString::fromLocal8Bit(path), "PNG"));
    }
}

} // namespace
