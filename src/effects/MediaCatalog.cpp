// Reader and writer of the Media catalogue container. The reader treats the
// file as hostile: the stored length and every size cell are checked against
// the bytes that are really there before they are used, inflating stops at a
// fixed cap, and picture headers are checked before any pixel is decoded.

#include "effects/MediaCatalog.h"

#include "base/Errors.h"
#include "gfx/BmpCodec.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace varnoti {

namespace {

// Cell numbers of the container's own bookkeeping.
constexpr int kCellFileName = 14;
// Size cells hold the byte count of the slice packed for a slot. Which cell a slot uses depends on
// the layout: RowSlices reads them and SizeCellOf writes them, and the two must agree.
constexpr int kCellSize1 = 15;
constexpr int kCellSize2 = 16;
constexpr int kCellSize3 = 17;
// In band rows, cell 1 true marks a solid band, which carries no picture, and cell 19 holds the
// band picture's size. Property 9 of a band table's property row holds the preview's size.
constexpr int kBandCellSolid = 1;
constexpr int kBandCellSize = 19;
constexpr int kBandPropPreviewSize = 9;

// How the bytes of one slice are stored: zlib around a JPEG, a BMP or any picture file Qt can
// read; Plain is an unwrapped picture file; ZlibBands is a whole nested Bands container.
enum class TCodec { ZlibJpeg, ZlibBmp, ZlibPlain, Plain, ZlibBands };

struct TSlice {
    TCodec Codec;
    bool Second; // goes to Picture2 rather than Picture
    // Taken from the size cell; 0 when the cell is missing, not an integer or negative, and such a
    // slice takes no bytes from the picture area.
    qint64 Size;
};

// The caller must provide four readable bytes. The first byte is least significant, and quint8
// keeps high bytes from sign-extending: bytes 10 00 00 00 (hex) give 16, and FF FF FF FF gives -1.
qint32 ReadInt32LE(const char* p) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | quint8(p[i]);
    return qint32(v);
}

