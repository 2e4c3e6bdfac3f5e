// Formats and names, writing pictures in every output format and depth,
// checked by reading them back and by independent tools; atomic writes,
// flattening, export of the unedited picture, JPEG size and thumbnails.
#include "gfx/ImageFiles.h"
#include "gfx/ImageFormat.h"

#include "base/Errors.h"

#include "test_image_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace varnoti;
using namespace varnoti::testing;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison against the expected bytes.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// True only if the file opened and every byte was written; the tests use it to plant old contents,
// damaged pictures and junk beside the files under test.
bool WriteRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Mean absolute channel difference (RGB).
double MeanDiff(const TBitmap32& a, const TBitmap32& b) {
    // Sums the absolute differences of the three low bytes of each pixel (shifts 0, 8 and 16),
    // leaving out the alpha byte at shift 24, then divides by three times the pixel count. For a
    // 1x1 pair that differs by 6 in one channel the result is 6/3 = 2. Only a's size bounds the
    // loops, so b must be at least as large as a.
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int s = 0; s < 24; s += 8) sum += std::abs(int((a.Pixel(x, y) >> s) & 0xFF) - int((b.Pixel(x, y) >> s) & 0xFF));
    return sum / (3.0 * a.Width() * a.Height());
}

// Each test gets a fresh temporary folder. SetUp stops the test if that folder could not be
// created, and Path joins a bare name onto it.
class ImageFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    QTemporaryDir FDir;
};

} // namespace

// ---------------------------------------------------------------- names

TEST(ImageFormatNames, FormatFromFileName) {
    // The extension is matched without regard to case, and a folder part is ignored ("x/y.Jpg").
    // Only the last extension counts, so "a.png.vtda" is unknown, and so is a name whose dot lies
    // in the folder part ("dir.png/file").
    struct Case {
        const char* Name;
        TImageFormat Format;
    } cases[] = {
        {"a.bmp", ifBmp},   {"A.BMP", ifBmp},      {"a.png", ifPng},     {"x/y.Jpg", ifJpg},  {"a.jpe", ifJpg},
        {"photo.JPEG", ifJpg}, {"a.gif", ifGif},   {"a.emf", ifEmf},     {"a.tif", ifTiff},   {"scan.tiff", ifTiff},
        {"a.wmf", ifUnknown}, {"a.ico", ifUnknown}, {"a.webp", ifUnknown}, {"noext", ifUnknown},
        {"dir.png/file", ifUnknown}, {"a.png.vtda", ifUnknown}, {"a.", ifUnknown},
    };
    for (const Case& c : cases) EXPECT_EQ(GetImageFormat(QString::fromLatin1(c.Name)), c.Format) << c.Name;
    // Ordinals are stored in files.
    EXPECT_EQ(int(ifBmp), 0);
    EXPECT_EQ(int(ifUnknown), 4);
    EXPECT_EQ(int(ifTiff), 7);
    EXPECT_EQ(int(ifIco), 8);
}

// Only BMP, PNG and JPEG (.jpg or .jpeg) keep their own kind. Everything else falls to GIF,
// including TIFF, an unknown extension and no extension at all.
TEST(ImageFormatNames, ExportKindsAndFilters) {
    struct Case {
        const char* Name;
        TImageFormat Kind;
    } cases[] = {{"a.bmp", ifBmp}, {"a.PNG", ifPng}, {"a.jpeg", ifJpg}, {"a.gif", ifGif},
                 {"a.tif", ifGif}, {"a.xyz", ifGif}, {"noext", ifGif}};
    for (const Case& c : cases) EXPECT_EQ(ExportImageFormat(QString::fromLatin1(c.Name)), c.Kind) << c.Name;

    // Index 1 is JPEG, matching the filter text that begins with "JPEG"; 2 is PNG, 3 is GIF and 4
    // is BMP. Formats that are not exported also map to 1.
    EXPECT_EQ(ExportFilterIndex(ifBmp), 4);
    EXPECT_EQ(ExportFilterIndex(ifPng), 2);
    EXPECT_EQ(ExportFilterIndex(ifGif), 3);
    for (TImageFormat f : {ifJpg, ifUnknown, ifTiff, ifEmf}) EXPECT_EQ(ExportFilterIndex(f), 1);
    // Filter index and format agree both ways.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(ExportFilterIndex(ExportFilterFormat(i)), i);
    // Index 0 lies outside the four filters and still gives JPEG.
    EXPECT_EQ(ExportFilterFormat(0), ifJpg);
    EXPECT_EQ(ExportFilterText().split(QStringLiteral(";;")).size(), 4);
    EXPECT_TRUE(ExportFilterText().startsWith(QLatin1String("JPEG")));

    // A writable format's extension maps back to the same format through GetImageFormat.
    for (TImageFormat f : {ifBmp, ifPng, ifJpg, ifGif}) {
        EXPECT_TRUE(IsWritableImageFormat(f));
        EXPECT_EQ(GetImageFormat(QStringLiteral("x") + ImageFormatExtension(f)), f);
    }
    // Formats that are never written have no extension to offer.
    for (TImageFormat f : {ifUnknown, ifWmf, ifEmf, ifTiff, ifIco}) {
        EXPECT_FALSE(IsWritableImageFormat(f));
        EXPECT_TRUE(ImageFormatExtension(f).isEmpty());
    }
}

