/*
 * Implements 3x3 matrix arithmetic, the source-to-destination matrices of affine and four-corner
 * projective transformations, and the resampling of one bitmap onto another through such a matrix.
 * Every transformation reduces to Matrix(); Transform, ReverseTransform and GetTransformedBounds
 * only apply that matrix or its inverse. The bitmap Transform works backwards. It bounds the
 * destination area with the transformed source rectangle and maps each destination pixel centre
 * through the inverse matrix into the source. It samples there by the nearest or the bilinear
 * rule, then hands runs of sampled pixels to TBitmap32::CombineRow, so src's draw settings decide
 * how they land.
 */
#include "gfx/Transforms.h"

#include "base/Numbers.h"
#include "gfx/Resamplers.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace varnoti {

// Computes this * o. With column vectors the result applies o first, which is what lets the affine
// operations below premultiply a new step onto FMatrix.
TMatrix3 TMatrix3::operator*(const TMatrix3& o) const {
    TMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += M[i][k] * o.M[k][j];
            r.M[i][j] = s;
        }
    return r;
}

// Inverts by cofactors: c00..c02 are the first-row cofactors, det is their expansion, and each out
// entry is a transposed cofactor divided by det. A NaN, infinite or near-zero determinant returns
// false and leaves out unchanged.
bool TMatrix3::Inverse(TMatrix3& out) const {
    const auto& m = M;
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
    const double id = 1.0 / det;
    out.M[0][0] = c00 * id;
    out.M[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * id;
    out.M[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * id;
    out.M[1][0] = c01 * id;
    out.M[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * id;
    out.M[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * id;
    out.M[2][0] = c02 * id;
    out.M[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * id;
    out.M[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * id;
    return true;
}

// Divides by the homogeneous w. For affine matrices the bottom row stays 0 0 1, so w is 1. A w
// near zero (a point sent to infinity) returns false before anything is written; a non-finite
// result returns false with ox and oy already written.
bool TMatrix3::Apply(double x, double y, double& ox, double& oy) const {
    const double w = M[2][0] * x + M[2][1] * y + M[2][2];
    if (!std::isfinite(w) || std::fabs(w) < 1e-12) return false;
    ox = (M[0][0] * x + M[0][1] * y + M[0][2]) / w;
    oy = (M[1][0] * x + M[1][1] * y + M[1][2]) / w;
    return std::isfinite(ox) && std::isfinite(oy);
}

QPointF TTransformation::Transform(const QPointF& p) const {
    double x = 0, y = 0;
    // A failed mapping gives (0, 0), which cannot be told apart from a point that really maps to
    // the origin.
    if (!Matrix().Apply(p.x(), p.y(), x, y)) return QPointF(0, 0);
    return QPointF(x, y);
}

// Inverts the matrix on every call; the bitmap Transform below inverts once per bitmap instead.
bool TTransformation::ReverseTransform(const QPointF& p, QPointF& out) const {
    TMatrix3 inv;
    if (!Matrix().Inverse(inv)) return false;
    double x = 0, y = 0;
    if (!inv.Apply(p.x(), p.y(), x, y)) return false;
    out = QPointF(x, y);
    return true;
}

QPointF TTransformation::ReverseTransform(const QPointF& p) const {
    QPointF r;
    return ReverseTransform(p, r) ? r : QPointF(0, 0);
}

QRectF TTransformation::GetTransformedBounds() const { return GetTransformedBounds(SrcRect); }

// Maps the four corners and takes their extreme coordinates. If any corner fails to map, the
// result is a null QRectF, which Transform treats as nothing to draw.
QRectF TTransformation::GetTransformedBounds(const QRectF& srcRect) const {
    const TMatrix3 m = Matrix();
    const QPointF c[4] = {srcRect.topLeft(), QPointF(srcRect.right(), srcRect.top()), srcRect.bottomRight(),
                          QPointF(srcRect.left(), srcRect.bottom())};
    double x1 = std::numeric_limits<double>::max(), y1 = x1, x2 = -x1, y2 = -x1;
    for (const QPointF& p : c) {
        double x = 0, y = 0;
        if (!m.Apply(p.x(), p.y(), x, y)) return QRectF();
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    }
    return QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

namespace {
// Fills only the top two rows; the bottom row keeps the identity default 0 0 1, so every matrix
// built here is affine.
TMatrix3 Make(double a, double b, double c, double d, double e, double f) {
    TMatrix3 m;
    m.M[0][0] = a;
    m.M[0][1] = b;
    m.M[0][2] = c;
    m.M[1][0] = d;
    m.M[1][1] = e;
    m.M[1][2] = f;
    return m;
}

// cos/sin of a whole number of quarter turns are exact.
void SinCosDeg(double deg, double& s, double& c) {
    // Whole multiples of 90 degrees use the exact tables. fmod keeps the sign of q, so adding 4
    // before % 4 folds negatives: -90 gives q = -1, fmod -1, (3) % 4 = 3, so s = -1 and c = 0. The
    // 1e9 limit keeps the int conversion in range.
    const double q = deg / 90.0;
    if (std::isfinite(q) && q == std::floor(q) && std::fabs(q) < 1e9) {
        const int k = static_cast<int>(std::fmod(q, 4.0) + 4) % 4;
        static const double ss[4] = {0, 1, 0, -1}, cc[4] = {1, 0, -1, 0};
        s = ss[k];
        c = cc[k];
        return;
    }
    const double r = deg * std::numbers::pi / 180.0;
    s = std::sin(r);
    c = std::cos(r);
}
} // namespace

void TAffineTransformation::Translate(double dx, double dy) { FMatrix = Make(1, 0, dx, 0, 1, dy) * FMatrix; }
void TAffineTransformation::Scale(double sx, double sy) { FMatrix = Make(sx, 0, 0, 0, sy, 0) * FMatrix; }
void TAffineTransformation::Rotate(double alpha) {
    double s = 0, c = 1;
    SinCosDeg(alpha, s, c);
    // At 90 degrees s = 1 and c = 0, so (1, 0) maps to (0, -1), which is upward on screen.
    FMatrix = Make(c, s, 0, -s, c, 0) * FMatrix;
}
// Because each call premultiplies, (cx, cy) is moved to the origin, turned there and moved back,
// so that point stays fixed.
void TAffineTransformation::Rotate(double cx, double cy, double alpha) {
    Translate(-cx, -cy);
    Rotate(alpha);
    Translate(cx, cy);
}
void TAffineTransformation::Skew(double fx, double fy) { FMatrix = Make(1, fx, 0, fy, 1, 0) * FMatrix; }

TMatrix3 TProjectiveTransformation::Matrix() const {
    // Unit square -> quad, then composed with SrcRect -> unit square.
    const double x0 = Corners[0].x(), y0 = Corners[0].y(), x1 = Corners[1].x(), y1 = Corners[1].y();
    const double x2 = Corners[2].x(), y2 = Corners[2].y(), x3 = Corners[3].x(), y3 = Corners[3].y();
    // sx and sy vanish when corner0 + corner2 = corner1 + corner3, that is, when the quad is a
    // parallelogram. The map is then affine: (1,0) goes to corner 1, (0,1) to corner 3, and (1,1)
    // to corner1 + corner3 - corner0, which equals corner 2.
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    TMatrix3 q;
    if (std::fabs(sx) < 1e-12 && std::fabs(sy) < 1e-12) {
        q = Make(x1 - x0, x3 - x0, x0, y1 - y0, y3 - y0, y0);
    } else {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double den = dx1 * dy2 - dx2 * dy1;
        double g = 0, h = 0;
        // A near-zero den (for example, three corners on one line) leaves g = h = 0, falling back
        // to the affine map through corners 0, 1 and 3.
        if (std::fabs(den) > 1e-12) {
            g = (sx * dy2 - dx2 * sy) / den;
            h = (dx1 * sy - sx * dy1) / den;
        }
        // The g*x1 and h*x3 terms make the perspective divide land on the corners: at (1, 0), w =
        // 1 + g and the x numerator is x1 - x0 + g*x1 + x0 = x1 * (1 + g).
        q = Make(x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0);
        q.M[2][0] = g;
        q.M[2][1] = h;
    }
    const double w = SrcRect.width(), h = SrcRect.height();
    // An empty, negative or NaN SrcRect skips the normalisation, so the unit square itself maps to
    // the corners.
    if (!(w > 0) || !(h > 0)) return q;
    // Maps SrcRect onto the unit square first: with SrcRect (10, 20, 100, 50), x = 10 goes to 0
    // and x = 110 goes to 1.
    return q * Make(1.0 / w, 0, -SrcRect.left() / w, 0, 1.0 / h, -SrcRect.top() / h);
}

void Transform(TBitmap32& dst, const TBitmap32& src, const TTransformation& t, const QRect& dstClip) {
    if (dst.Empty() || src.Empty()) return;
    // Reading from and writing to one bitmap would sample pixels that are already overwritten, so
    // the source is copied first.
    if (&src == &dst) {
        const TBitmap32 copy(src);
        Transform(dst, copy, t, dstClip);
        return;
    }
    // Source area in whole pixels.
    QRect sr = src.BoundsRect();
    // toAlignedRect rounds the float SrcRect outward to whole pixels before it is clipped to the
    // source.
    if (!t.SrcRect.isEmpty()) sr = t.SrcRect.toAlignedRect().intersected(sr);
    if (sr.isEmpty()) return;
    const TMatrix3 m = t.Matrix();
    TMatrix3 inv;
    if (!m.Inverse(inv)) return;
    const QRectF tb = t.GetTransformedBounds(QRectF(sr));
    if (tb.isNull() || !std::isfinite(tb.left()) || !std::isfinite(tb.right())) return;
    // Destination area: transformed bounds, rounded outward, clipped.
    const double bx1 = std::max(std::floor(tb.left()) - 1, -1.0), by1 = std::max(std::floor(tb.top()) - 1, -1.0);
    const double bx2 = std::min(std::ceil(tb.right()) + 1, double(dst.Width()) + 1);
    const double by2 = std::min(std::ceil(tb.bottom()) + 1, double(dst.Height()) + 1);
    if (bx1 >= bx2 || by1 >= by2) return;
    // QRect's bottom-right corner is inclusive, hence the - 1.
    QRect area = QRect(QPoint(Trunc(bx1), Trunc(by1)), QPoint(Trunc(bx2) - 1, Trunc(by2) - 1));
    area = area.intersected(dst.BoundsRect());
    if (!dstClip.isNull()) area = area.intersected(dstClip);
    if (area.isEmpty()) return;

    // rkDraft and rkLinear both take the bilinear path; only rkNearest samples a single pixel.
    const bool linear = src.Resampler() != rkNearest;
    const int sx0 = sr.x(), sy0 = sr.y(), sx1 = sr.x() + sr.width(), sy1 = sr.y() + sr.height();
    auto pix = [&](int x, int y) -> TColor32 {
        return (x < sx0 || y < sy0 || x >= sx1 || y >= sy1) ? 0u : src.Pixel(x, y);
    };
    // valid marks the pixels of the current row that got a sample. Unmarked pixels never reach
    // CombineRow and keep their destination colour.
    std::vector<TColor32> row(static_cast<size_t>(area.width()));
    std::vector<uint8_t> valid(static_cast<size_t>(area.width()));
    const TPixelCombineEvent& custom = src.OnPixelCombine();
    for (int y = area.y(); y < area.y() + area.height(); ++y) {
        for (int i = 0; i < area.width(); ++i) {
            valid[static_cast<size_t>(i)] = 0;
            double u = 0, v = 0;
            if (!inv.Apply(area.x() + i + 0.5, y + 0.5, u, v)) continue;
            // Rejects NaN and coordinates beyond 1e8 so the int64 conversions below cannot
            // overflow.
            if (!(std::fabs(u) < 1e8) || !(std::fabs(v) < 1e8)) continue;
            if (!linear) {
                // Nearest, with a 1/256 snap so exact pixel centres never flip.
                const int64_t ui = static_cast<int64_t>(std::floor(u * 256.0 + 0.5)) >> 8;
                const int64_t vi = static_cast<int64_t>(std::floor(v * 256.0 + 0.5)) >> 8;
                if (ui < sx0 || vi < sy0 || ui >= sx1 || vi >= sy1) continue;
                row[static_cast<size_t>(i)] = src.Pixel(static_cast<int>(ui), static_cast<int>(vi));
                valid[static_cast<size_t>(i)] = 1;
                continue;
            }
            // The centre must fall inside the source area (transparent edge).
            if (u < sx0 || v < sy0 || u >= sx1 || v >= sy1) continue;
            // Subtracting 0.5 moves to a grid where whole numbers are pixel centres. u = 10.75
            // gives 2624, so x0 = 10 and fx = 64, a quarter of the way to pixel 11. pix returns
            // neighbours outside sr as 0, which is transparent.
            const int64_t ui = static_cast<int64_t>(std::floor((u - 0.5) * 256.0 + 0.5));
            const int64_t vi = static_cast<int64_t>(std::floor((v - 0.5) * 256.0 + 0.5));
            const int x0 = static_cast<int>(ui >> 8), y0 = static_cast<int>(vi >> 8);
            const uint32_t fx = static_cast<uint32_t>(ui & 255), fy = static_cast<uint32_t>(vi & 255);
            row[static_cast<size_t>(i)] =
                SampleLinear4(pix(x0, y0), pix(x0 + 1, y0), pix(x0, y0 + 1), pix(x0 + 1, y0 + 1), fx, fy);
            valid[static_cast<size_t>(i)] = 1;
        }
        // Each run [i, j) of consecutive valid pixels is combined in one call.
        TColor32* d = dst.ScanLine(y) + area.x();
        int i = 0;
        while (i < area.width()) {
            if (!valid[static_cast<size_t>(i)]) {
                ++i;
                continue;
            }
            int j = i;
            while (j < area.width() && valid[static_cast<size_t>(j)]) ++j;
            TBitmap32::CombineRow(row.data() + i, d + i, j - i, src.DrawMode(), src.CombineMode(), src.MasterAlpha(),
                                  src.OuterColor(), &custom);
            i = j;
        }
    }
}

} // namespace varnoti
