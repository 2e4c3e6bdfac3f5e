/*
 * Applies a colour adjustment to a whole bitmap in place. AdjustColors first turns the
 * TColorAdjustment into a TAdjustPlan: one table for brightness and contrast together, the hue and
 * saturation amounts, a lightness table, and three colour-balance tables with an optional
 * keep-lightness step. It then runs every row through the plan in parallel bands. Each pixel takes
 * the steps in a fixed order: levels, hue/saturation, lightness, balance. The AVX2 kernels repeat
 * the scalar arithmetic lane by lane and are used only when the caller asks for the best path and
 * the processor supports them.
 */
#include "effects/ColorAdjust.h"

#include "base/Numbers.h"
#include "effects/ColorBalance.h"
#include "effects/Parallel.h"
#include "effects/PixelOps.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Defined only on x86 builds; elsewhere only the scalar code below is compiled and Path is
// ignored.
#define VARNOTI_WIDE_ADJUST 1
// Functions for processors with AVX2, chosen at run time; the rest of the
// program keeps the base instruction set. No FMA: every product and sum
// must round exactly as the scalar code's.
#define WIDE __attribute__((target("avx2")))
#endif

namespace varnoti {

namespace {

// Each flag turns one step on; a table or amount is read only when its flag is set. The int32
// copies below have no initialiser and are filled only when AdjustColors takes the wide path, so
// scalar code must not read them.
struct TAdjustPlan {
    bool Levels = false; // brightness and contrast: one table for both
    pix::TLut LevelsLut{};
    bool HueSat = false;
    // Hue is already passed through pix::NormalizeHue; Sat is the raw saturation amount.
    int Hue = 0, Sat = 0;
    bool Light = false; // lightness: pixels with alpha above 0 only
    pix::TLut LightLut{};
    bool Balance = false;
    // After the balance tables, restore the lightness the pixel had before balancing (only read
    // when Balance is set).
    bool KeepL = false;
    std::array<pix::TLut, 3> BalanceLut{};
    // The same tables widened for gathers (balance: red, green, blue).
    alignas(32) int32_t Levels32[256];
    alignas(32) int32_t Light32[256];
    alignas(32) int32_t Balance32[3][256];
};

// One pixel through the whole plan. The flags are the same for every pixel,
// so the branches cost next to nothing.
// The steps before the colour balance.
inline TColor32 AdjustBeforeBalance(TColor32 c, const TAdjustPlan& p) {
    if (p.Levels) c = pix::ApplyLut(c, p.LevelsLut);
    if (p.HueSat) c = pix::HueSaturationPixel(c, p.Hue, p.Sat);
    // c >> 24 is alpha, so fully transparent pixels keep their colour through the lightness step;
    // levels and hue/saturation still touch them.
    if (p.Light && (c >> 24)) c = pix::ApplyLut(c, p.LightLut);
    return c;
}

inline TColor32 AdjustPixel(TColor32 c, const TAdjustPlan& p) {
    c = AdjustBeforeBalance(c, p);
    if (p.Balance) {
        // The balanced colour n supplies hue and saturation, and the pre-balance colour c supplies
        // the lightness.
        const TColor32 n = pix::ApplyLut3(c, p.BalanceLut);
        c = p.KeepL ? pix::WithLightnessOf(n, c) : n;
    }
    return c;
}

// One row of a plan that balances and keeps the lightness: the lightness
// step (the costly one) two pixels at a time.
void AdjustRowKeepingLightness(TColor32* Row, int W, const TAdjustPlan& p) {
    int x = 0;
#if defined(__SSE2__)
    // Pairs are done only in SSE2 builds; otherwise, and for an odd last pixel, the scalar loop
    // below handles every remaining pixel.
    for (; x + 2 <= W; x += 2) {
        const TColor32 before[2] = {AdjustBeforeBalance(Row[x], p), AdjustBeforeBalance(Row[x + 1], p)};
        const TColor32 balanced[2] = {pix::ApplyLut3(before[0], p.BalanceLut), pix::ApplyLut3(before[1], p.BalanceLut)};
        pix::WithLightnessOf2(balanced, before, Row + x);
    }
#endif
    for (; x < W; ++x) Row[x] = AdjustPixel(Row[x], p);
}


#ifdef VARNOTI_WIDE_ADJUST

// ---- eight pixels at a time (AVX2)
//
// The integer quotients of the hue and saturation step are taken through
// single-precision division: for |n| < 2^24 and d >= 1 the truncated float
// quotient is the truncated integer quotient (its relative error 2^-24 keeps
// it closer to n / d than 1 / d, the least distance of a non-integer n / d
// from an integer). Every numerator below stays under 2^24.

WIDE inline __m256i DivTrunc(__m256i n, __m256i d) {
    // cvtt truncates toward zero, as C integer division does, so negative numerators (hue
    // differences) give the same quotient as the scalar code.
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_cvtepi32_ps(d)));
}

