// The strip-wise layers against the chains that build the whole layer first
// (kept here as the reference): the same bytes for sizes around the strip
// height, in one band and in parallel bands, with noise under a fixed seed.

#include "effects/BlendModes.h"
#include "effects/EffectCatalog.h"
#include "effects/EffectLayers.h"
#include "effects/EffectTable.h"
#include "effects/Filters.h"
#include "effects/Parallel.h"
#include "effects/SerialLoops.h"

#include "base/Numbers.h"
#include "support_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace varnoti;

namespace {

// ---- the whole-layer chains

TBitmap32 GreyCopyOf(const TBitmap32& s) {
    // The greyscale is applied to a copy, so the caller's picture keeps its colours for the later
    // blend.
    TBitmap32 t = s;
    Greyscale(t);
    return t;
}

// The grey layer's alpha, clamped to 0..255, sets the strength, because combine scales by the
// foreground alpha. Master 255 adds no further scaling.
void RefFreeze(TBitmap32& s, int alpha) {
    TBitmap32 grey = GreyCopyOf(s);
    grey.ResetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
    BlendLayer(s, grey, bmFreeze, 255);
}

// The grey copy is taken before the saturation change, so the overlay reapplies the original tones
// over the desaturated picture; swapping the two steps would give different bytes.
void RefElegant(TBitmap32& s, int alpha, int saturation) {
    TBitmap32 grey = GreyCopyOf(s);
    grey.ResetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
    AdjustHueSaturation(s, 0, saturation);
    BlendLayer(s, grey, bmOverlay, 255);
}

// The grey copy is tinted by soft light with hue 30 degrees and its alpha set, then merged with
// the picture's alpha over the whole layer. Noise is added only after that, so the draws depend on
// the alpha in place; finally the layer is drawn onto the picture in blend mode.
void RefSepia(TBitmap32& s, int alpha, int noise) {
    TBitmap32 sepia = GreyCopyOf(s);
    BlendColorLayer(sepia, SetAlpha(HSLToRGB(30 / 360.0, 1.0, 0.5), 255), bmSoftLight, 255);
    sepia.ResetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
    MultiplyAlphaInRect(sepia, s, sepia.BoundsRect());
    AddNoise(sepia, noise, true);
    sepia.SetDrawMode(dmBlend);
    s.Draw(0, 0, sepia);
}

// The glow alpha as first written: band by band over the whole layer.
void RefGlowAlpha(TBitmap32& bmp, int range, int intensity) {
    // An empty bitmap has no border to shape.
    if (bmp.Empty()) return;
    // mul scales alpha a by f / 255, rounds, and clamps to 0..255.
    auto mul = [](int a, int f) { return std::clamp(Round(a * static_cast<double>(f) / 255), 0, 255); };
    // set replaces only the alpha byte with mul of the current alpha, so colour channels are
    // untouched.
    auto set = [&mul](TColor32& c, int m) { c = (c & 0x00FFFFFFu) | (static_cast<TColor32>(mul(int(c >> 24), m)) << 24); };
    range = std::clamp(range, 0, 100);
    intensity = std::clamp(intensity, 0, 100);
    const int w = bmp.Width(), h = bmp.Height();
    // g is the glow depth, range percent times intensity percent of 255; for example, range 80 and
    // intensity 70 give 142.8, rounded to 143.
    const int g = std::clamp(Round(range / 100.0 * 255 * intensity / 100), 0, 255);
    // t is the band count, range percent of half the shorter side, times 0.95; a 64x64 picture at
    // range 100 gives 32 * 0.95 = 30.4, rounded to 30.
    const int t = Round(range / 100.0 * std::min(w / 2.0, h / 2.0) * 0.95);
    // With fewer than two bands the function returns before the inversion below, so the whole
    // layer keeps its alpha unchanged.
    if (t < 2) return;
    // The step is computed in float and then multiplied in double; the one-pass version must round
    // the same way to give equal bytes.
    const float s = static_cast<float>(g) / static_cast<float>(t);
    for (int k = 0; k < t; ++k) {
        // m starts at 255 - g on the outermost band (k = 0) and climbs toward 255 inward.
        const int m = 255 - g + Round(k * static_cast<double>(s));
        // Each set multiplies the current alpha, so corners, and pixels where bands from opposite
        // sides overlap in small pictures, are scaled more than once.
        for (int y = 0; y < h; ++y) set(bmp.ScanLine(y)[k], m);
        for (int x = 0; x < w; ++x) set(bmp.ScanLine(k)[x], m);
        for (int y = 0; y < h; ++y) set(bmp.ScanLine(y)[w - 1 - k], m);
        for (int x = 0; x < w; ++x) set(bmp.ScanLine(h - 1 - k)[x], m);
    }
    // XOR on the top byte turns alpha a into 255 - a. The untouched interior becomes transparent,
    // and the scaled border becomes the visible glow.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bmp.ScanLine(y)[x] ^= 0xFF000000u;
}

void RefGlow(TBitmap32& s, TColor32 color, int range, int intensity) {
    // The glow layer starts as a solid fill of the colour, including the colour's own alpha byte.
    TBitmap32 glow(s.Width(), s.Height(), color);
    RefGlowAlpha(glow, range, intensity);
    // The glow layer's alpha is merged with the picture's alpha before the blended draw.
    MultiplyAlphaInRect(glow, s, glow.BoundsRect());
    glow.SetDrawMode(dmBlend);
    s.Draw(0, 0, glow);
}

void RefVignette(TBitmap32& s, int amount) {
    // A black layer gets its alpha from the vignette shaping, and Darken only pulls pixels toward
    // black where that alpha is above zero.
    TBitmap32 dark(s.Width(), s.Height(), clBlack32);
    ApplyVignetteAlpha(dark, amount);
    BlendLayer(s, dark, bmDarken, 255);
}

// Colours and alphas that vary in both directions, with a few transparent
// and half-transparent pixels.
TBitmap32 Picture(int W, int H) {
    TBitmap32 b(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Alpha 0 takes precedence where (x + y) % 11 == 0; otherwise 128 where (x * 3 + y) %
            // 7 == 0; everything else is opaque.
            const uint32_t a = (x + y) % 11 == 0 ? 0u : (x * 3 + y) % 7 == 0 ? 128u : 255u;
            b.SetPixel(x, y, a << 24 | static_cast<uint32_t>((x * 37 + y * 3) % 256) << 16 |
                                 static_cast<uint32_t>((y * 23 + x) % 256) << 8 | static_cast<uint32_t>((x * y) % 256));
        }
    return b;
}

// Old is the whole-layer chain kept above as the reference, and New is the strip-wise routine
// under test.
struct TPair {
    const char* Name;
    std::function<void(TBitmap32&)> Old, New;
};

// Only the sepia pair uses Noise, captured by value so each lambda keeps its own copy.
std::vector<TPair> Pairs(int Noise) {
    return {
        {"freeze", [](TBitmap32& b) { RefFreeze(b, 179); }, [](TBitmap32& b) { FreezeGreyLayer(b, 179); }},
        {"elegant", [](TBitmap32& b) { RefElegant(b, 204, -20); }, [](TBitmap32& b) { ElegantGreyLayer(b, 204, -20); }},
        {"old photo", [Noise](TBitmap32& b) { RefSepia(b, 153, Noise); },
         [Noise](TBitmap32& b) { SepiaLayer(b, 153, Noise); }},
        {"glow", [](TBitmap32& b) { RefGlow(b, 0xFFFFFFFFu, 80, 70); },
         [](TBitmap32& b) { GlowLayer(b, 0xFFFFFFFFu, 80, 70); }},
        {"glow coloured, half alpha", [](TBitmap32& b) { RefGlow(b, 0x80FF4010u, 35, 100); },
         [](TBitmap32& b) { GlowLayer(b, 0x80FF4010u, 35, 100); }},
        {"vignette", [](TBitmap32& b) { RefVignette(b, 80); }, [](TBitmap32& b) { VignetteDarken(b, 80); }},
        {"vignette 10", [](TBitmap32& b) { RefVignette(b, 10); }, [](TBitmap32& b) { VignetteDarken(b, 10); }},
    };
}

} // namespace

