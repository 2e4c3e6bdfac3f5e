// Picture-sized layers worked in strips of rows.

#include "effects/EffectLayers.h"

#include "base/Numbers.h"
#include "effects/BlendModes.h"
#include "effects/Filters.h"
#include "effects/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace varnoti {

namespace {

// Rows per strip: small enough to stay in the cache with its layer.
constexpr int kStripRows = 16;

inline TColor32 WithAlpha(TColor32 c, int a) { return (c & 0x00FFFFFFu) | (static_cast<TColor32>(a) << 24); }
inline int AlphaOf(TColor32 c) { return static_cast<int>(c >> 24); }
inline uint8_t AlphaByte(int a) { return static_cast<uint8_t>(std::clamp(a, 0, 255)); }

// Calls Fn(Strip, Layer, Top) for consecutive strips of S's rows; Strip
// holds the rows Top.. and is written back afterwards; Layer is a scratch
// bitmap the strip's work may use. Bands of strips run in parallel; work
// inside a strip stays on its band's thread.
template <class TFn> void InStrips(TBitmap32& S, int64_t CostPerPixel, TFn Fn) {
    const int w = S.Width(), h = S.Height();
    if (w <= 0 || h <= 0) return;
    TColor32* const bits = S.Bits(); // unshared once, before the threads
    const size_t stride = static_cast<size_t>(w);
    ParallelFor(h, static_cast<int64_t>(w) * CostPerPixel, [&](int y0, int y1) {
        TBitmap32 strip, layer;
        for (int y = y0; y < y1; y += kStripRows) {
            const int n = std::min(kStripRows, y1 - y);
            if (strip.Height() != n) strip.SetSize(w, n);
            TColor32* rows = bits + static_cast<size_t>(y) * stride;
            std::memcpy(strip.Bits(), rows, stride * static_cast<size_t>(n) * sizeof(TColor32));
            Fn(strip, layer, y);
            std::memcpy(rows, strip.Bits(), stride * static_cast<size_t>(n) * sizeof(TColor32));
        }
    });
}

// Layer = a greyscale copy of Strip with alpha Alpha.
void GreyCopy(const TBitmap32& Strip, TBitmap32& Layer, int Alpha) {
    Layer = Strip;
    Greyscale(Layer);
    Layer.ResetAlpha(AlphaByte(Alpha));
}

} // namespace

void FreezeGreyLayer(TBitmap32& S, int Alpha) {
    InStrips(S, 8, [Alpha](TBitmap32& strip, TBitmap32& layer, int) {
        GreyCopy(strip, layer, Alpha);
        BlendLayer(strip, layer, bmFreeze, 255);
    });
}

void ElegantGreyLayer(TBitmap32& S, int Alpha, int Saturation) {
    InStrips(S, 20, [Alpha, Saturation](TBitmap32& strip, TBitmap32& layer, int) {
        GreyCopy(strip, layer, Alpha);
        AdjustHueSaturation(strip, 0, Saturation);
        BlendLayer(strip, layer, bmOverlay, 255);
    });
}

void VignetteDarken(TBitmap32& S, int Amount) {
    const int w = S.Width(), h = S.Height();
    InStrips(S, 12, [=](TBitmap32& strip, TBitmap32& layer, int top) {
        if (layer.Width() != strip.Width() || layer.Height() != strip.Height()) layer.SetSize(strip.Width(), strip.Height());
        layer.Clear(clBlack32);
        VignetteAlphaRows(layer, w, h, top, Amount);
        BlendLayer(strip, layer, bmDarken, 255);
    });
}

void VignetteAlphaRows(TBitmap32& Strip, int W, int H, int Top, int Amount) {
    if (Strip.Empty() || W <= 0 || H <= 0) return;
    const int w = std::min(Strip.Width(), W);
    const double cx = W / 2.0, cy = H / 2.0;
    const double D = std::sqrt(cx * cx + cy * cy);
    // 255 / (100 / a * D); an amount of 0 or below makes the factor 0.
    const double k = Amount > 0 ? 255 / (100.0 / Amount * D) : 0.0;
    ParallelFor(Strip.Height(), w * 10, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            TColor32* p = Strip.ScanLine(y);
            const double dy = (Top + y) - cy;
            for (int x = 0; x < w; ++x) {
                const int a = AlphaOf(p[x]);
                if (a == 0) continue;
                const double dx = x - cx;
                const int v = std::clamp(Round(k * std::sqrt(dx * dx + dy * dy)), 0, 255);
                p[x] = WithAlpha(p[x], std::min(a, v));
            }
        }
    });
}

} // namespace varnoti
