#pragma once
// What the edit under way has touched, so that an undo state keeps only that.
//
// Background pixels: an edit announces each rectangle before it paints there
// (TImageDraw::Touch); the journal copies the pixels of the part not yet
// covered, once. When the state is taken, the same rectangles' new pixels are
// copied too, so the state can be left in both directions by pasting one or
// the other. Objects need no announcement: their rows are compared with the
// previous state's when the state is taken, and only changed rows are kept.

#include "gfx/Bitmap32.h"

#include <QRect>
#include <QRegion>
#include <QString>

#include <vector>

namespace varnoti {

// One rectangle of the background with its pixels before and after a change.
struct TPixelPatch {
    QRect R;
    TBitmap32 Before;
    TBitmap32 After;
};

// The pixels of R (inside B) in a new bitmap.
TBitmap32 CopyPixels(const TBitmap32& B, const QRect& R);
// Writes P at R's top-left corner of B; false (B unchanged) when R does not
// lie inside B or P is not R's size.
bool PastePixels(TBitmap32& B, const QRect& R, const TBitmap32& P);
// Bytes a patch holds.
int64_t PatchBytes(const TPixelPatch& P);

struct TEditJournal {
    int Depth = 0;
    // The name the state of this edit gets (empty: the usual name).
    QString Name;
    // Touched rectangles of the background with their previous pixels, in
    // the order they were touched; After is filled when the state is taken.
    std::vector<TPixelPatch> Pending;
    QRegion Covered;
    // The undo state whose background FSrcBmp holds apart from Pending (-1:
    // not known, so the next undo rebuilds it from a stored background).
    int ShownIndex = -1;

    // Records the previous pixels of the part of R (clipped to B) not yet
    // touched in this edit.
    void Touch(const TBitmap32& B, const QRect& R);
    // Puts the touched rectangles' previous pixels back into B.
    void Revert(TBitmap32& B);
    // Takes the pending patches with their new pixels from B.
    std::vector<TPixelPatch> TakePatches(const TBitmap32& B);
    void ClearPending();
};

} // namespace varnoti
