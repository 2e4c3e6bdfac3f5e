// Texts and callouts: drawn like boxes, then typed into at once (the
// in-place editing is TTextEditing's).

#include "app/tools/Tool.h"

namespace varnoti {

namespace {
class TTextTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {shText, shCallout}; }
    std::vector<TToolButtonDef> Buttons() const override {
        return {{"sbShape8", "pnlShape", shText, -1, 8}, {"sbShape13", "pnlShape", shCallout, -1, 13}};
    }
    TToolPanels PanelsFor(TShapeType) const override {
        return Panels(pWidth | pOpacity | pGradient | pShadowReflect | pPenStyle | pOutline | pFill);
    }
    bool Working(TShapeType) const override { return true; }
    bool TypesText() const override { return true; }
    bool KeepsTextEdit(TShapeType) const override { return true; }
};
} // namespace

std::unique_ptr<TTool> NewTextTool() { return std::make_unique<TTextTool>(); }

} // namespace varnoti
