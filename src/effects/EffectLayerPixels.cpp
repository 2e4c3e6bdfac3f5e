// The layer chains that reduce to one pass per pixel: old photo and glow
// (and the glow's alpha shaping). Each gives the bytes of building its layer
// strip by strip and blending it on (see EffectLayers.h).

#include "effects/EffectLayers.h"

#include "base/Numbers.h"
#include "effects/BlendModes.h"
#include "effects/NoiseRows.h"
#include "effects/Parallel.h"
#include "gfx/Blend.h"

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

namespace varnoti {

namespace {

inline TColor32 WithAlpha(TColor32 c, int a) { return (c & 0x00FFFFFFu) | (static_cast<TColor32>(a) << 24); }
inline int AlphaOf(TColor32 c) { return static_cast<int>(c >> 24); }
inline int MulAlpha(int alpha, int factor) { return std::clamp(Round(alpha * static_cast<double>(factor) / 255), 0, 255); }
inline uint8_t AlphaByte(int a) { return static_cast<uint8_t>(std::clamp(a, 0, 255)); }

// Round(a * f / 255) clamped, for alphas a and f (0..255): the alpha
// product of MulAlpha and MultiplyAlphaInRect as one table.
struct TAlphaProducts {
    uint8_t V[256][256];
    TAlphaProducts() {
        for (int a = 0; a < 256; ++a)
            for (int f = 0; f < 256; ++f) V[a][f] = static_cast<uint8_t>(MulAlpha(a, f));
    }
};

const TAlphaProducts& AlphaProducts() {
    static const TAlphaProducts t;
    return t;
}

// The frame bands of the glow shaping: band k (k pixels in from an edge,
// k < T) multiplies alpha by M[k]. Active is false when the bands are too
// narrow to shape anything (the alpha stays as it is).
struct TGlowBands {
    bool Active = false;
    int T = 0;
    std::vector<uint8_t> M;
    TGlowBands(int W, int H, int Range, int Intensity) {
        if (W <= 0 || H <= 0) return;
        Range = std::clamp(Range, 0, 100);
        Intensity = std::clamp(Intensity, 0, 100);
        const int g = std::clamp(Round(Range / 100.0 * 255 * Intensity / 100), 0, 255);
        T = Round(Range / 100.0 * std::min(W / 2.0, H / 2.0) * 0.95);
        if (T < 2) return;
        Active = true;
        const float s = static_cast<float>(g) / static_cast<float>(T);
        // 255 - g + Round(k * s) with k * s below g: always 0..255.
        M.resize(static_cast<size_t>(T));
        for (int k = 0; k < T; ++k) M[static_cast<size_t>(k)] = static_cast<uint8_t>(255 - g + Round(k * static_cast<double>(s)));
    }
};

// The glow alpha of the pixels of row y (of a picture W x H), pixel x
// starting from alpha Start(x), into out[0 .. w - 1]: the bands through a
// pixel applied inner ones last, within one band the left column, the top
// row, the right column, the bottom row; the result inverted.
template <class TStart>
void GlowRowAlpha(const TGlowBands& G, const TAlphaProducts& P, int W, int H, int y, int w, TStart Start, uint8_t* out) {
    const int t = G.T;
    const uint8_t* m = G.M.data();
    struct TStep {
        int K, Order;
    };
    auto less = [](const TStep& a, const TStep& b) { return a.K < b.K || (a.K == b.K && a.Order < b.Order); };
    // The row's own bands, sorted.
    TStep rowSteps[2] = {};
    int nr = 0;
    if (y < t) rowSteps[nr++] = {y, 1};
    if (H - 1 - y < t) rowSteps[nr++] = {H - 1 - y, 3};
    if (nr == 2 && less(rowSteps[1], rowSteps[0])) std::swap(rowSteps[0], rowSteps[1]);
    for (int x = 0; x < w; ++x) {
        const bool left = x < t, right = W - 1 - x < t;
        if (!left && !right) {
            int a = Start(x);
            for (int i = 0; i < nr; ++i) a = P.V[a][m[rowSteps[i].K]];
            out[x] = static_cast<uint8_t>(a ^ 0xFF);
            continue;
        }
        TStep steps[2] = {};
        int n = 0;
        if (left) steps[n++] = {x, 0};
        if (right) steps[n++] = {W - 1 - x, 2};
        if (n == 2 && less(steps[1], steps[0])) std::swap(steps[0], steps[1]);
        // Merge with the row's bands (both lists sorted).
        TStep all[4] = {};
        int i = 0, j = 0, k = 0;
        while (i < n || j < nr) {
            if (j >= nr || (i < n && less(steps[i], rowSteps[j]))) all[k++] = steps[i++];
            else all[k++] = rowSteps[j++];
        }
        int a = Start(x);
        for (int q = 0; q < k; ++q) a = P.V[a][m[all[q].K]];
        out[x] = static_cast<uint8_t>(a ^ 0xFF);
    }
}

} // namespace

void SepiaLayer(TBitmap32& S, int Alpha, int Noise) {
    const int w = S.Width(), h = S.Height();
    if (w <= 0 || h <= 0) return;
    // Pixel by pixel what the layer chain gives: the grey copy of a pixel
    // depends on its intensity I only, so its tinted colour comes from a
    // ramp of the 256 greys run through the same soft-light layer.
    TBitmap32 ramp(256, 1);
    for (int i = 0; i < 256; ++i) ramp.ScanLine(0)[i] = 0xFF000000u | TColor32(i) << 16 | TColor32(i) << 8 | TColor32(i);
    BlendColorLayer(ramp, SetAlpha(HSLToRGB(30 / 360.0, 1.0, 0.5), 255), bmSoftLight, 255);
    TColor32 tinted[256];
    for (int i = 0; i < 256; ++i) tinted[i] = ramp.ScanLine(0)[i] & 0x00FFFFFFu;
    // The layer's alpha (Alpha times the pixel's alpha) by the pixel's alpha.
    const TAlphaProducts& products = AlphaProducts();
    const int layerAlpha = AlphaByte(Alpha);
    std::optional<TNoiseRows> noise;
    if (Noise > 0) noise.emplace(Noise);
    TColor32* const bits = S.Bits(); // unshared once, before the threads
    ParallelFor(h, static_cast<int64_t>(w) * 16, [&](int y0, int y1) {
        // The noise of AddNoise (monochrome): the row's numbers, one per
        // pixel, taken where the layer's alpha is above 0.
        std::vector<int16_t> numbers(noise ? static_cast<size_t>(w) + 8 : 0);
        for (int y = y0; y < y1; ++y) {
            if (noise) noise->Row(y, w, numbers.data());
            TColor32* p = bits + static_cast<size_t>(y) * static_cast<size_t>(w);
            for (int x = 0; x < w; ++x) {
                const TColor32 c = p[x];
                const uint32_t la = products.V[c >> 24][layerAlpha];
                TColor32 l = tinted[Intensity(c)];
                if (noise && la != 0) {
                    const int n = numbers[static_cast<size_t>(x)];
                    const int r = std::clamp(int((l >> 16) & 0xFF) + n, 0, 255);
                    const int g = std::clamp(int((l >> 8) & 0xFF) + n, 0, 255);
                    const int b = std::clamp(int(l & 0xFF) + n, 0, 255);
                    l = (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
                }
                p[x] = BlendRegEx(l | (la << 24), c, 255);
            }
        }
    });
}

void GlowLayer(TBitmap32& S, TColor32 Color, int Range, int Intensity) {
    const int w = S.Width(), h = S.Height();
    if (w <= 0 || h <= 0) return;
    // Pixel by pixel what the layer chain gives: a layer of Color, its alpha
    // shaped by the glow bands, times the picture's alpha, blended on.
    const TGlowBands bands(w, h, Range, Intensity);
    const TAlphaProducts& products = AlphaProducts();
    const int colorAlpha = static_cast<int>(Color >> 24);
    const TColor32 rgb = Color & 0x00FFFFFFu;
    TColor32* const bits = S.Bits(); // unshared once, before the threads
    ParallelFor(h, static_cast<int64_t>(w) * 8, [&](int y0, int y1) {
        std::vector<uint8_t> shaped(static_cast<size_t>(w), static_cast<uint8_t>(colorAlpha));
        for (int y = y0; y < y1; ++y) {
            if (bands.Active)
                GlowRowAlpha(bands, products, w, h, y, w, [colorAlpha](int) { return colorAlpha; }, shaped.data());
            TColor32* p = bits + static_cast<size_t>(y) * static_cast<size_t>(w);
            for (int x = 0; x < w; ++x) {
                const TColor32 c = p[x];
                const uint32_t la = products.V[c >> 24][shaped[static_cast<size_t>(x)]];
                p[x] = BlendRegEx(rgb | (la << 24), c, 255);
            }
        }
    });
}

void GlowAlphaRows(TBitmap32& Strip, int W, int H, int Top, int Range, int Intensity) {
    if (Strip.Empty() || W <= 0 || H <= 0) return;
    const TGlowBands bands(W, H, Range, Intensity);
    if (!bands.Active) return;
    const TAlphaProducts& products = AlphaProducts();
    const int w = std::min(Strip.Width(), W);
    std::vector<uint8_t> row(static_cast<size_t>(w));
    for (int r = 0; r < Strip.Height(); ++r) {
        TColor32* p = Strip.ScanLine(r);
        GlowRowAlpha(bands, products, W, H, Top + r, w, [p](int x) { return AlphaOf(p[x]); }, row.data());
        for (int x = 0; x < w; ++x) p[x] = WithAlpha(p[x], row[static_cast<size_t>(x)]);
    }
}

} // namespace varnoti
