// No drawing tool: shNone while several objects are selected (they move
// together) and shSmall while a picture object is. Presses select and move
// objects; nothing new is created.

#include "app/tools/Tool.h"

namespace varnoti {

namespace {
class TPickTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {shNone, shSmall}; }
    TToolPanels PanelsFor(TShapeType t) const override {
        return t == shSmall ? Panels(pOpacity | pShadowReflect) : Panels(0);
    }
    bool Working(TShapeType t) const override { return t == shNone; }
    bool KeepsTextEdit(TShapeType t) const override { return t == shNone; }
    bool StartsObjects(TShapeType) const override { return false; }
};
} // namespace

std::unique_ptr<TTool> NewPickTool() { return std::make_unique<TPickTool>(); }

} // namespace varnoti
