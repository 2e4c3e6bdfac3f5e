/*
 * Encodes a 32-bit picture as a single-frame GIF in memory through giflib. EncodeGif quantises to
 * at most 256 colours, reserving an index for transparency when any pixel is below
 * GifAlphaThreshold. It builds a power-of-two colour map and writes header, optional control
 * extension and rows through TGifWriter, whose callback appends to a QByteArray.
 */
#include "gfx/GifCodec.h"

#include "base/Errors.h"
#include "gfx/ColorQuantizer.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace varnoti {

namespace {

int WriteToArray(GifFileType* gif, const GifByteType* bytes, int len) {
    // UserData is the QByteArray given to EGifOpen; returning len reports every byte written.
    auto* out = static_cast<QByteArray*>(gif->UserData);
    out->append(reinterpret_cast<const char*>(bytes), len);
    return len;
}

[[noreturn]] void Fail(int code) {
    const char* text = GifErrorString(code);
    throw EFileError(QStringLiteral("GIF encoding failed: %1").arg(QString::fromLatin1(text ? text : "unknown error")));
}

// Closes the encoder on every path; an explicit Close reports its error.
struct TGifWriter {
    GifFileType* Gif = nullptr;
    explicit TGifWriter(QByteArray* out) {
        int err = 0;
        Gif = EGifOpen(out, WriteToArray, &err);
        if (!Gif) Fail(err);
    }
    // Still set only when Close did not run, as after an exception; the close error is then
    // ignored.
    ~TGifWriter() {
        if (Gif) EGifCloseFile(Gif, nullptr);
    }
    void Close() {
        int err = 0;
        // Cleared first so the destructor cannot close the handle again when Fail throws.
        GifFileType* g = Gif;
        Gif = nullptr;
        if (EGifCloseFile(g, &err) != GIF_OK) Fail(err);
    }
    void Check(int result) {
        if (result != GIF_OK) Fail(Gif->Error);
    }
};

struct TMapDeleter {
    void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};

} // namespace

QByteArray EncodeGif(const TBitmap32& Bitmap) {
    if (Bitmap.Empty()) throw EFileError(QStringLiteral("An empty picture cannot be written as GIF"));
    const int w = Bitmap.Width();
    const int h = Bitmap.Height();
    // GIF stores width and height in 16 bits.
    if (w > 65535 || h > 65535)
        throw EFileError(QStringLiteral("A GIF picture can be at most 65535 pixels wide and high (%1 x %2)").arg(w).arg(h));

    const size_t n = size_t(w) * size_t(h);
    const TColor32* px = Bitmap.Bits();
    const bool transparent = std::any_of(px, px + n, [](TColor32 c) { return AlphaComponent(c) < GifAlphaThreshold; });

    TQuantizeOptions o;
    o.AlphaThreshold = GifAlphaThreshold;
    // A transparent picture keeps one index free for transparency, so no
    // visible colour is ever turned transparent.
    o.MaxColors = transparent ? 255 : 256;
    std::vector<TColor32> palette = BuildPalette(Bitmap, o);
    // An all-transparent picture yields no colours, so one entry keeps the map non-empty.
    if (palette.empty()) palette.push_back(0xFFFFFFFFu); // every pixel transparent
    int transparentIndex = -1;
    if (transparent) {
        // Appended after at most 255 visible colours, so it stays a valid byte index.
        transparentIndex = int(palette.size());
        palette.push_back(0xFFFFFFFFu); // white, as other programs show it
    }
    const std::vector<uint8_t> indexes =
        MapToPalette(Bitmap, palette, true, GifAlphaThreshold, uint8_t(std::max(transparentIndex, 0)));

    // Smallest power of two, at least 2, holding the palette: 5 colours give bits 3 and an 8-entry
    // map padded with opaque black.
    int bits = 1;
    while ((1 << bits) < int(palette.size())) ++bits;
    std::unique_ptr<ColorMapObject, TMapDeleter> map(GifMakeMapObject(1 << bits, nullptr));
    if (!map) throw EFileError(QStringLiteral("GIF encoding failed: out of memory"));
    for (int i = 0; i < (1 << bits); ++i) {
        const TColor32 c = i < int(palette.size()) ? palette[size_t(i)] : 0xFF000000u;
        map->Colors[i].Red = RedComponent(c);
        map->Colors[i].Green = GreenComponent(c);
        map->Colors[i].Blue = BlueComponent(c);
    }

    QByteArray out;
    TGifWriter writer(&out);
    EGifSetGifVersion(writer.Gif, true);
    writer.Check(EGifPutScreenDesc(writer.Gif, w, h, bits, 0, map.get()));
    if (transparentIndex >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.UserInputFlag = false;
        gcb.DelayTime = 0;
        gcb.TransparentColor = transparentIndex;
        GifByteType ext[4];
        const size_t len = EGifGCBToExtension(&gcb, ext);
        writer.Check(EGifPutExtension(writer.Gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext));
    }
    // One non-interlaced image covering the screen, using the global map.
    writer.Check(EGifPutImageDesc(writer.Gif, 0, 0, w, h, false, nullptr));
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        std::copy(indexes.begin() + std::ptrdiff_t(size_t(y) * size_t(w)),
                  indexes.begin() + std::ptrdiff_t(size_t(y + 1) * size_t(w)), line.begin());
        writer.Check(EGifPutLine(writer.Gif, line.data(), w));
    }
    // Closing explicitly turns a close failure into an exception before the bytes are returned.
    writer.Close();
    return out;
}

} // namespace varnoti