TEST(EffectLayers, StripsGiveTheBytesOfTheWholeLayer) {
    // Around the strip height, a column, a row, odd sizes, and one large
    // enough to be cut into parallel bands.
    const QSize sizes[] = {{1, 1}, {1, 40}, {40, 1}, {3, 3}, {4, 4}, {7, 5}, {33, 15},
                           {33, 16}, {33, 17}, {64, 40}, {257, 131}, {600, 400}};
    for (const QSize sz : sizes)
        for (const TPair& p : Pairs(0)) {
            // Both chains start from identical copies, so any byte difference comes from the
            // chains themselves.
            TBitmap32 a = Picture(sz.width(), sz.height()), b = a;
            p.Old(a);
            p.New(b);
            EXPECT_TRUE(a == b) << p.Name << " " << sz.width() << "x" << sz.height();
        }
}

TEST(EffectLayers, NoiseDrawsTheSameNumbersInTheSameOrder) {
    // Small pictures stay on the calling thread; with one seed the noise of
    // the strips is the noise of the whole layer.
    for (const QSize sz : {QSize(5, 3), QSize(31, 33), QSize(70, 50)}) {
        TBitmap32 a = Picture(sz.width(), sz.height()), b = a;
        // Reseeding before each chain makes both draw from the same sequence, and equal bytes then
        // show the draws are consumed in the same order.
        RandomizeFilterSeed(1234);
        RefSepia(a, 153, 40);
        RandomizeFilterSeed(1234);
        SepiaLayer(b, 153, 40);
        EXPECT_TRUE(a == b) << sz.width() << "x" << sz.height();
        // This guards against both chains doing nothing and comparing equal trivially.
        EXPECT_FALSE(a == Picture(sz.width(), sz.height()));
    }
}

