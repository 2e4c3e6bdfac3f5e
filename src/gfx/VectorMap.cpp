/*
 * Provides 16.16 fixed-point conversion and multiplication, storage and lookup of a per-pixel
 * displacement field, and the remap that draws a bitmap through that field. TVectorMap keeps
 * FWidth * FHeight vectors row by row; the unchecked Vector, the checked VectorS and the
 * interpolating FixedVectorX all read that one array. Remap reads one stored vector per
 * destination pixel, turns the displaced position into 1/256 pixels, samples src bilinearly and
 * combines each row with src's draw settings.
 */
#include "gfx/VectorMap.h"

#include "base/Numbers.h"
#include "gfx/Resamplers.h"

#include <algorithm>
#include <cmath>

namespace varnoti {

int32_t ToFixed(double v) {
    // NaN fails both comparisons and gives 0, while infinities saturate. Large finite values
    // saturate too: 40000.0 scales to 2621440000, which is above INT32_MAX.
    if (!std::isfinite(v)) return v > 0 ? INT32_MAX : (v < 0 ? INT32_MIN : 0);
    return static_cast<int32_t>(std::clamp<int64_t>(Round64(v * 65536.0), INT32_MIN, INT32_MAX));
}

int32_t FixedMul(int32_t a, int32_t b) {
    const int64_t p = static_cast<int64_t>(a) * b;
    // 1.5 * 1.5: 98304 * 98304 = 9663676416, plus 32768, shifted right by 16 gives 147456, which
    // is 2.25.
    const int64_t r = (p + 32768) >> 16;  // arithmetic shift: rounds half up
    return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

void TVectorMap::SetSize(int w, int h) {
    // A non-positive side zeroes both, so Empty and the vector count agree. The size_t product
    // keeps large maps from overflowing int.
    if (w <= 0 || h <= 0) w = h = 0;
    FWidth = w;
    FHeight = h;
    FVectors.assign(static_cast<size_t>(w) * static_cast<size_t>(h), TFixedVector{});
}

void TVectorMap::Clear() { std::fill(FVectors.begin(), FVectors.end(), TFixedVector{}); }

TFixedVector TVectorMap::VectorS(int x, int y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return {};
    return Vector(x, y);
}

void TVectorMap::SetVectorS(int x, int y, TFixedVector v) {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    Vector(x, y) = v;
}

QPointF TVectorMap::FloatVector(int x, int y) const {
    const TFixedVector v = VectorS(x, y);
    return QPointF(FromFixed(v.X), FromFixed(v.Y));
}

TFixedVector TVectorMap::FixedVectorX(int32_t fx, int32_t fy) const {
    if (Empty()) return {};
    // fx = -32768 (-0.5) gives x0 = -1 and wx = 32768. The clamped lookup then reads the edge cell
    // for both columns, so positions outside the map take the edge values.
    const int x0 = fx >> 16, y0 = fy >> 16;  // floor
    const int64_t wx = fx & 0xFFFF, wy = fy & 0xFFFF;
    auto cell = [&](int x, int y) {
        return Vector(std::clamp(x, 0, FWidth - 1), std::clamp(y, 0, FHeight - 1));
    };
    const TFixedVector a = cell(x0, y0), b = cell(x0 + 1, y0), c = cell(x0, y0 + 1), d = cell(x0 + 1, y0 + 1);
    auto lerp2 = [&](int64_t va, int64_t vb, int64_t vc, int64_t vd) {
        const int64_t top = va * (65536 - wx) + vb * wx;
        const int64_t bottom = vc * (65536 - wx) + vd * wx;
        // top and bottom are cut back to 16.16 before the wy weighting, and the 64-bit products
        // hold int32 times 65536. For example, va = 0, vb = 65536 and wx = 16384 give top >> 16 =
        // 16384, which is a quarter.
        const int64_t v = (top >> 16) * (65536 - wy) + (bottom >> 16) * wy;
        return static_cast<int32_t>(std::clamp<int64_t>((v + 32768) >> 16, INT32_MIN, INT32_MAX));
    };
    return {lerp2(a.X, b.X, c.X, d.X), lerp2(a.Y, b.Y, c.Y, d.Y)};
}

QPointF TVectorMap::FloatVectorF(double x, double y) const {
    const TFixedVector v = FixedVectorX(ToFixed(x), ToFixed(y));
    return QPointF(FromFixed(v.X), FromFixed(v.Y));
}

void TVectorMap::Merge(int dstX, int dstY, const TVectorMap& src, const QRect& srcRect) {
    // A map is never merged into itself.
    if (Empty() || src.Empty() || &src == this) return;
    QRect s = srcRect.intersected(src.BoundsRect());
    if (s.isEmpty()) return;
    const QRect d = QRect(dstX + (s.x() - srcRect.x()), dstY + (s.y() - srcRect.y()), s.width(), s.height())
                        .intersected(BoundsRect());
    if (d.isEmpty()) return;
    // ox and oy take a destination cell back to src. If srcRect starts at x = -2 and is clipped to
    // 0, the copy starts at dstX + 2 and ox = -(dstX + 2).
    const int ox = s.x() - (dstX + (s.x() - srcRect.x())), oy = s.y() - (dstY + (s.y() - srcRect.y()));
    for (int y = d.y(); y < d.y() + d.height(); ++y)
        for (int x = d.x(); x < d.x() + d.width(); ++x) Vector(x, y) = src.Vector(x + ox, y + oy);
}

void Remap(TBitmap32& dst, const TBitmap32& src, const TVectorMap& map, const QRect& dstClip) {
    if (dst.Empty() || src.Empty() || map.Empty()) return;
    if (&dst == &src) {
        const TBitmap32 copy(src);
        Remap(dst, copy, map, dstClip);
        return;
    }
    // A null or empty dstClip leaves area empty, so nothing is written.
    const QRect area = dstClip.intersected(dst.BoundsRect()).intersected(map.BoundsRect());
    if (area.isEmpty()) return;
    const int sw = src.Width(), sh = src.Height();
    std::vector<TColor32> row(static_cast<size_t>(area.width()));
    for (int y = area.y(); y < area.y() + area.height(); ++y) {
        for (int i = 0; i < area.width(); ++i) {
            const int x = area.x() + i;
            const TFixedVector v = map.Vector(x, y);
            // Source position in 1/256 pixels, kept well inside the int range.
            const int64_t px = std::clamp<int64_t>((static_cast<int64_t>(x) << 8) + (v.X >> 8), -256, int64_t(sw) << 8);
            const int64_t py = std::clamp<int64_t>((static_cast<int64_t>(y) << 8) + (v.Y >> 8), -256, int64_t(sh) << 8);
            const int x0 = static_cast<int>(px >> 8), y0 = static_cast<int>(py >> 8);
            const uint32_t fx = static_cast<uint32_t>(px & 255), fy = static_cast<uint32_t>(py & 255);
            auto pix = [&](int sx, int sy) { return src.Pixel(std::clamp(sx, 0, sw - 1), std::clamp(sy, 0, sh - 1)); };
            row[static_cast<size_t>(i)] = SampleLinear4(pix(x0, y0), pix(x0 + 1, y0), pix(x0, y0 + 1), pix(x0 + 1, y0 + 1), fx, fy);
        }
        // Every pixel of area was sampled, so the whole row goes to CombineRow at once.
        TBitmap32::CombineRow(row.data(), dst.ScanLine(y) + area.x(), area.width(), src.DrawMode(), src.CombineMode(),
                              src.MasterAlpha(), src.OuterColor(), &src.OnPixelCombine());
    }
}

} // namespace varnoti
