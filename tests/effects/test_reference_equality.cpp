// Every optimised routine against the plain transcription of its formula, on
// random pictures of odd sizes (small ones for the edges, larger ones so that
// the work is split over threads).

#include "support_reference.h"

#include "effects/BlendModes.h"
#include "effects/ColorBalance.h"
#include "effects/Filters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace varnoti;

namespace {

// Width and height of one test picture.
struct TSize {
    int W, H;
};

// 2000x6 splits into bands only a few rows high, so windows reach across
// several bands.
const std::vector<TSize> kSizes = {{1, 1}, {2, 2}, {3, 7}, {17, 5}, {1, 23}, {29, 1}, {101, 37}, {2000, 6}, {523, 261}};

::testing::AssertionResult Same(const TBitmap32& got, const TBitmap32& want) {
    // Sizes are checked first, so the pixel loop never indexes outside either picture.
    if (got.Width() != want.Width() || got.Height() != want.Height())
        return ::testing::AssertionFailure() << "size " << got.Width() << "x" << got.Height() << " vs "
                                             << want.Width() << "x" << want.Height();
    // Only the first differing pixel is reported, with its coordinates and both values in hex.
    for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x)
            if (got.Pixel(x, y) != want.Pixel(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") 0x" << std::hex
                                                     << got.Pixel(x, y) << " vs 0x" << want.Pixel(x, y);
    return ::testing::AssertionSuccess();
}

// Runs fast and reference on the same random picture for every size.
void Compare(const std::string& what, const std::function<void(TBitmap32&)>& fast,
             const std::function<void(TBitmap32&)>& slow, uint32_t seed = 1, bool withLarge = true) {
    for (const TSize& s : kSizes) {
        // The largest size splits the work over threads; costly references skip it
        // for some parameters to keep the run short.
        if (!withLarge && s.W * s.H > 20000) continue;
        // Each size gets its own picture: seed 1 at 17x5 gives 1 + 17*131 + 5 = 2233.
        const TBitmap32 input = ref::RandomBitmap(s.W, s.H, seed + static_cast<uint32_t>(s.W * 131 + s.H));
        // Both routines get identical copies, so any difference comes from the routine itself.
        TBitmap32 a = input, b = input;
        fast(a);
        slow(b);
        EXPECT_TRUE(Same(a, b)) << what << " on " << s.W << "x" << s.H;
    }
}

} // namespace

TEST(ReferenceEquality, ExpBlur) {
    // The radius doubles as the seed, so each radius runs on different pictures.
    for (int radius : {1, 2, 3, 7, 30, 200})
        Compare("ExpBlur r=" + std::to_string(radius), [&](TBitmap32& b) { ExpBlur(b, radius); },
                [&](TBitmap32& b) { ref::ExpBlur(b, radius); }, radius);
}

TEST(ReferenceEquality, Soften) {
    for (int radius : {1, 2, 5, 40})
        Compare("Soften r=" + std::to_string(radius), [&](TBitmap32& b) { Soften(b, radius); },
                [&](TBitmap32& b) { ref::Soften(b, radius); }, radius, radius < 5);
}

TEST(ReferenceEquality, Denoise) {
    for (int radius : {1, 3, 40})
        for (int t : {0, 10, 60})
            Compare("Denoise r=" + std::to_string(radius) + " t=" + std::to_string(t),
                    [&](TBitmap32& b) { Denoise(b, radius, t); }, [&](TBitmap32& b) { ref::Denoise(b, radius, t); },
                    radius * 7 + t, radius == 1 && t == 10);
}

TEST(ReferenceEquality, Sharpen) {
    for (int variant : {0, 1, 2, -1})
        Compare("Sharpen v=" + std::to_string(variant), [&](TBitmap32& b) { Sharpen(b, variant); },
                [&](TBitmap32& b) { ref::Sharpen(b, variant); }, 40 + static_cast<uint32_t>(variant + 1));
}

TEST(ReferenceEquality, Pixelate) {
    for (int s : {1, 2, 3, 16})
        for (bool transparent : {false, true})
            Compare("Pixelate s=" + std::to_string(s),
                    [&](TBitmap32& b) { Pixelate(b, s, transparent, 0xFF336699u); },
                    [&](TBitmap32& b) { ref::Pixelate(b, s, transparent, 0xFF336699u); }, static_cast<uint32_t>(s));
}

TEST(ReferenceEquality, Adjustments) {
    // The amounts cover both ends of -100..100, zero, and values on either side of it.
    for (int a : {-100, -37, 0, 1, 50, 100}) {
        const std::string n = std::to_string(a);
        Compare("Lightness " + n, [&](TBitmap32& b) { AdjustLightness(b, a); },
                [&](TBitmap32& b) { ref::AdjustLightness(b, a); });
        Compare("Brightness " + n, [&](TBitmap32& b) { AdjustBrightness(b, a); },
                [&](TBitmap32& b) { ref::AdjustBrightness(b, a); });
        Compare("Contrast " + n, [&](TBitmap32& b) { AdjustContrast(b, a); },
                [&](TBitmap32& b) { ref::AdjustContrast(b, a); });
        Compare("Saturation " + n, [&](TBitmap32& b) { AdjustSaturation(b, a); },
                [&](TBitmap32& b) { ref::AdjustSaturation(b, a); });
    }
}

TEST(ReferenceEquality, HueSaturation) {
    // Hues include ±180 and 360, where wrap-around matters; the seed hue + sat + 500 is at least
    // -180 - 100 + 500 = 220, so it never goes negative.
    for (int hue : {0, 1, -1, 45, -120, 180, -180, 359, 360})
        for (int sat : {0, -100, -30, 25, 100, 250})
            Compare("HueSaturation " + std::to_string(hue) + "," + std::to_string(sat),
                    [&](TBitmap32& b) { AdjustHueSaturation(b, hue, sat); },
                    [&](TBitmap32& b) { ref::AdjustHueSaturation(b, hue, sat); }, static_cast<uint32_t>(hue + sat + 500),
                    sat == 25 || sat == -100);
}

TEST(ReferenceEquality, GreyscaleAndInvert) {
    Compare("Greyscale", [](TBitmap32& b) { Greyscale(b); }, [](TBitmap32& b) { ref::Greyscale(b); });
    Compare("Invert", [](TBitmap32& b) { Invert(b); }, [](TBitmap32& b) { ref::Invert(b); });
}

TEST(ReferenceEquality, BlendLayerEveryMode) {
    for (int mode = 0; mode < BlendModeCount; ++mode)
        for (uint32_t m : {0u, 1u, 255u}) {
            // The layer is 523x261 for every target size, so it differs in size from the picture
            // except at the largest size, and both routines must treat the mismatch alike.
            const TBitmap32 layer = ref::RandomBitmap(523, 261, 99 + static_cast<uint32_t>(mode));
            Compare(BlendModeNames()[mode].toStdString() + " M=" + std::to_string(m),
                    [&](TBitmap32& b) { BlendLayer(b, layer, mode, m); },
                    [&](TBitmap32& b) { ref::BlendLayer(b, layer, mode, m); }, static_cast<uint32_t>(mode), m == 255);
        }
}

TEST(ReferenceEquality, BlendColorLayerEqualsAFilledLayer) {
    for (int mode = 0; mode < BlendModeCount; ++mode)
        for (TColor32 color : {0xFF10C080u, 0x80FF0040u, 0x00FFFFFFu}) {
            // Only the half-transparent colour runs on the largest picture.
            const bool large = color == 0x80FF0040u;
            Compare(BlendModeNames()[mode].toStdString() + " colour",
                    [&](TBitmap32& b) { BlendColorLayer(b, color, mode, 200); },
                    [&](TBitmap32& b) {
                        // The reference fills a layer the picture's size with the colour, which
                        // the fast routine must match without building one.
                        const TBitmap32 layer(b.Width(), b.Height(), color);
                        ref::BlendLayer(b, layer, mode, 200);
                    },
                    static_cast<uint32_t>(mode) * 3, large);
        }
}

TEST(ReferenceEquality, ColorBalance) {
    struct TCase {
        int Cr[3], Mg[3], Yb[3];
        bool Keep;
    };
    const TCase cases[] = {
        {{0, 100, 0}, {0, 0, 0}, {0, 0, 0}, false},
        {{0, -100, 0}, {0, 40, 0}, {0, -15, 0}, false},
        {{0, 30, 0}, {0, -60, 0}, {0, 90, 0}, true},
        {{50, 0, -50}, {-20, 10, 80}, {100, -100, 5}, false},
        {{-70, 20, 70}, {5, 5, 5}, {-100, 0, 100}, true},
    };
    for (const TCase& c : cases) {
        TColorBalance cb;
        cb.SetPreserveLuminosity(c.Keep);
        // Each of the three transfer modes gets its own values, taken from the arrays at the same
        // index r.
        for (int r = 0; r < 3; ++r) {
            cb.SetTransferMode(static_cast<TTransferMode>(r));
            cb.SetCyanRed(c.Cr[r]);
            cb.SetMagentaGreen(c.Mg[r]);
            cb.SetYellowBlue(c.Yb[r]);
        }
        // The reference gets all three ranges at once, in the same order as the modes.
        Compare("ColorBalance", [&](TBitmap32& b) { cb.Execute(b); },
                [&](TBitmap32& b) { ref::ColorBalance(b, c.Cr, c.Mg, c.Yb, c.Keep); });
    }
}
