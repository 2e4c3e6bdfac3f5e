#include "gfx/Bitmap32.h"

namespace varnoti {

TBitmap32::TBitmap32(int width, int height, TColor32 fill) {
    SetSize(width, height);
    Clear(fill);
}

void TBitmap32::SetSize(int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (width == 0 || height == 0) width = height = 0;
    FWidth = width;
    FHeight = height;
    FBits.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
}

TColor32 TBitmap32::PixelS(int x, int y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return FOuterColor;
    return Pixel(x, y);
}

void TBitmap32::SetPixelS(int x, int y, TColor32 c) {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    SetPixel(x, y, c);
}

void TBitmap32::Clear(TColor32 c) { std::fill(FBits.begin(), FBits.end(), c); }

QImage TBitmap32::View() {
    if (Empty()) return QImage();
    return QImage(reinterpret_cast<uchar*>(FBits.data()), FWidth, FHeight, FWidth * 4, QImage::Format_ARGB32);
}

QImage TBitmap32::View() const {
    if (Empty()) return QImage();
    return QImage(reinterpret_cast<const uchar*>(FBits.data()), FWidth, FHeight, FWidth * 4,
                  QImage::Format_ARGB32);
}

QImage TBitmap32::ToImage() const { return View().copy(); }

TBitmap32 TBitmap32::FromImage(const QImage& image) {
    TBitmap32 b;
    if (image.isNull()) return b;
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    b.SetSize(src.width(), src.height());
    for (int y = 0; y < b.Height(); ++y) {
        const auto* line = reinterpret_cast<const TColor32*>(src.constScanLine(y));
        std::copy(line, line + b.Width(), b.ScanLine(y));
    }
    return b;
}

} // namespace varnoti
