// Our BMP reader on hand-made files (every header kind, bit fields, RLE,
// damage) and the writer's round trips at every depth.
#include "gfx/BmpCodec.h"
#include "gfx/ImageFormat.h"

#include "base/Errors.h"

#include "test_image_support.h"

#include <QByteArray>

#include <random>
#include <set>
#include <vector>

using namespace varnoti;
using namespace varnoti::testing;

namespace {

// Writes little-endian, low byte first, as BMP headers store numbers.
void Put16(QByteArray& a, int at, uint32_t v) {
    a[at] = char(v);
    a[at + 1] = char(v >> 8);
}
// Writes four bytes little-endian; higher bits of each shift are cut by the char cast.
void Put32(QByteArray& a, int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) a[at + i] = char(v >> (8 * i));
}
// Reads little-endian by shifting in from the highest byte down: bytes 01 02 03 04 give
// 0x04030201.
uint32_t Get32(const QByteArray& a, int at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(a[at + i]);
    return v;
}
// Reads a 16-bit little-endian value.
uint32_t Get16(const QByteArray& a, int at) { return uint8_t(a[at]) | (uint32_t(uint8_t(a[at + 1])) << 8); }

// A hand-made BMP: file header, info header of headerSize bytes (12 for the
// OS/2 core form), masks after a 40-byte header when given, palette, pixels.
struct TBmpLayout {
    // 12 selects the OS/2 core layout with 16-bit sizes; other values use the 32-bit layout.
    int HeaderSize = 40;
    int Width = 1;
    int Height = 1;
    // Bits per pixel as written; the reader may report another depth.
    int Bits = 24;
    // Compression code at offset 30; the tests use 0 plain, 1 RLE8, 2 RLE4, 3 bit fields, 6 bit
    // fields with alpha and 4 JPEG.
    uint32_t Compression = 0;
    // Written at offset 46; 0 leaves the colour count to the reader.
    uint32_t ColorsUsed = 0;
    std::vector<uint32_t> Masks;     // in the header (>= 52) or after it (40)
    std::vector<TColor32> Palette;   // written as BGR0 (BGR for OS/2 core)
    QByteArray Pixels;
};

// Builds the 14-byte file header ("BM", file size at 2, pixel offset at 10), then the info header
// from 14, optional masks and palette; the pixel bytes follow at the offset. The buffer starts
// zeroed, so fields not set stay 0.
QByteArray MakeBmp(const TBmpLayout& s) {
    const bool core = s.HeaderSize == 12;
    // Masks follow a 40-byte header only; three masks add 12 bytes.
    const int masksAfter = (s.HeaderSize == 40 && !s.Masks.empty()) ? int(s.Masks.size()) * 4 : 0;
    const int entry = core ? 3 : 4;
    // A 40-byte header with four palette entries gives 14 + 40 + 0 + 16 = 70.
    const int offset = 14 + s.HeaderSize + masksAfter + int(s.Palette.size()) * entry;
    QByteArray a(offset, '\0');
    a[0] = 'B';
    a[1] = 'M';
    // Negative sizes cast to uint32 keep their two's-complement bytes, so a top-down height reads
    // back negative.
    Put32(a, 2, uint32_t(offset + s.Pixels.size()));
    Put32(a, 10, uint32_t(offset));
    Put32(a, 14, uint32_t(s.HeaderSize));
    if (core) {
        Put16(a, 18, uint32_t(s.Width));
        Put16(a, 20, uint32_t(s.Height));
        Put16(a, 22, 1);
        Put16(a, 24, uint32_t(s.Bits));
    } else {
        Put32(a, 18, uint32_t(s.Width));
        Put32(a, 22, uint32_t(s.Height));
        Put16(a, 26, 1);
        Put16(a, 28, uint32_t(s.Bits));
        Put32(a, 30, s.Compression);
        Put32(a, 46, s.ColorsUsed);
        // Masks go into the header from byte 54 while they fit: a 52-byte header ends at 66, so
        // three masks; 56 and more hold four.
        if (s.HeaderSize >= 52)
            for (size_t i = 0; i < s.Masks.size() && 54 + i * 4 < size_t(14 + s.HeaderSize); ++i)
                Put32(a, int(54 + i * 4), s.Masks[i]);
        for (int i = 0; i < masksAfter / 4; ++i) Put32(a, 14 + s.HeaderSize + i * 4, s.Masks[size_t(i)]);
    }
    // Entries are blue, green, red; the fourth byte of a 4-byte entry stays zero from the initial
    // fill.
    for (size_t i = 0; i < s.Palette.size(); ++i) {
        const int at = 14 + s.HeaderSize + masksAfter + int(i) * entry;
        a[at] = char(BlueComponent(s.Palette[i]));
        a[at + 1] = char(GreenComponent(s.Palette[i]));
        a[at + 2] = char(RedComponent(s.Palette[i]));
    }
    return a + s.Pixels;
}

