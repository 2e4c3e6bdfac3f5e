// The effect brushes: an effect painted onto the picture with a round soft
// brush. The whole-picture layer the brush paints from is prepared once per
// run (and again when the strength changes); each pointer step then touches
// only the dab's square, announced to the edit journal before it is painted.

#include "document/ImageDraw.h"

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

int TImageDraw::EffectDrawPeak() const {
    const int r = std::clamp(FEffectDrawRadius, 0, MaxEffectDrawRadius);
    switch (FEffectMode) {
    case emBokeh: return FEffectDrawErase ? 255 : 60;
    case emColoring: case emColorize: case emColorDodge: case emColorBurn: case emSaturation: return 100;
    case emRedEye: return r > 6 ? r * 255 / (r - 6) : r * 255;
    default: return 255;
    }
}

void TImageDraw::EffectDrawBegin(int Value) {
    FEffectDrawing = true;
    FEffectDrawDone = false;
    FEffectDrawLastX = FEffectDrawLastY = NoEffectDab;
    FUndoTempCount = 0;
    FHighlightPen.reset();
    FImgWarping.reset();
    FSrcBmp_T = TBitmap32();
    FSrcBmp_T2 = TBitmap32();
    FEffectDrawValue = LimitedValue(FEffectMode, Value);
    const int v = FEffectDrawValue;

    if (LayerMode(FEffectMode)) {
        FSrcBmp_T2 = FSrcBmp;
        FSrcBmp_T = FSrcBmp_T2;
        ApplyLayerEffect(FEffectMode, FSrcBmp_T, v);
    } else if (FEffectMode == emBokeh || FEffectMode == emColoring) {
        // The whole picture changes now (blurred or grey) and the brush
        // brings the original back: the change is an undo state of its own.
        // (stored whole: the undo state keeps the background, not patches).
        FSrcBmp_T = FSrcBmp;
        if (FEffectMode == emBokeh) ExpBlur(FSrcBmp, v);
        else Greyscale(FSrcBmp);
        FSrcBmp_T2 = FSrcBmp;
        FSrcBmpChanged = true;
        SetChanged(true);
        Draw();
        SaveUndo();
    } else if (FEffectMode == emHighlighter) {
        FSrcBmp_T2 = FSrcBmp;
        FSrcBmp_T = TBitmap32(FSrcBmp.Width(), FSrcBmp.Height(), 0x00FFFFFFu);
        FSrcBmp_T.SetDrawMode(dmCustom);
        FSrcBmp_T.SetOnPixelCombine(BlendModeCombine(bmMultiply));
        FHighlightPen = std::make_unique<TImgLines>(this, 0, &FSrcBmp_T);
        FHighlightPen->SetOpacity(255);
        FHighlightPen->SetCreating(false);
    } else if (WarpMode(FEffectMode)) {
        FSrcBmp_T2 = FSrcBmp;
        FImgWarping = std::make_unique<TImgWarping>(FSrcBmp, WarpTool(FEffectMode), FSrcBmp);
        FImgWarping->UpdateBrush(2 * std::clamp(FEffectDrawRadius, 0, MaxEffectDrawRadius), v);
    } else if (FEffectMode == emRedEye) {
        FSrcBmp_T2 = FSrcBmp;
        FSrcBmp_T = FSrcBmp;
        RemoveRedEye(FSrcBmp_T);
    }
}

void TImageDraw::EffectDrawReBegin(int Value, bool bFirstBegin) {
    if (!FEffectDrawing) return;
    FEffectDrawValue = LimitedValue(FEffectMode, Value);
    const int v = FEffectDrawValue;
    if (LayerMode(FEffectMode)) {
        FSrcBmp_T = FSrcBmp_T2;
        ApplyLayerEffect(FEffectMode, FSrcBmp_T, v);
    } else if (WarpMode(FEffectMode) && FImgWarping) {
        FImgWarping->UpdateBrush(2 * std::clamp(FEffectDrawRadius, 0, MaxEffectDrawRadius), v);
    } else if (FEffectMode == emBokeh && !FSrcBmp_T.Empty()) {
        if (!bFirstBegin) ++FUndoTempCount;
        FSrcBmp = FSrcBmp_T;
        FSrcBmp.SetDrawMode(dmOpaque);
        ExpBlur(FSrcBmp, v);
        FSrcBmp_T2 = FSrcBmp;
        FSrcBmpChanged = true;
        SetChanged(true);
        Draw();
        SaveUndo();
    }
}

void TImageDraw::EffectDrawPrepare(TShiftState Shift, int X, int Y) {
    if (!FEffectDrawing || !WarpMode(FEffectMode) || !FImgWarping) return;
    // The brush follows the size chosen since the last stroke.
    const int size = 2 * std::clamp(FEffectDrawRadius, 0, MaxEffectDrawRadius);
    if (FImgWarping->BrushSize() != size) FImgWarping->UpdateBrush(size, FEffectDrawValue);
    FImgWarping->MouseDown(Shift, X, Y);
}

