#pragma once
// A 32-bit picture: non-premultiplied 0xAARRGGBB pixels, rows top to bottom,
// no padding. The layout equals QImage::Format_ARGB32, so View() lets Qt read
// and paint the same memory without a copy.

#include "base/Colors.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>
#include <atomic>
#include <memory>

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

// How a bitmap is sampled when it is stretched or transformed.
// rkNearest: the source pixel under each destination pixel centre.
// rkDraft: box average when reducing, bilinear when enlarging (fast, smooth enough).
// rkLinear: bilinear interpolation (weighted by alpha, so transparent pixels
// do not bleed their colour).
enum TResamplerKind { rkNearest = 0, rkDraft = 1, rkLinear = 2 };

// Font used by Textout/RenderText. Size in points (at 96 dpi, so 9 points is
// 12 pixels).
struct TFont32 {
    QString Name = QStringLiteral("Tahoma");
    int Size = 9;
    TColor32 Color = 0xFF000000u;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

class TBitmap32 {
public:
    TBitmap32() = default;
    TBitmap32(int width, int height, TColor32 fill = 0);
    TBitmap32(const TBitmap32& o);
    TBitmap32(TBitmap32&& o) noexcept;
    TBitmap32& operator=(const TBitmap32& o);
    TBitmap32& operator=(TBitmap32&& o) noexcept;

