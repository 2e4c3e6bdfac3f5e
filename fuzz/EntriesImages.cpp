// The picture readers: our BMP codec and the decoders reached through Qt.
#include "FuzzEntries.h"

#include "base/Errors.h"
#include "gfx/BmpCodec.h"
#include "gfx/ImageFiles.h"
#include "gfx/JpegDecoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <cstdlib>

namespace varnoti::fuzz {

// QT_QPA_PLATFORM is set to offscreen only when the environment has none; the argument storage is
// static because the application is never destroyed.
void EnsureFuzzApplication() {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "varnoti_fuzz";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroying it among the static
    // objects at exit would outlive parts of Qt it needs.
    new QGuiApplication(argc, argv);
}

// Alpha rises across the row, 40 + x*200/W (W=7, x=6 gives 211), so no seed is fully opaque; the
// low byte is always 0x40.
TBitmap32 SeedPicture(int W, int H) {
    TBitmap32 b(W, H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            b.ScanLine(y)[x] = (static_cast<TColor32>(40 + (x * 200) / W) << 24) |
                               (static_cast<TColor32>((x * 30) & 0xFF) << 16) |
                               (static_cast<TColor32>((y * 50) & 0xFF) << 8) | 0x40u;
    return b;
}

bool FuzzBmp(const QByteArray& Data) {
    // Header errors are ignored so that full decoding is still tried on the same bytes.
    try {
        (void)ReadBmpInfo(Data);
    } catch (const EReadError&) {
    }
    try {
        TBmpInfo info;
        const TBitmap32 b = DecodeBmp(Data, &info);
        // Accepted only when the decoded size matches the size the decoder reported in info.
        return !b.Empty() && b.Width() == info.Width && b.Height() == info.Height;
    } catch (const EReadError&) {
        return false;
    }
}

bool FuzzImageDecoders(const QByteArray& Data) {
    EnsureFuzzApplication();
    try {
        (void)ProbeImageData(Data);
    } catch (const EReadError&) {
    }
    int bpp = 0;
    bool alpha = false;
    (void)PngHeaderInfo(Data, bpp, alpha);
    if (IsJpegData(Data)) {
        // The first look at reduced sizes (each of the decoder's scales).
        for (const QSize room : {QSize(1, 1), QSize(40, 30), QSize(400, 300)}) {
            TBitmap32 look;
            QSize full;
            (void)DecodeJpegPreview(Data, room, look, full);
        }
    }
    try {
        return !DecodeImageData(Data).Bitmap.Empty();
    } catch (const EReadError&) {
        return false;
    }
}

TSeeds SeedsBmp() {
    TSeeds out;
    const TBitmap32 p = SeedPicture(7, 5);
    // One seed per bit depth: 1, 4, 8, 16, 24 and 32.
    for (int bits : {1, 4, 8, 16, 24, 32}) out.emplace_back(QStringLiteral("own_%1.bmp").arg(bits), EncodeBmp(p, bits));
    return out;
}

TSeeds SeedsImageDecoders() {
    EnsureFuzzApplication();
    TSeeds out;
    const TBitmap32 p = SeedPicture(9, 6);
    out.emplace_back(QStringLiteral("own_rgba.png"), EncodeImage(p, ifPng, 1));
    out.emplace_back(QStringLiteral("own_rgb.png"), EncodeImage(p, ifPng, 0));
    out.emplace_back(QStringLiteral("own.jpg"), EncodeImage(p, ifJpg, 60));
    out.emplace_back(QStringLiteral("own.gif"), EncodeImage(p, ifGif, 0));
    out.emplace_back(QStringLiteral("own.bmp"), EncodeImage(p, ifBmp, 24));
    // Formats the editor only reads, written by Qt's plugins where present.
    QImage q(9, 6, QImage::Format_ARGB32);
    // Copies the seed picture pixel by pixel into an ARGB32 image for Qt's writers.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) q.setPixel(x, y, p.ScanLine(y)[x]);
    for (const char* fmt : {"tiff", "webp", "ico", "ppm", "xpm"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter w(&buffer, fmt);
        // Formats no installed plugin can write give no seed.
        if (w.write(q)) out.emplace_back(QStringLiteral("own.%1").arg(QLatin1String(fmt)), bytes);
    }
    return out;
}

} // namespace varnoti::fuzz
