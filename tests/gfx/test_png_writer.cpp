// Our PNG encoder: the file's structure (chunks, CRCs, one zlib stream made
// of parallel pieces), the adaptive filter choice, pixels read back by Qt
// and by independent tools for many sizes, and every PngSuite picture
// decoded and written again.
#include "gfx/PngWriter.h"

#include "base/Errors.h"
#include "gfx/ImageFiles.h"

#include "test_image_support.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <set>
#include <zlib.h>

using namespace varnoti;
using namespace varnoti::testing;

namespace {

uint32_t Big32(const QByteArray& d, qsizetype at) {
    const auto* p = reinterpret_cast<const uint8_t*>(d.constData()) + at;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

struct TParsedPng {
    bool Ok = false;
    QString Error;
    int Width = 0, Height = 0, Depth = 0, ColorType = 0, Interlace = -1;
    int IdatCount = 0;
    QByteArray Zlib;     // the IDAT chunks joined
    QByteArray Filtered; // the zlib stream inflated
};

// Walks the chunks, checks every CRC and the chunk order, and inflates the
// joined image data as exactly one zlib stream with nothing after it.
TParsedPng Parse(const QByteArray& png) {
    TParsedPng r;
    if (png.size() < 8 || std::memcmp(png.constData(), "\x89PNG\r\n\x1A\n", 8) != 0) {
        r.Error = "signature";
        return r;
    }
    qsizetype pos = 8;
    bool sawEnd = false;
    QStringList order;
    while (pos + 12 <= png.size()) {
        const uint32_t len = Big32(png, pos);
        if (pos + 12 + qsizetype(len) > png.size()) {
            r.Error = "chunk overruns";
            return r;
        }
        const QByteArray type = png.mid(pos + 4, 4);
        const QByteArray data = png.mid(pos + 8, len);
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(png.constData() + pos + 4), uInt(4 + len));
        if (crc != Big32(png, pos + 8 + len)) {
            r.Error = "bad CRC in " + QString::fromLatin1(type);
            return r;
        }
        order << QString::fromLatin1(type);
        if (type == "IHDR" && len == 13) {
            r.Width = int(Big32(data, 0));
            r.Height = int(Big32(data, 4));
            r.Depth = uint8_t(data[8]);
            r.ColorType = uint8_t(data[9]);
            r.Interlace = uint8_t(data[12]);
        } else if (type == "IDAT") {
            if (order.size() >= 2 && order[order.size() - 2] != "IDAT" && r.IdatCount > 0) {
                r.Error = "IDAT chunks not consecutive";
                return r;
            }
            ++r.IdatCount;
            r.Zlib += data;
        } else if (type == "IEND") {
            sawEnd = true;
            pos += 12 + len;
            break;
        }
        pos += 12 + len;
    }
    if (order.isEmpty() || order.front() != "IHDR" || !sawEnd || pos != png.size()) {
        r.Error = "chunk order or trailing bytes: " + order.join(' ');
        return r;
    }
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = reinterpret_cast<Bytef*>(r.Zlib.data());
    zs.avail_in = uInt(r.Zlib.size());
    QByteArray out;
    char buf[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buf, qsizetype(sizeof buf - zs.avail_out));
        if (rc == Z_BUF_ERROR) break;
    }
    const uInt left = zs.avail_in;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || left != 0) {
        r.Error = QStringLiteral("zlib stream: rc %1, %2 bytes after it").arg(rc).arg(left);
        return r;
    }
    r.Filtered = out;
    r.Ok = true;
    return r;
}

// Filter type bytes of each row of an 8-bit RGB(A) stream.
std::vector<int> FilterTypes(const TParsedPng& p) {
    const int bpp = p.ColorType == 6 ? 4 : 3;
    const qsizetype rowLen = qsizetype(p.Width) * bpp + 1;
    std::vector<int> t;
    for (int y = 0; y < p.Height && (y + 1) * rowLen <= p.Filtered.size(); ++y) t.push_back(uint8_t(p.Filtered[y * rowLen]));
    return t;
}

