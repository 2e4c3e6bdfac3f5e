#pragma once
// Whole-picture pixel moves behind the canvas operations: halving, quarter
// turns, cutting out a rectangle and placing a picture on a larger or
// smaller canvas. Each writes every pixel of its result exactly once, bands
// of rows in parallel, and gives the same bytes as the plain loops it
// replaces (StretchBitmap for halving, TBitmap32's turns, a row copy for the
// cut, a filled canvas with the picture copied over it for the canvas).

#include "gfx/Bitmap32.h"
#include "gfx/Transforms.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace varnoti {

// Whether StretchBitmap(Src, W, H) is an exact halving of both sides
// (W * 2 == width and H * 2 == height), the case HalvedBox computes.
bool IsExactHalf(const TBitmap32& Src, int W, int H);

// Src at half its size: every result pixel is the average of a 2 x 2 block,
// each channel (alpha included) on its own, a half rounded to the even
// neighbour. Equals StretchBitmap(Src, W / 2, H / 2) when both sides are
// even; an odd last column or row is left out. Empty when a side is below 2.
TBitmap32 HalvedBox(const TBitmap32& Src);

// Src turned by a quarter: clockwise as TBitmap32::Rotate90, otherwise as
// Rotate270. The result is H x W.
TBitmap32 QuarterTurned(const TBitmap32& Src, bool Clockwise);

// The pixels of R (cut to Src) as a new picture; empty when nothing is left.
TBitmap32 CutOut(const TBitmap32& Src, const QRect& R);

// A Size canvas of Fill with Src copied opaquely (alpha included) with its
// top-left at At; the parts of Src off the canvas are left out. Only the
// margins are filled. Empty when Size has no area.
TBitmap32 PlacedOnCanvas(const TBitmap32& Src, QSize Size, QPoint At, TColor32 Fill);

// Src carried through an affine map into a new Size picture, bilinear with
// transparent edges: the pixel whose centre is (x + 0.5, y + 0.5) samples
// Src at Inverse(x + 0.5, y + 0.5) (destination to source); pixels whose
// centre falls outside Src get Fill. The bytes are those of Transform with
// rkDraft and dmOpaque onto a picture cleared to Fill: the same source point
// per pixel (the same double arithmetic), the same 1/256 grid, the same
// bilinear weights. Each row samples only its span inside Src (found from
// the exact per-pixel test, which is monotonic along a row) and fills the
// rest; rows run in parallel bands. Empty when Inverse is not affine (last
// row other than 0, 0, w with w > 0) or Size has no area.
TBitmap32 AffineResampled(const TBitmap32& Src, const TMatrix3& Inverse, QSize Size, TColor32 Fill);

} // namespace varnoti