// Mirror of ReadInt32LE: the low byte is written first, so ReadInt32LE on the output returns
// value.
void AppendInt32LE(QByteArray& out, qint32 value) {
    const quint32 v = quint32(value);
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// A size cell: an integer text; anything else (empty, junk, negative) is none.
qint64 CellSize(const TRow& row, int cell) {
    // A row too short to have the cell reads as size 0, so it carries no picture there.
    if (cell >= row.ItemCount()) return 0;
    int v = 0;
    if (!TryCellTextToInt(row.Items(cell)->RawText(), v) || v < 0) return 0;
    return v;
}

// A missing cell counts as empty, so a short row is unnamed.
bool CellEmpty(const TRow& row, int cell) { return cell >= row.ItemCount() || row.Items(cell)->RawText().isEmpty(); }

bool CellBool(const TRow& row, int cell) {
    if (cell >= row.ItemCount()) return false;
    bool v = false;
    // True only when the text parses as a boolean and is true; a missing or unparsable cell reads
    // as false.
    return TryCellTextToBool(row.Items(cell)->RawText(), v) && v;
}

// The slices a row carries, in file order.
std::vector<TSlice> RowSlices(const TRow& row, TMediaLayout layout) {
    // Slices are listed in the order their bytes sit in the file; the reader and the writer both
    // walk this list. A second slot appears only when its size cell is above 0, while a first slot
    // is listed even with size 0. Example: an Effects row with a name, cell 15 = 1200 and cell 16
    // = 300 gives two zlib JPEG slices of 1200 and 300 bytes.
    std::vector<TSlice> s;
    const bool named = !CellEmpty(row, kCellFileName);
    switch (layout) {
    case TMediaLayout::Effects:
        if (named) {
            s.push_back({TCodec::ZlibJpeg, false, CellSize(row, kCellSize1)});
            if (CellSize(row, kCellSize2) > 0) s.push_back({TCodec::ZlibJpeg, true, CellSize(row, kCellSize2)});
        }
        break;
    case TMediaLayout::Pattern:
        if (named) s.push_back({TCodec::ZlibJpeg, false, CellSize(row, kCellSize1)});
        break;
    case TMediaLayout::Brush:
        if (named) {
            s.push_back({TCodec::ZlibBmp, false, CellSize(row, kCellSize1)});
            if (CellSize(row, kCellSize2) > 0) s.push_back({TCodec::Plain, true, CellSize(row, kCellSize2)});
        }
        break;
    case TMediaLayout::Preset:
        if (named && CellSize(row, kCellSize2) > 0) s.push_back({TCodec::Plain, false, CellSize(row, kCellSize2)});
        break;
    case TMediaLayout::FramePad:
        // FramePad does not look at the name: every row has a first slot, even an unnamed one.
        s.push_back({TCodec::ZlibBmp, false, CellSize(row, kCellSize1)});
        if (CellSize(row, kCellSize3) > 0) s.push_back({TCodec::ZlibJpeg, true, CellSize(row, kCellSize3)});
        break;
    case TMediaLayout::FramePattern:
        if (named) s.push_back({TCodec::ZlibBands, false, CellSize(row, kCellSize1)});
        break;
    case TMediaLayout::FrameEdge:
        if (named) s.push_back({TCodec::ZlibPlain, false, CellSize(row, kCellSize1)});
        break;
    case TMediaLayout::Bands:
        // A non-solid band carries its picture in cell 19 rather than in cell 15.
        if (!CellBool(row, kBandCellSolid)) s.push_back({TCodec::ZlibBmp, false, CellSize(row, kBandCellSize)});
        break;
    }
    return s;
}

// Inflates one zlib stream, refusing output beyond the cap and streams that
// end early; trailing bytes after the stream's end are a damaged slice too.
bool InflateCapped(const QByteArray& in, QByteArray& out) {
    out.clear();
    // A zlib stream needs at least its 2-byte header, so shorter input is refused before zlib is
    // set up.
    if (in.size() < 2) return false;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    // Output arrives in 32 KiB pieces, so the cap is checked before out grows past it. Example:
    // with 31.99 MiB already inflated, a further full piece is refused.
    char buf[1 << 15];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        const qint64 produced = qint64(sizeof buf) - z.avail_out;
        if (out.size() + produced > kMaxMediaPictureBytes) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.append(buf, produced);
        // Inflate reported progress but produced nothing, and no input is left: the stream cannot
        // reach its end.
        if (rc == Z_OK && produced == 0 && z.avail_in == 0) {
            rc = Z_BUF_ERROR; // the stream ended early
            break;
        }
    }
    const bool ok = rc == Z_STREAM_END && z.avail_in == 0;
    // Reached on every path after a successful inflateInit, so zlib's state is always released.
    inflateEnd(&z);
    // A failed slice yields no partial bytes.
    if (!ok) out.clear();
    return ok;
}

// Decodes a picture file through Qt's readers after checking the size its
// header states; Format names the expected format (empty: any).
bool DecodeImageFile(const QByteArray& bytes, const char* format, TBitmap32& out) {
    if (bytes.isEmpty()) return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With EXIF orientation left unapplied, the decoded size must equal the header size checked
    // below.
    reader.setAutoTransform(false);
    if (!reader.canRead()) return false;
    // Reads only the header. The result is invalid when the format does not state a size, and such
    // data is refused.
    const QSize size = reader.size();
    // Each side is at most 8192 and the area at most 4096*4096. For example, 8192x2048 is exactly
    // that area and passes, while 8192x2049 is refused.
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0 || size.width() > kMaxMediaPictureSide ||
        size.height() > kMaxMediaPictureSide || qint64(size.width()) * size.height() > kMaxMediaPicturePixels)
        return false;
    QImage img;
    // A header that misstates the real picture size is refused here.
    if (!reader.read(&img) || img.isNull() || img.size() != size) return false;
    out = TBitmap32::FromImage(img);
    return !out.Empty();
}

bool DecodeBmpChecked(const QByteArray& bytes, TBitmap32& out) {
    try {
        // The header is read and checked before DecodeBmp allocates pixels. Exceptions from the
        // BMP parser become a plain false.
        if (!IsBmpData(bytes)) return false;
        const TBmpInfo info = ReadBmpInfo(bytes);
        if (info.Width <= 0 || info.Height <= 0 || info.Width > kMaxMediaPictureSide ||
            info.Height > kMaxMediaPictureSide || qint64(info.Width) * info.Height > kMaxMediaPicturePixels)
            return false;
        TBmpInfo got;
        out = DecodeBmp(bytes, &got);
        return !out.Empty() && !got.Truncated;
    } catch (const std::exception&) {
        out = TBitmap32();
        return false;
    }
}

