// The zoom tool: a left click zooms in one step, another button out, the
// view centred on the clicked point; one zoom per 300 ms.

#include "app/tools/Tool.h"

#include "app/ToolController.h"
#include "document/ShapeList.h"

namespace varnoti {

namespace {
class TZoomTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {shZoom}; }
    std::vector<TToolButtonDef> Buttons() const override { return {{"sbToolZoom", "pnlTools", shZoom, -1, 2}}; }
    TToolPanels PanelsFor(TShapeType) const override { return Panels(0); }
    bool Working(TShapeType) const override { return true; }
    // Nothing happens on the press; the release zooms.
    void MouseDown(TToolController&, const TViewMouse&) const override {}
    void MouseMove(TToolController& C, const TViewMouse&) const override { C.SetViewCursor(crZoom); }
    void MouseUp(TToolController& C, const TViewMouse& M) const override { C.ZoomClick(M); }
};
} // namespace

std::unique_ptr<TTool> NewZoomTool() { return std::make_unique<TZoomTool>(); }

} // namespace varnoti
