// Selections, one button per selection style (the style is the tool's
// style id). Not working yet: the plain object routing, with the pointer
// of the style where no object is (Shift adds, Alt subtracts).

#include "app/tools/Tool.h"

#include "app/ToolController.h"
#include "document/ShapeList.h"

namespace varnoti {

namespace {
class TSelectionTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {shSelection}; }
    std::vector<TToolButtonDef> Buttons() const override {
        std::vector<TToolButtonDef> b;
        for (const auto& [name, style] : {std::pair{"sbSelection0", 0}, {"sbSelection1", 1}, {"sbSelection2_2", 2},
                                          {"sbSelection3_2", 3}, {"sbSelection4", 4}, {"sbSelection5", 5},
                                          {"sbSelection7", 7}, {"sbSelection9", 9}, {"sbSelection10", 10}})
            b.push_back({name, "pnlSelection", shSelection, style, style});
        return b;
    }
    TToolPanels PanelsFor(TShapeType) const override { return Panels(0); }
    bool Working(TShapeType) const override { return false; }
    TCursor IdleCursor(const TToolController& C) const override {
        const int sel = C.StyleId();
        const int v = C.PressAlt() ? 2 : C.PressSht() ? 1 : 0;
        if (sel == 2) return crSelectionPolyLasso + v;
        if (sel == 3) return crSelectionLasso + v;
        if (sel == 4) return crSelectionNodeLasso;
        if (sel == 5) return crSelectionWand + v;
        if (sel >= 6 && sel <= 8) return crNoShape;
        return crSelectionCross + v;
    }
};
} // namespace

std::unique_ptr<TTool> NewSelectionTool() { return std::make_unique<TSelectionTool>(); }

} // namespace varnoti
