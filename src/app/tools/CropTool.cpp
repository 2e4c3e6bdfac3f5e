// The crop frame. Not working yet: the plain object routing, with the
// cross pointer where no object is.

#include "app/tools/Tool.h"

#include "document/ShapeList.h"

namespace varnoti {

namespace {
class TCropTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {shCrop}; }
    std::vector<TToolButtonDef> Buttons() const override { return {{"sbToolCrop", "pnlTools", shCrop, -1, 1}}; }
    TToolPanels PanelsFor(TShapeType) const override { return Panels(0); }
    bool Working(TShapeType) const override { return false; }
    TCursor IdleCursor(const TToolController&) const override { return crSelectionCross; }
};
} // namespace

std::unique_ptr<TTool> NewCropTool() { return std::make_unique<TCropTool>(); }

} // namespace varnoti