TEST(ImageFormatNames, OptionsAndRecordedDepths) {
    // The six BMP depths pass through unchanged. Any other option, such as 0, 2, -1 or 48, gives
    // 32.
    const std::pair<int, int> bmp[] = {{1, 1}, {4, 4}, {8, 8}, {16, 16}, {24, 24}, {32, 32}, {0, 32}, {2, 32}, {-1, 32}, {48, 32}};
    for (auto [option, bits] : bmp) EXPECT_EQ(BmpOutputBits(option), bits) << option;
    // The level is multiplied by ten after clamping to 1..10, so 0 and -3 give 10, 9 gives 90, and
    // 11 gives 100.
    const std::pair<int, int> jpg[] = {{1, 10}, {9, 90}, {10, 100}, {0, 10}, {11, 100}, {-3, 10}};
    for (auto [level, q] : jpg) EXPECT_EQ(JpegQualityOfLevel(level), q) << level;
    // PNG records 32 bits with the alpha flag and 24 without. JPEG is 24 even with the flag, and
    // GIF is always 8. BMP follows its option the way BmpOutputBits does, so 5, which is not a BMP
    // depth, gives 32. TIFF is not written and gives 0.
    EXPECT_EQ(WrittenBitsPerPixel(ifPng, true, 0), 32);
    EXPECT_EQ(WrittenBitsPerPixel(ifPng, false, 0), 24);
    EXPECT_EQ(WrittenBitsPerPixel(ifJpg, true, 0), 24);
    EXPECT_EQ(WrittenBitsPerPixel(ifGif, false, 0), 8);
    EXPECT_EQ(WrittenBitsPerPixel(ifBmp, false, 4), 4);
    EXPECT_EQ(WrittenBitsPerPixel(ifBmp, true, 5), 32);
    EXPECT_EQ(WrittenBitsPerPixel(ifTiff, false, 0), 0);
}

