/*
 * Checks the per-pixel colour filters, the tolerance test and the two single-colour helpers
 * against hand-computed values and against properties measured over random pictures. Most exact
 * cases run on a one-pixel bitmap through One and After, so one call pins one input colour to one
 * output. The property tests copy the bitmap first and compare every pixel of the result with that
 * copy. The AddNoise tests use 600x300 pictures so that the work is split over threads, and the
 * seed test calls RandomizeFilterSeed again before each run.
 */
#include "support_reference.h"

#include "effects/Filters.h"
#include "effects/Parallel.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace varnoti;

namespace {
TBitmap32 One(TColor32 c) { return TBitmap32(1, 1, c); }
// Accepts any filter of the form (bitmap, amount), so a single colour and amount can be checked on
// one line.
TColor32 After(TColor32 c, void (*fn)(TBitmap32&, int), int a) {
    TBitmap32 b = One(c);
    fn(b, a);
    return b.Pixel(0, 0);
}
// Returns the byte at the given bit offset: 16 is red, 8 green, 0 blue and 24 alpha, the order
// Color32 packs them in.
int Ch(TColor32 c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
} // namespace

TEST(ColorWithinTolerance, Cases) {
    struct TCase {
        TColor32 C, S;
        int T;
        bool Want;
    };
    // The first case shows that having every channel within T is not enough on its own, because
    // the differences between channels are compared as well.
    const TCase cases[] = {
        {Color32(100, 100, 100), Color32(110, 90, 100), 10, false}, // dR - dG = 20
        {Color32(100, 100, 100), Color32(108, 108, 108), 10, true},
        {Color32(100, 100, 100), Color32(110, 110, 110), 10, true},
        {Color32(100, 100, 100), Color32(111, 100, 100), 10, false},
        {Color32(100, 100, 100), Color32(100, 100, 100, 0), 5, true}, // alpha not compared
        {Color32(100, 100, 100), Color32(100, 100, 100, 0), 0, false}, // T = 0: whole values
        {Color32(1, 2, 3, 4), Color32(1, 2, 3, 4), 0, true},
        {Color32(0, 0, 0), Color32(255, 255, 255), 255, true},
        {Color32(0, 0, 0), Color32(0, 0, 1), -1, false},
    };
    // std::dec switches the stream back so that the tolerance prints in decimal after the two hex
    // colours.
    for (const TCase& c : cases) EXPECT_EQ(ColorWithinTolerance(c.C, c.S, c.T), c.Want) << std::hex << c.C << " " << c.S << " " << std::dec << c.T;
}

TEST(RemoveRedEye, PinnedPixels) {
    struct TCase {
        TColor32 In, Want;
    };
    const TCase cases[] = {
        // q = 1, f = 2: g = 0.025; R 0.125 -> 0, G 37.51 -> 38, B 25.02 -> 25.
        {Color32(200, 50, 50), Color32(0, 38, 25)},
        // q = sqrt(60/80), f = 0.928: R 103.1, G 73.7, B 50.6.
        {Color32(150, 80, 60), Color32(103, 74, 51)},
        // G < 2: q = sqrt(B) limited to 0.5; g = 0: G 0.75 -> 1.
        {Color32(90, 1, 0), Color32(0, 1, 0)},
        // f = 0.5: stays.
        {Color32(100, 100, 100), Color32(100, 100, 100)},
        // Every alpha is treated, the alpha itself kept.
        {Color32(200, 50, 50, 0), Color32(0, 38, 25, 0)},
    };
    for (const TCase& c : cases) {
        // Each case gets a fresh pixel, so no result carries over into the next case.
        TBitmap32 b = One(c.In);
        RemoveRedEye(b);
        EXPECT_EQ(b.Pixel(0, 0), c.Want) << std::hex << c.In;
    }
}

TEST(AdjustLightness, PinnedAndSkipsTransparent) {
    // b = round(127.5) = 128: 100 + 128 * 155 div 255 = 177.
    EXPECT_EQ(After(Color32(100, 0, 255), AdjustLightness, 50), Color32(177, 128, 255));
    // b = -128: 100 + (-128 * 100) div 255 = 50 (toward zero).
    EXPECT_EQ(After(Color32(100, 0, 255), AdjustLightness, -50), Color32(50, 0, 127));
    // At the limits every channel ends at 255 or at 0, including blue, which starts at 255.
    EXPECT_EQ(After(Color32(100, 0, 255), AdjustLightness, 100), Color32(255, 255, 255));
    EXPECT_EQ(After(Color32(100, 0, 255), AdjustLightness, -100), Color32(0, 0, 0));
    // Alpha 0 leaves the whole pixel unchanged, unlike AdjustBrightness below, which also changes
    // alpha-0 pixels.
    EXPECT_EQ(After(Color32(100, 0, 255, 0), AdjustLightness, 50), Color32(100, 0, 255, 0));
}

TEST(AdjustBrightness, ClampsAndTreatsEveryPixel) {
    // 250 + 10 clamps to 255, and alpha 7 passes through.
    EXPECT_EQ(After(Color32(10, 128, 250, 7), AdjustBrightness, 10), Color32(20, 138, 255, 7));
    EXPECT_EQ(After(Color32(10, 128, 250, 0), AdjustBrightness, -20), Color32(0, 108, 230, 0));
    EXPECT_EQ(After(Color32(10, 128, 250), AdjustBrightness, 300), Color32(255, 255, 255));
}

TEST(AdjustContrast, Pinned) {
    // 200: d = 100 * 73 div 255 = 28; 50: d = 30; 127 and 128 stay.
    EXPECT_EQ(After(Color32(200, 50, 127, 0), AdjustContrast, 100), Color32(228, 20, 127, 0));
    // 0 and 255 are already at the ends, so they stay put along with 128.
    EXPECT_EQ(After(Color32(128, 0, 255), AdjustContrast, 100), Color32(128, 0, 255));
    // Negative amounts pull toward the middle: 200 - 28, 50 + 30.
    EXPECT_EQ(After(Color32(200, 50, 127), AdjustContrast, -100), Color32(172, 80, 127));
}

TEST(AdjustSaturation, MinusHundredMakesGrey) {
    TBitmap32 b = ref::RandomBitmap(31, 17, 8);
    const TBitmap32 before = b;
    AdjustSaturation(b, -100);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const TColor32 o = before.Pixel(x, y), n = b.Pixel(x, y);
            // Each channel is divided before summing, so truncation happens three times: (200,
            // 100, 50) gives 66 + 33 + 16 = 115, not 350 / 3 = 116.
            const int grey = Ch(o, 16) / 3 + Ch(o, 8) / 3 + Ch(o, 0) / 3;
            // The alpha byte of the original is kept, and only the colour bytes become grey.
            ASSERT_EQ(n, (o & 0xFF000000u) | Color32(grey, grey, grey, 0)) << x << "," << y;
        }
}

