#include "base/FastRound.h"
#include "base/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace varnoti;

TEST(RoundFast, EqualsRoundOnHalvesAndNeighbours) {
    // Halves go to the even neighbour on both sides of 0, near 0 and near the
    // ends of the int range; the values just beside a half do not.
    const double cases[] = {0.0,  -0.0,  0.5,   1.5,   2.5,  -0.5, -1.5, -2.5, 127.5, 128.5, 254.5, 255.5,
                            0.49999999999999994, 2.5000000000000004, 2.4999999999999996, -2.5000000000000004,
                            1e-300, -1e-300, 2147483646.5, 2147483647.0, -2147483647.5, -2147483648.0,
                            1073741824.5, 4503599627370495.0 / 4194304.0};
    for (double x : cases) EXPECT_EQ(RoundFast(x), Round(x)) << x;
}

TEST(RoundFast, EqualsRoundOnChannelProducts) {
    // The use in the pixel loops: a value of 0..1 times 255, for every k / 255
    // and its neighbours one unit in the last place away.
    for (int k = 0; k <= 255; ++k) {
        const double v = k / 255.0;
        for (double x : {v, std::nextafter(v, 0.0), std::nextafter(v, 2.0)}) EXPECT_EQ(RoundFast(x * 255), Round(x * 255)) << x;
    }
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> any(-2.0e9, 2.0e9);
    for (int i = 0; i < 100000; ++i) {
        const double x = any(gen);
        ASSERT_EQ(RoundFast(x), Round(x)) << x;
        const double half = std::floor(x) + 0.5;
        ASSERT_EQ(RoundFast(half), Round(half)) << half;
    }
}
