// Project files and parked documents: writer, reader, version steps and the
// older file names.

#include "document/ProjectFile.h"
#include "document/SaveJob.h"

#include "base/Errors.h"
#include "base/Numbers.h"
#include "document/CodePage.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "document/ObjectRowsText.h"
#include "gfx/BmpCodec.h"
#include "gfx/ImageFiles.h"
#include "gfx/ImageFormat.h"
#include "objects/ImageSelection.h"
#include "objects/ImageSmall.h"
#include "tables/Cipher.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <zlib.h>

namespace varnoti {

namespace {

// The reader takes the saved selections' text from between the first open tag and the first close
// tag in block D.
const QByteArray kSelectionOpen("<Selection>");
const QByteArray kSelectionClose("</Selection>");

// Writes the low 32 bits of V little-endian; e.g. 258 appends the bytes 02 01 00 00, and values
// outside int32 wrap.
void AppendInt32(QByteArray& Out, int64_t V) {
    const auto u = static_cast<uint32_t>(static_cast<int32_t>(V));
    const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                       static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
    Out.append(b, 4);
}

// Inverse of AppendInt32; the caller must make sure four bytes exist at Pos.
int32_t Int32At(const QByteArray& Data, qsizetype Pos) {
    const auto* p = reinterpret_cast<const unsigned char*>(Data.constData()) + Pos;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Every damage report goes through here, so callers see a single EReadError type carrying the
// damaged-file prefix.
[[noreturn]] void Damaged(const QString& What) {
    throw EReadError(QStringLiteral("The project file is damaged: %1").arg(What));
}

// Runs Read, giving every fault of the tables and files beneath it as the
// reader's own error.
template <class F> auto AsReadError(F&& Read) -> decltype(Read()) {
    // Exception types not listed below pass through unchanged.
    try {
        return Read();
    } catch (const EReadError&) {
        throw;
    } catch (const EFileError& e) {
        throw EReadError(e.Message());
    } catch (const EConvertError&) {
        Damaged(QStringLiteral("a value cannot be read"));
    } catch (const EListError&) {
        Damaged(QStringLiteral("a table is incomplete"));
    }
}

// Length of the lifted pixels' block in a parked selection row, after the
// selection's own cells.
constexpr int kLiftedPixelLength = SelCell::FeatherAmount + 1;

// A length cell of the property row or an object row: missing or empty is
// 0, anything that is not a non-negative integer is damage.
int64_t LengthCell(const TRow& Row, int Index, const char* What) {
    // Cells past the row's end count as 0, so a short row reads as an empty block.
    if (Index >= Row.ItemCount()) return 0;
    const QString& s = Row.Items(Index)->RawText();
    if (s.isEmpty()) return 0;
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok);
    // Text such as "abc" or "-5" is damage, while "0" gives an empty block.
    if (!ok || v < 0) Damaged(QStringLiteral("bad %1 length").arg(QLatin1String(What)));
    return v;
}

// Raw deflate of one chunk at level 9; the previous 32 KiB prime the window
// so the joined stream compresses almost as well as a single pass.
QByteArray DeflateChunk(const char* Data, size_t Size, const char* Dict, size_t DictSize, bool Last) {
    // Negative window bits give raw deflate with no header or checksum, so the chunks can be
    // joined and DeflateMax adds a single header and trailer around them.
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EFileError(QStringLiteral("Cannot start compression"));
    // The dictionary lets back-references reach into the 32 KiB before this chunk.
    if (DictSize > 0)
        deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(Dict), static_cast<uInt>(DictSize));
    QByteArray out;
    // A single deflate call has to finish the chunk, so the buffer holds deflateBound plus some
    // slack.
    out.resize(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(Size)) + 64));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data));
    zs.avail_in = static_cast<uInt>(Size);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    // A non-final chunk ends with a sync flush, which closes on a byte boundary so the next
    // chunk's output can follow it directly; only the last chunk uses Z_FINISH.
    const int r = deflate(&zs, Last ? Z_FINISH : Z_SYNC_FLUSH);
    // A non-final chunk counts as done only if all of its input was consumed.
    const bool ok = Last ? r == Z_STREAM_END : (r == Z_OK && zs.avail_in == 0);
    // Trimmed to the bytes written; deflateEnd runs before the failure check so the stream is
    // released before throwing.
    out.resize(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    if (!ok) throw EFileError(QStringLiteral("Compression failed"));
    return out;
}

} // namespace

