// The fill bucket: a left click fills the region of like colours around the
// point with the tool's fill colour, with the tolerance of the fill panel.
// The fill is one undo step of its own (the release adds none).

#include "app/tools/Tool.h"

#include "app/FillToolPanel.h"
#include "app/ImageViewWidget.h"
#include "app/ToolController.h"
#include "document/ImageDraw.h"
#include "document/ShapeList.h"
#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

namespace varnoti {

namespace {

// The fill colour the fill tool's default row holds (the fill colour button
// writes it there while the tool is current).
TColor FillToolColor(const TImageDraw& D) {
    if (!D.FPropDT || shFill >= D.FPropDT->ItemCount()) return clBlack;
    return static_cast<TColor>(RowInt(*D.FPropDT->Items(shFill), ObjCell::FillColor));
}

class TFillTool : public TPixelTool {
public:
    std::vector<TShapeType> Types() const override { return {shFill}; }
    std::vector<TToolButtonDef> Buttons() const override { return {{"sbToolFill", "pnlTools", shFill, -1, 4}}; }
    TToolPanels PanelsFor(TShapeType) const override { return Panels(pFill | pPropFill); }
    bool Working(TShapeType) const override { return true; }
    TCursor Cursor(const TToolController&) const override { return crFill; }
    void Activate(TToolController& C, TShapeType Tool) const override {
        TTool::Activate(C, Tool);
        // A crop frame would only be in the way of the fill.
        TImageDraw* d = C.Document();
        if (d->DeleteCropShape()) {
            if (d->FUndoDT) d->SaveUndo();
            d->Draw();
        }
    }
    void MouseDown(TToolController& C, const TViewMouse& M) const override {
        if (!C.RecordPress(M)) return;
        C.PressOn(M, true);
        if (M.Button != Qt::LeftButton) return;
        TImageDraw* d = C.Document();
        d->FFillTolerance = ConfigFillTolerance();
        const QPoint p = C.PressPoint();
        const QRect changed = d->Fill(p.x(), p.y(), FillToolColor(*d));
        if (!changed.isEmpty()) d->Draw(changed);
    }
    void MouseMove(TToolController& C, const TViewMouse&) const override { C.SetViewCursor(crFill); }
    void MouseUp(TToolController& C, const TViewMouse&) const override { C.EndPress(Undo().SaveOnRelease); }
};

} // namespace

std::unique_ptr<TTool> NewFillTool() { return std::make_unique<TFillTool>(); }

} // namespace varnoti
