// The effect table: its data is well formed, lookups find every entry, values
// are limited by one routine, entries give the same pixels as the filters they
// stand for, and no entry fails on degenerate pictures or wild values.

#include "support_reference.h"

#include "base/Numbers.h"
#include "effects/BlendModes.h"
#include "effects/ColorBalance.h"
#include "effects/EffectTable.h"
#include "effects/Filters.h"
#include "effects/Parallel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

using namespace varnoti;

namespace {

const TEffectEntry& Get(const char* name) {
    const TEffectEntry* e = FindEffect(QString::fromUtf8(name));
    if (!e) throw std::runtime_error(std::string("no effect ") + name);
    return *e;
}

std::string Key(const TEffectEntry& e) { return e.Name.toStdString(); }

// Applies an entry with a fixed seed so that noise and torn edges repeat. The
// pictures in these tests are small enough to stay on the calling thread,
// whose generator the seed sets.
TBitmap32 Applied(const TEffectEntry& e, TBitmap32 b, const TEffectValues& v, const TEffectContext& c = {},
                  std::optional<QRect> rect = std::nullopt) {
    RandomizeFilterSeed(4242);
    ApplyEffect(e, b, v, c, rect);
    return b;
}

TBitmap32 Picture(int w = 12, int h = 10) { return ref::RandomBitmap(w, h, 31); }

TBitmap32 Texture() {
    TBitmap32 t(3, 2);
    const TColor32 px[] = {0xFF3060F0u, 0xFFF0F020u, 0x80FF0000u, 0xFF101010u, 0xFFFFFFFFu, 0x00000000u};
    for (int i = 0; i < 6; ++i) t.SetPixel(i % 3, i / 3, px[i]);
    return t;
}

// Modes that are applied by the document or by the warp engine, not by a filter chain.
const std::set<int> kModesOutsideTable = {emNone,        emRotate,  emSkew,    emTransform,
                                          emHighlighter, emWarping, emZooming, emTwirling};

} // namespace

TEST(EffectTable, EveryDefaultLiesInsideItsRangeAndParametersAreWellFormed) {
    ASSERT_FALSE(EffectTable().empty());
    for (const TEffectEntry& e : EffectTable()) {
        SCOPED_TRACE(Key(e));
        EXPECT_FALSE(e.Name.isEmpty());
        EXPECT_FALSE(e.CaptionEn.isEmpty());
        EXPECT_NE(e.Function, nullptr);
        std::set<QString> names;
        for (const TEffectParam& p : e.Params) {
            SCOPED_TRACE(p.Name.toStdString());
            EXPECT_TRUE(names.insert(p.Name).second) << "parameter names repeat";
            EXPECT_LE(p.Min, p.Default);
            EXPECT_LE(p.Default, p.Max);
            EXPECT_GT(p.Step, 0);
            EXPECT_EQ(ClampEffectValue(p, p.Default), p.Default) << "the default is not a value of its kind";
            switch (p.Kind) {
            case TEffectParamKind::Bool:
                EXPECT_EQ(p.Min, 0);
                EXPECT_EQ(p.Max, 1);
                break;
            case TEffectParamKind::Color:
                EXPECT_EQ(p.Min, 0);
                EXPECT_EQ(p.Max, 0xFFFFFF);
                break;
            case TEffectParamKind::Choice:
                EXPECT_EQ(p.Min, 0);
                EXPECT_EQ(p.Max + 1, p.Choices.size());
                break;
            case TEffectParamKind::Integer:
            case TEffectParamKind::Real:
                EXPECT_LT(p.Min, p.Max);
                break;
            }
            // Action records keep values from cell 3 on, one cell per value.
            if (p.ActionCell >= 0) {
                EXPECT_GE(p.ActionCell, 3);
            }
        }
        std::set<int> cells;
        for (const TEffectParam& p : e.Params) {
            if (p.ActionCell >= 0) {
                EXPECT_TRUE(cells.insert(p.ActionCell).second) << "two values in one action cell";
            }
        }
        EXPECT_EQ(e.Defaults().size(), e.Params.size());
    }
}