// Compresses Data into a zlib stream from 1 MiB chunks deflated in parallel; e.g. 2.5 MiB gives 3
// chunks, the third holding 0.5 MiB and the final flag.
QByteArray DeflateMax(const QByteArray& Data) {
    constexpr size_t kChunk = size_t(1) << 20;
    constexpr size_t kDict = 32768;
    const size_t n = static_cast<size_t>(Data.size());
    // Empty input still makes one chunk, so the output is a complete stream holding an empty final
    // block.
    const size_t chunks = std::max<size_t>(1, (n + kChunk - 1) / kChunk);
    std::vector<QByteArray> parts(chunks);
    // At most 8 workers; hardware_concurrency may return 0, which max lifts to 1.
    const unsigned workers = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 8u));
    std::atomic<size_t> next{0};
    auto work = [&] {
        // Each thread pulls chunk indexes from the atomic counter until none are left, so each
        // parts slot is written by exactly one thread.
        for (size_t i = next++; i < chunks; i = next++) {
            const size_t start = i * kChunk;
            // The inner min keeps n - start from going below zero; for empty Data, start and size
            // are both 0.
            const size_t size = std::min(kChunk, n - std::min(n, start));
            // Chunk 0 gets no dictionary; every later chunk gets the 32 KiB just before it.
            const size_t dict = std::min(start, kDict);
            parts[i] = DeflateChunk(Data.constData() + start, size, Data.constData() + start - dict, dict,
                                    i + 1 == chunks);
        }
    };
    std::vector<std::future<void>> pool;
    // The calling thread is a worker itself, so only workers - 1 tasks start, and none start for a
    // single chunk.
    for (unsigned w = 1; w < std::min<size_t>(workers, chunks); ++w) pool.push_back(std::async(std::launch::async, work));
    work();
    // get waits for each task and rethrows a compression error raised in it.
    for (auto& f : pool) f.get();
    // Two-byte zlib header; the raw chunks follow it in order.
    QByteArray out("\x78\xDA", 2);
    for (const QByteArray& p : parts) out += p;
    // The trailer is the Adler-32 of the whole uncompressed input, written big-endian; it is
    // summed in chunk-sized steps so that each length fits uInt.
    uLong a = adler32(0L, Z_NULL, 0);
    for (size_t pos = 0; pos < n; pos += kChunk)
        a = adler32(a, reinterpret_cast<const Bytef*>(Data.constData() + pos), static_cast<uInt>(std::min(kChunk, n - pos)));
    const char tail[4] = {static_cast<char>((a >> 24) & 0xFF), static_cast<char>((a >> 16) & 0xFF),
                          static_cast<char>((a >> 8) & 0xFF), static_cast<char>(a & 0xFF)};
    out.append(tail, 4);
    return out;
}

// Inflates a zlib stream; output beyond MaxSize, a stream error, a stream cut short or bytes left
// after the stream's end are all damage.
QByteArray InflateCapped(const QByteArray& Data, int64_t MaxSize) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw EReadError(QStringLiteral("Cannot start decompression"));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.constData()));
    zs.avail_in = static_cast<uInt>(Data.size());
    QByteArray out;
    // Output is gathered in 64 KiB rounds, so the cap is checked before the result grows.
    char buf[65536];
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        r = inflate(&zs, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END) break;
        const qsizetype got = static_cast<qsizetype>(sizeof buf - zs.avail_out);
        // E.g. MaxSize 100 with 90 bytes out and 20 more produced: 110 > 100 stops with the
        // too-large message.
        if (out.size() + got > MaxSize) {
            r = Z_MEM_ERROR;
            break;
        }
        out.append(buf, got);
        // No output, no input left and no stream end means the stream was cut short.
        if (r == Z_OK && got == 0 && zs.avail_in == 0) {
            r = Z_BUF_ERROR;
            break;
        }
    }
    // Input still left after the stream end also counts as damage.
    const bool trailing = zs.avail_in != 0;
    inflateEnd(&zs);
    if (r == Z_MEM_ERROR) Damaged(QStringLiteral("a compressed block is too large"));
    if (r != Z_STREAM_END || trailing) Damaged(QStringLiteral("a compressed block cannot be read"));
    return out;
}

// Cap for one decompressed layer: four bytes per pixel of MaxImagePixels plus 4096 bytes of room.
int64_t MaxLayerStreamSize() { return MaxImagePixels * 4 + 4096; }

// An empty bitmap is stored as an empty block, and BmpStreamToLayer reads an empty block back as
// an empty bitmap.
QByteArray LayerToBmpStream(const TBitmap32& Bitmap) {
    if (Bitmap.Empty()) return QByteArray();
    return EncodeBmp(Bitmap, 32);
}

TBitmap32 BmpStreamToLayer(const QByteArray& Bytes) {
    if (Bytes.isEmpty()) return TBitmap32();
    TBmpInfo info;
    // A stream that DecodeBmp flags as truncated is turned into damage here.
    TBitmap32 b = DecodeBmp(Bytes, &info);
    if (info.Truncated) Damaged(QStringLiteral("a picture block is cut short"));
    return b;
}

// ---- Writer.

namespace {

// A table's rows and property row as text cells only (the live objects stay
// with the document's table).
std::unique_ptr<TDataTable> CopyTableText(const TDataTable& From) {
    auto t = std::make_unique<TDataTable>();
    t->SetIOMode(From.IOMode());
    t->CopyFrom(From, true);
    return t;
}

} // namespace

