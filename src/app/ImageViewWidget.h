#pragma once
// The widget a document is shown on: paints the composed bitmap at the
// view's scale and offset over a checkerboard (transparent canvas) or the
// canvas colour, then the document's control layer. Only the rectangles the
// document reports as changed are repainted. Pointer events are handed to
// the window's routing through the callbacks below.

#include "document/ImageView.h"
#include "objects/DeviceOverlay.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

namespace varnoti {

struct TViewMouse {
    Qt::MouseButton Button = Qt::NoButton;
    Qt::KeyboardModifiers Modifiers;
    QPoint ViewPos; // client coordinates of the view
};

class TImageViewWidget : public QWidget, public TImageView {
    Q_OBJECT
public:
    explicit TImageViewWidget(QWidget* Parent = nullptr);

    // TImageView
    TBitmap32& Bitmap() override { return FBitmap; }
    QPointF PictureOffset() const override;
    QSize ViewportSize() const override { return size(); }
    void BitmapChanged(const QRect& Dirty) override;
    void RepaintControlLayer(const QRect& Area = QRect()) override;
    void SetControlLayerPainter(TControlLayerPainter Painter, const void* Owner) override;

    // Scale (view coordinates per picture pixel) and scrolling (view pixels
    // of the scaled picture hidden at the left and top). View coordinates
    // are the widget's; on a screen with a pixel ratio above 1 the picture
    // is painted at device resolution: one picture pixel covers
    // Scale() * PixelRatio() device pixels.
    double Scale() const { return FScale; }
    double PixelRatio() const { return devicePixelRatioF(); }
    // Device pixels per picture pixel (the zoom over 100), rid of the
    // rounding error of the division by the ratio: 1.0 at 100 %.
    double DeviceScale() const;
    // Where the picture is painted, in device pixels of the view.
    QRect DevicePictureRect() const;
    // The picture's offset is a multiple of this many view pixels, the
    // fewest that span whole device pixels at the view's ratio.
    int DeviceAlignedStep() const;
    void SetScale(double Value);
    QPoint Scroll() const { return FScroll; }
    void SetScroll(QPoint Value);
    void ScrollBy(int Dx, int Dy) { SetScroll(FScroll + QPoint(Dx, Dy)); }
    // Picture size on screen at the current scale.
    QSize ScaledPictureSize() const;
    // The size of the picture shown: the bitmap's, or while a stand-in is
    // shown the size it stands in for.
    QSize PictureSize() const;
    // Shows Small, a reduced copy of a picture of Size, in that picture's
    // place (scaled to the same place at every zoom) until the bitmap is
    // next reported changed: a first look at a large picture still being
    // decoded. The bitmap itself is left empty meanwhile.
    void ShowStandIn(const TBitmap32& Small, QSize Size);
    bool ShowsStandIn() const { return !FStandIn.Empty(); }
    // Picture coordinates of a view point: Trunc((v - offset) / scale).
    QPoint ViewToImage(QPoint V) const;
    // Screen rectangle of a picture rectangle (rounded outwards).
    QRect ImageToViewRect(const QRect& R) const;
    // Centres the view on picture point P.
    void CenterOn(QPoint P);

    void SetCanvasLook(bool Transparent, TColor32 Color) {
        FTransparent = Transparent;
        FCanvasColor = Color;
        update();
    }
    // When set, prints the time since process start after the first paint
    // and quits (start-up measurement).
    void SetQuitAfterFirstPaint(bool Value) { FQuitAfterFirstPaint = Value; }
    // A picture has been painted (see SetQuitAfterFirstPaint).
    bool PicturePainted() const { return FPainted; }

    std::function<void(const TViewMouse&)> OnMouseDown, OnMouseMove, OnMouseUp, OnDblClick;
    std::function<void()> OnMouseLeave;
    std::function<void(QWheelEvent*)> OnWheel;
    std::function<void()> OnGeometryChanged; // scale, scroll or size changed
    std::function<void()> OnPixelRatioChanged; // moved to a screen of another pixel ratio
    // The pointer and wheel callbacks above run inside the view's event
    // boundary: an exception they throw ends there and is handed to OnFault
    // with its message (empty when it carried none). Qt never sees it.
    std::function<void(const QString& Message)> OnFault;
    // Runs F inside that boundary.
    void Guarded(const std::function<void()>& F);

    // The scaled picture shown below 100 % is still the quick one (for tests).
    bool CacheRough() const { return FCacheRough; }
    // Rectangles asked to repaint since the last call (for tests).
    QRect TakeUpdateArea() {
        const QRect r = FUpdateArea;
        FUpdateArea = QRect();
        return r;
    }

protected:
    void paintEvent(QPaintEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void mouseDoubleClickEvent(QMouseEvent* E) override;
    void leaveEvent(QEvent* E) override;
    void wheelEvent(QWheelEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    bool event(QEvent* E) override;

private:
    void ClampScroll();
    // A double click counts only when it lands near this view's own previous
    // press. Qt pairs presses across the whole window, so a
    // press on a button followed quickly by a press here can arrive as a
    // double click that the user never made; it is handed on as a press.
    bool PairsWithLastPress(const QMouseEvent* E) const;
    void NotePress(const QMouseEvent* E);
    // Below 100 % the scaled picture is kept and only its changed parts are
    // scaled again, so overlay-only repaints cost a blit.
    const QImage& ScaledCache();
    void Invalidate(const QRect& ViewRect);
    // Replaces a quickly scaled cache with the smooth one.
    void SmoothCache();
    // Pictures above this many pixels are scaled quickly first.
    static constexpr int64_t kQuickScalePixels = 4000000;

    TBitmap32 FBitmap;
    TBitmap32 FStandIn; // see ShowStandIn; empty when none
    QSize FStandInSize;
    TControlLayerPainter FLayerPainter;
    const void* FLayerPainterOwner = nullptr;
    TBitmap32 FLayer;
    // At a pixel ratio other than 1, handles and frames are drawn on this
    // layer at device resolution (see DeviceOverlay.h), over FLayer.
    TBitmap32 FDeviceLayer;
    std::unique_ptr<TDeviceOverlay> FDeviceOverlay;
    double FScale = 1.0;
    QPoint FScroll;
    bool FTransparent = false;
    TColor32 FCanvasColor = 0xFFFFFFFFu;
    bool FQuitAfterFirstPaint = false;
    bool FPainted = false;
    QRect FUpdateArea;
    QSize FPictureSize; // of the bitmap when last reported changed
    QImage FCache;
    double FCacheScale = 0; // device scale FCache was made at
    double FPixelRatio = 0; // when last painted
    QRect FCacheDirty; // picture pixels not yet scaled into FCache
    bool FCacheRough = false; // FCache scaled the quick way, smoothing queued
    bool FPressNoted = false;
    QPoint FLastPressPos;
    Qt::MouseButton FLastPressButton = Qt::NoButton;
};

} // namespace varnoti
