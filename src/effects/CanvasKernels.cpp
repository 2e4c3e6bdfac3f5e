// Whole-picture pixel moves for the canvas operations. The results are
// allocated by SetSize, which leaves a large buffer's zeroing to the
// operating system's fresh pages, and every pixel is then written once.

#include "effects/CanvasKernels.h"

#include "effects/Parallel.h"

#include <algorithm>
#include <cstring>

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

} // namespace varnoti
