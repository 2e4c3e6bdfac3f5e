// TImageDraw: saving the picture and its project file, parking, export and
// the JPEG size estimate; reading project files and parked streams.

#include "document/ImageDraw.h"

#include "base/Errors.h"
#include "document/ProjectFile.h"
#include "document/SaveJob.h"
#include "gfx/AtomicFiles.h"
#include "gfx/ImageFiles.h"
#include "gfx/ImageFormat.h"
#include "gfx/PngWriter.h"
#include "objects/ImageSmall.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <cryptopp/blake2.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <system_error>
#include <vector>
#include <zlib.h>

namespace varnoti {

namespace {

int HeaderCell(const TDataTable& Header, int Cell, int Fallback) {
    if (Header.ItemCount() == 0 || Header.Items(0)->ItemCount() <= Cell) return Fallback;
    const QString& s = Header.Items(0)->Items(Cell)->RawText();
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? v : Fallback;
}

// The JPEG options dialog's level when none is recorded.
constexpr int DefaultJpegLevel = 9;

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Inflates into Out until it is full or the stream ends; false on damage.
bool InflateInto(z_stream& Zs, uint8_t* Out, size_t Size, bool& Ended) {
    Zs.next_out = Out;
    Zs.avail_out = uInt(Size);
    while (Zs.avail_out > 0 && !Ended) {
        const int r = inflate(&Zs, Z_NO_FLUSH);
        if (r == Z_STREAM_END) Ended = true;
        else if (r != Z_OK) return false;
        else if (Zs.avail_in == 0 && Zs.avail_out > 0) return false; // cut short
    }
    return true;
}

struct TInflater {
    z_stream Zs{};
    bool Open = false;
    ~TInflater() {
        if (Open) inflateEnd(&Zs);
    }
};

} // namespace

namespace {

// Compressed layers by content. Only large layers are kept (small ones
// compress quickly), and only a few, within a byte budget.
struct TPackedLayer {
    int Width = 0;
    int Height = 0;
    QByteArray Digest;
    // The block is Length bytes at Offset of Buffer: a block read from a file
    // stays in the file's (shared) buffer instead of being copied out.
    QByteArray Buffer;
    qsizetype Offset = 0;
    qsizetype Length = 0;
    QByteArray Packed() const {
        return Offset == 0 && Length == Buffer.size() ? Buffer : Buffer.mid(Offset, Length);
    }
};

constexpr int64_t kPackCacheMinPixels = 1 << 20;
constexpr size_t kPackCacheEntries = 4;
constexpr int64_t kPackCacheBytes = int64_t(256) << 20;

std::mutex& PackCacheLock() {
    static std::mutex m;
    return m;
}

std::deque<TPackedLayer>& PackCache() {
    static std::deque<TPackedLayer> c;
    return c;
}

QByteArray PixelDigest(const TBitmap32& Bitmap) {
    CryptoPP::BLAKE2b hash(false, 32);
    hash.Update(reinterpret_cast<const CryptoPP::byte*>(Bitmap.Bits()),
                size_t(Bitmap.Width()) * size_t(Bitmap.Height()) * sizeof(TColor32));
    QByteArray digest(32, '\0');
    hash.Final(reinterpret_cast<CryptoPP::byte*>(digest.data()));
    return digest;
}

// Puts a layer first in the cache (replacing an entry of the same content)
// and trims the cache to its budget.
void RememberPacked(TPackedLayer Entry) {
    const std::lock_guard<std::mutex> g(PackCacheLock());
    auto& cache = PackCache();
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->Width == Entry.Width && it->Height == Entry.Height && it->Digest == Entry.Digest) {
            cache.erase(it);
            break;
        }
    cache.push_front(std::move(Entry));
    int64_t bytes = 0;
    size_t keep = 0;
    while (keep < cache.size() && keep < kPackCacheEntries && bytes + cache[keep].Buffer.size() <= kPackCacheBytes)
        bytes += cache[keep++].Buffer.size();
    cache.resize(keep);
}

} // namespace