TEST(AdjustSaturation, ZeroChangesAtMostOneStep) {
    TBitmap32 b = ref::RandomBitmap(64, 33, 9);
    const TBitmap32 before = b;
    AdjustSaturation(b, 0);
    bool anyChange = false;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            for (int s : {0, 8, 16}) {
                const int d = Ch(b.Pixel(x, y), s) - Ch(before.Pixel(x, y), s);
                ASSERT_LE(std::abs(d), 1);
                // Together with the bound above, this requires some change of exactly one step
                // without any larger one.
                anyChange |= d != 0;
            }
    // k = 255 rather than 256: the table is not the identity.
    EXPECT_TRUE(anyChange);
}

TEST(AdjustHueSaturation, Pinned) {
    struct TCase {
        TColor32 In;
        int Hue, Sat;
        TColor32 Want;
    };
    const TCase cases[] = {
        // L 125, S 153, H = 30 + 20 = 50; m = 213 -> 179 -> 175 (L below 128).
        {Color32(200, 100, 50), 30, 0, Color32(200, 175, 50)},
        // sat -100: c + (-100) * (c - 125) div 255.
        {Color32(200, 100, 50), 0, -100, Color32(171, 109, 79)},
        // sat 50: S = 205, sat = 65025 div 205 - 255 = 62.
        {Color32(200, 100, 50, 9), 0, 50, Color32(218, 94, 32, 9)},
        // Grey pixels stay.
        {Color32(90, 90, 90), 120, 100, Color32(90, 90, 90)},
    };
    for (const TCase& c : cases) {
        TBitmap32 b = One(c.In);
        AdjustHueSaturation(b, c.Hue, c.Sat);
        // Hue and saturation print in decimal after the hex input colour.
        EXPECT_EQ(b.Pixel(0, 0), c.Want) << std::hex << c.In << std::dec << " " << c.Hue << " " << c.Sat;
    }
}

