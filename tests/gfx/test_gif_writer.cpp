// The colour quantiser and the GIF writer: palettes, dithering, the
// transparent index, read back with giflib's decoder.
#include "gfx/ColorQuantizer.h"
#include "gfx/GifCodec.h"

#include "base/Errors.h"

#include "support_pixels.h"
#include "test_image_support.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <set>

using namespace varnoti;
using namespace varnoti::testing;

namespace {

// ---- a decoded GIF, through giflib's reader

struct TGifRead {
    int Width = 0, Height = 0;
    std::vector<TColor32> Palette; // the global colour map
    int Transparent = -1;          // the GCB's transparent index
    bool HasGcb = false;
    std::vector<uint8_t> Indexes;
    QByteArray Version;
};

struct TMemory {
    const QByteArray* Data;
    int Pos = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* buf, int len) {
    auto* m = static_cast<TMemory*>(gif->UserData);
    const int n = std::min(len, int(m->Data->size()) - m->Pos);
    std::memcpy(buf, m->Data->constData() + m->Pos, size_t(std::max(n, 0)));
    m->Pos += std::max(n, 0);
    return std::max(n, 0);
}

bool ReadGif(const QByteArray& data, TGifRead& out) {
    TMemory mem{&data};
    int err = 0;
    GifFileType* gif = DGifOpen(&mem, ReadMemory, &err);
    if (!gif) return false;
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> guard(gif, [](GifFileType* g) { DGifCloseFile(g, nullptr); });
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount != 1 || !gif->SColorMap) return false;
    out.Width = gif->SWidth;
    out.Height = gif->SHeight;
    out.Version = data.left(6);
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
        const GifColorType c = gif->SColorMap->Colors[i];
        out.Palette.push_back(Color32(c.Red, c.Green, c.Blue));
    }
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) {
        out.HasGcb = true;
        out.Transparent = gcb.TransparentColor;
    }
    const SavedImage& img = gif->SavedImages[0];
    out.Indexes.assign(img.RasterBits, img.RasterBits + size_t(img.ImageDesc.Width) * size_t(img.ImageDesc.Height));
    return true;
}

// A picture with n distinct opaque colours.
TBitmap32 ManyColors(int w, int h, int n) {
    TBitmap32 b(w, h);
    for (int i = 0; i < w * h; ++i) {
        const int k = i % n;
        b.Bits()[i] = Color32(uint8_t(k * 7), uint8_t(k * 13 % 256), uint8_t(k * 31 % 256));
    }
    return b;
}

} // namespace

// ---------------------------------------------------------------- quantiser

TEST(ColorQuantizer, FewColorsGiveTheExactPaletteInFirstSeenOrder) {
    TBitmap32 b(4, 2);
    const TColor32 px[] = {0xFF0000FFu, 0xFF00FF00u, 0xFF0000FFu, 0x80FF0000u,
                           0x10FFFF00u, 0xFF00FF00u, 0x00000000u, 0xFF0000FFu};
    std::copy(std::begin(px), std::end(px), b.Bits());
    TQuantizeOptions o;
    // Every pixel counts; alpha is not part of a palette colour.
    EXPECT_EQ(BuildPalette(b, o), (std::vector<TColor32>{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFF00u, 0xFF000000u}));
    // Pixels below the alpha threshold take no part.
    o.AlphaThreshold = 32;
    EXPECT_EQ(BuildPalette(b, o), (std::vector<TColor32>{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u}));
    // Nothing counted: an empty palette.
    o.AlphaThreshold = 256;
    EXPECT_TRUE(BuildPalette(b, o).empty());
    EXPECT_TRUE(BuildPalette(TBitmap32(), TQuantizeOptions{}).empty());
}