// The untyped slots mirror the payload and are null when the payload has nothing of that kind.
// Call this after every change to a row's payload, or the slots keep pointing at the old state.
void SyncSlots(TRow& row) {
    TMediaRowData* d = row.Payload().Get<TMediaRowData>();
    row.SetData2(d && !d->Picture.Empty() ? &d->Picture : nullptr);
    row.SetData3(d && !d->Picture2.Empty() ? &d->Picture2 : nullptr);
    row.SetData4(d && d->Bands ? d->Bands.get() : nullptr);
}

// Declared ahead because DecodeSlice reads nested band containers through it.
bool ReadContainer(const QByteArray& bytes, TMediaLayout layout, TDataTable& table, bool trailer,
                   TMediaReadInfo& info, int depth);

bool DecodeSlice(const QByteArray& data, TCodec codec, TMediaRowData& d, bool second, int depth) {
    // Second selects the slot: Picture2 instead of Picture.
    TBitmap32& target = second ? d.Picture2 : d.Picture;
    QByteArray raw;
    switch (codec) {
    case TCodec::Plain:
        return DecodeImageFile(data, nullptr, target);
    case TCodec::ZlibJpeg:
        return InflateCapped(data, raw) && DecodeImageFile(raw, "jpeg", target);
    case TCodec::ZlibPlain:
        return InflateCapped(data, raw) && DecodeImageFile(raw, nullptr, target);
    case TCodec::ZlibBmp:
        return InflateCapped(data, raw) && DecodeBmpChecked(raw, target);
    case TCodec::ZlibBands: {
        // One level of nesting only: a band container never holds another.
        if (depth > 0 || !InflateCapped(data, raw)) return false;
        auto bands = std::make_unique<TDataTable>();
        TMediaReadInfo inner;
        // A nested container is read with no trailer, and depth+1 makes any deeper ZlibBands slice
        // fail.
        if (!ReadContainer(raw, TMediaLayout::Bands, *bands, false, inner, depth + 1)) return false;
        // The nested table's preview, stored on its property row, becomes this row's first
        // picture.
        if (TMediaRowData* preview = bands->PropertyRow()->Payload().Get<TMediaRowData>())
            d.Picture = preview->Picture;
        d.Bands = std::move(bands);
        return true;
    }
    }
    return false;
}

bool ReadContainer(const QByteArray& bytes, TMediaLayout layout, TDataTable& table, bool trailer,
                   TMediaReadInfo& info, int depth) {
    // The table is reset before any check, so each early return leaves it empty with 10 properties
    // and no property-row picture.
    table.Clear();
    table.SetPropCount(10);
    table.PropertyRow()->Payload().Reset();
    SyncSlots(*table.PropertyRow());
    const qint64 size = bytes.size();
    // The tail holds the 4-byte length plus, for frame files, the 7-byte trailer. Its contents are
    // never checked.
    const qint64 tail = 4 + (trailer ? kFrameTrailerSize : 0);
    if (size < tail) return false;
    // Example: a 100-byte frame file has tail 11, so the length sits at byte 89. A length of 40
    // puts the text at bytes 49..88 and leaves bytes 0..48 for pictures.
    const qint64 lengthAt = size - tail;
    const qint32 length = ReadInt32LE(bytes.constData() + lengthAt);
    // The text lies right before the length; it cannot be longer than what
    // is there, and an empty text is no table of ours.
    if (length <= 0 || qint64(length) > lengthAt) return false;
    const qint64 textAt = lengthAt - length;
    const QString text = QString::fromUtf8(bytes.constData() + textAt, length);
    // Counting separators refuses oversized tables before Init builds any row. A text that does
    // not start with '#' is not a table.
    if (!text.startsWith(u'#') || text.count(u'|') >= kMaxMediaRows || text.count(u',') >= kMaxMediaCells)
        return false;
    table.Init(text);
    info.TableRead = true;

    // The picture area is everything in front of the text. Sizes are
    // accepted only while they stay inside it.
    qint64 at = 0;
    const qint64 areaEnd = textAt;
    // take returns a view into bytes without copying. After one size overruns the area, every
    // later take fails, so the remaining rows get no pictures.
    auto take = [&](qint64 n, QByteArray& out) {
        if (info.Desynchronised || n > areaEnd - at) {
            info.Desynchronised = true;
            return false;
        }
        out = QByteArray::fromRawData(bytes.constData() + at, n);
        at += n;
        return true;
    };
    for (int i = 0; i < table.ItemCount() && !info.Desynchronised; ++i) {
        TRow& row = *table.Items(i);
        for (const TSlice& s : RowSlices(row, layout)) {
            QByteArray data;
            // An overrun also drops the rest of this row's slices.
            if (!take(s.Size, data)) break;
            // A zero-size slot takes no bytes and creates no payload.
            if (s.Size == 0) continue;
            TMediaRowData& d = MediaRowData(row);
            // A copy detached from the file's buffer: decoders keep nothing
            // that points into it.
            if (DecodeSlice(QByteArray(data.constData(), data.size()), s.Codec, d, s.Second, depth))
                ++info.PicturesRead;
            else
                ++info.PicturesFailed;
        }
        SyncSlots(row);
    }
    // The preview's bytes follow those of every band row, matching the writer's order.
    if (layout == TMediaLayout::Bands && !info.Desynchronised) {
        TRow& props = *table.PropertyRow();
        const qint64 n = CellSize(props, kBandPropPreviewSize);
        QByteArray data;
        if (n > 0 && take(n, data)) {
            TMediaRowData preview;
            if (DecodeSlice(QByteArray(data.constData(), data.size()), TCodec::ZlibJpeg, preview, false, depth)) {
                MediaRowData(props).Picture = preview.Picture;
                ++info.PicturesRead;
            } else {
                ++info.PicturesFailed;
            }
        }
        SyncSlots(props);
    }
    // The table was just loaded, so it is marked unchanged.
    table.SetDataChanged(false);
    return true;
}