TEST(AddNoise, RangeZeroChangesNothing) {
    for (bool mono : {false, true}) {
        TBitmap32 b = ref::RandomBitmap(600, 300, 4); // large enough to run on several threads
        const TBitmap32 before = b;
        // The second call runs on the result of the first, so both the zero and the negative range
        // are checked against the same untouched copy.
        AddNoise(b, 0, mono);
        EXPECT_TRUE(b == before);
        AddNoise(b, -5, mono);
        EXPECT_TRUE(b == before);
    }
}

TEST(AddNoise, BoundsMonochromeAndTransparentPixels) {
    // The offset -10..10 is the range the bounds below assert for each channel.
    const int range = 21; // n = random(21) - 10: -10..10
    for (bool mono : {false, true}) {
        TBitmap32 b = ref::RandomBitmap(600, 300, 6);
        const TBitmap32 before = b;
        AddNoise(b, range, mono);
        int differingChannels = 0, changed = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                const TColor32 o = before.Pixel(x, y), n = b.Pixel(x, y);
                // Alpha never changes, and pixels with alpha 0 are not touched at all.
                ASSERT_EQ(n >> 24, o >> 24);
                if ((o >> 24) == 0) {
                    ASSERT_EQ(n, o);
                    continue;
                }
                int d[3];
                bool inner = true;
                for (int i = 0; i < 3; ++i) {
                    const int s = 16 - 8 * i;
                    d[i] = Ch(n, s) - Ch(o, s);
                    ASSERT_GE(d[i], -10);
                    ASSERT_LE(d[i], 10);
                    // A channel within 10 of 0 or 255 may have been clamped, so its change can be
                    // smaller than the noise. Pixels with any such channel are left out of the
                    // equality counts.
                    inner &= Ch(o, s) >= 10 && Ch(o, s) <= 245; // away from the clamp
                }
                if (!inner) continue;
                // The OR of the three changes is nonzero exactly when at least one channel moved.
                changed += (d[0] | d[1] | d[2]) != 0;
                if (mono) {
                    ASSERT_TRUE(d[0] == d[1] && d[1] == d[2]) << x << "," << y;
                }
                differingChannels += !(d[0] == d[1] && d[1] == d[2]);
            }
        // Out of 180000 pixels, 1000 is a loose floor. Colour noise must also give many pixels
        // whose channels moved by different amounts.
        EXPECT_GT(changed, 1000);
        if (!mono) {
            EXPECT_GT(differingChannels, 1000);
        }
    }
}

TEST(AddNoise, SameSeedSameNoiseOnOneThread) {
    // A 20x10 picture keeps the work on one thread, so the sequence of random numbers depends on
    // the seed alone.
    TBitmap32 a = ref::RandomBitmap(20, 10, 1), b = a;
    RandomizeFilterSeed(77);
    AddNoise(a, 50, false);
    RandomizeFilterSeed(77);
    AddNoise(b, 50, false);
    EXPECT_TRUE(a == b);
}

