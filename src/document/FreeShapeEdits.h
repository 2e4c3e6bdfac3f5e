#pragma once
// The document's operations on pen-tool paths: node edits of the current
// path (delete, close, break, smooth, retract tangents, insert), its editing
// mode, and continuing an open path from one of its ends (the append marks
// that the pointer sets while hovering with Alt held).

#include "objects/ImageShape.h"

namespace varnoti {

class TImageDraw;
class TImgFreeShape;

// The current object when it is a free shape, else null.
TImgFreeShape* CurrentFreeShape(const TImageDraw& D);

// Deletes the selected nodes of the current path; a path left without
// segments is deleted. False when nothing was selected.
bool FreeShapeDeleteNode(TImageDraw& D);
bool FreeShapeSetCommonTangent(TImageDraw& D, bool Value);
bool FreeShapeHideTangent(TImageDraw& D);
void FreeShapeCloseShape(TImageDraw& D);
void FreeShapeBreakNode(TImageDraw& D);
// False when the path already has that mode. Leaving the box mode bakes the
// rotation into the points.
bool FreeShapeSetControlMode(TImageDraw& D, int Mode);

// Node insertion mode of the current path; the cursor over it (true with
// Cursor set when the mode is on) and the click that inserts.
void FreeShapeSetPointAdding(TImageDraw& D, bool On);
bool FreeShapeAddNodeCursor(TImageDraw& D, int X, int Y, TCursor& Cursor);
bool FreeShapeAddNode(TImageDraw& D, int X, int Y);

// Hover test with the last pointer position (FMovedX, FMovedY): marks or
// unmarks the ends of open paths; true when a mark changed, bAppending
// telling whether the pointer is now on an end.
bool FreeShapeCheckAppendState(TImageDraw& D, bool& bAppending);
void FreeShapeClearAppendState(TImageDraw& D);
// A newly drawn path S that started on a marked end is joined onto the
// marked path and deleted; answers the path that remains (S otherwise).
TImgShape* FreeShapeAppendCreated(TImageDraw& D, TImgShape* S);

} // namespace varnoti
