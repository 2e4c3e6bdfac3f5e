#pragma once
// Canvas operations of the document: resampling, canvas size and margins,
// crop, quarter turns and flips, free rotation, skew, the four-corner
// transform and flattening objects into the picture; with the limits and the
// size arithmetic they share with the dialogs.
//
// Each operation replaces the picture whole: the caller moves the objects
// where it says (AfterCanvasChange of the window), draws and takes the undo
// state. Sizes the engine refuses (CanvasSizeAllowed) leave everything
// unchanged and give false.

#include <QRect>
#include <QSize>

#include <cstdint>

namespace varnoti {

class TImageDraw;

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

// Resamples the picture to W x H (box average when reducing, linear when
// enlarging); objects keep their coordinates. False when the size is the
// same or refused.
bool ResizeImage(TImageDraw& D, int W, int H);
// A canvas of W x H with the picture centred (CentredOffset) on the canvas
// colour, or transparent white on a transparent canvas.
bool ResizeCanvas(TImageDraw& D, int W, int H);
// Margins added (negative: removed) per side, clamped by ExtendedCanvas.
// False when all are 0.
bool ExtendCanvas(TImageDraw& D, int iLeft, int iRight, int iTop, int iBottom);
// The crop frame's rectangle, else the selection's bounds, overlaps the
// picture.
bool CropEnabled(const TImageDraw& D);
// Crops to that rectangle (cut to the picture), moves every object by
// (-left, -top) and reports pmCrop; false (nothing changed) when there is
// nothing to crop to.
bool Crop(TImageDraw& D);
// Mode 0 a quarter turn to the left, 1 to the right, others half a turn.
// Objects keep their coordinates.
void Rotate(TImageDraw& D, int Mode);
// Mode 0 mirrors left to right, others top to bottom.
void Flip(TImageDraw& D, int Mode);
// The interactive ones start from FSrcBmp_T when a dialog holds a snapshot,
// else from the picture itself. False (nothing changed) for angles, factors
// or corners that give no sound picture (not finite, folded over, too large).
bool EffectDoRotate(TImageDraw& D, float RatateAngle);
bool EffectDoSkew(TImageDraw& D, int SkewX, int SkewY);
// Corners as fractions of the picture's size (top-left, top-right,
// bottom-right, bottom-left), then scaled by percentages.
bool EffectDoTransform(TImageDraw& D, float X0, float Y0, float X1, float Y1, float X2, float Y2, float X3,
                       float Y3, int ScaleX, int ScaleY);
// Draws the objects (all, or the selected ones) into the picture in the
// composing order and deletes them.
void Flatten(TImageDraw& D, bool bAll);

} // namespace varnoti
