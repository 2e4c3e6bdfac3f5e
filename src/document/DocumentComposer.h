#pragma once
// Composition of a document into the view's bitmap and the interaction
// overlay on the view's control layer.

#include "gfx/Bitmap32.h"

#include <QRect>

class QPainter;

namespace varnoti {

class TImageDraw;
class TMarkPainter;
class TImgShape;

class TDocumentComposer {
public:
    explicit TDocumentComposer(TImageDraw& Doc) : FDoc(Doc) {}

    // Recomposes Dirty (picture pixels; empty = the whole picture).
    void Draw(const QRect& Dirty);
    // Recomposes Dirty and repaints the control layer inside ControlArea
    // only (null = the whole layer, empty = none).
    void Draw(const QRect& Dirty, const QRect* ControlArea);
    void DrawTo(TBitmap32& ABitmap, int Mode);
    void PaintControlLayer(TBitmap32& Layer);

    // Screen rectangles of the eight canvas handles for the current view:
    // 1 top-left, 2 top-right, 3 bottom-right, 4 bottom-left, 5 top, 6 bottom,
    // 7 left, 8 right; a hidden side handle has an empty rectangle.
    void CalcCanvasCtrRects();
    // The picture rectangle on screen while canvas handle FCanvasCtrIndex is
    // dragged by (FCanvasCtrDx, FCanvasCtrDy), and the new size in pixels.
    QRect CanvasDragScreenRect() const;
    QSize CanvasDragSize() const;

private:
    void ComposeBackground(TBitmap32& Target, const QRect& R);
    // Paints one object with its cached effect images; Compose = true is the
    // document's own composition, which also clears the object's change marks.
    void PaintShape(TImgShape& Shape, TBitmap32& Target, bool Compose);

    void PaintBrushOutline(TMarkPainter& M);
    void PaintEffectRect(QPainter& P);
    void PaintObjectHandles(TBitmap32& Layer);
    void PaintCanvasHandles(TBitmap32& Layer);
    void PaintCanvasDrag(TBitmap32& Layer);
    void PaintGuides(TBitmap32& Layer);
    void PaintGradientCross(TMarkPainter& M);
    void PaintRuler(TMarkPainter& M);

    TImageDraw& FDoc;
    // Work bitmap for partial recomposition: objects paint beyond the dirty
    // rectangle, so they paint here and only the dirty part is copied back.
    TBitmap32 FScratch;
};

} // namespace varnoti
