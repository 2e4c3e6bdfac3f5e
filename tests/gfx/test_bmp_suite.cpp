// Our BMP reader against the shared BMP suite: every good file matches its
// reference rendering, every bad file is refused clearly or decoded safely.
#include "gfx/BmpCodec.h"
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

// The reference renderings of a base name: base.png and its variants base-*.png.
QStringList ReferencesOf(const QString& base) {
    const QString dir = TestDataDir(QStringLiteral("bmpsuite/reference"));
    QStringList out;
    if (QFile::exists(dir + QLatin1Char('/') + base + QStringLiteral(".png"))) out << base + QStringLiteral(".png");
    out << FilesIn(dir, base + QStringLiteral("-*.png"));
    return out;
}

TBitmap32 Reference(const QString& name) {
    return DecodeImageData(ReadAll(TestDataDir(QStringLiteral("bmpsuite/reference/")) + name)).Bitmap;
}

// Which reference each good file is rendered like (the suite renders several
// files the same way: the same picture stored differently).
const std::map<QString, QString>& GoodReferences() {
    static const std::map<QString, QString> m = {
        {"pal1.bmp", "pal1"},          {"pal1bg.bmp", "pal1bg"},       {"pal1wb.bmp", "pal1"},
        {"pal4.bmp", "pal4"},          {"pal4gs.bmp", "pal4gs"},       {"pal4rle.bmp", "pal4"},
        {"pal8-0.bmp", "pal8"},        {"pal8.bmp", "pal8"},           {"pal8gs.bmp", "pal8gs"},
        // Pixels as stored (127 x 32, the -e rendering); -v is the same
        // picture stretched for its non-square pixels, which we do not do.
        {"pal8nonsquare.bmp", "pal8nonsquare"},
        {"pal8os2.bmp", "pal8"},       {"pal8rle.bmp", "pal8"},        {"pal8topdown.bmp", "pal8"},
        {"pal8v4.bmp", "pal8"},        {"pal8v5.bmp", "pal8"},         {"pal8w124.bmp", "pal8w124"},
        {"pal8w125.bmp", "pal8w125"},  {"pal8w126.bmp", "pal8w126"},   {"rgb16-565.bmp", "rgb16-565"},
        {"rgb16-565pal.bmp", "rgb16-565"}, {"rgb16.bmp", "rgb16"},     {"rgb16bfdef.bmp", "rgb16"},
        {"rgb24.bmp", "rgb24"},        {"rgb24pal.bmp", "rgb24"},      {"rgb32.bmp", "rgb24"},
        {"rgb32bf.bmp", "rgb24"},      {"rgb32bfdef.bmp", "rgb24"},
    };
    return m;
}

// The depth each good file must report.
int ExpectedBits(const QString& name) {
    if (name.startsWith(QLatin1String("pal1"))) return 1;
    if (name.startsWith(QLatin1String("pal4"))) return 4;
    if (name.startsWith(QLatin1String("pal8"))) return 8;
    if (name.startsWith(QLatin1String("rgb16"))) return 16;
    if (name.startsWith(QLatin1String("rgb24"))) return 24;
    return 32;
}

} // namespace

TEST(BmpSuite, EveryGoodFileMatchesItsReference) {
    VARNOTI_REQUIRE_TESTDATA(QStringLiteral("bmpsuite/good"));
    const QStringList files = FilesIn(TestDataDir(QStringLiteral("bmpsuite/good")), QStringLiteral("*.bmp"));
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const auto it = GoodReferences().find(name);
        ASSERT_NE(it, GoodReferences().end()) << "a new file in the suite needs its reference named here";
        const QStringList refs = ReferencesOf(it->second);
        ASSERT_FALSE(refs.isEmpty());

        TBmpInfo info;
        TBitmap32 b;
        ASSERT_NO_THROW(b = DecodeBmp(ReadAll(TestDataDir(QStringLiteral("bmpsuite/good/")) + name), &info));
        EXPECT_FALSE(info.Truncated);
        EXPECT_FALSE(info.HasAlpha);
        EXPECT_EQ(info.BitsPerPixel, ExpectedBits(name));
        // Colour exact (alpha included: these pictures are opaque) against any
        // listed variant of the reference.
        QString matched;
        QString diffs;
        for (const QString& ref : refs) {
            const int d = MaxDiff(b, Reference(ref));
            if (d == 0) {
                matched = ref;
                break;
            }
            diffs += QStringLiteral(" %1: %2").arg(ref).arg(d);
        }
        EXPECT_FALSE(matched.isEmpty()) << "no reference matches; largest differences:" << diffs.toStdString();
    }
}

TEST(BmpSuite, GoodFilesOpenThroughTheGeneralDecoder) {
    VARNOTI_REQUIRE_TESTDATA(QStringLiteral("bmpsuite/good"));
    // The same files through DecodeImageData: BMP goes to our reader, which
    // keeps 32-bit alpha (Qt would not).
    for (const QString& name : FilesIn(TestDataDir(QStringLiteral("bmpsuite/good")), QStringLiteral("*.bmp"))) {
        const QByteArray data = ReadAll(TestDataDir(QStringLiteral("bmpsuite/good/")) + name);
        const TDecodedImage d = DecodeImageData(data);
        EXPECT_EQ(d.Format, QByteArray("bmp")) << name.toStdString();
        EXPECT_EQ(d.Bitmap, DecodeBmp(data)) << name.toStdString();
        EXPECT_EQ(d.BitsPerPixel, ExpectedBits(name)) << name.toStdString();
    }
}

