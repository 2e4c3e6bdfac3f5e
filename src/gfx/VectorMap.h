#pragma once
// A displacement field and the remapping of a bitmap through it (liquify
// brushes). Each cell holds, for the destination pixel at that cell, the
// offset to the source position it shows, in 16.16 fixed point.

#include "gfx/Bitmap32.h"

#include <QPointF>
#include <QRect>

#include <cstdint>
#include <vector>

namespace varnoti {

struct TFixedVector {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TFixedVector&) const = default;
};

constexpr int32_t FixedOne = 65536;
// 16.16 fixed point from a float (rounded half to even, saturated, NaN -> 0).
int32_t ToFixed(double v);
constexpr double FromFixed(int32_t v) { return v / 65536.0; }
// a * b in 16.16 (rounded to nearest, 64-bit intermediate, saturated).
int32_t FixedMul(int32_t a, int32_t b);

class TVectorMap {
public:
    TVectorMap() = default;
    TVectorMap(int w, int h) { SetSize(w, h); }
    // New size, every vector zero. Negative sizes are 0.
    void SetSize(int w, int h);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
    QRect BoundsRect() const { return QRect(0, 0, FWidth, FHeight); }
    void Clear();

    // Unchecked access.
    TFixedVector& Vector(int x, int y) { return FVectors[Index(x, y)]; }
    const TFixedVector& Vector(int x, int y) const { return FVectors[Index(x, y)]; }
    // Checked: outside gives the zero vector, writes outside do nothing.
    TFixedVector VectorS(int x, int y) const;
    void SetVectorS(int x, int y, TFixedVector v);
    QPointF FloatVector(int x, int y) const;

    // The field interpolated at a 16.16 position (bilinear; cells outside
    // count as the nearest edge cell).
    TFixedVector FixedVectorX(int32_t fx, int32_t fy) const;
    QPointF FloatVectorF(double x, double y) const;

    // Copies srcRect of src to (dstX, dstY), clipped to both maps.
    void Merge(int dstX, int dstY, const TVectorMap& src, const QRect& srcRect);

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(FWidth) + static_cast<size_t>(x); }
    int FWidth = 0;
    int FHeight = 0;
    std::vector<TFixedVector> FVectors;
};

// Destination pixel (x, y) of dstClip (clipped to dst and the map) takes
// src sampled bilinearly at (x, y) + Vector(x, y), where whole coordinates
// are pixel centres; positions beyond src repeat its edge pixels. The pixels
// are put onto dst with src's DrawMode settings.
void Remap(TBitmap32& dst, const TBitmap32& src, const TVectorMap& map, const QRect& dstClip);

} // namespace varnoti
