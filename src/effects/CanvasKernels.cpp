// Whole-picture pixel moves for the canvas operations. The results are
// allocated by SetSize, which leaves a large buffer's zeroing to the
// operating system's fresh pages, and every pixel is then written once.

#include "effects/CanvasKernels.h"

#include "base/Numbers.h"
#include "effects/Parallel.h"
#include "gfx/Resamplers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace varnoti {

namespace {

// A sum of four channel values divided by four, a half going to the even
// neighbour (the rounding of Round, on the exact quarter).
inline uint32_t QuarterOfSum(uint32_t s) {
    return (s + 1 + ((s >> 2) & 1)) >> 2;
}

// One result row of the halving from source rows A and B (2 * N pixels
// each are read).
void HalveRow(const TColor32* A, const TColor32* B, TColor32* Out, int N) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    for (; x + 4 <= N; x += 4) {
        // Eight source pixels of each row split into the even and odd ones:
        // the two halves of each block, four blocks side by side.
        const __m128 a0 = _mm_loadu_ps(reinterpret_cast<const float*>(A + 2 * x));
        const __m128 a1 = _mm_loadu_ps(reinterpret_cast<const float*>(A + 2 * x + 4));
        const __m128 b0 = _mm_loadu_ps(reinterpret_cast<const float*>(B + 2 * x));
        const __m128 b1 = _mm_loadu_ps(reinterpret_cast<const float*>(B + 2 * x + 4));
        const __m128i ae = _mm_castps_si128(_mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i ao = _mm_castps_si128(_mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128i be = _mm_castps_si128(_mm_shuffle_ps(b0, b1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i bo = _mm_castps_si128(_mm_shuffle_ps(b0, b1, _MM_SHUFFLE(3, 1, 3, 1)));
        __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(ae, zero), _mm_unpacklo_epi8(ao, zero)),
                                   _mm_add_epi16(_mm_unpacklo_epi8(be, zero), _mm_unpacklo_epi8(bo, zero)));
        __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(ae, zero), _mm_unpackhi_epi8(ao, zero)),
                                   _mm_add_epi16(_mm_unpackhi_epi8(be, zero), _mm_unpackhi_epi8(bo, zero)));
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, one), _mm_and_si128(_mm_srli_epi16(lo, 2), one)),
                            2);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, one), _mm_and_si128(_mm_srli_epi16(hi, 2), one)),
                            2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < N; ++x) {
        const TColor32 p = A[2 * x], q = A[2 * x + 1], r = B[2 * x], s = B[2 * x + 1];
        TColor32 v = 0;
        for (int c = 0; c < 32; c += 8) {
            const uint32_t sum =
                ((p >> c) & 0xFFu) + ((q >> c) & 0xFFu) + ((r >> c) & 0xFFu) + ((s >> c) & 0xFFu);
            v |= QuarterOfSum(sum) << c;
        }
        Out[x] = v;
    }
}

