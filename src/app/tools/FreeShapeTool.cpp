// The pen tool: Bezier paths placed node by node. A click places a node, a
// drag pulls out its tangents; a click on the first node closes the path, a
// right click or a double click ends it. With Alt held over an end of an
// open path the new path continues that one. A selected path is edited
// through its nodes and tangents (the plain object routing), and in node
// insertion mode a click on the path inserts a node there.

#include "app/ImageViewWidget.h"
#include "app/ToolController.h"
#include "app/tools/Tool.h"
#include "document/FreeShapeEdits.h"
#include "document/ImageDraw.h"
#include "objects/ImageFreeShape.h"

namespace varnoti {

namespace {

// Paths with fewer rows than this when drawing ends were only a click.
constexpr int kMinRows = 2;

class TFreeShapeTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {shFreeShape}; }
    std::vector<TToolButtonDef> Buttons() const override {
        return {{"sbShape16", "pnlShape", shFreeShape, -1, 16}};
    }
    TToolPanels PanelsFor(TShapeType) const override {
        return Panels(pWidth | pOpacity | pGradient | pShadowReflect | pPenStyle | pOutline | pFill);
    }
    bool Working(TShapeType) const override { return true; }

    void MouseDown(TToolController& C, const TViewMouse& M) const override {
        TImageDraw* D = C.Document();
        const bool left = M.Button == Qt::LeftButton;
        if (D->FShapeCreating) {
            TImgFreeShape* s = CurrentFreeShape(*D);
            if (!s || !C.RecordPress(M, true)) return;
            const QPoint p = C.PressPoint();
            if (M.Button == Qt::RightButton) {
                s->SetTerminateCreate(true);
            } else if (left) {
                if (s->BezierCount() >= kMinRows && !s->Appending() && s->PtInFirstPoint(p))
                    s->SetFinalPointAdding(true);
                s->AddNewPoint(p.x(), p.y());
                C.Redraw();
            }
            C.PressOn(M, true);
            return;
        }
        if (!C.RecordPress(M)) return;
        const QPoint a = QPoint(M.ViewPos), p = C.PressPoint();
        // Node insertion: a click on the path of the selected one.
        if (TImgFreeShape* cur = CurrentFreeShape(*D); left && cur && cur->Selected() && cur->PointAdding()) {
            if (FreeShapeAddNode(*D, p.x(), p.y())) {
                D->ShapeStateChanged();
                C.Redraw();
                if (D->FUndoDT) D->SaveUndo();
                return;
            }
        }
        bool appending = false;
        for (int i = 0; i < D->FDT->ItemCount() && !appending; ++i)
            if (auto* f = dynamic_cast<TImgFreeShape*>(D->ShapeAt(i)))
                appending = f->AppendFromStartPoint() || f->AppendFromEndPoint();
        appending = appending && C.PressAlt();
        // With one path selected a press beside it only lets it go.
        TImgFreeShape* one = D->ObjectSelectedCount() == 1 ? CurrentFreeShape(*D) : nullptr;
        if (one && one->Selected() && !appending && !C.PressAlt() && !D->LocateShape(a.x(), a.y(), p.x(), p.y())) {
            D->SelectShape(selNone, -1);
            C.Redraw();
            C.PressOn(M, true);
            return;
        }
        if (!appending) FreeShapeClearAppendState(*D);
        C.ObjectPress(M);
        if (D->FShapeCreating) {
            if (TImgFreeShape* s = CurrentFreeShape(*D)) {
                s->SetAppending(appending);
                s->AddNewPoint(p.x(), p.y());
                C.Redraw();
            }
        }
        C.PressOn(M, true);
    }

    void MouseMove(TToolController& C, const TViewMouse&) const override {
        TImageDraw* D = C.Document();
        TImgFreeShape* s = D->FShapeCreating ? CurrentFreeShape(*D) : nullptr;
        const QPoint p = C.LastPoint();
        if (s) {
            if (C.Pressed()) {
                if (p == C.PressPoint()) return;
                s->SetControlPoint(p.x(), p.y());
                s->SetPointMoved(p);
                C.Redraw();
            } else {
                // The rubber band follows the pointer.
                D->DrawShape(p.x(), p.y(), p.x(), p.y());
            }
            C.UpdateCursor();
            return;
        }
        if (C.Pressed()) {
            C.ObjectDrag();
            return;
        }
        if (C.PressAlt()) {
            bool appending = false;
            if (FreeShapeCheckAppendState(*D, appending)) C.Redraw();
        }
        C.UpdateCursor();
    }

    void MouseUp(TToolController& C, const TViewMouse& M) const override {
        TImageDraw* D = C.Document();
        TImgFreeShape* s = D->FShapeCreating ? CurrentFreeShape(*D) : nullptr;
        if (s) {
            if (!s->TerminateCreate() && !s->FinalPointAdding()) {
                // Still collecting nodes.
                C.EndPress(false);
                return;
            }
            D->CreateShapeOver(s->BezierCount() < kMinRows);
            C.Redraw();
            C.EndPress(true);
            return;
        }
        C.ObjectRelease(M);
        C.EndPress(Undo().SaveOnRelease);
    }

    void DblClick(TToolController& C, const TViewMouse&) const override {
        TImageDraw* D = C.Document();
        TImgFreeShape* s = D->FShapeCreating ? CurrentFreeShape(*D) : nullptr;
        if (!s) return;
        D->CreateShapeOver(s->BezierCount() < kMinRows);
        C.Redraw();
        C.EndPress(false);
        if (D->FUndoDT) D->SaveUndo();
    }
};
} // namespace

std::unique_ptr<TTool> NewFreeShapeTool() { return std::make_unique<TFreeShapeTool>(); }

} // namespace varnoti
