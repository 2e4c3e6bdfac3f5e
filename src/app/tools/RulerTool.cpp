// The ruler. Not working yet: presses create nothing; the cross pointer.

#include "app/tools/Tool.h"

#include "document/ShapeList.h"

namespace varnoti {

namespace {
class TRulerTool : public TPixelTool {
public:
    std::vector<TShapeType> Types() const override { return {shRuler}; }
    std::vector<TToolButtonDef> Buttons() const override { return {{"sbToolRuler", "pnlTools", shRuler, -1, 9}}; }
    TToolPanels PanelsFor(TShapeType) const override { return Panels(0); }
    bool Working(TShapeType) const override { return false; }
    TCursor Cursor(const TToolController&) const override { return crSelectionCross; }
};
} // namespace

std::unique_ptr<TTool> NewRulerTool() { return std::make_unique<TRulerTool>(); }

} // namespace varnoti
