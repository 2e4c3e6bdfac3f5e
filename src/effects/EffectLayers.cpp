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
inline int MulAlpha(int alpha, int factor) { return std::clamp(Round(alpha * static_cast<double>(factor) / 255), 0, 255); }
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

void SepiaLayer(TBitmap32& S, int Alpha, int Noise) {
    const TColor32 tint = HSLToRGB(30 / 360.0, 1.0, 0.5);
    InStrips(S, 16, [Alpha, Noise, tint](TBitmap32& strip, TBitmap32& layer, int) {
        layer = strip;
        Greyscale(layer);
        BlendColorLayer(layer, SetAlpha(tint, 255), bmSoftLight, 255);
        layer.ResetAlpha(AlphaByte(Alpha));
        MultiplyAlphaInRect(layer, strip, layer.BoundsRect());
        AddNoise(layer, Noise, true);
        layer.SetDrawMode(dmBlend);
        strip.Draw(0, 0, layer);
    });
}

void GlowLayer(TBitmap32& S, TColor32 Color, int Range, int Intensity) {
    const int w = S.Width(), h = S.Height();
    InStrips(S, 8, [=](TBitmap32& strip, TBitmap32& layer, int top) {
        if (layer.Width() != strip.Width() || layer.Height() != strip.Height()) layer.SetSize(strip.Width(), strip.Height());
        layer.Clear(Color);
        GlowAlphaRows(layer, w, h, top, Range, Intensity);
        MultiplyAlphaInRect(layer, strip, layer.BoundsRect());
        layer.SetDrawMode(dmBlend);
        strip.Draw(0, 0, layer);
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

void GlowAlphaRows(TBitmap32& Strip, int W, int H, int Top, int Range, int Intensity) {
    if (Strip.Empty() || W <= 0 || H <= 0) return;
    Range = std::clamp(Range, 0, 100);
    Intensity = std::clamp(Intensity, 0, 100);
    const int g = std::clamp(Round(Range / 100.0 * 255 * Intensity / 100), 0, 255);
    const int t = Round(Range / 100.0 * std::min(W / 2.0, H / 2.0) * 0.95);
    if (t < 2) return;
    const float s = static_cast<float>(g) / static_cast<float>(t);
    // Band k of the frame (k pixels in from an edge) multiplies alpha by m(k).
    auto m = [g, s](int k) { return 255 - g + Round(k * static_cast<double>(s)); };
    const int w = std::min(Strip.Width(), W);
    for (int r = 0; r < Strip.Height(); ++r) {
        const int y = Top + r;
        TColor32* p = Strip.ScanLine(r);
        for (int x = 0; x < w; ++x) {
            // The bands through this pixel, inner ones last; within one band
            // the left column, the top row, the right column, the bottom row.
            struct TStep {
                int K, Order;
            } steps[4];
            int n = 0;
            if (x < t) steps[n++] = {x, 0};
            if (y < t) steps[n++] = {y, 1};
            if (W - 1 - x < t) steps[n++] = {W - 1 - x, 2};
            if (H - 1 - y < t) steps[n++] = {H - 1 - y, 3};
            for (int i = 1; i < n; ++i) // at most four: insertion
                for (int j = i; j > 0 && (steps[j].K < steps[j - 1].K ||
                                          (steps[j].K == steps[j - 1].K && steps[j].Order < steps[j - 1].Order));
                     --j)
                    std::swap(steps[j], steps[j - 1]);
            int a = AlphaOf(p[x]);
            for (int i = 0; i < n; ++i) a = MulAlpha(a, m(steps[i].K));
            p[x] = WithAlpha(p[x], a ^ 0xFF);
        }
    }
}

} // namespace varnoti