namespace {

enum TBadOutcome { boRefused, boMatches, boDecodes, boTruncated };
struct TBadCase {
    const char* Name;
    TBadOutcome Outcome;
    const char* Reference; // for boMatches; words the message must contain for boRefused
};

// What each broken file gives. Files whose damage is in fields a reader does
// not need (sizes, densities, an impossible palette length) still show their
// picture; broken structure is refused; broken RLE decodes safely.
const TBadCase kBadCases[] = {
    {"badbitcount.bmp", boRefused, "bits per pixel"},
    {"badbitssize.bmp", boMatches, "pal1.png"},
    {"baddens1.bmp", boMatches, "pal1.png"},
    {"baddens2.bmp", boMatches, "pal1.png"},
    {"badfilesize.bmp", boMatches, "pal1.png"},
    {"badheadersize.bmp", boRefused, "header size"},
    {"badpalettesize.bmp", boMatches, "pal8.png"},
    {"badplanes.bmp", boRefused, "planes"},
    {"badrle.bmp", boDecodes, nullptr},
    {"badrle4.bmp", boDecodes, nullptr},
    {"badrle4bis.bmp", boDecodes, nullptr},
    {"badrle4ter.bmp", boDecodes, nullptr},
    {"badrlebis.bmp", boDecodes, nullptr},
    {"badrleter.bmp", boDecodes, nullptr},
    {"badwidth.bmp", boRefused, "width"},
    {"pal8badindex.bmp", boDecodes, nullptr},
    {"reallybig.bmp", boRefused, "too large"},
    {"rgb16-880.bmp", boMatches, "rgb16-880.png"},
    {"rletopdown.bmp", boRefused, "top-down"},
    {"shortfile.bmp", boTruncated, nullptr},
};

} // namespace

TEST(BmpSuite, EveryBadFileIsRefusedOrDecodedSafely) {
    VARNOTI_REQUIRE_TESTDATA(QStringLiteral("bmpsuite/bad"));
    const QStringList files = FilesIn(TestDataDir(QStringLiteral("bmpsuite/bad")), QStringLiteral("*.bmp"));
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const TBadCase* c = nullptr;
        for (const TBadCase& k : kBadCases)
            if (name == QLatin1String(k.Name)) c = &k;
        ASSERT_NE(c, nullptr) << "a new file in the suite needs its expected outcome named here";
        const QByteArray data = ReadAll(TestDataDir(QStringLiteral("bmpsuite/bad/")) + name);
        TBmpInfo info;
        TBitmap32 b;
        QString error;
        try {
            b = DecodeBmp(data, &info);
        } catch (const EReadError& e) {
            error = e.Message();
        }
        switch (c->Outcome) {
        case boRefused:
            EXPECT_TRUE(error.contains(QLatin1String(c->Reference))) << "message: " << error.toStdString();
            EXPECT_TRUE(error.startsWith(QLatin1String("Damaged BMP file")) || error.contains(QLatin1String("too large")));
            break;
        case boMatches:
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(MaxDiff(b, Reference(QLatin1String(c->Reference))), 0);
            break;
        case boDecodes:
        case boTruncated:
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(b.Width(), 127);
            EXPECT_EQ(b.Height(), 64);
            EXPECT_EQ(info.Truncated, c->Outcome == boTruncated);
            break;
        }
    }
}

TEST(BmpSuite, BadPaletteIndexesShowBlack) {
    VARNOTI_REQUIRE_TESTDATA(QStringLiteral("bmpsuite/bad"));
    const QByteArray data = ReadAll(TestDataDir(QStringLiteral("bmpsuite/bad/pal8badindex.bmp")));
    // 101 palette entries; pixels of higher indexes are opaque black.
    const auto* d = reinterpret_cast<const uint8_t*>(data.constData());
    const int off = d[10] | (d[11] << 8);
    const TBitmap32 b = DecodeBmp(data);
    int bad = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 127; ++x) {
            const int index = d[off + (63 - y) * 128 + x];
            if (index >= 101) {
                ++bad;
                EXPECT_EQ(b.Pixel(x, y), 0xFF000000u);
            } else {
                const uint8_t* p = d + 54 + index * 4;
                EXPECT_EQ(b.Pixel(x, y), Color32(p[2], p[1], p[0]));
            }
        }
    EXPECT_GT(bad, 0);
}

TEST(BmpSuite, ShortFileKeepsTheRowsItHas) {
    VARNOTI_REQUIRE_TESTDATA(QStringLiteral("bmpsuite/bad"));
    const TBitmap32 ref = Reference(QStringLiteral("pal1.png"));
    TBmpInfo info;
    const TBitmap32 b = DecodeBmp(ReadAll(TestDataDir(QStringLiteral("bmpsuite/bad/shortfile.bmp"))), &info);
    EXPECT_TRUE(info.Truncated);
    EXPECT_TRUE(info.HasAlpha);
    // 273 - 62 = 211 bytes of 16-byte rows: 13 whole bottom rows and 3 bytes
    // (24 pixels) of the 14th; everything above stays transparent.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 127; ++x) {
            const int row = 63 - y;
            const bool present = row < 13 || (row == 13 && x < 24);
            ASSERT_EQ(b.Pixel(x, y), present ? ref.Pixel(x, y) : 0u) << x << "," << y;
        }
}