// Gathers what a save needs on the document's side, so WriteProjectSnapshot can build the bytes
// from the snapshot alone; it also edits the document's table by padding selection rows, writing
// guides and object rows, and possibly re-creating the header.
TProjectSnapshot SnapshotProject(TImageDraw& D, bool Parked) {
    TDataTable& dt = *D.FDT;
    // The property row is grown so that the length cells can be set later.
    if (dt.PropCount() < DocProp::Count) dt.SetPropCount(DocProp::Count);
    TProjectSnapshot s;
    s.Parked = Parked;
    s.CodePage = DocumentCodePage();
    // A: the kept file bytes, else the unedited picture.
    if (!dt.Props(DocProp::OriBmpFileName)->RawText().isEmpty() && !D.FOriBmpFileMS.isEmpty())
        s.KeptOriginal = D.FOriBmpFileMS;
    else
        s.Ori = D.FOriBmp;
    // B: the background (shared until the document writes to it).
    s.Src = D.FSrcBmp;
    // C: pixels of picture objects in table order; a parked document also
    // keeps the pixels its selection has lifted (a file never holds them).
    for (int i = 0; i < dt.ItemCount(); ++i) {
        TRow& row = *dt.Items(i);
        // Selection rows are padded so their lifted-pixel length cell exists; outside a parked
        // document they carry no pixels (HasPixels is false).
        if (RowInt(row, ObjCell::ShapeType) == shSelection) {
            const auto* sel = dynamic_cast<const TImgSelection*>(RowShape(row));
            const TBitmap32* lifted = Parked && sel ? sel->SelBitmap() : nullptr;
            while (row.ItemCount() <= kLiftedPixelLength) row.AddItem(QString());
            TProjectSnapshot::TRowPixels p{i, kLiftedPixelLength, lifted ? *lifted : TBitmap32(), lifted != nullptr};
            s.Pixels.push_back(std::move(p));
            continue;
        }
        // No other object type gets a pixel block.
        if (RowInt(row, ObjCell::ShapeType) != shSmall) continue;
        const auto* pic = dynamic_cast<const TImgSmall*>(RowShape(row));
        TProjectSnapshot::TRowPixels p{i, ObjCell::SmallPixelLength, pic ? pic->SrcBmp() : TBitmap32(), pic != nullptr};
        s.Pixels.push_back(std::move(p));
    }
    // Guides and ruler.
    D.WriteGuidesAndRuler(dt);
    // D: saved selections.
    s.SelectionBlock = kSelectionOpen + EncodeDocumentText(D.FSelectionDT->ToString(), s.CodePage) + kSelectionClose;
    // E: the object rows and the property row.
    ShapesToRows(dt);
    // ShapesToRows has already run on the document's table, so the copy holds the rows it wrote.
    s.DT = CopyTableText(dt);
    // F: the header.
    TDataTable& header = *D.FFileDT;
    // A header with too few rows, or too few cells in row 0, is replaced by a fresh grid, so the
    // version cell can be set while writing.
    if (header.ItemCount() < FileHeader::RowCount || header.Items(0)->ItemCount() < FileHeader::CellCount)
        header.Init(FileHeader::RowCount, FileHeader::CellCount);
    s.Header = CopyTableText(header);
    return s;
}

// Blocks go out in the order A, B, each C, D, E, length of E, F, length of F and, for a file, the
// marker; the reader walks the lengths back from the end. The lengths of A to D are set in the
// snapshot's table before E is encoded, so E carries them.
QByteArray WriteProjectSnapshot(TProjectSnapshot& S) {
    TDataTable& dt = *S.DT;
    QByteArray out;
    // Parked documents store plain BMP streams, files store packed layers.
    const auto pack = [&](const TBitmap32& B) { return S.Parked ? LayerToBmpStream(B) : PackLayer(B); };

    // Kept original file bytes are written as they are.
    const QByteArray a = S.KeptOriginal.isEmpty() ? pack(S.Ori) : S.KeptOriginal;
    out += a;
    S.OriLength = static_cast<int>(a.size());
    dt.Props(DocProp::OriBmpLength)->SetValue(S.OriLength);

    const QByteArray b = pack(S.Src);
    out += b;
    S.SrcLength = static_cast<int>(b.size());
    dt.Props(DocProp::SrcBmpLength)->SetValue(S.SrcLength);

    S.PixelLengths.clear();
    for (size_t i = 0; i < S.Pixels.size(); ++i) {
        const TProjectSnapshot::TRowPixels& p = S.Pixels[i];
        const QByteArray c = p.HasPixels ? PackLayer(p.Pixels) : QByteArray();
        out += c;
        TRow& row = *dt.Items(p.Row);
        const int length = static_cast<int>(c.size());
        // A selection without lifted pixels keeps an empty cell.
        if (p.Cell == kLiftedPixelLength && c.isEmpty()) SetRowText(row, p.Cell, QString());
        else SetRowInt(row, p.Cell, length);
        // Pairs each snapshot index with its length so ApplyProjectLengths can copy the values to
        // the document.
        S.PixelLengths.emplace_back(static_cast<int>(i), length);
    }

    out += S.SelectionBlock;
    dt.Props(DocProp::SelectionLength)->SetValue(static_cast<int>(S.SelectionBlock.size()));

    // E is encoded only after every length cell is set; its own length follows as an int32.
    const QByteArray e = EncodeDocumentText(dt.ToString(), S.CodePage);
    out += e;
    AppendInt32(out, e.size());

    TDataTable& header = *S.Header;
    QByteArray f;
    if (S.Parked) {
        f = EncodeDocumentText(header.ToString(), S.CodePage);
    } else {
        // Only a file gets the current version and a header passed through EncryptString with a
        // random cipher and hash index; a parked header is plain text.
        header.Items(0)->Items(FileHeader::FormatVersion)->SetValue(ProjectLayout::CurrentVersion);
        f = EncodeDocumentText(
            EncryptString(header.ToString(), QString(), RandomInt(0, CipherCount - 1), RandomInt(0, HashCount - 1)),
            S.CodePage);
    }
    out += f;
    AppendInt32(out, f.size());
    // When the marker is the last four bytes, the reader knows a header block comes before it.
    if (!S.Parked) AppendInt32(out, ProjectLayout::Marker);
    return out;
}

