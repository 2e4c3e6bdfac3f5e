#pragma once
// The surface a document is shown on. The window implements it with a widget;
// tests and batch processing use TNullImageView. The engine composes into the
// view's bitmap and paints its overlay (handles, brush outline, guides) on the
// view's control layer when the view asks for it.

#include "gfx/Bitmap32.h"

#include <QPointF>
#include <functional>
#include <QRect>
#include <QSize>

namespace varnoti {

// Paints the overlay onto a layer bitmap that covers the viewport.
using TControlLayerPainter = std::function<void(TBitmap32& Layer)>;

class TImageView {
public:
    virtual ~TImageView() = default;

    // The bitmap the view shows: the composed picture, owned by the view.
    virtual TBitmap32& Bitmap() = 0;
    // Where picture pixel (0, 0) lies in the viewport, in screen pixels.
    virtual QPointF PictureOffset() const = 0;
    // Size of the visible area (the control layer covers it).
    virtual QSize ViewportSize() const = 0;
    // The composed bitmap changed inside Dirty (picture pixels).
    virtual void BitmapChanged(const QRect& Dirty) = 0;
    // The control layer must be painted again; an empty rectangle means all.
    virtual void RepaintControlLayer(const QRect& Area = QRect()) = 0;
    // The document installs its overlay painter on the view's control layer
    // when it is built and removes it (an empty function) when it goes.
    // Owner names whose painter it is: a document is built before the one it
    // replaces is destroyed, and removing the old one's painter must leave
    // the new one's in place.
    virtual void SetControlLayerPainter(TControlLayerPainter Painter, const void* Owner) = 0;
};

// A view without a screen: keeps the bitmap, a settable offset and viewport,
// and records the last requests so that callers can see what was asked.
class TNullImageView : public TImageView {
public:
    explicit TNullImageView(QSize Viewport = QSize(800, 600)) : FViewport(Viewport) {}

    TBitmap32& Bitmap() override { return FBitmap; }
    QPointF PictureOffset() const override { return FOffset; }
    QSize ViewportSize() const override { return FViewport; }
    void BitmapChanged(const QRect& Dirty) override {
        FLastDirty = Dirty;
        ++FBitmapChanges;
    }
    void RepaintControlLayer(const QRect& Area = QRect()) override {
        FLastRepaintArea = Area;
        ++FLayerRepaints;
    }

    void SetControlLayerPainter(TControlLayerPainter Painter, const void* Owner) override {
        if (!Painter && Owner != FPainterOwner) return;
        FPainter = std::move(Painter);
        FPainterOwner = FPainter ? Owner : nullptr;
    }
    bool HasControlLayerPainter() const { return static_cast<bool>(FPainter); }
    // What the control layer would show now: a transparent viewport-sized
    // bitmap painted by the installed painter.
    TBitmap32 RenderControlLayer() const {
        TBitmap32 layer(FViewport.width(), FViewport.height(), 0);
        if (FPainter) FPainter(layer);
        return layer;
    }

    void SetPictureOffset(QPointF p) { FOffset = p; }
    void SetViewportSize(QSize s) { FViewport = s; }
    QRect LastDirty() const { return FLastDirty; }
    QRect LastRepaintArea() const { return FLastRepaintArea; }
    int BitmapChanges() const { return FBitmapChanges; }
    int LayerRepaints() const { return FLayerRepaints; }

private:
    TBitmap32 FBitmap;
    TControlLayerPainter FPainter;
    const void* FPainterOwner = nullptr;
    QPointF FOffset;
    QSize FViewport;
    QRect FLastDirty;
    QRect FLastRepaintArea;
    int FBitmapChanges = 0;
    int FLayerRepaints = 0;
};

} // namespace varnoti