// range 5 on small pictures gives fewer than two bands, so that path returns early; range 100
// makes bands from opposite sides meet.
TEST(EffectLayers, GlowAlphaMatchesTheBandByBandShaping) {
    // Tiny pictures (no band, or bands crossing), rectangles and squares.
    for (const QSize sz : {QSize(1, 1), QSize(3, 5), QSize(4, 4), QSize(5, 4), QSize(9, 9), QSize(40, 12), QSize(64, 64)})
        for (const int range : {5, 50, 100})
            for (const int intensity : {0, 70, 100}) {
                TBitmap32 a(sz.width(), sz.height(), 0xFF204060u), b = a;
                // A few pixels start with less than full alpha.
                a.SetPixel(0, 0, 0x40204060u);
                b.SetPixel(0, 0, 0x40204060u);
                RefGlowAlpha(a, range, intensity);
                ApplyGlowAlpha(b, range, intensity);
                EXPECT_TRUE(a == b) << sz.width() << "x" << sz.height() << " " << range << " " << intensity;
            }
}

TEST(EffectLayers, NestedLoopsStayInTheirBand) {
    // A strip's filters run inside a band of the outer loop: on that thread,
    // over their own rows only.
    std::atomic<int> outerThreads{0};
    std::vector<int> rows(400, 0);
    // Each outer band runs a nested loop. The inner call must stay on the band's thread and
    // receive the whole 0 to y1 - y0 range in one call.
    ParallelFor(400, 100000, [&](int y0, int y1) {
        ++outerThreads;
        const std::thread::id me = std::this_thread::get_id();
        ParallelFor(y1 - y0, 100000, [&](int a, int b) {
            EXPECT_EQ(std::this_thread::get_id(), me);
            EXPECT_EQ(a, 0);
            EXPECT_EQ(b, y1 - y0);
            // Rows are offset by the band start, so each of the 400 rows must be counted exactly
            // once across all bands.
            for (int i = a; i < b; ++i) ++rows[static_cast<size_t>(y0 + i)];
        });
    });
    // The outer loop splits into one band per thread, capped by the row count.
    EXPECT_EQ(outerThreads.load(), std::min(ParallelThreadCount(), 400));
    for (int r : rows) EXPECT_EQ(r, 1);
}