TBitmap32 Noisy(int w, int h, bool alpha, uint32_t seed) {
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const uint32_t n = (seed >> 24) & 7;
            const uint32_t a = alpha ? ((x * 7 + y * 3) & 0xFF) : 0xFF;
            b.SetPixel(x, y, (a << 24) | (((x * 3 + n) & 0xFF) << 16) | (((y * 5 + n) & 0xFF) << 8) | ((x ^ y) & 0xFF));
        }
    return b;
}

TBitmap32 Opaque(TBitmap32 b) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, b.Pixel(x, y) | 0xFF000000u);
    return b;
}

TPngWriteOptions Opts(bool alpha, size_t chunkBytes = size_t(1) << 20, int threads = 0) {
    TPngWriteOptions o;
    o.Alpha = alpha;
    o.ChunkBytes = chunkBytes;
    o.Threads = threads;
    return o;
}

} // namespace

// Sizes that stress the row and chunk arithmetic, each with and without
// alpha and with chunks from one row up to the whole picture.
TEST(PngWriter, PixelsComeBackForEverySizeAndChunking) {
    const QSize sizes[] = {{1, 1}, {7, 5}, {1, 300}, {301, 1}, {33, 17}, {1537, 211}};
    const size_t chunkings[] = {1, 5000, size_t(1) << 20};
    for (const QSize s : sizes)
        for (bool alpha : {false, true})
            for (size_t chunk : chunkings) {
                SCOPED_TRACE(::testing::Message() << s.width() << "x" << s.height() << " alpha " << alpha << " chunk " << chunk);
                const TBitmap32 src = Noisy(s.width(), s.height(), alpha, 17);
                const QByteArray png = EncodePng(src, Opts(alpha, chunk));
                const TParsedPng p = Parse(png);
                ASSERT_TRUE(p.Ok) << p.Error.toStdString();
                EXPECT_EQ(p.Width, s.width());
                EXPECT_EQ(p.Height, s.height());
                EXPECT_EQ(p.Depth, 8);
                EXPECT_EQ(p.ColorType, alpha ? 6 : 2);
                EXPECT_EQ(p.Interlace, 0);
                EXPECT_EQ(p.Filtered.size(), qsizetype(s.height()) * (qsizetype(s.width()) * (alpha ? 4 : 3) + 1));
                for (int t : FilterTypes(p)) ASSERT_LE(t, 4);
                const TDecodedImage d = DecodeImageData(png);
                EXPECT_EQ(d.Bitmap, alpha ? src : Opaque(src));
                EXPECT_EQ(d.HasAlpha, alpha);
                EXPECT_EQ(d.BitsPerPixel, alpha ? 32 : 24);
            }
}

// A picture of a few megapixels with the default chunking: several pieces,
// still one stream, and the pixels back exactly.
TEST(PngWriter, LargePictureWithDefaultChunks) {
    const TBitmap32 src = Noisy(2001, 1200, false, 99);
    const QByteArray png = EncodePng(src);
    const TParsedPng p = Parse(png);
    ASSERT_TRUE(p.Ok) << p.Error.toStdString();
    EXPECT_GT(p.IdatCount, 3);
    EXPECT_EQ(DecodeImageData(png).Bitmap, src);
}

TEST(PngWriter, SmallChunksGiveManyIdatsOfOneStream) {
    const TBitmap32 src = Noisy(100, 90, false, 3);
    const TParsedPng p = Parse(EncodePng(src, Opts(false, 301 * 4)));
    ASSERT_TRUE(p.Ok) << p.Error.toStdString();
    EXPECT_EQ(p.IdatCount, 90 / 4 + 1); // four rows a chunk
    // Level 6 writes the matching zlib header.
    EXPECT_EQ(uint8_t(p.Zlib[0]), 0x78);
    EXPECT_EQ(uint8_t(p.Zlib[1]), 0x9C);
}

TEST(PngWriter, OutputDoesNotDependOnTheNumberOfThreads) {
    const TBitmap32 src = Noisy(257, 300, true, 9);
    const QByteArray one = EncodePng(src, Opts(true, 20000, 1));
    for (int threads : {2, 3, 8}) EXPECT_EQ(EncodePng(src, Opts(true, 20000, threads)), one) << threads;
}

