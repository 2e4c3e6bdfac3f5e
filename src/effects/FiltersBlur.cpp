// Neighbourhood filters: blur, soften, denoise, smoothing, sharpen, mosaic.
// The fast paths here must give exactly the results of the plain formulas
// (the tests keep a straightforward transcription and compare).

#include "effects/Filters.h"
#include "effects/Parallel.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnoti {

namespace {

// ---------------------------------------------------------------- ExpBlur

// The accumulator holds value * 128; one step moves it toward the new value by
// alpha / 65536 of the difference. Every quantity fits 16 bits: acc and
// value * 128 are 0..32640, so their difference fits a signed 16-bit lane, and
// (d * alpha) shr 16 (arithmetic) is the high half of a 16 x 16 signed product
// once alpha >= 32768 is written as (alpha - 65536) plus d.
struct TExpCoef {
    int Alpha = 0;      // 0..65536
    int16_t Low = 0;    // alpha, or alpha - 65536 when alpha >= 32768
    bool AddD = false;  // alpha >= 32768
};

TExpCoef MakeExpCoef(int radius) {
    TExpCoef k;
    k.Alpha = Round((1 - std::exp(-2.3 / (static_cast<double>(radius) + 1))) * 65536);
    k.Alpha = std::clamp(k.Alpha, 0, 65535);
    k.AddD = k.Alpha >= 32768;
    k.Low = static_cast<int16_t>(k.AddD ? k.Alpha - 65536 : k.Alpha);
    return k;
}

inline int ExpStep(int acc, int v, int alpha) {
    return acc + static_cast<int>((static_cast<int64_t>(v * 128 - acc) * alpha) >> 16);
}

// One line of n pixels, stride in pixels, both directions; plain code.
void ExpLineScalar(TColor32* p, int n, ptrdiff_t stride, int alpha) {
    if (n < 2) return;
    int acc[4];
    for (int c = 0; c < 4; ++c) acc[c] = static_cast<int>((p[0] >> (8 * c)) & 0xFF) * 128;
    auto step = [&](ptrdiff_t i) {
        TColor32& px = p[i * stride];
        TColor32 out = 0;
        for (int c = 0; c < 4; ++c) {
            acc[c] = ExpStep(acc[c], static_cast<int>((px >> (8 * c)) & 0xFF), alpha);
            out |= static_cast<TColor32>(acc[c] >> 7) << (8 * c);
        }
        px = out;
    };
    for (int i = 1; i < n; ++i) step(i);
    for (int i = n - 2; i >= 0; --i) step(i);
}

#if defined(__SSE2__)
inline __m128i ExpUpdate(__m128i acc, __m128i v128, __m128i lowAlpha, bool addD) {
    const __m128i d = _mm_sub_epi16(v128, acc);
    __m128i inc = _mm_mulhi_epi16(d, lowAlpha);
    if (addD) inc = _mm_add_epi16(inc, d);
    return _mm_add_epi16(acc, inc);
}

inline __m128i LoadPair(const TColor32* a, const TColor32* b) {
    const __m128i two = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(*a)), _mm_cvtsi32_si128(static_cast<int>(*b)));
    return _mm_slli_epi16(_mm_unpacklo_epi8(two, _mm_setzero_si128()), 7);
}

inline void StorePair(TColor32* a, TColor32* b, __m128i acc) {
    const __m128i p = _mm_packus_epi16(_mm_srli_epi16(acc, 7), _mm_setzero_si128());
    *a = static_cast<TColor32>(_mm_cvtsi128_si32(p));
    *b = static_cast<TColor32>(_mm_cvtsi128_si32(_mm_srli_si128(p, 4)));
}

// NP pairs of rows at once: independent recurrences hide the multiply latency.
template <int NP> void ExpRowsSSE(TColor32* const* rows, int w, const TExpCoef& k) {
    const __m128i la = _mm_set1_epi16(k.Low);
    __m128i acc[NP];
    for (int j = 0; j < NP; ++j) acc[j] = LoadPair(rows[2 * j], rows[2 * j + 1]);
    for (int x = 1; x < w; ++x)
        for (int j = 0; j < NP; ++j) {
            acc[j] = ExpUpdate(acc[j], LoadPair(rows[2 * j] + x, rows[2 * j + 1] + x), la, k.AddD);
            StorePair(rows[2 * j] + x, rows[2 * j + 1] + x, acc[j]);
        }
    for (int x = w - 2; x >= 0; --x)
        for (int j = 0; j < NP; ++j) {
            acc[j] = ExpUpdate(acc[j], LoadPair(rows[2 * j] + x, rows[2 * j + 1] + x), la, k.AddD);
            StorePair(rows[2 * j] + x, rows[2 * j + 1] + x, acc[j]);
        }
}
#endif