TEST(ColorQuantizer, MedianCutFindsTheClusters) {
    // Four colour clusters with small noise, reduced to four colours: each
    // palette entry lies near one cluster centre.
    const TColor32 centres[] = {Color32(200, 30, 30), Color32(30, 200, 30), Color32(30, 30, 200), Color32(220, 220, 220)};
    TBitmap32 b(64, 64);
    uint32_t seed = 7;
    for (int i = 0; i < 64 * 64; ++i) {
        seed = seed * 1103515245u + 12345u;
        const TColor32 c = centres[(i / 64 / 16)];
        auto jitter = [&](int v, int shift) { return uint8_t(std::clamp(v + int((seed >> shift) % 17) - 8, 0, 255)); };
        b.Bits()[i] = Color32(jitter(RedComponent(c), 8), jitter(GreenComponent(c), 13), jitter(BlueComponent(c), 18));
    }
    TQuantizeOptions o;
    o.MaxColors = 4;
    const std::vector<TColor32> pal = BuildPalette(b, o);
    ASSERT_EQ(pal.size(), 4u);
    for (TColor32 c : centres) {
        int best = 1000;
        for (TColor32 p : pal) best = std::min(best, ChannelDiff(p | 0xFF000000u, c));
        EXPECT_LE(best, 4) << std::hex << c;
    }
    // Full-size palettes of a rich picture: at most 256 distinct, opaque entries.
    o.MaxColors = 256;
    const std::vector<TColor32> full = BuildPalette(Gradient(128, 128), o);
    EXPECT_LE(full.size(), 256u);
    EXPECT_GE(full.size(), 200u);
    for (TColor32 p : full) EXPECT_EQ(AlphaComponent(p), 255);
    EXPECT_EQ(std::set<TColor32>(full.begin(), full.end()).size(), full.size());
}

TEST(ColorQuantizer, MappingDitheringAndSkippedPixels) {
    const std::vector<TColor32> bw = {0xFF000000u, 0xFFFFFFFFu};
    // Mid grey without dithering: all one side; with dithering: about half white.
    const TBitmap32 grey(32, 32, Color32(128, 128, 128));
    const std::vector<uint8_t> plain = MapToPalette(grey, bw, false);
    EXPECT_TRUE(std::all_of(plain.begin(), plain.end(), [&](uint8_t i) { return i == plain[0]; }));
    const std::vector<uint8_t> dithered = MapToPalette(grey, bw, true);
    const long whites = std::count(dithered.begin(), dithered.end(), uint8_t(1));
    EXPECT_NEAR(double(whites) / (32 * 32), 128.0 / 255.0, 0.03);
    // Exact colours map to themselves, dithered or not.
    const TBitmap32 few = ManyColors(10, 10, 5);
    TQuantizeOptions o;
    const std::vector<TColor32> pal = BuildPalette(few, o);
    for (bool dither : {false, true}) {
        const std::vector<uint8_t> idx = MapToPalette(few, pal, dither);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(pal[idx[size_t(i)]], few.Bits()[i]) << i;
    }
    // Transparent pixels take the skip index and spread no error.
    TBitmap32 holes(4, 1, Color32(128, 128, 128));
    holes.SetPixel(1, 0, 0x10FFFFFFu);
    const std::vector<uint8_t> h = MapToPalette(holes, {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u}, true, 32, 7);
    EXPECT_EQ(h, (std::vector<uint8_t>{2, 7, 2, 2}));
    EXPECT_THROW(MapToPalette(holes, {}, true), EListError);
}

TEST(ColorQuantizer, NearestIndexTakesTheLowestOnTies) {
    const std::vector<TColor32> pal = {0xFF000000u, 0xFF202020u, 0xFF000000u, 0xFF404040u};
    EXPECT_EQ(NearestPaletteIndex(pal, 0xFF000000u), 0);
    EXPECT_EQ(NearestPaletteIndex(pal, 0xFF101010u), 0); // equally far from 0 and 1
    EXPECT_EQ(NearestPaletteIndex(pal, 0xFF111111u), 1);
    EXPECT_EQ(NearestPaletteIndex(pal, 0x00FFFFFFu), 3); // alpha plays no part
    EXPECT_THROW(NearestPaletteIndex({}, 0), EListError);
}

