// The one-pass routines against the code they replaced (kept in
// support_reference): the colour-adjustment chain, the floating-point HSL
// conversions and the noise, byte for byte.

#include "support_reference.h"

#include "effects/BlendModes.h"
#include "effects/ColorAdjust.h"
#include "effects/ColorBalance.h"
#include "effects/EffectTable.h"
#include "effects/Filters.h"
#include "effects/Parallel.h"
#include "effects/SerialLoops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace varnoti;

namespace {

struct TSize {
    int W, H;
};

// 1x1, a row, a column, odd sizes, and one large enough to be split over threads.
const std::vector<TSize> kSizes = {{1, 1}, {2, 1}, {1, 3}, {3, 7}, {17, 5}, {29, 1}, {1, 23}, {101, 37}, {523, 261}};

::testing::AssertionResult Same(const TBitmap32& got, const TBitmap32& want) {
    if (got.Width() != want.Width() || got.Height() != want.Height())
        return ::testing::AssertionFailure() << "size differs";
    for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x)
            if (got.Pixel(x, y) != want.Pixel(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") 0x" << std::hex
                                                     << got.Pixel(x, y) << " vs 0x" << want.Pixel(x, y);
    return ::testing::AssertionSuccess();
}

struct TAdjustCase {
    int Brightness, Contrast, Lightness, Saturation, Hue, Red, Green, Blue;
    bool Keep;
};

// Each step alone, pairs, everything at once, the ends of every range.
const TAdjustCase kAdjustCases[] = {
    {0, 0, 0, 0, 0, 0, 0, 0, true},          {20, 0, 0, 0, 0, 0, 0, 0, true},
    {0, 64, 0, 0, 0, 0, 0, 0, true},         {0, -255, 0, 0, 0, 0, 0, 0, false},
    {-100, 255, 0, 0, 0, 0, 0, 0, true},     {0, 0, 35, 0, 0, 0, 0, 0, true},
    {0, 0, -100, 0, 0, 0, 0, 0, true},       {0, 0, 0, 50, 36, 0, 0, 0, true},
    {0, 0, 0, -180, 0, 0, 0, 0, true},       {0, 0, 0, 180, -180, 0, 0, 0, true},
    {0, 0, 0, 0, 180, 0, 0, 0, false},       {0, 0, 0, 0, 0, 25, 20, -10, true},
    {0, 0, 0, 0, 0, -100, 100, 100, false},  {15, 30, 5, 40, 10, 25, 20, -10, true},
    {-40, -60, -20, -90, -170, -60, 5, 100, false}, {100, 255, 100, 180, 180, 100, 100, 100, true},
};

TColorAdjustment AdjustmentOf(const TAdjustCase& c) {
    TColorAdjustment a;
    a.Brightness = c.Brightness;
    a.Contrast = c.Contrast;
    a.Lightness = c.Lightness;
    a.Saturation = c.Saturation;
    a.Hue = c.Hue;
    a.BalanceRed = c.Red;
    a.BalanceGreen = c.Green;
    a.BalanceBlue = c.Blue;
    a.PreserveLuminosity = c.Keep;
    return a;
}

void RunAdjust(TBitmap32& b, const TAdjustCase& c) { AdjustColors(b, AdjustmentOf(c)); }

std::string Describe(const TAdjustCase& c) {
    return std::to_string(c.Brightness) + "," + std::to_string(c.Contrast) + "," + std::to_string(c.Lightness) + "," +
           std::to_string(c.Saturation) + "," + std::to_string(c.Hue) + "," + std::to_string(c.Red) + "," +
           std::to_string(c.Green) + "," + std::to_string(c.Blue) + (c.Keep ? " keep" : "");
}

// One colour in five of the whole cube (every value of every channel, in
// every combination of residues): 4096 x 820 pixels, colour 5 * i for pixel
// i; alpha 0 and 128 on a few columns.
TBitmap32 ManyColours() {
    TBitmap32 b(4096, 820);
    for (int y = 0; y < b.Height(); ++y) {
        TColor32* row = b.ScanLine(y);
        for (int x = 0; x < 4096; ++x) {
            const TColor32 rgb = (static_cast<TColor32>(y * 4096 + x) * 5u) & 0xFFFFFFu;
            const TColor32 a = x % 97 == 0 ? 0u : x % 89 == 0 ? 128u : 255u;
            row[x] = a << 24 | rgb;
        }
    }
    return b;
}

} // namespace

TEST(FusedEffects, ColorAdjustGivesTheBytesOfTheChain) {
    for (const TAdjustCase& c : kAdjustCases)
        for (const TSize& s : kSizes) {
            const TBitmap32 input = ref::RandomBitmap(s.W, s.H, static_cast<uint32_t>(s.W * 7 + s.H + c.Hue + 400));
            TBitmap32 fast = input, chain = input;
            RunAdjust(fast, c);
            ref::ColorAdjustChain(chain, c.Brightness, c.Contrast, c.Lightness, c.Saturation, c.Hue, c.Red, c.Green,
                                  c.Blue, c.Keep);
            EXPECT_TRUE(Same(fast, chain)) << Describe(c) << " on " << s.W << "x" << s.H;
        }
}

TEST(FusedEffects, ColorAdjustGivesTheBytesOfTheChainOverTheColourCube) {
    const TBitmap32 input = ManyColours();
    for (const TAdjustCase& c : {kAdjustCases[13], kAdjustCases[14]}) {
        TBitmap32 fast = input, chain = input;
        RunAdjust(fast, c);
        ref::ColorAdjustChain(chain, c.Brightness, c.Contrast, c.Lightness, c.Saturation, c.Hue, c.Red, c.Green,
                              c.Blue, c.Keep);
        EXPECT_TRUE(Same(fast, chain)) << Describe(c);
        EXPECT_FALSE(Same(fast, input)) << Describe(c);
    }
}

// Settings for checking the vector kernel: the ends and middles of every
// range, hue around the sector borders, saturations far beyond the dialog's
// (the largest the kernel takes and beyond it), and seeded random mixes with
// each step switched off now and then.
std::vector<TAdjustCase> ManyAdjustSettings() {
    std::vector<TAdjustCase> v(std::begin(kAdjustCases), std::end(kAdjustCases));
    for (int hue : {-360, -359, -181, -121, -60, -59, -1, 1, 59, 60, 61, 119, 120, 121, 239, 240, 241, 299, 359, 360, 361, 721})
        v.push_back({0, 0, 0, 0, hue, 0, 0, 0, true});
    for (int sat : {-65001, -65000, -300, -255, -254, -1, 1, 2, 127, 128, 254, 255, 256, 1000, 65000, 65001, 2000000})
        v.push_back({0, 0, 0, sat, 0, 0, 0, 0, true});
    v.push_back({0, 0, 0, 65000, 17, 0, 0, 0, true});
    v.push_back({0, 0, 0, -65000, -200, 0, 0, 0, true});
    v.push_back({0, 0, 0, 2000000, 100, 0, 0, 0, false});
    v.push_back({0, 0, 1, 0, 0, 0, 0, 0, true});
    v.push_back({0, 0, 0, 0, 0, 1, 0, 0, true});
    v.push_back({0, 0, 0, 0, 0, 0, 0, -1, false});
    std::mt19937 gen(2024);
    const auto pick = [&](int lo, int hi) {
        const int x = std::uniform_int_distribution<int>(lo, hi)(gen);
        return std::uniform_int_distribution<int>(0, 2)(gen) == 0 ? 0 : x;
    };
    for (int i = 0; i < 40; ++i) {
        TAdjustCase c;
        c.Brightness = pick(-100, 100);
        c.Contrast = pick(-255, 255);
        c.Lightness = pick(-100, 100);
        c.Saturation = pick(-180, 180);
        c.Hue = pick(-180, 180);
        c.Red = pick(-100, 100);
        c.Green = pick(-100, 100);
        c.Blue = pick(-100, 100);
        c.Keep = std::uniform_int_distribution<int>(0, 3)(gen) != 0;
        v.push_back(c);
    }
    return v;
}

// One colour in 37 of the cube on rows whose width leaves a remainder for
// the vector loops; alpha 0 and 128 on some columns.
TBitmap32 CubeSample() {
    TBitmap32 b(1021, 444);
    for (int y = 0; y < b.Height(); ++y) {
        TColor32* row = b.ScanLine(y);
        for (int x = 0; x < b.Width(); ++x) {
            const TColor32 rgb = (static_cast<TColor32>(y * b.Width() + x) * 37u) & 0xFFFFFFu;
            const TColor32 a = x % 53 == 0 ? 0u : x % 47 == 0 ? 128u : 255u;
            row[x] = a << 24 | rgb;
        }
    }
    return b;
}

TEST(FusedEffects, ColorAdjustPathsGiveTheBytesOfTheChainOverManySettings) {
    const TBitmap32 input = CubeSample();
    for (const TAdjustCase& c : ManyAdjustSettings()) {
        const TColorAdjustment a = AdjustmentOf(c);
        TBitmap32 best = input, portable = input, chain = input;
        AdjustColors(best, a, TAdjustPath::Best);
        AdjustColors(portable, a, TAdjustPath::Portable);
        ref::ColorAdjustChain(chain, c.Brightness, c.Contrast, c.Lightness, c.Saturation, c.Hue, c.Red, c.Green,
                              c.Blue, c.Keep);
        EXPECT_TRUE(Same(best, chain)) << Describe(c);
        EXPECT_TRUE(Same(portable, chain)) << Describe(c);
    }
}

TEST(FusedEffects, TheColorAdjustEntryRunsTheChain) {
    // The effect table's entry (its values in argument order) is the chain.
    const TEffectEntry* e = FindEffect(emColorAdjust);
    ASSERT_NE(e, nullptr);
    const TBitmap32 input = ref::RandomBitmap(211, 97, 5);
    for (const TAdjustCase& c : kAdjustCases) {
        TBitmap32 viaTable = input, chain = input;
        ApplyEffect(*e, viaTable,
                    {double(c.Brightness), double(c.Contrast), double(c.Lightness), double(c.Saturation), double(c.Hue),
                     double(c.Red), double(c.Green), double(c.Blue), c.Keep ? 1.0 : 0.0});
        ref::ColorAdjustChain(chain, c.Brightness, c.Contrast, c.Lightness, c.Saturation, c.Hue, c.Red, c.Green,
                              c.Blue, c.Keep);
        EXPECT_TRUE(Same(viaTable, chain)) << Describe(c);
    }
}

TEST(FusedEffects, HslConversionsMatchThePlainFormulasOverTheColourCube) {
    // One colour in three, every value of every channel.
    for (uint32_t c = 0; c < (1u << 24); c += 3) {
        const TColor32 px = 0xFF000000u | c;
        double h, s, l, rh, rs, rl;
        RGBToHSL(px, h, s, l);
        ref::RGBToHSL(px, rh, rs, rl);
        ASSERT_TRUE(h == rh && s == rs && l == rl) << std::hex << c;
        ASSERT_EQ(HSLToRGB(h, s, l, 77), ref::HSLToRGB(rh, rs, rl, 77)) << std::hex << c;
        // Another colour's lightness, as the colour balance keeps it.
        const TColor32 other = 0x80000000u | ((c * 2654435761u) & 0xFFFFFFu);
        double oh, os, ol;
        ref::RGBToHSL(other, oh, os, ol);
        ASSERT_EQ(WithLightnessOf(px, other), ref::HSLToRGB(rh, rs, ol, 0xFF)) << std::hex << c;
    }
}

TEST(FusedEffects, HslToRgbMatchesThePlainFormulaOutsideTheUsualRange) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {0, 1e-17, 0.25, 0.5, 0.5 / 255, 1.0 / 6, 1.0 / 3, 0.5, 2.0 / 3, 0.999999, 1, 1.5, -0.25,
                             -3.75, 7.2, 1e300, -1e300, inf, -inf, nan};
    for (double h : values)
        for (double s : values)
            for (double l : values) EXPECT_EQ(HSLToRGB(h, s, l, 9), ref::HSLToRGB(h, s, l, 9)) << h << " " << s << " " << l;
}

