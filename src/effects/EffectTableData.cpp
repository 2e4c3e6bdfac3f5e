// The effect table's entries: for each effect its mode, name, captions,
// parameters and the chain of filters it runs. Adding an effect is adding
// one entry here.
//
// "Layer" below is a picture of the bitmap's size, one colour (or a copy, or
// a texture), whose alpha is set to one value on every pixel and which is
// combined onto the bitmap with a blend mode at master alpha 255.

#include "effects/EffectTable.h"

#include "base/Numbers.h"
#include "effects/BlendModes.h"
#include "effects/ColorAdjust.h"
#include "effects/ColorBalance.h"
#include "effects/EffectLayers.h"
#include "effects/Filters.h"

#include <algorithm>
#include <cstdlib>

namespace varnoti {

namespace {

// ---- parameters

TEffectParam IntParam(const char* name, int min, int max, int def, const char* zh, const char* en,
                      int actionCell = -1, int configCell = -1) {
    // Every field is set here except Step and Choices, which keep the struct defaults (1 and
    // empty). The int limits and default become doubles.
    TEffectParam p;
    p.Name = QString::fromUtf8(name);
    p.Kind = TEffectParamKind::Integer;
    p.Min = min;
    p.Max = max;
    p.Default = def;
    p.CaptionZh = QString::fromUtf8(zh);
    p.CaptionEn = QString::fromUtf8(en);
    p.ActionCell = actionCell;
    p.ConfigCell = configCell;
    return p;
}

TEffectParam BoolParam(const char* name, bool def, const char* zh, const char* en, int actionCell = -1,
                       int configCell = -1) {
    // This reuses the integer builder with range 0..1 and then switches Kind. ClampEffectValue
    // therefore maps any non-zero value to 1 instead of rounding it.
    TEffectParam p = IntParam(name, 0, 1, def ? 1 : 0, zh, en, actionCell, configCell);
    p.Kind = TEffectParamKind::Bool;
    return p;
}

TEffectParam ColorParam(const char* name, TColor def, const char* zh, const char* en, int actionCell = -1,
                        int configCell = -1) {
    // The range 0..0xFFFFFF admits only the three colour bytes of a TColor. The Color kind is
    // rounded and clamped like an integer.
    TEffectParam p = IntParam(name, 0, 0xFFFFFF, def, zh, en, actionCell, configCell);
    p.Kind = TEffectParamKind::Color;
    return p;
}

TEffectParam ChoiceParam(const char* name, const QStringList& choices, int def, const char* zh, const char* en,
                         int actionCell = -1, int configCell = -1) {
    // Max is the last item index. For example, three choices give the range 0..2, and the stored
    // value is the item's position.
    TEffectParam p = IntParam(name, 0, static_cast<int>(choices.size()) - 1, def, zh, en, actionCell, configCell);
    p.Kind = TEffectParamKind::Choice;
    p.Choices = choices;
    return p;
}

// Edge bits of the edge dialog: left 1, top 2, right 4, bottom 8.
TEffectParam EdgesParam(int def, int configCell) {
    // The upper limit is the four edge bits ORed together, so any combination of edges is allowed.
    // The action cell is always 4, the edge dialog's edges cell, while the config cell differs per
    // effect.
    return IntParam("Edges", 0, edgeLeft | edgeTop | edgeRight | edgeBottom, def, "边缘", "Edges", 4, configCell);
}

TEffectEntry Entry(TEffectMode mode, const char* name, const char* zh, const char* en, TEffectOffer offer,
                   std::vector<TEffectParam> params, TEffectFunction fn) {
    // Entry leaves LangSection and LangIndex at -1 and NeedsTexture and UsesRandom false. Callers
    // set those flags on t.back() right after pushing.
    TEffectEntry e;
    e.Mode = mode;
    e.Name = QString::fromUtf8(name);
    e.CaptionZh = QString::fromUtf8(zh);
    e.CaptionEn = QString::fromUtf8(en);
    e.Offer = offer;
    e.Params = std::move(params);
    e.Function = fn;
    return e;
}

// ---- values (already limited to their ranges)

int IntAt(const TEffectValues& v, size_t i) { return Round(v[i]); }
// The values are already limited to 0 or 1 for Bool parameters, so this is a plain non-zero test.
bool BoolAt(const TEffectValues& v, size_t i) { return v[i] != 0; }
// The stored number is a TColor, rounded and then converted with Color32 into the 32-bit pixel
// form that the layers use.
TColor32 ColorAt(const TEffectValues& v, size_t i) { return Color32(static_cast<TColor>(Round(v[i]))); }

// ---- layers

uint8_t AlphaByte(int a) { return static_cast<uint8_t>(std::clamp(a, 0, 255)); }

// The fully saturated colour of a hue in degrees: HSL(h / 360, 1, 0.5).
TColor32 HueColor(double degrees) { return HSLToRGB(degrees / 360.0, 1.0, 0.5); }

void ColorLayer(TBitmap32& s, TColor32 color, int alpha, int mode) {
    // The alpha is clamped to 0..255 and written into the colour. With the master alpha fixed at
    // 255, that per-pixel alpha alone sets how strongly the layer shows.
    BlendColorLayer(s, SetAlpha(color, AlphaByte(alpha)), mode, 255);
}

void PictureLayer(TBitmap32& s, TBitmap32& layer, int alpha, int mode) {
    // The layer's own alpha is overwritten on every pixel, so any transparency in the source
    // picture or texture does not shape the blend.
    layer.ResetAlpha(AlphaByte(alpha));
    BlendLayer(s, layer, mode, 255);
}

void TextureLayer(TBitmap32& s, const TEffectContext& c, int alpha, int mode) {
    // With no texture, an empty texture or an empty picture, the scene effect leaves the picture
    // untouched.
    if (!c.Texture || c.Texture->Empty() || s.Empty()) return;
    TBitmap32 layer;
    // The texture is stretched into a new bitmap of exactly the picture's size, so the layer lines
    // up pixel for pixel. Only this copy has its alpha reset; the catalogue's texture is left as
    // it was.
    StretchBitmap(*c.Texture, layer, s.Width(), s.Height());
    PictureLayer(s, layer, alpha, mode);
}

// Cold blue, cold green, warm red and warm yellow differ only in the hue.
void ColorTone(TBitmap32& s, int value, double hue) {
    // The order matters. The picture is softened, given more contrast and fully desaturated (-100)
    // first, so the hue layer then tints a neutral image.
    Soften(s, 4);
    AdjustContrast(s, 60);
    AdjustHueSaturation(s, 0, -100);
    // For example, the default Amount of 100 gives alpha 100 out of 255.
    ColorLayer(s, HueColor(hue), value, bmOverlay); // the value is the alpha itself, not scaled
    AdjustBrightness(s, -20);
    // A fixed white soft-light pass at alpha 166 follows the -20 brightness step, whatever the
    // Amount.
    ColorLayer(s, clWhite32, 166, bmSoftLight);
}

// Warm (Value > 0) and cool colours of the attemper effect, as TColor.
constexpr TColor kAttemperWarm = 3107242;  // 0xFFAA692F as a pixel
constexpr TColor kAttemperCool = 14647812; // 0xFF0482DF as a pixel

// ---- the parameters several entries share

TEffectParam Amount(int min, int max, int def, int configCell = -1) {
    // Amount always uses action cell 3, the value cell of the one-value dialog. Only the range,
    // the default and the config cell vary.
    return IntParam("Amount", min, max, def, "强度", "Amount", 3, configCell);
}

TEffectParam BrushStrength(const char* name, int min, int max, int def, int configCell, const char* zh,
                           const char* en) {
    // Brush strengths have no action cell, so EffectValuesFromAction gives them their defaults.
    // The config cell keeps the brush's last value.
    return IntParam(name, min, max, def, zh, en, -1, configCell);
}

} // namespace

std::vector<TEffectEntry> BuildEffectTable() {
    using O = TEffectOffer;
    // Each lambda below captures nothing, so it converts to the plain TEffectFunction pointer that
    // Entry takes. The push order is the table's order, which EffectTable exposes as it is.
    std::vector<TEffectEntry> t;

    // ---- one-value and immediate effects (EffectDo: action cells 3 value, 4 option)
    t.push_back(Entry(emBlur, "Blur", "模糊", "Blur", O::OneValue, {IntParam("Radius", 1, 80, 3, "半径", "Radius", 3, 3)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) { ExpBlur(s, IntAt(v, 0)); }));
    t.push_back(Entry(emSharpen, "Sharpen", "锐化", "Sharpen", O::OneValue,
                      {IntParam("Times", 1, 5, 1, "次数", "Times", 3, 2)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // Sharpen runs Times times in a row, from 1 to 5 passes.
                          for (int i = 0; i < IntAt(v, 0); ++i) Sharpen(s, 0);
                      }));
    t.push_back(Entry(emAddNoise, "AddNoise", "增噪", "Add noise", O::OneValue,
                      {IntParam("Amount", 1, 100, 30, "数量", "Amount", 3, 4),
                       BoolParam("Monochrome", false, "单色", "Monochrome", 4)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // The 1..100 slider is tripled, so the noise range runs from 3 to 300;
                          // the default 30 gives 90.
                          AddNoise(s, IntAt(v, 0) * 3, BoolAt(v, 1));
                      }));
    // The flag is set on the entry just pushed, before the next push_back.
    t.back().UsesRandom = true;
    t.push_back(Entry(emDenoising, "Denoising", "降噪", "Denoising", O::OneValue,
                      {IntParam("Threshold", 1, 50, 10, "阈值", "Threshold", 3)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) { Denoise(s, 3, IntAt(v, 0)); }));
    t.push_back(Entry(emGrayscale, "Grayscale", "灰度", "Grayscale", O::Immediate, {},
                      [](TBitmap32& s, const TEffectValues&, const TEffectContext&) { Greyscale(s); }));
    t.push_back(Entry(emInvert, "Invert", "反色", "Invert", O::Immediate, {},
                      [](TBitmap32& s, const TEffectValues&, const TEffectContext&) { Invert(s); }));
    t.push_back(Entry(emSoften, "Soften", "柔化", "Soften", O::OneValue, {Amount(1, 10, 3, 1)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) { Soften(s, IntAt(v, 0) + 1); }));

    // ---- multi-value: monochrome (EffectDo2: action cells 3..6 sliders, 7 colour)
    t.push_back(Entry(emMonochrome, "Monochrome", "单色", "Colorize", O::MultiValue,
                      {IntParam("Intensity", 0, 100, 100, "强度:", "Intensity:", 3),
                       IntParam("Hue", 0, 360, 0, "色调:", "Color:", 4, 0)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // Greyscale comes first, so the soft-light hue layer colours a neutral
                          // picture. Intensity, a percentage, is turned into the layer's alpha.
                          Greyscale(s);
                          ColorLayer(s, HueColor(IntAt(v, 1)), PercentToAlpha(IntAt(v, 0)), bmSoftLight);
                      }));

    t.push_back(Entry(emIncreaseLight, "IncreaseLight", "补光", "Increase light", O::OneValue, {Amount(0, 100, 50)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // A white soft-light layer lightens. The entry below uses black to
                          // darken, with the same percentage-to-alpha step.
                          ColorLayer(s, clWhite32, PercentToAlpha(IntAt(v, 0)), bmSoftLight);
                      }));
    t.push_back(Entry(emReduceLight, "ReduceLight", "减光", "Reduce light", O::OneValue, {Amount(0, 100, 50)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          ColorLayer(s, clBlack32, PercentToAlpha(IntAt(v, 0)), bmSoftLight);
                      }));

    // ---- colour adjustment (ImageAdjust: action cells 3..11 in argument order)
    t.push_back(Entry(
        emColorAdjust, "ColorAdjust", "颜色调整", "Color adjustment", O::ColorAdjust,
        {IntParam("Brightness", -100, 100, 0, "亮度", "Brightness", 3),
         // The dialog's slider runs -100..100 and passes round(value / 100 * 255).
         IntParam("Contrast", -255, 255, 0, "对比度", "Contrast", 4),
         IntParam("Lightness", -100, 100, 0, "明度", "Lightness", 5),
         IntParam("Saturation", -180, 180, 0, "饱和度", "Saturation", 6),
         IntParam("Hue", -180, 180, 0, "色相", "Hue", 7),
         IntParam("BalanceRed", -100, 100, 0, "青色-红色", "Cyan-Red", 8),
         IntParam("BalanceGreen", -100, 100, 0, "洋红-绿色", "Magenta-Green", 9),
         IntParam("BalanceBlue", -100, 100, 0, "黄色-蓝色", "Yellow-Blue", 10),
         BoolParam("PreserveLuminosity", true, "保持亮度", "Preserve Luminosity", 11)},
        [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
            // Brightness, contrast, hue and saturation, lightness, then the
            // midtone balance, each only when set: one pass over the pixels.
            TColorAdjustment a;
            a.Brightness = IntAt(v, 0);
            a.Contrast = IntAt(v, 1);
            a.Lightness = IntAt(v, 2);
            a.Saturation = IntAt(v, 3);
            a.Hue = IntAt(v, 4);
            a.BalanceRed = IntAt(v, 5);
            a.BalanceGreen = IntAt(v, 6);
            a.BalanceBlue = IntAt(v, 7);
            a.PreserveLuminosity = BoolAt(v, 8);
            AdjustColors(s, a);
        }));

    // ---- multi-value effects
    t.push_back(Entry(emLomo, "Lomo", "LOMO", "LOMO", O::MultiValue,
                      {IntParam("DarkRange", 10, 100, 80, "暗角范围:", "Dark Range:", 3),
                       IntParam("Noise", 0, 100, 15, "噪点数量:", "Noise:", 4),
                       IntParam("Contrast", 0, 100, 50, "对比加强:", "Contrast:", 5),
                       IntParam("Hue", 0, 360, 25, "色调:", "Hue:", 6)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // The Noise value goes to AddNoise unscaled and monochrome, unlike the
                          // Add noise entry, which triples it.
                          AddNoise(s, IntAt(v, 1), true);
                          // A fixed colour layer whose alpha comes from Contrast is combined with
                          // Freeze. Contrast 0 gives it no strength.
                          ColorLayer(s, 0xFF7F7F7Fu, PercentToAlpha(IntAt(v, 2)), bmFreeze);
                          ColorLayer(s, HueColor(IntAt(v, 3)), 60, bmSoftLight);
                          // The vignette is applied last, so it darkens the noise and the tint as
                          // well. In VignetteAlphaRows a corner, at distance D from the centre,
                          // gets alpha DarkRange / 100 * 255 and the centre gets 0, so 100 gives
                          // fully black corners.
                          VignetteDarken(s, IntAt(v, 0));
                      }));
    t.back().UsesRandom = true;
    t.push_back(Entry(emGlow, "Glow", "晕影", "Vignette", O::MultiValue,
                      {IntParam("Range", 5, 100, 80, "晕影大小:", "Range:", 3),
                       IntParam("Intensity", 0, 100, 70, "晕影强度:", "Intensity:", 4),
                       ColorParam("Color", clWhite, "颜色:", "Color:", 7)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // The colour is parameter 2 but lives in action cell 7, the multi-value
                          // dialog's colour cell. Cells 5 and 6 are not used by this entry.
                          GlowLayer(s, ColorAt(v, 2), IntAt(v, 0), IntAt(v, 1));
                      }));
    t.push_back(Entry(emOldPhoto, "OldPhoto", "旧照片", "Old", O::MultiValue,
                      {IntParam("Level", 0, 100, 60, "程度:", "Level:", 3),
                       IntParam("Noise", 0, 100, 40, "噪点:", "Noise:", 4)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // Level is a percentage turned into alpha; Noise is passed unscaled.
                          SepiaLayer(s, PercentToAlpha(IntAt(v, 0)), IntAt(v, 1));
                      }));
    t.back().UsesRandom = true;

    // ---- edge effects (EffectDoDirection: action cells 3 value, 4 edges, 5 option)
    t.push_back(Entry(emFade, "Fade", "淡出", "Fade", O::Edge,
                      {IntParam("Width", 0, 400, 120, "宽度", "Width", 3, 25), EdgesParam(12, 26)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // The default edges, 12, are right (4) plus bottom (8); Bevel's default,
                          // 15, selects all four edges.
                          FadeEdges(s, IntAt(v, 0), IntAt(v, 1));
                      }));
    t.push_back(Entry(emTorn, "Torn", "撕裂", "Torn", O::Edge,
                      {IntParam("Depth", 5, 15, 9, "深度", "Depth", 3, 27), EdgesParam(12, 28),
                       BoolParam("Jagged", true, "锯齿", "Jagged", 5, 29)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // Depth 5..15, the edge bits and the Jagged flag go straight to
                          // TearEdges; the randomness there is why UsesRandom is set.
                          TearEdges(s, IntAt(v, 0), IntAt(v, 1), BoolAt(v, 2));
                      }));
    t.back().UsesRandom = true;
    t.push_back(Entry(emBevel, "Bevel", "立体感", "Bevel", O::Edge,
                      {IntParam("Width", 0, 100, 15, "宽度", "Width", 3, 30), EdgesParam(15, 31)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          BevelEdges(s, IntAt(v, 0), IntAt(v, 1));
                      }));

    // ---- colour tones
    t.push_back(Entry(emColdBlue, "ColdBlue", "冷蓝", "Cold Blue", O::OneValue, {Amount(0, 100, 100)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) { ColorTone(s, IntAt(v, 0), 210); }));
    // The four tones call ColorTone with hues of 210, 150, 10 and 50 degrees and differ in nothing
    // else.
    t.push_back(Entry(emColdGreen, "ColdGreen", "冷绿", "Cold Green", O::OneValue, {Amount(0, 100, 100)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) { ColorTone(s, IntAt(v, 0), 150); }));
    t.push_back(Entry(emWarmRed, "WarmRed", "暖红", "Warm Red", O::OneValue, {Amount(0, 100, 100)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) { ColorTone(s, IntAt(v, 0), 10); }));
    t.push_back(Entry(emWarmYellow, "WarmYellow", "暖黄", "Warm Yellow", O::OneValue, {Amount(0, 100, 100)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) { ColorTone(s, IntAt(v, 0), 50); }));
    t.push_back(Entry(emYellowing, "Yellowing", "泛黄", "Yellowing", O::OneValue, {Amount(0, 100, 80)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // Unlike the other layers, the alpha here is Round(value * 1.75) rather
                          // than PercentToAlpha. The default 80 gives 140, and 100 gives 175.
                          ColorLayer(s, 0xFFFFFF00u, Round(std::abs(IntAt(v, 0)) * 1.75), bmColorBurn);
                      }));
    t.push_back(Entry(emElegant, "Elegant", "淡雅", "Elegant", O::MultiValue,
                      {IntParam("Intensity", 0, 100, 80, "强度:", "Intensity:", 3),
                       IntParam("Saturation", 0, 100, 80, "饱和度:", "Saturation:", 4)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // Saturation 0..100 is shifted by -100, so it can only lower saturation:
                          // the default 80 gives -20, and 100 leaves it unchanged.
                          ElegantGreyLayer(s, PercentToAlpha(IntAt(v, 0)), IntAt(v, 1) - 100);
                      }));
    t.push_back(Entry(emFreeze, "Freeze", "冰冻", "Freeze", O::OneValue, {Amount(0, 100, 70)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // The grey copy's alpha comes from the percentage; FreezeGreyLayer works
                          // in strips of rows with a small layer for each strip.
                          FreezeGreyLayer(s, PercentToAlpha(IntAt(v, 0)));
                      }));
    t.push_back(Entry(emAttemper, "Attemper", "调温", "Attemperation", O::OneValue, {Amount(-100, 100, 0)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          const int value = IntAt(v, 0);
                          // The sign picks the warm or the cool colour and the magnitude gives the
                          // alpha, so -40 and 40 have equal strength. Zero takes the cool branch
                          // with PercentToAlpha(0).
                          ColorLayer(s, Color32(value > 0 ? kAttemperWarm : kAttemperCool),
                                     PercentToAlpha(std::abs(value)), bmSoftLight);
                      }));
    // The blend mode itself is not kept in the action record.
    t.push_back(Entry(emBlendMode, "BlendMode", "混合模式", "Blend Mode", O::MultiValue,
                      {IntParam("Opacity", 0, 100, 0, "不透明度:", "Opacity:", 3, 46),
                       ColorParam("Color", clBlack, "颜色:", "Color:", 7, 47),
                       ChoiceParam("BlendMode", BlendModeNames(), bmNormal, "混合模式:", "BlendMode:", -1, 48)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // The Choice value is used directly as the blend mode number, so the
                          // order of BlendModeNames must match the mode numbers. The default
                          // Opacity of 0 gives the layer alpha PercentToAlpha(0).
                          ColorLayer(s, ColorAt(v, 1), PercentToAlpha(IntAt(v, 0)), IntAt(v, 2));
                      }));

    // ---- scene effects: the catalogue row's texture stretched over the picture
    auto scene = [&t](TEffectMode mode, const char* name, const char* zh, const char* en, int def, TEffectFunction fn) {
        // Each scene entry gets a single Amount parameter and NeedsTexture. The helper captures t
        // by reference and pushes onto the same vector as the entries around it.
        t.push_back(Entry(mode, name, zh, en, O::OneValue, {Amount(0, 100, def)}, fn));
        t.back().NeedsTexture = true;
    };
    scene(emStyleSunshine, "StyleSunshine", "日照", "Sunshine", 60,
          [](TBitmap32& s, const TEffectValues& v, const TEffectContext& c) {
              // Sunshine uses the Reflect mode and a default of 60; most other scenes use Screen.
              TextureLayer(s, c, PercentToAlpha(IntAt(v, 0)), bmReflect);
          });
    scene(emStyleSunny, "StyleSunny", "阳光", "Sunny", 100,
          [](TBitmap32& s, const TEffectValues& v, const TEffectContext& c) {
              TextureLayer(s, c, PercentToAlpha(IntAt(v, 0)), bmScreen);
          });
    scene(emStyleDroplet, "StyleDroplet", "水珠", "Droplet", 100,
          [](TBitmap32& s, const TEffectValues& v, const TEffectContext& c) {
              TextureLayer(s, c, PercentToAlpha(IntAt(v, 0)), bmScreen);
          });
    scene(emStyleSnow, "StyleSnow", "雪花", "Snow", 100,
          [](TBitmap32& s, const TEffectValues& v, const TEffectContext& c) {
              // Snow blurs, darkens by 30 and halves the saturation before adding the texture, so
              // the texture shows against a duller picture.
              ExpBlur(s, 2);
              AdjustBrightness(s, -30);
              AdjustHueSaturation(s, 0, -50);
              TextureLayer(s, c, PercentToAlpha(IntAt(v, 0)), bmScreen);
          });
    scene(emStyleStar, "StyleStar", "星空", "Star", 100,
          [](TBitmap32& s, const TEffectValues& v, const TEffectContext& c) {
              TextureLayer(s, c, PercentToAlpha(IntAt(v, 0)), bmSoftLight);
          });
    scene(emStyleHeart, "StyleHeart", "心形", "Heart", 60,
          [](TBitmap32& s, const TEffectValues& v, const TEffectContext& c) {
              TextureLayer(s, c, PercentToAlpha(IntAt(v, 0)), bmScreen);
          });

    // ---- effect brushes: the picture the brush paints from (ConfigTable row 2
    // keeps the strength). Highlighter and the warp brushes are not filters.
    t.push_back(Entry(emMosaic, "Mosaic", "马赛克", "Mosaic", O::Brush,
                      {BrushStrength("BlockSize", 2, 50, 10, 10, "马赛克大小", "Mosaic size"),
                       // The document's canvas: partly transparent pixels are merged over it.
                       BoolParam("CanvasTransparent", false, "透明画布", "Transparent canvas"),
                       ColorParam("CanvasColor", clWhite, "画布颜色", "Canvas colour")},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // Partly transparent pixels are merged over the canvas given by the flag
                          // and the colour. BlockSize 2..50 sets the mosaic cell.
                          Pixelate(s, IntAt(v, 0), BoolAt(v, 1), ColorAt(v, 2));
                      }));
    t.push_back(Entry(emBlurring, "Blurring", "模糊", "Blur", O::Brush,
                      {BrushStrength("Radius", 1, 50, 1, 8, "半径", "Radius")},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) { ExpBlur(s, IntAt(v, 0)); }));
    t.push_back(Entry(emSharpening, "Sharpening", "锐化", "Sharpen", O::Brush,
                      {BrushStrength("Times", 1, 5, 1, 41, "次数", "Times")},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          for (int i = 0; i < IntAt(v, 0); ++i) Sharpen(s, 0);
                      }));
    t.push_back(Entry(emBokeh, "Bokeh", "背景虚化", "Bokeh", O::Brush,
                      {BrushStrength("Radius", 1, 80, 1, 14, "半径", "Radius")},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) { ExpBlur(s, IntAt(v, 0)); }));
    t.push_back(Entry(emColoring, "Coloring", "局部彩色", "Colour splash", O::Brush, {},
                      [](TBitmap32& s, const TEffectValues&, const TEffectContext&) { Greyscale(s); }));
    t.push_back(Entry(emColorize, "Colorize", "着色", "Tint", O::Brush,
                      {ColorParam("Color", clBlack, "颜色", "Colour", -1, 16)},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // The tint strength is fixed at 100; only the colour is kept, in config
                          // cell 16.
                          SoftLightColor(s, ColorAt(v, 0), 100);
                      }));
    t.push_back(Entry(emColorDodge, "ColorDodge", "减淡", "Dodge", O::Brush,
                      {BrushStrength("Amount", 10, 100, 10, 37, "强度", "Amount")},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // Dodge and Burn both use SoftLightColor, with white and black
                          // respectively, and the Amount 10..100 as the strength.
                          SoftLightColor(s, clWhite32, IntAt(v, 0));
                      }));
    t.push_back(Entry(emColorBurn, "ColorBurn", "加深", "Burn", O::Brush,
                      {BrushStrength("Amount", 10, 100, 10, 39, "强度", "Amount")},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          SoftLightColor(s, clBlack32, IntAt(v, 0));
                      }));
    t.push_back(Entry(emSaturation, "Saturation", "饱和度", "Saturation", O::Brush,
                      {BrushStrength("Amount", -100, 100, 0, 43, "饱和度", "Saturation")},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) {
                          // Amount -100..100 goes straight to AdjustSaturation, so the default 0
                          // passes 0.
                          AdjustSaturation(s, IntAt(v, 0));
                      }));
    t.push_back(Entry(emRedEye, "RedEye", "去除红眼", "Red-eye removal", O::Brush, {},
                      [](TBitmap32& s, const TEffectValues&, const TEffectContext&) { RemoveRedEye(s); }));

    // ---- filters without an effect mode
    // Shadow and reflection blur of objects; the range is the custom shadow
    // and reflection dialogs' blur slider.
    t.push_back(Entry(emNone, "Smooth", "平滑", "Smooth", O::Object, {IntParam("Passes", 0, 30, 3, "模糊", "Blur")},
                      [](TBitmap32& s, const TEffectValues& v, const TEffectContext&) { SmoothBitmap(s, IntAt(v, 0)); }));
    // Smooth, pushed just before this, is the only entry with emNone, so FindEffect(mode) never
    // returns it and it is found by name alone.
    return t;
}

} // namespace varnoti
