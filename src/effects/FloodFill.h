#pragma once
// Flood fill and colour matching as masks: which pixels a fill from a seed
// point reaches, or which pixels of the whole picture match a colour. The
// fill tool paints a mask; the magic wand turns one into a selection.

#include "gfx/Bitmap32.h"

#include <QRect>

#include <cstdint>
#include <vector>

namespace varnoti {

// One byte per pixel of the bitmap the mask was made from (1 = reached).
// Bounds is the smallest rectangle holding every reached pixel (empty when
// none); Count the number of reached pixels.
struct TFillMask {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Bits;
    QRect Bounds;
    int64_t Count = 0;

    bool Empty() const { return Count == 0; }
    bool Contains(int x, int y) const {
        return x >= 0 && y >= 0 && x < Width && y < Height && Bits[size_t(y) * size_t(Width) + size_t(x)] != 0;
    }
    const uint8_t* Row(int y) const { return Bits.data() + size_t(y) * size_t(Width); }
};

// The 4-connected region of pixels that match the seed pixel's colour under
// ColorWithinTolerance, the seed itself always included. An empty mask when
// (X0, Y0) lies outside the bitmap.
TFillMask FloodRegion(const TBitmap32& B, int X0, int Y0, int Tolerance);

// Every pixel of the bitmap that matches Src under ColorWithinTolerance.
TFillMask MatchingPixels(const TBitmap32& B, TColor32 Src, int Tolerance);

// Sets every pixel of the mask to Color. The mask must have the bitmap's size
// (a mask of another size changes nothing).
void PaintMask(TBitmap32& B, const TFillMask& M, TColor32 Color);

} // namespace varnoti
