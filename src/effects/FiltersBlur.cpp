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
// window. fn(original, meanR, meanG, meanB) gives the new pixel; pixels with
// alpha 0 stay as they are.
//
// The means are integer divisions. While a window holds at most 65025 pixels
// (radius up to 127), every sum is below 2^24 and every count below 2^17, and
// then the truncated single-precision quotient equals the integer quotient
// (the rounding error of the division, at most half a unit in the 16th bit
// below the point, is smaller than the distance 1/n of a non-integer quotient
// from the next integer). That division vectorises; larger windows use the
// integer one.
// Column sums of one source row added (sign 1) or taken away (sign ~0u,
// wrapping) for pixels with alpha above 0.
void AddColumnRow(const TColor32* __restrict p, uint32_t* __restrict cr, uint32_t* __restrict cg,
                  uint32_t* __restrict cb, uint32_t* __restrict cn, int w, uint32_t sign) {
    for (int x = 0; x < w; ++x) {
        const TColor32 c = p[x];
        const uint32_t m = (c >> 24) ? sign : 0u;
        cr[x] += m * ((c >> 16) & 0xFF);
        cg[x] += m * ((c >> 8) & 0xFF);
        cb[x] += m * (c & 0xFF);
        cn[x] += m;
    }
}

// Slides the column sums one row down: the row leaving the window out, the
// row entering it in (either may be null at the picture's edges).
void SlideColumns(const TColor32* __restrict out, const TColor32* __restrict in, uint32_t* __restrict cr,
                  uint32_t* __restrict cg, uint32_t* __restrict cb, uint32_t* __restrict cn, int w) {
    if (out == nullptr || in == nullptr) {
        if (out) AddColumnRow(out, cr, cg, cb, cn, w, ~0u);
        if (in) AddColumnRow(in, cr, cg, cb, cn, w, 1u);
        return;
    }
    for (int x = 0; x < w; ++x) {
        const TColor32 o = out[x], i = in[x];
        const uint32_t mo = (o >> 24) ? ~0u : 0u, mi = (i >> 24) ? 1u : 0u;
        cr[x] += mi * ((i >> 16) & 0xFF) + mo * ((o >> 16) & 0xFF);
        cg[x] += mi * ((i >> 8) & 0xFF) + mo * ((o >> 8) & 0xFF);
        cb[x] += mi * (i & 0xFF) + mo * (o & 0xFF);
        cn[x] += mi + mo;
    }
}

// Window sums along a row: s[x] = sum of c[x - r .. x + r] clipped, through a
// prefix sum p (w + 1 entries). Wrapping unsigned arithmetic is exact as long
// as every window sum fits the type, which the caller ensures.
template <class Sum>
void WindowSums(const uint32_t* __restrict c, Sum* __restrict p, Sum* __restrict s, int w, int r) {
    Sum acc = 0;
    p[0] = 0;
    for (int x = 0; x < w; ++x) p[x + 1] = acc += c[x];
    const int lead = std::min(w, r);                      // x < r: the window starts at 0
    const int tail = std::max(lead, w - r - 1);           // x >= w - r - 1: it ends at w - 1
    for (int x = 0; x < lead; ++x) s[x] = p[std::min(w, x + r + 1)];
    for (int x = lead; x < tail; ++x) s[x] = p[x + r + 1] - p[x - r];
    for (int x = tail; x < w; ++x) s[x] = p[w] - p[std::max(0, x - r)];
}

// (m - c) div 3 for |m - c| <= 255, truncated toward zero, without a division:
// 21846 / 65536 exceeds 1/3 by less than 1/765 of the smallest step.
inline int DivBy3(int d) {
    const int q = ((d < 0 ? -d : d) * 21846) >> 16;
    return d < 0 ? -q : q;
}

struct TSoftenOp {
    static TColor32 Apply(TColor32 c, int mr, int mg, int mb, int) {
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        // The result lies between c and the mean: no clamping needed.
        return (c & 0xFF000000u) | (static_cast<TColor32>(r + DivBy3(mr - r)) << 16) |
               (static_cast<TColor32>(g + DivBy3(mg - g)) << 8) | static_cast<TColor32>(b + DivBy3(mb - b));
    }
};

struct TDenoiseOp {
    static TColor32 Apply(TColor32 c, int mr, int mg, int mb, int t) {
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        const int dr = mr - r, dg = mg - g, db = mb - b;
        const bool close = (dr < 0 ? -dr : dr) <= t || (dg < 0 ? -dg : dg) <= t || (db < 0 ? -db : db) <= t;
        const TColor32 mean = (c & 0xFF000000u) | (static_cast<TColor32>(mr) << 16) | (static_cast<TColor32>(mg) << 8) |
                              static_cast<TColor32>(mb);
        return close ? mean : c;
    }
};

