// The fill bucket. Not working yet: a click fills nothing.

#include "app/tools/Tool.h"

#include "app/ToolController.h"
#include "document/ShapeList.h"

namespace varnoti {

namespace {
class TFillTool : public TPixelTool {
public:
    std::vector<TShapeType> Types() const override { return {shFill}; }
    std::vector<TToolButtonDef> Buttons() const override { return {{"sbToolFill", "pnlTools", shFill, -1, 4}}; }
    TToolPanels PanelsFor(TShapeType) const override { return Panels(pFill | pPropFill); }
    bool Working(TShapeType) const override { return false; }
    void MouseMove(TToolController& C, const TViewMouse&) const override { C.SetViewCursor(crFill); }
};
} // namespace

std::unique_ptr<TTool> NewFillTool() { return std::make_unique<TFillTool>(); }

} // namespace varnoti