WIDE inline __m256i DivTrunc(__m256i n, float d) {
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_set1_ps(d)));
}

// Picks a where the mask is set and b elsewhere. blendv reads only the top bit of each byte, so
// masks must be all-ones or all-zeros per lane, as compare results are.
WIDE inline __m256i Sel(__m256i m, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, m); }

WIDE inline __m256d Sel(__m256d m, __m256d a, __m256d b) { return _mm256_blendv_pd(b, a, m); }

// Gathers with a defined starting value (every lane is loaded).
WIDE inline __m256i Gather(const int32_t* t, __m256i i) {
    // Every index must lie in 0..255, since each table has 256 entries.
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), t, i, _mm256_set1_epi32(-1), 4);
}

WIDE inline __m256d Gather(const double* t, __m128i i) {
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), t, i, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
}

WIDE inline __m256i Channel(__m256i px, int shift) {
    return _mm256_and_si256(_mm256_srli_epi32(px, shift), _mm256_set1_epi32(0xFF));
}

WIDE inline __m256i Pack(__m256i alphaOf, __m256i r, __m256i g, __m256i b) {
    // Alpha comes from alphaOf unchanged; r, g and b must already be 0..255 or they spill into the
    // neighbouring byte.
    const __m256i a = _mm256_and_si256(alphaOf, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    return _mm256_or_si256(_mm256_or_si256(a, _mm256_slli_epi32(r, 16)), _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
}

WIDE inline __m256i Lut3Wide(__m256i px, const int32_t* tr, const int32_t* tg, const int32_t* tb) {
    return Pack(px, Gather(tr, Channel(px, 16)), Gather(tg, Channel(px, 8)), Gather(tb, Channel(px, 0)));
}

// pix::HueSaturationPixel on eight pixels; sat within +-65000 (so that
// s * (c - L) stays under 2^24).
WIDE inline __m256i HueSaturationWide(__m256i px, int hue, int sat) {
    const __m256i r = Channel(px, 16), g = Channel(px, 8), b = Channel(px, 0);
    const __m256i mx = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
    const __m256i mn = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
    const __m256i grey = _mm256_cmpeq_epi32(mx, mn);
    const __m256i one = _mm256_set1_epi32(1), k255 = _mm256_set1_epi32(255);
    const __m256i sum = _mm256_add_epi32(mx, mn);
    // Example r=200, g=100, b=50: mx=200, mn=50, sum=250, L=125, d=150, den=250 (sum not above
    // 255), so S=150*255/250 truncated = 153.
    const __m256i L = _mm256_srli_epi32(sum, 1);
    const __m256i d = _mm256_max_epi32(_mm256_sub_epi32(mx, mn), one); // grey lanes are dropped at the end
    const __m256i den = Sel(_mm256_cmpgt_epi32(sum, k255), _mm256_sub_epi32(_mm256_set1_epi32(510), sum), sum);
    const __m256i S = DivTrunc(_mm256_mullo_epi32(d, k255), _mm256_max_epi32(den, one));
    __m256i R = r, G = g, B = b;
    if (hue != 0) {
        const __m256i rMax = _mm256_cmpeq_epi32(r, mx);
        const __m256i gMax = _mm256_andnot_si256(rMax, _mm256_cmpeq_epi32(g, mx));
        // The hue numerator and base follow the largest channel, red first, then green, then blue.
        // For r=200, g=50, b=100: num=-50 and 60*num/d = -20.
        const __m256i num = Sel(rMax, _mm256_sub_epi32(g, b), Sel(gMax, _mm256_sub_epi32(b, r), _mm256_sub_epi32(r, g)));
        const __m256i base = Sel(rMax, _mm256_setzero_si256(), Sel(gMax, _mm256_set1_epi32(120), _mm256_set1_epi32(240)));
        const __m256i k360 = _mm256_set1_epi32(360), zero = _mm256_setzero_si256();
        __m256i H = _mm256_add_epi32(_mm256_add_epi32(_mm256_set1_epi32(hue), DivTrunc(_mm256_mullo_epi32(num, _mm256_set1_epi32(60)), d)), base);
        // Adding 360 twice and subtracting once brings H into 0..360. H can stay exactly 360,
        // which gives sector 6; that is why is[6] is merged with sector 0 below.
        H = _mm256_add_epi32(H, _mm256_and_si256(_mm256_cmpgt_epi32(zero, H), k360));
        H = _mm256_add_epi32(H, _mm256_and_si256(_mm256_cmpgt_epi32(zero, H), k360));
        H = _mm256_sub_epi32(H, _mm256_and_si256(_mm256_cmpgt_epi32(H, k360), k360));
        const __m256i k60 = _mm256_set1_epi32(60);
        const __m256i sector = DivTrunc(H, 60.0f);
        const __m256i rest = _mm256_sub_epi32(H, _mm256_mullo_epi32(sector, k60));
        const __m256i odd = _mm256_cmpeq_epi32(_mm256_and_si256(sector, one), one);
        // Odd sectors mirror the offset, so v runs 0..60 toward the sector's edge; then
        // m=(v*255+30)/60 is that position rounded onto 0..255.
        const __m256i v = Sel(odd, _mm256_sub_epi32(k60, rest), rest);
        __m256i m = DivTrunc(_mm256_add_epi32(_mm256_mullo_epi32(v, k255), _mm256_set1_epi32(30)), 60.0f);
        const __m256i k128 = _mm256_set1_epi32(128);
        // Pulls m toward 128 by the share of saturation missing, (255-S)/255.
        m = _mm256_sub_epi32(m, DivTrunc(_mm256_mullo_epi32(_mm256_sub_epi32(m, k128), _mm256_sub_epi32(k255, S)), 255.0f));
        const __m256i Lm = _mm256_sub_epi32(L, k128);
        const __m256i eUp = _mm256_mullo_epi32(Lm, _mm256_sub_epi32(k255, m));
        const __m256i eDown = _mm256_mullo_epi32(Lm, m);
        const __m256i eUp64 = _mm256_add_epi32(eUp, _mm256_set1_epi32(64));
        const __m256i up = _mm256_srai_epi32(
            Sel(_mm256_cmpgt_epi32(zero, eUp64), _mm256_add_epi32(eUp, _mm256_set1_epi32(191)), eUp64), 7);
        const __m256i down = _mm256_srai_epi32(
            _mm256_add_epi32(eDown, _mm256_and_si256(_mm256_cmpgt_epi32(zero, eDown), _mm256_set1_epi32(127))), 7);
        // Lightness above 128 moves m up and below 128 moves it down; at exactly 128 the and-mask
        // leaves m unchanged.
        m = _mm256_add_epi32(m, Sel(_mm256_cmpgt_epi32(L, k128), up,
                                    _mm256_and_si256(_mm256_cmpgt_epi32(k128, L), down)));
        m = _mm256_min_epi32(_mm256_max_epi32(m, zero), k255);
        // The values in place for the sector (see kSectorOrder).
        __m256i is[7];
        for (int k = 0; k < 7; ++k) is[k] = _mm256_cmpeq_epi32(sector, _mm256_set1_epi32(k));
        const __m256i s0 = _mm256_or_si256(is[0], is[6]), s1 = is[1], s2 = is[2], s3 = is[3], s4 = is[4], s5 = is[5];
        // For example, in sector 0 this gives R=mx, G=m and B=mn.
        R = Sel(_mm256_or_si256(s0, s5), mx, Sel(_mm256_or_si256(s1, s4), m, mn));
        G = Sel(_mm256_or_si256(s1, s2), mx, Sel(_mm256_or_si256(s0, s3), m, mn));
        B = Sel(_mm256_or_si256(s3, s4), mx, Sel(_mm256_or_si256(s2, s5), m, mn));
    }
    if (sat != 0) {
        __m256i s = _mm256_set1_epi32(sat);
        if (sat > 0) {
            // S = sat + S < 255 ? 255 - sat : S, then s = 65025 div S - 255.
            const __m256i S2 = Sel(_mm256_cmpgt_epi32(k255, _mm256_add_epi32(s, S)), _mm256_set1_epi32(255 - sat), S);
            s = _mm256_sub_epi32(DivTrunc(_mm256_set1_epi32(65025), S2), k255);
        }
        const __m256i zero = _mm256_setzero_si256();
        __m256i* cs[3] = {&R, &G, &B};
        for (__m256i* c : cs) {
            // Each channel is pushed away from L (or toward it when s<0) by s*(c-L)/255, then
            // clamped to 0..255.
            const __m256i v = _mm256_add_epi32(*c, DivTrunc(_mm256_mullo_epi32(s, _mm256_sub_epi32(*c, L)), 255.0f));
            *c = _mm256_min_epi32(_mm256_max_epi32(v, zero), k255);
        }
    }
    // Grey lanes (mx==mn) keep the input pixel, so the forced d=1 and the quotients built from it
    // never reach the output.
    return Sel(grey, px, Pack(px, R, G, B));
}

// pix::WithLightnessOf2 on four pixels: the same double operations in the
// same order, lane by lane. Changed (n) gives hue and saturation, Original
// (o) the lightness; the four results in the low 128 bits' lanes as bytes of
// red, green and blue.
struct TWideLightIn {
    // Each lane holds a byte value used as an index into pix::kUnit: max and min of the changed
    // colour, the two channels of the hue numerator, the sector offset (a plain integer, not an
    // index), and max and min of the original.
    __m128i Hi, Lo, Ea, Eb, Off, HiO, LoO; // channel values (indices of kUnit), offsets
};

WIDE inline void KeepLightness4(const TWideLightIn& in, __m128i& rOut, __m128i& gOut, __m128i& bOut) {
    const double* u = pix::kUnit.V;
    const __m256d one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0), half = _mm256_set1_pd(0.5);
    const __m256d six = _mm256_set1_pd(6.0), zero = _mm256_setzero_pd();
    const __m256d mx = Gather(u, in.Hi), mn = Gather(u, in.Lo);
    const __m256d d = _mm256_sub_pd(mx, mn);
    const __m256d sum = _mm256_add_pd(mx, mn);
    // Saturation is d over sum, or over 2-mx-mn when sum is above 1.
    const __m256d s = _mm256_div_pd(d, Sel(_mm256_cmp_pd(sum, one, _CMP_GT_OQ), _mm256_sub_pd(_mm256_sub_pd(two, mx), mn), sum));
    const __m256d ea = Gather(u, in.Ea), eb = Gather(u, in.Eb);
    // For grey lanes d is 0 and this quotient is not finite; the grey select below replaces those
    // lanes with L.
    const __m256d h = _mm256_div_pd(_mm256_add_pd(_mm256_div_pd(_mm256_sub_pd(ea, eb), d), _mm256_cvtepi32_pd(in.Off)), six);
    const __m256d L = _mm256_mul_pd(_mm256_add_pd(Gather(u, in.HiO), Gather(u, in.LoO)), half);
    const __m256d q = Sel(_mm256_cmp_pd(L, half, _CMP_LT_OQ), _mm256_mul_pd(L, _mm256_add_pd(one, s)),
                          _mm256_sub_pd(_mm256_add_pd(L, s), _mm256_mul_pd(L, s)));
    const __m256d p = _mm256_sub_pd(_mm256_mul_pd(two, L), q);
    const __m256d qp = _mm256_sub_pd(q, p);
    const __m256d qp6 = _mm256_mul_pd(qp, six);
    const __m256d sixth = _mm256_set1_pd(1.0 / 6), twoThirds = _mm256_set1_pd(2.0 / 3);
    const __m256d grey = _mm256_cmp_pd(d, zero, _CMP_EQ_OQ);
    const __m256d third = _mm256_set1_pd(1.0 / 3);
    // Adding and then subtracting 1.5·2^52 rounds v*255 to an integer under the default
    // round-to-nearest mode, matching RoundFast.
    const __m256d k255 = _mm256_set1_pd(255.0), shift = _mm256_set1_pd(6755399441055744.0);
    // Red samples the hue a third ahead and blue a third behind; the two selects below wrap t back
    // into 0..1.
    const __m256d ts[3] = {_mm256_add_pd(h, third), h, _mm256_sub_pd(h, third)};
    __m128i* outs[3] = {&rOut, &gOut, &bOut};
    for (int k = 0; k < 3; ++k) {
        // HueToChannel, then UnitToByte: RoundFast(v * 255), clamped.
        __m256d t = ts[k];
        t = Sel(_mm256_cmp_pd(t, zero, _CMP_LT_OQ), _mm256_add_pd(t, one), t);
        t = Sel(_mm256_cmp_pd(t, one, _CMP_GT_OQ), _mm256_sub_pd(t, one), t);
        const __m256d rise = _mm256_add_pd(p, _mm256_mul_pd(qp6, t));
        const __m256d fall = _mm256_add_pd(p, _mm256_mul_pd(_mm256_mul_pd(qp, _mm256_sub_pd(twoThirds, t)), six));
        const __m256d v = Sel(grey, L,
                              Sel(_mm256_cmp_pd(t, sixth, _CMP_LT_OQ), rise,
                                  Sel(_mm256_cmp_pd(t, half, _CMP_LT_OQ), q,
                                      Sel(_mm256_cmp_pd(t, twoThirds, _CMP_LT_OQ), fall, p))));
        const __m256d r = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(v, k255), shift), shift);
        *outs[k] = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(r, zero), k255));
    }
}

