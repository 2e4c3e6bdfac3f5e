// The crop frame: dragged out like a box (with the document's crop ratio),
// moved and sized by its handles; Enter or a double click crops to it.

#include "app/tools/Tool.h"

#include "app/CanvasCommands.h"
#include "app/ToolController.h"
#include "document/ImageDraw.h"
#include "document/ShapeList.h"

namespace varnoti {

namespace {
class TCropTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {shCrop}; }
    std::vector<TToolButtonDef> Buttons() const override { return {{"sbToolCrop", "pnlTools", shCrop, -1, 1}}; }
    TToolPanels PanelsFor(TShapeType) const override { return Panels(0); }
    bool Working(TShapeType) const override { return true; }
    TCursor IdleCursor(const TToolController&) const override { return crSelectionCross; }
    void DblClick(TToolController& C, const TViewMouse&) const override {
        if (TImageDraw* d = C.Document(); d && d->CropExists() && !d->FShapeCreating) CropCommand(*d);
    }
    bool FinishCreating(TToolController& C) const override {
        TImageDraw* d = C.Document();
        if (!d || !d->CropExists() || d->FShapeCreating) return false;
        return CropCommand(*d);
    }
};
} // namespace

std::unique_ptr<TTool> NewCropTool() { return std::make_unique<TCropTool>(); }

} // namespace varnoti