// Copies the lengths written into the snapshot to the document's own table and header, so the
// document matches what was saved.
void ApplyProjectLengths(TImageDraw& D, const TProjectSnapshot& S) {
    TDataTable& dt = *D.FDT;
    if (dt.PropCount() < DocProp::Count) dt.SetPropCount(DocProp::Count);
    dt.Props(DocProp::OriBmpLength)->SetValue(S.OriLength);
    dt.Props(DocProp::SrcBmpLength)->SetValue(S.SrcLength);
    dt.Props(DocProp::SelectionLength)->SetValue(static_cast<int>(S.SelectionBlock.size()));
    for (const auto& [index, length] : S.PixelLengths) {
        const TProjectSnapshot::TRowPixels& p = S.Pixels[static_cast<size_t>(index)];
        // Rows are the snapshot's: the document's table is not edited while
        // a save runs, but a row that went meanwhile is left alone.
        if (p.Row >= dt.ItemCount() ||
            RowInt(*dt.Items(p.Row), ObjCell::ShapeType) != RowInt(*S.DT->Items(p.Row), ObjCell::ShapeType))
            continue;
        TRow& row = *dt.Items(p.Row);
        if (p.Cell == kLiftedPixelLength && length == 0) SetRowText(row, p.Cell, QString());
        else SetRowInt(row, p.Cell, length);
    }
    TDataTable* header = D.FFileDT.get();
    // The version is set only for a file, and only when the header has that cell.
    if (!S.Parked && header && header->ItemCount() > 0 && header->Items(0)->ItemCount() > FileHeader::FormatVersion)
        header->Items(0)->Items(FileHeader::FormatVersion)->SetValue(ProjectLayout::CurrentVersion);
}

// The steps are kept separate so that the middle one works on the snapshot alone; here all three
// run in a row.
QByteArray WriteProjectData(TImageDraw& D, bool Parked) {
    TProjectSnapshot s = SnapshotProject(D, Parked);
    QByteArray out = WriteProjectSnapshot(s);
    ApplyProjectLengths(D, s);
    return out;
}

// ---- Reader.

namespace {

// An empty header reads as 0.
int HeaderInt(const TDataTable& Header, int Cell) {
    if (Header.ItemCount() == 0) return 0;
    return RowInt(*Header.Items(0), Cell);
}

void NormaliseHeader(TDataTable& Header) {
    // Fill up to 5 rows of 20 cells, keeping what is there.
    while (Header.ItemCount() < FileHeader::RowCount) Header.AddItem(QString());
    for (int r = 0; r < FileHeader::RowCount; ++r) {
        TRow& row = *Header.Items(r);
        while (row.ItemCount() < FileHeader::CellCount) row.AddItem(QString());
    }
}

} // namespace

// The whole file is read into memory; a failure to open becomes an EReadError carrying Qt's
// reason.
QByteArray ReadProjectFile(const QString& FileName) {
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("The project file cannot be opened: %1").arg(f.errorString()));
    return f.readAll();
}