TEST(EffectTable, NamesAndModesAreUniqueAndLookupsRoundTrip) {
    std::set<QString> names;
    std::set<int> modes;
    for (const TEffectEntry& e : EffectTable()) {
        SCOPED_TRACE(Key(e));
        EXPECT_TRUE(names.insert(e.Name).second);
        EXPECT_EQ(FindEffect(e.Name), &e);
        if (e.Mode != emNone) {
            EXPECT_TRUE(modes.insert(e.Mode).second);
            EXPECT_EQ(FindEffect(e.Mode), &e);
        }
        for (int i = 0; i < e.ParamCount(); ++i) EXPECT_EQ(e.ParamIndex(e.Params[size_t(i)].Name), i);
        EXPECT_EQ(e.ParamIndex("NoSuchParameter"), -1);
    }
    EXPECT_EQ(FindEffect(emNone), nullptr);
    EXPECT_EQ(FindEffect(emRotate), nullptr);
    EXPECT_EQ(FindEffect(QStringLiteral("NoSuchEffect")), nullptr);
    EXPECT_EQ(FindEffect(QStringLiteral("blur")), nullptr) << "names are exact keys";
    // Every effect mode that runs filters has its entry.
    for (int m = 0; m < EffectModeCount; ++m) {
        if (!kModesOutsideTable.count(m)) {
            EXPECT_TRUE(modes.count(m)) << "mode " << m << " has no entry";
        }
    }
}

