// The pixel brushes: eraser, pencil, brush and clone stamp. A left press
// starts a stroke on the background, moves with the button held continue
// it, the release ends it (one undo step). Pencil and eraser put the
// square's top-left corner on the pointer; brush and stamp centre their
// dab on it. Alt+click with the clone stamp takes the clone source.

#include "app/tools/Tool.h"

#include "app/BrushToolPanel.h"
#include "app/Global.h"
#include "app/ImageViewWidget.h"
#include "app/Language.h"
#include "app/ToolController.h"
#include "document/ImageDraw.h"
#include "document/RasterTools.h"
#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

#include <QMessageBox>

#include <algorithm>

namespace varnoti {

namespace {

// Language text (section 1) telling that the clone stamp has no source yet.
constexpr int kTextNoCloneSource = 254;
constexpr int kFlowCell = 40;

const TRow* PresetRow(const TImageDraw& D, TShapeType T) {
    if (!D.FPropDT || T < 0 || T >= D.FPropDT->ItemCount()) return nullptr;
    return D.FPropDT->Items(T);
}

TProcessBitmapMode ModeOf(TShapeType T) {
    switch (T) {
    case shEraser: return pbmEraser;
    case shPencil: return pbmPencil;
    case shBrush: return pbmBrush;
    default: return pbmStamp;
    }
}

bool Centred(TShapeType T) { return T == shBrush || T == shCloneStamp; }

// The point the document gets: brush and stamp dabs are centred on the
// pointer.
QPoint DabPoint(const TImageDraw& D, TShapeType T, QPoint P) {
    const int half = Centred(T) ? D.FProcessWidth / 2 : 0;
    return P - QPoint(half, half);
}

void ShowNoCloneSource(TToolController& C) {
    QString text = LangText(1, kTextNoCloneSource);
    if (text.isEmpty()) text = QStringLiteral("Hold Alt and click the picture to choose where the clone stamp copies from.");
    // Not modal: the pointer routing goes on; the box closes itself.
    auto* box = new QMessageBox(QMessageBox::Information, ProductTitle, text, QMessageBox::Ok, C.View()->window());
    box->setObjectName(QStringLiteral("msgNoCloneSource"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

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
    bool Working(TShapeType) const override { return true; }
    TCursor Cursor(const TToolController&) const override { return crPencil; }

    void Activate(TToolController& C, TShapeType t) const override {
        TImageDraw* d = C.Document();
        // A selection or crop frame would only be in the way of the brush.
        if (d->DeleteSelectionCropShape(true)) {
            if (d->FUndoDT) d->SaveUndo();
            d->Draw();
        }
        d->SetControlMode(cmProcess);
        d->FProcessMode = ModeOf(t);
        if (const TRow* r = PresetRow(*d, t)) {
            d->FProcessWidth = std::clamp(RowInt(*r, ObjCell::OutWidth, d->FProcessWidth), 1, kMaxProcessWidth);
            if (Centred(t)) d->FProcessBrushFlow = std::clamp(RowInt(*r, kFlowCell, 100), 0, 100);
        }
        d->FBrushDT = BrushCatalogue();
        d->ForgetStroke(); // no stroke yet
    }

    void MouseDown(TToolController& C, const TViewMouse& M) const override {
        const TShapeType t = C.Tool();
        TImageDraw* d = C.Document();
        const bool alt = C.PressAlt() || (M.Modifiers & Qt::AltModifier);
        if (t == shCloneStamp && !alt && !d->CloneSourceExists()) {
            ShowNoCloneSource(C);
            return;
        }
        if (!C.RecordPress(M)) return;
        C.PressOn(M, true);
        if (M.Button != Qt::LeftButton) return;
        d->FPressSht = C.PressSht() || (M.Modifiers & Qt::ShiftModifier);
        const QPoint p = C.PressPoint();
        if (t == shCloneStamp && alt) {
            d->SetCloneSource(p.x(), p.y());
            d->RepaintControlLayer();
            return;
        }
        const TRow* r = PresetRow(*d, t);
        const int opacity = r ? RowInt(*r, ObjCell::Opacity, 255) : 255;
        const TColor colour = r ? static_cast<TColor>(RowInt(*r, ObjCell::FillColor, clBlack)) : clBlack;
        const int style = Centred(t) ? BrushIndex() : -1;
        const QPoint q = DabPoint(*d, t, p);
        d->ProcessBitmapBegin(q.x(), q.y(), opacity, colour, style);
        d->ProcessBitmap(false, q.x(), q.y());
    }

    void MouseMove(TToolController& C, const TViewMouse& M) const override {
        C.View()->setCursor(Qt::BlankCursor); // the brush outline is the pointer
        TImageDraw* d = C.Document();
        const TShapeType t = C.Tool();
        d->FPressSht = C.PressSht() || (M.Modifiers & Qt::ShiftModifier);
        const QPoint q = DabPoint(*d, t, C.LastPoint());
        // While Alt is held the clone stamp only shows where it would pick.
        const bool picking = t == shCloneStamp && (C.PressAlt() || (M.Modifiers & Qt::AltModifier));
        const bool saved = d->FLeftMouseDown;
        if (picking || !C.Pressed()) d->FLeftMouseDown = false;
        d->ProcessBitmap(true, q.x(), q.y());
        d->FLeftMouseDown = saved;
    }

    void MouseUp(TToolController& C, const TViewMouse&) const override {
        C.Document()->ProcessBitmapEnd();
        C.EndPress(Undo().SaveOnRelease);
    }
};

} // namespace

std::unique_ptr<TTool> NewPixelBrushTool() { return std::make_unique<TPixelBrushTool>(); }

} // namespace varnoti
