/*
 * Checks TBitmap32 basics. View exposes the pixel memory as a QImage without copying. FromImage
 * and ToImage keep ARGB values non-premultiplied. Checked access outside the bounds uses the outer
 * colour, and sizes of zero or below give an empty bitmap. New pixels are zero, and a copy
 * separates from the original on its first write.
 */
#include "gfx/Bitmap32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace varnoti;

TEST(Bitmap32Core, ViewSharesMemoryWithTheBitmap) {
    TBitmap32 b(3, 2, 0x80112233u);
    QImage v = b.View();
    ASSERT_EQ(v.format(), QImage::Format_ARGB32);
    EXPECT_EQ(v.pixel(2, 1), 0x80112233u);
    b.SetPixel(1, 1, 0xFF00FF00u);
    EXPECT_EQ(v.pixel(1, 1), 0xFF00FF00u);
    // The same address shows the view wraps the bitmap's buffer rather than a copy.
    EXPECT_EQ(static_cast<const void*>(v.constBits()), static_cast<const void*>(b.Bits()));
}

TEST(Bitmap32Core, FromImageKeepsNonPremultipliedValues) {
    QImage img(2, 1, QImage::Format_ARGB32);
    // Alpha 0x40 with full red would change under a premultiplied round trip, so the exact value
    // shows none took place.
    img.setPixel(0, 0, 0x40FF8000u);
    img.setPixel(1, 0, 0xFF0000FFu);
    TBitmap32 b = TBitmap32::FromImage(img);
    EXPECT_EQ(b.Pixel(0, 0), 0x40FF8000u);
    EXPECT_EQ(b.Pixel(1, 0), 0xFF0000FFu);
    EXPECT_EQ(b.ToImage().pixel(0, 0), 0x40FF8000u);
}

TEST(Bitmap32Core, CheckedAccessOutsideUsesOuterColor) {
    TBitmap32 b(2, 2);
    b.SetOuterColor(0x12345678u);
    EXPECT_EQ(b.PixelS(-1, 0), 0x12345678u);
    EXPECT_EQ(b.PixelS(2, 0), 0x12345678u);
    b.SetPixelS(5, 5, 1); // ignored
    b.SetPixelS(1, 1, 7);
    EXPECT_EQ(b.Pixel(1, 1), 7u);
}

TEST(Bitmap32Core, ZeroOrNegativeSizeIsEmpty) {
    TBitmap32 b;
    // A negative side gives 0 x 0, not a partly sized bitmap.
    b.SetSize(-3, 5);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    EXPECT_TRUE(b.View().isNull());
    b.SetSize(4, 0);
    EXPECT_TRUE(b.Empty());
}

// New pixels are transparent black for small buffers and for the large ones
// taken from the system (from 4 MB on), also after the bitmap was written
// and sized again; a copy of a large bitmap still separates on its first
// write.
TEST(Bitmap32Core, NewPixelsAreZeroAtEverySize) {
    // At 4 bytes a pixel: 1023 x 1024 is 4,190,208 bytes, just under 4 MiB; 1024 x 1024 is exactly
    // 4,194,304; and 2000 x 1500 is 12,000,000. This covers both sides of the large-buffer limit.
    const QSize sizes[] = {{1, 1}, {1023, 1024}, {1024, 1024}, {2000, 1500}};
    for (const QSize s : sizes) {
        TBitmap32 b;
        // The second round sets the same size over pixels filled in the first, and they must read
        // as zero again.
        for (int round = 0; round < 2; ++round) {
            b.SetSize(s.width(), s.height());
            // Reading goes through the const overload, so the check itself asks for no write
            // access.
            const TColor32* p = std::as_const(b).Bits();
            const size_t n = size_t(s.width()) * size_t(s.height());
            EXPECT_TRUE(std::all_of(p, p + n, [](TColor32 c) { return c == 0; }))
                << s.width() << "x" << s.height() << " round " << round;
            std::fill_n(b.Bits(), n, 0xFF123456u);
        }
        // After the copy, the write to the copy's last pixel must leave the original unchanged,
        // while the copy keeps the other shared pixels.
        TBitmap32 copy(b);
        copy.SetPixel(s.width() - 1, s.height() - 1, 7);
        EXPECT_EQ(b.Pixel(s.width() - 1, s.height() - 1), 0xFF123456u) << s.width();
        // At 1 x 1, pixel (0, 0) is the one just written, so it is skipped.
        if (s.width() > 1) {
            EXPECT_EQ(copy.Pixel(0, 0), 0xFF123456u) << s.width();
        }
        EXPECT_EQ(copy.Pixel(s.width() - 1, s.height() - 1), 7u) << s.width();
    }
}
