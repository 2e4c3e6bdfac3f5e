#pragma once
// What the pixel selection (TImgSelection) asks of the document holding it:
// the document implements this next to TImageShapeHost.

#include "gfx/Bitmap32.h"

#include <QPoint>
#include <QRect>

namespace varnoti {

// What the selection asks of the document.
class TSelectionHost {
public:
    virtual ~TSelectionHost() = default;
    // Fills the selection's TempBmpZ/TempBmpF over the region's rectangle
    // (grown and clipped to the background); DestRect := that rectangle.
    // False when the region does not meet the background.
    virtual bool MakeBitmapOfSelection(QRect& DestRect) = 0;
    // The background inside ARect becomes TempBmpZ (what stays behind).
    virtual void TempBmpZ_To_SrcBmp(const QRect& ARect) = 0;
    // Merges B into the background with its top-left corner at P.
    virtual void StampSelectionBitmap(const TBitmap32& B, const QPoint& P) = 0;
    // The control layer needs repainting inside Area (view pixels).
    virtual void RepaintControlArea(const QRect& Area) = 0;
    // The left button is held (a lasso records points only then).
    virtual bool LeftButtonDown() const = 0;
};

} // namespace varnoti