// Builds the parts without touching any document. Lengths come back from the end (marker, F, E), D
// is cut off just before E, and then A, B and C are read forward from the start; each block is
// checked against `end`.
TProjectData ParseProjectData(const QByteArray& Data, bool Parked) {
    const int cp = DocumentCodePage();
    const qsizetype n = Data.size();
    qsizetype end = n; // everything before `end` is still unread
    // Pops the int32 just before `end`; a negative length or one beyond the bytes left is damage,
    // e.g. end 100 and length 120.
    auto takeLength = [&](const char* what) -> qsizetype {
        if (end < 4) Damaged(QStringLiteral("the %1 length is missing").arg(QLatin1String(what)));
        end -= 4;
        const int32_t len = Int32At(Data, end);
        if (len < 0 || len > end) Damaged(QStringLiteral("the %1 length does not fit the file").arg(QLatin1String(what)));
        return len;
    };

    return AsReadError([&]() -> TProjectData {
        // Parked data always has a header block; a file has one only when it ends with the marker,
        // otherwise its header is built from property cells.
        bool current = Parked;
        if (!Parked && n >= 4 && Int32At(Data, n - 4) == ProjectLayout::Marker) {
            current = true;
            end -= 4;
        }
        QByteArray fText;
        if (current) {
            const qsizetype lf = takeLength("header");
            end -= lf;
            fText = Data.mid(end, lf);
        }
        const qsizetype le = takeLength("object table");
        end -= le;
        const qsizetype eStart = end;

        auto dt = std::make_unique<TDataTable>();
        // The table is decoded first because its property row holds the lengths of A to D.
        dt->Init(DecodeDocumentText(Data.mid(eStart, le), cp));
        if (dt->PropCount() < DocProp::Count) dt->SetPropCount(DocProp::Count);
        const TRow& props = *dt->PropertyRow();

        auto header = std::make_unique<TDataTable>();
        if (current) {
            QString text = DecodeDocumentText(fText, cp);
            // A file's header goes through DecryptString, and an empty result is damage.
            if (!Parked) {
                text = DecryptString(text, QString());
                if (text.isEmpty()) Damaged(QStringLiteral("the header cannot be deciphered"));
            }
            header->Init(text);
            NormaliseHeader(*header);
        } else {
            // With no header block, a fresh grid is filled by copying property cells of the table
            // into header cells, the format version among them.
            header->Init(FileHeader::RowCount, FileHeader::CellCount);
            TRow& r0 = *header->Items(0);
            r0.Items(FileHeader::FormatVersion)->SetText(RowText(props, DocProp::FormatVersion));
            r0.Items(FileHeader::JpegQuality)->SetText(RowText(props, 20));
            r0.Items(11)->SetText(RowText(props, 21));
            r0.Items(FileHeader::BmpBitsPerPixel)->SetText(RowText(props, 22));
            r0.Items(FileHeader::BitsPerPixel)->SetText(RowText(props, 5));
        }
        // The version decides below whether block A exists and which row upgrades run.
        const int version = HeaderInt(*header, FileHeader::FormatVersion);

        // D: saved selections, right before E.
        auto selections = std::make_unique<TDataTable>();
        // D lies right before E, so it is cut from `end`; a length of 0 means there are no
        // selections.
        const int64_t ld = LengthCell(props, DocProp::SelectionLength, "selection");
        if (ld > end) Damaged(QStringLiteral("the selection length does not fit the file"));
        if (ld > 0) {
            end -= static_cast<qsizetype>(ld);
            const QByteArray block = Data.mid(end, static_cast<qsizetype>(ld));
            const qsizetype open = block.indexOf(kSelectionOpen);
            const qsizetype close = block.indexOf(kSelectionClose);
            // Missing or out-of-order tags leave the selections table empty rather than failing.
            if (open >= 0 && close >= 0 && close >= open + kSelectionOpen.size()) {
                const qsizetype from = open + kSelectionOpen.size();
                selections->Init(DecodeDocumentText(block.mid(from, close - from), cp));
            }
        }

        // A, B and C from the start.
        qsizetype pos = 0;
        // Both lambdas keep each block ending at or before the start of D, e.g. pos 50, end 80 and
        // length 40 is damage; takeBlock copies, viewBlock does not.
        auto takeBlock = [&](int64_t len, const char* what) {
            if (len > end - pos) Damaged(QStringLiteral("the %1 block does not fit the file").arg(QLatin1String(what)));
            const QByteArray b = Data.mid(pos, static_cast<qsizetype>(len));
            pos += static_cast<qsizetype>(len);
            return b;
        };
        // Blocks only read in here are looked at in place instead of copied
        // (Data outlives them).
        auto viewBlock = [&](int64_t len, const char* what) {
            if (len > end - pos) Damaged(QStringLiteral("the %1 block does not fit the file").arg(QLatin1String(what)));
            const QByteArray b = QByteArray::fromRawData(Data.constData() + pos, static_cast<qsizetype>(len));
            pos += static_cast<qsizetype>(len);
            return b;
        };
        const bool keptFile = !RowText(props, DocProp::OriBmpFileName).isEmpty();
        QByteArray oriFileBytes;
        TBitmap32 ori;
        // Block A exists in parked data and in files newer than LastVersionWithoutOriginal; in
        // other files B starts at offset 0.
        if (Parked || version > ProjectLayout::LastVersionWithoutOriginal) {
            const QByteArray a = takeBlock(LengthCell(props, DocProp::OriBmpLength, "picture"), "picture");
            if (keptFile && !a.isEmpty()) {
                // The kept file is decoded only when the unedited picture is
                // asked for (restore, export, its thumbnail); most sessions
                // never do, and it would cost a decode and a full-size
                // bitmap at every opening. Its header is checked now, so a
                // block that is no picture is found as damage here.
                const TImageHeader h = ProbeImageData(a);
                // Only the header is probed here, and its size goes to CheckImageSize.
                if (h.Size.isValid()) CheckImageSize(h.Size.width(), h.Size.height());
                oriFileBytes = a;
            } else {
                // Otherwise A is a picture layer: a BMP stream when parked, inflated under the
                // layer cap in a file.
                ori = BmpStreamToLayer(Parked ? a : InflateCapped(a, MaxLayerStreamSize()));
            }
        }
        const QByteArray b = viewBlock(LengthCell(props, DocProp::SrcBmpLength, "background"), "background");
        TBitmap32 src = Parked ? BmpStreamToLayer(b) : InflateLayer(b);
        if (!Parked) // an unchanged background is saved again as read
            RememberPackedLayer(src, Data, static_cast<qsizetype>(b.constData() - Data.constData()), b.size());
        // Both layouts need a background, so an empty B is damage.
        if (src.Empty()) Damaged(QStringLiteral("the background is missing"));

        // One slot per row, left empty for rows without a pixel block, so slot indexes stay equal
        // to row indexes.
        std::vector<QByteArray> pictures(static_cast<size_t>(dt->ItemCount()));
        for (int i = 0; i < dt->ItemCount(); ++i) {
            const TRow& row = *dt->Items(i);
            const int type = RowInt(row, ObjCell::ShapeType);
            // C blocks follow in row order: lifted pixels for selection rows only when parked, and
            // picture objects always.
            if (type == shSelection && Parked) {
                pictures[static_cast<size_t>(i)] =
                    viewBlock(LengthCell(row, kLiftedPixelLength, "lifted pixels"), "lifted pixels");
                continue;
            }
            if (type != shSmall) continue;
            pictures[static_cast<size_t>(i)] =
                viewBlock(LengthCell(row, ObjCell::SmallPixelLength, "picture object"), "picture object");
        }

        // A selection belongs to the session: a parked document keeps it,
        // a reopened file does not.
        if (!Parked) {
            // Only selection rows at the end of the table are dropped, each with its slot; a
            // selection row followed by another object stays.
            while (dt->ItemCount() > 0 && RowInt(*dt->Items(dt->ItemCount() - 1), ObjCell::ShapeType) == shSelection) {
                pictures.pop_back();
                dt->RemoveItemByIndex(dt->ItemCount() - 1);
            }
        }
        // Older rows take today's form before objects are made of them.
        const int upgraded = UpgradeObjectRows(*dt, version);
        // The header keeps the version the rows were brought to.
        if (upgraded != version) header->Items(0)->Items(FileHeader::FormatVersion)->SetValue(upgraded);

        // Picture-object blocks are inflated only after every block's bounds have been checked.
        std::vector<TBitmap32> pixels(pictures.size());
        for (size_t i = 0; i < pictures.size(); ++i)
            if (!pictures[i].isEmpty()) pixels[i] = InflateLayer(pictures[i]);

        TProjectData p;
        p.DT = std::move(dt);
        p.Header = std::move(header);
        p.Selections = std::move(selections);
        p.OriFileBytes = oriFileBytes;
        p.Ori = std::move(ori);
        p.Src = std::move(src);
        p.Pixels = std::move(pixels);
        p.Version = version;
        return p;
    });
}

