// The gradient fill: a left press sets the gradient's start, a drag shows
// the line from the start to the pointer on the control layer, and the
// release fills with the chosen gradient of the catalogue in the chosen
// shape (pnlPropGradient), over the selected pixels when there is a
// selection. The fill is one undo step of its own; a release where the
// press was changes nothing.

#include "app/tools/Tool.h"

#include "app/GradientCatalogue.h"
#include "app/GradientToolPanel.h"
#include "app/ImageViewWidget.h"
#include "app/ToolController.h"
#include "document/ImageDraw.h"
#include "document/ShapeList.h"

namespace varnoti {

namespace {
class TGradientTool : public TPixelTool {
public:
    std::vector<TShapeType> Types() const override { return {shGradientFill}; }
    std::vector<TToolButtonDef> Buttons() const override {
        return {{"sbSelection6", "pnlTools", shGradientFill, -1, 11}};
    }
    TToolPanels PanelsFor(TShapeType) const override { return Panels(pOpacity | pPropGradient); }
    bool Working(TShapeType) const override { return true; }
    TCursor Cursor(const TToolController&) const override { return crSelectionCross; }

    void MouseDown(TToolController& C, const TViewMouse& M) const override {
        if (!C.RecordPress(M)) return;
        C.PressOn(M, true);
        if (M.Button != Qt::LeftButton) return;
        TImageDraw* d = C.Document();
        const QPoint p = C.PressPoint();
        d->FGradientStartX = p.x();
        d->FGradientStartY = p.y();
        d->FMovedX = p.x();
        d->FMovedY = p.y();
    }
    void MouseMove(TToolController& C, const TViewMouse&) const override {
        C.SetViewCursor(crSelectionCross);
        // The line from the start follows the pointer.
        if (C.Pressed() && C.Document()->FGradientStartX != NoPosition) C.Document()->RepaintControlLayer();
    }
    void MouseUp(TToolController& C, const TViewMouse& M) const override {
        TImageDraw* d = C.Document();
        if (C.Pressed() && d->FGradientStartX != NoPosition) {
            const QPoint end = C.View()->ViewToImage(M.ViewPos);
            d->FMovedX = end.x();
            d->FMovedY = end.y();
            if (const TGradientCatalogue* g = WindowGradientCatalogue()) {
                const TGradientColorStops stops = GradientToolStops(*g, d);
                const QRect changed = d->GradientDo(g->Mode(), stops.Colors, stops.Positions);
                if (!changed.isEmpty()) d->Draw(changed);
            }
        }
        d->FGradientStartX = NoPosition;
        d->FGradientStartY = NoPosition;
        d->RepaintControlLayer();
        C.EndPress(false);
    }
};
} // namespace

std::unique_ptr<TTool> NewGradientTool() { return std::make_unique<TGradientTool>(); }

} // namespace varnoti
