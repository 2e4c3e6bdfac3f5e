/*
 * Produces rows of signed 16-bit noise and adds them to 32-bit pixels. TNoiseRows draws one 64-bit
 * seed from the shared filter generator when it is built. Row then seeds four generator lanes from
 * that seed and the row number Y, so a row's values depend only on the seed and Y; rows can be
 * filled in any order, and Row changes nothing in the object. Each value is uniform in 0..Range-1,
 * shifted down by Range/2. AddNoiseToRow takes either one value per pixel, used for all three
 * colour channels (Monochrome), or four values per pixel, and it leaves pixels whose alpha is 0
 * untouched.
 */
#include "effects/NoiseRows.h"

#include "effects/Parallel.h"

#include <algorithm>
#include <random>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnoti {

namespace {

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The four lanes' states of one row: S[word][lane].
struct TLanes {
    alignas(16) uint32_t S[4][4];
};

TLanes SeedRow(uint64_t seed, int y) {
    uint64_t x = seed ^ (static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0xD1B54A32D192ED03ull);
    TLanes l;
    for (int lane = 0; lane < 4; ++lane) {
        const uint64_t a = SplitMix(x), b = SplitMix(x);
        l.S[0][lane] = static_cast<uint32_t>(a);
        l.S[1][lane] = static_cast<uint32_t>(a >> 32);
        l.S[2][lane] = static_cast<uint32_t>(b);
        l.S[3][lane] = static_cast<uint32_t>(b >> 32) | 1u; // never the all-zero state
    }
    return l;
}

[[maybe_unused]] inline uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

inline int16_t Saturate16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

} // namespace

TNoiseRows::TNoiseRows(int Range) {
    std::mt19937& gen = FilterGenerator();
    const uint64_t lo = gen(), hi = gen();
    FSeed = lo | (hi << 32);
    FRange = static_cast<uint32_t>(std::max(Range, 1));
    FHalf = static_cast<int32_t>(FRange / 2);
}

void TNoiseRows::Row(int Y, int Count, int16_t* Out) const {
    TLanes l = SeedRow(FSeed, Y);
    int i = 0;
#if defined(__SSE2__)
    __m128i s0 = _mm_load_si128(reinterpret_cast<const __m128i*>(l.S[0]));
    __m128i s1 = _mm_load_si128(reinterpret_cast<const __m128i*>(l.S[1]));
    __m128i s2 = _mm_load_si128(reinterpret_cast<const __m128i*>(l.S[2]));
    __m128i s3 = _mm_load_si128(reinterpret_cast<const __m128i*>(l.S[3]));
    const __m128i range = _mm_set1_epi32(static_cast<int>(FRange)), half = _mm_set1_epi32(FHalf);
    const __m128i high = _mm_set_epi32(-1, 0, -1, 0);
    const auto next = [&] {
        // rotl(s1 * 5, 7) * 9
        const __m128i t5 = _mm_add_epi32(_mm_slli_epi32(s1, 2), s1);
        const __m128i rot = _mm_or_si128(_mm_slli_epi32(t5, 7), _mm_srli_epi32(t5, 25));
        const __m128i result = _mm_add_epi32(_mm_slli_epi32(rot, 3), rot);
        const __m128i t = _mm_slli_epi32(s1, 9);
        s2 = _mm_xor_si128(s2, s0);
        s3 = _mm_xor_si128(s3, s1);
        s1 = _mm_xor_si128(s1, s2);
        s0 = _mm_xor_si128(s0, s3);
        s2 = _mm_xor_si128(s2, t);
        s3 = _mm_or_si128(_mm_slli_epi32(s3, 11), _mm_srli_epi32(s3, 21));
        // (result * range) >> 32 in each lane: 0 .. range - 1.
        const __m128i even = _mm_mul_epu32(result, range);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(result, 32), range);
        const __m128i v = _mm_or_si128(_mm_srli_epi64(even, 32), _mm_and_si128(odd, high));
        return _mm_sub_epi32(v, half);
    };
    for (; i + 8 <= Count; i += 8) {
        const __m128i a = next(), b = next();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i), _mm_packs_epi32(a, b));
    }
    if (i < Count) {
        alignas(16) int32_t rest[4];
        for (; i < Count; i += 4) {
            _mm_store_si128(reinterpret_cast<__m128i*>(rest), next());
            for (int k = 0; k < 4; ++k) Out[i + k] = Saturate16(rest[k]);
        }
    }
#else
    for (; i < Count; i += 4)
        for (int lane = 0; lane < 4; ++lane) {
            uint32_t* s[4] = {&l.S[0][lane], &l.S[1][lane], &l.S[2][lane], &l.S[3][lane]};
            const uint32_t result = Rotl(*s[1] * 5u, 7) * 9u;
            const uint32_t t = *s[1] << 9;
            *s[2] ^= *s[0];
            *s[3] ^= *s[1];
            *s[1] ^= *s[2];
            *s[0] ^= *s[3];
            *s[2] ^= t;
            *s[3] = Rotl(*s[3], 11);
            const int64_t v = static_cast<int64_t>((static_cast<uint64_t>(result) * FRange) >> 32) - FHalf;
            Out[i + lane] = Saturate16(v);
        }
#endif
}

void AddNoiseToRow(TColor32* Row, int W, const int16_t* N, bool Monochrome) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1); // no noise for alpha
    for (; x + 4 <= W; x += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row + x));
        __m128i n01, n23;
        if (Monochrome) {
            const __m128i n = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(N + x));
            const __m128i d = _mm_unpacklo_epi16(n, n);
            n01 = _mm_unpacklo_epi32(d, d);
            n23 = _mm_unpackhi_epi32(d, d);
        } else {
            n01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(N + 4 * x));
            n23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(N + 4 * x + 8));
        }
        const __m128i lo = _mm_adds_epi16(_mm_unpacklo_epi8(px, zero), _mm_and_si128(n01, colour));
        const __m128i hi = _mm_adds_epi16(_mm_unpackhi_epi8(px, zero), _mm_and_si128(n23, colour));
        const __m128i out = _mm_packus_epi16(lo, hi);
        const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(px, 24), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Row + x),
                         _mm_or_si128(_mm_and_si128(clear, px), _mm_andnot_si128(clear, out)));
    }
#endif
    for (; x < W; ++x) {
        const TColor32 p = Row[x];
        if ((p >> 24) == 0) continue;
        const int nb = Monochrome ? N[x] : N[4 * x], ng = Monochrome ? N[x] : N[4 * x + 1],
                  nr = Monochrome ? N[x] : N[4 * x + 2];
        const int r = std::clamp(int((p >> 16) & 0xFF) + nr, 0, 255);
        const int g = std::clamp(int((p >> 8) & 0xFF) + ng, 0, 255);
        const int b = std::clamp(int(p & 0xFF) + nb, 0, 255);
        Row[x] = (p & 0xFF000000u) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
    }
}

} // namespace varnoti