// Each int is cut to one byte, so 255 becomes 0xFF.
QByteArray Bytes(std::initializer_list<int> v) {
    QByteArray a;
    for (int b : v) a.append(char(b));
    return a;
}

const TColor32 kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

} // namespace

// ---------------------------------------------------------------- header kinds

TEST(BmpRead, HeaderKindsAndDepths) {
    // 2 x 2 pictures: bottom row first in the file.
    struct Case {
        // Cases are 2 x 2 pictures checked at the four corners.
        const char* Name;
        TBmpLayout Layout;
        // The depth the reader reports, which can differ from the file's depth.
        int ReportedBits;
        std::vector<TColor32> Expected; // top-left, top-right, bottom-left, bottom-right
    };
    const std::vector<TColor32> pal4 = {kRed, kGreen, kBlue, kWhite};
    std::vector<Case> cases;
    {
        TBmpLayout s;
        s.HeaderSize = 12;
        s.Width = 2;
        s.Height = 2;
        s.Bits = 24;
        // 24-bit rows are 6 bytes padded to 8. Bottom row BGR 0,0,255 and 0,255,0 gives red,
        // green; top row blue, white.
        s.Pixels = Bytes({0, 0, 255, 0, 255, 0, 0, 0,  255, 0, 0, 255, 255, 255, 0, 0});
        cases.push_back({"OS/2 core 24-bit", s, 24, {kBlue, kWhite, kRed, kGreen}});
    }
    {
        TBmpLayout s;
        s.HeaderSize = 12;
        s.Width = 2;
        s.Height = 2;
        s.Bits = 1;
        s.Palette = {kRed, kBlue};
        // 1-bit rows are 4 bytes; 0x40 gives indices 0, 1 (red, blue) on the bottom row, 0x80
        // gives 1, 0 on top.
        s.Pixels = Bytes({0x40, 0, 0, 0, 0x80, 0, 0, 0});
        cases.push_back({"OS/2 core 1-bit, 3-byte palette", s, 1, {kBlue, kRed, kRed, kBlue}});
    }
    {
        TBmpLayout s;
        s.Width = 2;
        s.Height = 2;
        s.Bits = 2;
        s.Palette = pal4;
        // Only the first two 2-bit indices of each row are used: 00 01 bottom, 11 10 top. The
        // reader reports 4 bits for this 2-bit file.
        s.Pixels = Bytes({0x1B, 0, 0, 0, 0xE4, 0, 0, 0}); // 00 01 10 11 / 11 10 01 00
        cases.push_back({"2-bit palette", s, 4, {kWhite, kBlue, kRed, kGreen}});
    }
    {
        TBmpLayout s;
        s.Width = 2;
        // A negative height puts the top row first, so 0x01 gives red, green at the top.
        s.Height = -2; // top-down
        s.Bits = 4;
        s.Palette = pal4;
        s.Pixels = Bytes({0x01, 0, 0, 0, 0x23, 0, 0, 0});
        cases.push_back({"top-down 4-bit", s, 4, {kRed, kGreen, kBlue, kWhite}});
    }
    {
        TBmpLayout s;
        s.HeaderSize = 124;
        s.Width = 2;
        s.Height = 2;
        s.Bits = 8;
        // Index 7 lies past the three-entry table and reads as opaque black.
        s.ColorsUsed = 3; // shorter palette; index 7 is outside it
        s.Palette = {kRed, kGreen, kBlue};
        s.Pixels = Bytes({0, 1, 0, 0, 2, 7, 0, 0});
        cases.push_back({"V5 8-bit, short palette", s, 8, {kBlue, 0xFF000000u, kRed, kGreen}});
    }
    {
        TBmpLayout s;
        // A 64-byte header keeps the 40-byte field positions used by MakeBmp.
        s.HeaderSize = 64; // OS/2 2.x
        s.Width = 2;
        s.Height = 2;
        s.Bits = 8;
        s.ColorsUsed = 2;
        s.Palette = {kGreen, kWhite};
        s.Pixels = Bytes({1, 0, 0, 0, 0, 1, 0, 0});
        cases.push_back({"OS/2 2.x 8-bit", s, 8, {kGreen, kWhite, kWhite, kGreen}});
    }
    {
        TBmpLayout s;
        s.Width = 2;
        s.Height = 2;
        s.Bits = 16;
        s.Compression = 3;
        s.Masks = {0xF800, 0x07E0, 0x001F}; // 5-6-5
        // Little-endian 16-bit pixels: 0xF800 red and 0x07E0 green on the bottom row, 0x001F blue
        // and grey on top.
        s.Pixels = Bytes({0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84});
        // 0x8410: r 16/31, g 32/63, b 16/31 -> 132, 130, 132
        cases.push_back({"16-bit 5-6-5 bit fields", s, 16, {kBlue, Color32(132, 130, 132), kRed, kGreen}});
    }
    // Every case must decode with no alpha and no truncation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBmpInfo info;
        const TBitmap32 b = DecodeBmp(MakeBmp(c.Layout), &info);
        ASSERT_EQ(b.Width(), 2);
        ASSERT_EQ(b.Height(), 2);
        EXPECT_EQ(info.BitsPerPixel, c.ReportedBits);
        EXPECT_EQ(info.FileBits, c.Layout.Bits);
        EXPECT_FALSE(info.HasAlpha);
        EXPECT_FALSE(info.Truncated);
        EXPECT_EQ(b.Pixel(0, 0), c.Expected[0]);
        EXPECT_EQ(b.Pixel(1, 0), c.Expected[1]);
        EXPECT_EQ(b.Pixel(0, 1), c.Expected[2]);
        EXPECT_EQ(b.Pixel(1, 1), c.Expected[3]);
    }
}