// A double vector holds four lanes, so the eight pixels go through KeepLightness4 as a low and a
// high half and are joined again before packing.
WIDE inline __m256i WithLightnessOfWide(__m256i n, __m256i o) {
    const __m256i r = Channel(n, 16), g = Channel(n, 8), b = Channel(n, 0);
    const __m256i mx = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
    const __m256i mn = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
    const __m256i rMax = _mm256_cmpeq_epi32(r, mx);
    const __m256i gMax = _mm256_andnot_si256(rMax, _mm256_cmpeq_epi32(g, mx));
    // The hue's sector: red largest first, then green, then blue.
    const __m256i ea = Sel(rMax, g, Sel(gMax, b, r));
    const __m256i eb = Sel(rMax, b, Sel(gMax, r, g));
    // Red-largest lanes with b>g get offset 6, so the negative (g-b)/d still lands in 0..6.
    // Example g=50, b=100, d=150: -1/3+6, and h = 5.667/6.
    const __m256i off = Sel(rMax, _mm256_and_si256(_mm256_cmpgt_epi32(b, g), _mm256_set1_epi32(6)),
                            Sel(gMax, _mm256_set1_epi32(2), _mm256_set1_epi32(4)));
    const __m256i ro = Channel(o, 16), go = Channel(o, 8), bo = Channel(o, 0);
    const __m256i mxo = _mm256_max_epi32(ro, _mm256_max_epi32(go, bo));
    const __m256i mno = _mm256_min_epi32(ro, _mm256_min_epi32(go, bo));
    __m128i rr[2], gg[2], bb[2];
    KeepLightness4({_mm256_castsi256_si128(mx), _mm256_castsi256_si128(mn), _mm256_castsi256_si128(ea),
                    _mm256_castsi256_si128(eb), _mm256_castsi256_si128(off), _mm256_castsi256_si128(mxo),
                    _mm256_castsi256_si128(mno)},
                   rr[0], gg[0], bb[0]);
    KeepLightness4({_mm256_extracti128_si256(mx, 1), _mm256_extracti128_si256(mn, 1), _mm256_extracti128_si256(ea, 1),
                    _mm256_extracti128_si256(eb, 1), _mm256_extracti128_si256(off, 1), _mm256_extracti128_si256(mxo, 1),
                    _mm256_extracti128_si256(mno, 1)},
                   rr[1], gg[1], bb[1]);
    // Alpha is taken from the balanced colour n.
    return Pack(n, _mm256_set_m128i(rr[1], rr[0]), _mm256_set_m128i(gg[1], gg[0]), _mm256_set_m128i(bb[1], bb[0]));
}

