/*
 * Implements the polygon steps over TImageDraw: PolygonBeingClicked picks a polygon still being
 * created in a point-by-point style, SelectedPolygon the single selected polygon, and each step
 * returns early when its target is missing. The creation steps build a TShapeRedraw before the
 * edit and call Finish after it, so only the union of the old and new areas is repainted. Vertex
 * edits on a selected polygon mark the document changed instead. Finishing makes the polygon
 * current by id and then calls CreateShapeOver.
 */
#include "document/PolygonSteps.h"

#include "document/ImageDraw.h"
#include "document/PartialRedraw.h"
#include "document/ShapeList.h"
#include "objects/ImagePolygon.h"

#include <cstdlib>

namespace varnoti {

namespace {
// Any shape that is not a polygon in creation with a point-by-point style, or a null shape, gives
// null.
TImgPolygon* Clicked(TImgShape* S) {
    auto* p = dynamic_cast<TImgPolygon*>(S);
    return p && p->Creating() && IsPointByPointPolygon(p->StyleId()) ? p : nullptr;
}
} // namespace

TImgPolygon* PolygonBeingClicked(const TImageDraw& Doc) {
    if (!Doc.FShapeCreating) return nullptr;
    // The current object is tried first; failing that, rows are scanned from the last one down, so
    // the last matching row wins.
    if (TImgPolygon* p = Clicked(Doc.FCurrentShape)) return p;
    // Deselecting everything (a tool button does) clears the current
    // object, not the figure in the making.
    for (int i = Doc.ShapeRowCount() - 1; i >= 0; --i)
        if (TImgPolygon* p = Clicked(Doc.ShapeAt(i))) return p;
    return nullptr;
}

TImgPolygon* SelectedPolygon(const TImageDraw& Doc) {
    if (Doc.ObjectSelectedCount() != 1) return nullptr;
    auto* p = dynamic_cast<TImgPolygon*>(Doc.FCurrentShape);
    return p && p->Selected() ? p : nullptr;
}

void PolygonAddPoint(TImageDraw& Doc, int X, int Y) {
    TImgPolygon* p = PolygonBeingClicked(Doc);
    if (!p) return;
    // Built before AddNewPoint so that it records the polygon's area without the new vertex.
    TShapeRedraw redraw(Doc, {p});
    p->AddNewPoint(X, Y);
    p->SetPointMoved(QPoint(X, Y));
    p->SetChanged2(true);
    redraw.Finish();
}

void PolygonPointerAt(TImageDraw& Doc, int X, int Y) {
    TImgPolygon* p = PolygonBeingClicked(Doc);
    if (!p || p->PointsCount() == 0) return;
    const QPoint last = p->Point(p->PointsCount() - 1);
    if (Doc.FPressSht) {
        // Shift snaps to the longer axis: from last vertex (10,10) to pointer (13,30), |20| >=
        // |3|, so X becomes 10 and the band runs vertically.
        if (std::abs(Y - last.y()) >= std::abs(X - last.x())) X = last.x();
        else Y = last.y();
    }
    // An unchanged band end needs no redraw.
    if (p->HasPointMoved() && p->PointMoved() == QPoint(X, Y)) return;
    TShapeRedraw redraw(Doc, {p});
    p->SetPointMoved(QPoint(X, Y));
    redraw.Finish();
}

bool PolygonFinish(TImageDraw& Doc) {
    TImgPolygon* p = PolygonBeingClicked(Doc);
    if (!p) return false;
    Doc.ShapeList().SetCurrentShapeId(p->Id());
    // True asks for the figure to be dropped: 2 vertices give 2 < 3.
    Doc.CreateShapeOver(p->PointsCount() < PolygonMinPoints);
    return true;
}

bool PolygonDeleteNode(TImageDraw& Doc) {
    TImgPolygon* p = SelectedPolygon(Doc);
    if (!p || p->PointIndex() < 0 || !p->DeleteNodePoint()) return false;
    // After a deletion three or more vertices keep the polygon; two or fewer go through
    // DeleteShapes.
    if (p->PointsCount() > 2) Doc.SetChanged(true);
    else Doc.DeleteShapes(nullptr);
    return true;
}

bool PolygonSetPointAdding(TImageDraw& Doc, bool On) {
    TImgPolygon* p = SelectedPolygon(Doc);
    if (!p || !IsPointByPointPolygon(p->StyleId())) return false;
    p->SetPointAdding(On);
    return true;
}

bool PolygonAddNode(TImageDraw& Doc, int X, int Y) {
    TImgPolygon* p = SelectedPolygon(Doc);
    if (!p || !p->PointAdding() || !p->PtInPath(X, Y)) return false;
    p->AddNodePoint(X, Y);
    p->CalcCenterPoint();
    p->SetPointAdding(false);
    Doc.SetChanged(true);
    return true;
}

} // namespace varnoti