// One output row from the window sums; pixels with alpha 0 stay.
template <class Op, class Sum, bool FloatDiv>
void MeanRow(const Sum* __restrict sr, const Sum* __restrict sg, const Sum* __restrict sb, const uint32_t* __restrict sn,
             const TColor32* __restrict in, TColor32* __restrict out, int w, int t) {
    for (int x = 0; x < w; ++x) {
        const TColor32 c = in[x];
        const uint32_t cnt = sn[x] > 1u ? sn[x] : 1u; // >= 1 wherever alpha > 0
        int mr, mg, mb;
        if constexpr (FloatDiv) {
            const float f = static_cast<float>(static_cast<int>(cnt));
            mr = static_cast<int>(static_cast<float>(static_cast<int>(sr[x])) / f);
            mg = static_cast<int>(static_cast<float>(static_cast<int>(sg[x])) / f);
            mb = static_cast<int>(static_cast<float>(static_cast<int>(sb[x])) / f);
        } else {
            mr = static_cast<int>(sr[x] / cnt);
            mg = static_cast<int>(sg[x] / cnt);
            mb = static_cast<int>(sb[x] / cnt);
        }
        const TColor32 v = Op::Apply(c, mr, mg, mb, t);
        out[x] = (c >> 24) ? v : c;
    }
}

// Rows are cut into one band per core. The window of a band reaches r rows
// into its neighbours, which overwrite them: those originals are kept before
// any band starts. Inside a band a ring of the last r + 1 original rows stands
// in for the rows already written, so no copy of the whole picture is needed.
template <class Op, class Sum, bool FloatDiv> void BoxMeansT(TBitmap32& bmp, int radius, int t) {
    const int w = bmp.Width(), h = bmp.Height();
    const int r = std::min(radius, std::max(w, h));
    const size_t W = static_cast<size_t>(w);
    const int bands = int64_t(w) * h * 12 < (int64_t(1) << 17) ? 1 : std::min(ParallelThreadCount(), h);
    std::vector<int> start(static_cast<size_t>(bands) + 1);
    for (int b = 0; b <= bands; ++b) start[static_cast<size_t>(b)] = static_cast<int>(int64_t(h) * b / bands);
    std::vector<std::vector<TColor32>> above(static_cast<size_t>(bands)), below(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        const int y0 = start[static_cast<size_t>(b)], y1 = start[static_cast<size_t>(b) + 1];
        const int a0 = std::max(0, y0 - r), b1 = static_cast<int>(std::min<int64_t>(h, int64_t(y1) + r + 1));
        above[static_cast<size_t>(b)].assign(bmp.ScanLine(a0), bmp.ScanLine(a0) + (y0 - a0) * W);
        below[static_cast<size_t>(b)].assign(bmp.ScanLine(y1 < h ? y1 : 0), bmp.ScanLine(y1 < h ? y1 : 0) + (b1 - y1) * W);
    }
    ParallelFor(bands, int64_t(1) << 30, [&](int bb0, int bb1) {
        std::vector<uint32_t> cr(W), cg(W), cb(W), cn(W), sn(W);
        std::vector<Sum> sr(W), sg(W), sb(W), pr(W + 1);
        std::vector<uint32_t> pn(W + 1);
        for (int band = bb0; band < bb1; ++band) {
            const int y0 = start[static_cast<size_t>(band)], y1 = start[static_cast<size_t>(band) + 1];
            if (y0 >= y1) continue;
            const int a0 = std::max(0, y0 - r);
            const int ringRows = std::min(r + 1, y1 - y0);
            std::vector<TColor32> ring(static_cast<size_t>(ringRows) * W);
            int written = y0 - 1; // rows y0..written are overwritten (their originals are in the ring)
            auto orig = [&](int yy) -> const TColor32* {
                if (yy < y0) return above[static_cast<size_t>(band)].data() + static_cast<size_t>(yy - a0) * W;
                if (yy >= y1) return below[static_cast<size_t>(band)].data() + static_cast<size_t>(yy - y1) * W;
                if (yy <= written) return ring.data() + static_cast<size_t>((yy - y0) % ringRows) * W;
                return bmp.ScanLine(yy);
            };
            std::fill(cr.begin(), cr.end(), 0u);
            std::fill(cg.begin(), cg.end(), 0u);
            std::fill(cb.begin(), cb.end(), 0u);
            std::fill(cn.begin(), cn.end(), 0u);
            for (int y = a0; y <= std::min(h - 1, y0 + r); ++y)
                AddColumnRow(orig(y), cr.data(), cg.data(), cb.data(), cn.data(), w, 1u);
            for (int y = y0; y < y1; ++y) {
                // Window sums along the row.
                WindowSums<Sum>(cr.data(), pr.data(), sr.data(), w, r);
                WindowSums<Sum>(cg.data(), pr.data(), sg.data(), w, r);
                WindowSums<Sum>(cb.data(), pr.data(), sb.data(), w, r);
                WindowSums<uint32_t>(cn.data(), pn.data(), sn.data(), w, r);
                TColor32* keep = ring.data() + static_cast<size_t>((y - y0) % ringRows) * W;
                std::copy(bmp.ScanLine(y), bmp.ScanLine(y) + w, keep);
                written = y;
                MeanRow<Op, Sum, FloatDiv>(sr.data(), sg.data(), sb.data(), sn.data(), keep, bmp.ScanLine(y), w, t);
                if (y + 1 < y1)
                    SlideColumns(y - r >= 0 ? orig(y - r) : nullptr, y + r + 1 < h ? orig(y + r + 1) : nullptr, cr.data(),
                                 cg.data(), cb.data(), cn.data(), w);
            }
        }
    });
}