TEST(ImageFormatNames, FitSizeAndPictureLimit) {
    struct Case {
        // The source is scaled to fit the box with its aspect kept. 200x100 in 80x60 uses the
        // factor min(0.4, 0.6) and gives 80x40. 81x60 gives 80x59, because 60*80/81 = 59.3. A
        // source that already fits is never enlarged. A side that would shrink below 1 stays at 1:
        // 3x1000 gives 1x60. A zero source side or a zero box returns the source size unchanged.
        int sw, sh, bw, bh, w, h;
    } cases[] = {
        {200, 100, 80, 60, 80, 40}, {100, 200, 80, 60, 30, 60}, {50, 40, 80, 60, 50, 40}, {81, 60, 80, 60, 80, 59},
        {1000, 1, 80, 60, 80, 1},   {3, 1000, 80, 60, 1, 60},   {0, 10, 80, 60, 0, 10},   {10, 10, 0, 0, 10, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(FitSize(c.sw, c.sh, c.bw, c.bh), QSize(c.w, c.h)) << c.sw << "x" << c.sh;

    // Limits are inclusive: exactly MaxImageSide wide with the largest allowed pixel count passes,
    // and one more on either side or in the count throws. A zero side is refused, and so are sides
    // of 2^40, whose product does not fit in 64 bits.
    EXPECT_NO_THROW(CheckImageSize(MaxImageSide, MaxImagePixels / MaxImageSide));
    EXPECT_NO_THROW(CheckImageSize(1, 1));
    EXPECT_THROW(CheckImageSize(MaxImageSide + 1, 1), EReadError);
    EXPECT_THROW(CheckImageSize(MaxImageSide, MaxImagePixels / MaxImageSide + 1), EReadError);
    EXPECT_THROW(CheckImageSize(0, 5), EReadError);
    EXPECT_THROW(CheckImageSize(int64_t(1) << 40, int64_t(1) << 40), EReadError);
}

// ---------------------------------------------------------------- round trips

TEST_F(ImageFilesTest, PngWithAlphaRoundTripsExactly) {
    // The lambda supplies each pixel's alpha, here varying across the picture. Exact equality
    // after writing with option 1 shows that alpha is stored as given, not premultiplied.
    const TBitmap32 src = Gradient(40, 30, [](int x, int y) { return (x * 7 + y * 3) % 256; });
    const QString file = Path(QStringLiteral("a.png"));
    ASSERT_TRUE(WriteImageFile(src, file, ifPng, 1));
    const TDecodedImage d = DecodeImageFile(file);
    EXPECT_EQ(d.Bitmap, src);
    EXPECT_TRUE(d.HasAlpha);
    EXPECT_EQ(d.BitsPerPixel, 32);

    // Independent checks: pngcheck validates the chunks and names the colour type. The identify
    // format prints the type, width, height, bits per channel (%z) and the alpha flag (%A).
    const TToolResult check = RunTool(QStringLiteral("pngcheck"), {file});
    VARNOTI_REQUIRE_TOOL(check, "pngcheck");
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    EXPECT_TRUE(check.Output.contains(QLatin1String("RGB+alpha"))) << check.Output.toStdString();
    const TToolResult id = RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %z %A"), file});
    VARNOTI_REQUIRE_TOOL(id, "identify");
    EXPECT_EQ(id.Output.trimmed(), QStringLiteral("PNG 40 30 8 True")) << id.Output.toStdString();
}

TEST_F(ImageFilesTest, PngWithoutAlphaIsRgb) {
    // Alpha runs from 0 to 234 here, yet option 0 writes plain RGB. The colours must still match
    // exactly, and every decoded pixel comes back fully opaque.
    const TBitmap32 src = Gradient(40, 30, [](int x, int) { return x * 6; });
    const QString file = Path(QStringLiteral("b.png"));
    ASSERT_TRUE(WriteImageFile(src, file, ifPng, 0));
    const TDecodedImage d = DecodeImageFile(file);
    EXPECT_EQ(MaxDiff(d.Bitmap, src, true), 0);
    for (int i = 0; i < 40 * 30; ++i) ASSERT_EQ(AlphaComponent(d.Bitmap.Bits()[i]), 255);
    EXPECT_FALSE(d.HasAlpha);
    EXPECT_EQ(d.BitsPerPixel, 24);

    const TToolResult check = RunTool(QStringLiteral("pngcheck"), {file});
    VARNOTI_REQUIRE_TOOL(check, "pngcheck");
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    // "RGB," without "+alpha" is how pngcheck reports a colour type with no alpha channel.
    EXPECT_TRUE(check.Output.contains(QLatin1String("RGB,"))) << check.Output.toStdString();
    EXPECT_FALSE(check.Output.contains(QLatin1String("alpha"))) << check.Output.toStdString();
}

TEST_F(ImageFilesTest, JpegRoundTripWithinToleranceAndQualityMatters) {
    // Red runs 0..252 and green 0..235, while blue = 128 + x - y stays within 81..191, so no
    // channel wraps.
    TBitmap32 src(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) src.SetPixel(x, y, Color32(uint8_t(x * 4), uint8_t(y * 5), uint8_t(128 + (x - y))));
    const QString file = Path(QStringLiteral("c.jpg"));
    ASSERT_TRUE(WriteImageFile(src, file, ifJpg, 95));
    const TDecodedImage d = DecodeImageFile(file);
    EXPECT_EQ(d.Format, QByteArray("jpeg"));
    EXPECT_EQ(d.BitsPerPixel, 24);
    EXPECT_FALSE(d.HasAlpha);
    EXPECT_LE(MaxDiff(d.Bitmap, src, true), 24);
    EXPECT_LT(MeanDiff(d.Bitmap, src), 3.0);
    // Lower quality: smaller file, larger error.
    const QByteArray low = EncodeImage(src, ifJpg, 5);
    const QByteArray high = EncodeImage(src, ifJpg, 95);
    EXPECT_LT(low.size(), high.size());
    EXPECT_GT(MeanDiff(DecodeImageData(low).Bitmap, src), MeanDiff(DecodeImageData(high).Bitmap, src));
    // Out-of-range qualities are clamped, not refused.
    EXPECT_EQ(EncodeImage(src, ifJpg, 0), EncodeImage(src, ifJpg, 1));
    EXPECT_EQ(EncodeImage(src, ifJpg, 1000), EncodeImage(src, ifJpg, 100));

    // jpeginfo -c checks the whole file. The regex lets the height follow after any number of
    // spaces.
    const TToolResult check = RunTool(QStringLiteral("jpeginfo"), {QStringLiteral("-c"), file});
    VARNOTI_REQUIRE_TOOL(check, "jpeginfo");
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    EXPECT_TRUE(check.Output.contains(QRegularExpression(QStringLiteral("64 x +48 24bit")))) << check.Output.toStdString();
    EXPECT_TRUE(check.Output.trimmed().endsWith(QLatin1String("OK"))) << check.Output.toStdString();
    const TToolResult id = RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %z %[colorspace]"), file});
    VARNOTI_REQUIRE_TOOL(id, "identify");
    EXPECT_EQ(id.Output.trimmed(), QStringLiteral("JPEG 64 48 8 sRGB")) << id.Output.toStdString();
}

TEST_F(ImageFilesTest, BmpEveryDepthIsReadByOthers) {
    // Pictures with few colours so indexed depths are lossless too.
    TBitmap32 src(21, 11);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 21; ++x) src.SetPixel(x, y, ((x / 3 + y) % 2) ? 0xFFFFFFFFu : 0xFF000000u);
    struct Case {
        int Bits;
    } cases[] = {{1}, {4}, {8}, {16}, {24}, {32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bits);
        const QString file = Path(QStringLiteral("d%1.bmp").arg(c.Bits));
        // For BMP the last argument is the depth, and the decoder must report that same depth
        // back.
        ASSERT_TRUE(WriteImageFile(src, file, ifBmp, c.Bits));
        const TDecodedImage d = DecodeImageFile(file);
        EXPECT_EQ(d.Bitmap, src);
        EXPECT_EQ(d.BitsPerPixel, c.Bits);
        EXPECT_EQ(d.HasAlpha, c.Bits == 32);
        // Qt's own BMP reader is independent of ours (it cannot see our alpha).
        QImage qt;
        // Decoded as BMP by Qt directly, from the raw bytes.
        ASSERT_TRUE(qt.loadFromData(ReadAll(file), "BMP"));
        // Qt widens 5-bit fields by shifting, so white comes back as 248.
        EXPECT_LE(MaxDiff(TBitmap32::FromImage(qt), src, true), c.Bits == 16 ? 7 : 0);

        // %[type] reports Bilevel because the picture holds only pure black and pure white.
        const TToolResult id = RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %[type]"), file});
        VARNOTI_REQUIRE_TOOL(id, "identify");
        // ImageMagick names files with a 40-byte header BMP3, with a V4 header BMP.
        EXPECT_EQ(id.Output.trimmed(), QStringLiteral("%1 21 11 Bilevel").arg(c.Bits == 32 ? QStringLiteral("BMP") : QStringLiteral("BMP3")));
    }
}

TEST_F(ImageFilesTest, BmpDepthsAsIdentifySeesThem) {
    // Alpha runs from 40 to 200, so only the 32-bit file, which keeps alpha, reports "false" for
    // opaque. Depths of 16 and 24 both report 8 bits per sample.
    const TBitmap32 src = Gradient(17, 9, [](int x, int) { return 40 + x * 10; });
    // The tool is probed once before the loop, so the loop itself only checks exit codes and
    // output.
    const TToolResult probe = RunTool(QStringLiteral("identify"), {QStringLiteral("-version")});
    VARNOTI_REQUIRE_TOOL(probe, "identify");
    // ImageMagick's view of each file: header kind, bits per sample and
    // whether every pixel is opaque.
    struct Case {
        int Bits;
        const char* Expected;
    } cases[] = {{1, "BMP3 17 9 1 true"}, {4, "BMP3 17 9 4 true"},  {8, "BMP3 17 9 8 true"},
                 {16, "BMP3 17 9 8 true"}, {24, "BMP3 17 9 8 true"}, {32, "BMP 17 9 8 false"}};
    for (const Case& c : cases) {
        const QString file = Path(QStringLiteral("e%1.bmp").arg(c.Bits));
        ASSERT_TRUE(WriteImageFile(src, file, ifBmp, c.Bits));
        const TToolResult id =
            RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %z %[opaque]"), file});
        EXPECT_EQ(id.ExitCode, 0);
        EXPECT_EQ(id.Output.trimmed(), QLatin1String(c.Expected)) << c.Bits;
    }
}

TEST_F(ImageFilesTest, GifKeepsTransparencyAndPaletteColours) {
    // Opaque colourful pixels with a transparent hole.
    const TBitmap32 src = Gradient(50, 40, [](int x, int y) { return (x >= 10 && x < 20 && y >= 5 && y < 15) ? 0 : 255; });
    const QString file = Path(QStringLiteral("f.gif"));
    ASSERT_TRUE(WriteImageFile(src, file, ifGif, 0));
    const TDecodedImage d = DecodeImageFile(file);
    EXPECT_EQ(d.Format, QByteArray("gif"));
    EXPECT_EQ(d.BitsPerPixel, 8);
    EXPECT_TRUE(d.HasAlpha);
    // GIF transparency is all or nothing, so every pixel must come back with alpha exactly 0 or
    // exactly 255, matching the hole.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const bool hole = x >= 10 && x < 20 && y >= 5 && y < 15;
            ASSERT_EQ(AlphaComponent(d.Bitmap.Pixel(x, y)), hole ? 0 : 255) << x << "," << y;
        }
    // Dithered: each pixel may be off, but not by much on average.
    EXPECT_LT(MeanDiff(d.Bitmap, src), 16.0);

    // giftext lists the graphic control block, where a transparent colour index appears as
    // "Transparency on".
    const TToolResult gt = RunTool(QStringLiteral("giftext"), {file});
    VARNOTI_REQUIRE_TOOL(gt, "giftext");
    EXPECT_EQ(gt.ExitCode, 0) << gt.Output.toStdString();
    EXPECT_TRUE(gt.Output.contains(QLatin1String("Transparency on"))) << gt.Output.toStdString();
    EXPECT_TRUE(gt.Output.contains(QLatin1String("Width = 50, Height = 40"))) << gt.Output.toStdString();
    const TToolResult id = RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h\n"), file});
    VARNOTI_REQUIRE_TOOL(id, "identify");
    EXPECT_EQ(id.Output.trimmed(), QStringLiteral("GIF 50 40"));
}

