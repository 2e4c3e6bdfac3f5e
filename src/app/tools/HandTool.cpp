// The hand tool: drags the view by the pointer's travel. It changes
// nothing in the document, so a press leaves no undo step.

#include "app/tools/Tool.h"

#include "app/ToolController.h"
#include "document/ShapeList.h"

namespace varnoti {

namespace {
class THandTool : public TPixelTool {
public:
    std::vector<TShapeType> Types() const override { return {shHand}; }
    std::vector<TToolButtonDef> Buttons() const override { return {{"sbToolHand", "pnlTools", shHand, -1, 8}}; }
    std::vector<TToolPopupPair> PopupPairs() const override {
        return {{"sbToolHand", "sbToolRuler", "pmToolHand", "muToolHand", "muToolRuler"}};
    }
    TToolPanels PanelsFor(TShapeType) const override { return Panels(0); }
    bool Working(TShapeType) const override { return true; }
    TToolUndo Undo() const override { return {false, {}}; }
    bool ShowsColorUnderPointer(TShapeType) const override { return false; }
    void MouseDown(TToolController& C, const TViewMouse& M) const override {
        if (!C.RecordPress(M)) return;
        // The view itself moves: no edge scrolling.
        C.PressOn(M, false);
    }
    void MouseMove(TToolController& C, const TViewMouse& M) const override {
        C.SetViewCursor(crHand);
        C.HandMove(M);
    }
    void MouseUp(TToolController& C, const TViewMouse&) const override { C.EndPress(Undo().SaveOnRelease); }
};
} // namespace

std::unique_ptr<TTool> NewHandTool() { return std::make_unique<THandTool>(); }

} // namespace varnoti