void ExpBlurRows(TBitmap32& bmp, const TExpCoef& k, int y0, int y1) {
    const int w = bmp.Width();
    int y = y0;
#if defined(__SSE2__)
    for (; y + 8 <= y1; y += 8) {
        TColor32* rows[8];
        for (int j = 0; j < 8; ++j) rows[j] = bmp.ScanLine(y + j);
        ExpRowsSSE<4>(rows, w, k);
    }
    for (; y + 2 <= y1; y += 2) {
        TColor32* rows[2] = {bmp.ScanLine(y), bmp.ScanLine(y + 1)};
        ExpRowsSSE<1>(rows, w, k);
    }
#endif
    for (; y < y1; ++y) ExpLineScalar(bmp.ScanLine(y), w, 1, k.Alpha);
}

// Columns x0..x1-1, walking the rows down and back up with one accumulator per
// column and channel.
void ExpBlurColumns(TBitmap32& bmp, const TExpCoef& k, int x0, int x1) {
    const int h = bmp.Height();
    if (h < 2 || x1 <= x0) return;
    int x = x0;
#if defined(__SSE2__)
    const int pairs = (x1 - x0) / 2;
    if (pairs > 0) {
        const __m128i la = _mm_set1_epi16(k.Low);
        const __m128i zero = _mm_setzero_si128();
        std::vector<int16_t> accBuf(static_cast<size_t>(pairs) * 8);
        auto* acc = reinterpret_cast<__m128i_u*>(accBuf.data());
        auto load = [&](const TColor32* p) {
            return _mm_slli_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero), 7);
        };
        auto store = [&](TColor32* p, __m128i a) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(_mm_srli_epi16(a, 7), zero));
        };
        {
            const TColor32* r = bmp.ScanLine(0) + x0;
            for (int j = 0; j < pairs; ++j) _mm_storeu_si128(acc + j, load(r + 2 * j));
        }
        auto row = [&](int yy) {
            TColor32* r = bmp.ScanLine(yy) + x0;
            for (int j = 0; j < pairs; ++j) {
                const __m128i a = ExpUpdate(_mm_loadu_si128(acc + j), load(r + 2 * j), la, k.AddD);
                _mm_storeu_si128(acc + j, a);
                store(r + 2 * j, a);
            }
        };
        for (int yy = 1; yy < h; ++yy) row(yy);
        for (int yy = h - 2; yy >= 0; --yy) row(yy);
        x = x0 + 2 * pairs;
    }
#endif
    const ptrdiff_t stride = bmp.Width();
    for (; x < x1; ++x) ExpLineScalar(bmp.Bits() + x, h, stride, k.Alpha);
}

// ------------------------------------------------------ Soften and Denoise

// Means of R, G and B over the (2r+1)^2 window clipped to the picture, counting
// only pixels with alpha above 0. Column sums slide down one row at a time and
// a running sum slides along the row, so each pixel costs one column of the
// window. fn(original, meanR, meanG, meanB) gives the new pixel; it is called
// for pixels with alpha above 0 only.
template <class Sum, class Fn> void BoxMeansT(TBitmap32& bmp, int radius, Fn fn) {
    const int w = bmp.Width(), h = bmp.Height();
    const int r = std::min(radius, std::max(w, h));
    const TBitmap32 src = bmp;
    ParallelFor(h, static_cast<int64_t>(w) * 12, [&](int y0, int y1) {
        std::vector<uint32_t> cr(static_cast<size_t>(w)), cg(cr.size()), cb(cr.size()), cn(cr.size());
        auto addRow = [&](int y, int sign) {
            const TColor32* p = src.ScanLine(y);
            const uint32_t s = static_cast<uint32_t>(sign);
            for (int x = 0; x < w; ++x) {
                const TColor32 c = p[x];
                const uint32_t m = (c >> 24) ? s : 0u; // +1, -1 (wrapping) or 0
                cr[x] += m * ((c >> 16) & 0xFF);
                cg[x] += m * ((c >> 8) & 0xFF);
                cb[x] += m * (c & 0xFF);
                cn[x] += m;
            }
        };
        for (int y = std::max(0, y0 - r); y <= std::min(h - 1, y0 + r); ++y) addRow(y, 1);
        for (int y = y0; y < y1; ++y) {
            const TColor32* in = src.ScanLine(y);
            TColor32* out = bmp.ScanLine(y);
            Sum sr = 0, sg = 0, sb = 0;
            uint32_t sn = 0;
            for (int x = 0; x <= std::min(w - 1, r); ++x) sr += cr[x], sg += cg[x], sb += cb[x], sn += cn[x];
            for (int x = 0; x < w; ++x) {
                const TColor32 c = in[x];
                if (c >> 24) {
                    // sn >= 1: the pixel itself counts.
                    out[x] = fn(c, static_cast<int>(sr / sn), static_cast<int>(sg / sn), static_cast<int>(sb / sn));
                }
                const int xa = x + r + 1, xs = x - r;
                if (xa < w) sr += cr[xa], sg += cg[xa], sb += cb[xa], sn += cn[xa];
                if (xs >= 0) sr -= cr[xs], sg -= cg[xs], sb -= cb[xs], sn -= cn[xs];
            }
            if (y + 1 < y1) {
                if (y - r >= 0) addRow(y - r, -1);
                if (y + r + 1 < h) addRow(y + r + 1, 1);
            }
        }
    });
}

