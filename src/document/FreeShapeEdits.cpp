/*
 * Carries out node edits, mode changes, node insertion and end joining on free-shape objects of a
 * TImageDraw, each acting on the current object given by CurrentFreeShape. Edits that move points
 * end in Settle, which recomputes the box, centre and point ratios and marks both the object and
 * the document changed. Joining takes two calls in order: FreeShapeCheckAppendState marks an end
 * of an open path under the last pointer position, then FreeShapeAppendCreated merges a newly
 * drawn path into the marked one and clears every mark.
 */
#include "document/FreeShapeEdits.h"

#include "document/ImageDraw.h"
#include "document/ShapeList.h"
#include "objects/ImageFreeShape.h"
#include "tables/KrDataTable.h"

namespace varnoti {

namespace {
// The box, centre and ratios follow the points after an edit.
void Settle(TImageDraw& D, TImgFreeShape& S) {
    S.CalcRect();
    S.CalcCenterPoint();
    S.CalcPointsRatio();
    // Two flags are set: SetChanged2 marks the object and SetChanged marks the document.
    S.SetChanged2(true);
    D.SetChanged(true);
}

template <class Fn>
void ForEachFreeShape(TImageDraw& D, Fn&& F) {
    // Walks the table from the last item down to index 0, skipping items that are not free shapes,
    // so callers that keep the first match take the highest index.
    for (int i = D.FDT->ItemCount() - 1; i >= 0; --i)
        if (auto* s = dynamic_cast<TImgFreeShape*>(D.ShapeAt(i))) F(*s);
}
} // namespace

TImgFreeShape* CurrentFreeShape(const TImageDraw& D) { return dynamic_cast<TImgFreeShape*>(D.FCurrentShape); }

bool FreeShapeDeleteNode(TImageDraw& D) {
    TImgFreeShape* s = CurrentFreeShape(D);
    // Answers false, changing nothing, when there is no current free shape or none of its nodes is
    // selected.
    if (!s || s->SelectPointCount() == 0) return false;
    s->DeleteSelectPoints();
    if (s->BezierCount() > 0) {
        Settle(D, *s);
    } else {
        // No segments are left, so the current shape is deleted instead of settling an empty path.
        D.DeleteShapes(nullptr);
    }
    return true;
}

bool FreeShapeSetCommonTangent(TImageDraw& D, bool Value) {
    TImgFreeShape* s = CurrentFreeShape(D);
    if (!s || !s->SetCommonTangent(Value)) return false;
    // Only the flags are set: this edit does not recompute the box, centre or ratios.
    s->SetChanged2(true);
    D.SetChanged(true);
    return true;
}

bool FreeShapeHideTangent(TImageDraw& D) {
    TImgFreeShape* s = CurrentFreeShape(D);
    if (!s || !s->HideTangent()) return false;
    Settle(D, *s);
    return true;
}

void FreeShapeCloseShape(TImageDraw& D) {
    TImgFreeShape* s = CurrentFreeShape(D);
    if (!s) return;
    s->CloseShape();
    Settle(D, *s);
}

void FreeShapeBreakNode(TImageDraw& D) {
    TImgFreeShape* s = CurrentFreeShape(D);
    if (!s) return;
    s->BreakNode();
    Settle(D, *s);
}

bool FreeShapeSetControlMode(TImageDraw& D, int Mode) {
    TImgFreeShape* s = CurrentFreeShape(D);
    // Only modes 1, 2 and 4 are accepted, and only when they differ from the current mode.
    if (!s || s->ControlMode() == Mode || !(Mode == 1 || Mode == 2 || Mode == 4)) return false;
    s->SetPointAdding(false);
    // The old mode is tested before SetControlMode: leaving mode 1 bakes the angle into the
    // points, resets it to 0 and recomputes box, centre and ratios.
    if (s->ControlMode() == 1) {
        s->RotateToCurrent();
        s->SetAngle(0);
        s->SetChanged2(true);
        s->CalcRect();
        s->CalcCenterPoint();
        s->CalcPointsRatio();
    }
    s->SetControlMode(Mode);
    s->SetChanged2(true);
    D.SetChanged(true);
    return true;
}

void FreeShapeSetPointAdding(TImageDraw& D, bool On) {
    if (TImgFreeShape* s = CurrentFreeShape(D)) s->SetPointAdding(On);
}

bool FreeShapeAddNodeCursor(TImageDraw& D, int X, int Y, TCursor& Cursor) {
    // A cursor is given only with exactly one object selected, and only when it is the current
    // free shape with insertion on; otherwise Cursor is left as it was.
    if (D.FSelectedIds->ItemCount() != 1) return false;
    TImgFreeShape* s = CurrentFreeShape(D);
    if (!s || !s->Selected() || !s->PointAdding()) return false;
    Cursor = s->PtInPath(X, Y) ? crFreeShapeAddNodeP : crFreeShapeAddNode;
    return true;
}

bool FreeShapeAddNode(TImageDraw& D, int X, int Y) {
    TImgFreeShape* s = CurrentFreeShape(D);
    if (!s || !s->PtInPath(X, Y) || !s->AddNodePoint()) return false;
    // Insertion switches off after each inserted node.
    s->SetPointAdding(false);
    Settle(D, *s);
    return true;
}

bool FreeShapeCheckAppendState(TImageDraw& D, bool& bAppending) {
    const QPoint p(D.FMovedX, D.FMovedY);
    bool changed = false;
    ForEachFreeShape(D, [&](TImgFreeShape& s) {
        // Fixed, closed, hidden and still-drawing paths get no marks, and once one mark has
        // changed the remaining shapes are skipped. bAppending is written only when a mark
        // changes.
        if (changed || s.Fixed() || s.Closed() || s.Hided() || s.Creating()) return;
        const bool onFirst = s.PtInFirstPoint(p);
        if (onFirst && !s.AppendFromStartPoint()) {
            s.SetAppendFromStartPoint(true);
            bAppending = true;
            changed = true;
        } else if (!onFirst && s.AppendFromStartPoint()) {
            s.SetAppendFromStartPoint(false);
            bAppending = false;
            changed = true;
        }
        // A change at the start point ends this shape's turn, so its end mark is left for a later
        // call.
        if (changed) return;
        const bool onLast = s.PtInLastPoint(p);
        if (onLast && !s.AppendFromEndPoint()) {
            s.SetAppendFromEndPoint(true);
            bAppending = true;
            changed = true;
        } else if (!onLast && s.AppendFromEndPoint()) {
            s.SetAppendFromEndPoint(false);
            bAppending = false;
            changed = true;
        }
    });
    return changed;
}

void FreeShapeClearAppendState(TImageDraw& D) {
    ForEachFreeShape(D, [](TImgFreeShape& s) {
        s.SetAppendFromStartPoint(false);
        s.SetAppendFromEndPoint(false);
    });
}

TImgShape* FreeShapeAppendCreated(TImageDraw& D, TImgShape* S) {
    auto* created = dynamic_cast<TImgFreeShape*>(S);
    if (!created) return S;
    TImgFreeShape* target = nullptr;
    ForEachFreeShape(D, [&](TImgFreeShape& s) {
        // The join target is the first open, marked path other than the new one, in the walk's
        // highest-index-first order.
        if (!target && &s != created && !s.Closed() && (s.AppendFromStartPoint() || s.AppendFromEndPoint()))
            target = &s;
    });
    created->SetAppending(false);
    if (!target) return S;
    // An empty new path is not joined; the marks are still cleared and the path is returned
    // unchanged.
    if (created->BezierCount() == 0) {
        FreeShapeClearAppendState(D);
        return S;
    }
    target->AppendShape(*created);
    FreeShapeClearAppendState(D);
    // After joining, the new path is removed and the target becomes the current shape, typed as a
    // free shape.
    D.ShapeList().DeleteShape(created->Id());
    D.SetCurrentShapeId(target->Id());
    D.FObjectType = shFreeShape;
    return target;
}

} // namespace varnoti
