#pragma once
// The picture object: an embedded picture stretched to its box, rotated
// about the box centre, hit through the inverse of its transformation.

#include "gfx/Transforms.h"
#include "objects/ImageShape.h"

namespace varnoti {

class TImgSmall : public TImgShape {
public:
    TImgSmall(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap = nullptr);

    void Draw(TBitmap32* ToBitmap = nullptr) override;
    bool PtInShape(int X, int Y) override;
    void AdjustShape(int X1, int Y1, int X2, int Y2) override;
    void MoveShape(int X1, int Y1, int X2, int Y2) override;

    // Stretches the picture to the box (only when FChanged2 is set or the
    // box size changed).
    void DrawPrepare();
    // Paints the prepared picture at (X, Y), turned about its own centre;
    // AlphaValue >= 0 replaces the master alpha.
    void DrawByRect(TBitmap32& DstBmp, int X, int Y, int AlphaValue);
    QRect GetMaxRect();

    const TBitmap32& SrcBmp() const { return FSrcBmp; }
    void SetSrcBmp(const TBitmap32& B);
    const TBitmap32& TmpBmp() const { return FTmpBmp; }
    QRect MaxRect() const { return FMaxRect; }
    int PictureWidth() const { return FSrcBmp.Width(); }
    int PictureHeight() const { return FSrcBmp.Height(); }

private:
    void BuildTransform(const QRect& R);

    TBitmap32 FSrcBmp;
    TBitmap32 FTmpBmp;
    TAffineTransformation FTransformation;
    QRect FMaxRect;
    bool FPrepared = false;
};

} // namespace varnoti
