/*
 * Turns picture bytes into a TBitmap32 and bitmaps back into file bytes. Decoding tries the BMP
 * codec first, then the direct JPEG decoder, then Qt's QImageReader. Qt is handed a view over the
 * bitmap's own memory, so a matching 32-bit decode needs no copy. PNG and GIF depth and
 * transparency are then taken from the file itself rather than from Qt's decoded format. Encoding
 * dispatches by format to the BMP codec, the PNG writer, Qt's JPEG writer or EncodeGif, and every
 * file written goes through WriteFileAtomic. The file variants add the file name to EReadError
 * messages, and EnsureImageAllocationLimit runs before each QImageReader is made.
 */
#include "gfx/ImageFiles.h"

#include "base/Errors.h"
#include "gfx/BmpCodec.h"
#include "gfx/GifCodec.h"
#include "gfx/JpegDecoder.h"
#include "gfx/PngWriter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <mutex>
#include <cstring>

namespace varnoti {

namespace {

// Reads a big-endian 32-bit value, as PNG stores chunk lengths; bytes 00 00 00 0D give 13.
uint32_t BigU32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// Maps Qt's decoded format to the TDecodedImage depth rules. RGB32 counts as 24 because its fourth
// byte carries no alpha. Indexed8 gives 8 even for 1- or 4-bit palettes, which is why PNG and GIF
// are corrected afterwards.
int BitsOfQtFormat(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8: return 8;
    case QImage::Format_Grayscale16:
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444: return 16;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888: return 24;
    default: return 32;
    }
}

// JPEG is written from Format_RGB888, so the conversion drops alpha.
QImage ImageForWriting(const TBitmap32& b, QImage::Format format) { return b.View().convertToFormat(format); }

// Encodes into an in-memory buffer. A negative quality leaves Qt's default, and a writer failure
// becomes EFileError carrying Qt's reason.
QByteArray WriteWithQt(const QImage& image, const char* format, int quality) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image))
        throw EFileError(QStringLiteral("Cannot encode the picture as %1: %2")
                             .arg(QString::fromLatin1(format), writer.errorString()));
    return out;
}

} // namespace

// call_once sets the limit a single time even when several threads decode. Qt's limit is in
// megabytes: 2^28 pixels x 8 bytes = 2^31 bytes, divided by 2^20, gives 2048.
void EnsureImageAllocationLimit() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The widest form Qt decodes into is 8 bytes a pixel (16-bit RGBA).
        QImageReader::setAllocationLimit(int(MaxImagePixels * 8 / (1024 * 1024)));
    });
}

// After the 8-byte signature, the first chunk must be IHDR with length 13. Bytes 24 and 25 are
// then the bit depth and the colour type (8 + 4 length + 4 type + 4 width + 4 height). The minimum
// of 29 bytes covers exactly that much, without the CRC. Each false return comes before either
// output is written, so the caller's values stand.
bool PngHeaderInfo(const QByteArray& Data, int& BitsPerPixel, bool& HasAlpha) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto* d = reinterpret_cast<const uint8_t*>(Data.constData());
    const int64_t size = Data.size();
    if (size < 8 + 8 + 13 || !std::equal(sig, sig + 8, d)) return false;
    if (BigU32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
    const int depth = d[24];
    const int colorType = d[25];
    bool trns = false;
    int64_t pos = 8;
    // Walks chunks from IHDR on; each chunk takes 12 + len bytes (length, type, CRC). The walk
    // stops at the first IDAT, so only a tRNS before the image data counts. A length running past
    // the end simply ends the loop.
    while (pos + 8 <= size) {
        const int64_t len = BigU32(d + pos);
        if (std::memcmp(d + pos + 4, "IDAT", 4) == 0) break;
        if (std::memcmp(d + pos + 4, "tRNS", 4) == 0) trns = true;
        pos += 12 + len;
    }
    // Rounds a palette or grey depth up to a stored depth: 1 gives 1, 2 gives 4, 4 gives 4, 8
    // gives 8.
    auto indexed = [](int bits) { return bits <= 1 ? 1 : (bits <= 4 ? 4 : 8); };
    switch (colorType) {
    case 0: // grey
        if (depth <= 8) BitsPerPixel = indexed(depth);
        else BitsPerPixel = trns ? 32 : 16;
        break;
    case 2: // RGB
        // Only 8-bit RGB without tRNS is 24; 16-bit RGB, or any RGB with tRNS, is 32.
        BitsPerPixel = (depth == 8 && !trns) ? 24 : 32;
        break;
    case 3: // palette
        BitsPerPixel = indexed(depth);
        break;
    case 4: // grey + alpha
    case 6: // RGBA
        BitsPerPixel = 32;
        break;
    default: return false;
    }
    HasAlpha = colorType == 4 || colorType == 6 || trns;
    return true;
}