TEST(EffectTable, ClampEffectValueByKind) {
    auto param = [](TEffectParamKind k, double lo, double hi, double def) {
        TEffectParam p;
        p.Kind = k;
        p.Min = lo;
        p.Max = hi;
        p.Default = def;
        return p;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct TCase {
        TEffectParam P;
        double In, Want;
    };
    const TEffectParam integer = param(TEffectParamKind::Integer, -10, 10, 3);
    const TEffectParam real = param(TEffectParamKind::Real, 0.5, 2.5, 1);
    const TEffectParam flag = param(TEffectParamKind::Bool, 0, 1, 1);
    const TEffectParam color = param(TEffectParamKind::Color, 0, 0xFFFFFF, 0);
    const TEffectParam choice = param(TEffectParamKind::Choice, 0, 27, 0);
    const TCase cases[] = {
        {integer, 2.5, 2},   {integer, 3.5, 4},   {integer, -2.5, -2},  {integer, 11, 10},
        {integer, -1e300, -10}, {integer, inf, 10}, {integer, -inf, -10}, {integer, nan, 3},
        {integer, 9.6, 10},  {real, 1.25, 1.25},  {real, 7, 2.5},       {real, -inf, 0.5},
        {real, nan, 1},      {flag, 0, 0},        {flag, 1, 1},         {flag, -3, 1},
        {flag, 0.25, 1},     {flag, nan, 1},      {color, -1, 0},       {color, 0x1FFFFFFF, 0xFFFFFF},
        {color, 0x123456, 0x123456}, {choice, 28, 27}, {choice, -1, 0}, {choice, 4.5, 4},
    };
    for (const TCase& c : cases) EXPECT_EQ(ClampEffectValue(c.P, c.In), c.Want) << c.In;
}

TEST(EffectTable, WrongVectorLengthRaisesBeforeAnythingChanges) {
    for (const TEffectEntry& e : EffectTable()) {
        SCOPED_TRACE(Key(e));
        const TBitmap32 before = Picture(5, 4);
        std::vector<TEffectValues> wrong = {TEffectValues(e.Params.size() + 1, 0)};
        if (!e.Params.empty()) wrong.push_back(TEffectValues(e.Params.size() - 1, 0));
        for (const TEffectValues& v : wrong) {
            TBitmap32 b = before;
            EXPECT_THROW(ApplyEffect(e, b, v), EEffectParamError);
            EXPECT_EQ(b, before);
            EXPECT_THROW(ClampEffectValues(e, v), EEffectParamError);
        }
    }
    try {
        ClampEffectValues(Get("Torn"), {5});
        FAIL() << "no exception";
    } catch (const EEffectParamError& ex) {
        EXPECT_TRUE(ex.Message().contains("Torn")) << ex.Message().toStdString();
        EXPECT_TRUE(ex.Message().contains("3")) << ex.Message().toStdString();
    }
}

// Entries against the filters they run, with values written out.
TEST(EffectTable, EntriesGiveTheFiltersPixels) {
    struct TCase {
        const char* Name;
        TEffectValues Values;
        std::function<void(TBitmap32&)> Direct;
    };
    const TCase cases[] = {
        {"Blur", {3}, [](TBitmap32& b) { ExpBlur(b, 3); }},
        {"Sharpen", {3}, [](TBitmap32& b) { for (int i = 0; i < 3; ++i) Sharpen(b, 0); }},
        {"AddNoise", {10, 1}, [](TBitmap32& b) { AddNoise(b, 30, true); }},
        {"AddNoise", {7, 0}, [](TBitmap32& b) { AddNoise(b, 21, false); }},
        {"Denoising", {10}, [](TBitmap32& b) { Denoise(b, 3, 10); }},
        {"Soften", {3}, [](TBitmap32& b) { Soften(b, 4); }},
        {"Grayscale", {}, [](TBitmap32& b) { Greyscale(b); }},
        {"Invert", {}, [](TBitmap32& b) { Invert(b); }},
        // 70 x 2.55 = 178.5 rounds to the even 178; 50 x 2.55 lies just below 127.5.
        {"IncreaseLight", {70}, [](TBitmap32& b) { BlendColorLayer(b, 0xB2FFFFFFu, bmSoftLight, 255); }},
        {"ReduceLight", {20}, [](TBitmap32& b) { BlendColorLayer(b, 0x33000000u, bmSoftLight, 255); }},
        // Hue 120 degrees is pure green.
        {"Monochrome", {100, 120}, [](TBitmap32& b) {
             Greyscale(b);
             BlendColorLayer(b, 0xFF00FF00u, bmSoftLight, 255);
         }},
        // HSL(210 degrees) is 0x007FFF; the tone layer's alpha is the value itself.
        {"ColdBlue", {50}, [](TBitmap32& b) {
             Soften(b, 4);
             AdjustContrast(b, 60);
             AdjustHueSaturation(b, 0, -100);
             BlendColorLayer(b, 0x32007FFFu, bmOverlay, 255);
             AdjustBrightness(b, -20);
             BlendColorLayer(b, 0xA6FFFFFFu, bmSoftLight, 255);
         }},
        // HSL(25 degrees) is 0xFF6A00.
        {"Lomo", {80, 15, 50, 25}, [](TBitmap32& b) {
             AddNoise(b, 15, true);
             BlendColorLayer(b, 0x7F7F7F7Fu, bmFreeze, 255);
             BlendColorLayer(b, 0x3CFF6A00u, bmSoftLight, 255);
             TBitmap32 dark(b.Width(), b.Height(), 0xFF000000u);
             ApplyVignetteAlpha(dark, 80);
             BlendLayer(b, dark, bmDarken, 255);
         }},
        {"Elegant", {80, 30}, [](TBitmap32& b) {
             TBitmap32 grey = b;
             Greyscale(grey);
             grey.ResetAlpha(204);
             AdjustHueSaturation(b, 0, -70);
             BlendLayer(b, grey, bmOverlay, 255);
         }},
        {"Yellowing", {80}, [](TBitmap32& b) { BlendColorLayer(b, 0x8CFFFF00u, bmColorBurn, 255); }},
        {"Yellowing", {100}, [](TBitmap32& b) { BlendColorLayer(b, 0xAFFFFF00u, bmColorBurn, 255); }},
        {"Attemper", {-40}, [](TBitmap32& b) { BlendColorLayer(b, 0x660482DFu, bmSoftLight, 255); }},
        {"Attemper", {100}, [](TBitmap32& b) { BlendColorLayer(b, 0xFFAA692Fu, bmSoftLight, 255); }},
        // Colour red as TColor is 0x0000FF.
        {"BlendMode", {100, 0x0000FF, bmMultiply}, [](TBitmap32& b) { BlendColorLayer(b, 0xFFFF0000u, bmMultiply, 255); }},
        {"Fade", {120, 12}, [](TBitmap32& b) { FadeEdges(b, 120, 12); }},
        {"Bevel", {3, 5}, [](TBitmap32& b) { BevelEdges(b, 3, 5); }},
        {"Torn", {6, 9, 1}, [](TBitmap32& b) { TearEdges(b, 6, 9, true); }},
        {"ColorAdjust", {10, 50, -20, 30, 45, 20, -10, 5, 1}, [](TBitmap32& b) {
             AdjustBrightness(b, 10);
             AdjustContrast(b, 50);
             AdjustHueSaturation(b, 45, 30);
             AdjustLightness(b, -20);
             TColorBalance cb;
             cb.SetCyanRed(20);
             cb.SetMagentaGreen(-10);
             cb.SetYellowBlue(5);
             cb.SetPreserveLuminosity(true);
             cb.Execute(b);
         }},
        {"ColorAdjust", {0, 0, 0, 0, 0, 0, 0, 0, 0}, [](TBitmap32&) {}},
        {"ColorAdjust", {0, 0, 0, 0, 0, 0, 30, 0, 0}, [](TBitmap32& b) {
             TColorBalance cb;
             cb.SetMagentaGreen(30);
             cb.SetPreserveLuminosity(false);
             cb.Execute(b);
         }},
        // The blue TColor 0xFF0000 is the pixel 0xFF0000FF.
        {"Mosaic", {5, 0, 0xFF0000}, [](TBitmap32& b) { Pixelate(b, 5, false, 0xFF0000FFu); }},
        {"Mosaic", {3, 1, 0}, [](TBitmap32& b) { Pixelate(b, 3, true, 0xFF000000u); }},
        {"Blurring", {7}, [](TBitmap32& b) { ExpBlur(b, 7); }},
        {"Sharpening", {2}, [](TBitmap32& b) { for (int i = 0; i < 2; ++i) Sharpen(b, 0); }},
        {"Bokeh", {12}, [](TBitmap32& b) { ExpBlur(b, 12); }},
        {"Coloring", {}, [](TBitmap32& b) { Greyscale(b); }},
        {"Colorize", {0x00FF00}, [](TBitmap32& b) { SoftLightColor(b, 0xFF00FF00u, 100); }},
        {"ColorDodge", {10}, [](TBitmap32& b) { SoftLightColor(b, 0xFFFFFFFFu, 10); }},
        {"ColorBurn", {65}, [](TBitmap32& b) { SoftLightColor(b, 0xFF000000u, 65); }},
        {"Saturation", {-60}, [](TBitmap32& b) { AdjustSaturation(b, -60); }},
        {"RedEye", {}, [](TBitmap32& b) { RemoveRedEye(b); }},
        {"Smooth", {3}, [](TBitmap32& b) { SmoothBitmap(b, 3); }},
        // Without a texture the scene effects keep only their other steps.
        {"StyleSunny", {100}, [](TBitmap32&) {}},
        {"StyleSnow", {100}, [](TBitmap32& b) {
             ExpBlur(b, 2);
             AdjustBrightness(b, -30);
             AdjustHueSaturation(b, 0, -50);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + ::testing::PrintToString(c.Values));
        TBitmap32 want = Picture();
        RandomizeFilterSeed(4242);
        c.Direct(want);
        EXPECT_EQ(Applied(Get(c.Name), Picture(), c.Values), want);
    }
}

// Each entry at its defaults against the filters called with the dialog's
// initial (or first-run remembered) values.
TEST(EffectTable, DefaultsGiveTheFiltersPixels) {
    struct TCase {
        const char* Name;
        std::function<void(TBitmap32&)> Direct;
    };
    const TCase cases[] = {
        {"Blur", [](TBitmap32& b) { ExpBlur(b, 3); }},
        {"Sharpen", [](TBitmap32& b) { Sharpen(b, 0); }},
        {"AddNoise", [](TBitmap32& b) { AddNoise(b, 90, false); }},
        {"Denoising", [](TBitmap32& b) { Denoise(b, 3, 10); }},
        {"Soften", [](TBitmap32& b) { Soften(b, 4); }},
        {"Fade", [](TBitmap32& b) { FadeEdges(b, 120, edgeRight | edgeBottom); }},
        {"Torn", [](TBitmap32& b) { TearEdges(b, 9, edgeRight | edgeBottom, true); }},
        {"Bevel", [](TBitmap32& b) { BevelEdges(b, 15, 15); }},
        {"Yellowing", [](TBitmap32& b) { BlendColorLayer(b, 0x8CFFFF00u, bmColorBurn, 255); }},
        {"Freeze", [](TBitmap32& b) {
             TBitmap32 grey = b;
             Greyscale(grey);
             grey.ResetAlpha(178); // 70 x 2.55 = 178.5, to the even neighbour
             BlendLayer(b, grey, bmFreeze, 255);
         }},
        {"Attemper", [](TBitmap32&) {}},
        {"ColorAdjust", [](TBitmap32&) {}},
        {"Mosaic", [](TBitmap32& b) { Pixelate(b, 10, false, 0xFFFFFFFFu); }},
        {"Smooth", [](TBitmap32& b) { SmoothBitmap(b, 3); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBitmap32 want = Picture(24, 20);
        RandomizeFilterSeed(4242);
        c.Direct(want);
        const TEffectEntry& e = Get(c.Name);
        EXPECT_EQ(Applied(e, Picture(24, 20), e.Defaults()), want);
    }
}

TEST(EffectTable, SceneEffectsStretchTheTextureOverThePicture) {
    struct TCase {
        const char* Name;
        int Value;
        int Mode;
    };
    const TCase cases[] = {{"StyleSunshine", 60, bmReflect}, {"StyleSunny", 100, bmScreen},
                           {"StyleDroplet", 40, bmScreen},   {"StyleHeart", 60, bmScreen},
                           {"StyleStar", 100, bmSoftLight}};
    const TBitmap32 tex = Texture();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TEffectEntry& e = Get(c.Name);
        EXPECT_TRUE(e.NeedsTexture);
        TBitmap32 want = Picture();
        TBitmap32 layer;
        StretchBitmap(tex, layer, want.Width(), want.Height());
        layer.ResetAlpha(static_cast<uint8_t>(PercentToAlpha(c.Value)));
        BlendLayer(want, layer, c.Mode, 255);
        EXPECT_EQ(Applied(e, Picture(), {double(c.Value)}, {&tex}), want);
    }
}

// Edge cases of the effects: values that change nothing, and values that
// still change the picture.
TEST(EffectTable, ValuesThatLeaveThePictureAndValuesThatDoNot) {
    struct TCase {
        const char* Name;
        TEffectValues Values;
        bool Unchanged;
    };
    const TCase cases[] = {
        {"Attemper", {0}, true},               // alpha 0
        {"Glow", {80, 0, 0xFFFFFF}, true},     // no intensity: the glow layer is transparent
        {"OldPhoto", {0, 100}, true},          // the sepia copy is transparent
        {"Elegant", {0, 100}, true},           // saturation unchanged, grey layer transparent
        {"Monochrome", {0, 200}, false},       // greyscale even without tint
        {"ColdBlue", {0}, false},              // soften, contrast, grey, darken, brighten
        {"Glow", {100, 100, 0x0000FF}, false}, // red border
        {"Lomo", {10, 0, 0, 0}, false},        // the hue layer and the vignette
    };
    const TBitmap32 before = Picture(16, 16);
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + ::testing::PrintToString(c.Values));
        const TBitmap32 after = Applied(Get(c.Name), before, c.Values);
        EXPECT_EQ(after == before, c.Unchanged);
    }
}

TEST(EffectTable, GlowPaintsItsColourAtTheBorderOnly) {
    TBitmap32 b(40, 40, 0xFF000000u);
    b = Applied(Get("Glow"), b, {50, 100, 0x00FF00}); // green TColor
    const TColor32 border = b.Pixel(0, 20), centre = b.Pixel(20, 20);
    EXPECT_GT(GreenComponent(border), 100);
    EXPECT_EQ(RedComponent(border), 0);
    EXPECT_EQ(centre, 0xFF000000u);
}

// Values outside a parameter's range act exactly as the nearest limit, for
// every entry and every parameter.
TEST(EffectTable, OutOfRangeValuesActAsTheirLimits) {
    const TBitmap32 tex = Texture();
    for (const TEffectEntry& e : EffectTable()) {
        for (size_t i = 0; i < e.Params.size(); ++i) {
            const TEffectParam& p = e.Params[i];
            SCOPED_TRACE(Key(e) + "." + p.Name.toStdString());
            TEffectValues low = e.Defaults(), lowBeyond = low, high = low, highBeyond = low;
            low[i] = p.Min;
            lowBeyond[i] = p.Min - 1e6;
            high[i] = p.Max;
            highBeyond[i] = p.Max + 1e6;
            // Booleans have no "below": every value but 0 is true (stored records write true as -1).
            if (p.Kind != TEffectParamKind::Bool) {
                EXPECT_EQ(Applied(e, Picture(), lowBeyond, {&tex}), Applied(e, Picture(), low, {&tex}));
            }
            EXPECT_EQ(Applied(e, Picture(), highBeyond, {&tex}), Applied(e, Picture(), high, {&tex}));
        }
    }
}

// UsesRandom tells previews and replay which entries cannot repeat a result.
TEST(EffectTable, OnlyEntriesMarkedRandomDependOnTheGenerator) {
    const TBitmap32 tex = Texture();
    for (const TEffectEntry& e : EffectTable()) {
        SCOPED_TRACE(Key(e));
        TBitmap32 a = Picture(24, 20), b = a;
        RandomizeFilterSeed(1);
        ApplyEffect(e, a, e.Defaults(), {&tex});
        RandomizeFilterSeed(2);
        ApplyEffect(e, b, e.Defaults(), {&tex});
        EXPECT_EQ(a == b, !e.UsesRandom);
    }
}

TEST(EffectTable, RectangleLimitsTheWorkToThatPart) {
    const TEffectEntry& fade = Get("Fade");
    const QRect r(2, 3, 6, 5);
    const TBitmap32 before = Picture();
    const TBitmap32 after = Applied(fade, before, {3, 15}, {}, r);
    // Inside: the part faded as a picture of its own; outside: untouched.
    TBitmap32 part(r.width(), r.height());
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) part.SetPixel(x, y, before.Pixel(r.left() + x, r.top() + y));
    FadeEdges(part, 3, 15);
    for (int y = 0; y < before.Height(); ++y)
        for (int x = 0; x < before.Width(); ++x) {
            const TColor32 want = r.contains(x, y) ? part.Pixel(x - r.left(), y - r.top()) : before.Pixel(x, y);
            ASSERT_EQ(after.Pixel(x, y), want) << x << "," << y;
        }
    // A rectangle reaching beyond the picture is clipped; one outside it changes nothing.
    const TEffectEntry& invert = Get("Invert");
    TBitmap32 clipped = before;
    Invert(clipped);
    EXPECT_EQ(Applied(invert, before, {}, {}, QRect(-5, -5, 100, 100)), clipped);
    EXPECT_EQ(Applied(invert, before, {}, {}, QRect(before.Width(), 0, 4, 4)), before);
    EXPECT_EQ(Applied(invert, before, {}, {}, QRect(3, 3, 0, 0)), before);
}

