#pragma once
// The steps of pencil strokes (polylines) that the window's pointer routing
// calls while one is recorded. Their row cells and the steps of the object
// list are the kind's own (ImageLines.h, ShapeKinds.cpp).

#include "objects/ImageShape.h"

namespace varnoti {

class TImageDraw;

// The press that starts a polyline records its first point.
void LineShapePressed(TImageDraw& Doc, int X, int Y);
// At release: 1 when the polyline being drawn is to be discarded (the nib
// pens, styles 2 and 3, draw nothing with fewer than two points), 0 when it
// is kept, -1 when the object being drawn is not a polyline.
int LineShapeDiscard(const TImageDraw& Doc);

} // namespace varnoti
