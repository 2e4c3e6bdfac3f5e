#pragma once
// The crop frame: a box without rotation that the user drags over the
// picture before cropping. The base class sizes it (with the document's crop
// ratio) and moves it; this class paints the frame, its handles and the size
// label, and keeps the dimmed copy of the picture the document shows outside
// the frame.

#include "objects/ImageShape.h"

namespace varnoti {

// Ratio texts of the crop ratio entries 0..9 (empty for any other index).
QString CropRatioText(int RateIndex);
// The label over the frame: "W × H", then the ratio entry's text.
QString CropLabelText(int W, int H, int RateIndex);

class TImgCrop : public TImgShape, public TCropBackgroundSource {
public:
    TImgCrop(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap = nullptr);

    void Draw(TBitmap32* ToBitmap = nullptr) override;
    void DrawControlPoint(TBitmap32* ToBitmap) override;
    void MoveShape(int X1, int Y1, int X2, int Y2) override;
    // Frame and handles for ARect: on the control layer (IsDrawStyle false,
    // view pixels; lays out the hit rectangles) or as a style preview.
    void DrawDo(const QRect& ARect, bool IsDrawStyle, TBitmap32* ToBitmap);

    // The picture with its colours halved, made again when the document's
    // background changed size or storage since it was made.
    const TBitmap32& AdjustSrcBmp() const override;
    // Where the last label was painted (view pixels; empty when none).
    QRect LabelRect() const { return FLabelRect; }

private:
    mutable TBitmap32 FAdjustSrcBmp;
    mutable const void* FAdjustKey = nullptr;
    QRect FLabelRect;
};

} // namespace varnoti
