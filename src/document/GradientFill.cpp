// The gradient tool's work on the picture: the gradient is blended over the
// whole background, over the selected pixels only, or over the lifted
// pixels of the selection, as one edit that keeps only what it painted.

#include "document/ImageDraw.h"

#include "effects/GradientPaint.h"
#include "objects/ImageSelection.h"

#include <memory>

namespace varnoti {

QRect TImageDraw::GradientDo(int Mode, const std::vector<TColor32>& Colors, const std::vector<float>& Positions) {
    if (!GradientModePaints(Mode) || FGradientStartX == NoPosition) return {};
    const QPoint s(FGradientStartX, FGradientStartY), e(FMovedX, FMovedY);
    if (s == e) return {};
    TGradientLut lut;
    if (!lut.Build(Colors, Positions)) return {};
    const QRect picture = FSrcBmp.BoundsRect();

    TImgSelection* sel = SelectionExists() ? Selection() : nullptr;
    if (!sel) {
        if (picture.isEmpty()) return {};
        BeginEdit();
        Touch(picture);
        PaintGradient(FSrcBmp, picture, s, e, Mode, lut);
        EndEdit();
        return picture;
    }

    if (const TBitmap32* lifted = sel->SelBitmap()) {
        // The lifted pixels take the gradient where they are not clear; the
        // gradient is the picture's, wherever the pixels were moved to.
        const QRect box = sel->PaintedBounds();
        auto painted = std::make_unique<TBitmap32>(*lifted);
        PaintGradient(*painted, painted->BoundsRect(), s, e, Mode, lut, box.topLeft(), TGradientTarget::NotClear);
        BeginEdit();
        TouchObject(sel->Id());
        sel->SetSelBitmap(std::move(painted), sel->SelBitmapOX(), sel->SelBitmapOY());
        sel->SetBitmapChanged(true);
        EndEdit();
        return box.intersected(picture);
    }

    const QRect area = sel->RegionRect().intersected(picture);
    if (area.isEmpty()) return {};
    BeginEdit();
    Touch(area);
    for (const QRect& r : sel->Region().Rects()) PaintGradient(FSrcBmp, r.intersected(area), s, e, Mode, lut);
    EndEdit();
    return area;
}

} // namespace varnoti
