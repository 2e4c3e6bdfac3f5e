// The pixel brushes: eraser, pencil, brush and clone stamp. They put the
// document into pixel processing with their brush mode. Not working yet:
// strokes paint nothing.

#include "app/tools/Tool.h"

#include "app/ToolController.h"
#include "document/ImageDraw.h"

namespace varnoti {

namespace {
class TPixelBrushTool : public TPixelTool {
public:
    std::vector<TShapeType> Types() const override { return {shEraser, shPencil, shBrush, shCloneStamp}; }
    std::vector<TToolButtonDef> Buttons() const override {
        return {
            {"sbToolEraser", "pnlTools", shEraser, -1, 3},
            {"sbToolPencil", "pnlTools", shPencil, -1, 6},
            {"sbToolBrush", "pnlTools", shBrush, -1, 7},
            {"sbToolCloneStamp", "pnlTools", shCloneStamp, -1, 10},
        };
    }
    std::vector<TToolPopupPair> PopupPairs() const override {
        return {{"sbToolPencil", "sbToolBrush", "pmToolPencil", "muToolPencil", "muToolBrush"}};
    }
    TToolPanels PanelsFor(TShapeType t) const override {
        switch (t) {
        case shEraser: return Panels(pWidth);
        case shPencil: return Panels(pWidth | pOpacity | pFill);
        case shBrush: return Panels(pOpacity | pFill | pPropBrush);
        default: return Panels(pOpacity | pPropBrush); // clone stamp
        }
    }
    bool Working(TShapeType) const override { return false; }
    void Activate(TToolController& C, TShapeType t) const override {
        TImageDraw* d = C.Document();
        d->SetControlMode(cmProcess);
        d->FProcessMode = t == shEraser ? pbmEraser : t == shPencil ? pbmPencil : t == shBrush ? pbmBrush : pbmStamp;
        d->FProcessX = NoPosition; // no stroke yet
    }
    // The brush outline is the pointer: the colour under it is not shown.
    bool ShowsColorUnderPointer(TShapeType t) const override { return t != shBrush; }
    void MouseMove(TToolController& C, const TViewMouse&) const override { C.SetViewCursor(crPencil); }
};
} // namespace

std::unique_ptr<TTool> NewPixelBrushTool() { return std::make_unique<TPixelBrushTool>(); }

} // namespace varnoti
