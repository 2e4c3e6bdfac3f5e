/*
 * Renders gradient stops into QImages by way of a TBitmap32. Each function makes its own bitmap
 * filled white, paints into it and converts it to a QImage at the end. Strips and thumbnails lay a
 * backdrop first and then the stops as a linear gradient across the picture. Mode icons paint a
 * fixed black-to-white table in the shape asked for.
 */
#include "app/GradientPictures.h"

#include "effects/GradientPaint.h"
#include "gfx/Bitmap32.h"

#include <algorithm>

namespace varnoti {

namespace {

void PaintBackdrop(TBitmap32& B, const QRect& R, TGradientBackdrop Backdrop) {
    if (Backdrop == TGradientBackdrop::White) {
        B.FillRectS(R, clWhite32);
        return;
    }
    // Chequer cells are 6 pixels square, counted from R's top-left and alternating white and light
    // grey; at offset (7, 0) the sum 1 + 0 is odd, so that pixel is grey.
    constexpr int kCell = 6;
    for (int y = R.top(); y <= R.bottom(); ++y)
        for (int x = R.left(); x <= R.right(); ++x) {
            const bool light = ((x - R.left()) / kCell + (y - R.top()) / kCell) % 2 == 0;
            B.SetPixel(x, y, light ? clWhite32 : 0xFFCCCCCCu);
        }
}

// The stops from left to right across R of B.
void PaintStrip(TBitmap32& B, const QRect& R, const TGradientColorStops& Stops) {
    TGradientLut lut;
    // When R is empty or no lookup table can be built from the stops, nothing is painted and the
    // backdrop stays.
    if (R.width() < 1 || !lut.Build(Stops.Colors, Stops.Positions)) return;
    // From the first column to one past the last, so that both ends show.
    PaintGradient(B, R, R.topLeft(), QPoint(R.right() + (R.width() > 1 ? 0 : 1), R.top()), GradientLinear, lut);
}

} // namespace

QImage GradientStripImage(const TGradientColorStops& Stops, QSize Size, TGradientBackdrop Backdrop) {
    // Sizes below 1 become 1, so the bitmap is never empty.
    const int w = std::max(1, Size.width()), h = std::max(1, Size.height());
    TBitmap32 b(w, h, clWhite32);
    PaintBackdrop(b, b.BoundsRect(), Backdrop);
    PaintStrip(b, b.BoundsRect(), Stops);
    return b.ToImage();
}

QImage GradientThumbnail(const TGradientColorStops& Stops, int Side, bool Chosen) {
    // At least 5, so that the two frame rings leave a gradient area of at least 1 x 1 (5 - 4).
    Side = std::max(5, Side);
    TBitmap32 b(Side, Side, clWhite32);
    b.FrameRectS(b.BoundsRect(), clBlack32);
    b.FrameRectS(b.BoundsRect().adjusted(1, 1, -1, -1), Chosen ? clBlack32 : clWhite32);
    PaintStrip(b, b.BoundsRect().adjusted(2, 2, -2, -2), Stops);
    return b.ToImage();
}

QImage GradientModeIcon(int Mode, int Side) {
    Side = std::max(4, Side);
    TBitmap32 b(Side, Side, clWhite32);
    TGradientLut lut;
    lut.Build({clBlack32, clWhite32}, {0.0f, 1.0f});
    const int c = Side / 2;
    // Linear runs from the middle of the left edge to the right edge; every other mode runs from
    // the centre to the right edge. For Side 18 that is (0,9)-(17,9) against (9,9)-(17,9).
    const QPoint s = Mode == GradientLinear ? QPoint(0, c) : QPoint(c, c);
    const QPoint e = Mode == GradientLinear ? QPoint(Side - 1, c) : QPoint(Side - 1, c);
    PaintGradient(b, b.BoundsRect(), s, e, Mode, lut);
    b.FrameRectS(b.BoundsRect(), 0xFF808080u);
    return b.ToImage();
}

} // namespace varnoti