// ---- Writing.

QByteArray Deflate(const QByteArray& in) {
    // compressBound gives the worst-case size; the output is then shrunk to the bytes really
    // written.
    uLongf bound = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(bound), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(in.constData()),
                  uLong(in.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw EFileError(QStringLiteral("Cannot compress a catalogue picture"));
    out.resize(qsizetype(bound));
    return out;
}

QByteArray EncodeImage(const TBitmap32& bmp, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    QImage img = bmp.ToImage();
    // JPEG carries no alpha, so the picture is first converted to RGB32; quality is used only for
    // JPEG.
    if (QByteArray(format) == "jpeg") {
        writer.setQuality(quality);
        img = img.convertToFormat(QImage::Format_RGB32);
    }
    if (!writer.write(img))
        throw EFileError(QStringLiteral("Cannot encode a catalogue picture: %1").arg(writer.errorString()));
    return bytes;
}

// Declared ahead because band rows write a nested container.
QByteArray WriteContainer(TDataTable& table, TMediaLayout layout, bool trailer, int quality);

// Each codec must produce what DecodeSlice expects for it. Plain pictures are written as PNG, and
// the reader accepts any format Qt reads.
QByteArray EncodeSlice(TCodec codec, const TMediaRowData& d, bool second, int quality) {
    const TBitmap32& pic = second ? d.Picture2 : d.Picture;
    switch (codec) {
    case TCodec::Plain:
        return EncodeImage(pic, "png", quality);
    case TCodec::ZlibJpeg:
        return Deflate(EncodeImage(pic, "jpeg", quality));
    case TCodec::ZlibPlain:
        return Deflate(EncodeImage(pic, "png", quality));
    case TCodec::ZlibBmp:
        return Deflate(EncodeBmp(pic, 32));
    case TCodec::ZlibBands:
        // A row without a band table packs no bytes, so its size cell becomes 0.
        if (!d.Bands) return QByteArray();
        return Deflate(WriteContainer(*d.Bands, TMediaLayout::Bands, false, quality));
    }
    return QByteArray();
}

void SetSizeCell(TRow& row, int cell, qint64 n) {
    while (row.ItemCount() <= cell) row.AddItem(QString());
    row.Items(cell)->SetValue(int(n));
}

// The size cell a slice is counted in, for each layout and slot.
int SizeCellOf(TMediaLayout layout, bool second) {
    switch (layout) {
    // Preset rows keep their only picture in cell 16, not 15.
    case TMediaLayout::Preset: return kCellSize2;
    case TMediaLayout::Bands: return kBandCellSize;
    case TMediaLayout::FramePad: return second ? kCellSize3 : kCellSize1;
    default: return second ? kCellSize2 : kCellSize1;
    }
}

QByteArray WriteContainer(TDataTable& table, TMediaLayout layout, bool trailer, int quality) {
    QByteArray out;
    for (int i = 0; i < table.ItemCount(); ++i) {
        TRow& row = *table.Items(i);
        const TMediaRowData* d = row.Payload().Get<TMediaRowData>();
        // Second pictures are declared by their size cell; set it first from
        // what the row holds so that RowSlices sees the slot.
        const bool hasSecond = d && !d->Picture2.Empty();
        const bool named = !CellEmpty(row, kCellFileName);
        if ((named && (layout == TMediaLayout::Effects || layout == TMediaLayout::Brush)) ||
            layout == TMediaLayout::FramePad)
            SetSizeCell(row, SizeCellOf(layout, true), hasSecond ? 1 : 0);
        // Preset rows need the same marker in cell 16 for their only picture.
        if (named && layout == TMediaLayout::Preset) SetSizeCell(row, kCellSize2, d && !d->Picture.Empty() ? 1 : 0);
        for (const TSlice& s : RowSlices(row, layout)) {
            QByteArray bytes;
            if (d) {
                const bool present = s.Codec == TCodec::ZlibBands ? bool(d->Bands)
                                                                   : !(s.Second ? d->Picture2 : d->Picture).Empty();
                if (present) bytes = EncodeSlice(s.Codec, *d, s.Second, quality);
            }
            // A missing picture packs nothing and writes size 0, which the reader skips.
            SetSizeCell(row, SizeCellOf(layout, s.Second), bytes.size());
            out.append(bytes);
        }
    }
    // The preview follows all band rows, as the reader expects.
    if (layout == TMediaLayout::Bands) {
        TRow& props = *table.PropertyRow();
        const TMediaRowData* d = props.Payload().Get<TMediaRowData>();
        QByteArray bytes;
        if (d && !d->Picture.Empty()) bytes = EncodeSlice(TCodec::ZlibJpeg, *d, false, quality);
        SetSizeCell(props, kBandPropPreviewSize, bytes.size());
        out.append(bytes);
    }
    // The text is produced after every size cell has been set, so the sizes stored in it match the
    // packed bytes. The length and the optional trailer follow it.
    const QByteArray text = table.ToString(true).toUtf8();
    out.append(text);
    AppendInt32LE(out, qint32(text.size()));
    if (trailer) out.append("VRNMED\0", kFrameTrailerSize);
    return out;
}

bool LoadCatalogFile(TDataTable& DT, const QString& fileName, TMediaLayout layout, bool trailer) {
    // A missing file returns false and leaves DT as it was. An unreadable or damaged file returns
    // true with DT empty.
    if (!QFileInfo::exists(fileName)) return false;
    QByteArray bytes;
    if (!ReadMediaFile(fileName, bytes)) {
        DT.Clear();
        return true;
    }
    if (!ReadMediaContainer(bytes, layout, DT, trailer)) DT.Clear();
    return true;
}

} // namespace

