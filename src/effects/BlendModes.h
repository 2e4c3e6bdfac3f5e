#pragma once
// Per-pixel blend modes used by the effects. Every mode combines a foreground
// pixel F over a base pixel B with master alpha M:
//   c = M * alpha(F) shr 8; c = 0 changes nothing; otherwise each of R, G, B
//   becomes B + ((X - B) * c shr 8) with X given by the mode; B's alpha stays.

#include "base/Colors.h"
#include "gfx/Bitmap32.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace varnoti {

enum TBlendMode {
    bmNormal = 0, bmMultiply, bmScreen, bmOverlay, bmReflect, bmSoftLight, bmBrightLight, bmHardLight,
    bmColorDodge, bmColorBurn, bmLighten, bmDarken, bmAdditive, bmSubtractive, bmAverage, bmDifference,
    bmExclusion, bmNegation, bmGlow, bmHeat, bmFreeze, bmRed, bmGreen, bmBlue, bmHue, bmSaturation,
    bmLightness, bmCustomBlendMap
};
constexpr int BlendModeCount = 28;

// A combine routine in the form a bitmap's custom draw mode takes.
using TBlendCombine = void (*)(TColor32 F, TColor32& B, uint32_t M);

// The mode names, index = mode ("Normal", "Multiply", ...).
const QStringList& BlendModeNames();
// The routine of a mode; nullptr for -1 or any index outside 0..27.
TBlendCombine BlendModeCombine(int index);

// Combines src onto dst (top-left corners aligned, the common area only) with a
// mode and master alpha; rows run in parallel. Unknown modes change nothing.
void BlendLayer(TBitmap32& dst, const TBitmap32& src, int mode, uint32_t masterAlpha);
// The same with a layer of one colour whose alpha is alpha(color) everywhere.
void BlendColorLayer(TBitmap32& dst, TColor32 color, int mode, uint32_t masterAlpha);

// The mode's X for one channel value pair (f of F, b of B), modes 1..20.
// Modes outside that range give f.
int BlendChannel(int mode, int f, int b);

// The 256 x 256 table of the "Custom BlendMap" mode for channel 0 (red),
// 1 (green) or 2 (blue): X = table[f * 256 + b]. It is filled with f at start.
const uint8_t* CustomBlendMap(int channel);

// Hue, saturation and lightness, each 0..1 (hue one turn).
void RGBToHSL(TColor32 c, double& h, double& s, double& l);
// Back to a pixel with the given alpha; channels are rounded half to even.
TColor32 HSLToRGB(double h, double s, double l, uint8_t alpha = 255);

} // namespace varnoti