TEST(EffectTable, ValuesFromAnActionRecord) {
    // Cells as a stored record would give them; true is stored as -1.
    const std::map<int, double> cells = {{3, 99}, {4, 5}, {5, -1}, {6, 77}, {7, 0x00FF00}, {8, 1}};
    auto cell = [&cells](int i) { return cells.count(i) ? cells.at(i) : 0.0; };
    // Torn: depth (limited to 15), edges, jagged.
    EXPECT_EQ(EffectValuesFromAction(Get("Torn"), cell), (TEffectValues{15, 5, 1}));
    EXPECT_EQ(EffectValuesFromAction(Get("Torn"), [](int c) { return c == 5 ? 0.0 : 9.0; }), (TEffectValues{9, 9, 0}));
    // Blend mode: opacity, colour; the mode is not recorded and takes its default.
    EXPECT_EQ(EffectValuesFromAction(Get("BlendMode"), cell), (TEffectValues{99, 0x00FF00, bmNormal}));
    // Add noise: value and option.
    EXPECT_EQ(EffectValuesFromAction(Get("AddNoise"), cell), (TEffectValues{99, 1}));
    // Brushes keep nothing in action records.
    EXPECT_EQ(EffectValuesFromAction(Get("Mosaic"), cell), Get("Mosaic").Defaults());
}

