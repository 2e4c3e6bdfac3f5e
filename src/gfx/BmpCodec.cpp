/*
 * Reads and writes Windows BMP files as TBitmap32 pictures. ParseHeader checks the 14-byte file
 * header and the info header, and gathers size, depth, compression, bit masks and colour table
 * into a THeader; it throws EReadError through Fail on anything it cannot use. DecodeBmp then
 * creates a bitmap filled with 0 and hands it to DecodeRle for RLE8/RLE4 or to DecodeRows for
 * everything else, so pixels that are skipped or missing stay transparent and mark the result as
 * having alpha. EncodeBmp writes bottom-up rows: indexed depths take their palette from
 * IndexPicture, 16 and 24 bits are plain RGB, and 32 bits use a 108-byte header with bit masks so
 * alpha survives.
 */
#include "gfx/BmpCodec.h"

#include "base/Errors.h"
#include "gfx/ColorQuantizer.h"
#include "gfx/ImageFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <unordered_map>

namespace varnoti {

namespace {

// Compression codes as stored in the info header; codes 4 and 5 are handled only as errors in
// ParseHeader.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitFields = 3;
constexpr uint32_t kBiAlphaBitFields = 6;

constexpr int kFileHeaderSize = 14;
// Stands in for a pixel whose colour index lies beyond the colour table.
constexpr TColor32 kOpaqueBlack = 0xFF000000u;

// Declared noreturn, so the switch cases in ParseHeader that call it need no break.
[[noreturn]] void Fail(const QString& what) { throw EReadError(QStringLiteral("Damaged BMP file: ") + what); }

// Little-endian reads; callers make sure the bytes lie inside the data.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// One channel of a bit-field pixel: where it is and how to scale it to 8 bits.
struct TChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0; // the mask shifted down; 0 when the channel is absent