template <class Fn> void BoxMeans(TBitmap32& bmp, int radius, Fn fn) {
    const int w = bmp.Width(), h = bmp.Height();
    const int r = std::min(radius, std::max(w, h));
    const int64_t ww = std::min<int64_t>(w, 2 * int64_t(r) + 1), wh = std::min<int64_t>(h, 2 * int64_t(r) + 1);
    if (ww * wh * 255 < (int64_t(1) << 32)) BoxMeansT<uint32_t>(bmp, radius, fn);
    else BoxMeansT<uint64_t>(bmp, radius, fn);
}

inline TColor32 PackRGB(TColor32 alphaFrom, int r, int g, int b) {
    return (alphaFrom & 0xFF000000u) | (static_cast<TColor32>(r) << 16) | (static_cast<TColor32>(g) << 8) |
           static_cast<TColor32>(b);
}

// ---------------------------------------------------------------- Sharpen

inline int Chan(TColor32 c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }

// One pixel with neighbours outside the picture replaced by the centre pixel.
TColor32 SharpenPixel(const TBitmap32& src, int x, int y, int we, int wd) {
    const int w = src.Width(), h = src.Height();
    const TColor32 c = src.Pixel(x, y);
    auto at = [&](int dx, int dy) {
        const int xx = x + dx, yy = y + dy;
        return (xx < 0 || yy < 0 || xx >= w || yy >= h) ? c : src.Pixel(xx, yy);
    };
    const TColor32 e[4] = {at(-1, 0), at(1, 0), at(0, -1), at(0, 1)};
    const TColor32 d[4] = {at(-1, -1), at(1, -1), at(-1, 1), at(1, 1)};
    TColor32 out = 0;
    for (int i = 0; i < 4; ++i) {
        const int s = 28 * Chan(c, i) - we * (Chan(e[0], i) + Chan(e[1], i) + Chan(e[2], i) + Chan(e[3], i)) -
                      wd * (Chan(d[0], i) + Chan(d[1], i) + Chan(d[2], i) + Chan(d[3], i));
        // A negative sum clamps to 0 whichever way it is divided.
        out |= static_cast<TColor32>(std::clamp(s, 0, 16 * 255) / 16) << (8 * i);
    }
    return out;
}

// Inner pixels 1..w-2 of one row, all four channels as bytes.
void SharpenInner(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* out, int n, int we, int wd) {
    for (int i = 0; i < n; ++i) {
        const int s = 28 * mid[i] - we * (mid[i - 4] + mid[i + 4] + up[i] + down[i]) -
                      wd * (up[i - 4] + up[i + 4] + down[i - 4] + down[i + 4]);
        out[i] = static_cast<uint8_t>(std::clamp(s >> 4, 0, 255));
    }
}

} // namespace

void ExpBlur(TBitmap32& bmp, int radius) {
    if (radius <= 0 || bmp.Empty()) return;
    const TExpCoef k = MakeExpCoef(radius);
    const int w = bmp.Width(), h = bmp.Height();
    if (w >= 2) {
        // Bands of whole 8-row groups so the fast path stays in use.
        const int groups = (h + 7) / 8;
        ParallelFor(groups, int64_t(w) * 16, [&](int g0, int g1) { ExpBlurRows(bmp, k, g0 * 8, std::min(h, g1 * 8)); });
    }
    if (h >= 2) {
        const int pairs = (w + 1) / 2;
        ParallelFor(pairs, int64_t(h) * 4, [&](int p0, int p1) { ExpBlurColumns(bmp, k, p0 * 2, std::min(w, p1 * 2)); });
    }
}

void Soften(TBitmap32& bmp, int radius) {
    if (bmp.Width() < 3 || bmp.Height() < 3 || radius <= 0) return; // radius 0: the mean is the pixel
    BoxMeans(bmp, radius, [](TColor32 c, int mr, int mg, int mb) {
        const int r = Chan(c, 2), g = Chan(c, 1), b = Chan(c, 0);
        return PackRGB(c, std::clamp(r + (mr - r) / 3, 0, 255), std::clamp(g + (mg - g) / 3, 0, 255),
                       std::clamp(b + (mb - b) / 3, 0, 255));
    });
}