    // New size; every pixel becomes 0 (transparent black). Negative sizes are 0.
    void SetSize(int width, int height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
    QRect BoundsRect() const { return QRect(0, 0, FWidth, FHeight); }

    TColor32* Bits() {
        if (FShared.load(std::memory_order_acquire)) Unshare();
        return FData;
    }
    const TColor32* Bits() const { return FData; }
    TColor32* ScanLine(int y) { return Bits() + static_cast<size_t>(y) * static_cast<size_t>(FWidth); }
    const TColor32* ScanLine(int y) const { return FData + static_cast<size_t>(y) * static_cast<size_t>(FWidth); }
    // True while this bitmap's pixels are also another bitmap's (no write
    // since the copy). For tests and memory accounting.
    bool SharesPixelsWith(const TBitmap32& o) const { return FData && FData == o.FData; }
    // Gives this bitmap its own pixels now (as its first write would).
    void MakeUnique() { (void)Bits(); }
    // Takes o's size and pixels (shared), keeping this bitmap's settings.
    void SharePixelsOf(const TBitmap32& o);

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

    bool operator==(const TBitmap32& o) const;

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

    // How this bitmap is sampled when it is stretched or transformed.
    TResamplerKind Resampler() const { return FResampler; }
    void SetResampler(TResamplerKind r) { FResampler = r; }

    // ---- Fills and frames. Rectangles are (x1, y1) inclusive to (x2, y2)
    // exclusive; corners given the other way round are swapped. Every form
    // clips to the bitmap; the S forms exist for callers that name the
    // checked variant explicitly.
    // Plain forms copy the colour; T forms blend it with this bitmap's
    // CombineMode (cmBlend: BlendReg, cmMerge: MergeReg).
    void FillRect(int x1, int y1, int x2, int y2, TColor32 c);
    void FillRectS(int x1, int y1, int x2, int y2, TColor32 c) { FillRect(x1, y1, x2, y2, c); }
    void FillRectS(const QRect& r, TColor32 c);
    void FillRectT(int x1, int y1, int x2, int y2, TColor32 c);
    void FillRectTS(int x1, int y1, int x2, int y2, TColor32 c) { FillRectT(x1, y1, x2, y2, c); }
    void FillRectTS(const QRect& r, TColor32 c);
    // One-pixel outline of the rectangle (x1, y1)-(x2 - 1, y2 - 1).
    void FrameRectS(int x1, int y1, int x2, int y2, TColor32 c);
    void FrameRectS(const QRect& r, TColor32 c);
    void FrameRectTS(int x1, int y1, int x2, int y2, TColor32 c);
    void FrameRectTS(const QRect& r, TColor32 c);

    // One pixel blended with CombineMode (checked).
    void SetPixelT(int x, int y, TColor32 c);
    void SetPixelTS(int x, int y, TColor32 c) { SetPixelT(x, y, c); }
    // Blends c with the weight cover (0..255) multiplied into its alpha.
    void BlendPixelS(int x, int y, TColor32 c, uint32_t cover);

    // ---- Lines. Horizontal and vertical lines include both end points and
    // clip. Line/LineT draw from (x1, y1) to (x2, y2) with Bresenham steps and
    // include the last point only when L is true.
    void HorzLine(int x1, int y, int x2, TColor32 c) { HorzLineS(x1, y, x2, c); }
    void HorzLineS(int x1, int y, int x2, TColor32 c);
    void HorzLineT(int x1, int y, int x2, TColor32 c) { HorzLineTS(x1, y, x2, c); }
    void HorzLineTS(int x1, int y, int x2, TColor32 c);
    void VertLine(int x, int y1, int y2, TColor32 c) { VertLineS(x, y1, y2, c); }
    void VertLineS(int x, int y1, int y2, TColor32 c);
    void VertLineT(int x, int y1, int y2, TColor32 c) { VertLineTS(x, y1, y2, c); }
    void VertLineTS(int x, int y1, int y2, TColor32 c);
    void LineS(int x1, int y1, int x2, int y2, TColor32 c, bool L = false);
    void LineTS(int x1, int y1, int x2, int y2, TColor32 c, bool L = false);
    // Antialiased lines (coverage-weighted blending along the line; one
    // pixel wide). LineAS takes whole-pixel coordinates, LineFS fractional
    // ones; in both an integer coordinate is the centre of that pixel.
    void LineAS(int x1, int y1, int x2, int y2, TColor32 c, bool L = false);
    void LineFS(double x1, double y1, double x2, double y2, TColor32 c, bool L = false);

    // ---- Inverting marks (overlays that stay visible on any background):
    // the colour channels are inverted, the alpha is kept.
    void InvertRect(int x1, int y1, int x2, int y2);
    void InvertRect(const QRect& r);
    // Each pixel of the line inverted once (Bresenham walk as LineS).
    void LineInvertS(int x1, int y1, int x2, int y2, bool L = false);
    // One-pixel inverted outline of the rectangle; corners inverted once.
    void FrameRectInvert(const QRect& r);
    // Every pixel's alpha set to a (colour channels kept).
    void ResetAlpha(uint8_t a = 255);

    // ---- Stippled lines: every drawn pixel takes the next colour of the
    // stipple pattern. The counter advances by StippleStep per pixel and
    // wraps around the pattern length; a fractional counter mixes the two
    // neighbouring entries. The counter carries over from one line to the
    // next, so a frame drawn as four lines keeps its dash rhythm.
    void SetStipple(std::vector<TColor32> pattern);
    const std::vector<TColor32>& Stipple() const { return FStipple; }
    double StippleStep() const { return FStippleStep; }
    void SetStippleStep(double s) { FStippleStep = s; }
    double StippleCounter() const { return FStippleCounter; }
    void SetStippleCounter(double v);
    void ResetStippleCounter(double v = 0.0) { SetStippleCounter(v); }
    // The colour at the counter; then the counter advances by one step.
    TColor32 GetStippleColor();
    void AdvanceStippleCounter(double steps);
    void HorzLineTSP(int x1, int y, int x2);
    void VertLineTSP(int x, int y1, int y2);
    void LineTSP(int x1, int y1, int x2, int y2, bool L = false);
    void LineFSP(double x1, double y1, double x2, double y2, bool L = false);

    // ---- Drawing this bitmap's pixels onto another with the source's
    // DrawMode, CombineMode, MasterAlpha, OuterColor and OnPixelCombine.
    // Source rectangles are clipped to the source, destinations to the
    // destination. A source drawn onto itself is copied first.
    void Draw(int dstX, int dstY, const TBitmap32& src);
    void Draw(int dstX, int dstY, const QRect& srcRect, const TBitmap32& src);
    // Stretched: srcRect resampled with src's Resampler to fill dstRect,
    // then combined as above. Where srcRect reaches beyond src, the matching
    // part of dstRect stays untouched.
    void Draw(const QRect& dstRect, const QRect& srcRect, const TBitmap32& src);
    void DrawTo(TBitmap32& dst, int dstX = 0, int dstY = 0) const { dst.Draw(dstX, dstY, *this); }
    void DrawTo(TBitmap32& dst, int dstX, int dstY, const QRect& srcRect) const {
        dst.Draw(dstX, dstY, srcRect, *this);
    }
    void DrawTo(TBitmap32& dst, const QRect& dstRect) const { dst.Draw(dstRect, BoundsRect(), *this); }
    void DrawTo(TBitmap32& dst, const QRect& dstRect, const QRect& srcRect) const {
        dst.Draw(dstRect, srcRect, *this);
    }
    // Combines one row of pixels with the given settings: the engine of Draw,
    // open to callers that combine their own pixel runs.
    static void CombineRow(const TColor32* src, TColor32* dst, int count, TDrawMode mode,
                           TCombineMode combine, uint32_t masterAlpha, TColor32 transparentColor,
                           const TPixelCombineEvent* custom);

    // ---- Mirrors and exact quarter turns (clockwise), in place or into dst.
    void FlipHorz();
    void FlipVert();
    void Rotate90();
    void Rotate180();
    void Rotate270();
    void FlipHorz(TBitmap32& dst) const;
    void FlipVert(TBitmap32& dst) const;
    void Rotate90(TBitmap32& dst) const;
    void Rotate180(TBitmap32& dst) const;
    void Rotate270(TBitmap32& dst) const;

    // ---- Text. Drawn with Font: the glyph coverage is rendered by Qt and the
    // font colour is merged onto the pixels with our own arithmetic, so
    // translucent pixels stay exact. (x, y) is the top-left of the text box.
    TFont32& Font() { return FFont; }
    const TFont32& Font() const { return FFont; }
    void SetFont(const TFont32& f) { FFont = f; }
    void Textout(int x, int y, const QString& text);
    // Text aligned in a rectangle; flags are Qt::AlignmentFlag / Qt::TextFlag values.
    void Textout(const QRect& r, int flags, const QString& text);
    void RenderText(int x, int y, const QString& text, bool antialias, TColor32 color);
    QSize TextExtent(const QString& text) const;
    int TextWidth(const QString& text) const { return TextExtent(text).width(); }
    int TextHeight(const QString& text) const { return TextExtent(text).height(); }

private:
    void TextoutImpl(const QRect& r, int flags, const QString& text, bool antialias, TColor32 color, bool useRect);
    void StippleLineImpl(double x1, double y1, double x2, double y2, bool L, bool antialias);

    // Copies the pixels into a buffer of this bitmap's own.
    void Unshare();
    size_t PixelCount() const { return static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight); }