bool ReadMediaContainer(const QByteArray& Bytes, TMediaLayout Layout, TDataTable& Table, bool HasFrameTrailer,
                        TMediaReadInfo* Info) {
    TMediaReadInfo local;
    // When the caller passes no Info, the counters go to a local that is thrown away.
    TMediaReadInfo& info = Info ? *Info : local;
    info = TMediaReadInfo();
    bool ok = false;
    // Exceptions thrown while building rows or allocating become a plain failure.
    try {
        ok = ReadContainer(Bytes, Layout, Table, HasFrameTrailer, info, 0);
    } catch (const std::exception&) {
        ok = false;
    }
    // On failure the table and the counters are both reset, so TableRead is false even if the text
    // was read before a later step failed.
    if (!ok) {
        Table.Clear();
        Table.SetPropCount(10);
        Table.SetDataChanged(false);
        info = TMediaReadInfo();
    }
    return ok;
}

QByteArray WriteMediaContainer(TDataTable& Table, TMediaLayout Layout, bool HasFrameTrailer, int Quality) {
    return WriteContainer(Table, Layout, HasFrameTrailer, Quality);
}

bool ReadMediaFile(const QString& FileName, QByteArray& Bytes) {
    Bytes.clear();
    const QFileInfo fi(FileName);
    // The size is checked before opening the file, so nothing above the cap is read.
    if (!fi.isFile() || fi.size() > kMaxMediaFileSize) return false;
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // One byte beyond the cap is requested, so a file that grew after the size check is still
    // caught.
    Bytes = f.read(kMaxMediaFileSize + 1);
    if (Bytes.size() > kMaxMediaFileSize) {
        Bytes.clear();
        return false;
    }
    return true;
}

