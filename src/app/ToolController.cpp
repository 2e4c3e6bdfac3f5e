#include "app/ToolController.h"

#include "app/ImageViewWidget.h"
#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "document/LineShapeSteps.h"
#include "document/ShapeList.h"

#include <QCursor>

#include <cstdlib>

namespace varnoti {

const std::vector<TToolButtonDef>& ToolButtonDefs() {
    static const std::vector<TToolButtonDef> defs = {
        {"sbShape2", "pnlShape", shArrow, -1},
        {"sbShape3", "pnlShape", shRectangle, -1},
        {"sbShape4", "pnlShape", shLines, -1},
        {"sbShape5", "pnlShape", shLine, -1},
        {"sbShape8", "pnlShape", shText, -1},
        {"sbShape10", "pnlShape", shPolygon, -1},
        {"sbShape12", "pnlShape", shHLRect, -1},
        {"sbShape13", "pnlShape", shCallout, -1},
        {"sbShape15", "pnlShape", shEllipse, -1},
        {"sbShape16", "pnlShape", shFreeShape, -1},
        {"sbToolCrop", "pnlTools", shCrop, -1},
        {"sbToolZoom", "pnlTools", shZoom, -1},
        {"sbToolEraser", "pnlTools", shEraser, -1},
        {"sbToolFill", "pnlTools", shFill, -1},
        {"sbToolHighlight", "pnlTools", shHLRect, -1},
        {"sbToolPencil", "pnlTools", shPencil, -1},
        {"sbToolBrush", "pnlTools", shBrush, -1},
        {"sbToolHand", "pnlTools", shHand, -1},
        {"sbToolRuler", "pnlTools", shRuler, -1},
        {"sbToolCloneStamp", "pnlTools", shCloneStamp, -1},
        {"sbSelection6", "pnlTools", shGradientFill, -1},
        {"sbSelection0", "pnlSelection", shSelection, 0},
        {"sbSelection1", "pnlSelection", shSelection, 1},
        {"sbSelection2_2", "pnlSelection", shSelection, 2},
        {"sbSelection3_2", "pnlSelection", shSelection, 3},
        {"sbSelection4", "pnlSelection", shSelection, 4},
        {"sbSelection5", "pnlSelection", shSelection, 5},
        {"sbSelection7", "pnlSelection", shSelection, 7},
        {"sbSelection9", "pnlSelection", shSelection, 9},
        {"sbSelection10", "pnlSelection", shSelection, 10},
    };
    return defs;
}

const std::vector<TMagicButtonDef>& MagicButtonDefs() {
    static const std::vector<TMagicButtonDef> defs = {
        {"sbToolMosaic", 0},      {"sbToolBlurring", 9},   {"sbToolSharpening", 12}, {"sbToolBokeh", 3},
        {"sbToolColoring", 2},    {"sbToolColorize", 1},   {"sbToolHighlighter", 4}, {"sbToolWarping", 6},
        {"sbToolZooming", 5},     {"sbToolTwirling", 7},   {"sbToolColorDodge", 10}, {"sbToolColorBurn", 11},
        {"sbToolSaturation", 13}, {"sbToolRedEye", 8},
    };
    return defs;
}

const std::vector<TToolPopupPair>& ToolPopupPairs() {
    static const std::vector<TToolPopupPair> pairs = {
        {"sbToolHand", "sbToolRuler", "pmToolHand", "muToolHand", "muToolRuler"},
        {"sbToolPencil", "sbToolBrush", "pmToolPencil", "muToolPencil", "muToolBrush"},
        {"sbToolBlurring", "sbToolSharpening", "pmToolBlurring", "muToolBlur", "muToolSharpen"},
        {"sbToolColorDodge", "sbToolColorBurn", "pmToolColorDodge", "muToolColorDodge", "muToolColorBurn"},
    };
    return pairs;
}

namespace {
bool In(TShapeType T, std::initializer_list<TShapeType> L) {
    for (TShapeType x : L)
        if (x == T) return true;
    return false;
}
bool Between(TShapeType T, TShapeType A, TShapeType B) { return T >= A && T <= B; }
} // namespace

TToolPanels ToolPanelsFor(TShapeType t) {
    TToolPanels p;
    p.Width = !In(t, {shNone, shCrop, shZoom, shSmall, shFill, shHLRect, shSelection, shBrush, shHand, shRuler,
                      shCloneStamp, shGradientFill});
    p.Opacity = !In(t, {shNone, shCrop, shZoom, shEraser, shFill, shSelection, shHand, shRuler});
    p.Gradient = In(t, {shArrow, shRectangle, shLine, shText, shPolygon, shCallout, shEllipse, shFreeShape});
    p.ShadowReflect = Between(t, shArrow, shLine) || Between(t, shSmall, shPolygon) ||
                      In(t, {shCallout, shEllipse, shFreeShape});
    p.PenStyle = p.Width && !In(t, {shLines, shEraser, shPencil, shBrush, shCloneStamp, shGradientFill});
    p.OutlineColor = !(In(t, {shNone, shCrop, shFill, shHLRect, shSelection}) || Between(t, shZoom, shSmall) ||
                       Between(t, shPencil, shGradientFill));
    p.FillColor = t == shRectangle || Between(t, shText, shCallout) || Between(t, shEllipse, shBrush);
    p.PropPencil = t == shLines;
    p.PropFill = t == shFill;
    p.PropBrush = In(t, {shBrush, shCloneStamp});
    p.PropGradient = t == shGradientFill;
    p.PropArrow = t == shArrow;
    return p;
}

int GradientMenuIndex(int Mode) { return Mode == -1 ? 0 : Mode == 0 ? 1 : Mode + 1; }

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
    case 10: return Qt::CrossCursor;              // zoom
    case 11: return Qt::CrossCursor;              // pencil
    case 12: return Qt::PointingHandCursor;       // fill
    case 13: return Qt::CrossCursor;              // colour pick
    case 14: return Qt::OpenHandCursor;           // hand
    case crRotate: return Qt::SizeAllCursor;      // rotate
    case 21: case 22: return Qt::CrossCursor;     // add node
    case 45: case 46: case 47: return Qt::SizeAllCursor; // moving selected pixels
    default:
        if (c >= 30 && c <= 44) return Qt::CrossCursor; // selection kinds
        return Qt::ArrowCursor;
    }
}

