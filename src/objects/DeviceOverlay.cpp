#include "objects/DeviceOverlay.h"

#include "base/Numbers.h"
#include "gfx/Blend.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace varnoti {

namespace {

// Only the painting thread offers a layer, one at a time.
const TBitmap32* gLayer = nullptr;
TDeviceOverlay* gOverlay = nullptr;

QColor ToQColor(TColor32 c) {
    return QColor(RedComponent(c), GreenComponent(c), BlueComponent(c), AlphaComponent(c));
}

enum class TGlyphShape { Square, Disc, Diamond, Other };

TGlyphShape ShapeOf(TCtrGlyph G) {
    switch (G) {
    case TCtrGlyph::Y:
    case TCtrGlyph::G:
    case TCtrGlyph::W:
    case TCtrGlyph::B: return TGlyphShape::Square;
    case TCtrGlyph::Y2:
    case TCtrGlyph::G2:
    case TCtrGlyph::W2: return TGlyphShape::Disc;
    case TCtrGlyph::Y3: return TGlyphShape::Diamond;
    default: return TGlyphShape::Other;
    }
}

TBitmap32 MakeDeviceGlyph(TGlyphShape Shape, const TBitmap32& ViewGlyph, double Ratio) {
    const int w = std::max(1, Round(ViewGlyph.Width() * Ratio));
    const int h = std::max(1, Round(ViewGlyph.Height() * Ratio));
    if (ViewGlyph.Empty()) return TBitmap32(w, h, 0);
    // The view glyph's own fill: its centre pixel.
    const TColor32 fill = ViewGlyph.Pixel(ViewGlyph.Width() / 2, ViewGlyph.Height() / 2);
    switch (Shape) {
    case TGlyphShape::Square: {
        TBitmap32 b(w, h, fill);
        b.FrameRectS(0, 0, w, h, clBlack32);
        return b;
    }
    case TGlyphShape::Disc:
    case TGlyphShape::Diamond: {
        TBitmap32 b(w, h, 0);
        QImage img = b.View();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(0, 0, 0), 1.0));
        p.setBrush(ToQColor(fill));
        // Half-pixel inset: the one-pixel rim lies on pixel centres.
        if (Shape == TGlyphShape::Disc) {
            p.drawEllipse(QRectF(0.5, 0.5, w - 1.0, h - 1.0));
        } else {
            QPolygonF poly;
            poly << QPointF(w / 2.0, 0.5) << QPointF(w - 0.5, h / 2.0) << QPointF(w / 2.0, h - 0.5)
                 << QPointF(0.5, h / 2.0);
            p.drawPolygon(poly);
        }
        p.end();
        return b;
    }
    case TGlyphShape::Other: break;
    }
    // Solid shapes without a thin outline (the arrows): each device pixel
    // takes the view pixel under its centre.
    TBitmap32 b(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = std::min(ViewGlyph.Width() - 1, static_cast<int>((x + 0.5) / Ratio));
            const int sy = std::min(ViewGlyph.Height() - 1, static_cast<int>((y + 0.5) / Ratio));
            b.SetPixel(x, y, ViewGlyph.Pixel(sx, sy));
        }
    return b;
}

} // namespace

TDeviceOverlay::TDeviceOverlay(TBitmap32& Layer, double Ratio) : FLayer(Layer), FRatio(Ratio > 0 ? Ratio : 1.0) {}

int TDeviceOverlay::ToDevice(int View) const {
    return static_cast<int>(std::floor(View * FRatio + 1e-6));
}

const TBitmap32& TDeviceOverlay::Glyph(TCtrGlyph G, const TBitmap32& ViewGlyph) const {
    TBitmap32& g = FGlyphs[static_cast<size_t>(G)];
    if (g.Empty()) g = MakeDeviceGlyph(ShapeOf(G), ViewGlyph, FRatio);
    return g;
}

void TDeviceOverlay::PaintGlyph(const QRect& R, TCtrGlyph G, const TBitmap32& ViewGlyph) {
    if (R.isNull()) return;
    const TBitmap32& g = Glyph(G, ViewGlyph);
    // Centred on the device position of the view rectangle's centre.
    const double cx = (R.x() + R.width() / 2.0) * FRatio;
    const double cy = (R.y() + R.height() / 2.0) * FRatio;
    const int x0 = static_cast<int>(std::floor(cx - g.Width() / 2.0 + 0.5));
    const int y0 = static_cast<int>(std::floor(cy - g.Height() / 2.0 + 0.5));
    for (int y = 0; y < g.Height(); ++y) {
        const int ty = y0 + y;
        if (ty < 0 || ty >= FLayer.Height()) continue;
        const TColor32* s = g.ScanLine(y);
        TColor32* d = FLayer.ScanLine(ty);
        for (int x = 0; x < g.Width(); ++x) {
            const int tx = x0 + x;
            if (tx < 0 || tx >= FLayer.Width()) continue;
            d[tx] = MergeReg(s[x], d[tx]);
        }
    }
}

void TDeviceOverlay::Line(QPoint A, QPoint B, TColor32 Color) {
    DashedLine(A, B, Color, 1, 1);
}

void TDeviceOverlay::DashedLine(QPoint A, QPoint B, TColor32 Color, int On, int Period) {
    // Through the device pixel centres of the two ends, one pixel per step
    // along the longer axis; the dashes keep their length in view pixels.
    const QPoint a = ToDevice(A), b = ToDevice(B);
    const int n = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    const double on = std::max(1.0, On * FRatio), period = std::max(on, Period * FRatio);
    for (int i = 0; i <= n; ++i) {
        if (On < Period && std::fmod(i, period) >= on) continue;
        const double t = n == 0 ? 0.0 : double(i) / n;
        const int x = static_cast<int>(std::floor(a.x() + (b.x() - a.x()) * t + 0.5));
        const int y = static_cast<int>(std::floor(a.y() + (b.y() - a.y()) * t + 0.5));
        if (x < 0 || y < 0 || x >= FLayer.Width() || y >= FLayer.Height()) continue;
        FLayer.ScanLine(y)[x] = Color;
    }
}

TDeviceOverlay* DeviceOverlayOf(const TBitmap32& Layer) {
    return gLayer == &Layer ? gOverlay : nullptr;
}

TDeviceOverlayScope::TDeviceOverlayScope(const TBitmap32& Layer, TDeviceOverlay& Overlay)
    : FLayer(&Layer), FPrevious(gOverlay), FPreviousLayer(gLayer) {
    gLayer = FLayer;
    gOverlay = &Overlay;
}

TDeviceOverlayScope::~TDeviceOverlayScope() {
    gLayer = FPreviousLayer;
    gOverlay = FPrevious;
}

} // namespace varnoti