namespace {

// Digests of layers just read, computed off the opening's path: a layer is
// remembered once its digest is known (a save before that compresses it
// again, as without the cache). The digest reads its own shared copy of the
// pixels, so an edit meanwhile writes to a copy of its own.
struct TPendingDigests {
    std::mutex Lock;
    std::vector<std::future<void>> Work;
    void Add(std::future<void> F) {
        const std::lock_guard<std::mutex> g(Lock);
        std::erase_if(Work, [](std::future<void>& w) {
            return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        Work.push_back(std::move(F));
    }
    void WaitAll() {
        std::vector<std::future<void>> all;
        {
            const std::lock_guard<std::mutex> g(Lock);
            all.swap(Work);
        }
        for (auto& w : all) w.wait();
    }
    ~TPendingDigests() { WaitAll(); }
};

TPendingDigests& PendingDigests() {
    // Made after the cache it fills, so it is destroyed (and waits) first.
    PackCacheLock();
    PackCache();
    static TPendingDigests p;
    return p;
}

} // namespace

void RememberPackedLayer(const TBitmap32& Bitmap, const QByteArray& Buffer, qsizetype Offset, qsizetype Length) {
    if (int64_t(Bitmap.Width()) * Bitmap.Height() < kPackCacheMinPixels || Length <= 0 || Offset < 0 ||
        Offset > Buffer.size() - Length)
        return;
    // Buffer is shared, not copied, when it owns its bytes; a view of
    // someone else's memory (no owned data) is copied, as it may go away.
    QByteArray block = Buffer;
    qsizetype offset = Offset;
    if (!block.data_ptr().isMutable()) {
        block = QByteArray(Buffer.constData() + Offset, Length);
        offset = 0;
    }
    auto remember = [pixels = TBitmap32(Bitmap), block, offset, Length] {
        RememberPacked(TPackedLayer{pixels.Width(), pixels.Height(), PixelDigest(pixels), block, offset, Length});
    };
    try {
        PendingDigests().Add(std::async(std::launch::async, std::move(remember)));
    } catch (const std::system_error&) {
        remember(); // no thread to be had: here
    }
}

static void WaitForRememberedLayers() { PendingDigests().WaitAll(); }

QByteArray PackLayer(const TBitmap32& Bitmap) {
    if (int64_t(Bitmap.Width()) * Bitmap.Height() < kPackCacheMinPixels) return DeflateMax(LayerToBmpStream(Bitmap));
    // A layer read just before is found once its digest is in.
    WaitForRememberedLayers();
    const QByteArray digest = PixelDigest(Bitmap);
    {
        const std::lock_guard<std::mutex> g(PackCacheLock());
        auto& cache = PackCache();
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->Width == Bitmap.Width() && it->Height == Bitmap.Height() && it->Digest == digest) {
                TPackedLayer hit = std::move(*it);
                cache.erase(it);
                cache.push_front(std::move(hit));
                return cache.front().Packed();
            }
    }
    QByteArray packed = DeflateMax(LayerToBmpStream(Bitmap));
    RememberPacked(TPackedLayer{Bitmap.Width(), Bitmap.Height(), digest, packed, 0, packed.size()});
    return packed;
}

void ClearPackedLayers() {
    WaitForRememberedLayers();
    const std::lock_guard<std::mutex> g(PackCacheLock());
    PackCache().clear();
}

TBitmap32 InflateLayer(const QByteArray& Compressed) {
    // The file header and the 108-byte header the editor writes.
    constexpr size_t kHeader = 14 + 108;
    TInflater z;
    if (inflateInit(&z.Zs) != Z_OK) throw EReadError(QStringLiteral("Cannot start decompression"));
    z.Open = true;
    z.Zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Compressed.constData()));
    z.Zs.avail_in = uInt(Compressed.size());
    uint8_t h[kHeader];
    bool ended = false;
    const bool headerRead = InflateInto(z.Zs, h, kHeader, ended) && z.Zs.avail_out == 0 && !ended;
    const int32_t width = headerRead ? int32_t(Le32(h + 18)) : 0;
    const int32_t height = headerRead ? int32_t(Le32(h + 22)) : 0;
    const bool ours = headerRead && h[0] == 'B' && h[1] == 'M' && Le32(h + 10) == kHeader && Le32(h + 14) == 108 &&
                      (Le32(h + 26) & 0xFFFF) == 1 && (Le32(h + 26) >> 16) == 32 && Le32(h + 30) == 3 &&
                      Le32(h + 54) == 0x00FF0000u && Le32(h + 58) == 0x0000FF00u && Le32(h + 62) == 0x000000FFu &&
                      Le32(h + 66) == 0xFF000000u && width > 0 && height != 0 && height != INT32_MIN;
    if (!ours) return BmpStreamToLayer(InflateCapped(Compressed, MaxLayerStreamSize()));
    const int rows = height < 0 ? -height : height;
    CheckImageSize(width, rows);
    // Every row is written below: the bitmap is cleared once (by SetSize),
    // not a second time.
    TBitmap32 b;
    b.SetSize(width, rows);
    for (int i = 0; i < rows; ++i) {
        uint8_t* line = reinterpret_cast<uint8_t*>(b.ScanLine(height > 0 ? rows - 1 - i : i));
        if (!InflateInto(z.Zs, line, size_t(width) * 4, ended) || z.Zs.avail_out != 0)
            throw EReadError(QStringLiteral("The project file is damaged: a picture block is cut short"));
    }
    // Whatever the stream holds after the rows counts against the cap and
    // must end the stream exactly at the end of the block.
    int64_t extra = 0;
    uint8_t sink[4096];
    while (!ended) {
        if (!InflateInto(z.Zs, sink, sizeof sink, ended))
            throw EReadError(QStringLiteral("The project file is damaged: a compressed block cannot be read"));
        extra += int64_t(sizeof sink - z.Zs.avail_out);
        if (extra > MaxLayerStreamSize())
            throw EReadError(QStringLiteral("The project file is damaged: a compressed block is too large"));
    }
    if (z.Zs.avail_in != 0)
        throw EReadError(QStringLiteral("The project file is damaged: a compressed block cannot be read"));
    return b;
}

