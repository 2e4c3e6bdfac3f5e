// Selections, one button per selection style (the style is the tool's
// style id): frames (rectangle, ellipse, row, column), the lassos (freehand,
// polygon point by point, node lasso), the magic wand and moving the
// selected pixels (style 7). Shift adds to an existing selection, Alt
// subtracts from it.

#include "app/tools/Tool.h"

#include "app/Global.h"
#include "app/ImageViewWidget.h"
#include "app/SelectionCommands.h"
#include "app/ToolController.h"
#include "document/ImageDraw.h"
#include "document/ShapeList.h"
#include "objects/ImageSelection.h"
#include "tables/RowCells.h"

#include <QMenu>
#include <QWidget>

#include <cstdlib>

namespace varnoti {

namespace {

// Polygon lasso and node lasso are built one click at a time. Every handler below checks this to
// keep such a shape open across presses instead of treating each press as a new frame.
bool PointByPoint(int Style) { return Style == selStylePolyLasso || Style == selStyleNodeLasso; }

// One tool serves every selection style. The controller's StyleId picks the behaviour on each
// call, and FOwedUndo carries a pending undo step from MouseDown to the end of the press.
class TSelectionTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {shSelection}; }
    std::vector<TToolButtonDef> Buttons() const override {
        std::vector<TToolButtonDef> b;
        // Each button uses the style number for both its style id and its last field; for example,
        // sbSelection7 gives 7 and 7. Styles 6 and 8 have no button.
        for (const auto& [name, style] : {std::pair{"sbSelection0", 0}, {"sbSelection1", 1}, {"sbSelection2_2", 2},
                                          {"sbSelection3_2", 3}, {"sbSelection4", 4}, {"sbSelection5", 5},
                                          {"sbSelection7", 7}, {"sbSelection9", 9}, {"sbSelection10", 10}})
            b.push_back({name, "pnlSelection", shSelection, style, style});
        return b;
    }
    TToolPanels PanelsFor(TShapeType) const override { return Panels(0); }
    bool Working(TShapeType) const override { return true; }
    bool ShowsColorUnderPointer(TShapeType) const override { return true; }
    // The lassos drawn with the button held follow the pointer's path.
    bool TracesPointer(const TToolController& C) const override {
        return C.StyleId() == selStyleLasso || C.StyleId() == selStyleNodeLasso;
    }

    TCursor Cursor(const TToolController& C) const override {
        TImageDraw* d = C.Document();
        // For the move style, Alt shows the copy cursor. A lifted selection bitmap shows the plain
        // move cursor, and a selection with no bitmap yet shows the cut cursor.
        if (C.StyleId() == selStyleMove) {
            if (C.PressAlt()) return crSelectionMoveCopy;
            return d && d->SelectionBitmapExists() ? crSelectionMove
                   : d && d->SelectionExists()     ? crSelectionMoveCut
                                                   : crSelectionMove;
        }
        // Shift does not count as modifying for the node lasso, matching the way MouseDown
        // computes `modifying`.
        const bool modifies = C.PressAlt() || (C.PressSht() && C.StyleId() != selStyleNodeLasso);
        // While a shape is being made, the idle cursor wins over the hit-test cursor from
        // TTool::Cursor.
        if (d && d->FShapeCreating) return IdleCursor(C);
        if (!modifies) {
            const TCursor c = TTool::Cursor(C);
            // crNoShape means the base cursor found nothing under the pointer, so the style's idle
            // cursor is used instead.
            if (c != crNoShape) return c;
        }
        return IdleCursor(C);
    }
    TCursor IdleCursor(const TToolController& C) const override {
        const int sel = C.StyleId();
        // Offset from the style's base cursor: Alt gives 2, Shift gives 1, neither gives 0. For
        // example, the wand with Shift held returns crSelectionWand + 1.
        const int v = C.PressAlt() ? 2 : C.PressSht() ? 1 : 0;
        if (sel == selStylePolyLasso) return crSelectionPolyLasso + v;
        if (sel == selStyleLasso) return crSelectionLasso + v;
        if (sel == selStyleNodeLasso) return crSelectionNodeLasso;
        if (sel == selStyleWand) return crSelectionWand + v;
        // Styles 6 to 8 have no idle cursor of their own; style 7 (move) is already answered in
        // Cursor.
        if (sel >= 6 && sel <= 8) return crNoShape;
        return crSelectionCross + v;
    }

