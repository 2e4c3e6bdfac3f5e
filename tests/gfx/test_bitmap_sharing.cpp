// Copies of a bitmap share their pixels until one of them is written.

#include "gfx/Bitmap32.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace varnoti;

namespace {
TBitmap32 Numbered(int w, int h) {
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, 0xFF000000u | uint32_t(y * w + x));
    return b;
}
} // namespace

TEST(BitmapSharing, EveryKindOfWriteLeavesTheCopyAlone) {
    // Each write path of the bitmap must give the written one its own pixels.
    const std::vector<std::pair<const char*, std::function<void(TBitmap32&)>>> writes = {
        {"SetPixel", [](TBitmap32& b) { b.SetPixel(1, 1, 0xFFFF0000u); }},
        {"ScanLine", [](TBitmap32& b) { b.ScanLine(2)[0] = 0xFFFF0000u; }},
        {"Bits", [](TBitmap32& b) { b.Bits()[0] = 0xFFFF0000u; }},
        {"Clear", [](TBitmap32& b) { b.Clear(0xFFFF0000u); }},
        {"FillRect", [](TBitmap32& b) { b.FillRect(0, 0, 2, 2, 0xFFFF0000u); }},
        {"ResetAlpha", [](TBitmap32& b) { b.ResetAlpha(7); }},
        {"FlipHorz", [](TBitmap32& b) { b.FlipHorz(); }},
        {"Rotate180", [](TBitmap32& b) { b.Rotate180(); }},
        {"Rotate90", [](TBitmap32& b) { b.Rotate90(); }},
        {"View", [](TBitmap32& b) { b.View().setPixel(0, 0, 0xFFFF0000u); }},
        {"Draw", [](TBitmap32& b) { b.Draw(0, 0, TBitmap32(2, 2, 0xFFFF0000u)); }},
    };
    for (const auto& [name, write] : writes) {
        const TBitmap32 original = Numbered(5, 4);
        TBitmap32 copy = original;
        EXPECT_TRUE(copy.SharesPixelsWith(original)) << name;
        write(copy);
        EXPECT_FALSE(copy.SharesPixelsWith(original)) << name;
        EXPECT_EQ(original, Numbered(5, 4)) << name << " changed the copy it came from";
        EXPECT_FALSE(copy == original) << name << " wrote nothing";
        // And the other way round: writing the source leaves the copy.
        TBitmap32 source = Numbered(5, 4);
        const TBitmap32 kept = source;
        write(source);
        EXPECT_EQ(kept, Numbered(5, 4)) << name;
    }
}

TEST(BitmapSharing, SettingsAreNotSharedAndTransformsIntoAnotherKeepItsSettings) {
    TBitmap32 a = Numbered(3, 2);
    a.SetMasterAlpha(10);
    TBitmap32 b = a;
    b.SetMasterAlpha(200);
    EXPECT_EQ(a.MasterAlpha(), 10);
    TBitmap32 dst;
    dst.SetDrawMode(dmBlend);
    a.FlipHorz(dst);
    EXPECT_EQ(dst.DrawMode(), dmBlend);
    EXPECT_EQ(dst.Pixel(0, 0), a.Pixel(2, 0));
    EXPECT_EQ(a, Numbered(3, 2));
}

TEST(BitmapSharing, MovedAndAssignedBitmapsKeepTheRightOwner) {
    TBitmap32 a = Numbered(4, 4);
    TBitmap32 b;
    b = a;             // shares
    TBitmap32 c = std::move(b);
    EXPECT_TRUE(b.Empty());
    EXPECT_TRUE(c.SharesPixelsWith(a));
    c.SetPixel(0, 0, 1);
    EXPECT_EQ(a, Numbered(4, 4));
    a = a; // self-assignment keeps the pixels
    EXPECT_EQ(a, Numbered(4, 4));
    // The last holder writes in place: no copy is made once the other is gone.
    TBitmap32 d = Numbered(4, 4);
    {
        TBitmap32 e = d;
    }
    const TColor32* before = static_cast<const TBitmap32&>(d).Bits();
    d.SetPixel(0, 0, 1);
    EXPECT_EQ(static_cast<const TBitmap32&>(d).Bits(), before);
}

TEST(BitmapSharing, ThreadsWritingOneSharedBitmapEachGetTheirRows) {
    // Every thread's first write races to make the bitmap unique; all rows
    // must land in one buffer and the copy must stay untouched.
    for (int round = 0; round < 20; ++round) {
        const TBitmap32 original = Numbered(64, 64);
        TBitmap32 work = original;
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&work, t] {
                for (int y = t * 8; y < t * 8 + 8; ++y) {
                    TColor32* line = work.ScanLine(y);
                    for (int x = 0; x < 64; ++x) line[x] = 0xFF00FF00u;
                }
            });
        for (auto& th : threads) th.join();
        EXPECT_EQ(original, Numbered(64, 64));
        EXPECT_EQ(work, TBitmap32(64, 64, 0xFF00FF00u));
    }
}