TDecodedImage DecodeImageData(const QByteArray& Data) {
    TDecodedImage r;
    if (IsBmpData(Data)) {
        TBmpInfo info;
        r.Bitmap = DecodeBmp(Data, &info);
        r.BitsPerPixel = info.BitsPerPixel;
        r.HasAlpha = info.HasAlpha;
        r.Format = "bmp";
        return r;
    }
    // Colour JPEG pictures (nearly all of them) are decoded straight into
    // the bitmap; the rest take the general way below.
    if (IsJpegData(Data)) {
        TBitmap32 b;
        // DecodeJpegDirect gives false for data that is not three-component YCbCr/RGB, is beyond
        // the pixel limit, raises a libjpeg warning or runs out of memory. Those pictures then
        // reach Qt's reader, whose messages report the failure.
        if (DecodeJpegDirect(Data, b)) {
            r.Bitmap = std::move(b);
            r.BitsPerPixel = 24;
            r.HasAlpha = false;
            r.Format = "jpeg";
            return r;
        }
    }
    EnsureImageAllocationLimit();
    QByteArray copy = Data; // shared, not copied; QBuffer needs a non-const array
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    if (!reader.canRead())
        throw EReadError(QStringLiteral("The file is not a picture the editor can open (%1)").arg(reader.errorString()));
    r.Format = reader.format();
    const QSize s = reader.size();
    // The size is invalid when the format does not state it before the pixels. It is then checked
    // only after decoding, at the second CheckImageSize.
    if (s.isValid()) {
        // A stated 0-pixel size returns the format name with an empty bitmap and the default depth
        // of 32.
        if (s.isEmpty()) return r;
        CheckImageSize(s.width(), s.height());
    }
    // 32-bit decodes (JPEG, RGB and RGBA PNG, most others) go straight into
    // the bitmap's memory: Qt's RGB32 (alpha 0xFF) and ARGB32 (not
    // premultiplied) have our layout, so no conversion and no copy are needed.
    TBitmap32 direct;
    QImage image;
    // Asked only of a file whose header was read: for one that fails there
    // Qt's JPEG reader answers with a value that is no format at all.
    const QImage::Format directFormat = s.isValid() ? reader.imageFormat() : QImage::Format_Invalid;
    const bool directable = directFormat == QImage::Format_RGB32 || directFormat == QImage::Format_ARGB32;
    // The view's stride is width x 4. Qt's reader may decode into this buffer only when its format
    // and size match; otherwise it allocates its own image.
    if (s.isValid() && directable) {
        direct.SetSize(s.width(), s.height());
        image = QImage(reinterpret_cast<uchar*>(direct.Bits()), s.width(), s.height(), s.width() * 4, directFormat);
    }
    if (!reader.read(&image) || image.isNull())
        throw EReadError(QStringLiteral("The picture cannot be decoded: %1").arg(reader.errorString()));
    CheckImageSize(image.width(), image.height());
    r.BitsPerPixel = BitsOfQtFormat(image);
    r.HasAlpha = image.hasAlphaChannel();
    // A header PngHeaderInfo cannot read keeps Qt's values. A GIF is always palette-based, hence
    // 8.
    if (r.Format == "png") PngHeaderInfo(Data, r.BitsPerPixel, r.HasAlpha);
    else if (r.Format == "gif") r.BitsPerPixel = 8;
    // Checks that Qt really wrote into the bitmap's buffer, with the same format and size. Any
    // other result is copied through FromImage.
    if (!direct.Empty() && image.constBits() == reinterpret_cast<const uchar*>(direct.Bits()) &&
        image.format() == directFormat && image.size() == s) {
        image = QImage(); // release the view before the bitmap moves
        r.Bitmap = std::move(direct);
    } else {
        r.Bitmap = TBitmap32::FromImage(image);
    }
    return r;
}

// Unlike decoding, no size limit is checked here. For formats that do not state their size up
// front, Size stays invalid.
TImageHeader ProbeImageData(const QByteArray& Data) {
    TImageHeader h;
    if (IsBmpData(Data)) {
        const TBmpInfo info = ReadBmpInfo(Data);
        h.Size = QSize(info.Width, info.Height);
        h.Format = "bmp";
        return h;
    }
    EnsureImageAllocationLimit();
    QByteArray copy = Data;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    if (!reader.canRead())
        throw EReadError(QStringLiteral("The file is not a picture the editor can open (%1)").arg(reader.errorString()));
    h.Format = reader.format();
    h.Size = reader.size();
    return h;
}