    void MouseDown(TToolController& C, const TViewMouse& M) const override;
    void MouseMove(TToolController& C, const TViewMouse& M) const override;
    void MouseUp(TToolController& C, const TViewMouse& M) const override;
    void DblClick(TToolController& C, const TViewMouse& M) const override;

private:
    // The flag is cleared before saving so the debt is paid at most once. The undo step is saved
    // only if nothing set FSaveUndoDone since MouseDown reset it.
    void PayOwedUndo(TImageDraw& D) const {
        if (!FOwedUndo) return;
        FOwedUndo = false;
        if (!D.FSaveUndoDone && D.FUndoDT) {
            D.FModified = true;
            D.SaveUndo();
        }
    }
    void Finish(TToolController& C, bool Discard) const {
        TImageDraw& d = *C.Document();
        // Discard drops the half-made selection. Clearing FSelectionExpanding stops the next press
        // from adding to it.
        d.CreateShapeOver(Discard);
        d.FSelectionExpanding = false;
        C.Redraw();
    }
    // Removing a selection or crop frame leaves an undo step to be paid
    // when the press leaves none of its own.
    mutable bool FOwedUndo = false;
};

void TSelectionTool::MouseDown(TToolController& C, const TViewMouse& M) const {
    TImageDraw& d = *C.Document();
    const int style = C.StyleId();
    const bool creating = d.FShapeCreating;
    // The second argument is true only while a point-by-point lasso is already being built.
    if (!C.RecordPress(M, creating && PointByPoint(style))) return;
    const QPoint p = C.PressPoint();
    const bool left = M.Button == Qt::LeftButton;
    TImgSelection* sel = d.Selection();

    // Moving the selected pixels.
    if (style == selStyleMove) {
        // Only a left press with an existing selection prepares the move. Any other press is still
        // recorded so that MouseUp ends it.
        if (sel && left) {
            sel->SetUseMoveSelection(true);
            d.ClickShape(selOne, sel->Id());
            d.SetCurrentShapeId(sel->Id());
            d.MovePrepare();
        }
        C.PressOn(M, true);
        return;
    }
    // A right click beside a node lasso adds a node.
    if (style == selStyleNodeLasso && !left && !creating && sel && sel->StyleId() == selStyleNodeLasso &&
        !sel->Region().Contains(p)) {
        // The node is added and its undo step saved at once. PressOn is never called, so no drag
        // follows.
        sel->AddNodePoint(p.x(), p.y());
        d.SetChanged(true);
        d.SaveUndo();
        C.Redraw();
        return;
    }
    // The lassos built point by point.
    if (creating && PointByPoint(style)) {
        auto* s = dynamic_cast<TImgSelection*>(d.FCurrentShape);
        if (!left) {
            // A non-left click ends the lasso; with fewer than three points it is thrown away.
            Finish(C, !s || s->PointsCount() < 3);
            d.SaveUndo();
            PayOwedUndo(d);
            return;
        }
        if (s) s->AddNewPoint(p.x(), p.y());
        C.PressOn(M, false);
        C.Redraw();
        return;
    }

    // Modifying needs an existing selection plus Shift or Alt, and neither the style nor the
    // selection may be the node lasso. Shift adds (FSelectionExpanding); Alt is the remaining
    // case.
    const bool modifying = sel && (C.PressSht() || C.PressAlt()) && style != selStyleNodeLasso &&
                           sel->StyleId() != selStyleNodeLasso;
    d.FSelectionExpanding = modifying && C.PressSht();
    if (sel) sel->SetUseMoveSelection(false);

    // A plain press on an object goes to object routing. If that object is neither a selection nor
    // a crop frame, the current selection is removed first and its undo step becomes owed.
    if (!modifying && !C.PressAlt() && d.LocateShape(M.ViewPos.x(), M.ViewPos.y(), p.x(), p.y())) {
        TImgShape* hit = d.FCurrentShape;
        if (hit && hit->ShapeType() != shSelection && hit->ShapeType() != shCrop && d.SelectionExists()) {
            // Reset so PayOwedUndo can tell whether this press saved an undo step of its own.
            d.FSaveUndoDone = false;
            if (d.DeleteSelectionCropShape(true)) FOwedUndo = true;
        }
        C.ObjectPress(M);
        C.PressOn(M, true);
        return;
    }
    // A plain press on empty space replaces any existing selection.
    if (!modifying && d.SelectionExists()) {
        d.FSaveUndoDone = false;
        if (d.DeleteSelectionCropShape(true)) FOwedUndo = true;
    }
    if (!modifying && d.ObjectSelectedCount() > 0) d.SelectShape(selNone, -1);
    // Only the left button starts a new selection; other buttons just end up deselecting.
    if (left && d.CreateShape(shSelection)) {
        const TSelectionStyleSettings st = SelectionStyleSettings(style);
        d.FAntialiasing = st.Antialiasing;
        auto* s = dynamic_cast<TImgSelection*>(d.FCurrentShape);
        if (s) {
            s->SetStyleId(style);
            s->SetSRect(QRect(p, QSize(0, 0)));
            // Seed points: a point-by-point lasso gets its first vertex, and the freehand lasso
            // starts at the press. The wand fills its region at the press using the style's
            // tolerance, and row and column record the pointer.
            if (PointByPoint(style)) s->AddNewPoint(p.x(), p.y());
            if (style == selStyleLasso) s->AddNewPoint(p.x(), p.y());
            if (style == selStyleWand) d.CalcSelectionWandPoints(p.x(), p.y(), st.Tolerance, st.Continuous);
            if (style == selStyleRow || style == selStyleColumn) s->SetPointMoved(p);
        }
    }
    C.Redraw();
    C.PressOn(M, true);
}

