/*
 * Turns a TBitmap32 into a complete PNG file in memory: signature, IHDR, one IDAT per chunk of
 * whole rows, then IEND. EncodePng splits the rows into chunks. Worker threads and the calling
 * thread pull chunk indexes from a shared atomic counter. Each job converts its rows with
 * RowSamples, filters them with FilterRow and compresses them with DeflatePart, storing the bytes
 * and their Adler-32 and CRC-32 in its TChunk. Only after every thread has joined are those
 * checksums merged and the chunks written in row order, so the pieces read as one zlib stream.
 */
#include "gfx/PngWriter.h"

#include "base/Errors.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include <zlib.h>

namespace varnoti {

namespace {

// Deflate's 32 KiB window: back-references cannot reach farther, so this many preceding filtered
// bytes are enough as a chunk's dictionary.
constexpr size_t kWindow = 32768;

// Rows [FirstRow, EndRow) of one job and its results. Exactly one worker writes each chunk, and
// the main thread reads it only after join.
struct TChunk {
    int FirstRow = 0;
    int EndRow = 0;
    QByteArray Deflated;
    // Adler-32 of the chunk's own filtered bytes, not its dictionary; 1 is the Adler-32 of no
    // data.
    uLong Adler = 1;
    // Length of those filtered bytes, which adler32_combine needs as the length of the second
    // part.
    size_t RawSize = 0;
    uLong Crc = 0; // of Deflated alone
};

// One picture row as PNG samples (R, G, B[, A]).
void RowSamples(const TBitmap32& Bitmap, int Y, const TPngWriteOptions& O, uint8_t* Out,
                std::vector<TColor32>& Merged) {
    const int w = Bitmap.Width();
    const TColor32* src = Bitmap.ScanLine(Y);
    // With alpha the pixel is unpacked as stored (bits 16-23 red, 8-15 green, 0-7 blue, 24-31
    // alpha), and background merging is skipped.
    if (O.Alpha) {
        for (int x = 0; x < w; ++x) {
            const TColor32 c = src[x];
            Out[0] = uint8_t(c >> 16);
            Out[1] = uint8_t(c >> 8);
            Out[2] = uint8_t(c);
            Out[3] = uint8_t(c >> 24);
            Out += 4;
        }
        return;
    }
    // Merged is scratch owned by the caller, so one buffer serves every row. It starts as the
    // opaque background, the source row is combined onto it with CombineRow, and the result
    // replaces src.
    if (O.MergeOntoBackground) {
        Merged.assign(size_t(w), O.Background | 0xFF000000u);
        TBitmap32::CombineRow(src, Merged.data(), w, dmBlend, cmMerge, 255, 0, nullptr);
        src = Merged.data();
    }
    // Plain RGB path: the alpha byte is dropped.
    for (int x = 0; x < w; ++x) {
        const TColor32 c = src[x];
        Out[0] = uint8_t(c >> 16);
        Out[1] = uint8_t(c >> 8);
        Out[2] = uint8_t(c);
        Out += 3;
    }
}

// Magnitude of a byte read as signed two's complement: 250 (that is -6) gives 6, and 128 gives
// 128. This is the per-byte cost used to choose a filter.
inline uint32_t Abs8(uint8_t v) { return v < 128 ? v : 256u - v; }

// PNG Paeth predictor with a = left, b = above, c = upper-left. pa, pb and pc are the distances of
// a+b-c from a, b and c, and ties go to a, then b.
inline uint8_t Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return pb <= pc ? uint8_t(b) : uint8_t(c);
}

// Writes the filter byte and the filtered row to Out (N + 1 bytes), choosing
// the filter with the smallest sum of absolute signed output bytes.
void FilterRow(const uint8_t* Cur, const uint8_t* Prev, size_t N, size_t Bpp, uint8_t* Out) {
    // One pass sums the cost of all five PNG filters (None, Sub, Up, Average, Paeth). Bytes left
    // of the row start count as 0, as the format requires.
    uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    for (size_t i = 0; i < N; ++i) {
        const int a = i >= Bpp ? Cur[i - Bpp] : 0;
        const int b = Prev[i];
        const int c = i >= Bpp ? Prev[i - Bpp] : 0;
        const uint8_t r = Cur[i];
        s0 += Abs8(r);
        s1 += Abs8(uint8_t(r - a));
        s2 += Abs8(uint8_t(r - b));
        s3 += Abs8(uint8_t(r - ((a + b) >> 1)));
        s4 += Abs8(uint8_t(r - Paeth(a, b, c)));
    }
    int best = 0;
    uint64_t bestSum = s0;
    const uint64_t sums[5] = {s0, s1, s2, s3, s4};
    // Strict less-than keeps the lowest-numbered filter on ties. The choice is therefore fixed for
    // a given Cur and Prev, which the chunk dictionaries rely on.
    for (int f = 1; f < 5; ++f)
        if (sums[f] < bestSum) {
            best = f;
            bestSum = sums[f];
        }
    Out[0] = uint8_t(best);
    uint8_t* o = Out + 1;
    // Only the winning filter's output is computed; the case numbers are the PNG filter type bytes
    // already written to Out[0].
    switch (best) {
    case 0: std::memcpy(o, Cur, N); break;
    case 1:
        for (size_t i = 0; i < N; ++i) o[i] = uint8_t(Cur[i] - (i >= Bpp ? Cur[i - Bpp] : 0));
        break;
    case 2:
        for (size_t i = 0; i < N; ++i) o[i] = uint8_t(Cur[i] - Prev[i]);
        break;
    case 3:
        for (size_t i = 0; i < N; ++i) o[i] = uint8_t(Cur[i] - (((i >= Bpp ? Cur[i - Bpp] : 0) + Prev[i]) >> 1));
        break;
    default:
        for (size_t i = 0; i < N; ++i)
            o[i] = uint8_t(Cur[i] - Paeth(i >= Bpp ? Cur[i - Bpp] : 0, Prev[i], i >= Bpp ? Prev[i - Bpp] : 0));
        break;
    }
}

// Raw deflate of Size bytes, primed with Dict, ended with a sync flush or,
// for the last chunk, with finish.
QByteArray DeflatePart(const uint8_t* Data, size_t Size, const uint8_t* Dict, size_t DictSize, bool Last, int Level) {
    // Negative window bits give raw deflate with no zlib header and no Adler trailer; EncodePng
    // writes those once around the joined pieces.
    z_stream zs{};
    // The default strategy: on filtered photographs it came out both smaller
    // and faster than the filtered one.
    if (deflateInit2(&zs, Level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EFileError(QStringLiteral("Cannot start compression"));
    // The dictionary is the tail of the preceding rows' filtered bytes, so matches can reach back
    // across the chunk boundary just as in a single stream.
    if (DictSize > 0 && deflateSetDictionary(&zs, Dict, uInt(DictSize)) != Z_OK) {
        deflateEnd(&zs);
        throw EFileError(QStringLiteral("Cannot start compression"));
    }
    QByteArray out;
    // Room for the worst case plus slack for the sync-flush marker; the loop below grows the
    // buffer if that is still too small.
    out.resize(qsizetype(deflateBound(&zs, uLong(Size)) + 64));
    zs.next_in = const_cast<Bytef*>(Data);
    zs.avail_in = uInt(Size);
    // Z_SYNC_FLUSH ends the output on a byte boundary without a final block, so the next chunk's
    // bytes can follow directly. Only the last chunk uses Z_FINISH, which emits the final block.
    const int flush = Last ? Z_FINISH : Z_SYNC_FLUSH;
    int r = Z_OK;
    for (;;) {
        // next_out and avail_out are rebuilt from total_out on every pass, because resize may move
        // the buffer.
        zs.next_out = reinterpret_cast<Bytef*>(out.data()) + zs.total_out;
        zs.avail_out = uInt(size_t(out.size()) - zs.total_out);
        r = deflate(&zs, flush);
        if (r == Z_STREAM_ERROR) break;
        // For a sync flush, all input consumed with output space left over means the flush
        // completed. With a full buffer, deflate may still hold pending output.
        if (Last ? r == Z_STREAM_END : (zs.avail_in == 0 && zs.avail_out != 0)) break;
        out.resize(out.size() + out.size() / 2 + 1024); // rare: the bound was too small
    }
    const bool ok = Last ? r == Z_STREAM_END : r != Z_STREAM_ERROR;
    const size_t total = zs.total_out;
    deflateEnd(&zs);
    if (!ok) throw EFileError(QStringLiteral("Compression failed"));
    out.resize(qsizetype(total));
    return out;
}

// Big-endian, the byte order PNG uses for every length, dimension and CRC.
void PutBig32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void AppendBig32(QByteArray& Out, uint32_t V) {
    uint8_t b[4];
    PutBig32(b, V);
    Out.append(reinterpret_cast<const char*>(b), 4);
}

// Writes one complete PNG chunk: the length (of the data only), the four-byte type, the data, then
// a CRC-32 over type and data but not the length.
void AppendChunk(QByteArray& Out, const char* Type, const QByteArray& Data) {
    AppendBig32(Out, uint32_t(Data.size()));
    Out.append(Type, 4);
    Out.append(Data);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(Type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(Data.constData()), uInt(Data.size()));
    AppendBig32(Out, uint32_t(crc));
}

} // namespace

QByteArray EncodePng(const TBitmap32& Bitmap, const TPngWriteOptions& Options) {
    if (Bitmap.Empty()) throw EFileError(QStringLiteral("An empty picture cannot be written as PNG"));
    const int w = Bitmap.Width();
    const int h = Bitmap.Height();
    // Out-of-range levels are clamped to zlib's 0..9 rather than rejected.
    const int level = std::clamp(Options.Level, 0, 9);
    const size_t bpp = Options.Alpha ? 4 : 3;
    const size_t samples = size_t(w) * bpp;
    // Each stored row is one filter-type byte followed by its samples; for example, width 1000 in
    // RGB gives 3001 bytes.
    const size_t rowLen = samples + 1;
    // Pictures with more than 2^32 bytes of filtered data are refused.
    if (uint64_t(rowLen) * uint64_t(h) > (uint64_t(1) << 32))
        throw EFileError(QStringLiteral("The picture is too large for a PNG file"));

    // Chunks stay far below zlib's 32-bit counters.
    const size_t chunkBytes = std::clamp<size_t>(Options.ChunkBytes, 1, size_t(1) << 30);
    // Example: the default 1 MiB with 3001-byte rows gives 349 rows per chunk. A row longer than
    // ChunkBytes still makes a one-row chunk.
    const size_t rowsPerChunk = std::max<size_t>(1, chunkBytes / rowLen);
    std::vector<TChunk> chunks;
    for (size_t r = 0; r < size_t(h); r += rowsPerChunk) {
        TChunk c;
        c.FirstRow = int(r);
        c.EndRow = int(std::min(size_t(h), r + rowsPerChunk));
        chunks.push_back(std::move(c));
    }
    // Rows before a chunk that are filtered again to give its dictionary.
    const size_t dictRows = (kWindow + rowLen - 1) / rowLen;

    // Filters and deflates one chunk. It starts up to dictRows rows early (at d0) and filters
    // those rows again, so its dictionary bytes equal what the previous chunk produced: a row's
    // filtering depends only on that row and the one above. Example: 3001-byte rows give dictRows
    // = 11, which is 33011 bytes; the last 32768 of them become the dictionary.
    auto work = [&](TChunk& c, bool last) {
        const int d0 = int(std::max<int64_t>(0, int64_t(c.FirstRow) - int64_t(dictRows)));
        const size_t rows = size_t(c.EndRow - d0);
        std::vector<uint8_t> filtered(rows * rowLen);
        std::vector<uint8_t> prev(samples, 0), cur(samples);
        std::vector<TColor32> merged;
        // The row above d0 seeds Prev. For the picture's top row Prev stays zero, which is PNG's
        // rule for the first scanline.
        if (d0 > 0) RowSamples(Bitmap, d0 - 1, Options, prev.data(), merged);
        for (int y = d0; y < c.EndRow; ++y) {
            RowSamples(Bitmap, y, Options, cur.data(), merged);
            FilterRow(cur.data(), prev.data(), samples, bpp, filtered.data() + size_t(y - d0) * rowLen);
            // Swapping the vectors makes this row the next row's Prev without copying.
            std::swap(cur, prev);
        }
        // The first pre bytes are dictionary only, and the chunk's own data starts after them. The
        // first chunk has pre = 0 and therefore no dictionary.
        const size_t pre = size_t(c.FirstRow - d0) * rowLen;
        const size_t dict = std::min(pre, kWindow);
        const uint8_t* data = filtered.data() + pre;
        c.RawSize = filtered.size() - pre;
        c.Adler = adler32(1L, data, uInt(c.RawSize));
        c.Deflated = DeflatePart(data, c.RawSize, data - dict, dict, last, level);
        // CRC of the deflated bytes alone; it is later merged into the IDAT's CRC with
        // crc32_combine instead of being scanned again.
        c.Crc = crc32(0L, reinterpret_cast<const Bytef*>(c.Deflated.constData()), uInt(c.Deflated.size()));
    };

    const unsigned cores = Options.Threads > 0 ? unsigned(Options.Threads)
                                               : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // There are never more threads than chunks. The calling thread counts as one, so workers - 1
    // threads are started.
    const unsigned workers = unsigned(std::min<size_t>(cores, chunks.size()));
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto loop = [&] {
        // The atomic increment hands out each index once. Whichever thread gets the last index
        // finishes the stream with Z_FINISH.
        for (size_t i = next++; i < chunks.size(); i = next++) {
            try {
                work(chunks[i], i + 1 == chunks.size());
            } catch (...) {
                const std::lock_guard<std::mutex> g(failureLock);
                if (!failure) failure = std::current_exception();
                next = chunks.size();
            }
        }
    };
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 1; t < workers; ++t) pool.emplace_back(loop);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones running and this one share the work.
    }
    // The calling thread works too, so encoding still finishes when no thread could be started.
    loop();
    for (auto& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);