bool LoadEffectCatalog(TDataTable& DT, const QString& MediaDir) {
    return LoadCatalogFile(DT, QDir(MediaDir).filePath(QStringLiteral("Effects.dat")), TMediaLayout::Effects, false);
}
bool LoadPatternCatalog(TDataTable& DT, const QString& MediaDir) {
    return LoadCatalogFile(DT, QDir(MediaDir).filePath(QStringLiteral("Pattern.dat")), TMediaLayout::Pattern, false);
}
bool LoadBrushCatalog(TDataTable& DT, const QString& MediaDir) {
    return LoadCatalogFile(DT, QDir(MediaDir).filePath(QStringLiteral("Brush.dat")), TMediaLayout::Brush, false);
}
bool LoadShadowCatalog(TDataTable& DT, const QString& MediaDir) {
    // Shadow and reflection catalogues share the Preset layout.
    return LoadCatalogFile(DT, QDir(MediaDir).filePath(QStringLiteral("Shadow.dat")), TMediaLayout::Preset, false);
}
bool LoadReflectionCatalog(TDataTable& DT, const QString& MediaDir) {
    return LoadCatalogFile(DT, QDir(MediaDir).filePath(QStringLiteral("Reflection.dat")), TMediaLayout::Preset, false);
}

QString FrameCatalogFileName(const QString& MediaDir, int Tab) {
    return QDir(MediaDir).filePath(QStringLiteral("frame%1.dat").arg(Tab));
}

// Tabs 0, 1 and any value other than 2 or 3 use the pad layout.
TMediaLayout FrameLayout(int Tab) {
    switch (Tab) {
    case 2: return TMediaLayout::FramePattern;
    case 3: return TMediaLayout::FrameEdge;
    default: return TMediaLayout::FramePad;
    }
}

bool LoadFrameCatalog(TDataTable& DT, const QString& FileName) {
    const QString base = QFileInfo(FileName).completeBaseName();
    int tab = 0;
    if (base.startsWith(QStringLiteral("frame"), Qt::CaseInsensitive)) {
        bool ok = false;
        // Example: "Frame2.dat" gives base "Frame2" and tab 2. "frame9.dat" and "frame2.old.dat"
        // fail the check or the parse and read as tab 0.
        const int t = base.mid(5).toInt(&ok);
        if (ok && t >= 0 && t <= 3) tab = t;
    }
    return LoadFrameCatalog(DT, FileName, tab);
}

bool LoadFrameCatalog(TDataTable& DT, const QString& FileName, int Tab) {
    if (!QFileInfo::exists(FileName)) return false;
    // Out-of-range tabs are clamped: -1 reads as 0 and 7 as 3.
    const int tab = std::clamp(Tab, 0, 3);
    QByteArray bytes;
    if (!ReadMediaFile(FileName, bytes)) return false;
    TDataTable rows;
    // Reading into a separate table keeps DT's rows and property row untouched when the file is
    // damaged.
    if (!ReadMediaContainer(bytes, FrameLayout(tab), rows, true)) return false;
    // Rows move over with what they own; their slots keep pointing at it.
    while (rows.ItemCount() > 0) DT.AddItem(rows.Items(0), false);
    return true;
}

const TBitmap32* MediaPicture(const TRow& Row) {
    const TMediaRowData* d = Row.Payload().Get<TMediaRowData>();
    // Empty pictures read as absent, the same rule SyncSlots uses.
    return d && !d->Picture.Empty() ? &d->Picture : nullptr;
}
const TBitmap32* MediaPicture2(const TRow& Row) {
    const TMediaRowData* d = Row.Payload().Get<TMediaRowData>();
    return d && !d->Picture2.Empty() ? &d->Picture2 : nullptr;
}
TDataTable* MediaBands(const TRow& Row) {
    const TMediaRowData* d = Row.Payload().Get<TMediaRowData>();
    return d ? d->Bands.get() : nullptr;
}
TMediaRowData& MediaRowData(TRow& Row) {
    // The payload is created on first use; later calls return the same object.
    if (TMediaRowData* d = Row.Payload().Get<TMediaRowData>()) return *d;
    Row.Payload().Set<TMediaRowData>(std::make_unique<TMediaRowData>());
    return *Row.Payload().Get<TMediaRowData>();
}

} // namespace varnoti
