#pragma once
// Limits and size arithmetic of the canvas operations (TImageDraw's resize,
// canvas, crop, rotate, skew and four-corner transform), kept apart so that
// the dialogs and the tests can use them without a document.

#include <QRect>
#include <QSize>

#include <cstdint>

namespace varnoti {

// Largest side the engine makes, and the most pixels of one picture (the
// dialogs hold users to the smaller MaxDialogPixels).
constexpr int MaxCanvasSide = 65535;
constexpr int64_t MaxCanvasPixels = 100000000;
constexpr int64_t MaxDialogPixels = 30000000;

// A picture of W x H the engine will make: both sides 1..MaxCanvasSide and
// at most MaxCanvasPixels pixels.
bool CanvasSizeAllowed(int64_t W, int64_t H);

// ExtendCanvas's arithmetic on a Width x Height picture: the margins with
// iLeft and iTop clamped so at least one column and row stay, and the new
// size (never below 1 x 1).
struct TCanvasExtension {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
    QSize Size;
};
TCanvasExtension ExtendedCanvas(int Width, int Height, int iLeft, int iRight, int iTop, int iBottom);

// Where ResizeCanvas puts the old picture on the new canvas (truncating
// division, so a smaller canvas cuts equally from both sides).
QPoint CentredOffset(int OldW, int OldH, int NewW, int NewH);

// The pixel rectangle covering Bounds, rounded outward (a hair of
// floating-point noise is not rounded up to a whole pixel).
QRect OutwardRect(double Left, double Top, double Right, double Bottom);

// Whether four corners (top-left, top-right, bottom-right, bottom-left, in
// any units) enclose a convex quadrilateral of non-zero area: a picture
// mapped onto them is not folded over.
bool CornersUnfolded(const double X[4], const double Y[4]);

// Whether a crop from a picture opened at OriArea pixels down to NewArea
// pixels is worth reporting (it removed more than half of a large picture).
bool CropRemovedMuch(int64_t NewArea, int64_t OriArea);

} // namespace varnoti
