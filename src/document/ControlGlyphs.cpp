/*
 * Builds each handle glyph at scale 1.0 and an 8 x 8 hatch once per document; because (x + y) % 8
 * < 4 picks black, the hatch is diagonal stripes four pixels wide.
 */
#include "document/ControlGlyphs.h"

#include "objects/HandleGlyphs.h"

namespace varnoti {

TControlGlyphs::TControlGlyphs() {
    for (int i = 0; i < CtrGlyphCount; ++i)
        FGlyphs[static_cast<size_t>(i)] = MakeHandleGlyph(static_cast<TCtrGlyph>(i), 1.0);
    FBrushBitmap = MakeHatch();
}

TBitmap32 TControlGlyphs::MakeHatch() {
    TBitmap32 b(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) b.SetPixel(x, y, ((x + y) % 8) < 4 ? clBlack32 : clWhite32);
    return b;
}

} // namespace varnoti