    // For mask 0x7C00 the shift is 10 and Max is 31.
    explicit TChannel(uint32_t mask = 0) : Mask(mask) {
        if (mask) {
            Shift = std::countr_zero(mask);
            Max = mask >> Shift;
        }
    }
    // Scaled to 0..255 with rounding, so a full field is 255 whatever its width.
    uint32_t Get(uint32_t px) const {
        if (!Max) return 0;
        const uint64_t v = (px & Mask) >> Shift;
        // This is v * 255 / Max rounded half up; with Max 31 and v 16 it gives (8160 + 31) / 62 =
        // 132.
        return uint32_t((v * 255u * 2u + Max) / (uint64_t(Max) * 2u));
    }
};

struct THeader {
    TBmpInfo Info;
    uint32_t HeaderSize = 0;
    // Byte offset of the pixel data from the start of the file.
    uint32_t PixelOffset = 0;
    // A 12-byte header with 16-bit width and height and 3-byte colour table entries.
    bool Os2Core = false;
    uint32_t Masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    bool HasMasks = false;
    bool HasAlphaMask = false;
    std::vector<TColor32> Palette;
};

THeader ParseHeader(const QByteArray& data) {
    THeader h;
    const auto* d = reinterpret_cast<const uint8_t*>(data.constData());
    const int64_t size = data.size();
    // 26 bytes are the smallest file that holds the file header and a 12-byte core header.
    if (size < kFileHeaderSize + 12) Fail(QStringLiteral("the file is too short for a bitmap header"));
    if (d[0] != 'B' || d[1] != 'M') Fail(QStringLiteral("the file does not start with \"BM\""));
    h.PixelOffset = U32(d + 10);
    h.HeaderSize = U32(d + 14);
    const uint32_t hs = h.HeaderSize;
    // 12: OS/2 1.x core; 16 and 64: OS/2 2.x; 40, 52, 56, 108, 124: Windows.
    if (hs != 12 && hs != 16 && hs != 40 && hs != 52 && hs != 56 && hs != 64 && hs != 108 && hs != 124)
        Fail(QStringLiteral("unknown header size %1").arg(hs));
    // The whole info header must lie inside the data before any of its fields are read.
    if (kFileHeaderSize + int64_t(hs) > size) Fail(QStringLiteral("the header is cut off"));
    const uint8_t* ih = d + kFileHeaderSize;

    int64_t width = 0;
    int64_t height = 0;
    uint32_t planes = 0;
    uint32_t bits = 0;
    uint32_t compression = kBiRgb;
    uint32_t colorsUsed = 0;
    // Core header sizes are unsigned 16-bit, so such a file can never be top-down.
    if (hs == 12) {
        h.Os2Core = true;
        width = U16(ih + 4);
        height = U16(ih + 6);
        planes = U16(ih + 8);
        bits = U16(ih + 10);
    } else {
        // Signed 32-bit fields; a negative height means the rows are stored top to bottom.
        width = int32_t(U32(ih + 4));
        height = int32_t(U32(ih + 8));
        planes = U16(ih + 12);
        bits = U16(ih + 14);
        // Compression and colour count are read only when the header is long enough to hold them;
        // a 16-byte header keeps BI_RGB.
        if (hs >= 20) compression = U32(ih + 16);
        if (hs >= 36) colorsUsed = U32(ih + 32);
        // In OS/2 2.x headers codes 3 and 4 mean Huffman and RLE24, not bit fields and JPEG.
        const bool os2v2 = hs == 16 || hs == 64;
        if (os2v2 && compression == 3) Fail(QStringLiteral("Huffman-compressed OS/2 bitmaps are not supported"));
        if (os2v2 && compression == 4) Fail(QStringLiteral("RLE24-compressed OS/2 bitmaps are not supported"));
    }
    if (planes != 1) Fail(QStringLiteral("%1 colour planes (expected 1)").arg(planes));
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        Fail(QStringLiteral("%1 bits per pixel is not a bitmap depth").arg(bits));
    if (width <= 0) Fail(QStringLiteral("width %1").arg(width));
    if (height == 0) Fail(QStringLiteral("height 0"));
    h.Info.TopDown = height < 0;
    if (height < 0) height = -height;
    CheckImageSize(width, height);

    switch (compression) {
    case kBiRgb: break;
    case kBiRle8:
        if (bits != 8) Fail(QStringLiteral("RLE8 compression with %1 bits per pixel").arg(bits));
        break;
    case kBiRle4:
        if (bits != 4) Fail(QStringLiteral("RLE4 compression with %1 bits per pixel").arg(bits));
        break;
    case kBiBitFields:
    case kBiAlphaBitFields:
        if (bits != 16 && bits != 32) Fail(QStringLiteral("bit fields with %1 bits per pixel").arg(bits));
        break;
    case 4: Fail(QStringLiteral("embedded JPEG data is not supported"));
    case 5: Fail(QStringLiteral("embedded PNG data is not supported"));
    default: Fail(QStringLiteral("unknown compression %1").arg(compression));
    }
    // RLE streams are walked from the bottom row upwards, so a negative height is refused with
    // them.
    if (h.Info.TopDown && (compression == kBiRle8 || compression == kBiRle4))
        Fail(QStringLiteral("a compressed bitmap cannot be stored top-down"));

    // Bit masks: inside V2..V5 headers, or right after a 40-byte header.
    int64_t paletteStart = kFileHeaderSize + int64_t(hs);
    if (compression == kBiBitFields || compression == kBiAlphaBitFields) {
        const int count = compression == kBiAlphaBitFields ? 4 : 3;
        const uint8_t* m = nullptr;
        // V2 and later headers carry the masks at offset 40; a 40-byte header is followed by 12 or
        // 16 mask bytes, and the colour table then starts after them.
        if (hs >= 52) {
            m = ih + 40;
        } else if (hs == 40) {
            if (paletteStart + 4 * count > size) Fail(QStringLiteral("the bit masks are cut off"));
            m = d + paletteStart;
            paletteStart += 4 * count;
        } else {
            // Only headers shorter than 40 bytes reach this branch.
            Fail(QStringLiteral("bit fields in an OS/2 header"));
        }
        for (int i = 0; i < 3; ++i) h.Masks[i] = U32(m + 4 * i);
        // The alpha mask is read when the compression asks for four masks or the header is long
        // enough to hold one; otherwise it stays 0.
        if (count == 4 || hs >= 56) h.Masks[3] = U32(m + 12);
        // A 16-bit pixel has no upper half, so mask bits above bit 15 could never match.
        if (bits == 16)
            for (uint32_t& mask : h.Masks) mask &= 0xFFFFu;
        h.HasMasks = true;
        h.HasAlphaMask = h.Masks[3] != 0;
    }

    if (bits <= 8) {
        const uint32_t maxColors = 1u << bits;
        // For 4 bits, colorsUsed 0 or 300 both give 16 entries and 5 gives 5.
        uint32_t n = (colorsUsed == 0 || colorsUsed > maxColors) ? maxColors : colorsUsed;
        // Core headers store B, G, R; later headers add a fourth, unused byte.
        const int entry = h.Os2Core ? 3 : 4;
        // A palette never reaches into the pixel data (when the offset says
        // where that starts) nor past the end of the file.
        int64_t end = size;
        // The pixel offset limits the table only when it points at or past the table's start.
        if (h.PixelOffset >= paletteStart) end = std::min<int64_t>(end, h.PixelOffset);
        // Only whole entries count, so a partial last entry is dropped.
        const int64_t available = std::max<int64_t>(0, (end - paletteStart) / entry);
        n = uint32_t(std::min<int64_t>(n, available));
        if (n == 0) Fail(QStringLiteral("the colour table is missing"));
        h.Palette.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* p = d + paletteStart + int64_t(i) * entry;
            h.Palette[i] = Color32(p[2], p[1], p[0]);
        }
    }
    // The pixel data must start after the header, masks and colour table and inside the file.
    if (h.PixelOffset < paletteStart || h.PixelOffset >= size) Fail(QStringLiteral("no pixel data at offset %1").arg(h.PixelOffset));