// Source tile [X0, X1) x [Y0, Y1) of S (W x H) turned into D (H x W):
// clockwise pixel (x, y) goes to row x, column H - 1 - y; otherwise to row
// W - 1 - x, column y. Blocks of 4 x 4 are transposed in registers.
void TurnTile(const TColor32* S, int W, int H, TColor32* D, int X0, int X1, int Y0, int Y1, bool Clockwise) {
    const size_t sw = static_cast<size_t>(W), dw = static_cast<size_t>(H);
    auto put = [&](int x, int y, TColor32 c) {
        if (Clockwise)
            D[static_cast<size_t>(x) * dw + static_cast<size_t>(H - 1 - y)] = c;
        else
            D[static_cast<size_t>(W - 1 - x) * dw + static_cast<size_t>(y)] = c;
    };
    for (int x = X0; x < X1; x += 4) {
        int y = Y0;
#if defined(__SSE2__)
        if (x + 4 <= X1) {
            for (; y + 4 <= Y1; y += 4) {
                const TColor32* s = S + static_cast<size_t>(y) * sw + static_cast<size_t>(x);
                __m128 r0 = _mm_loadu_ps(reinterpret_cast<const float*>(s));
                __m128 r1 = _mm_loadu_ps(reinterpret_cast<const float*>(s + sw));
                __m128 r2 = _mm_loadu_ps(reinterpret_cast<const float*>(s + 2 * sw));
                __m128 r3 = _mm_loadu_ps(reinterpret_cast<const float*>(s + 3 * sw));
                if (Clockwise) {
                    // Rows in reverse: each column comes out bottom row first.
                    _MM_TRANSPOSE4_PS(r3, r2, r1, r0);
                    TColor32* d = D + static_cast<size_t>(x) * dw + static_cast<size_t>(H - 4 - y);
                    _mm_storeu_ps(reinterpret_cast<float*>(d), r3);
                    _mm_storeu_ps(reinterpret_cast<float*>(d + dw), r2);
                    _mm_storeu_ps(reinterpret_cast<float*>(d + 2 * dw), r1);
                    _mm_storeu_ps(reinterpret_cast<float*>(d + 3 * dw), r0);
                } else {
                    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
                    TColor32* d = D + static_cast<size_t>(W - 1 - x) * dw + static_cast<size_t>(y);
                    _mm_storeu_ps(reinterpret_cast<float*>(d), r0);
                    _mm_storeu_ps(reinterpret_cast<float*>(d - dw), r1);
                    _mm_storeu_ps(reinterpret_cast<float*>(d - 2 * dw), r2);
                    _mm_storeu_ps(reinterpret_cast<float*>(d - 3 * dw), r3);
                }
            }
        }
#endif
        const int xe = std::min(x + 4, X1);
        for (; y < Y1; ++y) {
            const TColor32* s = S + static_cast<size_t>(y) * sw;
            for (int xx = x; xx < xe; ++xx)
                put(xx, y, s[xx]);
        }
    }
}

} // namespace

bool IsExactHalf(const TBitmap32& Src, int W, int H) {
    return W >= 1 && H >= 1 && int64_t(W) * 2 == Src.Width() && int64_t(H) * 2 == Src.Height();
}

TBitmap32 HalvedBox(const TBitmap32& Src) {
    TBitmap32 out;
    const int w = Src.Width() / 2, h = Src.Height() / 2;
    if (w < 1 || h < 1) return out;
    out.SetSize(w, h);
    TColor32* d = out.Bits();
    const TColor32* s = Src.Bits();
    const size_t sw = static_cast<size_t>(Src.Width());
    ParallelFor(h, int64_t(w) * 8, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const TColor32* a = s + static_cast<size_t>(2 * y) * sw;
            HalveRow(a, a + sw, d + static_cast<size_t>(y) * static_cast<size_t>(w), w);
        }
    });
    return out;
}

TBitmap32 QuarterTurned(const TBitmap32& Src, bool Clockwise) {
    TBitmap32 out;
    if (Src.Empty()) return out;
    const int w = Src.Width(), h = Src.Height();
    out.SetSize(h, w);
    TColor32* d = out.Bits();
    const TColor32* s = Src.Bits();
    // Tiles of 64 x 64 pixels: 16 KB read and 16 KB written, both in the
    // first-level cache. Each band owns whole columns of tiles, so it writes
    // only its own result rows.
    constexpr int kTile = 64;
    const int columns = (w + kTile - 1) / kTile;
    ParallelFor(columns, int64_t(kTile) * h * 2, [&](int c0, int c1) {
        const int x0 = c0 * kTile, x1 = std::min(w, c1 * kTile);
        for (int y = 0; y < h; y += kTile)
            for (int x = x0; x < x1; x += kTile)
                TurnTile(s, w, h, d, x, std::min(x1, x + kTile), y, std::min(h, y + kTile), Clockwise);
    });
    return out;
}

