#pragma once
// Plain transcriptions of the filter formulas: pixel by pixel, whole windows,
// Div/Round for every division and rounding. The optimised routines must give
// exactly these results.

#include "base/Colors.h"
#include "gfx/Bitmap32.h"

#include <cstdint>
#include <random>

namespace varnoti::ref {

void ExpBlur(TBitmap32& bmp, int radius);
void Soften(TBitmap32& bmp, int radius);
void Denoise(TBitmap32& bmp, int radius, int threshold);
void Sharpen(TBitmap32& bmp, int variant);
void Pixelate(TBitmap32& bmp, int s, bool transparent, TColor32 canvas);
void AdjustLightness(TBitmap32& bmp, int amount);
void AdjustBrightness(TBitmap32& bmp, int amount);
void AdjustContrast(TBitmap32& bmp, int amount);
void AdjustSaturation(TBitmap32& bmp, int amount);
void AdjustHueSaturation(TBitmap32& bmp, int hue, int sat);
void Greyscale(TBitmap32& bmp);
void Invert(TBitmap32& bmp);
// X of a channel mode (1..20) straight from the formulas.
int BlendX(int mode, int f, int b);
// One blend-mode combine of F onto B with master alpha M.
TColor32 BlendPixel(int mode, TColor32 F, TColor32 B, uint32_t M);
void BlendLayer(TBitmap32& dst, const TBitmap32& src, int mode, uint32_t M);
// Colour balance of one range without tables: value + amount * transfer,
// truncated, per range in the order shadows, midtones, highlights.
int BalanceChannel(int value, const int amounts[3]);
void ColorBalance(TBitmap32& bmp, const int cyanRed[3], const int magentaGreen[3], const int yellowBlue[3],
                  bool preserveLuminosity);

// RGBToHSL and HSLToRGB as first written: plain double arithmetic, Round.
void RGBToHSL(TColor32 c, double& h, double& s, double& l);
TColor32 HSLToRGB(double h, double s, double l, uint8_t alpha = 255);
// AddNoise as first written: FilterRandom for every number, pixel by pixel
// (one band: pictures small enough to stay on the calling thread).
void AddNoise(TBitmap32& bmp, int range, bool monochrome);
// The colour-adjustment chain as the effect first ran it: each filter over
// the whole picture in turn, each only when its values are set.
void ColorAdjustChain(TBitmap32& bmp, int brightness, int contrast, int lightness, int saturation, int hue, int red,
                      int green, int blue, bool preserveLuminosity);

// A random picture: about one pixel in eight fully transparent, one in eight
// partly transparent, the rest opaque; channels uniform.
TBitmap32 RandomBitmap(int w, int h, uint32_t seed);

} // namespace varnoti::ref