// Each chunk is primed with the data before it, so cutting the picture into
// small pieces costs almost nothing; without the dictionary every repeat
// across a cut would be lost.
TEST(PngWriter, ChunksPrimedWithThePreviousDataCompressAlmostAsOnePiece) {
    TBitmap32 src(400, 400);
    const TBitmap32 tile = Noisy(400, 20, false, 5);
    for (int y = 0; y < 400; ++y) std::memcpy(src.ScanLine(y), tile.ScanLine(y % 20), 400 * 4);
    const qsizetype whole = EncodePng(src, Opts(false, size_t(1) << 24)).size();
    const qsizetype pieces = EncodePng(src, Opts(false, 1201 * 10)).size(); // ten rows a chunk
    EXPECT_LE(double(pieces), double(whole) * 1.10) << whole << " vs " << pieces;
}

TEST(PngWriter, EachRowTakesTheFilterWithTheSmallestOutput) {
    // Identical rows: from the second row on, Up gives only zeros (Paeth
    // ties, the lower type wins). The first row rises by one per sample
    // step: Sub gives a run of small values.
    TBitmap32 rows(64, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 64; ++x) rows.SetPixel(x, y, 0xFF000000u | uint32_t(x * 3) << 16 | uint32_t(x * 2) << 8 | uint32_t(x));
    const TParsedPng p = Parse(EncodePng(rows, Opts(false)));
    ASSERT_TRUE(p.Ok);
    EXPECT_EQ(FilterTypes(p), (std::vector<int>{1, 2, 2, 2, 2, 2}));

    // Sparse ones on black: unfiltered bytes are the smallest (Sub would
    // count every one twice).
    TBitmap32 dark(50, 1, 0xFF000000u);
    for (int x = 0; x < 50; x += 7) dark.SetPixel(x, 0, 0xFF000001u);
    const TParsedPng q = Parse(EncodePng(dark, Opts(false)));
    ASSERT_TRUE(q.Ok);
    EXPECT_EQ(FilterTypes(q), std::vector<int>{0});
}

// On a picture where every filter wins somewhere, each row's choice has the
// smallest sum of absolute signed bytes of all five (computed here from the
// samples).
TEST(PngWriter, ChosenFilterHasTheSmallestSumOnEveryRow) {
    const TBitmap32 src = Noisy(61, 120, true, 77);
    const TParsedPng p = Parse(EncodePng(src, Opts(true, 3000)));
    ASSERT_TRUE(p.Ok);
    const int n = 61 * 4;
    std::vector<uint8_t> prev(n, 0), cur(n);
    std::set<int> used;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 61; ++x) {
            const TColor32 c = src.Pixel(x, y);
            cur[x * 4] = uint8_t(c >> 16), cur[x * 4 + 1] = uint8_t(c >> 8), cur[x * 4 + 2] = uint8_t(c),
                    cur[x * 4 + 3] = uint8_t(c >> 24);
        }
        uint64_t sums[5] = {};
        for (int f = 0; f < 5; ++f)
            for (int i = 0; i < n; ++i) {
                const int a = i >= 4 ? cur[i - 4] : 0, b = prev[i], c = i >= 4 ? prev[i - 4] : 0;
                const int pp = a + b - c, pa = std::abs(pp - a), pb = std::abs(pp - b), pc = std::abs(pp - c);
                const int pred[5] = {0, a, b, (a + b) / 2, (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c)};
                const auto v = uint8_t(cur[i] - pred[f]);
                sums[f] += v < 128 ? v : 256 - v;
            }
        const int chosen = uint8_t(p.Filtered[y * (n + 1)]);
        ASSERT_LE(chosen, 4);
        used.insert(chosen);
        EXPECT_EQ(sums[chosen], *std::min_element(sums, sums + 5)) << "row " << y;
        std::swap(prev, cur);
    }
    EXPECT_GE(used.size(), 2u);
}