void TSelectionTool::MouseMove(TToolController& C, const TViewMouse& M) const {
    TImageDraw& d = *C.Document();
    const int style = C.StyleId();
    if (C.Pressed()) {
        // A frame drawn from the press follows the pointer; the other
        // drags are the plain object ones (move, node handles).
        C.ObjectDrag();
        return;
    }
    if (d.FShapeCreating && PointByPoint(style)) {
        // The rubber band from the last point to the pointer.
        if (auto* s = dynamic_cast<TImgSelection*>(d.FCurrentShape); s && s->PointsCount() > 0) {
            // Points().back() is safe here only because of the PointsCount() > 0 check.
            const QPoint a = s->Points().back(), b = C.LastPoint();
            d.DrawShape(a.x(), a.y(), b.x(), b.y());
        }
    }
    (void)M;
    C.UpdateCursor();
}

void TSelectionTool::MouseUp(TToolController& C, const TViewMouse& M) const {
    TImageDraw& d = *C.Document();
    const int style = C.StyleId();
    // A release with no recorded press just closes the press and settles any owed undo.
    if (!C.Pressed()) {
        C.EndPress(false);
        PayOwedUndo(d);
        return;
    }
    if (d.FShapeCreating) {
        if (PointByPoint(style)) {
            // Points come press by press until a right or double click.
            C.EndPress(false);
            return;
        }
        auto* s = dynamic_cast<TImgSelection*>(d.FCurrentShape);
        const QPoint p = C.LastPoint(), q = C.PressPoint();
        // The release point ends the freehand outline, also when no move
        // reported it.
        if (s && style == selStyleLasso && !s->Points().empty()) {
            // The release is converted to image coordinates and added only if it differs from the
            // last stored point.
            const QPoint r = C.View()->ViewToImage(M.ViewPos);
            if (r != s->Points().back()) d.DrawShape(q.x(), q.y(), r.x(), r.y());
        }
        bool discard = !s;
        if (s) {
            const QRect box = s->SRect();
            // Discard rules by style. Rectangle: dropped if released where pressed or with zero
            // width or height. Ellipse: needs more than 1 by 1, so a 1×5 box is dropped. Freehand
            // lasso: needs three points. Wand: needs a non-empty pending area. All other styles
            // are kept.
            switch (style) {
            case selStyleRect: discard = p == q || box.width() == 0 || box.height() == 0; break;
            case selStyleEllipse: discard = box.width() <= 1 || box.height() <= 1; break;
            case selStyleLasso: discard = s->PointsCount() < 3; break;
            case selStyleWand: discard = s->PendingArea().IsEmpty(); break;
            default: break;
            }
        }
        Finish(C, discard);
    }
    // Object release runs even after Finish, so a move or handle drag also ends here.
    C.ObjectRelease(M);
    d.FSelectionExpanding = false;
    C.EndPress(true);
    PayOwedUndo(d);
}

void TSelectionTool::DblClick(TToolController& C, const TViewMouse&) const {
    TImageDraw& d = *C.Document();
    // A double click only closes a point-by-point lasso that is still being built.
    if (!d.FShapeCreating || !PointByPoint(C.StyleId())) return;
    auto* s = dynamic_cast<TImgSelection*>(d.FCurrentShape);
    Finish(C, !s || s->PointsCount() < 3);
    C.EndPress(true);
    if (d.FUndoDT) d.SaveUndo();
    PayOwedUndo(d);
}

} // namespace

// Each call returns a new, independent tool instance, so each instance starts with FOwedUndo
// false.
std::unique_ptr<TTool> NewSelectionTool() { return std::make_unique<TSelectionTool>(); }

} // namespace varnoti