TEST(BmpRead, ThirtyTwoBitAlphaConventions) {
    // Two 32-bit pixels make an 8-byte row, so no padding; bytes B, G, R, A give 0x..302010 for
    // the first.
    auto make = [](int headerSize, uint32_t compression, std::vector<uint32_t> masks, uint8_t a0, uint8_t a1) {
        TBmpLayout s;
        s.HeaderSize = headerSize;
        s.Width = 2;
        s.Height = 1;
        s.Bits = 32;
        s.Compression = compression;
        s.Masks = std::move(masks);
        s.Pixels = Bytes({0x10, 0x20, 0x30, a0, 0x40, 0x50, 0x60, a1});
        return MakeBmp(s);
    };
    struct Case {
        const char* Name;
        QByteArray Data;
        bool HasAlpha;
        TColor32 P0, P1;
    } cases[] = {
        // Plain 32-bit: the fourth byte is alpha unless it is zero everywhere.
        {"BI_RGB, zero alpha bytes", make(40, 0, {}, 0, 0), false, 0xFF302010u, 0xFF605040u},
        {"BI_RGB, alpha kept", make(40, 0, {}, 0x80, 0), true, 0x80302010u, 0x00605040u},
        {"V4 BI_RGB, alpha kept", make(108, 0, {}, 0xFF, 0x01), true, 0xFF302010u, 0x01605040u},
        // Bit fields without an alpha mask: opaque whatever the fourth byte.
        {"bit fields, no alpha mask", make(40, 3, {0xFF0000, 0xFF00, 0xFF}, 0x80, 0x80), false, 0xFF302010u,
         0xFF605040u},
        // A declared alpha mask is honoured, even when every alpha is zero.
        {"V4 alpha mask, all transparent", make(108, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, 0, 0), true,
         0x00302010u, 0x00605040u},
        {"BI_ALPHABITFIELDS", make(40, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, 0x7F, 0), true, 0x7F302010u,
         0x00605040u},
        // Swapped masks: red in the low byte.
        {"swapped bit fields", make(56, 3, {0xFF, 0xFF00, 0xFF0000, 0}, 0, 0), false, 0xFF102030u, 0xFF405060u},
    };
    // Each case reports 32 bits whatever its header form.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBmpInfo info;
        const TBitmap32 b = DecodeBmp(c.Data, &info);
        EXPECT_EQ(info.HasAlpha, c.HasAlpha);
        EXPECT_EQ(info.BitsPerPixel, 32);
        EXPECT_EQ(b.Pixel(0, 0), c.P0);
        EXPECT_EQ(b.Pixel(1, 0), c.P1);
    }
}

