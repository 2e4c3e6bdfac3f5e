#pragma once
// Our own Windows bitmap reader and writer. Qt's BMP handler forces 32-bit
// alpha to opaque and cannot write 16- or 32-bit files, and project files
// keep their layers as 32-bit BMP streams whose alpha must survive.

#include "gfx/Bitmap32.h"

#include <QByteArray>

namespace varnoti {

// What the reader found besides the pixels.
struct TBmpInfo {
    int Width = 0;
    int Height = 0;
    // The depth the file states, as the editor reports it: 1, 4 (also for
    // 2-bit files), 8, 16, 24 or 32 (also for 16-bit files with an alpha mask).
    int BitsPerPixel = 0;
    // The file's own bits per pixel (1, 2, 4, 8, 16, 24 or 32).
    int FileBits = 0;
    // The pixels carry meaningful alpha: an alpha mask or a 32-bit alpha byte
    // that is not zero everywhere, or pixels the file leaves undefined
    // (skipped by RLE deltas or missing at the end), which stay transparent.
    bool HasAlpha = false;
    // The pixel data ended before the picture was complete.
    bool Truncated = false;
    bool TopDown = false;
    uint32_t Compression = 0;
};

// True when the bytes start like a Windows bitmap ("BM").
bool IsBmpData(const QByteArray& Data);

// Reads the headers only (size, depth, compression) and checks them against
// the file and the editor's picture limit. Raises EReadError with a clear
// message for anything it cannot decode.
TBmpInfo ReadBmpInfo(const QByteArray& Data);

// Decodes a whole file: 1/2/4/8/16/24/32 bits, RLE4/RLE8, bit fields (also
// with alpha), OS/2 core and 2.x headers, V4/V5 headers, top-down rows.
// Palette indexes beyond the palette give opaque black. A 32-bit file without
// an alpha mask whose alpha bytes are all zero is opaque; a declared alpha
// mask is always honoured. Truncated pixel data is decoded as far as it goes
// (the rest stays transparent, Info->Truncated is set). Raises EReadError for
// headers it cannot trust.
TBitmap32 DecodeBmp(const QByteArray& Data, TBmpInfo* Info = nullptr);

// Encodes Bitmap as a BMP file of Bits per pixel:
//  1, 4, 8 — indexed: the picture's own colours when they fit, otherwise a
//            palette from the colour quantiser with Floyd–Steinberg dithering;
//  16      — 5-5-5 RGB; 24 — RGB (both opaque, alpha dropped);
//  32      — BGRA with a V4 header declaring the alpha mask, so the alpha
//            comes back exactly, fully transparent pixels included.
// Any other Bits value is treated as 32. An empty bitmap raises EFileError.
QByteArray EncodeBmp(const TBitmap32& Bitmap, int Bits);

} // namespace varnoti
