#include "gfx/Blend.h"

#include <gtest/gtest.h>

using namespace varnoti;

TEST(Blend, Div255RoundsToNearestOverTheWholeProductRange) {
    for (uint32_t t = 0; t <= 255u * 255u; ++t) {
        const uint32_t exact = (2 * t + 255) / 510;  // t / 255 rounded half up (never a tie)
        ASSERT_EQ(Div255(t), exact) << t;
    }
    EXPECT_EQ(MulDiv255(255, 255), 255u);
    EXPECT_EQ(MulDiv255(128, 128), 64u);  // 64.25
    EXPECT_EQ(MulDiv255(255, 0), 0u);
}

struct TBlendCase {
    const char* name;
    TColor32 F, B;
    uint32_t M;
    TColor32 blend, merge;
};

// Hand-computed expectations (see the formulas in Blend.h).
const TBlendCase kBlendCases[] = {
    // a = 128: red 255*128/255 = 128, blue 255*127/255 = 127.
    {"half red over blue", 0x80FF0000u, 0xFF0000FFu, 255, 0xFF80007Fu, 0xFF80007Fu},
    // a = Div255(128*128) = 64: red 64, blue 191.
    {"half red, master 128", 0x80FF0000u, 0xFF0000FFu, 128, 0xFF4000BFu, 0xFF4000BFu},
    // merge onto 50%: D = 128*255 + 128*127 = 48896; alpha 191.75 -> 192;
    // red 255*32640/48896 = 170.2 -> 170; blue 255*16256/48896 = 84.8 -> 85.
    // blend keeps the destination's weight: alpha 128 + Div255(128*127) = 192.
    {"half red onto half blue", 0x80FF0000u, 0x800000FFu, 255, 0xC080007Fu, 0xC0AA0055u},
    // onto fully transparent: merge takes the source as it is.
    {"half red onto nothing", 0x80FF0000u, 0x000000FFu, 255, 0x8080007Fu, 0x80FF0000u},
    // a = 64, red (16*64 + 128*191)/255 = 99.9 -> 100, green 103.9 -> 104, blue 107.9 -> 108.
    {"quarter dark over grey", 0x40102030u, 0xFF808080u, 255, 0xFF64686Cu, 0xFF64686Cu},
    {"alpha 0 leaves B", 0x00FFFFFFu, 0xFF123456u, 255, 0xFF123456u, 0xFF123456u},
    {"alpha 0 leaves translucent B", 0x00FFFFFFu, 0x40123456u, 255, 0x40123456u, 0x40123456u},
    {"alpha 255 replaces", 0xFF123456u, 0x80ABCDEFu, 255, 0xFF123456u, 0xFF123456u},
    {"master 0 leaves B", 0xFF123456u, 0xFFABCDEFu, 0, 0xFFABCDEFu, 0xFFABCDEFu},
    // master 255 on alpha 255 is a copy; master 1 on alpha 255 gives a = 1.
    {"master 1", 0xFFFF0000u, 0xFF000000u, 1, 0xFF010000u, 0xFF010000u},
};

TEST(Blend, BlendAndMergeHandComputed) {
    for (const auto& c : kBlendCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BlendRegEx(c.F, c.B, c.M), c.blend);
        EXPECT_EQ(MergeRegEx(c.F, c.B, c.M), c.merge);
        if (c.M == 255) {
            EXPECT_EQ(BlendReg(c.F, c.B), c.blend);
            EXPECT_EQ(MergeReg(c.F, c.B), c.merge);
        }
    }
}

TEST(Blend, BlendOverOpaqueStaysOpaqueAndMergeEqualsBlendThere) {
    // Over an opaque destination both forms give the same colours.
    for (uint32_t a = 0; a <= 255; a += 5) {
        for (uint32_t m : {255u, 200u, 37u}) {
            const TColor32 F = (a << 24) | 0x00C81E64u;
            const TColor32 B = 0xFF3C8C14u;
            const TColor32 bl = BlendRegEx(F, B, m);
            const TColor32 me = MergeRegEx(F, B, m);
            EXPECT_EQ(bl >> 24, 255u);
            EXPECT_EQ(bl, me) << a << " " << m;
        }
    }
}