TEST(PngWriter, MergingOntoTheCanvasEqualsFlatteningFirst) {
    const TBitmap32 src = Noisy(40, 30, true, 21);
    TPngWriteOptions o = Opts(false);
    o.MergeOntoBackground = true;
    o.Background = 0xFF3366CCu;
    const QByteArray merged = EncodePng(src, o);
    const QByteArray flattened = EncodePng(FlattenForWriting(src, ifPng, false, 0xFF3366CCu), Opts(false));
    EXPECT_EQ(merged, flattened);
    EXPECT_NE(merged, EncodePng(src, Opts(false))); // the merge did change pixels
}

TEST(PngWriter, EmptyPictureIsRefused) { EXPECT_THROW(EncodePng(TBitmap32()), EFileError); }

// pngcheck validates the file; ImageMagick's pixel signature of our file
// equals that of the same pixels written by Qt's PNG writer.
TEST(PngWriter, IndependentToolsAgree) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct {
        int W, H;
        bool Alpha;
    } cases[] = {{1, 1, false}, {1, 1, true}, {17, 1, true}, {1, 19, false}, {333, 257, false}, {333, 257, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.W << "x" << c.H << " alpha " << c.Alpha);
        const TBitmap32 src = Noisy(c.W, c.H, c.Alpha, uint32_t(c.W * 31 + c.H));
        const QString ours = dir.filePath(QStringLiteral("ours_%1_%2_%3.png").arg(c.W).arg(c.H).arg(c.Alpha));
        const QString qt = dir.filePath(QStringLiteral("qt_%1_%2_%3.png").arg(c.W).arg(c.H).arg(c.Alpha));
        WriteFileAtomic(ours, EncodePng(src, Opts(c.Alpha, 4096)));
        ASSERT_TRUE(QImageWriter(qt, "png").write(src.View().convertToFormat(c.Alpha ? QImage::Format_ARGB32
                                                                                     : QImage::Format_RGB888)));
        const TToolResult check = RunTool(QStringLiteral("pngcheck"), {ours});
        VARNOTI_REQUIRE_TOOL(check, "pngcheck");
        EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
        const TToolResult a = RunTool(QStringLiteral("identify"), {"-format", "%w %h %#", ours});
        VARNOTI_REQUIRE_TOOL(a, "identify");
        const TToolResult b = RunTool(QStringLiteral("identify"), {"-format", "%w %h %#", qt});
        EXPECT_EQ(a.ExitCode, 0) << a.Output.toStdString();
        EXPECT_TRUE(a.Output.startsWith(QStringLiteral("%1 %2 ").arg(c.W).arg(c.H))) << a.Output.toStdString();
        EXPECT_EQ(a.Output, b.Output);
    }
}

// Every PngSuite picture, decoded and written again, reads back as the same
// pixels and passes pngcheck.
TEST(PngWriter, PngSuiteRoundTrips) {
    VARNOTI_REQUIRE_TESTDATA(QStringLiteral("pngsuite"));
    const QString base = TestDataDir(QStringLiteral("pngsuite"));
    QStringList files;
    for (const QString& n : FilesIn(base, QStringLiteral("*.png"))) files << base + QLatin1Char('/') + n;
    for (const QString& n : FilesIn(base + QStringLiteral("/interlaced"), QStringLiteral("*.png")))
        files << base + QStringLiteral("/interlaced/") + n;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const bool havePngcheck = RunTool(QStringLiteral("pngcheck"), {QStringLiteral("-q"), files.front()}).Found;
    int decoded = 0;
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        TDecodedImage in;
        try {
            in = DecodeImageFile(f);
        } catch (const EVarnotiError&) {
            continue; // the damaged members of the suite are refused on reading
        }
        if (in.Bitmap.Empty()) continue;
        ++decoded;
        const QByteArray png = EncodePng(in.Bitmap, Opts(in.HasAlpha, 2048));
        const TDecodedImage out = DecodeImageData(png);
        EXPECT_EQ(out.Bitmap, in.HasAlpha ? in.Bitmap : Opaque(in.Bitmap));
        if (havePngcheck) {
            const QString file = dir.filePath(QFileInfo(f).fileName());
            WriteFileAtomic(file, png);
            const TToolResult check = RunTool(QStringLiteral("pngcheck"), {QStringLiteral("-q"), file});
            EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
        }
    }
    EXPECT_GE(decoded, 40);
}
