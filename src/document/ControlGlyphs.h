#pragma once
// The small images the document paints for handles, built once per document.

#include "gfx/Bitmap32.h"
#include "objects/ImageShapeHost.h"

#include <array>

namespace varnoti {

class TControlGlyphs {
public:
    TControlGlyphs();

    const TBitmap32& Glyph(TCtrGlyph g) const { return FGlyphs[static_cast<size_t>(g)]; }
    // 8 x 8 black-and-white diagonal hatch.
    const TBitmap32& BrushBitmap() const { return FBrushBitmap; }

    // The builders, public so that other previews can make the same looks.
    // A w x h square in Fill with a one-pixel black outline.
    static TBitmap32 MakeSquare(int Size, TColor32 Fill);
    // A Size x Size anti-aliased disc in Fill with a black one-pixel rim on a
    // transparent ground.
    static TBitmap32 MakeDisc(int Size, TColor32 Fill);
    // A Size x Size anti-aliased diamond whose corners touch the edge midpoints.
    static TBitmap32 MakeDiamond(int Size, TColor32 Fill);
    // 15 x 7 double-headed arrow; Vertical gives the same turned to 7 x 15.
    static TBitmap32 MakeDoubleArrow(bool Vertical, TColor32 Color);
    static TBitmap32 MakeHatch();

private:
    std::array<TBitmap32, CtrGlyphCount> FGlyphs;
    TBitmap32 FBrushBitmap;
};

} // namespace varnoti
