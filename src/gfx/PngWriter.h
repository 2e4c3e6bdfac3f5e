#pragma once
// Our own PNG encoder: 8-bit RGB or RGBA, per-row adaptive filtering (the
// filter whose output has the smallest sum of absolute signed bytes) and the
// image data deflated in parallel. The picture is cut into chunks of whole
// rows; each chunk is filtered and deflated on its own thread, primed with
// the previous 32 KiB of filtered data as dictionary and closed with a sync
// flush (the last with finish), so the pieces join into one valid zlib stream
// whose checksum is combined from the chunks' checksums.

#include "gfx/Bitmap32.h"

#include <QByteArray>

#include <cstddef>

namespace varnoti {

// The zlib level our PNG files are written at (the level the platform's PNG
// writer used before; it keeps sizes comparable with common tools).
constexpr int PngCompressionLevel = 6;

struct TPngWriteOptions {
    // RGBA (colour type 6) with the pixels' alpha; otherwise RGB (colour
    // type 2) and the alpha is dropped.
    bool Alpha = false;
    // When set (and Alpha is false), each pixel is first merged onto this
    // opaque colour, as a picture flattened onto its canvas.
    bool MergeOntoBackground = false;
    TColor32 Background = 0xFFFFFFFFu;
    int Level = PngCompressionLevel;
    // Filtered bytes per chunk (at least one row each).
    size_t ChunkBytes = size_t(1) << 20;
    // Worker threads; 0 picks the machine's cores (at most 8).
    int Threads = 0;
};

// The whole PNG file of Bitmap. Raises EFileError for an empty bitmap or
// when compression fails.
QByteArray EncodePng(const TBitmap32& Bitmap, const TPngWriteOptions& Options = {});

} // namespace varnoti
