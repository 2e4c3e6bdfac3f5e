// The gradient fill. Not working yet: a drag applies nothing; the cross
// pointer.

#include "app/tools/Tool.h"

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
    bool Working(TShapeType) const override { return false; }
    TCursor Cursor(const TToolController&) const override { return crSelectionCross; }
};
} // namespace

std::unique_ptr<TTool> NewGradientTool() { return std::make_unique<TGradientTool>(); }

} // namespace varnoti
