#pragma once
// The control layer is painted in view pixels. On a screen whose pixel ratio
// is not 1 a view pixel covers 1.5 or 2 device pixels, so a one-pixel handle
// outline shows as one or two device pixels depending on where it falls, and
// handles look uneven. While a view paints its control layer it can offer a
// second layer at device resolution for that layer: handles and object
// frames are then drawn there, at the device position of their view
// rectangle, with glyphs made at device size and one-device-pixel lines.
// Everything else stays on the view layer. The hit rectangles the objects
// keep are in view pixels either way.

#include "gfx/Bitmap32.h"
#include "objects/ImageShapeHost.h"

#include <QPoint>
#include <QRect>

#include <array>

namespace varnoti {

class TDeviceOverlay {
public:
    // Layer: device pixels covering the view layer's area; Ratio: device
    // pixels per view pixel.
    TDeviceOverlay(TBitmap32& Layer, double Ratio);

    TBitmap32& Layer() const { return FLayer; }
    double Ratio() const { return FRatio; }
    // The device pixel a view coordinate starts at.
    int ToDevice(int View) const;
    QPoint ToDevice(QPoint View) const { return QPoint(ToDevice(View.x()), ToDevice(View.y())); }
    // Glyph G (whose view-size look is ViewGlyph) at device size: the view
    // size times the ratio, rounded, with the same colours and a
    // one-device-pixel black outline.
    const TBitmap32& Glyph(TCtrGlyph G, const TBitmap32& ViewGlyph) const;
    // Paints that glyph centred where view rectangle R lies.
    void PaintGlyph(const QRect& R, TCtrGlyph G, const TBitmap32& ViewGlyph);
    // A one-device-pixel line between the device points of two view points.
    void Line(QPoint A, QPoint B, TColor32 Color);
    // The same, dashed: On of every Period view pixels in Color.
    void DashedLine(QPoint A, QPoint B, TColor32 Color, int On, int Period);

private:
    TBitmap32& FLayer;
    double FRatio;
    mutable std::array<TBitmap32, CtrGlyphCount> FGlyphs;
};

// The device layer offered for view layer Layer, or null (then everything
// is drawn on Layer as before). Only on the thread that paints.
TDeviceOverlay* DeviceOverlayOf(const TBitmap32& Layer);

// Offers Overlay for Layer while the scope lives.
class TDeviceOverlayScope {
public:
    TDeviceOverlayScope(const TBitmap32& Layer, TDeviceOverlay& Overlay);
    ~TDeviceOverlayScope();
    TDeviceOverlayScope(const TDeviceOverlayScope&) = delete;
    TDeviceOverlayScope& operator=(const TDeviceOverlayScope&) = delete;

private:
    const TBitmap32* FLayer;
    TDeviceOverlay* FPrevious;
    const TBitmap32* FPreviousLayer;
};

} // namespace varnoti
