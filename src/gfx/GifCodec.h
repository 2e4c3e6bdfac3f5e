#pragma once
// GIF writing through giflib with our own colour quantiser.

#include "gfx/Bitmap32.h"

#include <QByteArray>

namespace varnoti {

// Pixels whose alpha is below this become the transparent index.
constexpr int GifAlphaThreshold = 32;

// Encodes Bitmap as a single-frame GIF89a: the visible pixels are reduced to
// a palette (their own colours when there are few enough, else median cut)
// and mapped with Floyd–Steinberg dithering. When some pixel's alpha is
// below GifAlphaThreshold, the visible colours get at most 255 entries so a
// free index is left; those pixels take it, a graphic control extension marks
// it transparent and its palette colour is white. Without such pixels the GIF
// has no transparency. Raises EFileError for an empty picture, one wider or
// higher than 65535 pixels, or an encoder failure.
QByteArray EncodeGif(const TBitmap32& Bitmap);

} // namespace varnoti