    // zlib header for the level (window 32 KiB, no dictionary).
    const int flevel = level < 2 ? 0 : (level < 6 ? 1 : (level == 6 ? 2 : 3));
    // CMF 0x78 means deflate with a 32 KiB window.
    const uint8_t cmf = 0x78;
    uint8_t flg = uint8_t(flevel << 6);
    // FCHECK makes CMF*256+FLG divisible by 31. For example, at level 6 FLG starts as 0x80, 30848
    // % 31 = 3, so 28 is added and FLG becomes 0x9C.
    flg = uint8_t(flg + (31 - (cmf * 256 + flg) % 31));
    uLong adler = 1;
    // The stream's Adler-32 is combined chunk by chunk in row order, starting from 1, the value
    // for empty data.
    for (const TChunk& c : chunks) adler = adler32_combine(adler, c.Adler, z_off_t(c.RawSize));

    // Exact output size: 8 for the signature, 25 for IHDR (12 overhead + 13 data), 12 for IEND and
    // 12 per IDAT, plus the 2-byte zlib header and the 4-byte Adler trailer.
    size_t total = 8 + 25 + 12;
    for (const TChunk& c : chunks) total += 12 + size_t(c.Deflated.size());
    total += 2 + 4;
    QByteArray out;
    out.reserve(qsizetype(total));
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
    out.append(kSignature, 8);
    QByteArray ihdr(13, '\0');
    auto* p = reinterpret_cast<uint8_t*>(ihdr.data());
    PutBig32(p, uint32_t(w));
    PutBig32(p + 4, uint32_t(h));
    p[8] = 8;                        // bits per sample
    p[9] = Options.Alpha ? 6 : 2;    // RGBA or RGB
    AppendChunk(out, "IHDR", ihdr);  // compression, filter, interlace: 0