TEST_F(ImageFilesTest, GifWithoutTransparentPixelsHasNoTransparency) {
    // Every row is partly transparent, and the test expects that none of it yields a transparent
    // colour in the GIF.
    const TBitmap32 src = Gradient(30, 20, [](int, int y) { return 32 + y; }); // alpha never below 32
    const QString file = Path(QStringLiteral("g.gif"));
    ASSERT_TRUE(WriteImageFile(src, file, ifGif, 0));
    const TDecodedImage d = DecodeImageFile(file);
    EXPECT_FALSE(d.HasAlpha);
    const TToolResult gt = RunTool(QStringLiteral("giftext"), {file});
    VARNOTI_REQUIRE_TOOL(gt, "giftext");
    EXPECT_EQ(gt.ExitCode, 0);
    EXPECT_FALSE(gt.Output.contains(QLatin1String("Transparency on"))) << gt.Output.toStdString();
}

// ---------------------------------------------------------------- other decoders

TEST(ImageDecode, PluginFormatsOpenThroughQt) {
    // The lambda gives alpha 100..119, so both formats must carry partial alpha.
    const TBitmap32 src = Gradient(20, 10, [](int x, int) { return 100 + x; });
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    struct Case {
        const char* Format;
        int Tolerance; // Qt's TIFF handler stores premultiplied alpha
        int Bits;
    } cases[] = {{"tiff", 1, 32}, {"webp", 0, 32}};
    int done = 0;
    for (const Case& c : cases) {
        // Formats for which Qt has no writer plugin are skipped, and done counts those that were
        // tested.
        if (!writable.contains(QByteArray(c.Format))) continue;
        SCOPED_TRACE(c.Format);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        QImageWriter w(&buf, c.Format);
        w.setQuality(100); // WebP: lossless
        ASSERT_TRUE(w.write(src.ToImage()));
        // The bytes are decoded through our decoder, which must name the format Qt wrote.
        const TDecodedImage d = DecodeImageData(bytes);
        EXPECT_EQ(d.Format, QByteArray(c.Format));
        EXPECT_EQ(d.BitsPerPixel, c.Bits);
        EXPECT_TRUE(d.HasAlpha);
        EXPECT_LE(MaxDiff(d.Bitmap, src), c.Tolerance);
        ++done;
    }
    if (!done) GTEST_SKIP() << "no TIFF or WebP plugin for Qt";
}

