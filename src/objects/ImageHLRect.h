#pragma once
// The highlight box: multiplies the picture under it by its fill colour,
// keeping the picture's alpha. No rotation handle, no aspect lock.

#include "objects/ImageShape.h"

namespace varnoti {

// One pixel of the highlight multiply: S the highlight colour, D the
// destination, M the master alpha.
TColor32 HighlightCombine(TColor32 S, TColor32 D, uint32_t M);

class TImgHLRect : public TImgShape {
public:
    TImgHLRect(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap = nullptr);

    void Draw(TBitmap32* ToBitmap = nullptr) override;
    void MoveShape(int X1, int Y1, int X2, int Y2) override;
    void DrawPrepare(TBitmap32* ToBitmap);
    const TBitmap32& TmpBmp() const { return FTmpBmp; }

private:
    TBitmap32 FTmpBmp;
};

} // namespace varnoti
