// Free shapes (Bezier paths). Not working yet: the plain object routing.

#include "app/tools/Tool.h"

namespace varnoti {

namespace {
class TFreeShapeTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {shFreeShape}; }
    std::vector<TToolButtonDef> Buttons() const override {
        return {{"sbShape16", "pnlShape", shFreeShape, -1, 16}};
    }
    TToolPanels PanelsFor(TShapeType) const override {
        return Panels(pWidth | pOpacity | pGradient | pShadowReflect | pPenStyle | pOutline | pFill);
    }
    bool Working(TShapeType) const override { return false; }
};
} // namespace

std::unique_ptr<TTool> NewFreeShapeTool() { return std::make_unique<TFreeShapeTool>(); }

} // namespace varnoti
