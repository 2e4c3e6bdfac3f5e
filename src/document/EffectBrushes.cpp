// The effect brushes: an effect painted onto the picture with a round soft
// brush. The whole-picture layer the brush paints from is prepared once per
// run (and again when the strength changes); each pointer step then touches
// only the dab's square, announced to the edit journal before it is painted.

#include "document/EffectBrushes.h"

#include "base/Numbers.h"
#include "document/UndoRedo.h"
#include "effects/BlendModes.h"
#include "effects/Filters.h"

#include <algorithm>
#include <cstdlib>

namespace varnoti {

namespace {

bool LayerMode(TEffectMode m) {
    switch (m) {
    case emMosaic: case emBlurring: case emSharpening: case emColorize: case emColorDodge: case emColorBurn:
    case emSaturation:
        return true;
    default: return false;
    }
}

bool WarpMode(TEffectMode m) { return m == emWarping || m == emZooming || m == emTwirling; }

TBrushTool WarpTool(TEffectMode m) {
    return m == emZooming ? btZoom : m == emTwirling ? btTwirl : btWarp;
}

// The strength a brush works with, limited to what its slider offers.
int LimitedValue(TEffectMode m, int v) {
    switch (m) {
    case emMosaic: return std::clamp(v, 2, 50);
    case emBlurring: return std::clamp(v, 1, 50);
    case emSharpening: return std::clamp(v, 1, 5);
    case emBokeh: return std::clamp(v, 1, 80);
    case emColorDodge: case emColorBurn: return std::clamp(v, 10, 100);
    case emSaturation: return std::clamp(v, -100, 100);
    case emWarping: case emZooming: case emTwirling: return std::clamp(v, 0, 100);
    default: return v; // a colour, or unused
    }
}

// The effect of a layer brush applied to the whole of Layer.
void ApplyLayerEffect(TEffectMode m, TBitmap32& Layer, int Value) {
    switch (m) {
    case emMosaic: Pixelate(Layer, Value, false, 0); break;
    case emBlurring: ExpBlur(Layer, Value); break;
    case emSharpening:
        for (int i = 0; i < Value; ++i) Sharpen(Layer, 0);
        break;
    case emColorize: SoftLightColor(Layer, Color32(static_cast<TColor>(Value)), 100); break;
    case emColorDodge: SoftLightColor(Layer, 0xFFFFFFFFu, Value); break;
    case emColorBurn: SoftLightColor(Layer, 0xFF000000u, Value); break;
    case emSaturation: AdjustSaturation(Layer, Value); break;
    default: break;
    }
}

} // namespace

TEffectBrushes::~TEffectBrushes() {
    if (FEffectDrawing) EffectDrawOver(false);
}

int TEffectBrushes::Radius() const { return std::clamp(FEffectDrawRadius, 0, MaxEffectDrawRadius); }

int TEffectBrushes::EffectDrawPeak() const {
    const int r = Radius();
    switch (FDoc.FEffectMode) {
    case emBokeh: return FEffectDrawErase ? 255 : 60;
    case emColoring: case emColorize: case emColorDodge: case emColorBurn: case emSaturation: return 100;
    case emRedEye: return r > 6 ? r * 255 / (r - 6) : r * 255;
    default: return 255;
    }
}

void TEffectBrushes::EffectDrawBegin(int Value) {
    FEffectDrawing = true;
    FEffectDrawDone = false;
    FEffectDrawLastX = FEffectDrawLastY = NoEffectDab;
    FDoc.FUndoTempCount = 0;
    FHighlightPen.reset();
    FImgWarping.reset();
    FDoc.FSrcBmp_T = TBitmap32();
    FDoc.FSrcBmp_T2 = TBitmap32();
    FEffectDrawValue = LimitedValue(FDoc.FEffectMode, Value);
    const int v = FEffectDrawValue;

    if (LayerMode(FDoc.FEffectMode)) {
        FDoc.FSrcBmp_T2 = FDoc.FSrcBmp;
        FDoc.FSrcBmp_T = FDoc.FSrcBmp_T2;
        ApplyLayerEffect(FDoc.FEffectMode, FDoc.FSrcBmp_T, v);
    } else if (FDoc.FEffectMode == emBokeh || FDoc.FEffectMode == emColoring) {
        // The whole picture changes now (blurred or grey) and the brush
        // brings the original back: the change is an undo state of its own.
        // (stored whole: the undo state keeps the background, not patches).
        FDoc.FSrcBmp_T = FDoc.FSrcBmp;
        if (FDoc.FEffectMode == emBokeh) ExpBlur(FDoc.FSrcBmp, v);
        else Greyscale(FDoc.FSrcBmp);
        FDoc.FSrcBmp_T2 = FDoc.FSrcBmp;
        FDoc.FSrcBmpChanged = true;
        FDoc.SetChanged(true);
        FDoc.Draw();
        FDoc.SaveUndo();
    } else if (FDoc.FEffectMode == emHighlighter) {
        FDoc.FSrcBmp_T2 = FDoc.FSrcBmp;
        FDoc.FSrcBmp_T = TBitmap32(FDoc.FSrcBmp.Width(), FDoc.FSrcBmp.Height(), 0x00FFFFFFu);
        FDoc.FSrcBmp_T.SetDrawMode(dmCustom);
        FDoc.FSrcBmp_T.SetOnPixelCombine(BlendModeCombine(bmMultiply));
        FHighlightPen = std::make_unique<TImgLines>(&FDoc, 0, &FDoc.FSrcBmp_T);
        FHighlightPen->SetOpacity(255);
        FHighlightPen->SetCreating(false);
    } else if (WarpMode(FDoc.FEffectMode)) {
        FDoc.FSrcBmp_T2 = FDoc.FSrcBmp;
        FImgWarping = std::make_unique<TImgWarping>(FDoc.FSrcBmp, CurrentWarpTool(), FDoc.FSrcBmp);
        FImgWarping->UpdateBrush(2 * Radius(), v);
    } else if (FDoc.FEffectMode == emRedEye) {
        FDoc.FSrcBmp_T2 = FDoc.FSrcBmp;
        FDoc.FSrcBmp_T = FDoc.FSrcBmp;
        RemoveRedEye(FDoc.FSrcBmp_T);
    }
}

TBrushTool TEffectBrushes::CurrentWarpTool() const { return FFlower ? btFlower : WarpTool(FDoc.FEffectMode); }

void TEffectBrushes::UseFlower(bool On) {
    FFlower = On;
    if (!FEffectDrawing || !FImgWarping || FImgWarping->BrushTool == CurrentWarpTool()) return;
    // A new engine over the picture as it is now: what the run painted stays
    // (and its pixels stay announced for the run's undo state).
    FImgWarping = std::make_unique<TImgWarping>(FDoc.FSrcBmp, CurrentWarpTool(), FDoc.FSrcBmp);
    FImgWarping->UpdateBrush(2 * Radius(), FEffectDrawValue);
}

void TEffectBrushes::EffectDrawReBegin(int Value, bool bFirstBegin) {
    if (!FEffectDrawing) return;
    FEffectDrawValue = LimitedValue(FDoc.FEffectMode, Value);
    const int v = FEffectDrawValue;
    if (LayerMode(FDoc.FEffectMode)) {
        FDoc.FSrcBmp_T = FDoc.FSrcBmp_T2;
        ApplyLayerEffect(FDoc.FEffectMode, FDoc.FSrcBmp_T, v);
    } else if (WarpMode(FDoc.FEffectMode) && FImgWarping) {
        FImgWarping->UpdateBrush(2 * Radius(), v);
    } else if (FDoc.FEffectMode == emBokeh && !FDoc.FSrcBmp_T.Empty()) {
        if (!bFirstBegin) ++FDoc.FUndoTempCount;
        FDoc.FSrcBmp = FDoc.FSrcBmp_T;
        FDoc.FSrcBmp.SetDrawMode(dmOpaque);
        ExpBlur(FDoc.FSrcBmp, v);
        FDoc.FSrcBmp_T2 = FDoc.FSrcBmp;
        FDoc.FSrcBmpChanged = true;
        FDoc.SetChanged(true);
        FDoc.Draw();
        FDoc.SaveUndo();
    }
}

void TEffectBrushes::EffectDrawPrepare(TShiftState Shift, int X, int Y) {
    if (!FEffectDrawing || !WarpMode(FDoc.FEffectMode) || !FImgWarping) return;
    // The brush follows the size chosen since the last stroke.
    const int size = 2 * Radius();
    if (FImgWarping->BrushSize() != size) FImgWarping->UpdateBrush(size, FEffectDrawValue);
    FImgWarping->MouseDown(Shift, X, Y);
}

void TEffectBrushes::EffectDrawDo(bool IsDo, TShiftState Shift, int X, int Y) {
    if (!FEffectDrawing) return;
    const int r = Radius();
    FDoc.FEffectDrawRect = QRect(X - r, Y - r, 2 * r, 2 * r);
    const QRect bounds = FDoc.FSrcBmp.BoundsRect();

    auto finish = [&](const QRect& painted, bool keepUnmodified) {
        if (!painted.isEmpty()) {
            FDoc.SetChanged(true);
            // These brushes take one undo state for the whole run.
            if (keepUnmodified) FDoc.FModified = false;
            FDoc.Draw(painted);
        }
        FDoc.RepaintControlLayer();
    };

    if (!IsDo) {
        if (FDoc.FEffectMode == emHighlighter) FHighlightLastPoint = QPoint(X, Y);
        FDoc.RepaintControlLayer();
        return;
    }

    if (FDoc.FEffectMode == emHighlighter) {
        if (!FHighlightPen) return;
        TImgLines& pen = *FHighlightPen;
        // The pen holds the last point and the new one: the layer keeps what
        // was drawn before, and an opaque pen over it changes nothing there.
        const QPoint last = pen.PointsCount() > 0 ? pen.Point(pen.PointsCount() - 1) : QPoint(X, Y);
        pen.ClearPoints();
        if (last != QPoint(X, Y)) pen.AddNewPoint(last.x(), last.y());
        pen.AddNewPoint(X, Y);
        pen.SetOutWidth(2 * r);
        pen.SetColor(FDoc.FEffectDrawColor);
        pen.SetStyleId(std::clamp(FEffectDrawStyle, 0, 3));
        pen.SetOpacity(255);
        const int grow = 2 * r;
        const QRect area = QRect(QPoint(std::min(last.x(), X), std::min(last.y(), Y)),
                                 QPoint(std::max(last.x(), X), std::max(last.y(), Y)))
                               .adjusted(-grow, -grow, grow, grow)
                               .intersected(bounds);
        if (r > 0) pen.Draw(&FDoc.FSrcBmp_T);
        if (!area.isEmpty()) {
            FDoc.Touch(area);
            FDoc.FSrcBmp.Draw(area.x(), area.y(), area, FDoc.FSrcBmp_T2.Empty() ? FDoc.FSrcBmp : FDoc.FSrcBmp_T2);
            FDoc.FSrcBmp.Draw(area.x(), area.y(), area, FDoc.FSrcBmp_T);
        }
        FHighlightLastPoint = QPoint(X, Y);
        finish(area, true);
        return;
    }

    if (WarpMode(FDoc.FEffectMode)) {
        if (!FImgWarping) return;
        QRect area;
        if (Shift & (ssLeft | ssRight)) {
            area = FImgWarping->BrushRectAt(X, Y);
            if (!area.isEmpty()) FDoc.Touch(area);
            FImgWarping->MouseMove(Shift, X, Y);
            area = FImgWarping->DstRect();
        }
        finish(area, true);
        return;
    }

    const TBitmap32& source = FEffectDrawErase && FDoc.FEffectMode != emRedEye ? FDoc.FSrcBmp_T2 : FDoc.FSrcBmp_T;
    if (source.Empty()) return;
    const int step = FDoc.FEffectMode == emMosaic ? 2 : 4;
    if (FEffectDrawLastX != NoEffectDab && std::abs(X - FEffectDrawLastX) < step &&
        std::abs(Y - FEffectDrawLastY) < step) {
        FDoc.RepaintControlLayer();
        return;
    }
    FEffectDrawLastX = X;
    FEffectDrawLastY = Y;
    const QRect clip = FDoc.FEffectDrawRect.intersected(bounds).intersected(source.BoundsRect());
    if (clip.isEmpty() || r == 0) {
        FDoc.RepaintControlLayer();
        return;
    }
    TBitmap32 dab = CopyPixels(source, clip);
    dab.SetDrawMode(dmBlend);
    dab.SetCombineMode(cmBlend);
    dab.SetMasterAlpha(255);
    ApplyConeAlpha(dab, FDoc.FEffectDrawRect, EffectDrawPeak());
    FDoc.Touch(clip);
    FDoc.FSrcBmp.Draw(clip.x(), clip.y(), dab);
    // The dab never changes transparency.
    CopyAlphaInRect(FDoc.FSrcBmp, source, clip);
    finish(clip, false);
}

void TEffectBrushes::EffectDrawEnd() {
    FEffectDrawDone = true;
    FEffectDrawLastX = FEffectDrawLastY = NoEffectDab;
    if (FHighlightPen) FHighlightPen->ClearPoints();
}

void TEffectBrushes::EffectDrawOver(bool IsUndo) {
    const bool runState = FDoc.FEffectMode == emHighlighter || WarpMode(FDoc.FEffectMode);
    if (!IsUndo) {
        if (FEffectDrawDone && runState) {
            FDoc.SetChanged(true);
            FDoc.SaveUndo();
        }
        if (!FEffectDrawDone && (FDoc.FEffectMode == emBokeh || FDoc.FEffectMode == emColoring) && !FDoc.FSrcBmp_T.Empty()) {
            // Nothing was painted: the picture and the undo list go back to
            // how they were before the brush was chosen.
            FDoc.FSrcBmp = FDoc.FSrcBmp_T;
            FDoc.FSrcBmp.SetDrawMode(dmOpaque);
            FDoc.FSrcBmpChanged = true;
            FDoc.FEdit->ClearPending();
            if (FDoc.FUndoDT && FDoc.FUndoDT->ItemCount() > 0) {
                const int back = std::max(0, FDoc.FUndoIndex - (FDoc.FUndoTempCount + 1));
                for (int i = FDoc.FUndoDT->ItemCount() - 1; i > back; --i) {
                    FDoc.ClearUndo(FDoc.FUndoDT->Items(i));
                    FDoc.FUndoDT->RemoveItemByIndex(i);
                }
                FDoc.FUndoIndex = back;
                // The background is that state's again.
                FDoc.FEdit->ShownIndex = back;
                FDoc.FSrcBmpChanged = false;
            }
            FDoc.FModified = false;
            FDoc.Draw();
        }
    } else if (runState) {
        // Leaving for an undo: what the run painted and never stored goes.
        FDoc.FEdit->Revert(FDoc.FSrcBmp);
        FDoc.FEdit->ClearPending();
        FDoc.FModified = false;
    }
    FHighlightPen.reset();
    FImgWarping.reset();
    FDoc.FSrcBmp_T = TBitmap32();
    FDoc.FSrcBmp_T2 = TBitmap32();
    FEffectDrawing = false;
}

} // namespace varnoti