void Denoise(TBitmap32& bmp, int radius, int threshold) {
    if (bmp.Empty() || radius <= 0 || threshold < 0) return; // nothing can change
    BoxMeans(bmp, radius, [threshold](TColor32 c, int mr, int mg, int mb) {
        if (std::abs(mr - Chan(c, 2)) <= threshold || std::abs(mg - Chan(c, 1)) <= threshold ||
            std::abs(mb - Chan(c, 0)) <= threshold)
            return PackRGB(c, mr, mg, mb);
        return c;
    });
}

void SmoothBitmap(TBitmap32& bmp, int passes) {
    // Passes come from stored objects; a count beyond any blur a shadow uses
    // would only stall the program.
    passes = std::min(passes, 1000);
    const int w = bmp.Width(), h = bmp.Height();
    if (w < 3 || h < 3) return;
    for (int p = 0; p < passes; ++p) {
        // In place and in row order: up and left are already this pass's values.
        for (int y = 1; y < h - 1; ++y) {
            const TColor32* up = bmp.ScanLine(y - 1);
            TColor32* row = bmp.ScanLine(y);
            const TColor32* down = bmp.ScanLine(y + 1);
            for (int x = 1; x < w - 1; ++x) {
                TColor32 out = 0;
                for (int i = 0; i < 4; ++i) {
                    const int s = Chan(up[x], i) + Chan(down[x], i) + Chan(row[x - 1], i) + Chan(row[x + 1], i);
                    out |= static_cast<TColor32>(s >> 2) << (8 * i);
                }
                row[x] = out;
            }
        }
    }
}

void Sharpen(TBitmap32& bmp, int variant) {
    if (bmp.Empty()) return;
    const bool odd = (variant & 1) != 0;
    const int we = odd ? 1 : 2, wd = odd ? 2 : 1;
    const int w = bmp.Width(), h = bmp.Height();
    const TBitmap32 src = bmp;
    ParallelFor(h, int64_t(w) * 8, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            TColor32* out = bmp.ScanLine(y);
            if (y == 0 || y == h - 1 || w < 3) {
                for (int x = 0; x < w; ++x) out[x] = SharpenPixel(src, x, y, we, wd);
                continue;
            }
            out[0] = SharpenPixel(src, 0, y, we, wd);
            out[w - 1] = SharpenPixel(src, w - 1, y, we, wd);
            SharpenInner(reinterpret_cast<const uint8_t*>(src.ScanLine(y - 1) + 1),
                         reinterpret_cast<const uint8_t*>(src.ScanLine(y) + 1),
                         reinterpret_cast<const uint8_t*>(src.ScanLine(y + 1) + 1),
                         reinterpret_cast<uint8_t*>(out + 1), 4 * (w - 2), we, wd);
        }
    });
}

void Pixelate(TBitmap32& bmp, int s, bool canvasTransparent, TColor32 canvasColor) {
    const int w = bmp.Width(), h = bmp.Height();
    if (bmp.Empty() || (w == 1 && h == 1) || s <= 0) return;
    s = std::min(s, std::max(w, h));
    const TColor32 under = canvasTransparent ? 0x00FFFFFFu : canvasColor;
    const int blockRows = (h + s - 1) / s;
    ParallelFor(blockRows, int64_t(w) * s * 2, [&](int b0, int b1) {
        for (int by = b0; by < b1; ++by) {
            const int y0 = by * s, y1 = std::min(h, y0 + s);
            for (int x0 = 0; x0 < w; x0 += s) {
                const int x1 = std::min(w, x0 + s);
                int64_t sr = 0, sg = 0, sb = 0, n = 0;
                for (int y = y0; y < y1; ++y) {
                    const TColor32* p = bmp.ScanLine(y);
                    for (int x = x0; x < x1; ++x) {
                        TColor32 c = p[x];
                        const uint32_t a = c >> 24;
                        if (a == 0) continue;
                        if (a < 255) c = MergeOver(c, under);
                        sr += Chan(c, 2), sg += Chan(c, 1), sb += Chan(c, 0), ++n;
                    }
                }
                if (n == 0) continue;
                const int r = static_cast<int>(sr / n), g = static_cast<int>(sg / n), b = static_cast<int>(sb / n);
                for (int y = y0; y < y1; ++y) {
                    TColor32* p = bmp.ScanLine(y);
                    for (int x = x0; x < x1; ++x) p[x] = PackRGB(p[x], r, g, b);
                }
            }
        }
    });
}

} // namespace varnoti
