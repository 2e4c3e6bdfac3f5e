// A contact sheet of every polygon style with several fills (solid, linear,
// path and radial gradients, hatch, edging band, shadow with reflection),
// written to polygon_contact_sheet.png in the build folder for a look by
// eye; the checks below catch figures that paint nothing or spill out.

#include "ObjTestSupport.h"
#include "support/TestPaths.h"

#include "gfx/ImageFiles.h"
#include "objects/ImagePolygon.h"

#include <gtest/gtest.h>

namespace varnoti {
namespace {

using test::PlainLook;

// Each tile is kTile wide and kTile * 3 / 2 tall. That gives 96 x 144, which leaves room below the
// figure for the reflection.
constexpr int kTile = 96;
// This is the sheet's column order. Styles 0 and 5 appear first and, as in the other tests, take
// given vertices rather than generated ones.
const int kStyles[] = {0, 5, 1, 8, 9, 2, 3, 10, 11, 12, 6, 4, 7, 13, 14};

// FillCount counts the fills and so gives the sheet's number of tile rows.
enum TFill { fSolid, fLinear, fPath, fRadial, fHatch, fEdging, fShadow, FillCount };

void ApplyFill(TImgPolygon& P, TFill F) {
    // Every tile starts filled and outlined with the same colours and pen width 2. The gradient
    // settings that follow are set each time, and each case picks its mode.
    PlainLook(P, 0x30C0F0, 0x603010, 2, true, true);
    P.SetGradientColor(QStringLiteral("16711680/65535/255"));
    P.SetGradientOpacity(QStringLiteral("100/100/100"));
    P.SetGradientPosition(QStringLiteral("0/0.5/1"));
    P.SetGradientLinearAngle(45);
    P.SetGradientEdgingWidth(10);
    switch (F) {
    case fSolid: break;
    case fLinear: P.SetGradientMode(0); P.SetGradientFillMode(0); break;
    case fPath: P.SetGradientMode(0); P.SetGradientFillMode(1); break;
    case fRadial: P.SetGradientMode(0); P.SetGradientFillMode(2); break;
    case fHatch:
        P.SetGradientMode(0);
        P.SetGradientFillMode(4);
        P.SetGradientHatchMode(3);
        P.SetGradientHatchForeColor(0x800000);
        P.SetGradientHatchBackColor(0xE0FFFF);
        break;
    case fEdging:
        P.SetGradientMode(0);
        P.SetGradientFillMode(3);
        P.SetColor(0xC03000);
        break;
    // The default case is fShadow. It widens the pen and turns on both the shadow and the
    // reflection.
    default:
        P.SetOutWidth(3);
        P.SetShadowMode(0);
        P.SetShadowColor(0x303030);
        P.SetShadowOpacity(150);
        P.SetShadowDistance(5);
        P.SetShadowAngle(45);
        P.SetShadowBlurSize(3);
        P.SetReflectMode(0);
        P.SetReflectOpacity(120);
        P.SetReflectDistance(2);
        P.SetReflectHeight(60);
        break;
    }
}

TEST(PolygonSheet, EveryStyleWithEveryFill) {
    const int cols = static_cast<int>(std::size(kStyles));
    // The sheet has one tile column per style and one tile row per fill, on a white background.
    TBitmap32 sheet(cols * kTile, FillCount * kTile * 3 / 2, 0xFFFFFFFFu);
    for (int f = 0; f < FillCount; ++f)
        for (int c = 0; c < cols; ++c) {
            const int style = kStyles[c];
            SCOPED_TRACE(f * 100 + style);
            TBitmap32 tile(kTile, kTile * 3 / 2, 0xFFFFFFFFu);
            // No host is given; the figure paints into its own tile.
            TImgPolygon p(nullptr, 1, &tile);
            ApplyFill(p, static_cast<TFill>(f));
            p.SetStyleId(style);
            // Free-vertex styles get a fixed six-vertex zigzag. Generated styles are laid out in
            // the box 10,8..86,84, with CalcPoints run before CalcRect.
            if (IsPointByPointPolygon(style)) {
                p.SetPointList({{12, 70}, {26, 14}, {48, 44}, {70, 12}, {84, 66}, {50, 80}});
                p.CalcRect();
                p.CalcCenterPoint();
            } else {
                p.SetSRect(RectOfSides(10, 8, 86, 84));
                p.CalcCenterPoint();
                p.CalcPoints(true);
                p.CalcRect();
            }
            p.SetCreating(false);
            p.BuildEdgingBitmap();
            p.BuildShadow();
            // The effects are painted back to front: shadow reflection, reflection, shadow, and
            // the figure last.
            p.DrawShadowReflection(&tile);
            p.DrawReflection(&tile);
            p.DrawShadow(&tile);
            p.Draw(&tile);
            // Something of the figure near its middle, nothing in the
            // tile's corners beyond the effects' reach.
            int painted = 0;
            // This counts non-white pixels in the 36 x 30 area around the tile's middle, which
            // every figure is expected to reach.
            for (int y = 30; y < 60; ++y)
                for (int x = 30; x < 66; ++x) painted += tile.Pixel(x, y) != 0xFFFFFFFFu;
            EXPECT_GT(painted, 0);
            // Pixels near the two top corners, (1, 1) and (94, 1), must stay white, because the
            // effects shift down and right.
            EXPECT_EQ(tile.Pixel(1, 1), 0xFFFFFFFFu);
            EXPECT_EQ(tile.Pixel(kTile - 2, 1), 0xFFFFFFFFu);
            for (int y = 0; y < tile.Height(); ++y)
                for (int x = 0; x < kTile; ++x) sheet.SetPixel(c * kTile + x, f * kTile * 3 / 2 + y, tile.Pixel(x, y));
        }
    // The picture is written to the binary folder, and the test fails if that write fails.
    ASSERT_TRUE(WriteImageFile(sheet, varnoti::test::InBinaryDir(QStringLiteral("polygon_contact_sheet.png")), ifPng, 0));
}

} // namespace
} // namespace varnoti
