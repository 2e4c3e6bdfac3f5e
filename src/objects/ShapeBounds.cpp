// Painted and handle bounds of an object: what a partial redraw has to cover
// when the object moves, is sized or turned.

#include "objects/ImageShape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace varnoti {

namespace {
// The same limits the effect images are built with (stored values come
// from files and may be anything).
int Clamp(int v, int lo, int hi) { return std::clamp(v, lo, hi); }
constexpr int kBlurLimit = 50;
constexpr int kZoomLimit = 200;
constexpr int kDistanceLimit = 100000;

QRect Sides(int64_t l, int64_t t, int64_t r, int64_t b) {
    auto c = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(int64_t(1) << 29), int64_t(1) << 29)); };
    return RectOfSides(c(l), c(t), c(r), c(b));
}

QRect Placed(QPoint Origin, const TBitmap32* B) {
    if (!B || B->Empty()) return QRect();
    return QRect(Origin, QSize(B->Width(), B->Height()));
}
} // namespace

QRect TImgShape::PaintedBounds() const {
    const QRect rr = RotateRect();
    const int64_t l = rr.x(), t = rr.y(), r = RectRight(rr), b = RectBottom(rr);
    const int64_t w = r - l, h = b - t;
    const int64_t out = Clamp(FOutWidth, 0, 10000);
    const int64_t extra = Clamp(EffectExtraLength(), 0, 100000);
    const int64_t edging = std::max<int64_t>(Clamp(FGradientEdgingExtendLength, 0, 100000), 1 + extra);

    // Body with its outline (a whole width, so that pen joins and arrow
    // ends of any kind stay inside), smoothing and the edging band.
    const int64_t m = out + 4 + edging + extra;
    QRect area = Sides(l - m, t - m, r + m, b + m);

    if (FShadowMode != -1) {
        const int64_t ext = out / 2 + Clamp(FShadowBlurSize, 0, kBlurLimit) + 9 + extra;
        const int64_t zoom = std::abs(Clamp(FShadowZoomValue, -kZoomLimit, kZoomLimit));
        const int64_t zl = ((w + 2 * ext) * zoom + 199) / 200 + 1;
        const int64_t zt = ((h + 2 * ext) * zoom + 199) / 200 + 1;
        const int64_t d = std::abs(Clamp(FShadowDistance, -kDistanceLimit, kDistanceLimit)) + 1;
        area |= Sides(l - ext - zl - d, t - ext - zt - d, r + ext + zl + d, b + ext + zt + d);
        if (FReflectMode != -1) {
            const int64_t rd = Clamp(FReflectDistance, -kDistanceLimit, kDistanceLimit);
            area |= Sides(l - ext - zl - d, b + rd - ext - zt - d, r + ext + zl + d, b + rd + h + ext + zt + d);
        }
    }
    if (FReflectMode != -1) {
        const int64_t ext = out / 2 + Clamp(FReflectBlurSize, 0, kBlurLimit) + 9 + extra;
        const int64_t rd = Clamp(FReflectDistance, -kDistanceLimit, kDistanceLimit);
        area |= Sides(l - ext - 1, b + rd - ext - 1, r + ext + 1, b + rd + h + ext + 1);
    }

    // Images cached from an earlier build are painted where they stand
    // until they are rebuilt; their place counts as well.
    if (FShadowMode != -1) {
        area |= Placed(ShadowOrigin(), FShadowBmp.get());
        if (FReflectMode != -1) area |= Placed(ShadowReflectOrigin(), FShadowReflectBmp.get());
    }
    if (FReflectMode != -1) area |= Placed(ReflectOrigin(), FReflectBmp.get());
    if (FGradientEdgingBmp)
        area |= Placed(QPoint(rr.x() - FGradientEdgingExtendLength, rr.y() - FGradientEdgingExtendLength),
                       FGradientEdgingBmp.get());
    if (FDrawCacheValid) area |= QRect(FDrawCacheOrigin, QSize(FDrawCache.Width(), FDrawCache.Height()));
    return area;
}

QRect TImgShape::ControlBounds() const {
    if (!FSelected) return QRect();
    // Glyphs, arrows and frames lie around the handle points; the widest
    // glyph reaches 15 pixels from its point.
    constexpr int kReach = 16;
    QRect area;
    for (const QPoint& p : FCtrPoints) area |= QRect(p.x() - kReach, p.y() - kReach, 2 * kReach + 1, 2 * kReach + 1);
    for (const QRect& r : FCtrRect)
        if (!r.isEmpty()) area |= r.adjusted(-1, -1, 1, 1);
    return area;
}

} // namespace varnoti
