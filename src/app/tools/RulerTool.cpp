// The ruler: a drag draws the measuring segment anew; a press on the ruler
// itself (an end or its body) drags that part instead. The status bar shows
// its length and angle. Like guides, it takes no undo step.

#include "app/tools/Tool.h"

#include "app/ImageViewWidget.h"
#include "app/ToolController.h"
#include "document/ImageDraw.h"
#include "document/ShapeList.h"

namespace varnoti {

namespace {
class TRulerTool : public TPixelTool {
public:
    std::vector<TShapeType> Types() const override { return {shRuler}; }
    std::vector<TToolButtonDef> Buttons() const override { return {{"sbToolRuler", "pnlTools", shRuler, -1, 9}}; }
    TToolPanels PanelsFor(TShapeType) const override { return Panels(0); }
    bool Working(TShapeType) const override { return true; }
    TToolUndo Undo() const override { return {false, {}}; }
    bool StartsObjects(TShapeType) const override { return false; }
    // The move pointer over the ruler, else the cross.
    TCursor Cursor(const TToolController& C) const override {
        const QPoint a = C.LastViewPoint(), p = C.LastPoint();
        const TCursor c = C.Document()->GetShapeCursor(a.x(), a.y(), p.x(), p.y());
        return c == crSelectionMove ? crSelectionMove : crSelectionCross;
    }
    void MouseDown(TToolController& C, const TViewMouse& M) const override {
        if (!C.RecordPress(M)) return;
        if (!C.GuideOrRulerPress(M, false) && M.Button == Qt::LeftButton) C.StartRuler();
        C.PressOn(M, true);
    }
    void MouseMove(TToolController& C, const TViewMouse&) const override {
        if (C.Pressed()) C.GuideOrRulerDrag();
        else C.UpdateCursor();
    }
    void MouseUp(TToolController& C, const TViewMouse&) const override { C.EndPress(false); }
};
} // namespace

std::unique_ptr<TTool> NewRulerTool() { return std::make_unique<TRulerTool>(); }

} // namespace varnoti
