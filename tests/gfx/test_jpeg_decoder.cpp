// Colour JPEG pictures decoded straight into the bitmap: the same pixels as
// the general decoding through Qt, at full size and reduced; everything it
// does not take (grey, damaged, cut off) is left to the general way.
#include "gfx/ImageFiles.h"
#include "gfx/JpegDecoder.h"

#include "base/Errors.h"

#include "test_image_support.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>
#include <cstdlib>

using namespace varnoti;
using namespace varnoti::testing;

namespace {

// Picture file names of the shared suites with colour content.
const char* const kSources[] = {"bmpsuite/reference/rgb24.png", "bmpsuite/reference/pal8.png",
                                "pngsuite/basn2c08.png", "pngsuite/basn6a08.png"};

QImage LoadSource(const char* Name) {
    QImage img(TestDataDir(QString::fromLatin1(Name)));
    return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

QByteArray EncodeJpeg(const QImage& Image, int Quality, bool Progressive) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "jpeg");
    w.setQuality(Quality);
    w.setProgressiveScanWrite(Progressive);
    EXPECT_TRUE(w.write(Image)) << w.errorString().toStdString();
    return out;
}

// What Qt's own JPEG reader makes of Data, as 0xAARRGGBB.
QImage QtDecoded(const QByteArray& Data) {
    QByteArray copy = Data;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf, "jpeg");
    return r.read().convertToFormat(QImage::Format_ARGB32);
}

// Pixels of B differing from Image, with the first one described.
int Differences(const TBitmap32& B, const QImage& Image, std::string* First) {
    if (B.Width() != Image.width() || B.Height() != Image.height()) {
        *First = "sizes differ";
        return -1;
    }
    int n = 0;
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x) {
            const TColor32 want = Image.pixel(x, y);
            if (B.Pixel(x, y) != want && n++ == 0)
                *First = "at " + std::to_string(x) + "," + std::to_string(y);
        }
    return n;
}

// A colour picture larger than the suites' (with sides that are not whole
// blocks) made from one of them, for the reduced sizes.
QImage LargeSource(QSize Size) {
    const QImage small = LoadSource("bmpsuite/reference/rgb24.png");
    if (small.isNull()) return small;
    return small.scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

TEST(JpegDecoder, GivesTheSamePixelsAsTheGeneralDecoding) {
    VARNOTI_REQUIRE_TESTDATA("bmpsuite");
    VARNOTI_REQUIRE_TESTDATA("pngsuite");
    for (const char* name : kSources) {
        const QImage src = LoadSource(name);
        ASSERT_FALSE(src.isNull()) << name;
        for (const int quality : {30, 75, 95, 100})
            for (const bool progressive : {false, true}) {
                SCOPED_TRACE(std::string(name) + " quality " + std::to_string(quality) +
                             (progressive ? " progressive" : " baseline"));
                const QByteArray jpeg = EncodeJpeg(src, quality, progressive);
                const QImage want = QtDecoded(jpeg);
                ASSERT_FALSE(want.isNull());
                TBitmap32 direct;
                ASSERT_TRUE(DecodeJpegDirect(jpeg, direct));
                std::string first;
                EXPECT_EQ(Differences(direct, want, &first), 0) << first;
                // Opening takes that way, and says what the file holds.
                const TDecodedImage d = DecodeImageData(jpeg);
                EXPECT_EQ(Differences(d.Bitmap, want, &first), 0) << first;
                EXPECT_EQ(d.BitsPerPixel, 24);
                EXPECT_FALSE(d.HasAlpha);
                EXPECT_EQ(d.Format, QByteArray("jpeg"));
            }
    }
}

TEST(JpegDecoder, ReducedSizesAreTheBlocksAveraged) {
    VARNOTI_REQUIRE_TESTDATA("bmpsuite");
    const QImage src = LargeSource(QSize(509, 262));
    ASSERT_FALSE(src.isNull());
    const QByteArray jpeg = EncodeJpeg(src, 92, false);
    TBitmap32 full;
    ASSERT_TRUE(DecodeJpegDirect(jpeg, full));
    for (const int d : {2, 4, 8}) {
        SCOPED_TRACE(d);
        TBitmap32 small;
        ASSERT_TRUE(DecodeJpegDirect(jpeg, small, d));
        // A side of n pixels gives n / d rounded up.
        ASSERT_EQ(small.Width(), (509 + d - 1) / d);
        ASSERT_EQ(small.Height(), (262 + d - 1) / d);
        // Each reduced pixel is close to the mean of the d x d full-size
        // pixels it covers (whole blocks only; the edge ones are partial).
        double sum = 0;
        int worst = 0, count = 0;
        for (int y = 0; y < 262 / d; ++y)
            for (int x = 0; x < 509 / d; ++x) {
                const TColor32 got = small.Pixel(x, y);
                EXPECT_EQ(got >> 24, 0xFFu);
                for (const int shift : {16, 8, 0}) {
                    int mean = 0;
                    for (int j = 0; j < d; ++j)
                        for (int i = 0; i < d; ++i) mean += (full.Pixel(x * d + i, y * d + j) >> shift) & 0xFF;
                    mean = (mean + d * d / 2) / (d * d);
                    const int diff = std::abs(int((got >> shift) & 0xFF) - mean);
                    sum += diff;
                    worst = std::max(worst, diff);
                    ++count;
                }
            }
        EXPECT_LT(sum / count, 3.0);
        EXPECT_LT(worst, 60);
    }
    // Only the DCT's own scales.
    TBitmap32 none;
    for (const int d : {0, 3, 16}) EXPECT_FALSE(DecodeJpegDirect(jpeg, none, d)) << d;
    EXPECT_TRUE(none.Empty());
}

TEST(JpegDecoder, APreviewIsMadeForTheRoomOnlyWhenItSaves) {
    VARNOTI_REQUIRE_TESTDATA("bmpsuite");
    const QByteArray jpeg = EncodeJpeg(LargeSource(QSize(1600, 1200)), 85, false);
    const struct {
        QSize Room;
        bool Made;
        QSize Look;
    } cases[] = {
        {{400, 300}, true, {400, 300}},   // a quarter fits exactly
        {{500, 300}, true, {400, 300}},   // the height rules
        {{790, 1000}, true, {800, 600}},  // half: a quarter would be too small
        {{100, 50}, true, {200, 150}},    // no finer than an eighth
        {{900, 700}, false, {}},          // under half: no saving
        {{1600, 1200}, false, {}},
        {{}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Room.width()) + "x" + std::to_string(c.Room.height()));
        TBitmap32 look;
        QSize full;
        ASSERT_EQ(DecodeJpegPreview(jpeg, c.Room, look, full), c.Made);
        if (!c.Made) {
            EXPECT_TRUE(look.Empty());
            continue;
        }
        EXPECT_EQ(full, QSize(1600, 1200));
        EXPECT_EQ(QSize(look.Width(), look.Height()), c.Look);
    }
}