TBitmap32 CutOut(const TBitmap32& Src, const QRect& R) {
    TBitmap32 out;
    const QRect r = R.normalized().intersected(Src.BoundsRect());
    if (r.isEmpty()) return out;
    out.SetSize(r.width(), r.height());
    TColor32* d = out.Bits();
    const size_t w = static_cast<size_t>(r.width());
    ParallelFor(r.height(), r.width(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            std::memcpy(d + static_cast<size_t>(y) * w, Src.ScanLine(r.top() + y) + r.left(),
                        w * sizeof(TColor32));
    });
    return out;
}

TBitmap32 PlacedOnCanvas(const TBitmap32& Src, QSize Size, QPoint At, TColor32 Fill) {
    TBitmap32 out;
    if (Size.isEmpty()) return out;
    out.SetSize(Size.width(), Size.height());
    if (out.Empty()) return out;
    const int w = out.Width();
    TColor32* d = out.Bits();
    const QRect kept = QRect(At, QSize(Src.Width(), Src.Height())).intersected(out.BoundsRect());
    ParallelFor(out.Height(), w, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            TColor32* row = d + static_cast<size_t>(y) * static_cast<size_t>(w);
            if (kept.isEmpty() || y < kept.top() || y > kept.bottom()) {
                std::fill_n(row, w, Fill);
                continue;
            }
            const int lead = kept.left(), trail = w - kept.left() - kept.width();
            std::fill_n(row, lead, Fill);
            std::memcpy(row + lead, Src.ScanLine(y - At.y()) + (kept.left() - At.x()),
                        static_cast<size_t>(kept.width()) * sizeof(TColor32));
            std::fill_n(row + lead + kept.width(), trail, Fill);
        }
    });
    return out;
}