// What a noise routine added to a flat mid-grey picture: the per-channel
// offsets of every pixel.
struct TNoiseSample {
    int W = 0, H = 0;
    std::vector<int> R, G, B;
};

TNoiseSample SampleNoise(void (*Noise)(TBitmap32&, int, bool), int Range, bool Mono) {
    TNoiseSample s;
    s.W = 480;
    s.H = 320;
    TBitmap32 b(s.W, s.H);
    b.Clear(0xFF808080u);
    RandomizeFilterSeed(99);
    Noise(b, Range, Mono);
    for (int y = 0; y < s.H; ++y)
        for (int x = 0; x < s.W; ++x) {
            const TColor32 p = b.Pixel(x, y);
            s.R.push_back(static_cast<int>((p >> 16) & 0xFF) - 128);
            s.G.push_back(static_cast<int>((p >> 8) & 0xFF) - 128);
            s.B.push_back(static_cast<int>(p & 0xFF) - 128);
        }
    return s;
}

double Correlation(const std::vector<int>& a, const std::vector<int>& b) {
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
    ma /= a.size();
    mb /= b.size();
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa == 0 || bb == 0 ? 0 : ab / std::sqrt(aa * bb);
}

// The offsets of one channel are uniform over -(range div 2) .. range - 1 -
// (range div 2) (chi-square far below a failing value for its degrees of
// freedom), and independent of the neighbours to the right and below.
void ExpectUniformAndIndependent(const TNoiseSample& s, const std::vector<int>& c, int Range, const std::string& what) {
    const int half = Range / 2;
    std::vector<int64_t> count(static_cast<size_t>(Range), 0);
    for (int v : c) {
        ASSERT_GE(v, -half) << what;
        ASSERT_LE(v, Range - 1 - half) << what;
        ++count[static_cast<size_t>(v + half)];
    }
    const double expected = double(c.size()) / Range;
    double chi = 0;
    for (int64_t n : count) chi += (n - expected) * (n - expected) / expected;
    const double df = Range - 1;
    EXPECT_LT(chi, df + 6 * std::sqrt(2 * df) + 12) << what;
    if (Range < 2) return;
    std::vector<int> a, right, below;
    for (int y = 0; y + 1 < s.H; ++y)
        for (int x = 0; x + 1 < s.W; ++x) {
            a.push_back(c[static_cast<size_t>(y * s.W + x)]);
            right.push_back(c[static_cast<size_t>(y * s.W + x + 1)]);
            below.push_back(c[static_cast<size_t>((y + 1) * s.W + x)]);
        }
    EXPECT_LT(std::abs(Correlation(a, right)), 0.02) << what;
    EXPECT_LT(std::abs(Correlation(a, below)), 0.02) << what;
}