TToolController::TToolController(TImageViewWidget* View, QObject* Parent) : QObject(Parent), FView(View) {
    FTimer1.setInterval(100);
    connect(&FTimer1, &QTimer::timeout, this, &TToolController::EdgeScrollTick);
    FTimerZoomCount.setInterval(300);
    FTimerZoomCount.setSingleShot(true);
}

bool TToolController::ToolIsWorking(TShapeType t) {
    if (t == shText || t == shCallout) return true;
    return In(t, {shNone, shRectangle, shEllipse, shHLRect, shZoom, shHand, shArrow, shLines, shLine});
}

void TToolController::SelectTool(TShapeType Tool) {
    FShapeType = Tool;
    if (Tool != shNone && Tool != shSmall) FShapeType_B = Tool;
    if (FDoc) {
        FDoc->FToolType = Tool;
        if (In(Tool, {shEraser, shPencil, shBrush, shCloneStamp})) {
            FDoc->SetControlMode(cmProcess);
            FDoc->FProcessMode = Tool == shEraser   ? pbmEraser
                                 : Tool == shPencil ? pbmPencil
                                 : Tool == shBrush  ? pbmBrush
                                                    : pbmStamp;
            FDoc->FProcessX = NoPosition;
        } else {
            FDoc->SetControlMode(cmObject);
        }
    }
    if (OnToolChanged) OnToolChanged();
}

void TToolController::Redraw() {
    if (FDoc) FDoc->Draw();
}

