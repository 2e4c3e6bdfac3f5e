/*
 * Checks the blend modes against a reference implementation: the mode names and their order, one
 * combine routine for each mode index, per-channel formulas at chosen points and across every
 * 8-bit pair, and whole-pixel results. Each expected value is checked against both the production
 * routine and the ref:: reference, so a failure shows which side drifted. Layer-level tests cover
 * clipping to the common area, blending a bitmap onto itself, and mode numbers outside the table.
 * The last test checks that HSL conversion round-trips.
 */
#include "support_reference.h"

#include "effects/BlendModes.h"

#include <gtest/gtest.h>

#include <set>

using namespace varnoti;

// The name list is indexed by mode number, so its length must equal BlendModeCount and the spot
// checks pin the order the bm constants rely on.
TEST(BlendModes, NamesInOrder) {
    const QStringList& n = BlendModeNames();
    ASSERT_EQ(n.size(), BlendModeCount);
    EXPECT_EQ(n[0], "Normal");
    EXPECT_EQ(n[5], "Soft Light");
    EXPECT_EQ(n[6], "Bright Light");
    EXPECT_EQ(n[13], "Subtractive");
    EXPECT_EQ(n[20], "Freeze");
    EXPECT_EQ(n[23], "Blue");
    EXPECT_EQ(n[26], "Lightness");
    EXPECT_EQ(n[27], "Custom BlendMap");
    // A set drops duplicates, so equal sizes prove every name is distinct.
    EXPECT_EQ(std::set<QString>(n.begin(), n.end()).size(), size_t(BlendModeCount));
}

// The lookup returns null for indexes outside 0 to BlendModeCount - 1, so a caller holding an
// arbitrary number must test the pointer before calling it.
TEST(BlendModes, CombineExistsForEveryIndexAndNoneOutside) {
    EXPECT_EQ(BlendModeCombine(-1), nullptr);
    EXPECT_EQ(BlendModeCombine(BlendModeCount), nullptr);
    for (int i = 0; i < BlendModeCount; ++i) EXPECT_NE(BlendModeCombine(i), nullptr) << i;
}

// Each case gives foreground F, background B and the expected channel X, all in 0..255; for
// example, Multiply of 200 over 100 gives 78, close to 200 * 100 / 255.
TEST(BlendModes, ChannelFormulas) {
    struct TCase {
        int Mode, F, B, X;
    };
    const TCase cases[] = {
        {bmMultiply, 200, 100, 78},     {bmScreen, 200, 100, 222},     {bmOverlay, 200, 100, 156},
        {bmOverlay, 100, 200, 189},     {bmReflect, 255, 10, 255},     {bmReflect, 200, 100, 181},
        {bmReflect, 100, 200, 255},     {bmSoftLight, 200, 100, 134},  {bmBrightLight, 200, 100, 141},
        {bmBrightLight, 2, 8, 4},       {bmHardLight, 100, 200, 156},  {bmHardLight, 200, 100, 189},
        {bmColorDodge, 255, 0, 255},    {bmColorDodge, 200, 100, 255}, {bmColorDodge, 100, 50, 82},
        {bmColorBurn, 0, 255, 0},       {bmColorBurn, 200, 100, 57},   {bmColorBurn, 50, 100, 0},
        {bmLighten, 200, 100, 200},     {bmDarken, 200, 100, 100},     {bmAdditive, 200, 100, 255},
        {bmAdditive, 50, 60, 110},      {bmSubtractive, 200, 100, 44}, {bmSubtractive, 50, 60, 0},
        {bmAverage, 201, 100, 150},     {bmDifference, 100, 200, 100}, {bmExclusion, 200, 100, 144},
        {bmNegation, 200, 100, 210},    {bmGlow, 0, 255, 255},         {bmGlow, 200, 100, 255},
        {bmGlow, 100, 50, 48},          {bmHeat, 255, 0, 0},           {bmHeat, 200, 100, 225},
        {bmFreeze, 0, 255, 0},          {bmFreeze, 200, 100, 135},
    };
    // The same expectation binds both the production routine and the reference, keeping the two in
    // step.
    for (const TCase& c : cases) {
        EXPECT_EQ(BlendChannel(c.Mode, c.F, c.B), c.X) << BlendModeNames()[c.Mode].toStdString() << " f=" << c.F
                                                       << " b=" << c.B;
        EXPECT_EQ(ref::BlendX(c.Mode, c.F, c.B), c.X) << "reference, mode " << c.Mode;
    }
}