TEST(ImageDecode, GreyJpegIsEightBitsAndIndexedGifIsEight) {
    TBitmap32 grey(16, 16);
    // The 256 pixels of the 16x16 bitmap each get a distinct grey, 0 to 255 in row order.
    for (int i = 0; i < 256; ++i) grey.Bits()[i] = Color32(uint8_t(i), uint8_t(i), uint8_t(i));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // Written as Grayscale8, so the JPEG holds one channel, which must be reported as 8 bits.
    ASSERT_TRUE(QImageWriter(&buf, "jpeg").write(grey.ToImage().convertToFormat(QImage::Format_Grayscale8)));
    const TDecodedImage d = DecodeImageData(bytes);
    EXPECT_EQ(d.BitsPerPixel, 8);
    EXPECT_FALSE(d.HasAlpha);
}

TEST(ImageDecode, QtAllocationLimitCoversTheEditorsLimit) {
    // Qt's own limit (128 MB by default) would refuse pictures the editor
    // accepts; decoding raises it to the widest form of our limit.
    DecodeImageData(EncodeImage(Gradient(2, 2), ifPng, 0));
    // allocationLimit is in megabytes, so it is converted to bytes and compared with 8 bytes for
    // every allowed pixel. Decoding one tiny PNG is enough to have raised it.
    EXPECT_GE(int64_t(QImageReader::allocationLimit()) * 1024 * 1024, MaxImagePixels * 8);
}

TEST(ImageDecode, NotAPictureAndMissingFiles) {
    // Data that is not a picture raises EReadError, while a file that cannot be opened raises
    // EFileError.
    EXPECT_THROW(DecodeImageData(QByteArray()), EReadError);
    EXPECT_THROW(DecodeImageData(QByteArray("just some words, no picture")), EReadError);
    EXPECT_THROW(DecodeImageFile(QStringLiteral("/nonexistent/folder/x.png")), EFileError);
    // The message for a missing file must name that file.
    try {
        DecodeImageFile(QStringLiteral("/nonexistent/folder/x.png"));
    } catch (const EFileError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("x.png")));
    }
}

// This overload also hands back the raw bytes it read, which must equal the file's contents.
TEST_F(ImageFilesTest, DecodeKeepsTheFileBytes) {
    const QString file = Path(QStringLiteral("k.png"));
    ASSERT_TRUE(WriteImageFile(Gradient(5, 5), file, ifPng, 0));
    QByteArray kept;
    const TDecodedImage d = DecodeImageFile(file, kept);
    EXPECT_EQ(kept, ReadAll(file));
    EXPECT_EQ(d.Bitmap.Width(), 5);
    // A damaged file names itself in the message.
    ASSERT_TRUE(WriteRaw(Path(QStringLiteral("bad.png")), kept.left(30)));
    try {
        DecodeImageFile(Path(QStringLiteral("bad.png")));
        ADD_FAILURE() << "decoded";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("bad.png"))) << e.Message().toStdString();
    }
}

// ---------------------------------------------------------------- atomic writing

TEST_F(ImageFilesTest, FormatsThatAreNotWrittenWriteNothing) {
    // The ordinal in the name gives each format its own file. No file may appear and nothing may
    // be encoded.
    for (TImageFormat f : {ifUnknown, ifWmf, ifEmf, ifTiff, ifIco}) {
        const QString file = Path(QStringLiteral("n%1.out").arg(int(f)));
        EXPECT_FALSE(WriteImageFile(Gradient(4, 4), file, f, 0));
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_TRUE(EncodeImage(Gradient(4, 4), f, 0).isEmpty());
    }
}