TEST(BmpRead, CutThirtyTwoBitFileWithoutAlpha) {
    // 2 x 3, zero alpha bytes, cut after one and a half rows: the decoded
    // pixels are opaque, the missing ones transparent.
    TBmpLayout s;
    s.Width = 2;
    s.Height = 3;
    s.Bits = 32;
    s.Pixels = Bytes({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0});
    TBmpInfo info;
    const TBitmap32 b = DecodeBmp(MakeBmp(s), &info);
    // The cut file reports truncation, and with alpha because the unread pixels are transparent.
    EXPECT_TRUE(info.Truncated);
    EXPECT_TRUE(info.HasAlpha);
    EXPECT_EQ(b.Pixel(0, 2), 0xFF030201u);
    EXPECT_EQ(b.Pixel(1, 2), 0xFF060504u);
    EXPECT_EQ(b.Pixel(0, 1), 0xFF090807u);
    EXPECT_EQ(b.Pixel(1, 1), 0u);
    EXPECT_EQ(b.Pixel(0, 0), 0u);
    EXPECT_EQ(b.Pixel(1, 0), 0u);
}

TEST(BmpRead, BitFieldsOfAnyWidthScaleToFullRange) {
    // 10-10-10-2 and 4-4-4-4: a full field is 255, half fields round.
    TBmpLayout s;
    s.HeaderSize = 56;
    s.Width = 2;
    s.Height = 1;
    s.Bits = 32;
    s.Compression = 3;
    // 10-10-10-2 fields: 2-bit alpha on top, then red, green, blue.
    s.Masks = {0x3FF00000u, 0x000FFC00u, 0x000003FFu, 0xC0000000u};
    const uint32_t full = 0xFFFFFFFFu;
    const uint32_t mixed = (1u << 30) | (512u << 20) | (1u << 10) | 0u; // a 1/3, r 512/1023, g 1/1023, b 0
    s.Pixels = QByteArray(8, '\0');
    Put32(s.Pixels, 0, full);
    Put32(s.Pixels, 4, mixed);
    TBitmap32 b = DecodeBmp(MakeBmp(s));
    EXPECT_EQ(b.Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(b.Pixel(1, 0), Color32(128, 0, 0, 85)); // 512*255/1023 = 127.6; 255/3 = 85

    TBmpLayout t;
    t.HeaderSize = 124;
    t.Width = 1;
    t.Height = 1;
    t.Bits = 16;
    t.Compression = 3;
    t.Masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
    // 4-bit fields scale by 17: r 10 -> 170, g 9 -> 153, b 15 -> 255, a 5 -> 85.
    t.Pixels = Bytes({0x9F, 0x5A, 0, 0}); // 0x5A9F: a 5, r 10, g 9, b 15
    TBmpInfo info;
    b = DecodeBmp(MakeBmp(t), &info);
    EXPECT_EQ(b.Pixel(0, 0), Color32(170, 153, 255, 85));
    EXPECT_TRUE(info.HasAlpha);
    EXPECT_EQ(info.BitsPerPixel, 32); // 16-bit with alpha is not a 16-bit colour format
}

// ---------------------------------------------------------------- RLE

TEST(BmpRead, Rle8RunsLiteralsDeltasAndLineEnds) {
    TBmpLayout s;
    s.Width = 6;
    s.Height = 3;
    s.Bits = 8;
    s.Compression = 1;
    s.Palette = {kRed, kGreen, kBlue, kWhite};
    // End of line moves to x 0 of the row above; the delta then moves from there.
    s.Pixels = Bytes({
        3, 1,          // bottom row: three green
        0, 3, 2, 3, 0, 0, // literal blue white red, padded
        0, 0,          // end of line
        0, 2, 2, 1,    // delta: two right, one up -> row 2 (top), x 2
        2, 3,          // two white at x 2, 3
        9, 2,          // a run past the right edge is cut (x 4, 5)
        0, 1,          // end of picture
    });
    TBmpInfo info;
    const TBitmap32 b = DecodeBmp(MakeBmp(s), &info);
    // Pixels the stream never writes stay 0.
    const TColor32 t = 0; // skipped: transparent
    const std::vector<TColor32> want = {
        t, t, kWhite, kWhite, kBlue, kBlue,     // top row
        t, t, t, t, t, t,                       // middle row skipped by the delta
        kGreen, kGreen, kGreen, kBlue, kWhite, kRed,
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(b.Pixel(x, y), want[size_t(y * 6 + x)]) << x << "," << y;
    // Skipped pixels make the result carry alpha.
    EXPECT_TRUE(info.HasAlpha);
    EXPECT_FALSE(info.Truncated);
    EXPECT_EQ(info.BitsPerPixel, 8);
}

TEST(BmpRead, Rle4NibblesAndOddLiterals) {
    TBmpLayout s;
    s.Width = 5;
    s.Height = 2;
    s.Bits = 4;
    s.Compression = 2;
    s.Palette = {kRed, kGreen, kBlue, kWhite};
    // Each RLE4 run byte holds two indices used in turn; a literal count is in nibbles.
    s.Pixels = Bytes({
        5, 0x12,             // bottom: alternating green, blue
        0, 0,
        0, 3, 0x30, 0x20, // literal of 3 nibbles (2 bytes, even already): white red blue
        2, 0x11,             // two green
        0, 1,
    });
    TBmpInfo info;
    const TBitmap32 b = DecodeBmp(MakeBmp(s), &info);
    const std::vector<TColor32> want = {kWhite, kRed, kBlue, kGreen, kGreen, kGreen, kBlue, kGreen, kBlue, kGreen};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(b.Pixel(x, y), want[size_t(y * 5 + x)]) << x << "," << y;
    // Every pixel is written, so the result has no alpha.
    EXPECT_FALSE(info.HasAlpha);
    EXPECT_EQ(info.BitsPerPixel, 4);
}

TEST(BmpRead, CutRleStreamIsTruncatedNotEndless) {
    TBmpLayout s;
    s.Width = 4;
    s.Height = 4;
    s.Bits = 8;
    s.Compression = 1;
    s.Palette = {kRed};
    // A run of four index 0 fills the bottom row; the literal then asks for 200 bytes that are not
    // there.
    s.Pixels = Bytes({4, 0, 0, 0, 0, 200}); // one row, then a literal whose bytes are missing
    TBmpInfo info;
    const TBitmap32 b = DecodeBmp(MakeBmp(s), &info);
    EXPECT_TRUE(info.Truncated);
    EXPECT_TRUE(info.HasAlpha);
    EXPECT_EQ(b.Pixel(0, 3), kRed);
    // The top row was never reached and stays transparent.
    EXPECT_EQ(b.Pixel(0, 0), 0u);
}

// ---------------------------------------------------------------- refusals

TEST(BmpRead, UntrustworthyHeadersAreRefusedWithAClearMessage) {
    TBmpLayout ok;
    ok.Width = 2;
    ok.Height = 2;
    ok.Bits = 24;
    // Two rows of 24-bit pixels: 6 bytes each padded to 8.
    ok.Pixels = QByteArray(16, '\0');
    struct Case {
        const char* Name;
        QByteArray Data;
        const char* Words;
    };
    std::vector<Case> cases;
    // Copies the valid file, applies one change and records the words the error message must hold.
    auto with = [&](const char* name, auto change, const char* words) {
        QByteArray d = MakeBmp(ok);
        change(d);
        cases.push_back({name, d, words});
    };
    cases.push_back({"empty", QByteArray(), "too short"});
    cases.push_back({"not a bitmap", QByteArray("PK\x03\x04 and some more bytes here"), "\"BM\""});
    with("header cut off", [](QByteArray& d) { d.truncate(30); }, "cut off");
    with("unknown header size", [](QByteArray& d) { Put32(d, 14, 41); }, "header size");
    with("zero width", [](QByteArray& d) { Put32(d, 18, 0); }, "width");
    with("negative width", [](QByteArray& d) { Put32(d, 18, uint32_t(-5)); }, "width");
    with("zero height", [](QByteArray& d) { Put32(d, 22, 0); }, "height");
    with("two planes", [](QByteArray& d) { Put16(d, 26, 2); }, "planes");
    with("7 bits", [](QByteArray& d) { Put16(d, 28, 7); }, "bits per pixel");
    with("RLE8 on 24 bits", [](QByteArray& d) { Put32(d, 30, 1); }, "RLE8");
    with("bit fields on 24 bits", [](QByteArray& d) { Put32(d, 30, 3); }, "bit fields");
    with("embedded JPEG", [](QByteArray& d) { Put32(d, 30, 4); }, "JPEG");
    with("unknown compression", [](QByteArray& d) { Put32(d, 30, 77); }, "compression");
    // Offset 5000 lies past the file's end, offset 20 inside the headers.
    with("pixel offset past the end", [](QByteArray& d) { Put32(d, 10, 5000); }, "pixel data");
    with("pixel offset inside the header", [](QByteArray& d) { Put32(d, 10, 20); }, "pixel data");
    // 100000 x 100000 is 10^10 pixels.
    with("huge picture", [](QByteArray& d) { Put32(d, 18, 100000); Put32(d, 22, 100000); }, "too large");
    with("too wide", [](QByteArray& d) { Put32(d, 18, MaxImageSide + 1); Put32(d, 22, 1); }, "too large");
    // As an int32 this height is INT_MIN, whose negation does not fit an int32.
    with("most negative height", [](QByteArray& d) { Put32(d, 22, 0x80000000u); }, "too large");
    {
        TBmpLayout s = ok;
        s.Bits = 8;
        s.ColorsUsed = 0;
        s.Pixels = QByteArray(8, '\0');
        // The pixel offset leaves no room for a colour table.
        QByteArray d = MakeBmp(s); // no palette bytes between header and pixels
        cases.push_back({"palette missing", d, "colour table"});
    }
    {
        TBmpLayout s = ok;
        s.Bits = 8;
        s.Compression = 1;
        s.Height = -2;
        s.Palette = {kRed};
        s.Pixels = Bytes({0, 1});
        cases.push_back({"top-down RLE", MakeBmp(s), "top-down"});
    }
    {
        TBmpLayout s = ok;
        s.Bits = 32;
        s.Compression = 3;
        s.Pixels = QByteArray(16, '\0');
        QByteArray d = MakeBmp(s); // masks promised after a 40-byte header, file ends early
        // ok has no masks, so none follow the header; compression 3 expects them from byte 54, and
        // cutting at 58 leaves only four bytes there.
        d.truncate(14 + 40 + 4);
        cases.push_back({"bit masks cut off", d, "bit masks"});
    }
    // Both DecodeBmp and ReadBmpInfo must refuse each file, and the decoder's message must contain
    // the case's words.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            DecodeBmp(c.Data);
            ADD_FAILURE() << "decoded";
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Words))) << e.Message().toStdString();
        }
        EXPECT_THROW(ReadBmpInfo(c.Data), EReadError);
    }
}