// Exhaustive over 65536 pairs per mode, from index 1 up to Freeze (20); ASSERT stops at the first
// mismatch instead of flooding the log. Later modes are checked only as whole pixels below.
TEST(BlendModes, TablesMatchTheFormulasEverywhere) {
    for (int mode = 1; mode <= 20; ++mode)
        for (int f = 0; f < 256; ++f)
            for (int b = 0; b < 256; ++b)
                ASSERT_EQ(BlendChannel(mode, f, b), ref::BlendX(mode, f, b)) << mode << " " << f << " " << b;
}

// The effective alpha c is M times F's alpha shr 8. Each colour channel becomes b + ((X - b) * c
// shr 8), and B's own alpha byte is kept, as the 0x80 and 0x40 results show.
TEST(BlendModes, CombineMovesTowardXByTheEffectiveAlpha) {
    struct TCase {
        int Mode;
        TColor32 F, B;
        uint32_t M;
        TColor32 Want;
    };
    const TCase cases[] = {
        // c = 255 * 255 shr 8 = 254; R: 100 + ((78 - 100) * 254 shr 8) = 78.
        {bmMultiply, 0xFFC86432u, 0x8064C80Au, 255, 0x804E4E01u},
        // c = 127: R 100 + (-22 * 127 shr 8) = 89, G 200 + (-122 * 127 shr 8) = 139,
        // B 10 + (-9 * 127 shr 8) = 5.
        {bmMultiply, 0xFFC86432u, 0x8064C80Au, 128, 0x80598B05u},
        {bmNormal, 0xFFFF0000u, 0xFF0000FFu, 255, 0xFFFD0001u},
        {bmNormal, 0xFF123456u, 0xFF123456u, 255, 0xFF123456u},
        // Nothing when c = 0: transparent F, master 0, or M * alpha below 256.
        {bmScreen, 0x00FFFFFFu, 0xFF102030u, 255, 0xFF102030u},
        {bmScreen, 0xFFFFFFFFu, 0xFF102030u, 0, 0xFF102030u},
        {bmScreen, 0xFFFFFFFFu, 0xFF102030u, 1, 0xFF102030u},
        // Channel modes touch only their channel.
        {bmRed, 0xFFFFFFFFu, 0xFF102030u, 255, 0xFFFD2030u},
        {bmGreen, 0xFF000000u, 0xFF102030u, 255, 0xFF100030u},
        {bmBlue, 0xFFFFFFFFu, 0x40102030u, 255, 0x401020FDu},
        // Hue of red onto blue: X = (255, 0, 0).
        {bmHue, 0xFFFF0000u, 0xFF0000FFu, 255, 0xFFFD0001u},
        // Hue onto grey keeps the grey (saturation of B is 0).
        {bmHue, 0xFFFF0000u, 0xFF808080u, 255, 0xFF808080u},
        // Lightness of white onto red: X = white.
        {bmLightness, 0xFFFFFFFFu, 0xFFFF0000u, 255, 0xFFFFFDFDu},
        // Saturation of grey onto red: X = (128, 128, 128) (lightness 0.5 rounds
        // to 128); R 255 + (-127 * 254 shr 8) = 128, G and B 128 * 254 shr 8 = 127.
        {bmSaturation, 0xFF808080u, 0xFFFF0000u, 255, 0xFF807F7Fu},
        // The custom map is filled with f: it pulls toward F like Normal.
        {bmCustomBlendMap, 0xFFFF0000u, 0xFF0000FFu, 255, 0xFFFD0001u},
    };
    for (const TCase& c : cases) {
        TColor32 b = c.B;
        // The combine routine writes into its second argument, so it works on a copy to keep the
        // table case intact.
        BlendModeCombine(c.Mode)(c.F, b, c.M);
        EXPECT_EQ(b, c.Want) << BlendModeNames()[c.Mode].toStdString() << std::hex << " got 0x" << b << " want 0x" << c.Want;
        // The reference takes B by value and returns the blended pixel, so it gets the unmodified
        // case value.
        EXPECT_EQ(ref::BlendPixel(c.Mode, c.F, c.B, c.M), c.Want) << "reference, mode " << c.Mode;
    }
}