// Moves the parsed parts into the document, rebuilds the shapes from the rows, and then hands each
// row its pixels by index.
void ApplyProjectData(TImageDraw& D, TProjectData&& P) {
    AsReadError([&] {
        D.FreeShapesForReading();
        D.FDT = std::move(P.DT);
        D.FFileDT = std::move(P.Header);
        D.FSelectionDT = std::move(P.Selections);
        D.FOriBmpFileMS = std::move(P.OriFileBytes);
        D.FOriBmp = std::move(P.Ori);
        D.FSrcBmp = std::move(P.Src);
        RowsToShapes(&D, *D.FDT);
        // Versions 1 to 12 also have their callout points upgraded, after the shapes exist.
        if (P.Version >= 1 && P.Version < 13) UpgradeOldCalloutPoints(*D.FDT);
        // The loop stops at whichever is shorter, the pixel list or the row count.
        for (size_t i = 0; i < P.Pixels.size() && i < size_t(D.FDT->ItemCount()); ++i) {
            if (P.Pixels[i].Empty()) continue;
            const TRow& row = *D.FDT->Items(static_cast<int>(i));
            if (auto* pic = dynamic_cast<TImgSmall*>(RowShape(row))) pic->SetSrcBmp(P.Pixels[i]);
            else if (auto* sel = dynamic_cast<TImgSelection*>(RowShape(row))) {
                // Floating again where it was parked, not yet dropped; the
                // next undo state takes the pixels.
                sel->SetSelBitmap(std::make_unique<TBitmap32>(std::move(P.Pixels[i])),
                                  RowInt(row, SelCell::SelBitmapOX), RowInt(row, SelCell::SelBitmapOY));
            }
        }
    });
}

