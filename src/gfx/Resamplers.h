#pragma once
// Sampling helpers shared by stretching and transforms. StretchTransfer and
// Resampled themselves are declared in Bitmap32.h.

#include "base/Colors.h"

#include <cstdint>

namespace varnoti {

// Bilinear mix of four neighbours: c00 top-left, c10 top-right, c01
// bottom-left, c11 bottom-right; fx, fy the fractions 0..256 toward the right
// and the bottom. Colours are weighted by their alpha (transparent pixels
// give no colour); alpha and colour are rounded to nearest.
TColor32 SampleLinear4(TColor32 c00, TColor32 c10, TColor32 c01, TColor32 c11, uint32_t fx, uint32_t fy);

} // namespace varnoti