TEST(Blend, MergeResultAlphaIsPorterDuffOver) {
    for (uint32_t fa = 0; fa <= 255; fa += 15)
        for (uint32_t ba = 0; ba <= 255; ba += 15) {
            const TColor32 r = MergeReg((fa << 24) | 0x102030u, (ba << 24) | 0x405060u);
            // alpha = fa + ba(255 - fa)/255, rounded
            const uint32_t expect = Div255(fa * 255 + ba * (255 - fa));
            ASSERT_EQ(r >> 24, fa == 0 ? ba : expect) << fa << " " << ba;
        }
}

TEST(Blend, CombineRegIsALerpOfAllChannels) {
    EXPECT_EQ(CombineReg(0xFF000000u, 0x00FFFFFFu, 128), 0x807F7F7Fu);
    EXPECT_EQ(CombineReg(0x12345678u, 0x9ABCDEF0u, 255), 0x12345678u);
    EXPECT_EQ(CombineReg(0x12345678u, 0x9ABCDEF0u, 0), 0x9ABCDEF0u);
    // 0x10*64 + 0x90*191 = 1024 + 27504 = 28528 / 255 = 111.9 -> 112 = 0x70
    EXPECT_EQ(CombineReg(0x10101010u, 0x90909090u, 64), 0x70707070u);
}

TEST(Blend, ChannelOperations) {
    const TColor32 a = 0x80C01020u, b = 0x80608010u;
    EXPECT_EQ(ColorAdd(a, b), 0xFFFF9030u);
    EXPECT_EQ(ColorSub(a, b), 0x00600010u);
    EXPECT_EQ(ColorDifference(a, b), 0x00607010u);
    EXPECT_EQ(ColorMax(a, b), 0x80C08020u);
    EXPECT_EQ(ColorMin(a, b), 0x80601010u);
    EXPECT_EQ(ColorAverage(a, b), 0x80904818u);
    // 128*255/255 = 128; 64*128/255 = 32.1 -> 32
    EXPECT_EQ(ColorModulate(0xFF804020u, 0x80FF8000u), 0x80802000u);
    // screen: 255 - (255-0x80)(255-0x80)/255 = 255 - 63.25 -> 192 (0xC0)
    EXPECT_EQ(ColorScreen(0x80808080u, 0x80808080u), 0xC0C0C0C0u);
    // exclusion: 128 + 128 - 2*64 = 128
    EXPECT_EQ(ColorExclusion(0x80808080u, 0x80808080u), 0x80808080u);
    EXPECT_EQ(ColorScale(0x80FF8040u, 128), 0x80804020u);
    EXPECT_EQ(Intensity(0xFFFFFFFFu), 255u);
    EXPECT_EQ(Intensity(0xFF000000u), 0u);
    EXPECT_EQ(Gray32(0x40, 0x80), 0x80404040u);
}

TEST(Blend, PremultiplyRoundTrip) {
    EXPECT_EQ(Premultiply(0x80FF8000u), 0x80804000u);
    EXPECT_EQ(Unpremultiply(0x80804000u), 0x80FF8000u);
    EXPECT_EQ(Premultiply(0xFF123456u), 0xFF123456u);
    EXPECT_EQ(Unpremultiply(0x00FFFFFFu), 0u);
    // For alpha >= 128 the round trip is off by at most one step.
    for (uint32_t a = 128; a <= 255; a += 7)
        for (uint32_t c = 0; c <= 255; ++c) {
            const TColor32 p = (a << 24) | c;
            const TColor32 r = Unpremultiply(Premultiply(p));
            ASSERT_EQ(r >> 24, a);
            const int d = int(r & 0xFF) - int(c);
            ASSERT_LE(d < 0 ? -d : d, 1) << a << " " << c;
        }
    // A premultiplied channel larger than alpha (invalid input) is clamped.
    EXPECT_EQ(Unpremultiply(0x10FF0000u) & 0x00FF0000u, 0x00FF0000u);
}