// Applies the steps in the same order as AdjustPixel; the last W mod 8 pixels go through the
// scalar path.
WIDE void AdjustRowWide(TColor32* Row, int W, const TAdjustPlan& p) {
    int x = 0;
    const __m256i zero = _mm256_setzero_si256();
    for (; x + 8 <= W; x += 8) {
        __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Row + x));
        if (p.Levels) c = Lut3Wide(c, p.Levels32, p.Levels32, p.Levels32);
        if (p.HueSat) c = HueSaturationWide(c, p.Hue, p.Sat);
        if (p.Light) {
            const __m256i clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(c, 24), zero);
            // Transparent lanes keep c, as the alpha test in AdjustBeforeBalance does.
            c = Sel(clear, c, Lut3Wide(c, p.Light32, p.Light32, p.Light32));
        }
        if (p.Balance) {
            const __m256i n = Lut3Wide(c, p.Balance32[0], p.Balance32[1], p.Balance32[2]);
            c = p.KeepL ? WithLightnessOfWide(n, c) : n;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Row + x), c);
    }
    for (; x < W; ++x) Row[x] = AdjustPixel(Row[x], p);
}

bool HasWideAdjust() {
    // The processor is probed once, on first call, and the result is cached.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

} // namespace

void AdjustColors(TBitmap32& bmp, const TColorAdjustment& a, TAdjustPath Path) {
    TAdjustPlan p;
    if (a.Brightness != 0 || a.Contrast != 0) {
        p.Levels = true;
        const pix::TLut b = pix::BrightnessLut(a.Brightness);
        const pix::TLut c = a.Contrast != 0 ? pix::ContrastLut(a.Contrast) : pix::BrightnessLut(0);
        // Brightness is applied first and contrast to its result; with brightness off, only c is
        // used.
        for (int i = 0; i < 256; ++i) p.LevelsLut[i] = a.Brightness != 0 ? c[b[i]] : c[i];
    }
    if (a.Hue != 0 || a.Saturation != 0) {
        p.HueSat = true;
        p.Hue = pix::NormalizeHue(a.Hue);
        p.Sat = a.Saturation;
    }
    if (a.Lightness != 0) {
        p.Light = true;
        // The lightness amount is scaled by 255/100 and rounded: 40 gives 102, and -25 gives about
        // -64.
        p.LightLut = pix::LightnessLut(Round(double(a.Lightness) * 255 / 100));
    }
    if (a.BalanceRed != 0 || a.BalanceGreen != 0 || a.BalanceBlue != 0) {
        TColorBalance balance; // midtones
        balance.SetCyanRed(a.BalanceRed);
        balance.SetMagentaGreen(a.BalanceGreen);
        balance.SetYellowBlue(a.BalanceBlue);
        balance.SetPreserveLuminosity(a.PreserveLuminosity);
        p.Balance = true;
        p.KeepL = a.PreserveLuminosity;
        const auto lut = balance.Lookup();
        for (int ch = 0; ch < 3; ++ch) std::copy(lut[ch].begin(), lut[ch].end(), p.BalanceLut[ch].begin());
    }
    // With no step enabled the bitmap is left untouched.
    if (!p.Levels && !p.HueSat && !p.Light && !p.Balance) return;
    const int w = bmp.Width();
#ifdef VARNOTI_WIDE_ADJUST
    // The wide kernel's quotients need |saturation| <= 65000 (any value the
    // dialogs give); others take the plain loop.
    const bool wide = Path == TAdjustPath::Best && HasWideAdjust() && a.Saturation >= -65000 && a.Saturation <= 65000;
    if (wide) {
        // Every table is widened, including those of disabled steps; the kernel reads only the
        // enabled ones.
        for (int i = 0; i < 256; ++i) {
            p.Levels32[i] = p.LevelsLut[i];
            p.Light32[i] = p.LightLut[i];
            for (int ch = 0; ch < 3; ++ch) p.Balance32[ch][i] = p.BalanceLut[ch][i];
        }
        // The second argument is the work weight given with each row: w, times five when the
        // lightness is kept.
        ParallelFor(bmp.Height(), w * (1 + (p.KeepL ? 4 : 0)), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) AdjustRowWide(bmp.ScanLine(y), w, p);
        });
        return;
    }
#else
    (void)Path;
#endif
    // Rough per-pixel weights: 2 for the table steps, +12 for hue/saturation, +40 for keeping
    // lightness.
    const int64_t cost = 2 + (p.HueSat ? 12 : 0) + (p.KeepL ? 40 : 0);
    ParallelFor(bmp.Height(), w * cost, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            TColor32* row = bmp.ScanLine(y);
            // Only balance with kept lightness takes the pair path; every other plan goes pixel by
            // pixel.
            if (p.Balance && p.KeepL) {
                AdjustRowKeepingLightness(row, w, p);
                continue;
            }
            for (int x = 0; x < w; ++x) row[x] = AdjustPixel(row[x], p);
        }
    });
}

} // namespace varnoti