namespace {

// ---- affine resampling

// The source point of destination pixel centres along one row:
// u = ((A x + By) + C) / W and v = ((D x + Ey) + F) / W with x = i + 0.5,
// By = B (y + 0.5), Ey = E (y + 0.5): the very operations, in the very
// order, of TMatrix3::Apply (whose last row adds 0 x + 0 y to W).
struct TAffineRow {
    double A, By, C, D, Ey, F, W;
    bool Divide; // W != 1 (dividing by 1 changes nothing)
    double U(int i) const {
        const double t = A * (i + 0.5) + By + C;
        return Divide ? t / W : t;
    }
    double V(int i) const {
        const double t = D * (i + 0.5) + Ey + F;
        return Divide ? t / W : t;
    }
};

// Smallest i in [Lo, Hi) with P(i), for P false and then true over the
// range; Hi when P is nowhere true.
template <class P>
int FirstTrue(int Lo, int Hi, P Pred) {
    while (Lo < Hi) {
        const int m = Lo + (Hi - Lo) / 2;
        if (Pred(m)) Hi = m;
        else Lo = m + 1;
    }
    return Lo;
}

// The pixels [Begin, End) of a row whose value Value(i) satisfies
// Low <= value < High, for a value that never decreases along the row
// (Slope > 0), never increases (Slope < 0) or is constant (Slope == 0).
// Rounded arithmetic keeps a linear function monotonic, so each of the two
// tests holds on a prefix or a suffix of the row, found by bisection.
template <class F>
void MonotonicSpan(F Value, double Slope, double Low, double High, int N, int& Begin, int& End) {
    const auto low = [&](int i) { return Value(i) >= Low; };
    const auto high = [&](int i) { return Value(i) < High; };
    if (Slope > 0) {
        Begin = std::max(Begin, FirstTrue(0, N, low));
        End = std::min(End, FirstTrue(0, N, [&](int i) { return !high(i); }));
    } else if (Slope < 0) {
        End = std::min(End, FirstTrue(0, N, [&](int i) { return !low(i); }));
        Begin = std::max(Begin, FirstTrue(0, N, high));
    } else if (!(low(0) && high(0))) {
        End = 0;
    }
}

// floor(q) for |q| well inside the 64-bit range.
inline int64_t FloorToInt(double q) {
    const int64_t t = static_cast<int64_t>(q);
    return t - (static_cast<double>(t) > q ? 1 : 0);
}

// The three colour channels spread to 16-bit fields (blue 0, green 16, red 32).
inline uint64_t Spread(TColor32 c) {
    return (c & 0xFFu) | (uint64_t(c & 0xFF00u) << 8) | (uint64_t(c & 0xFF0000u) << 16);
}

// SampleLinear4 for four pixels of one alpha A above 0: per channel
// (c00 w00 + c10 w10 + c01 w01 + c11 w11 + 32768) >> 16 with
// w00 = (256 - fx)(256 - fy) and so on, the sum taken as
// (256 - fy)(c00 (256 - fx) + c10 fx) + fy (c01 (256 - fx) + c11 fx),
// which is the same integer. The row sums stay below 2^16 per field; the
// column step splits the fields so that each has 32 bits.
inline TColor32 SampleOneAlpha(TColor32 c00, TColor32 c10, TColor32 c01, TColor32 c11, uint32_t fx, uint32_t fy) {
    const uint64_t gx = 256u - fx, gy = 256u - fy;
    const uint64_t h0 = Spread(c00) * gx + Spread(c10) * fx;
    const uint64_t h1 = Spread(c01) * gx + Spread(c11) * fx;
    constexpr uint64_t kOuter = 0x0000FFFF0000FFFFull; // blue and red
    const uint64_t br = ((h0 & kOuter) * gy + (h1 & kOuter) * fy + 0x0000800000008000ull) >> 16;
    const uint64_t g = ((((h0 >> 16) & 0xFFFFu) * gy + ((h1 >> 16) & 0xFFFFu) * fy + 32768u) >> 16);
    return (c00 & 0xFF000000u) | (TColor32((br >> 32) & 0xFFu) << 16) | (TColor32(g) << 8) | TColor32(br & 0xFFu);
}

#if defined(__SSE2__)
// SampleLinear4 for four pixels of one alpha above 0, in vector lanes:
// the row sums c0 (256 - fx) + c1 fx come from one multiply-add per row
// (below 2^16 each); the column step h0 (256 - fy) + h1 fy is done in
// single floats, exact as every product and the sum are integers below
// 2^24; then + 32768 and >> 16 as in SampleLinear4.
inline TColor32 SampleOneAlphaSse(const TColor32* P0, const TColor32* P1, __m128i Wx, __m128 Gy, __m128 Fy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i r0 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(P0)), zero);
    const __m128i r1 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(P1)), zero);
    // Left and right pixel of each channel side by side: (l.b, r.b, l.g, r.g, ...).
    const __m128i h0 = _mm_madd_epi16(_mm_unpacklo_epi16(r0, _mm_srli_si128(r0, 8)), Wx);
    const __m128i h1 = _mm_madd_epi16(_mm_unpacklo_epi16(r1, _mm_srli_si128(r1, 8)), Wx);
    const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(h0), Gy), _mm_mul_ps(_mm_cvtepi32_ps(h1), Fy));
    __m128i c = _mm_srli_epi32(_mm_add_epi32(_mm_cvttps_epi32(v), _mm_set1_epi32(32768)), 16);
    c = _mm_packs_epi32(c, c);
    return static_cast<TColor32>(_mm_cvtsi128_si32(_mm_packus_epi16(c, c)));
}
#endif