TEST(BmpRead, HeaderInfoWithoutDecoding) {
    TBmpLayout s;
    s.HeaderSize = 108;
    s.Width = 3000;
    s.Height = -2000;
    s.Bits = 24;
    // Only the header is read, so four pixel bytes for 3000 x 2000 do not matter.
    s.Pixels = QByteArray(4, '\0'); // far too few pixels, but the header alone is fine
    const TBmpInfo info = ReadBmpInfo(MakeBmp(s));
    EXPECT_EQ(info.Width, 3000);
    // The negative height is reported as positive, with TopDown set.
    EXPECT_EQ(info.Height, 2000);
    EXPECT_TRUE(info.TopDown);
    EXPECT_EQ(info.BitsPerPixel, 24);
    EXPECT_TRUE(IsBmpData(MakeBmp(s)));
    EXPECT_FALSE(IsBmpData(QByteArray("B")));
}

TEST(BmpRead, EveryCutAndManyDamagedCopiesAreSafe) {
    // A small file of each family, cut at every length and damaged at random
    // bytes: each decode either raises EReadError or gives a picture of the
    // header's size (ASan watches the memory).
    std::vector<QByteArray> files;
    files.push_back(EncodeBmp(Gradient(7, 5, [](int x, int) { return x * 30; }), 32));
    files.push_back(EncodeBmp(Gradient(7, 5), 24));
    files.push_back(EncodeBmp(Gradient(7, 5), 16));
    files.push_back(EncodeBmp(Gradient(7, 5), 8));
    files.push_back(EncodeBmp(Gradient(7, 5), 4));
    files.push_back(EncodeBmp(Gradient(7, 5), 1));
    {
        TBmpLayout s;
        s.Width = 6;
        s.Height = 3;
        s.Bits = 8;
        s.Compression = 1;
        s.Palette = {kRed, kGreen, kBlue, kWhite};
        // The RLE8 stream of the earlier test; the same bytes then serve as RLE4, read as nibble
        // pairs.
        s.Pixels = Bytes({3, 1, 0, 3, 2, 3, 0, 0, 0, 0, 0, 2, 2, 1, 2, 3, 0, 1});
        files.push_back(MakeBmp(s));
        s.Bits = 4;
        s.Compression = 2;
        files.push_back(MakeBmp(s));
    }
    // A fixed seed keeps the damaged copies the same on every run.
    std::mt19937 rng(12345);
    int decoded = 0, refused = 0;
    auto attempt = [&](const QByteArray& d) {
        try {
            const TBitmap32 b = DecodeBmp(d);
            // After a decode succeeds, the header must also read, and the picture must have its
            // size.
            const TBmpInfo info = ReadBmpInfo(d);
            EXPECT_EQ(b.Width(), info.Width);
            EXPECT_EQ(b.Height(), info.Height);
            ++decoded;
        } catch (const EReadError&) {
            ++refused;
        }
    };
    for (const QByteArray& f : files) {
        // Every prefix, from empty to the whole file.
        for (int n = 0; n <= f.size(); ++n) attempt(f.left(n));
        for (int k = 0; k < 300; ++k) {
            QByteArray d = f;
            const int changes = 1 + int(rng() % 4);
            // One to four bytes at random positions get random values.
            for (int i = 0; i < changes; ++i) d[int(rng() % uint32_t(d.size()))] = char(rng());
            attempt(d);
        }
    }
    // Both outcomes must occur.
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}

