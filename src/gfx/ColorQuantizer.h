#pragma once
// Reduction of a 32-bit picture to a palette of at most 256 colours (median
// cut over a 5-bit-per-channel histogram) and mapping of the pixels to it
// with optional Floyd–Steinberg dithering. Used by the GIF writer and the
// indexed BMP depths.

#include "gfx/Bitmap32.h"

#include <cstdint>
#include <vector>

namespace varnoti {

struct TQuantizeOptions {
    // Largest palette size, 1..256.
    int MaxColors = 256;
    // Pixels whose alpha is below this take no part in the palette (and are
    // left for the caller's transparent index); 0 means every pixel counts.
    int AlphaThreshold = 0;
};

// Opaque palette colours (alpha 255). When the counted pixels have at most
// MaxColors distinct colours the palette holds exactly those colours (in
// first-seen order), so mapping is lossless; otherwise median cut. A picture
// without counted pixels gives an empty palette.
std::vector<TColor32> BuildPalette(const TBitmap32& Bitmap, const TQuantizeOptions& Options);

// The palette index of every pixel (row by row). Pixels whose alpha is below
// AlphaThreshold get SkipIndex and pass no dithering error on. With Dither the
// rounding error of each pixel is spread to its neighbours (7/16 right, 3/16
// below left, 5/16 below, 1/16 below right). The palette must not be empty.
std::vector<uint8_t> MapToPalette(const TBitmap32& Bitmap, const std::vector<TColor32>& Palette, bool Dither,
                                  int AlphaThreshold = 0, uint8_t SkipIndex = 0);

// Index of the palette colour nearest to c (squared RGB distance; the lowest
// index on ties). The palette must not be empty.
int NearestPaletteIndex(const std::vector<TColor32>& Palette, TColor32 c);

} // namespace varnoti
