#include "objects/ImageShape.h"

namespace varnoti {

TImgShape::TImgShape(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap)
    : FParent(AOwner), FId(ShapeId) {
    FBitmap = AOwner ? &AOwner->ComposedBitmap() : ABitmap;
}

TImgShape::~TImgShape() = default;

bool TImgShape::PtInShape(int X, int Y) {
    const bool inside = X >= FRect.x() && X < RectRight(FRect) && Y >= FRect.y() && Y < RectBottom(FRect);
    if (inside) FCurrentCtrIndex = -1;
    return inside;
}

void TImgShape::MoveShapeOver(int, int) {}

void TImgShape::OffsetShape(int DX, int DY) {
    FRect.translate(DX, DY);
    FCenterPoint += QPointF(DX, DY);
    for (QPoint& p : FPointsA) p += QPoint(DX, DY);
}

void TImgShape::InitPoints(bool) {}
void TImgShape::CalcPoints(bool) {}
void TImgShape::CalcRect() {}
void TImgShape::CalcPointsRatio() {}

void TImgShape::CalcCenterPoint() {
    const double l = FRect.x();
    const double t = FRect.y();
    const double r = RectRight(FRect);
    const double b = RectBottom(FRect);
    FCenterPoint = QPointF(l + (r - l) / 2.0, t + (b - t) / 2.0);
}

void TImgShape::Select() {
    if (FSelected) return;
    FSelected = true;
    if (FParent) FParent->AddSelectedId(FId);
}

void TImgShape::UnSelect() {
    if (!FSelected) return;
    FSelected = false;
    if (FParent) FParent->RemoveSelectedId(FId);
}

void TImgShape::SetControlMode(int v) {
    if (v == FControlMode) return;
    FControlMode = v;
    if (!FCreating && !FLoading && FParent) FParent->ShapeStateChanged();
}

} // namespace varnoti
