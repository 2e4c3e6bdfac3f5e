#pragma once
// A 32-bit picture: non-premultiplied 0xAARRGGBB pixels, rows top to bottom,
// no padding. The layout equals QImage::Format_ARGB32, so View() lets Qt read
// and paint the same memory without a copy.

#include "base/Colors.h"

#include <QImage>

#include <algorithm>

#include <cstdint>
#include <functional>
#include <vector>

namespace varnoti {

// How Draw/DrawTo puts this bitmap onto another one.
enum TDrawMode { dmOpaque = 0, dmBlend = 1, dmCustom = 2, dmTransparent = 3 };
// With dmBlend: cmBlend assumes an opaque destination; cmMerge keeps a
// translucent destination's alpha correct.
enum TCombineMode { cmBlend = 0, cmMerge = 1 };

// Custom per-pixel combine: F is the source pixel, B the destination pixel to
// change, M the master alpha.
using TPixelCombineEvent = std::function<void(TColor32 F, TColor32& B, uint32_t M)>;

class TBitmap32 {
public:
    TBitmap32() = default;
    TBitmap32(int width, int height, TColor32 fill = 0);
    TBitmap32(const TBitmap32&) = default;
    TBitmap32(TBitmap32&&) noexcept = default;
    TBitmap32& operator=(const TBitmap32&) = default;
    TBitmap32& operator=(TBitmap32&&) noexcept = default;

    // New size; every pixel becomes 0 (transparent black). Negative sizes are 0.
    void SetSize(int width, int height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
    QRect BoundsRect() const { return QRect(0, 0, FWidth, FHeight); }

    TColor32* Bits() { return FBits.data(); }
    const TColor32* Bits() const { return FBits.data(); }
    TColor32* ScanLine(int y) { return FBits.data() + static_cast<size_t>(y) * static_cast<size_t>(FWidth); }
    const TColor32* ScanLine(int y) const {
        return FBits.data() + static_cast<size_t>(y) * static_cast<size_t>(FWidth);
    }

    // Unchecked access; the caller keeps x and y inside the bitmap.
    TColor32 Pixel(int x, int y) const { return ScanLine(y)[x]; }
    void SetPixel(int x, int y, TColor32 c) { ScanLine(y)[x] = c; }
    // Checked access: reads outside give OuterColor, writes outside do nothing.
    TColor32 PixelS(int x, int y) const;
    void SetPixelS(int x, int y, TColor32 c);

    void Clear(TColor32 c = 0);

    // A QImage over this bitmap's own memory (valid while the bitmap keeps its
    // size). Empty bitmaps give a null image.
    QImage View();
    QImage View() const;
    // A deep copy as QImage::Format_ARGB32.
    QImage ToImage() const;
    // Any QImage converted to non-premultiplied ARGB.
    static TBitmap32 FromImage(const QImage& image);

    bool operator==(const TBitmap32& o) const {
        return FWidth == o.FWidth && FHeight == o.FHeight && FBits == o.FBits;
    }

    // Drawing settings used when this bitmap is drawn onto another.
    TDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TDrawMode m) { FDrawMode = m; }
    TCombineMode CombineMode() const { return FCombineMode; }
    void SetCombineMode(TCombineMode m) { FCombineMode = m; }
    uint8_t MasterAlpha() const { return FMasterAlpha; }
    void SetMasterAlpha(uint8_t a) { FMasterAlpha = a; }
    TColor32 OuterColor() const { return FOuterColor; }
    void SetOuterColor(TColor32 c) { FOuterColor = c; }
    const TPixelCombineEvent& OnPixelCombine() const { return FOnPixelCombine; }
    void SetOnPixelCombine(TPixelCombineEvent e) { FOnPixelCombine = std::move(e); }

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<TColor32> FBits;
    TDrawMode FDrawMode = dmOpaque;
    TCombineMode FCombineMode = cmBlend;
    uint8_t FMasterAlpha = 255;
    TColor32 FOuterColor = 0;
    TPixelCombineEvent FOnPixelCombine;
};

} // namespace varnoti
