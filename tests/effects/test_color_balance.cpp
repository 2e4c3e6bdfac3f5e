/*
 * Tests the colour-balance adjustment: slider limits and per-range storage, the per-channel lookup
 * tables built from the sliders, how the shadow and highlight ranges weigh their tones, and the
 * two execution paths with and without preserving luminosity.
 */
#include "support_reference.h"

#include "effects/BlendModes.h"
#include "effects/ColorBalance.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace varnoti;

// Setters write into the current transfer mode (midtones by default) and clamp to -100..100, so
// the shadows value stays 0. Reset clears every range.
TEST(ColorBalance, DefaultsAndLimits) {
    TColorBalance cb;
    EXPECT_EQ(cb.TransferMode(), tmMidtones);
    EXPECT_TRUE(cb.PreserveLuminosity());
    cb.SetCyanRed(250);
    cb.SetMagentaGreen(-250);
    EXPECT_EQ(cb.CyanRed(tmMidtones), 100);
    EXPECT_EQ(cb.MagentaGreen(tmMidtones), -100);
    EXPECT_EQ(cb.CyanRed(tmShadows), 0);
    cb.Reset();
    EXPECT_EQ(cb.CyanRed(tmMidtones), 0);
}

TEST(ColorBalance, MidtoneTablePinned) {
    TColorBalance cb;
    cb.SetCyanRed(100);
    cb.SetYellowBlue(-100);
    // Tables are indexed [channel][input]. Cyan-red drives table 0 and yellow-blue drives table 2;
    // magenta-green is untouched, so table 1 stays the identity.
    const auto t = cb.Lookup();
    // 128 + 100 * 0.667 * (1 - (1/127)^2) = 194.7 -> 194 (truncated)
    EXPECT_EQ(t[0][128], 194);
    EXPECT_EQ(t[0][0], 0);
    // The parabola dips just below 0 at 255: 255 - 1.05 -> 253.
    EXPECT_EQ(t[0][255], 253);
    EXPECT_EQ(t[2][128], 61); // 128 - 66.7 = 61.3
    for (int i = 0; i < 256; ++i) EXPECT_EQ(t[1][i], i);
}

// A shadows adjustment lifts the dark input 20 more than the bright input 235, and highlights does
// the reverse.
TEST(ColorBalance, RangesWeighTheirTones) {
    TColorBalance cb;
    cb.SetTransferMode(tmShadows);
    cb.SetCyanRed(100);
    auto t = cb.Lookup();
    EXPECT_GT(t[0][20] - 20, t[0][235] - 235);
    cb.Reset();
    cb.SetTransferMode(tmHighlights);
    cb.SetCyanRed(-100);
    t = cb.Lookup();
    EXPECT_GT(235 - t[0][235], 20 - t[0][20]);
}

// Zero sliders must leave every byte unchanged on both paths, including the HSL round trip used
// when luminosity is preserved.
TEST(ColorBalance, ZeroSlidersKeepThePicture) {
    for (bool keep : {false, true}) {
        TColorBalance cb;
        cb.SetPreserveLuminosity(keep);
        TBitmap32 b = ref::RandomBitmap(61, 23, 2);
        const TBitmap32 before = b;
        cb.Execute(b);
        EXPECT_TRUE(b == before) << keep;
    }
}

// With luminosity preserved, each pixel's lightness stays within one step on the 0..255 scale and
// alpha is untouched. Requiring over half the pixels to change keeps the test from passing
// vacuously.
TEST(ColorBalance, PreserveLuminosityKeepsLightness) {
    TColorBalance cb;
    cb.SetCyanRed(80);
    cb.SetMagentaGreen(-40);
    cb.SetYellowBlue(60);
    TBitmap32 b = ref::RandomBitmap(61, 23, 3);
    const TBitmap32 before = b;
    cb.Execute(b);
    int changed = 0;
    for (int i = 0; i < b.Width() * b.Height(); ++i) {
        const TColor32 o = before.Bits()[i], n = b.Bits()[i];
        double h, s, l0, l1;
        RGBToHSL(o, h, s, l0);
        RGBToHSL(n, h, s, l1);
        ASSERT_NEAR(l0 * 255, l1 * 255, 1.0) << i;
        ASSERT_EQ(n >> 24, o >> 24);
        changed += n != o;
    }
    EXPECT_GT(changed, b.Width() * b.Height() / 2);
}

// Without preservation the pixel goes straight through the tables: 128 maps to 194 as in the
// midtone table, and alpha 9 passes through.
TEST(ColorBalance, WithoutPreservingUsesTheTables) {
    TColorBalance cb;
    cb.SetPreserveLuminosity(false);
    cb.SetCyanRed(100);
    TBitmap32 b(1, 1, Color32(128, 128, 128, 9));
    cb.Execute(b);
    EXPECT_EQ(b.Pixel(0, 0), Color32(194, 128, 128, 9));
}
