#pragma once
// The filter library: pixel routines behind the effects, effect brushes and
// effect thumbnails. All are free functions working in place on a TBitmap32;
// none keeps state between calls. Unless a routine says otherwise it changes
// R, G and B, keeps alpha and skips pixels whose alpha is 0.
//
// Every routine accepts any picture size, including empty ones, and any
// argument value: sizes and radii outside their range are limited, never
// trusted.

#include "base/Colors.h"
#include "gfx/Bitmap32.h"

#include <QRect>

namespace varnoti {

// Edge bits of FadeEdges, BevelEdges and TearEdges.
constexpr int edgeLeft = 1;
constexpr int edgeTop = 2;
constexpr int edgeRight = 4;
constexpr int edgeBottom = 8;

// (R * 61 + G * 174 + B * 21) shr 8.
inline int Intensity(TColor32 c) {
    return static_cast<int>((((c >> 16) & 0xFF) * 61 + ((c >> 8) & 0xFF) * 174 + (c & 0xFF) * 21) >> 8);
}

// Adds n (may be negative) to R, G and B, each clamped to 0..255; alpha kept.
TColor32 Lighten(TColor32 c, int n);

// Graphics32-style "over" composition of F onto B (non-premultiplied).
TColor32 MergeOver(TColor32 F, TColor32 B);

// --- colour tests and adjustments (FiltersAdjust.cpp) ---
bool ColorWithinTolerance(TColor32 C, TColor32 S, int T);
void RemoveRedEye(TBitmap32& bmp);
void SoftLightColor(TBitmap32& bmp, TColor32 color, double percent);
void AdjustLightness(TBitmap32& bmp, int amount);
void AdjustBrightness(TBitmap32& bmp, int amount);
void AdjustContrast(TBitmap32& bmp, int amount);
void AdjustSaturation(TBitmap32& bmp, int amount);
void AdjustHueSaturation(TBitmap32& bmp, int hue, int saturation);
void AddNoise(TBitmap32& bmp, int range, bool monochrome);
// Every pixel becomes (alpha, I, I, I), I its intensity.
void Greyscale(TBitmap32& bmp);
// R, G, B -> 255 - value; alpha kept.
void Invert(TBitmap32& bmp);
// dest alpha = intensity of the mask pixel (common area of the two bitmaps).
void IntensityToAlpha(TBitmap32& dest, const TBitmap32& mask);

// --- neighbourhood filters (FiltersBlur.cpp) ---
void Soften(TBitmap32& bmp, int radius);
void Denoise(TBitmap32& bmp, int radius, int threshold);
void SmoothBitmap(TBitmap32& bmp, int passes);
void ExpBlur(TBitmap32& bmp, int radius);
void Sharpen(TBitmap32& bmp, int variant);
void Pixelate(TBitmap32& bmp, int blockSize, bool canvasTransparent, TColor32 canvasColor);

// --- alpha shaping and edges (FiltersEdge.cpp) ---
void ApplyConeAlpha(TBitmap32& bmp, const QRect& dabRect, int peak);
void ApplyVignetteAlpha(TBitmap32& bmp, int amount);
void ApplyGlowAlpha(TBitmap32& bmp, int range, int intensity);
void FadeEdges(TBitmap32& bmp, int width, int edges);
void BevelEdges(TBitmap32& bmp, int width, int edges);
void TearEdges(TBitmap32& bmp, int depth, int edges, bool jagged);

// --- support routines (FiltersSupport.cpp) ---
// Resizes source to w x h into dest (dest may be source): box averaging along
// an axis that shrinks, linear interpolation along one that grows.
void StretchBitmap(const TBitmap32& source, TBitmap32& dest, int width, int height);
// dest gets source's size; R, G, B = color, alpha = source alpha.
void SetRGBKeepAlpha(TBitmap32& dest, const TBitmap32& alphaSource, TColor32 color);
void CopyAlphaInRect(TBitmap32& dest, const TBitmap32& source, const QRect& rect);
void MultiplyAlphaInRect(TBitmap32& dest, const TBitmap32& source, const QRect& rect);
void IntensityToAlphaMasked(TBitmap32& dest, const TBitmap32& mask, bool all);
// Darkening rings inside a frame band: n one-pixel outlines, the first
// (bandWidth - n) pixels inside bandRect, each further one a pixel further in.
void DrawShadedBorder(TBitmap32& bmp, const QRect& bandRect, int bandWidth, int n);
// Tiles picture into rect of bmp, clipped to rect. Without cornerAware: row by
// row from the rectangle's top-left. With cornerAware: along the top edge from
// the left, down the right edge, along the bottom from the right and up the
// left edge, turning the picture with the edge.
void TileTexture(const TBitmap32& picture, TBitmap32& bmp, const QRect& rect, bool cornerAware);

} // namespace varnoti