TEST(JpegDecoder, ScaleForRoom) {
    const struct {
        QSize Picture, Room;
        int Denominator;
    } cases[] = {
        {{6000, 4000}, {1700, 1200}, 2}, {{6000, 4000}, {1600, 1000}, 4}, {{6000, 4000}, {700, 500}, 8},
        {{6000, 4000}, {100, 100}, 8},   {{1000, 1000}, {1000, 1000}, 1}, {{1000, 1000}, {501, 501}, 1},
        {{1000, 1000}, {500, 2000}, 2},  {{}, {100, 100}, 1},             {{100, 100}, {}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JpegScaleForRoom(c.Picture, c.Room), c.Denominator)
            << c.Picture.width() << "x" << c.Picture.height() << " in " << c.Room.width() << "x" << c.Room.height();
}

TEST(JpegDecoder, LeavesWhatItDoesNotTakeToTheGeneralWay) {
    VARNOTI_REQUIRE_TESTDATA("bmpsuite");
    const QImage src = LargeSource(QSize(160, 96));
    ASSERT_FALSE(src.isNull());
    const QByteArray colour = EncodeJpeg(src, 90, false);
    TBitmap32 b;

    // Grey pictures: opened the general way, as 8-bit pictures.
    const QByteArray grey = EncodeJpeg(src.convertToFormat(QImage::Format_Grayscale8), 90, false);
    EXPECT_FALSE(DecodeJpegDirect(grey, b));
    const TDecodedImage g = DecodeImageData(grey);
    EXPECT_EQ(g.BitsPerPixel, 8);
    std::string first;
    EXPECT_EQ(Differences(g.Bitmap, QtDecoded(grey), &first), 0) << first;

    // Cut off: the general way shows what it can, as it always did.
    const QByteArray cut = colour.left(colour.size() * 2 / 3);
    EXPECT_FALSE(DecodeJpegDirect(cut, b));
    const QImage cutWant = QtDecoded(cut);
    if (!cutWant.isNull()) {
        const TDecodedImage c = DecodeImageData(cut);
        EXPECT_EQ(Differences(c.Bitmap, cutWant, &first), 0) << first;
    }

    // Damaged headers and data that only start like a JPEG.
    QByteArray badHeader = colour;
    for (int i = 4; i < 200 && i < badHeader.size(); ++i) badHeader[i] = char(0xA5);
    EXPECT_FALSE(DecodeJpegDirect(badHeader, b));
    EXPECT_FALSE(DecodeJpegDirect(QByteArray("\xFF\xD8\xFF", 3), b));
    EXPECT_FALSE(DecodeJpegDirect(QByteArray(), b));
    EXPECT_THROW(DecodeImageData(QByteArray("\xFF\xD8\xFF\xE0 not a picture", 19)), EReadError);
    // Nothing was left half made.
    EXPECT_TRUE(b.Empty());
}