void TToolController::MouseDown(const TViewMouse& M) {
    if (FDblClick || !FDoc) return;
    FView->setFocus();
    const bool left = M.Button == Qt::LeftButton;
    FDoc->FLeftMouseDown = left;
    if (FShapeType == shZoom) return;
    if (FDoc->FShapeCreating) return;
    FXA = M.ViewPos.x();
    FYA = M.ViewPos.y();
    const QPoint p = FView->ViewToImage(M.ViewPos);
    FX = FX2 = p.x();
    FY = FY2 = p.y();
    FCancelCreatingShape = false;
    FMouseDownLeftAndMoved = false;
    FShapeMoved = false;
    FHandleHeld = false;
    FHandLast = M.ViewPos;

    const bool pixelTool = In(FShapeType, {shEraser, shFill, shPencil, shBrush, shHand, shCloneStamp, shRuler,
                                           shGradientFill});
    if (!pixelTool && FDoc->GetControlMode() == cmObject) {
        bool hit = false;
        if (!FPressAlt && FDoc->LocateShape(FXA, FYA, FX, FY)) {
            TImgShape* s = FDoc->FCurrentShape;
            const int id = FDoc->FShapeId;
            hit = s != nullptr;
            if (s) {
                const bool handle = s->CurrentCtrIndex() >= 0;
                if (M.Button == Qt::RightButton) {
                    if (!FDoc->IsSelected(id)) FDoc->ClickShape(FPressCtl ? selMulti : selOne, id);
                } else if (!handle) {
                    if (FPressCtl) FDoc->ClickShape(selOneInvert, id);
                    else if (!FDoc->IsSelected(id)) FDoc->ClickShape(selOne, id);
                    FDoc->MovePrepare();
                } else {
                    FDoc->ClickShape(selOne, id);
                    FHandleHeld = true;
                }
                Redraw();
            }
        }
        if (!hit) {
            const bool inside = FX >= 0 && FY >= 0 && FX < FDoc->Width() && FY < FDoc->Height();
            const bool mayStart = FShapeType != shNone && FShapeType != shSmall && inside;
            if (FDoc->ObjectSelectedCount() > 0) FDoc->SelectShape(selNone, -1);
            Redraw();
            if (left && mayStart && FDoc->CreateShape(FShapeType)) {
                FX2 = FX;
                FY2 = FY;
                LineShapePressed(*FDoc, FX, FY);
            }
        }
    }
    if (left) {
        FMouseDownLeft = true;
        if (FShapeType != shHand) FTimer1.start();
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
    if (OnPosition) OnPosition(QStringLiteral("%1, %2").arg(FX2).arg(FY2));
    if (OnColor && ShowColorUnderPointer && ShowColorUnderPointer()) {
        const TBitmap32& b = FView->Bitmap();
        if (FX2 >= 0 && FY2 >= 0 && FX2 < b.Width() && FY2 < b.Height() && FShapeType != shBrush &&
            FShapeType != shHand) {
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

    if (FShapeType == shHand) {
        FView->setCursor(QtCursorShape(14));
        if (FMouseDownLeft) {
            const QPoint d = M.ViewPos - FHandLast;
            FView->ScrollBy(-d.x(), -d.y());
        }
        FHandLast = M.ViewPos;
        return;
    }
    if (FShapeType == shZoom) {
        FView->setCursor(QtCursorShape(10));
        return;
    }
    if (In(FShapeType, {shEraser, shPencil, shBrush, shCloneStamp, shFill})) {
        FView->setCursor(QtCursorShape(FShapeType == shFill ? 12 : 11));
        return;
    }
    if (FMouseDownLeft) {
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
        return;
    }
    UpdateCursor();
}

void TToolController::MouseUp(const TViewMouse& M) {
    if (FDblClick) {
        FDblClick = false;
        return;
    }
    if (!FDoc) return;
    FDoc->FBusing = false;
    FDoc->FLeftMouseDown = false;
    if (FCancelCreatingShape) {
        FTimer1.stop();
        return;
    }
    if (FShapeType == shZoom) {
        if (FTimerZoomCount.isActive()) return;
        const QPoint p = FView->ViewToImage(M.ViewPos);
        if (p.x() >= 0 && p.y() >= 0 && p.x() < FDoc->Width() && p.y() < FDoc->Height() && OnZoomClick) {
            OnZoomClick(M.Button == Qt::LeftButton ? 1 : -1, p);
            FTimerZoomCount.start();
        }
        return;
    }
    FTimer1.stop();
    if (FMouseDownLeft && FShapeType != shHand) {
        const QPoint p = FView->ViewToImage(M.ViewPos);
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
        if (FDoc->FCurrentShape && FDoc->FCurrentShape->Adjusting() && p != QPoint(FX, FY))
            FDoc->AdjustShapeOver();
        Redraw();
    }
    const bool wasPressed = FMouseDownLeft;
    FMouseDownLeft = false;
    FShapeMoved = false;
    FHandleHeld = false;
    if (wasPressed && FShapeType != shHand && FDoc->FUndoDT) FDoc->SaveUndo();
}

void TToolController::DblClick(const TViewMouse&) { FDblClick = true; }

void TToolController::MouseLeave() {
    if (OnPosition) OnPosition(QString());
    if (OnColor) OnColor(QString());
    FX2A = FY2A = -1;
}

void TToolController::SetModifierKey(Qt::Key Key, bool Down) {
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
    if (!FDoc || FDoc->GetControlMode() != cmObject || FX2A < 0) return;
    int c = crNoShape;
    if (FShapeType == shRuler || FShapeType == shGradientFill) c = crSelectionCross;
    else if (!FPressAlt) c = FDoc->GetShapeCursor(FX2A, FY2A, FX2, FY2);
    if (c == crNoShape) {
        if (FShapeType == shCrop) c = crSelectionCross;
        else if (FShapeType == shLines) c = 11;
        else if (FShapeType == shSelection) {
            const int sel = FShapeStyleId;
            const int v = FPressAlt ? 2 : FPressSht ? 1 : 0;
            if (sel == 2) c = crSelectionPolyLasso + v;
            else if (sel == 3) c = crSelectionLasso + v;
            else if (sel == 4) c = crSelectionNodeLasso;
            else if (sel == 5) c = crSelectionWand + v;
            else if (sel >= 6 && sel <= 8) c = crNoShape;
            else c = crSelectionCross + v;
        } else {
            c = crDefault;
        }
    }
    FLastCursor = c;
    FView->setCursor(QtCursorShape(c));
}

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
    const int w = FView->width() - 18, h = FView->height() - 18;
    if (p.x() >= 0 && p.y() >= 0 && p.x() < w && p.y() < h) return;
    if (p.y() < 0) FView->ScrollBy(0, -20);
    else if (p.y() >= h) FView->ScrollBy(0, 20);
    else if (p.x() < 0) FView->ScrollBy(-20, 0);
    else FView->ScrollBy(20, 0);
    MouseMove(TViewMouse{Qt::NoButton, Qt::NoModifier, p});
}

} // namespace varnoti
