// Polygons. Not working yet: drawn like a box by the plain object routing.

#include "app/tools/Tool.h"

namespace varnoti {

namespace {
class TPolygonTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {shPolygon}; }
    std::vector<TToolButtonDef> Buttons() const override { return {{"sbShape10", "pnlShape", shPolygon, -1, 10}}; }
    TToolPanels PanelsFor(TShapeType) const override {
        return Panels(pWidth | pOpacity | pGradient | pShadowReflect | pPenStyle | pOutline | pFill);
    }
    bool Working(TShapeType) const override { return false; }
};
} // namespace

std::unique_ptr<TTool> NewPolygonTool() { return std::make_unique<TPolygonTool>(); }

} // namespace varnoti