// ---------------------------------------------------------------- writing

TEST(BmpWrite, ThirtyTwoBitsKeepEveryAlphaExactly) {
    const TBitmap32 src = Gradient(13, 7, [](int x, int y) { return (x * 19 + y * 7) % 256; });
    TBmpInfo info;
    // 32-bit writing keeps every pixel, alpha included.
    EXPECT_EQ(DecodeBmp(EncodeBmp(src, 32), &info), src);
    EXPECT_TRUE(info.HasAlpha);
    EXPECT_EQ(info.BitsPerPixel, 32);
    // A fully transparent layer stays transparent (its alpha mask is declared).
    const TBitmap32 clear(5, 3, 0x00123456u);
    // Colour bytes under alpha 0 survive, since the alpha mask is declared.
    EXPECT_EQ(DecodeBmp(EncodeBmp(clear, 32)), clear);
    // Unknown depths are written as 32 bits.
    EXPECT_EQ(EncodeBmp(src, 7), EncodeBmp(src, 32));
}

TEST(BmpWrite, HeadersOfEveryDepth) {
    const TBitmap32 src = Gradient(13, 7);
    struct Case {
        int Bits, HeaderSize, Compression, MaxColors;
    } cases[] = {{1, 40, 0, 2}, {4, 40, 0, 16}, {8, 40, 0, 256}, {16, 40, 0, 0}, {24, 40, 0, 0}, {32, 108, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bits);
        const QByteArray a = EncodeBmp(src, c.Bits);
        // Rows are padded to 4 bytes: 13 pixels at 4 bits are 52 bits, rounded to 8 bytes; at 24
        // bits 39 bytes become 40.
        const int stride = (13 * c.Bits + 31) / 32 * 4;
        // Colours-used field at offset 46; indexed depths must hold at least 2 and no more than
        // the depth allows.
        const uint32_t colors = Get32(a, 46);
        EXPECT_EQ(a.left(2), QByteArray("BM"));
        EXPECT_EQ(Get32(a, 2), uint32_t(a.size()));
        EXPECT_EQ(Get32(a, 14), uint32_t(c.HeaderSize));
        EXPECT_EQ(int32_t(Get32(a, 18)), 13);
        EXPECT_EQ(int32_t(Get32(a, 22)), 7); // bottom-up
        EXPECT_EQ(Get16(a, 26), 1u);
        EXPECT_EQ(Get16(a, 28), uint32_t(c.Bits));
        EXPECT_EQ(Get32(a, 30), uint32_t(c.Compression));
        EXPECT_LE(colors, uint32_t(c.MaxColors));
        if (c.MaxColors) {
            EXPECT_GE(colors, 2u);
        }
        // Palette entries take 4 bytes each; 32-bit masks sit inside the 108-byte header and add
        // nothing.
        EXPECT_EQ(Get32(a, 10), uint32_t(14 + c.HeaderSize + colors * 4));
        // The file ends right after seven padded rows.
        EXPECT_EQ(uint32_t(a.size()), Get32(a, 10) + uint32_t(stride * 7));
    }
}

