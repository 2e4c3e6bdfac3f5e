#include "app/ImageViewWidget.h"

#include "base/Numbers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <ctime>
#include <utility>

namespace varnoti {

// Pointer events as the view receives them, for tracing a run driven from
// outside: QT_LOGGING_RULES="varnoti.pointer.debug=true".
Q_LOGGING_CATEGORY(lcPointer, "varnoti.pointer", QtWarningMsg)

TImageViewWidget::TImageViewWidget(QWidget* Parent) : QWidget(Parent) {
    setObjectName(QStringLiteral("Image"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(100, 100);
}

QSize TImageViewWidget::ScaledPictureSize() const {
    const QSize s = PictureSize();
    return QSize(Round(s.width() * FScale), Round(s.height() * FScale));
}

QSize TImageViewWidget::PictureSize() const {
    return FStandIn.Empty() ? QSize(FBitmap.Width(), FBitmap.Height()) : FStandInSize;
}

void TImageViewWidget::ShowStandIn(const TBitmap32& Small, QSize Size) {
    if (Small.Empty() || Size.isEmpty()) return;
    FStandIn.SharePixelsOf(Small);
    FStandInSize = Size;
    FPictureSize = Size;
    FCacheScale = 0; // made again from the stand-in
    FCacheDirty = QRect();
    ClampScroll();
    if (OnGeometryChanged) OnGeometryChanged();
    Invalidate(rect());
}

int TImageViewWidget::DeviceAlignedStep() const {
    // The fewest view pixels that span whole device pixels: 1 at ratios 1
    // and 2, 2 at 1.5, 4 at 1.25 and 1.75; 1 (no alignment) where none of
    // the first eight does.
    const double r = PixelRatio();
    for (int n = 1; n <= 8; ++n)
        if (std::abs(n * r - Round(n * r)) < 1e-6) return n;
    return 1;
}

QPointF TImageViewWidget::PictureOffset() const {
    const QSize s = ScaledPictureSize();
    // A picture smaller than the view is centred; a larger one scrolls.
    int x = s.width() < width() ? (width() - s.width()) / 2 : -FScroll.x();
    int y = s.height() < height() ? (height() - s.height()) / 2 : -FScroll.y();
    // The picture's corner lies on a whole device pixel, so that the picture
    // painted in device pixels and the view coordinates the document and the
    // pointer use agree exactly (at 1.5 an odd offset would fall between two
    // device pixels).
    const int n = DeviceAlignedStep();
    if (n > 1) {
        x -= ((x % n) + n) % n;
        y -= ((y % n) + n) % n;
    }
    return QPointF(x, y);
}

QPoint TImageViewWidget::ViewToImage(QPoint V) const {
    const QPointF o = PictureOffset();
    return QPoint(Trunc((V.x() - Round(o.x())) / FScale), Trunc((V.y() - Round(o.y())) / FScale));
}

QRect TImageViewWidget::ImageToViewRect(const QRect& R) const {
    const QPointF o = PictureOffset();
    const int l = static_cast<int>(std::floor(o.x() + R.left() * FScale));
    const int t = static_cast<int>(std::floor(o.y() + R.top() * FScale));
    const int r = static_cast<int>(std::ceil(o.x() + (R.right() + 1) * FScale));
    const int b = static_cast<int>(std::ceil(o.y() + (R.bottom() + 1) * FScale));
    return QRect(QPoint(l, t), QPoint(r, b));
}

void TImageViewWidget::SetScale(double Value) {
    if (!std::isfinite(Value) || Value <= 0) return;
    // Keep the picture point at the view's centre in place.
    const QPoint c = ViewToImage(QPoint(width() / 2, height() / 2));
    FScale = std::clamp(Value, 0.001, 16.0);
    CenterOn(c);
    update();
    if (OnGeometryChanged) OnGeometryChanged();
}

void TImageViewWidget::CenterOn(QPoint P) {
    FScroll = QPoint(Round(P.x() * FScale) - width() / 2, Round(P.y() * FScale) - height() / 2);
    ClampScroll();
    update();
}

void TImageViewWidget::SetScroll(QPoint Value) {
    const QPoint old = FScroll;
    FScroll = Value;
    ClampScroll();
    if (FScroll != old) {
        update();
        if (OnGeometryChanged) OnGeometryChanged();
    }
}

void TImageViewWidget::ClampScroll() {
    const QSize s = ScaledPictureSize();
    FScroll.setX(std::clamp(FScroll.x(), 0, std::max(0, s.width() - width())));
    FScroll.setY(std::clamp(FScroll.y(), 0, std::max(0, s.height() - height())));
}

void TImageViewWidget::Invalidate(const QRect& ViewRect) {
    const QRect r = ViewRect.intersected(rect());
    if (r.isEmpty()) return;
    FUpdateArea = FUpdateArea.united(r);
    update(r);
}

void TImageViewWidget::BitmapChanged(const QRect& Dirty) {
    if (!FStandIn.Empty()) {
        // The picture itself is here: the stand-in and its scaled copy go.
        FStandIn = TBitmap32();
        FStandInSize = QSize();
        FCacheScale = 0;
        FCacheRough = false;
        FCacheDirty = QRect();
        FPictureSize = QSize();
    }
    if (FBitmap.Width() != FPictureSize.width() || FBitmap.Height() != FPictureSize.height()) {
        // A new or resized picture: the scroll range (and the bars) follow.
        FPictureSize = QSize(FBitmap.Width(), FBitmap.Height());
        ClampScroll();
        if (OnGeometryChanged) OnGeometryChanged();
    }
    FCacheDirty = FCacheDirty.united(Dirty.isEmpty() ? QRect(0, 0, FBitmap.Width(), FBitmap.Height()) : Dirty);
    if (Dirty.isEmpty()) {
        Invalidate(rect());
        return;
    }
    // One screen pixel more around it: scaled edges round either way.
    Invalidate(ImageToViewRect(Dirty).adjusted(-1, -1, 1, 1));
}

void TImageViewWidget::SetControlLayerPainter(TControlLayerPainter Painter, const void* Owner) {
    // Only the painter's owner removes it: a replaced document goes after
    // its successor installed its own.
    if (!Painter && Owner != FLayerPainterOwner) return;
    FLayerPainter = std::move(Painter);
    FLayerPainterOwner = FLayerPainter ? Owner : nullptr;
    RepaintControlLayer();
}

void TImageViewWidget::RepaintControlLayer(const QRect& Area) {
    Invalidate(Area.isEmpty() ? rect() : Area.adjusted(-1, -1, 1, 1));
}

double TImageViewWidget::DeviceScale() const {
    const double d = FScale * PixelRatio();
    const double snapped = Round(d * 1e6) / 1e6;
    return std::abs(d - snapped) < 1e-9 ? snapped : d;
}

QRect TImageViewWidget::DevicePictureRect() const {
    const double r = PixelRatio();
    const QPointF o = PictureOffset();
    const double ds = DeviceScale();
    const QSize s = PictureSize();
    return QRect(Round(Round(o.x()) * r), Round(Round(o.y()) * r), Round(s.width() * ds), Round(s.height() * ds));
}

void TImageViewWidget::paintEvent(QPaintEvent* E) {
    QPainter p(this);
    const QRect clip = E->rect();
    p.fillRect(clip, palette().color(QPalette::Button));
    const double ratio = PixelRatio();
    if (ratio != FPixelRatio && FPixelRatio != 0 && OnPixelRatioChanged) {
        // A screen change this view was not told about; the zoom follows.
        FPixelRatio = ratio;
        QMetaObject::invokeMethod(this, [this] { if (OnPixelRatioChanged) OnPixelRatioChanged(); },
                                  Qt::QueuedConnection);
    }
    FPixelRatio = ratio;
    // The picture and its frame are painted in device pixels: at 100 % one
    // picture pixel lands on one device pixel whatever the screen's ratio.
    const double ds = DeviceScale();
    const QRect pic = DevicePictureRect();
    const QRect dclip(QPoint(static_cast<int>(std::floor(clip.left() * ratio)), static_cast<int>(std::floor(clip.top() * ratio))),
                      QPoint(static_cast<int>(std::ceil((clip.right() + 1) * ratio)) - 1,
                             static_cast<int>(std::ceil((clip.bottom() + 1) * ratio)) - 1));
    const QRect area = pic.intersected(dclip);
    const bool shown = !PictureSize().isEmpty();
    p.save();
    if (ratio != 1.0) p.scale(1.0 / ratio, 1.0 / ratio);
    if (!area.isEmpty() && shown) {
        if (FTransparent) {
            // Squares of 8 view pixels from the picture's corner; even/even
            // and odd/odd ones light grey.
            const int sq = std::max(1, Round(8 * ratio));
            p.save();
            p.setClipRect(area);
            const int c0 = (area.left() - pic.left()) / sq, r0 = (area.top() - pic.top()) / sq;
            for (int r = r0; pic.top() + r * sq <= area.bottom(); ++r)
                for (int c = c0; pic.left() + c * sq <= area.right(); ++c)
                    p.fillRect(pic.left() + c * sq, pic.top() + r * sq, sq, sq,
                               ((r ^ c) & 1) == 0 ? QColor(204, 204, 204) : QColor(Qt::white));
            p.restore();
        } else {
            p.fillRect(area, QColor::fromRgba(FCanvasColor));
        }
        if (ds < 1.0 || !FStandIn.Empty()) {
            p.drawImage(area, ScaledCache(), area.translated(-pic.topLeft()));
        } else {
            // Only the source rectangle behind the clip is scaled.
            const QImage img = std::as_const(FBitmap).View();
            const double sx = (area.left() - pic.left()) / ds, sy = (area.top() - pic.top()) / ds;
            const QRectF src(sx, sy, area.width() / ds, area.height() / ds);
            p.drawImage(QRectF(area), img, src);
        }
    }
    if (shown) {
        // A thin frame just outside sets the picture off from the view's
        // background, whatever the skin and the picture's own edge.
        const QRect frame = pic.adjusted(-1, -1, 0, 0);
        if (dclip.intersects(frame.adjusted(-1, -1, 1, 1))) {
            QPen pen(QColor(0, 0, 0, 70));
            pen.setCosmetic(true);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(frame);
        }
    }
    p.restore();
    if (FLayerPainter) {
        if (FLayer.Width() != width() || FLayer.Height() != height()) FLayer.SetSize(width(), height());
        // Only the part being shown is cleared: what the painter puts
        // elsewhere lands on pixels nobody shows before they are cleared
        // again, and a drag step repaints a small area of a large view.
        const QRect c = clip.intersected(rect());
        FLayer.FillRectS(c, 0);
        if (ratio == 1.0) {
            FLayerPainter(FLayer);
            p.drawImage(clip, FLayer.View(), clip);
        } else {
            const int dw = static_cast<int>(std::ceil(width() * ratio)), dh = static_cast<int>(std::ceil(height() * ratio));
            if (FDeviceLayer.Width() != dw || FDeviceLayer.Height() != dh) FDeviceLayer.SetSize(dw, dh);
            if (!FDeviceOverlay || FDeviceOverlay->Ratio() != ratio)
                FDeviceOverlay = std::make_unique<TDeviceOverlay>(FDeviceLayer, ratio);
            const QRect dc = dclip.intersected(QRect(0, 0, dw, dh));
            FDeviceLayer.FillRectS(dc, 0);
            {
                TDeviceOverlayScope device(FLayer, *FDeviceOverlay);
                FLayerPainter(FLayer);
            }
            p.drawImage(clip, FLayer.View(), clip);
            // Device pixels onto device pixels.
            p.save();
            p.scale(1.0 / ratio, 1.0 / ratio);
            p.drawImage(dc, FDeviceLayer.View(), dc);
            p.restore();
        }
    }
    p.end();
    // The first paint that shows a picture (not the empty view of a window
    // still waiting for its picture).
    if (!FPainted && !area.isEmpty() && shown) {
        FPainted = true;
        if (FQuitAfterFirstPaint) {
            timespec ts{};
            clock_gettime(CLOCK_REALTIME, &ts);
            std::printf("first-paint-epoch-ms %.3f\n", ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6);
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
        }
    }
}

const QImage& TImageViewWidget::ScaledCache() {
    // Kept at device resolution.
    const double scale = DeviceScale();
    const QSize size = DevicePictureRect().size();
    if (!FStandIn.Empty()) {
        // A stand-in is small: scaled smoothly at once, whole.
        if (FCache.size() != size || FCacheScale != scale) {
            FCache = std::as_const(FStandIn).View()
                         .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32);
            FCacheScale = scale;
        }
        return FCache;
    }
    const QImage img = std::as_const(FBitmap).View();
    if (FCache.size() != size || FCacheScale != scale) {
        // A large picture is first shown scaled the quick way and smoothed
        // right after that paint, so that opening or zooming shows at once.
        const bool quick = int64_t(FBitmap.Width()) * FBitmap.Height() > kQuickScalePixels;
        FCache = img.scaled(size, Qt::IgnoreAspectRatio, quick ? Qt::FastTransformation : Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32);
        FCacheScale = scale;
        FCacheDirty = QRect();
        FCacheRough = quick;
        if (quick) QTimer::singleShot(0, this, &TImageViewWidget::SmoothCache);
    } else if (!FCacheDirty.isEmpty()) {
        const QRect d = FCacheDirty.intersected(QRect(0, 0, FBitmap.Width(), FBitmap.Height()));
        FCacheDirty = QRect();
        if (!d.isEmpty()) {
            // Whole target pixels around the changed part, and the source
            // exactly behind them.
            const int l = std::max(0, static_cast<int>(std::floor(d.left() * scale)) - 1);
            const int t = std::max(0, static_cast<int>(std::floor(d.top() * scale)) - 1);
            const int r = std::min(size.width(), static_cast<int>(std::ceil((d.right() + 1) * scale)) + 1);
            const int b = std::min(size.height(), static_cast<int>(std::ceil((d.bottom() + 1) * scale)) + 1);
            const QRect target(QPoint(l, t), QPoint(r - 1, b - 1));
            const QRectF src(l / scale, t / scale, (r - l) / scale, (b - t) / scale);
            QPainter cp(&FCache);
            cp.setCompositionMode(QPainter::CompositionMode_Source);
            cp.setRenderHint(QPainter::SmoothPixmapTransform);
            cp.drawImage(QRectF(target), img, src);
        }
    }
    return FCache;
}

void TImageViewWidget::SmoothCache() {
    if (!FCacheRough || !FStandIn.Empty()) return;
    FCacheRough = false;
    if (FCache.size() != DevicePictureRect().size() || FCacheScale != DeviceScale()) return; // rebuilt meanwhile
    FCache = std::as_const(FBitmap).View()
                 .scaled(FCache.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_ARGB32);
    FCacheDirty = QRect();
    Invalidate(rect());
}

static TViewMouse MouseOf(QMouseEvent* E) {
    return TViewMouse{E->button(), E->modifiers(), E->position().toPoint()};
}

void TImageViewWidget::Guarded(const std::function<void()>& F) {
    QString message;
    try {
        F();
        return;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
    }
    if (OnFault) OnFault(message);
    else qWarning("Unhandled fault in a pointer handler: %s", qPrintable(message));
}

bool TImageViewWidget::PairsWithLastPress(const QMouseEvent* E) const {
    if (!FPressNoted || E->button() != FLastPressButton) return false;
    const QStyleHints* h = QGuiApplication::styleHints();
    const QPoint d = E->position().toPoint() - FLastPressPos;
    // Qt has already judged the interval (on its own clock); what it cannot
    // know is where this view's previous press was.
    return std::abs(d.x()) <= h->mouseDoubleClickDistance() && std::abs(d.y()) <= h->mouseDoubleClickDistance();
}

void TImageViewWidget::NotePress(const QMouseEvent* E) {
    FPressNoted = true;
    FLastPressPos = E->position().toPoint();
    FLastPressButton = E->button();
}

namespace {
void TracePointer(const char* What, const QMouseEvent* E) {
    qCDebug(lcPointer, "%s %d %d buttons %d", What, E->position().toPoint().x(), E->position().toPoint().y(),
            int(E->buttons()));
}
} // namespace

void TImageViewWidget::mousePressEvent(QMouseEvent* E) {
    TracePointer("press", E);
    NotePress(E);
    if (OnMouseDown) Guarded([&] { OnMouseDown(MouseOf(E)); });
}
void TImageViewWidget::mouseMoveEvent(QMouseEvent* E) {
    TracePointer("move", E);
    if (OnMouseMove) Guarded([&] { OnMouseMove(MouseOf(E)); });
}
void TImageViewWidget::mouseReleaseEvent(QMouseEvent* E) {
    TracePointer("release", E);
    if (OnMouseUp) Guarded([&] { OnMouseUp(MouseOf(E)); });
}
void TImageViewWidget::mouseDoubleClickEvent(QMouseEvent* E) {
    TracePointer("double-click", E);
    if (!PairsWithLastPress(E)) {
        mousePressEvent(E);
        return;
    }
    // A third press right after is a new click, not a second double click.
    FPressNoted = false;
    if (OnDblClick) Guarded([&] { OnDblClick(MouseOf(E)); });
}
void TImageViewWidget::leaveEvent(QEvent*) {
    if (OnMouseLeave) Guarded([&] { OnMouseLeave(); });
}
void TImageViewWidget::wheelEvent(QWheelEvent* E) {
    if (OnWheel) Guarded([&] { OnWheel(E); });
    else E->ignore();
}
bool TImageViewWidget::event(QEvent* E) {
    // Qt tells a widget of its window's new screen with this event; the
    // paint above also notices a changed ratio.
    if (E->type() == QEvent::ScreenChangeInternal && FPixelRatio != 0 && PixelRatio() != FPixelRatio) {
        FPixelRatio = PixelRatio();
        if (OnPixelRatioChanged) OnPixelRatioChanged();
    }
    return QWidget::event(E);
}

void TImageViewWidget::resizeEvent(QResizeEvent*) {
    ClampScroll();
    if (OnGeometryChanged) OnGeometryChanged();
}

} // namespace varnoti
