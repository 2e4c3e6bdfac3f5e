/*
 * Passes the view's pointer events to the tool registered for the current shape type. MouseDown,
 * MouseMove, MouseUp and DblClick keep shared press state: the press and current points in view
 * and image coordinates, and flags for a held handle, guide or ruler and for movement. The tool
 * then calls helpers such as RecordPress, ObjectPress, ObjectDrag, ObjectRelease and EndPress in
 * that order of a gesture. Modifier keys are mirrored into the document. A 100 ms timer scrolls
 * the view while a left press is held near or beyond its edge. Free functions gather the button
 * definitions of all registered tools.
 */
#include "app/ToolController.h"

#include "app/ImageViewWidget.h"
#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "document/LineShapeSteps.h"
#include "document/ShapeList.h"

#include <QCoreApplication>
#include <QCursor>

#include <algorithm>
#include <cstdlib>

namespace varnoti {

namespace {
// Orders panels for the button list: pnlShape 0, pnlTools 1, any other name 2.
int PanelRank(const char* Panel) {
    const QLatin1String p(Panel);
    return p == QLatin1String("pnlShape") ? 0 : p == QLatin1String("pnlTools") ? 1 : 2;
}
} // namespace

// Built once on first use from every registered tool, then sorted by panel rank and slot; the
// stable sort keeps registration order for buttons with equal rank and slot.
const std::vector<TToolButtonDef>& ToolButtonDefs() {
    static const std::vector<TToolButtonDef> defs = [] {
        std::vector<TToolButtonDef> all;
        for (const auto& t : RegisteredTools())
            for (const TToolButtonDef& d : t->Buttons()) all.push_back(d);
        std::stable_sort(all.begin(), all.end(), [](const TToolButtonDef& a, const TToolButtonDef& b) {
            const int pa = PanelRank(a.Panel), pb = PanelRank(b.Panel);
            return pa != pb ? pa < pb : a.Slot < b.Slot;
        });
        return all;
    }();
    return defs;
}

const std::vector<TMagicButtonDef>& MagicButtonDefs() {
    static const std::vector<TMagicButtonDef> defs = [] {
        std::vector<TMagicButtonDef> all;
        for (const auto& t : RegisteredTools())
            for (const TMagicButtonDef& d : t->MagicButtons()) all.push_back(d);
        std::stable_sort(all.begin(), all.end(),
                         [](const TMagicButtonDef& a, const TMagicButtonDef& b) { return a.Slot < b.Slot; });
        return all;
    }();
    return defs;
}

// Kept in registration order; unlike the button lists it is not sorted.
const std::vector<TToolPopupPair>& ToolPopupPairs() {
    static const std::vector<TToolPopupPair> pairs = [] {
        std::vector<TToolPopupPair> all;
        for (const auto& t : RegisteredTools())
            for (const TToolPopupPair& p : t->PopupPairs()) all.push_back(p);
        return all;
    }();
    return pairs;
}

// Linear search by name over all button definitions; null when no definition has that name.
const TToolButtonDef* ToolButtonDef(const QString& Name) {
    for (const TToolButtonDef& d : ToolButtonDefs())
        if (Name == QLatin1String(d.Name)) return &d;
    return nullptr;
}

TToolPanels ToolPanelsFor(TShapeType t) {
    const TTool* tool = ToolOf(t);
    return tool ? tool->PanelsFor(t) : TToolPanels{};
}

// Maps a gradient mode to its menu row: -1 gives 0, 0 gives 1, 3 gives 4.
int GradientMenuIndex(int Mode) { return Mode == -1 ? 0 : Mode == 0 ? 1 : Mode + 1; }

// Cursor codes without their own case fall to the default: the selection codes between
// crSelectionCross and crSelectionWandM become a cross, all others an arrow.
Qt::CursorShape QtCursorShape(int c) {
    switch (c) {
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crZoom: return Qt::CrossCursor;
    case crPencil: return Qt::CrossCursor;
    case crFill: return Qt::PointingHandCursor;
    case crColorPick: return Qt::CrossCursor;
    case crHand: return Qt::OpenHandCursor;
    case crRotate: return Qt::SizeAllCursor;
    case crFreeShapeAddNode: case crFreeShapeAddNodeP: return Qt::CrossCursor;
    case crSelectionMoveCut: case crSelectionMove: case crSelectionMoveCopy:
        return Qt::SizeAllCursor; // moving selected pixels
    default:
        if (c >= crSelectionCross && c <= crSelectionWandM) return Qt::CrossCursor; // selection kinds
        return Qt::ArrowCursor;
    }
}

// Timer1 drives edge scrolling every 100 ms; the single-shot 300 ms zoom timer blocks further zoom
// clicks while it runs.
TToolController::TToolController(TImageViewWidget* View, QObject* Parent) : QObject(Parent), FView(View) {
    FTimer1.setInterval(100);
    connect(&FTimer1, &QTimer::timeout, this, &TToolController::EdgeScrollTick);
    FTimerZoomCount.setInterval(300);
    FTimerZoomCount.setSingleShot(true);
}

bool TToolController::ToolIsWorking(TShapeType t) {
    const TTool* tool = ToolOf(t);
    return tool && tool->Working(t);
}

// FShapeType_B remembers the last real tool, so ShapeSelectionChanged can return to it when the
// selection empties. Without a document the tool is recorded but neither finished nor activated.
void TToolController::SelectTool(TShapeType Tool) {
    // An object the previous tool builds press by press is ended first.
    if (FDoc && Tool != FShapeType) CurrentTool().FinishCreating(*this);
    FShapeType = Tool;
    if (Tool != shNone && Tool != shSmall) FShapeType_B = Tool;
    if (FDoc) {
        FDoc->FToolType = Tool;
        CurrentTool().Activate(*this, Tool);
    }
    KeepEveryPointerMove(CurrentTool().TracesPointer(*this));
    if (OnToolChanged) OnToolChanged();
}

void KeepEveryPointerMove(bool Keep) {
    // The platform merges pointer moves queued behind one another into the
    // last one; a traced path would lose its corners. The attribute is read
    // as the window system's events are taken in, so it is set while the
    // tool is chosen, before any press.
    static const bool merging = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
    // The start-up setting is read once, so a tool that keeps every move turns merging off and any
    // other tool puts back that start-up value instead of forcing merging on.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, merging && !Keep);
}

void TToolController::Redraw() {
    if (FDoc) FDoc->Draw();
}

void TToolController::SetViewCursor(TCursor Cursor) { FView->setCursor(QtCursorShape(Cursor)); }

void TToolController::MouseDown(const TViewMouse& M) {
    // Presses are ignored after a double click until MouseUp clears the flag; the view takes focus
    // so key events reach it.
    if (FDblClick || !FDoc) return;
    FView->setFocus();
    FDoc->FLeftMouseDown = M.Button == Qt::LeftButton;
    CurrentTool().MouseDown(*this, M);
    RunFaultHook(TPointerPhase::Press);
}

bool TToolController::RecordPress(const TViewMouse& M, bool WhileCreating) {
    // Refuses a press while an object is being built press by press unless the tool passes
    // WhileCreating. Both the press and current image points are set to the press point, so drags
    // see no movement until they differ.
    if (FDoc->FShapeCreating && !WhileCreating) return false;
    FXA = M.ViewPos.x();
    FYA = M.ViewPos.y();
    const QPoint p = FView->ViewToImage(M.ViewPos);
    FX = FX2 = p.x();
    FY = FY2 = p.y();
    FCancelCreatingShape = false;
    FMouseDownLeftAndMoved = false;
    FShapeMoved = false;
    FHandleHeld = false;
    FGuideHeld = false;
    FRulerHeld = false;
    FDoc->FRulerCreating = false;
    FHandLast = M.ViewPos;
    return true;
}

bool TToolController::GuideOrRulerPress(const TViewMouse& M, bool Guides) {
    if (M.Button != Qt::LeftButton || FPressAlt) return false;
    // What lies under the pointer now (as the hover would find it): the
    // last hover may have been somewhere else.
    FDoc->GetShapeCursor(FXA, FYA, FX, FY);
    if (FDoc->FRulerEnabled && FDoc->FRulerPickMode >= 0) {
        FDoc->BackupRulerPosition();
        FRulerHeld = true;
        return true;
    }
    if (Guides && (FDoc->FHorzGuidesIndex >= 0 || FDoc->FVertGuidesIndex >= 0)) {
        FGuideHeld = true;
        return true;
    }
    return false;
}

void TToolController::StartRuler() { FDoc->FRulerCreating = true; }

bool TToolController::GuideOrRulerHeld() const {
    return FGuideHeld || FRulerHeld || (FDoc && FDoc->FRulerCreating);
}

// Returns true whenever a guide or ruler holds the press, even before any movement, so the caller
// does nothing else with that move; one pixel of change counts as movement.
bool TToolController::GuideOrRulerDrag() {
    if (!GuideOrRulerHeld()) return false;
    if (!FMouseDownLeftAndMoved) {
        if (FX2 == FX && FY2 == FY) return true;
        FMouseDownLeftAndMoved = true;
    }
    if (FDoc->FRulerCreating) FDoc->CreateRuler(FX, FY, FX2, FY2);
    else if (FRulerHeld) FDoc->SetRulerPosition(FX, FY, FX2, FY2);
    else FDoc->SetGuidesPosition(FX2, FY2);
    // Only the overlay shows guides and the ruler.
    FDoc->RepaintControlLayer();
    return true;
}

// Alt skips hit testing, so an Alt press always acts as a press on empty canvas.
void TToolController::ObjectPress(const TViewMouse& M) {
    const bool left = M.Button == Qt::LeftButton;
    bool hit = false;
    if (!FPressAlt && FDoc->LocateShape(FXA, FYA, FX, FY)) {
        TImgShape* s = FDoc->FCurrentShape;
        const int id = FDoc->FShapeId;
        hit = s != nullptr;
        // Working on another object ends the pixel selection (its lifted
        // pixels are dropped back first).
        if (s && s->ShapeType() != shSelection && s->ShapeType() != shCrop && FDoc->SelectionExists()) {
            FDoc->DeleteSelectionCropShape(true);
            FDoc->SetCurrentShapeId(id);
        }
        if (s) {
            const bool handle = s->CurrentCtrIndex() >= 0;
            // A right press selects the object only if it is not already selected (added with
            // Ctrl), so right-pressing one of several selected objects keeps them all.
            if (M.Button == Qt::RightButton) {
                if (!FDoc->IsSelected(id)) FDoc->ClickShape(FPressCtl ? selMulti : selOne, id);
            } else if (!handle) {
                // A body press with Ctrl toggles the object; without Ctrl an already selected
                // object stays as it is, so dragging one of several moves them all.
                if (FPressCtl) FDoc->ClickShape(selOneInvert, id);
                else if (!FDoc->IsSelected(id)) FDoc->ClickShape(selOne, id);
                FDoc->MovePrepare();
            } else {
                // A press on a handle selects that object alone and marks the handle held, which
                // makes ObjectDrag resize instead of move.
                FDoc->ClickShape(selOne, id);
                FHandleHeld = true;
            }
            Redraw();
        }
    }
    // A miss clears object selections and, for tools that start objects, begins a new one only on
    // a left press inside the image bounds.
    if (!hit) {
        const bool inside = FX >= 0 && FY >= 0 && FX < FDoc->Width() && FY < FDoc->Height();
        const bool mayStart = CurrentTool().StartsObjects(FShapeType) && inside;
        // A new object never goes above a selection: the selection ends.
        if (FShapeType != shSelection && FDoc->SelectionExists()) FDoc->DeleteSelectionCropShape(true);
        if (FDoc->ObjectSelectedCount() > 0) FDoc->SelectShape(selNone, -1);
        Redraw();
        if (left && mayStart && FDoc->CreateShape(FShapeType)) {
            FX2 = FX;
            FY2 = FY;
            LineShapePressed(*FDoc, FX, FY);
        }
    }
}

// The edge-scroll timer runs only for a left press whose tool asks for it; FBusing marks the
// document busy until MouseUp.
void TToolController::PressOn(const TViewMouse& M, bool EdgeScroll) {
    if (M.Button == Qt::LeftButton) {
        FMouseDownLeft = true;
        if (EdgeScroll) FTimer1.start();
    }
    FDoc->FBusing = true;
}

void TToolController::MouseMove(const TViewMouse& M) {
    if (!FDoc) return;
    FX2A = M.ViewPos.x();
    FY2A = M.ViewPos.y();
    const QPoint p = FView->ViewToImage(M.ViewPos);
    FX2 = p.x();
    FY2 = p.y();
    // The colour text lists the top byte first: 0x80FF0000 reads "128, 255, 0, 0". Points outside
    // the bitmap, or tools that do not show the colour, clear the text.
    if (OnPosition) OnPosition(QStringLiteral("%1, %2").arg(FX2).arg(FY2));
    if (OnColor && ShowColorUnderPointer && ShowColorUnderPointer()) {
        const TBitmap32& b = FView->Bitmap();
        if (FX2 >= 0 && FY2 >= 0 && FX2 < b.Width() && FY2 < b.Height() && CurrentTool().ShowsColorUnderPointer(FShapeType)) {
            const TColor32 c = b.Pixel(FX2, FY2);
            OnColor(QStringLiteral("%1, %2, %3, %4")
                        .arg(c >> 24)
                        .arg((c >> 16) & 0xFF)
                        .arg((c >> 8) & 0xFF)
                        .arg(c & 0xFF));
        } else {
            OnColor(QString());
        }
    }
    FDoc->FMovedX = FX2;
    FDoc->FMovedY = FY2;
    CurrentTool().MouseMove(*this, M);
    RunFaultHook(TPointerPhase::Move);
}

// The view scrolls opposite to the pointer, so a 10 pixel move right scrolls by -10 and the
// picture follows the hand; FHandLast also updates while hovering.
void TToolController::HandMove(const TViewMouse& M) {
    if (FMouseDownLeft) {
        const QPoint d = M.ViewPos - FHandLast;
        FView->ScrollBy(-d.x(), -d.y());
    }
    FHandLast = M.ViewPos;
}

// No tool with several selected and no handle held moves all of them; building an object or a held
// handle reshapes; otherwise the current object is moved.
void TToolController::ObjectDrag() {
    if (!FMouseDownLeftAndMoved) {
        if (FX2 == FX && FY2 == FY) return;
        FMouseDownLeftAndMoved = true;
    }
    TImgShape* s = FDoc->FCurrentShape;
    if (FShapeType == shNone && FDoc->ObjectSelectedCount() > 1 && !FHandleHeld) {
        FDoc->MoveShapes(FX, FY, FX2, FY2);
        FShapeMoved = true;
    } else if (FDoc->FShapeCreating || (s && s->CurrentCtrIndex() >= 0 && FHandleHeld)) {
        FDoc->DrawShape(FX, FY, FX2, FY2);
    } else if (s) {
        if (FDoc->ObjectSelectedCount() > 1) FDoc->MoveShapes(FX, FY, FX2, FY2);
        else FDoc->MoveShape(FX, FY, FX2, FY2);
        FShapeMoved = true;
    }
}

void TToolController::MouseUp(const TViewMouse& M) {
    // The release that follows a double click is swallowed and clears the flag.
    if (FDblClick) {
        FDblClick = false;
        return;
    }
    if (!FDoc) return;
    RunFaultHook(TPointerPhase::Release);
    FDoc->FBusing = false;
    FDoc->FLeftMouseDown = false;
    // A cancelled creation only stops the scroll timer; the tool's release is skipped.
    if (FCancelCreatingShape) {
        FTimer1.stop();
        return;
    }
    CurrentTool().MouseUp(*this, M);
}

void TToolController::ZoomClick(const TViewMouse& M) {
    // A left click zooms in (1), any other button out (-1), only inside the image and at most once
    // per 300 ms.
    if (FTimerZoomCount.isActive()) return;
    const QPoint p = FView->ViewToImage(M.ViewPos);
    if (p.x() >= 0 && p.y() >= 0 && p.x() < FDoc->Width() && p.y() < FDoc->Height() && OnZoomClick) {
        OnZoomClick(M.Button == Qt::LeftButton ? 1 : -1, p);
        FTimerZoomCount.start();
    }
}

void TToolController::ObjectRelease(const TViewMouse& M) {
    FTimer1.stop();
    if (!FMouseDownLeft) return;
    const QPoint p = FView->ViewToImage(M.ViewPos);
    // For example, a press at (10, 10) released at (12, 11) is tiny and the new object is dropped.
    // LineShapeDiscard gives a negative number for non-line shapes; otherwise only the value 1
    // drops it.
    if (FDoc->FShapeCreating) {
        // Objects no bigger than 2 pixels both ways were clicks.
        const bool tiny = std::abs(p.x() - FX) <= 2 && std::abs(p.y() - FY) <= 2;
        // A pencil stroke is kept by its points, not by its size.
        const int lines = LineShapeDiscard(*FDoc);
        FDoc->CreateShapeOver(lines >= 0 ? lines == 1 : tiny);
    } else if (FShapeMoved) {
        FDoc->MoveShapesOver(FX2 - FX, FY2 - FY);
    } else if (FShapeType == shNone && !FPressCtl && FDoc->FShapeId >= 0) {
        FDoc->ClickShape(selOne, FDoc->FShapeId);
    }
    // An adjusting object is finished only when the release point differs from the press point.
    if (FDoc->FCurrentShape && FDoc->FCurrentShape->Adjusting() && p != QPoint(FX, FY)) FDoc->AdjustShapeOver();
    Redraw();
}

// An undo state is saved only when a left press was in progress, SaveUndo is true and the document
// has an undo table.
void TToolController::EndPress(bool SaveUndo) {
    FTimer1.stop();
    const bool wasPressed = FMouseDownLeft;
    FMouseDownLeft = false;
    FShapeMoved = false;
    FHandleHeld = false;
    FGuideHeld = false;
    FRulerHeld = false;
    FDoc->FRulerCreating = false;
    if (wasPressed && SaveUndo && FDoc->FUndoDT) FDoc->SaveUndo();
}

void TToolController::DblClick(const TViewMouse& M) {
    // Set before the document check so the matching release is swallowed even without a document.
    FDblClick = true;
    if (!FDoc) return;
    RunFaultHook(TPointerPhase::DoubleClick);
    CurrentTool().DblClick(*this, M);
}

// Clears every press flag, drops an object being built, and undoes on screen whatever the
// half-done gesture changed.
void TToolController::AbandonGesture() {
    FTimer1.stop();
    FMouseDownLeft = false;
    FMouseDownLeftAndMoved = false;
    FShapeMoved = false;
    FHandleHeld = false;
    FGuideHeld = false;
    FRulerHeld = false;
    FDblClick = false;
    FCancelCreatingShape = false;
    if (!FDoc) return;
    FDoc->FRulerCreating = false;
    FDoc->FGradientStartX = NoPosition;
    FDoc->FBusing = false;
    FDoc->FLeftMouseDown = false;
    if (FDoc->FShapeCreating) {
        // The object being made is discarded the usual way; should that
        // fail too, restoring the state below still drops it.
        try {
            FDoc->CreateShapeOver(true);
        } catch (...) {
        }
        FDoc->FShapeCreating = false;
    }
    // What a half-done move, resize or paint changed is not in any undo
    // state: touched pixels go back and the current state is shown again.
    FDoc->CancelEdit();
    FDoc->Draw();
}

bool TToolController::CancelGesture() {
    // Returns false when no left press or creation is in progress, leaving the key to other uses;
    // otherwise abandons it and refreshes the cursor.
    if (!FDoc || (!FMouseDownLeft && !FDoc->FShapeCreating)) return false;
    AbandonGesture();
    UpdateCursor();
    return true;
}

void TToolController::MouseLeave() {
    if (OnPosition) OnPosition(QString());
    if (OnColor) OnColor(QString());
    // Negative view coordinates make UpdateCursor do nothing until the pointer returns.
    FX2A = FY2A = -1;
    // The brush outline goes with the pointer.
    if (FDoc && FDoc->GetControlMode() == cmProcess && !FMouseDownLeft) {
        FDoc->FProcessX = FDoc->FProcessY = NoPosition;
        FDoc->RepaintControlLayer();
    }
}

void TToolController::SetModifierKey(Qt::Key Key, bool Down) {
    // Keys other than Ctrl, Alt and Shift return without touching the document or the cursor.
    if (Key == Qt::Key_Control) FPressCtl = Down;
    else if (Key == Qt::Key_Alt) FPressAlt = Down;
    else if (Key == Qt::Key_Shift) FPressSht = Down;
    else return;
    if (FDoc) {
        FDoc->FPressCtl = FPressCtl;
        FDoc->FPressAlt = FPressAlt;
        FDoc->FPressSht = FPressSht;
    }
    UpdateCursor();
}

void TToolController::UpdateCursor() {
    // The tool picks the cursor only in object mode and while the pointer is over the view.
    if (!FDoc || FDoc->GetControlMode() != cmObject || FX2A < 0) return;
    const TCursor c = CurrentTool().Cursor(*this);
    FLastCursor = c;
    FView->setCursor(QtCursorShape(c));
}

// With one object selected the tool follows that object's kind without finishing or activating any
// tool; none selected returns from shNone or shSmall to the remembered tool; several select
// shNone.
void TToolController::ShapeSelectionChanged() {
    if (!FDoc) return;
    const int n = FDoc->ObjectSelectedCount();
    if (n == 0) {
        if (FShapeType == shNone || FShapeType == shSmall) SelectTool(FShapeType_B);
    } else if (n == 1 && FDoc->FCurrentShape) {
        const TShapeType t = FDoc->FCurrentShape->ShapeType();
        if (t != FShapeType) {
            FShapeType = t;
            if (t != shSmall && t != shNone) FShapeType_B = t;
            FDoc->FToolType = t;
            if (OnToolChanged) OnToolChanged();
        }
    } else if (n > 1) {
        SelectTool(shNone);
    }
}

void TToolController::EdgeScrollTick() {
    if (!FMouseDownLeft) {
        FTimer1.stop();
        return;
    }
    const QPoint p = FView->mapFromGlobal(QCursor::pos());
    // Scrolls only when the pointer is outside the area left after removing 18 pixels at the right
    // and bottom, by 20 pixels per tick in one direction, vertical first: a pointer above and left
    // of the view scrolls up. A pointer move at that point follows, so the drag continues with the
    // view.
    const int w = FView->width() - 18, h = FView->height() - 18;
    if (p.x() >= 0 && p.y() >= 0 && p.x() < w && p.y() < h) return;
    if (p.y() < 0) FView->ScrollBy(0, -20);
    else if (p.y() >= h) FView->ScrollBy(0, 20);
    else if (p.x() < 0) FView->ScrollBy(-20, 0);
    else FView->ScrollBy(20, 0);
    MouseMove(TViewMouse{Qt::NoButton, Qt::NoModifier, p});
}

} // namespace varnoti