// Pixels [Begin, End) of one destination row, all of whose centres map
// inside the source.
// Ahead is how far (in bytes) the source point moves over the next few
// destination rows: the lines read there are fetched early, as a slanted
// walk through the rows is nothing the processor's own prefetching follows.
void SampleSpan(const TAffineRow& R, const TBitmap32& Src, TColor32* Out, int Begin, int End, intptr_t Ahead) {
    const int sw = Src.Width(), sh = Src.Height();
    const TColor32* bits = Src.Bits();
    const size_t stride = static_cast<size_t>(sw);
    auto pix = [&](int x, int y) -> TColor32 {
        return (x < 0 || y < 0 || x >= sw || y >= sh) ? 0u : bits[static_cast<size_t>(y) * stride + x];
    };
#if defined(__SSE2__)
    // u in the low lane, v in the high one; the same operations as
    // TAffineRow::U and V, two at a time.
    const __m128d ad = _mm_set_pd(R.D, R.A), be = _mm_set_pd(R.Ey, R.By), cf = _mm_set_pd(R.F, R.C);
    const __m128d ww = _mm_set1_pd(R.W), half = _mm_set1_pd(0.5), k256 = _mm_set1_pd(256.0);
    for (int i = Begin; i < End; ++i) {
        __m128d t = _mm_add_pd(_mm_add_pd(_mm_mul_pd(ad, _mm_set1_pd(i + 0.5)), be), cf);
        if (R.Divide) t = _mm_div_pd(t, ww);
        const __m128d q = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(t, half), k256), half);
        // floor: truncation, one less where that went up (the values are
        // inside the source, far within 32 bits).
        __m128i qi = _mm_cvttpd_epi32(q);
        const __m128i up = _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(qi), q));
        qi = _mm_add_epi32(qi, _mm_shuffle_epi32(up, _MM_SHUFFLE(2, 0, 2, 0)));
        const int ui = _mm_cvtsi128_si32(qi), vi = _mm_cvtsi128_si32(_mm_srli_si128(qi, 4));
        const int x0 = ui >> 8, y0 = vi >> 8;
        const uint32_t fx = static_cast<uint32_t>(ui & 255), fy = static_cast<uint32_t>(vi & 255);
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < sw && y0 + 1 < sh) {
            const TColor32* p0 = bits + static_cast<size_t>(y0) * stride + x0;
            const TColor32* p1 = p0 + stride;
            // A hint only: an address off the picture is never read.
            const uintptr_t ahead = reinterpret_cast<uintptr_t>(p0) + static_cast<uintptr_t>(Ahead);
            _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(ahead + stride * sizeof(TColor32)), _MM_HINT_T0);
            const TColor32 c00 = p0[0], c10 = p0[1], c01 = p1[0], c11 = p1[1];
            const uint32_t a = c00 >> 24;
            if (a != 0 && (c10 >> 24) == a && (c01 >> 24) == a && (c11 >> 24) == a) {
                const int gx = 256 - static_cast<int>(fx);
                Out[i] = SampleOneAlphaSse(p0, p1, _mm_set1_epi32((static_cast<int>(fx) << 16) | gx),
                                           _mm_set1_ps(static_cast<float>(256u - fy)),
                                           _mm_set1_ps(static_cast<float>(fy)));
                continue;
            }
            Out[i] = SampleLinear4(c00, c10, c01, c11, fx, fy);
            continue;
        }
        Out[i] = SampleLinear4(pix(x0, y0), pix(x0 + 1, y0), pix(x0, y0 + 1), pix(x0 + 1, y0 + 1), fx, fy);
    }
#else
    (void)Ahead;
    for (int i = Begin; i < End; ++i) {
        const int64_t ui = FloorToInt((R.U(i) - 0.5) * 256.0 + 0.5);
        const int64_t vi = FloorToInt((R.V(i) - 0.5) * 256.0 + 0.5);
        const int x0 = static_cast<int>(ui >> 8), y0 = static_cast<int>(vi >> 8);
        const uint32_t fx = static_cast<uint32_t>(ui & 255), fy = static_cast<uint32_t>(vi & 255);
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < sw && y0 + 1 < sh) {
            const TColor32* p0 = bits + static_cast<size_t>(y0) * stride + x0;
            const TColor32* p1 = p0 + stride;
            const TColor32 c00 = p0[0], c10 = p0[1], c01 = p1[0], c11 = p1[1];
            const uint32_t a = c00 >> 24;
            if (a != 0 && (c10 >> 24) == a && (c01 >> 24) == a && (c11 >> 24) == a) {
                Out[i] = SampleOneAlpha(c00, c10, c01, c11, fx, fy);
                continue;
            }
            Out[i] = SampleLinear4(c00, c10, c01, c11, fx, fy);
            continue;
        }
        Out[i] = SampleLinear4(pix(x0, y0), pix(x0 + 1, y0), pix(x0, y0 + 1), pix(x0 + 1, y0 + 1), fx, fy);
    }
