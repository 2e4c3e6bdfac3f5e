// Every routine on degenerate pictures and with arguments at and beyond their
// limits: nothing may crash, hang or touch memory outside the bitmap (the
// sanitizers watch the run).

#include "support_reference.h"

#include "effects/BlendModes.h"
#include "effects/ColorBalance.h"
#include "effects/Filters.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace varnoti;

namespace {

// Covers the empty picture, a single pixel, a single row and a single column, and small sizes
// around edge-handling limits.
const std::vector<std::pair<int, int>> kSizes = {{0, 0}, {1, 1}, {2, 2}, {1, 9}, {9, 1}, {3, 3}, {4, 2}};
// Mixes zero, small values, negatives, byte edges 255/256, large values and both int extremes so
// that arithmetic overflow in any argument is exercised.
const std::vector<int> kValues = {0, 1, 2, 3, -1, -100, 100, 255, 256, 1000, 100000, INT_MAX, INT_MIN};

// Name appears in the failure trace and also selects the one routine allowed to resize.
struct TRoutine {
    std::string Name;
    std::function<void(TBitmap32&, int)> Run;
};

// Each lambda derives every argument from one int v, so rectangles built from v range from partly
// off the picture to far beyond it.
std::vector<TRoutine> Routines() {
    return {
        {"RemoveRedEye", [](TBitmap32& b, int) { RemoveRedEye(b); }},
        {"ApplyConeAlpha", [](TBitmap32& b, int v) { ApplyConeAlpha(b, QRect(QPoint(v / -4, 0), QPoint(v / 2, v / 2)), v); }},
        {"ApplyConeAlphaSmallRect", [](TBitmap32& b, int v) { ApplyConeAlpha(b, QRect(0, 0, 1, 1), v); }},
        {"ApplyVignetteAlpha", [](TBitmap32& b, int v) { ApplyVignetteAlpha(b, v); }},
        {"ApplyGlowAlpha", [](TBitmap32& b, int v) { ApplyGlowAlpha(b, v, v); }},
        {"ApplyGlowAlphaFull", [](TBitmap32& b, int v) { ApplyGlowAlpha(b, 100, v); }},
        {"FadeEdges", [](TBitmap32& b, int v) { FadeEdges(b, v, 15); }},
        {"BevelEdges", [](TBitmap32& b, int v) { BevelEdges(b, v, 15); }},
        {"TearEdges", [](TBitmap32& b, int v) { TearEdges(b, v, 15, false); }},
        {"TearEdgesJagged", [](TBitmap32& b, int v) { TearEdges(b, v, 15, true); }},
        {"SoftLightColor", [](TBitmap32& b, int v) { SoftLightColor(b, 0xFF804020u, v); }},
        {"Pixelate", [](TBitmap32& b, int v) { Pixelate(b, v, false, 0xFFFFFFFFu); }},
        {"PixelateTransparent", [](TBitmap32& b, int v) { Pixelate(b, v, true, 0); }},
        {"AdjustLightness", [](TBitmap32& b, int v) { AdjustLightness(b, v); }},
        {"AdjustBrightness", [](TBitmap32& b, int v) { AdjustBrightness(b, v); }},
        {"AdjustContrast", [](TBitmap32& b, int v) { AdjustContrast(b, v); }},
        {"AdjustSaturation", [](TBitmap32& b, int v) { AdjustSaturation(b, v); }},
        {"AdjustHueSaturation", [](TBitmap32& b, int v) { AdjustHueSaturation(b, v, v); }},
        {"AdjustHueSaturationNeg", [](TBitmap32& b, int v) { AdjustHueSaturation(b, v == INT_MIN ? INT_MAX : -v, v / 2); }},
        {"AddNoise", [](TBitmap32& b, int v) { AddNoise(b, v, false); }},
        {"AddNoiseMono", [](TBitmap32& b, int v) { AddNoise(b, v, true); }},
        {"Soften", [](TBitmap32& b, int v) { Soften(b, v); }},
        {"Denoise", [](TBitmap32& b, int v) { Denoise(b, v, v); }},
        {"SmoothBitmap", [](TBitmap32& b, int v) { SmoothBitmap(b, v); }},
        {"ExpBlur", [](TBitmap32& b, int v) { ExpBlur(b, v); }},
        {"Sharpen", [](TBitmap32& b, int v) { Sharpen(b, v); }},
        {"StretchBitmap", [](TBitmap32& b, int v) { StretchBitmap(b, b, v, v / 2 + 1); }},
        {"StretchBitmapCopy", [](TBitmap32& b, int v) {
             // The copy variant writes into an empty destination, so b itself keeps its size.
             TBitmap32 d;
             StretchBitmap(b, d, 3, v);
         }},
        {"SetRGBKeepAlpha", [](TBitmap32& b, int v) { SetRGBKeepAlpha(b, b, static_cast<TColor32>(v)); }},
        {"CopyAlphaInRect", [](TBitmap32& b, int v) { CopyAlphaInRect(b, TBitmap32(2, 3, 0x80FFFFFFu), QRect(QPoint(-1, -1), QPoint(v, v))); }},
        {"MultiplyAlphaInRect", [](TBitmap32& b, int v) { MultiplyAlphaInRect(b, TBitmap32(3, 2, 0x80FFFFFFu), QRect(QPoint(v, 0), QPoint(5, 5))); }},
        {"IntensityToAlphaMasked", [](TBitmap32& b, int v) { IntensityToAlphaMasked(b, TBitmap32(2, 2, 0xFF808080u), v & 1); }},
        {"DrawShadedBorder", [](TBitmap32& b, int v) { DrawShadedBorder(b, QRect(0, 0, 9, 9), v, v); }},
        {"TileTexture", [](TBitmap32& b, int v) { TileTexture(TBitmap32(2, 1, 0xFF00FF00u), b, QRect(QPoint(-1, -1), QPoint(v, 4)), v & 1); }},
        {"Greyscale", [](TBitmap32& b, int) { Greyscale(b); }},
        {"Invert", [](TBitmap32& b, int) { Invert(b); }},
        {"IntensityToAlpha", [](TBitmap32& b, int) { IntensityToAlpha(b, TBitmap32(1, 1, 0xFFFFFFFFu)); }},
        {"BlendLayer", [](TBitmap32& b, int v) {
             // The loop includes -1 and BlendModeCount itself as mode indices. Casting v to
             // uint32_t turns negative values into large unsigned ones.
             for (int m = -1; m <= BlendModeCount; ++m) BlendLayer(b, TBitmap32(2, 5, 0xC0A0B0F0u), m, static_cast<uint32_t>(v));
         }},
        {"BlendColorLayer", [](TBitmap32& b, int v) {
             for (int m = -1; m <= BlendModeCount; ++m) BlendColorLayer(b, 0xC0A0B0F0u, m, static_cast<uint32_t>(v));
         }},
        {"ColorBalance", [](TBitmap32& b, int v) {
             // All setters run before Execute, with each balance given a different sign and scale
             // of v.
             TColorBalance cb;
             cb.SetCyanRed(v);
             cb.SetMagentaGreen(v / -2);
             cb.SetYellowBlue(v / 3);
             // v & 1 gives 0 or 1 for negative v as well, so both settings of the flag are
             // reached.
             cb.SetPreserveLuminosity(v & 1);
             cb.Execute(b);
         }},
    };
}

} // namespace