TEST(EffectLayers, LoopsStayOnTheirThreadWhileSerialLoopsLives) {
    // Threads that already share the cores (the batch's jobs) keep their
    // loops; once the scope ends, loops are cut into bands again.
    const std::thread::id me = std::this_thread::get_id();
    {
        // While this object lives, ParallelFor runs the whole range in a single call on the
        // calling thread.
        TSerialLoops serial;
        int calls = 0;
        ParallelFor(400, 100000, [&](int a, int b) {
            ++calls;
            EXPECT_EQ(std::this_thread::get_id(), me);
            EXPECT_EQ(a, 0);
            EXPECT_EQ(b, 400);
        });
        EXPECT_EQ(calls, 1);
    }
    // Once the scope has ended, the same call is split into bands again.
    std::atomic<int> bands{0};
    ParallelFor(400, 100000, [&](int, int) { ++bands; });
    EXPECT_EQ(bands.load(), std::min(ParallelThreadCount(), 400));
}

TEST(EffectLayers, TheEffectsAndTheirThumbnailsUseTheStrips) {
    // The table's chains and the catalogue's previews give what the whole
    // layer chains give.
    const TBitmap32 pic = Picture(90, 70);
    auto run = [&pic](TEffectMode m, const TEffectValues& v) {
        TBitmap32 b = pic;
        // Each effect is looked up by mode and run with a default context.
        FindEffect(m)->Function(b, v, TEffectContext());
        return b;
    };
    auto ref = [&pic](const std::function<void(TBitmap32&)>& f) {
        TBitmap32 b = pic;
        f(b);
        return b;
    };
    // Dialog percents are converted with PercentToAlpha. The Elegant saturation value of 60
    // corresponds to -40 in the reference chain.
    EXPECT_TRUE(run(emFreeze, {70}) == ref([](TBitmap32& b) { RefFreeze(b, PercentToAlpha(70)); }));
    EXPECT_TRUE(run(emElegant, {80, 60}) == ref([](TBitmap32& b) { RefElegant(b, PercentToAlpha(80), -40); }));
    EXPECT_TRUE(run(emOldPhoto, {60, 0}) == ref([](TBitmap32& b) { RefSepia(b, PercentToAlpha(60), 0); }));
    // The colour parameter is a TColor in blue-green-red order, so 0x00FFFF is yellow, the pixel
    // 0xFFFFFF00.
    EXPECT_TRUE(run(emGlow, {80, 70, 0x00FFFF}) == ref([](TBitmap32& b) { RefGlow(b, 0xFFFFFF00u, 80, 70); }));
    // With the second value at 0, Lomo adds no noise. What remains is a grey freeze layer at 50
    // percent, a soft-light hue-25 layer at alpha 60, and the vignette at 80.
    EXPECT_TRUE(run(emLomo, {80, 0, 50, 25}) == ref([](TBitmap32& b) {
                    BlendColorLayer(b, SetAlpha(0xFF7F7F7Fu, static_cast<uint8_t>(PercentToAlpha(50))), bmFreeze, 255);
                    BlendColorLayer(b, SetAlpha(HSLToRGB(25 / 360.0, 1.0, 0.5), 60), bmSoftLight, 255);
                    RefVignette(b, 80);
                }));

    auto preview = [&pic](TEffectMode m) {
        TBitmap32 b = pic;
        // Previews use fixed values: freeze at 200, elegant at 255 with no saturation change, and
        // a white glow at 80 and 70.
        ApplyEffectPreview(b, m, 0, nullptr);
        return b;
    };
    EXPECT_TRUE(preview(emFreeze) == ref([](TBitmap32& b) { RefFreeze(b, 200); }));
    EXPECT_TRUE(preview(emElegant) == ref([](TBitmap32& b) { RefElegant(b, 255, 0); }));
    EXPECT_TRUE(preview(emGlow) == ref([](TBitmap32& b) { RefGlow(b, clWhite32, 80, 70); }));
}