    h.Info.Width = int(width);
    h.Info.Height = int(height);
    h.Info.FileBits = int(bits);
    h.Info.Compression = compression;
    // BitsPerPixel reports 2-bit files as 4 and 16-bit files with an alpha mask as 32; FileBits
    // keeps the stored depth.
    h.Info.BitsPerPixel = bits == 2 ? 4 : int(bits);
    if (bits == 16 && h.HasAlphaMask) h.Info.BitsPerPixel = 32;
    return h;
}

// Uncompressed rows. Rows or pixels beyond the end of the data stay 0.
void DecodeRows(const THeader& h, const QByteArray& data, TBitmap32& b, TBmpInfo& info) {
    const auto* d = reinterpret_cast<const uint8_t*>(data.constData());
    const int64_t size = data.size();
    const int w = info.Width;
    const int hgt = info.Height;
    const int bits = info.FileBits;
    // Rows are padded to 4 bytes: 3 pixels at 24 bits take 9 bytes and a stride of 12.
    const int64_t stride = (int64_t(w) * bits + 31) / 32 * 4;
    const int64_t rowBytes = (int64_t(w) * bits + 7) / 8;

    const size_t palCount = h.Palette.size();
    auto pal = [&](uint32_t i) { return i < palCount ? h.Palette[i] : kOpaqueBlack; };

    uint32_t masks[4];
    bool alphaFromByte = false; // 32-bit BI_RGB: the fourth byte is alpha by convention
    if (h.HasMasks) {
        std::copy(h.Masks, h.Masks + 4, masks);
    } else if (bits == 16) {
        // Without masks a 16-bit file is 5-5-5 with the top bit unused.
        masks[0] = 0x7C00u; masks[1] = 0x03E0u; masks[2] = 0x001Fu; masks[3] = 0;
    } else if (bits == 32) {
        masks[0] = 0x00FF0000u; masks[1] = 0x0000FF00u; masks[2] = 0x000000FFu; masks[3] = 0xFF000000u;
        alphaFromByte = true;
    } else {
        masks[0] = masks[1] = masks[2] = masks[3] = 0; // indexed and 24-bit pixels need none
    }
    const TChannel r(masks[0]), g(masks[1]), bl(masks[2]), a(masks[3]);
    // On little-endian machines the bytes B, G, R, A of these masks already form 0xAARRGGBB words,
    // so rows can be copied whole.
    const bool fast32 = std::endian::native == std::endian::little && bits == 32 && masks[0] == 0x00FF0000u && masks[1] == 0x0000FF00u && masks[2] == 0x000000FFu &&
                        (masks[3] == 0xFF000000u || masks[3] == 0);
    bool anyAlpha = false;

    for (int row = 0; row < hgt; ++row) {
        const int64_t start = int64_t(h.PixelOffset) + int64_t(row) * stride;
        // Rows starting past the end of the data are left at 0 and the picture is marked
        // truncated.
        if (start >= size) {
            info.Truncated = true;
            break;
        }
        const int64_t avail = std::min<int64_t>(rowBytes, size - start);
        if (avail < rowBytes) info.Truncated = true;
        const uint8_t* p = d + start;
        // Bottom-up files store the lowest row first, so stored row 0 becomes scanline hgt - 1.
        TColor32* out = b.ScanLine(info.TopDown ? row : hgt - 1 - row);
        // Pixels whose bytes are all present.
        const int n = int(std::min<int64_t>(w, avail * 8 / bits));
        switch (bits) {
        case 1:
        case 2:
        case 4: {
            const int perByte = 8 / bits;
            const uint32_t mask = (1u << bits) - 1;
            for (int x = 0; x < n; ++x) {
                // The leftmost pixel sits in the highest bits: at 2 bits, x = 1 uses shift 4.
                const int shift = 8 - bits * (x % perByte + 1);
                out[x] = pal((p[x / perByte] >> shift) & mask);
            }
            break;
        }
        case 8:
            for (int x = 0; x < n; ++x) out[x] = pal(p[x]);
            break;
        case 16:
            for (int x = 0; x < n; ++x) {
                const uint32_t px = U16(p + 2 * x);
                // With no alpha mask the pixel is opaque.
                const uint32_t alpha = a.Max ? a.Get(px) : 255u;
                out[x] = Color32(uint8_t(r.Get(px)), uint8_t(g.Get(px)), uint8_t(bl.Get(px)), uint8_t(alpha));
            }
            break;
        case 24:
            for (int x = 0; x < n; ++x) out[x] = Color32(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
            break;
        case 32:
            if (fast32) {
                std::memcpy(out, p, size_t(n) * 4); // little-endian BGRA is 0xAARRGGBB
                // Without an alpha mask the fourth byte is ignored; with one, the rows are scanned
                // until some pixel has a nonzero alpha.
                if (!masks[3])
                    for (int x = 0; x < n; ++x) out[x] |= 0xFF000000u;
                else
                    for (int x = 0; x < n && !anyAlpha; ++x) anyAlpha = (out[x] >> 24) != 0;
            } else {
                for (int x = 0; x < n; ++x) {
                    const uint32_t px = U32(p + 4 * x);
                    const uint32_t alpha = a.Max ? a.Get(px) : 255u;
                    anyAlpha = anyAlpha || alpha != 0;
                    out[x] = Color32(uint8_t(r.Get(px)), uint8_t(g.Get(px)), uint8_t(bl.Get(px)), uint8_t(alpha));
                }
            }
            break;
        default: break;
        }
    }

    if (alphaFromByte && !anyAlpha) {
        // The common convention: an all-zero fourth byte is padding, not alpha.
        // Rows that were never decoded stay transparent.
        const int64_t decodedRows = std::clamp<int64_t>((size - h.PixelOffset + stride - 1) / stride, 0, hgt);
        for (int row = 0; row < decodedRows; ++row) {
            const int64_t start = int64_t(h.PixelOffset) + int64_t(row) * stride;
            // Only complete 4-byte pixels inside the row and inside the data are made opaque.
            const int n = int(std::min<int64_t>(w, std::min<int64_t>(rowBytes, size - start) / 4));
            TColor32* out = b.ScanLine(info.TopDown ? row : hgt - 1 - row);
            for (int x = 0; x < n; ++x) out[x] |= 0xFF000000u;
        }
        info.HasAlpha = false;
    } else {
        // Alpha is reported for 32-bit files with real alpha bytes and for masks that include an
        // alpha field.
        info.HasAlpha = alphaFromByte || a.Max != 0;
    }
}

// RLE8 and RLE4. Pixels the stream skips (deltas, early line or picture ends,
// missing data) stay transparent; runs reaching past the right edge are cut.
void DecodeRle(const THeader& h, const QByteArray& data, TBitmap32& b, TBmpInfo& info) {
    const auto* d = reinterpret_cast<const uint8_t*>(data.constData());
    const int64_t size = data.size();
    const int w = info.Width;
    const int hgt = info.Height;
    const bool rle4 = info.Compression == kBiRle4;
    const size_t palCount = h.Palette.size();
    auto pal = [&](uint32_t i) { return i < palCount ? h.Palette[i] : kOpaqueBlack; };

    int64_t pos = h.PixelOffset;
    int x = 0;
    // Counting from the bottom matches the bottom-up order the header check guarantees for RLE.
    int y = 0; // counted from the bottom row
    int64_t written = 0;
    bool ended = false;
    // Writes one pixel if it lies inside the row and counts it, so HasAlpha can tell whether every
    // pixel was written.
    auto put = [&](uint32_t index) {
        if (x < w) {
            b.SetPixel(x, hgt - 1 - y, pal(index));
            ++written;
        }
        ++x;
        if (x > w) x = w; // further pixels of the run fall off the edge
    };
    while (!ended && y < hgt) {
        // A pair of bytes is needed for every command; a cut-off stream ends the loop.
        if (pos + 2 > size) break;
        const uint32_t count = d[pos];
        const uint32_t value = d[pos + 1];
        pos += 2;
        if (count > 0) {
            // An encoded run repeats value; in RLE4 the two nibbles alternate, so count 5 with
            // 0x12 gives 1, 2, 1, 2, 1.
            for (uint32_t i = 0; i < count && x < w; ++i) put(rle4 ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of picture
            ended = true;
            break;
        // A delta moves right by the first byte and up by the second; x is clamped to the width
        // and a y reaching the height ends the loop.
        case 2: { // delta
            if (pos + 2 > size) {
                // A delta without its two bytes moves pos to the end, which stops the loop on the
                // next pass.
                pos = size;
                break;
            }
            x = std::min(w, x + d[pos]);
            y += d[pos + 1];
            pos += 2;
            break;
        }
        default: { // a literal run of `value` pixels, padded to a 16-bit boundary
            // In RLE4 two pixels share a byte, so 5 literal pixels take 3 bytes.
            const int64_t bytes = rle4 ? (value + 1) / 2 : value;
            for (uint32_t i = 0; i < value; ++i) {
                const int64_t at = pos + (rle4 ? i / 2 : i);
                if (at >= size) break;
                if (x >= w) break;
                put(rle4 ? ((i & 1) ? (d[at] & 0x0F) : (d[at] >> 4)) : d[at]);
            }
            // Literal data is padded to an even byte count: 3 bytes advance pos by 4.
            pos += bytes + (bytes & 1);
            break;
        }
        }
    }
    // A stream that ends without the end-of-picture code before the top row is marked truncated.
    if (!ended && y < hgt) info.Truncated = true;
    // Any pixel the stream never wrote stays transparent, so the picture then has alpha.
    info.HasAlpha = written < int64_t(w) * hgt;
}

void PutU16(QByteArray& a, int at, uint32_t v) {
    a[at] = char(v & 0xFF);
    a[at + 1] = char((v >> 8) & 0xFF);
}
void PutU32(QByteArray& a, int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) a[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The picture's distinct colours when there are at most maxColors of them,
// else a quantised palette; with the pixel indexes.
void IndexPicture(const TBitmap32& bmp, int maxColors, std::vector<TColor32>& palette, std::vector<uint8_t>& indexes) {
    // At most maxColors entries, so every index fits the chosen depth.
    TQuantizeOptions o;
    o.MaxColors = maxColors;
    palette = BuildPalette(bmp, o);
    // An empty result still gets one black entry so the file has a colour table.
    if (palette.empty()) palette.push_back(0xFF000000u);
    indexes = MapToPalette(bmp, palette, true);
}

} // namespace

// Looks only at the two-byte signature; ParseHeader does the real checks.
bool IsBmpData(const QByteArray& Data) { return Data.size() >= 2 && Data[0] == 'B' && Data[1] == 'M'; }

// Parses the headers only; damaged headers throw as in DecodeBmp.
TBmpInfo ReadBmpInfo(const QByteArray& Data) { return ParseHeader(Data).Info; }

TBitmap32 DecodeBmp(const QByteArray& Data, TBmpInfo* Info) {
    const THeader h = ParseHeader(Data);
    TBmpInfo info = h.Info;
    // The bitmap starts all 0, which is what the decoders leave in skipped or missing pixels.
    TBitmap32 b(info.Width, info.Height, 0);
    if (info.Compression == kBiRle8 || info.Compression == kBiRle4)
        DecodeRle(h, Data, b, info);
    else
        DecodeRows(h, Data, b, info);
    // Missing pixels remain transparent, so a truncated picture always reports alpha.
    if (info.Truncated) info.HasAlpha = true;
    if (Info) *Info = info;
    return b;
}

QByteArray EncodeBmp(const TBitmap32& Bitmap, int Bits) {
    if (Bitmap.Empty()) throw EFileError(QStringLiteral("An empty picture cannot be written as BMP"));
    // Any other depth, 2 and 32 included, is written as 32 bits.
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 16 && Bits != 24) Bits = 32;
    const int w = Bitmap.Width();
    const int h = Bitmap.Height();
    const int64_t stride = (int64_t(w) * Bits + 31) / 32 * 4;
    // 32-bit files get the 108-byte header so the alpha mask and colour space fit into it.
    const int headerSize = Bits == 32 ? 108 : 40;

    std::vector<TColor32> palette;
    std::vector<uint8_t> indexes;
    if (Bits <= 8) IndexPicture(Bitmap, 1 << Bits, palette, indexes);

    const int64_t offset = kFileHeaderSize + headerSize + int64_t(palette.size()) * 4;
    const int64_t total = offset + stride * h;
    // The file size must fit the 32-bit size field and a QByteArray's int size.
    if (total > 0x7FFFFFFF) throw EFileError(QStringLiteral("The picture is too large for a BMP file"));
    // Zero-filled, so row padding stays 0 and indexed pixels can be ORed in.
    QByteArray a(int(total), '\0');

    a[0] = 'B';
    a[1] = 'M';
    PutU32(a, 2, uint32_t(total));
    PutU32(a, 10, uint32_t(offset));
    const int ih = kFileHeaderSize;
    PutU32(a, ih, uint32_t(headerSize));
    PutU32(a, ih + 4, uint32_t(w));
    // A positive height means bottom-up rows.
    PutU32(a, ih + 8, uint32_t(h)); // bottom-up, the form every reader knows
    PutU16(a, ih + 12, 1);
    PutU16(a, ih + 14, uint32_t(Bits));
    // BI_BITFIELDS with the masks at offsets 40 to 52 tells readers that the fourth byte is alpha.
    PutU32(a, ih + 16, Bits == 32 ? kBiBitFields : kBiRgb);
    PutU32(a, ih + 20, uint32_t(stride * h));
    // 3780 pixels per metre is 96 / 0.0254, rounded.
    PutU32(a, ih + 24, 3780); // 96 dpi
    PutU32(a, ih + 28, 3780);
    // The colour count is the real palette size, which may be fewer than 1 << Bits.
    PutU32(a, ih + 32, uint32_t(palette.size()));
    if (Bits == 32) {
        PutU32(a, ih + 40, 0x00FF0000u);
        PutU32(a, ih + 44, 0x0000FF00u);
        PutU32(a, ih + 48, 0x000000FFu);
        PutU32(a, ih + 52, 0xFF000000u);
        PutU32(a, ih + 56, 0x73524742u); // 'sRGB'
    }
    // Entries are stored B, G, R; the fourth byte stays 0.
    for (size_t i = 0; i < palette.size(); ++i) {
        const int at = int(kFileHeaderSize + headerSize + int64_t(i) * 4);
        a[at] = char(BlueComponent(palette[i]));
        a[at + 1] = char(GreenComponent(palette[i]));
        a[at + 2] = char(RedComponent(palette[i]));
    }

    auto* base = reinterpret_cast<uint8_t*>(a.data()) + offset;
    for (int y = 0; y < h; ++y) {
        // Bitmap row y goes to stored row h - 1 - y.
        uint8_t* p = base + int64_t(h - 1 - y) * stride;
        const TColor32* src = Bitmap.ScanLine(y);
        switch (Bits) {
        case 1:
        case 4:
        case 8: {
            const uint8_t* idx = indexes.data() + int64_t(y) * w;
            const int perByte = 8 / Bits;
            // Packed from the high bits: at 4 bits x = 0 uses shift 4 and x = 1 uses shift 0.
            for (int x = 0; x < w; ++x) p[x / perByte] |= uint8_t(idx[x] << (8 - Bits * (x % perByte + 1)));
            break;
        }
        case 16:
            for (int x = 0; x < w; ++x) {
                // 8 bits to 5, rounded: 255 gives 31, 128 gives 16.
                auto to5 = [](uint32_t v) { return (v * 31 + 127) / 255; };
                const TColor32 c = src[x];
                // 5-5-5 with the top bit 0, the layout DecodeRows assumes for 16-bit files without
                // masks.
                const uint32_t v = (to5(RedComponent(c)) << 10) | (to5(GreenComponent(c)) << 5) | to5(BlueComponent(c));
                p[2 * x] = uint8_t(v);
                p[2 * x + 1] = uint8_t(v >> 8);
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x) {
                p[3 * x] = BlueComponent(src[x]);
                p[3 * x + 1] = GreenComponent(src[x]);
                p[3 * x + 2] = RedComponent(src[x]);
            }
            break;
        default:
            // 32 bits in B, G, R, A byte order, matching the masks written into the header.
            for (int x = 0; x < w; ++x) {
                p[4 * x] = BlueComponent(src[x]);
                p[4 * x + 1] = GreenComponent(src[x]);
                p[4 * x + 2] = RedComponent(src[x]);
                p[4 * x + 3] = AlphaComponent(src[x]);
            }
            break;
        }
    }
    return a;
}

} // namespace varnoti