// The combine pointer has the same signature as the bitmap's custom pixel-combine event, so it can
// be installed directly once the draw mode is dmCustom.
TEST(BlendModes, CombineFitsTheBitmapCustomDrawEvent) {
    TBitmap32 layer(1, 1, 0xFFFFFFFFu);
    layer.SetDrawMode(dmCustom);
    layer.SetOnPixelCombine(BlendModeCombine(bmDifference));
    TColor32 b = 0xFF204060u;
    layer.OnPixelCombine()(layer.Pixel(0, 0), b, 255);
    // X = 255 - b; b + ((X - b) * 254 shr 8): R 32 + (191 * 254 shr 8) = 221.
    EXPECT_EQ(b, Color32(0xDD, 0xBE, 0x9E));
}

// Destination 4x3 and source 2x5 overlap only in columns 0 and 1 of all three rows. There, white
// added to black gives X = 255, and with c = 254 the channel becomes 0 + (255 * 254 shr 8) = 253
// (0xFD).
TEST(BlendModes, LayerOnlyTouchesTheCommonArea) {
    TBitmap32 dst(4, 3, 0xFF000000u);
    const TBitmap32 src(2, 5, 0xFFFFFFFFu);
    BlendLayer(dst, src, bmAdditive, 255);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Pixel(x, y), x < 2 ? 0xFFFDFDFDu : 0xFF000000u) << x << "," << y;
}

// With source and destination the same bitmap, each pixel must be read before it is overwritten.
// The expectation blends from a separate copy.
TEST(BlendModes, LayerOntoItselfReadsTheOriginal) {
    TBitmap32 a = ref::RandomBitmap(37, 11, 5);
    TBitmap32 want = a;
    const TBitmap32 copy = a;
    ref::BlendLayer(want, copy, bmMultiply, 255);
    BlendLayer(a, a, bmMultiply, 255);
    EXPECT_TRUE(a == want);
}

// -1, 28 (equal to BlendModeCount) and 99 fall outside the table, and both layer routines leave
// the picture as it was.
TEST(BlendModes, UnknownModesChangeNothing) {
    TBitmap32 a = ref::RandomBitmap(9, 9, 3);
    const TBitmap32 before = a;
    BlendLayer(a, TBitmap32(9, 9, 0xFFFFFFFFu), -1, 255);
    BlendLayer(a, TBitmap32(9, 9, 0xFFFFFFFFu), 28, 255);
    BlendColorLayer(a, 0xFFFFFFFFu, 99, 255);
    EXPECT_TRUE(a == before);
}

// The round trip must be exact for black, white, grey, the three primaries and two mixed colours.
TEST(BlendModes, HslRoundTripKeepsEveryGreyAndPrimary) {
    for (TColor32 c : {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF123456u,
                       0xFFFEDCBAu}) {
        double h, s, l;
        RGBToHSL(c, h, s, l);
        EXPECT_EQ(HSLToRGB(h, s, l), c) << std::hex << c;
    }
    double h, s, l;
    RGBToHSL(0xFF00FF00u, h, s, l);
    // Hue is returned as a fraction of a full turn, so pure green sits at one third.
    EXPECT_NEAR(h, 1.0 / 3, 1e-12);
    EXPECT_DOUBLE_EQ(s, 1.0);
    EXPECT_DOUBLE_EQ(l, 0.5);
}
