/*
 * Checks FloodRegion and MatchingPixels, which return a TFillMask with Bits, Count and Bounds, and
 * PaintMask, which paints a mask onto a bitmap. FromRows and MaskRows turn letter grids into
 * bitmaps and masks back into '#' and '.' grids, so shapes can be compared as text. ReferenceFlood
 * is a plain breadth-first fill used to check FloodRegion on seeded noise. The tests cover
 * four-neighbour connectivity, seeds off the bitmap, the tolerance rule, and a mask of the wrong
 * size.
 */
#include "effects/FloodFill.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>

using namespace varnoti;

namespace {

// A bitmap from rows of letters: each letter its own colour.
TBitmap32 FromRows(const std::vector<std::string>& rows) {
    // All rows must be as long as the first. A letter's code times 0x10101 gives an opaque grey
    // with R = G = B = the code.
    TBitmap32 b(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, 0xFF000000u | uint32_t(rows[size_t(y)][size_t(x)]) * 0x10101u);
    return b;
}

std::vector<std::string> MaskRows(const TFillMask& m) {
    std::vector<std::string> out;
    for (int y = 0; y < m.Height; ++y) {
        std::string s;
        for (int x = 0; x < m.Width; ++x) s += m.Contains(x, y) ? '#' : '.';
        out.push_back(s);
    }
    return out;
}

// Breadth-first reference: left, up, right, down from the seed.
std::vector<uint8_t> ReferenceFlood(const TBitmap32& b, int x0, int y0, int tol) {
    // seen is both the visited set and the result mask, holding 1 per selected pixel. The seed is
    // marked first, so it is always selected.
    std::vector<uint8_t> seen(size_t(b.Width() * b.Height()), 0);
    const TColor32 src = b.Pixel(x0, y0);
    std::deque<std::pair<int, int>> q{{x0, y0}};
    seen[size_t(y0 * b.Width() + x0)] = 1;
    while (!q.empty()) {
        auto [x, y] = q.front();
        q.pop_front();
        for (auto [dx, dy] : {std::pair{-1, 0}, {0, -1}, {1, 0}, {0, 1}}) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= b.Width() || ny >= b.Height()) continue;
            uint8_t& s = seen[size_t(ny * b.Width() + nx)];
            if (s) continue;
            const TColor32 c = b.Pixel(nx, ny);
            // At tolerance 0 the whole 32-bit value, alpha included, must match. Otherwise each
            // channel difference, and the difference between each pair of those differences, must
            // be within tol. That lets a uniform shift towards lighter or darker pass while a
            // change of hue fails.
            const bool match = tol == 0 ? c == src : [&] {
                const int dr = int((c >> 16) & 255) - int((src >> 16) & 255);
                const int dg = int((c >> 8) & 255) - int((src >> 8) & 255);
                const int db = int(c & 255) - int(src & 255);
                return std::abs(dr) <= tol && std::abs(dg) <= tol && std::abs(db) <= tol && std::abs(dr - dg) <= tol &&
                       std::abs(dr - db) <= tol && std::abs(dg - db) <= tol;
            }();
            if (!match) continue;
            s = 1;
            q.push_back({nx, ny});
        }
    }
    return seen;
}

} // namespace

TEST(FloodFill, RegionFollowsFourNeighboursOnly) {
    // The diagonal gap does not connect; the ring's inside stays out.
    const auto b = FromRows({
        "aaaab",
        "abbab",
        "abaab",
        "bbbba",
        "aaaba",
    });
    const auto m = FloodRegion(b, 0, 0, 0);
    EXPECT_EQ(MaskRows(m), (std::vector<std::string>{
                               "####.",
                               "#..#.",
                               "#.##.",
                               ".....",
                               ".....",
                           }));
    // The nine pixels are the connected 'a's in rows 0 to 2. The 'a's below row 3 touch them only
    // diagonally.
    EXPECT_EQ(m.Count, 9);
    EXPECT_EQ(m.Bounds, QRect(0, 0, 4, 3));
}

TEST(FloodFill, SeedOutsideGivesEmptyMask) {
    const TBitmap32 b(4, 4, 0xFF112233u);
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 4}}) {
        // Even with a tolerance, a seed just off any side yields no pixels and empty Bounds.
        const auto m = FloodRegion(b, x, y, 10);
        EXPECT_TRUE(m.Empty()) << x << "," << y;
        EXPECT_TRUE(m.Bounds.isEmpty());
    }
    EXPECT_TRUE(FloodRegion(TBitmap32(), 0, 0, 0).Empty());
}

TEST(FloodFill, ToleranceComparesChannelDifferences) {
    // (100,100,100) seed: (110,90,100) fails at T=10 (dR - dG = 20); (108,108,108) passes.
    TBitmap32 b(3, 1);
    b.SetPixel(0, 0, 0xFF646464u);
    b.SetPixel(1, 0, 0xFF6C6C6Cu);
    b.SetPixel(2, 0, 0xFF6E5A64u);
    EXPECT_EQ(MaskRows(FloodRegion(b, 0, 0, 10))[0], "##.");
    // Alpha counts only at tolerance 0.
    b.SetPixel(1, 0, 0x80646464u);
    EXPECT_EQ(MaskRows(FloodRegion(b, 0, 0, 0))[0], "#..");
    EXPECT_EQ(MaskRows(FloodRegion(b, 0, 0, 1))[0], "##.");
}

TEST(FloodFill, MatchesBreadthFirstReferenceOnNoise) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        TBitmap32 b(37, 23);
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                const uint32_t v = 100 + rng() % 24;
                // Near-grey noise with green off by up to 2, so small tolerances split regions in
                // irregular shapes.
                b.SetPixel(x, y, 0xFF000000u | v << 16 | (v + rng() % 3) << 8 | v);
            }
        const int tol = int(rng() % 12), x0 = int(rng() % 37), y0 = int(rng() % 23);
        const auto m = FloodRegion(b, x0, y0, tol);
        const auto ref = ReferenceFlood(b, x0, y0, tol);
        int64_t n = 0;
        for (size_t i = 0; i < ref.size(); ++i) n += ref[i];
        // The whole bit vector must match exactly, and Count must equal the number of set entries.
        ASSERT_EQ(m.Bits, ref) << "round " << round;
        EXPECT_EQ(m.Count, n);
    }
}

TEST(FloodFill, MatchingPixelsTakesEveryMatchAndPaintMaskPaintsThem) {
    auto b = FromRows({
        "abca",
        "bbbb",
        "cab.",
    });
    // Unlike FloodRegion, every matching pixel is taken, even when not connected to the others.
    const auto m = MatchingPixels(b, b.Pixel(0, 0), 0);
    EXPECT_EQ(MaskRows(m), (std::vector<std::string>{"#..#", "....", ".#.."}));
    EXPECT_EQ(m.Bounds, QRect(0, 0, 4, 3));
    PaintMask(b, m, 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(3, 0), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(1, 2), 0xFFFF0000u);
    EXPECT_NE(b.Pixel(1, 0), 0xFFFF0000u);
    // A mask of another size changes nothing.
    TBitmap32 other(2, 2, 0xFF000000u);
    // other is 2x2 while m is 4x3.
    PaintMask(other, m, 0xFFFF0000u);
    EXPECT_EQ(other.Pixel(0, 0), 0xFF000000u);
}
