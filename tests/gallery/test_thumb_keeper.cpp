// The gallery's thumbnails in memory: pinned rows stay, the rest is a
// least-recently-used set bounded by bytes, and released ones stay known as
// made.
#include "gallery/ThumbKeeper.h"

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// A 10 x 10 ARGB32 thumbnail: 400 bytes.
QImage Thumb(int Shade) {
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(QColor(Shade, Shade, Shade));
    return img;
}

constexpr int64_t kOne = 400;

} // namespace

TEST(ThumbKeeper, ReleasesTheLeastRecentlyUsedBeyondTheBound) {
    TThumbKeeper k(3 * kOne);
    for (int id = 1; id <= 3; ++id) k.Put(id, Thumb(id));
    EXPECT_EQ(k.HeldBytes(), 3 * kOne);
    // Using 1 makes 2 the oldest: a fourth thumbnail releases 2.
    ASSERT_NE(k.Find(1), nullptr);
    k.Put(4, Thumb(4));
    EXPECT_TRUE(k.Held(1));
    EXPECT_FALSE(k.Held(2));
    EXPECT_TRUE(k.Held(3));
    EXPECT_TRUE(k.Held(4));
    EXPECT_EQ(k.HeldBytes(), 3 * kOne);
    EXPECT_EQ(k.Released(), 1);
    // Released, but known as made; the held image is the one stored.
    EXPECT_TRUE(k.Made(2));
    EXPECT_EQ(k.Find(2), nullptr);
    EXPECT_EQ(k.Find(4)->pixelColor(0, 0), QColor(4, 4, 4));
    EXPECT_EQ(k.MadeCount(), 4);
}

TEST(ThumbKeeper, PinnedThumbnailsAreNeverReleased) {
    TThumbKeeper k(2 * kOne);
    k.SetPinned({1, 2, 3});
    for (int id = 1; id <= 6; ++id) k.Put(id, Thumb(id));
    // The pinned window is held whole even beyond the bound; nothing else.
    for (int id = 1; id <= 3; ++id) EXPECT_TRUE(k.Held(id)) << id;
    for (int id = 4; id <= 6; ++id) EXPECT_FALSE(k.Held(id)) << id;
    EXPECT_EQ(k.HeldBytes(), 3 * kOne);
    // Moving the window releases what left it, oldest first, down to the bound.
    k.SetPinned({3});
    EXPECT_TRUE(k.Held(3));
    EXPECT_EQ(k.HeldBytes(), 2 * kOne);
    EXPECT_FALSE(k.Held(1));
    EXPECT_TRUE(k.Held(2));
}

TEST(ThumbKeeper, ReplacingForgettingAndClearingKeepTheCount) {
    TThumbKeeper k(10 * kOne);
    k.Put(7, Thumb(1));
    k.Put(7, QImage(20, 10, QImage::Format_ARGB32)); // a new size replaces the old one
    EXPECT_EQ(k.HeldCount(), 1);
    EXPECT_EQ(k.HeldBytes(), 2 * kOne);
    k.Put(8, Thumb(2));
    k.Forget(7);
    EXPECT_FALSE(k.Made(7));
    EXPECT_FALSE(k.Held(7));
    EXPECT_EQ(k.HeldBytes(), kOne);
    // A smaller bound releases at once.
    k.Put(9, Thumb(3));
    k.SetByteBound(kOne);
    EXPECT_EQ(k.HeldBytes(), kOne);
    EXPECT_TRUE(k.Held(9));
    k.Clear();
    EXPECT_EQ(k.HeldBytes(), 0);
    EXPECT_EQ(k.MadeCount(), 0);
    EXPECT_EQ(k.Find(9), nullptr);
}