// The first 64 KiB decide whether the file is a BMP. Only a BMP is read whole. An EReadError from
// either path is rethrown naming the file, while EFileError passes through unchanged.
TImageHeader ProbeImageFile(const QString& FileName) {
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open \"%1\": %2").arg(FileName, f.errorString()));
    TImageHeader h;
    try {
        QByteArray head = f.read(64 * 1024);
        if (IsBmpData(head)) {
            // The BMP reader checks its headers against the whole file.
            head += f.readAll();
            return ProbeImageData(head);
        }
        // Checked before the format test, so a read failure is not reported as "not a picture".
        if (f.error() != QFileDevice::NoError)
            throw EFileError(QStringLiteral("Cannot read \"%1\": %2").arg(FileName, f.errorString()));
        // Qt reads only the header from the file itself.
        f.seek(0);
        EnsureImageAllocationLimit();
        QImageReader reader(&f);
        if (!reader.canRead())
            throw EReadError(
                QStringLiteral("The file is not a picture the editor can open (%1)").arg(reader.errorString()));
        h.Format = reader.format();
        h.Size = reader.size();
    } catch (const EReadError& e) {
        throw EReadError(QStringLiteral("\"%1\": %2").arg(FileName, e.Message()));
    }
    return h;
}

QByteArray ReadImageFileBytes(const QString& FileName) {
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open \"%1\": %2").arg(FileName, f.errorString()));
    QByteArray bytes = f.readAll();
    // readAll does not raise on failure; without this check a partly read file would be decoded.
    if (f.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read \"%1\": %2").arg(FileName, f.errorString()));
    return bytes;
}

TDecodedImage DecodeImageFileBytes(const QString& FileName, const QByteArray& FileBytes) {
    // Only EReadError is rewrapped; an EFileError from an encoder path or an allocation failure
    // propagates as it is.
    try {
        return DecodeImageData(FileBytes);
    } catch (const EReadError& e) {
        throw EReadError(QStringLiteral("\"%1\": %2").arg(FileName, e.Message()));
    }
}

TDecodedImage DecodeImageFile(const QString& FileName, QByteArray& FileBytes) {
    FileBytes = ReadImageFileBytes(FileName);
    return DecodeImageFileBytes(FileName, FileBytes);
}

TDecodedImage DecodeImageFile(const QString& FileName) {
    QByteArray bytes;
    return DecodeImageFile(FileName, bytes);
}

QByteArray EncodeImage(const TBitmap32& Bitmap, TImageFormat Format, int Option) {
    // The format test comes first, so an empty bitmap with an unwritten format yields an empty
    // array instead of an exception.
    if (!IsWritableImageFormat(Format)) return QByteArray();
    if (Bitmap.Empty()) throw EFileError(QStringLiteral("An empty picture cannot be written"));
    switch (Format) {
    case ifBmp: return EncodeBmp(Bitmap, BmpOutputBits(Option));
    case ifPng: {
        TPngWriteOptions o;
        o.Alpha = Option != 0;
        return EncodePng(Bitmap, o);
    }
    // Quality is clamped, so an Option of 0 writes quality 1 and 250 writes 100.
    case ifJpg: return WriteWithQt(ImageForWriting(Bitmap, QImage::Format_RGB888), "jpeg", std::clamp(Option, 1, 100));
    case ifGif: return EncodeGif(Bitmap);
    default: return QByteArray();
    }
}

void WriteFileAtomic(const QString& FileName, const QByteArray& Bytes) {
    // The temporary file is renamed over the target, which would replace a
    // device, pipe or folder entry itself: only regular files are replaced.
    const QFileInfo target(FileName);
    if (target.exists() && !target.isFile())
        throw EFileError(QStringLiteral("Cannot write \"%1\": it is not a regular file").arg(FileName));
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("Cannot write \"%1\": %2").arg(FileName, f.errorString()));
    // A short write cancels the QSaveFile, so its temporary file is discarded and never renamed
    // over the target.
    if (f.write(Bytes) != Bytes.size()) {
        const QString why = f.errorString();
        f.cancelWriting();
        throw EFileError(QStringLiteral("Cannot write \"%1\": %2").arg(FileName, why));
    }
    if (!f.commit()) throw EFileError(QStringLiteral("Cannot write \"%1\": %2").arg(FileName, f.errorString()));
}

bool WriteImageFile(const TBitmap32& Bitmap, const QString& FileName, TImageFormat Format, int Option) {
    // Without this test, EncodeImage's empty array would be written out as an empty file.
    if (!IsWritableImageFormat(Format)) return false;
    WriteFileAtomic(FileName, EncodeImage(Bitmap, Format, Option));
    return true;
}

