/*
 * Implements the device-resolution overlay. View coordinates become device pixels by multiplying
 * by the ratio and flooring, and every drawing call converts its view points or rectangle that way
 * before writing into the device bitmap. Handle glyphs are built on demand for each kind at the
 * overlay's ratio and merged in, while lines set pixels directly from a colour pattern indexed in
 * view pixels. TDeviceOverlayScope publishes one layer/overlay pair in two file-level pointers and
 * restores the previous pair when it ends, so DeviceOverlayOf and TMarkPainter find the overlay
 * only while that scope lives.
 */
#include "objects/DeviceOverlay.h"

#include "base/Numbers.h"
#include "gfx/Blend.h"
#include "objects/HandleGlyphs.h"


#include <algorithm>
#include <cmath>

namespace varnoti {

namespace {

// Only the painting thread offers a layer, one at a time.
const TBitmap32* gLayer = nullptr;
// Meaningful only together with gLayer; TDeviceOverlayScope sets and restores both as a pair.
TDeviceOverlay* gOverlay = nullptr;

} // namespace

// A ratio of zero, below zero or NaN fails the comparison and falls back to 1, so ToView and
// PatternLineAt never divide by zero.
TDeviceOverlay::TDeviceOverlay(TBitmap32& Layer, double Ratio) : FLayer(Layer), FRatio(Ratio > 0 ? Ratio : 1.0) {}

int TDeviceOverlay::ToDevice(int View) const {
    // The epsilon keeps a product that should be whole but comes out a hair below it from flooring
    // one pixel low; at ratio 1.5, view 3 gives floor(4.5) = 4.
    return static_cast<int>(std::floor(View * FRatio + 1e-6));
}

QRect TDeviceOverlay::ToDevice(const QRect& View) const {
    const int l = ToDevice(View.left()), t = ToDevice(View.top());
    // Right and bottom edges are where the next view pixel starts, at least one device pixel past
    // the start: at ratio 1.5 a rect at x 1, width 1 gives l = 1, r = 3, so device columns 1..2.
    const int r = std::max(l + 1, ToDevice(View.left() + View.width()));
    const int b = std::max(t + 1, ToDevice(View.top() + View.height()));
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

int TDeviceOverlay::ToView(int Device) const {
    // Inverse of ToDevice: at ratio 2, device 5 gives floor(2.5) = view 2.
    return static_cast<int>(std::floor((Device + 1e-6) / FRatio));
}

const TBitmap32& TDeviceOverlay::Glyph(TCtrGlyph G) const {
    // Glyphs are cached per kind in a mutable array, so this const method can fill it; an empty
    // bitmap means not built yet.
    TBitmap32& g = FGlyphs[static_cast<size_t>(G)];
    if (g.Empty()) g = MakeHandleGlyph(G, FRatio);
    return g;
}

void TDeviceOverlay::PaintGlyph(const QRect& R, TCtrGlyph G) {
    if (R.isNull()) return;
    const TBitmap32& g = Glyph(G);
    // Centred on the device position of the view rectangle's centre.
    const double cx = (R.x() + R.width() / 2.0) * FRatio;
    const double cy = (R.y() + R.height() / 2.0) * FRatio;
    // The top-left is rounded to the nearest device pixel so the glyph's centre sits as close as
    // possible to the scaled centre.
    const int x0 = static_cast<int>(std::floor(cx - g.Width() / 2.0 + 0.5));
    const int y0 = static_cast<int>(std::floor(cy - g.Height() / 2.0 + 0.5));
    for (int y = 0; y < g.Height(); ++y) {
        const int ty = y0 + y;
        // Rows and columns falling outside the layer are skipped, clipping glyphs near its edges.
        if (ty < 0 || ty >= FLayer.Height()) continue;
        const TColor32* s = g.ScanLine(y);
        TColor32* d = FLayer.ScanLine(ty);
        for (int x = 0; x < g.Width(); ++x) {
            const int tx = x0 + x;
            if (tx < 0 || tx >= FLayer.Width()) continue;
            // Glyph pixels are combined with what the layer holds through MergeReg, whereas the
            // line methods overwrite.
            d[tx] = MergeReg(s[x], d[tx]);
        }
    }
}

void TDeviceOverlay::Line(QPoint A, QPoint B, TColor32 Color) { PatternLine(A, B, {Color}); }

void TDeviceOverlay::DashedLine(QPoint A, QPoint B, TColor32 Color, int On, int Period) {
    if (On <= 0 || Period <= 0) return;
    // Period entries (or On if larger), the first On coloured and the rest zero; e.g. On 2, Period
    // 4 gives colour, colour, 0, 0, and the zero entries are skipped.
    std::vector<TColor32> pattern(static_cast<size_t>(std::max(On, Period)), 0u);
    std::fill(pattern.begin(), pattern.begin() + On, Color);
    PatternLine(A, B, pattern);
}

void TDeviceOverlay::PatternLine(QPoint A, QPoint B, const std::vector<TColor32>& Pattern) {
    PatternLineAt(ToDevice(A), ToDevice(B), Pattern);
}

void TDeviceOverlay::PatternLineAt(QPoint a, QPoint b, const std::vector<TColor32>& Pattern) {
    if (Pattern.empty()) return;
    // Through the device pixel centres of the two ends, one pixel per step
    // along the longer axis; the pattern keeps its length in view pixels.
    const int n = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    const size_t period = Pattern.size();
    for (int i = 0; i <= n; ++i) {
        // Dividing the device step by the ratio picks the view-pixel entry: at ratio 2, steps 0
        // and 1 both use entry 0.
        const TColor32 c = Pattern[static_cast<size_t>(std::floor(i / FRatio + 1e-9)) % period];
        if (AlphaComponent(c) == 0) continue;
        // When both ends coincide, n is 0 and the single pixel at a is drawn.
        const double t = n == 0 ? 0.0 : double(i) / n;
        const int x = static_cast<int>(std::floor(a.x() + (b.x() - a.x()) * t + 0.5));
        const int y = static_cast<int>(std::floor(a.y() + (b.y() - a.y()) * t + 0.5));
        if (x < 0 || y < 0 || x >= FLayer.Width() || y >= FLayer.Height()) continue;
        FLayer.ScanLine(y)[x] = c;
    }
}

void TDeviceOverlay::FillRect(const QRect& R, TColor32 Color) {
    // Empty rectangles draw nothing; otherwise the device rectangle from ToDevice is filled or
    // framed.
    if (R.isEmpty()) return;
    FLayer.FillRectS(ToDevice(R), Color);
}

void TDeviceOverlay::FrameRect(const QRect& R, TColor32 Color) {
    if (R.isEmpty()) return;
    FLayer.FrameRectS(ToDevice(R), Color);
}

void TDeviceOverlay::RowAcross(int ViewY, TColor32 Color) {
    const int y = ToDevice(ViewY);
    if (y >= 0 && y < FLayer.Height()) FLayer.HorzLineS(0, y, FLayer.Width() - 1, Color);
}

void TDeviceOverlay::ColumnAcross(int ViewX, TColor32 Color) {
    const int x = ToDevice(ViewX);
    if (x >= 0 && x < FLayer.Width()) FLayer.VertLineS(x, 0, FLayer.Height() - 1, Color);
}

TMarkPainter::TMarkPainter(TBitmap32& Layer)
    : FDevice(DeviceOverlayOf(Layer)), FImage((FDevice ? FDevice->Layer() : Layer).View()), FPainter(&FImage) {
    // No antialiasing, so one-pixel pens land on whole target pixels.
    FPainter.setRenderHint(QPainter::Antialiasing, false);
}

int TMarkPainter::Length(int View) const { return FDevice ? Round(View * FDevice->Ratio()) : View; }

QRect TMarkPainter::Rect(const QRect& View) const { return FDevice ? FDevice->ToDevice(View) : View; }

int TMarkPainter::RimWidth() const {
    // 1 + 2 * floor(ratio), at least 3: ratio 1.5 gives 3, ratio 2 gives 5.
    return FDevice ? 1 + 2 * std::max(1, static_cast<int>(std::floor(FDevice->Ratio() + 1e-6))) : 3;
}

TDeviceOverlay* DeviceOverlayOf(const TBitmap32& Layer) {
    // Only the exact bitmap registered by the live scope gets an overlay; any other layer gets
    // null.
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
