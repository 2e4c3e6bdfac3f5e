// The two-at-a-time lightness step of the colour adjustment gives, lane by
// lane, the bytes of the one-pixel WithLightnessOf: over the colour cube
// (grey pixels, every sector of the hue, both halves of the lightness), with
// originals of every lightness and the alpha carried from the changed pixel.

#include "effects/PixelOps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

using namespace varnoti;

#if defined(__SSE2__)

TEST(LightnessPairs, EachLaneGivesTheOnePixelBytes) {
    std::mt19937 gen(11);
    uint64_t checked = 0;
    // One colour in seven of the whole cube as the changed pixel, paired
    // with a random original and with a neighbouring colour in the other lane.
    for (uint32_t c = 0; c < (1u << 24); c += 7) {
        const TColor32 changed[2] = {(static_cast<TColor32>(gen()) & 0xFF000000u) | c, 0xFF000000u | ((c * 2654435761u) & 0xFFFFFFu)};
        const TColor32 original[2] = {static_cast<TColor32>(gen()), 0x80000000u | (c ^ 0x5A5A5Au)};
        TColor32 out[2];
        pix::WithLightnessOf2(changed, original, out);
        for (int k = 0; k < 2; ++k) {
            const TColor32 want = pix::WithLightnessOf(changed[k], original[k]);
            if (out[k] != want) {
                ADD_FAILURE() << std::hex << "changed " << changed[k] << " original " << original[k] << ": got "
                              << out[k] << ", want " << want;
                return;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 4000000u);
}

TEST(LightnessPairs, GreyAndExtremeColours) {
    const TColor32 colours[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFF7F7F7Fu, 0x00FF0000u, 0xFF00FF00u,
                                0xFF0000FFu, 0xFFFF00FFu, 0xFF010000u, 0xFFFEFFFFu, 0x12345678u, 0xFF00FFFEu};
    for (const TColor32 a : colours)
        for (const TColor32 b : colours)
            for (const TColor32 o : colours) {
                const TColor32 changed[2] = {a, b}, original[2] = {o, a};
                TColor32 out[2];
                pix::WithLightnessOf2(changed, original, out);
                EXPECT_EQ(out[0], pix::WithLightnessOf(a, o)) << std::hex << a << " " << o;
                EXPECT_EQ(out[1], pix::WithLightnessOf(b, a)) << std::hex << b << " " << a;
            }
    // A grey changed pixel takes the original's lightness in every channel.
    const TColor32 changed[2] = {0xFF404040u, 0x7FC0C0C0u}, original[2] = {0xFFFF0000u, 0xFF000000u};
    TColor32 out[2];
    pix::WithLightnessOf2(changed, original, out);
    EXPECT_EQ(out[0], 0xFF808080u);
    EXPECT_EQ(out[1], 0x7F000000u);
}

#endif
