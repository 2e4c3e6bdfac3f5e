// Every PngSuite picture opens with its size, transparency and the bits per
// pixel its format states; damaged PNG data is refused.
#include "gfx/ImageFiles.h"

#include "base/Errors.h"

#include "test_image_support.h"

#include <QFile>

#include <map>

using namespace varnoti;
using namespace varnoti::testing;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

struct TExpect {
    int Bits;
    bool Alpha;
};

// By colour type and depth: grey and palette up to 8 bits are indexed (2-bit
// data shows as 4), 16-bit grey 16, 8-bit RGB 24, the rest 32. A tRNS chunk
// makes the picture transparent; on 16-bit grey and on RGB it also needs 32.
const std::map<QString, TExpect>& Expected() {
    static const std::map<QString, TExpect> m = {
        {"basn0g01.png", {1, false}},  {"basn0g02.png", {4, false}},  {"basn0g04.png", {4, false}},
        {"basn0g08.png", {8, false}},  {"basn0g16.png", {16, false}}, {"basn2c08.png", {24, false}},
        {"basn2c16.png", {32, false}}, {"basn3p01.png", {1, false}},  {"basn3p02.png", {4, false}},
        {"basn3p04.png", {4, false}},  {"basn3p08.png", {8, false}},  {"basn4a08.png", {32, true}},
        {"basn4a16.png", {32, true}},  {"basn6a08.png", {32, true}},  {"basn6a16.png", {32, true}},
        {"ftbbn0g01.png", {1, true}},  {"ftbbn0g02.png", {4, true}},  {"ftbbn0g04.png", {4, true}},
        {"ftbbn2c16.png", {32, true}}, {"ftbbn3p08.png", {8, true}},  {"ftbgn2c16.png", {32, true}},
        {"ftbgn3p08.png", {8, true}},  {"ftbrn2c08.png", {32, true}}, {"ftbwn0g16.png", {32, true}},
        {"ftbwn3p08.png", {8, true}},  {"ftbyn3p08.png", {8, true}},  {"ftp0n0g08.png", {8, false}},
        {"ftp0n2c08.png", {24, false}}, {"ftp0n3p08.png", {8, false}}, {"ftp1n3p08.png", {8, true}},
    };
    return m;
}

// Every picture file of the suite, the interlaced folder included.
QStringList SuiteFiles() {
    const QString dir = TestDataDir(QStringLiteral("pngsuite"));
    QStringList out;
    for (const QString& n : FilesIn(dir, QStringLiteral("*.png"))) out << dir + QLatin1Char('/') + n;
    for (const QString& n : FilesIn(dir + QStringLiteral("/interlaced"), QStringLiteral("*.png")))
        out << dir + QStringLiteral("/interlaced/") + n;
    return out;
}

} // namespace

TEST(PngSuite, EveryFileOpensWithSizeAlphaAndDepth) {
    VARNOTI_REQUIRE_TESTDATA(QStringLiteral("pngsuite"));
    const QStringList files = SuiteFiles();
    ASSERT_FALSE(files.isEmpty());
    int checked = 0;
    for (const QString& path : files) {
        QString name = path.section(QLatin1Char('/'), -1);
        SCOPED_TRACE(name.toStdString());
        if (name.startsWith(QLatin1Char('x'))) {
            // Deliberately corrupt files of the full suite.
            EXPECT_THROW(DecodeImageFile(path), EReadError);
            continue;
        }
        const bool interlaced = name.startsWith(QLatin1Char('i'));
        if (interlaced) name.remove(0, 1);
        const auto it = Expected().find(name);
        ASSERT_NE(it, Expected().end()) << "a new file in the suite needs its expectation named here";
        TDecodedImage d;
        ASSERT_NO_THROW(d = DecodeImageFile(path));
        EXPECT_EQ(d.Format, QByteArray("png"));
        EXPECT_EQ(d.Bitmap.Width(), 32);
        EXPECT_EQ(d.Bitmap.Height(), 32);
        EXPECT_EQ(d.BitsPerPixel, it->second.Bits);
        EXPECT_EQ(d.HasAlpha, it->second.Alpha);
        // A transparent file shows some transparency; an opaque one none.
        int translucent = 0;
        for (int i = 0; i < 32 * 32; ++i) translucent += AlphaComponent(d.Bitmap.Bits()[i]) < 255;
        if (it->second.Alpha) {
            EXPECT_GT(translucent, 0);
        } else {
            EXPECT_EQ(translucent, 0);
        }
        // The interlaced copy gives exactly the pixels of the plain one.
        if (interlaced) {
            const QString plain = TestDataDir(QStringLiteral("pngsuite/")) + name;
            if (QFile::exists(plain)) {
                EXPECT_EQ(d.Bitmap, DecodeImageFile(plain).Bitmap);
            }
        }
        ++checked;
    }
    EXPECT_GE(checked, int(Expected().size()));
}