#endif
}

} // namespace

TBitmap32 AffineResampled(const TBitmap32& Src, const TMatrix3& Inverse, QSize Size, TColor32 Fill) {
    TBitmap32 out;
    const auto& m = Inverse.M;
    if (Size.isEmpty() || m[2][0] != 0 || m[2][1] != 0 || !(m[2][2] > 0) || !std::isfinite(m[2][2])) return out;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m[r][c])) return out;
    if (m[2][2] < 1e-12) return out;
    out.SetSize(Size.width(), Size.height());
    if (out.Empty()) return out;
    const int w = out.Width();
    TColor32* d = out.Bits();
    const double sw = Src.Width(), sh = Src.Height();
    // A turned row reads the source along a slant, a few pixels from each
    // of many rows; the next row reads nearly the same pixels. Strips of
    // kStrip columns keep what a strip's rows read in the first-level cache.
    constexpr int kStrip = 128;
    // Where the source point of a pixel kAheadRows rows further down lies,
    // relative to this one's, in bytes (whole pixels are enough for a hint).
    constexpr int kAheadRows = 8;
    const double du = kAheadRows * m[0][1] / m[2][2], dv = kAheadRows * m[1][1] / m[2][2];
    const intptr_t ahead =
        std::abs(du) < 1e6 && std::abs(dv) < 1e6
            ? (static_cast<intptr_t>(Round(dv)) * Src.Width() + Round(du)) * static_cast<intptr_t>(sizeof(TColor32))
            : 0;
    ParallelFor(out.Height(), int64_t(w) * 12, [&](int y0, int y1) {
        std::vector<TAffineRow> rows;
        std::vector<int> begins, ends;
        rows.reserve(static_cast<size_t>(y1 - y0));
        begins.reserve(static_cast<size_t>(y1 - y0));
        ends.reserve(static_cast<size_t>(y1 - y0));
        for (int y = y0; y < y1; ++y) {
            TColor32* row = d + static_cast<size_t>(y) * static_cast<size_t>(w);
            const double yc = y + 0.5;
            const TAffineRow r{m[0][0], m[0][1] * yc, m[0][2], m[1][0], m[1][1] * yc, m[1][2], m[2][2],
                               m[2][2] != 1.0};
            int begin = 0, end = w;
            if (!Src.Empty()) {
                MonotonicSpan([&](int i) { return r.U(i); }, r.A, 0.0, sw, w, begin, end);
                MonotonicSpan([&](int i) { return r.V(i); }, r.D, 0.0, sh, w, begin, end);
            } else {
                end = 0;
            }
            if (begin >= end) begin = end = 0;
            std::fill_n(row, begin, Fill);
            std::fill_n(row + end, w - end, Fill);
            rows.push_back(r);
            begins.push_back(begin);
            ends.push_back(end);
        }
        for (int x0 = 0; x0 < w; x0 += kStrip) {
            const int x1 = std::min(w, x0 + kStrip);
            for (int y = y0; y < y1; ++y) {
                const size_t k = static_cast<size_t>(y - y0);
                const int b = std::max(begins[k], x0), e = std::min(ends[k], x1);
                if (b < e) SampleSpan(rows[k], Src, d + static_cast<size_t>(y) * static_cast<size_t>(w), b, e, ahead);
            }
        }
    });
    return out;
}

} // namespace varnoti
