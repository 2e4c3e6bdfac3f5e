#pragma once
// Uniform noise for pixel rows. Each row has its own stream (xoshiro128**
// in four interleaved lanes, seeded from the call's seed and the row), so
// the numbers depend on the seed alone: bands of rows may run on any number
// of threads in any order and give the same picture.

#include "gfx/Bitmap32.h"

#include <cstdint>

namespace varnoti {

class TNoiseRows {
public:
    // Numbers uniform in -(Range div 2) .. Range - 1 - (Range div 2); Range > 0.
    // Takes its seed from the calling thread's filter generator (two numbers).
    explicit TNoiseRows(int Range);

    // Count numbers of row Y into Out, each saturated to 16 bits (channel
    // sums clamp to 0..255 alike). Out must have room for Count rounded up to
    // a multiple of 4.
    void Row(int Y, int Count, int16_t* Out) const;

private:
    uint64_t FSeed;
    uint32_t FRange;
    int32_t FHalf;
};

// Adds noise to the red, green and blue of the pixels of Row with alpha
// above 0, clamped to 0..255. Monochrome: one number per pixel (N[x]) for
// all three channels; otherwise four per pixel (N[4x] blue, N[4x + 1] green,
// N[4x + 2] red; N[4x + 3] is not used).
void AddNoiseToRow(TColor32* Row, int W, const int16_t* N, bool Monochrome);

} // namespace varnoti