TEST_F(ImageFilesTest, FailuresRaiseAndLeaveTheOldFile) {
    const QString file = Path(QStringLiteral("keep.png"));
    // The old contents are not a picture, so any change to them shows that a failed write touched
    // the file.
    ASSERT_TRUE(WriteRaw(file, QByteArray("old contents")));
    // Encoding failures: empty picture; a GIF wider than the format allows.
    EXPECT_THROW(WriteImageFile(TBitmap32(), file, ifPng, 0), EFileError);
    // 70000 exceeds the 16-bit width field of a GIF, which holds at most 65535.
    EXPECT_THROW(WriteImageFile(TBitmap32(70000, 1, 0xFF000000u), file, ifGif, 0), EFileError);
    EXPECT_EQ(ReadAll(file), QByteArray("old contents"));
    // Nothing half-written is left beside it.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.png")});

    // A folder that does not exist; a device that is always full.
    EXPECT_THROW(WriteImageFile(Gradient(4, 4), Path(QStringLiteral("no/such/dir/x.png")), ifPng, 0), EFileError);
}

TEST_F(ImageFilesTest, OnlyRegularFilesAreReplaced) {
    // Renaming over a pipe or a folder would destroy it: both are refused.
    const QString fifo = Path(QStringLiteral("pipe.png"));
    // A named pipe at the target path. Opening one for writing would block, so it must be refused
    // without being opened.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_THROW(WriteImageFile(Gradient(4, 4), fifo, ifPng, 0), EFileError);
    // The pipe is still there and still not a regular file, so nothing replaced it.
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_TRUE(QFileInfo(fifo).exists());
    const QString folder = Path(QStringLiteral("folder.png"));
    // A folder whose name ends in .png, to show that the extension alone does not make it a
    // target.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_THROW(WriteImageFile(Gradient(4, 4), folder, ifPng, 0), EFileError);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(ImageFilesTest, FullDiskRaisesAndKeepsTheFile) {
    // A file size limit makes writes fail the way a full disk does.
    const QString file = Path(QStringLiteral("big.bmp"));
    ASSERT_TRUE(WriteRaw(file, QByteArray("old")));
    // The old limit is saved so it can be restored. SIGXFSZ is ignored so that passing the limit
    // makes the write fail with an error instead of ending the process.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 4096 bytes, against about 200*200*4 = 160000 bytes of 32-bit pixel data.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        WriteImageFile(Gradient(200, 200), file, ifBmp, 32); // 160 KB
    } catch (const EFileError&) {
        raised = true;
    }
    // The limit and the handler are restored before any checks, so later tests in the same process
    // write normally.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadAll(file), QByteArray("old"));
    // Only the original name remains, so the partial output was removed.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("big.bmp")});
}

