#pragma once
// A box object of kind T placed on a document with plain painting: no
// shadow, reflection or gradient, full opacity, a solid fill and no outline,
// so composed pixels are easy to predict.

#include "document/ImageDraw.h"

#include <memory>

namespace varnoti::test {

template <class T>
std::unique_ptr<T> Settled(TImageDraw& d, int id, QRect box, TColor fill) {
    auto s = std::make_unique<T>(&d, id);
    s->SetShadowMode(-1);
    s->SetReflectMode(-1);
    s->SetGradientMode(-1);
    s->SetOpacity(255);
    s->SetFillColor(fill);
    s->SetColor(clBlack);
    s->SetOutWidth(1);
    s->SetIsOutline(false);
    s->SetIsFill(true);
    s->SetSRect(box);
    s->CalcCenterPoint();
    s->InitPoints(false);
    s->CalcPoints(true);
    s->SetCreating(false);
    return s;
}

} // namespace varnoti::test
