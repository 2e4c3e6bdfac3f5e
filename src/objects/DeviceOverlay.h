#pragma once
// The control layer is painted in view pixels. On a screen whose pixel ratio
// is not 1 a view pixel covers 1.5 or 2 device pixels, so a one-pixel handle
// outline shows as one or two device pixels depending on where it falls, and
// handles look uneven. While a view paints its control layer it can offer a
// second layer at device resolution for that layer: handles and object
// frames are then drawn there, at the device position of their view
// rectangle, with glyphs made at device size and one-device-pixel lines.
// Thin marks (crop frames, selection outlines, the brush outline, guides,
// rulers) are drawn there too, one device pixel wide. Text and everything
// else stay on the view layer. The hit rectangles the objects keep are in
// view pixels either way.

#include "gfx/Bitmap32.h"
#include "objects/ImageShapeHost.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <array>
#include <vector>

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
    // The device pixels a view rectangle covers (its edges where the next
    // view pixel starts), at least one each way.
    QRect ToDevice(const QRect& View) const;
    // The view pixel a device coordinate lies in.
    int ToView(int Device) const;
    // Glyph G at device size: its view size times the ratio, rounded, in
    // the same colours with a one-device-pixel outline (HandleGlyphs).
    const TBitmap32& Glyph(TCtrGlyph G) const;
    // Paints that glyph centred where view rectangle R lies.
    void PaintGlyph(const QRect& R, TCtrGlyph G);
    // A one-device-pixel line between the device points of two view points.
    void Line(QPoint A, QPoint B, TColor32 Color);
    // The same, dashed: On of every Period view pixels in Color.
    void DashedLine(QPoint A, QPoint B, TColor32 Color, int On, int Period);
    // The same in a repeating pattern of colours, one entry per view pixel
    // along the line (a transparent entry leaves the pixel alone).
    void PatternLine(QPoint A, QPoint B, const std::vector<TColor32>& Pattern);
    // The same between two device points.
    void PatternLineAt(QPoint DeviceA, QPoint DeviceB, const std::vector<TColor32>& Pattern);
    // The device pixels of view rectangle R filled; framed with a line one
    // device pixel wide just inside its device edges.
    void FillRect(const QRect& R, TColor32 Color);
    void FrameRect(const QRect& R, TColor32 Color);
    // A one-device-pixel line across the whole layer at a view row or column.
    void RowAcross(int ViewY, TColor32 Color);
    void ColumnAcross(int ViewX, TColor32 Color);

private:
    TBitmap32& FLayer;
    double FRatio;
    mutable std::array<TBitmap32, CtrGlyphCount> FGlyphs;
};

// Thin marks drawn with a QPainter (outlines, crosses, rulers): on the
// device layer when the view offers one for Layer, else on Layer itself.
// Callers give points and sizes in view pixels through At, Length and Rect,
// which place them in device pixels there; pen widths are always pixels of
// the target, so a one-pixel pen is one device pixel wide and the marks
// stay crisp at any pixel ratio.
class TMarkPainter {
public:
    explicit TMarkPainter(TBitmap32& Layer);
    TMarkPainter(const TMarkPainter&) = delete;
    TMarkPainter& operator=(const TMarkPainter&) = delete;

    QPainter& Painter() { return FPainter; }
    bool OnDevice() const { return FDevice != nullptr; }
    QPoint At(QPoint View) const { return FDevice ? FDevice->ToDevice(View) : View; }
    int Length(int View) const;
    QRect Rect(const QRect& View) const;
    // The width of the light rim drawn under a one-pixel dark outline so that
    // it shows on any picture: one view pixel either side, in whole target
    // pixels (3 at ratios below 2).
    int RimWidth() const;

private:
    TDeviceOverlay* FDevice;
    QImage FImage;
    QPainter FPainter;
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
