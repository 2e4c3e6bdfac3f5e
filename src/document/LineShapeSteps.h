#pragma once
// The steps of the object list that belong to arrows, lines and pencil
// polylines: what a new one takes from its default row, how it follows the
// pointer while it is drawn, and the smoothing of a finished stroke.

#include "objects/ImageShape.h"

namespace varnoti {

class TImageDraw;
class TRow;

// A new object of Row's kind was created: arrows and lines take the arrow
// type; a polyline is fixed unless pencil strokes stay editable and takes
// the smoothing option. Other kinds are left alone.
void LineShapeCreated(const TImageDraw& Doc, const TRow& Row, TImgShape& Shape);
// While drawing: an arrow or line runs from (X1, Y1) to (X2, Y2) (with
// Shift held, kept horizontal or vertical); a polyline appends (X2, Y2).
// False for other kinds.
bool LineShapeDrawn(const TImageDraw& Doc, TImgShape& Shape, int X1, int Y1, int X2, int Y2);
// The press that starts a polyline records its first point.
void LineShapePressed(TImageDraw& Doc, int X, int Y);
// At release: 1 when the polyline being drawn is to be discarded (the nib
// pens, styles 2 and 3, draw nothing with fewer than two points), 0 when it
// is kept, -1 when the object being drawn is not a polyline.
int LineShapeDiscard(const TImageDraw& Doc);
// A recorded polyline ends: thinned when smoothing is on.
void LineShapeFinished(const TImageDraw& Doc, TImgShape& Shape);
// The property keys of arrows and lines ("ArrowType"); false when the key
// or the kind is not theirs.
bool LineShapeSetKey(TImgShape& Shape, const QString& AName, int V);

} // namespace varnoti