    // One IDAT per chunk: the zlib header opens the first, the combined
    // checksum closes the last; CRCs are joined from the chunks' own.
    uint8_t adlerBytes[4];
    PutBig32(adlerBytes, uint32_t(adler));
    const uint8_t header[2] = {cmf, flg};
    for (size_t i = 0; i < chunks.size(); ++i) {
        const TChunk& c = chunks[i];
        const bool first = i == 0;
        const bool last = i + 1 == chunks.size();
        // The IDAT length counts the zlib header in the first chunk and the Adler trailer in the
        // last; with a single chunk, both go into the same IDAT.
        const size_t len = size_t(c.Deflated.size()) + (first ? 2 : 0) + (last ? 4 : 0);
        AppendBig32(out, uint32_t(len));
        out.append("IDAT", 4);
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>("IDAT"), 4);
        if (first) {
            out.append(reinterpret_cast<const char*>(header), 2);
            crc = crc32(crc, header, 2);
        }
        out.append(c.Deflated);
        // crc32_combine appends the stored CRC of the deflated bytes as if they had been fed in
        // after the type and header.
        crc = crc32_combine(crc, c.Crc, z_off_t(c.Deflated.size()));
        if (last) {
            out.append(reinterpret_cast<const char*>(adlerBytes), 4);
            crc = crc32(crc, adlerBytes, 4);
        }
        AppendBig32(out, uint32_t(crc));
    }
    AppendChunk(out, "IEND", QByteArray());
    return out;
}

} // namespace varnoti