void TImageDraw::EffectDrawDo(bool IsDo, TShiftState Shift, int X, int Y) {
    if (!FEffectDrawing) return;
    const int r = std::clamp(FEffectDrawRadius, 0, MaxEffectDrawRadius);
    FEffectDrawRect = QRect(X - r, Y - r, 2 * r, 2 * r);
    const QRect bounds = FSrcBmp.BoundsRect();

    auto finish = [&](const QRect& painted, bool keepUnmodified) {
        if (!painted.isEmpty()) {
            SetChanged(true);
            // These brushes take one undo state for the whole run.
            if (keepUnmodified) FModified = false;
            Draw(painted);
        }
        RepaintControlLayer();
    };

    if (!IsDo) {
        if (FEffectMode == emHighlighter) FHighlightLastPoint = QPoint(X, Y);
        RepaintControlLayer();
        return;
    }

    if (FEffectMode == emHighlighter) {
        if (!FHighlightPen) return;
        TImgLines& pen = *FHighlightPen;
        // The pen holds the last point and the new one: the layer keeps what
        // was drawn before, and an opaque pen over it changes nothing there.
        const QPoint last = pen.PointsCount() > 0 ? pen.Point(pen.PointsCount() - 1) : QPoint(X, Y);
        pen.ClearPoints();
        if (last != QPoint(X, Y)) pen.AddNewPoint(last.x(), last.y());
        pen.AddNewPoint(X, Y);
        pen.SetOutWidth(2 * r);
        pen.SetColor(FEffectDrawColor);
        pen.SetStyleId(std::clamp(FEffectDrawStyle, 0, 3));
        pen.SetOpacity(255);
        const int grow = 2 * r;
        const QRect area = QRect(QPoint(std::min(last.x(), X), std::min(last.y(), Y)),
                                 QPoint(std::max(last.x(), X), std::max(last.y(), Y)))
                               .adjusted(-grow, -grow, grow, grow)
                               .intersected(bounds);
        if (r > 0) pen.Draw(&FSrcBmp_T);
        if (!area.isEmpty()) {
            Touch(area);
            FSrcBmp.Draw(area.x(), area.y(), area, FSrcBmp_T2.Empty() ? FSrcBmp : FSrcBmp_T2);
            FSrcBmp.Draw(area.x(), area.y(), area, FSrcBmp_T);
        }
        FHighlightLastPoint = QPoint(X, Y);
        finish(area, true);
        return;
    }

    if (WarpMode(FEffectMode)) {
        if (!FImgWarping) return;
        QRect area;
        if (Shift & (ssLeft | ssRight)) {
            area = FImgWarping->BrushRectAt(X, Y);
            if (!area.isEmpty()) Touch(area);
            FImgWarping->MouseMove(Shift, X, Y);
            area = FImgWarping->DstRect();
        }
        finish(area, true);
        return;
    }

    const TBitmap32& source = FEffectDrawErase && FEffectMode != emRedEye ? FSrcBmp_T2 : FSrcBmp_T;
    if (source.Empty()) return;
    const int step = FEffectMode == emMosaic ? 2 : 4;
    if (FEffectDrawLastX != NoEffectDab && std::abs(X - FEffectDrawLastX) < step &&
        std::abs(Y - FEffectDrawLastY) < step) {
        RepaintControlLayer();
        return;
    }
    FEffectDrawLastX = X;
    FEffectDrawLastY = Y;
    const QRect clip = FEffectDrawRect.intersected(bounds).intersected(source.BoundsRect());
    if (clip.isEmpty() || r == 0) {
        RepaintControlLayer();
        return;
    }
    TBitmap32 dab = CopyPixels(source, clip);
    dab.SetDrawMode(dmBlend);
    dab.SetCombineMode(cmBlend);
    dab.SetMasterAlpha(255);
    ApplyConeAlpha(dab, FEffectDrawRect, EffectDrawPeak());
    Touch(clip);
    FSrcBmp.Draw(clip.x(), clip.y(), dab);
    // The dab never changes transparency.
    CopyAlphaInRect(FSrcBmp, source, clip);
    finish(clip, false);
}

void TImageDraw::EffectDrawEnd() {
    FEffectDrawDone = true;
    FEffectDrawLastX = FEffectDrawLastY = NoEffectDab;
    if (FHighlightPen) FHighlightPen->ClearPoints();
}

void TImageDraw::EffectDrawOver(bool IsUndo) {
    const bool runState = FEffectMode == emHighlighter || WarpMode(FEffectMode);
    if (!IsUndo) {
        if (FEffectDrawDone && runState) {
            SetChanged(true);
            SaveUndo();
        }
        if (!FEffectDrawDone && (FEffectMode == emBokeh || FEffectMode == emColoring) && !FSrcBmp_T.Empty()) {
            // Nothing was painted: the picture and the undo list go back to
            // how they were before the brush was chosen.
            FSrcBmp = FSrcBmp_T;
            FSrcBmp.SetDrawMode(dmOpaque);
            FSrcBmpChanged = true;
            FEdit->ClearPending();
            if (FUndoDT && FUndoDT->ItemCount() > 0) {
                const int back = std::max(0, FUndoIndex - (FUndoTempCount + 1));
                for (int i = FUndoDT->ItemCount() - 1; i > back; --i) {
                    ClearUndo(FUndoDT->Items(i));
                    FUndoDT->RemoveItemByIndex(i);
                }
                FUndoIndex = back;
                // The background is that state's again.
                FEdit->ShownIndex = back;
                FSrcBmpChanged = false;
            }
            FModified = false;
            Draw();
        }
    } else if (runState) {
        // Leaving for an undo: what the run painted and never stored goes.
        FEdit->Revert(FSrcBmp);
        FEdit->ClearPending();
        FModified = false;
    }
    FHighlightPen.reset();
    FImgWarping.reset();
    FSrcBmp_T = TBitmap32();
    FSrcBmp_T2 = TBitmap32();
    FEffectDrawing = false;
}

} // namespace varnoti
