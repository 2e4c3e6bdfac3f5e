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

    // The hatch BrushBitmap holds.
    static TBitmap32 MakeHatch();

private:
    std::array<TBitmap32, CtrGlyphCount> FGlyphs;
    TBitmap32 FBrushBitmap;
};

} // namespace varnoti