// Parsing finishes before ApplyProjectData runs, so a parse failure leaves the document as it was.
void ReadProjectData(TImageDraw& D, const QByteArray& Data, bool Parked) {
    ApplyProjectData(D, ParseProjectData(Data, Parked));
}

// ---- Projects read ahead.

namespace {

std::mutex& HandedLock() {
    static std::mutex m;
    return m;
}

// A single slot holds at most one read-ahead project, guarded by HandedLock; a new hand-over
// replaces the previous one.
struct THanded {
    QString File;
    TProjectRead Read;
};

std::optional<THanded>& Handed() {
    static std::optional<THanded> h;
    return h;
}

// Keys are absolute paths, so a relative name and an absolute name of the same file match.
QString ProjectKey(const QString& ProjectFile) { return QFileInfo(ProjectFile).absoluteFilePath(); }

} // namespace

void HandOverProject(const QString& ProjectFile, TProjectRead Read) {
    const std::lock_guard<std::mutex> g(HandedLock());
    Handed() = THanded{ProjectKey(ProjectFile), std::move(Read)};
}

// Gives back the read only for the same file and empties the slot; a read for another file stays
// in place.
std::optional<TProjectRead> TakeHandedProject(const QString& ProjectFile) {
    const std::lock_guard<std::mutex> g(HandedLock());
    auto& h = Handed();
    if (!h || h->File != ProjectKey(ProjectFile)) return std::nullopt;
    TProjectRead r = std::move(h->Read);
    h.reset();
    return r;
}

void DropHandedProject() {
    const std::lock_guard<std::mutex> g(HandedLock());
    Handed().reset();
}

// A read error is kept as text in the result rather than thrown; any other exception still
// propagates.
TProjectRead ReadProjectFileAndParse(const QString& ProjectFile) {
    TProjectRead r;
    try {
        r.Data = std::make_shared<TProjectData>(ParseProjectData(ReadProjectFile(ProjectFile), false));
    } catch (const EReadError& e) {
        r.Error = e.Message();
    }
    return r;
}

// ---- The unedited picture.

namespace {

// A project keeps the file the picture was opened from instead of its
// pixels: FOriBmp stays empty until it is asked for.
bool OriginalPending(const TImageDraw& D) {
    // The property row must also reach the OriBmpFileName cell.
    return D.FOriBmp.Empty() && !D.FOriBmpFileMS.isEmpty() && D.DT()->PropCount() > DocProp::OriBmpFileName &&
           !D.DT()->Props(DocProp::OriBmpFileName)->RawText().isEmpty();
}

} // namespace

const TBitmap32& OriginalPicture(TImageDraw& D) {
    if (OriginalPending(D)) {
        // Decoded once: after this FOriBmp is no longer empty, so later calls return it directly.
        TBitmap32 b = DecodeImageData(D.FOriBmpFileMS).Bitmap;
        b.SetDrawMode(dmOpaque);
        D.FOriBmp = std::move(b);
    }
    return D.FOriBmp;
}

QSize OriginalPictureSize(const TImageDraw& D) {
    if (OriginalPending(D)) {
        try {
            // Only the header is probed for the size; an unreadable header gives 0x0 rather than
            // an error.
            const TImageHeader h = ProbeImageData(D.FOriBmpFileMS);
            if (h.Size.isValid()) return h.Size;
        } catch (const EReadError&) {
        }
        return QSize(0, 0);
    }
    return QSize(D.FOriBmp.Width(), D.FOriBmp.Height());
}

// ---- Version steps.

namespace {

// Arrow and line style ids of old files from (arrow type b, pen style p);
// -1 for pairs without a new style.
int OldLineStyle(int b, int p) {
    // Rows are b 0 to 3 and columns p 0 to 8; any pair outside these gives -1.
    static const int kTable[4][9] = {
        {0, 1, 0, 2, 1, 2, 12, 13, 14},
        {3, -1, 3, 4, 5, 4, 5, -1, -1},
        {9, 10, 11, 9, 10, 11, -1, -1, -1},
        {6, 7, 8, 6, 7, 8, -1, -1, -1},
    };
    if (b < 0 || b > 3 || p < 0 || p > 8) return -1;
    return kTable[b][p];
}

// Types 2 to 5, 8 to 10, 13, 15 and 16 get the block of detail cells appended during the upgrade.
bool HasDetails(int Type) {
    return (Type >= 2 && Type <= 5) || (Type >= 8 && Type <= 10) || Type == 13 || Type == 15 || Type == 16;
}

} // namespace