template <class Op> void BoxMeans(TBitmap32& bmp, int radius, int t) {
    const int w = bmp.Width(), h = bmp.Height();
    const int r = std::min(radius, std::max(w, h));
    const int64_t ww = std::min<int64_t>(w, 2 * int64_t(r) + 1), wh = std::min<int64_t>(h, 2 * int64_t(r) + 1);
    if (ww * wh <= 65025) BoxMeansT<Op, uint32_t, true>(bmp, radius, t);
    else if (ww * wh * 255 < (int64_t(1) << 32)) BoxMeansT<Op, uint32_t, false>(bmp, radius, t);
    else BoxMeansT<Op, uint64_t, false>(bmp, radius, t);
}

inline TColor32 PackRGB(TColor32 alphaFrom, int r, int g, int b) {
    return (alphaFrom & 0xFF000000u) | (static_cast<TColor32>(r) << 16) | (static_cast<TColor32>(g) << 8) |
           static_cast<TColor32>(b);
}

// ---------------------------------------------------------------- Sharpen

inline int Chan(TColor32 c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }

// One pixel of a row; up and down are the original rows above and below (null
// outside the picture). Neighbours outside the picture use the centre pixel.
TColor32 SharpenPixel(const TColor32* up, const TColor32* mid, const TColor32* down, int x, int w, int we, int wd) {
    const TColor32 c = mid[x];
    auto at = [&](const TColor32* row, int xx) { return (row == nullptr || xx < 0 || xx >= w) ? c : row[xx]; };
    const TColor32 e[4] = {at(mid, x - 1), at(mid, x + 1), at(up, x), at(down, x)};
    const TColor32 d[4] = {at(up, x - 1), at(up, x + 1), at(down, x - 1), at(down, x + 1)};
    TColor32 out = 0;
    for (int i = 0; i < 4; ++i) {
        const int s = 28 * Chan(c, i) - we * (Chan(e[0], i) + Chan(e[1], i) + Chan(e[2], i) + Chan(e[3], i)) -
                      wd * (Chan(d[0], i) + Chan(d[1], i) + Chan(d[2], i) + Chan(d[3], i));
        // A negative sum clamps to 0 whichever way it is divided.
        out |= static_cast<TColor32>(std::clamp(s, 0, 16 * 255) / 16) << (8 * i);
    }
    return out;
}

// Inner bytes of one row (all four channels); up, mid, down point at pixel 1.
// s shr 4 packed with unsigned saturation equals clamp(s, 0, 4080) div 16.
void SharpenInner(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* out, int n, bool odd) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i z = _mm_setzero_si128();
    auto ld = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto half = [&](__m128i m1, __m128i e, __m128i d) {
        // 28 c - we * edges - wd * diagonals, in 16 bits (-3060..7140).
        const __m128i c28 = _mm_sub_epi16(_mm_slli_epi16(m1, 5), _mm_slli_epi16(m1, 2));
        const __m128i s = odd ? _mm_sub_epi16(_mm_sub_epi16(c28, e), _mm_slli_epi16(d, 1))
                              : _mm_sub_epi16(_mm_sub_epi16(c28, _mm_slli_epi16(e, 1)), d);
        return _mm_srai_epi16(s, 4);
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i m0 = ld(mid + i - 4), m1 = ld(mid + i), m2 = ld(mid + i + 4);
        const __m128i u0 = ld(up + i - 4), u1 = ld(up + i), u2 = ld(up + i + 4);
        const __m128i d0 = ld(down + i - 4), d1 = ld(down + i), d2 = ld(down + i + 4);
        auto lo = [&](__m128i v) { return _mm_unpacklo_epi8(v, z); };
        auto hi = [&](__m128i v) { return _mm_unpackhi_epi8(v, z); };
        const __m128i eLo = _mm_add_epi16(_mm_add_epi16(lo(m0), lo(m2)), _mm_add_epi16(lo(u1), lo(d1)));
        const __m128i eHi = _mm_add_epi16(_mm_add_epi16(hi(m0), hi(m2)), _mm_add_epi16(hi(u1), hi(d1)));
        const __m128i dLo = _mm_add_epi16(_mm_add_epi16(lo(u0), lo(u2)), _mm_add_epi16(lo(d0), lo(d2)));
        const __m128i dHi = _mm_add_epi16(_mm_add_epi16(hi(u0), hi(u2)), _mm_add_epi16(hi(d0), hi(d2)));
        const __m128i r = _mm_packus_epi16(half(lo(m1), eLo, dLo), half(hi(m1), eHi, dHi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), r);
    }
