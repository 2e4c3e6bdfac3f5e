#pragma once
// Effect chains that combine the picture with a layer made from the picture
// itself (or shaped by the picture's size). They work the picture in strips
// of rows, each strip with its own small layer, so no second picture of the
// full size is ever held; the result is the same as building the whole
// layer first.

#include "base/Colors.h"
#include "gfx/Bitmap32.h"

namespace varnoti {

// A greyscale copy with alpha Alpha on every pixel, combined with Freeze.
void FreezeGreyLayer(TBitmap32& S, int Alpha);
// A greyscale copy of the picture as it was, with alpha Alpha; the picture's
// saturation changed by Saturation (AdjustHueSaturation); the copy combined
// with Overlay.
void ElegantGreyLayer(TBitmap32& S, int Alpha, int Saturation);
// Old photo: a greyscale copy tinted with a soft-light layer of hue 30°,
// alpha Alpha times the picture's alpha, monochrome noise of range Noise,
// blended onto the picture.
void SepiaLayer(TBitmap32& S, int Alpha, int Noise);
// A layer of Color whose alpha is shaped by ApplyGlowAlpha (Range,
// Intensity) and multiplied by the picture's alpha, blended onto it.
void GlowLayer(TBitmap32& S, TColor32 Color, int Range, int Intensity);
// A black layer whose alpha is shaped by ApplyVignetteAlpha (Amount),
// combined with Darken.
void VignetteDarken(TBitmap32& S, int Amount);

// The alpha shaping of ApplyVignetteAlpha and ApplyGlowAlpha for the rows of
// Strip, which are rows Top, Top + 1, ... of a picture of W x H.
void VignetteAlphaRows(TBitmap32& Strip, int W, int H, int Top, int Amount);
void GlowAlphaRows(TBitmap32& Strip, int W, int H, int Top, int Range, int Intensity);

} // namespace varnoti
