#pragma once
// Opening pictures into a TBitmap32 and writing pictures as BMP, PNG, JPEG
// or GIF. BMP goes through our own codec, GIF output through giflib with our
// quantiser; everything else through Qt's image I/O and its plugins.

#include "gfx/Bitmap32.h"
#include "gfx/ImageFormat.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace varnoti {

// A decoded picture with what the file says about it.
struct TDecodedImage {
    TBitmap32 Bitmap;
    // 1, 4, 8, 16, 24 or 32: indexed 1/4/8 bits (2-bit data counts as 4),
    // 16 for 16-bit grey and 5-5-5/5-6-5 colour, 24 for 8-bit RGB, 32 for
    // everything else (alpha, 16-bit colour, ...).
    int BitsPerPixel = 32;
    // The format stores transparency (an alpha channel or transparent
    // palette entries).
    bool HasAlpha = false;
    // Qt's format name ("png", "jpeg", "gif", ...; "bmp" for our reader).
    QByteArray Format;
};

// Raises Qt's image allocation limit to the editor's own picture limit (done
// by every decoding function; exposed for callers that use Qt image I/O
// directly).
void EnsureImageAllocationLimit();

// Decodes an image held in memory. The size is checked against the editor's
// picture limit from the header before any pixels are decoded. An image with
// no pixels gives an empty bitmap. Raises EReadError with a clear message for
// data that is not a picture, is damaged or is too large.
TDecodedImage DecodeImageData(const QByteArray& Data);

// Reads a file and decodes it as above. Raises EFileError when the file
// cannot be read, EReadError when its content cannot be decoded.
TDecodedImage DecodeImageFile(const QString& FileName);
// The same keeping the file's bytes (a document keeps them for its project).
TDecodedImage DecodeImageFile(const QString& FileName, QByteArray& FileBytes);
// Its two steps, for a caller that looks at the bytes in between: the
// file's bytes (EFileError naming the file), then those bytes decoded
// (EReadError naming the file).
QByteArray ReadImageFileBytes(const QString& FileName);
TDecodedImage DecodeImageFileBytes(const QString& FileName, const QByteArray& FileBytes);

// What a picture file's header says, read without decoding any pixels.
struct TImageHeader {
    QSize Size;        // invalid when the format does not state it up front
    QByteArray Format; // as TDecodedImage::Format
};

// Reads the header of an image held in memory: its format and size. Raises
// EReadError for data that is not a picture the editor can open.
TImageHeader ProbeImageData(const QByteArray& Data);
// The same for a file, reading only as much of it as the decoder needs for
// the header. Raises EFileError when the file cannot be read.
TImageHeader ProbeImageFile(const QString& FileName);

// Bits per pixel and transparency stated by a PNG header (IHDR and a tRNS
// chunk before the image data), by the rules of TDecodedImage. False when the
// bytes are not a readable PNG header.
bool PngHeaderInfo(const QByteArray& Data, int& BitsPerPixel, bool& HasAlpha);

// Encodes Bitmap in Format with the format's option:
//  ifBmp — bits per pixel (1, 4, 8, 16, 24; anything else 32, with alpha);
//  ifPng — non-zero: RGBA with the pixels' alpha (colour type 6); zero: RGB
//          (colour type 2, alpha dropped);
//  ifJpg — quality 1..100 (clamped), written from 24-bit RGB;
//  ifGif — unused (quantised, dithered, transparent index; see EncodeGif).
// Other formats give an empty array. Raises EFileError when encoding fails.
QByteArray EncodeImage(const TBitmap32& Bitmap, TImageFormat Format, int Option);

// Encodes as above and writes the file atomically (temporary file renamed
// over the target). Returns false, writing nothing, for formats that are not
// written; true once the file is in place. Raises EFileError on any failure
// (encoding, permission, full disk, ...); an existing file is then left as it was.
bool WriteImageFile(const TBitmap32& Bitmap, const QString& FileName, TImageFormat Format, int Option);

// Writes Bytes to FileName atomically; raises EFileError on failure and then
// leaves an existing file unchanged.
void WriteFileAtomic(const QString& FileName, const QByteArray& Bytes);

// The work picture written for a document in Format: for formats other than
// BMP and JPEG with a transparent canvas, Bitmap unchanged (alpha kept);
// otherwise Bitmap merged onto the opaque canvas colour.
TBitmap32 FlattenForWriting(const TBitmap32& Bitmap, TImageFormat Format, bool TransparentCanvas,
                            TColor32 CanvasColor);

// Exports an unedited picture to FileName, whose extension picks the kind
// (ExportImageFormat). When KeptBytes is not empty and KeptFileName's kind
// (same mapping) equals the target kind, the kept bytes are written
// unchanged; otherwise Picture is written as JPEG of quality 100, PNG without
// alpha, GIF or 24-bit BMP. Raises EFileError on failure.
void ExportOriginalImage(const QString& FileName, const QByteArray& KeptBytes, const QString& KeptFileName,
                         const TBitmap32& Picture);

// Size in bytes of Bitmap merged onto opaque white and encoded as JPEG of
// Quality (clamped to 1..100, as EncodeImage); 0 when the encoder fails or the
// bitmap is empty.
int64_t JpegEncodedSize(const TBitmap32& Bitmap, int Quality);

// A thumbnail of Source in Dest: resampled to FitSize when larger than the
// box, otherwise copied.
void MakeThumbnail(const TBitmap32& Source, TBitmap32& Dest, int BoxWidth, int BoxHeight);

// Decodes FileName and makes its thumbnail; ImageWidth/ImageHeight take the
// picture's size and the result is true. When the picture cannot be
// decoded or is empty, Dest becomes a white box of BoxWidth x BoxHeight (with
// the file's name in 8-point grey text, centred at y = 22, when the file does
// not exist), the sizes become 0 and the result is false.
bool MakeFileThumbnail(const QString& FileName, TBitmap32& Dest, int BoxWidth, int BoxHeight, int& ImageWidth,
                       int& ImageHeight);

} // namespace varnoti