#endif
    const int we = odd ? 1 : 2, wd = odd ? 2 : 1;
    for (; i < n; ++i) {
        const int s = 28 * mid[i] - we * (mid[i - 4] + mid[i + 4] + up[i] + down[i]) -
                      wd * (up[i - 4] + up[i + 4] + down[i - 4] + down[i + 4]);
        out[i] = static_cast<uint8_t>(std::clamp(s >> 4, 0, 255));
    }
}

// One output row from the original rows up, mid, down (up/down null outside).
void SharpenRow(const TColor32* up, const TColor32* mid, const TColor32* down, TColor32* out, int w, bool odd) {
    const int we = odd ? 1 : 2, wd = odd ? 2 : 1;
    if (up == nullptr || down == nullptr || w < 3) {
        for (int x = 0; x < w; ++x) out[x] = SharpenPixel(up, mid, down, x, w, we, wd);
        return;
    }
    const TColor32 first = SharpenPixel(up, mid, down, 0, w, we, wd);
    const TColor32 last = SharpenPixel(up, mid, down, w - 1, w, we, wd);
    SharpenInner(reinterpret_cast<const uint8_t*>(up + 1), reinterpret_cast<const uint8_t*>(mid + 1),
                 reinterpret_cast<const uint8_t*>(down + 1), reinterpret_cast<uint8_t*>(out + 1), 4 * (w - 2), odd);
    out[0] = first;
    out[w - 1] = last;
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
    BoxMeans<TSoftenOp>(bmp, radius, 0);
}

void Denoise(TBitmap32& bmp, int radius, int threshold) {
    if (bmp.Empty() || radius <= 0 || threshold < 0) return; // nothing can change
    BoxMeans<TDenoiseOp>(bmp, radius, threshold);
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
    const int w = bmp.Width(), h = bmp.Height();
    // Bands of rows, one per core. A band needs the original row above it and
    // the one below it, which its neighbours overwrite: those are kept before
    // any band starts. Inside a band a two-row ring keeps the originals of the
    // rows already written.
    const int bands = int64_t(w) * h < (int64_t(1) << 16) ? 1 : std::min(ParallelThreadCount(), h);
    std::vector<int> start(static_cast<size_t>(bands) + 1);
    for (int b = 0; b <= bands; ++b) start[static_cast<size_t>(b)] = static_cast<int>(int64_t(h) * b / bands);
    std::vector<std::vector<TColor32>> above(static_cast<size_t>(bands)), below(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        const int y0 = start[static_cast<size_t>(b)], y1 = start[static_cast<size_t>(b) + 1];
        if (y0 > 0) above[static_cast<size_t>(b)].assign(bmp.ScanLine(y0 - 1), bmp.ScanLine(y0 - 1) + w);
        if (y1 < h) below[static_cast<size_t>(b)].assign(bmp.ScanLine(y1), bmp.ScanLine(y1) + w);
    }
    ParallelFor(bands, int64_t(1) << 30, [&](int b0, int b1) {
        std::vector<TColor32> ring[2] = {std::vector<TColor32>(static_cast<size_t>(w)), std::vector<TColor32>(static_cast<size_t>(w))};
        for (int b = b0; b < b1; ++b) {
            const int y0 = start[static_cast<size_t>(b)], y1 = start[static_cast<size_t>(b) + 1];
            if (y0 >= y1) continue;
            const TColor32* up = y0 > 0 ? above[static_cast<size_t>(b)].data() : nullptr;
            int cur = 0;
            std::copy(bmp.ScanLine(y0), bmp.ScanLine(y0) + w, ring[cur].data());
            for (int y = y0; y < y1; ++y) {
                const TColor32* down = nullptr;
                if (y + 1 < h) down = (y + 1 == y1) ? below[static_cast<size_t>(b)].data() : bmp.ScanLine(y + 1);
                SharpenRow(up, ring[cur].data(), down, bmp.ScanLine(y), w, odd);
                if (y + 1 < y1) {
                    std::copy(bmp.ScanLine(y + 1), bmp.ScanLine(y + 1) + w, ring[1 - cur].data());
                    up = ring[cur].data();
                    cur = 1 - cur;
                }
            }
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