// ---------------------------------------------------------------- GIF

TEST(GifWriter, OpaquePictureHasNoTransparency) {
    const TBitmap32 src = Gradient(40, 30, [](int x, int) { return 32 + x; });
    TGifRead g;
    ASSERT_TRUE(ReadGif(EncodeGif(src), g));
    EXPECT_EQ(g.Version, QByteArray("GIF89a"));
    EXPECT_EQ(g.Width, 40);
    EXPECT_EQ(g.Height, 30);
    EXPECT_EQ(g.Palette.size(), 256u);
    EXPECT_FALSE(g.HasGcb && g.Transparent >= 0);
    ASSERT_EQ(g.Indexes.size(), size_t(40 * 30));
}

TEST(GifWriter, TransparentPixelsTakeAFreeWhiteIndex) {
    // More than 256 visible colours and a transparent band: the visible
    // colours share 255 entries, the free one is transparent and white.
    TBitmap32 src = Gradient(64, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            if (y < 4) src.SetPixel(x, y, SetAlpha(src.Pixel(x, y), uint8_t(x < 32 ? 31 : 32)));
    TGifRead g;
    ASSERT_TRUE(ReadGif(EncodeGif(src), g));
    ASSERT_TRUE(g.HasGcb);
    ASSERT_EQ(g.Palette.size(), 256u);
    ASSERT_EQ(g.Transparent, 255);
    EXPECT_EQ(g.Palette[255], 0xFFFFFFFFu);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool clear = y < 4 && x < 32; // alpha 31 is below the threshold, 32 is not
            ASSERT_EQ(g.Indexes[size_t(y * 64 + x)] == 255, clear) << x << "," << y;
        }
}

TEST(GifWriter, SmallPalettesAndExactColours) {
    // Three colours and a hole: a 4-entry map, colours exact, index 3 transparent.
    TBitmap32 src(3, 2);
    const TColor32 px[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x00000000u, 0xFFFF0000u, 0xFF00FF00u};
    std::copy(std::begin(px), std::end(px), src.Bits());
    TGifRead g;
    ASSERT_TRUE(ReadGif(EncodeGif(src), g));
    ASSERT_EQ(g.Palette.size(), 4u);
    EXPECT_EQ(g.Transparent, 3);
    EXPECT_EQ(g.Palette[3], 0xFFFFFFFFu);
    for (int i = 0; i < 6; ++i) {
        if (i == 3) {
            EXPECT_EQ(g.Indexes[size_t(i)], 3);
        } else {
            EXPECT_EQ(g.Palette[g.Indexes[size_t(i)]], px[i]) << i;
        }
    }
    // One colour, no transparency: the smallest map giflib accepts (2 entries).
    ASSERT_TRUE(ReadGif(EncodeGif(TBitmap32(5, 5, 0xFF123456u)), (g = TGifRead{})));
    EXPECT_EQ(g.Palette.size(), 2u);
    EXPECT_EQ(g.Palette[0], 0xFF123456u);
    EXPECT_EQ(std::count(g.Indexes.begin(), g.Indexes.end(), uint8_t(0)), 25);
    // Wholly transparent.
    ASSERT_TRUE(ReadGif(EncodeGif(TBitmap32(5, 5, 0x00000000u)), (g = TGifRead{})));
    ASSERT_GE(g.Transparent, 0);
    EXPECT_EQ(std::count(g.Indexes.begin(), g.Indexes.end(), uint8_t(g.Transparent)), 25);
}

TEST(GifWriter, RefusesWhatGifCannotHold) {
    EXPECT_THROW(EncodeGif(TBitmap32()), EFileError);
    EXPECT_THROW(EncodeGif(TBitmap32(65536, 1, 0xFF000000u)), EFileError);
    EXPECT_NO_THROW(EncodeGif(TBitmap32(65535, 1, 0xFF000000u)));
}
