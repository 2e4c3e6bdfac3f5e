#pragma once
// A settled line or arrow for the object tests: plain look, both ends set,
// inner points, box and centre computed, creation over.

#include "ObjTestSupport.h"

#include "objects/ImageLine.h"

#include <memory>

namespace varnoti::test {

inline std::unique_ptr<TImgLine> MakeLine(TTestHost& H, TShapeType Type, int Style, QPoint A, QPoint B, int W = 2) {
    auto l = std::make_unique<TImgLine>(&H, 1, Type);
    PlainLook(*l, clWhite, clRed, W);
    l->SetStyleId(Style);
    l->SetPoint(0, A);
    l->SetPoint(3, B);
    l->CalcPoints(true);
    l->CalcRect();
    l->CalcCenterPoint();
    l->SetCreating(false);
    return l;
}

} // namespace varnoti::test