std::unique_ptr<TSaveJob> PrepareSaveJob(TImageDraw& D, const QString& FileName) {
    auto job = std::make_unique<TSaveJob>();
    job->FileName = FileName.isEmpty() ? D.FFileName : FileName;
    job->Type = FileName.isEmpty() ? D.FFileType : GetImageFormat(FileName);
    job->Profile = FileName.isEmpty() ? D.FProfile : FileName + QStringLiteral(".vtda");
    TDataTable& fileDT = *D.FFileDT;
    if (fileDT.ItemCount() < FileHeader::RowCount || fileDT.Items(0)->ItemCount() < FileHeader::CellCount)
        fileDT.Init(FileHeader::RowCount, FileHeader::CellCount);
    job->WritePicture = IsWritableImageFormat(job->Type);
    job->WriteProject = !D.FNotSaveDataFile;
    job->CanvasTransparent = D.FCanvasTransparent;
    job->CanvasColor = D.FCanvasColor;
    const int bmpOption = HeaderCell(fileDT, FileHeader::BmpBitsPerPixel, 32);
    switch (job->Type) {
    case ifBmp: job->Option = BmpOutputBits(bmpOption); break;
    case ifPng: job->Option = D.FCanvasTransparent ? 1 : 0; break;
    case ifJpg: job->Option = JpegQualityOfLevel(HeaderCell(fileDT, FileHeader::JpegQuality, DefaultJpegLevel)); break;
    default: break;
    }
    job->Bits = job->WritePicture ? WrittenBitsPerPixel(job->Type, D.FCanvasTransparent, bmpOption) : 0;
    if (job->WritePicture) {
        // FBitmap holds the composed document (kept current by every
        // change). It is the view's bitmap, which the window paints and
        // draws on: the job gets pixels of its own.
        job->Picture = *D.FBitmap;
        job->Picture.MakeUnique();
    }
    if (job->WriteProject) {
        job->Project = SnapshotProject(D, false);
        // The header records what the picture file will be.
        if (job->WritePicture) job->Project.Header->Items(0)->Items(FileHeader::BitsPerPixel)->SetValue(job->Bits);
    }
    return job;
}

void RunSaveJob(TSaveJob& Job) {
    // An opaque PNG is merged onto the canvas row by row while it is
    // encoded, which spares a copy of the whole picture.
    const bool mergeInEncoder = Job.Type == ifPng && !Job.CanvasTransparent;
    // The picture encoder runs on its own thread while the project is built
    // (compression uses the other cores).
    auto picture = std::async(std::launch::async, [&Job, mergeInEncoder]() -> QByteArray {
        if (!Job.WritePicture) return QByteArray();
        if (!mergeInEncoder) {
            const TBitmap32 work = FlattenForWriting(Job.Picture, Job.Type, Job.CanvasTransparent, Job.CanvasColor);
            return EncodeImage(work, Job.Type, Job.Option);
        }
        TPngWriteOptions png;
        png.MergeOntoBackground = true;
        png.Background = Job.CanvasColor;
        return EncodePng(Job.Picture, png);
    });
    QByteArray project;
    std::exception_ptr projectError;
    try {
        if (Job.WriteProject) project = WriteProjectSnapshot(Job.Project);
    } catch (...) {
        projectError = std::current_exception();
    }
    QByteArray pictureBytes = picture.get();
    if (projectError) std::rethrow_exception(projectError);
    // Both files are written completely before either replaces its old
    // version (a full disk keeps both old files), the picture first.
    std::vector<std::pair<QString, QByteArray>> files;
    if (Job.WritePicture) files.emplace_back(Job.FileName, std::move(pictureBytes));
    if (Job.WriteProject) files.emplace_back(Job.Profile, std::move(project));
    if (Job.Writer) Job.Writer(files);
    else WriteFilesTogether(files); // raises on failure: the document stays changed
}