    int FWidth = 0;
    int FHeight = 0;
    // The pixels, held by every copy that shares them; FData points into them.
    std::shared_ptr<TColor32[]> FOwner;
    TColor32* FData = nullptr;
    // Set on both sides when a copy is made; cleared by the first write.
    mutable std::atomic<bool> FShared{false};
    TDrawMode FDrawMode = dmOpaque;
    TCombineMode FCombineMode = cmBlend;
    uint8_t FMasterAlpha = 255;
    TColor32 FOuterColor = 0;
    TPixelCombineEvent FOnPixelCombine;
    TResamplerKind FResampler = rkNearest;
    std::vector<TColor32> FStipple;
    double FStippleStep = 1.0;
    double FStippleCounter = 0.0;
    TFont32 FFont;
};

// Resamples srcRect of src to the size of dstRect into dst (where srcRect
// reaches beyond src, the matching part of dstRect is left alone),
// combining each result pixel with dst through the given settings. Only the
// part of dstRect inside dst (and inside dstClip when it is not null) is written.
void StretchTransfer(TBitmap32& dst, const QRect& dstRect, const QRect& dstClip, const TBitmap32& src,
                     const QRect& srcRect, TResamplerKind resampler, TDrawMode mode, TCombineMode combine,
                     uint32_t masterAlpha = 255, TColor32 transparentColor = 0,
                     const TPixelCombineEvent* custom = nullptr);

// A new bitmap with src resampled to w x h (w or h <= 0 gives an empty bitmap).
TBitmap32 Resampled(const TBitmap32& src, int w, int h, TResamplerKind resampler);

} // namespace varnoti