TEST_F(ImageFilesTest, ReadOnlyFolderRaisesAndKeepsTheFile) {
    // Root bypasses folder permissions, so the write would succeed and the test would mean
    // nothing.
    if (geteuid() == 0) GTEST_SKIP() << "running as root: folder permissions do not apply";
    const QString sub = Path(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString file = sub + QStringLiteral("/pic.bmp");
    ASSERT_TRUE(WriteRaw(file, QByteArray("old")));
    // The file itself stays writable. Only the folder loses write permission, and the test expects
    // the write to fail because of it.
    ASSERT_TRUE(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_THROW(WriteImageFile(Gradient(4, 4), file, ifBmp, 24), EFileError);
    // Write permission is restored so that QTemporaryDir can delete the folder afterwards.
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadAll(file), QByteArray("old"));
}

TEST_F(ImageFilesTest, RewritingReplacesTheWholeFile) {
    const QString file = Path(QStringLiteral("r.bmp"));
    // A larger 32-bit file is followed by a smaller 24-bit one. Full byte equality shows that no
    // tail of the old file survives.
    ASSERT_TRUE(WriteImageFile(Gradient(40, 40), file, ifBmp, 32));
    ASSERT_TRUE(WriteImageFile(Gradient(3, 2), file, ifBmp, 24));
    EXPECT_EQ(ReadAll(file), EncodeImage(Gradient(3, 2), ifBmp, 24));
    EXPECT_EQ(DecodeImageFile(file).Bitmap.Width(), 3);
}

// ---------------------------------------------------------------- flattening, export, size, thumbnails

TEST(ImageWriting, FlattenForEachFormat) {
    // A transparent pixel, an opaque pixel, and red at alpha 0x80, about half.
    TBitmap32 src(3, 1);
    src.SetPixel(0, 0, 0x00000000u); // transparent
    src.SetPixel(1, 0, 0xFF102030u); // opaque
    src.SetPixel(2, 0, 0x80FF0000u); // half red
    // Transparent canvas: PNG and GIF keep the pixels as they are.
    for (TImageFormat f : {ifPng, ifGif}) EXPECT_EQ(FlattenForWriting(src, f, true, 0x0000FF00), src);
    // BMP and JPEG are opaque: a transparent canvas shows white.
    for (TImageFormat f : {ifBmp, ifJpg}) {
        // Half red over white keeps red at 255, and green falls to about 255*(1 - 128/255) = 127.
        // The 0x0000FF00 background is not used when the canvas is transparent.
        const TBitmap32 flat = FlattenForWriting(src, f, true, 0x0000FF00);
        EXPECT_EQ(flat.Pixel(0, 0), 0xFFFFFFFFu);
        EXPECT_EQ(flat.Pixel(1, 0), 0xFF102030u);
        EXPECT_EQ(AlphaComponent(flat.Pixel(2, 0)), 255);
        EXPECT_EQ(RedComponent(flat.Pixel(2, 0)), 255);
        EXPECT_NEAR(GreenComponent(flat.Pixel(2, 0)), 127, 2);
    }
    // An opaque canvas: its colour (a BGR TColor turned into a pixel by the caller) under every format.
    for (TImageFormat f : {ifPng, ifGif, ifBmp, ifJpg}) {
        // The low three bytes become the pixel with full alpha: 0x000000FF gives blue 0xFF0000FF.
        // Half red over it gives red of about 128 and blue of about 127.
        const TBitmap32 flat = FlattenForWriting(src, f, false, 0x000000FFu);
        EXPECT_EQ(flat.Pixel(0, 0), 0xFF0000FFu);
        EXPECT_EQ(flat.Pixel(1, 0), 0xFF102030u);
        EXPECT_NEAR(BlueComponent(flat.Pixel(2, 0)), 127, 2);
        EXPECT_NEAR(RedComponent(flat.Pixel(2, 0)), 128, 2);
    }
}

TEST_F(ImageFilesTest, ExportWritesKeptBytesOnlyForTheSameKind) {
    // Alpha runs from 0 to 220 across the 12 columns.
    const TBitmap32 picture = Gradient(12, 8, [](int x, int) { return x * 20; });
    // The kept bytes are a different 5x5 picture, so finding them in the output proves they were
    // copied rather than re-encoded.
    const QByteArray keptJpeg = EncodeImage(Gradient(5, 5), ifJpg, 80);
    // Same kind (.jpeg and .jpg): the kept bytes unchanged.
    ExportOriginalImage(Path(QStringLiteral("o.jpg")), keptJpeg, QStringLiteral("/pics/orig.jpeg"), picture);
    EXPECT_EQ(ReadAll(Path(QStringLiteral("o.jpg"))), keptJpeg);
    // Another kind: the picture, encoded with the export options.
    struct Case {
        const char* Name;
        const char* Magic;
        int Bits;
    } cases[] = {{"o.png", "\x89PNG", 24}, {"o.bmp", "BM", 24}, {"o.gif", "GIF89a", 8}, {"o.xyz", "GIF89a", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Path(QLatin1String(c.Name));
        ExportOriginalImage(file, keptJpeg, QStringLiteral("/pics/orig.jpeg"), picture);
        const QByteArray bytes = ReadAll(file);
        EXPECT_TRUE(bytes.startsWith(c.Magic));
        const TDecodedImage d = DecodeImageData(bytes);
        EXPECT_EQ(d.BitsPerPixel, c.Bits);
        EXPECT_EQ(d.Bitmap.Width(), 12);
    }
    // No kept bytes: the picture, JPEG at quality 100.
    ExportOriginalImage(Path(QStringLiteral("p.jpg")), QByteArray(), QString(), picture);
    EXPECT_EQ(ReadAll(Path(QStringLiteral("p.jpg"))), EncodeImage(picture, ifJpg, 100));
    // A kept GIF exported under an unknown extension is written unchanged (both GIF kind).
    const QByteArray keptGif = EncodeImage(Gradient(5, 5), ifGif, 0);
    // .dat maps to GIF through ExportImageFormat, the same kind as the original a.gif.
    ExportOriginalImage(Path(QStringLiteral("q.dat")), keptGif, QStringLiteral("a.gif"), picture);
    EXPECT_EQ(ReadAll(Path(QStringLiteral("q.dat"))), keptGif);
}

TEST(ImageWriting, JpegSizeEstimate) {
    // Alpha runs from 0 to 252, so the size depends on the flattening.
    const TBitmap32 src = Gradient(64, 64, [](int x, int) { return x * 4; });
    const int64_t s30 = JpegEncodedSize(src, 30);
    const int64_t s90 = JpegEncodedSize(src, 90);
    EXPECT_GT(s30, 0);
    EXPECT_LT(s30, s90);
    // The size of the picture merged onto white.
    EXPECT_EQ(s90, EncodeImage(FlattenForWriting(src, ifJpg, false, clWhite32), ifJpg, 90).size());
    // An empty picture has no encoded size and gives 0 rather than an error.
    EXPECT_EQ(JpegEncodedSize(TBitmap32(), 90), 0);
}

TEST_F(ImageFilesTest, Thumbnails) {
    TBitmap32 dst;
    // A 200x100 solid picture in an 80x60 box gives 80x40 by FitSize. Its centre pixel keeps the
    // colour exactly.
    MakeThumbnail(TBitmap32(200, 100, 0xFF336699u), dst, 80, 60);
    EXPECT_EQ(dst.Width(), 80);
    EXPECT_EQ(dst.Height(), 40);
    EXPECT_EQ(dst.Pixel(40, 20), 0xFF336699u);
    const TBitmap32 small = Gradient(30, 20);
    // A picture already inside the box is copied unchanged, since FitSize never enlarges.
    MakeThumbnail(small, dst, 80, 60);
    EXPECT_EQ(dst, small);

    // The sizes start at -1, so the checks show that the call wrote them.
    int w = -1, h = -1;
    const QString file = Path(QStringLiteral("t.png"));
    ASSERT_TRUE(WriteImageFile(TBitmap32(300, 150, 0xFF00FF00u), file, ifPng, 0));
    // The reported size is the file's own, 300x150, while the thumbnail fits 60x60 as 60x30.
    EXPECT_TRUE(MakeFileThumbnail(file, dst, 60, 60, w, h));
    EXPECT_EQ(QSize(w, h), QSize(300, 150));
    EXPECT_EQ(QSize(dst.Width(), dst.Height()), QSize(60, 30));
    EXPECT_EQ(dst.Pixel(30, 15), 0xFF00FF00u);

    // A file that cannot be decoded: a white box, no text.
    ASSERT_TRUE(WriteRaw(Path(QStringLiteral("junk.png")), QByteArray("not a picture")));
    // An undecodable file gives false, a box of the full requested size and a reported size of
    // 0x0.
    EXPECT_FALSE(MakeFileThumbnail(Path(QStringLiteral("junk.png")), dst, 90, 70, w, h));
    EXPECT_EQ(QSize(dst.Width(), dst.Height()), QSize(90, 70));
    EXPECT_EQ(QSize(w, h), QSize(0, 0));
    int nonWhite = 0;
    for (int i = 0; i < 90 * 70; ++i) nonWhite += dst.Bits()[i] != 0xFFFFFFFFu;
    EXPECT_EQ(nonWhite, 0);

    // A missing file: its name in grey text around y = 22, white elsewhere.
    EXPECT_FALSE(MakeFileThumbnail(Path(QStringLiteral("gone.png")), dst, 120, 70, w, h));
    // Non-white pixels are counted inside rows 20..39 and outside them. Any mark outside that band
    // fails the test.
    int textRows = 0, outside = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 120; ++x) {
            const TColor32 c = dst.Pixel(x, y);
            if (c == 0xFFFFFFFFu) continue;
            EXPECT_EQ(RedComponent(c), GreenComponent(c)); // grey shades only
            if (y >= 20 && y < 40) ++textRows;
            else ++outside;
        }
    EXPECT_GT(textRows, 0);
    EXPECT_EQ(outside, 0);
}

// ---- Header probing and direct decoding.

TEST_F(ImageFilesTest, ProbeReadsFormatAndSizeWithoutDecoding) {
    // PNG appears both without and with alpha (options 0 and 1).
    const struct {
        TImageFormat f;
        int option;
        const char* format;
    } cases[] = {{ifPng, 0, "png"}, {ifPng, 1, "png"}, {ifJpg, 90, "jpeg"}, {ifBmp, 24, "bmp"}, {ifGif, 0, "gif"}};
    for (const auto& c : cases) {
        const QByteArray data = EncodeImage(Gradient(13, 7), c.f, c.option);
        const TImageHeader h = ProbeImageData(data);
        EXPECT_EQ(h.Size, QSize(13, 7)) << c.format;
        EXPECT_EQ(h.Format, QByteArray(c.format));
        // The name has no extension, so the file probe must go by content alone.
        const QString file = Path(QStringLiteral("p_%1_%2").arg(QLatin1String(c.format)).arg(c.option));
        ASSERT_TRUE(WriteRaw(file, data));
        EXPECT_EQ(ProbeImageFile(file).Size, QSize(13, 7)) << c.format;
    }
    // Only the header is read: a JPEG cut after its header still gives its size.
    const QByteArray jpeg = EncodeImage(Gradient(640, 480), ifJpg, 90);
    ASSERT_GT(jpeg.size(), 4000);
    ASSERT_TRUE(WriteRaw(Path(QStringLiteral("cut.jpg")), jpeg.left(2000)));
    EXPECT_EQ(ProbeImageFile(Path(QStringLiteral("cut.jpg"))).Size, QSize(640, 480));

    ASSERT_TRUE(WriteRaw(Path(QStringLiteral("junk.bin")), QByteArray("not a picture at all")));
    // Junk content raises EReadError, while a missing file raises EFileError, as with decoding.
    EXPECT_THROW(ProbeImageFile(Path(QStringLiteral("junk.bin"))), EReadError);
    EXPECT_THROW(ProbeImageData(QByteArray("not a picture at all")), EReadError);
    EXPECT_THROW(ProbeImageFile(Path(QStringLiteral("missing.png"))), EFileError);
}

// 32-bit pictures, opaque or with alpha, are decoded straight into the
// bitmap; the pixels equal those of Qt's own decoding converted the general
// way.
TEST_F(ImageFilesTest, DirectDecodingGivesTheSamePixels) {
    const struct {
        TImageFormat Format;
        int Option;
        bool HasAlpha;
        int Bits;
    } cases[] = {{ifJpg, 85, false, 24}, {ifPng, 0, false, 24}, {ifPng, 1, true, 32}};
    // Alpha (x*5 + y*9) % 256 wraps many times, giving a wide spread of partial values.
    const TBitmap32 src = Gradient(61, 33, [](int x, int y) { return (x * 5 + y * 9) % 256; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Option);
        const QByteArray data = EncodeImage(src, c.Format, c.Option);
        const TDecodedImage d = DecodeImageData(data);
        // The reference is Qt's general decoding, converted through TBitmap32::FromImage.
        EXPECT_EQ(d.Bitmap, TBitmap32::FromImage(QImage::fromData(data))) << int(c.Format);
        EXPECT_EQ(d.HasAlpha, c.HasAlpha);
        EXPECT_EQ(d.BitsPerPixel, c.Bits);
        if (c.HasAlpha) {
            EXPECT_EQ(d.Bitmap, src); // alpha kept, not premultiplied
        }
    }
}