void FinishSaveJob(TImageDraw& D, const TSaveJob& Job) {
    D.FFileName = Job.FileName;
    D.FFileType = Job.Type;
    D.FProfile = Job.Profile;
    TDataTable& fileDT = *D.FFileDT;
    if (fileDT.ItemCount() < FileHeader::RowCount || fileDT.Items(0)->ItemCount() < FileHeader::CellCount)
        fileDT.Init(FileHeader::RowCount, FileHeader::CellCount);
    if (Job.WritePicture) {
        fileDT.Items(0)->Items(FileHeader::BitsPerPixel)->SetValue(Job.Bits);
        D.FSrcBmpBitsPixelPer = Job.Bits;
    }
    if (Job.WriteProject) ApplyProjectLengths(D, Job.Project);
    D.FChanged = false;
    if (D.OnChanged) D.OnChanged(&D);
}

void TImageDraw::Save() {
    const std::unique_ptr<TSaveJob> job = PrepareSaveJob(*this);
    RunSaveJob(*job);
    FinishSaveJob(*this, *job);
}

void TImageDraw::SaveAs(const QString& FileName) {
    // The document takes the new name once the files are written.
    const std::unique_ptr<TSaveJob> job = PrepareSaveJob(*this, FileName);
    RunSaveJob(*job);
    FinishSaveJob(*this, *job);
}

void TImageDraw::SaveToStream(std::unique_ptr<QIODevice>& P) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(WriteProjectData(*this, true));
    buffer->open(QIODevice::ReadOnly);
    P = std::move(buffer);
}

void TImageDraw::ExportOriBmpAs(const QString& FileName) {
    const QString kept = FDT->Props(DocProp::OriBmpFileName)->RawText();
    const QString keptName = UnescapeTableText(kept);
    // The kept file is written as it is when the type matches; only another
    // type needs the picture decoded.
    const bool asKept = !kept.isEmpty() && !FOriBmpFileMS.isEmpty() &&
                        ExportImageFormat(keptName) == ExportImageFormat(FileName);
    ExportOriginalImage(FileName, kept.isEmpty() ? QByteArray() : FOriBmpFileMS, keptName,
                        asKept ? FOriBmp : OriginalPicture(*this));
}

int TImageDraw::ExportGetFilterIndex() const {
    const QString kept = FDT->Props(DocProp::OriBmpFileName)->RawText();
    if (kept.isEmpty()) return 1;
    switch (GetImageFormat(UnescapeTableText(kept))) {
    case ifBmp: return 4;
    case ifPng: return 2;
    case ifGif: return 3;
    default: return 1;
    }
}

int64_t TImageDraw::CalcJpgFileSize(int Quality) const { return JpegEncodedSize(*FBitmap, Quality); }

void TImageDraw::LoadFromParkedStream(QIODevice& Stream) {
    if (!Stream.isOpen() && !Stream.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("The parked document cannot be read"));
    Stream.seek(0);
    ReadProjectData(*this, Stream.readAll(), true);
}

bool TImageDraw::LoadFromProfile(const QString& ProfileName) {
    try {
        // A project read ahead for this file is taken instead of reading it.
        std::optional<TProjectRead> ahead = TakeHandedProject(ProfileName);
        if (!ahead) ReadProjectData(*this, ReadProjectFile(ProfileName), false);
        else if (!ahead->Data) throw EReadError(ahead->Error);
        else ApplyProjectData(*this, std::move(*ahead->Data));
        return true;
    } catch (const EReadError& e) {
        FreeShapes();
        FDT = std::make_unique<TDataTable>();
        FFileDT = std::make_unique<TDataTable>();
        FSelectionDT = std::make_unique<TDataTable>();
        FOriBmpFileMS.clear();
        FMsgString = QStringLiteral("The objects of \"%1\" could not be restored; the picture opens without them. %2")
                         .arg(QFileInfo(FFileName).fileName(), e.Message());
        return false;
    }
}

} // namespace varnoti