TBitmap32 FlattenForWriting(const TBitmap32& Bitmap, TImageFormat Format, bool TransparentCanvas,
                            TColor32 CanvasColor) {
    // PNG and GIF with a transparent canvas keep the alpha. An opaque canvas flattens every
    // format; for example, ifPng with TransparentCanvas false is merged onto CanvasColor.
    if (Format != ifBmp && Format != ifJpg && TransparentCanvas) return Bitmap;
    // A transparent canvas flattened for an opaque format shows white.
    const TColor32 back = TransparentCanvas ? clWhite32 : SetAlpha(CanvasColor, 255);
    TBitmap32 work(Bitmap.Width(), Bitmap.Height(), back);
    // Each source row is blended over the background already filled in the same row of work.
    for (int y = 0; y < Bitmap.Height(); ++y)
        TBitmap32::CombineRow(Bitmap.ScanLine(y), work.ScanLine(y), Bitmap.Width(), dmBlend, cmMerge, 255, 0, nullptr);
    return work;
}

void ExportOriginalImage(const QString& FileName, const QByteArray& KeptBytes, const QString& KeptFileName,
                         const TBitmap32& Picture) {
    const TImageFormat target = ExportImageFormat(FileName);
    // Kept bytes are reused when both names map to the same kind: kept "a.jpeg" and target "b.jpg"
    // are both ifJpg, so the original bytes are copied unchanged.
    if (!KeptBytes.isEmpty() && !KeptFileName.isEmpty() && ExportImageFormat(KeptFileName) == target) {
        WriteFileAtomic(FileName, KeptBytes);
        return;
    }
    int option = 0;
    switch (target) {
    case ifJpg: option = 100; break;
    case ifBmp: option = 24; break;
    default: option = 0; break; // PNG without alpha; GIF takes no option
    }
    WriteImageFile(Picture, FileName, target, option);
}

int64_t JpegEncodedSize(const TBitmap32& Bitmap, int Quality) {
    if (Bitmap.Empty()) return 0;
    try {
        // TransparentCanvas false with white as canvas merges any transparency onto opaque white,
        // as a JPEG written from a transparent canvas would show it.
        const TBitmap32 flat = FlattenForWriting(Bitmap, ifJpg, false, clWhite32);
        return EncodeImage(flat, ifJpg, Quality).size();
    } catch (const EFileError&) {
        return 0;
    }
}

void MakeThumbnail(const TBitmap32& Source, TBitmap32& Dest, int BoxWidth, int BoxHeight) {
    const QSize s = FitSize(Source.Width(), Source.Height(), BoxWidth, BoxHeight);
    // FitSize returns the source size whenever the picture already fits the box, so only larger
    // pictures are resampled, with the draft kernel.
    if (s == QSize(Source.Width(), Source.Height()))
        Dest = Source;
    else
        Dest = Resampled(Source, s.width(), s.height(), rkDraft);
}

bool MakeFileThumbnail(const QString& FileName, TBitmap32& Dest, int BoxWidth, int BoxHeight, int& ImageWidth,
                       int& ImageHeight) {
    ImageWidth = 0;
    ImageHeight = 0;
    // Existence is tested before decoding so that a missing file can be told apart from an
    // unreadable one: only a missing file gets its name drawn.
    const bool exists = QFileInfo(FileName).isFile();
    if (exists) {
        try {
            const TDecodedImage d = DecodeImageFile(FileName);
            if (!d.Bitmap.Empty()) {
                ImageWidth = d.Bitmap.Width();
                ImageHeight = d.Bitmap.Height();
                MakeThumbnail(d.Bitmap, Dest, BoxWidth, BoxHeight);
                return true;
            }
        } catch (const EVarnotiError&) {
            // An unreadable picture gets the same white box as an empty one.
        }
    }
    // Negative box sizes become 0, and an empty Dest then skips the text.
    Dest.SetSize(std::max(BoxWidth, 0), std::max(BoxHeight, 0));
    Dest.Clear(clWhite32);
    if (!exists && !Dest.Empty()) {
        TFont32 font = Dest.Font();
        font.Size = 8;
        font.Color = 0xFF7F7F7Fu;
        Dest.SetFont(font);
        const QString name = QFileInfo(FileName).fileName();
        // The name is centred horizontally: a box 100 wide and a name 40 wide put the text at x =
        // 30.
        Dest.Textout((BoxWidth - Dest.TextWidth(name)) / 2, 22, name);
    }
    return false;
}

} // namespace varnoti