// The bad-input sweep over the table: every entry on degenerate pictures with
// values at, below and above their limits, with and without a texture and a
// rectangle. Nothing may crash or touch memory outside the picture (the
// sanitizers watch), and the size never changes.
TEST(EffectTable, BadInputSweepOverEveryEntry) {
    const std::vector<std::pair<int, int>> sizes = {{0, 0}, {1, 1}, {2, 2}, {1, 9}, {9, 1}, {3, 3}};
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TBitmap32 tex = Texture();
    const TBitmap32 emptyTex;
    const std::vector<std::optional<QRect>> rects = {std::nullopt, QRect(1, 0, 1, 5), QRect(-3, -3, 2, 2)};
    for (const TEffectEntry& e : EffectTable()) {
        std::vector<TEffectValues> sets(6, e.Defaults());
        for (size_t i = 0; i < e.Params.size(); ++i) {
            const TEffectParam& p = e.Params[i];
            sets[0][i] = p.Min;
            sets[1][i] = p.Max;
            sets[2][i] = p.Min - 1e9;
            sets[3][i] = i % 2 ? -inf : inf;
            sets[4][i] = nan;
            sets[5][i] = i % 2 ? p.Min : p.Max;
        }
        for (const auto& [w, h] : sizes)
            for (size_t s = 0; s < sets.size(); ++s)
                for (const TBitmap32* t : {&tex, &emptyTex, static_cast<const TBitmap32*>(nullptr)})
                    for (const auto& rect : rects) {
                        SCOPED_TRACE(Key(e) + " " + std::to_string(w) + "x" + std::to_string(h) + " set " +
                                     std::to_string(s));
                        TBitmap32 b = ref::RandomBitmap(w, h, 11);
                        ApplyEffect(e, b, sets[s], {t}, rect);
                        ASSERT_EQ(b.Width(), w);
                        ASSERT_EQ(b.Height(), h);
                    }
    }
}