TEST(BmpWrite, LosslessDepthsRoundTripExactly) {
    // 24 bits: every colour; 16 bits: colours on the 5-bit grid; indexed
    // depths: pictures with no more colours than the palette holds.
    const TBitmap32 rich = Gradient(31, 9);
    TBitmap32 on5(32, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 32; ++x) {
            // Rounds v * 255 / 31 to nearest, so 31 gives 255: values a 5-bit channel holds
            // exactly.
            auto c = [](int v) { return uint8_t((v * 255 * 2 + 31) / 62); };
            on5.SetPixel(x, y, Color32(c(x), c(31 - x), c((x + 10 * y) % 32)));
        }
    auto fewColors = [](int n) {
        TBitmap32 b(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Index i cycles through n values, so the picture has at most n colours.
                const int i = (x + y * 16) % n;
                b.SetPixel(x, y, Color32(uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * i)));
            }
        return b;
    };
    struct Case {
        const char* Name;
        TBitmap32 Src;
        int Bits;
    } cases[] = {
        {"24", rich, 24}, {"16", on5, 16}, {"8", fewColors(200), 8},
        {"4", fewColors(16), 4}, {"1", fewColors(2), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBmpInfo info;
        const TBitmap32 back = DecodeBmp(EncodeBmp(c.Src, c.Bits), &info);
        EXPECT_EQ(MaxDiff(back, c.Src), 0);
        EXPECT_EQ(info.BitsPerPixel, c.Bits);
        EXPECT_FALSE(info.HasAlpha);
    }
}