// Steps rows forward, first versions 1 to 14 to 15, then anything below 16 to 16; versions below 1
// are left alone. Returns the version reached: 10 and 15 give 16, and 16 stays 16.
int UpgradeObjectRows(TDataTable& DT, int Version) {
    if (Version < 1) return Version;
    if (Version <= 14) {
        for (int i = 0; i < DT.ItemCount(); ++i) {
            TRow& row = *DT.Items(i);
            while (row.ItemCount() > 60) row.RemoveItemByIndex(row.ItemCount() - 1);
            while (row.ItemCount() < 70) row.AddItem(QString());
            // Rows are cut to 60 cells and padded to 70, then cells 25 to 42 move up by 15 to 40
            // to 57, working from the top down so that no source is overwritten before it is read.
            for (int c = 42; c >= 25; --c) {
                row.Items(c + 15)->SetText(row.Items(c)->RawText());
                row.Items(c)->SetText(QString());
            }
            const int type = RowInt(row, ObjCell::ShapeType);
            if (type == shArrow || type == shLine) {
                // After the shift, cells 50 and 45 hold the old pair; a mapped style goes into
                // StyleId, and cell 9's text moves to 50.
                const int b = RowInt(row, 50, -1);
                const int p = RowInt(row, 45, -1);
                row.Items(45)->SetText(QString());
                const int mapped = OldLineStyle(b, p);
                if (mapped >= 0) row.Items(ObjCell::StyleId)->SetValue(mapped);
                row.Items(50)->SetText(row.Items(9)->RawText());
                row.Items(9)->SetText(QString());
            } else if (type == shText || type == shCallout) {
                row.Items(52)->SetText(QString());
                row.Items(55)->SetText(QStringLiteral("0"));
                row.Items(56)->SetText(QStringLiteral("1"));
                for (int c : {57, 58, 59}) row.Items(c)->SetText(QString());
            }
            // The centre cells are recomputed as box midpoints, e.g. Left 10 and Right 31 give
            // 20.5.
            const int64_t l = RowInt(row, ObjCell::Left), t = RowInt(row, ObjCell::Top);
            const int64_t r = RowInt(row, ObjCell::Right), bt = RowInt(row, ObjCell::Bottom);
            row.Items(ObjCell::CenterX)->SetText(RealCellText(static_cast<double>(l) + static_cast<double>(r - l) / 2.0));
            row.Items(ObjCell::CenterY)->SetText(RealCellText(static_cast<double>(t) + static_cast<double>(bt - t) / 2.0));
            // Rows of a detail type with at most 99 cells get the fixed default cells appended,
            // then the shadow, reflect and gradient modes set to -1.
            if (HasDetails(type) && row.ItemCount() <= 99) {
                TRow extra;
                extra.Init(QStringLiteral(
                    "45,3,0,3,0,175,,,,,0,0,0,0,0,175,66,,,,26367/65535/26367,100/100/100,0/0.5/1,,,0,45,,15,0"));
                for (int c = 0; c < extra.ItemCount(); ++c) row.AddItem(extra.Items(c)->RawText());
                for (int c : {ObjCell::ShadowMode, ObjCell::ReflectMode, ObjCell::GradientMode})
                    row.Items(c)->SetValue(-1);
            }
        }
        Version = 15;
    }
    // Text and callout rows get fixed values in cells 59 to 65.
    if (Version < 16) {
        for (int i = 0; i < DT.ItemCount(); ++i) {
            TRow& row = *DT.Items(i);
            const int type = RowInt(row, ObjCell::ShapeType);
            if (type != shText && type != shCallout) continue;
            SetRowInt(row, 59, -1);
            SetRowText(row, 60, QStringLiteral("26367/65535/26367"));
            SetRowText(row, 61, QStringLiteral("100/100/100"));
            SetRowText(row, 62, QStringLiteral("0/0.5/1"));
            SetRowInt(row, 64, 45);
            SetRowInt(row, 65, 15);
        }
        Version = 16;
    }
    return Version;
}

// ---- Older names.

void MigrateOldProjectNames(const QString& ImageFile) {
    // Renames the project file next to ImageFile step by step to the current name; for pic.png,
    // pic.ravk becomes pic.png.ravk, which then becomes pic.png.vtda.
    const QFileInfo fi(ImageFile);
    const QString oldest = fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".ravk");
    const QString older = ImageFile + QStringLiteral(".ravk");
    const QString current = ImageFile + QStringLiteral(".vtda");
    // QFile::rename never replaces an existing target.
    if (QFileInfo(oldest).isFile() && !QFileInfo::exists(older)) QFile::rename(oldest, older);
    // Each step is skipped when its target exists, so an existing pic.png.vtda is kept; when
    // neither target exists, both steps run in one call.
    if (QFileInfo(older).isFile() && !QFileInfo::exists(current)) QFile::rename(older, current);
}

} // namespace varnoti