TEST(PngSuite, HeaderInfoAgreesWithTheDecoder) {
    VARNOTI_REQUIRE_TESTDATA(QStringLiteral("pngsuite"));
    for (const QString& path : SuiteFiles()) {
        const QByteArray data = ReadAll(path);
        int bits = 0;
        bool alpha = false;
        ASSERT_TRUE(PngHeaderInfo(data, bits, alpha)) << path.toStdString();
        const TDecodedImage d = DecodeImageData(data);
        EXPECT_EQ(bits, d.BitsPerPixel) << path.toStdString();
        EXPECT_EQ(alpha, d.HasAlpha) << path.toStdString();
    }
}

TEST(PngSuite, KnownPixels) {
    VARNOTI_REQUIRE_TESTDATA(QStringLiteral("pngsuite"));
    // basn0g01: 1-bit grey, top-left white and a black/white pattern only.
    const TBitmap32 g1 = DecodeImageFile(TestDataDir(QStringLiteral("pngsuite/basn0g01.png"))).Bitmap;
    for (int i = 0; i < 32 * 32; ++i) {
        const TColor32 c = g1.Bits()[i];
        ASSERT_TRUE(c == 0xFFFFFFFFu || c == 0xFF000000u) << std::hex << c;
    }
    // basn6a08: RGBA whose alpha rises from 0 at the left to 255 at the right
    // in every row (values as ImageMagick reads them).
    const TBitmap32 a8 = DecodeImageFile(TestDataDir(QStringLiteral("pngsuite/basn6a08.png"))).Bitmap;
    for (int y : {0, 15, 31}) {
        EXPECT_EQ(AlphaComponent(a8.Pixel(0, y)), 0);
        EXPECT_EQ(AlphaComponent(a8.Pixel(1, y)), 8);
        EXPECT_EQ(AlphaComponent(a8.Pixel(8, y)), 65);
        EXPECT_EQ(AlphaComponent(a8.Pixel(16, y)), 131);
        EXPECT_EQ(AlphaComponent(a8.Pixel(31, y)), 255);
    }
}

namespace {

QByteArray SmallPng() {
    TBitmap32 b = Gradient(8, 6);
    return EncodeImage(b, ifPng, 0);
}

} // namespace

TEST(PngDamage, DamagedOrForeignDataIsRefused) {
    const QByteArray good = SmallPng();
    ASSERT_NO_THROW(DecodeImageData(good));
    struct Case {
        const char* Name;
        QByteArray Data;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", QByteArray()});
    cases.push_back({"text", QByteArray("hello, this is no picture at all")});
    {
        QByteArray d = good;
        d[1] = 'Q'; // signature broken
        cases.push_back({"bad signature", d});
    }
    {
        QByteArray d = good;
        d[29] = char(d[29] ^ 0x55); // IHDR CRC broken
        cases.push_back({"bad IHDR checksum", d});
    }
    cases.push_back({"cut inside the header", good.left(20)});
    {
        QByteArray d = good;
        const int idat = d.indexOf("IDAT");
        ASSERT_GT(idat, 0);
        for (int i = idat + 4; i < d.size() - 12; ++i) d[i] = char(0xFF); // image data destroyed
        cases.push_back({"damaged image data", d});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            DecodeImageData(c.Data);
            ADD_FAILURE() << "decoded";
        } catch (const EReadError& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
}

TEST(PngDamage, HugeDimensionsAreRefusedBeforeDecoding) {
    // An IHDR claiming 100000 x 100000 (with a correct checksum) is refused
    // from the header with the editor's message.
    QByteArray d = SmallPng();
    auto put = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) d[at + i] = char(v >> (24 - 8 * i));
    };
    put(16, 100000);
    put(20, 100000);
    // CRC-32 over type and data of IHDR.
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= uint8_t(d[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, ~crc);
    try {
        DecodeImageData(d);
        ADD_FAILURE() << "decoded";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("too large"))) << e.Message().toStdString();
    }
}
