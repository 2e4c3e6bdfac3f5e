/*
 * Maps file names and export-dialog filter indexes to TImageFormat, derives the options and depths
 * each format is written with, and holds the size limit check and the proportional fit used by
 * thumbnails. These functions keep no state; each is a lookup or a short calculation.
 */
#include "gfx/ImageFormat.h"

#include "base/Errors.h"
#include "base/Numbers.h"

#include <QFileInfo>

#include <algorithm>

namespace varnoti {

TImageFormat GetImageFormat(const QString& FileName) {
    // The suffix is the text after the last dot, so "a.tar.PNG" gives "png", and a name without a
    // dot gives ifUnknown.
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext == QLatin1String("bmp")) return ifBmp;
    if (ext == QLatin1String("png")) return ifPng;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpe") || ext == QLatin1String("jpeg")) return ifJpg;
    if (ext == QLatin1String("gif")) return ifGif;
    if (ext == QLatin1String("emf")) return ifEmf;
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff")) return ifTiff;
    return ifUnknown;
}

bool IsWritableImageFormat(TImageFormat Format) {
    return Format == ifBmp || Format == ifPng || Format == ifJpg || Format == ifGif;
}

QString ImageFormatExtension(TImageFormat Format) {
    switch (Format) {
    case ifBmp: return QStringLiteral(".bmp");
    case ifPng: return QStringLiteral(".png");
    case ifJpg: return QStringLiteral(".jpg");
    case ifGif: return QStringLiteral(".gif");
    default: return QString();
    }
}

TImageFormat ExportImageFormat(const QString& FileName) {
    const TImageFormat f = GetImageFormat(FileName);
    // Every name not recognised as BMP, PNG or JPEG becomes GIF, so "pic.tif" and "pic" both
    // export as ifGif.
    return (f == ifBmp || f == ifPng || f == ifJpg) ? f : ifGif;
}

QString ExportFilterText() {
    return QStringLiteral("JPEG (*.jpg *.jpeg *.jpe);;PNG (*.png);;GIF (*.gif);;BMP (*.bmp)");
}

// This is the inverse of ExportFilterFormat for the four written formats; JPEG and every unwritten
// format share index 1.
int ExportFilterIndex(TImageFormat OpenedFormat) {
    switch (OpenedFormat) {
    case ifBmp: return 4;
    case ifPng: return 2;
    case ifGif: return 3;
    default: return 1;
    }
}

TImageFormat ExportFilterFormat(int FilterIndex) {
    switch (FilterIndex) {
    case 2: return ifPng;
    case 3: return ifGif;
    case 4: return ifBmp;
    default: return ifJpg;
    }
}

int BmpOutputBits(int Option) {
    switch (Option) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24: return Option;
    default: return 32;
    }
}

// Level 0 gives 10, 7 gives 70, and 15 gives 100.
int JpegQualityOfLevel(int Level) { return std::clamp(Level, 1, 10) * 10; }

int WrittenBitsPerPixel(TImageFormat Format, bool Transparent, int BmpOption) {
    switch (Format) {
    case ifBmp: return BmpOutputBits(BmpOption);
    case ifPng: return Transparent ? 32 : 24;
    case ifJpg: return 24;
    case ifGif: return 8;
    default: return 0;
    }
}

void CheckImageSize(int64_t Width, int64_t Height) {
    if (Width <= 0 || Height <= 0)
        throw EReadError(QStringLiteral("The picture has no size (%1 x %2 pixels)").arg(Width).arg(Height));
    // The product is taken in 64 bits. A 65535 x 65535 picture passes each side test but has about
    // 4.29e9 pixels, beyond 2^28 = 268,435,456. The message then shows 268 megapixels after
    // integer division.
    if (Width > MaxImageSide || Height > MaxImageSide || Width * Height > MaxImagePixels)
        throw EReadError(QStringLiteral("The picture is too large to open (%1 x %2 pixels; the limit is %3 "
                                        "megapixels and %4 pixels a side)")
                             .arg(Width)
                             .arg(Height)
                             .arg(MaxImagePixels / 1000000)
                             .arg(MaxImageSide));
}

QSize FitSize(int SrcW, int SrcH, int BoxW, int BoxH) {
    if (SrcW <= 0 || SrcH <= 0 || BoxW <= 0 || BoxH <= 0) return QSize(std::max(SrcW, 0), std::max(SrcH, 0));
    if (SrcW <= BoxW && SrcH <= BoxH) return QSize(SrcW, SrcH);
    // Try full box width first; if the height then overflows, use full height.
    const int h = Round(static_cast<double>(SrcH) * BoxW / SrcW);
    if (h <= BoxH) return QSize(BoxW, std::max(h, 1));
    const int w = Round(static_cast<double>(SrcW) * BoxH / SrcH);
    return QSize(std::max(std::min(w, BoxW), 1), BoxH);
}

} // namespace varnoti