TEST(FusedEffects, NoiseIsUniformAndIndependentLikeThePlainRoutine) {
    // The plain routine (one FilterRandom per channel) passes the same checks.
    for (int range : {1, 2, 3, 30, 90, 255})
        for (bool mono : {false, true})
            for (auto* noise : {&AddNoise, &ref::AddNoise}) {
                const std::string what = std::to_string(range) + (mono ? " mono" : "") +
                                         (noise == &AddNoise ? "" : " plain");
                const TNoiseSample s = SampleNoise(noise, range, mono);
                ExpectUniformAndIndependent(s, s.R, range, what + " red");
                ExpectUniformAndIndependent(s, s.G, range, what + " green");
                ExpectUniformAndIndependent(s, s.B, range, what + " blue");
                if (mono) {
                    EXPECT_TRUE(s.R == s.G && s.G == s.B) << what;
                } else if (range >= 2) {
                    EXPECT_LT(std::abs(Correlation(s.R, s.G)), 0.02) << what;
                    EXPECT_LT(std::abs(Correlation(s.G, s.B)), 0.02) << what;
                    EXPECT_LT(std::abs(Correlation(s.R, s.B)), 0.02) << what;
                }
            }
}

TEST(FusedEffects, NoiseRepeatsForASeedOnAnyNumberOfThreads) {
    // Large enough to be split over threads; also run on this thread alone.
    const TBitmap32 input = ref::RandomBitmap(701, 513, 8);
    for (bool mono : {false, true}) {
        TBitmap32 a = input, b = input, one = input, other = input;
        RandomizeFilterSeed(5);
        AddNoise(a, 60, mono);
        const int next = FilterRandom(1000000);
        RandomizeFilterSeed(5);
        AddNoise(b, 60, mono);
        EXPECT_TRUE(Same(a, b)) << mono;
        {
            TSerialLoops serial;
            RandomizeFilterSeed(5);
            AddNoise(one, 60, mono);
            // As many numbers taken from the generator, whatever the size.
            EXPECT_EQ(FilterRandom(1000000), next);
        }
        EXPECT_TRUE(Same(a, one)) << mono;
        RandomizeFilterSeed(6);
        AddNoise(other, 60, mono);
        EXPECT_FALSE(Same(a, other)) << mono;
        EXPECT_FALSE(Same(a, input)) << mono;
    }
}

TEST(FusedEffects, HueSaturationMatchesThePlainFormulaOverTheColourCube) {
    // Every sector, both lightness halves, the saturation clamp and the
    // 64-bit products (a saturation far below the slider's range).
    const TBitmap32 input = ManyColours();
    const struct {
        int Hue, Sat;
    } cases[] = {{36, 50}, {-120, -30}, {360, 250}, {1, -100000}};
    for (const auto& c : cases) {
        TBitmap32 fast = input, slow = input;
        AdjustHueSaturation(fast, c.Hue, c.Sat);
        ref::AdjustHueSaturation(slow, c.Hue, c.Sat);
        EXPECT_TRUE(Same(fast, slow)) << c.Hue << "," << c.Sat;
    }
}
