// The pencil stroke tool: a polyline recorded along the pointer's path
// (the stroke's own steps live in document/LineShapeSteps).

#include "app/tools/Tool.h"

#include "document/ShapeList.h"

namespace varnoti {

namespace {
class TPencilStrokeTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {shLines}; }
    std::vector<TToolButtonDef> Buttons() const override { return {{"sbShape4", "pnlShape", shLines, -1, 4}}; }
    TToolPanels PanelsFor(TShapeType) const override {
        return Panels(pWidth | pOpacity | pShadowReflect | pOutline | pPropPencil);
    }
    bool Working(TShapeType) const override { return true; }
    TCursor IdleCursor(const TToolController&) const override { return crPencil; }
};
} // namespace

std::unique_ptr<TTool> NewPencilStrokeTool() { return std::make_unique<TPencilStrokeTool>(); }

} // namespace varnoti
