#pragma once
// The looks of the handle glyphs, made at any scale: the control layer uses
// them at their view size (scale 1), the device layer at the screen's pixel
// ratio. Squares, discs and the diamond keep a one-pixel black outline at
// every scale; the arrows (solid, without an outline) are enlarged.

#include "gfx/Bitmap32.h"
#include "objects/ImageShapeHost.h"

#include <QSize>

namespace varnoti {

// Glyph G with its view size times Scale, rounded (at least one pixel).
TBitmap32 MakeHandleGlyph(TCtrGlyph G, double Scale);

// The shapes it is made of.
// Size in Fill with a one-pixel black outline.
TBitmap32 MakeSquareGlyph(QSize Size, TColor32 Fill);
// An anti-aliased disc (or, Diamond, a diamond whose corners touch the edge
// midpoints) in Fill with a black one-pixel rim on a transparent ground.
TBitmap32 MakeRoundGlyph(QSize Size, TColor32 Fill, bool Diamond);
// 15 x 7 double-headed arrow; Vertical gives the same turned to 7 x 15.
TBitmap32 MakeDoubleArrowGlyph(bool Vertical, TColor32 Color);

} // namespace varnoti