TEST(PlatformFilters, GreyscaleInvertIntensityToAlpha) {
    TBitmap32 b(2, 1);
    b.SetPixel(0, 0, Color32(200, 100, 50, 77));
    b.SetPixel(1, 0, Color32(0, 0, 0, 0));
    Greyscale(b);
    // (200 * 61 + 100 * 174 + 50 * 21) shr 8 = 119
    EXPECT_EQ(b.Pixel(0, 0), Color32(119, 119, 119, 77));
    // Transparent black stays all zero after Greyscale.
    EXPECT_EQ(b.Pixel(1, 0), 0u);
    Invert(b);
    // Invert maps each colour channel c to 255 - c (119 to 136) and leaves alpha alone, so the
    // transparent pixel becomes transparent white.
    EXPECT_EQ(b.Pixel(0, 0), Color32(136, 136, 136, 77));
    EXPECT_EQ(b.Pixel(1, 0), Color32(255, 255, 255, 0));
    TBitmap32 mask(1, 1, Color32(200, 100, 50, 0));
    IntensityToAlpha(b, mask);
    // The new alpha 119 equals the greyscale weighting of the mask colour (200, 100, 50) worked
    // out above.
    EXPECT_EQ(b.Pixel(0, 0), Color32(136, 136, 136, 119));
    EXPECT_EQ(b.Pixel(1, 0), Color32(255, 255, 255, 0)); // outside the mask
}

TEST(SoftLightColor, IsTheSoftLightLayerAtPercentAlpha) {
    TBitmap32 b = ref::RandomBitmap(23, 9, 12);
    const TBitmap32 before = b;
    SoftLightColor(b, Color32(250, 120, 10), 60); // master round(153) = 153
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const TColor32 o = before.Pixel(x, y);
            // The reference layer is the fill colour carrying each pixel's own alpha.
            const TColor32 layer = (o & 0xFF000000u) | 0x00FA780Au;
            // Mode index 5 of ref::BlendPixel at master alpha 153 (60 percent of 255) is the
            // expected result.
            ASSERT_EQ(b.Pixel(x, y), ref::BlendPixel(5, layer, o, 153)) << x << "," << y;
        }
    TBitmap32 c = before;
    SoftLightColor(c, Color32(250, 120, 10), 0);
    // At 0 percent the picture is unchanged.
    EXPECT_TRUE(c == before);
}

TEST(MergeOver, Cases) {
    // The first argument is the upper layer: when it is opaque it wins, and when it is transparent
    // the lower one shows.
    EXPECT_EQ(MergeOver(0xFF112233u, 0x80FFFFFFu), 0xFF112233u);
    EXPECT_EQ(MergeOver(0x00112233u, 0x80FFFFFFu), 0x80FFFFFFu);
    EXPECT_EQ(MergeOver(0x40112233u, 0x00FFFFFFu), 0x40112233u);
    // Half red over opaque blue: 128.5 -> 128 red, 127.5 -> 127 blue (to nearest).
    EXPECT_EQ(MergeOver(0x80FF0000u, 0xFF0000FFu), 0xFF80007Fu);
    // Two half-transparent layers: alpha 1 - (127/255)(127/255) -> 192.
    EXPECT_EQ(MergeOver(0x80FFFFFFu, 0x80000000u) >> 24, 192u);
}

TEST(Lighten, ClampsEachChannel) {
    // Only the colour channels move and clamp to 0..255, while alpha 3 is kept.
    EXPECT_EQ(Lighten(Color32(250, 5, 100, 3), 10), Color32(255, 15, 110, 3));
    EXPECT_EQ(Lighten(Color32(250, 5, 100, 3), -10), Color32(240, 0, 90, 3));
}
