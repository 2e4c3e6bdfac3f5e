// Tools that draw vector objects with one drag: arrow, rectangle, line,
// highlight box and ellipse. Everything is the plain object routing.

#include "app/tools/Tool.h"

namespace varnoti {

namespace {
class TObjectShapeTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {shArrow, shRectangle, shLine, shHLRect, shEllipse}; }
    std::vector<TToolButtonDef> Buttons() const override {
        return {
            {"sbShape2", "pnlShape", shArrow, -1, 2},
            {"sbShape3", "pnlShape", shRectangle, -1, 3},
            {"sbShape5", "pnlShape", shLine, -1, 5},
            {"sbShape12", "pnlShape", shHLRect, -1, 12},
            {"sbShape15", "pnlShape", shEllipse, -1, 15},
            {"sbToolHighlight", "pnlTools", shHLRect, -1, 5},
        };
    }
    TToolPanels PanelsFor(TShapeType t) const override {
        const unsigned outlined = pWidth | pOpacity | pGradient | pShadowReflect | pPenStyle | pOutline;
        switch (t) {
        case shArrow: return Panels(outlined | pPropArrow);
        case shLine: return Panels(outlined);
        case shHLRect: return Panels(pOpacity | pFill);
        default: return Panels(outlined | pFill); // rectangle, ellipse
        }
    }
    bool Working(TShapeType) const override { return true; }
};
} // namespace

std::unique_ptr<TTool> NewObjectShapeTool() { return std::make_unique<TObjectShapeTool>(); }

} // namespace varnoti