TEST(EffectLayers, OnePassGlowAndSepiaOverTheirValuesAndEveryAlpha) {
    // Random pictures (transparent, half-transparent and opaque pixels), the
    // ends of the values, a colour with alpha 0 and one with alpha 128.
    const QSize sizes[] = {{1, 1}, {2, 1}, {1, 2}, {5, 3}, {33, 17}, {257, 131}, {601, 203}};
    for (const QSize sz : sizes) {
        const TBitmap32 pic = ref::RandomBitmap(sz.width(), sz.height(), static_cast<uint32_t>(sz.width() * 3 + sz.height()));
        // Range 0, intensity 0 and a colour with alpha 0 reach the early-return and fully
        // transparent paths.
        for (const int range : {0, 5, 50, 80, 100})
            for (const int intensity : {0, 70, 100})
                for (const TColor32 color : {0xFFFFFFFFu, 0x80FF4010u, 0x00123456u}) {
                    TBitmap32 a = pic, b = pic;
                    RefGlow(a, color, range, intensity);
                    GlowLayer(b, color, range, intensity);
                    EXPECT_TRUE(a == b) << "glow " << range << " " << intensity << " " << std::hex << color << std::dec
                                        << " " << sz.width() << "x" << sz.height();
                }
        // With noise 0 no random numbers are drawn, so only the alpha handling is compared.
        for (const int alpha : {0, 1, 128, 153, 255}) {
            TBitmap32 a = pic, b = pic;
            RefSepia(a, alpha, 0);
            SepiaLayer(b, alpha, 0);
            EXPECT_TRUE(a == b) << "sepia " << alpha << " " << sz.width() << "x" << sz.height();
        }
    }
}

TEST(EffectLayers, OnePassSepiaNoiseDrawsTheNumbersOfTheLayerChain) {
    // One band (small pictures): one seed fixes the numbers, which only
    // pixels whose layer alpha is above 0 take.
    for (const QSize sz : {QSize(1, 1), QSize(7, 3), QSize(40, 31)})
        for (const int noise : {1, 2, 40, 100})
            for (const int alpha : {1, 153, 255}) {
                const TBitmap32 pic = ref::RandomBitmap(sz.width(), sz.height(), static_cast<uint32_t>(noise + alpha));
                TBitmap32 a = pic, b = pic;
                RandomizeFilterSeed(4321);
                RefSepia(a, alpha, noise);
                // The next number after the reference chain records how far the generator
                // advanced.
                const int next = FilterRandom(1000000);
                RandomizeFilterSeed(4321);
                SepiaLayer(b, alpha, noise);
                EXPECT_TRUE(a == b) << noise << " " << alpha << " " << sz.width() << "x" << sz.height();
                // Equal next draws show that SepiaLayer consumed exactly as many numbers as the
                // reference chain.
                EXPECT_EQ(FilterRandom(1000000), next) << noise << " " << alpha;
            }
}

TEST(EffectLayers, GlowAlphaShapesEachPixelFromItsOwnAlpha) {
    for (const QSize sz : {QSize(1, 1), QSize(6, 9), QSize(40, 12), QSize(101, 77)})
        for (const int range : {5, 60, 100})
            for (const int intensity : {30, 100}) {
                // A random source picture gives each pixel its own alpha, which the shaping must
                // scale individually.
                const TBitmap32 pic = ref::RandomBitmap(sz.width(), sz.height(), static_cast<uint32_t>(range * intensity));
                TBitmap32 a = pic, b = pic;
                RefGlowAlpha(a, range, intensity);
                ApplyGlowAlpha(b, range, intensity);
                EXPECT_TRUE(a == b) << sz.width() << "x" << sz.height() << " " << range << " " << intensity;
            }
}