TEST(BmpWrite, ReducedDepthsStayClose) {
    // Colours off the grid or more than the palette holds: 16 bits round to
    // the nearest 5-bit step; indexed depths use palette colours only and
    // keep the average colour (dithering).
    const TBitmap32 src = Gradient(64, 48);
    // 16 bits must stay within 4 steps on each channel.
    EXPECT_LE(MaxDiff(DecodeBmp(EncodeBmp(src, 16)), src), 4);
    for (int bits : {8, 4, 1}) {
        SCOPED_TRACE(bits);
        const QByteArray a = EncodeBmp(src, bits);
        const TBitmap32 back = DecodeBmp(a);
        std::set<TColor32> used;
        double sum[3] = {0, 0, 0}, want[3] = {0, 0, 0};
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                used.insert(back.Pixel(x, y));
                for (int k = 0; k < 3; ++k) {
                    // k 0, 1, 2 pick the blue, green and red bytes.
                    sum[k] += (back.Pixel(x, y) >> (8 * k)) & 0xFF;
                    want[k] += (src.Pixel(x, y) >> (8 * k)) & 0xFF;
                }
            }
        // At most 256, 16 or 2 colours for 8, 4 or 1 bits.
        EXPECT_LE(used.size(), size_t(1) << bits);
        EXPECT_GE(used.size(), size_t(2));
        // Channel averages must stay within 6, or 40 for a 1-bit palette.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(sum[k] / (64 * 48), want[k] / (64 * 48), bits == 1 ? 40.0 : 6.0) << k;
    }
}

// Writing an empty bitmap throws EFileError, unlike the reader's EReadError.
TEST(BmpWrite, EmptyPictureIsAnError) { EXPECT_THROW(EncodeBmp(TBitmap32(), 24), EFileError); }