// The 40 routines, 7 sizes and 13 values make 3640 runs, each on a fresh random bitmap from the
// same seed.
TEST(BadInput, EveryRoutineOnDegeneratePicturesAndLimitValues) {
    for (const TRoutine& r : Routines())
        for (const auto& [w, h] : kSizes)
            for (int v : kValues) {
                // The trace names routine, size and value, so a sanitizer report or failed check
                // points at one combination.
                SCOPED_TRACE(r.Name + " " + std::to_string(w) + "x" + std::to_string(h) + " value " + std::to_string(v));
                TBitmap32 b = ref::RandomBitmap(w, h, 7);
                r.Run(b, v);
                // A routine may resize only when it is asked to (StretchBitmap in place).
                if (r.Name != "StretchBitmap") {
                    EXPECT_EQ(b.Width(), w);
                    EXPECT_EQ(b.Height(), h);
                }
            }
}

// INT_MAX must accept the farthest pair of colours and INT_MIN reject a one-step difference, so
// large tolerances must not overflow into the wrong answer.
TEST(BadInput, ColorWithinToleranceExtremes) {
    EXPECT_TRUE(ColorWithinTolerance(0, 0xFFFFFFFFu, INT_MAX));
    EXPECT_FALSE(ColorWithinTolerance(0, 0x00000001u, INT_MIN));
}
