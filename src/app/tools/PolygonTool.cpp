// Polygons. The regular figures, stars and the diamond are drawn with one
// drag like a box; the free polygon and the open polyline (styles 0 and 5)
// are clicked together vertex by vertex and ended by a double click, Enter
// or the right button. A selected free figure takes inserted vertices in
// insertion mode (the polygon panel's button).

#include "app/tools/Tool.h"

#include "app/ImageViewWidget.h"
#include "app/ToolController.h"
#include "document/ImageDraw.h"
#include "document/PolygonSteps.h"
#include "document/ShapeList.h"
#include "objects/ImagePolygon.h"

namespace varnoti {

namespace {
class TPolygonTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {shPolygon}; }
    std::vector<TToolButtonDef> Buttons() const override { return {{"sbShape10", "pnlShape", shPolygon, -1, 10}}; }
    TToolPanels PanelsFor(TShapeType) const override {
        return Panels(pWidth | pOpacity | pGradient | pShadowReflect | pPenStyle | pOutline | pFill);
    }
    bool Working(TShapeType) const override { return true; }

    // While one free figure is selected a press elsewhere only deselects
    // it (its vertices are being edited), it starts no new polygon.
    bool StartsObjects(TShapeType) const override { return !FEditingOne; }

    TCursor Cursor(const TToolController& C) const override {
        TImageDraw* d = C.Document();
        if (TImgPolygon* p = d ? SelectedPolygon(*d) : nullptr; p && p->PointAdding()) {
            const QPoint at = C.LastPoint();
            return p->PtInPath(at.x(), at.y()) ? crFreeShapeAddNodeP : crFreeShapeAddNode;
        }
        return TTool::Cursor(C);
    }

    void MouseDown(TToolController& C, const TViewMouse& M) const override {
        TImageDraw& d = *C.Document();
        if (PolygonBeingClicked(d)) {
            if (!C.RecordPress(M, true)) return;
            if (M.Button == Qt::RightButton) {
                End(C);
                return;
            }
            if (M.Button == Qt::LeftButton) {
                const QPoint p = C.PressPoint();
                PolygonAddPoint(d, p.x(), p.y());
            }
            C.PressOn(M, true);
            return;
        }
        if (!C.RecordPress(M)) return;
        if (M.Button == Qt::LeftButton && PolygonAddNode(d, C.PressPoint().x(), C.PressPoint().y())) {
            C.Redraw();
            d.SaveUndo();
            if (C.OnToolChanged) C.OnToolChanged(); // the insertion button goes up
            return;
        }
        const TImgPolygon* one = SelectedPolygon(d);
        FEditingOne = one && IsPointByPointPolygon(one->StyleId());
        if (d.GetControlMode() == cmObject) C.ObjectPress(M);
        FEditingOne = false;
        // A new free figure starts with its first vertex at the press.
        if (PolygonBeingClicked(d)) PolygonAddPoint(d, C.PressPoint().x(), C.PressPoint().y());
        C.PressOn(M, true);
    }

    void MouseMove(TToolController& C, const TViewMouse& M) const override {
        TImageDraw& d = *C.Document();
        if (PolygonBeingClicked(d) && !C.Pressed()) {
            PolygonPointerAt(d, C.LastPoint().x(), C.LastPoint().y());
            C.UpdateCursor();
            return;
        }
        TTool::MouseMove(C, M);
    }

    void MouseUp(TToolController& C, const TViewMouse& M) const override {
        // A free figure stays in the making across presses.
        if (PolygonBeingClicked(*C.Document())) {
            C.EndPress(false);
            return;
        }
        TTool::MouseUp(C, M);
    }

    void DblClick(TToolController& C, const TViewMouse&) const override { End(C); }
    bool FinishCreating(TToolController& C) const override { return End(C); }

private:
    // Ends the figure being clicked together (dropped with fewer than three
    // vertices) and leaves one undo step.
    static bool End(TToolController& C) {
        TImageDraw& d = *C.Document();
        if (!PolygonFinish(d)) return false;
        C.EndPress(false);
        C.Redraw();
        if (d.FUndoDT) d.SaveUndo();
        return true;
    }

    mutable bool FEditingOne = false;
};
} // namespace

std::unique_ptr<TTool> NewPolygonTool() { return std::make_unique<TPolygonTool>(); }

} // namespace varnoti
