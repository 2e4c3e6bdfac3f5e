#pragma once
// Image file formats: recognising them by name, the options each one is
// written with, and the size helpers shared by thumbnails and previews.

#include <QSize>
#include <QString>

#include <cstdint>

namespace varnoti {

// Image file formats. The ordinals are stored in project files and
// configuration cells, so they are fixed; formats after ifGif are never written.
enum TImageFormat : int32_t {
    ifBmp = 0,
    ifPng = 1,
    ifJpg = 2,
    ifGif = 3,
    ifUnknown = 4,
    ifWmf = 5,
    ifEmf = 6,
    ifTiff = 7,
    ifIco = 8,
};

// The format a file name's extension stands for (compared in lower case);
// anything not listed, .wmf and .ico included, is ifUnknown.
TImageFormat GetImageFormat(const QString& FileName);

// True for the formats the editor writes (BMP, PNG, JPEG, GIF).
bool IsWritableImageFormat(TImageFormat Format);

// The conventional extension of a written format, with the dot (".bmp",
// ".png", ".jpg", ".gif"); empty for the others.
QString ImageFormatExtension(TImageFormat Format);

// The kind an export target gets from its name: BMP, PNG or JPEG by their
// extensions, GIF for every other name.
TImageFormat ExportImageFormat(const QString& FileName);

// Export dialog filters, in order: 1 JPEG, 2 PNG, 3 GIF, 4 BMP.
QString ExportFilterText();
// The filter preselected for a picture opened from a file of this format:
// 4 for BMP, 2 for PNG, 3 for GIF, 1 for anything else.
int ExportFilterIndex(TImageFormat OpenedFormat);
// The format of a 1-based export filter index; ifJpg for indexes outside 1..4.
TImageFormat ExportFilterFormat(int FilterIndex);

// The BMP depth written for a stored bits-per-pixel option: 1, 4, 8, 16 and 24
// as they are, any other value 32.
int BmpOutputBits(int Option);

// JPEG quality 1..100 from the options dialog's level 1..10 (10 x level,
// clamped).
int JpegQualityOfLevel(int Level);

// The bits per pixel recorded for a picture written in Format: PNG 32 with
// transparency and 24 without, JPEG 24, GIF 8, BMP the depth of BmpOption;
// 0 for formats that are not written.
int WrittenBitsPerPixel(TImageFormat Format, bool Transparent, int BmpOption);

// The editor's picture limit: a decoded picture may have at most this many
// pixels (1 GiB of 32-bit pixels) and at most MaxImageSide in either direction.
// Decoders check it from the header, before allocating anything.
constexpr int64_t MaxImagePixels = int64_t(1) << 28;
constexpr int MaxImageSide = 65535;

// Raises EReadError with a clear message when Width x Height is empty or
// beyond the limit above.
void CheckImageSize(int64_t Width, int64_t Height);

// Largest size of SrcW x SrcH proportions inside BoxW x BoxH when the source
// is larger than the box in either direction; otherwise the source size.
// Never below one pixel in either direction for a non-empty source.
QSize FitSize(int SrcW, int SrcH, int BoxW, int BoxH);

} // namespace varnoti
