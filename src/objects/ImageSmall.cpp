/*
 * Keeps a source picture and a copy of it stretched to the box, then paints, measures and
 * hit-tests that copy, turning it about the box centre when FAngle is not 0. DrawPrepare rebuilds
 * the copy only when FChanged2 is set, the picture was replaced, or the box size differs from the
 * copy, so Draw and DrawByRect can call it on every paint. BuildTransform fills the single shared
 * FTransformation, which Draw, DrawByRect, GetMaxRect and PtInShape each rebuild for their own
 * rectangle before they use it.
 */
#include "objects/ImageSmall.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace varnoti {

namespace {
// Rounds each side on its own, so a rectangle from 1.4 to 10.6 becomes one from 1 to 11 and still
// covers the fractional edges.
QRect RoundRect(const QRectF& r) {
    return RectOfSides(Round(r.left()), Round(r.top()), Round(r.right()), Round(r.bottom()));
}
} // namespace

TImgSmall::TImgSmall(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap) : TImgShape(AOwner, ShapeId, ABitmap) {
    FShapeType = shSmall;
    SetControlMode(3);
    FSrcBmp.SetResampler(rkLinear);
    FTmpBmp.SetResampler(rkLinear);
    FTmpBmp.SetDrawMode(dmBlend);
    FTmpBmp.SetCombineMode(cmMerge);
}

void TImgSmall::SetSrcBmp(const TBitmap32& B) {
    FSrcBmp = B;
    FSrcBmp.SetResampler(rkLinear);
    // Clearing FPrepared makes the next DrawPrepare rebuild the copy even when the box size has
    // not changed.
    FPrepared = false;
}

void TImgSmall::DrawPrepare() {
    const int w = Width(), h = Height();
    if (!FChanged2 && FPrepared && FTmpBmp.Width() == w && FTmpBmp.Height() == h) return;
    // A flat box or an empty picture leaves an empty copy, and the paint methods then draw
    // nothing.
    if (w <= 0 || h <= 0 || FSrcBmp.Empty()) {
        FTmpBmp.SetSize(0, 0);
    } else if (w == FSrcBmp.Width() && h == FSrcBmp.Height()) {
        FTmpBmp.SetSize(w, h);
        // When the sizes already match, the pixels are copied without resampling; the size_t
        // product keeps w*h from overflowing int.
        std::copy_n(FSrcBmp.Bits(), size_t(w) * size_t(h), FTmpBmp.Bits());
    } else {
        FTmpBmp = Resampled(FSrcBmp, w, h, rkLinear);
    }
    // The bitmap assigned from Resampled does not keep the earlier settings, so the resampler,
    // draw mode and combine mode are set again here.
    FTmpBmp.SetResampler(rkLinear);
    FTmpBmp.SetDrawMode(dmBlend);
    FTmpBmp.SetCombineMode(cmMerge);
    // For example, an opacity of 300 gives a master alpha of 255 and -5 gives 0.
    FTmpBmp.SetMasterAlpha(static_cast<uint8_t>(std::clamp(FOpacity, 0, 255)));
    FTransformation.SrcRect = QRectF(FTmpBmp.BoundsRect());
    FPrepared = true;
}

void TImgSmall::BuildTransform(const QRect& R) {
    const double w = R.width(), h = R.height();
    FTransformation.Clear();
    // The box is moved so that its centre is at the origin, turned, then moved back. For a box at
    // (10,20) sized 100x50 this means a shift of (-50,-25), the rotation, then a shift of (60,45).
    FTransformation.Translate(-w / 2, -h / 2);
    FTransformation.Rotate(FAngle);
    FTransformation.Translate(R.x() + w / 2, R.y() + h / 2);
}

void TImgSmall::Draw(TBitmap32* ToBitmap) {
    TBitmap32& target = TargetOf(ToBitmap);
    DrawPrepare();
    // The master alpha is set again because DrawByRect may have replaced it with its own
    // AlphaValue.
    FTmpBmp.SetMasterAlpha(static_cast<uint8_t>(std::clamp(FOpacity, 0, 255)));
    if (FAngle == 0) {
        FMaxRect = FRect;
        if (!FTmpBmp.Empty()) target.Draw(Left(), Top(), FTmpBmp);
        return;
    }
    BuildTransform(FRect);
    FMaxRect = RoundRect(FTransformation.GetTransformedBounds());
    if (!FTmpBmp.Empty()) Transform(target, FTmpBmp, FTransformation);
}

void TImgSmall::DrawByRect(TBitmap32& DstBmp, int X, int Y, int AlphaValue) {
    DrawPrepare();
    // An AlphaValue above 255 is capped at 255. A negative value keeps whatever master alpha was
    // set last.
    if (AlphaValue >= 0) FTmpBmp.SetMasterAlpha(static_cast<uint8_t>(std::min(AlphaValue, 255)));
    if (FTmpBmp.Empty()) return;
    if (FAngle == 0) {
        DstBmp.Draw(X, Y, FTmpBmp);
        return;
    }
    BuildTransform(QRect(X, Y, FTmpBmp.Width(), FTmpBmp.Height()));
    Transform(DstBmp, FTmpBmp, FTransformation);
}

QRect TImgSmall::GetMaxRect() {
    if (FAngle == 0) return FRect;
    BuildTransform(FRect);
    // The source rectangle is passed explicitly, so the bounds do not depend on whether the copy
    // has been prepared.
    return RoundRect(FTransformation.GetTransformedBounds(QRectF(0, 0, Width(), Height())));
}

bool TImgSmall::PtInShape(int X, int Y) {
    if (FAngle == 0) return TImgShape::PtInShape(X, Y);
    // The bounds of the box as it is now (it may have moved since the paint).
    const QRect m = GetMaxRect();
    // A quick rejection outside the rotated bounds, using a half-open comparison on each side.
    if (!(X >= RectLeft(m) && X < RectRight(m) && Y >= RectTop(m) && Y < RectBottom(m))) return false;
    BuildTransform(FRect);
    QPointF q;
    // The pixel centre (X+0.5, Y+0.5) is mapped back into box coordinates; if the transformation
    // cannot be reversed, the point counts as a miss.
    if (!FTransformation.ReverseTransform(QPointF(X + 0.5, Y + 0.5), q)) return false;
    const bool hit = q.x() >= 0 && q.x() < Width() && q.y() >= 0 && q.y() < Height();
    if (hit) {
        FCurrentCursor = crSizeAll;
        FCurrentCtrIndex = -1;
    }
    return hit;
}

void TImgSmall::AdjustShape(int X1, int Y1, int X2, int Y2) {
    TImgShape::AdjustShape(X1, Y1, X2, Y2);
    FDataChanged = true;
}

void TImgSmall::MoveShape(int X1, int Y1, int X2, int Y2) {
    TImgShape::MoveShape(X1, Y1, X2, Y2);
    // The latest drag point is kept so that the next move continues from it.
    FStartX = X2;
    FStartY = Y2;
}

} // namespace varnoti
