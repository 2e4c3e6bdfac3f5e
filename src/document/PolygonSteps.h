#pragma once
// The steps of polygons that the window's pointer routing and the polygon
// panel call: figures built click by click (vertices added press by press,
// the rubber band following the pointer, ended by a double click, Enter or
// the right button) and the editing of their vertices (insert, delete).
// The row cells and drawing steps are the kind's own (ImagePolygon.h).

namespace varnoti {

class TImageDraw;
class TImgPolygon;

// The polygon being clicked together (styles 0 and 5 while created), or null.
TImgPolygon* PolygonBeingClicked(const TImageDraw& Doc);
// The only selected object when it is a polygon, or null.
TImgPolygon* SelectedPolygon(const TImageDraw& Doc);
// Figures with fewer vertices are dropped when they are ended.
constexpr int PolygonMinPoints = 3;

// A press while clicking a polygon together adds (X, Y) as a vertex (a
// press on the last vertex adds nothing).
void PolygonAddPoint(TImageDraw& Doc, int X, int Y);
// The rubber band follows the pointer between presses; with Shift it runs
// along the last vertex's row or column. Redraws what changed.
void PolygonPointerAt(TImageDraw& Doc, int X, int Y);
// Ends the polygon being clicked together: kept with at least
// PolygonMinPoints vertices, else dropped. False when none was drawn.
bool PolygonFinish(TImageDraw& Doc);
// Deletes the selected vertex of the selected polygon; with two or fewer
// vertices left the whole polygon goes. False when nothing was deleted.
bool PolygonDeleteNode(TImageDraw& Doc);
// Vertex insertion mode of the selected polygon (styles 0 and 5 only).
bool PolygonSetPointAdding(TImageDraw& Doc, bool On);
// In insertion mode a press on an edge inserts a vertex there and ends
// the mode. False when the press was not on an edge.
bool PolygonAddNode(TImageDraw& Doc, int X, int Y);

} // namespace varnoti
